/*
 * Checks where a finished workbook is put, who may read it, and what remains after success,
 * refusal and a failed run. A recording opener stands in for the desktop: it notes each path and
 * gives a fixed answer. Several checks wait until the sink is destroyed, since they concern what
 * outlives it.
 */
#include "ui/WorkbookSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {
class RecordingOpener : public WorkbookOpener
{
public:
    // The result is what every Open call answers: true for an opened workbook, false to drive the
    // sink into its error.
    explicit RecordingOpener(bool result) : m_result(result) {}
    std::vector<std::filesystem::path> Opened;
    bool Open(const std::filesystem::path& workbook) override
    {
        Opened.push_back(workbook);
        return m_result;
    }

private:
    bool m_result;
};

void WriteSmallSheet(RowSink& sink)
{
    sink.OpenSheet();
    sink.PutCell(1, 1, std::string_view("Obec"));
    sink.PutCell(2, 1, std::string_view("Brno"));
    sink.ShowSheet();
}
} // namespace

// Every workbook lands in a run folder of its own below TMPDIR, which each test points at a fresh folder.
class WorkbookSinkTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_previousTemp;

    // For effective user id 1000 this gives <temp>/generace-dat-1000. It has to match the folder
    // name the sink builds.
    QString ProgramFolder() const { return m_temp->path() + "/generace-dat-" + QString::number(geteuid()); }
    // What is left in the program's folder, where the runs' folders are.
    QStringList Leftovers() const
    {
        // A folder that doesn't exist also lists as empty, so an empty result means either no
        // folder or nothing in it. Hidden entries count.
        return QDir(ProgramFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
    }
    void cleanup()
    {
        qputenv("TMPDIR", m_previousTemp);
        m_temp.reset();
    }

    void finishedWorkbookIsOpenedFromAPrivateFolder()
    {
        RecordingOpener opener(true);
        // The sink is a temporary and is destroyed at the end of this statement, so the checks
        // below see what it leaves behind.
        WriteSmallSheet(*MakeWorkbookSink(opener));
        QCOMPARE(opener.Opened.size(), std::size_t{1});
        const std::filesystem::path workbook = opener.Opened.front();
        QCOMPARE(QString::fromStdString(workbook.filename().string()), QString("persons.xlsx"));
        // Two levels up: <program folder>/<run folder>/persons.xlsx.
        QCOMPARE(QString::fromStdString(workbook.parent_path().parent_path().string()), ProgramFolder());
        const auto permissions = std::filesystem::status(workbook.parent_path()).permissions();
        // Keeps only the group and other bits: mode 0700 gives none, while 0750 would leave group
        // bits and fail.
        QCOMPARE(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                 std::filesystem::perms::none);
        // Only the workbook is left: no staged or temporary files beside it.
        QCOMPARE(QDir(QString::fromStdString(workbook.parent_path().string())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"persons.xlsx"});
        QFile file(QString::fromStdString(workbook.string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK")); // a zip package, as every xlsx is
    }

    void eachRunKeepsTheWorkbooksBeforeIt()
    {
        RecordingOpener opener(true);
        WriteSmallSheet(*MakeWorkbookSink(opener));
        WriteSmallSheet(*MakeWorkbookSink(opener));
        QCOMPARE(opener.Opened.size(), std::size_t{2});
        QVERIFY(opener.Opened[0] != opener.Opened[1]);
        // Looked at after the second run, so a run that cleared older folders would fail here.
        QVERIFY(std::filesystem::exists(opener.Opened[0]));
        QVERIFY(std::filesystem::exists(opener.Opened[1]));
    }

    void workbookNothingCanOpenIsNamedAndKept()
    {
        RecordingOpener opener(false);
        auto sink = MakeWorkbookSink(opener);
        try {
            WriteSmallSheet(*sink);
            QFAIL("no error for a workbook that nothing opened");
        } catch (const std::runtime_error& e) {
            // The path must have been offered to the opener once before the error was thrown.
            QCOMPARE(opener.Opened.size(), std::size_t{1});
            const std::string workbook = opener.Opened.front().string();
            QCOMPARE(QString(e.what()), QString::fromStdString("The workbook " + workbook +
                                                               " is written, but no application could open it"));
        }
        // Destroyed before the check, so cleanup in the sink's destructor would show up as a
        // missing file.
        sink.reset();
        QVERIFY(std::filesystem::exists(opener.Opened.front()));
    }

    void failedRunLeavesNothingBehind()
    {
        RecordingOpener opener(true);
        {
            auto sink = MakeWorkbookSink(opener);
            sink->OpenSheet();
            sink->PutCell(1, 1, std::string_view("Obec"));
            // An xlsx sheet ends at row 1048576, so this is the first row past it.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, sink->PutCell(1048577, 1, int32_t{1}));
        }
        QVERIFY(opener.Opened.empty());
        // Checked after the block has destroyed the unfinished sink; neither a run folder nor a
        // partial file may remain.
        QCOMPARE(Leftovers(), QStringList());
    }
};

QTEST_GUILESS_MAIN(WorkbookSinkTest)
#include "WorkbookSinkTest.moc"

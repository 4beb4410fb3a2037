/*
 * Runs the desktop opener against scripted xdg-mime and xdg-open commands and checks, for each
 * data row, whether the launcher received a workbook, which error text was shown and that the file
 * survives. The fixture points PATH and TMPDIR at a fresh folder, the test writes its scripts
 * there, and a sink then writes a one-cell workbook and hands it to the opener. Results are read
 * only after WaitForLaunchers, once the sink is gone.
 */
#include "ui/WorkbookOpener.h"
#include "ui/ErrorDisplay.h"
#include "ui/WorkbookSink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {
class RecordingErrors : public ErrorDisplay
{
public:
    QStringList Texts;
    void Present(const QString&, const QString& text) override { Texts << text; }
};

// Puts an executable shell script into folder.
void WriteScript(const QString& folder, const QString& name, const QByteArray& body)
{
    QFile script(folder + "/" + name);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    // Closed before use: Linux refuses to execute a file that is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
} // namespace

// The desktop is made of two scripts on a PATH of their own: xdg-mime names the application set for workbooks,
// xdg-open plays the launcher and writes down the file it was given.
class WorkbookOpenerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_previousPath;
    QByteArray m_previousTemp;

private slots:
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        QVERIFY(QDir(m_temp->path()).mkpath("bin"));
        QVERIFY(QDir(m_temp->path()).mkpath("tmp"));
        m_previousPath = qgetenv("PATH");
        m_previousTemp = qgetenv("TMPDIR");
        // PATH is replaced, not extended, so an xdg-open installed on the machine can't be found.
        // The scripts get by with /bin/sh and its built-ins.
        qputenv("PATH", (m_temp->path() + "/bin").toLocal8Bit());
        qputenv("TMPDIR", (m_temp->path() + "/tmp").toLocal8Bit());
    }
    void cleanup()
    {
        qputenv("PATH", m_previousPath);
        qputenv("TMPDIR", m_previousTemp);
        m_temp.reset();
    }

    void launcherFailuresNameTheWorkbook_data()
    {
        QTest::addColumn<QByteArray>("application"); // what xdg-mime answers
        QTest::addColumn<QByteArray>("launcher");    // what xdg-open does after writing down its file; empty: none
        QTest::addColumn<bool>("launched");
        QTest::addColumn<bool>("failed");
        QTest::newRow("the application opens it")
            << QByteArray("calc.desktop") << QByteArray("exit 0") << true << false;
        QTest::newRow("the application fails to start")
            << QByteArray("calc.desktop") << QByteArray("exit 4") << true << true;
        // $$ is the script's own process id, so it dies by a signal instead of returning an exit
        // status, after given.txt is written.
        QTest::newRow("the launcher is killed")
            << QByteArray("calc.desktop") << QByteArray("kill -KILL $$") << true << true;
        // xdg-mime prints just a blank line here; xdg-open exists but must not be run.
        QTest::newRow("no application is set for workbooks") << QByteArray("") << QByteArray("exit 0") << false << true;
        QTest::newRow("there is no launcher") << QByteArray("calc.desktop") << QByteArray() << false << true;
    }
    void launcherFailuresNameTheWorkbook()
    {
        QFETCH(QByteArray, application);
        QFETCH(QByteArray, launcher);
        QFETCH(bool, launched);
        QFETCH(bool, failed);
        const QString bin = m_temp->path() + "/bin";
        const QString given = m_temp->path() + "/given.txt";
        WriteScript(bin, "xdg-mime", "echo '" + application + "'\n");
        // printf adds no newline, so given.txt holds exactly the path and can be used as one
        // below.
        if (!launcher.isEmpty())
            WriteScript(bin, "xdg-open", "printf '%s' \"$1\" > '" + given.toLocal8Bit() + "'\n" + launcher + "\n");
        RecordingErrors errors;
        DesktopWorkbookOpener opener(errors);
        std::filesystem::path workbook;
        {
            auto sink = MakeWorkbookSink(opener);
            sink->OpenSheet();
            sink->PutCell(1, 1, std::string_view("Obec"));
            try {
                sink->ShowSheet();
            } catch (const std::runtime_error& e) {
                // Thrown errors and those the opener reports itself end up in the same list.
                errors.Show(e.what()); // as the window's handler does
            }
        }
        opener.WaitForLaunchers();

        QFile givenFile(given);
        QCOMPARE(givenFile.exists(), launched);
        if (launched) {
            QVERIFY(givenFile.open(QIODevice::ReadOnly));
            workbook = givenFile.readAll().toStdString();
        } else {
            // With no given.txt, the path is found by walking tmp/<program folder>/<run folder>.
            // Taking the first entry is enough, as this row made the only run in a fresh TMPDIR.
            const auto programFolder = std::filesystem::directory_iterator(m_temp->path().toStdString() + "/tmp");
            const auto run = std::filesystem::directory_iterator(programFolder->path());
            workbook = run->path() / "persons.xlsx";
        }
        // Whatever became of it, the workbook stays for the user.
        QVERIFY(std::filesystem::is_regular_file(workbook));
        const QStringList expected = {QString::fromStdString(UnopenedWorkbookText(workbook)) + "."};
        // Compares the whole list, so a failure reported twice fails too.
        QCOMPARE(errors.Texts, failed ? expected : QStringList());
    }
};

QTEST_GUILESS_MAIN(WorkbookOpenerTest)
#include "WorkbookOpenerTest.moc"

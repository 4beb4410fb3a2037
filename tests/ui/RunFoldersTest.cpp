/*
 * Exercises MakeRunFolder and RemoveOldRunFolders on real files below a temporary directory. A run
 * folder has to appear inside one program folder per user, and old run folders have to go again
 * without touching anything reached through a link. The path of the program folder is worked out
 * before each test, but the folder itself is not created, so a test can put a folder, a file, a
 * link or nothing there. Ages come from modification times set back from the fixed Now, which is
 * also passed to the removal, so no result depends on the real clock.
 */
#include "ui/RunFolders.h"

#include "output/OutputFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself, not at what a link points to. The mask keeps the set-id and sticky
// bits as well, so equality with owner_all means a mode of exactly 0700.
fs::perms PermissionsOf(const fs::path& path)
{
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

// Sets both access and modification time. AT_SYMLINK_NOFOLLOW gives the age to a link itself;
// without it the link's target would be changed instead. A failing QCOMPARE leaves only this
// helper: the test is marked as failed but its caller runs on.
void SetChanged(const fs::path& path, std::chrono::system_clock::time_point when)
{
    // Fractions of a second are dropped, which loses nothing here, as the callers subtract whole
    // hours from a whole-second Now.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A fixed "now" for the ages of run folders: 10 January 2026, 12:00 UTC.
const std::chrono::system_clock::time_point Now = std::chrono::system_clock::from_time_t(1768046400);

} // namespace

class RunFoldersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp;
    fs::path m_root;
    fs::path m_programFolder;

private slots:
    // Qt Test calls this before every test function and every data row, so no row sees what
    // another one left on disk.
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_root = m_temp->path().toStdString();
        // Has to match the name MakeRunFolder builds itself: for effective user id 1000 it is
        // "generace-dat-1000".
        m_programFolder = m_root / ("generace-dat-" + std::to_string(geteuid()));
    }
    // Destroying the QTemporaryDir deletes the whole tree, also after a failed test.
    void cleanup() { m_temp.reset(); }

    void eachRunGetsAPrivateFolderInTheProgramsOwn()
    {
        // The first call finds no program folder and has to create it; the second has to accept
        // the one already there.
        const fs::path first = MakeRunFolder(m_root);
        const fs::path second = MakeRunFolder(m_root);
        QVERIFY(first != second);
        for (const fs::path& run : {first, second}) {
            QCOMPARE(QString::fromStdString(run.parent_path().string()), QString::fromStdString(m_programFolder));
            QVERIFY(fs::is_directory(run));
            QCOMPARE(PermissionsOf(run), fs::perms::owner_all);
        }
        QCOMPARE(PermissionsOf(m_programFolder), fs::perms::owner_all);
    }

    void programsFolderThatIsOursIsMadePrivate()
    {
        fs::create_directory(m_programFolder);
        // Set explicitly to 0755, because the mode create_directory gives depends on the umask.
        // MakeRunFolder must then narrow it to 0700.
        fs::permissions(m_programFolder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        const fs::path run = MakeRunFolder(m_root);
        QCOMPARE(PermissionsOf(m_programFolder), fs::perms::owner_all);
        QVERIFY(fs::is_directory(run));
    }

    // "setUp" is a keyword that unusableFoldersAreNamed() turns into files on disk. "named" is the
    // path the error must carry, where "program" stands for m_programFolder.
    void unusableFoldersAreNamed_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("named"); // relative to the test's folder
        QTest::addColumn<QString>("message");
        QTest::newRow("the temporary folder does not exist") << "missing temp"
                                                             << "missing"
                                                             << "No such file or directory";
        QTest::newRow("the temporary folder is a file") << "temp is a file"
                                                        << "file"
                                                        << "Not a directory";
        QTest::newRow("the program's folder is a link") << "link"
                                                        << "program"
                                                        << "Is a symbolic link, not the program's own folder";
        QTest::newRow("the program's folder is a file") << "file"
                                                        << "program"
                                                        << "Not a directory";
        QTest::newRow("the program's folder is another user's") << "other user"
                                                                << "program"
                                                                << "Belongs to another user, not the program's own "
                                                                   "folder";
    }
    void unusableFoldersAreNamed()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, named);
        QFETCH(QString, message);
        fs::path temp = m_root;
        const fs::path elsewhere = m_root / "elsewhere";
        // Made for every row: it is the link's target in one of them, and it must still be empty
        // at the end of all.
        fs::create_directory(elsewhere);
        if (setUp == "missing temp") {
            temp = m_root / "missing";
        } else if (setUp == "temp is a file") {
            temp = m_root / "file";
            std::ofstream(temp) << "x";
        } else if (setUp == "link") {
            fs::create_directory_symlink(elsewhere, m_programFolder);
        } else if (setUp == "file") {
            std::ofstream(m_programFolder) << "x";
        } else if (setUp == "other user") {
            // Giving a folder away needs root, so for other users this one row is skipped and the
            // rest still run.
            if (geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            fs::create_directory(m_programFolder);
            QCOMPARE(chown(m_programFolder.c_str(), 12345, 12345), 0);
        }
        const fs::path expectedFile = named == "program" ? m_programFolder : m_root / named.toStdString();
        try {
            MakeRunFolder(temp);
            // Without this line a call that throws nothing would pass unnoticed. An exception of
            // another type is not caught below and fails the test too.
            QFAIL("a run folder in an unusable place");
        } catch (const OutputError& e) {
            QCOMPARE(QString::fromStdString(e.File().string()), QString::fromStdString(expectedFile.string()));
            QCOMPARE(QString(e.what()), message);
        }
        // Nothing was made anywhere else instead.
        QVERIFY(fs::is_empty(elsewhere));
    }

    void startUpRemovesRunFoldersADayOld()
    {
        // Removed is the expected outcome after the clean-up, not a state that is set up.
        struct Entry
        {
            std::string_view Name;
            std::string_view Kind; // "folder", "file" or "link" (to a folder a week old outside)
            int HoursOld;
            bool Removed;
        };
        // The limit is inclusive: 24 hours goes, 23 stays. Age alone is not enough, as the 48-hour
        // entries show: "notes" and "run-longername" do not have the form "run-" plus six
        // characters, and the last two have it but are a file and a link.
        constexpr Entry Entries[] = {
            {"run-aB3xQ9", "folder", 25, true},  {"run-Zz0000", "folder", 24, true},
            {"run-kK7mP2", "folder", 23, false}, {"run-n0w000", "folder", 0, false},
            {"notes", "folder", 48, false},      {"run-longername", "folder", 48, false},
            {"run-f1le00", "file", 48, false},   {"run-l1nk00", "link", 48, false},
        };
        fs::create_directory(m_programFolder);
        fs::permissions(m_programFolder, fs::perms::owner_all);
        const fs::path outside = m_root / "outside";
        fs::create_directory(outside);
        std::ofstream(outside / "keep.xlsx") << "x";
        // Comes after keep.xlsx is written, since adding an entry to a folder renews its
        // modification time. At a week old, the target would count as old if the link were
        // followed.
        SetChanged(outside, Now - std::chrono::hours(24 * 7));
        for (const Entry& e : Entries) {
            const fs::path path = m_programFolder / e.Name;
            if (e.Kind == "folder") {
                fs::create_directory(path);
                // A file inside means that removal has to delete the folder with its contents.
                std::ofstream(path / "persons.xlsx") << "PK";
            } else if (e.Kind == "file") {
                std::ofstream(path) << "x";
            } else {
                fs::create_directory_symlink(outside, path);
            }
            // Must stay last in the loop, because writing persons.xlsx would reset the folder's
            // age.
            SetChanged(path, Now - std::chrono::hours(e.HoursOld));
        }

        RemoveOldRunFolders(m_root, Now);

        for (const Entry& e : Entries) {
            const std::string name(e.Name);
            // symlink_status tests the link itself. Existence and Removed must differ:
            // "run-kK7mP2" exists (true) and is not to be removed (false), so it passes.
            QVERIFY2(fs::exists(fs::symlink_status(m_programFolder / e.Name)) != e.Removed, name.c_str());
        }
        QVERIFY(fs::exists(outside / "keep.xlsx"));
    }

    void startUpLeavesAProgramsFolderThatIsNotOurs()
    {
        // The link's target holds what looks like an old run; nothing that is reached through a link goes.
        const fs::path elsewhere = m_root / "elsewhere";
        fs::create_directories(elsewhere / "run-aB3xQ9");
        // Name and age would both qualify for removal, so the link in place of the program folder
        // is the only thing that keeps this folder.
        SetChanged(elsewhere / "run-aB3xQ9", Now - std::chrono::hours(48));
        fs::create_directory_symlink(elsewhere, m_programFolder);

        RemoveOldRunFolders(m_root, Now);

        QVERIFY(fs::is_directory(elsewhere / "run-aB3xQ9"));
        // A missing folder is no error either.
        RemoveOldRunFolders(m_root / "missing", Now);
    }
};

// Needs no display, as only a QCoreApplication is created. The moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RunFoldersTest)
#include "RunFoldersTest.moc"

/*
 * Sends the same small sheet through the CSV and the xlsx writer to many kinds of destination and
 * checks what is left behind: content, mode, links, staged files and errors. The tests loop over a
 * table of writers, so both have to keep the same rules. They use real FIFOs, pipes and device
 * nodes, and change the umask and TMPDIR of the whole process for a while, so they cannot share
 * that process with tests running at the same time. The last test covers the signal mask of helper
 * threads.
 */
#include "output/CsvRowSink.h"
#include "output/OutputFile.h"
#include "output/XlsxRowSink.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {
// The xlsx writer with the command line's receiver, as one RowSink.
class XlsxToPath final : public RowSink
{
public:
    explicit XlsxToPath(const std::filesystem::path& target) : m_handOff(target), m_sink(m_handOff) {}
    void OpenSheet() override { m_sink.OpenSheet(); }
    void PutCell(int32_t row, int32_t column, const CellValue& value) override { m_sink.PutCell(row, column, value); }
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
    {
        m_sink.SetCellFormat(row, column, format);
    }
    void ShowSheet() override { m_sink.ShowSheet(); }

private:
    // Declared before m_sink, which is constructed from it and is destroyed first.
    MoveToPath m_handOff;
    XlsxRowSink m_sink;
};

// One output format under test: make gives a new sink for a destination, and extension also tells
// Content and Expected how the bytes are to be read.
struct Writer
{
    const char* name;
    std::function<std::unique_ptr<RowSink>(const std::filesystem::path&)> make;
    std::string_view extension;
};
const Writer Writers[] = {
    {"csv", [](const std::filesystem::path& t) { return std::make_unique<CsvRowSink>(t); }, ".csv"},
    {"xlsx", [](const std::filesystem::path& t) { return std::make_unique<XlsxToPath>(t); }, ".xlsx"},
};

// A whole run, from opening to showing, with one text and one number, so that both kinds of cell
// pass through. Expected holds what must come of it.
void WriteSheet(RowSink& sink)
{
    sink.OpenSheet();
    sink.PutCell(1, 1, "new");
    sink.PutCell(2, 1, 2);
    sink.ShowSheet();
}

// What a reader finds in the bytes a writer produced: the CSV itself, or the cells of the workbook.
std::string Content(const std::string& bytes, std::string_view extension, const TempFolder& scratch)
{
    if (extension == ".csv")
        return bytes;
    const auto file = scratch / "read.xlsx";
    WriteBytes(file, bytes);
    // Error output is joined to the dump, so that a failed reading shows its reason in the
    // comparison.
    const auto dump = RunCommand(std::string(GD_PYTHON) + " " + GD_DUMP_XLSX + " '" + file.string() + "' 2>&1");
    std::filesystem::remove(file);
    return dump.Out;
}

// For a workbook this is the dump's text: the sheet, the number of rows, then each cell with its
// type (s for the text, n for the number), value and number format.
std::string Expected(std::string_view extension)
{
    return extension == ".csv" ? "new\r\n2\r\n" : "sheets List1\nrows 2\nA1\ts\tnew\tGeneral\nA2\tn\t2\tGeneral\n";
}

// Does not follow a link: for a link it gives the mode of the link itself.
std::filesystem::perms ModeOf(const std::filesystem::path& path)
{
    return std::filesystem::symlink_status(path).permissions();
}

// Points the system's temporary folder (where a workbook for a special destination is built) at a test's folder.
class TemporaryFolderAt
{
public:
    explicit TemporaryFolderAt(const std::filesystem::path& folder)
    {
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderAt()
    {
        // A variable that was not set before is removed again, not left empty.
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

private:
    // Empty if TMPDIR was not set.
    std::optional<std::string> m_old;
};

// What the writer left in a pipe or a FIFO, read without waiting: a small sheet fits in the pipe's buffer, so that
// the writer needs no reader running beside it, and a writer that went elsewhere leaves nothing to wait for.
std::string Drain(int descriptor)
{
    std::string bytes;
    char chunk[4096];
    // Stops at 0, when no writing end is open any more, and at -1, which a descriptor that does
    // not block returns when the pipe is empty but a writer still has it open.
    for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(got));
    // The descriptor belongs to this function once passed in; callers must not close it again.
    close(descriptor);
    return bytes;
}

// A device node of the test's own, the same device as /dev/name: a writer that wrongly replaced it would not break
// the machine's. Empty where nodes cannot be made (not root).
std::optional<std::filesystem::path> MakeDevice(const TempFolder& folder, const char* name, unsigned minor)
{
    const auto node = folder / name;
    // On Linux, major number 1 holds the memory devices, among them null (minor 3) and full (minor
    // 7).
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return std::nullopt;
    return node;
}

// A pipe whose reading end does not block.
std::array<int, 2> MakePipe()
{
    std::array<int, 2> ends{-1, -1};
    // Only the reading end, ends[0], is set not to block. O_CLOEXEC keeps both ends out of the
    // commands that Content starts.
    if (pipe2(ends.data(), O_CLOEXEC) != 0 || fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0)
        throw std::runtime_error("cannot make a pipe");
    return ends;
}
} // namespace

TEST(OutputFile, SpecialDestinationsTakeTheBytesStraightThrough)
{
    for (const auto& w : Writers) {
        SCOPED_TRACE(w.name);
        TempFolder folder;
        TempFolder temporary;
        TempFolder scratch;
        // Declared after the folder it points to, so TMPDIR is restored before that folder object
        // is destroyed.
        TemporaryFolderAt redirected(temporary.Path());
        // The names this test itself puts in the folder. Device nodes are added only where they
        // could be made, so the final comparison holds with and without root.
        std::vector<std::string> left;
        if (const auto null = MakeDevice(folder, "null", 3)) {
            SCOPED_TRACE("a device that takes everything");
            left.push_back("null");
            auto sink = w.make(*null);
            WriteSheet(*sink);
            EXPECT_EQ(std::filesystem::symlink_status(*null).type(), std::filesystem::file_type::character);
        }
        {
            SCOPED_TRACE("FIFO with a reader");
            const auto fifo = folder / "fifo";
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            left.push_back("fifo");
            // The reader is opened first: with O_NONBLOCK this succeeds without a writer, whereas
            // opening a FIFO for writing waits for a reader or fails without one.
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            auto sink = w.make(fifo);
            WriteSheet(*sink);
            sink.reset();
            EXPECT_EQ(Content(Drain(reader), w.extension, scratch), Expected(w.extension));
            EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
        }
        {
            SCOPED_TRACE("open descriptor, as a shell's >(...) gives");
            const auto ends = MakePipe();
            // The path names the pipe's writing end, already open in this process. No ordinary
            // file stands behind it that a rename could replace, so the bytes have to be written
            // into it directly.
            auto sink = w.make("/dev/fd/" + std::to_string(ends[1]));
            try {
                WriteSheet(*sink);
            } catch (const OutputError& e) {
                ADD_FAILURE() << e.what();
            }
            sink.reset();
            // What was written stays in the pipe's buffer as long as the reading end is open, so
            // it can be read after this.
            close(ends[1]);
            EXPECT_EQ(Content(Drain(ends[0]), w.extension, scratch), Expected(w.extension));
        }
        {
            SCOPED_TRACE("link to a descriptor");
            const auto ends = MakePipe();
            const auto link = folder / "out";
            left.push_back("out");
            // The writer has to follow the link to the descriptor. Renaming a finished file over
            // the link would leave the pipe empty and turn the link into a regular file, and the
            // checks below catch both.
            std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), link);
            auto sink = w.make(link);
            WriteSheet(*sink);
            sink.reset();
            close(ends[1]);
            EXPECT_EQ(Content(Drain(ends[0]), w.extension, scratch), Expected(w.extension));
            EXPECT_TRUE(std::filesystem::is_symlink(link));
        }
        if (const auto full = MakeDevice(folder, "full", 7)) {
            SCOPED_TRACE("a device that is always full");
            left.push_back("full");
            auto sink = w.make(*full);
            try {
                // The failure may come from any of the sheet's calls, as a writer may hold bytes
                // back until the end, so the whole run is inside the try.
                WriteSheet(*sink);
                ADD_FAILURE() << "no error";
            } catch (const OutputError& e) {
                EXPECT_STREQ(e.what(), "No space left on device");
                // The error names the destination as it was given, not the place where a workbook
                // was built.
                EXPECT_EQ(e.File(), *full);
            }
            EXPECT_EQ(std::filesystem::symlink_status(*full).type(), std::filesystem::file_type::character);
        }
        // Nothing was staged beside the special files, and the workbook's building place is gone.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(folder.Names(), left);
        EXPECT_EQ(temporary.Names(), std::vector<std::string>{});
    }
}

TEST(OutputFile, ReplacedFileKeepsItsModeAndALinkStays)
{
    struct Case
    {
        const char* name;
        std::optional<std::filesystem::perms> existing; // none: no file there yet
        mode_t umask;
        std::filesystem::perms expected;
    };
    using P = std::filesystem::perms;
    // An existing file's mode wins over the umask: 0604 stays 0604 under 077. A new file gets 0666
    // less the umask: 0640 under 027 and 0600 under 077.
    const Case cases[] = {
        {"owner only", P::owner_read | P::owner_write, 022, P::owner_read | P::owner_write},
        {"group may read", P::owner_read | P::owner_write | P::group_read, 022,
         P::owner_read | P::owner_write | P::group_read},
        {"others may read, group not", P::owner_read | P::owner_write | P::others_read, 077,
         P::owner_read | P::owner_write | P::others_read},
        {"new file under umask 027", std::nullopt, 027, P::owner_read | P::owner_write | P::group_read},
        {"new file under umask 077", std::nullopt, 077, P::owner_read | P::owner_write},
    };
    for (const auto& w : Writers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << w.name << ", " << c.name);
            TempFolder folder;
            TempFolder scratch;
            const auto target = folder / ("persons" + std::string(w.extension));
            if (c.existing) {
                WriteBytes(target, "old");
                // Set separately, because the mode of a newly created file would depend on the
                // umask in force.
                std::filesystem::permissions(target, *c.existing);
            }
            // In force from the making of the sink to the end of the sheet, since the file may be
            // created at any step between. The call returns the old mask, which is put back before
            // the checks.
            const mode_t previous = umask(c.umask);
            auto sink = w.make(target);
            WriteSheet(*sink);
            umask(previous);
            EXPECT_EQ(ModeOf(target), c.expected);
            // A workbook is a zip archive, which begins with PK. Either beginning also shows that
            // the old content is gone.
            EXPECT_THAT(ReadBytes(target), testing::StartsWith(w.extension == ".csv" ? "new" : "PK"));
        }

        SCOPED_TRACE(testing::Message() << w.name << ", link to a file in another folder");
        TempFolder folder;
        TempFolder scratch;
        std::filesystem::create_directory(folder / "real");
        const auto file = folder / "real" / ("persons" + std::string(w.extension));
        const auto link = folder / "link";
        WriteBytes(file, "old");
        // The link's target is relative, so it must be resolved from the link's own folder and not
        // from the current one.
        std::filesystem::create_symlink(std::filesystem::path("real") / file.filename(), link);
        auto sink = w.make(link);
        WriteSheet(*sink);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(Content(ReadBytes(file), w.extension, scratch), Expected(w.extension));
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link", "real"}));
        // Only the replaced file is in the real folder: nothing staged beside it remains.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "real"), {}), 1);
    }
}

TEST(OutputFile, StagingIsPrivateAndNamedUnpredictably)
{
    for (const auto& w : Writers) {
        SCOPED_TRACE(w.name);
        TempFolder folder;
        const auto target = folder / ("persons" + std::string(w.extension));
        WriteBytes(target, "old");
        // Two sinks for the same target are open at once, so their staging must not collide, and
        // it can be looked at before either is finished.
        auto first = w.make(target);
        auto second = w.make(target);
        first->OpenSheet();
        second->OpenSheet();
        first->PutCell(1, 1, 1);
        std::vector<std::string> staged;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            if (entry.path() == target)
                continue;
            const auto name = entry.path().filename().string();
            staged.push_back(name);
            SCOPED_TRACE(name);
            // Short, and nothing in it comes from the target's name.
            EXPECT_LE(name.size(), 10u);
            EXPECT_THAT(name, testing::Not(testing::HasSubstr("persons")));
            // A folder that only the owner may enter holds the staged files, owner-only themselves.
            ASSERT_EQ(entry.symlink_status().type(), std::filesystem::file_type::directory);
            EXPECT_EQ(ModeOf(entry.path()), std::filesystem::perms::owner_all);
            for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
                EXPECT_EQ(file.symlink_status().type(), std::filesystem::file_type::regular) << file.path();
                // With the owner's bits masked out nothing may remain: 0600 gives 0, while 0640
                // would leave 0040 and fail.
                EXPECT_EQ(ModeOf(file.path()) & ~std::filesystem::perms::owner_all, std::filesystem::perms::none)
                    << file.path();
            }
        }
        // One staging folder for each open sink. The check is fatal because both entries are
        // compared next.
        ASSERT_EQ(staged.size(), 2u);
        EXPECT_NE(staged[0], staged[1]);
        // Neither sink has shown its sheet, so destroying them must drop the staged data and leave
        // the target's old content alone.
        first.reset();
        second.reset();
        EXPECT_EQ(folder.Names(), std::vector<std::string>{target.filename().string()});
        EXPECT_EQ(ReadBytes(target), "old");
    }
}

TEST(OutputFile, UnusableDestinationIsRefusedBeforeAnythingIsWritten)
{
    TempFolder folder;
    WriteBytes(folder / "file", "");
    std::filesystem::create_directory(folder / "folder");
    struct Case
    {
        std::filesystem::path target;
        std::string_view message;
    };
    // Each target fails for a different reason, and the message is the system's own text for it.
    // The name of 256 characters is one longer than the usual limit of 255.
    const Case cases[] = {
        {folder / "folder", "Is a directory"},
        {folder / "missing" / "persons", "No such file or directory"},
        {folder / "file" / "persons", "Not a directory"},
        {folder / std::string(256, 'a'), "File name too long"},
        // No one, root included, may create a file here.
        {"/proc/persons", "No such file or directory"},
    };
    for (const auto& w : Writers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << w.name << ", " << c.target);
            // Outside the try: making a sink for an unusable target must not throw yet. The
            // refusal is expected from OpenSheet, before there is a cell to lose.
            auto sink = w.make(c.target);
            try {
                sink->OpenSheet();
                ADD_FAILURE() << "no error";
            } catch (const OutputError& e) {
                EXPECT_EQ(std::string_view(e.what()), c.message);
                EXPECT_EQ(e.File(), c.target);
            }
        }
        // A refused destination leaves neither a staged file nor a partly written one.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"file", "folder"}));
    }
}

TEST(OutputFile, LongestNameTheFolderTakesWorks)
{
    for (const auto& w : Writers) {
        SCOPED_TRACE(w.name);
        TempFolder folder;
        TempFolder scratch;
        // Exactly 255 characters with the extension: 251 letters and .csv, or 250 and .xlsx. A
        // staging name made by adding to the target's name would be too long here.
        const std::string name = std::string(255 - w.extension.size(), 'a') + std::string(w.extension);
        auto sink = w.make(folder / name);
        WriteSheet(*sink);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
        EXPECT_EQ(Content(ReadBytes(folder / name), w.extension, scratch), Expected(w.extension));
    }
}

TEST(OutputFile, HelperThreadsLeaveInterruptionsToTheOthers)
{
    // The interruption handler removes staged files; a rename in progress holds the signals on its own thread only,
    // so a helper thread that took them could remove a file that has just replaced the target.
    sigset_t before;
    // With no new set given, the call changes nothing and only reads the current mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    sigset_t helper;
    sigemptyset(&helper);
    // The thread stores its own mask in helper; the join makes sure that this is done before
    // helper is read.
    StartWorkerThread([&helper] { pthread_sigmask(SIG_BLOCK, nullptr, &helper); }).join();
    sigset_t after;
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_TRUE(sigismember(&helper, signal));
        // A new thread inherits the mask of the one that starts it. If the starting thread blocks
        // signals for that purpose, its own mask must be as before afterwards, or interruptions
        // could find no thread to take them.
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal));
    }
}

#include "lists/RefLists.h"

#include "work/Encoding.h"
#include "work/Work.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Bytes as they stand: a text-mode open (where the C library has one) would turn CR LF and Ctrl+Z into something else.
#ifdef O_BINARY
constexpr int BinaryMode = O_BINARY;
#else
constexpr int BinaryMode = 0;
#endif

namespace {

constexpr char CtrlZ = 26;
// Lines are never held whole: a file is read through this much memory, whatever its line lengths.
constexpr std::size_t ReadBufferSize = 64 * 1024;

enum ListFile
{
    FemaleSurnameFile,
    MaleFirstNameFile,
    FemaleFirstNameFile,
    MaleSurnameFile,
    PostalFile,
    StreetFile,
    TitleFile,
};

using Observer = std::function<void(const LineReport&)>;

// The user's text for an error of the operating system, in the words the program has always used.
std::string MessageFor(int error)
{
    switch (error) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR: // a folder in place of the file, which Windows reports as access denied
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
}

class FileHandle
{
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { ::close(m_fd); }
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// The file opened for reading its bytes as they stand; throws ListFileError with the user's text.
int OpenListFile(const std::filesystem::path& file)
{
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | BinaryMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw ListFileError(MessageFor(errno), file);
    return fd;
}

// What a line's text and the file's bytes so far tell a user mending the file.
struct LineScan
{
    bool ControlCharacter = false;
    bool UndefinedByte = false;
    TextEncoding LooksLike = TextEncoding::CodePage1250;
};

enum ByteFlag : unsigned char
{
    ControlByte = 1,
    UndefinedInCodePage = 2,
};

constexpr std::array<unsigned char, 256> MakeByteFlags()
{
    std::array<unsigned char, 256> flags{};
    for (int b = 0; b < 0x20; ++b)
        flags[static_cast<std::size_t>(b)] |= ControlByte;
    // The code page's table gives its undefined bytes the C1 control of the same number.
    for (int b = 0x80; b < 0x100; ++b)
        if (const char16_t cp = cp1250::ToUnicode(static_cast<unsigned char>(b)); cp >= 0x80 && cp < 0xA0)
            flags[static_cast<std::size_t>(b)] |= UndefinedInCodePage;
    return flags;
}
constexpr auto ByteFlags = MakeByteFlags();

// Watches the bytes of one file as they stream by, holding nothing but counts: the flags of the current line's
// text, and what the file looks like so far.
class TextScan
{
public:
    // Every byte of the file up to a Ctrl+Z, line ends included.
    void See(unsigned char byte)
    {
        if (m_offset < 3)
            m_start[m_offset] = byte;
        if (byte == 0)
            ++m_nuls[m_offset & 1];
        ++m_offset;
        if (!m_notUtf8)
            SeeUtf8(byte);
    }
    // A byte that stays in the line's text.
    void SeeText(unsigned char byte) { m_lineFlags |= ByteFlags[byte]; }
    // The line's findings; the next line starts with none.
    LineScan EndLine()
    {
        LineScan scan{(m_lineFlags & ControlByte) != 0, (m_lineFlags & UndefinedInCodePage) != 0, LooksLike()};
        m_lineFlags = 0;
        return scan;
    }

private:
    TextEncoding LooksLike() const
    {
        const bool utf16Mark =
            m_offset >= 2 && ((m_start[0] == 0xFF && m_start[1] == 0xFE) || (m_start[0] == 0xFE && m_start[1] == 0xFF));
        // ASCII in UTF-16 puts a NUL in every other byte; a stray NUL or two in a code page 1250 file does not
        // make up an eighth of it, nor sit at one parity only.
        const uint64_t more = std::max(m_nuls[0], m_nuls[1]);
        const uint64_t fewer = std::min(m_nuls[0], m_nuls[1]);
        if (utf16Mark || (more >= 2 && more * 8 >= m_offset && fewer * 8 <= more))
            return TextEncoding::Utf16;
        const bool utf8Mark = m_offset >= 3 && m_start[0] == 0xEF && m_start[1] == 0xBB && m_start[2] == 0xBF;
        if (utf8Mark || (m_sequences > 0 && !m_notUtf8 && m_need == 0))
            return TextEncoding::Utf8;
        return TextEncoding::CodePage1250;
    }

    // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
    void SeeUtf8(unsigned char byte)
    {
        if (m_need > 0) {
            if (byte < m_low || byte > m_high) {
                m_notUtf8 = true;
                return;
            }
            m_low = 0x80;
            m_high = 0xBF;
            if (--m_need == 0)
                ++m_sequences;
            return;
        }
        if (byte < 0x80)
            return;
        m_low = 0x80;
        m_high = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            m_need = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            m_need = 2;
            if (byte == 0xE0)
                m_low = 0xA0;
            else if (byte == 0xED)
                m_high = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_need = 3;
            if (byte == 0xF0)
                m_low = 0x90;
            else if (byte == 0xF4)
                m_high = 0x8F;
        } else {
            m_notUtf8 = true;
        }
    }

    unsigned char m_lineFlags = 0;
    uint64_t m_offset = 0;
    std::array<unsigned char, 3> m_start{};
    std::array<uint64_t, 2> m_nuls{};
    bool m_notUtf8 = false;
    int m_need = 0; // continuation bytes still due
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
    uint64_t m_sequences = 0;
};

// Cuts the file into lines by the list-file rules and hands each byte of a line's text to collector.Add and
// each line end, with what the scan found, to collector.EndLine. LF and CR LF end a line, a lone CR is dropped,
// Ctrl+Z ends the file.
template <class Collector> void ReadLines(const std::filesystem::path& file, Collector& collector)
{
    FileHandle handle(OpenListFile(file));

    // A CR never reaches a line's text: before an LF the LF ends the line anyway, anywhere else it is dropped.
    std::vector<char> buffer(ReadBufferSize);
    TextScan scan;
    bool lineStarted = false; // any byte since the last line end, a dropped CR included
    for (;;) {
        ssize_t got = ::read(handle.Fd(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw ListFileError(MessageFor(errno), file);
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char byte = buffer[static_cast<std::size_t>(i)];
            if (byte == CtrlZ) {
                if (lineStarted)
                    collector.EndLine(scan.EndLine());
                return;
            }
            scan.See(static_cast<unsigned char>(byte));
            if (byte == '\n') {
                collector.EndLine(scan.EndLine());
                lineStarted = false;
                continue;
            }
            lineStarted = true;
            if (byte != '\r') {
                scan.SeeText(static_cast<unsigned char>(byte));
                collector.Add(byte);
            }
        }
    }
    if (lineStarted)
        collector.EndLine(scan.EndLine());
}

// Keeps the first N characters of a line and whether there were more.
template <std::size_t N> class Prefix
{
public:
    void Add(char c)
    {
        if (m_length < N)
            m_chars[m_length] = c;
        if (m_length <= N)
            ++m_length;
    }
    std::string_view View() const { return {m_chars, std::min(m_length, N)}; }
    bool Empty() const { return m_length == 0; }
    bool Longer() const { return m_length > N; }
    void Clear() { m_length = 0; }

private:
    char m_chars[N] = {};
    std::size_t m_length = 0;
};

class LineCounter
{
public:
    LineCounter(ListFile file, const Observer& observer) : m_file(file), m_observer(observer) {}
    void Report(LineOutcome outcome, const LineScan& scan)
    {
        ++m_lineNumber;
        if (m_observer)
            m_observer(LineReport{ListFileNames[m_file], m_lineNumber, outcome, scan.ControlCharacter,
                                  scan.UndefinedByte, scan.LooksLike});
    }

private:
    ListFile m_file;
    const Observer& m_observer;
    int64_t m_lineNumber = 0;
};

// One entry per non-empty line, the whole line cut to the entry's capacity.
template <std::size_t N> class PlainCollector
{
public:
    PlainCollector(std::vector<BoundedText<N>>& table, int32_t& count, ListFile file, const Observer& observer)
        : m_table(table), m_count(count), m_lines(file, observer)
    {
    }
    void Add(char c) { m_line.Add(c); }
    void EndLine(const LineScan& scan)
    {
        LineOutcome outcome = LineOutcome::EmptyLine;
        if (m_line.Empty()) {
            outcome = LineOutcome::EmptyLine;
        } else if (static_cast<std::size_t>(m_count) + 1 >= m_table.size()) {
            outcome = LineOutcome::OverCapacity;
        } else {
            m_table[static_cast<std::size_t>(++m_count)].Assign(m_line.View());
            outcome = m_line.Longer() ? LineOutcome::Cut : LineOutcome::Stored;
        }
        m_line.Clear();
        m_lines.Report(outcome, scan);
    }

private:
    std::vector<BoundedText<N>>& m_table;
    int32_t& m_count;
    LineCounter m_lines;
    Prefix<N> m_line;
};

// A postal line keeps only what its two fields can contribute: the code text reads at most characters 1 to 6 of
// field 1, and the municipality is field 2 cut to 25. From these a short line is rebuilt that has the same first
// six characters of field 1 and the same field 2 as the whole line, so the field rules apply to it unchanged.
class PostalCollector
{
public:
    static constexpr std::size_t CodeChars = 6;

    PostalCollector(TRefLists& lists, const Observer& observer) : m_lists(lists), m_lines(PostalFile, observer) {}
    void Add(char c)
    {
        m_any = true;
        if (c == ';') {
            if (m_field < 3)
                ++m_field;
            return;
        }
        if (m_field == 1)
            m_code.Add(c);
        else if (m_field == 2)
            m_name.Add(c);
    }
    void EndLine(const LineScan& scan)
    {
        m_lines.Report(Store(), scan);
        m_any = false;
        m_field = 1;
        m_code.Clear();
        m_name.Clear();
    }

private:
    LineOutcome Store()
    {
        if (!m_any)
            return LineOutcome::EmptyLine;
        std::string line(m_code.View());
        if (m_field > 1) {
            line += ';';
            line += m_name.View();
        }
        const std::string field1 = Work.GetField(line, 1, ';');
        std::string codeText = field1.substr(0, 3);
        if (field1.size() > 4)
            codeText += field1.substr(4, 2);
        const std::optional<int32_t> code = TextToInt(codeText);
        if (!code)
            return LineOutcome::NotACode;
        if (static_cast<std::size_t>(m_lists.PostalCount) + 1 >= m_lists.PostalCodes.size() ||
            static_cast<std::size_t>(m_lists.PostalCount) + 1 >= m_lists.Municipalities.size())
            return LineOutcome::OverCapacity;
        const auto index = static_cast<std::size_t>(++m_lists.PostalCount);
        m_lists.PostalCodes[index] = *code;
        m_lists.Municipalities[index].Assign(Work.GetField(line, 2, ';'));
        return m_name.Longer() ? LineOutcome::Cut : LineOutcome::Stored;
    }

    TRefLists& m_lists;
    LineCounter m_lines;
    bool m_any = false;
    int m_field = 1; // 3 stands for any field after the second
    Prefix<CodeChars> m_code;
    Prefix<25> m_name;
};

std::filesystem::path ListFilePath(const std::filesystem::path& folder, ListFile file)
{
    const std::string_view name = ListFileNames[file];
    return folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

template <std::size_t N>
void LoadPlain(const std::filesystem::path& folder, ListFile file, std::vector<BoundedText<N>>& table, int32_t& count,
               const Observer& observer)
{
    PlainCollector<N> collector(table, count, file, observer);
    ReadLines(ListFilePath(folder, file), collector);
}

// Back to capacity + 1 empty entries; in place when the table already has its size, so a reload allocates nothing.
template <class Entry> void Reset(std::vector<Entry>& table, int32_t capacity)
{
    table.assign(static_cast<std::size_t>(capacity) + 1, Entry{});
}

template <std::size_t N> std::string_view WithFallback(const std::vector<BoundedText<N>>& table, int32_t i)
{
    if (i < 1 || static_cast<std::size_t>(i) >= table.size())
        return {};
    const BoundedText<N>& entry = table[static_cast<std::size_t>(i)];
    return entry.Empty() ? table[1].View() : entry.View();
}

} // namespace

TRefLists::TRefLists()
{
    Clear();
}

void TRefLists::Clear()
{
    FemaleFirstNameCount = MaleFirstNameCount = FemaleSurnameCount = MaleSurnameCount = 0;
    PostalCount = StreetCount = TitleCount = 0;
    Reset(FemaleFirstNames, FirstNameCapacity);
    Reset(MaleFirstNames, FirstNameCapacity);
    Reset(FemaleSurnames, SurnameCapacity);
    Reset(MaleSurnames, SurnameCapacity);
    Reset(PostalCodes, PostalCapacity);
    Reset(Municipalities, PostalCapacity);
    Reset(Streets, StreetCapacity);
    Reset(Titles, TitleCapacity);
}

void TRefLists::LoadRefLists(const std::filesystem::path& folder,
                             const std::function<void(const LineReport&)>& observer)
{
    LoadRefLists(std::vector<std::filesystem::path>{folder}, observer);
}

void TRefLists::LoadRefLists(const std::vector<std::filesystem::path>& folders,
                             const std::function<void(const LineReport&)>& observer)
{
    // One folder is read as it is, its own failure told. Of several, a file comes from the first that holds it.
    const auto folderOf = [&folders](ListFile file) {
        if (folders.size() <= 1)
            return folders.empty() ? std::filesystem::path() : folders.front();
        std::string lookedIn;
        for (const auto& folder : folders) {
            std::error_code error;
            if (std::filesystem::exists(ListFilePath(folder, file), error))
                return folder;
            const std::filesystem::path shown = folder.empty() ? std::filesystem::current_path(error) : folder;
            lookedIn += (lookedIn.empty() ? "" : ", nor in ") + PathText(shown);
        }
        throw ListFileError("is not in " + lookedIn, ListFilePath({}, file));
    };
    // A new load starts from nothing, so a failure leaves the later tables empty rather than as an earlier load
    // left them.
    Clear();
    LoadPlain(folderOf(FemaleSurnameFile), FemaleSurnameFile, FemaleSurnames, FemaleSurnameCount, observer);
    LoadPlain(folderOf(MaleFirstNameFile), MaleFirstNameFile, MaleFirstNames, MaleFirstNameCount, observer);
    LoadPlain(folderOf(FemaleFirstNameFile), FemaleFirstNameFile, FemaleFirstNames, FemaleFirstNameCount, observer);
    LoadPlain(folderOf(MaleSurnameFile), MaleSurnameFile, MaleSurnames, MaleSurnameCount, observer);
    PostalCollector postal(*this, observer);
    ReadLines(ListFilePath(folderOf(PostalFile), PostalFile), postal);
    LoadPlain(folderOf(StreetFile), StreetFile, Streets, StreetCount, observer);
    LoadPlain(folderOf(TitleFile), TitleFile, Titles, TitleCount, observer);
}

std::string_view TRefLists::FemaleFirstNameAt(int32_t i) const
{
    return WithFallback(FemaleFirstNames, i);
}

std::string_view TRefLists::MaleFirstNameAt(int32_t i) const
{
    return WithFallback(MaleFirstNames, i);
}

std::string_view TRefLists::FemaleSurnameAt(int32_t i) const
{
    return WithFallback(FemaleSurnames, i);
}

std::string_view TRefLists::MaleSurnameAt(int32_t i) const
{
    return WithFallback(MaleSurnames, i);
}

std::string_view TRefLists::MunicipalityAt(int32_t i) const
{
    return WithFallback(Municipalities, i);
}

std::string_view TRefLists::StreetAt(int32_t i) const
{
    return WithFallback(Streets, i);
}

std::string_view TRefLists::TitleAt(int32_t i) const
{
    if (i < 1 || i > TitleCount || static_cast<std::size_t>(i) >= Titles.size())
        return {};
    return Titles[static_cast<std::size_t>(i)].View();
}

int32_t TRefLists::PostalCodeAt(int32_t i) const
{
    if (i < 1 || static_cast<std::size_t>(i) >= PostalCodes.size())
        return 0;
    return PostalCodes[static_cast<std::size_t>(i)];
}

std::string ReadListFileBytes(const std::filesystem::path& file)
{
    FileHandle handle(OpenListFile(file));
    // Read straight into the text, sized as the file says it is; a file that grows meanwhile is read on.
    struct stat status = {};
    std::string bytes(::fstat(handle.Fd(), &status) == 0 && status.st_size > 0
                          ? static_cast<std::size_t>(status.st_size) + 1
                          : ReadBufferSize,
                      '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(2 * bytes.size());
        const ssize_t got = ::read(handle.Fd(), bytes.data() + size, bytes.size() - size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw ListFileError(MessageFor(errno), file);
        }
        if (got == 0) {
            bytes.resize(size);
            return bytes;
        }
        size += static_cast<std::size_t>(got);
    }
}

#include "lists/RefLists.h"

#include "work/Work.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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

// Cuts the file into lines by the list-file rules and hands each byte of a line's text to collector.Add and
// each line end to collector.EndLine. LF and CR LF end a line, a lone CR is dropped, Ctrl+Z ends the file.
template <class Collector> void ReadLines(const std::filesystem::path& file, Collector& collector)
{
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | BinaryMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw ListFileError(MessageFor(errno), file);
    FileHandle handle(fd);

    // A CR never reaches a line's text: before an LF the LF ends the line anyway, anywhere else it is dropped.
    std::vector<char> buffer(ReadBufferSize);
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
                    collector.EndLine();
                return;
            }
            if (byte == '\n') {
                collector.EndLine();
                lineStarted = false;
                continue;
            }
            lineStarted = true;
            if (byte != '\r')
                collector.Add(byte);
        }
    }
    if (lineStarted)
        collector.EndLine();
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
    void Report(LineOutcome outcome)
    {
        ++m_lineNumber;
        if (m_observer)
            m_observer(LineReport{ListFileNames[m_file], m_lineNumber, outcome});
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
    void EndLine()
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
        m_lines.Report(outcome);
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
    void EndLine()
    {
        m_lines.Report(Store());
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
    // A new load starts from nothing, so a failure leaves the later tables empty rather than as an earlier load
    // left them.
    Clear();
    LoadPlain(folder, FemaleSurnameFile, FemaleSurnames, FemaleSurnameCount, observer);
    LoadPlain(folder, MaleFirstNameFile, MaleFirstNames, MaleFirstNameCount, observer);
    LoadPlain(folder, FemaleFirstNameFile, FemaleFirstNames, FemaleFirstNameCount, observer);
    LoadPlain(folder, MaleSurnameFile, MaleSurnames, MaleSurnameCount, observer);
    PostalCollector postal(*this, observer);
    ReadLines(ListFilePath(folder, PostalFile), postal);
    LoadPlain(folder, StreetFile, Streets, StreetCount, observer);
    LoadPlain(folder, TitleFile, Titles, TitleCount, observer);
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

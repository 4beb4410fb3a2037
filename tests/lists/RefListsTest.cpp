/*
 * Writes list files into a temporary folder, loads them through TRefLists::LoadRefLists and
 * compares tables, counters, line reports and errors with expected values. Most tests walk a table
 * of cases and build a new ListFolder and TRefLists for each case, so no case sees what another
 * left behind. ListFile ties the parts together: its value indexes ListFileNames, the vector from
 * Counters and the switch in Entries. Listen turns the loader's line reports into a Heard, which
 * shows lines that reached no table. The accessor and reload tests share the LoadedLists fixture
 * instead. The test of open files and the one of the working folder change state of the whole
 * process and put it back.
 */
#include "lists/RefLists.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The seven files by their place in the load order.
enum ListFile
{
    FemaleSurnameFile,
    MaleFirstNameFile,
    FemaleFirstNameFile,
    MaleSurnameFile,
    PostalFile,
    StreetFile,
    TitleFile,
    // Follows the last file, so its value is the number of files. It bounds loops over the files
    // and sizes the expected counter vectors; a new file belongs before it, at its place in
    // ListFileNames.
    ListFileCount,
};

// The name goes through std::u8string because a path built from char8_t text is read as UTF-8,
// while one built from plain char text is read in the platform's own narrow encoding.
fs::path FileIn(const fs::path& folder, std::string_view utf8Name)
{
    return folder / fs::path(std::u8string(utf8Name.begin(), utf8Name.end()));
}

// A temporary folder holding the seven list files, all empty unless a test writes them; removed afterwards.
class ListFolder
{
public:
    // All seven files are created at once because a load stops with an error at the first one
    // missing; a test then writes just the files it is about.
    ListFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "gd-lists-XXXXXX").string();
        // mkdtemp replaces the six X characters in place with a unique ending, so it needs the
        // writable buffer of pattern, and the real folder name is read back from there.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
        for (std::string_view name : ListFileNames)
            Write(name, "");
    }
    // The destructor deletes the folder, so a copy would remove it while the other object still
    // uses it.
    ListFolder(const ListFolder&) = delete;
    ListFolder& operator=(const ListFolder&) = delete;
    ~ListFolder()
    {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor, which would end the program.
        fs::remove_all(m_path, ignored);
    }

    const fs::path& Path() const { return m_path; }
    fs::path File(ListFile file) const { return FileIn(m_path, ListFileNames[file]); }

    void Write(std::string_view utf8Name, std::string_view bytes) const
    {
        // Binary mode hands over CR, LF and Ctrl+Z as the case wrote them. Truncation makes a
        // second write replace the contents, which the constructor's empty files and the reload
        // test rely on.
        std::ofstream out(FileIn(m_path, utf8Name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write a fixture file");
    }
    void Write(ListFile file, std::string_view bytes) const { Write(ListFileNames[file], bytes); }

private:
    fs::path m_path;
};

// Entries 1 to the counter of the table that file fills.
std::vector<std::string> Entries(const TRefLists& lists, ListFile file)
{
    std::vector<std::string> entries;
    // Generic because the tables hold entries of different types, such as names cut to 20
    // characters and streets cut to 25. Entry 0 is not read, as the tables count from 1.
    auto collect = [&entries](const auto& table, int32_t count) {
        for (int32_t i = 1; i <= count; ++i)
            entries.emplace_back(table[static_cast<std::size_t>(i)].View());
    };
    switch (file) {
    case FemaleSurnameFile:
        collect(lists.FemaleSurnames, lists.FemaleSurnameCount);
        break;
    case MaleFirstNameFile:
        collect(lists.MaleFirstNames, lists.MaleFirstNameCount);
        break;
    case FemaleFirstNameFile:
        collect(lists.FemaleFirstNames, lists.FemaleFirstNameCount);
        break;
    case MaleSurnameFile:
        collect(lists.MaleSurnames, lists.MaleSurnameCount);
        break;
    case PostalFile:
        // The postal file fills two tables, and this gives the municipalities alone; tests that
        // care about the codes ask PostalCodeAt.
        collect(lists.Municipalities, lists.PostalCount);
        break;
    case StreetFile:
        collect(lists.Streets, lists.StreetCount);
        break;
    case TitleFile:
        collect(lists.Titles, lists.TitleCount);
        break;
    default:
        break;
    }
    return entries;
}

// The order is that of ListFile, so a ListFile value is also the index of its counter, and a
// failed load shows as zeros from the failing file on.
std::vector<int32_t> Counters(const TRefLists& lists)
{
    return {lists.FemaleSurnameCount, lists.MaleFirstNameCount, lists.FemaleFirstNameCount,
            lists.MaleSurnameCount,   lists.PostalCount,        lists.StreetCount,
            lists.TitleCount};
}

// What the observer heard about one file, in order; line numbers must run 1, 2, 3 … without a gap.
struct Heard
{
    std::vector<LineOutcome> outcomes;
    // Turns false at the first number out of step and stays false, so one check after the load
    // covers all the lines.
    bool numbered = true;
};

// One load reports the lines of all seven files, so the observer drops those of the other six. It
// keeps a reference to heard, which must outlive the load.
std::function<void(const LineReport&)> Listen(Heard& heard, ListFile file)
{
    return [&heard, file](const LineReport& report) {
        if (report.FileName != ListFileNames[file])
            return;
        // Compared before the outcome is added: with two outcomes already stored, the next report
        // must carry line number 3.
        heard.numbered = heard.numbered && report.LineNumber == static_cast<int64_t>(heard.outcomes.size()) + 1;
        heard.outcomes.push_back(report.Outcome);
    };
}

// Short names keep the outcome lists in the case tables on one line. OverCapacity has none, as
// just the capacity test expects it and spells it out.
constexpr auto S = LineOutcome::Stored;
constexpr auto C = LineOutcome::Cut;
constexpr auto E = LineOutcome::EmptyLine;
constexpr auto N = LineOutcome::NotACode;

// The 256 byte values in rising order. Loaded as a list they make two entries: 0x00 to 0x09 up to
// the LF, then 0x0B to 0x19 without the CR 0x0D. Ctrl+Z, 0x1A, ends the reading there, so no
// higher byte reaches the table. The counter is an int because an unsigned char would wrap to 0
// and never reach 256.
std::string EveryByte()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// Must stay above the case tables that use it: objects with dynamic initialization in one source
// file are initialized in the order of their definitions, and a table placed earlier would copy a
// string not yet built.
const std::string LongLine = std::string(3'000'000, 'x');

// The two lists differ in length when a line takes no index: outcomes has one element for each
// line read, entries just the texts that reached the table.
struct PlainLineCase
{
    std::string_view name;
    ListFile file;
    std::string bytes;
    std::vector<std::string> entries;
    std::vector<LineOutcome> outcomes;
};
// A CR is dropped wherever it stands, and a line is judged empty after that. So
// "\nJana\n\n\r\n\rEva\n\n" gives six lines, of which the second and the fifth are stored, and the
// LF at the end starts no seventh. Ctrl+Z at a line start leaves no line, but a CR before it is
// enough to make an empty one. Some literals are split after \x1A, or write e as \x65, because a
// hexadecimal escape would otherwise swallow the next letter.
const PlainLineCase PlainLineCases[] = {
    {"LF ends a line", FemaleFirstNameFile, "Jana\nEva\n", {"Jana", "Eva"}, {S, S}},
    {"CR LF ends a line", FemaleFirstNameFile, "Jana\r\nEva\r\n", {"Jana", "Eva"}, {S, S}},
    {"last line without an end", FemaleFirstNameFile, "Jana\nEva", {"Jana", "Eva"}, {S, S}},
    {"lone CR dropped", FemaleFirstNameFile, "Ja\rna\r\nE\rva", {"Jana", "Eva"}, {S, S}},
    {"CR alone ends nothing", FemaleFirstNameFile, "Jana\rEva\r", {"JanaEva"}, {S}},
    {"CR CR LF", FemaleFirstNameFile, "Jana\r\r\nEva", {"Jana", "Eva"}, {S, S}},
    {"empty lines take no index", FemaleFirstNameFile, "\nJana\n\n\r\n\rEva\n\n", {"Jana", "Eva"}, {E, S, E, E, S, E}},
    {"Ctrl+Z inside a line",
     FemaleFirstNameFile,
     "Jana\nEv\x1A"
     "a\nIva\n",
     {"Jana", "Ev"},
     {S, S}},
    {"Ctrl+Z at a line start",
     FemaleFirstNameFile,
     "Jana\n\x1A"
     "Eva\n",
     {"Jana"},
     {S}},
    {"Ctrl+Z after a CR", FemaleFirstNameFile, "Jana\r\x1A\nEva", {"Jana"}, {S}},
    {"Ctrl+Z after a lone CR on a new line", FemaleFirstNameFile, "Jana\n\r\x1A", {"Jana"}, {S, E}},
    {"blanks are kept", FemaleFirstNameFile, "  Jana \n   \n", {"  Jana ", "   "}, {S, S}},
    {"byte-order mark is text", FemaleFirstNameFile, "\xEF\xBB\xBFJana", {"\xEF\xBB\xBFJana"}, {S}},
    {"code page 1250 bytes as they stand",
     FemaleFirstNameFile,
     "\x8A\xE1rka\n\xC8\x65nek",
     {"\x8A\xE1rka", "\xC8\x65nek"},
     {S, S}},
    {"semicolons are text",
     FemaleFirstNameFile,
     "Jana;Nov\xE1kov\xE1;Praha;110 00",
     {"Jana;Nov\xE1kov\xE1;Praha;"},
     {C}},
    {"first name of 20 kept", FemaleFirstNameFile, "ABCDEFGHIJKLMNOPQRST", {"ABCDEFGHIJKLMNOPQRST"}, {S}},
    {"first name of 25 cut to 20", FemaleFirstNameFile, "ABCDEFGHIJKLMNOPQRSTUVWXY", {"ABCDEFGHIJKLMNOPQRST"}, {C}},
    {"CR inside does not count to the cut",
     FemaleFirstNameFile,
     "ABCDEFGHIJ\rKLMNOPQRST\n",
     {"ABCDEFGHIJKLMNOPQRST"},
     {S}},
    {"street of 25 kept", StreetFile, "ABCDEFGHIJKLMNOPQRSTUVWXY", {"ABCDEFGHIJKLMNOPQRSTUVWXY"}, {S}},
    {"street of 30 cut to 25", StreetFile, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", {"ABCDEFGHIJKLMNOPQRSTUVWXY"}, {C}},
    {"title", TitleFile, "Ing.\nMUDr.\n", {"Ing.", "MUDr."}, {S, S}},
    {"every byte value",
     FemaleSurnameFile,
     EveryByte(),
     {std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10),
      "\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"},
     {S, S}},
    {"a line of millions of bytes",
     MaleSurnameFile,
     "Nov\xE1k\n" + LongLine + "\nSvoboda",
     {"Nov\xE1k", std::string(20, 'x'), "Svoboda"},
     {S, C, S}},
    {"empty file", FemaleFirstNameFile, "", {}, {}},
    {"empty lines only", FemaleFirstNameFile, "\n\r\n\n", {}, {E, E, E}},
};

TEST(LoadRefLists, ReadsPlainListsByTheLineRules)
{
    for (const auto& c : PlainLineCases) {
        SCOPED_TRACE(c.name);
        ListFolder folder;
        folder.Write(c.file, c.bytes);
        TRefLists lists;
        Heard heard;
        lists.LoadRefLists(folder.Path(), Listen(heard, c.file));
        EXPECT_EQ(Entries(lists, c.file), c.entries);
        EXPECT_EQ(heard.outcomes, c.outcomes);
        EXPECT_TRUE(heard.numbered);
    }
}

struct PostalLineCase
{
    std::string_view name;
    std::string line;
    std::optional<int32_t> code; // nothing when the line takes no entry
    std::string municipality;
    LineOutcome outcome;
};
// The code is read from the first six characters without the fourth: "110 00" gives 11000, while
// "11000" loses a zero and gives 1100. "-12 34" becomes "-1234". What remains must be a number: a
// blank in front is accepted, one behind is not, so " 12 3" gives 123 but "110 0 " is no code. A
// line with a code takes an entry even when its municipality is missing; a line without one takes
// none.
const PostalLineCase PostalLineCases[] = {
    {"code and municipality", "110 00;Praha 1", 11000, "Praha 1", S},
    {"code without its blank", "11000;Praha", 1100, "Praha", S},
    {"any fourth character", "602-00;Brno", 60200, "Brno", S},
    {"characters after the sixth", "739 61xyz;T\xF8inec", 73961, "T\xF8inec", S},
    {"short code", "1;Obec", 1, "Obec", S},
    {"hexadecimal code text", "$FF;Obec", 255, "Obec", S},
    {"blank in front", " 12 3;Obec", 123, "Obec", S},
    {"sign", "-12 34;Obec", -1234, "Obec", S},
    {"no semicolon", "110 00", 11000, "", S},
    {"only field 2 is taken", "110 00;Praha;CZ", 11000, "Praha", S},
    {"empty field 2", "110 00;;Praha", 11000, "", S},
    {"separator at the end", "110 00;", 11000, "", S},
    {"municipality cut to 25", "110 00;ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 11000, "ABCDEFGHIJKLMNOPQRSTUVWXY", C},
    {"municipality of 25 kept", "110 00;ABCDEFGHIJKLMNOPQRSTUVWXY", 11000, "ABCDEFGHIJKLMNOPQRSTUVWXY", S},
    {"long first field", "110 00" + LongLine + ";Praha", 11000, "Praha", S},
    {"long municipality", "110 00;Praha" + LongLine, 11000, "Praha" + std::string(20, 'x'), C},
    {"letter in the code", "1A0 00;Obec", std::nullopt, "", N},
    {"heading line", "PS\xC8;Obec", std::nullopt, "", N},
    {"blanks only", "   ", std::nullopt, "", N},
    {"no first field", ";Praha", std::nullopt, "", N},
    {"semicolon alone", ";", std::nullopt, "", N},
    {"blank after the code", "110 0 ;Praha", std::nullopt, "", N},
};

TEST(LoadRefLists, ReadsPostalLinesByTheirTwoFields)
{
    for (const auto& c : PostalLineCases) {
        SCOPED_TRACE(c.name);
        ListFolder folder;
        // A good line before the one under test shows that a skipped line leaves the counter alone.
        folder.Write(PostalFile, "100 00;Praha\r\n" + c.line + "\r\n");
        TRefLists lists;
        Heard heard;
        lists.LoadRefLists(folder.Path(), Listen(heard, PostalFile));
        EXPECT_EQ(heard.outcomes, (std::vector{S, c.outcome}));
        // An assertion that ends the test, because the checks below read entry 2, which exists
        // just when the line under test was accepted.
        ASSERT_EQ(lists.PostalCount, c.code ? 2 : 1);
        EXPECT_EQ(lists.PostalCodeAt(1), 10000);
        EXPECT_EQ(lists.MunicipalityAt(1), "Praha");
        if (c.code) {
            EXPECT_EQ(lists.PostalCodeAt(2), *c.code);
            // Read from the table itself, since MunicipalityAt answers the first entry, "Praha",
            // for a municipality left empty and would hide that nothing was stored.
            EXPECT_EQ(lists.Municipalities[2].View(), c.municipality);
        }
    }
}

// The first five files have 1 to 5 lines, so a mix-up among them shows in the counters. Streets
// and titles repeat the counts 1 and 2, and there the texts tell the tables apart.
TEST(LoadRefLists, FillsEachTableFromItsOwnFile)
{
    ListFolder folder;
    folder.Write(FemaleSurnameFile, "Nov\xE1kov\xE1\n");
    folder.Write(MaleFirstNameFile, "Ji\xF8\xED\nPetr\n");
    folder.Write(FemaleFirstNameFile, "Jana\nEva\nIva\n");
    folder.Write(MaleSurnameFile, "Nov\xE1k\nSvoboda\nDvo\xF8\xE1k\nB\xEDlek\n");
    folder.Write(PostalFile, "110 00;Praha 1\n602 00;Brno\n739 61;T\xF8inec\n120 00;Praha 2\n530 02;Pardubice\n");
    folder.Write(StreetFile, "Dlouh\xE1\n");
    folder.Write(TitleFile, "Ing.\nMgr.\n");
    TRefLists lists;
    lists.LoadRefLists(folder.Path());

    EXPECT_EQ(Counters(lists), (std::vector<int32_t>{1, 2, 3, 4, 5, 1, 2}));
    EXPECT_EQ(lists.FemaleSurnameAt(1), "Nov\xE1kov\xE1");
    EXPECT_EQ(lists.MaleFirstNameAt(1), "Ji\xF8\xED");
    EXPECT_EQ(lists.FemaleFirstNameAt(3), "Iva");
    EXPECT_EQ(lists.MaleSurnameAt(4), "B\xEDlek");
    EXPECT_EQ(lists.PostalCodeAt(3), 73961);
    EXPECT_EQ(lists.MunicipalityAt(3), "T\xF8inec");
    EXPECT_EQ(lists.StreetAt(1), "Dlouh\xE1");
    EXPECT_EQ(lists.TitleAt(2), "Mgr.");
}

struct CapacityCase
{
    ListFile file;
    int32_t capacity;
};
constexpr CapacityCase CapacityCases[] = {
    {FemaleSurnameFile, TRefLists::SurnameCapacity},
    {MaleFirstNameFile, TRefLists::FirstNameCapacity},
    {FemaleFirstNameFile, TRefLists::FirstNameCapacity},
    {MaleSurnameFile, TRefLists::SurnameCapacity},
    {PostalFile, TRefLists::PostalCapacity},
    {StreetFile, TRefLists::StreetCapacity},
    {TitleFile, TRefLists::TitleCapacity},
};

// Line n of an overfull file: n written as a postal code ("001 23"), a semicolon and n, so that every file can
// take the same lines.
std::string CapacityLine(int32_t n)
{
    // Adding 100000 and dropping the first digit pads with zeros to five: 123 becomes 100123, then
    // "00123", and the line reads "001 23;123". This holds up to 99999, which the capacities plus
    // two must not pass. A line is then at most 12 characters long, so a first name or street
    // table takes it uncut.
    const std::string digits = std::to_string(100000 + n).substr(1);
    return digits.substr(0, 3) + " " + digits.substr(3) + ";" + std::to_string(n);
}

TEST(LoadRefLists, KeepsTheFirstEntriesOfAnOverfullFile)
{
    for (const auto& c : CapacityCases) {
        SCOPED_TRACE(ListFileNames[c.file]);
        std::string bytes;
        // Two lines too many show that the loader goes on reading and reporting after the first
        // line it had no room for.
        for (int32_t n = 1; n <= c.capacity + 2; ++n)
            bytes += CapacityLine(n) + "\n";
        ListFolder folder;
        folder.Write(c.file, bytes);
        TRefLists lists;
        Heard heard;
        lists.LoadRefLists(folder.Path(), Listen(heard, c.file));

        std::vector<int32_t> expectedCounters(ListFileCount, 0);
        expectedCounters[c.file] = c.capacity;
        EXPECT_EQ(Counters(lists), expectedCounters);
        const auto entries = Entries(lists, c.file);
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(c.capacity));
        if (c.file == PostalFile) {
            // The postal table keeps the field after the semicolon, the bare number, whereas the
            // other tables take the semicolon as text and keep the whole line.
            EXPECT_EQ(entries.back(), std::to_string(c.capacity));
            EXPECT_EQ(lists.PostalCodeAt(c.capacity), c.capacity);
        } else {
            EXPECT_EQ(entries.back(), CapacityLine(c.capacity));
        }
        ASSERT_EQ(heard.outcomes.size(), static_cast<std::size_t>(c.capacity) + 2);
        // Outcomes count from 0 and lines from 1, so the index capacity - 1 is the last line that
        // fits and the index capacity is the first one over.
        EXPECT_EQ(heard.outcomes[static_cast<std::size_t>(c.capacity) - 1], S);
        EXPECT_EQ(heard.outcomes[static_cast<std::size_t>(c.capacity)], LineOutcome::OverCapacity);
        EXPECT_EQ(heard.outcomes.back(), LineOutcome::OverCapacity);
    }
}

// Lists loaded from a folder filled in part, so that accessors meet short tables, empty ones and
// an entry without text. The expected values of the accessor cases depend on exactly these lines.
class LoadedLists : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write(FemaleFirstNameFile, "Jana\nEva\n");
        m_folder.Write(MaleSurnameFile, "Nov\xE1k\n");
        // The second line has a code but no semicolon, so entry 2 counts with an empty
        // municipality.
        m_folder.Write(PostalFile, "110 00;Praha\n120 00\n");
        m_folder.Write(TitleFile, "Ing.\nMgr.\n");
        m_lists.LoadRefLists(m_folder.Path());
    }
    ListFolder m_folder;
    TRefLists m_lists;
};

struct TextAccessorCase
{
    std::string_view name;
    // A pointer to a member function lets one table of cases drive all the text accessors, which
    // share this signature.
    std::string_view (TRefLists::*accessor)(int32_t) const;
    int32_t index;
    std::string_view expected;
};
// An index from 1 to the capacity whose entry is empty answers entry 1, whether it lies above the
// counter, as first name 3, or was left empty in the file, as municipality 2. In an empty table
// entry 1 is empty too, so the answer is empty. An index below 1 or above the capacity answers
// empty text without the fallback. Titles never fall back: title 3 of two is empty.
const TextAccessorCase TextAccessorCases[] = {
    {"first name 1", &TRefLists::FemaleFirstNameAt, 1, "Jana"},
    {"first name 2", &TRefLists::FemaleFirstNameAt, 2, "Eva"},
    {"first name above the counter", &TRefLists::FemaleFirstNameAt, 3, "Jana"},
    {"first name at the capacity", &TRefLists::FemaleFirstNameAt, TRefLists::FirstNameCapacity, "Jana"},
    {"first name past the capacity", &TRefLists::FemaleFirstNameAt, TRefLists::FirstNameCapacity + 1, ""},
    {"first name 0", &TRefLists::FemaleFirstNameAt, 0, ""},
    {"first name -1", &TRefLists::FemaleFirstNameAt, -1, ""},
    {"first name INT32_MIN", &TRefLists::FemaleFirstNameAt, INT32_MIN, ""},
    {"first name INT32_MAX", &TRefLists::FemaleFirstNameAt, INT32_MAX, ""},
    {"surname above the counter", &TRefLists::MaleSurnameAt, 2, "Nov\xE1k"},
    {"surname at the capacity", &TRefLists::MaleSurnameAt, TRefLists::SurnameCapacity, "Nov\xE1k"},
    {"empty table", &TRefLists::MaleFirstNameAt, 1, ""},
    {"empty table above", &TRefLists::FemaleSurnameAt, 5, ""},
    {"municipality 1", &TRefLists::MunicipalityAt, 1, "Praha"},
    {"municipality left empty falls back", &TRefLists::MunicipalityAt, 2, "Praha"},
    {"municipality 0", &TRefLists::MunicipalityAt, 0, ""},
    {"street in an empty table", &TRefLists::StreetAt, 1, ""},
    {"street 0 in an empty table", &TRefLists::StreetAt, 0, ""},
    {"title 1", &TRefLists::TitleAt, 1, "Ing."},
    {"title at the counter", &TRefLists::TitleAt, 2, "Mgr."},
    {"title above the counter", &TRefLists::TitleAt, 3, ""},
    {"title far above", &TRefLists::TitleAt, 6, ""},
    {"title 0", &TRefLists::TitleAt, 0, ""},
    {"title -1", &TRefLists::TitleAt, -1, ""},
};

TEST_F(LoadedLists, TextAccessorsFallBackToTheFirstEntry)
{
    for (const auto& c : TextAccessorCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((m_lists.*c.accessor)(c.index), c.expected);
    }
}

struct PostalCodeAtCase
{
    int32_t index;
    int32_t expected;
};
// Where no code was loaded the answer is 0, inside the capacity or out of it. Index 2 answers its
// own 12000, although MunicipalityAt answers the first entry's text for the same index.
constexpr PostalCodeAtCase PostalCodeAtCases[] = {
    {1, 11000},
    {2, 12000},
    {3, 0},
    {0, 0},
    {-5, 0},
    {TRefLists::PostalCapacity, 0},
    {TRefLists::PostalCapacity + 1, 0},
    {INT32_MIN, 0},
};

TEST_F(LoadedLists, PostalCodesHaveNoFallback)
{
    for (const auto& c : PostalCodeAtCases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        EXPECT_EQ(m_lists.PostalCodeAt(c.index), c.expected);
    }
}

TEST_F(LoadedLists, ALoadStartsFromEmptyTables)
{
    // A second load of fewer names must not leave the old entries behind above the new counter.
    m_folder.Write(FemaleFirstNameFile, "Iva\n");
    m_lists.LoadRefLists(m_folder.Path());
    EXPECT_EQ(m_lists.FemaleFirstNameCount, 1);
    // Entry 2 was "Eva" in the first load. Emptied, it falls back to the new first entry; a
    // leftover would answer "Eva" here although the counter is right.
    EXPECT_EQ(m_lists.FemaleFirstNameAt(2), "Iva");

    // With the first file gone the load fails before reading a line, so the zeros below show that
    // the tables are emptied before any file is opened, and that a failed load does not bring the
    // old lists back.
    fs::remove(m_folder.File(FemaleSurnameFile));
    EXPECT_THROW(m_lists.LoadRefLists(m_folder.Path()), ListFileError);
    EXPECT_EQ(Counters(m_lists), std::vector<int32_t>(ListFileCount, 0));
    EXPECT_EQ(m_lists.FemaleFirstNameAt(1), "");
    EXPECT_EQ(m_lists.PostalCodeAt(1), 0);
    EXPECT_EQ(m_lists.TitleAt(1), "");
}

struct FailureCase
{
    std::string_view name;
    // Spoils the folder and answers the folder to load from and the file the error must name.
    std::function<std::pair<fs::path, fs::path>(const ListFolder&)> spoil;
    std::string message;
    // The counters after the failure, in ListFile order: 1 for a file read before the failing one,
    // 0 from there on.
    std::vector<int32_t> counters;
};
// The message follows the kind of failure: a missing file, a folder where a file should be, and a
// path that cannot be a valid one have their own texts; any other error shown here gives its
// system number. When the folder itself is at fault, the first file of the load order is the one
// named.
const FailureCase FailureCases[] = {
    {"first file missing",
     [](const ListFolder& f) {
         fs::remove(f.File(FemaleSurnameFile));
         return std::pair{f.Path(), f.File(FemaleSurnameFile)};
     },
     "File not found",
     {0, 0, 0, 0, 0, 0, 0}},
    {"postal file missing",
     [](const ListFolder& f) {
         fs::remove(f.File(PostalFile));
         return std::pair{f.Path(), f.File(PostalFile)};
     },
     "File not found",
     {1, 1, 1, 1, 0, 0, 0}},
    {"titles missing",
     [](const ListFolder& f) {
         fs::remove(f.File(TitleFile));
         return std::pair{f.Path(), f.File(TitleFile)};
     },
     "File not found",
     {1, 1, 1, 1, 1, 1, 0}},
    {"folder in place of the street file",
     [](const ListFolder& f) {
         fs::remove(f.File(StreetFile));
         fs::create_directory(f.File(StreetFile));
         return std::pair{f.Path(), f.File(StreetFile)};
     },
     "File access denied",
     {1, 1, 1, 1, 1, 0, 0}},
    {"folder name too long",
     [](const ListFolder& f) {
         // One character more than a file name may have, so the system refuses the name itself
         // instead of reporting a missing file.
         fs::path folder = f.Path() / std::string(NAME_MAX + 1, 'a');
         return std::pair{folder, FileIn(folder, ListFileNames[FemaleSurnameFile])};
     },
     "Invalid filename",
     {0, 0, 0, 0, 0, 0, 0}},
    {"a file in place of the folder",
     [](const ListFolder& f) {
         fs::path folder = f.File(TitleFile);
         return std::pair{folder, FileIn(folder, ListFileNames[FemaleSurnameFile])};
     },
     "Invalid filename",
     {0, 0, 0, 0, 0, 0, 0}},
    {"link that points at itself",
     [](const ListFolder& f) {
         fs::remove(f.File(MaleSurnameFile));
         // Following the link leads back to the link, so opening it fails with ELOOP. The expected
         // message is built from the constant because its number differs between systems.
         fs::create_symlink(f.File(MaleSurnameFile), f.File(MaleSurnameFile));
         return std::pair{f.Path(), f.File(MaleSurnameFile)};
     },
     "I/O error " + std::to_string(ELOOP),
     {1, 1, 1, 0, 0, 0, 0}},
};

TEST(LoadRefLists, NamesTheFailureAndKeepsWhatWasLoadedBefore)
{
    for (const auto& c : FailureCases) {
        SCOPED_TRACE(c.name);
        ListFolder folder;
        // The same line suits all seven files: a code with a municipality for the postal file,
        // plain text for the rest. Each file read therefore adds exactly one entry, which the
        // expected counters rely on.
        for (int file = 0; file < ListFileCount; ++file)
            folder.Write(static_cast<ListFile>(file), "110 00;Entry\n");
        // Must come after the files are written, since it removes or replaces some of them.
        const auto [from, failing] = c.spoil(folder);
        TRefLists lists;
        try {
            lists.LoadRefLists(from);
            // Reached when the load did not throw. It marks the case as failed but lets the
            // remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const ListFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.File(), failing);
        }
        EXPECT_EQ(Counters(lists), c.counters);
    }
}

TEST(LoadRefLists, ReportsTooManyOpenFiles)
{
    // The folder is made before the limit is lowered, because writing its files needs descriptors
    // too.
    ListFolder folder;
    TRefLists lists;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor becomes the limit, so the next open has no descriptor left.
    const int lowestFree = open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    // Closed again so that this number is the next one to be given out. With 0, 1 and 2 in use it
    // is 3; a limit of 3 allows numbers up to 2, and the next open fails.
    close(lowestFree);
    rlimit lowered = saved;
    // Only the soft limit changes. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // The error is looked at only once descriptors are back: the sanitizers need one to check an object.
    std::exception_ptr error;
    try {
        lists.LoadRefLists(folder.Path());
    } catch (...) {
        error = std::current_exception();
    }
    // Restored before the assertions that follow, as one that fails leaves the test at once and
    // would keep the low limit for the tests after it.
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(error);
    std::string message;
    try {
        // Thrown again to reach the message by its type. An exception of another type leaves the
        // test here and fails it.
        std::rethrow_exception(error);
    } catch (const ListFileError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Too many open files");
}

TEST(LoadRefLists, ReadsTheWorkingFolderByDefault)
{
    ListFolder folder;
    folder.Write(TitleFile, "Ing.\n");
    const fs::path saved = fs::current_path();
    // The working folder belongs to the whole process, so it is put back on both ways out, before
    // a failure is passed on and before the results are checked.
    fs::current_path(folder.Path());
    TRefLists lists;
    try {
        lists.LoadRefLists();
    } catch (...) {
        fs::current_path(saved);
        throw;
    }
    fs::current_path(saved);
    EXPECT_EQ(lists.TitleAt(1), "Ing.");
}

} // namespace

namespace {
using namespace std::literals;

// Per reported line: '.' for nothing, 'c' a control character, 'u' an undefined byte, 'b' both.
struct ScanCase
{
    std::string_view name;
    std::string bytes;
    std::string lines;
    TextEncoding looksLike; // as the last line's report has it
};

// One line for each value below 0x20 except LF, CR and Ctrl+Z, which the line rules use up: 32
// less 3 gives the 29 lines the case expects.
std::string ControlLines()
{
    std::string bytes;
    for (int b = 0; b < 0x20; ++b)
        if (b != '\n' && b != '\r' && b != 0x1A)
            bytes += "a" + std::string(1, static_cast<char>(b)) + "\n";
    return bytes;
}

const auto P = TextEncoding::CodePage1250;
// Literals with a NUL inside carry the s suffix, because a string made from a plain literal ends
// at the first NUL. Lines are split at the byte 0x0A in UTF-16 as well, so the other half of the
// line end falls into one of the two lines, and the NUL bytes mark both as holding control
// characters. Without a mark, one malformed sequence is enough to turn the guess from UTF-8 to
// code page 1250; a UTF-8 mark outweighs a stray code page 1250 byte.
const ScanCase ScanCases[] = {
    {"code page 1250 text", "Nov\xE1kov\xE1\r\nD\xF8\xEDmal\r\n", "..", P},
    {"every control byte the line rules leave", ControlLines(), std::string(29, 'c'), P},
    {"tab and NUL count; CR, LF and what follows Ctrl+Z do not",
     "a\tb\r\nJu\0r\xE1\xE8kov\xE1\r\nx\ry\nEnd\x1A\x01\n"s,
     "cc..",
     P},
    {"the five undefined bytes, and defined ones beside them",
     "\x81\n\x83\n\x88\n\x90\n\x98\n\x80\x82\x84\x8A\x9A\xA0\n",
     "uuuuu.",
     P},
    {"both on one line", "\x81\x01\n", "b", P},
    {"a control at the end of a line of millions of bytes", LongLine + "\x01\nEva", "c.", P},
    {"UTF-8 without a mark", "Nov\xC3\xA1kov\xC3\xA1\nJana\n", "..", TextEncoding::Utf8},
    {"UTF-8 mark", "\xEF\xBB\xBFJana\n", ".", TextEncoding::Utf8},
    {"UTF-8 mark before code page 1250 text", "\xEF\xBB\xBFJ\xE1na", ".", TextEncoding::Utf8},
    {"UTF-8 sequences and then a code page 1250 byte", "Nov\xC3\xA1kov\xC3\xA1\nD\xF8\xEDmal\n", "..", P},
    {"a surrogate is not UTF-8", "Nov\xC3\xA1k\xED\xA0\x80\n", ".", P},
    {"an overlong form is not UTF-8", "Nov\xC3\xA1k\xE0\x80\xAF\n", ".", P},
    {"a sequence cut by the line end", "Nov\xC3\xA1k\xC5\nx\n", "..", P},
    {"a sequence cut by the file end", "Nov\xC3\xA1k\xC5", ".", P},
    {"UTF-16 little-endian with its mark", "\xFF\xFEJ\0a\0n\0a\0\r\0\n\0E\0v\0a\0"s, "cc", TextEncoding::Utf16},
    {"UTF-16 big-endian without a mark", "\0J\0a\0n\0a\0\n\0E\0v\0a"s, "cc", TextEncoding::Utf16},
    {"a stray NUL is no UTF-16", "Ju\0r\xE1\xE8kov\xE1\nEva\n"s, "c.", P},
};
} // namespace

TEST(LoadRefLists, TellsWhatEachLineHoldsAndWhatTheFileLooksLike)
{
    for (const auto& c : ScanCases) {
        SCOPED_TRACE(c.name);
        ListFolder folder;
        folder.Write(StreetFile, c.bytes);
        std::string lines;
        TextEncoding looksLike = P;
        TRefLists lists;
        lists.LoadRefLists(folder.Path(), [&](const LineReport& report) {
            if (report.FileName != ListFileNames[StreetFile])
                return;
            lines += report.ControlCharacter ? (report.UndefinedByte ? 'b' : 'c') : (report.UndefinedByte ? 'u' : '.');
            // Overwritten by each report of the street file, so the value of its last line remains
            // for the check.
            looksLike = report.LooksLike;
        });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(looksLike, c.looksLike);
    }
}

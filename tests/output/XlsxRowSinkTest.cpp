#include "output/XlsxRowSink.h"

#include "LibxlsxwriterSink.h"
#include "generator/Run.h"
#include "output/CsvRowSink.h"
#include "output/OutputColumns.h"
#include "support/TempFolder.h"
#include "work/Encoding.h"
#include "work/Work.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <functional>
#include <sstream>

namespace {
constexpr auto PersonalNumberHeader = cp1250::Literal<"Os.č.">();
constexpr auto BirthNumberHeader = cp1250::Literal<"RČ">();
constexpr auto PostalHeader = cp1250::Literal<"PSČ">();
constexpr auto Novakova = cp1250::Literal<"Nováková">();

// What openpyxl, a reader independent of the writer, finds in the workbook.
std::vector<std::string> Dump(const std::filesystem::path& workbook)
{
    const auto result = RunCommand(std::string(GD_PYTHON) + " " + GD_DUMP_XLSX + " '" + workbook.string() + "'");
    EXPECT_EQ(result.Status, 0) << "the reader could not open " << workbook;
    std::vector<std::string> lines;
    std::istringstream in(result.Out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Checks what the workbook's receiver is given, then moves it on as the command line does.
class CheckingHandOff : public WorkbookHandOff
{
public:
    explicit CheckingHandOff(std::filesystem::path destination) : m_move(std::move(destination)) {}
    std::filesystem::path Destination() const override { return m_move.Destination(); }
    void TakeWorkbook(const std::filesystem::path& file) override
    {
        ++Calls;
        // In a private folder beside the destination, from which a rename reaches it.
        EXPECT_EQ(file.parent_path().parent_path(), Destination().parent_path());
        EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions(), std::filesystem::perms::owner_all);
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_FALSE(std::filesystem::exists(Destination()));
        if (Refuse)
            throw OutputError("refused", Destination());
        m_move.TakeWorkbook(file);
    }
    int Calls = 0;
    bool Refuse = false;

private:
    MoveToPath m_move;
};
} // namespace

TEST(XlsxRowSink, HoldsTheCellsTheSpreadsheetWould)
{
    TempFolder folder;
    CheckingHandOff handOff(folder / "persons.xlsx");
    XlsxRowSink sink(handOff);
    sink.OpenSheet();
    sink.PutCell(1, 1, PersonalNumberHeader.View());
    sink.PutCell(1, 2, BirthNumberHeader.View());
    sink.PutCell(1, 3, PostalHeader.View());
    sink.PutCell(1, 4, "Dat.nar.");
    // Row 2 as the row writer sends it: the birth number's format first, the postal code's after its value.
    std::string birthNumber = "8753051234";
    sink.PutCell(2, 1, 1);
    sink.SetCellFormat(2, 2, BirthNumberFormat);
    sink.PutCell(2, 2, birthNumber);
    sink.PutCell(2, 3, 11000);
    sink.SetCellFormat(2, 3, PostalCodeFormat);
    sink.PutCell(2, 4, "05.03.1987");
    sink.PutCell(2, 5, Novakova.View());
    birthNumber = "0551181001";
    sink.PutCell(3, 1, -5);
    sink.SetCellFormat(3, 2, BirthNumberFormat);
    sink.PutCell(3, 2, birthNumber);
    sink.PutCell(3, 3, 1000);
    sink.SetCellFormat(3, 3, PostalCodeFormat);
    sink.PutCell(3, 4, "007");
    sink.PutCell(3, 5, "601 234 567");
    sink.ShowSheet();

    EXPECT_EQ(handOff.Calls, 1);
    EXPECT_THAT(Dump(folder / "persons.xlsx"),
                testing::ElementsAre("sheets List1", "rows 3", "A1\ts\tOs.č.\tGeneral", "B1\ts\tRČ\tGeneral",
                                     "C1\ts\tPSČ\tGeneral", "D1\ts\tDat.nar.\tGeneral", "A2\tn\t1\tGeneral",
                                     "B2\tn\t8753051234\t000000\" / \"0000", "C2\tn\t11000\t000\" \"00",
                                     "D2\ts\t05.03.1987\tGeneral", "E2\ts\tNováková\tGeneral", "A3\tn\t-5\tGeneral",
                                     "B3\tn\t551181001\t000000\" / \"0000", "C3\tn\t1000\t000\" \"00",
                                     "D3\ts\t007\tGeneral", "E3\ts\t601 234 567\tGeneral"));
    // Neither the package nor the compressed rows staged beside it stay behind.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"persons.xlsx"});
}

TEST(XlsxRowSink, NoCellsGiveAnEmptySheet)
{
    TempFolder folder;
    MoveToPath handOff(folder / "empty.xlsx");
    XlsxRowSink sink(handOff);
    sink.OpenSheet();
    sink.ShowSheet();
    EXPECT_THAT(Dump(folder / "empty.xlsx"), testing::ElementsAre("sheets List1", "rows 0"));
}

TEST(XlsxRowSink, UnfinishedOrRefusedWorkbookLeavesNothing)
{
    struct Case
    {
        const char* name;
        bool show;
        bool refuse;
    };
    const Case cases[] = {{"run ends before ShowSheet", false, false}, {"receiver refuses", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        CheckingHandOff handOff(folder / "persons.xlsx");
        handOff.Refuse = c.refuse;
        {
            XlsxRowSink sink(handOff);
            sink.OpenSheet();
            for (int32_t row = 1; row <= 100; ++row)
                sink.PutCell(row, 1, "text");
            if (c.show) {
                EXPECT_THROW(sink.ShowSheet(), OutputError);
            }
        }
        EXPECT_EQ(folder.Names(), std::vector<std::string>{});
    }
}

TEST(XlsxRowSink, RefusesWhatTheSheetCannotHold)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        std::function<void(XlsxRowSink&)> act;
        std::string_view message; // empty: no error
    };
    const Case cases[] = {
        {"last row", [](XlsxRowSink& s) { s.PutCell(XlsxRowSink::MaxRows, 1, 1); }, ""},
        {"past the last row", [](XlsxRowSink& s) { s.PutCell(XlsxRowSink::MaxRows + 1, 1, 1); },
         "An xlsx sheet holds at most 1048576 rows"},
        {"past the last column", [](XlsxRowSink& s) { s.PutCell(1, XlsxRowSink::MaxColumns + 1, 1); },
         "The sheet holds no more columns"},
        {"row written already",
         [](XlsxRowSink& s) {
             s.PutCell(3, 1, 1);
             s.PutCell(2, 1, 1);
         },
         "Rows must be written in increasing order"},
        {"opened twice", [](XlsxRowSink& s) { s.OpenSheet(); }, "The sheet is already open"},
        {"text longer than a cell holds", [](XlsxRowSink& s) { s.PutCell(1, 1, std::string(40000, 'a')); },
         "String exceeds Excel's limit of 32,767 characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = folder / "persons.xlsx";
        MoveToPath handOff(target);
        XlsxRowSink sink(handOff);
        sink.OpenSheet();
        try {
            c.act(sink);
            sink.ShowSheet();
            EXPECT_EQ(c.message, "");
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string_view(e.what()), c.message);
            EXPECT_EQ(e.File(), target);
        }
    }
}

TEST(XlsxRowSink, UnusableFolderIsReportedWithTheDestination)
{
    TempFolder folder;
    WriteBytes(folder / "file", "");
    struct Case
    {
        std::filesystem::path target;
        std::string_view message;
    };
    const Case cases[] = {
        {folder / "missing" / "persons.xlsx", "No such file or directory"},
        {folder / "file" / "persons.xlsx", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        MoveToPath handOff(c.target);
        XlsxRowSink sink(handOff);
        try {
            sink.OpenSheet();
            ADD_FAILURE() << "no error";
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string_view(e.what()), c.message);
            EXPECT_EQ(e.File(), c.target);
        }
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"file"});
}

namespace {
// The making time of the full-disk workbooks: the packed properties' size depends on the clock's digits, and the
// limits below are measured to the byte.
constexpr std::time_t FullDiskCreated = 1781481600;

// Run in a child: a file size limit stands in for a full disk, as writes past it fail with EFBIG. Reports what the
// sink said and what the folder then holds.
[[noreturn]] void WriteUntilFull(const TempFolder& folder, const std::filesystem::path& target, int32_t rows,
                                 rlim_t size)
{
    rlimit limit{size, size};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        MoveToPath handOff(target);
        XlsxRowSink sink(handOff, FullDiskCreated);
        sink.OpenSheet();
        for (int32_t row = 1; row <= rows; ++row) {
            sink.PutCell(row, 1, row);
            sink.PutCell(row, 2, "abcdefghij");
        }
        sink.ShowSheet();
        std::fputs("no error", stderr);
    } catch (const OutputError& e) {
        std::fprintf(stderr, "%s: %s; %zu files; %s", e.File().c_str(), e.what(), folder.Names().size(),
                     ReadBytes(target).c_str());
    }
    std::_Exit(0);
}

// The size of one part of a workbook, unpacked or as packed, as a reader independent of the writer finds it.
rlim_t PartSize(const std::filesystem::path& workbook, const std::string& part, const char* field = "file_size")
{
    const auto result = RunCommand(std::string(GD_PYTHON) + " -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                                   ".getinfo(sys.argv[2])." + field + ")' '" + workbook.string() + "' '" + part + "'");
    return static_cast<rlim_t>(std::stoull(result.Out));
}
} // namespace

TEST(XlsxRowSinkDeathTest, FullDiskIsAnErrorInEveryPhaseAndLeavesTheTargetAsItWas)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The limit's place in each phase comes from a workbook written without one.
    TempFolder measured;
    {
        MoveToPath handOff(measured / "full.xlsx");
        XlsxRowSink sink(handOff, FullDiskCreated);
        sink.OpenSheet();
        for (int32_t row = 1; row <= 2000; ++row) {
            sink.PutCell(row, 1, row);
            sink.PutCell(row, 2, "abcdefghij");
        }
        sink.ShowSheet();
    }
    const rlim_t packedSheet = PartSize(measured / "full.xlsx", "xl/worksheets/sheet1.xml", "compress_size");
    const auto packageSize = static_cast<rlim_t>(std::filesystem::file_size(measured / "full.xlsx"));
    struct Case
    {
        const char* name;
        int32_t rows;
        rlim_t limit;
    };
    const Case cases[] = {
        // The second thread writes the compressed rows to a file of their own while the rows are still coming.
        {"rows being compressed", 100000, 64 * 1024},
        // That file holds the sheet's data but its head, so it fits under a limit one byte above the data; the
        // package, with parts in front of the sheet, meets the limit as the data is copied in.
        {"sheet being packed", 2000, packedSheet + 1},
        {"last byte of the package", 2000, packageSize - 1},
        // An empty sheet's package passes 2000 bytes within the theme, a part packed after the sheet.
        {"fixed part being packed", 0, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto target = folder / "persons.xlsx";
        WriteBytes(target, "old");
        EXPECT_EXIT(WriteUntilFull(folder, target, c.rows, c.limit), testing::ExitedWithCode(0),
                    "persons.xlsx: File too large; 1 files; old$");
    }
}

TEST(XlsxRowSink, FolderGoneBeforeTheEndIsAnError)
{
    auto folder = std::make_unique<TempFolder>();
    const auto target = *folder / "persons.xlsx";
    CheckingHandOff handOff(target);
    XlsxRowSink sink(handOff);
    sink.OpenSheet();
    sink.PutCell(1, 1, 1);
    folder.reset();
    try {
        sink.ShowSheet();
        ADD_FAILURE() << "no error";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.File(), target);
    }
    EXPECT_EQ(handOff.Calls, 0);
}

namespace {
// A fixed moment for the workbooks' properties, so that two writers' parts can be compared.
constexpr std::time_t Made = 1765803600;

// Gives every call to both sinks.
class TeeSink final : public RowSink
{
public:
    TeeSink(RowSink& first, RowSink& second) : m_first(first), m_second(second) {}
    void OpenSheet() override
    {
        m_first.OpenSheet();
        m_second.OpenSheet();
    }
    void PutCell(int32_t row, int32_t column, const CellValue& value) override
    {
        m_first.PutCell(row, column, value);
        m_second.PutCell(row, column, value);
    }
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
    {
        m_first.SetCellFormat(row, column, format);
        m_second.SetCellFormat(row, column, format);
    }
    void ShowSheet() override
    {
        m_first.ShowSheet();
        m_second.ShowSheet();
    }

private:
    RowSink& m_first;
    RowSink& m_second;
};

// The parts of a package in its order, as Python's zip reader unpacks them (checking each one's CRC).
std::vector<std::pair<std::string, std::string>> Unpack(const std::filesystem::path& package)
{
    const auto folder = package.parent_path() / (package.stem().string() + "-parts");
    const auto listed = RunCommand(std::string(GD_PYTHON) + " " + GD_UNPACK_XLSX + " '" + package.string() + "' '" +
                                   folder.string() + "'");
    EXPECT_EQ(listed.Status, 0) << "the reader could not unpack " << package;
    std::vector<std::pair<std::string, std::string>> parts;
    std::istringstream names(listed.Out);
    for (std::string name; std::getline(names, name);)
        parts.emplace_back(name, ReadBytes(folder / name));
    return parts;
}

// Where two texts first differ, with a little of each from there, for a failure to show.
std::string FirstDifference(const std::string& ours, const std::string& theirs)
{
    std::size_t at = 0;
    while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at])
        ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "byte " + std::to_string(at) + " of " + std::to_string(ours.size()) + " and " +
           std::to_string(theirs.size()) + ":\n  ours:   " + ours.substr(from, 120) + "\n  theirs: " +
           theirs.substr(from, 120);
}

// A run of the bundled lists with a fixed seed and a fixed today.
void WriteGeneratedPersons(RowSink& sink, int32_t count)
{
    Work.SetTodaySource([] { return CalendarDate{15, 12, 2026}; });
    Generator generator;
    generator.Lists.LoadRefLists(GD_BUILD_LISTS_DIR);
    generator.Settings = DefaultSettings();
    generator.Seed(14);
    const ColumnTicks all = ColumnTicks().set();
    WriteHeaderRow(sink, all);
    DrawPools(generator);
    WritePersons(generator, sink, all, {}, 1, count);
    Work.SetTodaySource({});
}
} // namespace

TEST(XlsxRowSink, PartsAreWhatLibxlsxwriterWritesForTheSameCells)
{
    using namespace std::literals;
    struct Case
    {
        const char* name;
        std::function<void(RowSink&)> write;
    };
    const Case cases[] = {
        {"no cells", [](RowSink&) {}},
        {"one cell", [](RowSink& s) { s.PutCell(2, 3, 7); }},
        // An empty text without a format is no cell, and a row of nothing else no row.
        {"empty texts",
         [](RowSink& s) {
             s.PutCell(1, 1, "a");
             s.PutCell(2, 3, "");
             s.PutCell(3, 2, "b");
             s.PutCell(3, 4, "");
             s.PutCell(4, 1, "");
         }},
        {"only empty texts", [](RowSink& s) { s.PutCell(2, 3, ""); }},
        // ... but with a format it is a blank cell of that style; a format on a cell never written is no style.
        {"formats on blank and unwritten cells",
         [](RowSink& s) {
             s.SetCellFormat(2, 1, "00");
             s.SetCellFormat(2, 3, "000");
             s.PutCell(2, 3, "");
             s.SetCellFormat(3, 2, "00\" \"0");
             s.PutCell(3, 2, 5);
         }},
        // Styles and format numbers follow the first written use, in column order within a row.
        {"formats by first use",
         [](RowSink& s) {
             s.SetCellFormat(2, 5, BirthNumberFormat);
             s.SetCellFormat(2, 3, PostalCodeFormat);
             s.PutCell(2, 3, 11000);
             s.PutCell(2, 5, "8753051234");
             s.SetCellFormat(3, 1, "000000\" / \"000");
             s.PutCell(3, 1, "123456789");
             s.SetCellFormat(3, 2, BirthNumberFormat);
             s.PutCell(3, 2, "0012");
             s.SetCellFormat(3, 4, "General");
             s.PutCell(3, 4, "text with a format");
             s.SetCellFormat(4, 1, "0\"<&>'\"0");
             s.PutCell(4, 1, 1);
             s.SetCellFormat(4, 2, "0\" K\xE8\"");
             s.PutCell(4, 2, 2);
         }},
        {"texts that XML and Excel treat specially",
         [](RowSink& s) {
             const std::string texts[] = {" lead", "trail ", "a<b>&c\"d'e", "\ttab", "nl\n", "nul\0x"s,
                                          "_x0041_", "\r", "a\x0B", "\x8A\xE8\x9A\xED", "]]>", " ", "\x7F",
                                          "\x81\x90", "\xA0nbsp\xA0", "\t", std::string(32767, '\xE8'),
                                          std::string(4681, '\0')};
             int32_t column = 1;
             for (const auto& text : texts)
                 s.PutCell(1, column++, text);
         }},
        {"numbers",
         [](RowSink& s) {
             const int32_t numbers[] = {INT32_MIN, INT32_MAX, 0, -1, 10, 1000000};
             int32_t column = 1;
             for (int32_t number : numbers)
                 s.PutCell(1, column++, number);
             // Plain digits under a format are numbers up to 15 digits; more stay texts.
             for (const char* digits : {"999999999999999", "1234567890123456", "000", "0012", "100000000000000"}) {
                 s.SetCellFormat(2, column, "0");
                 s.PutCell(2, column++, digits);
             }
         }},
        {"far and scattered cells",
         [](RowSink& s) {
             s.PutCell(5, 16384, 1);
             s.PutCell(7, 27, 2);
             s.PutCell(7, 703, "z");
             s.PutCell(9, 2, 3);
             s.PutCell(1048576, 1, 4);
         }},
        {"cells written again",
         [](RowSink& s) {
             s.PutCell(2, 2, 1);
             s.PutCell(2, 2, "x");
             s.SetCellFormat(2, 2, "0");
             s.SetCellFormat(2, 2, "00");
             s.PutCell(2, 2, "7");
         }},
        // Megabytes of rows: the sheet goes through the second thread in several pieces.
        {"generated persons with every column", [](RowSink& s) { WriteGeneratedPersons(s, 3000); }},
        // Rows made far faster than they compress: the caller runs out of empty pieces and, in practice, packs some
        // of them itself.
        {"rows made faster than they compress",
         [](RowSink& s) {
             const std::string text = "Jana Nov\xE1kov\xE1, Dlouh\xE1 1234/56, 110 00 Praha 1";
             for (int32_t row = 1; row <= 20000; ++row)
                 for (int32_t column = 1; column <= 20; ++column)
                     s.PutCell(row, column, text);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // One writer after the other, so that ours runs at its own pace.
        MoveToPath handOff(folder / "ours.xlsx");
        XlsxRowSink ours(handOff, Made);
        LibxlsxwriterSink theirs(folder / "theirs.xlsx", Made);
        for (RowSink* sink : std::initializer_list<RowSink*>{&ours, &theirs}) {
            sink->OpenSheet();
            c.write(*sink);
            sink->ShowSheet();
        }

        const auto ourParts = Unpack(folder / "ours.xlsx");
        const auto theirParts = Unpack(folder / "theirs.xlsx");
        ASSERT_EQ(ourParts.size(), theirParts.size());
        for (std::size_t i = 0; i < ourParts.size(); ++i) {
            EXPECT_EQ(ourParts[i].first, theirParts[i].first);
            EXPECT_TRUE(ourParts[i].second == theirParts[i].second)
                << ourParts[i].first << " differs at " << FirstDifference(ourParts[i].second, theirParts[i].second);
        }
    }
}

namespace {
// Records of a CSV text, as LibreOffice and the CSV writer write them (LF or CR LF ends, quotes where either
// wants them), empty fields at a record's end left off: LibreOffice fills every record to the widest.
std::vector<std::vector<std::string>> ReadRecords(std::string_view csv)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    auto endRecord = [&] {
        record.push_back(std::move(field));
        field.clear();
        while (!record.empty() && record.back().empty())
            record.pop_back();
        records.push_back(std::move(record));
        record.clear();
    };
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < csv.size() && csv[i + 1] == '"')
                field += csv[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            endRecord();
        } else if (c != '\r') {
            field += c;
        }
    }
    return records;
}
} // namespace

TEST(XlsxRowSink, LibreOfficeReadsTheCellsTheCsvWriterWrites)
{
    TempFolder folder;
    MoveToPath handOff(folder / "persons.xlsx");
    XlsxRowSink xlsx(handOff);
    std::ostringstream csvText;
    CsvRowSink csv(csvText);
    TeeSink both(xlsx, csv);
    both.OpenSheet();
    WriteGeneratedPersons(both, 300);
    const std::string texts[] = {" lead", "trail ", "a<b>&c\"d'e", "Nov\xE1kov\xE1 \x8A\xE8\x9A\xED", "",
                                 "x,y"};
    int32_t column = 1;
    for (const auto& text : texts)
        both.PutCell(302, column++, text);
    both.ShowSheet();

    // A profile and a home of its own, so that no other LibreOffice, running or not, is disturbed or consulted.
    const std::string command =
        "cd '" + folder.Path().string() + "' && HOME='" + (folder / "home").string() +
        "' soffice -env:UserInstallation=file://" + (folder / "profile").string() +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir out persons.xlsx 2>&1";
    const auto converted = RunCommand(command);
    ASSERT_EQ(converted.Status, 0) << converted.Out;
    const auto read = ReadRecords(ReadBytes(folder / "out" / "persons.csv"));
    const auto written = ReadRecords(csvText.str());
    ASSERT_EQ(read.size(), 302u);
    EXPECT_EQ(read, written);
}

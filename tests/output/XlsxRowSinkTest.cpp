#include "output/XlsxRowSink.h"

#include "output/OutputColumns.h"
#include "support/TempFolder.h"
#include "work/Encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>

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
    // Neither the private file nor libxlsxwriter's temporary files stay behind.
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
        XlsxRowSink sink(handOff);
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

// The unpacked size of one part of a workbook, as a reader independent of the writer finds it.
rlim_t PartSize(const std::filesystem::path& workbook, const std::string& part)
{
    const auto result = RunCommand(std::string(GD_PYTHON) + " -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                                   ".getinfo(sys.argv[2]).file_size)' '" + workbook.string() + "' '" + part + "'");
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
        XlsxRowSink sink(handOff);
        sink.OpenSheet();
        for (int32_t row = 1; row <= 2000; ++row) {
            sink.PutCell(row, 1, row);
            sink.PutCell(row, 2, "abcdefghij");
        }
        sink.ShowSheet();
    }
    const rlim_t sheetSize = PartSize(measured / "full.xlsx", "xl/worksheets/sheet1.xml");
    struct Case
    {
        const char* name;
        int32_t rows;
        rlim_t limit;
    };
    const Case cases[] = {
        {"rows waiting for the packing", 100000, 64 * 1024},
        // The library assembles the sheet from the rows in a temporary file it does not check: the last byte
        // of its end tag is lost.
        {"sheet being assembled", 2000, sheetSize - 1},
        // The theme is the largest of the fixed parts, larger than a whole package of an empty sheet.
        {"fixed part being assembled", 0, 5000},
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

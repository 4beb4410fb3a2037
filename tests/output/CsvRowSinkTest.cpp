/*
 * Checks the CSV sink and the number formats it applies to its fields. A sink is opened, takes
 * cells and formats by rows and columns that do not go back, and is finished by ShowSheet; the
 * tests then compare bytes. Rows may also come ready-made from preparers, and must give the same
 * bytes as rows written directly. The last tests cover the target on disk: it keeps its old
 * content until the sheet is finished, and an unfinished or failed run leaves it alone and removes
 * what it made.
 */
#include "output/CsvRowSink.h"

#include "output/OutputColumns.h"
#include "support/TempFolder.h"
#include "work/Encoding.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <streambuf>

namespace {
// The sink takes texts in code page 1250 and writes UTF-8, so these are converted at compile time
// while the expected texts stay as written in the source.
constexpr auto Novakova = cp1250::Literal<"Nováková">();
constexpr auto Street = cp1250::Literal<"Nové Město, Žižkov">();
constexpr auto Euro = cp1250::Literal<"€ 5">();
constexpr auto Postal = cp1250::Literal<"PSČ">();
constexpr auto Municipality = cp1250::Literal<"Obec">();

// Writes a sheet of one cell and returns all its bytes. The format may come before or after the
// value, as the sink has to accept both orders; an empty format means that none is set.
std::string WriteOneCell(CellValue value, std::string_view format, bool formatFirst)
{
    std::ostringstream out;
    CsvRowSink sink(out);
    sink.OpenSheet();
    if (!format.empty() && formatFirst)
        sink.SetCellFormat(1, 1, format);
    sink.PutCell(1, 1, value);
    if (!format.empty() && !formatFirst)
        sink.SetCellFormat(1, 1, format);
    sink.ShowSheet();
    return out.str();
}

// One value with its format, the order of the two calls, and the field expected without its record
// end.
struct FieldCase
{
    const char* name;
    CellValue value;
    std::string_view format;
    bool formatFirst;
    std::string_view expected;
};
// The special byte stands at different places in texts of different lengths, for instance at the
// seventeenth place after "abcdefghijklmnop" or at the last of sixteen. In formatted numbers the
// surplus digits go before the first place: 1234567 in a five-place format gives 12345 67. In the
// format with a quoted 0 between two places, 12 fills the places around the literal and gives 102.
const FieldCase FieldCases[] = {
    {"integer", 42, "", false, "42"},
    {"most negative integer", INT32_MIN, "", false, "-2147483648"},
    {"Czech letters become UTF-8", Novakova.View(), "", false, "Nováková"},
    {"three-byte character", Euro.View(), "", false, "€ 5"},
    {"empty text", std::string_view(), "", false, ""},
    {"comma is quoted", Street.View(), "", false, "\"Nové Město, Žižkov\""},
    {"comma far into a long text", "abcdefghijklmnop,q", "", false, "\"abcdefghijklmnop,q\""},
    {"line feed far into a long text", "abcdefghijklmnop\n", "", false, "\"abcdefghijklmnop\n\""},
    {"letter far into a long text", "abcdefghijklmnop\xE9q", "", false, "abcdefghijklmnopéq"},
    {"quote is doubled", "say \"hi\"", "", false, "\"say \"\"hi\"\"\""},
    {"comma in a short text", "a,b", "", false, "\"a,b\""},
    {"quote last of seven", "abcdef\"", "", false, "\"abcdef\"\"\""},
    {"line feed first of five after a word", "abcdefgh\nijkl", "", false, "\"abcdefgh\nijkl\""},
    {"letter in the middle of six", "ab\xE9\x63\x64\x65", "", false, "abécde"},
    {"one letter", "\x9A", "", false, "š"},
    {"letter last of sixteen", "abcdefghijklmno\xE9", "", false, "abcdefghijklmnoé"},
    {"line feed is quoted", "a\nb", "", false, "\"a\nb\""},
    {"carriage return is quoted", "a\rb", "", false, "\"a\rb\""},
    {"tab is no reason for quotes", "a\tb", "", false, "a\tb"},
    {"tab far into a long text", "abcdefghijklmnop\tq", "", false, "abcdefghijklmnop\tq"},
    {"date text unchanged", "05.03.1987", "", false, "05.03.1987"},
    {"phone text unchanged", "601 234 567", "", false, "601 234 567"},
    {"digits without a format stay text", "007", "", false, "007"},
    {"birth number, format first", "8753051234", BirthNumberFormat, true, "875305 / 1234"},
    {"birth number, format after", "8753051234", BirthNumberFormat, false, "875305 / 1234"},
    {"birth number keeps leading zero", "0551181001", BirthNumberFormat, true, "055118 / 1001"},
    {"postal code, format after", 11000, PostalCodeFormat, false, "110 00"},
    {"postal code, format first", 11000, PostalCodeFormat, true, "110 00"},
    {"postal code keeps leading zero", 1000, PostalCodeFormat, false, "010 00"},
    {"number wider than its places", 1234567, PostalCodeFormat, false, "12345 67"},
    {"negative number", -5, PostalCodeFormat, true, "-000 05"},
    {"digits wider than their places", "1234567", PostalCodeFormat, true, "12345 67"},
    {"zero in a literal between places", 12, "0\"0\"0", false, "102"},
    {"text that is no number ignores the format", "87530/1234", BirthNumberFormat, true, "87530/1234"},
};
} // namespace

TEST(CsvRowSink, ShowsEachValueAsTheSheetShowsIt)
{
    for (const auto& c : FieldCases) {
        SCOPED_TRACE(c.name);
        // Even an empty text makes a record, so that case expects the record end alone.
        EXPECT_EQ(WriteOneCell(c.value, c.format, c.formatFirst), std::string(c.expected) + "\r\n");
    }
}

TEST(CsvRowSink, LaysOutRowsAndColumnsAsInTheSheet)
{
    std::ostringstream out;
    CsvRowSink sink(out);
    sink.OpenSheet();
    sink.PutCell(1, 1, Postal.View());
    sink.PutCell(1, 2, Municipality.View());
    // The person's texts change before the row is written out: the sink must have kept its own copy.
    std::string person = "Praha 1";
    sink.PutCell(2, 1, 11000);
    sink.SetCellFormat(2, 1, PostalCodeFormat);
    sink.PutCell(2, 2, person);
    person = "XXXXXXX";
    // Columns 1 and 2 of this row get no cell, yet their commas must be written to keep the text
    // in the third field.
    sink.PutCell(3, 3, "gap");
    // Row 4 is skipped and becomes an empty record, so that later rows keep their numbers.
    sink.PutCell(5, 1, 7);
    sink.ShowSheet();
    EXPECT_EQ(out.str(), "PSČ,Obec\r\n"
                         "110 00,Praha 1\r\n"
                         ",,gap\r\n"
                         "\r\n"
                         "7\r\n");
}

TEST(CsvRowSink, FieldLargerThanTheBufferIsWhole)
{
    // 3 << 20 is 3145728 characters, and each becomes two bytes in UTF-8, so the field is about
    // six megabytes long.
    const std::string text(3 << 20, '\xE9');
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i)
        expected += "é";
    EXPECT_EQ(WriteOneCell(text, "", false), expected + "\r\n");
}

TEST(CsvRowSink, NoCellsGiveAnEmptyOutput)
{
    std::ostringstream out;
    CsvRowSink sink(out);
    // A sheet without rows gives no record end either, unlike a row with an empty cell.
    sink.OpenSheet();
    sink.ShowSheet();
    EXPECT_EQ(out.str(), "");
}

// Rows made by preparers on other threads and handed over in order are the bytes the sink writes for the same
// cells itself: the record before them ends, a preparer's first row needs no empty records before it, and the
// rows after them go on as usual. The second preparer's rows are more than the sink buffers at once.
TEST(CsvRowSink, PreparedRowsAreTheRowsItWouldWrite)
{
    // A row with a four-digit number takes 38 bytes, so 8000 rows make about 300000, above the
    // 262144 asserted below.
    constexpr int32_t LateRows = 8000;
    constexpr int32_t LastRow = 5 + LateRows;
    // Column 2 gets its format before the value and column 4 after it, so the preparers are tried
    // with both orders. The base class RowSink lets the same code fill a sink or a preparer.
    auto writeRow = [](RowSink& sink, int32_t row) {
        sink.PutCell(row, 1, row);
        sink.SetCellFormat(row, 2, BirthNumberFormat);
        sink.PutCell(row, 2, "0551181001");
        sink.PutCell(row, 3, Novakova.View());
        sink.PutCell(row, 4, 1000 + row);
        sink.SetCellFormat(row, 4, PostalCodeFormat);
    };
    std::ostringstream direct;
    CsvRowSink written(direct);
    written.OpenSheet();
    for (int32_t row = 1; row <= LastRow; ++row)
        writeRow(written, row);
    written.ShowSheet();

    std::ostringstream out;
    CsvRowSink sink(out);
    sink.OpenSheet();
    // Row 1 is still open when the prepared rows arrive, so the sink has to end its record first.
    writeRow(sink, 1);
    // The argument is the first row the preparer will make; rows 2 to 4 go to one and rows from 5
    // on to the other.
    const auto early = sink.MakePreparer(2);
    const auto late = sink.MakePreparer(5);
    std::string first;
    std::string second;
    // The later rows are made first, which shows that a preparer does not depend on the rows
    // before its own.
    for (int32_t row = 5; row < LastRow; ++row)
        writeRow(*late, row);
    // The row given to TakeRows is the first one not taken: with LastRow the text ends with row
    // LastRow - 1.
    late->TakeRows(second, LastRow);
    for (int32_t row = 2; row <= 3; ++row)
        writeRow(*early, row);
    early->TakeRows(first, 4);
    writeRow(*early, 4);
    // Row 4 is added behind rows 2 and 3 in the same string, so the rows can be taken in pieces.
    early->TakeRows(first, 5);
    ASSERT_GT(second.size(), std::size_t{1} << 18);
    // PutPrepared is given the last row the text holds, not the one after it: 4 for rows 2 to 4.
    // The texts must come in row order, whichever was made first.
    sink.PutPrepared(first, 4);
    sink.PutPrepared(second, LastRow - 1);
    writeRow(sink, LastRow);
    sink.ShowSheet();
    // Comparing inside EXPECT_TRUE keeps a failure from printing both outputs, which are hundreds
    // of kilobytes each.
    EXPECT_TRUE(out.str() == direct.str()) << "the records differ";
}

TEST(ZeroFormat, FillsDigitPlacesAndLiterals)
{
    struct Case
    {
        std::string_view format;
        int64_t value;
        std::string_view expected;
    };
    // Missing digits are filled with zeros and the sign stands before them: -110 in a five-place
    // format gives -001 10. Digits inside quotes or other literal text are not places.
    const Case cases[] = {
        {BirthNumberFormat, 8753051234, "875305 / 1234"},
        {BirthNumberFormat, 1001, "000000 / 1001"},
        {PostalCodeFormat, 11000, "110 00"},
        {PostalCodeFormat, 0, "000 00"},
        {PostalCodeFormat, 1234567, "12345 67"},
        {PostalCodeFormat, -110, "-001 10"},
        {"\"No. \"0", 3, "No. 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " with " << c.value);
        const auto format = ZeroFormat::Parse(c.format);
        // The format is an optional, so it must be there before it is used.
        ASSERT_TRUE(format);
        // The bar already in the string shows that Append adds to the text and does not replace
        // it.
        std::string shown = "|";
        format->Append(shown, c.value);
        EXPECT_EQ(shown, "|" + std::string(c.expected));
    }
    // A format needs at least one digit place and closed quotes; decimal points, the # place and
    // named formats are not taken.
    for (std::string_view unsupported : {"General", "0.00", "#,##0", "\"open", "\"text only\"", ""}) {
        SCOPED_TRACE(unsupported);
        EXPECT_FALSE(ZeroFormat::Parse(unsupported));
    }
}

TEST(ReadPlainNumber, ReadsOnlyDigits)
{
    struct Case
    {
        std::string_view text;
        std::optional<int64_t> expected;
    };
    // Fifteen digits are read and sixteen are not. Leading zeros are dropped from the value, so it
    // is the format that brings them back in a birth number. A sign, a blank, a point or an
    // exponent makes the text no number.
    const Case cases[] = {
        {"8753051234", 8753051234},
        {"0551181001", 551181001},
        {"0", 0},
        {"123456789012345", 123456789012345},
        {"1234567890123456", std::nullopt},
        {"", std::nullopt},
        {"12 34", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"05.03.1987", std::nullopt},
        {"1e5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
        EXPECT_EQ(ReadPlainNumber(c.text), c.expected);
    }
}

// Each case breaks one rule with its last call, on a sink of its own, and expects the exact
// message.
TEST(CsvRowSink, RefusesCellsOutsideTheSheetOrOutOfOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(CsvRowSink&)> act;
        std::string_view message;
    };
    // Column 16385 is one past the 16384 columns a worksheet of Excel can have.
    const Case cases[] = {
        {"row 0", [](CsvRowSink& s) { s.PutCell(0, 1, 1); }, "Rows and columns count from 1"},
        {"column 0", [](CsvRowSink& s) { s.PutCell(1, 0, 1); }, "Rows and columns count from 1"},
        {"past the last column", [](CsvRowSink& s) { s.PutCell(1, 16385, 1); }, "The sheet holds no more columns"},
        {"row written already",
         [](CsvRowSink& s) {
             s.PutCell(3, 1, 1);
             s.PutCell(2, 1, 1);
         },
         "Rows must be written in increasing order"},
        {"format of a row written already",
         [](CsvRowSink& s) {
             s.PutCell(3, 1, 1);
             s.SetCellFormat(2, 1, PostalCodeFormat);
         },
         "Rows must be written in increasing order"},
        {"column before the last one written",
         [](CsvRowSink& s) {
             s.PutCell(1, 2, 1);
             s.PutCell(1, 1, 1);
         },
         "Columns must be written in increasing order"},
        {"format of a column before the last one written",
         [](CsvRowSink& s) {
             s.PutCell(1, 1, 1);
             s.PutCell(1, 2, 1);
             // Column 1 holds a cell, but column 2 has been started since, so it is too late for
             // its format.
             s.SetCellFormat(1, 1, PostalCodeFormat);
         },
         "Columns must be written in increasing order"},
        {"unknown format", [](CsvRowSink& s) { s.SetCellFormat(1, 1, "0.00"); }, "Number format not supported: 0.00"},
        {"prepared rows before the row being written",
         [](CsvRowSink& s) {
             s.PutCell(3, 1, 1);
             // The text's last row is 3, the row already being written, so it cannot be placed
             // before or after it.
             s.PutPrepared("2\r\n", 3);
         },
         "Rows must be written in increasing order"},
        {"a cell of a row that came prepared",
         [](CsvRowSink& s) {
             // The text holds rows 1 and 2, which makes row 3 the first that may still be written.
             s.PutPrepared("1\r\n2\r\n", 2);
             s.PutCell(2, 1, 1);
         },
         "Rows must be written in increasing order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        // The second argument is the name that errors carry, as a plain stream has none.
        CsvRowSink sink(out, "persons.csv");
        sink.OpenSheet();
        try {
            c.act(sink);
            // Reached when the call that should fail returned; ADD_FAILURE does not throw, so the
            // next case still runs.
            ADD_FAILURE() << "no error";
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string_view(e.what()), c.message);
            EXPECT_EQ(e.File(), "persons.csv");
        }
    }
}

TEST(CsvRowSink, ReachesTheTargetOnlyWhenFinished)
{
    TempFolder folder;
    const auto target = folder / "persons.csv";
    WriteBytes(target, "old");
    // Leftovers of other programs' runs, with the names they might pick, are neither used nor removed.
    WriteBytes(folder / ".persons.csv.1.tmp", "stale");
    std::filesystem::create_directory(folder / ".gd-000000");
    {
        CsvRowSink sink(target);
        sink.OpenSheet();
        sink.PutCell(1, 1, "new");
        sink.PutCell(2, 1, 1);
        // Rows put so far must not show in the target: it is replaced by ShowSheet and holds its
        // old bytes until then.
        EXPECT_EQ(ReadBytes(target), "old");
        sink.ShowSheet();
    }
    EXPECT_EQ(ReadBytes(target), "new\r\n1\r\n");
    EXPECT_EQ(ReadBytes(folder / ".persons.csv.1.tmp"), "stale");
    // The list also proves that the sink left no temporary file or folder of its own beside the
    // two leftovers.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{".gd-000000", ".persons.csv.1.tmp", "persons.csv"}));
}

TEST(CsvRowSink, UnfinishedRunLeavesNothingBehind)
{
    TempFolder folder;
    const auto target = folder / "persons.csv";
    WriteBytes(target, "old");
    {
        CsvRowSink sink(target);
        sink.OpenSheet();
        // The sink goes out of scope without ShowSheet, as it does when an exception ends a run.
        sink.PutCell(1, 1, "new");
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"persons.csv"});
}

TEST(CsvRowSink, UnusableFolderIsReportedWithTheTarget)
{
    TempFolder folder;
    WriteBytes(folder / "file", "");
    struct Case
    {
        std::filesystem::path target;
        std::string_view message;
    };
    // The first folder does not exist; in the second path a plain file stands where a folder is
    // needed, which the system reports differently.
    const Case cases[] = {
        {folder / "missing" / "persons.csv", "No such file or directory"},
        {folder / "file" / "persons.csv", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        CsvRowSink sink(c.target);
        try {
            // The error belongs to OpenSheet: the constructor stands outside the try block and
            // must not throw. The error names the target the caller gave.
            sink.OpenSheet();
            ADD_FAILURE() << "no error";
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string_view(e.what()), c.message);
            EXPECT_EQ(e.File(), c.target);
        }
    }
    // The failed opening must not have created the missing folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"file"});
}

namespace {
// A stream that takes nothing, as a closed pipe does.
struct RefusingBuffer : std::streambuf
{
    // The buffer has no space of its own, so each character goes to overflow, whose end-of-file
    // result makes the stream report a failed write.
    int overflow(int) override { return traits_type::eof(); }
};
} // namespace

TEST(CsvRowSink, FailedStreamIsAnError)
{
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    CsvRowSink sink(out);
    sink.OpenSheet();
    // The one small cell is only held back, so the failure comes from ShowSheet, which has to
    // write it out.
    sink.PutCell(1, 1, 1);
    try {
        sink.ShowSheet();
        ADD_FAILURE() << "no error";
    } catch (const OutputError& e) {
        EXPECT_STREQ(e.what(), "Write error");
        // A sink made from a stream without a name reports itself as "-".
        EXPECT_EQ(e.File(), "-");
    }
}

namespace {
// Run in a child: a file size limit stands in for a full disk, as writes past it fail with EFBIG.
[[noreturn]] void WriteUntilFull(const TempFolder& folder, const std::filesystem::path& target, int32_t rows)
{
    // 64 * 1024 is 65536 bytes. The limit holds for the whole process and cannot easily be raised
    // again, hence the child.
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The signal sent on passing the limit would end the process by default; when it is ignored,
    // the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        CsvRowSink sink(target);
        sink.OpenSheet();
        // A row takes ten letters and CR LF, so 12 bytes: 200000 rows make 2400000 bytes and 10000
        // rows make 120000, both above the limit.
        for (int32_t row = 1; row <= rows; ++row)
            sink.PutCell(row, 1, "abcdefghij");
        sink.ShowSheet();
        std::fputs("no error", stderr);
    } catch (const OutputError& e) {
        // The sink was destroyed while the exception left the try block, so the count of files
        // shows what remains after its own cleanup.
        std::fprintf(stderr, "%s: %s; %zu files; %s", e.File().c_str(), e.what(), folder.Names().size(),
                     ReadBytes(target).c_str());
    }
    // Ends the child without running destructors, so its copy of the TempFolder does not delete
    // the folder that the parent still uses. Nothing printed is lost, as stderr is unbuffered.
    std::_Exit(0);
}
} // namespace

TEST(CsvRowSinkDeathTest, FullDiskIsAnErrorAndLeavesTheTargetAsItWas)
{
    // In the fast style the child is forked at the statement and goes on with the folder and
    // target made just before it.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case
    {
        const char* name;
        int32_t rows;
    };
    // The writer holds up to a megabyte before it writes: a smaller output meets the full disk only at the end.
    const Case cases[] = {{"while writing", 200000}, {"at the last write", 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto target = folder / "persons.csv";
        WriteBytes(target, "old");
        // The child's printed text is matched as a pattern: the target is named, it is the one
        // file left, and "old" at the very end shows its content unchanged.
        EXPECT_EXIT(WriteUntilFull(folder, target, c.rows), testing::ExitedWithCode(0),
                    "persons.csv: File too large; 1 files; old$");
    }
}

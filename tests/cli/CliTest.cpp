/*
 * Runs the command-line program through a shell and checks its exit status, its output streams and
 * the files it leaves. Each Cli object has two temporary folders: one for the fixture lists and
 * the captured standard error, one as the program's working folder, so that the names in the
 * latter show what a run left behind. Tests that need a pseudo-terminal, a file size limit or an
 * installed copy build their own shell command, and the signal test forks the program through
 * Background. Lines and Fields cut the output into pieces for comparison.
 */
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {
// Seven small list files, code page 1250 with CR LF, each showing what the loader does with a line.
const std::map<std::string, std::string> Lists = {
    {"příjmení ženy.csv", "Nov\xE1kov\xE1\r\nSvobodov\xE1\r\n"},
    {"jméno muži.csv", "Jan\r\nPetr\r\n\r\nMaxmili\xE1n Alexandr Bed\xF8ich\r\n"},
    {"jméno ženy.csv", "Eva\r\n"},
    {"příjmení muži.csv", "Nov\xE1k\r\n"},
    {"psc.csv", "110 00;Praha 1\r\n1A0 00;Nikde\r\n602 00;Brno\r\n"},
    {"ulice.csv", "Dlouh\xE1\r\n"},
    {"titul.csv", "Ing.\r\n"},
};

struct Outcome
{
    // Exit statuses run from 0 to 255, so the initial -1 cannot be taken for a real one.
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs generace-cli in folder with the fixture lists beside it, or with lists given by the arguments.
class Cli
{
public:
    Cli()
    {
        // The lists get a folder of their own, so that stderr.txt, which Run writes one level
        // higher, does not lie among them.
        std::filesystem::create_directory(m_lists / "lists");
        for (const auto& [name, bytes] : Lists)
            WriteBytes(m_lists / "lists" / name, bytes);
    }
    // Tests rewrite or remove files here before a run to see how the program takes it. The folder
    // belongs to this object, so the next test starts again from the fixture.
    std::filesystem::path ListsFolder() const { return m_lists / "lists"; }
    const TempFolder& Work() const { return m_work; }

    // The arguments reach the shell as they stand, so a caller quotes empty values itself and may
    // add redirections. Pass withLists as false for commands that name their folder themselves,
    // such as check-lists, and to try the lists the program finds on its own.
    Outcome Run(const std::string& arguments, bool withLists = true) const
    {
        const auto err = m_lists / "stderr.txt";
        std::string command = "cd '" + m_work.Path().string() + "' && '" GD_CLI "' " + arguments;
        if (withLists)
            command += " --lists '" + ListsFolder().string() + "'";
        // This redirection stands last, so it would win over a "2>" among the arguments. The file
        // lies outside the working folder, or it would turn up in every check of the names there.
        command += " 2>'" + err.string() + "'";
        const auto result = RunCommand(command);
        // The shell empties the file at the start of each run, so Err holds this run's text and
        // nothing of an earlier one, even when one Cli serves many runs.
        return {result.Status, result.Out, ReadBytes(err)};
    }

private:
    TempFolder m_lists;
    TempFolder m_work; // the working folder: holds only what the program writes
};

// Cuts text at each end and drops the end itself. A closing end adds no empty line, and an
// unclosed rest is kept: "a\nb" and "a\nb\n" both give two lines, "a\n\nb" gives three. With a tab
// as end it cuts a line of the workbook dump into cells; an empty last cell would be lost, which
// the callers' check for four cells would catch.
std::vector<std::string> Lines(const std::string& text, const char* end = "\n")
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t at; (at = text.find(end, begin)) != std::string::npos; begin = at + std::strlen(end))
        lines.push_back(text.substr(begin, at - begin));
    if (begin < text.size())
        lines.push_back(text.substr(begin));
    return lines;
}

// A plain cut at commas that knows no quotes, which suits the fixture because none of its values
// holds a comma. An empty field after the last comma is not returned, so a record with an empty
// last column would count one field short.
std::vector<std::string> Fields(const std::string& record)
{
    std::vector<std::string> fields;
    std::istringstream in(record);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

// The 22 header texts in column order. A position here is also the position in a CSV record and
// the column letter counted from A, so the tests' numbers follow it: 6 is "Dat.nar.", 12 "PSČ", 20
// "Email", and 21 lands on column V.
const char* const Headers[] = {"Os.č.",  "RČ",       "Jméno",   "Příjmení", "Titul", "Pohl.", "Dat.nar.", "Věk",
                               "Výška",  "Hmotnost", "Ulice",   "Čís.pop.", "PSČ",   "Obec",  "Střed.",   "Závod",
                               "Podnik", "Mobil",    "Telefon", "Fax",      "Email", "Web"};
} // namespace

TEST(Cli, WritesAWorkbookThatAnIndependentReaderOpens)
{
    Cli cli;
    const auto run = cli.Run("--count 5 --seed 7 -o persons.xlsx");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{"persons.xlsx"});

    // The dump gives a line with the sheets, a line with the number of rows, then one line per
    // cell with four parts between tabs: coordinate, type, value and number format. Five persons
    // and the header make the six rows.
    const auto dump = RunCommand(GD_PYTHON " " GD_DUMP_XLSX " '" + (cli.Work() / "persons.xlsx").string() + "'");
    ASSERT_EQ(dump.Status, 0);
    const auto lines = Lines(dump.Out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "sheets List1");
    EXPECT_EQ(lines[1], "rows 6");

    // Column letter → (type, format) of every data cell; the header row holds the header texts as strings.
    std::map<std::string, std::string> header;
    std::map<char, std::set<std::string>> dataKinds;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto cell = Lines(lines[i], "\t");
        ASSERT_EQ(cell.size(), 4u) << lines[i];
        // With 22 columns the column is a single letter, so the text after it is the row: "C1"
        // goes to the header, while "C10" leaves "10" and counts as data.
        if (cell[0].substr(1) == "1")
            header[cell[0]] = cell[1] + " " + cell[2] + " " + cell[3];
        else
            dataKinds[cell[0][0]].insert(cell[1] + " " + cell[3]);
    }
    for (std::size_t c = 0; c < std::size(Headers); ++c) {
        const std::string coordinate = std::string(1, static_cast<char>('A' + c)) + "1";
        // A header cell missing from the dump reads as an empty text here, so it fails the
        // comparison under its own coordinate.
        EXPECT_EQ(header[coordinate], std::string("s ") + Headers[c] + " General") << coordinate;
    }
    // Each kind is kept once, so a set of one member says that all cells of the column agree. The
    // formats put the separators into plain numbers: 1234567890 shows as "123456 / 7890" and 11000
    // as "110 00". Column E is left out because it may have no cells at all.
    const std::map<char, std::set<std::string>> expected = {
        {'A', {"n General"}}, {'B', {"n 000000\" / \"0000"}}, {'C', {"s General"}}, {'D', {"s General"}},
        {'F', {"s General"}}, {'G', {"s General"}},           {'H', {"n General"}}, {'I', {"n General"}},
        {'J', {"n General"}}, {'K', {"s General"}},           {'L', {"n General"}}, {'M', {"n 000\" \"00"}},
        {'N', {"s General"}}, {'O', {"n General"}},           {'P', {"n General"}}, {'Q', {"n General"}},
        {'R', {"s General"}}, {'S', {"s General"}},           {'T', {"s General"}}, {'U', {"s General"}},
        {'V', {"s General"}},
    };
    for (const auto& [column, kinds] : expected) {
        SCOPED_TRACE(column);
        EXPECT_EQ(dataKinds[column], kinds);
    }
    // Titles are drawn for few persons: the column holds strings or nothing.
    for (const auto& kind : dataKinds['E'])
        EXPECT_EQ(kind, "s General");
}

// The same seed must give the same bytes twice and also in a file, and a neighbouring seed must
// give others. Without the last check a program that ignored its seed would pass.
TEST(Cli, CsvIsTheSameForTheSameSeed)
{
    Cli cli;
    const auto first = cli.Run("--count 50 --seed 42 -o -");
    const auto second = cli.Run("--count 50 --seed 42 -o -");
    const auto other = cli.Run("--count 50 --seed 43 -o -");
    const auto file = cli.Run("--count 50 --seed 42 -o persons.csv");
    ASSERT_EQ(first.Status, 0) << first.Err;
    ASSERT_EQ(file.Status, 0) << file.Err;
    EXPECT_EQ(first.Out, second.Out);
    EXPECT_NE(first.Out, other.Out);
    EXPECT_EQ(ReadBytes(cli.Work() / "persons.csv"), first.Out);
    // Three of the four runs wrote to standard output, so the file of the fourth is the one name
    // allowed here.
    EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{"persons.csv"});

    // CSV records end in CR LF, and the header comes before the fifty persons, which makes 51.
    const auto records = Lines(first.Out, "\r\n");
    ASSERT_EQ(records.size(), 51u);
    std::string header;
    for (const char* h : Headers)
        header += std::string(header.empty() ? "" : ",") + h;
    EXPECT_EQ(records[0], header);
    for (std::size_t r = 1; r < records.size(); ++r) {
        SCOPED_TRACE(records[r]);
        const auto fields = Fields(records[r]);
        ASSERT_EQ(fields.size(), 22u);
        // Persons are numbered from 1 and the header takes place 0, so the personal number equals
        // the record's place.
        EXPECT_EQ(fields[0], std::to_string(r));
        EXPECT_THAT(fields[1], testing::MatchesRegex("[0-9]{6} / [0-9]{4}"));
        // The fixture's psc.csv has a third line, "1A0 00", which the loader skips as no number;
        // its code must not appear in any record.
        EXPECT_THAT(fields[12], testing::AnyOf("110 00", "602 00"));
    }
}

TEST(Cli, OptionsShapeThePersons)
{
    struct Case
    {
        const char* arguments;
        std::vector<std::string> records; // empty: only the record count and a pattern are checked
        std::size_t count;
        const char* pattern; // every data record matches
    };
    // The counts include the header, so 20 persons expect 21 records. Columns come in the order
    // asked for, as the postal code before the personal number shows. The male share counts
    // tenths: 0 gives women alone and 10 men alone. Two centres are numbered 0 and 1, one plant is
    // 0, and zero companies give 0 as well.
    const Case cases[] = {
        {"--count 1 --columns personal-number", {"Os.č.", "1"}, 2, "1"},
        {"--count 3 --columns postal-code,personal-number --postal-pool 1", {}, 4, "[1-3],(110 00|602 00)"},
        {"--count 20 --columns sex --male-share 0", {}, 21, "Z"},
        {"--count 20 --columns sex --male-share 10", {}, 21, "M"},
        {"--count 20 --columns age --age 30-30", {}, 21, "30"},
        {"--count 20 --columns centre,plant,company --centres 2 --plants 1 --companies 0", {}, 21, "[01],0,0"},
    };
    Cli cli;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = cli.Run(std::string(c.arguments) + " --seed 1 -o -");
        ASSERT_EQ(run.Status, 0) << run.Err;
        const auto records = Lines(run.Out, "\r\n");
        ASSERT_EQ(records.size(), c.count);
        if (!c.records.empty()) {
            EXPECT_EQ(records, c.records);
        }
        // The whole record must match, not a part of it, so the pattern "30" refuses "130" as well
        // as a record with a column too many.
        for (std::size_t r = 1; r < records.size(); ++r)
            EXPECT_THAT(records[r], testing::MatchesRegex(c.pattern));
    }
}

// --valid into CSV and xlsx: what a register's load checks, and the birth-number formats of both lengths.
TEST(Cli, ValidPersonsPassTheChecksInBothFormats)
{
    Cli cli;
    // The same options without --valid must give different persons, which shows that the switch
    // reaches the making of the persons and not just the format of the numbers.
    const auto designed = cli.Run("--count 300 --seed 3 --age 40-110 -o -");
    // Ages from 40 to 110 reach births on both sides of 1954, so both lengths of birth number
    // occur in this run and in the workbook below.
    const auto valid = cli.Run("--valid --count 300 --seed 3 --age 40-110 -o -");
    ASSERT_EQ(valid.Status, 0) << valid.Err;
    ASSERT_EQ(designed.Status, 0) << designed.Err;
    EXPECT_NE(valid.Out, designed.Out);
    const auto records = Lines(valid.Out, "\r\n");
    ASSERT_EQ(records.size(), 301u);
    std::set<std::string> numbers;
    std::set<std::string> mails;
    for (std::size_t r = 1; r < records.size(); ++r) {
        SCOPED_TRACE(records[r]);
        const auto fields = Fields(records[r]);
        ASSERT_EQ(fields.size(), 22u);
        // The date reads dd.mm.yyyy, so its year starts at position 6: "05.03.1948" gives 1948.
        // Birth numbers given out before 1954 have nine digits, later ones ten.
        const bool nine = std::stoi(fields[6].substr(6)) < 1954;
        EXPECT_THAT(fields[1], testing::MatchesRegex(nine ? "[0-9]{6} / [0-9]{3}" : "[0-9]{6} / [0-9]{4}"));
        // The separator " / " takes positions 6 to 8, so the rest starts at 9: "123456 / 789"
        // becomes "123456789".
        const std::string digits = fields[1].substr(0, 6) + fields[1].substr(9);
        // The tenth digit makes the whole number divisible by 11; nine-digit numbers have no check
        // digit to test. Ten digits can exceed 32 bits, hence stoll.
        if (!nine) {
            EXPECT_EQ(std::stoll(digits) % 11, 0);
        }
        // insert answers false for a number already in the set, so a repeated birth number fails
        // at the very record that repeats it.
        EXPECT_TRUE(numbers.insert(digits).second);
        // These are the mobile, the phone and the fax in the order of Headers; a valid run fills
        // all three for each person.
        for (std::size_t phone : {17u, 18u, 19u})
            EXPECT_THAT(fields[phone], testing::MatchesRegex("[0-9]{3} [0-9]{3} [0-9]{3}"));
        // The pattern knows no letters beyond a to z, so a name such as Nováková has to come
        // without its accents. The number behind the names does not begin with 0.
        EXPECT_THAT(fields[20], testing::MatchesRegex("[a-z]+\\.[a-z]+[1-9][0-9]*@example\\.com"));
        EXPECT_TRUE(mails.insert(fields[20]).second);
    }

    // CSV shows the finished text of a birth number, while the workbook stores a number with a
    // format. The second run looks at those formats, one for each length.
    const auto workbook = cli.Run("--valid --count 300 --seed 3 --age 40-110 -o persons.xlsx");
    ASSERT_EQ(workbook.Status, 0) << workbook.Err;
    const auto dump = RunCommand(GD_PYTHON " " GD_DUMP_XLSX " '" + (cli.Work() / "persons.xlsx").string() + "'");
    ASSERT_EQ(dump.Status, 0);
    std::set<std::string> birthNumberKinds;
    for (const auto& line : Lines(dump.Out)) {
        const auto cell = Lines(line, "\t");
        // The two opening lines of the dump have fewer than four parts and are passed over here,
        // and B1 is the header's text.
        if (cell.size() == 4 && cell[0][0] == 'B' && cell[0] != "B1")
            birthNumberKinds.insert(cell[1] + " " + cell[3]);
    }
    EXPECT_EQ(birthNumberKinds, (std::set<std::string>{"n 000000\" / \"0000", "n 000000\" / \"000"}));

    // The blanks around the name look for the option's own line in the help rather than a mention
    // inside another option's text.
    const auto help = cli.Run("--help", false);
    EXPECT_THAT(help.Out, testing::HasSubstr("  --valid "));
}

// Capacity is decided sex by sex before anything is written: a run its birth numbers hold is made whole, however
// few are left over, and one they cannot hold is refused with the figures of the sex that lacks them.
TEST(Cli, AValidRunLargerThanItsBirthNumbersIsRefusedAndWritesNothing)
{
    Cli cli;
    // Each destination is tried because each could leave something different behind: a file, a
    // staged workbook, or a header already sent to standard output.
    for (const char* output : {"persons.csv", "persons.xlsx", "-"}) {
        SCOPED_TRACE(output);
        // The share 0 makes all 400000 persons women, and the expected message admits at most
        // 399999 numbers for them, so the run is too large whether or not the year of birth has a
        // leap day.
        const auto run = cli.Run(std::string("--valid --count 400000 --age 1-1 --male-share 0 -q -o ") + output);
        EXPECT_EQ(run.Status, 1);
        EXPECT_THAT(run.Err, testing::MatchesRegex("generace-cli: The run makes 400000 persons, all women, but only "
                                                   "3[0-9]{5} distinct birth numbers exist for women aged 1 to 1: "
                                                   "make fewer persons or widen the age range\n"));
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{});
    }
    // Aged 99, 365 or 366 days of a thousand nine-digit numbers for each sex.
    const auto shares = cli.Run("--valid --count 700000 --age 99-99 --male-share 2 -q -o -");
    // A share of 2 tenths gives 140000 men and 560000 women. The men fit into 365000 or 366000
    // numbers and the women do not, so the message must give the figures of the women.
    EXPECT_EQ(shares.Status, 1);
    EXPECT_THAT(shares.Err, testing::MatchesRegex("generace-cli: The run makes 700000 persons, 140000 men and 560000 "
                                                  "women, but only 36[56]000 distinct birth numbers exist for women "
                                                  "aged 99 to 99: make fewer persons or widen the age range\n"));
    EXPECT_EQ(shares.Out, "");
    // In a year of 365 days the two sexes have 730000 numbers between them, so this run uses all
    // but 1000. Its last persons must still get a free number, without a repeat and without a
    // refusal.
    const auto nearlyFull = cli.Run("--valid --count 729000 --age 99-99 --columns birth-number -q -o -");
    ASSERT_EQ(nearlyFull.Status, 0) << nearlyFull.Err;
    const auto records = Lines(nearlyFull.Out, "\r\n");
    EXPECT_EQ(records.size(), 729001u);
    // The header is one of the records and differs from any number, so equal sizes mean that no
    // birth number came twice.
    EXPECT_EQ(std::set<std::string>(records.begin(), records.end()).size(), records.size());
}

// Any number of threads, and the parts of a run joined without their repeated headers, give the bytes of the whole
// run made on one thread. The runs span more than one block, and the parts' borders fall inside blocks.
TEST(Cli, ThreadsAndPartsGiveTheWholeRunsBytes)
{
    Cli cli;
    // 150000 persons take three blocks of 65536, the last one not full, and the thirds meet after
    // 50000 and 100000, both inside a block. The text ends in "--jobs " so that each run just adds
    // its number of threads.
    const std::string run = "--count 150000 --seed 9 --age 18-90 --postal-pool 3 -o - --jobs ";
    const auto whole = cli.Run(run + "1");
    ASSERT_EQ(whole.Status, 0) << whole.Err;
    const auto threads = cli.Run(run + "4");
    ASSERT_EQ(threads.Status, 0) << threads.Err;
    // The outputs are compared with == inside EXPECT_TRUE because EXPECT_EQ would print both of
    // them, many megabytes, when they differ.
    EXPECT_TRUE(threads.Out == whole.Out) << "4 threads differ from 1";

    std::string joined;
    for (int part = 1; part <= 3; ++part) {
        // The part's number also serves as its number of threads, so the joined text comes from
        // runs on one, two and three threads.
        const auto shard = cli.Run(run + std::to_string(part) + " --shard " + std::to_string(part) + "/3");
        ASSERT_EQ(shard.Status, 0) << shard.Err;
        // Steps over the header's CR LF to the first person. Each part repeats the header, and the
        // joined text keeps that of part 1 alone.
        const auto headerEnd = shard.Out.find("\r\n") + 2;
        EXPECT_EQ(shard.Out.substr(0, headerEnd), whole.Out.substr(0, whole.Out.find("\r\n") + 2));
        joined += part == 1 ? shard.Out : shard.Out.substr(headerEnd);
    }
    // The sizes come first because their two numbers are printed on failure: they tell a lost or
    // doubled stretch from bytes that merely changed.
    EXPECT_EQ(joined.size(), whole.Out.size());
    EXPECT_TRUE(joined == whole.Out) << "the joined parts differ from the whole run";

    // Workbooks: every part of the package the same, uncompressed, but the time the workbook was made.
    const std::string book = "--count 66000 --seed 9 --columns personal-number,birth-number,surname,postal-code,email";
    // 66000 rows are more than one block of 65536, so the run on four threads has a border between
    // blocks to join.
    ASSERT_EQ(cli.Run(book + " --jobs 1 -o one.xlsx").Status, 0);
    ASSERT_EQ(cli.Run(book + " --jobs 4 -o four.xlsx").Status, 0);
    const auto compare = cli.Work() / "compare.py";
    // The script prints True when both packages have parts of the same names, then the name of
    // each part whose unpacked bytes differ. "True" with nothing after it therefore means that the
    // workbooks agree.
    WriteBytes(compare, "import sys, zipfile\n"
                        "one, four = (zipfile.ZipFile(p) for p in sys.argv[1:])\n"
                        "print(sorted(one.namelist()) == sorted(four.namelist()))\n"
                        "for name in one.namelist():\n"
                        "    if name != 'docProps/core.xml' and one.read(name) != four.read(name):\n"
                        "        print(name)\n");
    const auto parts = RunCommand(GD_PYTHON " '" + compare.string() + "' '" + (cli.Work() / "one.xlsx").string() +
                                  "' '" + (cli.Work() / "four.xlsx").string() + "'");
    EXPECT_EQ(parts.Out, "True\n");
}

// A valid person is its personal number's alone: threads and parts give the whole run's bytes, across a block's
// border, with birth numbers and addresses unique over the whole run.
TEST(Cli, ValidRunsAreTheSameOnThreadsAndInParts)
{
    Cli cli;
    // 70000 persons cross the block border at 65536, while the two halves meet after 35000, inside
    // the first block, so part 2 has to begin in the middle of a block.
    const std::string run = "--valid --count 70000 --seed 4 --age 30-31 --columns birth-number,email -o - --jobs ";
    const auto whole = cli.Run(run + "1");
    ASSERT_EQ(whole.Status, 0) << whole.Err;
    const auto threads = cli.Run(run + "2");
    ASSERT_EQ(threads.Status, 0) << threads.Err;
    EXPECT_TRUE(threads.Out == whole.Out) << "2 threads differ from 1";

    std::string joined;
    for (int part = 1; part <= 2; ++part) {
        // Each part also runs on two threads, which tests the splitting into parts and the sharing
        // among threads together.
        const auto shard = cli.Run(run + "2 --shard " + std::to_string(part) + "/2");
        ASSERT_EQ(shard.Status, 0) << shard.Err;
        const auto headerEnd = shard.Out.find("\r\n") + 2;
        joined += part == 1 ? shard.Out : shard.Out.substr(headerEnd);
    }
    EXPECT_TRUE(joined == whole.Out) << "the joined parts differ from the whole run";

    // The joined parts were just compared with this output, so uniqueness found here holds across
    // the border of the parts too.
    const auto records = Lines(whole.Out, "\r\n");
    ASSERT_EQ(records.size(), 70001u);
    std::set<std::string> numbers;
    std::set<std::string> mails;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const auto fields = Fields(records[r]);
        ASSERT_EQ(fields.size(), 2u) << records[r];
        EXPECT_TRUE(numbers.insert(fields[0]).second) << records[r];
        EXPECT_TRUE(mails.insert(fields[1]).second) << records[r];
    }
}

TEST(Cli, BadOptionsAndFailuresNameTheCauseAndWriteNothing)
{
    struct Case
    {
        std::string arguments;
        int status;
        std::string message; // the whole of standard error, without "generace-cli: " and the line end
    };
    Cli cli;
    const std::string lists = cli.ListsFolder().string();
    // Status 2 stands for a command line that is refused, 1 for a run that was started and failed.
    // Without -o or --format the limits are those of xlsx, as the case "--count 0" shows: 1048575
    // persons, because the header takes one of a sheet's 1048576 rows. Where a limit has two ends,
    // cases lie just outside it, such as 0 and 257 threads for the range 1 to 256.
    const Case cases[] = {
        {"--male-share 11", 2, "--male-share must be a whole number from 0 to 10, not \"11\""},
        {"--male-share five", 2, "--male-share must be a whole number from 0 to 10, not \"five\""},
        {"--postal-pool 0", 2, "--postal-pool must be a whole number from 1 to 10000, not \"0\""},
        {"--age 0-70", 2, "--age must be FROM-TO with FROM from 1 to 99 and TO from 0 to 110, not \"0-70\""},
        {"--age 30", 2, "--age must be FROM-TO with FROM from 1 to 99 and TO from 0 to 110, not \"30\""},
        {"--height 80-211", 2,
         "--height must be FROM-TO with FROM from 80 to 180 and TO from 100 to 210, not \"80-211\""},
        {"--count 0", 2, "--count must be a whole number from 1 to 1048575 for xlsx, not \"0\""},
        {"--count 1048576 -o big.xlsx", 2,
         "--count must be a whole number from 1 to 1048575 for xlsx, not \"1048576\""},
        {"--count 2147483646 -o big.csv", 2,
         "--count must be a whole number from 1 to 2147483645 for csv, not \"2147483646\""},
        {"--seed -1", 2, "--seed must be a whole number from 0 to 18446744073709551615, not \"-1\""},
        {"--columns age,shoe-size", 2,
         "--columns: unknown column \"shoe-size\"; the columns are all, personal-number, birth-number, first-name, "
         "surname, title, sex, birth-date, age, height, weight, street, house-number, postal-code, municipality, "
         "centre, plant, company, mobile, phone, fax, email, web"},
        {"--format pdf", 2, "--format must be xlsx or csv, not \"pdf\""},
        {"-o persons.txt", 2,
         "cannot tell the format of \"persons.txt\" from its name; give --format xlsx or --format csv"},
        {"-o - --format xlsx", 2, "an xlsx workbook cannot go to standard output; give -o FILE or --format csv"},
        {"--jobs 0", 2, "--jobs must be a whole number from 1 to 256, not \"0\""},
        {"--jobs 257", 2, "--jobs must be a whole number from 1 to 256, not \"257\""},
        {"--jobs all", 2, "--jobs must be a whole number from 1 to 256, not \"all\""},
        {"--seed 1 --shard 4/3", 2,
         "--shard must be K/N, part K of N equal parts, with N from 1 to 2147483647 and K from 1 to N, not \"4/3\""},
        {"--seed 1 --shard 0/3", 2,
         "--shard must be K/N, part K of N equal parts, with N from 1 to 2147483647 and K from 1 to N, not \"0/3\""},
        {"--seed 1 --shard 2", 2,
         "--shard must be K/N, part K of N equal parts, with N from 1 to 2147483647 and K from 1 to N, not \"2\""},
        {"--seed 1 --shard 1/2/3", 2,
         "--shard must be K/N, part K of N equal parts, with N from 1 to 2147483647 and K from 1 to N, not "
         "\"1/2/3\""},
        {"--shard 1/2", 2, "--shard needs --seed: only the parts of one seeded run fit together"},
        {"-o missing/persons.xlsx", 1, "missing/persons.xlsx: No such file or directory"},
        {"-o missing/persons.csv", 1, "missing/persons.csv: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = cli.Run(c.arguments);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_EQ(run.Err, "generace-cli: " + c.message + "\n");
        EXPECT_EQ(run.Out, "");
        // One working folder serves all the cases, so a file left behind by any of them also fails
        // the cases after it.
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{});
    }

    // For an unknown option the test fixes the program's name in front and the mention of the
    // option, and leaves the wording open.
    const auto unknown = cli.Run("--colour red");
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_THAT(unknown.Err, testing::StartsWith("generace-cli: "));
    EXPECT_THAT(unknown.Err, testing::HasSubstr("--colour"));

    // This comes after the loop, since the cases above need the full set of lists. The message
    // gives the path with the folder from --lists in front, which tells the user where the file
    // was looked for.
    std::filesystem::remove(cli.ListsFolder() / "psc.csv");
    const auto missing = cli.Run("-o persons.xlsx");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "generace-cli: " + lists + "/psc.csv: File not found\n");
    EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{});
}

TEST(Cli, CheckListsReportsWhatTheLoaderMadeOfEachLine)
{
    Cli cli;
    const auto report = cli.Run("check-lists '" + cli.ListsFolder().string() + "'", false);
    EXPECT_EQ(report.Status, 0) << report.Err;
    EXPECT_EQ(report.Out, "příjmení ženy.csv: 2 entries\n"
                          "  2 distinct, each once\n"
                          "jméno muži.csv: 3 entries\n"
                          "  3 distinct, each once\n"
                          "  line 3: skipped: empty line\n"
                          "  line 4: cut to 20 characters\n"
                          "jméno ženy.csv: 1 entries\n"
                          "  1 distinct, each once\n"
                          "příjmení muži.csv: 1 entries\n"
                          "  1 distinct, each once\n"
                          "psc.csv: 2 entries\n"
                          "  2 distinct (2 postal codes, 2 municipalities), each once\n"
                          "  line 2: skipped: postal code not a number\n"
                          "ulice.csv: 1 entries\n"
                          "  1 distinct, each once\n"
                          "titul.csv: 1 entries\n"
                          "  1 distinct, each once\n");

    const auto dump = cli.Run("check-lists '" + cli.ListsFolder().string() + "' --dump", false);
    EXPECT_EQ(dump.Status, 0) << dump.Err;
    // With --dump the tables take standard output and the report moves to standard error without a
    // change, so either can be redirected by itself.
    EXPECT_EQ(dump.Err, report.Out);
    // Each line gives a table, a place counted from 1 and the value, between tabs and in UTF-8.
    // psc.csv fills two tables in step: its skipped second line leaves no gap, so place 2 holds
    // 60200 and Brno together.
    EXPECT_EQ(dump.Out, "FemaleSurnames\t1\tNováková\n"
                        "FemaleSurnames\t2\tSvobodová\n"
                        "MaleFirstNames\t1\tJan\n"
                        "MaleFirstNames\t2\tPetr\n"
                        "MaleFirstNames\t3\tMaxmilián Alexandr B\n"
                        "FemaleFirstNames\t1\tEva\n"
                        "MaleSurnames\t1\tNovák\n"
                        "PostalCodes\t1\t11000\n"
                        "PostalCodes\t2\t60200\n"
                        "Municipalities\t1\tPraha 1\n"
                        "Municipalities\t2\tBrno\n"
                        "Streets\t1\tDlouhá\n"
                        "Titles\t1\tIng.\n");

    // Lines past a table's capacity are many when they come: one range stands for them.
    std::string titles;
    // Two lines more than the table's 100 entries, the fewest that make a range: a single one over
    // would not show whether neighbouring lines are joined into "101-102".
    for (int i = 1; i <= 102; ++i)
        titles += "T" + std::to_string(i) + "\r\n";
    WriteBytes(cli.ListsFolder() / "titul.csv", titles);
    const auto full = cli.Run("check-lists '" + cli.ListsFolder().string() + "'", false);
    EXPECT_EQ(full.Status, 0) << full.Err;
    // titul.csv is the last file of the report, so matching the end covers its whole entry and
    // shows that nothing follows.
    EXPECT_THAT(full.Out, testing::EndsWith("titul.csv: 100 entries\n  100 distinct, each once\n"
                                            "  lines 101-102: skipped: over the table's capacity of 100 entries\n"));

    std::filesystem::remove(cli.ListsFolder() / "ulice.csv");
    const auto missing = cli.Run("check-lists '" + cli.ListsFolder().string() + "'", false);
    EXPECT_EQ(missing.Status, 1);
    // The files are reported in a fixed order, with ulice.csv after psc.csv. What was found before
    // the missing file is still printed, the check stops there, and titul.csv gets no entry.
    EXPECT_THAT(missing.Out, testing::EndsWith("psc.csv: 2 entries\n"
                                               "  2 distinct (2 postal codes, 2 municipalities), each once\n"
                                               "  line 2: skipped: postal code not a number\n"));
    EXPECT_EQ(missing.Err, "generace-cli: " + cli.ListsFolder().string() + "/ulice.csv: File not found\n");
}

TEST(Cli, BundledListsAreFoundFromAnyFolder)
{
    Cli cli;
    // No --lists is given and the working folder is empty, so the program has to find the bundled
    // lists by itself. The folder must hold just the workbook afterwards, without copies of the
    // lists.
    const auto run = cli.Run("--count 3 -o persons.xlsx", false);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{"persons.xlsx"});
}

TEST(Cli, InstalledProgramFindsItsLists)
{
    TempFolder prefix;
    // Installs the build into a temporary prefix. The output of the installation is thrown away,
    // so a failure shows in the status alone.
    const auto install = RunCommand("'" GD_CMAKE "' --install '" GD_BINARY_DIR "' --prefix '" + prefix.Path().string() +
                                    "' >/dev/null 2>&1");
    ASSERT_EQ(install.Status, 0);
    Cli cli;
    // Standard error is joined to the output so that a failure can print its reason. It also means
    // that a stray warning would spoil the count of lines below.
    const auto result = RunCommand("cd '" + cli.Work().Path().string() + "' && '" +
                                   (prefix / "bin" / "generace-cli").string() + "' --count 3 -o - 2>&1");
    ASSERT_EQ(result.Status, 0) << result.Out;
    // The header and three persons. No --lists was given, so the installed program found its lists
    // from where it now lies.
    EXPECT_EQ(Lines(result.Out, "\r\n").size(), 4u);

    // The wide set is installed beside the default one, where --lists finds it.
    const auto wide = RunCommand("cd '" + cli.Work().Path().string() + "' && '" +
                                 (prefix / "bin" / "generace-cli").string() + "' --count 3 -o - --lists '" +
                                 (prefix / "share" / "generace-dat" / "lists" / "wide").string() + "' 2>&1");
    ASSERT_EQ(wide.Status, 0) << wide.Out;
    EXPECT_EQ(Lines(wide.Out, "\r\n").size(), 4u);
}

TEST(Cli, ProgressShowsOnATerminalOnly)
{
    struct Case
    {
        const char* arguments;
        const char* progress; // what the finished bar shows; null for no bar
    };
    const Case cases[] = {
        {"--count 3 -o persons.csv", "3/3 persons"},
        {"--count 3 -o persons.csv --quiet", nullptr},
        // The last part begins in the second block, which is made from its start: 150,000 − 65,536 persons.
        {"--count 150000 --seed 1 --shard 3/3 -o persons.csv", "84464/84464 persons"},
    };
    Cli cli;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // script runs the program with a pseudo-terminal as its standard error.
        const auto result = RunCommand("cd '" + cli.Work().Path().string() + "' && script -qec \"'" GD_CLI "' " +
                                       c.arguments + " --lists '" + cli.ListsFolder().string() + "'\" /dev/null");
        // script's -e passes on the status of the program, -q drops script's own messages, and
        // what the terminal received comes out on script's standard output, so Out holds the
        // progress bar.
        ASSERT_EQ(result.Status, 0) << result.Out;
        if (c.progress) {
            EXPECT_THAT(result.Out, testing::HasSubstr(c.progress));
            // The finished bar has to close its line, or whatever the terminal shows next would be
            // written behind it.
            EXPECT_THAT(result.Out, testing::EndsWith("\n"));
        } else {
            // The persons go to a file and the bar is turned off, so the terminal must stay empty.
            EXPECT_EQ(result.Out, "");
        }
    }
    // On a pipe nothing shows: every other test runs so and finds standard error empty.
}

TEST(Cli, AFailedWriteOnStandardOutputFailsTheCommand)
{
    struct Case
    {
        std::string arguments; // with the redirection that breaks standard output
        std::string message;   // the end of standard error without "generace-cli: " and the line end; empty: any
    };
    Cli cli;
    const std::string check = "check-lists '" + cli.ListsFolder().string() + "'";
    // Opening /dev/full succeeds and each write to it fails with "No space left on device", while
    // ">&-" starts the program with no standard output at all. Text as short as the help can wait
    // in a buffer until the end, so the failure may show up only at the last flush, which has to
    // be checked like any other write.
    const Case cases[] = {
        {check + " >/dev/full", "standard output: No space left on device"},
        {check + " --dump >/dev/full", "standard output: No space left on device"},
        {check + " >&-", "standard output: Bad file descriptor"},
        {check + " --dump >&-", "standard output: Bad file descriptor"},
        {"--help >/dev/full", "standard output: No space left on device"},
        {"--count 3 -o - --lists '" + cli.ListsFolder().string() + "' >/dev/full",
         "standard output: No space left on device"},
        {"--count 3 -o - --lists '" + cli.ListsFolder().string() + "' >&-", "standard output: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = cli.Run(c.arguments, false);
        EXPECT_EQ(run.Status, 1);
        // The line break put in front of Err lets EndsWith demand that the message is a whole last
        // line, both when a report stands before it and when it is the whole text.
        if (c.message.empty())
            EXPECT_THAT(run.Err, testing::MatchesRegex("generace-cli: .+\n"));
        else
            EXPECT_THAT("\n" + run.Err, testing::EndsWith("\ngenerace-cli: " + c.message + "\n")); // after any report
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{});
    }

    // With --dump the report goes to standard error; when that fails, the status is all that is left to tell.
    const auto report = RunCommand("'" GD_CLI "' " + check + " --dump >/dev/null 2>/dev/full");
    EXPECT_EQ(report.Status, 1);
}

TEST(Cli, EveryOptionRefusesAnEmptyValue)
{
    // The options are taken from the help, so that an option added later is tried as well.
    Cli cli;
    const auto help = cli.Run("--help", false);
    ASSERT_EQ(help.Status, 0);
    std::vector<std::string> options;
    // Finds the help lines of options that take a value: two blanks, perhaps a short form with a
    // comma, the long name, which is captured, one blank and the value's name in capitals. A line
    // that begins "  -o,--output FILE" gives "--output"; a switch has no such name right behind it
    // and is not taken.
    const std::regex valueOption("  (?:-[a-z],)?(--[a-z-]+) [A-Z].*");
    for (const auto& line : Lines(help.Out))
        if (std::smatch match; std::regex_match(line, match, valueOption))
            options.push_back(match[1]);
    // If the layout of the help changed, the pattern could match nothing and the loop below would
    // pass without trying an option. These known names must be found, so that cannot go unnoticed.
    for (const char* known : {"--output", "--format", "--count", "--seed", "--lists", "--columns", "--male-share",
                              "--age", "--weight"})
        EXPECT_THAT(options, testing::Contains(known));

    struct Case
    {
        std::string arguments;
        std::string message;
    };
    // These do not come out of the help pattern: the short form -o, whose message must use the
    // long name, and the folder of check-lists, which is a plain argument and not an option.
    std::vector<Case> cases = {
        {"-o ''", "--output must not be empty"},
        {"check-lists ''", "check-lists DIR must not be empty"},
        {"check-lists --dump ''", "check-lists DIR must not be empty"},
    };
    for (const auto& option : options)
        cases.push_back({option + " ''", option + " must not be empty"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The fixture lists are not added, because a second --lists behind the arguments would get
        // in the way of the case that gives --lists an empty value.
        const auto run = cli.Run(c.arguments, false);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, "generace-cli: " + c.message + "\n");
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{});
    }
}

TEST(Cli, CheckListsNamesLinesAndFilesThatNeedMending)
{
    using namespace std::literals;
    // A hex escape takes in every hex digit that follows, so "\x02ana" would begin with the escape
    // \x02a. That is why the first literal below is split before "ana".
    Cli cli;
    // Line 5 has two remarks and line 6 three: each kind keeps its own run of lines.
    WriteBytes(cli.ListsFolder() / "jméno ženy.csv", "Eva\r\nJu\0lie\r\nI\tva\r\nAn\x01na\r\nZ\x81uz\x02"
                                                     "ana\r\nMaxmili\xE1n\tAlexandr Bed\xF8ich\r\n"sv);
    // C3 A1 is "á" in UTF-8, but in code page 1250 each of the two bytes is a character of its
    // own. The line therefore loads as an ordinary entry, "DlouhĂˇ", and the remark is the one
    // sign of the wrong encoding.
    WriteBytes(cli.ListsFolder() / "ulice.csv", "Dlouh\xC3\xA1\r\n");
    WriteBytes(cli.ListsFolder() / "titul.csv", "\xFF\xFEI\0n\0g\0.\0\r\0\n\0"sv);
    const auto report = cli.Run("check-lists '" + cli.ListsFolder().string() + "'", false);
    // Remarks are advice and no failure: the status stays 0 and the report stays on standard
    // output.
    EXPECT_EQ(report.Status, 0) << report.Err;
    EXPECT_EQ(report.Err, "");
    EXPECT_EQ(report.Out, "příjmení ženy.csv: 2 entries\n"
                          "  2 distinct, each once\n"
                          "jméno muži.csv: 3 entries\n"
                          "  3 distinct, each once\n"
                          "  line 3: skipped: empty line\n"
                          "  line 4: cut to 20 characters\n"
                          "jméno ženy.csv: 6 entries\n"
                          "  6 distinct, each once\n"
                          "  lines 2-6: holds a control character\n"
                          "  line 5: holds a byte that code page 1250 leaves undefined\n"
                          "  line 6: cut to 20 characters\n"
                          "příjmení muži.csv: 1 entries\n"
                          "  1 distinct, each once\n"
                          "psc.csv: 2 entries\n"
                          "  2 distinct (2 postal codes, 2 municipalities), each once\n"
                          "  line 2: skipped: postal code not a number\n"
                          "ulice.csv: 1 entries\n"
                          "  1 distinct, each once\n"
                          "  looks like UTF-8; list files are read as code page 1250 (windows-1250)\n"
                          "titul.csv: 2 entries\n"
                          "  2 distinct, each once\n"
                          "  looks like UTF-16; list files are read as code page 1250 (windows-1250)\n"
                          "  lines 1-2: holds a control character\n");
}

// The valid run's tables in the lists' folder: used where they are good, a broken one stops a valid run naming file
// and line before anything is written, the designed run never reads them, and check-lists tells every bad line.
TEST(Cli, AValidRunTakesTheTablesBesideItsListsAndStopsAtABrokenOne)
{
    Cli cli;
    const std::string folder = cli.ListsFolder().string();
    // The P line gives a postal code, its municipality and the highest house number, here 3; the U
    // line gives a street of that group with its weight. Husova is not in the fixture's ulice.csv,
    // so it can come from this table alone.
    WriteBytes(cli.ListsFolder() / "adresy.csv", "P;110 00;Praha 1;3\r\nU;Husova;2\r\n");
    // Neither name is in the fixture's lists, so each first name of this run has to come from the
    // table. It knows the year 1990 alone and still serves persons of other ages.
    WriteBytes(cli.ListsFolder() / "jména podle roku.csv", "1990;M;Bohumil;1\r\n1990;Z;Bohumila;1\r\n");
    const auto good =
        cli.Run("--valid --count 200 --seed 4 --postal-pool 2 --columns first-name,street,house-number,municipality "
                "-o -");
    ASSERT_EQ(good.Status, 0) << good.Err;
    const auto records = Lines(good.Out, "\r\n");
    ASSERT_EQ(records.size(), 201u);
    std::set<std::string> praha;
    for (std::size_t i = 1; i < records.size(); ++i) {
        // The optional "a" admits both the man's and the woman's name, and no other first name.
        EXPECT_THAT(records[i], testing::MatchesRegex("Bohumila?,.*")) << records[i];
        // Cuts off the first name, so that "Bohumil,Husova,2,Praha 1" is kept as "Husova,2,Praha
        // 1". The set then shows that the street and each house number from 1 to 3 occur, and
        // nothing else.
        if (records[i].ends_with(",Praha 1"))
            praha.insert(records[i].substr(records[i].find(',') + 1));
    }
    // Both entries in the pool (seed 4); Brno is no pair of the table: its persons take the pool's street.
    EXPECT_EQ(praha, (std::set<std::string>{"Husova,1,Praha 1", "Husova,2,Praha 1", "Husova,3,Praha 1"}));

    WriteBytes(cli.ListsFolder() / "adresy.csv", "P;110 00;Praha 1;3\r\nU;Dlouh\xE1;x\r\nU;Husova;2\r\n");
    // The broken line is the first street of its group, and no seed is given: the run has to stop
    // there whichever persons it would draw. The message counts the lines of the file from 1.
    const auto broken = cli.Run("--valid --count 5 -o persons.csv");
    EXPECT_EQ(broken.Status, 1);
    EXPECT_EQ(broken.Err,
              "generace-cli: " + folder + "/adresy.csv: line 2: the weight 'x' is not a whole number from 1\n");
    EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{});
    // A bad line further into a group is read when the pool holds the group: the run fails as it reads it.
    WriteBytes(cli.ListsFolder() / "adresy.csv", "P;110 00;Praha 1;3\r\nU;Husova;2\r\nU;Dlouh\xE1;x\r\n");
    // Seed 4 with a pool of two is the choice that holds both postal codes, as in the good run
    // above, so the group of Praha 1 is sure to be read down to its third line.
    const auto deeper = cli.Run("--valid --count 5 --seed 4 --postal-pool 2 -o persons.csv");
    EXPECT_EQ(deeper.Status, 1);
    EXPECT_EQ(deeper.Err,
              "generace-cli: " + folder + "/adresy.csv: line 3: the weight 'x' is not a whole number from 1\n");
    EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{});
    WriteBytes(cli.ListsFolder() / "adresy.csv", "P;110 00;Praha 1;3\r\nU;Dlouh\xE1;x\r\nU;Husova;2\r\n");
    // A run without --valid succeeds over the same broken table. It leaves persons.csv in the
    // working folder, so the checks for an empty folder have to stand before it.
    EXPECT_EQ(cli.Run("--count 5 -o persons.csv").Status, 0);

    // Where a valid run stops at the bad line, check-lists goes on with status 0 and leaves the
    // line out, so one street remains. Brno has no P line, which makes it the one of the two
    // entries in psc.csv without a pair.
    const auto report = cli.Run("check-lists '" + folder + "'", false);
    EXPECT_EQ(report.Status, 0) << report.Err;
    EXPECT_THAT(report.Out, testing::EndsWith("adresy.csv: 1 postal pairs in 1 groups; 1 streets, 1 distinct names; 0 "
                                              "parts of municipalities\n"
                                              "  1 of the 2 entries of psc.csv have no pair here: a valid person there "
                                              "takes a street from the pool\n"
                                              "  line 2: the weight 'x' is not a whole number from 1, not used\n"
                                              "jména podle roku.csv: 2 names by year of birth, 2 distinct, years "
                                              "1990-1990\n"));
}

TEST(Cli, CheckListsShowsHowOftenEachEntryIsDrawn)
{
    // An entry is drawn as often as it stands in its list: the report counts the entries that differ and names the
    // most frequent ones (five at most, a tie in the order they first appear) with their count and share.
    Cli cli;
    // Nine lines with six names: Jana three times (3 of 9 is 33.3%), Eva twice (22.2%), the others
    // once (11.1%). The names that stand once keep the order of the file, and Lucie, the last of
    // them, falls outside the five that are shown.
    WriteBytes(cli.ListsFolder() / "jméno ženy.csv", "Eva\r\nJana\r\nJana\r\nMarie\r\nJana\r\nEva\r\nAnna\r\n"
                                                     "Hana\r\nLucie\r\n");
    // Entries are compared as pairs. Brno has two postal codes here, so there are three distinct
    // pairs and three codes, but two municipalities.
    WriteBytes(cli.ListsFolder() / "psc.csv", "110 00;Praha 1\r\n602 00;Brno\r\n110 00;Praha 1\r\n603 00;Brno\r\n");
    WriteBytes(cli.ListsFolder() / "titul.csv", "Ing.\r\nIng.\r\nMgr.\r\n");
    const auto report = cli.Run("check-lists '" + cli.ListsFolder().string() + "'", false);
    EXPECT_EQ(report.Status, 0) << report.Err;
    // The expected text runs on into the name of the next file, which proves that no further
    // remark stands in between.
    EXPECT_THAT(report.Out, testing::HasSubstr("jméno ženy.csv: 9 entries\n"
                                               "  6 distinct; most frequent: Jana (3, 33.3%), Eva (2, 22.2%), "
                                               "Marie (1, 11.1%), Anna (1, 11.1%), Hana (1, 11.1%)\n"
                                               "příjmení muži.csv"));
    EXPECT_THAT(report.Out, testing::HasSubstr("psc.csv: 4 entries\n"
                                               "  3 distinct (3 postal codes, 2 municipalities); most frequent: "
                                               "110 00;Praha 1 (2, 50.0%), 602 00;Brno (1, 25.0%), "
                                               "603 00;Brno (1, 25.0%)\n"
                                               "ulice.csv"));
    EXPECT_THAT(report.Out, testing::EndsWith("titul.csv: 3 entries\n"
                                              "  2 distinct; most frequent: Ing. (2, 66.7%), Mgr. (1, 33.3%)\n"));
}

namespace {
// The first lines of the workbook reader's view of a file: its sheets and their rows, or why it cannot read it.
std::string DumpRows(const std::filesystem::path& workbook)
{
    // The status of a pipe is that of head, so a reader that fails is not seen there. Its error
    // text is joined to the output instead and makes the caller's comparison fail with the reason.
    const auto dump = RunCommand(GD_PYTHON " " GD_DUMP_XLSX " '" + workbook.string() + "' 2>&1 | head -n 2");
    return dump.Out;
}
} // namespace

TEST(Cli, SpecialDestinationsTakeTheBytesStraightThrough)
{
    struct Case
    {
        const char* name;
        const char* script; // bash, in the working folder; $RUN is the program with its options, $GOT a file elsewhere
        std::vector<std::string> left; // what the working folder holds afterwards
    };
    // Each script is put between single quotes further down, so it must not hold one itself. The
    // FIFO case keeps the program's status in s, because wait would replace it. The process
    // substitution waits for cat, or the test could read the file before cat has written it.
    const Case cases[] = {
        // A link of the test's own stands for /dev/stdout, which a faulty writer would replace for the whole machine.
        {"standard output by name", "ln -s /proc/self/fd/1 stdout && $RUN -o stdout > \"$GOT\"", {"stdout"}},
        // A FIFO replaced by a file would leave its reader waiting: it is stopped then.
        {"FIFO with a reader",
         "mkfifo fifo && { cat fifo > \"$GOT\" & } && $RUN -o fifo; s=$?; [ -p fifo ] || kill $!; wait; exit $s",
         {"fifo"}},
        {"process substitution", "$RUN -o >(cat > \"$GOT\") && wait $!", {}},
    };
    Cli cli;
    // The plain run to standard output, with the same count and seed, is the measure for the CSV
    // that comes through each destination.
    const auto reference = cli.Run("--count 3 --seed 5 -o -");
    ASSERT_EQ(reference.Status, 0) << reference.Err;
    for (const char* format : {"csv", "xlsx"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << format << ", " << c.name);
            // Each case gets new folders, so that a link or FIFO of the case before cannot be met
            // again. The received bytes go to the second folder, which leaves the working folder
            // with what the destination itself needs.
            TempFolder work;
            TempFolder elsewhere;
            const auto got = elsewhere / ("got." + std::string(format));
            // Split by bash into words: the paths hold no blanks.
            const std::string run = GD_CLI " --count 3 --seed 5 --format " + std::string(format) + " --lists " +
                                    cli.ListsFolder().string();
            // RUN is used without quotes in the scripts and falls into words, while GOT is quoted
            // there. bash is called by name because a plain sh need not know process substitution.
            const auto result = RunCommand("cd '" + work.Path().string() + "' && RUN=\"" + run + "\" GOT='" +
                                           got.string() + "' bash -c '" + c.script + "' 2>&1");
            ASSERT_EQ(result.Status, 0) << result.Out;
            // A workbook holds the time it was made, so two of them need not have equal bytes. Its
            // rows are compared instead: three persons and the header make 4.
            if (std::string_view(format) == "csv")
                EXPECT_EQ(ReadBytes(got), reference.Out);
            else
                EXPECT_EQ(DumpRows(got), "sheets List1\nrows 4\n");
            EXPECT_EQ(work.Names(), c.left);
        }
        // A node of the test's own, the same device as /dev/null; only root may make one.
        const auto null = cli.Work() / "null";
        // Where the node cannot be made, the rest of this format's checks is left out and the test
        // goes on with the next format.
        if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            continue;
        SCOPED_TRACE(testing::Message() << format << ", a device that takes everything");
        const auto run = cli.Run("--count 3 --format " + std::string(format) + " -o null");
        EXPECT_EQ(run.Status, 0) << run.Err;
        // A writer that puts a finished file in the place of its target would leave a regular file
        // here. The node must still be a device.
        EXPECT_EQ(std::filesystem::symlink_status(null).type(), std::filesystem::file_type::character);
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{"null"});
        // The next format makes the node again, and mknod fails on a name that exists: without the
        // removal its check would be skipped without a word.
        std::filesystem::remove(null);
    }
}

TEST(Cli, FullDiskEndsTheRunWithTheSystemsReason)
{
    struct Case
    {
        const char* name;
        std::string arguments;
        std::string limit; // bytes a file may hold; empty: none
        std::string target;
        std::string message;
    };
    Cli cli;
    // The package is written last, and its end last of all (the 22-byte end record at least): eight bytes short of
    // its size fails the last write, whatever a byte or two the clock's digits in the packed properties add or take.
    const auto measured = cli.Run("--count 2000 --seed 3 -o measured.xlsx");
    ASSERT_EQ(measured.Status, 0) << measured.Err;
    const auto packageSize = std::filesystem::file_size(cli.Work() / "measured.xlsx");
    // Removed so that the checks of the names below find the target of each case and nothing else.
    std::filesystem::remove(cli.Work() / "measured.xlsx");
    const Case cases[] = {
        {"xlsx while generating", "--count 20000 -o persons.xlsx", "262144", "persons.xlsx", "File too large"},
        {"xlsx while packing", "--count 2000 --seed 3 -o persons.xlsx", std::to_string(packageSize - 8),
         "persons.xlsx", "File too large"},
        {"csv", "--count 20000 -o persons.csv", "65536", "persons.csv", "File too large"},
        {"xlsx into a full device", "--count 3 --format xlsx -o full", "", "full", "No space left on device"},
        {"csv into a full device", "--count 3 --format csv -o full", "", "full", "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A node of the test's own, the same device as /dev/full; only root may make one.
        const bool device = c.target == "full";
        if (device && mknod((cli.Work() / c.target).c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            continue;
        // An earlier file stands at the target, so that the test can see whether a failed run
        // leaves it as it was. A device gets no such text.
        if (!device)
            WriteBytes(cli.Work() / c.target, "old");
        // SIGXFSZ ignored, as the shell leaves it for the program, makes a write past the limit fail with EFBIG.
        const auto limited = c.limit.empty() ? std::string() : "trap \"\" XFSZ; prlimit --fsize=" + c.limit + " ";
        const auto result =
            RunCommand("cd '" + cli.Work().Path().string() + "' && " + limited + "'" GD_CLI "' " + c.arguments +
                       " --lists '" + cli.ListsFolder().string() + "' 2>&1");
        // Both streams are joined in Out, so comparing it whole also proves that the one message
        // is all the program wrote.
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Out, "generace-cli: " + c.target + ": " + c.message + "\n");
        // A staged file or folder left behind by the failed run would show here beside the target.
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{c.target});
        if (device)
            EXPECT_EQ(std::filesystem::symlink_status(cli.Work() / c.target).type(),
                      std::filesystem::file_type::character);
        else
            EXPECT_EQ(ReadBytes(cli.Work() / c.target), "old");
        // The cases share names: "full" has to be free before mknod can make it again, and a
        // leftover device must not pass for the next case's target.
        std::filesystem::remove(cli.Work() / c.target);
    }
}

TEST(Cli, UnusableDestinationIsRefusedBeforeTheFirstPerson)
{
    struct Case
    {
        std::string arguments;
        std::string message;
    };
    // The name of 252 letters and ".csv" has 256 bytes, one more than a Linux file name may have.
    // The "." needs --format, since its name tells no format, while folder.xlsx is taken for a
    // workbook by its ending and must be refused as a directory.
    const Case cases[] = {
        {"-o folder.xlsx", "folder.xlsx: Is a directory"},
        {"--format csv -o .", ".: Is a directory"},
        {"-o " + std::string(252, 'a') + ".csv", std::string(252, 'a') + ".csv: File name too long"},
        {"-o /proc/persons.csv", "/proc/persons.csv: No such file or directory"},
    };
    Cli cli;
    std::filesystem::create_directory(cli.Work() / "folder.xlsx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // On a terminal the progress line would show any person made before the refusal.
        const auto result =
            RunCommand("cd '" + cli.Work().Path().string() + "' && script -qec \"'" GD_CLI "' --count 3 " +
                       c.arguments + " --lists '" + cli.ListsFolder().string() + "'\" /dev/null");
        EXPECT_EQ(result.Status, 1);
        // The terminal turns the line feed into CR LF. Comparing the whole output leaves no room
        // for a progress bar in front of the message.
        EXPECT_EQ(result.Out, "generace-cli: " + c.message + "\r\n");
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{"folder.xlsx"});
    }
}

namespace {
// generace-cli started in the background, so that a signal can reach it at a chosen moment of its run.
class Background
{
public:
    Background(const Cli& cli, const std::string& arguments, const std::filesystem::path& err)
    {
        // exec makes the shell turn into the program and keep its process id, so a signal sent to
        // m_pid reaches the program and not a shell waiting for it.
        const std::string command = "exec '" GD_CLI "' " + arguments + " --lists '" + cli.ListsFolder().string() +
                                    "' 2>'" + err.string() + "'";
        // The texts are made before the fork, so the child has nothing left to do but change the
        // folder and start the shell.
        const std::string folder = cli.Work().Path().string();
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(folder.c_str()) == 0)
                execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached when the folder or the shell cannot be had. _exit leaves out the exit
            // handlers and the flushing of buffers copied from the test process, which exit would
            // run a second time in the child.
            _exit(127);
        }
        // The descriptor becomes readable when the program ends, so that one poll can wait for its
        // end and for file events together.
        m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    }
    // A test that stops at a failed ASSERT leaves the program running, perhaps with billions of
    // persons to go, so it is killed and its status collected. After Wait m_pid is -1 and no
    // signal is sent, since the number may belong to another process by then.
    ~Background()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_pidfd >= 0)
            close(m_pidfd);
    }
    // A copy would kill the same process and close the same descriptor a second time.
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Waits for an inotify event that done accepts; false when the program ends first.
    bool AwaitEvent(int inotify, const std::function<bool(const inotify_event&)>& done) const
    {
        // The bytes are read as inotify_event objects in place, so the buffer needs their
        // alignment.
        alignas(inotify_event) char events[4096];
        for (;;) {
            pollfd waits[] = {{inotify, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
            // There is no time limit: the end of the program is what wakes the wait when the
            // awaited event does not come.
            if (poll(waits, 2, -1) < 0)
                return false;
            // File events go before the end of the program: when both are ready, events already
            // queued are still shown to done before the answer can be false.
            if (waits[0].revents & POLLIN) {
                const ssize_t size = read(inotify, events, sizeof events);
                for (ssize_t at = 0; at < size;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    // Events behind the accepted one in this buffer are dropped, so a second call
                    // would not see them.
                    if (done(*event))
                        return true;
                    // Each event is followed by len bytes of name, padding included, so the step
                    // to the next one differs from event to event.
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            } else if (waits[1].revents & POLLIN) {
                return false;
            }
        }
    }
    // Call this before Wait: afterwards m_pid is -1, which kill takes as every process the user
    // may signal.
    void Signal(int signal) const { kill(m_pid, signal); }
    // The exit status; -1 when the program did not exit by itself.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        // A program that the signal itself killed gives -1, so the 128 + signal expected below
        // proves that it caught the signal and ended by its own exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
};
} // namespace

TEST(Cli, InterruptionEndsTheRunAndLeavesTheTargetAsItWas)
{
    struct Case
    {
        int signal;
        const char* arguments;
        bool staged; // wait until staged bytes are written, else until the output is open
    };
    // The first three runs are so large that the signal comes long before their end. All three
    // signals are tried, since each needs to be handled by the program for its own sake.
    const Case cases[] = {
        {SIGINT, "--count 1048575 -o persons.xlsx", false},
        {SIGTERM, "--count 2000000000 -o persons.csv", false},
        {SIGHUP, "--count 2000000000 -o persons.csv", false},
        // A workbook's compressed rows are staged while its persons are made; the signal follows their first write.
        {SIGINT, "--count 60000 -o persons.xlsx", true},
        {SIGHUP, "--count 60000 -o persons.xlsx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.signal) << ", " << c.arguments
                                        << (c.staged ? ", staged" : ", generating"));
        Cli cli;
        // The target is the last word of the arguments, "persons.xlsx" or "persons.csv". It is
        // written before the watch is set, so that this write is not taken for one of the
        // program's.
        const std::string target = std::string(c.arguments).substr(std::string(c.arguments).rfind(' ') + 1);
        WriteBytes(cli.Work() / target, "old");
        const int inotify = inotify_init1(IN_CLOEXEC);
        // An event tells its watch number and a bare name, so this map leads back to the folder.
        // The watch is in place before the program starts, so its first file cannot be missed.
        std::map<int, std::filesystem::path> watched = {
            {inotify_add_watch(inotify, cli.Work().Path().c_str(), IN_CREATE | IN_MODIFY), cli.Work().Path()}};
        // This file lies outside the watched folder; created inside it, it would be taken for the
        // opened output.
        const auto err = cli.ListsFolder().parent_path() / "stderr.txt";
        Background run(cli, c.arguments, err);
        // The output is open when its first file or folder appears. Staged bytes are written when a file beside the
        // target or in a folder made there is first left non-empty by a write.
        ASSERT_TRUE(run.AwaitEvent(inotify, [&](const inotify_event& event) {
            if (!c.staged)
                return (event.mask & IN_CREATE) != 0;
            const auto path = watched[event.wd] / (event.len > 0 ? event.name : "");
            // A watch does not reach into subfolders, so a new folder gets its own as soon as its
            // creation is seen. Writes made before that go unnoticed, but a later write to the
            // same file is enough.
            if ((event.mask & IN_CREATE) && (event.mask & IN_ISDIR))
                watched[inotify_add_watch(inotify, path.c_str(), IN_MODIFY)] = path;
            // The file may be gone again when its event is read. file_size then sets the error and
            // returns the largest value, which is above 0 as well, so the error has to be tested
            // too.
            std::error_code missing;
            return (event.mask & IN_MODIFY) && event.len > 0 && std::filesystem::file_size(path, missing) > 0 &&
                   !missing;
        })) << ReadBytes(err);
        run.Signal(c.signal);
        // The usual status for an end by a signal: 130 for SIGINT, 143 for SIGTERM and 129 for
        // SIGHUP.
        EXPECT_EQ(run.Wait(), 128 + c.signal);
        close(inotify);
        EXPECT_EQ(ReadBytes(err), "generace-cli: Interrupted\n");
        // The staged files and folders must be cleaned up before the program exits, which leaves
        // the target alone in the folder.
        EXPECT_EQ(cli.Work().Names(), std::vector<std::string>{target});
        EXPECT_TRUE(ReadBytes(cli.Work() / target) == "old") << "the target was replaced";
    }
}

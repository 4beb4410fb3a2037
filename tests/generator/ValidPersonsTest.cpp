#include "generator/BirthNumbers.h"
#include "generator/Run.h"
#include "generator/ValidIdentities.h"
#include "output/CsvRowSink.h"
#include "support/RecordingSink.h"
#include "support/TempFolder.h"
#include "work/Work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Seven small list files, code page 1250 with CR LF: letters outside the Czech alphabet in the names, postal codes
// of four regions, titles of different ages and eras.
const std::map<std::string, std::string> Lists = {
    {"jméno muži.csv", "Jan\r\nPetr\r\nJ\xFCrgen\r\n"},
    {"jméno ženy.csv", "Eva\r\nMagdal\xE9na\r\n"},
    {"příjmení muži.csv", "Nov\xE1k\r\nF\xFCgner\r\nStra\xDF\x65r\r\n"},
    {"příjmení ženy.csv", "Nov\xE1kov\xE1\r\nGro\xDF\r\n"},
    {"psc.csv", "110 00;Praha 1\r\n602 00;Brno\r\n702 00;Ostrava\r\n370 01;\xC8\x65sk\xE9 Bud\xECjovice\r\n"},
    {"ulice.csv", "Husova\r\nDlouh\xE1\r\n"},
    {"titul.csv", "Ing.\r\nBc.\r\nprof.\r\nRSDr.\r\n"},
};

constexpr CalendarDate Today{15, 12, 2026};

std::vector<std::string> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t at; (at = text.find(separator, begin)) != std::string_view::npos; begin = at + separator.size())
        parts.emplace_back(text.substr(begin, at - begin));
    if (begin < text.size())
        parts.emplace_back(text.substr(begin));
    return parts;
}

int32_t Number(std::string_view digits)
{
    int32_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool AllLetters(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A CSV row's birth number as the sheet shows it, "yymmdd / ssss" or "yymmdd / sss", checked against the row's
// birth date and sex the way a register checks it. Returns the digits, or why they fail.
std::string CheckBirthNumber(std::string_view shown, std::string_view birthDate, std::string_view sex)
{
    const auto parts = Split(shown, " / ");
    if (parts.size() != 2 || parts[0].size() != 6 || !AllDigits(parts[0]) || !AllDigits(parts[1]))
        return "not yymmdd / digits: " + std::string(shown);
    const std::string digits = parts[0] + parts[1];
    const int32_t year = Number(birthDate.substr(6, 4));
    if (digits.size() != (year < 1954 ? 9u : 10u))
        return "wrong length for " + std::string(birthDate) + ": " + digits;
    if (digits.size() == 10 && std::stoll(digits) % 11 != 0)
        return "not divisible by 11: " + digits;
    const int32_t month = Number(digits.substr(2, 2)) - (sex == "Z" ? 50 : 0);
    if (digits.substr(0, 2) != birthDate.substr(8, 2) || month != Number(birthDate.substr(3, 2)) ||
        digits.substr(4, 2) != birthDate.substr(0, 2))
        return "does not match " + std::string(birthDate) + " " + std::string(sex) + ": " + digits;
    return digits;
}

int32_t AgeOnToday(std::string_view birthDate)
{
    const int32_t day = Number(birthDate.substr(0, 2));
    const int32_t month = Number(birthDate.substr(3, 2));
    const int32_t year = Number(birthDate.substr(6, 4));
    const bool beforeBirthday = Today.Month < month || (Today.Month == month && Today.Day < day);
    return Today.Year - year - (beforeBirthday ? 1 : 0);
}

// "ddd ddd ddd" whose first group is one of firstGroups' beginnings.
bool IsPhoneNumber(std::string_view text, const std::vector<std::string>& beginnings)
{
    if (text.size() != 11 || text[3] != ' ' || text[7] != ' ' || !AllDigits(text.substr(0, 3)) ||
        !AllDigits(text.substr(4, 3)) || !AllDigits(text.substr(8, 3)))
        return false;
    return std::any_of(beginnings.begin(), beginnings.end(), [&](const std::string& b) { return text.starts_with(b); });
}

// The mobile prefixes operators use.
std::vector<std::string> MobileBeginnings()
{
    std::vector<std::string> beginnings;
    for (int32_t p = 601; p <= 608; ++p)
        beginnings.push_back(std::to_string(p));
    for (int32_t p = 702; p <= 705; ++p)
        beginnings.push_back(std::to_string(p));
    for (const char* tens : {"72", "73", "77", "79"})
        beginnings.emplace_back(tens);
    return beginnings;
}

// name{number}@example.com or www.name{number}.cz, where name is letters, one separator, letters, and number one
// from 1 on; returns the number, or 0 where the address is not so.
int64_t AddressNumber(std::string_view text, std::string_view front, char separator, std::string_view back)
{
    if (!text.starts_with(front) || !text.ends_with(back))
        return 0;
    std::string_view name = text.substr(front.size(), text.size() - front.size() - back.size());
    const std::size_t digits = name.find_first_of("0123456789");
    if (digits == std::string_view::npos)
        return 0;
    const std::string_view number = name.substr(digits);
    if (!AllDigits(number) || number[0] == '0' || number.size() > 12)
        return 0;
    name = name.substr(0, digits);
    const auto parts = Split(name, std::string(1, separator));
    if (parts.size() != 2 || !AllLetters(parts[0]) || !AllLetters(parts[1]))
        return 0;
    return std::stoll(std::string(number));
}

// The earliest age and the years each fixture title was awarded in.
struct TitleCheck
{
    int32_t MinimumAge;
    int32_t FirstYear;
    int32_t LastYear;
};
const std::map<std::string, TitleCheck> TitleChecks = {
    {"Ing.", {24, 0, 9999}},  {"Bc.", {21, 1990, 9999}},   {"prof.", {35, 0, 9999}},
    {"RSDr.", {24, 0, 1989}}, {"Ph.D.", {30, 1998, 9999}}, {"Kpt.", {35, 0, 9999}},
};

class ValidPersonsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Work.SetTodaySource([] { return Today; });
        for (const auto& [name, bytes] : Lists)
            WriteBytes(m_lists / name, bytes);
        m_generator.Lists.LoadRefLists(m_lists.Path());
        m_generator.Settings = DefaultSettings();
    }
    void TearDown() override { Work.SetTodaySource({}); }

    // The run's CSV rows below the header, each split at its commas (no fixture value holds one).
    std::vector<std::vector<std::string>> RunRows(const ColumnTicks& ticks = ColumnTicks().set())
    {
        std::ostringstream out;
        CsvRowSink sink(out);
        RunGeneration(m_generator, sink, ticks);
        std::vector<std::vector<std::string>> rows;
        for (const auto& line : Split(out.str(), "\r\n"))
            rows.push_back(Split(line, ","));
        rows.erase(rows.begin());
        return rows;
    }

    // The CSV of a run seeded with seed on jobs threads, header and all, or of its part shard.
    std::string RunCsv(const ColumnTicks& ticks, uint64_t seed, int32_t jobs, RunShard shard = {})
    {
        m_generator.Seed(seed);
        std::ostringstream out;
        CsvRowSink sink(out);
        RunOptions options;
        options.Jobs = jobs;
        options.Shard = shard;
        RunGeneration(m_generator, sink, ticks, {}, options);
        return out.str();
    }

    TempFolder m_lists;
    Generator m_generator;
};

// Columns of the all-ticked CSV.
enum Column : std::size_t
{
    BirthNumberColumn = 1,
    TitleColumn = 4,
    SexColumn = 5,
    BirthDateColumn = 6,
    AgeColumn = 7,
    HeightColumn = 8,
    WeightColumn = 9,
    PostalColumn = 12,
    MobileColumn = 17,
    PhoneColumn = 18,
    FaxColumn = 19,
    MailColumn = 20,
    WebColumn = 21,
};

} // namespace

// Recorded from generace-cli with these lists, seeds and options, all columns, before the valid profile existed.
TEST_F(ValidPersonsTest, SwitchedOffEveryByteStaysAsTheDesignedRulesMadeIt)
{
    struct Case
    {
        const char* options;
        uint64_t seed;
        std::function<void(TGenSettings&)> set;
        const char* sha256;
    };
    const Case cases[] = {
        {"--count 65531", 20261215, [](TGenSettings&) {},
         "58ad1fb4ebb5f0d647149c76c24e450c5885a70d29dbc0b374fb5530c6d2b540"},
        {"--count 65531 --postal-pool 4 --street-pool 2 --centres 5 --plants 3 --companies 2 --age 1-110 "
         "--height 100-210 --weight 20-150 --male-share 3",
         7,
         [](TGenSettings& s) {
             s.PostalPoolSize = 4;
             s.StreetPoolSize = 2;
             s.CentreCount = 5;
             s.PlantCount = 3;
             s.CompanyCount = 2;
             s.AgeTo = 110;
             s.HeightFrom = 100;
             s.HeightTo = 210;
             s.WeightFrom = 20;
             s.WeightTo = 150;
             s.MaleShare = 3;
         },
         "45ce8c958843fec7de30036c9d291399ab8eb1094ceb77c38a0c4a7dcc965ca5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options << " --seed " << c.seed);
        m_generator.Settings = DefaultSettings();
        c.set(m_generator.Settings);
        m_generator.Settings.PersonCount = 65530;
        m_generator.Seed(c.seed);
        m_generator.ValidPersons = false;
        TempFolder out;
        CsvRowSink sink(out / "persons.csv");
        RunGeneration(m_generator, sink, ColumnTicks().set());
        const auto sum = RunCommand("sha256sum '" + (out / "persons.csv").string() + "'");
        ASSERT_EQ(sum.Status, 0);
        EXPECT_EQ(sum.Out.substr(0, 64), c.sha256);
    }
}

TEST_F(ValidPersonsTest, EveryPersonOfAHundredThousandPassesTheChecks)
{
    TRefLists& lists = m_generator.Lists;
    lists.Titles[++lists.TitleCount].Assign("Ph.D.");
    lists.Titles[++lists.TitleCount].Assign("Kpt.");
    m_generator.Settings.PersonCount = 99999;
    m_generator.Settings.AgeTo = 110;
    m_generator.Settings.PostalPoolSize = 4;
    m_generator.Seed(20261215);
    m_generator.ValidPersons = true;
    const auto rows = RunRows();
    ASSERT_EQ(rows.size(), 100000u);

    const std::map<std::string, std::vector<std::string>> areaCodes = {
        {"110 00", {"2"}}, {"602 00", {"51", "53", "54"}}, {"702 00", {"55", "59"}}, {"370 01", {"38"}}};
    const auto mobile = MobileBeginnings();
    std::set<std::string> birthNumbers;
    std::set<int64_t> numbers;
    std::map<std::string, int> titles;
    int nineDigits = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 22u);
        SCOPED_TRACE(testing::Message() << "person " << row[0]);
        const std::string& date = row[BirthDateColumn];
        const std::string digits = CheckBirthNumber(row[BirthNumberColumn], date, row[SexColumn]);
        ASSERT_TRUE(AllDigits(digits)) << digits;
        nineDigits += digits.size() == 9 ? 1 : 0;
        ASSERT_TRUE(birthNumbers.insert(digits).second) << "second " << digits;

        const int32_t age = std::stoi(row[AgeColumn]);
        ASSERT_EQ(age, AgeOnToday(date)) << date;
        ASSERT_GE(age, 1);
        ASSERT_LE(age, 110);

        if (!row[TitleColumn].empty()) {
            const auto check = TitleChecks.find(row[TitleColumn]);
            ASSERT_NE(check, TitleChecks.end()) << row[TitleColumn];
            const int32_t birthYear = Number(date.substr(6, 4));
            ASSERT_GE(age, check->second.MinimumAge) << row[TitleColumn];
            ASSERT_LE(std::max(birthYear + check->second.MinimumAge, check->second.FirstYear), check->second.LastYear)
                << row[TitleColumn] << " born " << birthYear;
            ++titles[row[TitleColumn]];
        }

        const int32_t height = std::stoi(row[HeightColumn]);
        const int32_t weight = std::stoi(row[WeightColumn]);
        ASSERT_TRUE(height >= 80 && height <= 210) << height;
        ASSERT_TRUE(weight >= 20 && weight <= 150) << weight;
        if (age <= 5) {
            ASSERT_LT(weight, 40) << "a child of " << age;
        }

        ASSERT_TRUE(IsPhoneNumber(row[MobileColumn], mobile)) << row[MobileColumn];
        const auto& codes = areaCodes.at(row[PostalColumn]);
        ASSERT_TRUE(IsPhoneNumber(row[PhoneColumn], codes)) << row[PhoneColumn] << " in " << row[PostalColumn];
        ASSERT_TRUE(IsPhoneNumber(row[FaxColumn], codes)) << row[FaxColumn] << " in " << row[PostalColumn];

        // Addresses of different numbers differ: each number once, the same in the e-mail and the web address.
        const int64_t number = AddressNumber(row[MailColumn], "", '.', "@example.com");
        ASSERT_GT(number, 0) << row[MailColumn];
        ASSERT_LE(number, 100000) << row[MailColumn];
        ASSERT_EQ(AddressNumber(row[WebColumn], "www.", '-', ".cz"), number) << row[WebColumn];
        ASSERT_TRUE(numbers.insert(number).second) << row[MailColumn];
    }
    // The run reached every rule: nine-digit numbers, every title the ages allow.
    EXPECT_GT(nineDigits, 20000);
    for (const char* title : {"Ing.", "Bc.", "prof.", "RSDr.", "Ph.D.", "Kpt."})
        EXPECT_GT(titles[title], 100) << title;
}

// A valid person is its personal number's whatever thread or part makes it: every row comes out as one thread writes
// it, whichever columns are written.
TEST_F(ValidPersonsTest, RowsMadeOnThreadsAndInPartsAreThoseOfOneThreadWhateverTheColumns)
{
    // Megabytes of rows: only the first line that differs is shown.
    const auto expectSame = [](const std::string& got, const std::string& expected) {
        if (got == expected)
            return;
        const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
        const auto line = std::count(got.begin(), g, '\n') + 1;
        const auto lineOf = [](const std::string& text, std::string::const_iterator at) {
            const auto begin = text.rfind('\n', static_cast<std::size_t>(at - text.begin()));
            const auto from = begin == std::string::npos ? 0 : begin + 1;
            return text.substr(from, text.find('\n', from) - from);
        };
        ADD_FAILURE() << "line " << line << " is\n  " << lineOf(got, g) << "\ninstead of\n  " << lineOf(expected, e);
    };
    // Two blocks; one age, so that many persons share a birth day and a name.
    m_generator.Settings.PersonCount = 70000;
    m_generator.Settings.AgeFrom = 1;
    m_generator.Settings.AgeTo = 1;
    m_generator.ValidPersons = true;
    const auto run = [this](const ColumnTicks& ticks, int32_t jobs, RunShard shard = {}) {
        return RunCsv(ticks, 9, jobs, shard);
    };
    const auto ticked = [](std::initializer_list<std::size_t> columns) {
        ColumnTicks ticks;
        for (const std::size_t column : columns)
            ticks.set(column);
        return ticks;
    };
    const ColumnTicks cases[] = {
        ColumnTicks().set(),
        ticked({MailColumn}),
        ticked({WebColumn}),
        ticked({BirthNumberColumn, AgeColumn, TitleColumn}),
    };
    for (const ColumnTicks& ticks : cases) {
        SCOPED_TRACE(ticks.to_string());
        const std::string one = run(ticks, 1);
        const TPerson last = m_generator.Person;
        expectSame(run(ticks, 3), one);
        EXPECT_EQ(m_generator.Person.BirthNumber, last.BirthNumber);
        EXPECT_EQ(m_generator.Person.EmailAddress, last.EmailAddress);
        EXPECT_EQ(m_generator.Person.WebAddress, last.WebAddress);
    }
    // Parts, on one thread and on two, each making only its own block's persons.
    const std::string whole = run(ColumnTicks().set(), 1);
    for (const int32_t jobs : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "parts on " << jobs << " threads");
        std::string joined;
        for (int32_t index = 1; index <= 3; ++index) {
            const std::string part = run(ColumnTicks().set(), jobs, {index, 3});
            joined += index == 1 ? part : part.substr(part.find("\r\n") + 2);
        }
        expectSame(joined, whole);
    }
}

// Midnight passes during the run: every person still counts to the day the run began, as its identities do, on
// one thread and on threads alike.
TEST_F(ValidPersonsTest, ARunPastMidnightCountsEveryAgeToTheDayItBegan)
{
    // Two blocks of persons aged 1, of whom about one in 365 has a birthday on the day after.
    m_generator.Settings.PersonCount = 70000;
    m_generator.Settings.AgeFrom = 1;
    m_generator.Settings.AgeTo = 1;
    m_generator.ValidPersons = true;
    ColumnTicks ticks;
    ticks.set(BirthNumberColumn).set(BirthDateColumn).set(AgeColumn);
    const auto run = [&](int32_t jobs) {
        std::atomic<int> asked = 0;
        Work.SetTodaySource([&asked] { return asked++ == 0 ? Today : CalendarDate{16, 12, 2026}; });
        return RunCsv(ticks, 4, jobs);
    };
    const std::string one = run(1);
    EXPECT_TRUE(run(3) == one) << "rows made on threads differ from those of one";
    auto lines = Split(one, "\r\n");
    lines.erase(lines.begin());
    ASSERT_EQ(lines.size(), 70001u);
    for (const auto& line : lines) {
        const auto row = Split(line, ",");
        ASSERT_EQ(row.size(), 3u) << line;
        ASSERT_EQ(std::stoi(row[2]), AgeOnToday(row[1])) << line;
    }
}

TEST_F(ValidPersonsTest, HeightAndWeightFollowAgeAndSex)
{
    m_generator.Settings.PersonCount = 19999;
    m_generator.Settings.AgeTo = 90;
    m_generator.Seed(3);
    m_generator.ValidPersons = true;
    std::map<std::pair<bool, std::string>, std::pair<double, int>> weights; // (adult, sex) → sum, count
    std::map<std::pair<bool, std::string>, std::pair<double, int>> heights;
    for (const auto& row : RunRows()) {
        const bool adult = std::stoi(row[AgeColumn]) >= 18;
        auto& w = weights[{adult, row[SexColumn]}];
        w.first += std::stoi(row[WeightColumn]);
        ++w.second;
        auto& h = heights[{adult, row[SexColumn]}];
        h.first += std::stoi(row[HeightColumn]);
        ++h.second;
    }
    auto mean = [](const std::pair<double, int>& sum) { return sum.first / sum.second; };
    EXPECT_NEAR(mean(heights[{true, "M"}]), 178, 3);
    EXPECT_NEAR(mean(heights[{true, "Z"}]), 165, 3);
    EXPECT_NEAR(mean(weights[{true, "M"}]), 86, 5);
    EXPECT_NEAR(mean(weights[{true, "Z"}]), 69, 5);
    EXPECT_LT(mean(weights[{false, "M"}]), 50);
    EXPECT_LT(mean(heights[{false, "Z"}]), 150);
}

TEST_F(ValidPersonsTest, ARunLargerThanItsBirthNumbersIsRefusedBeforeAnythingIsWritten)
{
    // Aged 80 on 15.12.2026: born 16.12.1945 … 15.12.1946, 365 days of a thousand nine-digit numbers per sex. A run
    // the numbers hold is made whole to its last person, however few numbers are left.
    struct Case
    {
        int32_t maleShare;
        int32_t persons;
        const char* message; // empty: the run is made
    };
    const Case cases[] = {
        {0, 365001,
         "The run makes 365001 persons, all women, but only 365000 distinct birth numbers exist for women aged 80 "
         "to 80: make fewer persons or widen the age range"},
        {5, 730001,
         "The run makes 730001 persons, 365001 men and 365000 women, but only 365000 distinct birth numbers exist "
         "for men aged 80 to 80: make fewer persons or widen the age range"},
        {5, 730000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "male share " << c.maleShare << ", " << c.persons << " persons");
        m_generator.Settings.AgeFrom = 80;
        m_generator.Settings.AgeTo = 80;
        m_generator.Settings.MaleShare = c.maleShare;
        m_generator.Settings.PersonCount = c.persons - 1;
        m_generator.ValidPersons = true;
        RecordingSink sink;
        if (*c.message == '\0') {
            ColumnTicks number;
            number.set(BirthNumberColumn);
            EXPECT_NO_THROW(RunGeneration(m_generator, sink, number));
            EXPECT_EQ(m_generator.Person.PersonalNumber, c.persons);
            continue;
        }
        try {
            RunGeneration(m_generator, sink, ColumnTicks().set());
            ADD_FAILURE() << "the run was not refused";
        } catch (const BirthNumberRoomError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(sink.Calls.empty());
    }
    // The designed rules know no such limit.
    m_generator.Settings.PersonCount = 365000;
    m_generator.Settings.MaleShare = 0;
    m_generator.ValidPersons = false;
    RecordingSink sink;
    EXPECT_NO_THROW(RunGeneration(m_generator, sink, ColumnTicks()));
    EXPECT_EQ(m_generator.Person.PersonalNumber, 365001);
}

// The birth numbers, birth dates and ages of a run, kept compact as the run writes them: a run of hundreds of
// thousands of persons, checked without holding its text.
class BirthSink final : public RowSink
{
public:
    std::unordered_set<std::string> Numbers;
    std::map<std::string, int> PerDay;
    std::vector<std::string> Faults;

    void OpenSheet() override {}
    void SetCellFormat(int32_t, int32_t, std::string_view) override {}
    void ShowSheet() override {}
    void PutCell(int32_t row, int32_t column, const CellValue& value) override
    {
        if (row == 1)
            return;
        if (column == 1)
            m_number = std::get<std::string_view>(value);
        else if (column == 2)
            m_date = std::get<std::string_view>(value);
        else if (column == 3)
            Check(row, std::get<int32_t>(value));
    }

private:
    void Check(int32_t row, int32_t age)
    {
        const bool nine = m_number.size() == 9;
        if (!nine || !AllDigits(m_number) || m_number.substr(0, 2) != m_date.substr(8, 2) ||
            m_number.substr(2, 2) != m_date.substr(3, 2) || m_number.substr(4, 2) != m_date.substr(0, 2))
            Faults.push_back("row " + std::to_string(row) + ": " + m_number + " for " + m_date);
        if (age != 80 || AgeOnToday(m_date) != 80)
            Faults.push_back("row " + std::to_string(row) + ": aged " + std::to_string(age) + ", born " + m_date);
        if (!Numbers.insert(m_number).second)
            Faults.push_back("row " + std::to_string(row) + ": " + m_number + " again");
        ++PerDay[m_date];
    }

    std::string m_number;
    std::string m_date;
};

// One age and one sex filled to its last birth number: every number once, every person still 80.
TEST_F(ValidPersonsTest, ATinyAgeRangeFilledToItsLastBirthNumberGivesEachOnce)
{
    m_generator.Settings.AgeFrom = 80;
    m_generator.Settings.AgeTo = 80;
    m_generator.Settings.MaleShare = 10;
    m_generator.Settings.PersonCount = 365000 - 1;
    m_generator.Seed(80);
    m_generator.ValidPersons = true;
    ColumnTicks ticks;
    ticks.set(BirthNumberColumn).set(BirthDateColumn).set(AgeColumn);
    BirthSink sink;
    RunGeneration(m_generator, sink, ticks);
    EXPECT_EQ(sink.Faults, std::vector<std::string>{});
    EXPECT_EQ(sink.Numbers.size(), 365000u);
    EXPECT_EQ(sink.PerDay.size(), 365u);
    for (const auto& [day, count] : sink.PerDay)
        EXPECT_EQ(count, 1000) << day;
}

// The birth numbers and e-mail addresses a run writes, a bit each: ten million persons checked without holding
// their text.
class UniquenessSink final : public RowSink
{
public:
    explicit UniquenessSink(int64_t persons) : m_numbers(2'000'000'000), m_addresses(static_cast<std::size_t>(persons) + 1)
    {
    }
    std::vector<std::string> Faults;
    int64_t Rows = 0;

    void OpenSheet() override {}
    void SetCellFormat(int32_t, int32_t, std::string_view) override {}
    void ShowSheet() override {}
    void PutCell(int32_t row, int32_t column, const CellValue& value) override
    {
        if (row == 1 || Faults.size() > 10)
            return;
        const auto text = std::get<std::string_view>(value);
        if (column == 1) {
            ++Rows;
            // The first nine digits tell a ten-digit number, whose last is their check; nine-digit numbers apart.
            if ((text.size() != 9 && text.size() != 10) || !AllDigits(text)) {
                Faults.push_back("row " + std::to_string(row) + ": " + std::string(text));
                return;
            }
            const std::size_t bit = (text.size() == 9 ? 1'000'000'000u : 0u) + std::stoul(std::string(text.substr(0, 9)));
            if (m_numbers[bit])
                Faults.push_back("row " + std::to_string(row) + ": " + std::string(text) + " again");
            m_numbers[bit] = true;
        } else {
            // Names hold letters only, so addresses of different numbers differ.
            const int64_t number = AddressNumber(text, "", '.', "@example.com");
            if (number <= 0 || number >= static_cast<int64_t>(m_addresses.size()) ||
                m_addresses[static_cast<std::size_t>(number)])
                Faults.push_back("row " + std::to_string(row) + ": " + std::string(text));
            else
                m_addresses[static_cast<std::size_t>(number)] = true;
        }
    }

private:
    std::vector<bool> m_numbers;
    std::vector<bool> m_addresses;
};

TEST_F(ValidPersonsTest, TenMillionPersonsShareNoBirthNumberAndNoEmailAddress)
{
    constexpr int64_t Persons = 10'000'000;
    m_generator.Settings.PersonCount = Persons - 1;
    m_generator.Settings.AgeFrom = 1;
    m_generator.Settings.AgeTo = 110;
    m_generator.Seed(10);
    m_generator.ValidPersons = true;
    ColumnTicks ticks;
    ticks.set(BirthNumberColumn).set(MailColumn);
    UniquenessSink sink(Persons);
    RunOptions options;
    options.Jobs = 2;
    RunGeneration(m_generator, sink, ticks, {}, options);
    EXPECT_EQ(sink.Faults, std::vector<std::string>{});
    EXPECT_EQ(sink.Rows, Persons);
}

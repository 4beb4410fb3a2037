/*
 * Checks how a generator builds one person from a fixed sequence of random draws, from age and
 * birth date through names, address and body measures to the contact details. The fixture fills
 * small lists and pools and fixes today's date; a test then adjusts the settings, installs a
 * scripted or seeded source, calls GeneratePerson and reads the result from generator.Person. A
 * scripted source also records the bound of each draw, which tells what table or setting the draw
 * used. Settings, pools and source have to be in place before the call, and they carry over to
 * later calls in the same test.
 */
#include "generator/Generator.h"
#include "support/ScriptedRandom.h"
#include "work/Encoding.h"
#include "work/Work.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Fills a table from entry 1 upwards, converting each text to code page 1250, and leaves count at
// the index of the last entry. Entry 0 is not written, because count is raised before it is used
// as the index. The table must already be large enough: at() throws instead of growing it.
template <std::size_t N>
void FillTable(std::vector<BoundedText<N>>& table, int32_t& count, std::initializer_list<std::string_view> utf8)
{
    count = 0;
    for (auto text : utf8)
        table.at(++count).Assign(cp1250::FromUtf8(text));
}

// Small tables whose counts differ, so that a draw from the wrong table shows in its bound.
void FillLists(TRefLists& lists)
{
    FillTable(lists.MaleFirstNames, lists.MaleFirstNameCount, {"Jan", "Petr", "Tomáš"});
    FillTable(lists.MaleSurnames, lists.MaleSurnameCount, {"Novák", "Dvořák"});
    FillTable(lists.FemaleFirstNames, lists.FemaleFirstNameCount, {"Jitka", "Eva"});
    FillTable(lists.FemaleSurnames, lists.FemaleSurnameCount, {"Nováková", "Dvořáková", "Šťastná"});
    FillTable(lists.Municipalities, lists.PostalCount, {"Praha 1", "Brno", "České Budějovice"});
    // Codes and municipalities are parallel tables joined by index and share PostalCount, so entry
    // 3 is 37001 České Budějovice. Changing the order of one means changing the other.
    lists.PostalCodes.at(1) = 11000;
    lists.PostalCodes.at(2) = 60200;
    lists.PostalCodes.at(3) = 37001;
    FillTable(lists.Streets, lists.StreetCount, {"Husova", "Národní", "Masarykova"});
    FillTable(lists.Titles, lists.TitleCount, {"Ing.", "Mgr."});
}

// Every field by name, texts in UTF-8, so that a mismatch reads as the field that differs.
std::vector<std::string> Fields(const TPerson& p)
{
    // The person's texts are in code page 1250, so the value is converted before it is compared
    // with the UTF-8 literals of the tests.
    auto text = [](std::string_view name, std::string_view value) {
        return std::string(name) + "=" + cp1250::ToUtf8(value);
    };
    auto number = [](std::string_view name, int32_t value) { return std::string(name) + "=" + std::to_string(value); };
    return {
        number("PersonalNumber", p.PersonalNumber),
        text("BirthNumber", p.BirthNumber),
        text("FirstName", p.FirstName),
        text("Surname", p.Surname),
        text("Sex", p.Sex ? std::string_view(&p.Sex, 1) : std::string_view()),
        text("BirthDate", p.BirthDate),
        text("Street", p.Street),
        number("HouseNumber", p.HouseNumber),
        number("PostalCode", p.PostalCode),
        text("Municipality", p.Municipality),
        number("CentreNumber", p.CentreNumber),
        number("PlantNumber", p.PlantNumber),
        number("CompanyNumber", p.CompanyNumber),
        number("Age", p.Age),
        text("Title", p.Title),
        number("Height", p.Height),
        number("Weight", p.Weight),
        text("MobileNumber", p.MobileNumber),
        text("PhoneNumber", p.PhoneNumber),
        text("FaxNumber", p.FaxNumber),
        text("EmailAddress", p.EmailAddress),
        text("WebAddress", p.WebAddress),
    };
}

// Gives each test its own generator with small lists, default settings, short pools and today
// fixed at 15 June 2024. With that date a birth year is 2024 minus the age, which is where the
// expected dates in the tests come from.
class GeneratePersonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Work.SetTodaySource([] { return CalendarDate{15, 6, 2024}; });
        FillLists(generator.Lists);
        generator.Settings = DefaultSettings();
        // A pool entry holds an index into the full table, not a value. The indexes are
        // deliberately not in table order: pool entry 1 leads to postal entry 3, so code that
        // skipped the pool would give Praha 1 instead of České Budějovice.
        generator.PostalPool.at(1) = 3;
        generator.PostalPool.at(2) = 1;
        generator.PostalPool.at(3) = 2;
        generator.StreetPool.at(1) = 2;
        generator.StreetPool.at(2) = 3;
    }
    // Work outlives the test, so the date source is taken out again; otherwise the fixed date, or
    // a lambda that refers to a test's local case, would reach later tests.
    void TearDown() override { Work.SetTodaySource({}); }

    // Puts a scripted source in place; once the values are used up it answers 0, or throws without fallback.
    ScriptedRandom& Script(std::vector<int32_t> values, bool zeroAfter = true)
    {
        ScriptedRandom::Fallback fallback;
        // The fallback ignores the bound, so it also answers draws whose bound is 0. Without a
        // fallback, a draw too many ends the test with an exception.
        if (zeroAfter)
            fallback = [](int32_t) { return 0; };
        auto source = std::make_unique<ScriptedRandom>(std::move(values), fallback);
        // The reference is taken before the pointer is moved away. The generator owns the source
        // from then on, so use the returned reference only until the next source is installed.
        auto& script = *source;
        generator.SetRandomSource(std::move(source));
        return script;
    }

    Generator generator;
};

} // namespace

// Every draw of a person, its bound and what becomes of its value. The woman is 30 and draws a title; the man is
// 20 and makes no title draw at all.
TEST_F(GeneratePersonTest, DrawsEveryValueInItsFixedOrder)
{
    struct Case
    {
        std::string_view name;
        int32_t k;
        // One value for each draw, in the order the generator asks; the bounds below line up with
        // them position by position.
        std::vector<int32_t> values;
        std::vector<int32_t> bounds;
        std::vector<std::string> person;
    };
    // For the woman, draw 10 of 41 gives age 20 + 10 = 30, draws 2 and 4 give month 3 and day 5,
    // and 1234 gives the serial 1000 + 1234 = 2234. Her month is written as 3 + 50, hence 94 53 05
    // 2234. Heights start from 180, the middle of 160 … 200: the man's offset 9 with side 0 gives
    // 189, the woman's offset 4 with side 1 gives 180 − 1 − 4 = 175. Phone groups are not padded,
    // as in 601 7 45.
    const Case cases[] = {
        {"woman of 30 with a title",
         1,
         {10, 2, 4, 5, 1234, 0, 1, 0, 0, 41, 6, 3, 2, 1, 0, 4, 1, 55, 6, 0, 0, 7, 45, 0, 0, 5, 498, 998, 998},
         {41, 12, 31,  10, 8999, 2,   3,   3,   2,   1000, 7,   4,   3,   6,  100,
          20, 2,  100, 7,  2,    179, 999, 999, 499, 999,  999, 499, 999, 999},
         {"PersonalNumber=1",
          "BirthNumber=9453052234",
          "FirstName=Jitka",
          "Surname=Dvořáková",
          "Sex=Z",
          "BirthDate=05.03.1994",
          "Street=Národní",
          "HouseNumber=42",
          "PostalCode=37001",
          "Municipality=České Budějovice",
          "CentreNumber=6",
          "PlantNumber=3",
          "CompanyNumber=2",
          "Age=30",
          "Title=Mgr.",
          "Height=175",
          "Weight=96",
          "MobileNumber=601 7 45",
          "PhoneNumber=201 0 5",
          "FaxNumber=699 998 998",
          "EmailAddress=dvorakova.jitka@example.com",
          "WebAddress=www.dvorakova-jitka.cz"}},
        {"man of 20 born on a leap day",
         77,
         {0, 1, 28, 4, 0, 2, 1, 2, 1, 999, 0, 0, 0, 99, 9, 0, 18, 9, 1, 178, 998, 0, 498, 5, 0, 100, 10, 20},
         {41, 12, 29,  10, 8999, 3,   2,   3,   2,   1000, 7,   4,   3,   100,
          10, 2,  100, 10, 2,    179, 999, 999, 499, 999,  999, 499, 999, 999},
         {"PersonalNumber=77",
          "BirthNumber=0402291000",
          "FirstName=Tomáš",
          "Surname=Dvořák",
          "Sex=M",
          "BirthDate=29.02.2004",
          "Street=Masarykova",
          "HouseNumber=1000",
          "PostalCode=60200",
          "Municipality=Brno",
          "CentreNumber=0",
          "PlantNumber=0",
          "CompanyNumber=0",
          "Age=20",
          "Title=",
          "Height=189",
          "Weight=80",
          "MobileNumber=779 998 0",
          "PhoneNumber=699 5 0",
          "FaxNumber=301 10 20",
          "EmailAddress=dvorak.tomas@example.com",
          "WebAddress=www.dvorak-tomas.cz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        generator.Settings.AgeFrom = 20;
        generator.Settings.AgeTo = 60;
        generator.Settings.PostalPoolSize = 3;
        generator.Settings.StreetPoolSize = 2;
        generator.Settings.CentreCount = 7;
        generator.Settings.PlantCount = 4;
        generator.Settings.CompanyCount = 3;
        generator.Settings.HeightFrom = 160;
        generator.Settings.HeightTo = 200;
        generator.Settings.WeightFrom = 80;
        generator.Settings.WeightTo = 100;
        // No fallback here: a draw beyond the list throws, and Remaining below catches a draw that
        // was left out, so the two together pin the exact number of draws.
        auto& script = Script(c.values, false);
        generator.GeneratePerson(c.k);
        EXPECT_EQ(script.Bounds(), c.bounds);
        EXPECT_EQ(script.Remaining(), 0u);
        EXPECT_EQ(Fields(generator.Person), c.person);
    }
}

// A zero count or pool size still costs its draw, so the draws of later fields do not move.
TEST_F(GeneratePersonTest, EmptyTablesStillDrawAndGiveEmptyValues)
{
    // Fresh lists have all counts at zero, so the name, postal, street and title draws must show a
    // bound of 0 below.
    generator.Lists = TRefLists();
    generator.Settings.PostalPoolSize = 0;
    generator.Settings.StreetPoolSize = 0;
    generator.Settings.AgeFrom = 40;
    generator.Settings.AgeTo = 40;
    // A pool entry left from tables loaded before must not reach the now empty tables.
    generator.PostalPool.at(1) = 2;
    generator.StreetPool.at(1) = 2;
    for (char sex : {'M', 'Z'}) {
        SCOPED_TRACE(testing::Message() << "sex " << sex);
        // Only the fourth draw, the sex, matters here; the fallback answers all the later ones
        // with 0.
        auto& script = Script({0, 0, 0, sex == 'M' ? 0 : 9});
        generator.GeneratePerson(1);
        const auto& p = generator.Person;
        EXPECT_EQ(p.Sex, sex);
        EXPECT_EQ(p.FirstName, "");
        EXPECT_EQ(p.Surname, "");
        EXPECT_EQ(p.PostalCode, 0);
        EXPECT_EQ(p.Municipality, "");
        EXPECT_EQ(p.Street, "");
        EXPECT_EQ(p.Title, "");
        EXPECT_EQ(p.Age, 40);
        // With both names empty only the fixed parts of the addresses remain.
        EXPECT_EQ(p.EmailAddress, ".@example.com");
        EXPECT_EQ(p.WebAddress, "www.-.cz");
        EXPECT_EQ(script.Bounds(),
                  (std::vector<int32_t>{1,  12, 31,  10, 8999, 0,   0,   0,   0,   1000, 0,   0,   0,   0,  100,
                                        50, 2,  100, 10, 2,    179, 999, 999, 499, 999,  999, 499, 999, 999}));
    }
}

// A pool size above the capacity can yield a pick beyond the pool's end. Such a pick must leave
// the address fields empty rather than read past the pool.
TEST_F(GeneratePersonTest, PoolPickOutsideThePoolReachesNoTable)
{
    generator.Settings.PostalPoolSize = Generator::PoolCapacity + 5;
    generator.Settings.StreetPoolSize = Generator::PoolCapacity + 5;
    // Draws 8 and 9 are the postal and the street pick. Draw 0 means pool entry 1, so these values
    // ask for entries PoolCapacity + 3 and PoolCapacity + 5.
    Script({0, 0, 0, 0, 0, 0, 0, Generator::PoolCapacity + 2, Generator::PoolCapacity + 4});
    generator.GeneratePerson(1);
    EXPECT_EQ(generator.Person.PostalCode, 0);
    EXPECT_EQ(generator.Person.Municipality, "");
    EXPECT_EQ(generator.Person.Street, "");
}

// A negative count must end in an exception and not quietly become some number. The seeded source
// is used because the script's fallback would answer 0 whatever the bound.
TEST_F(GeneratePersonTest, NegativeCountIsRefusedNotDrawn)
{
    generator.Settings.CentreCount = -1;
    generator.Seed(1);
    EXPECT_THROW(generator.GeneratePerson(1), std::invalid_argument);
}

// Draw 1 picks the age; 0 gives the youngest and the last value of its bound the oldest.
TEST_F(GeneratePersonTest, AgeRangeSetsTheFirstBoundAndTheAges)
{
    struct Case
    {
        int32_t ageFrom;
        int32_t ageTo;
        // The bound is AgeTo − AgeFrom + 1. For 1 … 70 that is 70; for 40 … 20 it would be −19, so
        // the ends are swapped and it becomes 20 + 1 = 21.
        int32_t bound;
        int32_t youngest;
        int32_t oldest;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 1},    // AgeTo = AgeFrom − 1: random(0), everyone AgeFrom
        {1, 70, 70, 1, 70}, // the defaults
        {30, 30, 1, 30, 30}, {26, 26, 1, 26, 26}, {40, 20, 21, 20, 40}, // wider inversion: the pair is swapped
        {5, 3, 3, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ages " << c.ageFrom << " … " << c.ageTo);
        generator.Settings.AgeFrom = c.ageFrom;
        generator.Settings.AgeTo = c.ageTo;
        // A bound of 0 has no last value, so both passes then draw 0 and expect the same age.
        const int32_t last = c.bound == 0 ? 0 : c.bound - 1;
        for (auto [draw, age] : {std::pair{0, c.youngest}, std::pair{last, c.oldest}}) {
            auto& script = Script({draw});
            generator.GeneratePerson(1);
            EXPECT_EQ(script.Bounds().front(), c.bound);
            EXPECT_EQ(generator.Person.Age, age);
            EXPECT_EQ(Work.YearOf(generator.Person.BirthDate), 2024 - age);
        }
    }
}

// Only years count: born on the last day of the year, a person is already that year's age in January.
TEST_F(GeneratePersonTest, AgeCountsYearsOnly)
{
    // On 1 January the birthday of 31 December is still almost a year away; counting by full dates
    // would give 29 instead of 30.
    Work.SetTodaySource([] { return CalendarDate{1, 1, 2024}; });
    generator.Settings.AgeFrom = 30;
    generator.Settings.AgeTo = 30;
    // Draw 11 is December and draw 30 is the 31st, since months and days are drawn from 0.
    Script({0, 11, 30});
    generator.GeneratePerson(1);
    EXPECT_EQ(generator.Person.BirthDate, "31.12.1994");
    EXPECT_EQ(generator.Person.Age, 30);
}

// The birth number keeps the birth year's last two digits when "today" lies in the next century.
TEST_F(GeneratePersonTest, BirthNumberYearHasTwoDigitsInEveryCentury)
{
    struct Case
    {
        int32_t todayYear;
        int32_t age;
        int32_t sexDraw; // 0 a man, 9 a woman
        std::string_view birthDate;
        std::string_view birthNumber;
    };
    // The pairs stand on either side of a century's turn: at today 2101, age 2 gives 2099 and the
    // digits 99, while age 1 gives 2100 and 00. The women's month reads 51, the men's 01.
    const Case cases[] = {
        {2024, 25, 9, "01.01.1999", "9951011000"}, {2024, 24, 9, "01.01.2000", "0051011000"},
        {2101, 2, 9, "01.01.2099", "9951011000"},  {2101, 1, 9, "01.01.2100", "0051011000"},
        {2150, 50, 0, "01.01.2100", "0001011000"}, {2150, 30, 9, "01.01.2120", "2051011000"},
        {2150, 1, 0, "01.01.2149", "4901011000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "today in " << c.todayYear << ", age " << c.age);
        // The source refers to the current case, so each pass installs its own before it generates
        // anyone.
        Work.SetTodaySource([&c] { return CalendarDate{15, 6, c.todayYear}; });
        generator.Settings.AgeFrom = c.age;
        generator.Settings.AgeTo = c.age;
        Script({0, 0, 0, c.sexDraw, 0});
        generator.GeneratePerson(1);
        EXPECT_EQ(generator.Person.BirthDate, c.birthDate);
        EXPECT_EQ(generator.Person.BirthNumber, c.birthNumber);
        EXPECT_EQ(generator.Person.Age, c.age);
    }
}

// The window keeps one generator for its whole life: a run after New Year must count from the new year.
TEST_F(GeneratePersonTest, ALivingGeneratorFollowsTodayAcrossNewYear)
{
    struct Case
    {
        CalendarDate today;
        std::string_view birthDate;
    };
    // The birth year is today's year minus 30, so it moves from 1994 to 1995 between 31 December
    // 2024 and 1 January 2025 and then stays put until the next New Year. A year remembered from
    // the first call would fail the second case.
    const Case cases[] = {
        {{31, 12, 2024}, "31.12.1994"},
        {{1, 1, 2025}, "31.12.1995"},
        {{31, 12, 2025}, "31.12.1995"},
        {{1, 1, 2026}, "31.12.1996"},
    };
    generator.Settings.AgeFrom = 30;
    generator.Settings.AgeTo = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "today " << c.today.Day << "." << c.today.Month << "." << c.today.Year);
        Work.SetTodaySource([&c] { return c.today; });
        Script({0, 11, 30});
        generator.GeneratePerson(1);
        EXPECT_EQ(generator.Person.BirthDate, c.birthDate);
        EXPECT_EQ(generator.Person.Age, 30);
    }
}

// A title needs an age above 26. The draw has three times as many values as there are titles, and
// those past the last title mean none: with two titles, 0 and 1 pick one and 2 … 5 leave the field
// empty.
TEST_F(GeneratePersonTest, TitleIsDrawnOnlyAfterTwentySix)
{
    struct Case
    {
        int32_t age;
        int32_t titleDraw; // -1: no title draw is made
        std::string_view title;
    };
    const Case cases[] = {
        {26, -1, ""}, {27, 0, "Ing."}, {27, 1, "Mgr."}, {27, 2, ""}, {27, 5, ""}, {110, 1, "Mgr."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "age " << c.age << ", title draw " << c.titleDraw);
        generator.Settings.AgeFrom = c.age;
        generator.Settings.AgeTo = c.age;
        // Thirteen zeros cover the draws from the age to the company number, so a value added next
        // lands on the title draw. At 26 nothing is added and the fallback serves the draws that
        // follow.
        auto& script = Script({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        if (c.titleDraw >= 0)
            script.Add({c.titleDraw});
        generator.GeneratePerson(1);
        EXPECT_EQ(generator.Person.Title, c.title);
        // With the defaults the title draw, when made, is the 14th and the only one with bound 3 × TitleCount.
        EXPECT_EQ(script.Bounds().size(), c.titleDraw >= 0 ? 29u : 28u);
        if (c.titleDraw >= 0) {
            EXPECT_EQ(script.Bounds().at(13), 6);
        }
    }
}

// The day's bound follows the month, and February the leap-year rule of the birth year.
TEST_F(GeneratePersonTest, DayBoundFollowsMonthAndLeapYear)
{
    struct Case
    {
        int32_t birthYear;
        int32_t month;
        int32_t days;
    };
    // 1900 and 2100 divide by 100 but not by 400, so their February has 28 days; 1600 and 2000
    // divide by 400 and have 29.
    const Case cases[] = {
        {2000, 2, 29}, {2004, 2, 29}, {1900, 2, 28},  {2003, 2, 28},  {2100, 2, 28},  {1600, 2, 29},
        {2003, 1, 31}, {2003, 3, 31}, {2003, 4, 30},  {2003, 5, 31},  {2003, 6, 30},  {2003, 7, 31},
        {2003, 8, 31}, {2003, 9, 30}, {2003, 10, 31}, {2003, 11, 30}, {2003, 12, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.birthYear);
        // The age is worked back from the wanted birth year. For 2100 it is −76, which
        // GeneratePerson takes as it comes.
        generator.Settings.AgeFrom = 2024 - c.birthYear;
        generator.Settings.AgeTo = 2024 - c.birthYear;
        // The day draw is the highest its bound allows, so the birth date must come out as the
        // last day of the month.
        auto& script = Script({0, c.month - 1, c.days - 1});
        generator.GeneratePerson(1);
        EXPECT_EQ(script.Bounds().at(2), c.days);
        EXPECT_EQ(generator.Person.BirthDate, Work.NumToText(c.days, 2, true) + "." + Work.NumToText(c.month, 2, true) +
                                                  "." + Work.NumToText(c.birthYear, 4, true));
    }
}

// Birth date, birth number and age come from reading the birth date text back. A year below 100 reads as a
// two-digit year and a negative one makes no date at all; settings far outside the window's limits reach them.
TEST_F(GeneratePersonTest, OddBirthYearsReadBackAsTheirText)
{
    struct Case
    {
        int32_t age; // AgeFrom = AgeTo, today in 2024
        int32_t monthDraw;
        int32_t dayBound;
        std::string_view birthDate;
        std::string_view birthNumber;
        int32_t readAge;
    };
    // In the first case 2024 − 1937 = 87 is written as 0087 and read back as 1987, so the age
    // becomes 37. In the last, 2024 − 2030 = −6 gives a text that is no date: day, month and year
    // read as 0, the woman's month becomes 50 and the age 2024 − 0.
    const Case cases[] = {
        {1937, 2, 31, "01.03.0087", "8753011000", 37},   // year 87 reads as 1987
        {-76, 0, 31, "01.01.2100", "0051011000", -76},   // a birth number's year has two digits
        {2030, 1, 29, "01.02.00-6", "0050001000", 2024}, // "-" separates: no date, year 0, a leap year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birthDate);
        generator.Settings.AgeFrom = c.age;
        generator.Settings.AgeTo = c.age;
        auto& script = Script({0, c.monthDraw, 0, 9, 0});
        generator.GeneratePerson(1);
        EXPECT_EQ(script.Bounds().at(2), c.dayBound);
        EXPECT_EQ(generator.Person.BirthDate, c.birthDate);
        EXPECT_EQ(generator.Person.BirthNumber, c.birthNumber);
        EXPECT_EQ(generator.Person.Age, c.readAge);
    }
}

// Calls MakeBirthNumber directly, so dates and sex letters can be tried without steering a whole
// person towards them. The number is the year's two digits, the month, the day and then 1000 plus
// the draw.
TEST_F(GeneratePersonTest, BirthNumberFromDateAndSex)
{
    struct Case
    {
        std::string_view date;
        char sex;
        int32_t serialDraw;
        std::string_view number;
    };
    // Draw 8998, the highest under the bound 8999, gives 1000 + 8998 = 9998, and draw 0 gives
    // 1000, so the serial has four digits without padding.
    const Case cases[] = {
        {"05.03.1987", 'Z', 0, "8753051000"},    // women's month + 50
        {"09.11.2003", 'M', 8998, "0311099998"}, // last four digits at most 9998
        {"31.12.1999", 'z', 4321, "9962315321"}, // the sex letter counts in upper case
        {"01.01.2000", 'M', 1, "0001011001"},    {"29.02.1916", 'Z', 5000, "1652296000"},
        {"01.01.2100", 'M', 0, "0001011000"},    {"31.12.2199", 'Z', 0, "9962311000"}, // the last two digits of
        {"05.03.1887", 'M', 0, "8703051000"},                                          // the year in any century
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " " << c.sex);
        // Without fallback a second draw would throw: the number costs exactly one, and the draws
        // after it in GeneratePerson depend on that.
        auto& script = Script({c.serialDraw}, false);
        EXPECT_EQ(generator.MakeBirthNumber(c.date, c.sex), c.number);
        EXPECT_EQ(script.Bounds(), std::vector<int32_t>{8999});
    }
}

// The sex draw runs from 0 to 9 and gives a man when it is below MaleShare: at share 5, draw 4 is
// a man and draw 5 a woman. Share 0 therefore leaves no draw for men and share 10 none for women.
TEST_F(GeneratePersonTest, MaleShareDecidesTheSex)
{
    struct Case
    {
        int32_t maleShare;
        int32_t sexDraw;
        char sex;
    };
    const Case cases[] = {
        {0, 0, 'Z'}, {0, 9, 'Z'}, {5, 4, 'M'}, {5, 5, 'Z'}, {10, 0, 'M'}, {10, 9, 'M'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "share " << c.maleShare << ", draw " << c.sexDraw);
        generator.Settings.MaleShare = c.maleShare;
        Script({0, 0, 0, c.sexDraw});
        generator.GeneratePerson(1);
        EXPECT_EQ(generator.Person.Sex, c.sex);
    }
}

// With the real source: share 0 makes only women with women's names and months 51 … 62, share 10 only men.
TEST_F(GeneratePersonTest, MaleShareZeroAndTenGiveOneSexOnly)
{
    const std::set<std::string> womenNames = {"Jitka", "Eva"};
    const std::set<std::string> menNames = {"Jan", "Petr", "Tomáš"};
    for (int32_t share : {0, 10}) {
        SCOPED_TRACE(testing::Message() << "share " << share);
        generator.Settings.MaleShare = share;
        generator.Seed(5);
        for (int32_t k = 1; k <= 300; ++k) {
            generator.GeneratePerson(k);
            const auto& p = generator.Person;
            ASSERT_EQ(p.Sex, share == 0 ? 'Z' : 'M');
            ASSERT_EQ((share == 0 ? womenNames : menNames).count(cp1250::ToUtf8(p.FirstName)), 1u);
            // Characters 3 and 4 of the birth number are the month, which carries the extra 50 for
            // women.
            const int month = std::stoi(p.BirthNumber.substr(2, 2));
            if (share == 0) {
                ASSERT_GE(month, 51);
                ASSERT_LE(month, 62);
            } else {
                ASSERT_GE(month, 1);
                ASSERT_LE(month, 12);
            }
        }
    }
}

// With a size of 1 the pick can only be pool entry 1, which leads to postal entry 3 and street
// entry 2. The further pool entries set by the fixture must stay out of reach.
TEST_F(GeneratePersonTest, PoolOfOneGivesEveryoneTheSameAddress)
{
    generator.Settings.PostalPoolSize = 1;
    generator.Settings.StreetPoolSize = 1;
    generator.Seed(3);
    for (int32_t k = 1; k <= 200; ++k) {
        generator.GeneratePerson(k);
        ASSERT_EQ(generator.Person.PersonalNumber, k);
        ASSERT_EQ(generator.Person.PostalCode, 37001);
        ASSERT_EQ(cp1250::ToUtf8(generator.Person.Municipality), "České Budějovice");
        ASSERT_EQ(cp1250::ToUtf8(generator.Person.Street), "Národní");
    }
}

// Code and municipality always come from the same postal entry, whichever pool entry is picked.
TEST_F(GeneratePersonTest, PostalCodeAndMunicipalityStayTogether)
{
    const std::set<std::pair<int32_t, std::string>> entries = {
        {11000, "Praha 1"}, {60200, "Brno"}, {37001, "České Budějovice"}};
    generator.Settings.PostalPoolSize = 3;
    generator.Seed(8);
    std::set<int32_t> seen;
    for (int32_t k = 1; k <= 200; ++k) {
        generator.GeneratePerson(k);
        ASSERT_EQ(entries.count({generator.Person.PostalCode, cp1250::ToUtf8(generator.Person.Municipality)}), 1u);
        seen.insert(generator.Person.PostalCode);
    }
    // All three entries must turn up; otherwise the pair check above could pass on a single
    // address repeated 200 times.
    EXPECT_EQ(seen.size(), 3u);
}

// With two titles the draw has six values, two of which give a title, so 2 / 6 of the persons
// should have one. Ages start at 27 so that everyone makes the draw.
TEST_F(GeneratePersonTest, AboutAThirdOfTheOlderGetATitle)
{
    generator.Settings.AgeFrom = 27;
    generator.Settings.AgeTo = 90;
    generator.Seed(12);
    int titled = 0;
    std::set<std::string> titles;
    constexpr int Count = 3000;
    for (int32_t k = 1; k <= Count; ++k) {
        generator.GeneratePerson(k);
        if (!generator.Person.Title.empty()) {
            ++titled;
            titles.insert(generator.Person.Title);
        }
    }
    // The tolerance of 0.03 is 90 persons out of 3000, so roughly 910 to 1090 with a title pass.
    EXPECT_NEAR(double(titled) / Count, 1.0 / 3.0, 0.03);
    EXPECT_EQ(titles, (std::set<std::string>{"Ing.", "Mgr."}));
}

// Every field of every person lies in its range, for many seeds and the settings at their defaults.
TEST_F(GeneratePersonTest, FieldsStayInTheirRanges)
{
    // These counts are 0 by default, which would leave nothing to vary. They are exclusive limits:
    // 100 centres are numbered 0 … 99.
    generator.Settings.CentreCount = 100;
    generator.Settings.PlantCount = 50;
    generator.Settings.CompanyCount = 10;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        generator.Seed(seed);
        for (int32_t k = 1; k <= 100; ++k) {
            generator.GeneratePerson(k);
            const auto& p = generator.Person;
            ASSERT_EQ(p.BirthNumber.size(), 10u);
            ASSERT_EQ(p.BirthNumber.find_first_not_of("0123456789"), std::string::npos);
            // The birth date is DD.MM.YYYY, so position 8 holds the year's last two digits and
            // position 0 the day. The month is not compared, as women's carry the extra 50.
            ASSERT_EQ(p.BirthNumber.substr(0, 2), p.BirthDate.substr(8, 2));
            ASSERT_EQ(p.BirthNumber.substr(4, 2), p.BirthDate.substr(0, 2));
            const int serial = std::stoi(p.BirthNumber.substr(6));
            ASSERT_GE(serial, 1000);
            ASSERT_LE(serial, 9998);
            ASSERT_GE(p.Age, 1);
            ASSERT_LE(p.Age, 70);
            ASSERT_GE(p.HouseNumber, 1);
            ASSERT_LE(p.HouseNumber, 1000);
            ASSERT_LT(p.CentreNumber, 100);
            ASSERT_LT(p.PlantNumber, 50);
            ASSERT_LT(p.CompanyNumber, 10);
            ASSERT_GE(p.Height, 80);
            ASSERT_LE(p.Height, 180);
            ASSERT_GE(p.Weight, 80);
            ASSERT_LE(p.Weight, 100);
            // The first group has three digits for any draw, 601 + 0 to 601 + 178, so it can be
            // cut out by position; the later groups vary in length.
            const int mobile = std::stoi(p.MobileNumber.substr(0, 3));
            ASSERT_GE(mobile, 601);
            ASSERT_LE(mobile, 779);
            for (const auto& phone : {p.PhoneNumber, p.FaxNumber}) {
                const int area = std::stoi(phone.substr(0, 3));
                ASSERT_GE(area, 201);
                ASSERT_LE(area, 699);
            }
        }
    }
}

// Two generators with equal lists, settings and pools must give equal persons for equal seeds,
// field by field. The pools are copied because a seed alone does not fix the addresses.
TEST_F(GeneratePersonTest, SameSeedGivesTheSamePersons)
{
    Generator other;
    FillLists(other.Lists);
    other.Settings = generator.Settings;
    other.PostalPool = generator.PostalPool;
    other.StreetPool = generator.StreetPool;
    generator.Settings.PostalPoolSize = other.Settings.PostalPoolSize = 3;
    for (uint64_t seed : {1u, 77u, 123456789u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        generator.Seed(seed);
        other.Seed(seed);
        std::vector<std::vector<std::string>> first;
        for (int32_t k = 1; k <= 50; ++k) {
            generator.GeneratePerson(k);
            // The two take turns, so a random state shared between generators would show as a
            // difference.
            other.GeneratePerson(k);
            ASSERT_EQ(Fields(generator.Person), Fields(other.Person));
            first.push_back(Fields(generator.Person));
        }
        // Only the seed changes here, which guards against a Seed that ignores its argument and
        // would pass the comparison above.
        other.Seed(seed + 1);
        bool differs = false;
        for (int32_t k = 1; k <= 50; ++k) {
            other.GeneratePerson(k);
            // One differing person is enough. Persons count from 1 and the stored vector from 0,
            // hence k − 1.
            differs = differs || Fields(other.Person) != first[k - 1];
        }
        EXPECT_TRUE(differs);
    }
}

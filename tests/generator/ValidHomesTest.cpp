#include "generator/Run.h"
#include "output/CsvRowSink.h"
#include "support/TempFolder.h"
#include "work/Work.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Small lists, code page 1250 with CR LF: a city of two postal pairs, a village, and a town that the facts do not
// know, as in lists of one's own.
const std::map<std::string, std::string> Lists = {
    {"jméno muži.csv", "Listmuz\r\n"},
    {"jméno ženy.csv", "Listzena\r\n"},
    {"příjmení muži.csv", "Nov\xE1k\r\n"},
    {"příjmení ženy.csv", "Nov\xE1kov\xE1\r\n"},
    {"psc.csv", "110 00;Praha 1\r\n120 00;Praha 2\r\n252 41;Stehlovice\r\n370 01;Jinde\r\n"},
    {"ulice.csv", "Poolova\r\n"},
    {"titul.csv", "Ing.\r\n"},
    {"adresy.csv", "P;110 00;Praha 1;900\r\n"
                   "P;120 00;Praha 2;800\r\n"
                   "U;Vinohradsk\xE1;3\r\n"
                   "U;Husova;1\r\n"
                   "P;252 41;Stehlovice;40\r\n"
                   "C;Stehlovice;1\r\n"
                   "C;Hrachov;1\r\n"},
    {"jména podle roku.csv", "1950;M;Alois;3\r\n"
                             "1950;Z;Marie;1\r\n"
                             "2000;M;Petr;2\r\n"
                             "2000;Z;Eva;5\r\n"
                             "2000;Z;Tereza;5\r\n"
                             "2016;M;Jan;9\r\n"
                             "2016;Z;Tereza;9\r\n"},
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

class ValidHomesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Work.SetTodaySource([] { return Today; });
        for (const auto& [name, bytes] : Lists)
            WriteBytes(m_lists / name, bytes);
        m_generator.Lists.LoadRefLists(m_lists.Path());
        m_generator.Settings = DefaultSettings();
        m_generator.Settings.PostalPoolSize = 10000; // lowered to the four entries: the pool holds each of them
        m_generator.Settings.AgeFrom = 1;
        m_generator.Settings.AgeTo = 99;
        m_generator.ValidPersons = true;
        m_generator.ValidFacts = ValidTables::Load(m_lists.Path());
    }
    void TearDown() override { Work.SetTodaySource({}); }

    std::string RunCsv(uint64_t seed, int32_t jobs)
    {
        m_generator.Seed(seed);
        std::ostringstream out;
        CsvRowSink sink(out);
        RunOptions options;
        options.Jobs = jobs;
        RunGeneration(m_generator, sink, ColumnTicks().set(), {}, options);
        return out.str();
    }

    TempFolder m_lists;
    Generator m_generator;
};

// Columns of the all-ticked CSV.
enum Column : std::size_t
{
    FirstNameColumn = 2,
    SexColumn = 5,
    BirthDateColumn = 6,
    StreetColumn = 10,
    HouseColumn = 11,
    PostalColumn = 12,
    MunicipalityColumn = 13,
};

} // namespace

TEST_F(ValidHomesTest, StreetsHousesAndFirstNamesComeFromTheFactsOfPlaceAndYear)
{
    m_generator.Settings.PersonCount = 19999;
    struct Home
    {
        std::set<std::string> Streets;
        int32_t HighestHouse;
    };
    // The CSV is UTF-8.
    const std::set<std::string> city = {"Vinohradská", "Husova"};
    const std::map<std::string, Home> homes = {
        {"110 00 Praha 1", {city, 900}},
        {"120 00 Praha 2", {city, 800}},
        {"252 41 Stehlovice", {{"Stehlovice", "Hrachov"}, 40}},
        {"370 01 Jinde", {{"Poolova"}, 1000}},
    };
    // The table's years 1950, 2000 and 2016: a year between takes the nearest, the earlier on a tie; a year beyond
    // takes the first or the last.
    const auto namesOf = [](const std::string& sex, int32_t year) -> std::set<std::string> {
        if (sex == "M")
            return {year <= 1975 ? "Alois" : year <= 2008 ? "Petr" : "Jan"};
        if (year <= 1975)
            return {"Marie"};
        return year <= 2008 ? std::set<std::string>{"Eva", "Tereza"} : std::set<std::string>{"Tereza"};
    };
    std::map<std::string, int64_t> seen; // each street and first name, and how often
    std::map<std::string, int32_t> highest;
    const auto rows = Split(RunCsv(3, 1), "\r\n");
    ASSERT_EQ(rows.size(), 20001u);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto cells = Split(rows[r], ",");
        SCOPED_TRACE(rows[r]);
        const auto home = homes.find(cells[PostalColumn] + " " + cells[MunicipalityColumn]);
        ASSERT_NE(home, homes.end());
        EXPECT_TRUE(home->second.Streets.count(cells[StreetColumn]));
        const int32_t house = std::stoi(cells[HouseColumn]);
        EXPECT_GE(house, 1);
        EXPECT_LE(house, home->second.HighestHouse);
        highest[home->first] = std::max(highest[home->first], house);
        const int32_t year = std::stoi(cells[BirthDateColumn].substr(6, 4));
        EXPECT_TRUE(namesOf(cells[SexColumn], year).count(cells[FirstNameColumn])) << year;
        ++seen[cells[StreetColumn]];
        ++seen[cells[FirstNameColumn]];
    }
    // By weight: Vinohradská three times as often as Husova; Eva and Tereza alike among women of 1976 to 2008.
    EXPECT_NEAR(double(seen["Vinohradská"]) / double(seen["Husova"]), 3.0, 0.3);
    EXPECT_GT(seen["Eva"], 1000);
    EXPECT_GT(seen["Hrachov"], 1000);
    // Every house number is reached, up to the highest.
    EXPECT_GT(highest["252 41 Stehlovice"], 35);
    EXPECT_GT(highest["370 01 Jinde"], 900);
}

TEST_F(ValidHomesTest, ThreadsAndTheDesignedRulesAreUntouchedByTheFacts)
{
    // Two blocks: the threads' generators look the homes up as the run's does.
    m_generator.Settings.PersonCount = 70000;
    const std::string one = RunCsv(5, 1);
    EXPECT_EQ(RunCsv(5, 3), one);

    // The designed rules never read the facts.
    m_generator.ValidPersons = false;
    const std::string designed = RunCsv(5, 2);
    m_generator.ValidFacts.reset();
    EXPECT_EQ(RunCsv(5, 2), designed);
}

TEST_F(ValidHomesTest, ListsLoadedAnewAreLookedUpAnew)
{
    m_generator.Settings.PersonCount = 200;
    RunCsv(1, 1);
    // Praha 1 alone, under a code the facts give to Praha 2: its persons take a street from the pool.
    WriteBytes(m_lists / "psc.csv", "120 00;Praha 1\r\n");
    m_generator.Lists.LoadRefLists(m_lists.Path());
    for (const auto& row : Split(RunCsv(1, 1), "\r\n")) {
        if (row.find("Praha") != std::string::npos) {
            EXPECT_EQ(Split(row, ",")[StreetColumn], "Poolova") << row;
        }
    }
}

// A run from the shipped default lists: the generator draws every entry equally often, so the names come out as often
// as the lists repeat them, which is as often as people in the register bear them, and every address is a real one.

#include "generator/Generator.h"
#include "generator/Run.h"
#include "work/Encoding.h"
#include "work/Work.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Sources = fs::path(GD_BUILD_LISTS_DIR) / "sources";
constexpr int32_t PersonCount = 100000;

// The fields of each line of a UTF-8 table from data/sources, converted to code page 1250 as the lists hold them.
std::vector<std::vector<std::string>> ReadTable(const fs::path& file, bool header)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<std::vector<std::string>> rows;
    std::string line;
    if (header)
        std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t begin = 0;
        for (std::size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1)
            fields.push_back(cp1250::FromUtf8(line.substr(begin, tab - begin)));
        fields.push_back(cp1250::FromUtf8(line.substr(begin))); // an empty last field too
        rows.push_back(std::move(fields));
    }
    return rows;
}

// A sex's register: its names with their bearers, most frequent first.
std::vector<std::pair<std::string, int64_t>> ReadRegister(const char* table)
{
    std::vector<std::pair<std::string, int64_t>> names;
    for (const auto& fields : ReadTable(Sources / table, false))
        names.emplace_back(fields.at(0), std::stoll(fields.at(1)));
    return names;
}

// The pairs an address may show: the municipality, or in a city split into postal districts the district, in the
// short form that the lists give a name too long for its cell.
std::set<std::pair<int32_t, std::string>> ReadPostalPairs()
{
    std::map<std::string, std::string> shortForm;
    for (const auto& fields : ReadTable(Sources / "short-names.tsv", true))
        shortForm[fields.at(0)] = fields.at(1);
    std::set<std::pair<int32_t, std::string>> pairs;
    for (const auto& fields : ReadTable(Sources / "postal-codes.tsv", true)) {
        std::string name = fields.at(3).empty() ? fields.at(2) : fields.at(3);
        if (const auto found = shortForm.find(name); found != shortForm.end())
            name = found->second;
        pairs.emplace(std::stoi(fields.at(0)), name);
    }
    return pairs;
}

// What 100,000 persons of a seeded run with the default settings got; the postal pool at its largest, so that the
// addresses reach across the whole postal list.
struct Drawn
{
    std::map<char, std::map<std::string, int32_t>> firstNames; // by sex
    std::map<char, int32_t> persons;                           // by sex
    std::map<char, std::set<std::string>> listed;              // the first names the list holds, by sex
    std::set<std::pair<int32_t, std::string>> postalPairs;
    std::string loadError;
};

const Drawn& Draw()
{
    static const Drawn drawn = [] {
        Drawn d;
        Work.SetTodaySource([] { return CalendarDate{15, 12, 2026}; });
        Generator generator;
        generator.Settings = DefaultSettings();
        generator.Settings.PostalPoolSize = 10000;
        try {
            generator.Lists.LoadRefLists(GD_BUILD_LISTS_DIR);
        } catch (const std::exception& e) {
            d.loadError = e.what();
        }
        const TRefLists& lists = generator.Lists;
        for (int32_t i = 1; i <= lists.MaleFirstNameCount; ++i)
            d.listed['M'].emplace(lists.MaleFirstNameAt(i));
        for (int32_t i = 1; i <= lists.FemaleFirstNameCount; ++i)
            d.listed['Z'].emplace(lists.FemaleFirstNameAt(i));
        generator.Seed(20170101);
        DrawPools(generator);
        for (int32_t k = 1; k <= PersonCount; ++k) {
            generator.GeneratePerson(k);
            const TPerson& p = generator.Person;
            ++d.firstNames[p.Sex][p.FirstName];
            ++d.persons[p.Sex];
            d.postalPairs.emplace(p.PostalCode, p.Municipality);
        }
        Work.SetTodaySource({});
        return d;
    }();
    return drawn;
}

struct SexCase
{
    char sex;
    const char* registerTable;
};
const SexCase SexCases[] = {{'M', "first-names-male.tsv"}, {'Z', "first-names-female.tsv"}};

TEST(DefaultListDraws, TheMostCommonFirstNamesComeOutAsOftenAsPeopleBearThem)
{
    // A name's share among the persons of its sex is within a fifth of its share among the register's bearers of
    // the names the list holds (a name left out for too few bearers cannot be drawn).
    const Drawn& drawn = Draw();
    ASSERT_EQ(drawn.loadError, "");
    for (const auto& c : SexCases) {
        const auto& counts = drawn.firstNames.at(c.sex);
        const auto names = ReadRegister(c.registerTable);
        int64_t bearersInList = 0;
        for (const auto& [name, bearers] : names)
            if (drawn.listed.at(c.sex).count(name))
                bearersInList += bearers;
        for (std::size_t i = 0; i < 10; ++i) {
            const auto& [name, bearers] = names.at(i);
            SCOPED_TRACE(testing::Message() << c.sex << " " << cp1250::ToUtf8(name));
            const double registerShare = static_cast<double>(bearers) / static_cast<double>(bearersInList);
            const auto found = counts.find(name);
            const double drawnShare = found == counts.end() ? 0.0
                                                            : static_cast<double>(found->second) /
                                                                  static_cast<double>(drawn.persons.at(c.sex));
            EXPECT_NEAR(drawnShare, registerShare, 0.2 * registerShare);
        }
    }
}

TEST(DefaultListDraws, FewPersonsGetAFirstNameThatFewPeopleBear)
{
    // In the country about one person in forty bears a first name that fewer than 1,000 people bear.
    const Drawn& drawn = Draw();
    for (const auto& c : SexCases) {
        SCOPED_TRACE(c.sex);
        std::map<std::string, int64_t> bearers;
        for (const auto& [name, count] : ReadRegister(c.registerTable))
            bearers[name] = count;
        int32_t rare = 0;
        for (const auto& [name, count] : drawn.firstNames.at(c.sex))
            if (bearers[name] < 1000)
                rare += count;
        EXPECT_LE(static_cast<double>(rare) / static_cast<double>(drawn.persons.at(c.sex)), 0.05);
    }
}

TEST(DefaultListDraws, EveryAddressIsARealPairOfPostalCodeAndMunicipality)
{
    const Drawn& drawn = Draw();
    const auto real = ReadPostalPairs();
    std::vector<std::string> unreal;
    for (const auto& [code, municipality] : drawn.postalPairs)
        if (!real.count({code, municipality}))
            unreal.push_back(std::to_string(code) + " " + cp1250::ToUtf8(municipality));
    EXPECT_THAT(unreal, testing::IsEmpty());
    // The pool reached thousands of the list's pairs, not a handful.
    EXPECT_GT(drawn.postalPairs.size(), 1000u);
}

} // namespace

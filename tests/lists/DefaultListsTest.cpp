// The list files shipped in data/ and data/wide/: users take them as they are, so a fault in them is a fault of the
// program.

#include "lists/RefLists.h"
#include "work/Encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::IsEmpty;

// The two shipped sets: the default one, whose names repeat as often as people bear them, and the wide one, which
// holds each name once.
struct ListSet
{
    std::string_view name;
    std::filesystem::path folder;
    bool namesOnce; // no name stands twice in a name file, no postal pair twice in psc.csv
};
const ListSet ListSets[] = {
    {"default", GD_BUILD_LISTS_DIR, false},
    {"wide", std::filesystem::path(GD_BUILD_LISTS_DIR) / "wide", true},
};

// A set's lists as loaded: every test looks at another property of the same load.
struct Shipped
{
    TRefLists lists;
    std::string loadError;
    std::vector<std::string> linesNotStored; // "file line n: outcome" for every line that did not become an entry
};

std::string_view OutcomeName(LineOutcome outcome)
{
    switch (outcome) {
    case LineOutcome::Stored:
        return "stored";
    case LineOutcome::Cut:
        return "cut to the table's capacity";
    case LineOutcome::EmptyLine:
        return "empty line";
    case LineOutcome::NotACode:
        return "not a postal code";
    case LineOutcome::OverCapacity:
        return "over the table's capacity";
    }
    return "?";
}

const Shipped& Load(const ListSet& set)
{
    static std::map<std::string_view, Shipped> loaded;
    if (const auto found = loaded.find(set.name); found != loaded.end())
        return found->second;
    Shipped& s = loaded[set.name];
    try {
        s.lists.LoadRefLists(set.folder, [&s](const LineReport& report) {
            if (report.Outcome != LineOutcome::Stored)
                s.linesNotStored.push_back(std::string(report.FileName) + " line " + std::to_string(report.LineNumber) +
                                           ": " + std::string(OutcomeName(report.Outcome)));
        });
    } catch (const std::exception& e) {
        s.loadError = e.what();
    }
    return s;
}

struct TextTable
{
    std::string_view file;
    std::vector<std::string_view> entries; // entries 1 to the counter
    bool names = false;                    // a first-name or surname file
};

template <class Table> std::vector<std::string_view> Filled(const Table& table, int32_t count)
{
    std::vector<std::string_view> entries;
    for (int32_t i = 1; i <= count; ++i)
        entries.push_back(table[static_cast<std::size_t>(i)].View());
    return entries;
}

// Every text table with the file it comes from; the municipalities stand for "psc.csv".
std::vector<TextTable> TextTables(const TRefLists& l)
{
    return {
        {ListFileNames[0], Filled(l.FemaleSurnames, l.FemaleSurnameCount), true},
        {ListFileNames[1], Filled(l.MaleFirstNames, l.MaleFirstNameCount), true},
        {ListFileNames[2], Filled(l.FemaleFirstNames, l.FemaleFirstNameCount), true},
        {ListFileNames[3], Filled(l.MaleSurnames, l.MaleSurnameCount), true},
        {ListFileNames[4], Filled(l.Municipalities, l.PostalCount)},
        {ListFileNames[5], Filled(l.Streets, l.StreetCount)},
        {ListFileNames[6], Filled(l.Titles, l.TitleCount)},
    };
}

std::string Describe(std::string_view file, int index, std::string_view entry, std::string_view fault)
{
    return std::string(file) + " entry " + std::to_string(index) + " '" + cp1250::ToUtf8(entry) +
           "': " + std::string(fault);
}

// A byte that has no place in a name: a control character, or one of the five the code page leaves unassigned
// (they would come out as C1 controls in the spreadsheet).
bool IsForeignByte(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\xA0';
}

struct SizeCase
{
    std::string_view file;
    int32_t TRefLists::*count;
    int32_t entries;  // at least this many entries
    int32_t distinct; // of which at least this many differ
};
// The name files are filled to their tables' capacity: the default set shares it out among the register's names by
// their bearers, the wide set takes the most frequent names up to it (the register has more than either holds).
// The others hold every real postal pair and thousands of streets, so that a run's addresses look varied.
const SizeCase SizeCases[] = {
    {ListFileNames[0], &TRefLists::FemaleSurnameCount, TRefLists::SurnameCapacity, 10000},
    {ListFileNames[1], &TRefLists::MaleFirstNameCount, TRefLists::FirstNameCapacity, 100},
    {ListFileNames[2], &TRefLists::FemaleFirstNameCount, TRefLists::FirstNameCapacity, 100},
    {ListFileNames[3], &TRefLists::MaleSurnameCount, TRefLists::SurnameCapacity, 10000},
    {ListFileNames[4], &TRefLists::PostalCount, 7000, 5000},
    {ListFileNames[5], &TRefLists::StreetCount, 3000, 3000},
    {ListFileNames[6], &TRefLists::TitleCount, 15, 15},
};

std::size_t DistinctEntries(const TRefLists& lists, std::string_view file)
{
    for (const TextTable& table : TextTables(lists))
        if (table.file == file)
            return std::set<std::string_view>(table.entries.begin(), table.entries.end()).size();
    return 0;
}

TEST(DefaultLists, LoadWithoutErrorAndFillEveryTable)
{
    for (const ListSet& set : ListSets) {
        const Shipped& shipped = Load(set);
        ASSERT_EQ(shipped.loadError, "") << set.name;
        for (const auto& c : SizeCases) {
            SCOPED_TRACE(testing::Message() << set.name << " " << c.file);
            EXPECT_GE(shipped.lists.*c.count, c.entries);
            EXPECT_GE(DistinctEntries(shipped.lists, c.file), static_cast<std::size_t>(c.distinct));
        }
    }
}

TEST(DefaultLists, EveryLineBecomesAnEntryAsItStands)
{
    // No line cut to 20 or 25 characters, none past a table's capacity, no empty line, no postal line without a code.
    for (const ListSet& set : ListSets) {
        SCOPED_TRACE(set.name);
        EXPECT_THAT(Load(set).linesNotStored, IsEmpty());
    }
}

TEST(DefaultLists, EveryEntryIsPlainCodePage1250Text)
{
    for (const ListSet& set : ListSets) {
        SCOPED_TRACE(set.name);
        std::vector<std::string> faults;
        for (const TextTable& table : TextTables(Load(set).lists)) {
            for (std::size_t i = 0; i < table.entries.size(); ++i) {
                const std::string_view entry = table.entries[i];
                const int index = static_cast<int>(i) + 1;
                for (char c : entry)
                    if (IsForeignByte(static_cast<unsigned char>(c))) {
                        faults.push_back(Describe(table.file, index, entry, "control or unassigned byte"));
                        break;
                    }
                if (!entry.empty() && (IsBlank(entry.front()) || IsBlank(entry.back())))
                    faults.push_back(Describe(table.file, index, entry, "blank at an end"));
            }
        }
        EXPECT_THAT(faults, IsEmpty());
    }
}

TEST(DefaultLists, NoFileRepeatsAnEntryByMistake)
{
    // An entry stands as often as it is to be drawn, all its lines together: one that comes back after others has
    // slipped in twice. The wide set holds each name and each postal pair once.
    for (const ListSet& set : ListSets) {
        SCOPED_TRACE(set.name);
        const TRefLists& lists = Load(set).lists;
        std::vector<std::string> faults;
        for (const TextTable& table : TextTables(lists)) {
            if (table.file == ListFileNames[4])
                continue; // a municipality may have several codes: the postal lines are compared whole below
            std::set<std::string_view> earlier;
            for (std::size_t i = 0; i < table.entries.size(); ++i) {
                const std::string_view entry = table.entries[i];
                const bool sameAsBefore = i > 0 && table.entries[i - 1] == entry;
                if (sameAsBefore && table.names && set.namesOnce)
                    faults.push_back(Describe(table.file, static_cast<int>(i) + 1, entry, "repeated"));
                if (!sameAsBefore && !earlier.insert(entry).second)
                    faults.push_back(Describe(table.file, static_cast<int>(i) + 1, entry, "stands again apart"));
            }
        }
        std::set<std::pair<int32_t, std::string_view>> postalSeen;
        std::pair<int32_t, std::string_view> previous;
        for (int32_t i = 1; i <= lists.PostalCount; ++i) {
            const std::pair<int32_t, std::string_view> pair(lists.PostalCodes[static_cast<std::size_t>(i)],
                                                            lists.Municipalities[static_cast<std::size_t>(i)].View());
            const bool sameAsBefore = i > 1 && pair == previous;
            if (sameAsBefore && set.namesOnce)
                faults.push_back(Describe(ListFileNames[4], i, pair.second, "code and municipality repeated"));
            if (!sameAsBefore && !postalSeen.insert(pair).second)
                faults.push_back(Describe(ListFileNames[4], i, pair.second, "code and municipality stand again apart"));
            previous = pair;
        }
        EXPECT_THAT(faults, IsEmpty());
    }
}

TEST(DefaultLists, EveryPostalLineIsACodeWithItsMunicipality)
{
    // Czech postal codes run from 100 00 to 799 99; a code outside means a mistyped line, such as one without the
    // blank whose fourth character the loader skips.
    for (const ListSet& set : ListSets) {
        SCOPED_TRACE(set.name);
        const TRefLists& lists = Load(set).lists;
        std::vector<std::string> faults;
        for (int32_t i = 1; i <= lists.PostalCount; ++i) {
            const int32_t code = lists.PostalCodes[static_cast<std::size_t>(i)];
            const std::string_view municipality = lists.Municipalities[static_cast<std::size_t>(i)].View();
            if (code < 10000 || code > 79999)
                faults.push_back(Describe(ListFileNames[4], i, municipality, "code " + std::to_string(code)));
            if (municipality.empty())
                faults.push_back(Describe(ListFileNames[4], i, municipality, "no municipality"));
        }
        EXPECT_THAT(faults, IsEmpty());
    }
}

TEST(DefaultLists, EveryFemaleSurnameIsAFemaleForm)
{
    // Female surnames end in -ová or the adjectival -á; the forms that do not change (Janů, Kočí) end in ů or í.
    static constexpr auto LongA = cp1250::Literal<"á">();
    static constexpr auto RingU = cp1250::Literal<"ů">();
    static constexpr auto LongI = cp1250::Literal<"í">();
    for (const ListSet& set : ListSets) {
        SCOPED_TRACE(set.name);
        const TRefLists& lists = Load(set).lists;
        std::vector<std::string> faults;
        for (int32_t i = 1; i <= lists.FemaleSurnameCount; ++i) {
            const std::string_view surname = lists.FemaleSurnames[static_cast<std::size_t>(i)].View();
            if (!surname.ends_with(LongA.View()) && !surname.ends_with(RingU.View()) &&
                !surname.ends_with(LongI.View()))
                faults.push_back(Describe(ListFileNames[0], i, surname, "not a female form"));
        }
        EXPECT_THAT(faults, IsEmpty());
    }
}

} // namespace

// The list files shipped in data/: users take them as they are, so a fault in them is a fault of the program.

#include "lists/RefLists.h"
#include "work/Encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::IsEmpty;

// The shipped lists, loaded once: every test looks at another property of the same load.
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

const Shipped& Load()
{
    static const Shipped shipped = [] {
        Shipped s;
        try {
            s.lists.LoadRefLists(GD_BUILD_LISTS_DIR, [&s](const LineReport& report) {
                if (report.Outcome != LineOutcome::Stored)
                    s.linesNotStored.push_back(std::string(report.FileName) + " line " +
                                               std::to_string(report.LineNumber) + ": " +
                                               std::string(OutcomeName(report.Outcome)));
            });
        } catch (const std::exception& e) {
            s.loadError = e.what();
        }
        return s;
    }();
    return shipped;
}

struct TextTable
{
    std::string_view file;
    std::vector<std::string_view> entries; // entries 1 to the counter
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
        {ListFileNames[0], Filled(l.FemaleSurnames, l.FemaleSurnameCount)},
        {ListFileNames[1], Filled(l.MaleFirstNames, l.MaleFirstNameCount)},
        {ListFileNames[2], Filled(l.FemaleFirstNames, l.FemaleFirstNameCount)},
        {ListFileNames[3], Filled(l.MaleSurnames, l.MaleSurnameCount)},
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

struct MinimumCase
{
    std::string_view file;
    int32_t TRefLists::*count;
    int32_t minimum;
};
// The sizes the lists are shipped with at least, so that a run of a few thousand persons still looks varied.
const MinimumCase MinimumCases[] = {
    {ListFileNames[0], &TRefLists::FemaleSurnameCount, 1500},
    {ListFileNames[1], &TRefLists::MaleFirstNameCount, 400},
    {ListFileNames[2], &TRefLists::FemaleFirstNameCount, 400},
    {ListFileNames[3], &TRefLists::MaleSurnameCount, 1500},
    {ListFileNames[4], &TRefLists::PostalCount, 800},
    {ListFileNames[5], &TRefLists::StreetCount, 1500},
    {ListFileNames[6], &TRefLists::TitleCount, 15},
};

TEST(DefaultLists, LoadWithoutErrorAndFillEveryTable)
{
    const Shipped& shipped = Load();
    ASSERT_EQ(shipped.loadError, "");
    for (const auto& c : MinimumCases) {
        SCOPED_TRACE(testing::Message() << "file " << c.file);
        EXPECT_GE(shipped.lists.*c.count, c.minimum);
    }
}

TEST(DefaultLists, EveryLineBecomesAnEntryAsItStands)
{
    // No line cut to 20 or 25 characters, none past a table's capacity, no empty line, no postal line without a code.
    EXPECT_THAT(Load().linesNotStored, IsEmpty());
}

TEST(DefaultLists, EveryEntryIsPlainCodePage1250Text)
{
    std::vector<std::string> faults;
    for (const TextTable& table : TextTables(Load().lists)) {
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

TEST(DefaultLists, NoFileRepeatsAnEntry)
{
    const TRefLists& lists = Load().lists;
    std::vector<std::string> faults;
    for (const TextTable& table : TextTables(lists)) {
        if (table.file == ListFileNames[4])
            continue; // a municipality may have several codes: the postal lines are compared whole below
        std::set<std::string_view> seen;
        for (std::size_t i = 0; i < table.entries.size(); ++i)
            if (!seen.insert(table.entries[i]).second)
                faults.push_back(Describe(table.file, static_cast<int>(i) + 1, table.entries[i], "repeated"));
    }
    std::set<std::pair<int32_t, std::string_view>> postalSeen;
    for (int32_t i = 1; i <= lists.PostalCount; ++i) {
        const std::string_view municipality = lists.Municipalities[static_cast<std::size_t>(i)].View();
        if (!postalSeen.insert({lists.PostalCodes[static_cast<std::size_t>(i)], municipality}).second)
            faults.push_back(Describe(ListFileNames[4], i, municipality, "code and municipality repeated"));
    }
    EXPECT_THAT(faults, IsEmpty());
}

TEST(DefaultLists, EveryPostalLineIsACodeWithItsMunicipality)
{
    // Czech postal codes run from 100 00 to 799 99; a code outside means a mistyped line, such as one without the
    // blank whose fourth character the loader skips.
    const TRefLists& lists = Load().lists;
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

TEST(DefaultLists, EveryFemaleSurnameIsAFemaleForm)
{
    // Female surnames end in -ová or the adjectival -á; the forms that do not change (Janů, Kočí) end in ů or í.
    static constexpr auto LongA = cp1250::Literal<"á">();
    static constexpr auto RingU = cp1250::Literal<"ů">();
    static constexpr auto LongI = cp1250::Literal<"í">();
    const TRefLists& lists = Load().lists;
    std::vector<std::string> faults;
    for (int32_t i = 1; i <= lists.FemaleSurnameCount; ++i) {
        const std::string_view surname = lists.FemaleSurnames[static_cast<std::size_t>(i)].View();
        if (!surname.ends_with(LongA.View()) && !surname.ends_with(RingU.View()) && !surname.ends_with(LongI.View()))
            faults.push_back(Describe(ListFileNames[0], i, surname, "not a female form"));
    }
    EXPECT_THAT(faults, IsEmpty());
}

} // namespace

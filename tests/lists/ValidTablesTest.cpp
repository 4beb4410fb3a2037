/*
 * Checks weighted draws and the address and first-name tables that feed them. The first tests
 * drive the group container by itself: weights go in group by group, one finishing call follows,
 * and draws are read after it. The later ones write small table files into a temporary folder,
 * load them, and ask for the home of a postal code and municipality, the streets behind it, or the
 * names of a year and sex. Loading comes in two manners, and the tests hold both: without a list
 * for remarks a bad line ends in an exception, with one it is noted and passed over. Names stay
 * bytes of a one-byte encoding, so expected texts are spelled with escapes.
 */
#include "lists/ValidTables.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every number below a group's total falls on the entry whose share of the numbers holds it, in the entries' order,
// whatever the weights: a guide slot that pointed past its numbers' entry would give that entry's share to the next.
TEST(WeightedGroups, EveryDrawFallsOnItsEntry)
{
    // More entries than guide slots: the common ones alone in their slots, the rare ones many to a slot.
    std::vector<uint32_t> skewed;
    // The weights fall from 3000 for the first entry to 3000 / 300 = 10 for the last, so the
    // integer division gives no zero, which AddWeight refuses.
    for (uint32_t i = 1; i <= 300; ++i)
        skewed.push_back(3000 / i);
    // Besides the skewed list these are even weights, single entries, heavy entries at either end
    // with light ones beside them, and sums that are no power of two, such as 3 + 1 + 6 = 10.
    const std::vector<std::vector<uint32_t>> cases = {
        skewed,
        std::vector<uint32_t>(200, 1),
        {1},
        {5},
        {3, 1, 6},
        {1, 1, 1, 1, 1, 1, 1},
        {1000, 1, 1, 1, 1000},
        {1, 1, 1, 997},
        {997, 1, 1, 1},
        {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71},
    };
    // One container takes all the cases, so every group but the first begins at an index above 0
    // and a Pick that forgot the group's Begin would show.
    WeightedGroups groups;
    for (const auto& weights : cases) {
        groups.StartGroup();
        for (uint32_t w : weights)
            groups.AddWeight(w);
    }
    // Finish stands after the last weight and before the first GroupAt or Pick.
    groups.Finish();
    ASSERT_EQ(groups.GroupCount(), cases.size());
    for (uint32_t g = 0; g < cases.size(); ++g) {
        const WeightedGroups::Group& group = groups.GroupAt(g);
        // The answer is spelled out draw by draw. For the weights 3, 1, 6 it holds Begin three
        // times, Begin + 1 once and Begin + 2 six times, so draw 3 falls on the second entry and
        // draw 4 on the third.
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < cases[g].size(); ++i)
            expected.insert(expected.end(), cases[g][i], group.Begin + i);
        // This has to stop the test when it fails, because the loop below reads expected up to
        // group.Total.
        ASSERT_EQ(group.Total, expected.size());
        for (uint32_t r = 0; r < group.Total; ++r)
            ASSERT_EQ(groups.Pick(group, r), expected[r]) << "group " << g << ", draw " << r;
    }
}

TEST(WeightedGroups, RefusesAWeightOfZeroAndASumBeyondADraw)
{
    WeightedGroups groups;
    groups.StartGroup();
    // The refused weight must leave the group usable, as the next line adds to the same group and
    // has to succeed.
    EXPECT_THROW(groups.AddWeight(0), std::length_error);
    // 2147483647 is the greatest sum a group takes: it passes as a single weight, and one more
    // throws.
    groups.AddWeight(0x7FFFFFFF);
    EXPECT_THROW(groups.AddWeight(1), std::length_error);
    // A new group starts its sum anew.
    groups.StartGroup();
    EXPECT_NO_THROW(groups.AddWeight(0x7FFFFFFF));
}

// Two pairs sharing the streets of a city, a village of two parts, and names of three years.
const std::string Addresses = "P;110 00;Praha 1;900\r\n"
                              "P;120 00;Praha 2;800\r\n"
                              "U;Vinohradsk\xE1;3\r\n"
                              "U;Husova;1\r\n"
                              "P;252 41;Stehlovice;40\r\n"
                              "C;Stehlovice;1\r\n"
                              "C;Hrachov;1\r\n"
                              "P;370 01;Nov\xE1 Ves u Nov\xE9ho M\xECsta na Morav\xEC;7\n"
                              "\r\n"
                              "U;N\xE1m\xECst\xED;2\r\n";
// The equal weights of Eva and Tereza leave the order of the lines to decide who comes first in
// the group. Year 2016 has no line for Z, which makes a search for that sex fall back to another
// year.
const std::string Names = "1950;M;Alois;3\r\n"
                          "1950;Z;Marie;1\r\n"
                          "2000;M;Petr;2\r\n"
                          "2000;Z;Eva;5\r\n"
                          "2000;Z;Tereza;5\r\n"
                          "2016;M;Jan;9\r\n";

// A group's streets or parts with their weights, in the table's order.
std::vector<std::pair<std::string, uint32_t>> EntriesOf(const ValidTables& tables, int32_t group)
{
    // Each name is copied into a string of its own, so the entries do not depend on how long the
    // views handed to the callback stay valid.
    std::vector<std::pair<std::string, uint32_t>> entries;
    tables.ForEachAddress(group, [&](std::string_view name, uint32_t weight) { entries.emplace_back(name, weight); });
    return entries;
}

// GoogleTest builds a new fixture for each test, so each has a folder of its own and no table of
// one test is found by another.
class ValidTablesTest : public testing::Test
{
protected:
    // Returns the full path, so that a call can stand directly as an argument of Load or be
    // compared with the file an error names.
    std::filesystem::path Write(std::string_view name, const std::string& bytes)
    {
        const auto path = m_folder / std::string(name);
        WriteBytes(path, bytes);
        return path;
    }
    TempFolder m_folder;
};

} // namespace

TEST_F(ValidTablesTest, PairsFindTheirGroupsAndYearsTheirNames)
{
    // Every line read, as check-lists reads them, so that the streets and parts are counted too.
    std::vector<TableRemark> remarks;
    const auto tables = ValidTables::Load(Write(AddressTableName, Addresses), Write(NamesByYearTableName, Names),
                                          &remarks);
    // With a list for remarks a bad line would not throw, so only the empty list shows that each
    // line was taken. That covers the pair ending in a bare line feed and the empty line after it,
    // which does not part the pair from its street.
    EXPECT_TRUE(remarks.empty());

    const PairHome praha1 = tables->HomeOf(11000, "Praha 1");
    const PairHome praha2 = tables->HomeOf(12000, "Praha 2");
    // Pair lines that follow one another share the streets after them, while the highest house
    // number stays with each pair.
    EXPECT_EQ(praha1.Group, praha2.Group);
    EXPECT_EQ(praha1.HighestHouse, 900);
    EXPECT_EQ(praha2.HighestHouse, 800);
    using Entries = std::vector<std::pair<std::string, uint32_t>>;
    EXPECT_EQ(EntriesOf(*tables, praha1.Group), (Entries{{"Vinohradsk\xE1", 3}, {"Husova", 1}}));
    const PairHome village = tables->HomeOf(25241, "Stehlovice");
    EXPECT_NE(village.Group, praha1.Group);
    EXPECT_EQ(EntriesOf(*tables, village.Group), (Entries{{"Stehlovice", 1}, {"Hrachov", 1}}));
    // The municipality as the postal list keeps it: its first 25 characters.
    EXPECT_EQ(tables->HomeOf(37001, "Nov\xE1 Ves u Nov\xE9ho M\xECsta n").HighestHouse, 7);
    // Code and municipality must match together: 11000 and Praha 2 both stand in the table, but
    // not on one line. Group -1 means that the pair is unknown.
    EXPECT_EQ(tables->HomeOf(11000, "Praha 2").Group, -1);
    EXPECT_EQ(tables->HomeOf(11001, "Praha 1").Group, -1);
    EXPECT_EQ(tables->Figures.Pairs, 4);
    // Vinohradská and Husova count once each although two pairs share them, and the street of the
    // fourth pair makes three.
    EXPECT_EQ(tables->Figures.Streets, 3);
    EXPECT_EQ(tables->Figures.Parts, 2);

    // The table's own years, its first and last for years beyond them, and the nearest for a year between, the
    // earlier on a tie; a sex without a year takes its nearest year that has the sex.
    const auto firstNameOf = [&](char sex, int32_t year) {
        const int32_t group = tables->NameGroupOf(sex, year);
        // The dash is no expected name, so a missing group shows up as a plain mismatch instead of
        // an index made from a negative number.
        if (group < 0)
            return std::string("-");
        // Begin is the index of the group's first name among the names of all groups, which is the
        // index NameAt takes.
        const auto& names = tables->Names.GroupAt(static_cast<uint32_t>(group));
        return std::string(tables->NameAt(names.Begin));
    };
    // Year 1975 lies 25 years from both 1950 and 2000, so the earlier wins and gives Alois; 1976
    // is 26 and 24 away and gives Petr. Likewise 2008 is 8 from 2000 and from 2016 and stays with
    // Petr, while 2009 goes to Jan. For Z the year 2016 has no names, so Eva of 2000 answers.
    const struct
    {
        char Sex;
        int32_t Year;
        std::string Expected;
    } years[] = {
        {'M', 1950, "Alois"}, {'M', 1900, "Alois"}, {'M', 1975, "Alois"}, {'M', 1976, "Petr"},
        {'M', 2008, "Petr"},  {'M', 2009, "Jan"},   {'M', 2025, "Jan"},   {'Z', 1950, "Marie"},
        {'Z', 2000, "Eva"},   {'Z', 2016, "Eva"},   {'Z', 1975, "Marie"}, {'Z', 1976, "Eva"},
    };
    for (const auto& y : years)
        EXPECT_EQ(firstNameOf(y.Sex, y.Year), y.Expected) << y.Sex << " " << y.Year;
}

TEST_F(ValidTablesTest, ALineTheTablesCannotTakeFailsTheLoadNamingFileAndLine)
{
    // The table not under test gets these good lines, so an error can come only from the case's
    // own bytes.
    const std::string goodNames = "2000;M;Jan;1\r\n";
    const std::string goodAddresses = "P;110 00;Praha 1;9\r\nU;Husova;1\r\n";
    const struct
    {
        std::string_view Table;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {AddressTableName, "X;110 00;Praha 1;9\r\n", "line 1: a line begins with P, U or C, not 'X'"},
        {AddressTableName, "P;11000;Praha 1;9\r\nU;Husova;1\r\n",
         "line 1: '11000' is not a postal code written NNN NN"},
        {AddressTableName, "P;110 00;Praha 1\r\nU;Husova;1\r\n", "line 1: a postal pair needs 4 fields"},
        {AddressTableName, "P;110 00;Praha 1;0\r\nU;Husova;1\r\n", "line 1: the highest house number '0'"},
        {AddressTableName, "U;Husova;1\r\n", "line 1: a street or part before any postal pair"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nU;Husova;x\r\n", "line 2: the weight 'x'"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nU; Husova;1\r\n", "line 2: the name is empty or has a blank"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nP;120 00;Praha 2;9\r\n",
         "line 1: a postal pair without streets or parts after it"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nU;Husova;1\r\nP;110 00;Praha 1;5\r\nU;Dlouh\xE1;1\r\n",
         "line 3: the postal pair of line 1 stands again"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nU;Husova;2147483647\r\nU;Dlouh\xE1;1\r\n", "line 3: the weights"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nU;Husova;1\r\n\r\nX;Dlouh\xE1;1\r\nP;120 00;Praha 2;9\r\nU;Husova;1\r\n",
         "line 4: a line begins with P, U or C, not 'X'"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nU;Husova;1\r\nC;;1\r\n", "line 3: the name is empty"},
        {AddressTableName, "P;110 00;Praha 1;9\r\nU;Husova;1\r\n\r\nU;Dlouh\xE1;1\r\nP;12000;Praha 2;9\r\nU;Husova;1\r\n",
         "line 5: '12000' is not a postal code written NNN NN"},
        {AddressTableName, "\r\n\r\n", "holds no postal pair"},
        {NamesByYearTableName, "2000;M;Jan\r\n", "line 1: a name needs 4 fields"},
        {NamesByYearTableName, "1799;M;Jan;1\r\n", "line 1: the year '1799' is not a year from 1800 to 2200"},
        {NamesByYearTableName, "2000;F;Jana;1\r\n", "line 1: the sex 'F' is neither M nor Z"},
        {NamesByYearTableName, "2000;M;Jan;-1\r\n", "line 1: the bearers '-1'"},
        {NamesByYearTableName, "2000;M;Jan;1\r\n2000;Z;Jan;1\r\n2000;Z;Eva;4\r\n2000;Z;Jan;4\r\n",
         "line 4: the name 'Jan' stands for this year and sex on line 2 already"},
        {NamesByYearTableName, "2000;M;Jan;1\r\n2000;Z;Jana;1\r\n2000;M;Petr;4\r\n",
         "line 3: the names of year 2000 and sex M began on line 1 and stand together there"},
        {NamesByYearTableName, "", "holds no first name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        const bool addresses = c.Table == AddressTableName;
        // Both files are written in each round under the same names, as Load gets just the folder
        // and finds them there itself.
        const auto addressFile = Write(AddressTableName, addresses ? c.Bytes : goodAddresses);
        const auto namesFile = Write(NamesByYearTableName, addresses ? goodNames : c.Bytes);
        try {
            // A run's load reads a group's streets when a pool holds the group: here every group is read.
            const auto tables = ValidTables::Load(m_folder.Path());
            for (int32_t group = 0; group < tables->Figures.Groups; ++group)
                tables->ForEachAddress(group, [](std::string_view, uint32_t) {});
            // Reached when neither the load nor the reading of the groups threw; the failure is
            // noted and the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const ListFileError& e) {
            EXPECT_EQ(e.File(), addresses ? addressFile : namesFile);
            // Cutting the text to the expected length lets a message go on with details the case
            // does not spell out. The whole text is printed on a mismatch.
            EXPECT_EQ(std::string(e.what()).substr(0, c.Message.size()), c.Message) << e.what();
        }
    }
}

TEST_F(ValidTablesTest, AMissingTableIsNamed)
{
    // Only the names are written, so the address table is the one missing.
    Write(NamesByYearTableName, Names);
    try {
        ValidTables::Load(m_folder.Path());
        ADD_FAILURE() << "loaded";
    } catch (const ListFileError& e) {
        EXPECT_EQ(e.File(), m_folder / std::string(AddressTableName));
        // The text has no line number in front, as no line was read.
        EXPECT_STREQ(e.what(), "File not found");
    }
}

TEST_F(ValidTablesTest, ForCheckListsEveryBadLineIsToldAndPassedOver)
{
    Write(AddressTableName, "P;110 00;Praha 1;9\r\n"
                            "U;Husova;x\r\n"
                            "U;Dlouh\xE1;2\r\n"
                            "P;120 00;Praha 2;9\r\n"
                            "P;130 00;Praha 3;9\r\n"
                            "U;Husova;1\r\n"
                            "P;140 00;Praha 4;9\r\n");
    Write(NamesByYearTableName, "2000;M;Jan;1\r\n2000;X;Jana;1\r\n2001;M;Petr;1\r\n");
    std::vector<TableRemark> remarks;
    const auto tables = ValidTables::Load(m_folder / std::string(AddressTableName),
                                          m_folder / std::string(NamesByYearTableName), &remarks);
    // The address table's remarks come before those of the names. The count must hold before the
    // list is indexed.
    ASSERT_EQ(remarks.size(), 3u);
    EXPECT_EQ(remarks[0].Line, 2);
    // That the pair has no streets shows only at the end of the file, yet the remark names the
    // pair's own line.
    EXPECT_EQ(remarks[1].Line, 7);
    EXPECT_EQ(remarks[1].Text, "a postal pair without streets or parts after it");
    EXPECT_EQ(remarks[2].FileName, NamesByYearTableName);
    EXPECT_EQ(remarks[2].Line, 2);
    // Four pairs were read, and the last is not counted since it has no streets; its home is
    // unknown as well.
    EXPECT_EQ(tables->Figures.Pairs, 3);
    EXPECT_EQ(tables->HomeOf(14000, "Praha 4").Group, -1);
    // Dropping the bad street line leaves its group standing with the one good street.
    EXPECT_EQ(EntriesOf(*tables, tables->HomeOf(11000, "Praha 1").Group).size(), 1u);
    EXPECT_EQ(tables->HomeOf(13000, "Praha 3").Group, tables->HomeOf(12000, "Praha 2").Group);
    // The lines of 2000 and 2001 with sex M count; the one with sex X does not.
    EXPECT_EQ(tables->Figures.NameLines, 2);
}

TEST_F(ValidTablesTest, APoolReadsTheStreetsOfItsPairsAlone)
{
    Write(AddressTableName, Addresses);
    Write(NamesByYearTableName, Names);
    const auto tables = ValidTables::Load(m_folder.Path());
    TRefLists lists;
    // The entries count from 1, so the vectors have five elements for four entries and element 0
    // is a placeholder.
    lists.PostalCount = 4;
    lists.PostalCodes = {0, 11000, 12000, 25241, 37002};
    lists.Municipalities.resize(5);
    lists.Municipalities[1].Assign("Praha 1");
    lists.Municipalities[2].Assign("Praha 2");
    lists.Municipalities[3].Assign("Stehlovice");
    lists.Municipalities[4].Assign("Jinde");
    // Entries 0 and beyond the table are not postal entries; 4 is a pair the table lacks.
    const std::vector<int32_t> pool = {0, 3, 1, 2, 4, 0, 5, 3, 9};
    // The 7 is the number of pool entries in use, also counted from 1: positions 1 to 7 are looked
    // up and the result has 8 elements. The 9 at position 8 lies past that count and gets no home.
    const auto homes = tables->HomesOfPool(lists, pool, 7);
    ASSERT_EQ(homes->ByPoolEntry.size(), 8u);
    const auto& byPool = homes->ByPoolEntry;
    // Position 0 is the placeholder, 4 holds the pair missing from the table, 5 holds entry 0 and
    // 6 holds entry 5, one past the last.
    for (const std::size_t unknown : {0u, 4u, 5u, 6u})
        EXPECT_EQ(byPool[unknown].Group, -1) << unknown;
    // Positions 1 and 7 both hold entry 3, so they share one group; positions 2 and 3 are the two
    // pairs of the city.
    EXPECT_EQ(byPool[1].Group, byPool[7].Group);
    EXPECT_EQ(byPool[2].Group, byPool[3].Group);
    EXPECT_NE(byPool[1].Group, byPool[2].Group);
    EXPECT_EQ(byPool[2].HighestHouse, 900);
    EXPECT_EQ(byPool[3].HighestHouse, 800);
    // The two groups the pool holds, each read once.
    ASSERT_EQ(homes->Groups.GroupCount(), 2u);
    // A pool home's Group is an index into the pool's own Groups, which hold two groups here, and
    // not into those of the whole table.
    const auto& city = homes->Groups.GroupAt(static_cast<uint32_t>(byPool[2].Group));
    EXPECT_EQ(city.Total, 4u);
    // The weights 3 and 1 give draws 0 to 2 to the first street and draw 3 to the second.
    EXPECT_EQ(homes->TextAt(homes->Groups.Pick(city, 0)), "Vinohradsk\xE1");
    EXPECT_EQ(homes->TextAt(homes->Groups.Pick(city, 3)), "Husova");
}

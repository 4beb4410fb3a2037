#pragma once
// The facts behind the valid profile's homes and first names, read from two tables of our own beside the lists:
// "adresy.csv", the streets (or, in villages without named streets, the parts of the municipality) of every postal
// pair with their numbers of addresses and the pair's highest house number; and "jména podle roku.csv", the living
// bearers of each first name by sex and year of birth. Both are code page 1250 lines of fields separated by ";":
//
//     P;110 00;Praha 1;5770      a postal pair as psc.csv writes it, and its highest house number
//     U;Vinohradská;412          a street of the pairs above and its addresses
//     C;Stehlovice;1             a part of the municipality, for pairs without named streets
//     1950;M;Jan;10234           year of birth, sex, first name, living bearers
//
// In "adresy.csv" a run of P lines and the U and C lines after it form a group: every pair of the group draws
// from those entries. Only a valid run reads the tables; the designed rules never do.

#include "lists/RefLists.h"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view AddressTableName = "adresy.csv";
inline constexpr std::string_view NamesByYearTableName = "jména podle roku.csv";

// Many weighted draws kept in one place: each group's entries with their running sums, and a guide that leads a
// drawn number to its entry in a step or two, whatever the group's size.
class WeightedGroups
{
public:
    struct Group
    {
        uint32_t Begin = 0;      // first entry
        uint32_t End = 0;        // past the last entry
        uint32_t Total = 0;      // the sum of the weights; a draw is below it
        uint32_t Guide = 0;      // first guide slot
        uint64_t GuideScale = 0; // a number below Total times this, shifted right by 32, is its guide slot
    };

    // Starts a group; AddWeight then adds its entries in order, and the group ends at the next StartGroup or
    // Finish. Returns the group's index.
    uint32_t StartGroup();
    // A weight of at least 1. Throws std::length_error when the group's sum would not fit a draw.
    void AddWeight(uint32_t weight);
    void Finish();

    const Group& GroupAt(uint32_t group) const { return m_groups[group]; }
    uint32_t GroupCount() const { return static_cast<uint32_t>(m_groups.size()); }
    // The entry (counted over all groups) that the number r, drawn below the group's Total, falls on.
    uint32_t Pick(const Group& group, uint32_t r) const
    {
        uint32_t entry = m_guide[group.Guide + static_cast<uint32_t>((r * group.GuideScale) >> 32)];
        while (m_ends[entry] <= r)
            ++entry;
        return entry;
    }
    // The weight of an entry.
    uint32_t WeightAt(uint32_t entry, const Group& group) const
    {
        return m_ends[entry] - (entry == group.Begin ? 0 : m_ends[entry - 1]);
    }

private:
    void BuildGuide(Group& group);

    std::vector<Group> m_groups;
    std::vector<uint32_t> m_ends; // each entry's running sum within its group, itself included
    std::vector<uint32_t> m_guide;
    bool m_open = false; // the last group still takes weights
};

// A line of a table that a load for check-lists passed over, and why.
struct TableRemark
{
    std::string FileName; // UTF-8
    int64_t Line = 0;
    std::string Text;
};

// Where the persons of a postal entry live: a group of AddressGroups, and the highest house number.
struct PairHome
{
    int32_t Group = -1; // -1: the table does not know the pair
    int32_t HighestHouse = 0;
};

class ValidTables
{
public:
    static constexpr int32_t FirstYear = 1800;
    static constexpr int32_t LastYear = 2200;

    // Reads both tables from their paths. A table that cannot be opened or read throws ListFileError with the
    // system's text; so does a table without a pair or a name, and a line the table cannot take, the text naming
    // the line and what is wrong with it. With remarks, such a line is passed over and told there instead.
    static std::shared_ptr<const ValidTables> Load(const std::filesystem::path& addresses,
                                                   const std::filesystem::path& namesByYear,
                                                   std::vector<TableRemark>* remarks = nullptr);
    // Both tables from one folder.
    static std::shared_ptr<const ValidTables> Load(const std::filesystem::path& folder);

    // The postal pairs' homes, looked up by code and municipality as the lists' postal entry holds them.
    PairHome HomeOf(int32_t postalCode, std::string_view municipality) const;
    // For each entry of lists' postal table, from 1 (element 0 stays unknown).
    std::vector<PairHome> HomesOfPostalEntries(const TRefLists& lists) const;

    // The first names of a sex ('M' or 'Z') born in year: the table's nearest year where it has none; a group
    // index into Names, or -1 when the table has no names of the sex.
    int32_t NameGroupOf(char sex, int32_t year) const;

    WeightedGroups Addresses;
    std::vector<std::string> AddressTexts; // by entry of Addresses
    WeightedGroups Names;
    std::vector<uint32_t> NameTexts; // by entry of Names: an index into NameSpelling
    std::vector<std::string> NameSpelling;

    // What the tables hold, for check-lists.
    struct Counts
    {
        int64_t Pairs = 0;
        int64_t Groups = 0;
        int64_t Streets = 0;
        int64_t DistinctStreets = 0;
        int64_t Parts = 0;
        int64_t NameLines = 0;
        int64_t DistinctNames = 0;
        int32_t FirstNameYear = 0;
        int32_t LastNameYear = 0;
    } Figures;

private:
    struct PairKey
    {
        int32_t Code;
        std::string Municipality;
        auto operator<=>(const PairKey&) const = default;
    };
    void ReadAddresses(const std::filesystem::path& file, std::vector<TableRemark>* remarks);
    void ReadNamesByYear(const std::filesystem::path& file, std::vector<TableRemark>* remarks);

    std::vector<std::pair<PairKey, PairHome>> m_pairs; // sorted by code, then municipality
    // Name groups by year from m_firstYear and sex, men first: -1 where the table has none.
    std::vector<int32_t> m_nameGroups;
    int32_t m_firstYear = 0;
    int32_t m_lastYear = -1;
};

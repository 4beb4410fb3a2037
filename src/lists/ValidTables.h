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
#include "lists/TableBytes.h"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view AddressTableName = "adresy.csv";
inline constexpr std::string_view NamesByYearTableName = "jména podle roku.csv";

// A text of up to 255 bytes that lies within the first 16 MB of a block of bytes, in 32 bits: where it begins, and
// its length in the low 8 bits.
class TextRefs
{
public:
    static constexpr std::size_t LongestText = 255;
    static constexpr std::size_t LargestBlock = std::size_t{1} << 24;

    explicit TextRefs(std::string_view block = {}) : m_block(block) {}
    static uint32_t Pack(std::size_t begin, std::size_t length)
    {
        return static_cast<uint32_t>(begin) << 8 | static_cast<uint32_t>(length);
    }
    // text must lie within the block, begin within its first LargestBlock bytes and be at most LongestText long.
    uint32_t Ref(std::string_view text) const
    {
        return Pack(static_cast<std::size_t>(text.data() - m_block.data()), text.size());
    }
    std::string_view At(uint32_t ref) const { return {m_block.data() + (ref >> 8), ref & 0xFF}; }

private:
    std::string_view m_block;
};

// Many weighted draws kept in one place: each group's entries with their running sums and a text each, and a guide of
// a few slots a group that leads a drawn number to the entries it can fall on. The guide is small so that it stays in
// the cache beside the common entries: a draw touches little memory whatever the group's size.
class WeightedGroups
{
public:
    // Slots of a group's guide at most.
    static constexpr uint32_t GuideSlots = 64;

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
    // Room for this many entries in all.
    void Reserve(std::size_t entries);
    // An entry of a weight of at least 1 and its text (TextRefs). Throws std::length_error when the group's sum would
    // not fit a draw.
    void AddWeight(uint32_t weight, uint32_t text = 0);
    void Finish();

    const Group& GroupAt(uint32_t group) const { return m_groups[group]; }
    uint32_t GroupCount() const { return static_cast<uint32_t>(m_groups.size()); }
    // The entry (counted over all groups) that the number r, drawn below the group's Total, falls on. Its sum and
    // its text lie side by side, so that finding the one fetches the other.
    // Asks the processor to fetch the guide slot Pick(group, r) begins with, so that the read overlaps other work.
    void Prefetch(const Group& group, uint32_t r) const
    {
        __builtin_prefetch(&m_guide[group.Guide + static_cast<uint32_t>((r * group.GuideScale) >> 32)]);
    }
    uint32_t Pick(const Group& group, uint32_t r) const
    {
        const uint32_t* slot = &m_guide[group.Guide + static_cast<uint32_t>((r * group.GuideScale) >> 32)];
        uint32_t low = slot[0];
        uint32_t high = slot[1];
        // Mostly one entry: a common name or street spans slots of its own. The rare ones share a slot and are
        // searched by halves among its few entries, which lie side by side.
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (m_entries[middle].End <= r)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
    uint32_t TextOf(uint32_t entry) const { return m_entries[entry].Text; }

private:
    struct Entry
    {
        uint32_t End;  // the running sum within its group, itself included
        uint32_t Text; // its TextRefs reference
    };
    void BuildGuide(Group& group);

    std::vector<Group> m_groups;
    std::vector<Entry> m_entries;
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

// Where the persons of a postal pair live: a group of streets or parts, and the highest house number.
struct PairHome
{
    int32_t Group = -1; // -1: not known
    int32_t HighestHouse = 0;
};

// The homes of a run's postal pool, made from the address table for the pairs the pool holds only: a pool of one
// entry reads one group of the table, not its hundred thousand streets.
struct PoolHomes
{
    // By the pool's entries from 1 (element 0 stays unknown); Group is one of Groups.
    std::vector<PairHome> ByPoolEntry;
    WeightedGroups Groups;
    std::string_view TextAt(uint32_t entry) const { return Texts.At(Groups.TextOf(entry)); }
    TextRefs Texts;
    std::shared_ptr<const TableBytes> Bytes; // where the texts lie
};

class ValidTables
{
public:
    static constexpr int32_t FirstYear = 1800;
    static constexpr int32_t LastYear = 2200;

    // Reads both tables from their paths. A table that cannot be opened or read throws ListFileError with the
    // system's text; so does a table without a pair or a name, and a line the table cannot take, the text naming
    // the line and what is wrong with it. With remarks, such a line is passed over and told there instead, and every
    // line is read; without, the streets and parts of a group are read when a pool holds one of its pairs
    // (HomesOfPool), which throws for a bad line among them.
    static std::shared_ptr<const ValidTables> Load(const std::filesystem::path& addresses,
                                                   const std::filesystem::path& namesByYear,
                                                   std::vector<TableRemark>* remarks = nullptr);
    // Both tables from one folder.
    static std::shared_ptr<const ValidTables> Load(const std::filesystem::path& folder);

    // The postal pairs' homes, looked up by code and municipality as the lists' postal entry holds them; Group is a
    // group of the table.
    PairHome HomeOf(int32_t postalCode, std::string_view municipality) const;
    // How many entries of lists' postal table the table does not know.
    int32_t UnknownPostalEntries(const TRefLists& lists) const;
    // The homes of entries 1 … poolSize of pool, each an entry of lists' postal table.
    std::shared_ptr<const PoolHomes> HomesOfPool(const TRefLists& lists, const std::vector<int32_t>& pool,
                                                 int32_t poolSize) const;
    // Each street or part of a group of the table, with its weight, in the table's order. A line the group cannot
    // take throws ListFileError naming it, unless the load told of it already (with remarks) and passed it over.
    void ForEachAddress(int32_t group, const std::function<void(std::string_view, uint32_t)>& take) const;

    // The first names of a sex ('M' or 'Z') born in year: the table's nearest year where it has none; a group
    // index into Names, or -1 when the table has no names of the sex.
    int32_t NameGroupOf(char sex, int32_t year) const;

    // The first names of each year and sex.
    WeightedGroups Names;
    std::string_view NameAt(uint32_t entry) const { return m_nameTexts.At(Names.TextOf(entry)); }

    // What the tables hold, for check-lists.
    struct Counts
    {
        int64_t Pairs = 0;
        int64_t Groups = 0;
        // Counted by a load with remarks only, as check-lists makes it.
        int64_t Streets = 0;
        int64_t DistinctStreets = 0;
        int64_t Parts = 0;
        int64_t NameLines = 0;
        int64_t DistinctNames = 0;
        int32_t FirstNameYear = 0;
        int32_t LastNameYear = 0;
    } Figures;

private:
    struct PairEntry
    {
        int32_t Code;
        std::string_view Municipality; // in the table's bytes, cut as the postal list cuts it
        PairHome Home;
        int64_t Line;    // 0 where a run's load passed lines over uncounted before it
        uint32_t Offset; // where its line begins in the table's bytes
    };
    // A group's street and part lines, where they lie in the table's bytes.
    struct GroupLines
    {
        uint32_t Begin = 0;
        uint32_t End = 0;
    };
    void ReadAddresses(const std::filesystem::path& file, std::vector<TableRemark>* remarks);
    void ReadNamesByYear(const std::filesystem::path& file, std::vector<TableRemark>* remarks);

    std::shared_ptr<const TableBytes> m_addressBytes;
    std::filesystem::path m_addressFile;
    bool m_everyLineRead = false;   // whether the load read every street and part, for check-lists
    std::vector<PairEntry> m_pairs; // sorted by code, then municipality
    std::vector<GroupLines> m_groupLines;
    std::string m_nameChars; // every first name once
    TextRefs m_nameTexts;
    // Name groups by year from m_firstYear and sex, men first: -1 where the table has none.
    std::vector<int32_t> m_nameGroups;
    int32_t m_firstYear = 0;
    int32_t m_lastYear = -1;
};

#include "lists/ValidTables.h"

#include "work/Encoding.h"
#include "work/Work.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

// The sum of a group's weights must stay a number a draw can reach: random(n) takes a 32-bit signed n.
constexpr uint64_t MostTotal = 0x7FFFFFFF;

// The table's lines, LF or CR LF; empty lines are skipped. Calls take(number, text) for each, from 1.
template <class Take> void ForEachLine(std::string_view bytes, Take&& take)
{
    int64_t number = 0;
    while (!bytes.empty()) {
        ++number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            take(number, line);
    }
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t end = line.find(';');
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            return fields;
        line.remove_prefix(end + 1);
    }
}

// A whole number of decimal digits alone, from 1 up to MostTotal.
std::optional<uint32_t> ReadCount(std::string_view text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value < 1 || value > MostTotal)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// A text field of a table: not empty and without a blank at either end, as the tables are made.
bool PlainText(std::string_view text)
{
    return !text.empty() && text.front() != ' ' && text.back() != ' ';
}

// A line the table cannot take: it fails the load, or, for check-lists, becomes a remark and is passed over.
class LineRefusal
{
public:
    LineRefusal(const std::filesystem::path& file, std::vector<TableRemark>* remarks) : m_file(file), m_remarks(remarks)
    {
    }
    void operator()(int64_t line, const std::string& what) const
    {
        if (!m_remarks)
            throw ListFileError("line " + std::to_string(line) + ": " + what, m_file);
        m_remarks->push_back({m_file.filename().string(), line, what});
    }

private:
    const std::filesystem::path& m_file;
    std::vector<TableRemark>* m_remarks;
};

std::string Quoted(std::string_view text)
{
    return "'" + cp1250::ToUtf8(text) + "'";
}

} // namespace

uint32_t WeightedGroups::StartGroup()
{
    Finish();
    Group group;
    group.Begin = group.End = static_cast<uint32_t>(m_ends.size());
    m_groups.push_back(group);
    m_open = true;
    return static_cast<uint32_t>(m_groups.size() - 1);
}

void WeightedGroups::AddWeight(uint32_t weight)
{
    Group& group = m_groups.back();
    const uint64_t total = uint64_t{group.Total} + weight;
    if (weight == 0 || total > MostTotal)
        throw std::length_error("the weights of a group must be at least 1 and add up to at most " +
                                std::to_string(MostTotal));
    group.Total = static_cast<uint32_t>(total);
    m_ends.push_back(group.Total);
    group.End = static_cast<uint32_t>(m_ends.size());
}

void WeightedGroups::Finish()
{
    if (m_open)
        BuildGuide(m_groups.back());
    m_open = false;
}

void WeightedGroups::BuildGuide(Group& group)
{
    // One slot for each entry: a number r below Total goes to slot r · slots / Total, and the slot holds the first
    // entry that any number of that slot can fall on, so that the entry is found from there going on.
    const uint32_t slots = std::max<uint32_t>(group.End - group.Begin, 1);
    group.Guide = static_cast<uint32_t>(m_guide.size());
    group.GuideScale = group.Total == 0 ? 0 : (uint64_t{slots} << 32) / group.Total;
    m_guide.resize(m_guide.size() + slots, group.End == group.Begin ? group.Begin : group.End - 1);
    uint32_t next = 0;
    for (uint32_t entry = group.Begin; entry < group.End; ++entry) {
        const auto last = static_cast<uint32_t>((uint64_t{m_ends[entry] - 1} * group.GuideScale) >> 32);
        for (; next <= last && next < slots; ++next)
            m_guide[group.Guide + next] = entry;
    }
}

std::shared_ptr<const ValidTables> ValidTables::Load(const std::filesystem::path& addresses,
                                                     const std::filesystem::path& namesByYear,
                                                     std::vector<TableRemark>* remarks)
{
    auto tables = std::make_shared<ValidTables>();
    tables->ReadAddresses(addresses, remarks);
    tables->ReadNamesByYear(namesByYear, remarks);
    return tables;
}

std::shared_ptr<const ValidTables> ValidTables::Load(const std::filesystem::path& folder)
{
    return Load(folder / std::filesystem::u8path(AddressTableName),
                folder / std::filesystem::u8path(NamesByYearTableName));
}

void ValidTables::ReadAddresses(const std::filesystem::path& file, std::vector<TableRemark>* remarks)
{
    const std::string bytes = ReadListFileBytes(file);
    const LineRefusal refuse(file, remarks);
    std::vector<int64_t> pairLines; // by pair of m_pairs
    std::size_t groupPairs = 0;     // the pairs at the end of m_pairs that wait for the group's entries
    bool entries = false;           // whether the group being read has its entries yet
    std::unordered_map<std::string, char> streets;

    const auto endGroup = [&] {
        if (!entries && groupPairs > 0) {
            refuse(pairLines[m_pairs.size() - groupPairs], "a postal pair without streets or parts after it");
            m_pairs.resize(m_pairs.size() - groupPairs);
            pairLines.resize(m_pairs.size());
        }
        groupPairs = 0;
        entries = false;
    };
    ForEachLine(bytes, [&](int64_t number, std::string_view line) {
        const std::vector<std::string_view> fields = Fields(line);
        const std::string_view kind = fields[0];
        if (kind == "P") {
            if (fields.size() != 4)
                return refuse(number, "a postal pair needs 4 fields (P;code;municipality;highest house number), "
                                      "not " +
                                          std::to_string(fields.size()));
            const std::string_view code = fields[1];
            std::optional<int32_t> value;
            if (code.size() == 6 && code[3] == ' ' && code.find_first_not_of("0123456789 ") == std::string_view::npos)
                value = TextToInt(std::string(code.substr(0, 3)) + std::string(code.substr(4, 2)));
            if (!value)
                return refuse(number, Quoted(code) + " is not a postal code written NNN NN");
            if (!PlainText(fields[2]))
                return refuse(number, "the municipality is empty or has a blank at an end");
            const std::optional<uint32_t> highest = ReadCount(fields[3]);
            if (!highest)
                return refuse(number,
                              "the highest house number " + Quoted(fields[3]) + " is not a whole number from 1");
            if (entries)
                endGroup();
            BoundedText<25> stored; // the municipality as the postal list keeps it
            stored.Assign(fields[2]);
            const PairHome home{static_cast<int32_t>(Addresses.GroupCount()), static_cast<int32_t>(*highest)};
            m_pairs.push_back({PairKey{*value, std::string(stored.View())}, home});
            pairLines.push_back(number);
            ++groupPairs;
            return;
        }
        if (kind == "U" || kind == "C") {
            if (fields.size() != 3)
                return refuse(number, "a street or part needs 3 fields (" + std::string(kind) + ";name;weight), not " +
                                          std::to_string(fields.size()));
            if (groupPairs == 0)
                return refuse(number, "a street or part before any postal pair");
            if (!PlainText(fields[1]))
                return refuse(number, "the name is empty or has a blank at an end");
            const std::optional<uint32_t> weight = ReadCount(fields[2]);
            if (!weight)
                return refuse(number, "the weight " + Quoted(fields[2]) + " is not a whole number from 1");
            if (!entries) {
                Addresses.StartGroup();
                entries = true;
            }
            try {
                Addresses.AddWeight(*weight);
            } catch (const std::length_error& e) {
                return refuse(number, e.what());
            }
            AddressTexts.emplace_back(fields[1]);
            if (kind == "U") {
                ++Figures.Streets;
                streets.emplace(fields[1], 'U');
            } else {
                ++Figures.Parts;
            }
            return;
        }
        refuse(number, "a line begins with P, U or C, not " + Quoted(kind));
    });
    endGroup();
    Addresses.Finish();
    Figures.Groups = Addresses.GroupCount();
    Figures.DistinctStreets = static_cast<int64_t>(streets.size());

    // Sorted for the look-up; a pair that stands twice would give its persons two homes.
    std::vector<std::size_t> order(m_pairs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return m_pairs[a].first < m_pairs[b].first; });
    std::vector<std::pair<PairKey, PairHome>> sorted;
    sorted.reserve(m_pairs.size());
    int64_t sortedLine = 0; // the line of the last pair kept
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        if (!sorted.empty() && m_pairs[i].first == sorted.back().first) {
            refuse(pairLines[i], "the postal pair of line " + std::to_string(sortedLine) + " stands again");
            continue;
        }
        sortedLine = pairLines[i];
        sorted.push_back(std::move(m_pairs[i]));
    }
    m_pairs = std::move(sorted);
    Figures.Pairs = static_cast<int64_t>(m_pairs.size());
    if (m_pairs.empty())
        throw ListFileError("holds no postal pair", file);
}

void ValidTables::ReadNamesByYear(const std::filesystem::path& file, std::vector<TableRemark>* remarks)
{
    const std::string bytes = ReadListFileBytes(file);
    const LineRefusal refuse(file, remarks);
    // By year and sex (0 men, 1 women): each name's spelling and weight, in the table's order.
    std::map<std::pair<int32_t, int>, std::vector<std::pair<uint32_t, uint32_t>>> byYear;
    std::map<std::pair<int32_t, int>, uint64_t> totals;
    std::unordered_map<std::string, uint32_t> spellings;
    std::map<std::tuple<int32_t, int, uint32_t>, int64_t> seen;
    ForEachLine(bytes, [&](int64_t number, std::string_view line) {
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() != 4)
            return refuse(number,
                          "a name needs 4 fields (year;sex;name;bearers), not " + std::to_string(fields.size()));
        const std::optional<uint32_t> year = ReadCount(fields[0]);
        if (!year || *year < FirstYear || *year > LastYear)
            return refuse(number, "the year " + Quoted(fields[0]) + " is not a year from " + std::to_string(FirstYear) +
                                      " to " + std::to_string(LastYear));
        if (fields[1] != "M" && fields[1] != "Z")
            return refuse(number, "the sex " + Quoted(fields[1]) + " is neither M nor Z");
        if (!PlainText(fields[2]))
            return refuse(number, "the name is empty or has a blank at an end");
        const std::optional<uint32_t> weight = ReadCount(fields[3]);
        if (!weight)
            return refuse(number, "the bearers " + Quoted(fields[3]) + " are not a whole number from 1");
        const std::pair<int32_t, int> key{static_cast<int32_t>(*year), fields[1] == "M" ? 0 : 1};
        if (totals[key] + *weight > MostTotal)
            return refuse(number, "the bearers of year " + std::to_string(*year) + " add up to more than " +
                                      std::to_string(MostTotal));
        const auto [spelling, added] =
            spellings.emplace(std::string(fields[2]), static_cast<uint32_t>(NameSpelling.size()));
        const auto [earlier, fresh] = seen.emplace(std::tuple{key.first, key.second, spelling->second}, number);
        if (!fresh)
            return refuse(number, "the name " + Quoted(fields[2]) + " stands for this year and sex on line " +
                                      std::to_string(earlier->second) + " already");
        if (added)
            NameSpelling.emplace_back(fields[2]);
        totals[key] += *weight;
        byYear[key].emplace_back(spelling->second, *weight);
        ++Figures.NameLines;
    });
    if (byYear.empty())
        throw ListFileError("holds no first name", file);

    m_firstYear = byYear.begin()->first.first;
    m_lastYear = byYear.rbegin()->first.first;
    const int32_t years = m_lastYear - m_firstYear + 1;
    m_nameGroups.assign(static_cast<std::size_t>(years) * 2, -1);
    for (const auto& [key, names] : byYear) {
        const uint32_t group = Names.StartGroup();
        for (const auto& [spelling, weight] : names) {
            Names.AddWeight(weight);
            NameTexts.push_back(spelling);
        }
        m_nameGroups[static_cast<std::size_t>(key.first - m_firstYear) * 2 + static_cast<std::size_t>(key.second)] =
            static_cast<int32_t>(group);
    }
    Names.Finish();
    // A year the table lacks for a sex takes the nearest year it has, the earlier one on a tie.
    for (std::size_t sex = 0; sex < 2; ++sex) {
        std::vector<int32_t> own(static_cast<std::size_t>(years));
        for (std::size_t y = 0; y < own.size(); ++y)
            own[y] = m_nameGroups[y * 2 + sex];
        for (int32_t y = 0; y < years; ++y) {
            for (int32_t distance = 1; m_nameGroups[static_cast<std::size_t>(y) * 2 + sex] < 0 && distance < years;
                 ++distance) {
                for (const int32_t near : {y - distance, y + distance})
                    if (near >= 0 && near < years && own[static_cast<std::size_t>(near)] >= 0 &&
                        m_nameGroups[static_cast<std::size_t>(y) * 2 + sex] < 0)
                        m_nameGroups[static_cast<std::size_t>(y) * 2 + sex] = own[static_cast<std::size_t>(near)];
            }
        }
    }
    Figures.DistinctNames = static_cast<int64_t>(NameSpelling.size());
    Figures.FirstNameYear = m_firstYear;
    Figures.LastNameYear = m_lastYear;
}

PairHome ValidTables::HomeOf(int32_t postalCode, std::string_view municipality) const
{
    const auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), std::pair(postalCode, municipality),
                                     [](const std::pair<PairKey, PairHome>& entry, const auto& key) {
                                         return entry.first.Code != key.first ? entry.first.Code < key.first
                                                                              : entry.first.Municipality < key.second;
                                     });
    if (at == m_pairs.end() || at->first.Code != postalCode || at->first.Municipality != municipality)
        return {};
    return at->second;
}

std::vector<PairHome> ValidTables::HomesOfPostalEntries(const TRefLists& lists) const
{
    std::vector<PairHome> homes(static_cast<std::size_t>(std::max(lists.PostalCount, 0)) + 1);
    for (int32_t i = 1; i <= lists.PostalCount; ++i)
        homes[static_cast<std::size_t>(i)] = HomeOf(lists.PostalCodes[static_cast<std::size_t>(i)],
                                                    lists.Municipalities[static_cast<std::size_t>(i)].View());
    return homes;
}

int32_t ValidTables::NameGroupOf(char sex, int32_t year) const
{
    if (m_nameGroups.empty())
        return -1;
    year = std::clamp(year, m_firstYear, m_lastYear);
    return m_nameGroups[static_cast<std::size_t>(year - m_firstYear) * 2 + (sex == 'M' ? 0 : 1)];
}

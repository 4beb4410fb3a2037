#include "lists/ValidTables.h"

#include "work/Encoding.h"
#include "work/Work.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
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

// A line's fields between its ";"s: the first few, and how many there are in all.
struct LineFields
{
    static constexpr std::size_t Kept = 5;
    std::array<std::string_view, Kept> Field{};
    std::size_t Count = 0;
    std::string_view operator[](std::size_t i) const { return Field[i]; }
    std::size_t size() const { return Count; }
};

// Fields are a few bytes each: a plain loop finds their ends faster than a search called for each.
LineFields Fields(std::string_view line)
{
    LineFields fields;
    const char* begin = line.data();
    const char* const end = begin + line.size();
    for (const char* at = begin;; ++at) {
        if (at != end && *at != ';')
            continue;
        if (fields.Count < LineFields::Kept)
            fields.Field[fields.Count] = std::string_view(begin, static_cast<std::size_t>(at - begin));
        ++fields.Count;
        if (at == end)
            return fields;
        begin = at + 1;
    }
}

// About as many lines as bytes / 16, the tables' lines being short: room for them at once.
std::size_t LinesAbout(std::string_view bytes)
{
    return bytes.size() / 16 + 16;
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

void WeightedGroups::Reserve(std::size_t entries)
{
    m_entries.reserve(entries);
}

uint32_t WeightedGroups::StartGroup()
{
    Finish();
    Group group;
    group.Begin = group.End = static_cast<uint32_t>(m_entries.size());
    m_groups.push_back(group);
    m_open = true;
    return static_cast<uint32_t>(m_groups.size() - 1);
}

void WeightedGroups::AddWeight(uint32_t weight, uint32_t text)
{
    Group& group = m_groups.back();
    const uint64_t total = uint64_t{group.Total} + weight;
    if (weight == 0 || total > MostTotal)
        throw std::length_error("the weights of a group must be at least 1 and add up to at most " +
                                std::to_string(MostTotal));
    group.Total = static_cast<uint32_t>(total);
    m_entries.push_back({group.Total, text});
    group.End = static_cast<uint32_t>(m_entries.size());
}

void WeightedGroups::Finish()
{
    if (m_open)
        BuildGuide(m_groups.back());
    m_open = false;
}

void WeightedGroups::BuildGuide(Group& group)
{
    // A number r below Total goes to slot r · slots / Total; slot s holds the first entry that any number of the
    // slot can fall on, and slot s + 1 the last, so that the entry lies between the two. One slot more than there
    // are slots holds the group's last entry.
    const uint32_t slots = std::clamp<uint32_t>(group.End - group.Begin, 1, GuideSlots);
    group.Guide = static_cast<uint32_t>(m_guide.size());
    group.GuideScale = group.Total == 0 ? 0 : (uint64_t{slots} << 32) / group.Total;
    m_guide.resize(m_guide.size() + slots + 1, group.End == group.Begin ? group.Begin : group.End - 1);
    uint32_t next = 0;
    for (uint32_t entry = group.Begin; entry < group.End; ++entry) {
        const auto last = static_cast<uint32_t>((uint64_t{m_entries[entry].End - 1} * group.GuideScale) >> 32);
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

namespace {

// A street or part line's fields as the table holds them, or why not.
struct AddressLine
{
    std::string_view Name;
    uint32_t Weight = 0;
    std::string Fault; // empty for a good line
};

AddressLine ReadAddressLine(const LineFields& fields)
{
    AddressLine line;
    if (fields.size() != 3)
        line.Fault = "a street or part needs 3 fields (" + std::string(fields[0]) + ";name;weight), not " +
                     std::to_string(fields.size());
    else if (!PlainText(fields[1]))
        line.Fault = "the name is empty or has a blank at an end";
    else if (fields[1].size() > TextRefs::LongestText)
        line.Fault = "the name is longer than " + std::to_string(TextRefs::LongestText) + " bytes";
    else if (const std::optional<uint32_t> weight = ReadCount(fields[2]))
        line = {fields[1], *weight, {}};
    else
        line.Fault = "the weight " + Quoted(fields[2]) + " is not a whole number from 1";
    return line;
}

// The common line "U;name;weight" or "C;name;weight" read without splitting it into fields first: a table holds a
// hundred thousand of them. Empty for any other line, which the fields then tell what is wrong with.
std::optional<std::pair<std::string_view, uint32_t>> QuickAddressLine(std::string_view line)
{
    if (line.size() < 5 || (line[0] != 'U' && line[0] != 'C') || line[1] != ';')
        return std::nullopt;
    const std::size_t last = line.rfind(';');
    const std::string_view name = line.substr(2, last - 2);
    if (last <= 2 || !PlainText(name) || name.size() > TextRefs::LongestText ||
        name.find(';') != std::string_view::npos)
        return std::nullopt;
    const std::optional<uint32_t> weight = ReadCount(line.substr(last + 1));
    if (!weight)
        return std::nullopt;
    return std::pair(name, *weight);
}

// A line of the names by year: its fields, or why it cannot be used.
struct NameLine
{
    std::optional<uint32_t> Year;
    char Sex = 0;
    std::string_view Name;
    std::optional<uint32_t> Weight;
    std::string Fault;
};

NameLine ReadNameLine(const LineFields& fields)
{
    NameLine line;
    if (fields.size() != 4) {
        line.Fault = "a name needs 4 fields (year;sex;name;bearers), not " + std::to_string(fields.size());
        return line;
    }
    line.Year = ReadCount(fields[0]);
    line.Name = fields[2];
    line.Weight = ReadCount(fields[3]);
    if (!line.Year || *line.Year < ValidTables::FirstYear || *line.Year > ValidTables::LastYear)
        line.Fault = "the year " + Quoted(fields[0]) + " is not a year from " + std::to_string(ValidTables::FirstYear) +
                     " to " + std::to_string(ValidTables::LastYear);
    else if (fields[1] != "M" && fields[1] != "Z")
        line.Fault = "the sex " + Quoted(fields[1]) + " is neither M nor Z";
    else if (!PlainText(fields[2]))
        line.Fault = "the name is empty or has a blank at an end";
    else if (fields[2].size() > TextRefs::LongestText)
        line.Fault = "the name is longer than " + std::to_string(TextRefs::LongestText) + " bytes";
    else if (!line.Weight)
        line.Fault = "the bearers " + Quoted(fields[3]) + " are not a whole number from 1";
    else
        line.Sex = fields[1][0];
    return line;
}

// The common line "yyyy;S;name;bearers" read without splitting it into fields first; empty for any other line.
std::optional<NameLine> QuickNameLine(std::string_view line)
{
    if (line.size() < 10 || line[4] != ';' || (line[5] != 'M' && line[5] != 'Z') || line[6] != ';')
        return std::nullopt;
    NameLine read;
    read.Year = ReadCount(line.substr(0, 4));
    const std::size_t last = line.rfind(';');
    read.Name = line.substr(7, last - 7);
    read.Weight = ReadCount(line.substr(last + 1));
    read.Sex = line[5];
    if (!read.Year || *read.Year < ValidTables::FirstYear || *read.Year > ValidTables::LastYear || last <= 7 ||
        !PlainText(read.Name) || read.Name.size() > TextRefs::LongestText ||
        read.Name.find(';') != std::string_view::npos || !read.Weight)
        return std::nullopt;
    return read;
}

} // namespace

void ValidTables::ReadAddresses(const std::filesystem::path& file, std::vector<TableRemark>* remarks)
{
    m_addressBytes = TableBytes::Read(file);
    m_addressFile = file;
    m_everyLineRead = remarks != nullptr;
    const std::string_view bytes = m_addressBytes->View();
    if (bytes.size() > TextRefs::LargestBlock)
        throw ListFileError("is larger than the " + std::to_string(TextRefs::LargestBlock >> 20) + " MB a table may be",
                            file);
    const LineRefusal refuseLine(file, remarks);
    // A run's load passes over the lines of a group after its first without counting them: a line's number is then
    // counted from the start where it is needed, for a message.
    const auto lineAt = [&bytes](std::size_t offset) {
        return static_cast<int64_t>(
                   std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n')) +
               1;
    };
    const auto lineOf = [&lineAt](const PairEntry& pair) { return pair.Line ? pair.Line : lineAt(pair.Offset); };
    std::size_t groupPairs = 0; // the pairs at the end of m_pairs that wait for the group's entries
    bool entries = false;       // whether the group being read has its entries yet
    uint64_t total = 0;         // the weights of the group so far
    std::unordered_set<std::string_view> streets;

    const auto endGroup = [&] {
        if (!entries && groupPairs > 0) {
            refuseLine(lineOf(m_pairs[m_pairs.size() - groupPairs]), "a postal pair without streets or parts after it");
            m_pairs.resize(m_pairs.size() - groupPairs);
        }
        groupPairs = 0;
        entries = false;
    };
    // A street or part of the group being read.
    const auto addEntry = [&](int64_t number, std::string_view line, std::string_view name, uint32_t weight) {
        const auto refuse = [&](int64_t, const std::string& what) {
            refuseLine(number ? number : lineAt(static_cast<std::size_t>(line.data() - bytes.data())), what);
        };
        if (groupPairs == 0)
            return refuse(number, "a street or part before any postal pair");
        if (!entries)
            total = 0;
        if (total + weight > MostTotal)
            return refuse(number, "the weights of a group must add up to at most " + std::to_string(MostTotal));
        total += weight;
        const auto begin = static_cast<uint32_t>(line.data() - bytes.data());
        const auto end = static_cast<uint32_t>(begin + line.size());
        if (!entries) {
            m_groupLines.push_back({begin, end});
            entries = true;
        }
        m_groupLines.back().End = end;
        if (line[0] == 'U') {
            ++Figures.Streets;
            if (remarks)
                streets.insert(name);
        } else {
            ++Figures.Parts;
        }
    };
    const auto readLine = [&](int64_t known, std::string_view line) {
        const auto offset = static_cast<std::size_t>(line.data() - bytes.data());
        const auto refuse = [&](int64_t, const std::string& what) { refuseLine(known ? known : lineAt(offset), what); };
        const int64_t number = known;
        if (const auto quick = QuickAddressLine(line))
            return addEntry(number, line, quick->first, quick->second);
        const LineFields fields = Fields(line);
        const std::string_view kind = fields[0];
        if (kind == "P") {
            if (fields.size() != 4)
                return refuse(number, "a postal pair needs 4 fields (P;code;municipality;highest house number), not " +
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
            // The municipality as the postal list keeps it.
            const std::string_view stored =
                fields[2].substr(0, decltype(TRefLists::Municipalities)::value_type::Capacity);
            const PairHome home{static_cast<int32_t>(m_groupLines.size()), static_cast<int32_t>(*highest)};
            m_pairs.push_back({*value, stored, home, number, static_cast<uint32_t>(offset)});
            ++groupPairs;
            return;
        }
        if (kind == "U" || kind == "C") {
            const AddressLine entry = ReadAddressLine(fields);
            if (!entry.Fault.empty())
                return refuse(number, entry.Fault);
            return addEntry(number, line, entry.Name, entry.Weight);
        }
        refuse(number, "a line begins with P, U or C, not " + Quoted(kind));
    };
    // A run reads only the pairs here: a group's streets are read, and checked, when its pool holds one of its pairs
    // (HomesOfPool). check-lists, with remarks, reads every line.
    int64_t number = 0; // 0 once lines were passed over uncounted
    for (std::size_t at = 0; at < bytes.size();) {
        if (number >= 0)
            ++number;
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end + 1;
        if (line.empty())
            continue;
        const bool starts = !entries;
        readLine(std::max<int64_t>(number, 0), line);
        if (remarks || !starts || !entries || at >= bytes.size())
            continue;
        // The group's first street or part: its lines run to the next pair.
        const std::size_t next = bytes.find("\nP;", end);
        const std::size_t blockEnd = next == std::string_view::npos ? bytes.size() : next;
        if (blockEnd <= end)
            continue; // the group is this one line
        number = -1;
        m_groupLines.back().End = static_cast<uint32_t>(blockEnd);
        at = blockEnd + 1;
    }
    endGroup();
    Figures.Groups = static_cast<int64_t>(m_groupLines.size());
    Figures.DistinctStreets = static_cast<int64_t>(streets.size());

    // Sorted for the look-up; a pair that stands twice would give its persons two homes.
    std::sort(m_pairs.begin(), m_pairs.end(), [](const PairEntry& a, const PairEntry& b) {
        return std::tie(a.Code, a.Municipality, a.Offset) < std::tie(b.Code, b.Municipality, b.Offset);
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_pairs.size(); ++i) {
        if (kept > 0 && m_pairs[i].Code == m_pairs[kept - 1].Code &&
            m_pairs[i].Municipality == m_pairs[kept - 1].Municipality) {
            refuseLine(lineOf(m_pairs[i]),
                       "the postal pair of line " + std::to_string(lineOf(m_pairs[kept - 1])) + " stands again");
            continue;
        }
        m_pairs[kept++] = m_pairs[i];
    }
    m_pairs.resize(kept);
    Figures.Pairs = static_cast<int64_t>(m_pairs.size());
    if (m_pairs.empty())
        throw ListFileError("holds no postal pair", file);
}

void ValidTables::ForEachAddress(int32_t group, const std::function<void(std::string_view, uint32_t)>& take) const
{
    const GroupLines& lines = m_groupLines[static_cast<std::size_t>(group)];
    const std::string_view table = m_addressBytes->View();
    const std::string_view bytes = table.substr(lines.Begin, lines.End - lines.Begin);
    uint64_t total = 0;
    ForEachLine(bytes, [&](int64_t, std::string_view line) {
        const auto quick = QuickAddressLine(line);
        if (quick && total + quick->second <= MostTotal) {
            total += quick->second;
            return take(quick->first, quick->second);
        }
        // A load for check-lists told of the line and passed it over; a run's load left it to be read here.
        if (m_everyLineRead)
            return;
        const LineFields fields = Fields(line);
        std::string fault = "the weights of a group must add up to at most " + std::to_string(MostTotal);
        if (fields[0] != "U" && fields[0] != "C")
            fault = fields[0] == "P" ? "a postal pair in a group's streets"
                                     : "a line begins with P, U or C, not " + Quoted(fields[0]);
        else if (!quick)
            fault = ReadAddressLine(fields).Fault;
        const auto at = static_cast<std::size_t>(line.data() - table.data());
        const auto number = std::count(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        throw ListFileError("line " + std::to_string(number) + ": " + fault, m_addressFile);
    });
}

std::shared_ptr<const PoolHomes> ValidTables::HomesOfPool(const TRefLists& lists, const std::vector<int32_t>& pool,
                                                          int32_t poolSize) const
{
    auto homes = std::make_shared<PoolHomes>();
    homes->Bytes = m_addressBytes;
    homes->Texts = TextRefs(m_addressBytes->View());
    // Entry 0 of a pool is unused: a pool of n entries is n + 1 long.
    const auto size =
        pool.empty()
            ? std::size_t{0}
            : static_cast<std::size_t>(std::clamp<int64_t>(poolSize, 0, static_cast<int64_t>(pool.size()) - 1));
    homes->ByPoolEntry.resize(size + 1);
    std::unordered_map<int32_t, int32_t> groupOf; // the table's group to the pool's
    for (std::size_t j = 1; j <= size; ++j) {
        const int32_t entry = pool[j];
        if (entry < 1 || entry > lists.PostalCount)
            continue;
        PairHome home = HomeOf(lists.PostalCodes[static_cast<std::size_t>(entry)],
                               lists.Municipalities[static_cast<std::size_t>(entry)].View());
        if (home.Group < 0)
            continue;
        const auto [at, added] = groupOf.try_emplace(home.Group, static_cast<int32_t>(homes->Groups.GroupCount()));
        if (added) {
            homes->Groups.StartGroup();
            ForEachAddress(home.Group, [&homes](std::string_view name, uint32_t weight) {
                homes->Groups.AddWeight(weight, homes->Texts.Ref(name));
            });
        }
        home.Group = at->second;
        homes->ByPoolEntry[j] = home;
    }
    homes->Groups.Finish();
    return homes;
}

void ValidTables::ReadNamesByYear(const std::filesystem::path& file, std::vector<TableRemark>* remarks)
{
    // The names are copied out: the bytes are let go at the end.
    const std::shared_ptr<const TableBytes> held = TableBytes::Read(file);
    const std::string_view bytes = held->View();
    const LineRefusal refuse(file, remarks);
    const std::size_t lines = LinesAbout(bytes);
    Names.Reserve(lines);
    constexpr auto Years = static_cast<std::size_t>(LastYear - FirstYear + 1);
    // Group and first line of each year and sex (men first) from FirstYear; -1 before its first line.
    std::vector<std::pair<int32_t, int64_t>> groupOf(Years * 2, {-1, 0});
    int32_t open = -1;                                        // the group whose lines are being read
    std::unordered_map<std::string_view, uint32_t> spellings; // views into bytes
    spellings.reserve(4096);                                  // the names of a country, without growing
    // Each spelling's text, and the group in which it stood last, on which line.
    struct Spelling
    {
        int32_t Group;
        int64_t Line;
        uint32_t Text;
    };
    std::vector<Spelling> lastOf;
    ForEachLine(bytes, [&](int64_t number, std::string_view line) {
        NameLine fields;
        if (const auto quick = QuickNameLine(line)) {
            fields = *quick;
        } else {
            const NameLine read = ReadNameLine(Fields(line));
            if (!read.Fault.empty())
                return refuse(number, read.Fault);
            fields = read;
        }
        const std::optional<uint32_t> year = fields.Year;
        const std::optional<uint32_t> weight = fields.Weight;
        auto& group = groupOf[(*year - FirstYear) * 2 + (fields.Sex == 'M' ? 0u : 1u)];
        if (group.first < 0) {
            group = {static_cast<int32_t>(Names.StartGroup()), number};
            open = group.first;
        } else if (group.first != open) {
            return refuse(number, "the names of year " + std::to_string(*year) + " and sex " +
                                      std::string(1, fields.Sex) + " began on line " + std::to_string(group.second) +
                                      " and stand together there");
        }
        const auto [spelling, added] = spellings.try_emplace(fields.Name, static_cast<uint32_t>(lastOf.size()));
        if (added) {
            if (m_nameChars.size() + fields.Name.size() > TextRefs::LargestBlock)
                return refuse(number, "the names take more than the " + std::to_string(TextRefs::LargestBlock >> 20) +
                                          " MB the table may hold");
            lastOf.push_back(Spelling{-1, 0, TextRefs::Pack(m_nameChars.size(), fields.Name.size())});
            m_nameChars.append(fields.Name);
        }
        auto& last = lastOf[spelling->second];
        if (last.Group == group.first)
            return refuse(number, "the name " + Quoted(fields.Name) + " stands for this year and sex on line " +
                                      std::to_string(last.Line) + " already");
        try {
            Names.AddWeight(*weight, last.Text);
        } catch (const std::length_error& e) {
            return refuse(number, e.what());
        }
        last.Group = group.first;
        last.Line = number;
        ++Figures.NameLines;
    });
    Names.Finish();

    // The years from the table's first to its last; a year the table lacks for a sex takes the nearest year it has
    // for the sex, the earlier one on a tie.
    std::size_t first = Years;
    std::size_t last = 0;
    for (std::size_t y = 0; y < Years; ++y) {
        if (groupOf[y * 2].first >= 0 || groupOf[y * 2 + 1].first >= 0) {
            first = std::min(first, y);
            last = y;
        }
    }
    if (first == Years)
        throw ListFileError("holds no first name", file);
    m_firstYear = FirstYear + static_cast<int32_t>(first);
    m_lastYear = FirstYear + static_cast<int32_t>(last);
    m_nameGroups.assign((last - first + 1) * 2, -1);
    for (std::size_t sex = 0; sex < 2; ++sex) {
        for (std::size_t y = first; y <= last; ++y) {
            int32_t& chosen = m_nameGroups[(y - first) * 2 + sex];
            for (std::size_t distance = 0; chosen < 0 && distance < Years; ++distance) {
                if (y >= distance && groupOf[(y - distance) * 2 + sex].first >= 0)
                    chosen = groupOf[(y - distance) * 2 + sex].first;
                else if (y + distance < Years && groupOf[(y + distance) * 2 + sex].first >= 0)
                    chosen = groupOf[(y + distance) * 2 + sex].first;
            }
        }
    }
    m_nameTexts = TextRefs(m_nameChars);
    Figures.DistinctNames = static_cast<int64_t>(lastOf.size());
    Figures.FirstNameYear = m_firstYear;
    Figures.LastNameYear = m_lastYear;
}

PairHome ValidTables::HomeOf(int32_t postalCode, std::string_view municipality) const
{
    const auto at =
        std::lower_bound(m_pairs.begin(), m_pairs.end(), std::pair(postalCode, municipality),
                         [](const PairEntry& entry, const auto& key) {
                             return std::tie(entry.Code, entry.Municipality) < std::tie(key.first, key.second);
                         });
    if (at == m_pairs.end() || at->Code != postalCode || at->Municipality != municipality)
        return {};
    return at->Home;
}

int32_t ValidTables::UnknownPostalEntries(const TRefLists& lists) const
{
    int32_t unknown = 0;
    for (int32_t i = 1; i <= lists.PostalCount; ++i)
        if (HomeOf(lists.PostalCodes[static_cast<std::size_t>(i)],
                   lists.Municipalities[static_cast<std::size_t>(i)].View())
                .Group < 0)
            ++unknown;
    return unknown;
}

int32_t ValidTables::NameGroupOf(char sex, int32_t year) const
{
    if (m_nameGroups.empty())
        return -1;
    year = std::clamp(year, m_firstYear, m_lastYear);
    return m_nameGroups[static_cast<std::size_t>(year - m_firstYear) * 2 + (sex == 'M' ? 0 : 1)];
}

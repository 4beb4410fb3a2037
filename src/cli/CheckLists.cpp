#include "cli/CheckLists.h"

#include "lists/DefaultLists.h"
#include "lists/RefLists.h"
#include "lists/ValidTables.h"
#include "work/Encoding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {
// The weights a user editing a list wants to see: an entry drawn k times as often stands k times in its list.
constexpr std::size_t MostFrequentShown = 5;

// A count as a share of total with one decimal, rounded half up: 1 of 3 is "33.3%".
std::string Share(int64_t count, int64_t total)
{
    const int64_t tenths = (count * 2000 + total) / (2 * total);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// "N distinct" and, when some entry stands more than once, the most frequent ones with their count and share; ties
// in the order the entries first appear. Entries are UTF-8; extra follows the distinct count.
std::string DescribeWeights(const std::vector<std::string>& entries, const std::string& extra = {})
{
    std::map<std::string, std::size_t> indexOf;
    std::vector<std::pair<std::string, int64_t>> counts; // in order of first appearance
    for (const auto& entry : entries) {
        const auto [at, added] = indexOf.try_emplace(entry, counts.size());
        if (added)
            counts.emplace_back(entry, 0);
        ++counts[at->second].second;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text = std::to_string(counts.size()) + " distinct" + extra;
    if (counts.empty() || counts.front().second == 1)
        return text + ", each once";
    text += "; most frequent:";
    const auto total = static_cast<int64_t>(entries.size());
    for (std::size_t i = 0; i < counts.size() && i < MostFrequentShown; ++i)
        text += std::string(i == 0 ? " " : ", ") + counts[i].first + " (" + std::to_string(counts[i].second) + ", " +
                Share(counts[i].second, total) + ")";
    return text;
}

template <std::size_t N> std::string TextWeights(const std::vector<BoundedText<N>>& table, int32_t count)
{
    std::vector<std::string> entries;
    for (int32_t i = 1; i <= count; ++i)
        entries.push_back(cp1250::ToUtf8(table[static_cast<std::size_t>(i)].View()));
    return DescribeWeights(entries);
}

// The postal code as the list writes it, "110 00".
std::string CodeText(int32_t code)
{
    std::string digits = std::to_string(code);
    digits.insert(0, digits.size() < 5 ? 5 - digits.size() : 0, '0');
    return digits.substr(0, digits.size() - 2) + " " + digits.substr(digits.size() - 2);
}

// A postal line is a pair: the same municipality under several codes is as it should be.
std::string PostalWeights(const TRefLists& lists)
{
    std::vector<std::string> pairs;
    std::set<int32_t> codes;
    std::set<std::string> municipalities;
    for (int32_t i = 1; i <= lists.PostalCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::string municipality = cp1250::ToUtf8(lists.Municipalities[index].View());
        pairs.push_back(CodeText(lists.PostalCodes[index]) + ";" + municipality);
        codes.insert(lists.PostalCodes[index]);
        municipalities.insert(municipality);
    }
    return DescribeWeights(pairs, " (" + std::to_string(codes.size()) + " postal codes, " +
                                      std::to_string(municipalities.size()) + " municipalities)");
}

struct FileTable
{
    int32_t TRefLists::*Count;
    int32_t EntryCapacity;
    int CharacterCapacity;
    std::string (*Weights)(const TRefLists& lists);
};

// In the order of ListFileNames.
constexpr std::array<FileTable, 7> FileTables = {{
    {&TRefLists::FemaleSurnameCount, TRefLists::SurnameCapacity, 20,
     [](const TRefLists& l) { return TextWeights(l.FemaleSurnames, l.FemaleSurnameCount); }},
    {&TRefLists::MaleFirstNameCount, TRefLists::FirstNameCapacity, 20,
     [](const TRefLists& l) { return TextWeights(l.MaleFirstNames, l.MaleFirstNameCount); }},
    {&TRefLists::FemaleFirstNameCount, TRefLists::FirstNameCapacity, 20,
     [](const TRefLists& l) { return TextWeights(l.FemaleFirstNames, l.FemaleFirstNameCount); }},
    {&TRefLists::MaleSurnameCount, TRefLists::SurnameCapacity, 20,
     [](const TRefLists& l) { return TextWeights(l.MaleSurnames, l.MaleSurnameCount); }},
    {&TRefLists::PostalCount, TRefLists::PostalCapacity, 25, PostalWeights},
    {&TRefLists::StreetCount, TRefLists::StreetCapacity, 25,
     [](const TRefLists& l) { return TextWeights(l.Streets, l.StreetCount); }},
    {&TRefLists::TitleCount, TRefLists::TitleCapacity, 20,
     [](const TRefLists& l) { return TextWeights(l.Titles, l.TitleCount); }},
}};
static_assert(std::size(ListFileNames) == FileTables.size());

struct Remark
{
    std::size_t File;
    int64_t FirstLine;
    int64_t LastLine;
    std::string Text;
};

constexpr std::string_view ControlRemark = "holds a control character";
constexpr std::string_view UndefinedRemark = "holds a byte that code page 1250 leaves undefined";

std::size_t FindFileIndex(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(ListFileNames); ++i)
        if (ListFileNames[i] == name)
            return i;
    return std::size(ListFileNames);
}

std::string DescribeOutcome(LineOutcome outcome, const FileTable& table)
{
    switch (outcome) {
    case LineOutcome::Cut:
        return "cut to " + std::to_string(table.CharacterCapacity) + " characters";
    case LineOutcome::EmptyLine:
        return "skipped: empty line";
    case LineOutcome::NotACode:
        return "skipped: postal code not a number";
    case LineOutcome::OverCapacity:
        return "skipped: over the table's capacity of " + std::to_string(table.EntryCapacity) + " entries";
    case LineOutcome::Stored:
        break;
    }
    return "stored";
}

std::string_view DescribeEncoding(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16:
        return "UTF-16";
    case TextEncoding::CodePage1250:
        break;
    }
    return {};
}

// What the loader made of the files: the remarks, in line order per file, and what each file looks like.
class Findings
{
public:
    void Observe(const LineReport& line)
    {
        const std::size_t file = FindFileIndex(line.FileName);
        if (file >= m_looksLike.size())
            return;
        m_looksLike[file] = line.LooksLike;
        if (line.Outcome != LineOutcome::Stored)
            Add(file, line.LineNumber, DescribeOutcome(line.Outcome, FileTables[file]));
        if (line.ControlCharacter)
            Add(file, line.LineNumber, std::string(ControlRemark));
        if (line.UndefinedByte)
            Add(file, line.LineNumber, std::string(UndefinedRemark));
    }

    void Print(std::ostream& report, const TRefLists& lists, std::size_t files) const
    {
        for (std::size_t file = 0; file < files; ++file) {
            report << ListFileNames[file] << ": " << lists.*FileTables[file].Count << " entries\n";
            if (lists.*FileTables[file].Count > 0)
                report << "  " << FileTables[file].Weights(lists) << "\n";
            if (const auto encoding = DescribeEncoding(m_looksLike[file]); !encoding.empty())
                report << "  looks like " << encoding << "; list files are read as code page 1250 (windows-1250)\n";
            for (const auto& r : m_remarks) {
                if (r.File != file)
                    continue;
                if (r.FirstLine == r.LastLine)
                    report << "  line " << r.FirstLine;
                else
                    report << "  lines " << r.FirstLine << "-" << r.LastLine;
                report << ": " << r.Text << "\n";
            }
        }
    }

private:
    // Runs of the same remark on consecutive lines become one range: a file far over capacity, or one saved in
    // UTF-16, would otherwise bury the other remarks under thousands of lines. A line may have several remarks, so
    // the run to extend is the latest one of the same text in the same file, not simply the latest one.
    void Add(std::size_t file, int64_t line, std::string text)
    {
        for (auto r = m_remarks.rbegin(); r != m_remarks.rend() && r->File == file; ++r) {
            if (r->Text != text)
                continue;
            if (r->LastLine + 1 == line) {
                r->LastLine = line;
                return;
            }
            break;
        }
        m_remarks.push_back({file, line, line, std::move(text)});
    }

    std::vector<Remark> m_remarks;
    std::array<TextEncoding, FileTables.size()> m_looksLike{};
};

template <std::size_t N>
void PrintTable(std::ostream& out, std::string_view name, const std::vector<BoundedText<N>>& table, int32_t count)
{
    for (int32_t i = 1; i <= count; ++i)
        out << name << '\t' << i << '\t' << cp1250::ToUtf8(table[static_cast<std::size_t>(i)].View()) << '\n';
}

void PrintEntries(std::ostream& out, const TRefLists& lists)
{
    PrintTable(out, "FemaleSurnames", lists.FemaleSurnames, lists.FemaleSurnameCount);
    PrintTable(out, "MaleFirstNames", lists.MaleFirstNames, lists.MaleFirstNameCount);
    PrintTable(out, "FemaleFirstNames", lists.FemaleFirstNames, lists.FemaleFirstNameCount);
    PrintTable(out, "MaleSurnames", lists.MaleSurnames, lists.MaleSurnameCount);
    for (int32_t i = 1; i <= lists.PostalCount; ++i)
        out << "PostalCodes\t" << i << '\t' << lists.PostalCodes[static_cast<std::size_t>(i)] << '\n';
    PrintTable(out, "Municipalities", lists.Municipalities, lists.PostalCount);
    PrintTable(out, "Streets", lists.Streets, lists.StreetCount);
    PrintTable(out, "Titles", lists.Titles, lists.TitleCount);
}
// What a valid run makes of the two tables in folder: their figures, the postal entries they do not know and every
// line they cannot take.
void ReportValidTables(const std::filesystem::path& folder, const TRefLists& lists, std::ostream& summary)
{
    // A folder without them is lists of one's own, whose valid runs read the bundled tables: nothing to report.
    std::error_code error;
    const auto here = [&](std::string_view name) {
        return std::filesystem::exists(folder / std::filesystem::u8path(name), error);
    };
    if (!here(AddressTableName) && !here(NamesByYearTableName))
        return;
    const std::filesystem::path addresses = FindValidTable(folder, AddressTableName);
    const std::filesystem::path names = FindValidTable(folder, NamesByYearTableName);
    std::vector<TableRemark> remarks;
    std::shared_ptr<const ValidTables> tables;
    try {
        tables = ValidTables::Load(addresses, names, &remarks);
    } catch (const ListFileError& e) {
        summary << e.File().filename().string() << ": " << e.what() << " (" << e.File().string()
                << "), which a valid run (--valid) reads\n";
        throw;
    }
    const auto heading = [&here](const std::filesystem::path& file) {
        std::string text = file.filename().string();
        if (!here(text))
            text += " (not in this folder; a valid run reads " + file.string() + ")";
        return text + ": ";
    };
    const ValidTables::Counts& f = tables->Figures;
    summary << heading(addresses) << f.Pairs << " postal pairs in " << f.Groups << " groups; " << f.Streets
            << " streets, " << f.DistinctStreets << " distinct names; " << f.Parts << " parts of municipalities\n";
    if (const int32_t unknown = tables->UnknownPostalEntries(lists); unknown > 0)
        summary << "  " << unknown << " of the " << lists.PostalCount << " entries of " << ListFileNames[4]
                << " have no pair here: a valid person there takes a street from the pool\n";
    const auto printRemarks = [&](const std::filesystem::path& file) {
        for (const auto& r : remarks)
            if (r.FileName == file.filename().string())
                summary << "  line " << r.Line << ": " << r.Text << ", not used\n";
    };
    printRemarks(addresses);
    summary << heading(names) << f.NameLines << " names by year of birth, " << f.DistinctNames << " distinct, years "
            << f.FirstNameYear << "-" << f.LastNameYear << "\n";
    printRemarks(names);
}
} // namespace

void CheckLists(const std::filesystem::path& folder, bool dump, std::ostream& out, std::ostream& report)
{
    TRefLists lists;
    Findings findings;
    std::ostream& summary = dump ? report : out;
    try {
        lists.LoadRefLists(folder, [&findings](const LineReport& line) { findings.Observe(line); });
    } catch (const ListFileError& e) {
        findings.Print(summary, lists, FindFileIndex(e.File().filename().string()));
        throw;
    }
    findings.Print(summary, lists, FileTables.size());
    ReportValidTables(folder, lists, summary);
    if (dump)
        PrintEntries(out, lists);
}

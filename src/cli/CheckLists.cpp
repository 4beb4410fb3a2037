#include "cli/CheckLists.h"

#include "lists/RefLists.h"
#include "work/Encoding.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {
struct FileTable
{
    int32_t TRefLists::*Count;
    int32_t EntryCapacity;
    int CharacterCapacity;
};

// In the order of ListFileNames.
constexpr std::array<FileTable, 7> FileTables = {{
    {&TRefLists::FemaleSurnameCount, TRefLists::SurnameCapacity, 20},
    {&TRefLists::MaleFirstNameCount, TRefLists::FirstNameCapacity, 20},
    {&TRefLists::FemaleFirstNameCount, TRefLists::FirstNameCapacity, 20},
    {&TRefLists::MaleSurnameCount, TRefLists::SurnameCapacity, 20},
    {&TRefLists::PostalCount, TRefLists::PostalCapacity, 25},
    {&TRefLists::StreetCount, TRefLists::StreetCapacity, 25},
    {&TRefLists::TitleCount, TRefLists::TitleCapacity, 20},
}};
static_assert(std::size(ListFileNames) == FileTables.size());

struct Remark
{
    std::size_t File;
    int64_t FirstLine;
    int64_t LastLine;
    LineOutcome Outcome;
};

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

void PrintReport(std::ostream& report, const TRefLists& lists, const std::vector<Remark>& remarks, std::size_t files)
{
    for (std::size_t file = 0; file < files; ++file) {
        const auto& table = FileTables[file];
        report << ListFileNames[file] << ": " << lists.*table.Count << " entries\n";
        for (const auto& r : remarks) {
            if (r.File != file)
                continue;
            if (r.FirstLine == r.LastLine)
                report << "  line " << r.FirstLine;
            else
                report << "  lines " << r.FirstLine << "-" << r.LastLine;
            report << ": " << DescribeOutcome(r.Outcome, table) << "\n";
        }
    }
}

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
} // namespace

void CheckLists(const std::filesystem::path& folder, bool dump, std::ostream& out, std::ostream& report)
{
    TRefLists lists;
    std::vector<Remark> remarks;
    // Runs of the same remark on consecutive lines become one range: a file far over capacity would otherwise
    // bury the other remarks under thousands of lines.
    auto observe = [&remarks](const LineReport& line) {
        if (line.Outcome == LineOutcome::Stored)
            return;
        const std::size_t file = FindFileIndex(line.FileName);
        if (!remarks.empty()) {
            auto& last = remarks.back();
            if (last.File == file && last.Outcome == line.Outcome && last.LastLine + 1 == line.LineNumber) {
                last.LastLine = line.LineNumber;
                return;
            }
        }
        remarks.push_back({file, line.LineNumber, line.LineNumber, line.Outcome});
    };
    std::ostream& summary = dump ? report : out;
    try {
        lists.LoadRefLists(folder, observe);
    } catch (const ListFileError& e) {
        PrintReport(summary, lists, remarks, FindFileIndex(e.File().filename().string()));
        throw;
    }
    PrintReport(summary, lists, remarks, FileTables.size());
    if (dump)
        PrintEntries(out, lists);
}

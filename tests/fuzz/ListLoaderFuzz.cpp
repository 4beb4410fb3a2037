// The list loader on seven fuzzed list files, against the line rules applied to each whole line.
#include "FuzzCheck.h"
#include "lists/RefLists.h"
#include "work/Work.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// A file's position in ListFileNames is its number throughout: contents, outcomes, line numbers
// and the switch at the end all index by it. Reordering the names therefore means reordering the
// switch too.
constexpr std::size_t FileCount = std::size(ListFileNames);
constexpr char CtrlZ = 26;

// One folder for the whole fuzz run, its files rewritten for every input and the folder removed at exit.
class ListFolder
{
public:
    ListFolder()
    {
        // mkdtemp overwrites the six X in place, so the pattern must be a writable string, and
        // afterwards it holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "gd-fuzz-lists-XXXXXX").string();
        FuzzCheck(mkdtemp(pattern.data()) != nullptr, "cannot create a temporary folder");
        m_path = pattern;
    }
    ~ListFolder()
    {
        // The overload taking an error code does not throw on a file system error, which a
        // destructor must not let out.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path File(std::size_t file) const
    {
        // The name's bytes are handed over as char8_t so that the path reads them as UTF-8 and not
        // in the platform's narrow encoding.
        const std::string_view name = ListFileNames[file];
        return m_path / std::filesystem::path(std::u8string(name.begin(), name.end()));
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

ListFolder& Folder()
{
    // Created on the first call and removed at a normal exit. A failed FuzzCheck aborts, which
    // runs no destructors, so the folder then stays behind.
    static ListFolder folder;
    return folder;
}

// The lines of a list file: LF ends a line, a CR is dropped, Ctrl+Z ends the file; a last line without LF counts
// when it holds any byte, a dropped CR included.
std::vector<std::string> SplitLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    bool started = false;
    for (char c : bytes) {
        // Text pending before Ctrl+Z still goes through the last-line rule below: "ab" and Ctrl+Z
        // give one line, "ab", LF and Ctrl+Z also just one.
        if (c == CtrlZ)
            break;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            started = false;
            continue;
        }
        // Set before the CR test, so a file of a single CR gives one empty line, while an empty
        // file gives none.
        started = true;
        if (c != '\r')
            line += c;
    }
    if (started)
        lines.push_back(line);
    return lines;
}

// Replays the lines against a loaded table. N, the entry width in bytes, is deduced from the
// table, so one template serves lists of different widths.
template <std::size_t N>
void CheckPlainTable(const std::vector<std::string>& lines, const std::vector<LineOutcome>& outcomes,
                     const std::vector<BoundedText<N>>& table, int32_t count)
{
    FuzzCheck(outcomes.size() == lines.size(), "plain list: one report per line");
    // Entries are numbered from 1 and slot 0 is not counted, so a table of 101 slots holds 100
    // entries.
    const std::size_t capacity = table.size() - 1;
    std::size_t stored = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineOutcome expected = LineOutcome::Stored;
        // The order of the tests is part of the rule: an empty line is reported as empty even when
        // the table is full, and it takes no slot.
        if (lines[i].empty()) {
            expected = LineOutcome::EmptyLine;
        } else if (stored == capacity) {
            expected = LineOutcome::OverCapacity;
        } else {
            ++stored;
            // The counter was raised first, so it is the index of the new entry. With N = 25, a
            // line of 25 bytes is Stored whole and one of 26 is Cut to its first 25.
            FuzzCheck(table[stored].View() == std::string_view(lines[i]).substr(0, N), "plain list: entry differs");
            expected = lines[i].size() > N ? LineOutcome::Cut : LineOutcome::Stored;
        }
        FuzzCheck(outcomes[i] == expected, "plain list: wrong outcome");
    }
    FuzzCheck(static_cast<std::size_t>(count) == stored, "plain list: wrong count");
    // The tables are reused between inputs, so entries of a longer earlier list could survive
    // here. Just the two slots after the last are looked at, and none when the table is full.
    for (std::size_t i = stored + 1; i < table.size() && i <= stored + 2; ++i)
        FuzzCheck(table[i].Empty(), "plain list: an entry after the last");
}

// The postal rule on the whole line: code from characters 1–3 and 5–6 of field 1, municipality field 2.
void CheckPostalTable(const std::vector<std::string>& lines, const std::vector<LineOutcome>& outcomes,
                      const TRefLists& lists)
{
    FuzzCheck(outcomes.size() == lines.size(), "postal list: one report per line");
    int32_t stored = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineOutcome expected = LineOutcome::Stored;
        const std::string field1 = Work.GetField(lines[i], 1, ';');
        // "123 45" gives "123" and "45", so 12345; the fourth character is skipped whatever it is,
        // so "12345" gives 1235. The length test also keeps substr from throwing on a field
        // shorter than four characters.
        std::string codeText = field1.substr(0, 3);
        if (field1.size() > 4)
            codeText += field1.substr(4, 2);
        const auto code = TextToInt(codeText);
        // A line without a code is reported as NotACode even when the table is full, because
        // capacity is tested last. Neither it nor an empty line takes a slot.
        if (lines[i].empty()) {
            expected = LineOutcome::EmptyLine;
        } else if (!code) {
            expected = LineOutcome::NotACode;
        } else if (stored == TRefLists::PostalCapacity) {
            expected = LineOutcome::OverCapacity;
        } else {
            ++stored;
            const std::string field2 = Work.GetField(lines[i], 2, ';');
            FuzzCheck(lists.PostalCodeAt(stored) == *code, "postal list: code differs");
            FuzzCheck(lists.Municipalities[static_cast<std::size_t>(stored)].View() ==
                          std::string_view(field2).substr(0, 25),
                      "postal list: municipality differs");
            // The outcome depends on the municipality alone: more than 25 bytes is a cut, and a
            // longer field 1 is not reported.
            expected = field2.size() > 25 ? LineOutcome::Cut : LineOutcome::Stored;
        }
        FuzzCheck(outcomes[i] == expected, "postal list: wrong outcome");
    }
    FuzzCheck(lists.PostalCount == stored, "postal list: wrong count");
}

} // namespace

// Writes the files, loads them while an observer collects the reports, then compares reports and
// tables with what the same bytes should give.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Now and then one file is missing, so that the loader's failure in the middle is fuzzed too.
    const std::size_t missing = input.ConsumeIntegralInRange<std::size_t>(0, 3 * FileCount);
    std::array<std::string, FileCount> contents;
    for (std::size_t file = 0; file < FileCount; ++file) {
        // The bytes are consumed before the missing file is skipped, so the choice of missing file
        // does not shift the contents of the others. The last file takes all that remains.
        contents[file] =
            file + 1 < FileCount ? input.ConsumeRandomLengthString() : input.ConsumeRemainingBytesAsString();
        const std::filesystem::path path = Folder().File(file);
        std::error_code ignored;
        // The previous input's file is still in the folder; without this the file meant to be
        // missing would be found.
        std::filesystem::remove(path, ignored);
        // With seven files, missing lies between 0 and 21, and from 7 on it matches no file, so
        // all are written.
        if (file == missing)
            continue;
        // Binary mode keeps CR, LF and Ctrl+Z exactly as fuzzed on every platform. The stream
        // closes at the end of each round, before the load starts.
        std::ofstream out(path, std::ios::binary);
        out.write(contents[file].data(), static_cast<std::streamsize>(contents[file].size()));
        FuzzCheck(static_cast<bool>(out.flush()), "cannot write a list file");
    }

    std::array<std::vector<LineOutcome>, FileCount> outcomes;
    std::array<std::vector<int64_t>, FileCount> lineNumbers;
    // Reports carry a file name, which is turned back into its position; an unknown name must fail
    // before it is used as an index.
    auto observer = [&](const LineReport& report) {
        std::size_t file = 0;
        while (file < FileCount && ListFileNames[file] != report.FileName)
            ++file;
        FuzzCheck(file < FileCount, "a report names no list file");
        outcomes[file].push_back(report.Outcome);
        lineNumbers[file].push_back(report.LineNumber);
    };
    // One set of tables for the whole run: a load clears them in place, which is far cheaper than making them anew.
    static TRefLists lists;
    bool failed = false;
    try {
        lists.LoadRefLists(Folder().Path(), observer);
    } catch (const ListFileError& e) {
        // Only ListFileError is an expected failure; an exception of another type leaves the
        // target and counts as a crash.
        failed = true;
        FuzzCheck(std::string_view(e.what()) == "File not found" && e.File() == Folder().File(missing),
                  "the failure names another file or reason");
    }
    FuzzCheck(failed == (missing < FileCount), "a missing file went unnoticed, or a present one failed");

    for (std::size_t file = 0; file < FileCount; ++file) {
        // Numbering restarts in each file and has no gaps; empty and rejected lines are numbered
        // too.
        for (std::size_t i = 0; i < lineNumbers[file].size(); ++i)
            FuzzCheck(lineNumbers[file][i] == static_cast<int64_t>(i) + 1, "line numbers do not count from 1");
        // The files after a missing one are never read: their tables stay empty.
        const bool read = file < missing;
        // With missing = 3, files 0 to 2 are compared with their contents, while files 3 to 6 get
        // no lines, so the checks demand no reports and a count of zero.
        const std::vector<std::string> lines = read ? SplitLines(contents[file]) : std::vector<std::string>();
        // Pairs each file position with its table and count. A position without a case would go
        // unchecked.
        switch (file) {
        case 0:
            CheckPlainTable(lines, outcomes[file], lists.FemaleSurnames, lists.FemaleSurnameCount);
            break;
        case 1:
            CheckPlainTable(lines, outcomes[file], lists.MaleFirstNames, lists.MaleFirstNameCount);
            break;
        case 2:
            CheckPlainTable(lines, outcomes[file], lists.FemaleFirstNames, lists.FemaleFirstNameCount);
            break;
        case 3:
            CheckPlainTable(lines, outcomes[file], lists.MaleSurnames, lists.MaleSurnameCount);
            break;
        case 4:
            CheckPostalTable(lines, outcomes[file], lists);
            break;
        case 5:
            CheckPlainTable(lines, outcomes[file], lists.Streets, lists.StreetCount);
            break;
        case 6:
            CheckPlainTable(lines, outcomes[file], lists.Titles, lists.TitleCount);
            break;
        }
    }
    return 0;
}

// The installed window as a user meets it: generace-dat.exe started as a process of its own in a folder with the
// seven lists, its boxes ticked and a spin field typed into through window messages from outside, "Spusť" clicked,
// the window closed; then the workbook the stand-in Excel recorded is read back.
#include "form/FormLayout.h"
#include "lists/RefLists.h"
#include "win-e2e/StartedWindow.h"
#include "win/Form1.h"
#include "work/Encoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const char* utf8)
{
    const std::string text(utf8);
    return fs::path(std::u8string(text.begin(), text.end()));
}

// A fresh folder under the temporary one holding copies of the shipped lists, removed at the end.
class ListFolder
{
public:
    ListFolder()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        wchar_t name[MAX_PATH] = {};
        GetTempFileNameW(temp, L"gde", 0, name);
        m_path = name;
        fs::remove(m_path);
        fs::create_directory(m_path);
        for (std::string_view file : ListFileNames) {
            const fs::path name8(std::u8string(file.begin(), file.end()));
            fs::copy_file(PathOf(GD_LIST_FOLDER) / name8, m_path / name8);
        }
    }
    ~ListFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ListFolder(const ListFolder&) = delete;
    ListFolder& operator=(const ListFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// One line of the stand-in's record, split at its tabs (the texts here hold no escaped characters).
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

std::set<std::string> ListLines(std::string_view file)
{
    std::ifstream in(PathOf(GD_LIST_FOLDER) / fs::path(std::u8string(file.begin(), file.end())), std::ios::binary);
    std::set<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.insert(cp1250::ToUtf8(line));
    }
    return lines;
}

using At = std::pair<int, int>;

struct Cell
{
    std::string Type;
    std::string Value;
};

TEST(WindowRun, TickedColumnsOfEveryPersonReachExcelThroughTheWindow)
{
    const char* record = std::getenv("GD_FAKE_EXCEL_RECORD");
    ASSERT_NE(record, nullptr) << "the test runs with the stand-in Excel's record named";
    ListFolder folder;

    std::wstring program = PathOf(GD_WINDOW_PROGRAM).wstring();
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.Path().c_str(), &startup, &process))
        << "cannot start " << GD_WINDOW_PROGRAM << ": error " << GetLastError();
    CloseHandle(process.hThread);

    HWND form = ShownWindowOf(process);
    ASSERT_TRUE(BoxesOf(process.dwProcessId).empty()) << "the window opened with an error box";
    ASSERT_NE(form, nullptr) << "the window did not open";

    HWND page = FindWindowExW(form, nullptr, PageClassName, nullptr);
    ASSERT_NE(page, nullptr);
    const char* ticked[] = {"CB1", "CB2", "CB4", "CB8", "CB9"};
    for (const char* name : ticked) {
        HWND box = GetDlgItem(page, ControlId(FormControlNamed(name)));
        ASSERT_NE(box, nullptr) << name;
        SendMessageW(box, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED) << name;
    }
    // "Počet osob:" holds the count beyond the first person.
    HWND count = GetDlgItem(page, ControlId(FormControlNamed("RxSpinEdit1")));
    ASSERT_NE(count, nullptr);
    SendMessageW(count, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"));
    // Sent, not posted: the run is over when the click returns.
    SendMessageW(GetDlgItem(page, ControlId(FormControlNamed("Button1"))), BM_CLICK, 0, 0);
    EXPECT_TRUE(BoxesOf(process.dwProcessId).empty()) << "the run ended with an error box";

    PostMessageW(form, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << "the window did not close";
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);

    // The record, read back: cells by row and column, formats with their place among the cell lines.
    std::ifstream in(PathOf(record), std::ios::binary);
    ASSERT_TRUE(in) << "no record at " << record;
    std::map<std::pair<int, int>, Cell> cells;
    std::map<std::pair<int, int>, std::string> formats;
    std::map<std::pair<int, int>, bool> formatBeforeValue;
    std::vector<std::string> visibility;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 6 && f[0] == "cell") {
            cells[{std::stoi(f[2]), std::stoi(f[3])}] = {f[4], f[5]};
        } else if (f.size() >= 5 && f[0] == "format") {
            const std::pair<int, int> at{std::stoi(f[2]), std::stoi(f[3])};
            formats[at] = f[4];
            formatBeforeValue[at] = cells.count(at) == 0;
        } else if (f.size() >= 3 && f[0] == "visible") {
            visibility.push_back(f[2]);
        }
    }

    // The ticked columns side by side from column 1 in the catalogue's order, their headers in row 1.
    struct Column
    {
        const char* Header;
        const char* Type;
        const char* Format; // "" for none
        bool FormatFirst;
    };
    const Column columns[] = {
        {"Os.č.", "I4", "", false},
        {"RČ", "BSTR", "000000\" / \"0000", true},
        {"Příjmení", "BSTR", "", false},
        {"Čís.pop.", "I4", "", false},
        {"PSČ", "I4", "000\" \"00", false},
    };
    const int personCount = 3;
    const std::set<std::string> surnames = [] {
        std::set<std::string> all = ListLines("příjmení muži.csv");
        all.merge(ListLines("příjmení ženy.csv"));
        return all;
    }();
    for (int c = 0; c < 5; ++c) {
        const Column& column = columns[c];
        const int at = c + 1;
        EXPECT_EQ(cells[At(1, at)].Type, "BSTR") << column.Header;
        EXPECT_EQ(cells[At(1, at)].Value, column.Header);
        for (int row = 2; row <= personCount + 1; ++row) {
            ASSERT_EQ(cells.count(At(row, at)), 1u) << column.Header << " row " << row;
            const Cell& cell = cells[At(row, at)];
            EXPECT_EQ(cell.Type, column.Type) << column.Header << " row " << row << ": " << cell.Value;
            EXPECT_FALSE(cell.Value.empty()) << column.Header << " row " << row;
            if (std::string(column.Header) == "Příjmení") {
                EXPECT_EQ(surnames.count(cell.Value), 1u) << "not a surname of the lists: " << cell.Value;
            }
            if (*column.Format) {
                EXPECT_EQ(formats[At(row, at)], column.Format) << column.Header << " row " << row;
                EXPECT_EQ(formatBeforeValue[At(row, at)], column.FormatFirst) << column.Header << " row " << row;
            } else {
                EXPECT_EQ(formats.count(At(row, at)), 0u) << column.Header << " row " << row;
            }
        }
    }
    // Nothing beyond the ticked columns and the persons asked for, and no format on a header.
    for (const auto& [at, cell] : cells) {
        EXPECT_LE(at.first, personCount + 1) << "row " << at.first << ": " << cell.Value;
        EXPECT_LE(at.second, 5) << "column " << at.second << ": " << cell.Value;
    }
    for (const auto& [at, format] : formats)
        EXPECT_GT(at.first, 1) << "a header has the format " << format;
    // Excel works unseen while the sheet is filled and is shown at the end.
    ASSERT_FALSE(visibility.empty());
    EXPECT_EQ(visibility.front(), "false");
    EXPECT_EQ(visibility.back(), "true");
}

} // namespace

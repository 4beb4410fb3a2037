// The Windows window read back through the Windows API and driven by window messages, compared with the shared
// table of controls and the settings' table.
#include "form/FormLayout.h"
#include "generator/GenSettings.h"
#include "lists/RefLists.h"
#include "lists/ValidTables.h"
#include "output/ExcelRowSink.h"
#include "win/ErrorDisplay.h"
#include "win/Form1.h"
#include "win/Program.h"
#include "work/Encoding.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::wstring Wide(std::string_view cp1250Text)
{
    const std::u16string text = cp1250::ToUtf16(cp1250Text);
    return {text.begin(), text.end()};
}

std::string Utf8(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        const auto byte = cp1250::FromUnicode(static_cast<char32_t>(c));
        bytes += byte ? static_cast<char>(*byte) : '?';
    }
    return cp1250::ToUtf8(bytes);
}

std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The errors a window shows, without a modal loop.
class RecordingDisplay final : public ErrorDisplay
{
public:
    std::vector<std::pair<std::wstring, std::wstring>> Boxes; // title, text
    void Present(const std::wstring& title, const std::wstring& text) override { Boxes.emplace_back(title, text); }
};

// A private working folder, with the seven list files or some of them: three lines each, a postal line with ";";
// and with the lists, the valid run's two tables.
class WorkingFolder
{
public:
    explicit WorkingFolder(bool withLists, std::string_view missing = "")
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        wchar_t name[MAX_PATH] = {};
        GetTempFileNameW(temp, L"gdw", 0, name);
        m_path = name;
        std::filesystem::remove(m_path);
        std::filesystem::create_directory(m_path);
        for (std::string_view file : ListFileNames) {
            if (!withLists || file == missing)
                continue;
            const bool postal = file == "psc.csv";
            std::ofstream out(m_path / std::filesystem::path(std::u8string(file.begin(), file.end())),
                              std::ios::binary);
            out << (postal ? "11000;Praha\r\n60200;Brno\r\n70030;Ostrava\r\n" : "Alfa\r\nBeta\r\nGama\r\n");
        }
        // The valid run's two tables beside them.
        const std::pair<std::string_view, std::string_view> tables[] = {
            {AddressTableName, "P;110 00;Praha;9\r\nU;Alfa;1\r\n"},
            {NamesByYearTableName, "2000;M;Alfa;1\r\n2000;Z;Beta;1\r\n"},
        };
        for (const auto& [file, bytes] : tables) {
            if (!withLists)
                break;
            std::ofstream(m_path / std::filesystem::path(std::u8string(file.begin(), file.end())), std::ios::binary)
                << bytes;
        }
        GetCurrentDirectoryW(MAX_PATH, m_previous);
        SetCurrentDirectoryW(m_path.c_str());
    }
    ~WorkingFolder()
    {
        SetCurrentDirectoryW(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_path;
    wchar_t m_previous[MAX_PATH] = {};
};

// One receiver's calls, kept beyond the run.
struct SinkLog
{
    std::vector<std::string> Operations;
    std::vector<int32_t> Rows;
    std::vector<bool> ValidPersons;
};

class LoggingSink final : public RowSink
{
public:
    LoggingSink(SinkLog& log, const Generator& core) : m_log(log), m_core(core) {}
    void OpenSheet() override
    {
        m_log.Operations.push_back("OpenSheet");
        m_log.ValidPersons.push_back(m_core.ValidPersons);
    }
    void PutCell(int32_t row, int32_t, const CellValue&) override { m_log.Rows.push_back(row); }
    void SetCellFormat(int32_t, int32_t, std::string_view) override {}
    void ShowSheet() override { m_log.Operations.push_back("ShowSheet"); }

private:
    SinkLog& m_log;
    const Generator& m_core;
};

// A window made in a folder with all seven list files, shown without taking the activation from anything.
struct WindowFixture
{
    explicit WindowFixture(bool withLists = true, std::string_view missing = "")
        : folder(withLists, missing),
          form(GetModuleHandleW(nullptr), errors, [this] { return std::make_unique<LoggingSink>(runs, form.Core()); })
    {
        form.Show(SW_SHOW);
    }
    HWND Native(std::string_view name) const { return form.Native(FormControlNamed(name)); }
    void Type(std::string_view field, std::string_view text) { SetWindowTextW(Native(field), Wide(text).c_str()); }
    std::string Text(std::string_view name) const { return Utf8(TextOf(Native(name))); }
    int32_t Setting(std::string_view field)
    {
        return form.Core().Settings.*SettingFields[SettingIndexOf(FormControlNamed(field)).value()].Setting;
    }

    WorkingFolder folder;
    RecordingDisplay errors;
    SinkLog runs;
    TForm1 form;
};

// A control's box in the client area of the window.
RECT PlaceInWindow(HWND control, HWND window)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where the table puts a control, in the client area of the window.
POINT Origin(ControlParent parent)
{
    const FormControl& notebook = FormControlNamed("TN1");
    switch (parent) {
    case ControlParent::Window:
        return {0, 0};
    case ControlParent::Notebook:
        return {notebook.Rect.Left, notebook.Rect.Top};
    case ControlParent::Page:
    case ControlParent::OptionsPage: {
        const FormControl& page = PageOf(parent);
        return {notebook.Rect.Left + page.Rect.Left, notebook.Rect.Top + page.Rect.Top};
    }
    }
    return {0, 0};
}

std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

} // namespace

TEST(WindowLayout, EveryControlLiesWhereTheTablePutsIt)
{
    WindowFixture w;
    for (const FormControl& c : FormControls) {
        SCOPED_TRACE(std::string(c.Name));
        HWND native = w.form.Native(c);
        ASSERT_NE(native, nullptr);
        RECT actual = PlaceInWindow(native, w.form.Handle());
        if (c.Kind == ControlKind::SpinField) {
            // The field is its EDIT and its buttons side by side.
            const RECT buttons = PlaceInWindow(w.form.SpinButtons(c), w.form.Handle());
            EXPECT_EQ(buttons.left, actual.right);
            EXPECT_EQ(buttons.top, actual.top);
            EXPECT_EQ(buttons.bottom, actual.bottom);
            actual.right = buttons.right;
        }
        const POINT origin = Origin(c.Parent);
        const RECT designed{origin.x + c.Rect.Left, origin.y + c.Rect.Top, origin.x + c.Rect.Left + c.Rect.Width,
                            origin.y + c.Rect.Top + c.Rect.Height};
        if (c.Kind == ControlKind::Label) {
            // A label keeps its corner and takes the size of its text, within a few pixels of the designed one.
            EXPECT_EQ(actual.left, designed.left);
            EXPECT_EQ(actual.top, designed.top);
            EXPECT_NEAR(actual.right - actual.left, c.Rect.Width, 12) << Describe(actual);
            EXPECT_NEAR(actual.bottom - actual.top, c.Rect.Height, 2) << Describe(actual);
        } else {
            EXPECT_EQ(Describe(actual), Describe(designed));
        }
    }
}

TEST(WindowLayout, EveryControlIsTheTablesKindWithItsCaptionAndId)
{
    WindowFixture w;
    struct KindClass
    {
        ControlKind Kind;
        const wchar_t* ClassName;
    };
    constexpr KindClass Classes[] = {
        {ControlKind::Notebook, L"SysTabControl32"},
        {ControlKind::Page, PageClassName},
        {ControlKind::CheckBox, L"Button"},
        {ControlKind::Label, L"Static"},
        {ControlKind::SpinField, L"Edit"},
        {ControlKind::Button, L"Button"},
        {ControlKind::ProgressBar, L"msctls_progress32"},
    };
    for (const FormControl& c : FormControls) {
        SCOPED_TRACE(std::string(c.Name));
        HWND native = w.form.Native(c);
        EXPECT_EQ(GetDlgCtrlID(native), ControlId(c));
        wchar_t className[64] = {};
        GetClassNameW(native, className, 64);
        for (const auto& k : Classes) {
            if (k.Kind == c.Kind) {
                EXPECT_EQ(_wcsicmp(className, k.ClassName), 0) << Utf8(className);
            }
        }
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(native, GWL_STYLE));
        switch (c.Kind) {
        case ControlKind::Notebook: {
            ASSERT_EQ(SendMessageW(native, TCM_GETITEMCOUNT, 0, 0), 2);
            std::vector<std::string> tabs;
            for (WPARAM i = 0; i < 2; ++i) {
                wchar_t tab[32] = {};
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = tab;
                item.cchTextMax = 32;
                SendMessageW(native, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
                tabs.push_back(Utf8(tab));
            }
            EXPECT_EQ(tabs, (std::vector<std::string>{"Lidi", "Volby"}));
            EXPECT_EQ(SendMessageW(native, TCM_GETCURSEL, 0, 0), 0);
            break;
        }
        case ControlKind::CheckBox:
            EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX)); // two-state
            EXPECT_EQ(SendMessageW(native, BM_GETCHECK, 0, 0), BST_UNCHECKED);
            EXPECT_EQ(Utf8(TextOf(native)), cp1250::ToUtf8(ControlCaption(c)));
            break;
        case ControlKind::SpinField: {
            const SettingField& setting = SettingFields[SettingIndexOf(c).value()];
            EXPECT_EQ(Utf8(TextOf(native)), std::to_string(setting.Default));
            EXPECT_EQ(w.Setting(c.Name), setting.Default);
            wchar_t buttons[64] = {};
            GetClassNameW(w.form.SpinButtons(c), buttons, 64);
            EXPECT_EQ(_wcsicmp(buttons, UPDOWN_CLASSW), 0);
            EXPECT_EQ(GetDlgCtrlID(w.form.SpinButtons(c)), SpinButtonsId(c));
            break;
        }
        case ControlKind::ProgressBar:
            EXPECT_EQ(SendMessageW(native, PBM_GETPOS, 0, 0), 0);
            EXPECT_EQ(SendMessageW(native, PBM_GETRANGE, TRUE, 0), 0);
            break;
        default:
            EXPECT_EQ(Utf8(TextOf(native)), cp1250::ToUtf8(ControlCaption(c)));
            break;
        }
    }
    // The captions that the tables do not spell out.
    EXPECT_EQ(w.Text("Label9"), "5");
    EXPECT_EQ(w.Text("Button1"), "Spusť");
    EXPECT_EQ(w.Text("Label2"), "Poměr:");
    EXPECT_EQ(w.Text("CB2"), "RČ");
    EXPECT_EQ(w.Text("platne"), "Platné údaje");
}

TEST(WindowLayout, TheWindowHasItsTitlePlaceSizeFrameAndFont)
{
    WindowFixture w;
    HWND window = w.form.Handle();
    EXPECT_EQ(Utf8(TextOf(window)), "Generace dat");
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 287);
    EXPECT_EQ(frame.top, 112);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 485);
    EXPECT_EQ(client.bottom, 501);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    EXPECT_EQ(style & WS_THICKFRAME, 0u) << "the frame is not sizeable";
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    // Every control writes in the one font: MS Sans Serif 11 pixels high, or the system's dialog font there.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(w.Native("CB1"), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW chosen{};
    GetObjectW(font, sizeof(chosen), &chosen);
    EXPECT_EQ(chosen.lfHeight, -11);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    const std::wstring face = chosen.lfFaceName;
    EXPECT_TRUE(face == L"MS Sans Serif" || face == metrics.lfMessageFont.lfFaceName) << Utf8(face);
    for (const FormControl& c : FormControls) {
        if (c.Kind != ControlKind::Page) { // the page writes nothing; its caption is the notebook's tab
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(w.form.Native(c), WM_GETFONT, 0, 0)), font) << c.Name;
        }
    }
}

TEST(WindowLayout, TabWalksTheControlsInTheTablesKeyboardOrder)
{
    WindowFixture w;
    // What Tab visits: the notebook, the page's controls by their Tab (not the bar, which takes no focus), and
    // the window's RxSpinEdit3 last.
    std::vector<std::string> expected;
    for (const FormControl* c : KeyboardOrder(ControlParent::Window)) {
        expected.emplace_back(c->Name);
        if (c->Kind == ControlKind::Notebook)
            for (const FormControl* p : KeyboardOrder(ControlParent::Page))
                if (p->Kind != ControlKind::ProgressBar)
                    expected.emplace_back(p->Name);
    }
    const auto nameOf = [&](HWND native) -> std::string {
        for (const FormControl& c : FormControls)
            if (w.form.Native(c) == native)
                return std::string(c.Name);
        return "?";
    };
    std::vector<std::string> visited;
    HWND first = GetNextDlgTabItem(w.form.Handle(), nullptr, FALSE);
    for (HWND at = first; at && visited.size() <= expected.size();) {
        visited.push_back(nameOf(at));
        at = GetNextDlgTabItem(w.form.Handle(), at, FALSE);
        if (at == first)
            break;
    }
    EXPECT_EQ(visited, expected);

    // The page's own order, the bar included, is the order of its children.
    std::vector<std::string> pageOrder;
    for (HWND child = GetWindow(w.Native("Lidi"), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string name = nameOf(child);
        if (name != "?" && FormControlNamed(name).Tab != NoTab)
            pageOrder.push_back(name);
    }
    std::vector<std::string> expectedPage;
    for (const FormControl* p : KeyboardOrder(ControlParent::Page))
        expectedPage.emplace_back(p->Name);
    EXPECT_EQ(pageOrder, expectedPage);
}

TEST(WindowLayout, ClicksReachTheControlUnderThePointer)
{
    WindowFixture w;
    // RxSpinEdit3 lies on the page that lies on the notebook; a click there must reach the field, as one on the
    // page's controls reaches them.
    for (std::string_view name : {"RxSpinEdit3", "RxSpinEdit1", "CB9", "Button1"}) {
        SCOPED_TRACE(std::string(name));
        RECT r{};
        GetWindowRect(w.Native(name), &r);
        EXPECT_EQ(WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}), w.Native(name));
    }
}

namespace {

// Ctrl and Shift held down while another key is pressed, as the thread's keyboard state; let go at the end.
class HeldKeys
{
public:
    HeldKeys(bool ctrl, bool shift)
    {
        GetKeyboardState(m_previous);
        BYTE state[256] = {};
        std::copy(std::begin(m_previous), std::end(m_previous), std::begin(state));
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(m_previous); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE m_previous[256] = {};
};

// What turns the notebook: a click on the tab the test names, or a key pressed in the focused control.
struct PageInput
{
    UINT Key; // 0 for the click
    bool Ctrl;
    bool Shift;
};
constexpr PageInput ClickOnTab{0, false, false};
constexpr PageInput CtrlTab{VK_TAB, true, false};
constexpr PageInput CtrlShiftTab{VK_TAB, true, true};
constexpr PageInput CtrlPageDown{VK_NEXT, true, false};
constexpr PageInput CtrlPageUp{VK_PRIOR, true, false};
constexpr PageInput Right{VK_RIGHT, false, false};
constexpr PageInput Left{VK_LEFT, false, false};

// The input, handled as the program's own loop handles what reaches the queue.
void Press(WindowFixture& w, const PageInput& input, WPARAM tab)
{
    HWND notebook = w.Native("TN1");
    if (input.Key == 0) {
        RECT r{};
        SendMessageW(notebook, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(notebook, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(notebook, WM_LBUTTONUP, 0, at);
        return;
    }
    HeldKeys held(input.Ctrl, input.Shift);
    PostMessageW(GetFocus(), WM_KEYDOWN, input.Key, 1);
    PostMessageW(GetFocus(), WM_KEYUP, input.Key, static_cast<LPARAM>(0xC0000001));
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchProgramMessage(w.form, message);
}

} // namespace

TEST(Notebook, ClicksAndKeysTurnThePagesAndEachShowsOnlyItsOwn)
{
    struct TurnCase
    {
        std::string_view name;
        std::string_view focused; // before turning to "Volby"
        PageInput toOptions;
        std::string_view focusedOnOptions; // before turning back
        PageInput toPeople;
    };
    const TurnCase Cases[] = {
        {"clicks on the tabs", "CB1", ClickOnTab, "platne", ClickOnTab},
        {"Ctrl+Tab in the page", "RxSpinEdit1", CtrlTab, "platne", CtrlShiftTab},
        {"Ctrl+Tab in the window's own field", "RxSpinEdit3", CtrlTab, "TN1", CtrlTab},
        {"Ctrl+PageDown, round the end", "Button1", CtrlPageDown, "platne", CtrlPageDown},
        {"Ctrl+PageUp on the tabs", "TN1", CtrlPageUp, "TN1", CtrlPageUp},
        {"arrows on the tabs", "TN1", Right, "TN1", Left},
    };
    const auto reached = [](HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        return WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}) == control;
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.name));
        WindowFixture w;
        HWND notebook = w.Native("TN1");
        HWND postal = w.Native("RxSpinEdit3");
        SetFocus(w.Native(c.focused));
        ASSERT_EQ(GetFocus(), w.Native(c.focused));

        Press(w, c.toOptions, 1);

        EXPECT_EQ(SendMessageW(notebook, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(IsWindowVisible(w.Native("Volby")));
        EXPECT_FALSE(IsWindowVisible(w.Native("Lidi")));
        // The window's own field lies over "Lidi" and would cover "Volby", its buttons too.
        EXPECT_FALSE(IsWindowVisible(postal));
        EXPECT_FALSE(IsWindowVisible(w.form.SpinButtons(FormControlNamed("RxSpinEdit3"))));
        EXPECT_TRUE(reached(w.Native("platne")));
        EXPECT_TRUE(IsWindowVisible(GetFocus()) && IsChild(w.form.Handle(), GetFocus()));
        // Tab walks the notebook and the one box.
        EXPECT_EQ(GetNextDlgTabItem(w.form.Handle(), notebook, FALSE), w.Native("platne"));
        EXPECT_EQ(GetNextDlgTabItem(w.form.Handle(), w.Native("platne"), FALSE), notebook);

        SetFocus(w.Native(c.focusedOnOptions));
        Press(w, c.toPeople, 0);

        EXPECT_EQ(SendMessageW(notebook, TCM_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(IsWindowVisible(w.Native("Lidi")));
        EXPECT_FALSE(IsWindowVisible(w.Native("platne")));
        EXPECT_TRUE(IsWindowVisible(postal));
        EXPECT_TRUE(reached(postal));
        EXPECT_TRUE(IsWindowVisible(GetFocus()) && IsChild(w.form.Handle(), GetFocus()));
        EXPECT_TRUE(w.errors.Boxes.empty());
    }
}

TEST(SpinFields, ATypedTextSetsTheSettingAndLabel9FollowsTheMensShare)
{
    struct TypedCase
    {
        std::string_view typed;
        int32_t maleShare;
        std::string_view label9;
    };
    // Each row types into the field as the previous row left it, starting from 5.
    constexpr TypedCase Cases[] = {
        {"3", 3, "7"}, {"10", 10, "0"}, {"0", 0, "10"}, {"", 0, "10"}, {"12", 12, "-2"}, {"4", 4, "6"},
    };
    WindowFixture w;
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << "typed '" << c.typed << "'");
        w.Type("RxSpinEdit2", c.typed);
        EXPECT_EQ(w.Setting("RxSpinEdit2"), c.maleShare);
        EXPECT_EQ(w.Text("Label9"), c.label9);
    }
    // A field feeds its own setting and no other.
    w.Type("RxSpinEdit11", "150");
    EXPECT_EQ(w.form.Core().Settings.HeightFrom, 150);
    EXPECT_EQ(w.form.Core().Settings.HeightTo, 180);
}

TEST(SpinFields, AKeyTheFieldMayNotHoldIsRefused)
{
    WindowFixture w;
    HWND field = w.Native("RxSpinEdit1");
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 3, 3);
    for (wchar_t key : {L'a', L'-', L' ', L'5'})
        SendMessageW(field, WM_CHAR, key, 0);
    EXPECT_EQ(w.Text("RxSpinEdit1"), "1005");
    EXPECT_EQ(w.Setting("RxSpinEdit1"), 1005);
}

TEST(SpinFields, LeavingAFieldBringsItWithinItsBounds)
{
    struct LeaveCase
    {
        std::string_view field;
        std::string_view typed;
        std::string_view shown;
        int32_t setting;
    };
    constexpr LeaveCase Cases[] = {
        {"RxSpinEdit2", "12", "10", 10}, {"RxSpinEdit1", "", "1", 1},   {"RxSpinEdit4", "", "0", 0},
        {"RxSpinEdit1", "70000", "65530", 65530}, {"RxSpinEdit11", "5", "80", 80}, {"RxSpinEdit3", "007", "7", 7},
        {"RxSpinEdit9", "250", "250", 250},
    };
    WindowFixture w;
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.field << " typed '" << c.typed << "'");
        SetFocus(w.Native(c.field));
        w.Type(c.field, c.typed);
        SetFocus(w.Native("CB1"));
        EXPECT_EQ(w.Text(c.field), c.shown);
        EXPECT_EQ(w.Setting(c.field), c.setting);
    }
    EXPECT_EQ(w.Text("Label9"), "0");
}

TEST(SpinFields, ButtonsAndArrowKeysStepByTheIncrementWithinTheBounds)
{
    struct StepCase
    {
        std::string_view field;
        std::string_view start;
        UINT key; // VK_UP or VK_DOWN into the field, or 0 for a click on the upper button
        std::string_view shown;
    };
    constexpr StepCase Cases[] = {
        {"RxSpinEdit1", "100", VK_UP, "110"}, {"RxSpinEdit1", "100", VK_DOWN, "90"},
        {"RxSpinEdit1", "65525", VK_UP, "65530"}, {"RxSpinEdit2", "0", VK_DOWN, "0"},
        {"RxSpinEdit2", "9", 0, "10"},        {"RxSpinEdit3", "1", 0, "2"},
    };
    WindowFixture w;
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.field << " from " << c.start << " key " << c.key);
        HWND field = w.Native(c.field);
        SetFocus(field);
        w.Type(c.field, c.start);
        if (c.key) {
            SendMessageW(field, WM_KEYDOWN, c.key, 1);
            SendMessageW(field, WM_KEYUP, c.key, 0xC0000001);
        } else {
            HWND buttons = w.form.SpinButtons(FormControlNamed(c.field));
            RECT r{};
            GetClientRect(buttons, &r);
            const LPARAM upper = MAKELPARAM(r.right / 2, r.bottom / 4);
            SendMessageW(buttons, WM_LBUTTONDOWN, MK_LBUTTON, upper);
            SendMessageW(buttons, WM_LBUTTONUP, 0, upper);
        }
        EXPECT_EQ(w.Text(c.field), c.shown);
        EXPECT_EQ(std::to_string(w.Setting(c.field)), c.shown);
    }
}

TEST(StartUp, ListFilesFromTheWorkingFolderAndABoxForEachFailure)
{
    struct StartCase
    {
        bool withLists;
        std::string_view missing;
        std::vector<std::wstring> boxes;
        int32_t maleFirstNames;
        int32_t postalCodes;
    };
    const StartCase Cases[] = {
        {true, "", {}, 3, 3},
        {true, "psc.csv", {L"psc.csv: File not found."}, 3, 0},
        {false, "", {L"příjmení ženy.csv: File not found."}, 0, 0},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << "lists " << c.withLists << " missing '" << c.missing << "'");
        WindowFixture w(c.withLists, c.missing);
        std::vector<std::wstring> texts;
        for (const auto& [title, text] : w.errors.Boxes) {
            EXPECT_EQ(title, L"Winwindow_tests"); // the program file's name, "winwindow_tests.exe"
            texts.push_back(text);
        }
        EXPECT_EQ(texts, c.boxes);
        EXPECT_EQ(w.form.Core().Lists.MaleFirstNameCount, c.maleFirstNames);
        EXPECT_EQ(w.form.Core().Lists.PostalCount, c.postalCodes);
        // The window opens all the same, with its settings taken before the lists.
        EXPECT_TRUE(IsWindowVisible(w.form.Handle()));
        EXPECT_EQ(w.form.Core().Settings.PersonCount, 100);
    }
}

TEST(Run, SpustRunsIntoTheReceiverAndMovesTheBar)
{
    WindowFixture w;
    SetFocus(w.Native("RxSpinEdit1"));
    w.Type("RxSpinEdit1", ""); // bounded to 1 as the click takes the focus
    SendMessageW(w.Native("CB1"), BM_CLICK, 0, 0);
    SendMessageW(w.Native("Button1"), BM_CLICK, 0, 0);
    EXPECT_TRUE(w.errors.Boxes.empty());
    EXPECT_EQ(w.Text("RxSpinEdit1"), "1");
    EXPECT_EQ(w.runs.Operations, (std::vector<std::string>{"OpenSheet", "ShowSheet"}));
    EXPECT_EQ(w.runs.Rows, (std::vector<int32_t>{1, 2, 3})); // the header and PersonCount + 1 persons
    HWND bar = w.Native("PB1");
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 3);
    EXPECT_EQ(range.iHigh, 4);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 4);
}

TEST(Run, SpustReadsTheSwitchForValidPersonsFromTheOtherPage)
{
    WindowFixture w;
    SendMessageW(w.Native("CB1"), BM_CLICK, 0, 0);
    // The user ticks or clears the box on "Volby", goes back to "Lidi" and presses "Spusť".
    const auto run = [&](bool click) {
        Press(w, ClickOnTab, 1);
        if (click)
            SendMessageW(w.Native("platne"), BM_CLICK, 0, 0);
        Press(w, ClickOnTab, 0);
        SendMessageW(w.Native("Button1"), BM_CLICK, 0, 0);
    };
    run(true);  // ticked
    run(false); // still ticked: the box keeps its state between runs
    run(true);  // cleared
    run(false);

    EXPECT_TRUE(w.errors.Boxes.empty());
    EXPECT_EQ(w.runs.ValidPersons, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(SendMessageW(w.Native("platne"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST(Run, WithoutExcelTheBoxShowsTheSystemsMessageAndTheWindowGoesOn)
{
    ComApartment com;
    CLSID excel{};
    ASSERT_FALSE(SUCCEEDED(CLSIDFromProgID(L"Excel.Application", &excel)))
        << "this test needs a system where Excel.Application is not registered";
    WorkingFolder folder(true);
    RecordingDisplay errors;
    ExcelApplicationSlot excelApp;
    TForm1 form(GetModuleHandleW(nullptr), errors, [&excelApp] { return std::make_unique<ExcelRowSink>(excelApp); });
    form.Show(SW_SHOW);
    SendMessageW(form.Native(FormControlNamed("Button1")), BM_CLICK, 0, 0);

    // The system's text for the unregistered class without its trailing period and line end, or where the system
    // has none, the status in hexadecimal; then ".".
    wchar_t* system = nullptr;
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(CO_E_CLASSSTRING), 0, reinterpret_cast<wchar_t*>(&system), 0, nullptr);
    std::wstring expected = system ? system : L"OLE error 800401F3";
    LocalFree(system);
    while (!expected.empty() && (expected.back() <= L' ' || expected.back() == L'.'))
        expected.pop_back();
    ASSERT_EQ(errors.Boxes.size(), 1u);
    EXPECT_EQ(errors.Boxes[0].second, expected + L".");
    EXPECT_EQ(excelApp.Get(), nullptr);
    // Nothing of the run happened, and the window takes the next click.
    EXPECT_EQ(SendMessageW(form.Native(FormControlNamed("PB1")), PBM_GETPOS, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    SendMessageW(form.Native(FormControlNamed("Button1")), BM_CLICK, 0, 0);
    EXPECT_EQ(errors.Boxes.size(), 2u);
}

namespace {

// What the program puts in front of the user, seen by a hook on the test's own thread: each message box as it is
// activated, and the window; the hook answers each box with OK and acts on the window as the script says.
struct ProgramWatch
{
    struct Box
    {
        std::wstring Title;
        std::wstring Text;
        bool ErrorIcon = false;
        HWND Owner = nullptr;
    };
    std::vector<Box> Boxes;
    HWND Window = nullptr;
    bool WindowShownAfterFirstBox = false;
    bool Clicked = false;
    bool WindowEnabledAtClose = false;

    static inline ProgramWatch* Current = nullptr;
    static inline HHOOK Hook = nullptr;

    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE)
            Current->Activated(reinterpret_cast<HWND>(wParam));
        if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == Current->Window)
            Current->WindowEnabledAtClose = IsWindowEnabled(Current->Window) && IsWindowVisible(Current->Window);
        return CallNextHookEx(Hook, code, wParam, lParam);
    }

    void Activated(HWND window)
    {
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (std::wstring(className) == L"#32770") {
            Box box;
            box.Title = TextOf(window);
            box.Text = TextOf(GetDlgItem(window, 0xFFFF)); // the message box's text
            box.Owner = GetWindow(window, GW_OWNER);
            // The box's icon is a STATIC with an icon; the error icon is the system's hand.
            for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                    box.ErrorIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) ==
                                    LoadIconW(nullptr, MAKEINTRESOURCEW(32513)); // IDI_HAND
            Boxes.push_back(box);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            if (Clicked)
                PostMessageW(Window, WM_CLOSE, 0, 0); // after the run's box: the user closes the window
            return;
        }
        if (std::wstring(className) == FormClassName && !Clicked) {
            Window = window;
            WindowShownAfterFirstBox = Boxes.size() == 1 && IsWindowVisible(window);
            Clicked = true;
            HWND button = GetDlgItem(GetDlgItem(window, ControlId(FormControlNamed("Lidi"))),
                                     ControlId(FormControlNamed("Button1")));
            PostMessageW(button, BM_CLICK, 0, 0);
        }
    }
};

} // namespace

TEST(Program, FailuresGoToAMessageBoxAndTheWindowGoesOnAfterIt)
{
    CLSID excel{};
    ASSERT_FALSE(SUCCEEDED(CLSIDFromProgID(L"Excel.Application", &excel)));
    WorkingFolder folder(false);
    ProgramWatch watch;
    ProgramWatch::Current = &watch;
    ProgramWatch::Hook = SetWindowsHookExW(WH_CBT, ProgramWatch::Watch, nullptr, GetCurrentThreadId());
    ASSERT_NE(ProgramWatch::Hook, nullptr);
    const int exitCode = RunProgram(GetModuleHandleW(nullptr), SW_SHOW);
    UnhookWindowsHookEx(ProgramWatch::Hook);

    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(watch.Boxes.size(), 2u);
    // The program looks for a list the working folder lacks in its own folder, and names both.
    EXPECT_TRUE(watch.Boxes[0].Text.starts_with(L"příjmení ženy.csv: is not in ")) << Utf8(watch.Boxes[0].Text);
    EXPECT_TRUE(watch.WindowShownAfterFirstBox);
    EXPECT_EQ(watch.Boxes[1].Owner, watch.Window);
    EXPECT_TRUE(watch.Boxes[1].Text.ends_with(L".")) << Utf8(watch.Boxes[1].Text);
    EXPECT_NE(watch.Boxes[1].Text, watch.Boxes[0].Text);
    for (const auto& box : watch.Boxes) {
        EXPECT_EQ(box.Title, L"Winwindow_tests");
        EXPECT_TRUE(box.ErrorIcon);
    }
    EXPECT_TRUE(watch.WindowEnabledAtClose);
}

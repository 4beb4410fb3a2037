#include "win/Form1.h"

#include "form/DrawnBar.h"
#include "form/SpinField.h"
#include "generator/GenSettings.h"
#include "work/Encoding.h"

#include <commctrl.h>

#include <stdexcept>

namespace {

constexpr int FirstControlId = 100;
constexpr int FirstSpinButtonsId = 1000;

std::wstring Wide(std::string_view cp1250Text)
{
    const std::u16string text = cp1250::ToUtf16(cp1250Text);
    return {text.begin(), text.end()};
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A spin field holds digits and a "-" only, so a character the code page lacks can only be a pasted one; it
// becomes "?", which no field accepts.
std::string Narrow(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text)
        bytes += static_cast<char>(cp1250::FromUnicode(static_cast<char32_t>(c)).value_or('?'));
    return bytes;
}

const SettingField& SettingOf(const FormControl& field)
{
    return SettingFields[SettingIndexOf(field).value()];
}

// Where the filled part of a progress bar may run: inside its one-pixel frame.
int Groove(HWND bar)
{
    RECT client{};
    GetClientRect(bar, &client);
    return client.right - client.left - 2;
}

} // namespace

int ControlId(const FormControl& control)
{
    return FirstControlId + static_cast<int>(FormControlIndex(control));
}

int SpinButtonsId(const FormControl& spinField)
{
    return FirstSpinButtonsId + static_cast<int>(FormControlIndex(spinField));
}

TForm1::TForm1(HINSTANCE instance, ErrorDisplay& errors, SinkFactory makeSink, std::filesystem::path programFolder)
    : m_instance(instance), m_errors(errors), m_makeSink(std::move(makeSink)), m_logic(*this, std::move(programFolder))
{
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                      ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    RegisterClasses();
    ChooseFont();

    // The designed size is the client area's: the frame and the title bar come on top of it.
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame{0, 0, FormPlace.Width, FormPlace.Height};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    m_window = CreateWindowExW(WS_EX_CONTROLPARENT, FormClassName, Wide(FormCaption).c_str(), style, FormPlace.Left,
                               FormPlace.Top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               m_instance, this);
    if (!m_window)
        throw std::runtime_error("the window cannot be created");
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    BuildControls();
    FormCreate();
}

TForm1::~TForm1()
{
    if (m_window)
        DestroyWindow(m_window);
    if (m_ownFont)
        DeleteObject(m_font);
}

void TForm1::RegisterClasses()
{
    HICON icon = LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    if (!icon)
        icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = FormProc;
    form.hInstance = m_instance;
    form.hIcon = icon;
    form.hIconSm = icon;
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = FormClassName;
    // A second window in the same process (the tests make many) finds the classes there already.
    RegisterClassExW(&form);
    WNDCLASSEXW page = form;
    page.lpfnWndProc = PageProc;
    page.hIcon = nullptr;
    page.hIconSm = nullptr;
    page.lpszClassName = PageClassName;
    RegisterClassExW(&page);
}

void TForm1::ChooseFont()
{
    // "MS Sans Serif" at 8 points is 11 pixels high. Where the system maps that name to another face, its own
    // dialog font stands in: a face picked by the font mapper may lack the Czech letters of the captions.
    LOGFONTW wanted{};
    wanted.lfHeight = -FormFontPixels;
    wanted.lfWeight = FW_NORMAL;
    wanted.lfCharSet = EASTEUROPE_CHARSET;
    const std::wstring face = Wide(FormFontName);
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&wanted);
    wchar_t chosen[LF_FACESIZE] = {};
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    GetTextFaceW(screen, LF_FACESIZE, chosen);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    if (face == chosen) {
        m_font = font;
        m_ownFont = true;
        return;
    }
    DeleteObject(font);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        metrics.lfMessageFont.lfHeight = -FormFontPixels;
        m_font = CreateFontIndirectW(&metrics.lfMessageFont);
        m_ownFont = m_font != nullptr;
    }
    if (!m_font)
        m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HWND TForm1::Make(const FormControl& c, HWND parent, int left, int top)
{
    const std::wstring caption = Wide(ControlCaption(c));
    const int id = ControlId(c);
    const HMENU menuId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    HWND native = nullptr;
    switch (c.Kind) {
    case ControlKind::Notebook: {
        // No WS_CLIPSIBLINGS: the page and RxSpinEdit3 lie on the notebook, later in its keyboard order and so
        // below it, and must be painted over it. Outside its tab the control lets clicks through to them.
        native = CreateWindowExW(0, WC_TABCONTROLW, L"", child | WS_TABSTOP, left, top, c.Rect.Width, c.Rect.Height,
                                 parent, menuId, m_instance, nullptr);
        break;
    }
    case ControlKind::Page:
        native = CreateWindowExW(WS_EX_CONTROLPARENT, PageClassName, caption.c_str(), child, left, top, c.Rect.Width,
                                 c.Rect.Height, parent, menuId, m_instance, this);
        break;
    case ControlKind::CheckBox:
        native = CreateWindowExW(0, L"BUTTON", caption.c_str(), child | WS_TABSTOP | BS_AUTOCHECKBOX, left, top,
                                 c.Rect.Width, c.Rect.Height, parent, menuId, m_instance, nullptr);
        break;
    case ControlKind::Label:
        native = CreateWindowExW(0, L"STATIC", caption.c_str(), child | SS_LEFT | SS_NOPREFIX, left, top,
                                 c.Rect.Width, c.Rect.Height, parent, menuId, m_instance, nullptr);
        break;
    case ControlKind::SpinField: {
        // The EDIT and its buttons share the designed box; the buttons report each press and our own rules
        // step the text, as they also bound it and read it.
        const int buttons = GetSystemMetrics(SM_CXVSCROLL);
        native = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", caption.c_str(),
                                 child | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, left, top, c.Rect.Width - buttons,
                                 c.Rect.Height, parent, menuId, m_instance, nullptr);
        HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, L"", child | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                                    left + c.Rect.Width - buttons, top, buttons, c.Rect.Height, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(SpinButtonsId(c))), m_instance,
                                    nullptr);
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(native), 0);
        // Taking a buddy may trim the buttons' width to the control's liking; the designed box binds.
        SetWindowPos(spin, nullptr, left + c.Rect.Width - buttons, top, buttons, c.Rect.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Its own position never moves (every press is refused below), so it never stands at an end where a
        // press would go unreported; one step per press, held or not.
        SendMessageW(spin, UDM_SETRANGE32, 0, 100);
        SendMessageW(spin, UDM_SETPOS32, 0, 50);
        UDACCEL oneStep{0, 1};
        SendMessageW(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&oneStep));
        m_spinButtons[FormControlIndex(c)] = spin;
        m_spinTexts[FormControlIndex(c)] = caption;
        break;
    }
    case ControlKind::Button:
        native = CreateWindowExW(0, L"BUTTON", caption.c_str(), child | WS_TABSTOP | BS_PUSHBUTTON, left, top,
                                 c.Rect.Width, c.Rect.Height, parent, menuId, m_instance, nullptr);
        break;
    case ControlKind::ProgressBar:
        native = CreateWindowExW(0, PROGRESS_CLASSW, L"", child, left, top, c.Rect.Width, c.Rect.Height, parent,
                                 menuId, m_instance, nullptr);
        break;
    }
    if (!native)
        throw std::runtime_error("the control " + std::string(c.Name) + " cannot be created");
    SendMessageW(native, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    if (auto* spin = m_spinButtons[FormControlIndex(c)])
        SendMessageW(spin, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_native[FormControlIndex(c)] = native;
    return native;
}

void TForm1::BuildControls()
{
    // Children are made in keyboard order, as the dialog manager walks them in the order they were made (their
    // z-order); labels take no focus and come last. The pages are the notebook's, so they follow the notebook,
    // each with its controls; the window's own RxSpinEdit3 follows the pages. The dialog manager passes the
    // controls of a hidden page by.
    for (const FormControl* w : KeyboardOrder(ControlParent::Window)) {
        Make(*w, m_window, w->Rect.Left, w->Rect.Top);
        if (w->Kind != ControlKind::Notebook)
            continue;
        const FormControl& notebook = *w;
        for (std::size_t i = 0; i < NotebookPages.size(); ++i) {
            const FormControl& p = PageOf(NotebookPages[i].Holds);
            TCITEMW tab{};
            tab.mask = TCIF_TEXT;
            std::wstring caption = Wide(ControlCaption(p));
            tab.pszText = caption.data();
            SendMessageW(Native(notebook), TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
            // The page lies on the notebook, measured in the window as the notebook's client area is.
            HWND page = Make(p, m_window, notebook.Rect.Left + p.Rect.Left, notebook.Rect.Top + p.Rect.Top);
            for (const FormControl* c : KeyboardOrder(NotebookPages[i].Holds))
                Make(*c, page, c->Rect.Left, c->Rect.Top);
            for (const FormControl& c : FormControls)
                if (c.Parent == NotebookPages[i].Holds && c.Tab == NoTab) {
                    Make(c, page, c.Rect.Left, c.Rect.Top);
                    FitLabel(c);
                }
        }
    }
    ShowPage(0);
}

void TForm1::FitLabel(const FormControl& label)
{
    // A label sizes itself to its text from its designed top-left corner.
    HWND native = Native(label);
    const std::wstring text = WindowText(native);
    HDC dc = GetDC(native);
    HGDIOBJ old = SelectObject(dc, m_font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(native, dc);
    SetWindowPos(native, nullptr, 0, 0, size.cx, metrics.tmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(native, nullptr, TRUE);
}

void TForm1::Show(int showCommand)
{
    ShowWindow(m_window, showCommand);
    UpdateWindow(m_window);
    SetFocus(GetNextDlgTabItem(m_window, nullptr, FALSE));
}

void TForm1::ShowPage(std::size_t page)
{
    HWND notebook = Native(FormControlNamed("TN1"));
    HWND focus = GetFocus();
    const bool focusInWindow = focus && IsChild(m_window, focus);
    SendMessageW(notebook, TCM_SETCURSEL, page, 0);
    // The controls on a page follow their page; the window's own lie on the notebook and are shown or hidden
    // with the page they complete.
    for (const FormControl& c : FormControls) {
        if (c.Parent != ControlParent::Window && c.Parent != ControlParent::Notebook)
            continue;
        const int show = ShownWithPage(c, page) ? SW_SHOWNA : SW_HIDE;
        ShowWindow(Native(c), show);
        if (HWND buttons = SpinButtons(c))
            ShowWindow(buttons, show);
    }
    if (focusInWindow && !IsWindowVisible(focus)) {
        HWND first = GetNextDlgTabItem(Native(FormControlNamed(NotebookPages[page].Name)), nullptr, FALSE);
        SetFocus(first && IsWindowVisible(first) ? first : notebook);
    }
}

bool TForm1::TurnPageByKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0)
        return false;
    if (message.hwnd != m_window && !IsChild(m_window, message.hwnd))
        return false;
    int step = 0;
    switch (message.wParam) {
    case VK_TAB:
        step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        break;
    case VK_NEXT:
        step = 1;
        break;
    case VK_PRIOR:
        step = -1;
        break;
    default:
        return false;
    }
    const auto shown = SendMessageW(Native(FormControlNamed("TN1")), TCM_GETCURSEL, 0, 0);
    ShowPage(TurnedPage(static_cast<std::size_t>(shown < 0 ? 0 : shown), step));
    return true;
}

void TForm1::FormCreate()
{
    m_logic.FormCreate();
}

void TForm1::Button1Click()
{
    const FormControl& barControl = FormControlNamed("PB1");
    HWND bar = Native(barControl);
    DrawnBar drawn;
    ProgressReceiver progress;
    // The run holds the window's thread, so a changed bar is painted at once; positions that leave its picture
    // as it is cost no paint.
    const auto paint = [&](int32_t minimum, int32_t maximum, int32_t position) {
        if (drawn.Move(minimum, maximum, position))
            UpdateWindow(bar);
    };
    progress.SetRange = [&](int32_t minimum, int32_t maximum, int32_t position) {
        SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        drawn.Start(Groove(bar));
        paint(minimum, maximum, position);
    };
    progress.SetPosition = [&](int32_t position) {
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        PBRANGE range{};
        SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        paint(range.iLow, range.iHigh, position);
    };
    m_logic.Button1Click(m_makeSink, progress);
}

void TForm1::RxSpinEditChange(const FormControl& field)
{
    HWND edit = Native(field);
    std::wstring& last = m_spinTexts[FormControlIndex(field)];
    const std::wstring text = WindowText(edit);
    if (!IsSpinText(Narrow(text), SettingOf(field).Minimum)) {
        // Undone at once; putting the old text back reports a change of its own, which takes it again.
        DWORD caret = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        SetWindowTextW(edit, last.c_str());
        const auto at = static_cast<LPARAM>(caret > 0 ? caret - 1 : 0);
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
        return;
    }
    last = text;
    m_logic.SpinTextChanged(field, Narrow(text));
}

const FormControl* TForm1::ControlOf(int id) const
{
    const int index = id - FirstControlId;
    if (index < 0 || index >= static_cast<int>(FormControls.size()))
        return nullptr;
    return &FormControls[static_cast<std::size_t>(index)];
}

void TForm1::OnCommand(int id, int code)
{
    const FormControl* control = ControlOf(id);
    if (!control)
        return;
    if (control->Kind == ControlKind::SpinField && code == EN_CHANGE)
        RxSpinEditChange(*control);
    else if (control->Kind == ControlKind::SpinField && code == EN_KILLFOCUS)
        m_logic.SpinFocusLost(*control);
    else if (control->Kind == ControlKind::Button && code == BN_CLICKED)
        Button1Click();
}

bool TForm1::OnSpinButtons(int id, int delta)
{
    const FormControl* field = ControlOf(id - FirstSpinButtonsId + FirstControlId);
    if (!field || field->Kind != ControlKind::SpinField)
        return false;
    const SettingField& setting = SettingOf(*field);
    const std::string stepped = SteppedSpinText(SpinText(*field), delta, setting.Minimum, setting.Maximum,
                                                setting.Increment);
    // Setting the text reports the change like typing does.
    SetWindowTextW(Native(*field), Wide(stepped).c_str());
    return true;
}

LRESULT CALLBACK TForm1::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->m_window = window;
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    return form->Dispatch(message, wParam, lParam);
}

LRESULT CALLBACK TForm1::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
        // The page only holds controls: what they report is the window's.
        return SendMessageW(GetParent(window), message, wParam, lParam);
    case WM_NCHITTEST:
        // Clicks on the page between its controls reach what lies under it: RxSpinEdit3 lies there.
        return HTTRANSPARENT;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT TForm1::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == TCN_SELCHANGE) {
            // A click on a tab or an arrow key on the focused tabs: the control has selected the tab already.
            const auto selected = SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0);
            if (selected >= 0)
                ShowPage(static_cast<std::size_t>(selected));
            return 0;
        }
        if (header->code == UDN_DELTAPOS) {
            const auto* press = reinterpret_cast<const NMUPDOWN*>(lParam);
            // Non-zero refuses the control's own change of its position.
            return OnSpinButtons(static_cast<int>(header->idFrom), press->iDelta) ? TRUE : FALSE;
        }
        return 0;
    }
    case WM_ACTIVATE:
        // The focus comes back to the control that had it when the window was left.
        if (LOWORD(wParam) == WA_INACTIVE)
            m_lastFocus = GetFocus();
        else if (m_lastFocus && IsWindow(m_lastFocus))
            SetFocus(m_lastFocus);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        m_window = nullptr;
        if (m_quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

std::string TForm1::SpinText(const FormControl& field) const
{
    return Narrow(WindowText(Native(field)));
}

void TForm1::SetText(const FormControl& control, std::string_view text)
{
    SetWindowTextW(Native(control), Wide(text).c_str());
    if (control.Kind == ControlKind::Label)
        FitLabel(control); // "10" and "-2" are wider than the "5" it started with
}

bool TForm1::Ticked(const FormControl& checkBox) const
{
    return SendMessageW(Native(checkBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TForm1::ShowError(std::string_view message)
{
    m_errors.Show(message);
}

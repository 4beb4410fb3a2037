#pragma once
// The main window on the Windows API: native controls made from the window's table, their events handed to the
// controller. Plain user32 and comctl32 controls: BUTTON, STATIC, EDIT with msctls_updown32, msctls_progress32
// and SysTabControl32.

#include "form/FormController.h"
#include "win/ErrorDisplay.h"

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

// The control id of a table row's native control (a spin field's EDIT), and of a spin field's up and down
// buttons: fixed numbers from the row's place in FormControls, so that anything can find a control by its row.
int ControlId(const FormControl& control);
int SpinButtonsId(const FormControl& spinField);

// The window class names, so that the window and its pages can be found from outside.
inline constexpr wchar_t FormClassName[] = L"GeneraceDatForm";
inline constexpr wchar_t PageClassName[] = L"GeneraceDatPage";

// Creates the window hidden with every control, then runs FormCreate: seed, settings from the spin fields, the
// list files from the working folder; a failure there goes to errors and the window is made all the same. The
// object owns the window: closing it by the user destroys it, and so does the object's end.
class TForm1 : private FormView
{
public:
    // programFolder: where the program's own lists lie, for a list file the working folder lacks; empty for none.
    TForm1(HINSTANCE instance, ErrorDisplay& errors, SinkFactory makeSink, std::filesystem::path programFolder = {});
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return m_window; }
    // The native control of a table row: for a spin field its EDIT; each page is a window of its own.
    HWND Native(const FormControl& control) const { return m_native[FormControlIndex(control)]; }
    HWND SpinButtons(const FormControl& spinField) const { return m_spinButtons[FormControlIndex(spinField)]; }
    Generator& Core() { return m_logic.Core(); }

    // Ends the thread's message loop when the window is destroyed: only the program's own window does.
    void QuitOnDestroy() { m_quitOnDestroy = true; }
    // Shows the window and gives the focus to the first control of its keyboard order.
    void Show(int showCommand);
    // Shows NotebookPages[page] and what is seen with it, selects its tab, and hides the rest. A focus left on
    // a hidden control goes to the first control of the page shown.
    void ShowPage(std::size_t page);
    // Ctrl+Tab and Ctrl+PageDown turn the notebook on, Ctrl+Shift+Tab and Ctrl+PageUp back, from any control of
    // the window, as on a property sheet. True when the message was such a key and the page turned.
    bool TurnPageByKey(const MSG& message);

    void FormCreate();
    void Button1Click();
    // The text of a spin field changed, by typing, by its buttons or by a bound applied.
    void RxSpinEditChange(const FormControl& field);

private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);
    bool OnSpinButtons(int id, int delta);
    void RegisterClasses();
    void ChooseFont();
    void BuildControls();
    HWND Make(const FormControl& control, HWND parent, int left, int top);
    void FitLabel(const FormControl& label);
    const FormControl* ControlOf(int id) const;

    // FormView
    std::string SpinText(const FormControl& field) const override;
    void SetText(const FormControl& control, std::string_view text) override;
    bool Ticked(const FormControl& checkBox) const override;
    void ShowError(std::string_view message) override;

    HINSTANCE m_instance;
    ErrorDisplay& m_errors;
    SinkFactory m_makeSink;
    FormController m_logic;
    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    bool m_ownFont = false;
    bool m_quitOnDestroy = false;
    HWND m_lastFocus = nullptr;
    std::array<HWND, FormControls.size()> m_native{};
    std::array<HWND, FormControls.size()> m_spinButtons{};
    // The last text each spin field took: a typed or pasted character the field may not hold is undone to it.
    std::array<std::wstring, FormControls.size()> m_spinTexts{};
};

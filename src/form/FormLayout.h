#pragma once
// The main window as data: every control with its name, kind, parent, place, keyboard order and the text it opens
// with. Each front-end makes its own native controls from this one table and nothing else.

#include "generator/Generator.h"
#include "work/Encoding.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ControlKind
{
    Notebook,    // a tabbed notebook, one tab per page
    Page,        // one of the notebook's pages; its client area is where the page's controls lie
    CheckBox,    // two-state, unticked at the start; switches one output column, or one of RunSwitches
    Label,       // no focus; sizes itself to its text from its designed top-left corner
    SpinField,   // a whole-number field with up and down buttons; feeds one setting
    Button,      // a push button
    ProgressBar, // shows nothing until a run sets its range; takes no focus
};

// Whose client area a control's place is measured in, and whose keyboard order its Tab counts in.
enum class ControlParent
{
    Window,
    Notebook,
    Page,        // the page "Lidi", the columns and the numbers that shape the persons
    OptionsPage, // the page "Volby", beside it so that "Lidi" keeps its designed layout
};

struct Place
{
    int Left;
    int Top;
    int Width;
    int Height;
};

inline constexpr int NoTab = -1;

struct FormControl
{
    std::string_view Name; // the control's name, "CB1"
    ControlKind Kind;
    ControlParent Parent;
    Place Rect;                 // in the parent's client area; a label's size is the designed one
    int Tab;                    // position in the parent's keyboard order, NoTab for labels and the page
    std::string_view Caption;   // code page 1250, where the control has a caption of its own
    std::string_view CaptionOf; // a label that shows the label text of this spin field's setting
};

// The window itself: title, where it opens on the screen, the size of its client area, the designed font.
inline constexpr std::string_view FormName = "Form1";
inline constexpr std::string_view FormCaption = "Generace dat";
inline constexpr Place FormPlace = {287, 112, 485, 501};
inline constexpr std::string_view FormFontName = "MS Sans Serif";
inline constexpr int FormFontPoints = 8;
inline constexpr int FormFontPixels = 11;
// Where a page's client area starts in the window: below the tabs, inside the notebook's frame.
inline constexpr int PageLeft = 4;
inline constexpr int PageTop = 24;

namespace form_text {
inline constexpr auto Men = cp1250::Literal<"M">();
inline constexpr auto Women = cp1250::Literal<"Ž">();
inline constexpr auto Start = cp1250::Literal<"Spusť">();
inline constexpr auto People = cp1250::Literal<"Lidi">();
inline constexpr auto Options = cp1250::Literal<"Volby">();
inline constexpr auto Valid = cp1250::Literal<"Platné údaje">();
inline constexpr auto ValidNote = cp1250::Literal<"Osoby projdou kontrolami, které dělají skutečné systémy.">();
} // namespace form_text

// Every control, top to bottom as it lies on its page, the pages in the order of their tabs. A column's check box
// shows its output column's caption; a spin field shows its setting's default; Label9 shows the women's share of
// that default (ControlCaption).
inline constexpr std::array<FormControl, 55> FormControls = {{
    {"TN1", ControlKind::Notebook, ControlParent::Window, {0, 0, 481, 497}, 0, "", ""},
    {"Lidi", ControlKind::Page, ControlParent::Notebook, {PageLeft, PageTop, 473, 469}, NoTab, form_text::People, ""},
    {"CB1", ControlKind::CheckBox, ControlParent::Page, {5, 4, 97, 17}, 0, "", ""},
    {"Label1", ControlKind::Label, ControlParent::Page, {112, 5, 57, 13}, NoTab, "", "RxSpinEdit1"},
    {"RxSpinEdit1", ControlKind::SpinField, ControlParent::Page, {175, 2, 74, 21}, 1, "", ""},
    {"CB2", ControlKind::CheckBox, ControlParent::Page, {5, 21, 97, 17}, 2, "", ""},
    {"CB3", ControlKind::CheckBox, ControlParent::Page, {5, 39, 97, 17}, 3, "", ""},
    {"CB4", ControlKind::CheckBox, ControlParent::Page, {5, 58, 97, 17}, 4, "", ""},
    {"Label7", ControlKind::Label, ControlParent::Page, {174, 71, 9, 13}, NoTab, form_text::Men, ""},
    {"Label8", ControlKind::Label, ControlParent::Page, {234, 72, 7, 13}, NoTab, form_text::Women, ""},
    {"CB17", ControlKind::CheckBox, ControlParent::Page, {5, 76, 97, 17}, 29, "", ""},
    {"CB5", ControlKind::CheckBox, ControlParent::Page, {5, 93, 97, 17}, 5, "", ""},
    {"Label2", ControlKind::Label, ControlParent::Page, {134, 93, 33, 13}, NoTab, "", "RxSpinEdit2"},
    {"RxSpinEdit2", ControlKind::SpinField, ControlParent::Page, {171, 90, 53, 21}, 6, "", ""},
    {"Label9", ControlKind::Label, ControlParent::Page, {234, 94, 6, 13}, NoTab, "", ""},
    {"CB6", ControlKind::CheckBox, ControlParent::Page, {5, 113, 97, 17}, 7, "", ""},
    {"CB14", ControlKind::CheckBox, ControlParent::Page, {5, 131, 97, 17}, 10, "", ""},
    {"Label10", ControlKind::Label, ControlParent::Page, {113, 130, 52, 13}, NoTab, "", "RxSpinEdit7"},
    {"RxSpinEdit7", ControlKind::SpinField, ControlParent::Page, {171, 126, 53, 21}, 8, "", ""},
    {"RxSpinEdit8", ControlKind::SpinField, ControlParent::Page, {231, 125, 53, 21}, 9, "", ""},
    {"CB15", ControlKind::CheckBox, ControlParent::Page, {5, 158, 97, 17}, 23, "", ""},
    {"Label12", ControlKind::Label, ControlParent::Page, {104, 156, 62, 13}, NoTab, "", "RxSpinEdit11"},
    {"RxSpinEdit11", ControlKind::SpinField, ControlParent::Page, {171, 151, 53, 21}, 25, "", ""},
    {"RxSpinEdit10", ControlKind::SpinField, ControlParent::Page, {231, 150, 53, 21}, 24, "", ""},
    {"CB16", ControlKind::CheckBox, ControlParent::Page, {5, 179, 76, 17}, 26, "", ""},
    {"Label13", ControlKind::Label, ControlParent::Page, {88, 179, 78, 13}, NoTab, "", "RxSpinEdit12"},
    {"RxSpinEdit12", ControlKind::SpinField, ControlParent::Page, {171, 175, 53, 21}, 27, "", ""},
    {"RxSpinEdit13", ControlKind::SpinField, ControlParent::Page, {231, 175, 53, 21}, 28, "", ""},
    {"CB7", ControlKind::CheckBox, ControlParent::Page, {5, 207, 97, 19}, 11, "", ""},
    {"Label11", ControlKind::Label, ControlParent::Page, {114, 212, 50, 13}, NoTab, "", "RxSpinEdit9"},
    {"RxSpinEdit9", ControlKind::SpinField, ControlParent::Page, {171, 205, 62, 21}, 12, "", ""},
    {"CB8", ControlKind::CheckBox, ControlParent::Page, {5, 228, 97, 19}, 13, "", ""},
    {"CB9", ControlKind::CheckBox, ControlParent::Page, {5, 248, 97, 19}, 14, "", ""},
    {"Label3", ControlKind::Label, ControlParent::Page, {112, 247, 55, 13}, NoTab, "", "RxSpinEdit3"},
    // The window's own field, not the page's: in window coordinates on top of the page, in the column of spin
    // fields on the row of "Počet PSČ:", second in the window's keyboard order after the notebook.
    {"RxSpinEdit3", ControlKind::SpinField, ControlParent::Window, {175, 266, 62, 21}, 1, "", ""},
    {"CB10", ControlKind::CheckBox, ControlParent::Page, {5, 267, 97, 19}, 15, "", ""},
    {"CB11", ControlKind::CheckBox, ControlParent::Page, {5, 287, 97, 19}, 16, "", ""},
    {"Label4", ControlKind::Label, ControlParent::Page, {105, 290, 77, 13}, NoTab, "", "RxSpinEdit4"},
    {"RxSpinEdit4", ControlKind::SpinField, ControlParent::Page, {192, 282, 57, 23}, 17, "", ""},
    {"CB12", ControlKind::CheckBox, ControlParent::Page, {5, 308, 97, 19}, 18, "", ""},
    {"Label5", ControlKind::Label, ControlParent::Page, {105, 311, 69, 13}, NoTab, "", "RxSpinEdit5"},
    {"RxSpinEdit5", ControlKind::SpinField, ControlParent::Page, {192, 306, 57, 23}, 19, "", ""},
    {"CB13", ControlKind::CheckBox, ControlParent::Page, {5, 330, 97, 19}, 20, "", ""},
    {"Label6", ControlKind::Label, ControlParent::Page, {105, 332, 72, 13}, NoTab, "", "RxSpinEdit6"},
    {"RxSpinEdit6", ControlKind::SpinField, ControlParent::Page, {192, 330, 57, 23}, 21, "", ""},
    {"mobil", ControlKind::CheckBox, ControlParent::Page, {5, 370, 68, 19}, 31, "", ""},
    {"telefon", ControlKind::CheckBox, ControlParent::Page, {85, 370, 76, 19}, 32, "", ""},
    {"fax", ControlKind::CheckBox, ControlParent::Page, {181, 370, 76, 19}, 33, "", ""},
    {"email", ControlKind::CheckBox, ControlParent::Page, {5, 402, 76, 19}, 34, "", ""},
    {"web", ControlKind::CheckBox, ControlParent::Page, {85, 402, 76, 19}, 35, "", ""},
    {"Button1", ControlKind::Button, ControlParent::Page, {0, 432, 75, 25}, 22, form_text::Start, ""},
    {"PB1", ControlKind::ProgressBar, ControlParent::Page, {80, 435, 389, 17}, 30, "", ""},
    // Appended, so that every control of "Lidi" keeps its place in the table and with it its front-end's id.
    {"Volby", ControlKind::Page, ControlParent::Notebook, {PageLeft, PageTop, 473, 469}, NoTab, form_text::Options, ""},
    {"platne", ControlKind::CheckBox, ControlParent::OptionsPage, {5, 4, 97, 17}, 0, form_text::Valid, ""},
    {"Label14", ControlKind::Label, ControlParent::OptionsPage, {22, 24, 272, 13}, NoTab, form_text::ValidNote, ""},
}};

// The notebook's pages in the order of their tabs, each with the parent that the controls on it name. The window
// opens with the first.
struct NotebookPage
{
    std::string_view Name;
    ControlParent Holds;
};
inline constexpr std::array<NotebookPage, 2> NotebookPages = {{
    {"Lidi", ControlParent::Page},
    {"Volby", ControlParent::OptionsPage},
}};

// A check box that switches how a run makes its persons, where every other check box switches one column. A run
// reads it into the generator as it reads the column check boxes.
struct RunSwitch
{
    std::string_view CheckBox;
    bool Generator::*Switch;
};
inline constexpr std::array<RunSwitch, 1> RunSwitches = {{
    {"platne", &Generator::ValidPersons},
}};

// The control named name; a name the table lacks throws std::logic_error.
const FormControl& FormControlNamed(std::string_view name);
// The control's position in FormControls, a stable number a front-end may use as its control's id.
std::size_t FormControlIndex(const FormControl& control);

// The spin field's setting, as its position in SettingFields; empty for any other control.
std::optional<std::size_t> SettingIndexOf(const FormControl& control);
// The check box's output column, as its position in OutputColumns; empty for any other control and for a run
// switch's check box.
std::optional<std::size_t> ColumnIndexOf(const FormControl& control);
// The check box's run switch, as its position in RunSwitches; empty for any other control.
std::optional<std::size_t> SwitchIndexOf(const FormControl& control);
// The spin field that feeds SettingFields[setting] and the check box of OutputColumns[column].
const FormControl& SpinFieldOf(std::size_t setting);
const FormControl& CheckBoxOf(std::size_t column);

// The page (a row of kind Page) whose controls name parent; a parent that is no page throws std::logic_error.
const FormControl& PageOf(ControlParent parent);
// The page that turning the notebook by step pages from NotebookPages[page] shows: on (Ctrl+Tab, Ctrl+PageDown)
// by 1, back by -1, going round past either end.
std::size_t TurnedPage(std::size_t page, int step);
// Whether the control is seen while the notebook shows NotebookPages[page]: the notebook always, a page and the
// controls on it only while that page is shown, and the window's own controls besides the notebook (RxSpinEdit3)
// only with the first page, whose column of spin fields they complete.
bool ShownWithPage(const FormControl& control, std::size_t page);

// The text (code page 1250) the control shows when the window opens: its column's caption for a column's check box, its
// setting's default for a spin field, the setting's label for a caption label, WomensShare of the default for
// Label9, its own caption otherwise.
std::string ControlCaption(const FormControl& control);

// The controls of one parent that take a place in its keyboard order, in that order. The bar is among them though
// it takes no focus.
std::vector<const FormControl*> KeyboardOrder(ControlParent parent);

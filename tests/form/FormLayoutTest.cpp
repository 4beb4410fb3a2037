/*
 * Checks the form's control table as plain data. The tests walk FormControls and compare each row
 * with the lookups built on it: by name, by output column, by run switch, by setting and by
 * notebook page. Captions, keyboard order, geometry and page visibility are then checked against
 * small case tables or fixed values. Pages are addressed by their index in NotebookPages, where 0
 * is "Lidi" and 1 is "Volby", and the window's own spin field has to be treated as part of page 0.
 */
#include "form/FormLayout.h"

#include "generator/GenSettings.h"
#include "output/OutputColumns.h"
#include "work/Encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The comparisons are strict, so rectangles that merely touch do not overlap: with Left 0 and
// Width 10 against Left 10, the test 10 < 0 + 10 is false.
bool Overlap(const Place& a, const Place& b)
{
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

// A window control's place on the page, for comparing it with the page's own.
Place OnPage(const FormControl& control)
{
    if (control.Parent != ControlParent::Window)
        return control.Rect;
    // Rectangles are relative to the parent, so the page's offset is taken off before a window
    // control can be compared with controls on the page. The size stays as it is.
    return {control.Rect.Left - PageLeft, control.Rect.Top - PageTop, control.Rect.Width, control.Rect.Height};
}

TEST(FormLayout, EveryCheckBoxSwitchesOneColumnOrOneRunSwitchAndEverySpinFieldFeedsOneSetting)
{
    // Each set catches an index used twice, since insert reports false for a duplicate. The size
    // checks after the loop catch one that no control uses.
    std::set<std::string_view> names;
    std::set<std::size_t> columns;
    std::set<std::size_t> switches;
    std::set<std::size_t> settings;
    for (const auto& control : FormControls) {
        SCOPED_TRACE(testing::Message() << "control " << control.Name);
        EXPECT_TRUE(names.insert(control.Name).second);
        // Addresses are compared, not contents: the lookups must return the row of FormControls
        // itself, which FormControlIndex relies on to find its way back.
        EXPECT_EQ(&FormControlNamed(control.Name), &control);
        EXPECT_EQ(&FormControls[FormControlIndex(control)], &control);
        const auto column = ColumnIndexOf(control);
        const auto runSwitch = SwitchIndexOf(control);
        // The two bools add up as integers. A check box tied to both a column and a switch would
        // give 2, one tied to neither 0, and both fail against the expected 1.
        EXPECT_EQ(column.has_value() + runSwitch.has_value(), control.Kind == ControlKind::CheckBox ? 1 : 0);
        if (column) {
            EXPECT_TRUE(columns.insert(*column).second);
            EXPECT_EQ(&CheckBoxOf(*column), &control);
        }
        if (runSwitch) {
            EXPECT_TRUE(switches.insert(*runSwitch).second);
        }
        const auto setting = SettingIndexOf(control);
        EXPECT_EQ(setting.has_value(), control.Kind == ControlKind::SpinField);
        if (setting) {
            EXPECT_TRUE(settings.insert(*setting).second);
            EXPECT_EQ(&SpinFieldOf(*setting), &control);
        }
        // An empty CaptionOf means the control captions nothing. A name missing from the table
        // also fails here, because FormControlNamed throws for it.
        if (!control.CaptionOf.empty()) {
            EXPECT_EQ(FormControlNamed(control.CaptionOf).Kind, ControlKind::SpinField);
        }
    }
    EXPECT_EQ(columns.size(), OutputColumns.size());
    EXPECT_EQ(switches.size(), RunSwitches.size());
    EXPECT_EQ(settings.size(), SettingFields.size());
    EXPECT_THROW(FormControlNamed("CB18"), std::logic_error);
}

struct CaptionCase
{
    std::string_view control;
    std::string_view caption; // UTF-8
};
constexpr CaptionCase CaptionCases[] = {
    {"CB1", "Osobní číslo"},
    {"CB17", "Titul"},
    {"web", "web"},
    {"RxSpinEdit1", "100"},
    {"RxSpinEdit2", "5"},
    {"RxSpinEdit11", "80"},
    {"RxSpinEdit10", "180"},
    {"RxSpinEdit3", "1"},
    {"Label1", "Počet osob:"},
    {"Label3", "Počet PSČ:"},
    {"Label12", "Výška od do:"},
    {"Label9", "5"},
    {"Label8", "Ž"},
    {"Button1", "Spusť"},
    {"Lidi", "Lidi"},
    {"PB1", ""},
    {"Volby", "Volby"},
    {"platne", "Platné údaje"},
    {"Label14", "Osoby projdou kontrolami, které dělají skutečné systémy."},
};

TEST(FormLayout, EachControlOpensWithItsCaption)
{
    for (const auto& c : CaptionCases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control);
        // Captions are held in code page 1250, so they are converted before the comparison with
        // the UTF-8 table.
        EXPECT_EQ(cp1250::ToUtf8(ControlCaption(FormControlNamed(c.control))), c.caption);
    }
}

TEST(FormLayout, KeyboardOrdersHaveNoGapsAndTheWindowsFieldComesAfterThePage)
{
    const auto page = KeyboardOrder(ControlParent::Page);
    // ASSERT rather than EXPECT, because the fixed positions read further down would run past the
    // end of a shorter list.
    ASSERT_EQ(page.size(), std::size_t{36});
    for (std::size_t i = 0; i < page.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << page[i]->Name);
        // Requiring Tab to equal the list position rules out gaps and duplicates at once: the 36
        // controls carry exactly 0 to 35.
        EXPECT_EQ(page[i]->Tab, static_cast<int>(i));
        EXPECT_NE(page[i]->Kind, ControlKind::Label);
    }
    EXPECT_EQ(page.front()->Name, "CB1");
    EXPECT_EQ(page[22]->Name, "Button1");
    EXPECT_EQ(page.back()->Name, "web");

    const auto options = KeyboardOrder(ControlParent::OptionsPage);
    ASSERT_EQ(options.size(), std::size_t{1});
    EXPECT_EQ(options.front()->Name, "platne");
    EXPECT_EQ(options.front()->Tab, 0);

    const auto window = KeyboardOrder(ControlParent::Window);
    ASSERT_EQ(window.size(), std::size_t{2});
    EXPECT_EQ(window[0]->Name, "TN1");
    EXPECT_EQ(window[1]->Name, "RxSpinEdit3");
    for (const auto& control : FormControls) {
        if (control.Kind == ControlKind::Label) {
            EXPECT_EQ(control.Tab, NoTab) << control.Name;
        }
    }
}

TEST(FormLayout, ControlsLieInsideTheirParentAndApartFromEachOther)
{
    const Place& notebook = FormControlNamed("TN1").Rect;
    EXPECT_LE(notebook.Width, FormPlace.Width);
    EXPECT_LE(notebook.Height, FormPlace.Height);
    // Everything seen with one page lies inside it and clear of the rest; the pages themselves share one place.
    for (std::size_t i = 0; i < NotebookPages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << NotebookPages[i].Name);
        const Place& page = FormControlNamed(NotebookPages[i].Name).Rect;
        // The page's client area inside the notebook, the notebook inside the window's client area.
        EXPECT_LE(page.Left + page.Width, notebook.Width);
        EXPECT_LE(page.Top + page.Height, notebook.Height);
        EXPECT_EQ(page.Left, PageLeft);
        EXPECT_EQ(page.Top, PageTop);

        std::vector<const FormControl*> onPage;
        // The notebook and the pages are left out because they enclose the other controls and
        // would overlap them all. For page 0 the list also takes in the window's spin field.
        for (const auto& control : FormControls)
            if (ShownWithPage(control, i) && control.Kind != ControlKind::Notebook && control.Kind != ControlKind::Page)
                onPage.push_back(&control);
        // With an empty list the loops below would pass without checking anything.
        EXPECT_FALSE(onPage.empty());
        for (const FormControl* control : onPage) {
            SCOPED_TRACE(testing::Message() << "control " << control->Name);
            const Place p = OnPage(*control);
            EXPECT_GE(p.Left, 0);
            EXPECT_GE(p.Top, 0);
            EXPECT_LE(p.Left + p.Width, page.Width);
            EXPECT_LE(p.Top + p.Height, page.Height);
            // A control is skipped by address when it meets itself; every other pair is tested
            // from both sides.
            for (const FormControl* other : onPage) {
                if (other != control) {
                    EXPECT_FALSE(Overlap(p, OnPage(*other))) << "overlaps " << other->Name;
                }
            }
        }
    }
    // The window's own field stands in the page's column of spin fields, on the row of its label.
    const Place postal = OnPage(FormControlNamed("RxSpinEdit3"));
    EXPECT_EQ(postal.Left, FormControlNamed("RxSpinEdit2").Rect.Left);
    // This is a page coordinate: the field's own Rect.Top is 242 + PageTop.
    EXPECT_EQ(postal.Top, 242);
}

TEST(FormLayout, TheSecondPageHoldsTheSwitchForValidPersons)
{
    // The tabs in table order, "Lidi" first; each page holds the controls that name its parent.
    std::vector<std::string_view> pageRows;
    for (const auto& control : FormControls)
        if (control.Kind == ControlKind::Page)
            pageRows.push_back(control.Name);
    ASSERT_EQ(pageRows, (std::vector<std::string_view>{"Lidi", "Volby"}));
    for (const auto& page : NotebookPages) {
        SCOPED_TRACE(testing::Message() << "page " << page.Name);
        // Going from a page to the parent value its controls carry, and back through PageOf, must
        // end at the same page.
        EXPECT_EQ(PageOf(page.Holds).Name, page.Name);
        EXPECT_EQ(PageOf(page.Holds).Parent, ControlParent::Notebook);
    }
    // The window is a parent but not a page, so asking for its page throws.
    EXPECT_THROW(PageOf(ControlParent::Window), std::logic_error);

    // The caption expected for this box is joined from two literals because a hex escape swallows
    // every hex digit after it, and "da" in "daje" would be read as part of \xFA.
    const FormControl& box = FormControlNamed("platne");
    EXPECT_EQ(box.Kind, ControlKind::CheckBox);
    EXPECT_EQ(box.Parent, ControlParent::OptionsPage);
    // Code page 1250 bytes, not UTF-8: é and ú are one byte each.
    EXPECT_EQ(ControlCaption(box), std::string("Platn\xE9 \xFA") + "daje");
    // The box is run switch 0 and no output column, so it must not be counted among the columns.
    ASSERT_EQ(SwitchIndexOf(box), std::optional<std::size_t>{0});
    EXPECT_EQ(ColumnIndexOf(box), std::nullopt);
}

struct ShownCase
{
    std::string_view control;
    bool withPeople;  // seen while "Lidi" is shown
    bool withOptions; // seen while "Volby" is shown
};
// RxSpinEdit3 belongs to the window and not to "Lidi", yet it must disappear when "Volby" is
// shown. TN1 is the row seen with both pages.
constexpr ShownCase ShownCases[] = {
    {"TN1", true, true},  {"Lidi", true, false},        {"Volby", false, true},  {"CB1", true, false},
    {"PB1", true, false}, {"RxSpinEdit3", true, false}, {"platne", false, true}, {"Label14", false, true},
};

TEST(FormLayout, EachPageShowsItsOwnControlsAndTheWindowsFieldOnlyWithLidi)
{
    for (const auto& c : ShownCases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control);
        EXPECT_EQ(ShownWithPage(FormControlNamed(c.control), 0), c.withPeople);
        EXPECT_EQ(ShownWithPage(FormControlNamed(c.control), 1), c.withOptions);
    }
}

TEST(FormLayout, TurningTheNotebookGoesRoundPastEitherEnd)
{
    // With two pages, a step either way lands on the other page. The third case matters most: 0 -
    // 1 gives -1, which has to wrap to 1 and not become an index.
    EXPECT_EQ(TurnedPage(0, 1), 1u);
    EXPECT_EQ(TurnedPage(1, 1), 0u);
    EXPECT_EQ(TurnedPage(0, -1), 1u);
    EXPECT_EQ(TurnedPage(1, -1), 0u);
}

} // namespace

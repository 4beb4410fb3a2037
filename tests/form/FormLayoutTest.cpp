#include "form/FormLayout.h"

#include "generator/GenSettings.h"
#include "output/OutputColumns.h"
#include "work/Encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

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
    return {control.Rect.Left - PageLeft, control.Rect.Top - PageTop, control.Rect.Width, control.Rect.Height};
}

TEST(FormLayout, EveryCheckBoxSwitchesOneColumnAndEverySpinFieldFeedsOneSetting)
{
    std::set<std::string_view> names;
    std::set<std::size_t> columns;
    std::set<std::size_t> settings;
    for (const auto& control : FormControls) {
        SCOPED_TRACE(testing::Message() << "control " << control.Name);
        EXPECT_TRUE(names.insert(control.Name).second);
        EXPECT_EQ(&FormControlNamed(control.Name), &control);
        EXPECT_EQ(&FormControls[FormControlIndex(control)], &control);
        const auto column = ColumnIndexOf(control);
        EXPECT_EQ(column.has_value(), control.Kind == ControlKind::CheckBox);
        if (column) {
            EXPECT_TRUE(columns.insert(*column).second);
            EXPECT_EQ(&CheckBoxOf(*column), &control);
        }
        const auto setting = SettingIndexOf(control);
        EXPECT_EQ(setting.has_value(), control.Kind == ControlKind::SpinField);
        if (setting) {
            EXPECT_TRUE(settings.insert(*setting).second);
            EXPECT_EQ(&SpinFieldOf(*setting), &control);
        }
        if (!control.CaptionOf.empty()) {
            EXPECT_EQ(FormControlNamed(control.CaptionOf).Kind, ControlKind::SpinField);
        }
    }
    EXPECT_EQ(columns.size(), OutputColumns.size());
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
};

TEST(FormLayout, EachControlOpensWithItsCaption)
{
    for (const auto& c : CaptionCases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control);
        EXPECT_EQ(cp1250::ToUtf8(ControlCaption(FormControlNamed(c.control))), c.caption);
    }
}

TEST(FormLayout, KeyboardOrdersHaveNoGapsAndTheWindowsFieldComesAfterThePage)
{
    const auto page = KeyboardOrder(ControlParent::Page);
    ASSERT_EQ(page.size(), std::size_t{36});
    for (std::size_t i = 0; i < page.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << page[i]->Name);
        EXPECT_EQ(page[i]->Tab, static_cast<int>(i));
        EXPECT_NE(page[i]->Kind, ControlKind::Label);
    }
    EXPECT_EQ(page.front()->Name, "CB1");
    EXPECT_EQ(page[22]->Name, "Button1");
    EXPECT_EQ(page.back()->Name, "web");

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
    const Place& page = FormControlNamed("Lidi").Rect;
    const Place& notebook = FormControlNamed("TN1").Rect;
    // The page's client area inside the notebook, the notebook inside the window's client area.
    EXPECT_LE(page.Left + page.Width, notebook.Width);
    EXPECT_LE(page.Top + page.Height, notebook.Height);
    EXPECT_LE(notebook.Width, FormPlace.Width);
    EXPECT_LE(notebook.Height, FormPlace.Height);
    EXPECT_EQ(page.Left, PageLeft);
    EXPECT_EQ(page.Top, PageTop);

    std::vector<const FormControl*> onPage;
    for (const auto& control : FormControls)
        if (control.Parent == ControlParent::Page ||
            (control.Parent == ControlParent::Window && control.Kind != ControlKind::Notebook))
            onPage.push_back(&control);
    for (const FormControl* control : onPage) {
        SCOPED_TRACE(testing::Message() << "control " << control->Name);
        const Place p = OnPage(*control);
        EXPECT_GE(p.Left, 0);
        EXPECT_GE(p.Top, 0);
        EXPECT_LE(p.Left + p.Width, page.Width);
        EXPECT_LE(p.Top + p.Height, page.Height);
        for (const FormControl* other : onPage) {
            if (other != control) {
                EXPECT_FALSE(Overlap(p, OnPage(*other))) << "overlaps " << other->Name;
            }
        }
    }
    // The window's own field stands in the page's column of spin fields, on the row of its label.
    const Place postal = OnPage(FormControlNamed("RxSpinEdit3"));
    EXPECT_EQ(postal.Left, FormControlNamed("RxSpinEdit2").Rect.Left);
    EXPECT_EQ(postal.Top, 242);
}

} // namespace

/*
 * Answers questions about the window's controls from constant tables that are joined by control
 * name. A check box leads to its output column or run switch and a spin field to its setting,
 * while the way back goes through FormControlNamed. A control of the wrong kind gives an empty
 * result, but a column check box or spin field without its row throws std::logic_error.
 * ControlCaption combines these lookups into the opening text.
 */
#include "form/FormLayout.h"

#include "form/FormController.h"
#include "generator/GenSettings.h"
#include "output/OutputColumns.h"

#include <algorithm>
#include <stdexcept>

const FormControl& FormControlNamed(std::string_view name)
{
    for (const auto& control : FormControls)
        if (control.Name == name)
            return control;
    throw std::logic_error("no control named " + std::string(name));
}

std::size_t FormControlIndex(const FormControl& control)
{
    // Pointer distance from the first row, so control must be an element of FormControls itself,
    // as FormControlNamed returns it; a copy would give a meaningless number. "CB1", the third
    // row, gives 2.
    return static_cast<std::size_t>(&control - FormControls.data());
}

std::optional<std::size_t> SettingIndexOf(const FormControl& control)
{
    if (control.Kind != ControlKind::SpinField)
        return std::nullopt;
    for (std::size_t i = 0; i < SettingFields.size(); ++i)
        if (SettingFields[i].SpinField == control.Name)
            return i;
    throw std::logic_error("no setting for the spin field " + std::string(control.Name));
}

std::optional<std::size_t> ColumnIndexOf(const FormControl& control)
{
    // Run switches are sorted out first; otherwise "platne", which feeds no column, would reach
    // the throw below.
    if (control.Kind != ControlKind::CheckBox || SwitchIndexOf(control))
        return std::nullopt;
    for (std::size_t i = 0; i < OutputColumns.size(); ++i)
        if (OutputColumns[i].CheckBox == control.Name)
            return i;
    throw std::logic_error("no output column for the check box " + std::string(control.Name));
}

std::optional<std::size_t> SwitchIndexOf(const FormControl& control)
{
    if (control.Kind != ControlKind::CheckBox)
        return std::nullopt;
    for (std::size_t i = 0; i < RunSwitches.size(); ++i)
        if (RunSwitches[i].CheckBox == control.Name)
            return i;
    return std::nullopt;
}

const FormControl& SpinFieldOf(std::size_t setting)
{
    return FormControlNamed(SettingFields.at(setting).SpinField);
}

const FormControl& CheckBoxOf(std::size_t column)
{
    return FormControlNamed(OutputColumns.at(column).CheckBox);
}

const FormControl& PageOf(ControlParent parent)
{
    for (const auto& page : NotebookPages)
        if (page.Holds == parent)
            return FormControlNamed(page.Name);
    throw std::logic_error("no page holds this parent's controls");
}

std::size_t TurnedPage(std::size_t page, int step)
{
    const auto count = static_cast<std::ptrdiff_t>(NotebookPages.size());
    // The remainder keeps the sign of step, so count is added before the last remainder to avoid a
    // negative page. With two pages, page 0 and step -1 give (0 - 1 + 2) % 2 = 1.
    const std::ptrdiff_t turned = (static_cast<std::ptrdiff_t>(page) + step % count + count) % count;
    return static_cast<std::size_t>(turned);
}

bool ShownWithPage(const FormControl& control, std::size_t page)
{
    // at() throws for a page out of range, which covers the unchecked index below.
    const ControlParent shown = NotebookPages.at(page).Holds;
    switch (control.Parent) {
    case ControlParent::Window:
        return control.Kind == ControlKind::Notebook || page == 0;
    case ControlParent::Notebook:
        return control.Name == NotebookPages[page].Name;
    case ControlParent::Page:
    case ControlParent::OptionsPage:
        return control.Parent == shown;
    }
    return false;
}

std::string ControlCaption(const FormControl& control)
{
    if (const auto column = ColumnIndexOf(control))
        return std::string(OutputColumns[*column].Caption);
    if (const auto setting = SettingIndexOf(control))
        return std::to_string(SettingFields[*setting].Default);
    // CaptionOf must name a spin field, since the setting's index is dereferenced without a check.
    if (!control.CaptionOf.empty())
        return std::string(SettingFields[*SettingIndexOf(FormControlNamed(control.CaptionOf))].Label);
    if (control.Name == "Label9")
        return WomensShare(SettingFields[*SettingIndexOf(FormControlNamed("RxSpinEdit2"))].Default);
    return std::string(control.Caption);
}

std::vector<const FormControl*> KeyboardOrder(ControlParent parent)
{
    std::vector<const FormControl*> order;
    for (const auto& control : FormControls)
        if (control.Parent == parent && control.Tab != NoTab)
            order.push_back(&control);
    // Table order differs from keyboard order: CB17 stands before CB5 but has Tab 29 against 5.
    // Tab values are unique within a parent, so the unstable sort has no ties.
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->Tab < b->Tab; });
    return order;
}

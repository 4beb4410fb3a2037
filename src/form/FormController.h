#pragma once
// The main window's behaviour without a toolkit: start-up, the spin fields' change and focus rules, Label9 and
// the run of "Spusť". A front-end makes native controls from FormLayout's table, hands each event to the
// controller and does what the controller asks of it through FormView.

#include "form/FormLayout.h"
#include "generator/Generator.h"
#include "generator/Run.h"
#include "output/OutputColumns.h"
#include "output/RowSink.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Makes the row receiver of one run: a workbook file, or Excel through automation.
using SinkFactory = std::function<std::unique_ptr<RowSink>()>;

// What the controller needs of a front-end's native controls. Controls are named by their rows in FormControls.
class FormView
{
public:
    virtual ~FormView() = default;
    // The text a spin field shows now (digits, perhaps a "-").
    virtual std::string SpinText(const FormControl& field) const = 0;
    // Shows text (code page 1250) in a label or a spin field. The controller has taken a spin field's new text
    // already; a native control that reports the change as an edit of its own is harmless, as that does the same.
    virtual void SetText(const FormControl& control, std::string_view text) = 0;
    // Whether a check box is ticked, on whichever page it lies.
    virtual bool Ticked(const FormControl& checkBox) const = 0;
    // Shows an exception's what() (UTF-8 or code page 1250, see MessageText) in the error box and returns when the
    // user has closed it; ErrorBox.h has the box's text and title.
    virtual void ShowError(std::string_view message) = 0;
};

// Owns the Generator (tables, settings, person, pools) for the window's whole life. Every handler catches what is
// thrown at its own end and hands it to the view's ShowError; none throws.
class FormController
{
public:
    // programFolder: where the program's own lists lie, for a list file the working folder lacks; empty for none.
    explicit FormController(FormView& view, std::filesystem::path programFolder = {});
    FormController(const FormController&) = delete;
    FormController& operator=(const FormController&) = delete;

    Generator& Core() { return m_core; }
    const Generator& Core() const { return m_core; }

    // The start-up, once every control exists with its designed text: the random source is seeded from the
    // clock, every setting takes its spin field's value, and the seven list files are read from the working
    // folder, each it lacks from the program's folder. A failure is shown with the file's name, and whatever was
    // loaded before it stays.
    void FormCreate();

    // The text of a spin field changed (typing, the buttons, the arrow keys, a bound applied): a text that is not
    // empty sets the field's setting to its value; for RxSpinEdit2 Label9 then shows the women's share.
    void SpinTextChanged(const FormControl& field, std::string_view text);
    // The spin field lost the focus: a text outside the field's bounds, empty or not in its plain form is replaced
    // (through SetText) by the nearest value within them, and the setting takes it. A text in bounds stays.
    void SpinFocusLost(const FormControl& field);

    // One run of "Spusť": every spin field brought within its bounds as when the focus leaves it, the run
    // switches and the column check boxes read, then RunGeneration into makeSink()'s receiver with the bar's range
    // and positions to progress. Where a list failed at start-up and left a name or the postal table empty, the
    // run is refused, naming the list, and no receiver is made: it would write persons without names or homes.
    void Button1Click(const SinkFactory& makeSink, const ProgressReceiver& progress);

    // Which output columns the check boxes tick now.
    ColumnTicks ReadTicks() const;

private:
    // Runs one handler's work; whatever it throws goes to the view's error box.
    template <typename Action> void Guarded(Action&& action);
    void TakeSetting(const FormControl& field, std::string_view text);
    void BoundField(const FormControl& field);

    FormView& m_view;
    std::filesystem::path m_programFolder;
    Generator m_core;
    // The list file whose failure ended the start-up's load, if one did.
    std::optional<std::string> m_failedList;
};

// Label9's caption for a men's share: the decimal digits of 10 - maleShare, "-" in front when negative, no zero fill.
std::string WomensShare(int32_t maleShare);

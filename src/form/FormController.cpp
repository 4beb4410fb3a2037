#include "form/FormController.h"

#include "form/SpinField.h"
#include "generator/Random.h"
#include "output/OutputFile.h"

#include <stdexcept>
#include <utility>
#include <vector>

FormController::FormController(FormView& view, std::filesystem::path programFolder)
    : m_view(view), m_programFolder(std::move(programFolder))
{
}

template <typename Action> void FormController::Guarded(Action&& action)
{
    try {
        action();
    } catch (const OutputError& e) {
        // A workbook that cannot be written is about a file the user never named: say which one.
        m_view.ShowError(e.File().string() + ": " + e.what());
    } catch (const std::exception& e) {
        m_view.ShowError(e.what());
    } catch (...) {
        m_view.ShowError("Unknown error");
    }
}

void FormController::FormCreate()
{
    // Seed, snapshot, lists: a list file that fails must not cost the settings taken before it.
    Guarded([this] {
        m_core.Seed(ClockSeed());
        for (const auto& setting : SettingFields)
            m_core.Settings.*setting.Setting = SpinValue(m_view.SpinText(FormControlNamed(setting.SpinField)));
        std::vector<std::filesystem::path> folders{std::filesystem::path()};
        if (!m_programFolder.empty())
            folders.push_back(m_programFolder);
        try {
            m_core.Lists.LoadRefLists(folders);
        } catch (const ListFileError& e) {
            m_failedList = PathText(e.File().filename());
            throw std::runtime_error(*m_failedList + ": " + e.what());
        }
    });
}

void FormController::SpinTextChanged(const FormControl& field, std::string_view text)
{
    Guarded([&] { TakeSetting(field, text); });
}

void FormController::SpinFocusLost(const FormControl& field)
{
    Guarded([&] { BoundField(field); });
}

void FormController::Button1Click(const SinkFactory& makeSink, const ProgressReceiver& progress)
{
    Guarded([&] {
        // The focus leaving a field brings it within its bounds; a click that takes no focus (or a run started
        // while the window is inactive) must give the run the same guarantee.
        for (const auto& setting : SettingFields)
            BoundField(FormControlNamed(setting.SpinField));
        for (const auto& runSwitch : RunSwitches)
            m_core.*runSwitch.Switch = m_view.Ticked(FormControlNamed(runSwitch.CheckBox));
        const TRefLists& lists = m_core.Lists;
        if (m_failedList && (lists.FemaleSurnameCount == 0 || lists.MaleFirstNameCount == 0 ||
                             lists.FemaleFirstNameCount == 0 || lists.MaleSurnameCount == 0 || lists.PostalCount == 0))
            throw std::runtime_error(*m_failedList +
                                     ": the list could not be read at start-up, so a run would make persons without "
                                     "names or postal codes; put the list in the working folder or beside the "
                                     "program and start the program again");
        // The valid profile's facts lie beside the lists, in the working folder; read at the first valid run, they
        // stay for the window's life, as the lists do. A table that fails, as it is read or as the run reads the
        // streets of its pool, is named: the lists are read once and their failure shows as it always has.
        try {
            if (m_core.ValidPersons && !m_core.ValidFacts) {
                // Each table from the working folder, else from the program's, as the lists.
                const auto table = [this](std::string_view name) {
                    const std::filesystem::path own = std::filesystem::u8path(name);
                    std::error_code error;
                    if (m_programFolder.empty() || std::filesystem::exists(own, error))
                        return own;
                    return m_programFolder / own;
                };
                m_core.ValidFacts = ValidTables::Load(table(AddressTableName), table(NamesByYearTableName));
            }
            std::unique_ptr<RowSink> sink = makeSink();
            RunGeneration(m_core, *sink, ReadTicks(), progress);
        } catch (const ListFileError& e) {
            throw std::runtime_error(e.File().string() + ": " + e.what());
        }
    });
}

ColumnTicks FormController::ReadTicks() const
{
    ColumnTicks ticks;
    for (std::size_t i = 0; i < OutputColumns.size(); ++i)
        ticks[i] = m_view.Ticked(CheckBoxOf(i));
    return ticks;
}

void FormController::TakeSetting(const FormControl& field, std::string_view text)
{
    if (text.empty())
        return;
    const SettingField& setting = SettingFields[SettingIndexOf(field).value()];
    m_core.Settings.*setting.Setting = SpinValue(text);
    if (field.Name == "RxSpinEdit2")
        m_view.SetText(FormControlNamed("Label9"), WomensShare(m_core.Settings.MaleShare));
}

void FormController::BoundField(const FormControl& field)
{
    const SettingField& setting = SettingFields[SettingIndexOf(field).value()];
    if (const auto bounded = BoundedSpinText(m_view.SpinText(field), setting.Minimum, setting.Maximum)) {
        m_view.SetText(field, *bounded);
        TakeSetting(field, *bounded);
    }
}

std::string WomensShare(int32_t maleShare)
{
    // The plain decimal form (NumToText with width 1, no zero fill), in 64 bits: a men's share near the 32-bit
    // minimum, which a pasted text can give, must not overflow.
    return std::to_string(10 - int64_t{maleShare});
}

/*
 * Drives the form's controller without a window: a fake view holds the field texts and ticks, a
 * recording sink takes the cells of a run, and a recording receiver takes the bar's positions.
 * Tests play the user by changing the view's texts or ticks and then calling the handler a
 * front-end would call, and they judge the result by the generator's settings and by what the
 * fakes recorded. The fixture writes small list files and makes their folder the working folder,
 * because start-up looks for its lists there. Most tests call FormCreate first, since it takes the
 * settings from the fields and then loads the lists.
 */
#include "form/FormController.h"

#include "output/OutputFile.h"
#include "support/RecordingSink.h"
#include "support/TempFolder.h"
#include "work/Encoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The native controls a front-end would have: every text as the window opens, ticks, and what was asked of it.
class FakeView : public FormView
{
public:
    // Spin fields and labels start with their captions, so a test that changes no field begins
    // with the settings the window opens with.
    FakeView()
    {
        for (const auto& control : FormControls)
            if (control.Kind == ControlKind::SpinField || control.Kind == ControlKind::Label)
                Texts[std::string(control.Name)] = ControlCaption(control);
    }
    std::map<std::string, std::string, std::less<>> Texts;
    std::set<std::string, std::less<>> TickedBoxes;
    // Holds what the controller set, in order. Tests that type write to Texts directly, so their
    // own changes do not appear here.
    std::vector<std::pair<std::string, std::string>> TextsSet;
    std::vector<std::string> Errors;

    // The result of find is used unchecked: the field must have an entry in Texts, which the
    // constructor gives to each spin field.
    std::string SpinText(const FormControl& field) const override { return Texts.find(field.Name)->second; }
    void SetText(const FormControl& control, std::string_view text) override
    {
        Texts[std::string(control.Name)] = text;
        TextsSet.emplace_back(control.Name, text);
    }
    bool Ticked(const FormControl& checkBox) const override { return TickedBoxes.count(checkBox.Name) > 0; }
    void ShowError(std::string_view message) override { Errors.emplace_back(message); }
};

// One call to the bar, whichever of the receiver's two functions it came through. A position alone
// leaves both limits at zero, so {0, 0, 4} is a move to 4 and {3, 4, 3} sets a new range.
struct ProgressCall
{
    int32_t Minimum = 0; // zero for a position alone
    int32_t Maximum = 0;
    int32_t Position = 0;
    bool operator==(const ProgressCall&) const = default;
};

class RecordingProgress
{
public:
    std::vector<ProgressCall> Calls;
    // Both functions capture this object, so it must outlive the receiver and stay where it is
    // while a run uses it.
    ProgressReceiver Receiver()
    {
        return {[this](int32_t minimum, int32_t maximum, int32_t position) {
                    Calls.push_back({minimum, maximum, position});
                },
                [this](int32_t position) {
                    Calls.push_back({0, 0, position});
                }};
    }
};

// Compares through the member pointers in SettingFields, so a setting that has no row in that
// table is not compared.
bool SameSettings(const TGenSettings& a, const TGenSettings& b)
{
    for (const auto& f : SettingFields)
        if (a.*f.Setting != b.*f.Setting)
            return false;
    return true;
}

int32_t SettingNamed(const Generator& core, std::string_view name)
{
    for (const auto& f : SettingFields)
        if (f.Name == name)
            return core.Settings.*f.Setting;
    // A misspelt setting name in a case table ends the test with an exception instead of comparing
    // some other value.
    throw std::logic_error("no setting " + std::string(name));
}

// Two names of each kind, two postal codes, one street, one title: enough to tell what was loaded.
const std::map<std::string_view, std::string_view> ListFiles = {
    {"příjmení ženy.csv", "Nováková\r\nSvobodová\r\n"},
    {"jméno muži.csv", "Jan\r\nPetr\r\n"},
    {"jméno ženy.csv", "Eva\r\nJana\r\n"},
    {"příjmení muži.csv", "Novák\r\nSvoboda\r\n"},
    {"psc.csv", "110 00;Praha 1\r\n602 00;Brno\r\n"},
    {"ulice.csv", "Dlouhá\r\n"},
    {"titul.csv", "Ing.\r\n"},
    {"adresy.csv", "P;110 00;Praha 1;9\r\nU;Dlouhá;1\r\n"},
    {"jména podle roku.csv", "2000;M;Jan;1\r\n2000;Z;Eva;1\r\n"},
};

// The list files in a folder of the test's own, which is the working folder while the test runs.
class FormControllerTest : public testing::Test
{
protected:
    // The names go through code page 1250 and back to UTF-8, while the contents are written in
    // code page 1250. Binary mode keeps each "\r\n" as it stands in the table.
    void SetUp() override
    {
        for (const auto& [name, lines] : ListFiles)
            std::ofstream(m_lists / cp1250::ToUtf8(cp1250::FromUtf8(name)), std::ios::binary)
                << cp1250::FromUtf8(lines);
        // Must be read before the change of folder, or TearDown would have nothing to go back to.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_lists.Path());
    }
    // Runs before the members are destroyed, so the process has left the folder of m_lists by the
    // time that object goes.
    void TearDown() override { std::filesystem::current_path(m_previousFolder); }

    // Start-up reads the lists in FormCreate, so a list must be removed before that call for its
    // absence to show.
    void RemoveListFile(std::string_view name) { std::filesystem::remove(m_lists / name); }

    TempFolder m_lists;
    std::filesystem::path m_previousFolder;
    FakeView m_view;
    RecordingSink m_sink;
    RecordingProgress m_progress;

    // A run owns the sink it is given and destroys it, whereas the test reads the calls
    // afterwards. Each call of the factory therefore makes a thin wrapper that passes everything
    // on to m_sink, which belongs to the fixture. An exception thrown by m_sink passes through the
    // wrapper into the run.
    SinkFactory Sink()
    {
        return [this] {
            struct Forwarding : RowSink
            {
                explicit Forwarding(RowSink& target) : Target(target) {}
                void OpenSheet() override { Target.OpenSheet(); }
                void PutCell(int32_t row, int32_t column, const CellValue& value) override
                {
                    Target.PutCell(row, column, value);
                }
                void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
                {
                    Target.SetCellFormat(row, column, format);
                }
                void ShowSheet() override { Target.ShowSheet(); }
                RowSink& Target;
            };
            return std::unique_ptr<RowSink>(std::make_unique<Forwarding>(m_sink));
        };
    }
};

TEST_F(FormControllerTest, StartUpTakesTheFieldsThenTheLists)
{
    // Set before FormCreate, which reads the fields. The upper height is left alone and so keeps
    // the 180 of its caption.
    m_view.Texts["RxSpinEdit1"] = "7";
    m_view.Texts["RxSpinEdit11"] = "150";
    FormController form(m_view);
    form.FormCreate();
    EXPECT_EQ(m_view.Errors, std::vector<std::string>{});
    EXPECT_EQ(form.Core().Settings.PersonCount, 7);
    EXPECT_EQ(form.Core().Settings.HeightFrom, 150);
    EXPECT_EQ(form.Core().Settings.HeightTo, 180);
    EXPECT_EQ(form.Core().Lists.PostalCount, 2);
    EXPECT_EQ(form.Core().Lists.TitleCount, 1);
    // Label9 keeps the "5" it opened with.
    EXPECT_TRUE(m_view.TextsSet.empty());
}

TEST_F(FormControllerTest, StartUpWithoutPostalCodesShowsTheErrorAndKeepsWhatCameBefore)
{
    RemoveListFile("psc.csv");
    FormController form(m_view);
    form.FormCreate();
    EXPECT_EQ(m_view.Errors, std::vector<std::string>{"psc.csv: File not found"});
    const TRefLists& lists = form.Core().Lists;
    // Loading stops at the first list that fails: both surname lists were read before the postal
    // codes, and the streets, which come later, stay at zero. The settings are complete because
    // the fields are taken before any list.
    EXPECT_EQ(lists.FemaleSurnameCount, 2);
    EXPECT_EQ(lists.MaleSurnameCount, 2);
    EXPECT_EQ(lists.PostalCount, 0);
    EXPECT_EQ(lists.StreetCount, 0);
    EXPECT_TRUE(SameSettings(form.Core().Settings, DefaultSettings()));

    // A run would make persons without postal codes: it is refused, naming the list, and makes no workbook.
    m_view.Errors.clear();
    // Set if the factory is called at all, which shows that the refusal comes before a sink is
    // made.
    bool made = false;
    form.Button1Click(
        [&made]() -> std::unique_ptr<RowSink> {
            made = true;
            return std::make_unique<RecordingSink>();
        },
        m_progress.Receiver());
    EXPECT_FALSE(made);
    EXPECT_EQ(m_view.Errors, std::vector<std::string>{
                                 "psc.csv: the list could not be read at start-up, so a run would make persons without "
                                 "names or postal codes; put the list in the working folder or beside the program and "
                                 "start the program again"});
}

// Started where the working folder lacks lists, as from a shortcut or inside the zip, the window takes each missing
// file from the program's own folder; one that neither holds is named with both folders.
TEST_F(FormControllerTest, ListsTheWorkingFolderLacksComeFromTheProgramsFolder)
{
    TempFolder program;
    for (const auto& [name, lines] : ListFiles)
        std::ofstream(program / cp1250::ToUtf8(cp1250::FromUtf8(name)), std::ios::binary) << cp1250::FromUtf8(lines);
    // Two titles here against one in the working folder's file, so the count tells which folder
    // the list came from.
    std::ofstream(program / "titul.csv", std::ios::binary) << "prof.\r\nDr.\r\n";
    RemoveListFile("psc.csv");
    RemoveListFile("titul.csv");
    RemoveListFile("jména podle roku.csv");
    {
        FormController form(m_view, program.Path());
        form.FormCreate();
        EXPECT_EQ(m_view.Errors, std::vector<std::string>{});
        EXPECT_EQ(form.Core().Lists.PostalCount, 2);
        EXPECT_EQ(form.Core().Lists.TitleCount, 2);
        // The working folder's own files come first.
        EXPECT_EQ(form.Core().Lists.StreetCount, 1);
        // The valid run's names by year come from there too.
        m_view.TickedBoxes.insert("platne");
        form.Button1Click(Sink(), m_progress.Receiver());
        EXPECT_EQ(m_view.Errors, std::vector<std::string>{});
        EXPECT_TRUE(form.Core().ValidFacts);
    }
    // Now neither folder has the postal codes. The view is the one used above, and its errors were
    // still empty, so the one message expected below comes from this second start-up.
    std::filesystem::remove(program / "psc.csv");
    FormController form(m_view, program.Path());
    form.FormCreate();
    EXPECT_EQ(m_view.Errors, std::vector<std::string>{"psc.csv: is not in " + m_lists.Path().string() + ", nor in " +
                                                      program.Path().string()});
}

// One text as it stands after a keystroke, the setting it feeds, and the value that setting must
// then have.
struct ChangeCase
{
    std::string_view field;
    std::string_view text;
    std::string_view setting;
    int32_t value;
    std::string_view label9; // empty: Label9 is not set
};
// Label9 shows what MaleShare leaves of 10: a share of 3 gives "7". Bounds are not applied while
// the user types, so 12 is stored as it is and gives "-2". For an empty text the value expected is
// the default, 5 or 100.
constexpr ChangeCase ChangeCases[] = {
    {"RxSpinEdit2", "3", "MaleShare", 3, "7"},
    {"RxSpinEdit2", "10", "MaleShare", 10, "0"},
    {"RxSpinEdit2", "0", "MaleShare", 0, "10"},
    {"RxSpinEdit2", "12", "MaleShare", 12, "-2"}, // past the maximum while the user types
    {"RxSpinEdit2", "", "MaleShare", 5, ""},      // empty changes nothing
    {"RxSpinEdit2", "-", "MaleShare", 0, "10"},   // no number is worth 0
    {"RxSpinEdit1", "250", "PersonCount", 250, ""},
    {"RxSpinEdit1", "", "PersonCount", 100, ""},
    {"RxSpinEdit3", "40", "PostalPoolSize", 40, ""},
    {"RxSpinEdit9", "12", "StreetPoolSize", 12, ""},
    {"RxSpinEdit11", "150", "HeightFrom", 150, ""}, // the first height field on the screen
    {"RxSpinEdit10", "190", "HeightTo", 190, ""},
    {"RxSpinEdit13", "120", "WeightTo", 120, ""},
};

TEST_F(FormControllerTest, ChangedTextFeedsItsOneSetting)
{
    for (const auto& c : ChangeCases) {
        SCOPED_TRACE(testing::Message() << c.field << " '" << c.text << "'");
        FakeView view;
        FormController form(view);
        form.FormCreate();
        const TGenSettings before = form.Core().Settings;
        form.SpinTextChanged(FormControlNamed(c.field), c.text);
        EXPECT_EQ(SettingNamed(form.Core(), c.setting), c.value);
        // The one setting that may change is put back to its earlier value in a copy. Whatever
        // difference then remains is a setting the field should not have touched.
        TGenSettings others = form.Core().Settings;
        for (const auto& f : SettingFields)
            if (f.Name == c.setting)
                others.*f.Setting = before.*f.Setting;
        EXPECT_TRUE(SameSettings(others, before));
        const std::vector<std::pair<std::string, std::string>> label9 = {{"Label9", std::string(c.label9)}};
        // The whole list is compared, so the test also fails if the controller rewrites the field
        // the user is typing in.
        EXPECT_EQ(view.TextsSet, c.label9.empty() ? decltype(label9){} : label9);
    }
}

// A text left in a field, what the field must show after losing the focus, and the value its
// setting must end with.
struct FocusCase
{
    std::string_view field;
    std::string_view typed;
    std::string_view shown; // empty: the field keeps its text
    int32_t value;
};
// "12" is first stored as 12 and becomes 10 on leaving. An empty RxSpinEdit1 leaves its setting at
// 100 until the focus goes, then both become 1. "007" is already worth 7, yet its text is
// rewritten, while "7" is left alone.
constexpr FocusCase FocusCases[] = {
    {"RxSpinEdit2", "12", "10", 10}, {"RxSpinEdit1", "", "1", 1},
    {"RxSpinEdit4", "", "0", 0},     {"RxSpinEdit11", "", "80", 80},
    {"RxSpinEdit2", "7", "", 7},     {"RxSpinEdit2", "007", "7", 7},
    {"RxSpinEdit1", "0", "1", 1},    {"RxSpinEdit3", "20000", "10000", 10000},
};

TEST_F(FormControllerTest, LeavingAFieldBringsItAndItsSettingWithinTheBounds)
{
    for (const auto& c : FocusCases) {
        SCOPED_TRACE(testing::Message() << c.field << " '" << c.typed << "'");
        FakeView view;
        FormController form(view);
        form.FormCreate();
        const FormControl& field = FormControlNamed(c.field);
        view.Texts[std::string(c.field)] = c.typed;
        // A front-end reports the change before the focus goes, so the setting may be out of
        // bounds at this point. The texts set by this step are then cleared, leaving those of the
        // focus loss alone to be checked.
        form.SpinTextChanged(field, c.typed);
        view.TextsSet.clear();

        form.SpinFocusLost(field);

        // The index is taken without a check, so each field in the table must be one that feeds a
        // setting.
        const std::string setting(SettingFields[*SettingIndexOf(field)].Name);
        EXPECT_EQ(SettingNamed(form.Core(), setting), c.value);
        if (c.shown.empty()) {
            EXPECT_TRUE(view.TextsSet.empty());
        } else {
            ASSERT_FALSE(view.TextsSet.empty());
            // The field's own text must be set first; a new text for Label9 may follow it.
            EXPECT_EQ(view.TextsSet.front(), (std::pair<std::string, std::string>{c.field, c.shown}));
        }
        if (c.field == "RxSpinEdit2") {
            EXPECT_EQ(view.Texts["Label9"], std::to_string(10 - c.value));
        }
    }
}

// Typing the empty text leaves PersonCount at 100, and the run brings both the field and the
// setting to 1. The pool of postal codes is treated differently: its setting drops from 100 to the
// 2 codes loaded, but the field goes on showing "100".
TEST_F(FormControllerTest, RunTakesTheBoundsReadsTheTicksAndMovesTheBar)
{
    FormController form(m_view);
    form.FormCreate();
    m_view.TickedBoxes = {"CB1", "CB9"};
    m_view.Texts["RxSpinEdit1"] = ""; // left empty: the run takes its minimum, 1
    form.SpinTextChanged(FormControlNamed("RxSpinEdit1"), "");
    m_view.Texts["RxSpinEdit3"] = "100"; // more postal codes than loaded: lowered for the run
    form.SpinTextChanged(FormControlNamed("RxSpinEdit3"), "100");

    form.Button1Click(Sink(), m_progress.Receiver());

    EXPECT_EQ(m_view.Errors, std::vector<std::string>{});
    EXPECT_EQ(m_view.Texts["RxSpinEdit1"], "1");
    EXPECT_EQ(m_view.Texts["RxSpinEdit3"], "100");
    EXPECT_EQ(form.Core().Settings.PersonCount, 1);
    EXPECT_EQ(form.Core().Settings.PostalPoolSize, 2);
    // The range 3 to 4 is set at its start, then one position follows for each of the two persons.
    const std::vector<ProgressCall> bar = {{3, 4, 3}, {0, 0, 3}, {0, 0, 4}};
    EXPECT_EQ(m_progress.Calls, bar);
    // Header, then two persons: the personal number and the postal code with its format.
    ASSERT_EQ(m_sink.Calls.size(), std::size_t{1 + 2 + 2 * 3 + 1});
    EXPECT_EQ(m_sink.Calls[1], (SinkCall{"PutCell", 1, 1, cp1250::FromUtf8("Os.č.")}));
    EXPECT_EQ(m_sink.Calls[2], (SinkCall{"PutCell", 1, 2, cp1250::FromUtf8("PSČ")}));
    EXPECT_EQ(m_sink.Calls[6], (SinkCall{"PutCell", 3, 1, 2}));
    EXPECT_EQ(m_sink.Calls.back().Operation, "ShowSheet");
}

TEST_F(FormControllerTest, EachRunTakesTheSwitchForValidPersonsAsTheBoxStandsThen)
{
    // Notes, as each run opens its sheet, whether the generator makes valid persons.
    class SwitchWatch : public RecordingSink
    {
    public:
        // Keeps references, so the controller and the list of results must outlive each sink made
        // with them.
        SwitchWatch(const Generator& core, std::vector<bool>& seen) : m_core(core), m_seen(seen) {}
        void OpenSheet() override
        {
            // Read inside the run, because the value after the click would not show what the
            // generator used while it was writing.
            m_seen.push_back(m_core.ValidPersons);
            RecordingSink::OpenSheet();
        }

    private:
        const Generator& m_core;
        std::vector<bool>& m_seen;
    };
    FormController form(m_view);
    form.FormCreate();
    std::vector<bool> seen;
    const SinkFactory watched = [&] { return std::make_unique<SwitchWatch>(form.Core(), seen); };
    // Ticked for two runs in a row, then cleared, then ticked again.
    const std::vector<bool> ticked = {true, true, false, true};
    for (const bool tick : ticked) {
        // Replaces the whole set, so "platne" from the run before is gone unless it is inserted
        // again.
        m_view.TickedBoxes = {"CB1"};
        if (tick)
            m_view.TickedBoxes.insert("platne");
        form.Button1Click(watched, m_progress.Receiver());
    }
    EXPECT_EQ(m_view.Errors, std::vector<std::string>{});
    EXPECT_EQ(seen, ticked);
}

TEST_F(FormControllerTest, AValidRunWithoutItsTableNamesItAndWritesNothingWhileTheDesignedRunGoesOn)
{
    RemoveListFile("jména podle roku.csv");
    FormController form(m_view);
    form.FormCreate();
    m_view.TickedBoxes = {"CB1", "platne"};
    form.Button1Click(Sink(), m_progress.Receiver());
    // The errors are not cleared between start-up and the click, so this allows one message for
    // both together.
    EXPECT_EQ(m_view.Errors, std::vector<std::string>{"jména podle roku.csv: File not found"});
    // Not even OpenSheet was called, so the missing table is noticed before any output begins.
    EXPECT_TRUE(m_sink.Calls.empty());
    // The designed rules never read the table.
    m_view.Errors.clear();
    m_view.TickedBoxes = {"CB1"};
    form.Button1Click(Sink(), m_progress.Receiver());
    EXPECT_EQ(m_view.Errors, std::vector<std::string>{});
    EXPECT_FALSE(m_sink.Calls.empty());
}

TEST_F(FormControllerTest, ReadTicksFollowsTheColumnCatalogue)
{
    // FormCreate is not called: reading the ticks needs neither the settings nor the lists.
    FormController form(m_view);
    m_view.TickedBoxes = {"CB17", "web", "platne"}; // the run switch is no column
    ColumnTicks expected;
    expected[*ColumnIndexOf(FormControlNamed("CB17"))] = true;
    expected[*ColumnIndexOf(FormControlNamed("web"))] = true;
    EXPECT_EQ(form.ReadTicks(), expected);
}

TEST_F(FormControllerTest, FailedRunShowsItsErrorAndTheWindowGoesOn)
{
    struct Failure
    {
        std::string name;
        SinkFactory makeSink;
        std::string shown;
        // How many calls the bar gets before the failure. The first case expects three: the range
        // and a position for each of the two persons begun, so the bar moves before a person's
        // cell is written. When the sink cannot be made, the bar is not touched.
        std::size_t barCalls;
    };
    const std::vector<Failure> failures = {
        {"the receiver fails on the second person", Sink(), "sink failed", 3},
        {"the workbook cannot be written",
         []() -> std::unique_ptr<RowSink> { throw OutputError("No space left on device", "/tmp/run/persons.xlsx"); },
         "/tmp/run/persons.xlsx: No space left on device", 0},
        {"the receiver cannot be made",
         []() -> std::unique_ptr<RowSink> { throw std::runtime_error("Invalid class string"); }, "Invalid class string",
         0},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        FakeView view;
        FormController form(view);
        form.FormCreate();
        view.TickedBoxes = {"CB1"};
        // The sink is shared by all cases, so the calls left by the last one are cleared before
        // the failure is set up.
        m_sink = {};
        m_sink.FailAt = 3; // the second person's cell
        RecordingProgress progress;

        form.Button1Click(f.makeSink, progress.Receiver());

        EXPECT_EQ(view.Errors, std::vector<std::string>{f.shown});
        EXPECT_EQ(progress.Calls.size(), f.barCalls);

        // The next click runs as usual.
        m_sink = {};
        // Uses the same controller and view as the failed run. The error count stays at one, and
        // the sheet is shown at the end.
        form.Button1Click(Sink(), progress.Receiver());
        EXPECT_EQ(view.Errors.size(), std::size_t{1});
        EXPECT_EQ(m_sink.Calls.back().Operation, "ShowSheet");
    }
}

} // namespace

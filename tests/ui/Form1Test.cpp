/*
 * Drives the main window through its widgets and reads the outcome from recorders for error texts,
 * workbooks handed to the opener and calls made on the row sink. Before a test, init empties the
 * recorders, writes small list files to a temporary folder and makes it the current one, because
 * the window loads its lists from there while it is constructed. A window takes a factory for the
 * sink of a run; tests that must act in the middle of a run pass one whose sink wraps m_sink and
 * calls them at chosen rows. Cell rows, person numbers and bar positions are tied together: the
 * person in row r has number r - 1 and bar position r + 1.
 */
#include "ui/Form1.h"
#include "output/OutputFile.h"
#include "ui/WorkbookSink.h"

#include "lists/RefLists.h"
#include "support/RecordingSink.h"
#include "work/Encoding.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QSignalSpy>
#include <QStyle>

#include <QRegularExpression>
#include <QScreen>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class RecordingErrors : public ErrorDisplay
{
public:
    // The title is dropped. An empty list at the end of a test means that the window reported
    // nothing, which is why many tests compare it with QStringList().
    QStringList Texts;
    void Present(const QString&, const QString& text) override { Texts << text; }
};

class RecordingOpener : public WorkbookOpener
{
public:
    std::vector<std::filesystem::path> Opened;
    // What Open answers. False stands for a desktop where no application takes the workbook; the
    // path is recorded in both cases.
    bool Result = true;
    bool Open(const std::filesystem::path& workbook) override
    {
        Opened.push_back(workbook);
        return Result;
    }
};

// Hands every call on to a sink that outlives the run, so the test can read what the run wrote.
class ForwardingSink : public RowSink
{
public:
    // Keeps a reference, not a copy, so the target must live longer than the sink. The window may
    // destroy the sink after a run without losing the recorded calls.
    explicit ForwardingSink(RowSink& target) : m_target(target) {}
    void OpenSheet() override { m_target.OpenSheet(); }
    void PutCell(int32_t row, int32_t column, const CellValue& value) override { m_target.PutCell(row, column, value); }
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
    {
        m_target.SetCellFormat(row, column, format);
    }
    void ShowSheet() override { m_target.ShowSheet(); }

private:
    RowSink& m_target;
};

// Writes down the position of the bar each time it is painted.
class PaintWatcher : public QObject
{
public:
    // As an event filter the watcher gets the paint event before the bar does, so the value it
    // reads is the one about to be drawn.
    explicit PaintWatcher(QProgressBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    // Repaints in a row at one position give one entry: positions 3, 3, 4 are stored as 3, 4. The
    // tests can therefore compare the list without caring how often the window system asked for
    // the same picture.
    std::vector<int> PaintedPositions;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Below the minimum the bar shows nothing, as after a change of range.
        if (watched == m_bar && event->type() == QEvent::Paint && m_bar->value() >= m_bar->minimum() &&
            (PaintedPositions.empty() || PaintedPositions.back() != m_bar->value()))
            PaintedPositions.push_back(m_bar->value());
        // False lets the event go on to the bar; true would swallow it and the bar would never be
        // painted.
        return false;
    }

private:
    QProgressBar* m_bar;
};

// Counts the runs, notes one that starts inside another, and calls a test's action once when the run puts its
// first cell into the action's row.
class WatchedRunSink : public ForwardingSink
{
public:
    // Kept outside the sink because a sink serves one run, while these values have to span
    // several. Factories also read Started to give actions to the first run only.
    struct Runs
    {
        int Started = 0;
        bool Going = false;
        bool Nested = false;
    };
    // The map is taken by value because PutCell uses it up; a caller that passes a named map keeps
    // its own entries.
    WatchedRunSink(RowSink& target, Runs& runs, std::map<int32_t, std::function<void()>> actions = {})
        : ForwardingSink(target), m_runs(runs), m_actions(std::move(actions))
    {
    }
    void OpenSheet() override
    {
        // Looked at before Going is set, as otherwise every run would count as nested. Once true,
        // Nested stays true, so a check at the end still sees an overlap that happened earlier.
        m_runs.Nested = m_runs.Nested || m_runs.Going;
        m_runs.Going = true;
        ++m_runs.Started;
        ForwardingSink::OpenSheet();
    }
    void PutCell(int32_t row, int32_t column, const CellValue& value) override
    {
        // Taking the entry out of the map before calling it makes it run once, though a row has
        // one PutCell per column, and also when the action itself handles events. A row without an
        // action gives an empty handle, which tests as false. The cell is forwarded afterwards, so
        // during the action the record does not hold this row yet.
        if (auto action = m_actions.extract(row))
            action.mapped()();
        ForwardingSink::PutCell(row, column, value);
    }
    void ShowSheet() override
    {
        // Going is cleared after the forwarded call, so a run that began inside the target's
        // ShowSheet would still be noted as nested.
        ForwardingSink::ShowSheet();
        m_runs.Going = false;
    }

private:
    Runs& m_runs;
    std::map<int32_t, std::function<void()>> m_actions;
};

// Notes, as each run opens its sheet, whether the window's generator makes valid persons.
class SwitchSeenSink : public ForwardingSink
{
public:
    SwitchSeenSink(RowSink& target, const Generator& core, std::vector<bool>& seen)
        : ForwardingSink(target), m_core(core), m_seen(seen)
    {
    }
    void OpenSheet() override
    {
        // Read when the run opens its sheet, not when the sink is made, so it shows the switch as
        // the run itself finds it. One entry is added per run, in the order of the runs.
        m_seen.push_back(m_core.ValidPersons);
        ForwardingSink::OpenSheet();
    }

private:
    const Generator& m_core;
    std::vector<bool>& m_seen;
};

// Counts the events of one type that reach an object.
class EventCounter : public QObject
{
public:
    // The filter runs when an event is delivered. An event that was posted but still waits in the
    // queue is not in Count, which lets a test tell handled events from held ones.
    EventCounter(QObject* watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++Count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// Owns a sink and calls a test's action just before its ShowSheet.
class BeforeShowSink : public RowSink
{
public:
    // Takes ownership of the inner sink, unlike ForwardingSink, because the sink it wraps is made
    // for this one run and nobody else keeps it.
    BeforeShowSink(std::unique_ptr<RowSink> inner, std::function<void()> action)
        : m_inner(std::move(inner)), m_action(std::move(action))
    {
    }
    void OpenSheet() override { m_inner->OpenSheet(); }
    void PutCell(int32_t row, int32_t column, const CellValue& value) override { m_inner->PutCell(row, column, value); }
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
    {
        m_inner->SetCellFormat(row, column, format);
    }
    void ShowSheet() override
    {
        // At this point the run has put all its rows but the inner sink has not been told to
        // finish, so a condition set up here hits just the closing work.
        m_action();
        m_inner->ShowSheet();
    }

private:
    std::unique_ptr<RowSink> m_inner;
    std::function<void()> m_action;
};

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

// The program holds its texts in CP1250; converting them lets a test compare against readable
// UTF-8 literals.
QString Utf8(const std::string& cp1250Text)
{
    return QString::fromStdString(cp1250::ToUtf8(cp1250Text));
}

// sendEvent delivers at once, so the field has done its focus-out work when this returns. It needs
// no shown or active window, which real focus changes would.
void LoseFocus(QWidget* field)
{
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &event);
}

// Clearing first makes the keys replace the old number instead of adding to it, and with empty
// keys it leaves the field empty. The keys arrive one by one: "250" passes through 2 and 25, and
// the field reacts to each of these.
void Type(TRxSpinEdit* field, const QString& keys)
{
    field->clear();
    QTest::keyClicks(field, keys);
}

// Looks a setting up by the name used in the data rows of spinFields. A name that is not in the
// map makes at() throw, so a misspelt row cannot pass unnoticed.
int32_t SettingNamed(const TGenSettings& s, const QString& name)
{
    const std::map<QString, int32_t> values = {
        {"PersonCount", s.PersonCount},
        {"MaleShare", s.MaleShare},
        {"AgeFrom", s.AgeFrom},
        {"AgeTo", s.AgeTo},
        {"PostalPoolSize", s.PostalPoolSize},
        {"StreetPoolSize", s.StreetPoolSize},
        {"CentreCount", s.CentreCount},
        {"PlantCount", s.PlantCount},
        {"CompanyCount", s.CompanyCount},
        {"HeightFrom", s.HeightFrom},
        {"HeightTo", s.HeightTo},
        {"WeightFrom", s.WeightFrom},
        {"WeightTo", s.WeightTo},
    };
    return values.at(name);
}

} // namespace

// Qt Test runs all test functions on one object of this class, so the members carry over from test
// to test unless init resets them. The recorders are members because the windows, which are local
// to the tests, refer to them and must go first.
class Form1Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_lists;
    // The folder to return to. cleanup needs it because the working directory belongs to the whole
    // process, not to one test.
    QString m_previousFolder;
    RecordingErrors m_errors;
    RecordingOpener m_opener;
    RecordingSink m_sink;

    // Call it after init has changed to the list folder, since the constructor already reads the
    // lists. Each sink it makes only forwards to m_sink, so the calls of several runs in one test
    // add up there until the test resets it.
    std::unique_ptr<TForm1> MakeForm()
    {
        return std::make_unique<TForm1>(m_errors, m_opener,
                                        [this] { return std::make_unique<ForwardingSink>(m_sink); });
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the files or records of the one before.
    void init()
    {
        m_errors = {};
        m_opener = {};
        m_sink = {};
        m_lists = std::make_unique<QTemporaryDir>();
        QVERIFY(m_lists->isValid());
        const std::filesystem::path folder = m_lists->path().toStdString();
        // The texts are stored as CP1250 with CR LF line ends, and binary mode writes these bytes
        // unchanged. The stream is a temporary that closes at the end of its statement, so the
        // files are complete before a window opens them.
        for (const auto& [name, lines] : ListFiles)
            std::ofstream(folder / name, std::ios::binary) << cp1250::FromUtf8(lines);
        m_previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_lists->path()));
    }
    void cleanup()
    {
        // Leaves the folder before m_lists deletes it; otherwise the process would stand in a
        // directory that no longer exists.
        QDir::setCurrent(m_previousFolder);
        m_lists.reset();
    }

    // One row per control. Positions count from the parent page, so CB1 and platne can both stand
    // at (5, 4): they lie on different pages. For a spin field the caption column holds its
    // initial text.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry"); // labels: only the top-left corner binds, they size to their text
        QTest::addColumn<QString>("page");
        // Captions contain Czech letters, so they are decoded as UTF-8 explicitly. The page
        // defaults to "Lidi", which holds nearly all the controls.
        auto row = [](const char* name, const char* kind, const char* caption, QRect geometry,
                      const char* page = "Lidi") {
            QTest::newRow(name) << name << kind << QString::fromUtf8(caption) << geometry << page;
        };
        const char* box = "QCheckBox";
        const char* label = "QLabel";
        const char* spin = "TRxSpinEdit";
        row("CB1", box, "Osobní číslo", {5, 4, 97, 17});
        row("Label1", label, "Počet osob:", {112, 5, 57, 13});
        row("RxSpinEdit1", spin, "100", {175, 2, 74, 21});
        row("CB2", box, "RČ", {5, 21, 97, 17});
        row("CB3", box, "Jméno", {5, 39, 97, 17});
        row("CB4", box, "Příjmení", {5, 58, 97, 17});
        row("Label7", label, "M", {174, 71, 9, 13});
        row("Label8", label, "Ž", {234, 72, 7, 13});
        row("CB17", box, "Titul", {5, 76, 97, 17});
        row("CB5", box, "Pohlaví", {5, 93, 97, 17});
        row("Label2", label, "Poměr:", {134, 93, 33, 13});
        row("RxSpinEdit2", spin, "5", {171, 90, 53, 21});
        row("Label9", label, "5", {234, 94, 6, 13});
        row("CB6", box, "Dat. nar.", {5, 113, 97, 17});
        row("CB14", box, "Věk:", {5, 131, 97, 17});
        row("Label10", label, "Věk od do:", {113, 130, 52, 13});
        row("RxSpinEdit7", spin, "1", {171, 126, 53, 21});
        row("RxSpinEdit8", spin, "70", {231, 125, 53, 21});
        row("CB15", box, "Výška:", {5, 158, 97, 17});
        row("Label12", label, "Výška od do:", {104, 156, 62, 13});
        // The numbers of the height fields run against their places: RxSpinEdit11 at x 171 is the
        // lower bound and RxSpinEdit10 at x 231 the upper one. The weight fields 12 and 13 run
        // from left to right.
        row("RxSpinEdit11", spin, "80", {171, 151, 53, 21});
        row("RxSpinEdit10", spin, "180", {231, 150, 53, 21});
        row("CB16", box, "Hmotnost:", {5, 179, 76, 17});
        row("Label13", label, "Hmotnost od do:", {88, 179, 78, 13});
        row("RxSpinEdit12", spin, "80", {171, 175, 53, 21});
        row("RxSpinEdit13", spin, "100", {231, 175, 53, 21});
        row("CB7", box, "Ulice", {5, 207, 97, 19});
        row("Label11", label, "Počet ulic:", {114, 212, 50, 13});
        row("RxSpinEdit9", spin, "1", {171, 205, 62, 21});
        row("CB8", box, "Číslo popisné", {5, 228, 97, 19});
        row("CB9", box, "PSČ", {5, 248, 97, 19});
        row("Label3", label, "Počet PSČ:", {112, 247, 55, 13});
        row("CB10", box, "Obec", {5, 267, 97, 19});
        row("CB11", box, "Středisko", {5, 287, 97, 19});
        row("Label4", label, "Počet středisek:", {105, 290, 77, 13});
        row("RxSpinEdit4", spin, "0", {192, 282, 57, 23});
        row("CB12", box, "Závod", {5, 308, 97, 19});
        row("Label5", label, "Počet závodů:", {105, 311, 69, 13});
        row("RxSpinEdit5", spin, "0", {192, 306, 57, 23});
        row("CB13", box, "Podnik", {5, 330, 97, 19});
        row("Label6", label, "Počet podniků:", {105, 332, 72, 13});
        row("RxSpinEdit6", spin, "0", {192, 330, 57, 23});
        row("mobil", box, "Mobil", {5, 370, 68, 19});
        row("telefon", box, "Telefon", {85, 370, 76, 19});
        row("fax", box, "Fax", {181, 370, 76, 19});
        row("email", box, "email", {5, 402, 76, 19});
        row("web", box, "web", {85, 402, 76, 19});
        row("Button1", "QPushButton", "Spusť", {0, 432, 75, 25});
        // The caption of the bar is not compared, since controls has no branch for a progress bar;
        // only its class, parent and geometry count.
        row("PB1", "QProgressBar", "", {80, 435, 389, 17});
        row("platne", box, "Platné údaje", {5, 4, 97, 17}, "Volby");
        row("Label14", label, "Osoby projdou kontrolami, které dělají skutečné systémy.", {22, 24, 272, 13}, "Volby");
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        QFETCH(QString, page);
        auto form = MakeForm();
        auto* control = form->findChild<QWidget*>(name);
        QVERIFY(control);
        // Compares the exact class name. A cast would also accept a subclass, and a changed
        // control type could slip through.
        QCOMPARE(control->metaObject()->className(), kind);
        QCOMPARE(control->parentWidget(), page == "Lidi" ? form->Page : form->OptionsPage);
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QCOMPARE(box->text(), caption);
            // Other tests depend on this: they tick just the columns they need and work out the
            // number of sink calls from them.
            QVERIFY(!box->isChecked());
            QVERIFY(!box->isTristate());
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), caption);
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(field->text(), caption);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
        }
        if (kind == "QLabel")
            QCOMPARE(control->pos(), geometry.topLeft());
        else
            QCOMPARE(control->geometry(), geometry);
    }

    void window()
    {
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->windowTitle(), QString("Generace dat"));
        QCOMPARE(form->size(), QSize(485, 501));
        QCOMPARE(form->pos(), QPoint(287, 112));
        // Equal minimum and maximum sizes mean that the user cannot resize the window, which the
        // fixed positions of the controls rely on.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->TN1->geometry(), QRect(0, 0, 481, 497));
        QCOMPARE(form->TN1->count(), 2);
        QCOMPARE(form->TN1->tabText(0), QString("Lidi"));
        QCOMPARE(form->TN1->widget(0), form->Page);
        QCOMPARE(form->TN1->tabText(1), QString("Volby"));
        QCOMPARE(form->TN1->widget(1), form->OptionsPage);
        QCOMPARE(form->TN1->currentIndex(), 0);
        // The page's client area starts below the tab, where the window's own spin field expects it.
        QCOMPARE(form->Page->mapTo(form.get(), QPoint(0, 0)), QPoint(4, 24));
        // The field is a child of the window, not of the page, so its geometry is in window
        // coordinates. With the page starting at (4, 24), (175, 266) is the spot (171, 242) on the
        // page, next to Label3 at y 247.
        QCOMPARE(form->RxSpinEdit3->parentWidget(), form.get());
        QCOMPARE(form->RxSpinEdit3->geometry(), QRect(175, 266, 62, 21));
        QCOMPARE(form->RxSpinEdit3->text(), QString("1"));
        QVERIFY(form->RxSpinEdit3->isVisible());
        QVERIFY(form->RxSpinEdit3->isVisibleTo(form.get()));
        // On top of the page, so that clicks reach it.
        QCOMPARE(form->childAt(form->RxSpinEdit3->geometry().center()), form->RxSpinEdit3);
        QCOMPARE(form->PB1->value(), form->PB1->minimum() - 1); // a bar that shows nothing yet
    }

    // Walks the focus chain with real Tab presses and notes each stop. The list ends with "TN1"
    // again to prove that the chain closes after the last field. The order is not that of the
    // layout: RxSpinEdit10 comes before RxSpinEdit11, and CB15 only after Button1.
    void keyboardOrder()
    {
        // The bar keeps its place in the order but never takes the focus, so Tab passes it by.
        const QStringList expected = {
            "TN1",          "CB1",          "RxSpinEdit1", "CB2",         "CB3",          "CB4",          "CB5",
            "RxSpinEdit2",  "CB6",          "RxSpinEdit7", "RxSpinEdit8", "CB14",         "CB7",          "RxSpinEdit9",
            "CB8",          "CB9",          "CB10",        "CB11",        "RxSpinEdit4",  "CB12",         "RxSpinEdit5",
            "CB13",         "RxSpinEdit6",  "Button1",     "CB15",        "RxSpinEdit10", "RxSpinEdit11", "CB16",
            "RxSpinEdit12", "RxSpinEdit13", "CB17",        "mobil",       "telefon",      "fax",          "email",
            "web",          "RxSpinEdit3",  "TN1",
        };
        auto form = MakeForm();
        form->show();
        form->activateWindow();
        // Focus goes to a widget only once its window is active; without the wait focusWidget
        // could still be null.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->TN1->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // Focus given to the notebook lands on its tab bar, an inner widget whose parent is
            // TN1, so it is reported under the notebook's name.
            visited << (focused->parentWidget() == form->TN1 ? QString("TN1") : focused->objectName());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
        QCOMPARE(form->PB1->focusPolicy(), Qt::NoFocus);
        for (auto* label : form->findChildren<QLabel*>())
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    void notebookTurnsItsPages_data()
    {
        // From the focused control, the input that shows "Volby"; then, from wherever the focus went, the input
        // that shows "Lidi" again.
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("toOptions");
        QTest::addColumn<QString>("focusedOnOptions");
        QTest::addColumn<QString>("toPeople");
        auto row = [](const char* name, const char* focused, const char* toOptions, const char* focusedOnOptions,
                      const char* toPeople) {
            QTest::newRow(name) << focused << toOptions << focusedOnOptions << toPeople;
        };
        row("clicks on the tabs", "CB1", "click", "platne", "click");
        row("Ctrl+Tab in the page", "RxSpinEdit1", "Ctrl+Tab", "platne", "Ctrl+Shift+Tab");
        // This field is outside the notebook, so a key it does not use passes to the window and
        // not through TN1. The row checks that the page turns even so.
        row("Ctrl+Tab in the window's own field", "RxSpinEdit3", "Ctrl+Tab", "TN1", "Ctrl+Tab");
        // With two pages, both directions lead to the other page. The first Ctrl+PgDown goes from
        // 0 to 1 and the second wraps from 1 to 0; in the next row Ctrl+PgUp wraps first, from 0
        // to 1.
        row("Ctrl+PageDown in the page, round the end", "Button1", "Ctrl+PgDown", "platne", "Ctrl+PgDown");
        row("Ctrl+PageUp on the tabs", "TN1", "Ctrl+PgUp", "TN1", "Ctrl+PgUp");
        row("arrows on the tabs", "TN1", "Right", "TN1", "Left");
    }
    void notebookTurnsItsPages()
    {
        QFETCH(QString, focused);
        QFETCH(QString, toOptions);
        QFETCH(QString, focusedOnOptions);
        QFETCH(QString, toPeople);
        auto form = MakeForm();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const auto focus = [&](const QString& name) {
            // For "TN1" the tab bar is taken, since that is what focusWidget() returns, and the
            // comparison below would not match the notebook itself.
            QWidget* control = name == "TN1" ? form->TN1->tabBar() : form->findChild<QWidget*>(name);
            QVERIFY(control);
            control->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), control);
        };
        const auto turn = [&](const QString& input, int page) {
            // Fetched once, so the release goes to the widget that got the press, even if turning
            // the page has moved the focus in between.
            QWidget* at = QApplication::focusWidget();
            if (input == "click") {
                QTabBar* tabs = form->TN1->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
            } else {
                // Not every key has a character, so the events name none.
                const QKeyCombination keys = QKeySequence(input)[0];
                QVERIFY2(keys.toCombined() != 0, qPrintable(input));
                for (const QTest::KeyAction action : {QTest::Press, QTest::Release})
                    QTest::sendKeyEvent(action, at, keys.key(), QString(), keys.keyboardModifiers());
            }
        };

        focus(focused);
        turn(toOptions, 1);

        QCOMPARE(form->TN1->currentIndex(), 1);
        QVERIFY(form->OptionsPage->isVisible());
        QCOMPARE(form->OptionsPage->mapTo(form.get(), QPoint(0, 0)), QPoint(4, 24));
        QVERIFY(form->platne->isVisible());
        QVERIFY(!form->Page->isVisible());
        QVERIFY(!form->RxSpinEdit3->isVisible()); // it lies over "Lidi" and would cover "Volby"
        // The focus stays on something the user sees, and Tab walks the notebook and the one box.
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
        // Three Tabs from the notebook must give platne, the tabs, platne. A hidden control of
        // "Lidi", or RxSpinEdit3, still in the chain would show up as an extra stop.
        form->TN1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->platne);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->parentWidget(), form->TN1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->platne);

        focus(focusedOnOptions);
        turn(toPeople, 0);

        QCOMPARE(form->TN1->currentIndex(), 0);
        QVERIFY(form->Page->isVisible());
        QVERIFY(form->RxSpinEdit3->isVisible());
        QVERIFY(!form->platne->isVisible());
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
        QCOMPARE(m_errors.Texts, QStringList());
    }

    void captionsFitAndNothingOverlaps()
    {
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // What is seen together: each page's controls, and on "Lidi" the window's own field.
        QList<QList<QWidget*>> pages;
        // Only direct children, because the inner parts of a composite control naturally lie over
        // it and would count as overlaps.
        for (QWidget* page : {form->Page, form->OptionsPage})
            pages << page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Without this, an empty options page would pass the loops below with nothing checked.
        QVERIFY(!pages.back().isEmpty());
        pages.front() << form->RxSpinEdit3;
        for (QWidget* control : pages.front() + pages.back()) {
            // QFontInfo tells which font is really drawn after substitution, not which was asked
            // for. The widths checked below mean something only for that font.
            QCOMPARE(QFontInfo(control->font()).family(), QFontInfo(form->font()).family());
            QCOMPARE(QFontInfo(control->font()).pixelSize(), QFontInfo(form->font()).pixelSize());
            if (auto* box = qobject_cast<QCheckBox*>(control))
                QVERIFY2(box->sizeHint().width() <= box->width(),
                         qPrintable(box->objectName() + " in " + QFontInfo(box->font()).family()));
            // A button needs room for its frame as well, so it must be at least 8 pixels wider
            // than its text.
            if (auto* button = qobject_cast<QPushButton*>(control))
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
                         qPrintable(button->objectName()));
            if (auto* label = qobject_cast<QLabel*>(control))
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
        }
        // RxSpinEdit3 counts its position from the window and the others from their page, so the
        // rectangles can be compared only after moving them into window coordinates.
        auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); };
        for (const QList<QWidget*>& controls : pages)
            for (qsizetype i = 0; i < controls.size(); ++i)
                for (qsizetype j = i + 1; j < controls.size(); ++j)
                    QVERIFY2(!inWindow(controls[i]).intersects(inWindow(controls[j])),
                             qPrintable(controls[i]->objectName() + " overlaps " + controls[j]->objectName()));
    }

    // In each row the typed number lies within the bounds and differs from the initial one, so a
    // field that is not connected to its setting fails. HeightFrom and WeightFrom start right at a
    // bound, 80 in both cases.
    void spinFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("typed");
        QTest::newRow("RxSpinEdit1") << "RxSpinEdit1"
                                     << "PersonCount" << 100 << 1 << 65530 << 10 << 250;
        QTest::newRow("RxSpinEdit2") << "RxSpinEdit2"
                                     << "MaleShare" << 5 << 0 << 10 << 1 << 3;
        QTest::newRow("RxSpinEdit7") << "RxSpinEdit7"
                                     << "AgeFrom" << 1 << 1 << 99 << 1 << 18;
        QTest::newRow("RxSpinEdit8") << "RxSpinEdit8"
                                     << "AgeTo" << 70 << 0 << 110 << 1 << 65;
        QTest::newRow("RxSpinEdit3") << "RxSpinEdit3"
                                     << "PostalPoolSize" << 1 << 1 << 10000 << 1 << 40;
        QTest::newRow("RxSpinEdit9") << "RxSpinEdit9"
                                     << "StreetPoolSize" << 1 << 1 << 10000 << 1 << 12;
        QTest::newRow("RxSpinEdit4") << "RxSpinEdit4"
                                     << "CentreCount" << 0 << 0 << 100 << 1 << 7;
        QTest::newRow("RxSpinEdit5") << "RxSpinEdit5"
                                     << "PlantCount" << 0 << 0 << 50 << 1 << 8;
        QTest::newRow("RxSpinEdit6") << "RxSpinEdit6"
                                     << "CompanyCount" << 0 << 0 << 10 << 1 << 9;
        QTest::newRow("RxSpinEdit11 is the first height") << "RxSpinEdit11"
                                                          << "HeightFrom" << 80 << 80 << 180 << 1 << 150;
        QTest::newRow("RxSpinEdit10 is the second height") << "RxSpinEdit10"
                                                           << "HeightTo" << 180 << 100 << 210 << 1 << 190;
        QTest::newRow("RxSpinEdit12") << "RxSpinEdit12"
                                      << "WeightFrom" << 80 << 20 << 80 << 1 << 60;
        QTest::newRow("RxSpinEdit13") << "RxSpinEdit13"
                                      << "WeightTo" << 100 << 20 << 150 << 1 << 120;
    }
    void spinFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, setting);
        QFETCH(int, initial);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, increment);
        QFETCH(int, typed);
        auto form = MakeForm();
        auto* field = form->findChild<TRxSpinEdit*>(name);
        QVERIFY(field);
        QCOMPARE(field->Value(), initial);
        QCOMPARE(field->MinValue(), minimum);
        QCOMPARE(field->MaxValue(), maximum);
        QCOMPARE(field->Increment(), increment);
        QCOMPARE(SettingNamed(form->Core().Settings, setting), initial);

        // Typing feeds this one setting and no other.
        const TGenSettings before = form->Core().Settings;
        Type(field, QString::number(typed));
        QCOMPARE(SettingNamed(form->Core().Settings, setting), typed);
        // Puts the old value of the one typed setting back into a copy of the new settings. If the
        // copy then equals the settings from before, nothing else has changed; the byte comparison
        // also covers members that SettingFields does not list.
        TGenSettings others = form->Core().Settings;
        for (const auto& f : SettingFields)
            if (QString::fromUtf8(f.Name.data(), f.Name.size()) == setting)
                others.*f.Setting = before.*f.Setting;
        QVERIFY(std::memcmp(&others, &before, sizeof before) == 0);

        // Clearing keeps the setting; the bound that the focus leaving brings is taken.
        field->clear();
        QCOMPARE(SettingNamed(form->Core().Settings, setting), typed);
        LoseFocus(field);
        // An empty field counts as 0 raised to the minimum: PersonCount becomes 1, HeightFrom 80
        // and MaleShare 0. The minimums in the rows are not negative, so this is the minimum
        // itself.
        QCOMPARE(SettingNamed(form->Core().Settings, setting), std::max(minimum, 0));
        // A number past the maximum is taken while typing, the maximum once the focus leaves.
        Type(field, QString::number(maximum + 1));
        // The setting may be out of range for as long as the user is typing: 65531 persons are
        // taken here, and leaving the field brings them down to 65530.
        QCOMPARE(SettingNamed(form->Core().Settings, setting), maximum + 1);
        LoseFocus(field);
        QCOMPARE(SettingNamed(form->Core().Settings, setting), maximum);
        // The up button moves the setting by the increment.
        Type(field, QString::number(minimum));
        // For PersonCount the step is 10, so one key press leads from 1 to 11; the other fields
        // move by 1.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(SettingNamed(form->Core().Settings, setting), minimum + increment);
    }

    // Label9 shows 10 minus the men's share, and it follows the typing, not only the corrected
    // number. So 12 shows -2 until the focus leaves; then the field becomes 10 and the label 0.
    void womensShare_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("afterFocusOut");
        QTest::addColumn<QString>("labelAfterFocusOut");
        QTest::newRow("3 men") << "3"
                               << "7" << 3 << "3"
                               << "7";
        QTest::newRow("only men") << "10"
                                  << "0" << 10 << "10"
                                  << "0";
        QTest::newRow("only women") << "0"
                                    << "10" << 0 << "0"
                                    << "10";
        QTest::newRow("past the maximum") << "12"
                                          << "-2" << 12 << "10"
                                          << "0";
        // An empty field gives no new number, so setting and label keep the initial 5. Losing the
        // focus puts 0 into the field, which makes the label 10.
        QTest::newRow("cleared") << ""
                                 << "5" << 5 << "0"
                                 << "10";
    }
    void womensShare()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(int, setting);
        QFETCH(QString, afterFocusOut);
        QFETCH(QString, labelAfterFocusOut);
        auto form = MakeForm();
        Type(form->RxSpinEdit2, typed);
        QCOMPARE(form->Label9->text(), label);
        // "10" and "-2" are wider than the initial "5", so the label has to grow with its text or
        // the number would be cut off, while its corner stays in place.
        QVERIFY(form->Label9->width() >= form->Label9->sizeHint().width());
        QCOMPARE(form->Label9->pos(), QPoint(234, 94));
        QCOMPARE(form->Core().Settings.MaleShare, setting);
        LoseFocus(form->RxSpinEdit2);
        QCOMPARE(form->RxSpinEdit2->text(), afterFocusOut);
        QCOMPARE(form->Label9->text(), labelAfterFocusOut);
    }

    void startUpLoadsTheListsInSilence()
    {
        auto form = MakeForm();
        QCOMPARE(m_errors.Texts, QStringList());
        const TRefLists& lists = form->Core().Lists;
        QCOMPARE(lists.FemaleSurnameCount, 2);
        QCOMPARE(lists.PostalCount, 2);
        QCOMPARE(lists.StreetCount, 1);
        QCOMPARE(lists.TitleCount, 1);
        // Entries count from 1, so with one street loaded StreetAt(1) is the only valid one.
        QCOMPARE(Utf8(std::string(lists.StreetAt(1))), QString::fromUtf8("Dlouhá"));
    }

    void startUpWithoutPostalCodesShowsOneErrorAndOpens()
    {
        QVERIFY(QFile::remove("psc.csv"));
        auto form = MakeForm();
        // Exactly one message: the first failure ends the loading, so the lists behind it are not
        // tried and add no errors of their own.
        QCOMPARE(m_errors.Texts, QStringList{"psc.csv: File not found."});
        const TRefLists& lists = form->Core().Lists;
        // The four name lists come before the postal codes and stay loaded. Streets and titles
        // come after them, so their counts are 0 although ulice.csv and titul.csv are present.
        QCOMPARE(lists.FemaleSurnameCount, 2);
        QCOMPARE(lists.MaleFirstNameCount, 2);
        QCOMPARE(lists.FemaleFirstNameCount, 2);
        QCOMPARE(lists.MaleSurnameCount, 2);
        QCOMPARE(lists.PostalCount, 0);
        QCOMPARE(lists.StreetCount, 0);
        QCOMPARE(lists.TitleCount, 0);
        // The settings were taken before the lists: a failing list file does not cost them.
        QCOMPARE(form->Core().Settings.PersonCount, 100);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->Button1->isEnabled());
    }

    void runWritesHeaderAndPersonsAndMovesTheBar()
    {
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->CB1->setChecked(true);
        form->CB9->setChecked(true);
        form->CB10->setChecked(true);
        // A run makes one person more than the field says, so 4 gives five persons, in rows 2 to 6
        // below the header.
        Type(form->RxSpinEdit1, "4");
        PaintWatcher watcher(form->PB1);

        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(m_errors.Texts, QStringList());
        const auto& calls = m_sink.Calls;
        // One OpenSheet, three header cells, five persons with four calls each and one ShowSheet
        // make 25. A person takes four calls for three columns because the postal code cell is
        // followed by its format.
        QCOMPARE(calls.size(), std::size_t{1 + 3 + 5 * 4 + 1});
        QCOMPARE(calls.front().Operation, std::string("OpenSheet"));
        QCOMPARE(calls.back().Operation, std::string("ShowSheet"));
        const std::vector<SinkCall> header(calls.begin() + 1, calls.begin() + 4);
        const std::vector<SinkCall> expectedHeader = {
            {"PutCell", 1, 1, cp1250::FromUtf8("Os.č.")},
            {"PutCell", 1, 2, cp1250::FromUtf8("PSČ")},
            {"PutCell", 1, 3, std::string("Obec")},
        };
        QVERIFY(header == expectedHeader);
        // The code is drawn at random from the list, so the test accepts either one and then
        // requires the municipality that belongs to it. Codes arrive as numbers: "110 00" becomes
        // 11000.
        const std::map<int32_t, std::string> municipalities = {{11000, "Praha 1"}, {60200, "Brno"}};
        for (int32_t row = 2; row <= 6; ++row) {
            // Index 0 is OpenSheet and 1 to 3 are the header, so row 2 starts at 4 and row 6 at
            // 20; ShowSheet follows at 24.
            const SinkCall* cells = &calls[4 + (row - 2) * 4];
            QCOMPARE(cells[0], (SinkCall{"PutCell", row, 1, row - 1}));
            const int32_t code = std::get<int32_t>(cells[1].Value);
            QVERIFY(municipalities.count(code));
            QCOMPARE(cells[2], (SinkCall{"SetCellFormat", row, 2, std::string(PostalCodeFormat)}));
            QCOMPARE(cells[3], (SinkCall{"PutCell", row, 3, municipalities.at(code)}));
        }
        // The bar starts at 3 and ends at 3 plus the number in the field, here 7. Its position is
        // set before each person, so row 2 belongs to 3 and row 6 to 7.
        QCOMPARE(form->PB1->minimum(), 3);
        QCOMPARE(form->PB1->maximum(), 7);
        QCOMPARE(watcher.PaintedPositions, (std::vector<int>{3, 4, 5, 6, 7}));
    }

    void keyOnTheFocusedControl_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("runs");
        QTest::newRow("Return on Spusť") << "Button1" << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter on Spusť") << "Button1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Space on Spusť") << "Button1" << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        // Return must act on the focused control alone. These rows would fail if Button1 reacted
        // to the key as the window's default button.
        QTest::newRow("Return on a check box") << "CB1" << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Return on a spin field") << "RxSpinEdit1" << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    }
    void keyOnTheFocusedControl()
    {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, runs);
        auto form = MakeForm();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto* control = form->findChild<QWidget*>(focused);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);

        QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(m_errors.Texts, QStringList());
        // A run counts only if it got as far as ShowSheet. A run that started but did not finish
        // fails in either case: ran is then false where true is expected, or Calls is not empty
        // where it should be.
        const bool ran = !m_sink.Calls.empty() && m_sink.Calls.back().Operation == "ShowSheet";
        QCOMPARE(ran, runs);
        QCOMPARE(m_sink.Calls.empty(), !runs);
    }

    void barIsRepaintedWhenItsPictureChanges()
    {
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->CB1->setChecked(true);
        Type(form->RxSpinEdit1, "1000"); // far more positions than the bar has pixels
        PaintWatcher watcher(form->PB1);
        QSignalSpy values(form->PB1, &QProgressBar::valueChanged);

        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(m_errors.Texts, QStringList());
        // The picture of a bar like PB1 at each position tells when a repaint shows something new.
        QProgressBar reference;
        // Style, size, range and hidden text must match those of PB1, or the pictures would change
        // at other positions than on the real bar.
        reference.setStyle(form->PB1->style());
        reference.setTextVisible(false);
        reference.resize(form->PB1->size());
        reference.setRange(3, 1003);
        reference.setValue(3);
        // The first position belongs in the list because the bar goes from showing nothing to its
        // first picture.
        std::vector<int> pictureChanges = {3};
        QImage previous = reference.grab().toImage();
        for (int position = 4; position <= 1003; ++position) {
            reference.setValue(position);
            QImage picture = reference.grab().toImage();
            if (picture != previous)
                pictureChanges.push_back(position);
            previous = std::move(picture);
        }
        // Makes sure that the comparison can tell the two cases apart. If nearly every position
        // changed the picture, a bar repainted at every step would pass as well.
        QVERIFY(pictureChanges.size() < 1000 / 2);
        QCOMPARE(watcher.PaintedPositions, pictureChanges);
        // The position itself is still set before every person.
        QCOMPARE(values.size(), 1001);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(values[i].front().toInt(), 3 + i);
    }

    void barRepaintedInPartsShowsWhatAWholeRepaintShows()
    {
        WatchedRunSink::Runs runs;
        // Filled in once the window exists. The factory is handed to the constructor before that,
        // but it and the actions read the pointer only during a run.
        TForm1* form = nullptr;
        auto shownBar = [&] {
            // Reads the pixels from the screen. Grabbing the widget would draw it afresh as a
            // whole and hide what painting in parts had left there.
            const QPoint corner = form->PB1->mapTo(form, QPoint(0, 0));
            return form->screen()
                ->grabWindow(form->winId(), corner.x(), corner.y(), form->PB1->width(), form->PB1->height())
                .toImage();
        };
        // Before each person the bar on the screen must be what repainting all of it gives.
        int firstWrongPosition = 0;
        std::map<int32_t, std::function<void()>> actions;
        for (int32_t row = 2; row <= 1002; ++row)
            actions[row] = [&, row] {
                const QImage shown = shownBar();
                form->PB1->repaint();
                // The person in row r is made at bar position r + 1, so row 2 reports 3. Since 0
                // is no position of this bar, it can mean that no difference was found; later
                // differences do not overwrite the first.
                if (shownBar() != shown && firstWrongPosition == 0)
                    firstWrongPosition = row + 1;
            };
        TForm1 window(m_errors, m_opener, [&] { return std::make_unique<WatchedRunSink>(m_sink, runs, actions); });
        form = &window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.CB1->setChecked(true);
        Type(window.RxSpinEdit1, "1000");

        QTest::mouseClick(window.Button1, Qt::LeftButton);

        QCOMPARE(m_errors.Texts, QStringList());
        QCOMPARE(runs.Started, 1);
        QCOMPARE(firstWrongPosition, 0);
    }

    void runAnswersTheWindowSystemAndHoldsTheUsersInput_data()
    {
        // Each row posts the user's input for "Spusť" while the run is going on.
        QTest::addColumn<std::function<void(QWidget*)>>("input");
        // The events are posted, not sent, so they wait in the queue until the run next handles
        // events, like real input. The queue takes ownership of them, hence the plain new. On
        // release no button is held any more, so the state of the buttons differs from that of the
        // press.
        QTest::newRow("a click") << std::function<void(QWidget*)>([](QWidget* button) {
            const QPointF centre = QRectF(button->rect()).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    button,
                    new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        });
        QTest::newRow("Return") << std::function<void(QWidget*)>([](QWidget* button) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(button, new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, "\r"));
        });
        QTest::newRow("Space") << std::function<void(QWidget*)>([](QWidget* button) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(button, new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, " "));
        });
    }
    void runAnswersTheWindowSystemAndHoldsTheUsersInput()
    {
        QFETCH(std::function<void(QWidget*)>, input);
        WatchedRunSink::Runs runs;
        QObject eventTarget;
        EventCounter otherEvents(&eventTarget, QEvent::User);
        std::unique_ptr<EventCounter> labelPaints;
        // The three values start at -1, which no count can be, so the checks fail if the run never
        // reaches the action that fills them in.
        int labelPaintsDuringRun = -1;
        int otherEventsDuringRun = -1;
        int runsAtTheEnd = -1;
        TForm1* form = nullptr;
        // The first run posts a repaint, an event of the program's own and the input, and looks at its last row
        // what became of them.
        auto makeSink = [&]() -> std::unique_ptr<RowSink> {
            std::map<int32_t, std::function<void()>> actions;
            // Only the first run gets actions. The second run is the one started by the held
            // input, and if it posted that input again, a third would follow.
            if (runs.Started == 0) {
                actions[3] = [&] {
                    form->Label1->update();
                    QCoreApplication::postEvent(&eventTarget, new QEvent(QEvent::User));
                    input(form->Button1);
                };
                // With 10 in the field, eleven persons fill rows 2 to 12, so this is the last row.
                // The values have to be taken here, because after the run the held input is
                // handled as well.
                actions[12] = [&] {
                    labelPaintsDuringRun = labelPaints->Count;
                    otherEventsDuringRun = otherEvents.Count;
                    runsAtTheEnd = runs.Started;
                };
            }
            return std::make_unique<WatchedRunSink>(m_sink, runs, std::move(actions));
        };
        TForm1 window(m_errors, m_opener, makeSink);
        form = &window;
        // With no waiting time between its answers to the window system, even this short run
        // handles events between its posting in row 3 and the look in row 12.
        window.SetAnswerInterval(std::chrono::milliseconds(0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.CB1->setChecked(true);
        Type(window.RxSpinEdit1, "10");
        // Uses up the paint events that showing the window and typing have left in the queue. The
        // counter is installed after that, so it sees only what the run itself brings.
        QCoreApplication::processEvents();
        labelPaints = std::make_unique<EventCounter>(window.Label1, QEvent::Paint);

        // Called directly instead of clicking, so that the only input for the button in this test
        // is the one posted during the run.
        window.Button1Click();

        QCOMPARE(m_errors.Texts, QStringList());
        QCOMPARE(runs.Started, 1);
        QCOMPARE(runsAtTheEnd, 1);
        QVERIFY(labelPaintsDuringRun > 0); // the window was painted while the run went on
        QCOMPARE(otherEventsDuringRun, 1); // and other events were handled
        // The input that waited starts its own run now, after the first one.
        QCoreApplication::processEvents();
        // Exactly one more run: the held input is neither lost nor carried out twice, and it did
        // not start inside the first run.
        QCOMPARE(runs.Started, 2);
        QVERIFY(!runs.Nested);
    }

    void boxOpenedDuringARunTakesItsInput()
    {
        // A box that opens while a run answers the window system (as a late error does) gets its Escape; the
        // window's own input still waits. Events are handled in the order posted, so when the check comes, the
        // Escape has been handled or held.
        struct BoxOnEvent : QObject
        {
            QWidget* Parent = nullptr;
            bool Opened = false;
            bool ClosedByEscape = false;
            bool event(QEvent* e) override
            {
                if (e->type() != QEvent::User)
                    return QObject::event(e);
                Opened = true;
                QDialog box(Parent);
                // Posted before exec() because that call blocks; the events wait in the queue
                // until the loop of the box, or the run around it, hands them out.
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(&box, new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
                // A way out for the case that the Escape is held back: without it exec() would
                // never return and the test would hang. If the box is still visible when this
                // event arrives, the Escape did not get through.
                struct Check : QObject
                {
                    QDialog* Box;
                    bool* Held;
                    bool event(QEvent* e) override
                    {
                        if (e->type() != QEvent::User)
                            return QObject::event(e);
                        *Held = Box->isVisible();
                        Box->reject();
                        return true;
                    }
                };
                bool held = false;
                // Declared after box and held, so it is destroyed before them. If the Escape
                // closes the box first, Qt drops the event still waiting for this object, and its
                // pointers are not used after their targets are gone.
                Check giveUp;
                giveUp.Box = &box;
                giveUp.Held = &held;
                QCoreApplication::postEvent(&giveUp, new QEvent(QEvent::User));
                box.exec();
                ClosedByEscape = !held;
                return true;
            }
        };
        WatchedRunSink::Runs runs;
        BoxOnEvent opener;
        auto makeSink = [&]() -> std::unique_ptr<RowSink> {
            std::map<int32_t, std::function<void()>> actions;
            // The event makes the box open from inside the run's own event handling, not from the
            // action in the sink.
            if (runs.Started == 0)
                actions[3] = [&] { QCoreApplication::postEvent(&opener, new QEvent(QEvent::User)); };
            return std::make_unique<WatchedRunSink>(m_sink, runs, std::move(actions));
        };
        TForm1 window(m_errors, m_opener, makeSink);
        opener.Parent = &window;
        window.SetAnswerInterval(std::chrono::milliseconds(0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.CB1->setChecked(true);
        Type(window.RxSpinEdit1, "10");

        window.Button1Click();

        QCOMPARE(runs.Started, 1);
        QVERIFY(opener.Opened);
        QVERIFY(opener.ClosedByEscape);
    }

    void runTakesTheSwitchForValidPersonsFromTheOtherPage()
    {
        std::vector<bool> seen;
        TForm1* form = nullptr;
        // The generator is looked up through the pointer when a run asks for its sink, and by then
        // the window has been assigned to it.
        TForm1 window(m_errors, m_opener, [&] { return std::make_unique<SwitchSeenSink>(m_sink, form->Core(), seen); });
        form = &window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.CB1->setChecked(true);
        // The user ticks or clears the box on "Volby", goes back to "Lidi" and presses "Spusť".
        const auto run = [&](bool click) {
            // The page is brought to the front before its control is clicked, because simulated
            // mouse clicks are meant for widgets that are visible.
            window.TN1->setCurrentIndex(1);
            if (click)
                QTest::mouseClick(window.platne, Qt::LeftButton);
            window.TN1->setCurrentIndex(0);
            QTest::mouseClick(window.Button1, Qt::LeftButton);
        };
        run(true);  // ticked
        run(false); // still ticked: the box keeps its state between runs
        run(true);  // cleared
        run(false);

        QCOMPARE(m_errors.Texts, QStringList());
        // One entry per run: the first click turns the switch on for two runs, the second turns it
        // off for two.
        QCOMPARE(seen, (std::vector<bool>{true, true, false, false}));
        QVERIFY(!window.platne->isChecked());
    }

    void runTakesTheBoundOfAFieldLeftEmpty()
    {
        auto form = MakeForm();
        form->CB1->setChecked(true);
        Type(form->RxSpinEdit1, "");
        // Clearing the field leaves the setting at 100. No focus-out is sent after this, so the
        // run itself has to bring the field to its bound before it reads the number.
        QCOMPARE(form->Core().Settings.PersonCount, 100);

        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(form->RxSpinEdit1->text(), QString("1"));
        QCOMPARE(m_sink.Calls.size(), std::size_t{1 + 1 + 2 + 1}); // two persons
        // The field became 1, so the range is 3 to 4, one position for each of the two persons.
        QCOMPARE(form->PB1->maximum(), 4);
    }

    void loweredPoolSizeStaysUntilTheFieldChanges()
    {
        auto form = MakeForm();
        Type(form->RxSpinEdit3, "100");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // The list has two postal codes, so the run lowers the pool from 100 to 2. It changes the
        // setting only and leaves the text in the field alone.
        QCOMPARE(form->Core().Settings.PostalPoolSize, 2);
        QCOMPARE(form->RxSpinEdit3->text(), QString("100"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // The second run works with the lowered setting and does not read the 100 from the field
        // again.
        QCOMPARE(form->Core().Settings.PostalPoolSize, 2);
        // The same number typed anew counts as a change, because the text passes through empty, 1
        // and 10 on the way.
        Type(form->RxSpinEdit3, "100");
        QCOMPARE(form->Core().Settings.PostalPoolSize, 100);
        QCOMPARE(m_errors.Texts, QStringList());
    }

    void failingSinkShowsItsMessageAndTheWindowGoesOn()
    {
        auto form = MakeForm();
        form->CB1->setChecked(true);
        Type(form->RxSpinEdit1, "10");
        // Calls count from 0 here: OpenSheet is 0, the header cell 1, the first person 2 and the
        // second 3. So three calls are on record when the run breaks off.
        m_sink.FailAt = 3; // the second person's cell

        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(m_errors.Texts, QStringList{"sink failed."});
        QCOMPARE(m_sink.Calls.size(), std::size_t{3});
        // The second person stands in row 3, and its position 4 was set before its cell was
        // written.
        QCOMPARE(form->PB1->value(), 4); // the bar stays where the run stopped

        // Resets the object in place, FailAt included. The factory refers to this same object, so
        // the next run succeeds with the same window.
        m_sink = {};
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(m_errors.Texts, QStringList{"sink failed."});
        QCOMPARE(m_sink.Calls.back().Operation, std::string("ShowSheet"));
        QCOMPARE(form->PB1->value(), 13);
    }

    void unwritableWorkbookNamesItsFile()
    {
        struct UnwritableSink : RecordingSink
        {
            // Fails at the very first call of a run, so the other inherited methods are not
            // reached. The path in the exception is what the message must begin with.
            void OpenSheet() override { throw OutputError("No space left on device", "/tmp/run/persons.xlsx"); }
        };
        TForm1 form(m_errors, m_opener, [] { return std::make_unique<UnwritableSink>(); });

        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(m_errors.Texts, QStringList{"/tmp/run/persons.xlsx: No space left on device."});
    }

    // The rows fail at three stages: when the folder for the workbook is made, while rows are
    // being written, and when the finished sheet is closed.
    void runThatCannotWriteItsWorkbookNamesWhereAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("refused"); // what cannot be written
        QTest::newRow("TMPDIR names no folder") << "the temporary folder";
        QTest::newRow("the file system refuses the first rows") << "the first rows";
        QTest::newRow("the file system refuses the last rows") << "the last rows";
    }
    void runThatCannotWriteItsWorkbookNamesWhereAndLeavesNothing()
    {
        QFETCH(QString, refused);
        const bool missingTemp = refused == "the temporary folder";
        const QString temp = m_lists->path() + (missingTemp ? "/missing" : "/temp");
        if (!missingTemp)
            QVERIFY(QDir().mkdir(temp));
        // Environment, file size limit and signal handling belong to the whole process, so the old
        // values are kept here for putting back after the run.
        const QByteArray previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.toLocal8Bit());
        // Files may grow to 4 KB only, and growing past that fails with EFBIG instead of ending the program.
        rlimit previousLimit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        auto limitFileSize = [&] {
            // Only the soft limit is lowered. The hard limit stays as it was, so the process may
            // raise the soft one again without special rights.
            rlimit small = previousLimit;
            small.rlim_cur = 4096;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        };
        TForm1 form(m_errors, m_opener, [&]() -> std::unique_ptr<RowSink> {
            // The factory is called at the start of the run, so the limit is in force before the
            // first row is written.
            if (refused == "the first rows")
                limitFileSize();
            return std::make_unique<BeforeShowSink>(MakeWorkbookSink(m_opener), [&] {
                if (refused == "the last rows")
                    limitFileSize();
            });
        });
        // All columns and 1001 persons make the output far larger than 4 KB, so the limit is sure
        // to be hit.
        for (QCheckBox* box : form.findChildren<QCheckBox*>())
            box->setChecked(true);
        Type(form.RxSpinEdit1, "1000");

        QTest::mouseClick(form.Button1, Qt::LeftButton);

        // Everything is put back before the checks, because a failing check leaves the function at
        // once and later tests would then run with the small limit and a foreign TMPDIR.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        std::signal(SIGXFSZ, previousSignal);
        qputenv("TMPDIR", previousTemp);
        QVERIFY(m_opener.Opened.empty());
        QCOMPARE(m_errors.Texts.size(), 1);
        if (missingTemp) {
            QCOMPARE(m_errors.Texts.front(), temp + ": No such file or directory.");
            // The run reports the missing folder and does not create it.
            QVERIFY(!QFileInfo::exists(temp));
        } else {
            const QString programFolder = temp + "/generace-dat-" + QString::number(geteuid());
            // The run's own folder ends in six characters that differ each time, so a pattern is
            // needed. The system's reason after the colon is left open, but the path and the
            // closing full stop are required.
            const QRegularExpression named("^" + QRegularExpression::escape(programFolder) +
                                           "/run-[^/]{6}/persons\\.xlsx: .+\\.$");
            QVERIFY2(named.match(m_errors.Texts.front()).hasMatch(), qPrintable(m_errors.Texts.front()));
            // The program's folder may stay, but it must be empty. Hidden entries are listed too,
            // so a leftover temporary file would be found.
            QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }

    void runOpensItsWorkbook_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("an application opens it") << true;
        QTest::newRow("nothing can open it") << false;
    }
    void runOpensItsWorkbook()
    {
        QFETCH(bool, opens);
        const QByteArray previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_lists->path().toLocal8Bit());
        m_opener.Result = opens;
        // Without a factory the window uses its own sink, so this run writes a real workbook below
        // TMPDIR and hands it to the opener.
        TForm1 form(m_errors, m_opener);
        form.CB1->setChecked(true);

        QTest::mouseClick(form.Button1, Qt::LeftButton);

        qputenv("TMPDIR", previousTemp);
        QCOMPARE(m_opener.Opened.size(), std::size_t{1});
        const QString workbook = QString::fromStdString(m_opener.Opened.front().string());
        QVERIFY(workbook.startsWith(m_lists->path()));
        // The file must outlive the run in both rows: an application may still be reading it, and
        // if none could open it, the message sends the user to it.
        QVERIFY(QFile::exists(workbook));
        const QStringList expected = {"The workbook " + workbook + " is written, but no application could open it."};
        QCOMPARE(m_errors.Texts, opens ? QStringList() : expected);
    }
};

// Provides main with a QApplication, which widgets need. The class with Q_OBJECT is defined in
// this source file, so the code that moc generates for it has to be included after the class.
QTEST_MAIN(Form1Test)
#include "Form1Test.moc"

#include "ui/Form1.h"

#include "generator/Run.h"
#include "output/OutputFile.h"
#include "ui/RunProgress.h"
#include "ui/WorkbookSink.h"
#include "work/Encoding.h"
#include "work/Work.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Place
{
    int Left, Top, Width, Height;
};

// Page coordinates; Tab is the position in the page's keyboard order.
struct CheckBoxPlace
{
    QCheckBox* TForm1::*Member;
    std::string_view Name;
    Place Rect;
    int Tab;
};

// A label shows the caption of its spin field's setting, or its own text when it belongs to no setting.
struct LabelPlace
{
    QLabel* TForm1::*Member;
    std::string_view Name;
    Place Rect;                 // as designed; the label keeps the corner and sizes itself to its text
    std::string_view CaptionOf; // the spin field whose caption it shows
    std::string_view Text;      // UTF-8, when CaptionOf is empty
};

struct SpinPlace
{
    TRxSpinEdit* TForm1::*Member;
    void (TForm1::*Handler)();
    std::string_view Name;
    Place Rect;
    int Tab;
};

// Top to bottom as they lie on the page; the check boxes' captions come from the column catalogue.
constexpr CheckBoxPlace CheckBoxPlaces[] = {
    {&TForm1::CB1, "CB1", {5, 4, 97, 17}, 0},
    {&TForm1::CB2, "CB2", {5, 21, 97, 17}, 2},
    {&TForm1::CB3, "CB3", {5, 39, 97, 17}, 3},
    {&TForm1::CB4, "CB4", {5, 58, 97, 17}, 4},
    {&TForm1::CB17, "CB17", {5, 76, 97, 17}, 29},
    {&TForm1::CB5, "CB5", {5, 93, 97, 17}, 5},
    {&TForm1::CB6, "CB6", {5, 113, 97, 17}, 7},
    {&TForm1::CB14, "CB14", {5, 131, 97, 17}, 10},
    {&TForm1::CB15, "CB15", {5, 158, 97, 17}, 23},
    {&TForm1::CB16, "CB16", {5, 179, 76, 17}, 26},
    {&TForm1::CB7, "CB7", {5, 207, 97, 19}, 11},
    {&TForm1::CB8, "CB8", {5, 228, 97, 19}, 13},
    {&TForm1::CB9, "CB9", {5, 248, 97, 19}, 14},
    {&TForm1::CB10, "CB10", {5, 267, 97, 19}, 15},
    {&TForm1::CB11, "CB11", {5, 287, 97, 19}, 16},
    {&TForm1::CB12, "CB12", {5, 308, 97, 19}, 18},
    {&TForm1::CB13, "CB13", {5, 330, 97, 19}, 20},
    {&TForm1::mobil, "mobil", {5, 370, 68, 19}, 31},
    {&TForm1::telefon, "telefon", {85, 370, 76, 19}, 32},
    {&TForm1::fax, "fax", {181, 370, 76, 19}, 33},
    {&TForm1::email, "email", {5, 402, 76, 19}, 34},
    {&TForm1::web, "web", {85, 402, 76, 19}, 35},
};

constexpr LabelPlace LabelPlaces[] = {
    {&TForm1::Label1, "Label1", {112, 5, 57, 13}, "RxSpinEdit1", ""},
    {&TForm1::Label7, "Label7", {174, 71, 9, 13}, "", "M"},
    {&TForm1::Label8, "Label8", {234, 72, 7, 13}, "", "Ž"},
    {&TForm1::Label2, "Label2", {134, 93, 33, 13}, "RxSpinEdit2", ""},
    {&TForm1::Label9, "Label9", {234, 94, 6, 13}, "", ""}, // the women's share, set from the men's
    {&TForm1::Label10, "Label10", {113, 130, 52, 13}, "RxSpinEdit7", ""},
    {&TForm1::Label12, "Label12", {104, 156, 62, 13}, "RxSpinEdit11", ""},
    {&TForm1::Label13, "Label13", {88, 179, 78, 13}, "RxSpinEdit12", ""},
    {&TForm1::Label11, "Label11", {114, 212, 50, 13}, "RxSpinEdit9", ""},
    {&TForm1::Label3, "Label3", {112, 247, 55, 13}, "RxSpinEdit3", ""},
    {&TForm1::Label4, "Label4", {105, 290, 77, 13}, "RxSpinEdit4", ""},
    {&TForm1::Label5, "Label5", {105, 311, 69, 13}, "RxSpinEdit5", ""},
    {&TForm1::Label6, "Label6", {105, 332, 72, 13}, "RxSpinEdit6", ""},
};

// RxSpinEdit3 belongs to the window, not the page: its place is in window coordinates, on top of the page in
// the spin-field column of the row "Počet PSČ:", and it comes last in the keyboard order.
constexpr int WindowOnly = -1;
constexpr SpinPlace SpinPlaces[] = {
    {&TForm1::RxSpinEdit1, &TForm1::RxSpinEdit1Change, "RxSpinEdit1", {175, 2, 74, 21}, 1},
    {&TForm1::RxSpinEdit2, &TForm1::RxSpinEdit2Change, "RxSpinEdit2", {171, 90, 53, 21}, 6},
    {&TForm1::RxSpinEdit7, &TForm1::RxSpinEdit7Change, "RxSpinEdit7", {171, 126, 53, 21}, 8},
    {&TForm1::RxSpinEdit8, &TForm1::RxSpinEdit8Change, "RxSpinEdit8", {231, 125, 53, 21}, 9},
    {&TForm1::RxSpinEdit11, &TForm1::RxSpinEdit11Change, "RxSpinEdit11", {171, 151, 53, 21}, 25},
    {&TForm1::RxSpinEdit10, &TForm1::RxSpinEdit10Change, "RxSpinEdit10", {231, 150, 53, 21}, 24},
    {&TForm1::RxSpinEdit12, &TForm1::RxSpinEdit12Change, "RxSpinEdit12", {171, 175, 53, 21}, 27},
    {&TForm1::RxSpinEdit13, &TForm1::RxSpinEdit13Change, "RxSpinEdit13", {231, 175, 53, 21}, 28},
    {&TForm1::RxSpinEdit9, &TForm1::RxSpinEdit9Change, "RxSpinEdit9", {171, 205, 62, 21}, 12},
    {&TForm1::RxSpinEdit3, &TForm1::RxSpinEdit3Change, "RxSpinEdit3", {175, 266, 62, 21}, WindowOnly},
    {&TForm1::RxSpinEdit4, &TForm1::RxSpinEdit4Change, "RxSpinEdit4", {192, 282, 57, 23}, 17},
    {&TForm1::RxSpinEdit5, &TForm1::RxSpinEdit5Change, "RxSpinEdit5", {192, 306, 57, 23}, 19},
    {&TForm1::RxSpinEdit6, &TForm1::RxSpinEdit6Change, "RxSpinEdit6", {192, 330, 57, 23}, 21},
};

constexpr Place Button1Place = {0, 432, 75, 25};
constexpr int Button1Tab = 22;
constexpr Place PB1Place = {80, 435, 389, 17};
constexpr int PB1Tab = 30;

constexpr int ClientWidth = 485;
constexpr int ClientHeight = 501;
constexpr Place TN1Place = {0, 0, 481, 497};

QString FromCp1250(std::string_view text)
{
    const std::u16string wide = cp1250::ToUtf16(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToRect(const Place& p)
{
    return {p.Left, p.Top, p.Width, p.Height};
}

const SettingField& SettingOf(std::string_view spinField)
{
    for (const auto& field : SettingFields)
        if (field.SpinField == spinField)
            return field;
    throw std::logic_error("no setting for the spin field " + std::string(spinField));
}

const TOutputColumn& ColumnOf(std::string_view checkBox)
{
    for (const auto& column : OutputColumns)
        if (column.CheckBox == checkBox)
            return column;
    throw std::logic_error("no output column for the check box " + std::string(checkBox));
}

QString WomensShare(int32_t maleShare)
{
    return FromCp1250(Work.NumToText(10 - maleShare, 1, false));
}

} // namespace

template <typename Action> void TForm1::Guarded(Action&& action)
{
    try {
        action();
    } catch (const OutputError& e) {
        // A workbook that cannot be written is about a file the user never named: say which one.
        m_errors.Show(e.File().string() + ": " + e.what());
    } catch (const std::exception& e) {
        m_errors.Show(e.what());
    } catch (...) {
        m_errors.Show("Unknown error");
    }
}

TForm1::TForm1(ErrorDisplay& errors, WorkbookOpener& opener, SinkFactory makeSink, QWidget* parent)
    : QWidget(parent), m_errors(errors), m_opener(opener), m_makeSink(std::move(makeSink))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Generace dat"));
    setFixedSize(ClientWidth, ClientHeight);
    move(287, 112);
    // The designed "MS Sans Serif" at 8 points is 11 pixels high and not on Linux. Liberation Sans at the same
    // height is about as wide: every check box caption fits its designed box, and the labels, which size
    // themselves to their text, stay clear of the fields beside them.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);

    BuildControls();
    SetTabOrder();
    FormCreate();
}

void TForm1::BuildControls()
{
    TN1 = new QTabWidget(this);
    TN1->setObjectName(QStringLiteral("TN1"));
    TN1->setGeometry(ToRect(TN1Place));
    // A one-pixel frame with three pixels inside puts the page's client area at 4, 24 in the window, where the
    // window's own RxSpinEdit3 expects the page's column of spin fields to be. A style sheet stops the window's
    // font from reaching the page, so it names the font again.
    TN1->setStyleSheet(QStringLiteral("QTabWidget::pane { border: 1px solid palette(dark); top: -1px; "
                                      "padding-left: 3px; padding-right: 3px; padding-bottom: 3px; } "
                                      "* { font-family: \"%1\"; font-size: %2px; }")
                           .arg(font().family())
                           .arg(font().pixelSize()));
    Page = new QWidget;
    Page->setObjectName(QStringLiteral("Lidi"));
    TN1->addTab(Page, QStringLiteral("Lidi"));

    for (const auto& p : CheckBoxPlaces) {
        auto* box = new QCheckBox(FromCp1250(ColumnOf(p.Name).Caption), Page);
        box->setObjectName(FromUtf8(p.Name));
        box->setGeometry(ToRect(p.Rect));
        this->*p.Member = box;
    }
    for (std::size_t i = 0; i < OutputColumns.size(); ++i) {
        for (const auto& p : CheckBoxPlaces)
            if (p.Name == OutputColumns[i].CheckBox)
                m_columnBoxes[i] = this->*p.Member;
        if (m_columnBoxes[i] == nullptr)
            throw std::logic_error("no check box for the output column " + std::string(OutputColumns[i].CheckBox));
    }

    for (const auto& p : LabelPlaces) {
        const QString caption = p.CaptionOf.empty() ? FromUtf8(p.Text) : FromCp1250(SettingOf(p.CaptionOf).Label);
        auto* label = new QLabel(caption, Page);
        label->setObjectName(FromUtf8(p.Name));
        this->*p.Member = label;
    }
    Label9->setText(WomensShare(SettingOf("RxSpinEdit2").Default));
    // Labels size themselves to their text: the designed sizes fit the designed font, and a caption that is a
    // pixel wider in ours must not be clipped. Each keeps its designed top-left corner.
    for (const auto& p : LabelPlaces) {
        QLabel* label = this->*p.Member;
        label->setGeometry(QRect(QPoint(p.Rect.Left, p.Rect.Top), label->sizeHint()));
    }

    for (const auto& p : SpinPlaces) {
        const SettingField& setting = SettingOf(p.Name);
        auto* field = new TRxSpinEdit(setting.Minimum, setting.Maximum, setting.Increment, setting.Default,
                                      p.Tab == WindowOnly ? static_cast<QWidget*>(this) : Page);
        field->setObjectName(FromUtf8(p.Name));
        field->setGeometry(ToRect(p.Rect));
        this->*p.Member = field;
        connect(field, &TRxSpinEdit::Change, this, p.Handler);
    }
    RxSpinEdit3->raise();
    for (std::size_t i = 0; i < SettingFields.size(); ++i) {
        for (const auto& p : SpinPlaces)
            if (p.Name == SettingFields[i].SpinField)
                m_settingFields[i] = {this->*p.Member, &SettingFields[i]};
        if (m_settingFields[i].first == nullptr)
            throw std::logic_error("no spin field for the setting " + std::string(SettingFields[i].Name));
    }

    Button1 = new QPushButton(QStringLiteral("Spusť"), Page);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(ToRect(Button1Place));
    // Outside a dialog a push button takes only Space; the focused "Spusť" must start a run on Enter too.
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    PB1 = new QProgressBar(Page);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setGeometry(ToRect(PB1Place));
    PB1->setTextVisible(false);
}

void TForm1::SetTabOrder()
{
    std::vector<std::pair<int, QWidget*>> page;
    for (const auto& p : CheckBoxPlaces)
        page.emplace_back(p.Tab, this->*p.Member);
    for (const auto& p : SpinPlaces)
        if (p.Tab != WindowOnly)
            page.emplace_back(p.Tab, this->*p.Member);
    page.emplace_back(Button1Tab, Button1);
    page.emplace_back(PB1Tab, PB1);
    std::sort(page.begin(), page.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Qt links only controls that take the focus (the bar does not), and it would hang the first control after
    // the notebook's last child rather than after its tab bar.
    QWidget* previous = TN1->tabBar();
    for (const auto& [tab, control] : page) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    QWidget::setTabOrder(previous, RxSpinEdit3);
}

void TForm1::FormCreate()
{
    Guarded([this] {
        m_core.Seed(ClockSeed());
        for (const auto& [field, setting] : m_settingFields)
            m_core.Settings.*setting->Setting = field->Value();
        m_core.Lists.LoadRefLists();
    });
}

void TForm1::Button1Click()
{
    Guarded([this] {
        // The focus leaving a field brings it within its bounds; a click that takes no focus (or a run started
        // while the window is inactive) must give the run the same guarantee.
        for (const auto& [field, setting] : m_settingFields)
            field->ClampToBounds();
        std::unique_ptr<RowSink> sink = m_makeSink ? m_makeSink() : MakeWorkbookSink(m_opener);
        RunProgress progress(*PB1, m_answerEvery);
        RunGeneration(m_core, *sink, ReadTicks(), progress.Receiver());
    });
}

void TForm1::RxSpinEdit1Change()
{
    TakeSetting(*RxSpinEdit1);
}
void TForm1::RxSpinEdit2Change()
{
    TakeSetting(*RxSpinEdit2);
    if (!RxSpinEdit2->text().isEmpty())
        Guarded([this] {
            Label9->setText(WomensShare(m_core.Settings.MaleShare));
            Label9->adjustSize(); // "10" and "-2" are wider than the "5" it started with
        });
}
void TForm1::RxSpinEdit3Change()
{
    TakeSetting(*RxSpinEdit3);
}
void TForm1::RxSpinEdit4Change()
{
    TakeSetting(*RxSpinEdit4);
}
void TForm1::RxSpinEdit5Change()
{
    TakeSetting(*RxSpinEdit5);
}
void TForm1::RxSpinEdit6Change()
{
    TakeSetting(*RxSpinEdit6);
}
void TForm1::RxSpinEdit7Change()
{
    TakeSetting(*RxSpinEdit7);
}
void TForm1::RxSpinEdit8Change()
{
    TakeSetting(*RxSpinEdit8);
}
void TForm1::RxSpinEdit9Change()
{
    TakeSetting(*RxSpinEdit9);
}
void TForm1::RxSpinEdit10Change()
{
    TakeSetting(*RxSpinEdit10);
}
void TForm1::RxSpinEdit11Change()
{
    TakeSetting(*RxSpinEdit11);
}
void TForm1::RxSpinEdit12Change()
{
    TakeSetting(*RxSpinEdit12);
}
void TForm1::RxSpinEdit13Change()
{
    TakeSetting(*RxSpinEdit13);
}

void TForm1::TakeSetting(const TRxSpinEdit& field)
{
    if (field.text().isEmpty())
        return;
    for (const auto& [spin, setting] : m_settingFields)
        if (spin == &field)
            m_core.Settings.*setting->Setting = field.Value();
}

ColumnTicks TForm1::ReadTicks() const
{
    ColumnTicks ticks;
    for (std::size_t i = 0; i < m_columnBoxes.size(); ++i)
        ticks[i] = m_columnBoxes[i]->isChecked();
    return ticks;
}

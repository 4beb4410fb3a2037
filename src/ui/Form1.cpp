#include "ui/Form1.h"

#include "generator/GenSettings.h"
#include "ui/RunProgress.h"
#include "ui/WorkbookSink.h"
#include "work/Encoding.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <stdexcept>

namespace {

// Each spin field's own change handler, so that a renamed handler fails to compile.
struct SpinHandler
{
    std::string_view Name;
    void (TForm1::*Handler)();
};

constexpr SpinHandler SpinHandlers[] = {
    {"RxSpinEdit1", &TForm1::RxSpinEdit1Change},   {"RxSpinEdit2", &TForm1::RxSpinEdit2Change},
    {"RxSpinEdit3", &TForm1::RxSpinEdit3Change},   {"RxSpinEdit4", &TForm1::RxSpinEdit4Change},
    {"RxSpinEdit5", &TForm1::RxSpinEdit5Change},   {"RxSpinEdit6", &TForm1::RxSpinEdit6Change},
    {"RxSpinEdit7", &TForm1::RxSpinEdit7Change},   {"RxSpinEdit8", &TForm1::RxSpinEdit8Change},
    {"RxSpinEdit9", &TForm1::RxSpinEdit9Change},   {"RxSpinEdit10", &TForm1::RxSpinEdit10Change},
    {"RxSpinEdit11", &TForm1::RxSpinEdit11Change}, {"RxSpinEdit12", &TForm1::RxSpinEdit12Change},
    {"RxSpinEdit13", &TForm1::RxSpinEdit13Change},
};

void (TForm1::*HandlerOf(std::string_view spinField))()
{
    for (const auto& h : SpinHandlers)
        if (h.Name == spinField)
            return h.Handler;
    throw std::logic_error("no change handler for the spin field " + std::string(spinField));
}

QString FromCp1250(std::string_view text)
{
    return QString::fromStdU16String(cp1250::ToUtf16(text));
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToRect(const Place& p)
{
    return {p.Left, p.Top, p.Width, p.Height};
}

} // namespace

TForm1::TForm1(ErrorDisplay& errors, WorkbookOpener& opener, SinkFactory makeSink, QWidget* parent,
               std::filesystem::path programFolder)
    : QWidget(parent), m_logic(*this, std::move(programFolder)), m_errors(errors), m_opener(opener), m_makeSink(std::move(makeSink))
{
    setObjectName(FromUtf8(FormName));
    setWindowTitle(FromUtf8(FormCaption));
    setFixedSize(FormPlace.Width, FormPlace.Height);
    move(FormPlace.Left, FormPlace.Top);
    // The designed "MS Sans Serif" at 8 points is 11 pixels high and not on Linux. Liberation Sans at the same
    // height is about as wide: every check box caption fits its designed box, and the labels, which size
    // themselves to their text, stay clear of the fields beside them.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(FormFontPixels);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);

    BuildControls();
    SetTabOrder();
    connect(TN1, &QTabWidget::currentChanged, this, &TForm1::ShowPage);
    ShowPage(TN1->currentIndex());
    FormCreate();
}

template <typename Control> Control* TForm1::Native(std::string_view name) const
{
    return static_cast<Control*>(Native(FormControlNamed(name)));
}

QWidget* TForm1::ParentOf(const FormControl& control)
{
    switch (control.Parent) {
    case ControlParent::Window:
        return this;
    case ControlParent::Notebook:
        return TN1;
    case ControlParent::Page:
    case ControlParent::OptionsPage:
        // The table lists each page before the controls on it.
        return Native(PageOf(control.Parent));
    }
    throw std::logic_error("no parent for " + std::string(control.Name));
}

void TForm1::BuildControls()
{
    // The table lists each parent before the controls on it.
    for (const FormControl& c : FormControls) {
        const QString caption = FromCp1250(ControlCaption(c));
        QWidget* native = nullptr;
        switch (c.Kind) {
        case ControlKind::Notebook:
            TN1 = new QTabWidget(ParentOf(c));
            // A one-pixel frame with three pixels inside puts the page's client area at 4, 24 in the window,
            // where the window's own RxSpinEdit3 expects the page's column of spin fields to be. A style sheet
            // stops the window's font from reaching the page, so it names the font again.
            TN1->setStyleSheet(QStringLiteral("QTabWidget::pane { border: 1px solid palette(dark); top: -1px; "
                                              "padding-left: 3px; padding-right: 3px; padding-bottom: 3px; } "
                                              "* { font-family: \"%1\"; font-size: %2px; }")
                                   .arg(font().family())
                                   .arg(font().pixelSize()));
            native = TN1;
            break;
        case ControlKind::Page:
            // The notebook places its pages itself, in the order they come.
            native = new QWidget;
            TN1->addTab(native, caption);
            break;
        case ControlKind::CheckBox:
            native = new QCheckBox(caption, ParentOf(c));
            break;
        case ControlKind::Label:
            native = new QLabel(caption, ParentOf(c));
            break;
        case ControlKind::SpinField: {
            const SettingField& setting = SettingFields[SettingIndexOf(c).value()];
            auto* field =
                new TRxSpinEdit(setting.Minimum, setting.Maximum, setting.Increment, setting.Default, ParentOf(c));
            connect(field, &TRxSpinEdit::Change, this, HandlerOf(c.Name));
            native = field;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, ParentOf(c));
            // Outside a dialog a push button takes only Space; the focused "Spusť" must start a run on Enter too.
            button->setAutoDefault(true);
            connect(button, &QPushButton::clicked, this, &TForm1::Button1Click);
            native = button;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(ParentOf(c));
            bar->setTextVisible(false);
            native = bar;
            break;
        }
        }
        native->setObjectName(FromUtf8(c.Name));
        if (c.Kind == ControlKind::Label)
            // Labels size themselves to their text: the designed sizes fit the designed font, and a caption that
            // is a pixel wider in ours must not be clipped. Each keeps its designed top-left corner.
            native->setGeometry(QRect(QPoint(c.Rect.Left, c.Rect.Top), native->sizeHint()));
        else if (c.Kind != ControlKind::Page)
            native->setGeometry(ToRect(c.Rect));
        m_native[FormControlIndex(c)] = native;
    }

    Page = Native<QWidget>("Lidi");
    OptionsPage = Native<QWidget>("Volby");
    platne = Native<QCheckBox>("platne");
    CB1 = Native<QCheckBox>("CB1");
    CB2 = Native<QCheckBox>("CB2");
    CB3 = Native<QCheckBox>("CB3");
    CB4 = Native<QCheckBox>("CB4");
    CB5 = Native<QCheckBox>("CB5");
    CB6 = Native<QCheckBox>("CB6");
    CB7 = Native<QCheckBox>("CB7");
    CB8 = Native<QCheckBox>("CB8");
    CB9 = Native<QCheckBox>("CB9");
    CB10 = Native<QCheckBox>("CB10");
    CB11 = Native<QCheckBox>("CB11");
    CB12 = Native<QCheckBox>("CB12");
    CB13 = Native<QCheckBox>("CB13");
    CB14 = Native<QCheckBox>("CB14");
    CB15 = Native<QCheckBox>("CB15");
    CB16 = Native<QCheckBox>("CB16");
    CB17 = Native<QCheckBox>("CB17");
    mobil = Native<QCheckBox>("mobil");
    telefon = Native<QCheckBox>("telefon");
    fax = Native<QCheckBox>("fax");
    email = Native<QCheckBox>("email");
    web = Native<QCheckBox>("web");
    Label1 = Native<QLabel>("Label1");
    Label2 = Native<QLabel>("Label2");
    Label3 = Native<QLabel>("Label3");
    Label4 = Native<QLabel>("Label4");
    Label5 = Native<QLabel>("Label5");
    Label6 = Native<QLabel>("Label6");
    Label7 = Native<QLabel>("Label7");
    Label8 = Native<QLabel>("Label8");
    Label9 = Native<QLabel>("Label9");
    Label10 = Native<QLabel>("Label10");
    Label11 = Native<QLabel>("Label11");
    Label12 = Native<QLabel>("Label12");
    Label13 = Native<QLabel>("Label13");
    Label14 = Native<QLabel>("Label14");
    RxSpinEdit1 = Native<TRxSpinEdit>("RxSpinEdit1");
    RxSpinEdit2 = Native<TRxSpinEdit>("RxSpinEdit2");
    RxSpinEdit3 = Native<TRxSpinEdit>("RxSpinEdit3");
    RxSpinEdit4 = Native<TRxSpinEdit>("RxSpinEdit4");
    RxSpinEdit5 = Native<TRxSpinEdit>("RxSpinEdit5");
    RxSpinEdit6 = Native<TRxSpinEdit>("RxSpinEdit6");
    RxSpinEdit7 = Native<TRxSpinEdit>("RxSpinEdit7");
    RxSpinEdit8 = Native<TRxSpinEdit>("RxSpinEdit8");
    RxSpinEdit9 = Native<TRxSpinEdit>("RxSpinEdit9");
    RxSpinEdit10 = Native<TRxSpinEdit>("RxSpinEdit10");
    RxSpinEdit11 = Native<TRxSpinEdit>("RxSpinEdit11");
    RxSpinEdit12 = Native<TRxSpinEdit>("RxSpinEdit12");
    RxSpinEdit13 = Native<TRxSpinEdit>("RxSpinEdit13");
    Button1 = Native<QPushButton>("Button1");
    PB1 = Native<QProgressBar>("PB1");

    // The window's own field lies on top of the page, so that clicks reach it.
    for (const FormControl& c : FormControls)
        if (c.Parent == ControlParent::Window && c.Kind != ControlKind::Notebook)
            Native(c)->raise();
}

void TForm1::SetTabOrder()
{
    // Qt links only controls that take the focus (the bar does not), and it would hang the first control after
    // the notebook's last child rather than after its tab bar.
    // The pages follow each other; Tab passes the controls of the page not shown by, as they are hidden.
    QWidget* previous = TN1->tabBar();
    for (const NotebookPage& page : NotebookPages)
        for (const FormControl* c : KeyboardOrder(page.Holds)) {
            QWidget* control = Native(*c);
            if (control->focusPolicy() == Qt::NoFocus)
                continue;
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    for (const FormControl* c : KeyboardOrder(ControlParent::Window)) {
        if (c->Kind == ControlKind::Notebook)
            continue;
        QWidget::setTabOrder(previous, Native(*c));
        previous = Native(*c);
    }
}

void TForm1::ShowPage(int page)
{
    if (page < 0)
        return;
    // The notebook hides the pages it does not show; the window's own controls are ours to hide.
    for (const FormControl& c : FormControls)
        if (c.Parent == ControlParent::Window && c.Kind != ControlKind::Notebook)
            Native(c)->setVisible(ShownWithPage(c, static_cast<std::size_t>(page)));
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // The notebook turns its pages on Ctrl+Tab only while the focus is inside it, and the window's own field lies
    // outside it; Ctrl+PageDown and Ctrl+PageUp turn them too, as on Windows. Each reaches the window from any
    // control that leaves it alone.
    int step = 0;
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        switch (event->key()) {
        case Qt::Key_Tab:
            step = event->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1;
            break;
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
            step = -1;
            break;
        case Qt::Key_PageDown:
            step = 1;
            break;
        default:
            break;
        }
    }
    if (step == 0 || TN1->currentIndex() < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    TN1->setCurrentIndex(static_cast<int>(TurnedPage(static_cast<std::size_t>(TN1->currentIndex()), step)));
}

void TForm1::FormCreate()
{
    m_logic.FormCreate();
}

void TForm1::Button1Click()
{
    RunProgress progress(*PB1, m_answerEvery);
    m_logic.Button1Click([this] { return m_makeSink ? m_makeSink() : MakeWorkbookSink(m_opener); },
                         progress.Receiver());
}

void TForm1::RxSpinEdit1Change()
{
    SpinChange(*RxSpinEdit1);
}
void TForm1::RxSpinEdit2Change()
{
    SpinChange(*RxSpinEdit2);
}
void TForm1::RxSpinEdit3Change()
{
    SpinChange(*RxSpinEdit3);
}
void TForm1::RxSpinEdit4Change()
{
    SpinChange(*RxSpinEdit4);
}
void TForm1::RxSpinEdit5Change()
{
    SpinChange(*RxSpinEdit5);
}
void TForm1::RxSpinEdit6Change()
{
    SpinChange(*RxSpinEdit6);
}
void TForm1::RxSpinEdit7Change()
{
    SpinChange(*RxSpinEdit7);
}
void TForm1::RxSpinEdit8Change()
{
    SpinChange(*RxSpinEdit8);
}
void TForm1::RxSpinEdit9Change()
{
    SpinChange(*RxSpinEdit9);
}
void TForm1::RxSpinEdit10Change()
{
    SpinChange(*RxSpinEdit10);
}
void TForm1::RxSpinEdit11Change()
{
    SpinChange(*RxSpinEdit11);
}
void TForm1::RxSpinEdit12Change()
{
    SpinChange(*RxSpinEdit12);
}
void TForm1::RxSpinEdit13Change()
{
    SpinChange(*RxSpinEdit13);
}

void TForm1::SpinChange(const TRxSpinEdit& field)
{
    m_logic.SpinTextChanged(FormControlNamed(field.objectName().toStdString()), field.text().toStdString());
}

std::string TForm1::SpinText(const FormControl& field) const
{
    return static_cast<const TRxSpinEdit*>(Native(field))->text().toStdString();
}

void TForm1::SetText(const FormControl& control, std::string_view text)
{
    QWidget* native = Native(control);
    if (auto* label = qobject_cast<QLabel*>(native)) {
        label->setText(FromCp1250(text));
        label->adjustSize(); // "10" and "-2" are wider than the "5" it started with
    } else if (auto* field = qobject_cast<TRxSpinEdit*>(native)) {
        field->setText(FromCp1250(text));
    } else {
        throw std::logic_error("no text to set on " + std::string(control.Name));
    }
}

bool TForm1::Ticked(const FormControl& checkBox) const
{
    return static_cast<const QCheckBox*>(Native(checkBox))->isChecked();
}

void TForm1::ShowError(std::string_view message)
{
    m_errors.Show(message);
}

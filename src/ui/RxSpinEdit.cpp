/*
 * Implements a whole-number line edit with two small arrow buttons inside its right edge. Typing
 * passes through a validator, while the arrow keys, the buttons and SetValue replace the text
 * directly. The text is the only store of the value: Value parses it on demand, and every change
 * of it, typed or set, raises Change. The bounds are applied to typed text only when the focus
 * leaves.
 */
#include "ui/RxSpinEdit.h"

#include "form/SpinField.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QValidator>

#include <algorithm>

namespace {
constexpr int ButtonWidth = 13;

// Lets into the field only what IsSpinText allows, so the text is always a whole number or the start of one.
class SpinTextValidator final : public QValidator
{
public:
    SpinTextValidator(int32_t minimum, QObject* parent) : QValidator(parent), m_minimum(minimum) {}
    State validate(QString& input, int&) const override
    {
        // Only the minimum is known here, so a number above the maximum can be typed and stays
        // until ClampToBounds runs.
        return IsSpinText(input.toStdString(), m_minimum) ? Acceptable : Invalid;
    }

private:
    int32_t m_minimum;
};

QToolButton* MakeButton(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setCursor(Qt::ArrowCursor);
    return button;
}
} // namespace

TRxSpinEdit::TRxSpinEdit(int32_t minimum, int32_t maximum, int32_t increment, int32_t value, QWidget* parent)
    : QLineEdit(parent), m_minimum(minimum), m_maximum(maximum), m_increment(increment),
      m_up(MakeButton(Qt::UpArrow, this)), m_down(MakeButton(Qt::DownArrow, this))
{
    setValidator(new SpinTextValidator(minimum, this));
    setTextMargins(0, 0, ButtonWidth, 0);
    // Set before the connection below, so the starting value raises no Change.
    SetValue(value);
    connect(this, &QLineEdit::textChanged, this, &TRxSpinEdit::Change);
    connect(m_up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

int32_t TRxSpinEdit::Value() const
{
    return SpinValue(text().toStdString());
}

void TRxSpinEdit::SetValue(int64_t value)
{
    // Clamping in 64 bits comes first, so 2147483648 ends at the maximum instead of wrapping to a
    // negative number.
    setText(QString::number(std::clamp<int64_t>(value, m_minimum, m_maximum)));
}

void TRxSpinEdit::ClampToBounds()
{
    if (const auto bounded = BoundedSpinText(text().toStdString(), m_minimum, m_maximum))
        setText(QString::fromStdString(*bounded));
}

void TRxSpinEdit::StepBy(int steps)
{
    setText(QString::fromStdString(SteppedSpinText(text().toStdString(), steps, m_minimum, m_maximum, m_increment)));
}

void TRxSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        StepBy(1);
        return;
    case Qt::Key_Down:
        StepBy(-1);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TRxSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // The edit's own context menu takes the focus for a moment; the user is still editing.
    if (event->reason() != Qt::PopupFocusReason)
        ClampToBounds();
    QLineEdit::focusOutEvent(event);
}

void TRxSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void TRxSpinEdit::PlaceButtons()
{
    // With a height of 21, upper is 10: the up button takes rows 1 to 9, the down button rows 10
    // to 19, and rows 0 and 20 stay free for the frame.
    const int upper = height() / 2;
    m_up->setGeometry(width() - ButtonWidth - 1, 1, ButtonWidth, upper - 1);
    m_down->setGeometry(width() - ButtonWidth - 1, upper, ButtonWidth, height() - upper - 1);
}

#include "ui/RxSpinEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int ButtonWidth = 13;
// Nine digits always fit a 32-bit integer, so no text the user can type overflows the value.
constexpr int MaxDigits = 9;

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
    // A minus sign only where a negative value can stand; digits only, so the text is always a whole number.
    const QString sign = minimum < 0 ? QStringLiteral("-?") : QString();
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("%1[0-9]{0,%2}").arg(sign).arg(MaxDigits)), this));
    setTextMargins(0, 0, ButtonWidth, 0);
    SetValue(value);
    connect(this, &QLineEdit::textChanged, this, &TRxSpinEdit::Change);
    connect(m_up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

int32_t TRxSpinEdit::Value() const
{
    bool ok = false;
    const int32_t value = text().toInt(&ok);
    return ok ? value : 0;
}

void TRxSpinEdit::SetValue(int64_t value)
{
    setText(QString::number(std::clamp<int64_t>(value, m_minimum, m_maximum)));
}

void TRxSpinEdit::ClampToBounds()
{
    const QString bounded = QString::number(std::clamp(Value(), m_minimum, m_maximum));
    if (text() != bounded)
        setText(bounded);
}

void TRxSpinEdit::StepBy(int steps)
{
    SetValue(int64_t{Value()} + int64_t{steps} * m_increment);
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
    const int upper = height() / 2;
    m_up->setGeometry(width() - ButtonWidth - 1, 1, ButtonWidth, upper - 1);
    m_down->setGeometry(width() - ButtonWidth - 1, upper, ButtonWidth, height() - upper - 1);
}

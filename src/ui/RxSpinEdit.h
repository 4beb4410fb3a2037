#pragma once
// A whole-number field with up and down buttons that lets the user type past its bounds.

#include <QLineEdit>

#include <cstdint>

class QToolButton;

// Unlike QSpinBox it holds any whole number while the user types, so that whatever follows the field
// follows every keystroke; only when the focus leaves does the value give way to the nearest bound.
// Change() fires on every change of the text: typing, the buttons, the arrow keys and the bounds applied.
class TRxSpinEdit : public QLineEdit
{
    Q_OBJECT
public:
    TRxSpinEdit(int32_t minimum, int32_t maximum, int32_t increment, int32_t value, QWidget* parent = nullptr);

    int32_t MinValue() const { return m_minimum; }
    int32_t MaxValue() const { return m_maximum; }
    int32_t Increment() const { return m_increment; }
    // The text as a whole number; a text that is no number (empty, a lone "-") reads as 0.
    int32_t Value() const;
    // Shows value brought within the bounds.
    void SetValue(int64_t value);
    // What losing the focus does: a text outside the bounds, empty or not in its plain form gives way to
    // the nearest value within them. A text already in bounds stays as it is and fires nothing.
    void ClampToBounds();
    // One press of the up button (steps > 0) or the down button (steps < 0).
    void StepBy(int steps);

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButtons();

    int32_t m_minimum;
    int32_t m_maximum;
    int32_t m_increment;
    QToolButton* m_up;
    QToolButton* m_down;
};

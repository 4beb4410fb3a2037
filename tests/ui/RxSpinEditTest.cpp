/*
 * Drives a TRxSpinEdit with simulated keys, arrow button clicks and focus events, then checks its
 * text, its Value() and how often Change fires. Together the tests fix one rule: typing may leave
 * a number outside the bounds, and only leaving the field or stepping brings it back inside. Most
 * tests are tables whose rows give the bounds, the input and the expected result. They begin by
 * clearing the field, so the text it was constructed with plays no part.
 */
#include "ui/RxSpinEdit.h"

#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// Finds the button by its arrow direction among the field's child widgets. The result goes
// straight into mouseClick, so the field must have a button for each direction asked for.
QToolButton* ArrowButton(TRxSpinEdit& field, Qt::ArrowType arrow)
{
    for (auto* button : field.findChildren<QToolButton*>())
        if (button->arrowType() == arrow)
            return button;
    return nullptr;
}

// Sends the event directly, so the field has handled it by the time this returns, and no window
// has to be shown or active. The Tab reason stands for really leaving the field, unlike the popup
// reason used further down.
void LoseFocus(TRxSpinEdit& field)
{
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &event);
}

// Sends one key at a time, so the field can accept or refuse each character by itself. With empty
// keys the field simply stays empty.
void TypeAfterClearing(TRxSpinEdit& field, const QString& keys)
{
    field.clear();
    QTest::keyClicks(&field, keys);
}
} // namespace

class RxSpinEditTest : public QObject
{
    Q_OBJECT
private slots:
    void typing_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("past the maximum is held") << 0 << 10 << "12"
                                                  << "12" << 12;
        QTest::newRow("below the minimum is held") << 1 << 65530 << "0"
                                                   << "0" << 0;
        // The letter and the comma are dropped and the digits around them join to "15", which is
        // kept although the maximum is 10.
        QTest::newRow("letters are refused") << 0 << 10 << "1a,5"
                                             << "15" << 15;
        QTest::newRow("no minus without a negative bound") << 0 << 10 << "-3"
                                                           << "3" << 3;
        QTest::newRow("minus with a negative bound") << -5 << 5 << "-3"
                                                     << "-3" << -3;
        QTest::newRow("a lone minus reads as 0") << -5 << 5 << "-"
                                                 << "-" << 0;
        // Nine of the eleven digits are kept. The limit does not come from the maximum, which has
        // five digits; any nine digits fit a 32-bit int, whose largest value is 2147483647.
        QTest::newRow("no more digits than fit") << 0 << 65530 << "12345678901"
                                                 << "123456789" << 123456789;
    }
    void typing()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, value);
        TRxSpinEdit field(minimum, maximum, 1, minimum);
        TypeAfterClearing(field, keys);
        QCOMPARE(field.text(), text);
        QCOMPARE(field.Value(), value);
    }

    // "changes" tells whether losing focus has to alter the text, and so whether Change is
    // expected.
    void focusOut_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changes");
        QTest::newRow("past the maximum gives the maximum") << 0 << 10 << "12"
                                                            << "10" << true;
        QTest::newRow("below the minimum gives the minimum") << 1 << 65530 << "0"
                                                             << "1" << true;
        QTest::newRow("empty with minimum 0 shows 0") << 0 << 100 << ""
                                                      << "0" << true;
        // Empty gives the same result as 0 raised to the minimum: 80 here, and 0 in the row above.
        QTest::newRow("empty with minimum above 0 shows it") << 80 << 180 << ""
                                                             << "80" << true;
        QTest::newRow("a value within bounds stays") << 0 << 10 << "7"
                                                     << "7" << false;
        // The number is 7 before and after, yet a change is expected: the signal follows the text,
        // not the value.
        QTest::newRow("leading zeros go") << 0 << 10 << "007"
                                          << "7" << true;
        QTest::newRow("a lone minus becomes 0") << -5 << 5 << "-"
                                                << "0" << true;
    }
    void focusOut()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, changes);
        TRxSpinEdit field(minimum, maximum, 1, minimum);
        TypeAfterClearing(field, keys);
        // Created after the typing, so the changes from clearing and from each key are not
        // counted, only those from losing focus.
        QSignalSpy change(&field, &TRxSpinEdit::Change);
        LoseFocus(field);
        QCOMPARE(field.text(), text);
        QCOMPARE(change.count(), changes ? 1 : 0);
    }

    // A popup, such as a context menu, takes the focus only for a while. With the Tab reason the
    // same "12" would become "10".
    void focusToAPopupKeepsTheText()
    {
        TRxSpinEdit field(0, 10, 1, 5);
        TypeAfterClearing(field, "12");
        QFocusEvent event(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(&field, &event);
        QCOMPARE(field.text(), QString("12"));
    }

    // A step is limited after it is added, as the rows below show, and it starts from the typed
    // number even when that is out of bounds.
    void stepping_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("increment");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("text");
        QTest::newRow("up button by the increment") << 1 << 65530 << 10 << "100"
                                                    << "up button" << 1 << "110";
        QTest::newRow("down button by the increment") << 1 << 65530 << 10 << "100"
                                                      << "down button" << 2 << "80";
        // 65525 + 10 = 65535 is past the end, so the field stops at 65530 instead of refusing the
        // step.
        QTest::newRow("up stops at the maximum") << 1 << 65530 << 10 << "65525"
                                                 << "up button" << 1 << "65530";
        QTest::newRow("down key stops at the minimum") << 1 << 65530 << 10 << "5"
                                                       << "Down key" << 1 << "1";
        QTest::newRow("up key repeated") << 0 << 10 << 1 << "5"
                                         << "Up key" << 3 << "8";
        // 12 + 1 = 13 is cut to 10, so an up step can lower a number that was typed too high.
        QTest::newRow("up from past the maximum") << 0 << 10 << 1 << "12"
                                                  << "Up key" << 1 << "10";
        // The mirror case: 8 - 1 = 7 is raised to 80, so a down step can increase the number.
        QTest::newRow("down from below the minimum") << 80 << 180 << 1 << "8"
                                                     << "Down key" << 1 << "80";
        // An empty field counts as 0, so one step up gives 1.
        QTest::newRow("up from empty") << 0 << 10 << 1 << ""
                                       << "up button" << 1 << "1";
    }
    void stepping()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, increment);
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(int, times);
        QFETCH(QString, text);
        TRxSpinEdit field(minimum, maximum, increment, minimum);
        TypeAfterClearing(field, start);
        for (int i = 0; i < times; ++i) {
            // An action that names neither button is sent as a key, and there everything but "Up
            // key" means the Down key. A misspelt action in a row would therefore press Down.
            if (action == "up button")
                QTest::mouseClick(ArrowButton(field, Qt::UpArrow), Qt::LeftButton);
            else if (action == "down button")
                QTest::mouseClick(ArrowButton(field, Qt::DownArrow), Qt::LeftButton);
            else
                QTest::keyClick(&field, action == "Up key" ? Qt::Key_Up : Qt::Key_Down);
        }
        QCOMPARE(field.text(), text);
    }

    void changeFiresOnEveryChangeOfTheText()
    {
        TRxSpinEdit field(0, 10, 1, 5);
        QSignalSpy change(&field, &TRxSpinEdit::Change);
        TypeAfterClearing(field, "12");                                       // cleared, "1", "12"
        // 12 - 1 = 11 is still past the maximum, so this step lands on 10 rather than 11.
        QTest::mouseClick(ArrowButton(field, Qt::DownArrow), Qt::LeftButton); // "10"
        QTest::keyClick(&field, Qt::Key_Down);                                // "9"
        QTest::keyClick(&field, Qt::Key_Up);                                  // "10"
        QTest::keyClick(&field, Qt::Key_Up);                                  // stays "10"
        // Three changes from clearing and typing, then "10", "9" and "10" from stepping make six.
        // The last key press finds the field at its maximum, leaves the text alone and must not
        // fire.
        QCOMPARE(change.count(), 6);
        QCOMPARE(field.text(), QString("10"));
    }
};

// Widgets need a full QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(RxSpinEditTest)
#include "RxSpinEditTest.moc"

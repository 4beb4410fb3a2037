/*
 * Checks that Show hands Present the message with a full stop added, together with a title; the
 * test class overrides Present to record both, so the strings can be compared without a user
 * answering a box.
 */
#include "ui/ErrorDisplay.h"

#include <QTest>

namespace {
class RecordingDisplay : public ErrorDisplay
{
public:
    QStringList Titles;
    QStringList Texts;
    void Present(const QString& title, const QString& text) override
    {
        Titles << title;
        Texts << text;
    }
};
} // namespace

class ErrorDisplayTest : public QObject
{
    Q_OBJECT
private slots:
    void showPresentsTheBoxContents()
    {
        RecordingDisplay display;
        display.Show("File not found");
        QCOMPARE(display.Texts, QStringList{"File not found."});
        QCOMPARE(display.Titles, QStringList{"Errordisplay_tests"});
    }
};

QTEST_MAIN(ErrorDisplayTest)
#include "ErrorDisplayTest.moc"

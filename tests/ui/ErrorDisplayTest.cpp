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
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain message") << "File not found"
                                       << "File not found.";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("own full stop") << "Done."
                                       << "Done.";
        QTest::newRow("closing parenthesis is below '.'") << "I/O error (5)"
                                                          << "I/O error (5)";
        QTest::newRow("comma is below '.'") << "a,"
                                            << "a,";
        QTest::newRow("hyphen is below '.'") << "a-"
                                             << "a-";
        QTest::newRow("slash is above '.'") << "/tmp/"
                                            << "/tmp/.";
        QTest::newRow("digit") << "I/O error 5"
                               << "I/O error 5.";
        QTest::newRow("Czech letter") << QString::fromUtf8("Chyba Š") << QString::fromUtf8("Chyba Š.");
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(ErrorBoxText(message), expected);
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("installed program") << "/usr/bin/generace-dat"
                                           << "Generace-dat";
        QTest::newRow("upper case with extension") << "/opt/PROJECT1.EXE"
                                                   << "Project1";
        QTest::newRow("up to the first dot") << "generace.dat.exe"
                                             << "Generace";
        QTest::newRow("Czech capital") << QString::fromUtf8("/x/ŠKODA") << QString::fromUtf8("Škoda");
        QTest::newRow("nothing before the dot") << "/x/.hidden"
                                                << "";
    }
    void applicationTitle()
    {
        QFETCH(QString, programFile);
        QFETCH(QString, expected);
        QCOMPARE(ApplicationTitle(programFile), expected);
    }

    void messageText_data()
    {
        QTest::addColumn<QByteArray>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ASCII") << QByteArray("File not found") << "File not found";
        QTest::newRow("UTF-8 path") << QByteArray("/tmp/p\xC5\x99\xC3\xADjmen\xC3\xAD.csv")
                                    << QString::fromUtf8("/tmp/příjmení.csv");
        QTest::newRow("code page 1250") << QByteArray("P\xF8\xEDjmen\xED \x9E\x65ny")
                                        << QString::fromUtf8("Příjmení ženy");
    }
    void messageText()
    {
        QFETCH(QByteArray, what);
        QFETCH(QString, expected);
        QCOMPARE(MessageText(std::string_view(what.constData(), what.size())), expected);
    }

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

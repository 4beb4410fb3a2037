// Shows the window as a user meets it and saves a picture of it: generace-dat-shot OUTPUT.png
// Run it in the lists folder, on a real display (tools/screenshot.sh gives it a virtual one).

#include "ui/ErrorDisplay.h"
#include "ui/Form1.h"
#include "ui/WorkbookOpener.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <iostream>

namespace {
// A box would wait for a click that never comes: the message goes to standard error instead.
class PrintedErrors final : public ErrorDisplay
{
public:
    void Present(const QString& title, const QString& text) override
    {
        std::cerr << title.toStdString() << ": " << text.toStdString() << '\n';
        ++Count;
    }
    int Count = 0;
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: generace-dat-shot OUTPUT.png\n";
        return 2;
    }
    PrintedErrors errors;
    DesktopWorkbookOpener opener(errors);
    TForm1 form(errors, opener);
    form.show();
    while (!form.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    form.repaint();
    const QPixmap picture = form.screen()->grabWindow(form.winId());
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "generace-dat-shot: cannot save " << argv[1] << '\n';
        return 1;
    }
    return errors.Count == 0 ? 0 : 1;
}

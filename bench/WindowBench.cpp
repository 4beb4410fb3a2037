// One run of the window as a user makes it, timed: window_bench COUNT SEED
// Shows the window, ticks every column, sets "Počet osob:" to COUNT - 1 (a run makes one person more), seeds the
// generator with SEED and presses "Spusť". The workbook stays in its run folder below TMPDIR and is not opened;
// its path goes to standard output, then the run's wall time in seconds. Run it in the lists folder.

#include "ui/ErrorDisplay.h"
#include "ui/Form1.h"
#include "ui/WorkbookOpener.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWindow>

#include <iostream>
#include <string>

namespace {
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

// Leaves the workbook where it is, for the benchmark to compare.
class KeptWorkbook final : public WorkbookOpener
{
public:
    bool Open(const std::filesystem::path& workbook) override
    {
        Path = workbook;
        return true;
    }
    std::filesystem::path Path;
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: window_bench COUNT SEED\n";
        return 2;
    }
    const int count = std::stoi(argv[1]);
    PrintedErrors errors;
    KeptWorkbook opener;
    TForm1 form(errors, opener);
    form.show();
    while (!form.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    for (QCheckBox* box : form.findChildren<QCheckBox*>())
        box->setChecked(true);
    form.RxSpinEdit1->setText(QString::number(count - 1));
    form.Core().Seed(std::stoull(argv[2]));

    QElapsedTimer timer;
    timer.start();
    form.Button1->click();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    std::cout << opener.Path.string() << '\n' << seconds << '\n';
    return errors.Count == 0 && !opener.Path.empty() ? 0 : 1;
}

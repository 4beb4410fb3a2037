// The window program on Windows: runs go into a live Excel workbook through automation.
#include "output/ExcelRowSink.h"
#include "ui/ErrorDisplay.h"
#include "ui/Form1.h"
#include "ui/WorkbookOpener.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // COM for this thread before any window exists; it is undone only after the application's reference is gone,
    // as the objects below end in reverse order.
    ComApartment com;
    QApplication application(argc, argv);
    MessageBoxErrorDisplay errors;
    DesktopWorkbookOpener opener(errors);
    // The Excel application of the latest run; it outlives its run so the user keeps the shown workbook.
    ExcelApplicationSlot excelApp;
    TForm1 form(errors, opener, [&excelApp] { return std::make_unique<ExcelRowSink>(excelApp); });
    form.show();
    return application.exec();
}

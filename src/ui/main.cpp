#include "ui/ErrorDisplay.h"
#include "ui/Form1.h"
#include "ui/WorkbookOpener.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    MessageBoxErrorDisplay errors;
    DesktopWorkbookOpener opener;
    TForm1 form(errors, opener);
    form.show();
    return application.exec();
}

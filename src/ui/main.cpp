#include "lists/DefaultLists.h"
#include "ui/ErrorDisplay.h"
#include "ui/Form1.h"
#include "ui/RunFolders.h"
#include "ui/WorkbookOpener.h"

#include <QApplication>

#include <chrono>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Each run leaves its workbook for the user; a day later it is taken to be kept elsewhere or not wanted.
    RemoveOldRunFolders(TemporaryFolder(), std::chrono::system_clock::now());
    MessageBoxErrorDisplay errors;
    DesktopWorkbookOpener opener(errors);
    // A list the working folder lacks comes from the installed lists.
    TForm1 form(errors, opener, {}, nullptr, FindDefaultLists());
    form.show();
    return application.exec();
}

#include "win/Program.h"

#include "lists/DefaultLists.h"
#include "output/ExcelRowSink.h"
#include "win/ErrorDisplay.h"
#include "win/Form1.h"

#include <memory>

int RunProgram(HINSTANCE instance, int showCommand)
{
    // The objects end in reverse order: the window, then the slot's reference to the latest Excel, then COM.
    ComApartment com;
    MessageBoxErrorDisplay errors;
    ExcelApplicationSlot excelApp;
    // A list the working folder lacks comes from the program's own folder, where the installer and the zip put them.
    TForm1 form(instance, errors, [&excelApp] { return std::make_unique<ExcelRowSink>(excelApp); },
                FindDefaultLists());
    // A failure of the start-up was shown without an owner, as the window was not shown yet; later ones make the
    // window wait for their box.
    errors.SetOwner(form.Handle());
    form.QuitOnDestroy();
    form.Show(showCommand);

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchProgramMessage(form, message);
    return static_cast<int>(message.wParam);
}

void DispatchProgramMessage(TForm1& form, MSG& message)
{
    // Before the dialog manager, which would take Ctrl+Tab for a plain Tab.
    if (form.Handle() && form.TurnPageByKey(message))
        return;
    // The dialog manager moves the focus on Tab and the arrow keys in the controls' order.
    if (form.Handle() && IsDialogMessageW(form.Handle(), &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

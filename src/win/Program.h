#pragma once
// The whole life of the Windows program, apart from its entry point, so that a test can run it as it runs.

#include <windows.h>

class TForm1;

// COM for this thread, then the window with the error box and Excel as the runs' receiver, shown, and its
// messages until it is closed. Returns the program's exit code.
int RunProgram(HINSTANCE instance, int showCommand);
// One message of the thread's queue, as the program's loop handles it: the notebook's page keys first, then the
// dialog manager's keys (Tab, the arrows), then the message's window procedure.
void DispatchProgramMessage(TForm1& form, MSG& message);

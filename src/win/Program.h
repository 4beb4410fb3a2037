#pragma once
// The whole life of the Windows program, apart from its entry point, so that a test can run it as it runs.

#include <windows.h>

// COM for this thread, then the window with the error box and Excel as the runs' receiver, shown, and its
// messages until it is closed. Returns the program's exit code.
int RunProgram(HINSTANCE instance, int showCommand);

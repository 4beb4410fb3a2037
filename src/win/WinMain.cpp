// The window program on Windows: runs go into a live Excel workbook through automation.
#include "win/Program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    return RunProgram(instance, showCommand);
}

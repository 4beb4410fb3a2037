// The Windows form: a console sends Ctrl-C, Ctrl-Break and the closing of its window as control events, which a
// handler receives on a thread of its own while the run goes on. They end the run with the status of the POSIX
// signal they stand for (SIGINT, SIGBREAK, SIGHUP).

#include "cli/Interruptions.h"

#include "output/OutputFile.h"

#include <windows.h>

#include <atomic>

namespace {
constexpr int InterruptedBase = 128;
constexpr char InterruptedMessage[] = "generace-cli: Interrupted\n";
constexpr int SigHup = 1;
constexpr int SigInt = 2;
constexpr int SigBreak = 21;

std::atomic<bool> g_progressShown = false;

void WriteError(const char* text, DWORD size)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, size, &written, nullptr);
}

BOOL WINAPI OnControl(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT: signal = SigInt; break;
    case CTRL_BREAK_EVENT: signal = SigBreak; break;
    case CTRL_CLOSE_EVENT: signal = SigHup; break;
    default: return FALSE;
    }
    // Once the output is in place nothing is left to undo: the run is let to finish.
    if (OutputPlaced())
        return TRUE;
    RemoveStagedOutput();
    if (g_progressShown)
        WriteError("\n", 1);
    WriteError(InterruptedMessage, sizeof InterruptedMessage - 1);
    ExitProcess(InterruptedBase + signal);
}
} // namespace

void HandleInterruptions()
{
    // A process started with Ctrl-C ignored (its parent's choice) keeps ignoring it.
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void MarkProgressShown(bool shown)
{
    g_progressShown = shown;
}

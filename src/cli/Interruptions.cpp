#include "cli/Interruptions.h"

#include "output/OutputFile.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

namespace {
constexpr int InterruptedBase = 128;
constexpr char InterruptedMessage[] = "generace-cli: Interrupted\n";

volatile std::sig_atomic_t g_progressShown = 0;

// Ends the process at once, as _exit does. Not _exit itself: before a call that never returns, the address
// sanitizer checks the thread's stack, and a signal may land on a thread the run is just starting, whose stack it
// does not know yet; it then writes a warning to standard error after the message.
void EndProcess(int status)
{
    syscall(SYS_exit_group, status);
}

// Only async-signal-safe calls.
void OnInterrupt(int signal)
{
    // Once the output is in place nothing is left to undo, and the run ends normally a moment later.
    if (OutputPlaced())
        return;
    RemoveStagedOutput();
    if (g_progressShown)
        (void)!write(STDERR_FILENO, "\n", 1);
    (void)!write(STDERR_FILENO, InterruptedMessage, sizeof InterruptedMessage - 1);
    EndProcess(InterruptedBase + signal);
}
} // namespace

void HandleInterruptions()
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        struct sigaction previous = {};
        // A signal ignored from the start (nohup, a background job) stays ignored, as the starter meant.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void MarkProgressShown(bool shown)
{
    g_progressShown = shown ? 1 : 0;
}

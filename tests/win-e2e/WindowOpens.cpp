// Starts generace-dat.exe in a working folder, as a Start-menu entry does, and tells whether its window opened
// without an error box (a list that failed to load shows one before the window). Closes the window again.
// usage: window-opens.exe <program> <working folder>; status 0 when it opened cleanly, 1 otherwise.
#include "win-e2e/StartedWindow.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: window-opens.exe <program> <working folder>\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, argv[2], &startup,
                        &process)) {
        std::fwprintf(stderr, L"cannot start %ls in %ls: error %lu\n", argv[1], argv[2], GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    HWND form = ShownWindowOf(process);
    // A box shown at the start is owned by no window and shows before the main window: look for it either way.
    const std::vector<std::wstring> boxes = BoxesOf(process.dwProcessId);
    int status = 0;
    if (!form) {
        std::fwprintf(stderr, L"the window of %ls did not open\n", argv[1]);
        status = 1;
    }
    for (const std::wstring& box : boxes) {
        std::fwprintf(stderr, L"an error box: %ls\n", box.c_str());
        status = 1;
    }
    // Closed as a user closes it, a cleanly opened window ends its program; anything else is ended here.
    if (status == 0)
        PostMessageW(form, WM_CLOSE, 0, 0);
    else
        TerminateProcess(process.hProcess, 1);
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"the program did not end after its window was closed\n");
        TerminateProcess(process.hProcess, 1);
        status = 1;
    }
    CloseHandle(process.hProcess);
    return status;
}

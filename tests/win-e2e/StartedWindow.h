#pragma once
// What a test sees of generace-dat.exe started as a process of its own: its main window once shown, and the
// message boxes it has open.

#include "win/Form1.h"

#include <windows.h>

#include <string>
#include <vector>

// The process's message boxes (dialog class "#32770") with their texts: the window must open without one.
inline std::vector<std::wstring> BoxesOf(DWORD processId)
{
    struct Search
    {
        DWORD ProcessId;
        std::vector<std::wstring> Texts;
    } search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (owner == s.ProcessId && std::wstring(className) == L"#32770") {
                std::wstring text;
                EnumChildWindows(
                    window,
                    [](HWND child, LPARAM textData) -> BOOL {
                        wchar_t part[512] = {};
                        GetWindowTextW(child, part, 512);
                        *reinterpret_cast<std::wstring*>(textData) += std::wstring(part) + L" | ";
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&text));
                s.Texts.push_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Texts;
}

// The program's main window once it is shown; null when the process ended or showed a message box first (a box of
// the start shows before the window). Wine gives no answer to WaitForInputIdle, so the window is looked for until
// one of these happens, within a bound that only a hang reaches.
inline HWND ShownWindowOf(const PROCESS_INFORMATION& process)
{
    for (int attempt = 0; attempt < 600; ++attempt) {
        HWND found = FindWindowW(FormClassName, L"Generace dat");
        if (found && IsWindowVisible(found))
            return found;
        if (!BoxesOf(process.dwProcessId).empty() || WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

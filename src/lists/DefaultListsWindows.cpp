// The Windows form: the installation keeps the programs and the seven lists in one folder, which is also the
// working folder of the window's Start-menu entry.

#include "lists/DefaultLists.h"

#include <windows.h>

#include <string>
#include <system_error>

std::filesystem::path FindDefaultLists()
{
    // A long Program Files path still fits; a truncated name (the result equals the size) is not trusted.
    std::wstring self(32768, L'\0');
    const DWORD size = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (size == 0 || size >= self.size()) {
        std::error_code error;
        return std::filesystem::current_path(error);
    }
    self.resize(size);
    return std::filesystem::path(self).parent_path();
}

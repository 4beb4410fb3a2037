#include "win/ErrorDisplay.h"

#include "form/ErrorBox.h"

namespace {
std::wstring Wide(const std::u16string& text)
{
    return {text.begin(), text.end()};
}
} // namespace

std::wstring ProgramFile()
{
    // A path may be longer than MAX_PATH; the call cuts it to the buffer and says so only by filling it.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void ErrorDisplay::Show(std::string_view message)
{
    const std::wstring file = ProgramFile();
    Present(Wide(ApplicationTitle(std::u16string(file.begin(), file.end()))), Wide(ErrorBoxText(MessageText(message))));
}

void MessageBoxErrorDisplay::Present(const std::wstring& title, const std::wstring& text)
{
    MessageBoxW(m_owner, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}

#pragma once
// Where the Windows window's failures go: the one error display every handler hands its exception to.

#include <windows.h>

#include <string>
#include <string_view>

class ErrorDisplay
{
public:
    virtual ~ErrorDisplay() = default;
    // Shows an exception's what() as the error box does: under the title of this program's file, "." appended by
    // rule (form/ErrorBox.h).
    void Show(std::string_view message);
    // Puts the finished title and text in front of the user and returns when the user has seen them.
    virtual void Present(const std::wstring& title, const std::wstring& text) = 0;
};

// A modal MessageBoxW with the error icon and one OK button, owned by the window once it is known, so that the
// window waits for the box.
class MessageBoxErrorDisplay final : public ErrorDisplay
{
public:
    void SetOwner(HWND owner) { m_owner = owner; }
    void Present(const std::wstring& title, const std::wstring& text) override;

private:
    HWND m_owner = nullptr;
};

// The full path of this program's file.
std::wstring ProgramFile();

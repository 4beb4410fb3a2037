#pragma once
// Where the window's failures go: the one error display every handler hands its exception to.

#include <QString>

#include <string_view>

class QWidget;

// The box text for an exception's message: a "." is appended when the message is not empty and its last
// character comes after "." in the character order ("File not found" → "File not found.", "(5)" stays).
QString ErrorBoxText(const QString& message);
// The application's title from its program file: the name up to its first ".", first letter upper case,
// every later letter lower case ("/usr/bin/generace-dat" → "Generace-dat").
QString ApplicationTitle(const QString& programFile);
// An exception's what() as Unicode: UTF-8 where it is valid UTF-8, otherwise code page 1250 bytes.
QString MessageText(std::string_view what);

class ErrorDisplay
{
public:
    virtual ~ErrorDisplay() = default;
    // Shows an exception's message as the error box does: under the application's title, "." appended by rule.
    void Show(std::string_view message);
    // Puts the finished title and text in front of the user and returns when the user has seen them.
    virtual void Present(const QString& title, const QString& text) = 0;
};

// A modal message box with the error icon and one OK button.
class MessageBoxErrorDisplay final : public ErrorDisplay
{
public:
    explicit MessageBoxErrorDisplay(QWidget* parent = nullptr) : m_parent(parent) {}
    void Present(const QString& title, const QString& text) override;

private:
    QWidget* m_parent;
};

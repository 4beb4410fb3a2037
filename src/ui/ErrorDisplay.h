#pragma once
// Where the window's failures go: the one error display every handler hands its exception to.

#include <QString>

#include <string_view>

class QWidget;

class ErrorDisplay
{
public:
    virtual ~ErrorDisplay() = default;
    // Shows an exception's message as the error box does: under the title of this program's file, "." appended
    // by rule (form/ErrorBox.h).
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

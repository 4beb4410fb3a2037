#pragma once
// How a finished workbook reaches the user's spreadsheet application.

#include <QObject>

#include <filesystem>
#include <string>

class ErrorDisplay;

class WorkbookOpener
{
public:
    virtual ~WorkbookOpener() = default;
    // Starts the application that opens workbook; false when nothing could be started for it. An opener whose
    // application fails only after it has started reports that itself, later.
    virtual bool Open(const std::filesystem::path& workbook) = 0;
};

// The error for a workbook that is written but that no application opened: it names the file, which the user can
// still open by hand.
std::string UnopenedWorkbookText(const std::filesystem::path& workbook);

// The desktop's default application for workbooks, started through xdg-open. The launcher's answer is its exit
// status, which may come long after the run, so it runs in the background and a failure goes to errors when it
// ends: an application that is set for workbooks but fails to start is named with the file like a missing one.
class DesktopWorkbookOpener final : public QObject, public WorkbookOpener
{
    Q_OBJECT
public:
    explicit DesktopWorkbookOpener(ErrorDisplay& errors, QObject* parent = nullptr);
    ~DesktopWorkbookOpener() override;
    DesktopWorkbookOpener(const DesktopWorkbookOpener&) = delete;
    DesktopWorkbookOpener& operator=(const DesktopWorkbookOpener&) = delete;

    bool Open(const std::filesystem::path& workbook) override;
    // Returns when every launcher started so far has ended and its failure, if any, has been shown.
    void WaitForLaunchers();

private:
    ErrorDisplay& m_errors;
};

#pragma once
// How a finished workbook reaches the user's spreadsheet application.

#include <filesystem>

class WorkbookOpener
{
public:
    virtual ~WorkbookOpener() = default;
    // Starts the application that opens workbook; false when nothing could be started for it.
    virtual bool Open(const std::filesystem::path& workbook) = 0;
};

// The desktop's default application for the file's type (xdg-open or the desktop's own launcher).
class DesktopWorkbookOpener final : public WorkbookOpener
{
public:
    bool Open(const std::filesystem::path& workbook) override;
};

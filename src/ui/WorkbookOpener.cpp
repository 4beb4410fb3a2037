#include "ui/WorkbookOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool DesktopWorkbookOpener::Open(const std::filesystem::path& workbook)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(workbook.string())));
}

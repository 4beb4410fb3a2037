#include "ui/WorkbookOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace {
constexpr const char* XlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// False only when the desktop's type database answers that no application is set for workbooks. Where it cannot
// be asked (no xdg-mime, or it fails), the launcher is left to find one.
bool DesktopHasWorkbookApplication()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(XlsxType)});
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

bool DesktopWorkbookOpener::Open(const std::filesystem::path& workbook)
{
    // The launcher reports success as soon as it has started, even when it then finds nothing for the file.
    if (!DesktopHasWorkbookApplication())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(workbook.string())));
}

#include "ui/WorkbookOpener.h"

#include "ui/ErrorDisplay.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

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

std::string UnopenedWorkbookText(const std::filesystem::path& workbook)
{
    return "The workbook " + workbook.string() + " is written, but no application could open it";
}

DesktopWorkbookOpener::DesktopWorkbookOpener(ErrorDisplay& errors, QObject* parent) : QObject(parent), m_errors(errors)
{
}

DesktopWorkbookOpener::~DesktopWorkbookOpener()
{
    // A launcher that is still running when the program ends is ended without a word: nobody is left to tell.
    // Where it waits for the application it started, that application goes on by itself.
    for (QProcess* launcher : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        launcher->disconnect(this);
        launcher->kill();
        launcher->waitForFinished();
    }
}

bool DesktopWorkbookOpener::Open(const std::filesystem::path& workbook)
{
    if (!DesktopHasWorkbookApplication())
        return false;
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return false;
    auto* launcher = new QProcess(this);
    launcher->setProgram(xdgOpen);
    launcher->setArguments({QString::fromStdString(workbook.string())});
    launcher->setStandardInputFile(QProcess::nullDevice());
    launcher->setProcessChannelMode(QProcess::ForwardedChannels); // its own complaints reach the terminal
    connect(launcher, &QProcess::finished, this, [this, launcher, workbook](int code, QProcess::ExitStatus status) {
        launcher->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            m_errors.Show(UnopenedWorkbookText(workbook));
    });
    launcher->start();
    if (!launcher->waitForStarted()) {
        delete launcher;
        return false;
    }
    return true;
}

void DesktopWorkbookOpener::WaitForLaunchers()
{
    for (QProcess* launcher : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly))
        if (launcher->state() != QProcess::NotRunning)
            launcher->waitForFinished(-1);
}

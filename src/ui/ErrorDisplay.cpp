/*
 * Turns an exception's message into the title and text of an error box and leaves showing them to
 * the derived class, here a modal message box.
 */
#include "ui/ErrorDisplay.h"

#include "form/ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

void ErrorDisplay::Show(std::string_view message)
{
    const std::u16string programFile = QCoreApplication::applicationFilePath().toStdU16String();
    Present(QString::fromStdU16String(ApplicationTitle(programFile)),
            QString::fromStdU16String(ErrorBoxText(MessageText(message))));
}

void MessageBoxErrorDisplay::Present(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, m_parent);
    // Runs its own event loop and returns once the box is closed.
    box.exec();
}

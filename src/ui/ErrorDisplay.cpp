#include "ui/ErrorDisplay.h"

#include "work/Encoding.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringDecoder>

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString ApplicationTitle(const QString& programFile)
{
    const QString name = QFileInfo(programFile).fileName();
    const QString stem = name.left(name.indexOf(QLatin1Char('.')));
    if (stem.isEmpty())
        return stem;
    return stem.left(1).toUpper() + stem.mid(1).toLower();
}

QString MessageText(std::string_view what)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(what.data(), static_cast<qsizetype>(what.size())));
    if (!utf8.hasError())
        return text;
    const std::u16string wide = cp1250::ToUtf16(what);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

void ErrorDisplay::Show(std::string_view message)
{
    Present(ApplicationTitle(QCoreApplication::applicationFilePath()), ErrorBoxText(MessageText(message)));
}

void MessageBoxErrorDisplay::Present(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

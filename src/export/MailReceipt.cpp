/*
 * Builds the file path and the text of a plain-text receipt for a sent mail. basePath picks the
 * diary or a fallback, and folder derives the "-Mail Logs" folder from it. freeFilePath then picks
 * a file name in that folder that nothing occupies, and text renders a Content into CR LF lines.
 */
#include "export/MailReceipt.h"

#include "common/FileNamePart.h"
#include "platform/FileNameFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MXVMailDialog", text);
}

// Each recipient gives one "name (address)" line ended by CR LF. An empty list gives an empty
// string, which is why the caller leaves out the BCC block instead.
QString recipientLines(const QList<MailRules::Recipient>& recipients)
{
    QString lines;
    for (const MailRules::Recipient& recipient : recipients)
        lines += QStringLiteral("%1 (%2)\r\n").arg(recipient.name, recipient.address);
    return lines;
}

} // namespace

namespace MailReceipt {

QString basePath(const QString& diaryPath)
{
    if (!diaryPath.isEmpty())
        return diaryPath;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is used when the platform reports no documents folder.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString folder(const QString& basePath)
{
    const QFileInfo base(basePath);
    return QDir::toNativeSeparators(base.absolutePath()) + QDir::separator() +
           FileNameFit::fitted(fileNamePart(base.completeBaseName()), QStringLiteral("-Mail Logs")) +
           QDir::separator();
}

QString freeFilePath(const QString& folder, const QString& basePath, const QString& number,
                     const QDateTime& when)
{
    // Within the file system's limit for a name, the base's part is
    // shortened; number, time and count stay whole.
    const QString head = fileNamePart(QFileInfo(basePath).completeBaseName());
    const QString tail = QStringLiteral(" - ") + fileNamePart(number) + QStringLiteral(" - ") +
                         when.toString(QStringLiteral("yyyy-MM-dd'T'hh-mm"));
    QString path = folder + FileNameFit::fitted(head, tail + QStringLiteral(".txt"));
    // exists() does not report a dangling symbolic link, so isSymLink() is asked too, and a name
    // held by such a link also counts as taken. For example, when "Bau - 12 - <time>.txt" is
    // taken, "Bau - 12 - <time> (1).txt" is tried next, then (2), and so on.
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + FileNameFit::fitted(head, tail + QStringLiteral(" (%1).txt").arg(n));
    return path;
}

QString text(const Content& content, const QDateTime& when)
{
    // The date uses the locale's short format, while the time is always hh:mm.
    QString text = tr("Versendet am %1 um %2 Uhr")
                       .arg(QLocale().toString(when.date(), QLocale::ShortFormat),
                            when.time().toString(QStringLiteral("hh:mm"))) +
                   QStringLiteral("\r\n\r\n");
    text += tr("Absender:") +
            QStringLiteral("\r\n%1 (%2)\r\n\r\n").arg(content.senderName, content.senderAddress);
    text += tr("Betreff:") + QStringLiteral("\r\n%1\r\n\r\n").arg(content.subject);
    text += tr("Empfänger:") + QStringLiteral("\r\n") + recipientLines(content.to);
    if (!content.bcc.isEmpty())
        text += QStringLiteral("\r\n") + tr("BCC:") + QStringLiteral("\r\n") + recipientLines(content.bcc);
    text += QStringLiteral("\r\n") + tr("Anhang:") + QStringLiteral("\r\n") + content.pdfName;
    // The note brings its own leading blank line and CR LF ends, so it follows the attachment name
    // directly, and the final LF closes whatever came last.
    text += content.note;
    return text + QLatin1Char('\n');
}

} // namespace MailReceipt

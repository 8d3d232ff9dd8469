#pragma once

#include "export/MailRules.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The receipt written for every mail sent through a mail server, into the
// folder "<diary>-Mail Logs" beside the diary.
namespace MailReceipt {

struct Content
{
    QString senderName;
    QString senderAddress;
    QString subject;
    QList<MailRules::Recipient> to;
    QList<MailRules::Recipient> bcc;
    QString pdfName;
    QString note; // the note of attached documents, lines ended by CR LF; empty without
};

// The path the receipts of a diary are named after: the diary, else the
// documents folder, else the home folder.
QString basePath(const QString& diaryPath);
// "<folder of the base>/<base name>-Mail Logs/" with native separators. Here
// and in the receipts' names the base name is shortened where the whole name
// would pass the file system's limit.
QString folder(const QString& basePath);
// "<base name> - <number> - yyyy-MM-ddThh-mm.txt", or " (n).txt" for the first
// n that is free in the folder. Base name and number stay file name parts.
QString freeFilePath(const QString& folder, const QString& basePath, const QString& number,
                     const QDateTime& when);
// The receipt's text: CR LF line ends, one LF at the very end.
QString text(const Content& content, const QDateTime& when);

} // namespace MailReceipt

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MXVSqlTableModel;

// The rules both ways of sending a report share: names of attachments and
// recipients, the placeholders of the template, which rows receive the mail.
namespace MailRules {

// The name a document is attached under: its file name as given; when
// namesSoFar holds it, "<base>.<n>.<suffix>" for the first n not in namesSoFar.
QString uniqueAttachmentName(const QString& path, const QStringList& namesSoFar);

// The file name a report document is attached under before it is told apart
// from the others: one name in the mail's folder, with "/", "\" and control
// characters as "_", and a name of dots only as underscores.
QString documentFileName(const QString& name);

// Replaces "$Projektname", then "$Nummer", then "$Datum" (case-sensitive).
QString replacePlaceholders(QString text, const QString& projectName, const QString& number,
                            const QString& date);

// The last name, else the company, else the type, else "Unbekannt".
QString recipientName(const QString& lastname, const QString& company, const QString& type);

struct Recipient
{
    QString name;
    QString address;
    bool bcc = false;
};

// How a row ticked both "AN" and "BCC" is sent.
enum class BothTicks
{
    BlindCopy,
    Direct
};

// The rows with a tick and an address, in row order.
QList<Recipient> recipients(MXVSqlTableModel* items, BothTicks bothTicks);

// The check before sending: rows ticked "AN" with an address; those also
// ticked "BCC" count as blind copies.
struct RecipientCount
{
    int direct = 0;
    int blind = 0;
};
RecipientCount countRecipients(MXVSqlTableModel* items);

// The list of attached documents appended to the mail text, lines ended by
// lineEnd; empty without documents.
QString documentNote(const QStringList& displayNames, const QString& lineEnd);

// "<project> - <number>.pdf".
QString pdfDisplayName(const QString& projectName, const QString& number);

// True when the file exists and begins like a PDF file.
bool isPdfFile(const QString& path);

// The file a document name refers to in the legacy folder "<dir>/<base>_files/"
// beside the diary; empty when the name would leave that folder or no such file exists.
QString legacyDocumentPath(const QString& diaryPath, const QString& name);

} // namespace MailRules

/*
 * Holds the decisions of the mail export that need no dialog: attachment and document names,
 * placeholder substitution, recipient naming and selection from a recipients table, the appended
 * document list, the PDF check and the lookup in the legacy documents folder. The table readers go
 * through field and tick, which read a row's column by name in the edit role.
 */
#include "export/MailRules.h"

#include "common/FileNamePart.h"
#include "document/MXVSqlTableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MXVMailDialog", text);
}

QString field(MXVSqlTableModel* items, int row, const char* name)
{
    return items->dataByRow(row, QLatin1String(name), Qt::EditRole).toString();
}

bool tick(MXVSqlTableModel* items, int row, const char* name)
{
    // Only the integer 1 counts as a tick; 0, 2 or an empty value do not.
    return items->dataByRow(row, QLatin1String(name), Qt::EditRole).toInt() == 1;
}

} // namespace

namespace MailRules {

QString uniqueAttachmentName(const QString& path, const QStringList& namesSoFar)
{
    if (path.isEmpty())
        return QString();
    // The name the user gave the document, "_EG" or "_b" included.
    const QFileInfo info(path);
    QString name = info.fileName();
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix();
    // Counts up from 1 until the name is free, keeping the whole stem. For example, with
    // "plan.pdf" and "plan.1.pdf" taken, "plan.pdf" becomes "plan.2.pdf", and "readme" without a
    // suffix becomes "readme.1".
    for (int n = 1; namesSoFar.contains(name); ++n) {
        name = stem + QLatin1Char('.') + QString::number(n);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
    }
    return name;
}

QString documentFileName(const QString& name)
{
    QString cleaned = fileNamePart(name);
    // "." and ".." name folders, not files.
    if (!cleaned.isEmpty() && cleaned.count(QLatin1Char('.')) == cleaned.size())
        cleaned.fill(QLatin1Char('_'));
    return cleaned;
}

QString replacePlaceholders(QString text, const QString& projectName, const QString& number,
                            const QString& date)
{
    // The placeholders are translated strings, and each step also scans text inserted by the steps
    // before it. A project name that contains the number placeholder is therefore replaced again
    // in the next step.
    text.replace(tr("$Projektname"), projectName, Qt::CaseSensitive);
    text.replace(tr("$Nummer"), number, Qt::CaseSensitive);
    text.replace(tr("$Datum"), date, Qt::CaseSensitive);
    return text;
}

QString recipientName(const QString& lastname, const QString& company, const QString& type)
{
    if (!lastname.isEmpty())
        return lastname;
    if (!company.isEmpty())
        return company;
    if (!type.isEmpty())
        return type;
    return tr("Unbekannt");
}

QList<Recipient> recipients(MXVSqlTableModel* items, BothTicks bothTicks)
{
    QList<Recipient> list;
    if (!items)
        return list;
    items->fetchAll();
    for (int row = 0; row < items->rowCount(); ++row) {
        const bool active = tick(items, row, "active");
        const bool bcc = tick(items, row, "bcc");
        const QString address = field(items, row, "email");
        // A row needs either tick plus an address; rows without an address are skipped silently.
        if ((!active && !bcc) || address.isEmpty())
            continue;
        Recipient recipient;
        recipient.name = recipientName(field(items, row, "lastname"), field(items, row, "company"),
                                       field(items, row, "type"));
        recipient.address = address;
        // Across the tick combinations, "AN" only gives false and "BCC" only gives true under
        // either setting. With both ticks, BlindCopy gives true and Direct gives false.
        recipient.bcc = bothTicks == BothTicks::BlindCopy ? bcc : !active;
        list.append(recipient);
    }
    return list;
}

RecipientCount countRecipients(MXVSqlTableModel* items)
{
    RecipientCount count;
    if (!items)
        return count;
    items->fetchAll();
    for (int row = 0; row < items->rowCount(); ++row) {
        // Unlike recipients(), a row ticked only "BCC" is not counted at all.
        if (!tick(items, row, "active") || field(items, row, "email").isEmpty())
            continue;
        if (tick(items, row, "bcc"))
            ++count.blind;
        else
            ++count.direct;
    }
    return count;
}

QString documentNote(const QStringList& displayNames, const QString& lineEnd)
{
    if (displayNames.isEmpty())
        return QString();
    // Starts with two line ends so that a blank line separates the note from the text before it.
    // For example, names a and b give lineEnd, lineEnd, heading, lineEnd, a, lineEnd, b, lineEnd.
    QString note = lineEnd + lineEnd + tr("Dokumente im Anhang:");
    for (const QString& name : displayNames)
        note += lineEnd + name;
    return note + lineEnd;
}

QString pdfDisplayName(const QString& projectName, const QString& number)
{
    return tr("%1 - %2.pdf").arg(projectName, number);
}

bool isPdfFile(const QString& path)
{
    QFile file(path);
    // Only the first four bytes are read; a file that cannot be opened or is shorter is not taken
    // as a PDF.
    return file.open(QIODevice::ReadOnly) && file.read(4) == "%PDF";
}

QString legacyDocumentPath(const QString& diaryPath, const QString& name)
{
    if (diaryPath.isEmpty() || name.isEmpty())
        return QString();
    // Names come from report rows written on other computers: a name is one
    // file in the folder, nothing more.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return QString();
    const QFileInfo diary(diaryPath);
    const QString folder =
        diary.absolutePath() + QLatin1Char('/') + diary.completeBaseName() + QStringLiteral("_files");
    const QFileInfo file(folder + QLatin1Char('/') + name);
    if (!file.isFile())
        return QString();
    // Canonical paths resolve symbolic links, so a file in the folder that links elsewhere is
    // rejected. For example, diary /p/Bau.mxv and name x.pdf give /p/Bau_files/x.pdf.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realFile = file.canonicalFilePath();
    if (realFolder.isEmpty() || !realFile.startsWith(realFolder + QLatin1Char('/')))
        return QString();
    return realFile;
}

} // namespace MailRules

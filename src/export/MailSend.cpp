/*
 * Prepares a report mail for sending. The report is printed to a PDF in a fresh temporary folder,
 * the subject and body get their placeholders filled, and the report's documents are written into
 * the same folder under unique names. reportDocuments lists the documents of an entry,
 * readReportDocument fetches one from the documents database or the legacy folder, and prepare
 * combines them into a PreparedMail. Printing goes through a replaceable function set by
 * setReportPrinter, and otherwise through CBtPrintoutReport.
 */
#include "export/MailSend.h"

#include "common/FileNamePart.h"
#include "common/MXVMessageBox.h"
#include "document/DocumentsConnection.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "export/MailRules.h"
#include "print/CBtPrintoutReport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MXVMailDialog", text);
}

MailSend::ReportPrinter& printerSetting()
{
    // One printer serves the whole program and is created on first use; an empty function means
    // the default printout.
    static MailSend::ReportPrinter printer;
    return printer;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write leaves no partial file at path.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace

namespace MailSend {

void setReportPrinter(ReportPrinter printer)
{
    printerSetting() = std::move(printer);
}

void printReport(QObject* parent, int entryId, const QString& pdfPath)
{
    // A printer that has been set replaces the built-in printout completely.
    if (printerSetting()) {
        printerSetting()(parent, entryId, pdfPath);
        return;
    }
    CBtPrintoutReport printout(parent, {entryId});
    printout.print(1, pdfPath, 0, QString());
}

QList<ReportDocument> reportDocuments(MXVDocument* document, int entryId)
{
    QList<ReportDocument> documents;
    if (!document || entryId < 0)
        return documents;
    // Rows of both tables are collected in this order, and a missing model is skipped.
    for (MXVSqlTableModel* rows : {document->modelEntryConstructionmaterial(entryId),
                                   document->modelEntryScheduleddelivery(entryId)}) {
        if (!rows)
            continue;
        rows->fetchAll();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QString name = rows->dataByRow(row, QStringLiteral("document"), Qt::EditRole).toString();
            if (name.isEmpty())
                continue;
            // Each document keeps its table name and row id so that readReportDocument can find
            // its content in the documents database.
            documents.append(
                {rows->tableName(), rows->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt(), name});
        }
    }
    return documents;
}

bool readReportDocument(MXVDocument* document, const ReportDocument& reportDocument, QByteArray* content)
{
    content->clear();
    const QString diaryPath = document ? document->filepath() : QString();
    if (diaryPath.isEmpty())
        return false;
    const QString documentsPath = MXVDocument::documentsDatabasePath(diaryPath);
    // The documents database is tried first. If it is missing, cannot be opened or yields no
    // bytes, the legacy folder beside the diary is tried.
    if (QFileInfo::exists(documentsPath)) {
        DocumentsConnection connection(documentsPath);
        if (connection.isOpen())
            *content = MXVDocument::readLiveDocument(connection.db(), reportDocument.tableName,
                                                     reportDocument.recordId);
    }
    if (!content->isEmpty())
        return true;
    const QString legacy = MailRules::legacyDocumentPath(diaryPath, reportDocument.name);
    if (legacy.isEmpty())
        return false;
    QFile file(legacy);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return true;
}

bool prepare(QWidget* parent, MXVDocument* document, const Request& request, PreparedMail* mail)
{
    *mail = PreparedMail();
    // document must not be null here. A missing entry row leaves the number empty, and a missing
    // date gives an empty date text.
    MXVAllEntryTableModel* entries = document->modelEntryAll();
    const int row = entries ? entries->rowById(request.entryId) : -1;
    mail->number = row >= 0 ? document->entryNumberWithUserId(row) : QString();
    const QDate date =
        entries ? entries->dataById(request.entryId, QStringLiteral("inspection_date"), Qt::EditRole).toDate()
                : QDate();
    const QString dateText = QLocale().toString(date, QLocale::ShortFormat);
    MXVSqlTableModel* project = document->modelMxv();
    const QString projectName =
        project ? project->dataById(1, QStringLiteral("name"), Qt::EditRole).toString() : QString();

    mail->subject = MailRules::replacePlaceholders(request.subject, projectName, mail->number, dateText);
    mail->body = MailRules::replacePlaceholders(request.body, projectName, mail->number, dateText);

    // Every send gets a folder of its own: the files carry the names the
    // recipients see, and two sends must not meet.
    const QString folder = MXVDocument::makeTempFileName();
    const bool folderMade = !folder.isEmpty() && QDir().mkpath(folder);

    mail->pdf.name = MailRules::pdfDisplayName(projectName, mail->number);
    mail->pdf.path = folderMade ? folder + QLatin1Char('/') + fileNamePart(mail->pdf.name) : QString();
    if (!mail->pdf.path.isEmpty()) {
        document->addTempFile(mail->pdf.path);
        printReport(parent, request.entryId, mail->pdf.path);
    }
    // A missing folder, or a print that produced no file beginning with "%PDF", stops the send
    // with an error.
    if (mail->pdf.path.isEmpty() || !MailRules::isPdfFile(mail->pdf.path)) {
        MXVMessageBox::critical(parent, tr("Fehler"),
                                tr("Der Bautagesbericht konnte nicht als PDF-Datei erstellt werden.\nDie "
                                   "E-Mail wurde nicht versandt."));
        return false;
    }

    if (request.attachDocuments) {
        // A document goes out under a name of its own once cleaned, also
        // against the report's PDF: the mail program attaches the files of
        // this folder, and the mail text lists the names.
        QStringList taken{QFileInfo(mail->pdf.path).fileName()};
        QStringList names;
        QStringList unattached;
        for (const ReportDocument& reportDocument : request.documents) {
            QByteArray content;
            const QString name =
                MailRules::uniqueAttachmentName(MailRules::documentFileName(reportDocument.name), taken);
            const QString path = folder + QLatin1Char('/') + name;
            // A name already present in the folder is not overwritten. As with a read or write
            // failure, the document goes to the unattached list.
            if (!readReportDocument(document, reportDocument, &content) || QFileInfo::exists(path) ||
                !writeFile(path, content)) {
                unattached.append(reportDocument.name);
                continue;
            }
            document->addTempFile(path);
            taken.append(name);
            names.append(name);
            mail->documents.append({path, name});
        }
        // The question defaults to No, and any answer but Yes cancels the whole mail.
        if (!unattached.isEmpty() &&
            MXVMessageBox::question(
                parent, tr("Hinweis"),
                tr("Die folgenden Dokumente des Bautagesberichts können nicht angehängt werden, weil sie "
                   "nicht gefunden oder nicht gelesen werden konnten:\n\n%1\n\nSoll die E-Mail ohne diese "
                   "Dokumente versandt werden?")
                    .arg(unattached.join(QLatin1Char('\n'))),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
        // Only documents actually written are listed. Without attachDocuments the note stays
        // empty, so the body is unchanged.
        if (request.listDocumentNames)
            mail->note = MailRules::documentNote(names, request.noteLineEnd);
    }
    mail->body += mail->note;
    return true;
}

} // namespace MailSend

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MXVDocument;
class QObject;
class QWidget;

// What both ways of sending a report do before the mail leaves: the report
// printed as PDF, the attached documents written beside it under their
// display names, subject and text with their placeholders filled in.
namespace MailSend {

// Prints one report into a PDF file. By default the daily report printout;
// tests install their own. An empty function restores the default.
using ReportPrinter = std::function<void(QObject* parent, int entryId, const QString& pdfPath)>;
void setReportPrinter(ReportPrinter printer);
void printReport(QObject* parent, int entryId, const QString& pdfPath);

// A document named by a row of the report: the row's table and id, and the name.
struct ReportDocument
{
    QString tableName;
    int recordId = -1;
    QString name;
};

// The documents of the report's material rows, then of its delivery rows,
// in row order; duplicates stay.
QList<ReportDocument> reportDocuments(MXVDocument* document, int entryId);

// The content of a report document: its live row in the documents database,
// else a file of that name in the legacy folder beside the diary. False when
// neither holds it.
bool readReportDocument(MXVDocument* document, const ReportDocument& reportDocument, QByteArray* content);

struct Attachment
{
    QString path;
    QString name;
};

// What the user chose in the e-mail dialog.
struct Request
{
    int entryId = -1;
    QString subject;
    QString body;
    QList<ReportDocument> documents;
    bool attachDocuments = false;
    bool listDocumentNames = false;
    // Line end of the note of attached documents ("\n", or "\r\n" for SMTP).
    QString noteLineEnd = QStringLiteral("\n");
};

struct PreparedMail
{
    QString number;  // the report number with the author id
    QString subject; // placeholders filled in
    QString body;    // placeholders filled in, the note appended
    QString note;    // the note of attached documents; empty without
    Attachment pdf;
    QList<Attachment> documents;
};

// Prints the report and writes the documents into a new folder of the
// private temporary folder (every file registered with the document), each
// under a name of its own. Documents that cannot be attached are named to the
// user, who sends without them or not at all. False, when the report could not
// be printed as a PDF file (the error shown) or the user sends nothing.
bool prepare(QWidget* parent, MXVDocument* document, const Request& request, PreparedMail* mail);

} // namespace MailSend

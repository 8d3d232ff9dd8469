#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVector>

class MXVDocument;
class QTextCodec;

// The headless cores of the two company imports: reading another diary's
// company list, reading and splitting an address text file, and appending
// chosen rows to the open diary's two company lists as one change.
namespace CompanyImport {

// Far above any real company list or address book, these bounds keep what an
// import holds and the time it takes within what a desktop computer has.
// Companies of another diary, records of an address file:
constexpr int MaxCompanies = 100000;
// An address file's size, the characters of one of its lines, the fields of one record:
constexpr qint64 MaxAddressFileBytes = 32 * 1024 * 1024;
constexpr int MaxLineLength = 65536;
constexpr int MaxColumns = 256;

// --- another diary -------------------------------------------------------------

// One company of another diary: type, firstname, lastname, company, street,
// plz, city, telephone, telefax, mobile, email. A NULL column is a null text.
using DiaryRow = QStringList;

// The column names of a DiaryRow, in its order.
const QStringList& diaryRowColumns();

struct DiaryReadResult
{
    // 0 read, -1 no path, -2 not opened, -3 table missing or incomplete,
    // -4 reading failed or more than MaxCompanies persons and trades, -5
    // neither persons nor trades.
    int code = 0;
    // The message to show for a failure (empty for 0 and -1).
    QString title;
    QString text;
    QList<DiaryRow> persons;
    QList<DiaryRow> companies;
};

// The name of the short-lived connection to the other diary.
QString importConnectionName();

// Reads the persons (category 1) and trades (category 2) of the diary at path.
// The file is opened read-only and never created; the connection is gone
// when the function returns.
DiaryReadResult readOtherDiary(const QString& path);

// --- address text files ----------------------------------------------------------

// The codec name the address import starts with; it stands for the Windows
// code pages, read here as Windows-1252.
QByteArray initialCodecName();
// The codec name of a choice in the codec box: 1 "Apple" (UTF-8), any other "Windows" (ISO 8859-1).
QByteArray codecNameForChoice(int index);
QTextCodec* codecForName(const QByteArray& name);

// Every "\r\n" and every lone "\r" becomes "\n"; a text that does not end in
// "\n" (the empty text too) gets one.
QString normaliseLineEnds(QString text);
// Decodes the bytes with the codec of that name; a byte-order mark wins.
QString decodeAddressBytes(const QByteArray& bytes, const QByteArray& codecName);
// The whole file decoded and normalised; an empty text when it cannot be read.
QString readAddressFile(const QString& path, const QByteArray& codecName);

// Splits a normalised text into records of fields at the separator, with
// double quotes around separators and line feeds ("" inside quotes is one
// quote). What follows the last line feed outside quotes is dropped.
QList<QStringList> splitAddressText(const QString& text, QChar separator);
// The largest number of fields of any record.
int columnCount(const QList<QStringList>& records);

// --- appending to the diary's lists ---------------------------------------------------

// An import field of the address import: 0 type ... 10 email.
struct AddressField
{
    const char* column;
    const char* header; // header of the per-record table
    int maxLength;
};
const QVector<AddressField>& addressFields();
// How many characters of text the column of import field number field keeps.
int cutToColumnWidth(const QString& text, int field);

// Where a record goes.
enum Target
{
    Skip = 0,
    Persons = 1,
    Trades = 2
};

struct Outcome
{
    bool ok = true;
    int imported = 0;
    int cutFields = 0;
    QSqlError error;
    // The list whose write failed (Persons or Trades), 0 for the transaction's end.
    int failedList = 0;
};

// Appends the records from firstDataRow on to the lists their targets name
// (targets[i] is the target of records[firstDataRow + i]; missing ones skip),
// the texts of the assigned fields (import field number -> file column) cut to
// their column's width. All rows are written in one transaction; on failure
// nothing is written and both list models are as they were.
Outcome appendAddressRecords(MXVDocument* document, const QMap<int, int>& assignment,
                             const QList<QStringList>& records, int firstDataRow,
                             const QVector<int>& targets);

// Appends the persons and trades of another diary to the lists: every non-null
// text is written, cut to its column's width. One transaction, as above.
Outcome appendDiaryRows(MXVDocument* document, const QList<DiaryRow>& persons,
                        const QList<DiaryRow>& companies);

} // namespace CompanyImport

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>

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
// plz, city, telephone, telefax, mobile, email. A NULL column is a null text;
// a text is read one character past its column's width, so that a cut shows.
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

// The records of an address file, each the list of its field texts in file
// order (records may differ in length). Held as one text with the ends of
// the fields: a field costs its characters and four bytes, not a string of
// its own.
class AddressRecords
{
public:
    AddressRecords() = default;
    AddressRecords(const QList<QStringList>& records);
    AddressRecords(std::initializer_list<QStringList> records);

    int size() const { return m_recordEnds.size(); }
    bool isEmpty() const { return m_recordEnds.isEmpty(); }
    // The largest number of fields of any record.
    int columnCount() const { return m_columnCount; }
    int fieldCount(int record) const;
    // The text of a field; an empty text where the record has no such field.
    QString field(int record, int column) const;
    QStringList record(int record) const;
    QList<QStringList> toList() const;

    void append(const QStringList& fields);

private:
    int firstField(int record) const { return record == 0 ? 0 : m_recordEnds.at(record - 1); }

    QString m_text;
    // Where each field ends in m_text, and where each record's fields end in m_fieldEnds.
    QVector<int> m_fieldEnds;
    QVector<int> m_recordEnds;
    int m_columnCount = 0;
};

struct AddressReadResult
{
    // False: the file could not be read, or it passes a bound (refusal).
    bool ok = false;
    // The message that names the bound passed; empty when the file could not be read.
    QString refusal;
    AddressRecords records;
};

// Reads the file line by line with the codec of that name (a byte-order mark
// wins) and splits it into records at the separator, with double quotes
// around separators and line feeds ("" inside quotes is one quote). "\r\n"
// and a lone "\r" end a line as "\n" does; a last line without a line end
// is a record; what follows the last line end outside quotes is dropped.
// A file over MaxAddressFileBytes, a line over MaxLineLength characters, a
// record over MaxColumns fields or more than MaxCompanies records are refused
// as soon as they are seen. progress(bytes read, file size) is told as the
// reading goes on.
AddressReadResult readAddressFile(const QString& path, const QByteArray& codecName, QChar separator,
                                  const std::function<void(qint64, qint64)>& progress = {});

// The same splitting of a text already read.
QList<QStringList> splitAddressText(const QString& text, QChar separator);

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
    // The user was told of the failure already (no ids were left for the rows).
    bool told = false;
};

// Appends the records from firstDataRow on to the lists their targets name
// (targets[i] is the target of records[firstDataRow + i]; missing ones skip),
// the texts of the assigned fields (import field number -> file column) cut to
// their column's width. All rows are written in one transaction; on failure
// nothing is written and both list models are as they were.
Outcome appendAddressRecords(MXVDocument* document, const QMap<int, int>& assignment,
                             const AddressRecords& records, int firstDataRow, const QVector<int>& targets);

// Appends the persons and trades of another diary to the lists: every non-null
// text is written, cut to its column's width. One transaction, as above.
Outcome appendDiaryRows(MXVDocument* document, const QList<DiaryRow>& persons,
                        const QList<DiaryRow>& companies);

} // namespace CompanyImport

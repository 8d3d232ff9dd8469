#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QIODevice;

// The field forms and the file layout of the CSV table exports; pure functions.
namespace CsvFields {

// The field as it goes between two separators: enclosed in double quotes (with
// each quote doubled) when it holds a double quote, a line feed or the
// separator; a carriage return alone needs no quotes.
QString quoteCsvField(const QString& field, const QString& separator);

// A stored time of day as "hh:mm"; empty for midnight and for a text that is
// no ISO time.
QString timeFieldText(const QString& time);

// A count of minutes as hours and minutes, "1:30", "-1:05"; NULL reads as 0.
QString formatMinutes(const QVariant& minutes);

// A stored quantity: a number with a decimal point in the default locale with
// two decimals ("2,25", "1.234,50"); a whole number and a text that is not a
// number stay as stored (trimmed); NULL gives the empty text.
QString quantityText(const QVariant& quantity);

// A stored date in the default locale's short format; empty when missing or unreadable.
QString dateText(const QVariant& date);
// The text of a date cell read back the way it was written; null when it is no date.
QDate parseDateText(const QString& text);

// A stored text, trimmed; NULL gives the empty text.
QString plainText(const QVariant& value);

// A stored count, 0 when missing or no number.
QString countText(const QVariant& value);

// The header line: each title followed by ";", then CR LF; titles are not quoted.
QString headerLine(const QStringList& titles);
// One data line: the row's cells in the given order, each quoted and followed
// by ";", then CR LF.
QString dataLine(const QStringList& row, const QVector<int>& order);

// Writes the header and every row, the whole text in the encoding of
// CompanyListExport::exportFileBytes; false when the write failed.
bool writeCsv(QIODevice* device, const QStringList& titles, const QVector<QStringList>& rows,
              const QVector<int>& order);

} // namespace CsvFields

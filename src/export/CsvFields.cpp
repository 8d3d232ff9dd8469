/*
 * Field formatting and file layout for the semicolon-separated table exports. Stored values are
 * turned into text with the plain, date, time, quantity and minute helpers. dataLine quotes each
 * cell by quoteCsvField and orders the cells, and writeCsv assembles the header and every line
 * into one text before encoding and writing it.
 */
#include "export/CsvFields.h"

#include "document/QuantityText.h"
#include "masterdata/CompanyListExport.h"

#include <QDate>
#include <QIODevice>
#include <QLocale>
#include <QTime>

#include <cstdlib>

namespace CsvFields {

QString quoteCsvField(const QString& field, const QString& separator)
{
    if (field.isEmpty())
        return field;
    const QChar quote = QLatin1Char('"');
    // A quote forces enclosure whatever else the field holds: a"b becomes "a""b".
    if (field.contains(quote)) {
        QString doubled = field;
        doubled.replace(quote, QStringLiteral("\"\""));
        return quote + doubled + quote;
    }
    if (field.contains(QLatin1Char('\n')) || field.contains(separator))
        return quote + field + quote;
    return field;
}

QString timeFieldText(const QString& time)
{
    const QTime value = QTime::fromString(time.trimmed(), Qt::ISODate);
    // Midnight counts as no time: "00:00:00" gives an empty text, "07:30:45" gives "07:30".
    if (!value.isValid() || (value.hour() == 0 && value.minute() == 0))
        return QString();
    return value.toString(QStringLiteral("hh:mm"));
}

QString formatMinutes(const QVariant& minutes)
{
    const int value = minutes.toInt();
    // Splitting the magnitude puts the sign in front only once: −65 gives "-1:05", where −65/60
    // and −65%60 would give −1 and −5.
    const int magnitude = std::abs(value);
    return QStringLiteral("%1%2:%3")
        .arg(value < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 60)
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString quantityText(const QVariant& quantity)
{
    return ::quantityText(plainText(quantity));
}

QString dateText(const QVariant& date)
{
    const QDate value = date.toDate();
    if (!value.isValid())
        return QString();
    return QLocale().toString(value, QLocale::ShortFormat);
}

QDate parseDateText(const QString& text)
{
    if (text.isEmpty())
        return QDate();
    return QLocale().toDate(text, QLocale::ShortFormat);
}

QString plainText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

QString countText(const QVariant& value)
{
    return QString::number(value.toInt());
}

QString headerLine(const QStringList& titles)
{
    QString line;
    for (const QString& title : titles)
        line += title + QLatin1Char(';');
    return line + QStringLiteral("\r\n");
}

QString dataLine(const QStringList& row, const QVector<int>& order)
{
    const QString separator = QStringLiteral(";");
    QString line;
    // Indices in order pick the cells; an index past the row's end yields an empty cell.
    for (const int cell : order)
        line += quoteCsvField(row.value(cell), separator) + separator;
    return line + QStringLiteral("\r\n");
}

bool writeCsv(QIODevice* device, const QStringList& titles, const QVector<QStringList>& rows,
              const QVector<int>& order)
{
    // The encoding depends on the whole text, so it is written at once.
    QString text = headerLine(titles);
    for (const QStringList& row : rows)
        text += dataLine(row, order);
    const QByteArray bytes = CompanyListExport::exportFileBytes(text);
    // A short write counts as failure, as does an error.
    return device->write(bytes) == bytes.size();
}

} // namespace CsvFields

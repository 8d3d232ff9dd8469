/*
 * Builds the important construction measures list with five cells per row: a description with
 * location and kks on lines of their own, the company, the date with its day name, the time span
 * and the raw ISO date used for sorting. read_data builds the statements for the measures table
 * and fills rows through readListRows with a builder that composes the cells.
 */
#include "print/lists/CBtPrintoutMeasures.h"

#include "document/CompanyFormat.h"
#include "print/CBtTexts.h"

#include <QSqlQuery>

CBtPrintoutMeasures::CBtPrintoutMeasures(QObject* parent, int currentEntryId)
    : CBtTablePrintout(parent, currentEntryId, CBtTexts::text(21))
{
    // Cells: 0 description, 1 company, 2 dated text, 3 time span, 4 ISO date. The date sort reads
    // cell 4, and the text sort reads the company.
    columnCount = 5;
    sortDateColumn = 4;
    sortTextColumn = 1;
}

QString CBtPrintoutMeasures::descriptionText(const QString& description, const QString& location,
                                             const QString& kks)
{
    QString text = description;
    // appendLine skips empty values, so a measure without location or kks has no blank lines.
    appendLine(text, location);
    appendLine(text, kks);
    return text;
}

QString CBtPrintoutMeasures::timeSpanText(const QString& timeFrom, const QString& timeTo)
{
    // timeText treats invalid times and midnight as unset. With "00:00" and "16:00" only "16:00"
    // remains, followed by print text 4.
    QString text = timeText(timeFrom);
    const QString to = timeText(timeTo);
    if (!to.isEmpty()) {
        // The dash appears only when both ends are set. "07:30:00" and "16:00" give "07:30 -
        // 16:00".
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += to;
    }
    // The trailing print text is added only when some time is present, so an unset span stays
    // empty.
    if (!text.isEmpty())
        text += QLatin1Char(' ') + CBtTexts::text(4);
    return text;
}

bool CBtPrintoutMeasures::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                    QDate toDate, const QList<int>& companyIds)
{
    const ListStatements statements =
        listStatements(QStringLiteral("entry_constructionmeasure"),
                       {QStringLiteral("description"), QStringLiteral("timefrom"), QStringLiteral("timeto"),
                        QStringLiteral("location"), QStringLiteral("kks")},
                       QStringLiteral("LENGTH(TRIM(entry_constructionmeasure.description))>0"), 158, 260);
    return readListRows(statements, filterFlags, dateFilter, fromDate, toDate, companyIds,
                        [](const QSqlQuery& query, bool withCompany) {
                            const QString date = fieldText(query, "inspection_date");
                            return QStringList{
                                descriptionText(fieldText(query, "description"), fieldText(query, "location"),
                                                fieldText(query, "kks")),
                                withCompany ? companyDisplayName1(companyMap(query), false) : QString(),
                                dateWithDayName(date),
                                timeSpanText(fieldText(query, "timefrom"), fieldText(query, "timeto")), date};
                        });
}

/*
 * Builds the list of plans and documents handed over. read_data reads the entry_scheduleddelivery
 * fields through listStatements and hands readListRows a builder that turns each row into six
 * cells: plan text, plan-date text, hand-over text, handed-over-on text, the raw report date and
 * the planned date as ISO text. The static helpers assemble the combined cells and can be called
 * without a list object.
 */
#include "print/lists/CBtPrintoutDeliveries.h"

#include "document/CompanyFormat.h"
#include "print/CBtTexts.h"

#include <QSqlQuery>

CBtPrintoutDeliveries::CBtPrintoutDeliveries(QObject* parent, int currentEntryId)
    : CBtTablePrintout(parent, currentEntryId, CBtTexts::text(32))
{
    // The six cells built in read_data; counting from 0, cell 4 is the raw report date and cell 2
    // the hand-over text.
    columnCount = 6;
    sortDateColumn = 4;
    sortTextColumn = 2;
}

// Number and index are joined by one space only when both are present: "A1" and "b" give "A1 b",
// and an empty number with "b" gives "b". A document adds a further line through appendLine.
QString CBtPrintoutDeliveries::planText(const QString& number, const QString& index, const QString& document)
{
    QString text = number;
    if (!index.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += index;
    }
    if (!document.isEmpty())
        appendLine(text, printText(46, document));
    return text;
}

QString CBtPrintoutDeliveries::handOverText(const QString& company, bool withCompany, const QString& comment)
{
    // Without a company the company argument is ignored and the comment alone is returned, even if
    // it is empty.
    if (!withCompany)
        return comment;
    QString text = printText(33, company);
    if (!comment.isEmpty())
        text += QLatin1Char('\n') + comment;
    return text;
}

bool CBtPrintoutDeliveries::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                      QDate toDate, const QList<int>& companyIds)
{
    const ListStatements statements = listStatements(
        QStringLiteral("entry_scheduleddelivery"),
        {QStringLiteral("deliverynumber"), QStringLiteral("deliveryindex"), QStringLiteral("deliverydate"),
         QStringLiteral("comment"), QStringLiteral("document")},
        QString(), 154, 244);
    return readListRows(
        statements, filterFlags, dateFilter, fromDate, toDate, companyIds,
        [this](const QSqlQuery& query, bool withCompany) {
            const QString date = fieldText(query, "inspection_date");
            // A stored value that does not parse as an ISO date gives an empty string, so
            // plannedDateText receives an empty date instead of the raw field.
            const QDate planned = QDate::fromString(fieldText(query, "deliverydate"), Qt::ISODate);
            const QString plannedIso = planned.isValid() ? planned.toString(Qt::ISODate) : QString();
            // The company cell stays empty for rows read without a company, and handOverText then
            // returns the comment alone.
            const QString company = withCompany ? companyDisplayName2(companyMap(query), false) : QString();
            return QStringList{planText(fieldText(query, "deliverynumber"), fieldText(query, "deliveryindex"),
                                        fieldText(query, "document")),
                               plannedDateText(plannedIso),
                               handOverText(company, withCompany, fieldText(query, "comment")),
                               handedOverOnText(date),
                               date,
                               plannedIso};
        });
}

QString CBtPrintoutDeliveries::handedOverOnText(const QString& isoDate) const
{
    return prefixedDate(tr("Übergeben am: "), isoDate);
}

QString CBtPrintoutDeliveries::plannedDateText(const QString& isoDate) const
{
    return prefixedDate(tr("Plandatum: "), isoDate);
}

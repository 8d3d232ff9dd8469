#pragma once

#include "print/lists/CBtTablePrintout.h"

// The plans and documents handed over: plan, plan date, hand-over, report date.
class CBtPrintoutDeliveries : public CBtTablePrintout
{
    Q_OBJECT

public:
    CBtPrintoutDeliveries(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds);
    QString handedOverOnText(const QString& isoDate) const;
    QString plannedDateText(const QString& isoDate) const;

    static QString planText(const QString& number, const QString& index, const QString& document);
    // The company the plan went to and the comment; the comment alone without company.
    static QString handOverText(const QString& company, bool withCompany, const QString& comment);
};

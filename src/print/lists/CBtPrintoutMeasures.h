#pragma once

#include "print/lists/CBtTablePrintout.h"

// The important construction measures: description, company, date, time span.
class CBtPrintoutMeasures : public CBtTablePrintout
{
    Q_OBJECT

public:
    CBtPrintoutMeasures(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds);

    // Description, location and value on lines of their own.
    static QString descriptionText(const QString& description, const QString& location, const QString& kks);
    // "07:30 - 16:00 Uhr", "07:30 Uhr" or empty.
    static QString timeSpanText(const QString& timeFrom, const QString& timeTo);
};

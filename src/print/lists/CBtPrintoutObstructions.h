#pragma once

#include "print/lists/CBtProgressPrintout.h"

// The list of the recorded obstructions (type 2): description, company, recorded on, deadline.
class CBtPrintoutObstructions : public CBtProgressPrintout
{
    Q_OBJECT

public:
    CBtPrintoutObstructions(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds);
    // "Beseitigung bis: " and the date with its weekday; empty for an empty date.
    QString removalDeadlineText(const QString& isoDate) const;
};

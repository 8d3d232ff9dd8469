#pragma once

#include "print/lists/CBtProgressPrintout.h"

// The list of the recorded delays (type 1): description, company, recorded on, deadline.
class CBtPrintoutDelays : public CBtProgressPrintout
{
    Q_OBJECT

public:
    CBtPrintoutDelays(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds);
    // "Aufarbeitung bis: " and the date with its weekday; empty for an empty date.
    QString catchUpDeadlineText(const QString& isoDate) const;
};

#pragma once

#include "print/lists/CBtTablePrintout.h"

// The base of the three progress lists (deficiencies, obstructions, delays):
// their date cells and their shared sort by recording date, deadline or
// company name.
class CBtProgressPrintout : public CBtTablePrintout
{
    Q_OBJECT

public:
    using CBtTablePrintout::CBtTablePrintout;

    // Criterion 0 recording date, 1 deadline, 2 company name; ascending when
    // bit 1 of the flags is set. Rows without a valid deadline come last in
    // both directions; ties go to the date, then to the company, ascending.
    void sort_data(int sortCriterion, const QBitArray& sortFlags);
    static void sortProgressRows(QList<QStringList>& rows, int sortCriterion, const QBitArray& sortFlags);

    // "Erfasst am: " and the date with its weekday; empty for an empty date.
    QString recordedOnText(const QString& isoDate) const;
    // The ISO text of a date column; empty when it holds no valid date.
    static QString isoDateText(const QVariant& value);

protected:
    // The caption translated in the list's own context.
    QString listText(const char* text) const;
    // The rows of one progress type with a description: description, company,
    // the two date cells and the two ISO dates (obstructions and delays).
    bool readProgressRows(int progressType, const char* deadlineCaption, const QBitArray& filterFlags,
                          bool dateFilter, QDate fromDate, QDate toDate, const QList<int>& companyIds);
};

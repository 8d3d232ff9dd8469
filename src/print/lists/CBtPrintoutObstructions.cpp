/*
 * Prints the obstructions list, which is progress type 2. Reading and sorting come from the
 * progress base; this class sets its title, its six columns and its sort columns.
 */
#include "print/lists/CBtPrintoutObstructions.h"

#include "print/CBtTexts.h"

CBtPrintoutObstructions::CBtPrintoutObstructions(QObject* parent, int currentEntryId)
    : CBtProgressPrintout(parent, currentEntryId, CBtTexts::text(12))
{
    // Cells 4 and 5 hold the ISO recording date and the ISO deadline written by readProgressRows.
    sortDateColumn = 4;
    sortSecondDateColumn = 5;
    sortTextColumn = 1;
    columnCount = 6;
}

QString CBtPrintoutObstructions::removalDeadlineText(const QString& isoDate) const
{
    return prefixedDate(tr("Beseitigung bis: "), isoDate);
}

bool CBtPrintoutObstructions::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                        QDate toDate, const QList<int>& companyIds)
{
    // The deadline caption is translated later by listText, in this class's own context.
    return readProgressRows(2, QT_TR_NOOP("Beseitigung bis: "), filterFlags, dateFilter, fromDate, toDate,
                            companyIds);
}

/*
 * Prints the delays list through the shared progress printout. The constructor sets the sort
 * columns for six-cell rows, and read_data hands the work to readProgressRows with type 1 and the
 * catch-up deadline prefix.
 */
#include "print/lists/CBtPrintoutDelays.h"

#include "print/CBtTexts.h"

CBtPrintoutDelays::CBtPrintoutDelays(QObject* parent, int currentEntryId)
    : CBtProgressPrintout(parent, currentEntryId, CBtTexts::text(11))
{
    sortDateColumn = 4;
    sortSecondDateColumn = 5;
    sortTextColumn = 1;
    columnCount = 6;
}

QString CBtPrintoutDelays::catchUpDeadlineText(const QString& isoDate) const
{
    return prefixedDate(tr("Aufarbeitung bis: "), isoDate);
}

bool CBtPrintoutDelays::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                                  const QList<int>& companyIds)
{
    // QT_TR_NOOP only marks the prefix for translation; the untranslated text is what gets passed
    // on.
    return readProgressRows(1, QT_TR_NOOP("Aufarbeitung bis: "), filterFlags, dateFilter, fromDate, toDate,
                            companyIds);
}

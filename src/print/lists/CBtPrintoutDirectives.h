#pragma once

#include "print/lists/CBtTablePrintout.h"

// The directives given on site: text, company, report date.
class CBtPrintoutDirectives : public CBtTablePrintout
{
    Q_OBJECT

public:
    CBtPrintoutDirectives(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds);
    QString recordedOnText(const QString& isoDate) const;
};

// The auxiliary services ordered on site: text, company, report date.
class CBtPrintoutAuxiliaryServices : public CBtTablePrintout
{
    Q_OBJECT

public:
    CBtPrintoutAuxiliaryServices(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds);
    QString recordedOnText(const QString& isoDate) const;
};

#pragma once

#include "print/lists/CBtTablePrintout.h"

// The construction materials: material text, supplying company, report date.
class CBtPrintoutMaterials : public CBtTablePrintout
{
    Q_OBJECT

public:
    CBtPrintoutMaterials(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds);
    QString recordedOnText(const QString& isoDate) const;

    // The material with quantity, processing, company, temperature, conditions,
    // work flow, note and document, from the columns of one row by name.
    static QString materialText(const QMap<QString, QString>& values, const QString& company);
};

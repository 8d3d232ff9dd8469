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

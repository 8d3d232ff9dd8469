#pragma once

#include "export/MXVCDataExport.h"

// The writers of deliveries, equipment, materials and measures.
// Each is constructed with the dialog as parent and the current report id,
// runs writeData2File once and is destroyed.

class MXVCDataExport4Deliveries : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Deliveries(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Equipment : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Equipment(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Material : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Material(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Measures : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Measures(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

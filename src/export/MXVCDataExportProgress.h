#pragma once

#include "export/MXVCDataExport.h"

// The writers of the progress rows: acceptances, deficiencies, delays and obstructions.
// Each is constructed with the dialog as parent and the current report id,
// runs writeData2File once and is destroyed.

class MXVCDataExport4Acceptances : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Acceptances(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Deficiencies : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Deficiencies(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Delays : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Delays(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Obstructions : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Obstructions(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

#pragma once

#include "export/MXVCDataExport.h"

// The writers of attendees, directives, auxiliary services, concerns and telephone notices.
// Each is constructed with the dialog as parent and the current report id,
// runs writeData2File once and is destroyed.

class MXVCDataExport4Attendees : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Attendees(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Directives : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Directives(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4AuxiliaryServices : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4AuxiliaryServices(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Concerns : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4Concerns(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4TelephoneNotices : public MXVCDataExport
{
    Q_OBJECT

public:
    MXVCDataExport4TelephoneNotices(QObject* parent, int currentEntryId);
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName);
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

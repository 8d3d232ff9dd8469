#pragma once

#include "export/MXVCDataExport.h"

// The writers of attendees, directives, auxiliary services, concerns and telephone notices.
// Each is constructed with the dialog as parent and the current report id,
// runs writeData2File once and is destroyed.

class MXVCDataExport4Attendees : public MXVCDataExportTable<MXVCDataExport4Attendees>
{
    Q_OBJECT

public:
    MXVCDataExport4Attendees(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 0)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Directives : public MXVCDataExportTable<MXVCDataExport4Directives>
{
    Q_OBJECT

public:
    MXVCDataExport4Directives(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4AuxiliaryServices : public MXVCDataExportTable<MXVCDataExport4AuxiliaryServices>
{
    Q_OBJECT

public:
    MXVCDataExport4AuxiliaryServices(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Concerns : public MXVCDataExportTable<MXVCDataExport4Concerns>
{
    Q_OBJECT

public:
    MXVCDataExport4Concerns(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4TelephoneNotices : public MXVCDataExportTable<MXVCDataExport4TelephoneNotices>
{
    Q_OBJECT

public:
    MXVCDataExport4TelephoneNotices(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 4, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

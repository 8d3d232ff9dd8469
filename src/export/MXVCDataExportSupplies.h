#pragma once

#include "export/MXVCDataExport.h"

// The writers of deliveries, equipment, materials and measures.
// Each is constructed with the dialog as parent and the current report id,
// runs writeData2File once and is destroyed.

class MXVCDataExport4Deliveries : public MXVCDataExportTable<MXVCDataExport4Deliveries>
{
    Q_OBJECT

public:
    MXVCDataExport4Deliveries(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Equipment : public MXVCDataExportTable<MXVCDataExport4Equipment>
{
    Q_OBJECT

public:
    MXVCDataExport4Equipment(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Material : public MXVCDataExportTable<MXVCDataExport4Material>
{
    Q_OBJECT

public:
    MXVCDataExport4Material(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Measures : public MXVCDataExportTable<MXVCDataExport4Measures>
{
    Q_OBJECT

public:
    MXVCDataExport4Measures(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 7, 5)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

#pragma once

#include "export/MXVCDataExport.h"

// The writers of the progress rows: acceptances, deficiencies, delays and obstructions.
// Each is constructed with the dialog as parent and the current report id,
// runs writeData2File once and is destroyed.

class MXVCDataExport4Acceptances : public MXVCDataExportTable<MXVCDataExport4Acceptances>
{
    Q_OBJECT

public:
    MXVCDataExport4Acceptances(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Deficiencies : public MXVCDataExportTable<MXVCDataExport4Deficiencies>
{
    Q_OBJECT

public:
    MXVCDataExport4Deficiencies(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 5, 3, 6)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Delays : public MXVCDataExportTable<MXVCDataExport4Delays>
{
    Q_OBJECT

public:
    MXVCDataExport4Delays(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1, 4)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

class MXVCDataExport4Obstructions : public MXVCDataExportTable<MXVCDataExport4Obstructions>
{
    Q_OBJECT

public:
    MXVCDataExport4Obstructions(QObject* parent, int currentEntryId)
        : MXVCDataExportTable(parent, currentEntryId, 3, 1, 4)
    {
    }
    // The table's statements, cells, titles and messages.
    static ExportTable table();
};

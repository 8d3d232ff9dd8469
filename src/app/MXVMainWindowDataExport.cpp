// "Tabellen exportieren": the report tables as CSV files.

#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "entry/MXVEntryWidget.h"
#include "export/MXVCDataExportDialog.h"

// The editor's pending edits are submitted first; without a current report nothing happens,
// otherwise the dialog starts on that report's id and the project's file name.
void MXVMainWindow::on_actionDataExport_triggered()
{
    MXVEntryWidget* editor = ui->widgetEntry;
    editor->actionAskForSubmit();
    if (editor->currentRow() < 0)
        return;
    MXVCDataExportDialog dialog(this, editor->currentEntryId(), -1, m_document);
    dialog.projectName = projectNameForFile();
    dialog.exec();
}

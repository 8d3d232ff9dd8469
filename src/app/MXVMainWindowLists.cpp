// The print menu's list printouts and the empty form sheet.

#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "print/lists/CBtMangelListeDialog.h"
#include "print/lists/CBtPrintoutFormblatt.h"

// Opens the print menu's list printouts and prints the empty form sheet. Each list action passes
// its own list kind to openListPrint. openListPrint first lets prepareOutput check for an open
// diary and submit the editor's pending edits. It then reads the id of the editor's current report
// from the all-reports model and hands id, kind, document and the file-safe project name to the
// list dialog. The empty form sheet needs no report, so it prints straight after prepareOutput.
void MXVMainWindow::openListPrint(int kind)
{
    if (!prepareOutput())
        return;
    const int row = ui->widgetEntry->currentRow();
    // Without a chosen report no list opens and no warning is shown, unlike the preview command,
    // which calls warnNoReportChosen.
    if (row < 0)
        return;
    const int entryId =
        m_document->modelEntryAll()->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    CBtMangelListeDialog::run(this, entryId, kind, m_document, projectNameForFile());
}

void MXVMainWindow::on_actionFilePrintEmptyEntry_triggered()
{
    if (!prepareOutput())
        return;
    CBtPrintoutFormblatt form(this);
    form.print(false);
}

void MXVMainWindow::on_actionMangelListe_triggered()
{
    openListPrint(ListDeficiencies);
}

void MXVMainWindow::on_actionObstructionList_triggered()
{
    openListPrint(ListObstructions);
}

void MXVMainWindow::on_actionDelayList_triggered()
{
    openListPrint(ListDelays);
}

void MXVMainWindow::on_actionDirectiveList_triggered()
{
    openListPrint(ListDirectives);
}

void MXVMainWindow::on_actionAuxiliaryServiceList_triggered()
{
    openListPrint(ListAuxiliaryServices);
}

void MXVMainWindow::on_actionMaterialList_triggered()
{
    openListPrint(ListMaterials);
}

void MXVMainWindow::on_actionMeasureList_triggered()
{
    openListPrint(ListMeasures);
}

void MXVMainWindow::on_actionDeliveryList_triggered()
{
    openListPrint(ListDeliveries);
}

void MXVMainWindow::on_actionTimeRecording_triggered()
{
    openListPrint(ListTimeRecording);
}

void MXVMainWindow::on_actionEquipment_triggered()
{
    openListPrint(ListEquipment);
}

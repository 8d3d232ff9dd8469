#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "export/MXVMailDialog.h"

// Sending a report by e-mail, from the report menu and the report list.

void MXVMainWindow::mailReport(int entryId)
{
    m_mailDialog->setEntryId(entryId);
    m_mailDialog->exec();
}

void MXVMainWindow::on_actionEntrySendAsEmail_triggered()
{
    if (!prepareOutput())
        return;
    if (ui->widgetEntry->currentRow() < 0) {
        warnNoReportChosen();
        return;
    }
    mailReport(ui->widgetEntry->currentEntryId());
}

// The report list mails another report than the editor's; the editor stays on its own.
void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllMail(int row)
{
    if (!prepareOutput())
        return;
    MXVAllEntryTableModel* reports = m_document->modelEntryAll();
    if (row < 0 || row >= reports->rowCount())
        return;
    mailReport(reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt());
}

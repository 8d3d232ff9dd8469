#include "app/MXVMainWindow.h"
#include "ui_MXVMainWindow.h"

#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "masterdata/MXVCompanyImportDialog.h"
#include "masterdata/MXVCompanyImportZezDialog.h"

void MXVMainWindow::on_actionEntryImportTextCompany_triggered()
{
    // The import appends to the open diary's lists: without one there is nothing to do.
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionAskForSubmit();
    MXVCompanyImportZezDialog::importChosenFile(m_document, this);
}

void MXVMainWindow::on_actionImportExternalCompanies_triggered()
{
    if (!hasOpenDiary())
        return;
    MXVCompanyImportDialog::importChosenFile(m_document, this);
}

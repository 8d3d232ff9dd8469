// The main window and its project data dialog: built once with the window,
// bound to the document, opened by three menu entries on their tabs.

#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "masterdata/MXVProjectDataWidget.h"

void MXVMainWindow::createProjectDataDialog()
{
    // Its constructor puts the stored company output formats in force, before
    // the first diary formats a company name.
    m_projectDataWidget = new MXVProjectDataWidget(this);
    connect(m_projectDataWidget, &MXVProjectDataWidget::si_printProjectdata, this,
            &MXVMainWindow::sl_ProjectdataPreview);
    connect(m_projectDataWidget, &MXVProjectDataWidget::si_printCompanyList, this,
            &MXVMainWindow::on_actionFilePrintCompanyList_triggered);
    connect(m_projectDataWidget, &MXVProjectDataWidget::si_updateEntryWidget, ui->widgetEntry,
            &MXVEntryWidget::updateGui);
    connect(this, &MXVMainWindow::rehighlightAllSpellCheckerWidgets, m_projectDataWidget,
            &MXVProjectDataWidget::slot_rehighlight);
    connect(m_document, &MXVDocument::documentOpened, m_projectDataWidget,
            &MXVProjectDataWidget::slotDocumentOpened);
    connect(m_document, &MXVDocument::documentClosed, m_projectDataWidget,
            &MXVProjectDataWidget::slotDocumentClosed);
}

void MXVMainWindow::runProjectDataDialog(int tab)
{
    // Without a diary the dialog has nothing to show or store.
    if (!hasOpenDiary())
        return;
    m_projectDataWidget->setCurrentTab(tab);
    m_projectDataWidget->exec();
    updateGui();
}

void MXVMainWindow::on_actionSettingsProjectData_triggered()
{
    runProjectDataDialog(0);
}

void MXVMainWindow::on_actionSettingsCompanyList_triggered()
{
    runProjectDataDialog(1);
}

void MXVMainWindow::on_actionFormatCompany_triggered()
{
    runProjectDataDialog(2);
}

/*
 * Offers the diary's company list as a text export, as a file for the Pocket PC and as an
 * address-card printout, to PDF or otherwise. The export commands first hand the editor's unsaved
 * report to actionAskForSubmit; the printout does so only after its output choice was accepted and
 * a diary is open.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "app/MXVOutputSelectDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "masterdata/CompanyListExport.h"
#include "masterdata/MXVExportoptionsDialog.h"
#include "print/lists/CBtPrintFirmList.h"

#include <QFileInfo>
#include <QIcon>

// The output of the two company lists: the text export, the file for the
// Pocket PC and the address-card printout.

void MXVMainWindow::on_actionEntryExportTextCompany_triggered()
{
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionAskForSubmit();
    MXVExportoptionsDialog dialog(m_document, nullptr);
    dialog.exec();
}

bool MXVMainWindow::confirmPocketPcFolder()
{
    // Any answer other than No counts as going on.
    return MXVMessageBox::question(this, tr("Export"),
                                   tr("Bitte speichern Sie die Datei in dem von ActiveSync zur Verfügung "
                                      "gestellten Pocket PC Ordner. Fortsetzen?"),
                                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
}

void MXVMainWindow::on_actionEntryExportPocketPCCompany_triggered()
{
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionAskForSubmit();
    if (confirmPocketPcFolder())
        exportPocketPcCompanyList(this, m_document);
}

void MXVMainWindow::on_actionFilePrintCompanyList_triggered()
{
    printCompanyList();
}

void MXVMainWindow::on_actionToolbarPrintCompanyList_triggered()
{
    printCompanyList();
}

QString MXVMainWindow::companyListPdfName() const
{
    // The translated part begins with a blank of its own: "<project> -  Firmenliste.pdf".
    return projectNameForFile() + QLatin1String(" - ") + tr(" Firmenliste.pdf");
}

// The menu and tool-bar entries share this. The output choice is asked before the diary check, so
// without a diary the dialog still shows and nothing follows. A PDF goes to the diary file's
// folder under companyListPdfName; otherwise no name or folder is passed.
void MXVMainWindow::printCompanyList()
{
    MXVOutputSelectDialog choice(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/2 Drucken/05-drucken-firmen.ico")), true, this);
    if (choice.exec() != QDialog::Accepted)
        return;
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionAskForSubmit();
    // The dialog's check box decides whether the lists are printed separately.
    const bool separateLists = choice.checkBox->isChecked();
    CBtPrintFirmList printout(this);
    if (choice.outputKind == MXVOutputSelectDialog::OutputPdf)
        printout.print(separateLists, true, companyListPdfName(),
                       QFileInfo(m_document->filepath()).absolutePath());
    else
        printout.print(separateLists, false, QString(), QString());
}

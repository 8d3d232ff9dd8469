// The Pocket PC report entries, which run the import and export scripts, the
// preview of a search hit, which runs the print scripts, the local photo
// album and its upload, and the box that shows a script's error.

#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntrySelectorWidget.h"
#include "entry/MXVEntryWidget.h"
#include "print/MXVPrintPreviewWidget.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVPhotoAlbumDialog.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"

#include <QDockWidget>

namespace {
// Script runs of the Pocket PC.
constexpr int PocketPcTarget = 1;
// The kind values passed to runImportExport for one report's import and export.
constexpr int PocketPcImportReport = 0;
constexpr int PocketPcExportReport = 2;
// The print run of a search hit: page pictures of one report.
constexpr int PrintModePictures = 3;
// Passed with PrintModePictures as the print kind of the search-hit run.
constexpr int PrintKindReports = 0;
} // namespace

// The script environment exists only for this call. Its errors reach the error box while the run
// lasts, and the connection ends with the environment.
void MXVMainWindow::runPocketPcScript(int kind, int entryId)
{
    MXVScriptEnv scriptEnv;
    connect(&scriptEnv, &MXVScriptEnv::scriptErrorOccured, this,
            &MXVMainWindow::slot_scriptEnv_scriptErrorOccured);
    scriptEnv.runImportExport(PocketPcTarget, kind, m_document, entryId);
}

// The order is: editor submit, a current row, then the Pocket PC folder confirmation. Each check
// that fails ends the action. The report is identified by its "id" column at the current row, not
// by the row number.
void MXVMainWindow::on_actionEntryExportPocketPC_triggered()
{
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionAskForSubmit();
    const int row = ui->widgetEntry->currentRow();
    if (row < 0) {
        warnNoReportChosen();
        return;
    }
    if (!confirmPocketPcFolder())
        return;
    const int entryId =
        m_document->modelEntryAll()->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    runPocketPcScript(PocketPcExportReport, entryId);
}

// Import needs no chosen report, so -1 is passed as the entry id.
void MXVMainWindow::on_actionEntryImportPocketPC_triggered()
{
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionAskForSubmit();
    runPocketPcScript(PocketPcImportReport, -1);
}

// Runs the print script for this one report with the search terms. It collects page picture files
// in pageFiles and shows them in the preview dock, which floats on the right.
void MXVMainWindow::slot_dockWidgetSearch_entryClicked(int entryId, QString searchText, bool caseSensitive,
                                                       bool wholeWord)
{
    ui->widgetEntry->actionAskForSubmit();
    const QList<int> entryIds{entryId};
    QStringList pageFiles;
    // The guard lasts until the function returns, so the wait cursor also covers showing the dock
    // and loading the pages.
    WaitCursorGuard waitCursor;
    MXVScriptEnv scriptEnv;
    connect(&scriptEnv, &MXVScriptEnv::scriptErrorOccured, this,
            &MXVMainWindow::slot_scriptEnv_scriptErrorOccured);
    scriptEnv.runPrintScript(PrintModePictures, PrintKindReports, m_document, entryIds, QString(), &pageFiles,
                             searchText, caseSensitive, wholeWord);
    // The pictures belong to the document, which deletes them with itself.
    showFloatingDock(m_dockWidgetPreview, Qt::AlignRight);
    m_printPreviewWidget->setPageFiles(pageFiles);
}

// The album dialog is modal and bound to the open document.
void MXVMainWindow::on_actionViewPhotoAlbum_triggered()
{
    if (!hasOpenDiary())
        return;
    MXVPhotoAlbumDialog dialog(this, m_document);
    dialog.exec();
}

void MXVMainWindow::on_actionUploadPhotoAlbum_triggered()
{
    if (hasOpenDiary())
        uploadPhotoAlbum();
}

// fetchAll runs before rowCount, and the case of exactly one report depends on that count. With
// one report its id is taken directly. Otherwise the selector decides: -1 warns that no report was
// chosen, and any result other than 1 ends the upload.
void MXVMainWindow::uploadPhotoAlbum()
{
    if (!hasOpenDiary())
        return;
    const QString title = tr("Fotoalbum hochladen");
    MXVAllEntryTableModel* reports = m_document->modelEntryAll();
    reports->fetchAll();
    const bool single = reports->rowCount() == 1;
    QList<int> ids;
    if (single) {
        ids << reports->dataByRow(0, QStringLiteral("id"), Qt::EditRole).toInt();
    } else {
        int pdfRequested = 0;
        QString pdfName;
        const int result = selectEntries(ids, MXVEntrySelectorWidget::SelectionAll,
                                         tr("Bitte wählen Sie hier die Bauberichte aus, deren Fotos in das "
                                            "Fotoalbum übernommen werden sollen."),
                                         MXVEntrySelectorWidget::ModePhotoAlbum, pdfRequested, pdfName);
        if (result == -1)
            warnNoReportChosen(title);
        if (result != 1)
            return;
    }
    // The upload dialog opens only when the chosen reports have at least one photo. Otherwise the
    // warning text depends on whether the diary has a single report, one report was chosen, or
    // several were chosen.
    if (MXVPhotoAlbumUploadDialog::countPhotos(ids) > 0) {
        MXVPhotoAlbumUploadDialog dialog(this, m_document, ids);
        dialog.exec();
        return;
    }
    QString text;
    if (single)
        text = tr("Der Bautagesbericht enthält keine Fotos!");
    else if (ids.size() == 1)
        text = tr("Der ausgewählte Bautagesbericht enthält keine Fotos!");
    else
        text = tr("Die ausgewählten Bautagesberichte enthalten keine Fotos!");
    MXVMessageBox::warning(this, title, text);
}

void MXVMainWindow::slot_scriptEnv_scriptErrorOccured(QString file, int line, QString message)
{
    MXVMessageBox::critical(
        this, tr("Fehler"),
        tr("Fehler in Datei %1 Zeile %2!\n\nNachricht:\n%3").arg(file).arg(line).arg(message));
}

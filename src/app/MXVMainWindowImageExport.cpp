/*
 * Exports report photos to files. The menu action first brings the report list up to date, then
 * lets a dialog pick reports, photo categories, a folder and a file format, and hands that
 * selection to exportImages. exportImages turns the selection into one SQL filter and uses it
 * twice: first to count the rows for the progress maximum, then to walk each photo row. For every
 * row it builds the file name from the diary path, report number, user and photo, asks about files
 * that already exist, and writes the image through the document. At the end it shows a summary and
 * any SQL error.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "common/MXVFileExistsDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ProgressBox.h"
#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "media/ImageExportName.h"
#include "media/MXVImageExportSelectorDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// How long the photo export runs before its progress shows.
const int ImageExportProgressDelayMs = 4000;
} // namespace

int MXVMainWindow::getCurrentEntryRow() const
{
    return ui->widgetEntry->currentRow();
}

void MXVMainWindow::on_actionImagesExport_triggered()
{
    // The report list the dialog reads holds what the user just typed.
    if (!prepareOutput())
        return;
    MXVImageExportSelectorDialog dialog(this);
    dialog.setDocument(m_document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The braces fill ImageExportSelection in member order: entry ids, photo categories, folder,
    // format.
    exportImages({dialog.getEntryIds(), dialog.getPhotoCategories(), dialog.getExportFolder(),
                  dialog.getFileFormat()});
}

QString MXVMainWindow::buildImageExportFileName(const QString& diaryPath, const QString& reportNumber,
                                                const QString& userId, int photoId, int photoType)
{
    return ImageExportName::fileName(diaryPath, reportNumber, userId, photoId, photoType);
}

void MXVMainWindow::exportImages(const ImageExportSelection& selection)
{
    if (!hasOpenDiary())
        return;
    QStringList ids;
    for (int id : selection.entryIds)
        ids << QString::number(id);
    QStringList types;
    // Only bits 0 to 4 are read, and bit b selects photo type b+1; with bits 0 and 2 set, the list
    // becomes "1,3". Higher bits are ignored.
    for (int bit = 0; bit < selection.photoCategories.size() && bit < 5; ++bit)
        if (selection.photoCategories.testBit(bit))
            types << QString::number(bit + 1);
    // An empty report list, category list or folder ends the export without any message.
    if (ids.isEmpty() || types.isEmpty() || selection.exportFolder.isEmpty())
        return;
    const QString extension = ImageExportName::extension(selection.fileFormat);
    const QString title = tr("Bilder Export");

    // Only numbers of this program's own lists go into the statement.
    const QString clause = QStringLiteral(" FROM entry JOIN entry_photo ON entry.id = entry_photo.entry_id"
                                          " WHERE entry.id IN (%1) AND entry_photo.type IN (%2);")
                               .arg(ids.join(QLatin1Char(',')), types.join(QLatin1Char(',')));
    // The count is used only as the progress maximum; if the count query fails, the maximum stays
    // 0.
    QSqlQuery query(*MXVDocument::getDatabase());
    int count = 0;
    if (query.exec(QStringLiteral("SELECT COUNT(*) as cnt") + clause) && query.next())
        count = query.value(0).toInt();

    // Up once the export has taken a few seconds; it steps aside while a file
    // question waits, which is therefore asked over the main window.
    ProgressBox progress(tr("Bilder werden exportiert..."), tr("Abbrechen"), count,
                         ImageExportProgressDelayMs, this,
                         Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);

    if (query.exec(QStringLiteral("SELECT entry.number, entry.user_id, entry_photo.id, entry_photo.entry_id, "
                                  "entry_photo.type, entry_photo.photo_image_id") +
                   clause)) {
        // These two flags remember a "for all" answer. Once replaceAll is set, existing files are
        // overwritten without a check, and once keepAll is set, they are skipped without asking.
        bool replaceAll = false;
        bool keepAll = false;
        int rows = 0;
        int exported = 0;
        while (query.next()) {
            ++rows;
            const QString name = buildImageExportFileName(
                m_document->filepath(), query.value(0).toString().trimmed(),
                query.value(1).toString().trimmed(), query.value(2).toInt(), query.value(4).toInt());
            const QString target = selection.exportFolder + QLatin1Char('/') + name + extension;
            if (!replaceAll && QFileInfo::exists(target)) {
                if (keepAll)
                    continue;
                MXVFileExistsDialog ask(
                    this, title,
                    tr("Es existiert bereits eine Datei\n%1\nim Zielordner.\nMöchten Sie die "
                       "Datei ersetzen?")
                        .arg(name + extension));
                const int answer = ask.exec();
                // Rejected means keep the existing file. If the user ticked "for all", every later
                // clash is skipped silently.
                if (answer == QDialog::Rejected) {
                    keepAll = ask.isForAll();
                    continue;
                }
                if (answer == QDialog::Accepted)
                    replaceAll = ask.isForAll();
            }
            QString refusal;
            // A non-zero result means the file was not written. The refusal text from the document
            // is shown when it has one; otherwise a generic message naming the target is used.
            if (m_document->saveImageToFile(query.value(5).toInt(), target, &refusal) != 0)
                MXVMessageBox::critical(this, title,
                                        refusal.isEmpty() ? tr("Fehler beim Export der Datei\n%1").arg(target)
                                                          : refusal);
            else
                ++exported;
            // Only rows that reach this point advance the bar, so skipped files do not count.
            // processEvents lets the cancel button be pressed while the loop runs.
            progress.setValue(progress.value() + 1);
            QApplication::processEvents();
            if (progress.wasCanceled())
                break;
        }
        progress.setValue(progress.maximum());
        // rows counts every matching photo, including skipped ones, while exported counts only
        // files that were written. That lets the summary tell "nothing matched" apart from
        // "nothing written".
        if (rows == 0)
            MXVMessageBox::information(this, title, tr("Die Auswahl enthielt keine Bilder."));
        else if (exported == 0)
            MXVMessageBox::information(this, title, tr("Es wurden keine Bilder exportiert."));
        else
            MXVMessageBox::information(this, title, tr("%1 Bilder wurden exportiert.").arg(exported));
    }
    // This runs whether or not the statements succeeded, and it reports the last error held by the
    // query.
    showSqlError(query.lastError(), QStringLiteral("MXVMainWindow"), QStringLiteral("exportImages"), -1);
}

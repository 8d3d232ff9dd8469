// Closing a diary without saving, and deleting a report.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "document/LockInfoFile.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

std::function<void()>& workingCopyReleasedHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void MXVDocument::setWorkingCopyReleasedHook(std::function<void()> hook)
{
    workingCopyReleasedHook() = std::move(hook);
}

bool MXVDocument::close()
{
    if (!m_stateValid)
        return false;
    emit documentClosed(this);
    m_stateValid = false;
    // Closed unsaved: the files and their reports come again with the next import.
    m_filesToDeleteAfterSave.clear();

    // Files written for albums, then the temporary folder itself: only
    // that folder, and only when nothing else is left in it.
    deleteImageFiles();
    // Opened attachments live in the temporary folder too: they go first, so
    // that the folder is empty when it is removed.
    deleteFiles(m_tempFiles);
    m_tempFiles.clear();
    if (!m_tempFolder.isEmpty()) {
        QDir().rmdir(m_tempFolder);
        m_tempFolder.clear();
    }
    clearUploadImagePaths();

    deleteModels();

    // Unsaved edits live only in the working copy; the user chose to drop them.
    // A file that replaced it behind the program's back is someone else's.
    // It goes while the diary connection still holds it: another instance
    // never finds it there unheld and takes a closed diary for a crash
    // leftover.
    // The lock-info file goes with it, and only the file this instance
    // left there: another instance that opens the diary the moment the
    // working copy has gone writes its own, which stays.
    const bool ownWorkingCopy = DurableFile::identityOf(m_filepathWorkingCopy) == m_workingCopyIdentity;
    const bool removed = !ownWorkingCopy || QFile::remove(m_filepathWorkingCopy);
    if (removed && !m_lockFilePath.isEmpty())
        LockInfoFile::removeIfSeen(m_lockFilePath, m_lockInfo);
    closeDiaryConnection();
    if (workingCopyReleasedHook())
        workingCopyReleasedHook()();
    if (!removed) {
        MXVMessageBox::warning(g_mainWindowWidget, tr("Dateifehler"),
                               tr("Löschen der Datei\n%1\n fehlgeschlagen.")
                                   .arg(QDir::toNativeSeparators(m_filepathWorkingCopy)));
        return false;
    }
    m_lockFilePath.clear();
    m_lockInfo = LockInfoFile::Seen();

    // After a save whose documents commit failed, the saved diary may name
    // documents that are still pending: those are kept, never reverted.
    if (!m_filepath.isEmpty() && m_documentsCommitPending)
        keepDocumentsDatabase(m_filepath);
    else if (!m_filepath.isEmpty())
        revertDocumentsDatabase(m_filepath);
    m_documentsCommitPending = false;
    m_documentChangesPending = false;
    if (m_documentsChanged)
        checkDocumentsDatabaseSize(false);
    return true;
}

bool MXVDocument::deleteEntry(int row)
{
    if (!m_modelEntryAll || row < 0 || row >= m_modelEntryAll->rowCount())
        return false;
    const int entryId = m_modelEntryAll->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    const QVariant audioId =
        m_modelEntryAll->dataByRow(row, QStringLiteral("progress_audio_id"), Qt::EditRole);
    loadEntryModels(entryId);

    // One transaction: a report is deleted whole or not at all.
    TransactionGuard guard(this);

    // Sections without pictures.
    for (EntrySection section : SectionsWithoutPictures) {
        MXVSqlTableModel* model = modelEntrySection(section, entryId);
        if (!model)
            continue;
        model->fetchAll();
        if (model->rowCount() > 0)
            model->removeRows(0, model->rowCount());
        if (!model->submitAllAndFetch()) {
            guard.rollback();
            return false;
        }
    }

    // Photos: a picture goes when no other photo row uses it; a picture
    // whose use count cannot be read is kept.
    for (EntrySection section : PhotoSections) {
        MXVSqlTableModel* model = modelEntrySection(section, entryId);
        if (!model)
            continue;
        model->fetchAll();
        for (int photoRow = model->rowCount() - 1; photoRow >= 0; --photoRow) {
            const int imageId =
                model->dataByRow(photoRow, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
            const int uses = getImageUseCount(imageId);
            model->removeRow(photoRow);
            if (!model->submitAllAndFetch()) {
                guard.rollback();
                return false;
            }
            if (uses >= 0 && uses < 2 && !deleteImage(imageId)) {
                guard.rollback();
                return false;
            }
        }
    }

    // The dictation (a report without one deletes nothing).
    if (!deleteAudio(audioId.toInt())) {
        guard.rollback();
        return false;
    }

    // The report row.
    m_modelEntryAll->removeRow(row);
    if (!m_modelEntryAll->submitAllAndFetch() || !guard.commit()) {
        guard.rollback();
        return false;
    }

    // Attached documents follow only a deletion that reached the file.
    markEntryDocumentsDeleted(entryId);
    return true;
}

/*
 * Cleans up the open diary's database and tells the user how much smaller the file became.
 * on_actionCompactDB_triggered rejects the sample project, asks for confirmation and saves pending
 * changes before handing over to compactDatabase. compactDatabase shows a notice and wait cursor,
 * measures the working copy, deletes images no logo or photo row references, runs VACUUM,
 * optionally saves, and reports old against new size. databaseSizeText and compactionResultText
 * turn the two byte counts into that closing message. The dictation action opens the audio entry
 * selector on the editor's current row.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntrySelectorWidget4Audio.h"
#include "entry/MXVEntryWidget.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// "Datenbank bereinigen": images nobody uses leave the diary, the file is
// compacted, and the user learns how much smaller it became.

namespace {
const char* const CompactIcon = ":/MXVMainWindow/Resources/1 Datei/08-datei-datenbank.ico";
// A megabyte here is 1024000 bytes, so 1048576 bytes shows as 1 MB and 1023999 bytes as 999 KB.
constexpr qint64 BytesPerMB = 1024000;
constexpr qint64 BytesPerKB = 1024;

// Holds the parts every clean-up box shares (title, window icon, text); callers add buttons or
// show it as it is.
MXVMessageBox::Request compactBox(MXVMessageBox::Icon icon, const QString& text)
{
    MXVMessageBox::Request request;
    request.icon = icon;
    request.title = MXVMainWindow::tr("Datenbank bereinigen");
    request.text = text;
    request.windowIcon = QLatin1String(CompactIcon);
    return request;
}

// A box of the clean-up that goes on with its first button and stops with "Abbrechen".
bool confirmCompact(QWidget* parent, MXVMessageBox::Icon icon, const QString& text, const QString& goOn)
{
    MXVMessageBox::Request request = compactBox(icon, text);
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Ok, goOn);
    request.buttonTexts.insert(QMessageBox::Cancel, MXVMainWindow::tr("Abbrechen"));
    return MXVMessageBox::show(parent, request) == QMessageBox::Ok;
}
} // namespace

// Below one BytesPerMB the size is given in whole KB, otherwise in whole MB, both truncated:
// 500000 bytes gives "488 KB", 5000000 gives "4 MB". inKB may be null and otherwise receives the
// unit chosen.
QString MXVMainWindow::databaseSizeText(qint64 bytes, bool* inKB)
{
    const bool kb = bytes / BytesPerMB == 0;
    if (inKB)
        *inKB = kb;
    return kb ? QStringLiteral("%1 KB").arg(bytes / BytesPerKB)
              : QStringLiteral("%1 MB").arg(bytes / BytesPerMB);
}

QString MXVMainWindow::compactionResultText(qint64 oldBytes, qint64 newBytes)
{
    bool oldInKB = false;
    bool newInKB = false;
    const QString oldText = databaseSizeText(oldBytes, &oldInKB);
    const QString newText = databaseSizeText(newBytes, &newInKB);
    const qint64 oldNumber = oldInKB ? oldBytes / BytesPerKB : oldBytes / BytesPerMB;
    const qint64 newNumber = newInKB ? newBytes / BytesPerKB : newBytes / BytesPerMB;
    // A reduction is claimed when the unit falls from MB to KB, or the unit stays and the shown
    // number falls; 4800000 to 4200000 bytes is 4 MB both times and gets the plain success text,
    // as does any growth.
    const bool reduced = (!oldInKB && newInKB) || (oldInKB == newInKB && newNumber < oldNumber);
    if (reduced)
        return tr("Die Datenbank wurde erfolgreich bereinigt.\nDie Dateigröße wurde von %1 auf %2 reduziert.")
            .arg(oldText, newText);
    return tr("Die Datenbank wurde erfolgreich bereinigt.\n");
}

// Returns 0 on success or when meta already holds imageDeletion = done, and 1 when there is no
// meta model or a SELECT fails; the caller treats any nonzero result as an SQL failure.
int MXVMainWindow::removeUnreferencedImages()
{
    MXVSqlTableModel* meta = m_document->modelMeta();
    if (!meta)
        return 1;
    // Every meta row is loaded before the scan, so rowCount covers the whole table and the marker
    // row cannot be missed.
    meta->fetchAll();
    for (int row = 0; row < meta->rowCount(); ++row) {
        const QSqlRecord record = meta->record(row);
        if (record.value(QStringLiteral("key")).toString() == QLatin1String("imageDeletion") &&
            record.value(QStringLiteral("value")).toString() == QLatin1String("done"))
            return 0;
    }

    const auto sqlError = [this](const QSqlQuery& query) {
        MXVMessageBox::warning(this, tr("SQL Error"), query.lastError().text());
    };
    // Logo ids of 0 or below mean no logo and are skipped; photo ids go into the set unchecked.
    QSet<int> used;
    QSqlQuery logos(*MXVDocument::getDatabase());
    if (!logos.exec(QStringLiteral("SELECT logo_image_id, logo2_image_id FROM mxv"))) {
        sqlError(logos);
        return 1;
    }
    while (logos.next()) {
        for (int column = 0; column < 2; ++column) {
            const int id = logos.value(column).toInt();
            if (id > 0)
                used.insert(id);
        }
    }
    QSqlQuery photos(*MXVDocument::getDatabase());
    if (!photos.exec(QStringLiteral("SELECT photo_image_id FROM entry_photo"))) {
        sqlError(photos);
        return 1;
    }
    while (photos.next())
        used.insert(photos.value(0).toInt());

    // Deletion starts only after both queries succeeded, so a failed SELECT never removes an image
    // that is still in use.
    const QList<int> images = m_document->getImageIds();
    for (int id : images) {
        // The clean-up compacts right after: these deletions call for no later hint to compact.
        if (!used.contains(id) && m_document->deleteImage(id))
            m_document->decrementDeletedImageCount();
    }

    // The marker row makes later clean-ups skip the scan. A failed insert only warns and still
    // returns 0, so compaction goes on. The model is re-read only when it has no unsaved edits, so
    // the refresh cannot drop them.
    QSqlQuery done(*MXVDocument::getDatabase());
    if (!done.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ( 'imageDeletion', 'done' )")))
        sqlError(done);
    else if (!meta->isDirty())
        meta->select();
    return 0;
}

// Each check must pass in order: open diary, not the sample project, the user's consent, and with
// unsaved changes a second consent, a submitted report and a successful save; only then does
// compaction run.
void MXVMainWindow::on_actionCompactDB_triggered()
{
    if (!hasOpenDiary())
        return;
    if (m_document->isSampleProject()) {
        MXVMessageBox::warning(this, tr("Datenbank bereinigen"),
                               tr("Eine Bereinigung der Datenbank ist für das Musterprojekt nicht möglich."));
        return;
    }

    if (!confirmCompact(
            this, MXVMessageBox::Information,
            tr(" Verringern der Datenbankgröße durch Bereinigung der Datenbank\n\n"
               "Bestimmte Datenbankvorgänge, wie z.B. das Löschen von Daten, führen zur "
               "Fragmentierung der Datenbank-Datei.\nDurch das Bereinigen der Datenbank werden "
               "die Tabellendaten zusammenhängend angeordnet und die Datenbankdatei-Struktur wird "
               "neu organisiert.\nDieser Vorgang kann, insbesondere nach dem Löschen von Fotos, zu "
               "einer z.T. erheblichen Reduzierung der Dateigröße führen.\n"),
            tr("Datenbank bereinigen")))
        return;

    if (g_changedByUser) {
        if (!confirmCompact(
                this, MXVMessageBox::Question,
                tr("Das Dokument wurde geändert.\nVor dem Bereinigen der Datenbank werden die Änderungen "
                   "gespeichert.\n"),
                tr("Speichern und Bereinigen der Datenbank")))
            return;
        if (!ui->widgetEntry->actionAskForSubmit())
            return;
        // Any result other than SaveDone ends here without compacting and leaves g_changedByUser
        // set; only SaveFailed also shows an error box.
        const int saved = m_document->save();
        if (saved == MXVDocument::SaveFailed)
            MXVMessageBox::show(this,
                                compactBox(MXVMessageBox::Critical,
                                           tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!\n"
                                              "Die Datenbank konnte nicht bereinigt werden.\n")));
        if (saved != MXVDocument::SaveDone) {
            processGuiEvents();
            return;
        }
        // The changes are on disk now, so the flag is cleared before compacting.
        g_changedByUser = false;
    }
    // The compacted file is saved once more inside compactDatabase.
    compactDatabase(true);
}

// withSave decides whether the compacted document is saved afterwards, with the master-data file
// possibly rewritten; without it the result box still shows, but nothing is saved here.
void MXVMainWindow::compactDatabase(bool withSave)
{
    if (!hasOpenDiary())
        return;
    startWaitCursor();
    std::unique_ptr<QMessageBox> notice = MXVMessageBox::notice(
        this, tr("Datenbank bereinigen"),
        tr("Die Datenbank wird jetzt bereinigt.\nDieser Vorgang kann für größere Datenbanken mehrere Minuten "
           "dauern.\n\nUnterbrechen Sie diesen Vorgang nicht und schalten Sie den Computer nicht aus.\n"),
        QLatin1String(CompactIcon));
    // Lets the notice and the wait cursor paint before the blocking work starts.
    processGuiEvents();
    sleepMs(5000);

    // Every way out takes the notice and the wait cursor away before a box shows.
    const auto endNotice = [&notice] {
        if (notice)
            notice->hide();
        processGuiEvents();
        stopWaitCursor();
    };
    const auto sqlFailure = [this] {
        MXVMessageBox::show(this, compactBox(MXVMessageBox::Critical,
                                             tr("Aufgrund eines SQL-Fehlers konnte die Datenbank nicht "
                                                "bereinigt werden.")));
    };

    const QString workingCopy = m_document->filepathWorkingCopy();
    // Both sizes are read from the working-copy path, this one before any image is deleted and the
    // other after VACUUM and saving.
    const qint64 oldSize = QFileInfo(workingCopy).size();

    // A failed image clean-up stops before VACUUM, so the file stays as it was and no size report
    // shows.
    if (removeUnreferencedImages() != 0) {
        endNotice();
        sqlFailure();
        return;
    }

    QSqlQuery vacuum(*MXVDocument::getDatabase());
    if (!vacuum.exec(QStringLiteral("VACUUM"))) {
        endNotice();
        // The raw SQL text goes in a box with no parent, followed by the general failure box.
        MXVMessageBox::warning(nullptr, tr("SQL Error"), vacuum.lastError().text());
        sqlFailure();
        return;
    }
    m_document->compressDocumentsDatabase(false, false);

    if (withSave) {
        const int saved = m_document->save();
        // A failed or refused save ends without a size report; only SaveFailed explains itself.
        if (saved != MXVDocument::SaveDone) {
            endNotice();
            if (saved == MXVDocument::SaveFailed)
                MXVMessageBox::show(this,
                                    compactBox(MXVMessageBox::Critical,
                                               tr("Beim Speichern der bereinigten Datenbank ist ein Fehler "
                                                  "aufgetreten!")));
            return;
        }
        // The master-data file of an automatically synchronised diary is written again.
        if (isAutoSyncFile(m_document->filepath()) &&
            (m_document->isMasterDataChanged() || m_document->isCompanyOrderChanged() ||
             m_document->isLockedReportsChanged()))
            writeCloudMasterDataFile();
    }

    endNotice();
    // The size is read after endNotice, so the notice is gone before the result box appears.
    const qint64 newSize = QFileInfo(m_document->filepathWorkingCopy()).size();
    MXVMessageBox::show(this, compactBox(MXVMessageBox::Information, compactionResultText(oldSize, newSize)));
    remindOfManualMasterDataExport();
}

void MXVMainWindow::on_actionDictationManager_triggered()
{
    // Without an open diary there are no dictations to manage.
    if (!hasOpenDiary() || !m_document->modelEntryAll())
        return;
    // Opens modally on the row the editor shows.
    MXVEntrySelectorWidget4Audio manager(m_document, ui->widgetEntry->currentRow(), this);
    manager.exec();
}

// The exchange by hand: the diary file to a memory card or for a USB cable,
// and the import of one report exchange file the user picked.
#include "sync/MXVReportSynchronisation.h"

#include "common/CBtSettings.h"
#include "common/ChosenFile.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "platform/DurableFile.h"
#include "platform/FileManagerReveal.h"
#include "platform/PlainFiles.h"
#include "sync/ExchangeConnection.h"
#include "sync/ExchangeFileRules.h"
#include "sync/SameFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

// The same key is written by writeMasterDataToSdCard, so both exports to a memory card offer the
// last folder used.
const char* const SdCardFolderKey = "manualSynch/sdCardExportDir";
const char* const SdCardIcon = ":/MXVMainWindow/Resources/3 Synch/12-synchronisieren-sd.ico";
const char* const UsbIcon = ":/MXVMainWindow/Resources/3 Synch/13-synchronisieren-usb.ico";
const char* const ManualIcon = ":/MXVMainWindow/Resources/3 Synch/02-synchronisieren-manuell.ico";

// The rows of a table of the file; 0 when it cannot be counted.
qint64 rowCount(QSqlDatabase db, const char* table)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) as cnt FROM %1;").arg(QLatin1String(table))) ||
        !query.next())
        return 0;
    return query.value(0).toLongLong();
}

} // namespace

// The folder is taken in this order, each only if it is an existing folder: the saved setting,
// then Documents, then the home folder.
QString MXVReportSynchronisation::sdCardExportFolder()
{
    QString folder = CBtSettings().value(QLatin1String(SdCardFolderKey)).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    return folder;
}

bool MXVReportSynchronisation::copyDatabaseToSdCard()
{
    const QString diary = m_document->filepath();
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::SaveFileName;
    request.caption = tr("Export-Ordner wählen");
    request.directory =
        QDir::toNativeSeparators(sdCardExportFolder() + QLatin1Char('/') + QFileInfo(diary).fileName());
    request.filter = tr("Rivuvoroziz (*.bb2)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(g_mainWindowWidget, request);
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return false;
    const QString target = answer.paths.first();
    // The folder is remembered before the checks, even if the copy is then refused.
    CBtSettings().setValue(QLatin1String(SdCardFolderKey), QFileInfo(target).absolutePath());

    // The dialog proposes the diary's own name: its own folder must not make
    // the copy replace the diary.
    if (isSameFile(diary, target)) {
        MXVMessageBox::warning(g_mainWindowWidget, tr("Datenbank-Export"),
                               tr("Das Rivuvoroziz kann nicht auf sich selbst kopiert werden.\nBitte wählen "
                                  "Sie einen anderen Export-Ordner."));
        return false;
    }
    // Nor over a file the open diary keeps beside it, nor into a folder.
    const QString refusal = ChosenFile::refusal(target);
    if (!refusal.isEmpty()) {
        MXVMessageBox::warning(g_mainWindowWidget, tr("Datenbank-Export"), refusal);
        return false;
    }
    // Inside this block the wait cursor lasts only for the copy; it ends before any message box is
    // shown.
    DurableFile::Result copied;
    {
        WaitCursorGuard wait;
        DurableFile::PendingCopy copy;
        // The copy is prepared first. Old logs beside the target are removed only after it
        // succeeds, and commit then puts it in place; a failed log removal stops before the
        // commit, so the target stays untouched.
        copied = copy.prepare(diary, target);
        // A log or journal of the file replaced would be rolled into the copy
        // when it is opened.
        QString staleLog;
        if (copied.ok && !removeLogsBeside(target, &staleLog)) {
            copied.ok = false;
            copied.errorText =
                tr("Löschen der Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(staleLog));
        }
        if (copied.ok)
            copied = copy.commit();
    }
    if (!copied.ok) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbank-Export"),
                                tr("Das Rivuvoroziz konnte nicht in den Export-Ordner kopiert werden.\n%1")
                                    .arg(copied.errorText));
        return false;
    }
    MXVMessageBox::Request done;
    done.icon = MXVMessageBox::Information;
    done.title = tr("Datenbank-Export");
    done.windowIcon = QString::fromLatin1(SdCardIcon);
    done.text = tr("Das Rivuvoroziz wurde erfolgreich in den Export-Ordner kopiert.");
    MXVMessageBox::show(g_mainWindowWidget, done);
    return true;
}

// Writes nothing and always returns true: it only tells the user to copy the diary itself and
// opens its folder.
bool MXVReportSynchronisation::exportDatabaseForUsb()
{
    const QString diary = m_document->filepath();
    MXVMessageBox::Request hint;
    hint.icon = MXVMessageBox::Information;
    hint.title = tr("Datenbank-Export");
    hint.windowIcon = QString::fromLatin1(UsbIcon);
    hint.text =
        tr("Bitte verbinden Sie jetzt Ihr Gerät per USB-Kabel und kopieren Sie die Datei %1 auf das Gerät.")
            .arg(QFileInfo(diary).fileName());
    MXVMessageBox::show(g_mainWindowWidget, hint);
    FileManagerReveal::show(QDir::toNativeSeparators(diary));
    return true;
}

void MXVReportSynchronisation::showNotWholeFile(const QString& path)
{
    MXVMessageBox::information(
        g_mainWindowWidget, tr("Import einer Austauschdatei"),
        tr("Die Austauschdatei\n%1\nist noch nicht vollständig: sie wird noch geschrieben oder "
           "wurde nicht ganz übertragen.\nSie wurde nicht importiert. Bitte importieren Sie sie "
           "später noch einmal.")
            .arg(path));
}

MXVReportSynchronisation::ExchangeFileProbe MXVReportSynchronisation::probeExchangeFile(const QString& path)
{
    ExchangeFileProbe probe;
    // A path that does not exist still counts as regular, so the connection attempt below reports
    // the error for it.
    probe.regularFile = isRegularFile(path) || !QFileInfo::exists(path);
    if (!probe.regularFile)
        return probe;
    // A file still being copied or written reads as damaged; its reads tell it.
    ExchangeFileReads reads;
    ExchangeConnection connection(path, ExchangeConnection::DefaultStepLimit, &reads);
    // A cut read is checked before the open state, so a half-transferred file is reported as
    // incomplete, not as damaged.
    probe.notWhole = reads.cut;
    if (probe.notWhole)
        return probe;
    if (!connection.isOpen()) {
        probe.errorText = connection.errorText();
        return probe;
    }
    probe.opened = true;
    QSqlDatabase db = connection.db();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The name stays empty when meta has no 'database' row or the query fails, and the probe is
    // then not valid.
    if (query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'database'")) && query.next())
        probe.database = query.value(QStringLiteral("value")).toString();
    query.finish();
    // The name becomes part of a path: only a bare diary file name will do.
    probe.valid = !probe.database.isEmpty() && ExchangeFile::isBareDiaryFileName(probe.database);
    probe.hasCompanies = rowCount(db, "company") > 0;
    probe.hasProject = rowCount(db, "mxv") > 0;
    // Read again, because the queries above may have hit the cut part of the file.
    probe.notWhole = reads.cut;
    return probe;
}

int MXVReportSynchronisation::importExchangeFile(const QString& path, bool* masterDataImported,
                                                 const std::function<bool(bool masterData)>& saveNow)
{
    const QString icon = QString::fromLatin1(ManualIcon);
    m_progressBox = MXVMessageBox::notice(g_mainWindowWidget, tr("Import einer Austauschdatei"),
                                          tr("Import der Austauschdatei läuft."), icon);
    WaitCursorGuard waitCursor;

    int totalReports = 0;
    {
        // A separate short-lived connection counts the entries, only for the progress total; it is
        // closed before processing starts.
        ExchangeConnection connection(path, m_statementStepLimit);
        if (connection.isOpen() && hasPlainSchema(connection.db()))
            totalReports = int(qBound<qint64>(0, rowCount(connection.db(), "entry"), 1000000000));
    }
    int reportsDone = 0;
    bool masterData = false;
    // Result codes used below: 0 for success, 1 for import errors, 2 for another failure, plus
    // NotWhole and Gone.
    const int processed = processExchangeFile(path, totalReports, 0, &reportsDone, &masterData);
    if (masterData)
        *masterDataImported = true;
    if (processed == 1) {
        waitCursor.stop();
        showWarning(tr("Synchronisationsfehler"),
                    tr("Aufgrund von Fehlern beim Import der Austauschdatei \n%1.\nwurde die Synchronisation "
                       "abgebrochen.\nBitte wenden Sie sich an den Support.")
                        .arg(path));
    }
    m_progressBox.reset();
    waitCursor.stop();
    // An incomplete file returns -1 only if master data has already come in, otherwise 0.
    if (processed == NotWhole) {
        showNotWholeFile(path);
        clearResults();
        return masterData ? -1 : 0;
    }
    if (processed == Gone) {
        MXVMessageBox::information(
            g_mainWindowWidget, tr("Import einer Austauschdatei"),
            tr("Die Austauschdatei\n%1\nist nicht mehr vorhanden: sie wurde inzwischen verschoben oder "
               "gelöscht, etwa nach ihrem Import auf einem anderen Computer.\nSie wurde nicht importiert.")
                .arg(path));
        clearResults();
        return -1;
    }

    // A report that ended in a database error exists only in the file: it stays.
    bool complete = processed == 0;
    for (const MXVReportSynchronisationResult* result : qAsConst(m_results))
        complete = complete && result->status() != DatabaseError;
    QString text = resultText({}, {}, m_results);
    if (!text.isEmpty()) {
        if (!complete)
            text += tr("Die Austauschdatei %1 wird nicht gelöscht, da nicht alle Berichte importiert werden "
                       "konnten.\n")
                        .arg(QFileInfo(path).fileName());
        text += tr("\nNach dem Import von Berichten sollte das Rivuvoroziz gespeichert werden.\n");
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Information;
        request.title = tr("Ergebnis der Synchronisation");
        request.windowIcon = icon;
        request.text = text;
        request.buttons = QMessageBox::Save | QMessageBox::Cancel;
        request.defaultButton = QMessageBox::Save;
        request.buttonTexts.insert(QMessageBox::Save, tr("Jetzt speichern"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Später speichern"));
        // An attachment the mail program keeps in the temporary folder is its business.
        const bool offerDelete =
            complete && !QDir::toNativeSeparators(path).contains(QDir::toNativeSeparators(QDir::tempPath()));
        if (offerDelete) {
            request.checkBoxText =
                tr("Importierte Austauschdatei %1 löschen").arg(QFileInfo(path).fileName());
            request.checkBoxChecked = true;
        }
        const bool saveAtOnce = MXVMessageBox::show(g_mainWindowWidget, request) == QMessageBox::Save;
        const bool deleteFile = offerDelete && request.checkBoxChecked;
        // The file goes only once the diary holding its reports is saved.
        bool saved = false;
        if (saveAtOnce) {
            // An empty saveNow counts as not saved. The masterDataImported flag is cleared only
            // once the save succeeds; choosing to save later marks the diary as changed by the
            // user instead.
            saved = saveNow && saveNow(*masterDataImported);
            if (saved)
                *masterDataImported = false;
        } else {
            g_changedByUser = true;
        }
        // Only the file as it was read goes: what came into it since is imported the next time.
        if (deleteFile && saved) {
            // The file state is read here, after the import, and passed in, so a file that changed
            // since then is not deleted.
            if (removeIfUnchanged(path, readState(path)) == RemoveResult::Failed)
                showWarning(tr("Dateifehler"),
                            tr("Die Austauschdatei\n%1\nkonnte nicht gelöscht werden.\nBitte "
                               "löschen Sie diese Datei manuell.")
                                .arg(path));
        } else if (deleteFile) {
            // Without a save now, deletion is handed to the document for its next save, together
            // with the file's present state.
            m_document->deleteAfterNextSave(path, readState(path));
        }
    }
    clearResults();
    emit m_document->showUserIds(m_document);

    // The caller gets -1 when master data came in or processing returned 1 or 2, 1 for a clean
    // import, and 0 otherwise.
    if (masterData || processed == 1 || processed == 2)
        return -1;
    return processed == 0 ? 1 : 0;
}

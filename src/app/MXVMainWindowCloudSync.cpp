// Automatic synchronisation of diaries through the cloud folder: one diary
// against its cloud copy, all listed diaries at start and close, switching
// the open diary's synchronisation on and off, and the editor's button.
#include "app/MXVMainWindow.h"

#include "common/CBtSettings.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"
#include "sync/CloudCopy.h"
#include "sync/CloudFolders.h"
#include "sync/CloudSyncRule.h"
#include "sync/MXVReportSynchronisation.h"

#include "ui_MXVMainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

namespace {

// Window icon for every automatic-synchronisation message box and progress notice in this file.
const char* const AutoSyncIcon = ":/MXVMainWindow/Resources/3 Synch/01-synchronisieren-auto.ico";
// The filter is passed through tr() when a new diary must be saved under a name before
// synchronisation can be switched on.
const char* const DiaryFilter = "Rivuvoroziz (*.bb2)";

// The state of a waiting exchange file with its logs as the user is asked
// to delete it: the file whole, a log or journal SQLite takes in whole, one
// it leaves aside by its size and header only (such a journal is no part of
// the file and stays where it is).
DatabaseFileState removableState(const QString& path)
{
    // The log reading is taken now and stored with the path. stopCloudSync records these states
    // before it asks its questions and later hands each one to removeIfUnchanged, so only a file
    // still matching what the user was asked about is removed.
    return DatabaseFileState::of(path, MXVReportSynchronisation::logReading(path));
}

QString native(const QString& path)
{
    // Qt's file classes accept paths with either separator form. So the results of cloudCopyOf and
    // masterDataFileOf serve both for file calls and for text shown to the user.
    return QDir::toNativeSeparators(path);
}

QString cloudCopyOf(const QString& localPath, const QString& cloudFolder)
{
    // Only the file name of the local path is kept. For example, "C:/work/site.bb2" with the cloud
    // folder "D:/Cloud" gives "D:\Cloud\site.bb2" on Windows. Two local diaries with the same name
    // therefore share one cloud copy, which startCloudSync guards against with
    // findAutoSyncFileByName.
    return native(cloudFolder + QLatin1Char('/') + QFileInfo(localPath).fileName());
}

QString masterDataFileOf(const QString& localPath, const QString& cloudFolder)
{
    // The master data file lies directly in the cloud folder, like the cloud copy. Its name is
    // derived from the local path by MXVReportSynchronisation.
    return native(cloudFolder + QLatin1Char('/') + MXVReportSynchronisation::masterDataFileName(localPath));
}

// Results of syncWithCloud that end the synchronisation of a diary.
bool endsSynchronisation(int result)
{
    // These are syncWithCloud's codes for a missing cloud copy (-2), a missing local file with a
    // cloud copy present (-3), both files missing (-4) and no stored date of the last
    // synchronisation (-6). The copy and backup failures -1, -5 and -7 leave the diary listed, so
    // the next run tries again.
    return result == -6 || result == -4 || result == -3 || result == -2;
}

// A plain copy that never replaces an existing file; the error text on failure.
bool copyFile(const QString& source, const QString& target, QString* error)
{
    QFile file(source);
    // QFile::copy fails when the target already exists. A backup name that is already taken
    // therefore makes this return false instead of overwriting the earlier backup.
    if (file.copy(target))
        return true;
    // The error text is written only when a pointer is given. Every call in this file passes
    // nullptr and shows its own message instead.
    if (error)
        *error = QStringLiteral("Fehler %1\n%2").arg(int(file.error())).arg(file.errorString());
    return false;
}

} // namespace

// --- one diary ------------------------------------------------------------------

int MXVMainWindow::checkSyncFilesExist(const QString& localPath, const QString& cloudFolder)
{
    // An empty path returns 0, the same code as both files present. checkSyncConflict tests for an
    // empty path itself before calling.
    if (localPath.isEmpty())
        return 0;
    const bool local = QFileInfo::exists(localPath);
    const QString cloudCopy = cloudCopyOf(localPath, cloudFolder);
    const bool cloud = QFileInfo::exists(cloudCopy);
    // Codes: 0 both files exist, 1 only the local file, 2 only the cloud copy, 3 neither. Each
    // non-zero case tells the user that synchronisation is switched off for the file. Removing the
    // file from the list is left to the caller: syncAllAutoSyncFiles does it through
    // endsSynchronisation.
    if (local && cloud)
        return 0;
    const QString title = tr("Automatische Synchronisation");
    if (local) {
        MXVMessageBox::critical(
            this, title,
            tr("Für die Datei\n%1\nist die automatische Synchronisation eingeschaltet.\nDa "
               "die Cloud-Datei nicht existiert, wird die automatische Synchronisation für "
               "diese Datei ausgeschaltet.")
                .arg(native(localPath)));
        // Only the local-only case switches the menu's start and stop actions; the other two cases
        // leave the menu as it is.
        ui->actionStartCloudSync->setEnabled(true);
        ui->actionStopCloudSync->setEnabled(false);
        return 1;
    }
    if (cloud) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Warning;
        request.title = title;
        request.text =
            tr("Für die Datei\n%1\nist die automatische Synchronisation eingeschaltet.\nDa die Datei "
               "nicht existiert, wird die automatische Synchronisation für diese Datei "
               "ausgeschaltet.\n\nSoll die zugehörige Cloud-Datei gelöscht werden?")
                .arg(native(localPath));
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.buttonTexts.insert(QMessageBox::Yes, tr("Cloud-Datei löschen"));
        request.buttonTexts.insert(QMessageBox::No, tr("Cloud-Datei behalten"));
        // The cloud copy is removed only on Yes. If the removal fails, the user is told to delete
        // it by hand. In every case, keeping or deleting, 2 is returned.
        if (MXVMessageBox::show(this, request) == QMessageBox::Yes && !QFile::remove(cloudCopy))
            MXVMessageBox::critical(this, tr("Cloud Fehler"),
                                    tr("Die Datei\n%1\nkonnte nicht gelöscht werden.\nSie müssen die Datei "
                                       "manuell löschen.")
                                        .arg(cloudCopy));
        return 2;
    }
    // With neither file present there is nothing to offer, so the user is only informed and 3 is
    // returned.
    MXVMessageBox::critical(
        this, title,
        tr("Für die Datei\n%1\nist die automatische Synchronisation eingeschaltet.\nDa die "
           "Datei nicht existiert, wird die automatische Synchronisation für diese Datei "
           "ausgeschaltet.")
            .arg(native(localPath)));
    return 3;
}

int MXVMainWindow::checkSyncConflict(const QString& localPath, const QString& cloudFolder)
{
    // An empty path gives -1, which syncWithCloud turns into 0, nothing done.
    if (localPath.isEmpty())
        return -1;
    // The existence codes are moved into this function's own range: 1 (cloud copy missing) passes
    // through, 2 becomes -3 and 3 becomes -4. Only 0, both files present, goes on to the date
    // check.
    switch (checkSyncFilesExist(localPath, cloudFolder)) {
    case 1:
        return 1;
    case 2:
        return -3;
    case 3:
        return -4;
    default:
        break;
    }
    const QString cloudCopy = cloudCopyOf(localPath, cloudFolder);
    // CloudSyncRule::decide gets the stored date of the last synchronisation and both files'
    // modification times cut to whole seconds. It returns an action, and for a conflict also a
    // reason.
    const CloudSyncRule::Decision decision =
        CloudSyncRule::decide(GetDate(localPath), CloudCopy::lastModifiedInSeconds(localPath),
                              CloudCopy::lastModifiedInSeconds(cloudCopy));
    const QString title = tr("Fehler Cloud Synchronisation");
    // Without a stored date, no direction can be judged. The -7 becomes -6 in syncWithCloud, which
    // ends the diary's synchronisation.
    if (decision.action == CloudSyncRule::NoLastSync) {
        MXVMessageBox::critical(
            this, title,
            tr("Die Datei\n%1\nkonnte nicht synchronisiert werden, da kein Datum der letzten "
               "Synchronisation existiert.\nDie Cloud-Synchronisation wird für diese Datei "
               "ausgeschaltet.")
                .arg(native(localPath)));
        return -7;
    }
    // Any action other than Conflict returns 0. The direction of the copy is then chosen by
    // syncWithCloud's plain comparison of the two times.
    if (decision.action != CloudSyncRule::Conflict)
        return 0;

    QString reason;
    // The default branch covers the case where both sides changed, as well as any other reason
    // decide may give.
    switch (decision.reason) {
    case CloudSyncRule::LocalOlderThanLastSync:
        reason =
            tr("Das Datum der Datei\n%1\nist älter als bei der letzten Synchronisation.\n(Mögliche Ursache: "
               "eine Backup-Datei wurde wiederhergestellt.)\n")
                .arg(native(localPath));
        break;
    case CloudSyncRule::CloudOlderThanLastSync:
        reason =
            tr("Das Datum der Cloud-Datei\n%1\nist älter als bei der letzten Synchronisation.\n(Es wurde "
               "eine alte Dateiversion hochgeladen.)\n")
                .arg(cloudCopy);
        break;
    default:
        reason = tr("Sowohl die lokale Datei\n%1\nals auch die Cloud-Datei\n%2\nwurden seit der letzten "
                    "Synchronisation geändert.\n")
                     .arg(native(localPath), cloudCopy);
        break;
    }
    const QFileInfo local(localPath);
    // The backup name for the cloud copy is built in the local file's folder from the local file
    // name, so the backup stays on this computer.
    const QString backup = getCloudBackupFileName(local.absolutePath(), local.fileName());
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Critical;
    request.title = title;
    request.text =
        tr("Es ist ein Datei-Konflikt entstanden:\n\n") + reason +
        tr("\nDie Cloud-Datei wird durch die lokale Datei ersetzt.\nEin Backup der Cloud-Datei finden "
           "Sie unter\n%1")
            .arg(native(backup));
    request.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
    // The box states the outcome in advance and offers only OK; the user cannot refuse the
    // replacement.
    MXVMessageBox::show(this, request);
    // The cloud copy is replaced only after its backup exists. If the backup copy fails, including
    // when the backup name is already taken, -5 is returned and the cloud copy stays untouched.
    if (!copyFile(cloudCopy, backup, nullptr)) {
        MXVMessageBox::critical(this, title,
                                tr("Dateifehler!\nBackup der Cloud-Datei ist fehlgeschlagen.\nDie Cloud "
                                   "Synchronisation wurde abgebrochen."));
        return -5;
    }
    // Here the local file wins the conflict. Success gives 2, which syncWithCloud reports as 1
    // (uploaded); an upload failure gives -6, which it reports as -5.
    return copyDocumentToCloud(localPath, cloudCopy, false) == 0 ? 2 : -6;
}

// Result codes: 0 nothing to do, 1 local file copied into the cloud (also after a resolved
// conflict), 2 cloud copy taken locally, -1 and -7 failed upload and download, -5 failed conflict
// backup or upload. -2, -3, -4 and -6 end the synchronisation.
int MXVMainWindow::syncWithCloud(const QString& localPath, const QString& cloudFolder)
{
    if (localPath.isEmpty())
        return 0;
    switch (checkSyncConflict(localPath, cloudFolder)) {
    case 1:
        return -2;
    case -3:
        return -3;
    case -4:
        return -4;
    case -7:
        return -6;
    case -5:
    case -6:
        return -5;
    case 2:
        return 1;
    // -1 comes only from an empty path, which is treated like a diary already in step.
    case -1:
        return 0;
    default:
        break;
    }
    const QString cloudCopy = cloudCopyOf(localPath, cloudFolder);
    const QDateTime local = CloudCopy::lastModifiedInSeconds(localPath);
    const QDateTime cloud = CloudCopy::lastModifiedInSeconds(cloudCopy);
    // Both times are cut to whole seconds. Files equal to the second therefore count as in step,
    // and nothing is copied.
    if (local == cloud)
        return 0;
    // The newer side wins. For example, local 10:00:05 and cloud 10:00:00 uploads; the reverse
    // downloads. Real conflicts were already handled by checkSyncConflict, so here one side is
    // simply ahead.
    if (cloud < local)
        return copyDocumentToCloud(localPath, cloudCopy, false) == 0 ? 1 : -1;
    return copyDocumentFromCloud(cloudCopy, localPath, false) == 0 ? 2 : -7;
}

// --- all diaries ----------------------------------------------------------------

void MXVMainWindow::syncAllAutoSyncFiles()
{
    // With nothing listed, the function returns before the cloud folder is looked up, so no folder
    // prompt or message can appear.
    if (m_autoSyncFiles.isEmpty())
        return;
    const QStringList paths = getAutoSyncFilePaths();
    QString cloudFolder = getCloudSyncDir(false);
    // Without a cloud folder, no listed diary is synchronised and none is taken off the list.
    if (cloudFolder.isEmpty())
        return;

    // Before anything is copied, every listed diary whose copy is absent from the active cloud
    // folder is collected by file name.
    QStringList missing;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(cloudCopyOf(path, cloudFolder)))
            missing << QFileInfo(path).fileName();
    }
    if (!missing.isEmpty()) {
        // Missing copies may mean the cloud was changed on another device. The other cloud's
        // folder is searched for the missing names only when the active cloud is Dropbox or Google
        // Drive; for any other value, foundElsewhere stays 0.
        const int current = m_activeCloud;
        const int other = current == Dropbox ? GoogleDrive : Dropbox;
        int foundElsewhere = 0;
        if (current == Dropbox || current == GoogleDrive) {
            QString otherFolder;
            // getCloudFolder must report Found and give a non-empty folder; otherwise no name
            // counts as found elsewhere.
            if (getCloudFolder(other, otherFolder, true, false) == CloudFolders::Found &&
                !otherFolder.isEmpty()) {
                for (const QString& name : qAsConst(missing)) {
                    if (QFileInfo::exists(otherFolder + QLatin1Char('/') + name))
                        ++foundElsewhere;
                }
            }
        }
        MXVMessageBox::Request request;
        request.title = tr("Automatische Synchronisation");
        request.windowIcon = QLatin1String(AutoSyncIcon);
        request.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
        const QString currentName = CloudFolders::cloudName(current);
        // The active cloud is switched, stored in the settings and applied only when every listed
        // diary is missing here and every one of them exists in the other cloud. For example, 3
        // listed, 3 missing and 3 found switches; 3, 3, 2 warns. After a switch, control goes on
        // to the synchronisation below.
        if (missing.size() == paths.size() && foundElsewhere == missing.size()) {
            CBtSettings().setValue(QStringLiteral("syncCloud/activeCloud"), other);
            setActiveCloud(other);
            request.icon = MXVMessageBox::Information;
            request.text = tr("Die Cloud für die automatische Synchronisation wurde von %1 auf %2 geändert.")
                               .arg(currentName, CloudFolders::cloudName(other));
            MXVMessageBox::show(this, request);
        } else {
            const QString ending = tr(
                "Wenn die Cloud, über die die automatische Synchronisation durchgeführt wird, auf einem "
                "anderen Gerät gewechselt wurde, müssen Sie auch auf diesem Gerät die Cloud wechseln.\n"
                "Installieren Sie die Software für die neue Cloud und wählen Sie die Cloud aus, indem Sie im "
                "Hauptfenster-Menü auf 'Synchronisation->Automatisch->Cloud auswählen' klicken.\n");
            QString text;
            // The text depends on the counts: exactly one diary listed, all missing, or only some
            // missing. The icon is Information when all are missing and Warning when only some
            // are. Either way, no diary is synchronised in this run, not even those whose copies
            // exist.
            if (paths.size() == 1)
                text = tr("Die automatische Synchronisation ist für 1 Rivuvoroziz eingeschaltet.\nDiese "
                          "Rivuvoroziz-Datei existiert jedoch nicht in Ihrem %1 Ordner.\n")
                           .arg(currentName);
            else if (missing.size() == paths.size())
                text = tr("Die automatische Synchronisation ist für %1 Bautagebücher eingeschaltet.\nDiese "
                          "Rivuvoroziz-Dateien existieren jedoch nicht in Ihrem %2 Ordner.\n")
                           .arg(paths.size())
                           .arg(currentName);
            else
                text =
                    tr("Die automatische Synchronisation ist für %1 Bautagebücher eingeschaltet.\n%2 dieser "
                       "Rivuvoroziz-Dateien existieren nicht in Ihrem %3 Ordner.\n")
                        .arg(paths.size())
                        .arg(missing.size())
                        .arg(currentName);
            request.icon =
                missing.size() == paths.size() ? MXVMessageBox::Information : MXVMessageBox::Warning;
            request.text = text + ending;
            MXVMessageBox::show(this, request);
            return;
        }
    }

    // The notice stays open while the loop runs and is closed by resetting the pointer. Leaving
    // the function destroys it too.
    std::unique_ptr<QMessageBox> notice =
        MXVMessageBox::notice(this, tr("Automatische Synchronisation"),
                              tr("Automatische Synchronisation läuft."), QLatin1String(AutoSyncIcon));
    // The folder is read again because setActiveCloud above may have changed the active cloud.
    cloudFolder = getCloudSyncDir(false);
    QStringList ended;
    // The loop walks m_autoSyncFiles by index. Diaries to take off the list are only collected
    // here and removed after the loop, so the list does not change while it is being walked.
    for (int i = 0; i < m_autoSyncFiles.size(); ++i) {
        const QString path = m_autoSyncFiles.at(i).filePath;
        if (endsSynchronisation(syncWithCloud(path, cloudFolder)))
            ended << path;
    }
    notice.reset();
    if (ended.isEmpty())
        return;
    QString text = tr("Für folgende Dokumente wurde die automatische Synchronisation ausgeschaltet:\n");
    for (const QString& path : qAsConst(ended)) {
        text += native(path) + QLatin1Char('\n');
        // Each ended diary is taken off the list, and its path goes into the one summary message
        // shown afterwards.
        removeAutoSyncFile(path);
    }
    MXVMessageBox::information(this, tr("Automatische Synchronisation"), text);
}

// masterData is cleared first, so it is false on every early return. The result is true only when
// exchange files were waiting and the shown report could be left. masterData is passed on to
// importExchangeFiles.
bool MXVMainWindow::importWaitingExchangeFiles(const QString& cloudFolder, bool* masterData)
{
    *masterData = false;
    if (!hasOpenDiary() || cloudFolder.isEmpty())
        return false;
    MXVReportSynchronisation engine(m_document);
    const QStringList names = MXVReportSynchronisation::getExchangeFiles(m_document->filepath(), cloudFolder);
    // The list is looked up by the open diary's path in the given cloud folder; with nothing
    // listed, the shown report is not disturbed.
    if (names.isEmpty())
        return false;
    // If the report shown cannot be left, false is returned as if no files were waiting, and
    // nothing is imported.
    if (!leaveShownReport())
        return false;
    engine.importExchangeFiles(cloudFolder, names, masterData);
    return true;
}

bool MXVMainWindow::importWaitingExchangeFilesAndSave(const QString& cloudFolder)
{
    bool masterData = false;
    if (!importWaitingExchangeFiles(cloudFolder, &masterData))
        return false;
    // The window and the editor are refreshed only after an import. The editor is moved to the
    // first entry before its own refresh.
    updateGui();
    ui->widgetEntry->actionToFirst();
    ui->widgetEntry->updateGui();
    // The master data flag is set before saveDocument, so the save runs with it already set.
    if (masterData)
        m_document->setMasterDataChanged(true);
    saveDocument(false, true);
    return true;
}

// The diary is written as shown, including the editor's pending report, into backup slot 0. The
// resulting pending copy is handed to CloudCopy::keepShownDiary, and the result is true only when
// that call reports FromCloudDone. Refusing the submit or a failed write returns false before
// CloudCopy is asked.
bool MXVMainWindow::keepShownDiary(const QString& localPath)
{
    // The editor's report is stored first, so the backup holds what is shown.
    if (!ui->widgetEntry->actionAskForSubmit())
        return false;
    DurableFile::PendingCopy shown;
    if (!m_document->writeOpenDiary(MXVDocument::backupSlotPath(localPath, 0), shown))
        return false;
    return CloudCopy::keepShownDiary(localPath, shown, false) == CloudCopy::FromCloudDone;
}

bool MXVMainWindow::keepReplacedDiary(const QString& localPath)
{
    // The box promised the replaced diary as ".bak": without numbered backups
    // the copy from the cloud would keep none.
    if (MXVDocument::numberOfBackups(5) > 0)
        return true;
    return DurableFile::copy(localPath, MXVDocument::backupSlotPath(localPath, 0)).ok;
}

// --- switching on and off -----------------------------------------------------------

bool MXVMainWindow::startCloudSync(bool quiet)
{
    // Switches synchronisation on for the open diary. The steps run in order: refusals, optional
    // explanations, a save for an upgraded or new document, resolving an existing cloud copy of
    // the same name, the upload, listing through AddFile, deleting the cloud's master data file,
    // and importing waiting exchange files. quiet drops the introduction, the upgrade question,
    // one error and the final notice. The cloud-copy choice and the other errors still appear.
    const QString title = tr("Automatische Synchronisation");
    if (!hasOpenDiary())
        return false;
    if (m_document->isSampleProject()) {
        MXVMessageBox::warning(
            this, title, tr("Die automatische Synchronisation ist für das Musterprojekt nicht möglich."));
        return false;
    }
    QString path = m_document->filepath();
    // A new document has no file yet, so the write-protection check applies only to documents
    // already saved.
    if (!m_document->isNew() && !QFileInfo(path).isWritable()) {
        MXVMessageBox::warning(
            this, title,
            tr("Die automatische Synchronisation kann für dieses Dokument nicht eingeschaltet "
               "werden,\nda die Datei %1 schreibgeschützt ist.")
                .arg(native(path)));
        return false;
    }
    if (!quiet) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Information;
        request.title = title;
        request.windowIcon = QLatin1String(AutoSyncIcon);
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        request.text =
            tr("Mit der Synchronisation über eine Cloud tauschen Sie das Rivuvoroziz über Ihren Cloud-Ordner "
               "mit "
               "anderen Geräten aus.\nAuf Seiten des Computers erfolgt die Synchronisation automatisch. Am "
               "Smartphone oder Tablet muss die Synchronisation mit der App stets manuell angestoßen werden "
               "(Seitenmenü - Synchronisation).\nStellen Sie bitte sicher, dass das Dokument nie "
               "gleichzeitig auf "
               "beiden Geräten verändert wird, da sonst Konflikte auftreten.\n\nVorgang fortsetzen?");
        if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
            return false;
    }
    // When quiet, an upgraded document is neither asked about nor saved here. Only a confirmed
    // question saves it in the current format.
    if (m_document->isStructureUpgraded() && !quiet) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Warning;
        request.title = title;
        request.windowIcon = QLatin1String(AutoSyncIcon);
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        request.text = tr("Das Dokument wurde mit einer früheren Programmversion erstellt.\nUm das Dokument "
                          "synchronisieren zu können, muss es jetzt im aktuellen Dateiformat gespeichert "
                          "werden.\nSie können das Dokument dann nicht mehr mit füheren Programmversionen "
                          "bearbeiten.\n\nVorgang fortsetzen?");
        if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
            return false;
        // The flag is cleared before the save, so the save writes the current format. It is
        // restored on failure, so a declined or failed save leaves the document marked as
        // upgraded.
        m_document->setStructureUpgraded(false);
        const int saved = m_document->save(QString());
        if (saved != MXVDocument::SaveDone) {
            // SaveNotSaved returns false without a message. Every other result except SaveDone
            // also shows an error.
            if (saved != MXVDocument::SaveNotSaved)
                MXVMessageBox::critical(this, tr("Fehler"),
                                        tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
            m_document->setStructureUpgraded(true);
            return false;
        }
    }
    // A new document must first be saved under a chosen name. path is read again afterwards, since
    // the save gives the document its file path.
    if (m_document->isNew()) {
        if (MXVMessageBox::question(this, tr("neues Dokument"),
                                    tr("Das Dokument wurde noch nicht gespeichert.\nSie müssen das Dokument "
                                       "speichern, um es zur Synchronisation freizugeben."),
                                    QMessageBox::Save | QMessageBox::Cancel) != QMessageBox::Save)
            return false;
        const QString target =
            getSaveFileName4Purpose(this, tr("Datei speichern"), path, tr(DiaryFilter), nullptr, {},
                                    FileDialogPurposeDBSave, QStringLiteral("bb2"));
        if (target.isEmpty())
            return false;
        const int saved = m_document->save(target);
        if (saved != MXVDocument::SaveDone) {
            if (saved != MXVDocument::SaveNotSaved)
                MXVMessageBox::critical(this, tr("Fehler"),
                                        tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
            return false;
        }
        path = m_document->filepath();
        addRecentFile(m_document->openedPath());
    }
    if (path.isEmpty()) {
        MXVMessageBox::critical(this, tr("Fehler"), tr("Die Dokument-Datei wurde nicht gefunden!"));
        return false;
    }
    // An already listed diary counts as success. The button is shown, and the caller switches the
    // menu actions as if synchronisation had just been switched on.
    if (isAutoSyncFile(path)) {
        MXVMessageBox::information(this, title,
                                   tr("Synchronisation ist für dieses Dokument bereits eingeschaltet."));
        setSyncButtonVisible(true);
        return true;
    }
    const QString cloudFolder = getCloudSyncDir(false);
    // Without a cloud folder the diary is not listed, and nothing has been copied yet.
    if (cloudFolder.isEmpty())
        return false;
    const QFileInfo local(path);
    const QString name = local.fileName();
    const QString cloudCopy = cloudCopyOf(path, cloudFolder);
    bool takenFromCloud = false;
    if (QFileInfo::exists(cloudCopy)) {
        // Another listed diary of the same name would share this cloud copy, because cloudCopyOf
        // keeps only the file name. Such a diary blocks the switch.
        const QString other = findAutoSyncFileByName(name);
        if (!other.isEmpty()) {
            MXVMessageBox::critical(
                this, title,
                tr("Die automatische Synchronisation kann für das Dokument\n%1\nnicht "
                   "eingeschaltet werden.\nSie haben die Synchronisation bereits für ein "
                   "anderes Dokument gleichen Namens eingeschaltet\n( %2 )\nSchalten Sie die "
                   "vorhandene Synchronisation aus und versuchen Sie es erneut.")
                    .arg(native(path), native(other)));
            return false;
        }
        const QFileInfo cloud(cloudCopy);
        const QString timeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
        // This name is shown in the choice. The same call is made again on Yes, at the moment the
        // backup is actually made.
        const QString backupPreview = getCloudBackupFileName(local.absolutePath(), name);
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Critical;
        request.title = tr("Cloud Fehler");
        request.windowIcon = QLatin1String(AutoSyncIcon);
        request.text =
            tr("Es existiert bereits ein Dokument %1 im Cloud Ordner.\nSie haben folgende "
               "Möglichkeiten:\n\n1. Das "
               "lokale Dokument (im Ordner %2) wird zur aktuellen Dokument-Version.\n  Letzte Änderung: %3\n "
               " "
               "Dateigröße: %4 KB\n  Die Cloud-Version wird dann unter \n  %5\n  gesichert.\n\n2. Die "
               "Cloud-Version des Dokuments wird zur aktuellen Dokument-Version.\n  Letzte Änderung: %6\n  "
               "Dateigröße: %7 KB\n  Ihre Änderungen werden dann unter \n  %8\n  gesichert.\n")
                .arg(name, native(local.absolutePath()),
                     CloudCopy::lastModifiedInSeconds(local).toString(timeFormat),
                     QString::number(local.size() / 1024), native(backupPreview),
                     CloudCopy::lastModifiedInSeconds(cloud).toString(timeFormat),
                     QString::number(cloud.size() / 1024), native(path + QStringLiteral(".bak")));
        request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        request.buttonTexts.insert(QMessageBox::Yes, tr("Lokales Dokument behalten"));
        request.buttonTexts.insert(QMessageBox::No, tr("Cloud-Version behalten"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
        const QMessageBox::StandardButton answer = MXVMessageBox::show(this, request);
        // Yes keeps the local diary. The cloud copy is backed up beside the local file and then
        // deleted, and the upload below writes the local file into the freed name.
        if (answer == QMessageBox::Yes) {
            const QString backup = getCloudBackupFileName(local.absolutePath(), name);
            const QString backupTitle = tr("Backup der Cloud-Datei");
            if (!copyFile(cloudCopy, backup, nullptr)) {
                // The cloud copy may hold another device's work: without its
                // safety copy it stays where it is.
                MXVMessageBox::critical(
                    this, backupTitle,
                    tr("Das Backup der Cloud-Datei ist fehlgeschlagen.\nDie Datei\n%1\nkonte "
                       "nicht nach\n%2\nkopiert werden.")
                        .arg(cloudCopy, native(backup)));
                return false;
            }
            MXVMessageBox::information(
                this, backupTitle,
                tr("Von der Cloud-Datei\n%1\nwurde eine Sicherungskopie erstellt unter\n%2.")
                    .arg(cloudCopy, native(backup)));
            // A failed removal ends the switch with the backup already made. quiet silences only
            // this message, not the return.
            QFile old(cloudCopy);
            if (!old.remove()) {
                if (!quiet)
                    MXVMessageBox::critical(
                        this, tr("Dateifehler"),
                        tr("Kopieren des Dokuments %1 in den Cloud Ordner\n%2\nfehlgeschlagen."
                           "\n\n")
                                .arg(name, native(cloudFolder)) +
                            tr("Fehler ") + QString::number(int(old.error())) + QLatin1Char('\n') +
                            old.errorString());
                return false;
            }
        } else if (answer == QMessageBox::No) {
            if (!keepShownDiary(path))
                return false;
            if (!closeDocument(false)) {
                MXVMessageBox::critical(
                    this, tr("Fehler Automatische Synchronisation"),
                    tr("Fehler beim Schließen des Dokuments.\nDie Cloud-Datei %1 konnte nicht "
                       "in den Ordner\n%2\nkopiert werden.")
                        .arg(name, native(local.absolutePath())));
                return false;
            }
            const int copied = copyDocumentFromCloud(cloudCopy, path, false, false);
            // The edits are in the backup now, whatever came of the copy.
            g_changedByUser = false;
            bool reportError = true;
            // The diary is opened again whatever the copy gave, so the window still holds a diary
            // after a failed download.
            const bool reopened = m_document->open(path, &reportError);
            if (!reopened) {
                MXVMessageBox::critical(
                    this, tr("Dateifehler"),
                    tr("Fehler beim Öffnen des Dokuments\n%1\n.\n").arg(native(local.absolutePath())));
                return false;
            }
            if (copied != 0) {
                // The diary is open again as it was; it is not listed.
                MXVMessageBox::critical(
                    this, tr("Fehler Automatische Synchronisation"),
                    tr("Die automatische Synchronisation ist fehlgeschlagen.\nDie Cloud-Datei "
                       "%1 konnte nicht in den Ordner\n%2\nkopiert werden.")
                        .arg(name, native(local.absolutePath())));
                return false;
            }
            // The local file now matches the cloud copy. takenFromCloud therefore skips the save
            // question and the upload below, but the diary is still listed.
            takenFromCloud = true;
        } else {
            return false;
        }
    }

    // Whole megabytes of 1,000,000 bytes, rounded down, from the size before any save. For
    // example, 250,000,000 bytes gives 250 and shows a progress notice; 200,999,999 gives 200 and
    // shows none.
    const qint64 megabytes = QFileInfo(path).size() / 1000000;
    std::unique_ptr<QMessageBox> progress;
    if (g_changedByUser && !takenFromCloud) {
        if (MXVMessageBox::question(this, tr("Dokument geändert"),
                                    tr("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?"),
                                    QMessageBox::Save | QMessageBox::Cancel) == QMessageBox::Save) {
            if (megabytes > 200)
                progress = MXVMessageBox::notice(this, title, tr("Das Dokument wird gespeichert."),
                                                 QLatin1String(AutoSyncIcon));
            // The editor's pending report is submitted before the save. Its answer is not checked
            // here, unlike in keepShownDiary.
            ui->widgetEntry->actionAskForSubmit();
            const int saved = m_document->save(QString());
            progress.reset();
            if (saved != MXVDocument::SaveDone) {
                if (saved != MXVDocument::SaveNotSaved)
                    MXVMessageBox::critical(
                        this, title,
                        tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!\nDie "
                           "automatische Synchronisation konnte für das Dokument\n%1\nnicht "
                           "eingeschaltet werden.\n")
                            .arg(native(path)));
                return false;
            }
            addRecentFile(m_document->openedPath());
            // The flag is cleared only after a successful save. A cancelled save leaves it set, as
            // the comment below describes.
            g_changedByUser = false;
        }
        // Cancel: the file as last saved goes into the cloud; the edits stay
        // unsaved and are still asked for when the diary is closed.
    }

    if (!takenFromCloud) {
        // The wait cursor is stopped explicitly before any error box. Otherwise the guard would
        // keep it up until it goes out of scope.
        WaitCursorGuard wait;
        if (megabytes > 200)
            progress =
                MXVMessageBox::notice(this, title, tr("Das Dokument wird in den Cloud-Ordner kopiert."),
                                      QLatin1String(AutoSyncIcon));
        // The upload keeps the file's time. The diary is then listed with the local file's time to
        // the second at AddFile below.
        const DurableFile::Result copied = CloudCopy::copyKeepingTime(path, cloudCopy);
        progress.reset();
        wait.stop();
        if (!copied.ok) {
            MXVMessageBox::critical(this, tr("Dateifehler"),
                                    tr("Kopieren des Dokuments %1 in den Ordner\n %2\n fehlgeschlagen.\n\n")
                                            .arg(name, native(cloudFolder)) +
                                        copied.errorText);
            return false;
        }
    }
    // The diary is listed only after a successful upload or a successful take from the cloud.
    // Every failure above returns before this point.
    AddFile(path, CloudCopy::lastModifiedInSeconds(path));

    if (!quiet) {
        MXVMessageBox::Request done;
        done.icon = MXVMessageBox::Information;
        done.title = title;
        done.windowIcon = QLatin1String(AutoSyncIcon);
        done.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
        done.text =
            megabytes <= 200
                ? tr("Das Dokument wird jetzt im Hintergrund von der Cloud-Software hochgeladen.\n"
                     "Anschließend steht das Dokument zur Bearbeitung auf dem Mobilgerät zur Verfügung.\n")
                : tr("Das Dokument wird jetzt im Hintergrund von der Cloud-Software hochgeladen.\nDieser "
                     "Vorgang kann mehrere Minuten dauern (Dateigröße: %1 MB)\nAnschließend steht das "
                     "Dokument zur Bearbeitung auf dem Mobilgerät zur Verfügung.\n")
                      .arg(megabytes);
        MXVMessageBox::show(this, done);
    }

    // A master data file left in the cloud is deleted when switching on. A failed deletion is only
    // reported; the switch still succeeds.
    const QString masterData = masterDataFileOf(path, cloudFolder);
    if (QFileInfo::exists(masterData) && !QFile::remove(masterData))
        MXVMessageBox::critical(
            this, tr("Cloud Fehler"),
            tr("Die Datei\n%1\nkonnte nicht gelöscht werden.\nSie müssen die Datei manuell "
               "löschen.")
                .arg(masterData));
    // Exchange files already waiting for this diary are imported and saved at once. The result is
    // not needed, since having no files is normal.
    importWaitingExchangeFilesAndSave(cloudFolder);
    setSyncButtonVisible(true);
    return true;
}

bool MXVMainWindow::stopCloudSync(bool ask)
{
    // Switches synchronisation off for the open diary. ask controls the confirmation and the
    // informative boxes, but not the exchange-file and conflict questions. The result is true once
    // the diary is no longer listed, or was not listed at all.
    const QString title = tr("Automatische Synchronisation");
    const QString offText =
        tr("Die automatische Synchronisation wurde ausgeschaltet.\nDas Dokument steht nicht "
           "mehr zur Bearbeitung auf einem Mobilgerät (Smartphone, Tablet-PC, Notebook) zur "
           "Verfügung.");
    if (!hasOpenDiary())
        return false;
    if (ask) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Information;
        request.title = title;
        request.windowIcon = QLatin1String(AutoSyncIcon);
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        request.text =
            tr("Mit dem Ausschalten der automatischen Synchronisation steht das Dokument nicht mehr zur "
               "Bearbeitung auf einem Mobilgerät (Smartphone, Tablet-PC, Notebook) zur Verfügung.\n\n"
               "Vorgang fortsetzen?");
        if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
            return false;
    }
    const QString path = m_document->filepath();
    // A diary that is not listed counts as switched off. The button is hidden, and the caller
    // switches the menu actions.
    if (!isAutoSyncFile(path)) {
        if (ask)
            MXVMessageBox::information(this, title,
                                       tr("Synchronisation ist für dieses Dokument nicht eingeschaltet."));
        setSyncButtonVisible(false);
        return true;
    }
    const QString cloudFolder = getCloudSyncDir(false);
    if (cloudFolder.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    const QString cloudCopy = cloudCopyOf(path, cloudFolder);
    // Without a cloud copy, the diary is taken off the list without touching the cloud. With ask,
    // the user can still cancel first.
    if (!QFileInfo::exists(cloudCopy)) {
        if (ask) {
            MXVMessageBox::Request request;
            request.icon = MXVMessageBox::Critical;
            request.title = tr("Cloud Fehler");
            request.windowIcon = QLatin1String(AutoSyncIcon);
            request.text =
                tr("Fehler im Cloud-Ordner:\nDie Datei %1 existiert nicht im Cloud-Ordner\n %2.\n\n"
                   "Synchronisation trotzdem ausschalten?")
                    .arg(name, native(cloudFolder));
            request.buttons = QMessageBox::Yes | QMessageBox::No;
            request.buttonTexts.insert(QMessageBox::Yes, tr("Synchronisation ausschalten"));
            request.buttonTexts.insert(QMessageBox::No, tr("Abbrechen"));
            if (MXVMessageBox::show(this, request) != QMessageBox::Yes)
                return false;
        }
        removeAutoSyncFile(path);
        setSyncButtonVisible(false);
        if (ask)
            MXVMessageBox::information(this, title, offText);
        return true;
    }

    const QStringList waiting = MXVReportSynchronisation::getExchangeFiles(path, cloudFolder);
    // What the user is asked about is what may go: a newer version the
    // cloud client puts at a name while the questions are open stays.
    QVector<DatabaseFileState> asked;
    // asked is filled in the same order as waiting. The removal loop below relies on this, pairing
    // asked.at(i) with waiting.at(i).
    for (const QString& file : waiting)
        asked << removableState(cloudFolder + QLatin1Char('/') + file);
    if (!waiting.isEmpty()) {
        const bool one = waiting.size() == 1;
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Question;
        request.title = title;
        request.windowIcon = QLatin1String(AutoSyncIcon);
        request.text =
            one ? tr("Es steht noch eine Austauschdatei zum Import an.\nSie können die Austauschdatei\n"
                     "- jetzt importieren (empfohlen!)\n- aus dem Cloud-Ordner löschen.\n- für einen "
                     "späteren manuellen Import im Cloud-Ordner belassen.\n")
                : tr("Es stehen noch %1 Austauschdateien zum Import an.\nSie können die "
                     "Austauschdateien\n- jetzt importieren (empfohlen!)\n- aus dem Cloud-Ordner "
                     "löschen.\n- für einen späteren manuellen Import im Cloud-Ordner belassen.\n")
                      .arg(waiting.size());
        request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        request.buttonTexts.insert(QMessageBox::Yes, one ? tr("Austauschdatei importieren")
                                                         : tr("Austauschdateien importieren"));
        request.buttonTexts.insert(QMessageBox::No,
                                   one ? tr("Austauschdatei löschen") : tr("Austauschdateien löschen"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
        const QMessageBox::StandardButton answer = MXVMessageBox::show(this, request);
        if (answer == QMessageBox::Yes) {
            // Importing also saves the diary, so the imported work is on disk before the cloud
            // copy is deleted below.
            importWaitingExchangeFilesAndSave(cloudFolder);
        } else if (answer == QMessageBox::No) {
            const QString question =
                one ? tr("Soll die Austauschdatei wirklich aus dem Cloud-Ordner gelöscht werden?\n")
                    : tr("Sollen die Austauschdateien wirklich aus dem Cloud-Ordner gelöscht werden?\n");
            if (MXVMessageBox::question(this, title, question) == QMessageBox::Yes) {
                QStringList changed;
                for (int i = 0; i < waiting.size(); ++i) {
                    // Its logs go with it; one left aside by a stopped removal goes with its folder.
                    const QString waitingPath = cloudFolder + QLatin1Char('/') + waiting.at(i);
                    // removeIfUnchanged compares each file with the state recorded before the
                    // questions. Removed needs no message, Changed is listed for the user, and
                    // Failed warns about that single file and goes on with the rest.
                    switch (removeIfUnchanged(waitingPath, asked.at(i))) {
                    case RemoveResult::Removed:
                        break;
                    case RemoveResult::Changed:
                        // One gone meanwhile (another computer imported it) is nothing to tell.
                        if (existsNoFollow(waitingPath))
                            changed << waiting.at(i);
                        break;
                    case RemoveResult::Failed:
                        MXVMessageBox::warning(this, tr("Dateifehler"),
                                               tr("Die Austauschdatei\n%1\nkonnte nicht gelöscht werden.\n"
                                                  "Bitte löschen Sie diese Datei manuell.")
                                                   .arg(native(waitingPath)));
                        break;
                    }
                }
                // Files left in place because they changed are named together in one message after
                // the loop.
                if (!changed.isEmpty())
                    MXVMessageBox::information(this, title,
                                               tr("Folgende Austauschdateien wurden nicht gelöscht, da sie "
                                                  "sich inzwischen geändert haben:\n\n%1\n")
                                                   .arg(changed.join(QLatin1Char('\n'))));
            }
        }
    }

    // This check runs after the exchange files are handled, and asks whether the cloud copy is
    // newer to the second. Without local edits, the cloud version is taken silently.
    if (CloudCopy::lastModifiedInSeconds(path) < CloudCopy::lastModifiedInSeconds(cloudCopy)) {
        bool takeCloud = !g_changedByUser;
        if (g_changedByUser) {
            MXVMessageBox::Request request;
            request.icon = MXVMessageBox::Critical;
            request.title = tr("Cloud Konflikt");
            request.windowIcon = QLatin1String(AutoSyncIcon);
            request.text =
                tr("Sie haben Änderungen am Dokument vorgenommen, obwohl Änderungen vom Mobilgerät zur "
                   "Synchronisation anstehen.\n\nVorgang fortsetzen?");
            request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            request.buttonTexts.insert(QMessageBox::Yes, tr("aktuelle Änderungen verwerfen"));
            request.buttonTexts.insert(QMessageBox::No, tr("Änderungen des Mobilgeräts verwerfen"));
            request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
            const QMessageBox::StandardButton answer = MXVMessageBox::show(this, request);
            // Yes discards the current edits in favour of the cloud version.
            if (answer == QMessageBox::Yes) {
                takeCloud = true;
            } else if (answer == QMessageBox::No) {
                MXVMessageBox::Request save;
                save.icon = MXVMessageBox::Question;
                save.title = tr("Dokument geändert");
                save.text = tr("Möchten Sie die Änderungen jetzt speichern?");
                save.buttons = QMessageBox::Yes | QMessageBox::No;
                save.buttonTexts.insert(QMessageBox::Yes, tr("Änderungen jetzt speichern"));
                save.buttonTexts.insert(QMessageBox::No, tr("Änderungen später speichern"));
                if (MXVMessageBox::show(this, save) == QMessageBox::Yes) {
                    ui->widgetEntry->actionAskForSubmit();
                    const int saved = m_document->save(QString());
                    if (saved != MXVDocument::SaveDone) {
                        if (saved != MXVDocument::SaveNotSaved)
                            MXVMessageBox::critical(this, title,
                                                    tr("Beim Speichern des Dokuments ist ein Fehler "
                                                       "aufgetreten!\nDie automatische "
                                                       "Synchronisation konnte für das Dokument\n%1\nnicht "
                                                       "ausgeschaltet werden.\n")
                                                        .arg(native(path)));
                        // A failed save stops the switch-off while the diary is still listed and
                        // the cloud copy still exists.
                        return false;
                    }
                    g_changedByUser = false;
                }
            } else {
                // Cancel leaves everything as it was, and the diary stays listed.
                return false;
            }
        }
        if (takeCloud) {
            // Taking the cloud version means closing, copying the cloud copy over the local file
            // and opening again. The diary is reopened whatever the copy gave, so the window still
            // holds it.
            if (!closeDocument(false)) {
                MXVMessageBox::critical(this, title,
                                        tr("Fehler beim Schließen des Dokuments.\nDie automatische "
                                           "Synchronisation konnte für das Dokument\n%1\nnicht ausgeschaltet "
                                           "werden.\n")
                                            .arg(native(path)));
                return false;
            }
            const int copied = copyDocumentFromCloud(cloudCopy, path, false);
            bool reportError = true;
            if (!m_document->open(path, &reportError)) {
                MXVMessageBox::critical(this, tr("Fehler"),
                                        tr("Beim Öffnen des Dokuments ist ein Fehler aufgetreten!\nDie "
                                           "automatische Synchronisation konnte für das Dokument\n%1\nnicht "
                                           "ausgeschaltet werden.\n")
                                            .arg(native(path)));
                return false;
            }
            g_changedByUser = false;
            // A failed download returns false after reopening, leaving the diary listed with its
            // cloud copy in place.
            if (copied != 0)
                return false;
        }
    }

    // One message template serves for both deletions below, filled with the cloud copy's or the
    // master data file's path.
    const QString cloudError =
        tr("Die Datei\n%1\nkonnte nicht gelöscht werden.\nSie müssen die Datei manuell "
           "löschen.");
    {
        WaitCursorGuard wait;
        // A failed deletion of the cloud copy does not stop the switch-off; it is only reported,
        // after the wait cursor is stopped.
        if (!QFile::remove(cloudCopy)) {
            wait.stop();
            MXVMessageBox::critical(this, tr("Cloud Fehler"), cloudError.arg(cloudCopy));
        }
    }
    const QString masterData = masterDataFileOf(path, cloudFolder);
    if (QFileInfo::exists(masterData) && !QFile::remove(masterData))
        MXVMessageBox::critical(this, tr("Cloud Fehler"), cloudError.arg(masterData));
    // The diary is taken off the list even if a cloud file could not be deleted, because the user
    // was told to remove it by hand.
    removeAutoSyncFile(path);
    setSyncButtonVisible(false);
    if (ask)
        MXVMessageBox::information(this, title, offText);
    return true;
}

void MXVMainWindow::on_actionStartCloudSync_triggered()
{
    if (!hasOpenDiary())
        return;
    // The menu actions change only when startCloudSync returns true, which includes the case where
    // the diary was already listed.
    if (startCloudSync(false)) {
        ui->actionStartCloudSync->setEnabled(false);
        ui->actionStopCloudSync->setEnabled(true);
    }
    // The warning about an extended structure is shown after the attempt to switch on.
    if (m_document->isStructureExtended())
        MXVMessageBox::warning(this, tr("Automatische Synchronisation"),
                               tr("Sie haben die Synchronisation mit einem mobilen Endgerät für ein Dokument "
                                  "eingeschaltet, dessen Struktur erweitert wurde.\nUm eine fehlerfreie "
                                  "Synchronisation zu gewährleisten, müssen Sie auf dem mobilen Endgerät die "
                                  "neueste Version der Rivuvoroziz-App installieren!\n"));
}

void MXVMainWindow::on_actionStopCloudSync_triggered()
{
    if (!hasOpenDiary())
        return;
    // The menu actions change only when the diary ends up not listed; a cancel or failure leaves
    // them as they were.
    if (stopCloudSync(true)) {
        ui->actionStartCloudSync->setEnabled(true);
        ui->actionStopCloudSync->setEnabled(false);
    }
}

// --- the editor's button ----------------------------------------------------------------

bool MXVMainWindow::importWaitingExchangeFilesOfOpenDiary()
{
    // Only a listed open diary is imported into, from the active cloud folder. Unlike
    // importWaitingExchangeFilesAndSave, nothing is saved here.
    if (!hasOpenDiary() || !isAutoSyncFile(m_document->filepath()))
        return false;
    const QString folder = getCloudSyncDir(false);
    if (folder.isEmpty())
        return false;
    bool masterData = false;
    const bool imported = importWaitingExchangeFiles(folder, &masterData);
    if (imported) {
        updateGui();
        ui->widgetEntry->actionToFirst();
        ui->widgetEntry->updateGui();
    }
    // The master data flag is set only when the import reported master data; otherwise masterData
    // is still false.
    if (masterData)
        m_document->setMasterDataChanged(true);
    return imported;
}

// The diary is saved whether or not anything was imported.
void MXVMainWindow::synchroniseFromEditor()
{
    if (!hasOpenDiary())
        return;
    const bool imported = importWaitingExchangeFilesOfOpenDiary();
    saveDocument(false, true);
    // The "no import files" note is shown on the editor widget. It also appears when the diary is
    // not listed, when there is no cloud folder, or when the shown report could not be left.
    if (!imported)
        MXVMessageBox::information(ui->widgetEntry, tr("Automatische Synchronisation"),
                                   tr("Es liegen keine Importdateien vor."));
}

// --- saving a synchronised diary ------------------------------------------------------------

MXVMainWindow::CloudSave MXVMainWindow::prepareCloudSave(const QString& path)
{
    // Looks for a change to the cloud copy since the last synchronisation and asks which side
    // wins. Without a cloud folder, the CloudSave is returned as constructed, with active not set
    // here. finishCloudSave acts on the decision.
    CloudSave cloud;
    cloud.folder = getCloudSyncDir(false);
    if (cloud.folder.isEmpty())
        return cloud;
    cloud.active = true;
    cloud.cloudFile = cloudCopyOf(path, cloud.folder);
    const QDateTime last = GetDate(path);
    // No question is asked when the cloud copy is missing, when no valid stored date exists, or
    // when the cloud copy's time equals that date. For example, a stored 10:00:00 with the cloud
    // copy at 10:05:12 asks; at 10:00:00 it does not. In those cases decision stays as CloudSave
    // initialises it.
    if (!QFileInfo::exists(cloud.cloudFile) || !last.isValid() ||
        last == CloudCopy::lastModifiedInSeconds(cloud.cloudFile))
        return cloud;
    const QFileInfo local(path);
    // The backup name is built only on a conflict, in the local file's folder, and is kept in the
    // CloudSave for finishCloudSave to use.
    cloud.backup = getCloudBackupFileName(local.absolutePath(), local.fileName());
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Automatische Synchronisation");
    request.text =
        tr("Die Datei im Cloud-Ordner wurde während der Bearbeitung der lokalen Datei geändert.\n") +
        tr("Dadurch ist ein Konflikt entstanden.Sie haben folgende Möglichkeiten, den Konflikt zu "
           "beheben:\n\n1. Das von Ihnen geänderte Dokument wird zur aktuellen Dokument-Version.\n  Die "
           "Cloud-Version wird dann unter \n  %1\n  gesichert.\n\n2. Die Cloud-Version des Dokuments "
           "wird zur aktuellen Dokument-Version.\n  Ihre Änderungen werden dann unter \n  %2\n  "
           "gesichert.\n")
            .arg(native(cloud.backup), native(path + QStringLiteral(".bak")));
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Aktuelle Änderungen behalten"));
    request.buttonTexts.insert(QMessageBox::No, tr("Cloud-Version behalten"));
    // Only Yes keeps local; any other answer from the box counts as KeepCloud.
    cloud.decision =
        MXVMessageBox::show(this, request) == QMessageBox::Yes ? CloudSave::KeepLocal : CloudSave::KeepCloud;
    return cloud;
}

bool MXVMainWindow::finishCloudSave(const QString& path, const CloudSave& cloud)
{
    const QString name = QFileInfo(path).fileName();
    // The lambda captures by reference and only reports a failed upload. Every branch goes on to
    // the master data step afterwards.
    const auto copyIntoCloud = [&] {
        if (copyDocumentToCloud(path, cloud.cloudFile, false) != 0)
            MXVMessageBox::critical(
                this, tr("Fehler Cloud Synchronisation"),
                tr("Die automatische Synchronisation ist fehlgeschlagen.\nDas Dokument %1 "
                   "konnte nicht in den Cloud Ordner\n%2\nkopiert werden.")
                    .arg(name, cloud.cloudFile));
    };
    switch (cloud.decision) {
    case CloudSave::NoConflict:
        copyIntoCloud();
        break;
    case CloudSave::KeepLocal: {
        const QString title = tr("Backup der Cloud-Datei");
        // KeepLocal uploads only after the cloud copy's backup exists. A taken backup name or any
        // copy failure skips the upload, as the comment below says.
        if (!copyFile(cloud.cloudFile, cloud.backup, nullptr)) {
            // Without its safety copy the cloud copy stays; the next save asks again.
            MXVMessageBox::critical(this, title,
                                    tr("Das Backup der Cloud-Datei ist fehlgeschlagen.\nDie Datei\n%1\nkonte "
                                       "nicht nach\n%2\nkopiert werden.")
                                        .arg(cloud.cloudFile, native(cloud.backup)));
            break;
        }
        MXVMessageBox::information(
            this, title,
            tr("Von der Cloud-Datei\n%1\nwurde eine Sicherungskopie erstellt unter\n%2.")
                .arg(cloud.cloudFile, native(cloud.backup)));
        copyIntoCloud();
        break;
    }
    case CloudSave::KeepCloud: {
        // The message about name.bak is shown before closing the diary; the copy itself is made by
        // keepReplacedDiary.
        MXVMessageBox::information(this, tr("Datei Backup"),
                                   tr("Von der Datei\n%1\n wurde eine Sicherungskopie erstellt unter\n%2.")
                                       .arg(name, name + QStringLiteral(".bak")));
        if (!closeDocument(false)) {
            MXVMessageBox::critical(
                this, tr("Fehler Cloud Synchronisation"),
                tr("Fehler beim Schließen des Dokuments.\nDie Cloud-Datei %1 konnte nicht in "
                   "den Ordner\n%2\nkopiert werden.")
                    .arg(name, native(QFileInfo(path).absolutePath())));
            break;
        }
        // If keepReplacedDiary fails, -1 stands for a failed copy and the cloud copy is not taken.
        const int copied = keepReplacedDiary(path) ? copyDocumentFromCloud(cloud.cloudFile, path, false) : -1;
        // Results 0 and 5 from copyDocumentFromCloud are not reported; any other result, including
        // the -1 above, shows the error.
        if (copied != 0 && copied != 5)
            MXVMessageBox::critical(
                this, tr("Fehler Cloud Synchronisation"),
                tr("Die automatische Synchronisation ist fehlgeschlagen.\nDie Cloud-Datei %1 "
                   "konnte nicht in den Ordner\n%2\nkopiert werden.")
                    .arg(name, native(path)));
        bool reportError = true;
        // The diary is reopened whatever the copy gave. Only a failed reopen returns false and
        // skips the master data step.
        if (!m_document->open(path, &reportError)) {
            MXVMessageBox::critical(this, tr("Dateifehler"),
                                    tr("Fehler beim Öffnen des Dokuments\n%1\n.\n").arg(native(path)));
            return false;
        }
        break;
    }
    }
    // The master data goes into the cloud after every branch that did not return, even after a
    // failed upload. After KeepCloud, the flags are read from the reopened document.
    if (m_document->isMasterDataChanged() || m_document->isCompanyOrderChanged() ||
        m_document->isLockedReportsChanged()) {
        MXVReportSynchronisation engine(m_document);
        engine.writeMasterDataToCloud(cloud.folder);
    }
    return true;
}

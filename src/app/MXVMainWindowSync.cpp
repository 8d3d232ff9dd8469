/*
 * Keeps two lists of diaries for cloud synchronisation: automatic entries, each with a last-sync
 * time, and plain manual paths. Both are loaded and saved through SyncLists in CBtSettings and
 * mirrored in the synchronisation menu, and each change to a list saves it and rebuilds the menu.
 * A diary counts as changed when the modification time of its local copy or its cloud copy differs
 * from the stored last-sync time. Copies, cloud folder lookup, Dropbox authorisation,
 * suggestion-text exchange and table row copies are done by helper classes. The window passes them
 * callbacks that record the last sync or ask for authorisation. m_activeCloud, set through the
 * cloud selection dialog, decides which cloud's folder is used.
 */
#include "app/MXVMainWindow.h"

#include "app/MXVCloudSelectDialog.h"
#include "app/MXVDropboxAuthorizationDialog.h"
#include "app/MXVSyncListDialog.h"
#include "common/CBtSettings.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "entry/MXVCompleter.h"
#include "sync/CloudCopy.h"
#include "sync/CloudFolders.h"
#include "sync/CompleterExchange.h"
#include "sync/MXVDropboxAuthorization.h"
#include "sync/MXVReportSynchronisation.h"
#include "sync/TableRowCopy.h"

#include "ui_MXVMainWindow.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Icons for automatic and manual entries in the sync menu, and for the sync list dialog. The
// automatic icon is also the window icon of the cloud change message.
const char* const AutoSyncIcon = ":/MXVMainWindow/Resources/3 Synch/01-synchronisieren-auto.ico";
const char* const ManualSyncIcon = ":/MXVMainWindow/Resources/3 Synch/02-synchronisieren-manuell.ico";
const char* const SyncListIcon = ":/MXVMainWindow/Resources/3 Synch/06-synchronisieren-liste.ico";

// Entries are stored and compared as absolute paths, so a relative path and an absolute path to
// the same file match. Comparison is by exact string.
QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

// --- lists -------------------------------------------------------------------------

void MXVMainWindow::loadAutoSyncFiles()
{
    // Replaces the list in memory with the stored one. Changes made in memory and not yet saved
    // are lost.
    CBtSettings settings;
    m_autoSyncFiles = SyncLists::loadAuto(settings);
}

void MXVMainWindow::loadManualSyncFiles()
{
    CBtSettings settings;
    m_manualSyncFiles = SyncLists::loadManual(settings);
}

void MXVMainWindow::saveAutoSyncFiles()
{
    CBtSettings settings;
    SyncLists::saveAuto(settings, m_autoSyncFiles);
}

void MXVMainWindow::saveManualSyncFiles()
{
    CBtSettings settings;
    SyncLists::saveManual(settings, m_manualSyncFiles);
}

// Lists the diary for automatic sync and takes it off the manual list. When the automatic list
// holds one entry after adding, the cloud suggestion-text file is created as well.
void MXVMainWindow::AddFile(const QString& path, const QDateTime& lastSync)
{
    qDebug() << "AddFile" << path << lastSync;
    const QString file = absolute(path);
    SyncLists::addEntry(m_autoSyncFiles, file, lastSync);
    saveAutoSyncFiles();
    if (m_autoSyncFiles.size() == 1)
        createCloudCompleterFile();
    removeManualSyncFile(file);
    updateSyncFileMenu();
}

// Removes every entry with this absolute path. When the list ends up empty, the cloud
// suggestion-text file is removed too.
void MXVMainWindow::removeAutoSyncFile(const QString& path)
{
    SyncLists::removeEntries(m_autoSyncFiles, absolute(path));
    saveAutoSyncFiles();
    if (m_autoSyncFiles.isEmpty())
        removeCloudCompleterFile();
    updateSyncFileMenu();
}

bool MXVMainWindow::isAutoSyncFile(const QString& path) const
{
    const QString file = absolute(path);
    for (const SyncFileEntry& entry : m_autoSyncFiles) {
        if (entry.filePath == file)
            return true;
    }
    return false;
}

bool MXVMainWindow::isManualSyncFile(const QString& path) const
{
    return m_manualSyncFiles.contains(absolute(path));
}

void MXVMainWindow::removeManualSyncFile(const QString& path)
{
    m_manualSyncFiles.removeAll(absolute(path));
    saveManualSyncFiles();
    updateSyncFileMenu();
}

// The menu is always rebuilt, but the list is saved only when removeMissing reports that it
// dropped a path.
void MXVMainWindow::removeMissingManualSyncFiles()
{
    const bool removed = SyncLists::removeMissing(m_manualSyncFiles);
    updateSyncFileMenu();
    if (removed)
        saveManualSyncFiles();
}

// Stores the file's current modification time, in seconds, as its last sync. Returns false, and
// saves nothing, when setLastSync reports that it did not set a time.
bool MXVMainWindow::updateLastSync(const QString& path)
{
    const QString file = absolute(path);
    if (!SyncLists::setLastSync(m_autoSyncFiles, file, CloudCopy::lastModifiedInSeconds(file)))
        return false;
    saveAutoSyncFiles();
    return true;
}

// Searches the paths of the automatic entries with findContaining. The ByName variants use
// findByFileName instead.
QString MXVMainWindow::findAutoSyncFile(const QString& text) const
{
    return SyncLists::findContaining(getAutoSyncFilePaths(), text);
}

QString MXVMainWindow::findManualSyncFile(const QString& text) const
{
    return SyncLists::findContaining(m_manualSyncFiles, text);
}

QString MXVMainWindow::findAutoSyncFileByName(const QString& name) const
{
    return SyncLists::findByFileName(getAutoSyncFilePaths(), name);
}

QString MXVMainWindow::findManualSyncFileByName(const QString& name) const
{
    return SyncLists::findByFileName(m_manualSyncFiles, name);
}

QStringList MXVMainWindow::getAutoSyncFilePaths() const
{
    return SyncLists::paths(m_autoSyncFiles);
}

QStringList MXVMainWindow::getAutoSyncFileNames() const
{
    return SyncLists::fileNames(m_autoSyncFiles);
}

// Returns the stored last-sync time of the absolute path and writes the path and the time to the
// debug output.
QDateTime MXVMainWindow::GetDate(const QString& path) const
{
    const QString file = absolute(path);
    const QDateTime date = SyncLists::lastSync(m_autoSyncFiles, file);
    qDebug() << "GetDate Datei: " << file;
    qDebug() << "GetDate Datum: " << date;
    return date;
}

// Returns true only when every condition holds: the diary is listed for automatic sync, it exists
// locally, a copy with the same file name exists in the cloud folder, and a valid last-sync time
// is stored. Then either modification time must differ from that time. For example, with a last
// sync at 10:00:00, a local copy saved at 10:05:00 counts as changed. A missing cloud copy counts
// as unchanged.
bool MXVMainWindow::isSyncFileChangedSinceLastSync(const QString& localPath, const QString& cloudFolder) const
{
    if (localPath.isEmpty() || !isAutoSyncFile(localPath))
        return false;
    const QFileInfo local(localPath);
    if (!local.exists() || cloudFolder.isEmpty())
        return false;
    const QString cloudCopy = QDir::toNativeSeparators(cloudFolder + QLatin1Char('/') + local.fileName());
    if (!QFileInfo::exists(cloudCopy))
        return false;
    const QDateTime last = GetDate(localPath);
    if (!last.isValid())
        return false;
    return CloudCopy::lastModifiedInSeconds(local) != last ||
           CloudCopy::lastModifiedInSeconds(cloudCopy) != last;
}

// The cloud folder is looked up once, silently, for all entries. Without it, or without automatic
// entries, the list is empty.
QStringList MXVMainWindow::getSyncFilesChangedSinceLastSync()
{
    QStringList changed;
    if (m_autoSyncFiles.isEmpty())
        return changed;
    const QString cloudFolder = getCloudSyncDir(true);
    if (cloudFolder.isEmpty())
        return changed;
    for (const QString& path : getAutoSyncFilePaths()) {
        if (isSyncFileChangedSinceLastSync(path, cloudFolder))
            changed.append(path);
    }
    return changed;
}

// Rebuilds the submenu: automatic entries first, then manual ones, each holding its path in the
// action's data. The submenu is hidden while both lists are empty. Each entry opens its diary
// through the recent-file slot.
void MXVMainWindow::updateSyncFileMenu()
{
    QMenu* menu = ui->menuSyncFiles;
    removeMenuEntries(menu);
    menu->menuAction()->setVisible(!m_autoSyncFiles.isEmpty() || !m_manualSyncFiles.isEmpty());
    auto add = [&](const QIcon& icon, const QString& path) {
        QAction* action = menu->addAction(icon, QFileInfo(path).fileName());
        action->setData(path);
        connect(action, &QAction::triggered, this, &MXVMainWindow::slot_actionSyncFile_triggered);
    };
    const QIcon autoIcon(QString::fromLatin1(AutoSyncIcon));
    for (const SyncFileEntry& entry : qAsConst(m_autoSyncFiles))
        add(autoIcon, entry.filePath);
    const QIcon manualIcon(QString::fromLatin1(ManualSyncIcon));
    for (const QString& path : qAsConst(m_manualSyncFiles))
        add(manualIcon, path);
}

void MXVMainWindow::on_actionShowCloudSyncFiles_triggered()
{
    showSyncFilesDialog();
}

// Without automatic entries, only an information box is shown and the dialog does not open.
void MXVMainWindow::showSyncFilesDialog()
{
    if (m_autoSyncFiles.isEmpty()) {
        MXVMessageBox::information(this, tr("Automatische Synchronisation"),
                                   tr("Die automatische Synchronisation ist für keine Datei eingeschaltet."));
        return;
    }
    MXVSyncListDialog dialog(this);
    dialog.setMainWindow(this);
    dialog.setWindowIcon(QIcon(QString::fromLatin1(SyncListIcon)));
    dialog.exec();
}

// found must not be null. It is set to false first, so each early return leaves it false. It
// becomes true only when the meta table has a row with the key "exportedTo", whose value column is
// returned. SQL errors are shown in a warning box with no parent.
QString MXVMainWindow::getExportedTo(bool* found)
{
    *found = false;
    if (!m_document || !m_document->isValid())
        return QString();
    QSqlQuery query(*MXVDocument::getDatabase());
    if (!query.prepare(QStringLiteral("SELECT key, value FROM meta WHERE key=:key"))) {
        MXVMessageBox::warning(nullptr, tr("SQL Error"), query.lastError().text());
        return QString();
    }
    query.bindValue(QStringLiteral(":key"), QStringLiteral("exportedTo"));
    if (!query.exec()) {
        MXVMessageBox::warning(nullptr, tr("SQL Error"), query.lastError().text());
        return QString();
    }
    if (query.isActive() && query.next()) {
        *found = true;
        return query.value(1).toString();
    }
    return QString();
}

// --- copies ------------------------------------------------------------------------

int MXVMainWindow::copyDocumentToCloud(const QString& source, const QString& target, bool silent)
{
    // The callback records the last sync for the path CloudCopy gives it. The return value comes
    // from CloudCopy unchanged.
    return CloudCopy::copyToCloud(source, target, silent,
                                  [this](const QString& path) { updateLastSync(path); });
}

// The same as copyDocumentToCloud in the other direction, with the rotate flag passed through.
int MXVMainWindow::copyDocumentFromCloud(const QString& source, const QString& target, bool silent,
                                         bool rotate)
{
    return CloudCopy::copyFromCloud(
        source, target, silent, [this](const QString& path) { updateLastSync(path); }, rotate);
}

QString MXVMainWindow::getCloudBackupFileName(const QString& folder, const QString& fileName) const
{
    return CloudCopy::cloudBackupFileName(folder, fileName);
}

// --- cloud folders -----------------------------------------------------------------

int MXVMainWindow::getCloudFolder(int cloud, QString& folder, bool silent, bool mayAuthorise)
{
    // When the Dropbox folder needs authorisation, CloudFolders calls back into authoriseDropbox
    // with that folder.
    return CloudFolders::getCloudFolder(
        cloud, folder, silent, mayAuthorise,
        [this](const QString& dropboxFolder) { return authoriseDropbox(dropboxFolder); });
}

// The app folder may be made only while no diary is listed for automatic sync. With three listed
// diaries, for example, it is never made here.
QString MXVMainWindow::getCloudSyncDir(bool silent)
{
    // Once diaries are synchronised their app folder exists: one that is
    // missing is away for a moment (a client restarting), and a new empty one
    // would make every listed diary look deleted in the cloud.
    return cloudSyncDir(silent, m_autoSyncFiles.isEmpty());
}

// Looks up the active cloud's sync folder. Whether a missing app folder may be made is left to the
// caller.
QString MXVMainWindow::cloudSyncDir(bool silent, bool mayMakeAppFolder)
{
    return CloudFolders::getCloudSyncDir(
        m_activeCloud, silent,
        [this](const QString& dropboxFolder) { return authoriseDropbox(dropboxFolder); }, mayMakeAppFolder);
}

// Both authorisation paths ask for the code with MXVDropboxAuthorizationDialog::askCode, with this
// window as parent.
bool MXVMainWindow::authoriseDropbox(const QString& dropboxFolder)
{
    return MXVDropboxAuthorization::authorise(dropboxFolder, this, &MXVDropboxAuthorizationDialog::askCode);
}

bool MXVMainWindow::startDropboxAuthorization(const QString& dropboxFolder)
{
    return MXVDropboxAuthorization::startAuthorization(dropboxFolder, this,
                                                       &MXVDropboxAuthorizationDialog::askCode);
}

int MXVMainWindow::checkDropboxFolder(QString& folder, bool silent)
{
    return CloudFolders::checkDropboxFolder(folder, silent);
}

QString MXVMainWindow::getDropboxAppFolder(const QString& dropboxFolder) const
{
    return CloudFolders::getDropboxAppFolder(dropboxFolder);
}

int MXVMainWindow::getGoogleDriveFolder(QString& folder) const
{
    return CloudFolders::getGoogleDriveFolder(folder);
}

QString MXVMainWindow::getGoogleDriveAppFolder(const QString& googleDriveFolder) const
{
    return CloudFolders::getGoogleDriveAppFolder(googleDriveFolder);
}

// Always returns 1 and leaves out empty.
int MXVMainWindow::readGoogleDriveSyncRoot(QString& out)
{
    // No Google Drive client keeps a record of its folder on this system:
    // the folder is always the one the user picked.
    out.clear();
    return 1;
}

// Returns true when the user leaves at the introduction or at the folder picker, and false once
// the new folder is stored. The picked folder is trimmed by CloudFolders before it is stored under
// ActiveGDriveFolder.
bool MXVMainWindow::changeGoogleDriveFolder()
{
    const QString appFolder = QLatin1Char('/') + QLatin1String(CloudFolders::AppFolder);
    MXVMessageBox::Request intro;
    intro.icon = MXVMessageBox::Information;
    intro.title = tr("Google Drive Ordner ändern");
    intro.windowIcon = QLatin1String(CloudFolders::GoogleDriveIcon);
    intro.textFormat = Qt::PlainText;
    intro.text =
        tr("Wählen Sie im folgenden Dialog den Google Drive Ordner aus, über den Sie Ihre Bautagebücher "
           "synchronisieren.\n\nDas ist der lokale Ordner, den Ihr Synchronisationsprogramm mit Ihrem Google "
           "Drive abgleicht (bei 'Meine Ablage' der Ordner, der ihr entspricht).\n\nWICHTIG:\nWählen Sie "
           "KEINEN Unterordner.\nIhre Bautagebücher werden immer über den Unterordner %1 synchronisiert. "
           "Dieser Ordner wird automatisch angelegt.\n\nSo finden Sie den Google Drive Ordner:\nÖffnen Sie "
           "die Einstellungen Ihres Synchronisationsprogramms; dort ist der lokale Ordner angegeben, den es "
           "abgleicht.\n")
            .arg(appFolder);
    intro.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    intro.buttonTexts.insert(QMessageBox::Ok, tr("Weiter"));
    intro.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    // Any answer other than Ok, including closing the box, leaves the stored folder as it is.
    if (MXVMessageBox::show(this, intro) != QMessageBox::Ok)
        return true;
    QString folder = getExistingDirectory4Purpose(this, tr("Google Drive Ordner wählen"),
                                                  QFileDialog::ShowDirsOnly, FileDialogPurposeGoogleDrive);
    if (folder.isEmpty())
        return true;
    folder = CloudFolders::trimPickedGoogleDriveFolder(folder);
    CBtSettings().setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), folder);
    MXVMessageBox::Request done;
    done.icon = MXVMessageBox::Information;
    done.title = tr("Google Drive Ordner ändern");
    done.windowIcon = QLatin1String(CloudFolders::GoogleDriveIcon);
    done.textFormat = Qt::PlainText;
    done.text = tr(
        "Der Google Drive Ordner wurde erfolgreich umgestellt.\n\nWICHTIGER HINWEIS\nSie müssen den Google "
        "Drive Ordner im Rivuvoroziz ändern (Synchronisation->Automatisch->Google Drive Ordner ändern), "
        "wenn Sie\n- über ein anderes Google Drive Konto synchronisieren wollen\n- Ihr "
        "Synchronisationsprogramm einen anderen lokalen Ordner abgleichen lassen.\n");
    MXVMessageBox::show(this, done);
    return false;
}

void MXVMainWindow::setActiveCloud(int cloud)
{
    m_activeCloud = cloud;
}

void MXVMainWindow::on_actionSelectCloud_triggered()
{
    // The dialog is destroyed at the end of this block, before m_activeCloud is read, so the reads
    // below see the cloud it set.
    const int before = m_activeCloud;
    {
        MXVCloudSelectDialog dialog(this, this);
        dialog.exec();
    }
    // The sync actions are shown once any cloud is active. They are not hidden again here when
    // NoCloud is chosen.
    if (m_activeCloud != NoCloud) {
        ui->actionStartCloudSync->setVisible(true);
        ui->actionStopCloudSync->setVisible(true);
        ui->actionSyncNewCloudFile->setVisible(true);
        ui->actionShowCloudSyncFiles->setVisible(true);
    }
    ui->actionChangeGoogleDriveFolder->setVisible(m_activeCloud == GoogleDrive);
    // The message and the opened menu appear only on a change from NoCloud to a cloud. A switch
    // between two clouds shows nothing.
    if (before != NoCloud || m_activeCloud == NoCloud)
        return;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Cloud ändern");
    request.windowIcon = QLatin1String(AutoSyncIcon);
    request.textFormat = Qt::PlainText;
    request.text =
        tr("%1 wird jetzt als Cloud verwendet.\nSie können die automatische Synchronisation für Ihre "
           "Bautagebücher über 'Synchronisation->Automatisch' einschalten.\n")
            .arg(CloudFolders::cloudName(m_activeCloud));
    request.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
    MXVMessageBox::show(this, request);
    // The user sees where the synchronisation is switched on.
    ui->menuBar->setActiveAction(ui->menuSynchronisation->menuAction());
    // Opens the automatic-sync submenu at the top right corner of its entry in the synchronisation
    // menu.
    QAction* automatic = ui->menuCloudSynchronisation->menuAction();
    const QRect place = ui->menuSynchronisation->actionGeometry(automatic);
    ui->menuCloudSynchronisation->exec(ui->menuSynchronisation->mapToGlobal(place.topRight()));
}

void MXVMainWindow::on_actionChangeGoogleDriveFolder_triggered()
{
    if (m_activeCloud != GoogleDrive)
        return;
    QString oldFolder;
    // Reads the folder before and after the change, silently and with authorisation allowed.
    // Moving the files is offered only when both reads return 0, both folders are non-empty and
    // differ, and diaries are listed for automatic sync.
    const int oldResult = getCloudFolder(GoogleDrive, oldFolder, true, true);
    changeGoogleDriveFolder();
    QString newFolder;
    const int newResult = getCloudFolder(GoogleDrive, newFolder, true, true);
    if (oldResult != 0 || newResult != 0 || oldFolder.isEmpty() || newFolder.isEmpty() ||
        oldFolder == newFolder || m_autoSyncFiles.isEmpty())
        return;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Question;
    request.title = tr("Google Drive Ordner");
    request.windowIcon = QLatin1String(CloudFolders::GoogleDriveIcon);
    request.text =
        tr("Sollen die synchronisierten Bautagebücher in den neuen Google Drive Ordner verschoben werden?");
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Ok, tr("Dateien verschieben"));
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
        return;
    // A new selection dialog moves the files. It is not shown to the user.
    MXVCloudSelectDialog dialog(this, this);
    dialog.moveSyncFiles(oldFolder, newFolder);
}

// --- further steps of the synchronisation ---------------------------------------

bool MXVMainWindow::removeCloudCompleterFile()
{
    // Looks up the cloud folder without the silent flag, so CloudFolders may report problems to
    // the user.
    CBtSettings settings;
    return CompleterExchange::remove(settings, getCloudSyncDir(false));
}

// Does nothing and reports success while no diary is listed. Otherwise the exchange step gets the
// global change flag g_completerTextsChanged.
bool MXVMainWindow::syncCompleterTexts()
{
    if (m_autoSyncFiles.isEmpty())
        return true;
    CBtSettings settings;
    return CompleterExchange::step(settings, getCloudSyncDir(true), &g_completerTextsChanged, this);
}

bool MXVMainWindow::writeCloudCompleterFile(const QString& cloudFolder)
{
    CBtSettings settings;
    return CompleterExchange::write(settings, cloudFolder);
}

bool MXVMainWindow::mergeCloudCompleterFile(const QString& cloudFolder)
{
    CBtSettings settings;
    return CompleterExchange::merge(settings, cloudFolder, this);
}

bool MXVMainWindow::createCloudCompleterFile()
{
    // Made when the first diary is listed: no diary relied on the app folder before.
    CBtSettings settings;
    // Called from AddFile when the list holds one entry, so the app folder may be made then. With
    // two or more entries it may not.
    return CompleterExchange::create(settings, cloudSyncDir(false, m_autoSyncFiles.size() <= 1));
}

QDateTime MXVMainWindow::getLastCompleterSync() const
{
    CBtSettings settings;
    return CompleterExchange::lastSync(settings);
}

void MXVMainWindow::setLastCompleterSync(const QDateTime& time)
{
    CBtSettings settings;
    CompleterExchange::setLastSync(settings, time);
}

// Fails without a valid document or a cloud folder. Otherwise the synchronisation engine writes
// the document's master data into the folder.
bool MXVMainWindow::writeCloudMasterDataFile()
{
    if (!m_document || !m_document->isValid())
        return false;
    const QString cloudFolder = getCloudSyncDir(false);
    if (cloudFolder.isEmpty())
        return false;
    MXVReportSynchronisation engine(m_document);
    return engine.writeMasterDataToCloud(cloudFolder);
}

// Copies rows of the given table from the document database into the target database, limited by
// clause.
bool MXVMainWindow::copyTableRows(QSqlDatabase target, const QString& tableName, const QString& clause)
{
    return TableRowCopy::copyRows(*MXVDocument::getDatabase(), target, tableName, clause);
}

// Counts the columns of the given table in the document database.
int MXVMainWindow::tableColumnCount(const QString& tableName) const
{
    return TableRowCopy::columnCount(*MXVDocument::getDatabase(), tableName);
}

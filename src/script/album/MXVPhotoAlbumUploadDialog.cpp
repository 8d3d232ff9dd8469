#include "script/album/MXVPhotoAlbumUploadDialog.h"

#include "ui_MXVPhotoAlbumUploadDialog.h"

#include "common/CBtSettings.h"
#include "common/KeptSecret.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SettingsKeys.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "media/PhotoPanelRules.h"
#include "platform/SystemClock.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVFtpHandler.h"
#include "script/album/MXVPhotoAlbumUploadSuccessDialog.h"
#include "script/album/PhotoAlbumServerAccess.h"
#include "script/album/PhotoAlbumUploadRules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QSet>

namespace {

// Turns a settings name into the QString key the settings store takes; the name is read as
// Latin-1.
QString key(const char* name)
{
    return QLatin1String(name);
}

// Gives the stored value, or fallback whenever readValue reports that nothing could be read, so a
// missing key never reaches callers as an invalid QVariant.
QVariant setting(const char* name, const QVariant& fallback)
{
    QVariant value;
    return CBtSettings::readValue(key(name), value) ? value : fallback;
}

// A function-local static shared by every dialog; it starts empty, and programFolder takes empty
// as "use the application directory".
QString& programFolderSetting()
{
    static QString folder;
    return folder;
}

// The shipped upload layouts, by the index of the layout combo box.
const char* const ShippedLayouts[] = {"photoalbum-tab.upload.js", "photoalbum.upload.js",
                                      "photoalbum-ot.upload.js"};
// Index of the fourth combo entry; indices 0 to 2 are the shipped layouts in ShippedLayouts order,
// so that array must stay in step with the items the constructor adds.
constexpr int OwnLayout = 3;
// Photos the maker's server takes of one album.
constexpr int MakerServerPhotoLimit = 100;
// string: the web host that shows the albums of the maker's server, set by an
// administrator; empty: no address is shown after an upload.
constexpr const char* PhotoAlbumServerWebHost = "PhotoAlbumServer/WebHost";

// For example, index 1 gives <script folder>/photoalbum.upload.js, cleaned. Any index outside
// 0..2, OwnLayout included, gives an empty string, which upload_clicked reports as no layout
// chosen.
QString shippedLayoutPath(int index)
{
    if (index < 0 || index >= OwnLayout)
        return QString();
    return QDir::cleanPath(MXVScriptEnv::scriptFolder() + QLatin1Char('/') +
                           QLatin1String(ShippedLayouts[index]));
}

} // namespace

MXVPhotoAlbumUploadDialog::MXVPhotoAlbumUploadDialog(QWidget* parent, MXVDocument* document,
                                                     QList<int> reportIds)
    : QDialog(parent), ui(new Ui::MXVPhotoAlbumUploadDialogClass), m_document(document),
      m_reportIds(std::move(reportIds))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/7 Ansicht/06-ansicht-fotoalbum-up.ico")));
    resize(444, 461);
    ui->upload_->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")));
    ui->closeDialog_->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")));
    // toggled fires on both checking and unchecking, so server_toggled sees every change of the
    // server choice through this one button.
    connect(ui->closeDialog_, &QPushButton::clicked, this, &MXVPhotoAlbumUploadDialog::closeDialog_clicked);
    connect(ui->upload_, &QPushButton::clicked, this, &MXVPhotoAlbumUploadDialog::upload_clicked);
    connect(ui->rbtHarventisServer_, &QRadioButton::toggled, this,
            &MXVPhotoAlbumUploadDialog::server_toggled);

    ui->fotoLayout_->addItem(tr("Foto-Tabelle mit Texten"));
    ui->fotoLayout_->addItem(tr("Foto-Spalte mit Texten"));
    ui->fotoLayout_->addItem(tr("Foto-Spalte nur mit Foto-Kommentaren"));
    ui->fotoLayout_->addItem(tr("Eigenes Layout wählen"));

    // The handler is a child of the dialog; all its reports are wired here, before any upload can
    // start.
    m_ftpHandler = new MXVFtpHandler(this);
    connect(m_ftpHandler, &MXVFtpHandler::ftpConnectStarted, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpConnectStarted);
    connect(m_ftpHandler, &MXVFtpHandler::ftpLoginStarted, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpLoginStarted);
    connect(m_ftpHandler, &MXVFtpHandler::ftpListStarted, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpListStarted);
    connect(m_ftpHandler, &MXVFtpHandler::ftpPutStarted, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpPutStarted);
    connect(m_ftpHandler, &MXVFtpHandler::ftpConnectFinished, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpConnectFinished);
    connect(m_ftpHandler, &MXVFtpHandler::ftpLoginFinished, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpLoginFinished);
    connect(m_ftpHandler, &MXVFtpHandler::ftpListFinished, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpListFinished);
    connect(m_ftpHandler, &MXVFtpHandler::ftpPutFinished, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpPutFinished);
    connect(m_ftpHandler, &MXVFtpHandler::ftpChangeDirFinished, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpChangeDirFinished);
    connect(m_ftpHandler, &MXVFtpHandler::ftpMakeDirFinished, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpMakeDirFinished);
    connect(m_ftpHandler, &MXVFtpHandler::ftpRemoveFileFinished, this,
            &MXVPhotoAlbumUploadDialog::slot_ftpRemoveFileFinished);
    connect(m_ftpHandler, &MXVFtpHandler::ftpError, this, &MXVPhotoAlbumUploadDialog::slot_ftpError);
    connect(m_ftpHandler, &MXVFtpHandler::ftpDone, this, &MXVPhotoAlbumUploadDialog::slot_ftpDone);
    connect(m_ftpHandler, &MXVFtpHandler::ftpProgress, this, &MXVPhotoAlbumUploadDialog::slot_ftpProgress);

    resetUploadState();
    // readServerAccess reads the file only while the status is Read, so this start value makes the
    // first call actually read it.
    m_serverDataStatus = PhotoAlbumServerAccess::Read;
    ui->progressBar_->reset();
    // The bar stays hidden until a layout script has built the album in upload_clicked.
    ui->progressBar_->hide();
    ui->upload_->setEnabled(true);

    // The settings fill the form first, so offerMakerServerOnlyWithItsData can still override a
    // stored maker-server choice when no access data are found.
    readSettings();
    // activated is emitted only for a choice made by the user, so setCurrentIndex in readSettings
    // never opens the file dialog.
    connect(ui->fotoLayout_, qOverload<int>(&QComboBox::activated), this,
            &MXVPhotoAlbumUploadDialog::fotoLayoutSelection);
    offerMakerServerOnlyWithItsData();

    m_photoCount = countAlbumPhotos();
    ui->lblPhotoCnt->setText(tr("Das Fotoalbum umfasst %1 Fotos.").arg(m_photoCount));
    ui->lblPhotosPerPage->setText(tr("Fotos pro Seite:"));
    // The default is every photo on one page, e.g. 37 photos give 37 per page. valueChanged is
    // connected only after this setValue, so the start value reaches the document through the
    // direct call below.
    ui->spinBoxPhotosPerPage->setValue(m_photoCount);
    if (m_document)
        m_document->setPhotoAlbumPhotosPerPage(m_photoCount);
    connect(ui->spinBoxPhotosPerPage, qOverload<int>(&QSpinBox::valueChanged), this,
            &MXVPhotoAlbumUploadDialog::slot_photosPerPageChanged);
    growToLayout(this);
}

MXVPhotoAlbumUploadDialog::~MXVPhotoAlbumUploadDialog()
{
    // The handler is a child of the dialog; deleting it here also takes it out of the child list,
    // so the QObject destructor does not delete it again.
    delete m_ftpHandler;
    delete ui;
}

QString MXVPhotoAlbumUploadDialog::programFolder()
{
    // A relative folder set through setProgramFolder is resolved against the current working
    // directory by QFileInfo.
    const QString& folder = programFolderSetting();
    if (!folder.isEmpty())
        return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void MXVPhotoAlbumUploadDialog::setProgramFolder(const QString& folder)
{
    programFolderSetting() = folder;
}

QString MXVPhotoAlbumUploadDialog::serverDataPath()
{
    // The maker-server access file lies in programFolder, so setProgramFolder moves it too.
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + PhotoAlbumServerAccess::fileName());
}

// --- settings --------------------------------------------------------------------------------

void MXVPhotoAlbumUploadDialog::readSettings()
{
    // Layout index defaults to 0, the first shipped layout.
    const int layout = setting(SettingsKeys::PhotoAlbumUploadLayoutIndex, 0).toInt();
    ui->fotoLayout_->setCurrentIndex(layout);
    ui->host_->setText(setting(SettingsKeys::PhotoAlbumUploadHost, QString()).toString());
    ui->userID_->setText(setting(SettingsKeys::PhotoAlbumUploadUserId, QString()).toString());
    const bool remember = setting(SettingsKeys::PhotoAlbumUploadRemember, false).toBool();
    ui->password_->setText(KeptSecret::load(key(SettingsKeys::PhotoAlbumUploadPassword), remember));
    ui->filename_->setText(setting(SettingsKeys::PhotoAlbumUploadFilename, QString()).toString());
    ui->rememberPassword_->setChecked(remember);
    if (!KeptSecret::keyringAvailable()) {
        ui->rememberPassword_->setToolTip(
            tr("Kein Schlüsselbund verfügbar: das Passwort gilt nur bis zum Programmende."));
    }
    // Stored value 1, also the default, selects the maker's server; any other value selects the
    // own server. writeSettings stores 1 or 2.
    if (setting(SettingsKeys::PhotoAlbumUploadServerSelection, 1).toInt() == 1)
        ui->rbtHarventisServer_->setChecked(true);
    else
        ui->rbtCustomServer_->setChecked(true);
    // A shipped layout's path is always rebuilt from its index; only the own layout takes the
    // stored script path.
    if (layout >= 0 && layout < OwnLayout)
        m_layoutScriptPath = shippedLayoutPath(layout);
    else if (layout == OwnLayout)
        m_layoutScriptPath = setting(SettingsKeys::PhotoAlbumUploadLayout, QString()).toString();
    else
        m_layoutScriptPath.clear();
    // A script named by the settings (perhaps by a settings file read in) runs
    // only once the user has confirmed it.
    m_layoutFromSettings = layout == OwnLayout && !m_layoutScriptPath.isEmpty();
}

// upload_clicked calls this only once every check has passed, so a cancelled or incomplete attempt
// leaves the stored settings as they were.
void MXVPhotoAlbumUploadDialog::writeSettings()
{
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadLayoutIndex), ui->fotoLayout_->currentIndex());
    // For a shipped layout this stores the shipped path too, but readSettings ignores it and
    // rebuilds the path from the index.
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadLayout), m_layoutScriptPath);
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadHost), ui->host_->text());
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadUserId), ui->userID_->text());
    KeptSecret::keep(key(SettingsKeys::PhotoAlbumUploadPassword), ui->password_->text(),
                     ui->rememberPassword_->isChecked());
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadFilename), ui->filename_->text());
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadRemember), ui->rememberPassword_->isChecked());
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadServerSelection),
                            ui->rbtHarventisServer_->isChecked() ? 1 : 2);
}

// --- the form --------------------------------------------------------------------------------

void MXVPhotoAlbumUploadDialog::fotoLayoutSelection(int itemID)
{
    // A layout picked in the combo counts as chosen by the user, so confirmLayoutFromSettings no
    // longer asks before running it.
    m_layoutFromSettings = false;
    if (itemID >= 0 && itemID < OwnLayout) {
        m_layoutScriptPath = shippedLayoutPath(itemID);
        return;
    }
    // Cleared before the file dialog, so cancelling it leaves no layout, and upload_clicked then
    // warns that a layout must be chosen.
    m_layoutScriptPath.clear();
    if (itemID != OwnLayout)
        return;
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::OpenFileName;
    request.caption = tr("Layout-Datei auswählen");
    request.directory = QDir::toNativeSeparators(MXVScriptEnv::scriptFolder() + QLatin1Char('/'));
    request.filter = tr("Fotoalbum Layout Dateien (*.js)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(this, request);
    if (answer.accepted && !answer.paths.isEmpty())
        m_layoutScriptPath = answer.paths.first();
}

void MXVPhotoAlbumUploadDialog::server_toggled(bool checked)
{
    // The frame is disabled while the maker's server is chosen and enabled for the own server.
    ui->frame->setEnabled(!checked);
}

void MXVPhotoAlbumUploadDialog::slot_photosPerPageChanged(int newValue)
{
    // The value goes to the same document that runUploadScript is later given.
    if (m_document)
        m_document->setPhotoAlbumPhotosPerPage(newValue);
}

void MXVPhotoAlbumUploadDialog::scriptErrorOccured(QString file, int linenumber, QString message)
{
    MXVMessageBox::critical(
        this, tr("Fehler"),
        tr("Fehler in Datei %1 Zeile %2!\n\nNachricht:\n%3").arg(file).arg(linenumber).arg(message));
}

// --- photos, server access, folder id ----------------------------------------------------------

int MXVPhotoAlbumUploadDialog::countPhotos(const QList<int>& reportIds)
{
    // Gives 0 when there is no database, it is closed or no report is listed. Duplicate ids
    // collapse in the QSet, and a negative count from countDiaryPhotos is clamped to 0.
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen() || reportIds.isEmpty())
        return 0;
    const QSet<int> ids(reportIds.begin(), reportIds.end());
    return qMax(0, PhotoPanelRules::countDiaryPhotos(*db, ids));
}

int MXVPhotoAlbumUploadDialog::countAlbumPhotos() const
{
    return countPhotos(m_reportIds);
}

void MXVPhotoAlbumUploadDialog::offerMakerServerOnlyWithItsData()
{
    // The values read are dropped; the call is made only to set m_serverDataStatus.
    QString host, user, password;
    readServerAccess(&host, &user, &password);
    const bool haveData = m_serverDataStatus == PhotoAlbumServerAccess::Read;
    ui->lblServerData->setVisible(!haveData);
    if (haveData)
        return;
    // No account is built in: an upload there could only end asking for a host name.
    ui->lblServerData->setText(tr("Für den Harventis-Server sind keine Zugangsdaten hinterlegt. Das "
                                  "Fotoalbum kann nur auf einen eigenen Server hochgeladen werden."));
    // Without access data, the own server is forced and the maker-server button is disabled, so
    // the user cannot switch back in this dialog.
    ui->rbtCustomServer_->setChecked(true);
    ui->rbtHarventisServer_->setEnabled(false);
}

void MXVPhotoAlbumUploadDialog::readServerAccess(QString* host, QString* user, QString* password)
{
    // Once a read has given any status other than Read, the file is not read again for this dialog
    // and the strings are left untouched.
    if (m_serverDataStatus != PhotoAlbumServerAccess::Read)
        return;
    // The scheme comes from the same setting as unscrambleLine uses, default 0.
    const int scheme = setting(SettingsKeys::PhotoAlbumServerKey, 0).toInt();
    m_serverDataStatus = PhotoAlbumServerAccess::readFile(serverDataPath(), scheme, host, user, password);
}

QString MXVPhotoAlbumUploadDialog::unscrambleLine(const QString& line)
{
    return PhotoAlbumServerAccess::unscrambleLine(line,
                                                  setting(SettingsKeys::PhotoAlbumServerKey, 0).toInt());
}

QString MXVPhotoAlbumUploadDialog::newUserFolderId()
{
    // Derived from the current time in milliseconds; callers accept it only if it has exactly 8
    // characters.
    return PhotoAlbumServerAccess::folderIdAt(SystemClock::now().toMSecsSinceEpoch());
}

QString MXVPhotoAlbumUploadDialog::storedUserFolderId()
{
    return setting(SettingsKeys::PhotoAlbumUploadUserFolder, QString()).toString();
}

// A stored id is returned with created false. Otherwise a new id is made and stored, and created
// is set true. A new id that does not have 8 characters gives an empty string and is not stored.
QString MXVPhotoAlbumUploadDialog::userFolderId(bool* created)
{
    *created = false;
    const QString stored = storedUserFolderId();
    if (!stored.isEmpty())
        return stored;
    *created = true;
    const QString id = newUserFolderId();
    if (id.size() != 8)
        return QString();
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadUserFolder), id);
    return id;
}

// --- the upload --------------------------------------------------------------------------------

void MXVPhotoAlbumUploadDialog::resetUploadState()
{
    // Clears every flag and counter the handler's reports read, so that nothing from an earlier
    // run steers the next one.
    m_aborted = false;
    m_walking = false;
    m_askBeforeCreatingFolders = true;
    m_folderParts.clear();
    m_partIndex = 0;
    m_connected = false;
    m_remotePageName.clear();
    m_remoteFirstPageName.clear();
    m_targetFolderPath.clear();
    m_stoppedAfterListing = false;
    // A clean-up listing that failed must never make a later listing count as one.
    m_cleaning = false;
    m_cleanupStage = 0;
    m_filesToRemove = 0;
    m_filesRemoved = 0;
}

void MXVPhotoAlbumUploadDialog::setAborted(bool aborted)
{
    // Passing false does nothing; the flag is cleared only by resetUploadState and when a transfer
    // starts listing.
    if (!aborted)
        return;
    ui->progressBar_->reset();
    ui->lblProgressBar_->setText(tr("Hochladen abgebrochen."));
    m_aborted = true;
}

MXVFtpHandler* MXVPhotoAlbumUploadDialog::ftpHandler() const
{
    return m_ftpHandler;
}

bool MXVPhotoAlbumUploadDialog::confirmLayoutFromSettings()
{
    // Only an own-layout path taken from the settings needs the question; a layout picked in this
    // dialog runs without one.
    if (!m_layoutFromSettings)
        return true;
    const QMessageBox::StandardButton answer = MXVMessageBox::question(
        this, tr("Fotoalbum hochladen"),
        tr("Das eigene Layout-Script\n%1\nwird ausgeführt. Fortsetzen?").arg(m_layoutScriptPath),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    // After one Yes the dialog does not ask again, even if a later check stops this attempt.
    m_layoutFromSettings = false;
    return true;
}

void MXVPhotoAlbumUploadDialog::upload_clicked()
{
    // A document that is missing or not valid stops here, before any state is touched.
    if (!m_document || !m_document->isValid()) {
        MXVMessageBox::critical(this, tr("Fehler"), tr("Es ist kein Rivuvoroziz geöffnet."));
        return;
    }
    resetUploadState();
    m_document->clearUploadImagePaths();
    const bool makerServer = ui->rbtHarventisServer_->isChecked();
    // The document learns the target and the photo limit before the script runs, so the layout
    // script can act on them.
    m_document->setUpload2HarventisServer(makerServer);
    m_document->setMaxHarventisServerImageCount(MakerServerPhotoLimit);
    ui->progressBar_->reset();

    QString host, user, password, targetPath;
    bool folderIdMadeNow = false;
    QString folderId;
    if (makerServer) {
        // If the access data were not read, the strings stay empty and the host check below stops
        // the upload with a host-name warning.
        readServerAccess(&host, &user, &password);
        if (m_serverDataStatus != PhotoAlbumServerAccess::Read) {
            // No account is built in: the fallback is empty unless deployed data say otherwise.
            host.clear();
            user.clear();
            password.clear();
        }
        // E.g. 120 photos against the limit of 100 asks first; Cancel ends the attempt before any
        // setting or upload state is stored.
        if (m_photoCount > MakerServerPhotoLimit) {
            MXVMessageBox::Request request;
            request.icon = MXVMessageBox::Question;
            request.title = tr("Fotoalbum hochladen");
            request.text =
                tr("Ihr Fotoalbum enthält %1 Fotos\nAuf den Harventis-Server können maximal %2 Fotos "
                   "hochgeladen werden.\nEs werden also nicht alle Fotos hochgeladen.")
                    .arg(m_photoCount)
                    .arg(MakerServerPhotoLimit);
            request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
            request.buttonTexts.insert(QMessageBox::Ok, tr("Fotoalbum hochladen"));
            request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
            if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
                return;
        }
        // A new id is kept only once an upload into its folder has succeeded.
        folderId = storedUserFolderId();
        if (folderId.isEmpty()) {
            folderIdMadeNow = true;
            folderId = newUserFolderId();
            if (folderId.size() != 8)
                folderId.clear();
        }
        if (folderId.isEmpty()) {
            MXVMessageBox::critical(this, tr("Fehler"),
                                    tr("Fehler beim Erstellen des User-Ordners.\n Das Fotoalbum konnte nicht "
                                       "hochgeladen werden."));
            return;
        }
        // E.g. id "ab12cd34" gives the target www/ab12cd34/index.html.
        targetPath = QStringLiteral("www/%1/index.html").arg(folderId);
        // Folders on the maker's server are created without asking.
        m_askBeforeCreatingFolders = false;
    } else {
        host = ui->host_->text();
        user = ui->userID_->text();
        password = ui->password_->text();
        // For the own server, every value is taken as typed in the form.
        targetPath = ui->filename_->text();
    }

    const QString missing = tr("Fehlende Eingabe");
    if (m_layoutScriptPath.isEmpty()) {
        MXVMessageBox::warning(this, missing, tr("Sie müssen ein Layout auswählen!"));
        return;
    }
    // This is asked only after a layout exists and before the required values are checked.
    if (!confirmLayoutFromSettings())
        return;
    // The values are checked in this order, and only the first empty one is reported.
    const QList<QPair<QString, QString>> required = {
        {host, tr("Sie müssen einen Hostnamen eingeben!")},
        {user, tr("Sie müssen eine User-ID eingeben!")},
        {password, tr("Sie müssen ein Passwort eingeben!")},
        {targetPath, tr("Sie müssen einen Dateinamen eingeben!")}};
    for (const auto& [value, text] : required) {
        if (value.isEmpty()) {
            MXVMessageBox::warning(this, missing, text);
            return;
        }
    }
    // The pending id is written only by slot_ftpDone after a success; a stored id needs no pending
    // copy.
    m_pendingUserFolderId = folderIdMadeNow ? folderId : QString();

    ui->lblProgressBar_->setText(tr("Hochladen wird vorbereitet."));
    // A disabled upload button marks a running upload: closeDialog_clicked asks before closing,
    // and slot_ftpDone enables the button again.
    ui->upload_->setEnabled(false);

    // m_host is kept for the success address of the own server and is cleared again after a
    // failure.
    m_host = PhotoAlbumUploadRules::ftpHost(host);
    writeSettings();
    m_ftpHandler->host = m_host;
    m_ftpHandler->user = user;
    m_ftpHandler->password = password;

    // The target splits the remote path into folder, first page name, base name, suffix and image
    // folder name; the document gets the parts the script needs.
    const PhotoAlbumUploadRules::Target target = PhotoAlbumUploadRules::target(targetPath);
    m_remoteFirstPageName = target.firstPageName;
    m_remotePageName = target.firstPageName;
    m_baseName = target.baseName;
    m_suffix = target.suffix;
    m_imageFolderName = target.imageFolderName;
    m_document->setPhotoAlbumFileName(m_baseName);
    m_document->setPhotoAlbumFileSuffix(m_suffix);
    m_document->setPhotoAlbumDir(m_imageFolderName);

    const QFileInfo script(QDir::fromNativeSeparators(m_layoutScriptPath));
    m_document->setPhotoAlbumEntryIds(m_reportIds);
    // A layout that never reports its pages uploads the first one only, and
    // a page left by an earlier run is never taken for this album's.
    m_document->setPhotoAlbumPageCnt(0);
    // Clearing the temp file first means an empty value after the run can only mean this run made
    // no page.
    m_document->setLastScriptTempFile(QString());
    QString missingScript;
    {
        // The block ends the script environment and the wait cursor before any message box below
        // appears.
        MXVScriptEnv scriptEnv;
        connect(&scriptEnv, &MXVScriptEnv::scriptErrorOccured, this,
                &MXVPhotoAlbumUploadDialog::scriptErrorOccured);
        WaitCursorGuard waitCursor;
        missingScript = scriptEnv.runUploadScript(m_document, script.fileName(), script.path());
    }
    // A null string means the script ran; any other string names the script that could not be
    // opened.
    if (!missingScript.isNull()) {
        MXVMessageBox::critical(this, tr("Fehler"),
                                tr("Layout-Script\n%1\nkonnte nicht geöffnet werden.\nFotoalbum konnte nicht "
                                   "erstellt werden.")
                                    .arg(missingScript));
        ui->upload_->setEnabled(true);
        setAborted(true);
        return;
    }

    ui->progressBar_->show();
    // The script leaves the first page's local path and the local image folder in the document.
    m_localPagePath = m_document->lastScriptTempFile();
    m_localImageFolder = m_document->tempFolder();
    QString buildError;
    if (m_localPagePath.isEmpty())
        buildError = tr("Fehler im Layout-Script: HTML-Datei wurde nicht erstellt.\nFotoalbum konnte nicht "
                        "erstellt werden.");
    else if (m_localImageFolder.isEmpty())
        buildError = tr("Fehler im Layout-Script: Foto-Ordner wurde nicht erstellt.\nFotoalbum konnte nicht "
                        "erstellt werden.");
    if (!buildError.isEmpty()) {
        MXVMessageBox::critical(this, tr("Fehler"), buildError);
        ui->upload_->setEnabled(true);
        setAborted(true);
        return;
    }
    // queuePages derives every further local page name from this first page path.
    m_firstLocalPagePath = m_localPagePath;
    m_targetFolderPath = target.folderPath;

    // A folder path other than empty or "." means the connection is opened here, and the folders
    // are walked in startTransfer.
    if (!m_targetFolderPath.isEmpty() && m_targetFolderPath != QLatin1String(".")) {
        m_ftpHandler->connectToServer();
        m_connected = true;
        // A stored folder id means the folder was used before, so its old files are removed before
        // the new album goes in.
        if (makerServer && !folderIdMadeNow) {
            m_userFolderPath = m_targetFolderPath;
            m_userImageFolderPath = m_userFolderPath + QLatin1Char('/') + m_imageFolderName;
            cleanRemoteFolder(m_userFolderPath, 1);
        } else {
            startTransfer();
        }
    } else {
        startTransfer();
    }
}

void MXVPhotoAlbumUploadDialog::startTransfer()
{
    // The same test as in upload_clicked, so a folder path here always comes with an open
    // connection.
    if (!m_targetFolderPath.isEmpty() && m_targetFolderPath != QLatin1String(".")) {
        m_walking = true;
        // E.g. "www/ab12cd34" gives the parts www and ab12cd34; slot_ftpChangeDirFinished steps
        // through them one changeDir at a time.
        m_folderParts = m_targetFolderPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        m_partIndex = 0;
        if (!m_folderParts.isEmpty()) {
            m_ftpHandler->changeDir(m_folderParts.first());
            return;
        }
        // A path made only of slashes has no parts, so the files go into the current remote
        // folder.
        m_walking = false;
    }
    m_aborted = false;
    // The second argument tells the handler whether a connection is still needed, which is the
    // case only when no folder path was given.
    m_ftpHandler->listCurrentDir(m_remoteFirstPageName, !m_connected);
    m_connected = true;
    // The pages are queued right after the listing is requested, without waiting for its answer; a
    // name clash found in slot_ftpListFinished stops the queued transfers with abortAndClose.
    queuePages();
}

void MXVPhotoAlbumUploadDialog::queuePages()
{
    const int pages = m_document->getPhotoAlbumPageCnt();
    // The five chopped characters are the first page's ".html" ending; e.g. /tmp/a/album.html
    // gives the stem /tmp/a/album.
    const QString stem = m_firstLocalPagePath.chopped(5);
    // The progress counts every byte of the album once.
    m_bytesTotal = QFileInfo(m_firstLocalPagePath).size();
    // With a page count of 3, the pages album.html, album_1.html and album_2.html are sent; a
    // count of 0 or 1 sends the first page only.
    for (int page = 1; page < pages; ++page)
        m_bytesTotal += QFileInfo(stem + QStringLiteral("_%1.html").arg(page)).size();
    for (const QString& image : m_document->getImageFiles4Upload())
        m_bytesTotal += QFileInfo(image).size();

    m_localPagePath = m_firstLocalPagePath;
    m_remotePageName = m_remoteFirstPageName;
    // A refused page closes the connection, and slot_ftpDone then reports the end of the run.
    if (!uploadFile(false)) {
        m_ftpHandler->abortAndClose();
        return;
    }
    for (int page = 1; page < pages; ++page) {
        m_localPagePath = stem + QStringLiteral("_%1.html").arg(page);
        // Remote names follow the target's base name and suffix, e.g. page 2 becomes
        // <base>_2.<suffix>.
        m_remotePageName = m_baseName + QStringLiteral("_%1.").arg(page) + m_suffix;
        if (!uploadFile(false)) {
            m_ftpHandler->abortAndClose();
            return;
        }
    }
    // With m_walking false, the answer goes to the image branch of slot_ftpChangeDirFinished:
    // success sends the images, failure makes the folder first.
    m_ftpHandler->changeDir(m_imageFolderName);
}

bool MXVPhotoAlbumUploadDialog::uploadFile(bool connectFirst)
{
    qDebug() << "uploadFile";
    // Every call shown here passes false, because the connection already exists.
    if (connectFirst)
        m_ftpHandler->connectToServer();
    if (m_localPagePath.isEmpty()) {
        MXVMessageBox::critical(this, tr("Fehler"),
                                tr("Quelldatei ist leer.\nFotoalbum konnte nicht erstellt werden."));
        return false;
    }
    // These reset the byte count that slot_ftpPutFinished and slot_ftpProgress build on.
    m_bytesFinished = 0;
    m_currentTransferSize = 0;
    return m_ftpHandler->putFile(m_localPagePath, m_remotePageName);
}

void MXVPhotoAlbumUploadDialog::uploadImages()
{
    qDebug() << "uploadImages";
    // Each image goes under its own file name into the current remote folder, which is the image
    // folder at this point; queuing stops at the first refused file.
    for (const QString& path : m_document->getImageFiles4Upload()) {
        const QFileInfo image(path);
        if (!m_ftpHandler->putFile(image.absoluteFilePath(), image.fileName()))
            break;
    }
}

// The stage says what follows: 1 goes on to the image folder, 2 goes on to startTransfer.
// m_cleaning routes the next listing to the removal branch.
void MXVPhotoAlbumUploadDialog::cleanRemoteFolder(const QString& folder, int stage)
{
    m_cleanupStage = stage;
    m_cleaning = true;
    m_folderBeingCleaned = folder;
    m_ftpHandler->listDir(folder);
}

void MXVPhotoAlbumUploadDialog::continueCleanup()
{
    if (m_cleanupStage == 1)
        cleanRemoteFolder(m_userImageFolderPath, 2);
    else
        startTransfer();
}

void MXVPhotoAlbumUploadDialog::closeDialog_clicked()
{
    // An enabled upload button means nothing is running, so the dialog just closes.
    if (ui->upload_->isEnabled()) {
        accept();
        return;
    }
    if (MXVMessageBox::question(this, tr("Warnung"),
                                tr("Wollen Sie das Hochladen des Fotoalbums wirklich abbrechen?"),
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Same end state as setAborted(true), set directly because the dialog is closing anyway.
    m_ftpHandler->abortAndClose();
    ui->progressBar_->reset();
    ui->lblProgressBar_->setText(tr("Hochladen abgebrochen."));
    m_aborted = true;
    // The dialog is gone for the user: a late answer of the server shows nothing.
    disconnect(m_ftpHandler, nullptr, this, nullptr);
    reject();
}

// --- the handler's reports -----------------------------------------------------------------------

void MXVPhotoAlbumUploadDialog::slot_ftpConnectStarted(int)
{
    ui->lblProgressBar_->setText(tr("Verbinden..."));
}

void MXVPhotoAlbumUploadDialog::slot_ftpLoginStarted(int)
{
    ui->lblProgressBar_->setText(tr("Anmelden..."));
}

void MXVPhotoAlbumUploadDialog::slot_ftpListStarted(int)
{
    ui->lblProgressBar_->setText(tr("Verbunden"));
}

void MXVPhotoAlbumUploadDialog::slot_ftpPutStarted(int)
{
    ui->lblProgressBar_->setText(tr("Hochladen: ") + QStringLiteral("0%"));
}

void MXVPhotoAlbumUploadDialog::showServerDataMessage()
{
    // The own server's failures are the server's own answer alone.
    if (!m_document->isUpload2HarventisServer())
        return;
    QString text;
    // Read and any other status show nothing, so the user sees the failure label only.
    switch (m_serverDataStatus) {
    case PhotoAlbumServerAccess::FileMissing:
        text = tr("Upload-Fehler 1: keine Serverdaten.\nBitte wenden Sie sich an den Support.");
        break;
    case PhotoAlbumServerAccess::FileUnreadable:
        text = tr("Upload-Fehler 2: keine Serverdaten.\nSie benötigen Leserechte auf den Ordner %1.")
                   .arg(serverDataPath());
        break;
    case PhotoAlbumServerAccess::DataIncomplete:
        text = tr("Upload-Fehler 3: Fehler in den Serverdaten.\nBitte wenden Sie sich an den Support.");
        break;
    default:
        return;
    }
    MXVMessageBox::critical(this, tr("Upload-Fehler"), text);
}

void MXVPhotoAlbumUploadDialog::slot_ftpConnectFinished(bool error)
{
    // On success the label is cleared; a failure may come from missing access data, so the data
    // status is reported too.
    if (!error) {
        ui->lblProgressBar_->clear();
        return;
    }
    ui->lblProgressBar_->setText(tr("Verbinden fehlgeschlagen."));
    showServerDataMessage();
}

void MXVPhotoAlbumUploadDialog::slot_ftpLoginFinished(bool error)
{
    // Handled like the connect report: the label on failure, plus the access-data status for the
    // maker's server.
    if (!error) {
        ui->lblProgressBar_->clear();
        return;
    }
    ui->lblProgressBar_->setText(tr("Anmelden fehlgeschlagen."));
    showServerDataMessage();
}

void MXVPhotoAlbumUploadDialog::slot_ftpListFinished(bool error, QList<FtpListEntry> dirList)
{
    // A failed listing does nothing further here, and the run goes on to slot_ftpDone.
    if (error) {
        ui->lblProgressBar_->setText(tr("Dateizugriff fehlgeschlagen."));
        return;
    }
    if (m_cleaning) {
        m_filesToRemove = 0;
        m_filesRemoved = 0;
        // Only files count; subfolders are neither counted nor removed.
        for (const FtpListEntry& entry : dirList)
            if (!entry.isDir)
                ++m_filesToRemove;
        m_cleaning = false;
        // An empty folder goes straight to the next stage, because no removal report will come.
        if (m_filesToRemove == 0) {
            continueCleanup();
            return;
        }
        // slot_ftpRemoveFileFinished counts one report per removal and goes on after the last one.
        for (const FtpListEntry& entry : dirList)
            if (!entry.isDir)
                m_ftpHandler->removeFile(m_folderBeingCleaned + QLatin1Char('/') + entry.name);
        return;
    }
    ui->lblProgressBar_->clear();
    // The pointers refer to entries of dirList and are used only within this call.
    const FtpListEntry* page = nullptr;
    const FtpListEntry* images = nullptr;
    for (const FtpListEntry& entry : dirList) {
        if (!page && entry.name == m_remoteFirstPageName)
            page = &entry;
        if (!images && entry.name == m_imageFolderName)
            images = &entry;
        if (page && images)
            break;
    }
    QString clash;
    // The first page's name as a folder, or the image folder's name as a file, would block the
    // upload; any other listing lets the queued transfers go on.
    if (page && page->isDir)
        clash = tr("Hochladen nicht möglich, da ein Verzeichnis mit dem Namen %1 existiert!")
                    .arg(m_remoteFirstPageName);
    else if (images && !images->isDir)
        clash =
            tr("Hochladen nicht möglich, da eine Datei mit dem Namen %1 existiert!").arg(m_imageFolderName);
    if (clash.isEmpty())
        return;
    MXVMessageBox::warning(this, tr("Fehler"), clash);
    m_ftpHandler->abortAndClose();
    setAborted(true);
    // Our client reports the pages it dropped as an error; this stop is no failure.
    m_stoppedAfterListing = true;
}

void MXVPhotoAlbumUploadDialog::slot_ftpPutFinished(bool error)
{
    if (error) {
        ui->lblProgressBar_->setText(tr("Hochladen fehlgeschlagen."));
        return;
    }
    // The finished file's size, last given by slot_ftpProgress, is added to the running byte
    // count.
    m_bytesFinished += m_currentTransferSize;
    m_currentTransferSize = 0;
    ui->lblProgressBar_->clear();
}

void MXVPhotoAlbumUploadDialog::slot_ftpChangeDirFinished(bool error)
{
    // Outside the folder walk, this can only be the answer for the image folder.
    if (!m_walking) {
        if (!error)
            uploadImages();
        else
            m_ftpHandler->makeDir(m_imageFolderName);
        return;
    }
    if (!error) {
        // E.g. with the parts www and ab12cd34, the first success moves to ab12cd34, and the
        // second ends the walk.
        ++m_partIndex;
        if (m_partIndex < m_folderParts.size()) {
            m_ftpHandler->changeDir(m_folderParts.at(m_partIndex));
            return;
        }
        m_walking = false;
        m_folderParts.clear();
        m_partIndex = 0;
        m_aborted = false;
        // The folders exist now, so the listing and the pages follow as in startTransfer's case
        // without a folder path.
        m_ftpHandler->listCurrentDir(m_remoteFirstPageName, false);
        queuePages();
        return;
    }
    // The question is asked at most once per run, and never for the maker's server.
    if (m_askBeforeCreatingFolders) {
        const QMessageBox::StandardButton answer = MXVMessageBox::question(
            this, tr("Warnung"),
            tr("Der Pfad \n %1 \nexistiert nicht auf dem Server!\nSollen die nötigen Ordner angelegt werden?")
                .arg(m_targetFolderPath),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            m_ftpHandler->abortAndClose();
            return;
        }
    }
    m_askBeforeCreatingFolders = false;
    // The missing part is made, and slot_ftpMakeDirFinished enters it and carries on with the
    // walk.
    m_ftpHandler->makeDir(m_folderParts.at(m_partIndex));
}

void MXVPhotoAlbumUploadDialog::slot_ftpMakeDirFinished(bool error)
{
    if (!error) {
        // After a successful makeDir, the same folder is entered, so the walk or the image upload
        // goes on as if it had existed.
        m_ftpHandler->changeDir(m_walking ? m_folderParts.at(m_partIndex) : m_imageFolderName);
        return;
    }
    if (m_walking) {
        m_walking = false;
        m_folderParts.clear();
    }
    // A folder that could not be made aborts the run, and slot_ftpDone shows it as aborted.
    setAborted(true);
}

void MXVPhotoAlbumUploadDialog::slot_ftpRemoveFileFinished(bool)
{
    // Failed removals are counted too, so the cleanup goes on to the next stage even if a file
    // stayed.
    ++m_filesRemoved;
    qDebug() << "removed File " << m_filesRemoved << " of " << m_filesToRemove;
    if (m_filesRemoved < m_filesToRemove)
        return;
    m_filesRemoved = 0;
    m_filesToRemove = 0;
    continueCleanup();
}

void MXVPhotoAlbumUploadDialog::slot_ftpError(QString message)
{
    MXVMessageBox::critical(this, tr("FTP-Fehler"), message);
}

void MXVPhotoAlbumUploadDialog::slot_ftpDone(bool error)
{
    const bool aborted = m_aborted;
    // A stop after a name clash is shown as aborted, not failed, because setAborted already set
    // m_aborted.
    if (m_stoppedAfterListing)
        error = false;
    // A run that ends while cleaning must not leave the next listing treated as a clean-up
    // listing.
    m_cleaning = false;
    m_cleanupStage = 0;
    if (error || aborted) {
        if (error)
            ui->lblProgressBar_->setText(tr("Hochladen fehlgeschlagen."));
        MXVMessageBox::critical(this, tr("Fotoalbum hochladen"),
                                error ? tr("Hochladen fehlgeschlagen.") : tr("Hochladen abgebrochen."));
        // After a failure the form is ready for another attempt, and a folder id made in this run
        // is not stored.
        resetUploadState();
        m_host.clear();
        ui->upload_->setEnabled(true);
        return;
    }
    ui->lblProgressBar_->setText(tr("Hochladen beendet."));
    QString url;
    if (m_document && m_document->isUpload2HarventisServer()) {
        // A new folder id is stored only now that an upload into it has succeeded.
        if (!m_pendingUserFolderId.isEmpty()) {
            CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadUserFolder), m_pendingUserFolderId);
            m_pendingUserFolderId.clear();
        }
        bool created = false;
        // The pending id has just been stored, so this returns the stored id.
        const QString id = userFolderId(&created);
        const QString webHost = setting(PhotoAlbumServerWebHost, QString()).toString();
        // Without an id or a configured web host, there is no address to show, and the dialog
        // closes directly.
        if (id.isEmpty() || webHost.isEmpty()) {
            accept();
            return;
        }
        url = PhotoAlbumUploadRules::makerServerAddress(webHost, id);
    } else {
        url = PhotoAlbumUploadRules::ownServerAddress(m_host, m_targetFolderPath, m_remoteFirstPageName);
    }
    // The success dialog is modal, and the upload dialog closes only after it.
    MXVPhotoAlbumUploadSuccessDialog success(this, url);
    success.exec();
    accept();
}

void MXVPhotoAlbumUploadDialog::slot_ftpProgress(qlonglong done, qlonglong total)
{
    // total is the size of the file now being sent; slot_ftpPutFinished adds it to
    // m_bytesFinished.
    m_currentTransferSize = total;
    // E.g. 500 bytes finished plus 300 of the current file against a total of 2000 gives 40. The
    // 64-bit product keeps large albums from overflowing, and a zero total shows 0.
    const qint64 percent = m_bytesTotal > 0 ? (m_bytesFinished + done) * 100 / m_bytesTotal : 0;
    ui->progressBar_->setValue(int(percent));
    ui->progressBar_->repaint();
    // The percent is padded to width 2, so 5 shows as " 5%".
    ui->lblProgressBar_->setText(tr("Hochladen:  %1").arg(percent, 2) + QLatin1Char('%'));
}

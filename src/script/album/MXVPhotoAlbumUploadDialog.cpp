#include "script/album/MXVPhotoAlbumUploadDialog.h"

#include "ui_MXVPhotoAlbumUploadDialog.h"

#include "common/CBtSettings.h"
#include "common/KeptSecret.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "media/PhotoPanelRules.h"
#include "platform/SystemClock.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVFtpHandler.h"
#include "script/album/PhotoAlbumServerAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QSet>

namespace {

QString key(const char* name)
{
    return QLatin1String(name);
}

QVariant setting(const char* name, const QVariant& fallback)
{
    QVariant value;
    return CBtSettings::readValue(key(name), value) ? value : fallback;
}

QString& programFolderSetting()
{
    static QString folder;
    return folder;
}

// The shipped upload layouts, by the index of the layout combo box.
const char* const ShippedLayouts[] = {"photoalbum-tab.upload.js", "photoalbum.upload.js",
                                      "photoalbum-ot.upload.js"};
constexpr int OwnLayout = 3;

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
    connect(ui->closeDialog_, &QPushButton::clicked, this, &MXVPhotoAlbumUploadDialog::closeDialog_clicked);
    connect(ui->upload_, &QPushButton::clicked, this, &MXVPhotoAlbumUploadDialog::upload_clicked);
    connect(ui->rbtHarventisServer_, &QRadioButton::toggled, this,
            &MXVPhotoAlbumUploadDialog::server_toggled);

    ui->fotoLayout_->addItem(tr("Foto-Tabelle mit Texten"));
    ui->fotoLayout_->addItem(tr("Foto-Spalte mit Texten"));
    ui->fotoLayout_->addItem(tr("Foto-Spalte nur mit Foto-Kommentaren"));
    ui->fotoLayout_->addItem(tr("Eigenes Layout wählen"));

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
    m_serverDataStatus = PhotoAlbumServerAccess::Read;
    ui->progressBar_->reset();
    ui->progressBar_->hide();
    ui->upload_->setEnabled(true);

    readSettings();
    connect(ui->fotoLayout_, qOverload<int>(&QComboBox::activated), this,
            &MXVPhotoAlbumUploadDialog::fotoLayoutSelection);

    m_photoCount = countAlbumPhotos();
    ui->lblPhotoCnt->setText(tr("Das Fotoalbum umfasst %1 Fotos.").arg(m_photoCount));
    ui->lblPhotosPerPage->setText(tr("Fotos pro Seite:"));
    ui->spinBoxPhotosPerPage->setValue(m_photoCount);
    if (m_document)
        m_document->setPhotoAlbumPhotosPerPage(m_photoCount);
    connect(ui->spinBoxPhotosPerPage, qOverload<int>(&QSpinBox::valueChanged), this,
            &MXVPhotoAlbumUploadDialog::slot_photosPerPageChanged);
}

MXVPhotoAlbumUploadDialog::~MXVPhotoAlbumUploadDialog()
{
    delete m_ftpHandler;
    delete ui;
}

QString MXVPhotoAlbumUploadDialog::programFolder()
{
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
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + PhotoAlbumServerAccess::fileName());
}

// --- settings --------------------------------------------------------------------------------

void MXVPhotoAlbumUploadDialog::readSettings()
{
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
    if (setting(SettingsKeys::PhotoAlbumUploadServerSelection, 1).toInt() == 1)
        ui->rbtHarventisServer_->setChecked(true);
    else
        ui->rbtCustomServer_->setChecked(true);
    if (layout >= 0 && layout < OwnLayout)
        m_layoutScriptPath = shippedLayoutPath(layout);
    else if (layout == OwnLayout)
        m_layoutScriptPath = setting(SettingsKeys::PhotoAlbumUploadLayout, QString()).toString();
    else
        m_layoutScriptPath.clear();
}

void MXVPhotoAlbumUploadDialog::writeSettings()
{
    CBtSettings::writeValue(key(SettingsKeys::PhotoAlbumUploadLayoutIndex), ui->fotoLayout_->currentIndex());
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
    if (itemID >= 0 && itemID < OwnLayout) {
        m_layoutScriptPath = shippedLayoutPath(itemID);
        return;
    }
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
    ui->frame->setEnabled(!checked);
}

void MXVPhotoAlbumUploadDialog::slot_photosPerPageChanged(int newValue)
{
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

void MXVPhotoAlbumUploadDialog::readServerAccess(QString* host, QString* user, QString* password)
{
    if (m_serverDataStatus != PhotoAlbumServerAccess::Read)
        return;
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
    return PhotoAlbumServerAccess::folderIdAt(SystemClock::now().toMSecsSinceEpoch());
}

QString MXVPhotoAlbumUploadDialog::userFolderId(bool* created)
{
    *created = false;
    const QString stored = setting(SettingsKeys::PhotoAlbumUploadUserFolder, QString()).toString();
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

void MXVPhotoAlbumUploadDialog::resetUploadState() {}

void MXVPhotoAlbumUploadDialog::upload_clicked() {}

void MXVPhotoAlbumUploadDialog::closeDialog_clicked()
{
    if (ui->upload_->isEnabled())
        accept();
}

void MXVPhotoAlbumUploadDialog::slot_ftpConnectStarted(int) {}
void MXVPhotoAlbumUploadDialog::slot_ftpLoginStarted(int) {}
void MXVPhotoAlbumUploadDialog::slot_ftpListStarted(int) {}
void MXVPhotoAlbumUploadDialog::slot_ftpPutStarted(int) {}
void MXVPhotoAlbumUploadDialog::slot_ftpConnectFinished(bool) {}
void MXVPhotoAlbumUploadDialog::slot_ftpLoginFinished(bool) {}
void MXVPhotoAlbumUploadDialog::slot_ftpListFinished(bool, QList<FtpListEntry>) {}
void MXVPhotoAlbumUploadDialog::slot_ftpPutFinished(bool) {}
void MXVPhotoAlbumUploadDialog::slot_ftpChangeDirFinished(bool) {}
void MXVPhotoAlbumUploadDialog::slot_ftpMakeDirFinished(bool) {}
void MXVPhotoAlbumUploadDialog::slot_ftpRemoveFileFinished(bool) {}
void MXVPhotoAlbumUploadDialog::slot_ftpError(QString) {}
void MXVPhotoAlbumUploadDialog::slot_ftpDone(bool) {}
void MXVPhotoAlbumUploadDialog::slot_ftpProgress(qlonglong, qlonglong) {}

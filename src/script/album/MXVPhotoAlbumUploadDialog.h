#pragma once

#include "platform/FtpClient.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class MXVDocument;
class MXVFtpHandler;

namespace Ui {
class MXVPhotoAlbumUploadDialogClass;
}

// "Fotoalbum hochladen": the user chooses the album layout, the server (the
// program maker's photo server or an own FTP server with its access data)
// and the photos per page of the chosen reports' album. "Hochladen" builds
// the album through an upload layout script and sends it through the FTP
// handler; the form is remembered in the settings, a password only in the
// keyring.
class MXVPhotoAlbumUploadDialog : public QDialog
{
    Q_OBJECT
public:
    MXVPhotoAlbumUploadDialog(QWidget* parent, MXVDocument* document, QList<int> reportIds);
    ~MXVPhotoAlbumUploadDialog() override;

    // The folder of the program, where the maker's server data file is
    // looked for (the executable's folder unless set).
    static QString programFolder();
    static void setProgramFolder(const QString& folder);

    // The photos of every category of the reports (by id).
    static int countPhotos(const QList<int>& reportIds);

    void readSettings();
    void writeSettings();
    int countAlbumPhotos() const;
    // Reads the maker's server data file once per dialog: after a failed
    // reading nothing is read again and the values stay as they are.
    void readServerAccess(QString* host, QString* user, QString* password);
    static QString unscrambleLine(const QString& line);
    // The installation's folder id on the maker's server, made (*created)
    // when none is stored; empty when none could be made.
    QString userFolderId(bool* created);
    static QString newUserFolderId();

    // Starts the remote part for the target folder: walks into it, lists it,
    // queues the pages and the change into the image folder.
    void startTransfer();
    // Lists a folder whose files are then removed (stage 1 the user folder,
    // 2 its image folder).
    void cleanRemoteFolder(const QString& folder, int stage);
    // With true: the progress reset, "Hochladen abgebrochen." shown, the upload marked as stopped.
    void setAborted(bool aborted);
    // The handler that sends the album (its port is the tests' way to their server).
    MXVFtpHandler* ftpHandler() const;

    QString layoutScriptPath() const { return m_layoutScriptPath; }
    int photoCount() const { return m_photoCount; }
    int serverDataStatus() const { return m_serverDataStatus; }
    // The full path of the maker's server data file.
    static QString serverDataPath();

public slots:
    void scriptErrorOccured(QString file, int linenumber, QString message);

private slots:
    void upload_clicked();
    void closeDialog_clicked();
    void fotoLayoutSelection(int itemID);
    void server_toggled(bool checked);
    void slot_ftpConnectStarted(int id);
    void slot_ftpLoginStarted(int id);
    void slot_ftpListStarted(int id);
    void slot_ftpPutStarted(int id);
    void slot_ftpConnectFinished(bool error);
    void slot_ftpLoginFinished(bool error);
    void slot_ftpListFinished(bool error, QList<FtpListEntry> dirList);
    void slot_ftpPutFinished(bool error);
    void slot_ftpChangeDirFinished(bool error);
    void slot_ftpMakeDirFinished(bool error);
    void slot_ftpRemoveFileFinished(bool error);
    void slot_ftpError(QString message);
    void slot_ftpDone(bool error);
    void slot_ftpProgress(qlonglong done, qlonglong total);
    void slot_photosPerPageChanged(int newValue);

private:
    void resetUploadState();
    // Without readable server data the maker's server is not offered: the own
    // server is chosen and a sentence says why.
    void offerMakerServerOnlyWithItsData();
    bool confirmLayoutFromSettings();
    static QString storedUserFolderId();
    // Queues the pages (steps after the listing) and the change into the image folder.
    void queuePages();
    bool uploadFile(bool connectFirst);
    void uploadImages();
    void continueCleanup();
    void showServerDataMessage();

    Ui::MXVPhotoAlbumUploadDialogClass* ui;
    MXVDocument* m_document;
    QList<int> m_reportIds;
    QPointer<MXVFtpHandler> m_ftpHandler;
    QString m_layoutScriptPath;
    int m_photoCount = 0;
    QString m_host;
    int m_serverDataStatus = 0;
    // The layout path came from the settings and is not confirmed yet.
    bool m_layoutFromSettings = false;

    // The running upload.
    bool m_aborted = false;
    bool m_stoppedAfterListing = false;
    bool m_walking = false;
    QStringList m_folderParts;
    int m_partIndex = 0;
    bool m_askBeforeCreatingFolders = true;
    bool m_connected = false;
    QString m_remotePageName;
    QString m_remoteFirstPageName;
    QString m_baseName;
    QString m_suffix;
    QString m_targetFolderPath;
    QString m_localPagePath;
    QString m_firstLocalPagePath;
    QString m_localImageFolder;
    QString m_imageFolderName;
    qint64 m_bytesTotal = 0;
    qint64 m_bytesFinished = 0;
    qint64 m_currentTransferSize = 0;
    bool m_cleaning = false;
    QString m_folderBeingCleaned;
    int m_filesToRemove = 0;
    int m_filesRemoved = 0;
    QString m_userFolderPath;
    QString m_userImageFolderPath;
    int m_cleanupStage = 0;
    // A folder id made by this upload: kept in the settings once the upload has succeeded.
    QString m_pendingUserFolderId;
};

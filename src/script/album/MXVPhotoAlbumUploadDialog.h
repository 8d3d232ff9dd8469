#pragma once

#include "platform/FtpClient.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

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

    Ui::MXVPhotoAlbumUploadDialogClass* ui;
    MXVDocument* m_document;
    QList<int> m_reportIds;
    QPointer<MXVFtpHandler> m_ftpHandler;
    QString m_layoutScriptPath;
    int m_photoCount = 0;
    QString m_host;
    int m_serverDataStatus = 0;
};

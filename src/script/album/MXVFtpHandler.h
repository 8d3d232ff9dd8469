#pragma once

#include "platform/FtpClient.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QFile;

// The photo album upload's way to an FTP server: queues the commands the
// upload needs on one client at a time and turns the client's reports into a
// signal per command kind, with a German message for each failure. Local
// HTML pages are deleted once they have been uploaded.
class MXVFtpHandler : public QObject
{
    Q_OBJECT
public:
    explicit MXVFtpHandler(QObject* parent = nullptr);
    ~MXVFtpHandler() override;

    // The server as a URL text ("ftp://host"), the user and the password.
    QString host;
    QString user;
    QString password;

    // A new client; connect and login queued.
    void connectToServer();
    // Queues a listing of the current folder, connecting first when asked.
    void listCurrentDir(const QString& listTarget, bool connectFirst);
    int listDir(const QString& folder);
    QString listTarget() const { return m_listTarget; }
    int changeDir(const QString& folder);
    int makeDir(const QString& folder);
    int removeFile(const QString& path);
    // Queues an upload; false (after ftpError) when the names or the local file are unusable.
    bool putFile(const QString& localPath, const QString& remoteName);
    // Ends the connection: the queue is dropped, a transfer stopped; only done still arrives.
    void abortAndClose();

    // The server's port: always 21 in the program; tests reach their own server.
    void setPort(quint16 port) { m_port = port; }

signals:
    void ftpConnectStarted(int commandId);
    void ftpLoginStarted(int commandId);
    void ftpListStarted(int commandId);
    void ftpChangeDirStarted(bool);
    void ftpMakeDirStarted(bool);
    void ftpPutStarted(int commandId);
    void ftpConnectFinished(bool error);
    void ftpLoginFinished(bool error);
    void ftpListFinished(bool error, QList<FtpListEntry> listing);
    void ftpPutFinished(bool error);
    void ftpChangeDirFinished(bool error);
    void ftpMakeDirFinished(bool error);
    void ftpRemoveFileFinished(bool error);
    void ftpDone(bool error);
    void ftpError(QString message);
    void ftpProgress(qlonglong done, qlonglong total);

private slots:
    void slot_commandStarted(int commandId);
    void slot_commandFinished(int commandId, bool error);
    void slot_updateDataTransferProgress(qlonglong readBytes, qlonglong totalBytes);
    void slot_done(bool error);
    void slot_addToDirList(const FtpListEntry& entry);

private:
    // False (with a debug line) when no client is held.
    bool hasClient(const char* operation) const;
    // After an upload: the local file closed, an HTML page deleted.
    void finishLocalFile(int commandId);

    QPointer<FtpClient> m_client;
    quint16 m_port = 21;
    QString m_listTarget;
    QList<FtpListEntry> m_listing;
    QString m_folderToEnter;
    QString m_folderToMake;
    QString m_fileToRemove;
    QMap<int, QFile*> m_uploadFiles;
};

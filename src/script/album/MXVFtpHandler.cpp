/*
 * Drives one FTP client for the photo album upload and turns its reports into signals per command
 * kind. connectToServer makes the client, wires its signals and queues connect and login. The
 * other methods only queue a command and return its id, or -1 or false with no client.
 * slot_commandStarted and slot_commandFinished switch on the client's current command. For most
 * failures they emit ftpError and call abortAndClose, which drops the client. Listing entries
 * gather in m_listing until the List finishes. Each upload's QFile is kept by command id, so
 * finishLocalFile can close it and delete an HTML page afterwards. A connection must be opened
 * before any other command.
 */
#include "script/album/MXVFtpHandler.h"

#include <QDebug>
#include <QFile>
#include <QUrl>

MXVFtpHandler::MXVFtpHandler(QObject* parent) : QObject(parent) {}

MXVFtpHandler::~MXVFtpHandler()
{
    delete m_client;
}

// m_client is a QPointer, so this is also false once the client object has been destroyed, not
// only after abortAndClose.
bool MXVFtpHandler::hasClient(const char* operation) const
{
    if (m_client)
        return true;
    qDebug() << "FTP:" << operation << "without a connection refused";
    return false;
}

void MXVFtpHandler::connectToServer()
{
    m_client = new FtpClient(this);
    connect(m_client, &FtpClient::commandStarted, this, &MXVFtpHandler::slot_commandStarted);
    connect(m_client, &FtpClient::commandFinished, this, &MXVFtpHandler::slot_commandFinished);
    connect(m_client, &FtpClient::dataTransferProgress, this,
            &MXVFtpHandler::slot_updateDataTransferProgress);
    connect(m_client, &FtpClient::done, this, &MXVFtpHandler::slot_done);
    connect(m_client, &FtpClient::listInfo, this, &MXVFtpHandler::slot_addToDirList);
    const QString hostName = QUrl(host).host(QUrl::FullyDecoded);
    m_client->connectToHost(hostName, m_port);
    m_client->login(user, password);
}

// The target is stored even when no client is there, so listTarget() reports the last request
// whether or not it was queued.
void MXVFtpHandler::listCurrentDir(const QString& listTarget, bool connectFirst)
{
    if (!m_listing.isEmpty())
        m_listing.clear();
    m_listTarget = listTarget;
    if (connectFirst)
        connectToServer();
    if (!hasClient("list"))
        return;
    // An empty folder lists the current one; the command id is not returned to the caller.
    m_client->list(QString());
}

int MXVFtpHandler::listDir(const QString& folder)
{
    if (!m_listing.isEmpty())
        m_listing.clear();
    if (!hasClient("list"))
        return -1;
    // The returned id lets the caller match later started and finished signals.
    return m_client->list(folder);
}

int MXVFtpHandler::changeDir(const QString& folder)
{
    if (!hasClient("cd"))
        return -1;
    // Kept only for the debug line on success and cleared there.
    m_folderToEnter = folder;
    return m_client->cd(folder);
}

int MXVFtpHandler::makeDir(const QString& folder)
{
    if (!hasClient("mkdir"))
        return -1;
    // Kept for the failure message, which names the folder.
    m_folderToMake = folder;
    return m_client->mkdir(folder);
}

int MXVFtpHandler::removeFile(const QString& path)
{
    if (!hasClient("remove"))
        return -1;
    // Kept for the failure message, which names the file.
    m_fileToRemove = path;
    return m_client->remove(path);
}

bool MXVFtpHandler::putFile(const QString& localPath, const QString& remoteName)
{
    if (!hasClient("put"))
        return false;
    QString message;
    QFile* file = nullptr;
    // All three refusals share one path: ftpError with the reason, then the whole connection is
    // ended, not just this upload.
    if (localPath.isEmpty()) {
        message = tr("Quelldatei ist leer.\nFotoalbum konnte nicht erstellt werden.");
    } else if (remoteName.isEmpty()) {
        message = tr("Ziel-Dateiname ist leer.\nFotoalbum konnte nicht erstellt werden.");
    } else {
        // The file is a child of the handler and stays in m_uploadFiles after the upload.
        file = new QFile(localPath, this);
        if (!file->open(QIODevice::ReadOnly)) {
            message =
                tr("Temporäre HTML-Datei konnte nicht geöffnet werden.\nFotoalbum konnte nicht erstellt "
                   "werden.");
            delete file;
            file = nullptr;
        }
    }
    if (!message.isEmpty()) {
        emit ftpError(message);
        abortAndClose();
        return false;
    }
    // The client opens the file again when the transfer starts.
    file->close();
    const int id = m_client->put(file, remoteName);
    // Keyed by the put's command id so the Put branch of slot_commandFinished finds this file.
    m_uploadFiles.insert(id, file);
    return true;
}

void MXVFtpHandler::abortAndClose()
{
    if (m_client) {
        qDebug() << "abort and close connection";
        // Only the final done of the dropped commands still reaches the handler.
        disconnect(m_client, &FtpClient::commandStarted, this, &MXVFtpHandler::slot_commandStarted);
        disconnect(m_client, &FtpClient::commandFinished, this, &MXVFtpHandler::slot_commandFinished);
        disconnect(m_client, &FtpClient::dataTransferProgress, this,
                   &MXVFtpHandler::slot_updateDataTransferProgress);
        disconnect(m_client, &FtpClient::listInfo, this, &MXVFtpHandler::slot_addToDirList);
        // A client still owing the dropped commands' done goes once it has
        // reported it; deleted before, that done was lost with it.
        if (m_client->abort())
            connect(m_client, &FtpClient::done, m_client, &QObject::deleteLater);
        else
            m_client->deleteLater();
        // From here hasClient refuses every command until connectToServer makes a new client.
        m_client = nullptr;
    }
    m_listing.clear();
}

void MXVFtpHandler::slot_addToDirList(const FtpListEntry& entry)
{
    m_listing.append(entry);
}

void MXVFtpHandler::slot_updateDataTransferProgress(qlonglong readBytes, qlonglong totalBytes)
{
    emit ftpProgress(readBytes, totalBytes);
}

// currentCommand is read from the client, so nothing can be reported once it is gone.
void MXVFtpHandler::slot_commandStarted(int commandId)
{
    if (!m_client)
        return;
    switch (m_client->currentCommand()) {
    case FtpClient::ConnectToHost:
        qDebug() << "Connect started";
        emit ftpConnectStarted(commandId);
        break;
    case FtpClient::Login:
        qDebug() << "Login  started";
        emit ftpLoginStarted(commandId);
        break;
    case FtpClient::List:
        qDebug() << "List  started";
        // A listing reports its own entries only, also when two were queued at once.
        m_listing.clear();
        emit ftpListStarted(commandId);
        break;
    case FtpClient::Cd:
        qDebug() << "QFtp::Cd: started";
        break;
    case FtpClient::Put:
        qDebug() << "Upload started";
        emit ftpPutStarted(commandId);
        break;
    case FtpClient::Remove:
        qDebug() << "QFtp::Remove started";
        break;
    case FtpClient::Mkdir:
        qDebug() << "QFtp::Mkdir started";
        break;
    default:
        break;
    }
}

void MXVFtpHandler::slot_commandFinished(int commandId, bool error)
{
    if (!m_client)
        return;
    // Read up front because several branches emit signals and call abortAndClose, after which
    // m_client is null.
    const QString clientError = m_client->errorString();
    const int code = int(m_client->error());
    switch (m_client->currentCommand()) {
    case FtpClient::ConnectToHost:
        qDebug() << "Connect finished.";
        if (!error) {
            qDebug() << "Connect OK";
            emit ftpConnectFinished(false);
        } else {
            emit ftpError(
                tr("Verbinden mit dem FTP server:\n %1\nfehlgeschlagen.\nFTP-Fehler:\n").arg(host, 0) +
                clientError);
            qDebug() << "Verbinden mit dem FTP-server fehlgeschlagen.\nFTP-Fehler:\n" << clientError;
            emit ftpConnectFinished(true);
            abortAndClose();
        }
        break;
    case FtpClient::Login:
        qDebug() << "Login finished.";
        if (!error) {
            qDebug() << "login OK";
            emit ftpLoginFinished(false);
        } else {
            qDebug() << "login error: " << code;
            emit ftpError(tr("Login bei dem FTP server:\n %1\nfehlgeschlagen.\nFTP-Fehler:\n").arg(host, 0) +
                          clientError);
            emit ftpLoginFinished(true);
            abortAndClose();
        }
        break;
    case FtpClient::List:
        qDebug() << "List finished.";
        if (!error) {
            qDebug() << "list OK";
            emit ftpListFinished(false, m_listing);
        } else {
            qDebug() << "list error: " << code;
            emit ftpError(tr("Zugriff auf die Dateiliste des Server:\n %1\nfehlgeschlagen.\nFTP-Fehler:\n")
                              .arg(host, 0) +
                          clientError);
            emit ftpListFinished(true, m_listing);
            abortAndClose();
        }
        break;
    case FtpClient::Cd:
        if (!error) {
            qDebug() << "cd ok füt Ordner: " << m_folderToEnter;
            m_folderToEnter.clear();
            emit ftpChangeDirFinished(false);
        } else {
            // The caller makes the folder then: no message.
            qDebug() << "cd error: " << code;
            // A failed cd keeps the connection, unlike connect, login, list, remove and mkdir
            // failures.
            emit ftpChangeDirFinished(true);
        }
        break;
    case FtpClient::Put:
        qDebug() << "Upload beendet.";
        if (!error) {
            qDebug() << "Upload OK.";
            emit ftpPutFinished(false);
        } else {
            qDebug() << "Uploading config file failed: " << code;
            qDebug() << "Uploading config file failed: " << clientError;
            emit ftpError(tr("Hochladen der Datei fehlgeschlagen.\nFTP-Fehler:\n") + clientError);
            // A failed upload reports ftpError but keeps the connection and the rest of the queue.
            emit ftpPutFinished(true);
        }
        // Runs after success and failure alike, so an HTML page is deleted even when its upload
        // failed.
        finishLocalFile(commandId);
        break;
    case FtpClient::Remove:
        if (!error) {
            qDebug() << "Remove ok: Datei " << m_fileToRemove;
            m_fileToRemove.clear();
            emit ftpRemoveFileFinished(false);
        } else {
            qDebug() << "Remove error: " << code;
            emit ftpError(tr("Datei %1 konnte auf dem Server nicht gelöscht werden.\nFTP-Fehler:\n")
                              .arg(m_fileToRemove, 0) +
                          clientError);
            emit ftpRemoveFileFinished(true);
            abortAndClose();
        }
        break;
    case FtpClient::Mkdir:
        if (!error) {
            qDebug() << "Mkdir ok: Ordner " << m_folderToMake;
            m_folderToMake.clear();
            emit ftpMakeDirFinished(false);
        } else {
            qDebug() << "Mkdir error: " << code;
            emit ftpError(tr("Ordner %1 konnte auf dem Server nicht angelegt werden.\nFTP-Fehler:\n")
                              .arg(m_folderToMake, 0) +
                          clientError);
            emit ftpMakeDirFinished(true);
            abortAndClose();
        }
        break;
    default:
        break;
    }
}

void MXVFtpHandler::finishLocalFile(int commandId)
{
    // An unknown id gives null from value(); a file already gone is left alone.
    QFile* file = m_uploadFiles.value(commandId);
    if (!file || !file->exists())
        return;
    file->close();
    const QString path = file->fileName();
    // Pages are temporary; pictures stay.
    if (path.endsWith(QLatin1String("html")) || path.endsWith(QLatin1String("htm")))
        file->remove();
}

void MXVFtpHandler::slot_done(bool error)
{
    // The done of a client already let go must not end the next connection.
    if (m_client && sender() == m_client)
        abortAndClose();
    // ftpDone goes out for every done received, also one from a client already let go; only the
    // current client's done ends the connection.
    emit ftpDone(error);
}

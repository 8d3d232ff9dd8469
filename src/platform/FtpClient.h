#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QIODevice;
class QTcpSocket;
class QTimer;

// One entry of a remote folder listing.
struct FtpListEntry
{
    QString name;
    bool isDir = false;
    bool isFile = false;
    qint64 size = 0;

    bool operator==(const FtpListEntry& other) const
    {
        return name == other.name && isDir == other.isDir && isFile == other.isFile && size == other.size;
    }
};
Q_DECLARE_METATYPE(FtpListEntry)
Q_DECLARE_METATYPE(QList<FtpListEntry>)

// An asynchronous FTP client on one control connection (plain FTP, passive
// data connections, binary transfers). Commands are queued and run in
// order: each reports commandStarted and then commandFinished with its id.
// After a failure the commands queued before it are dropped; commands
// queued while commandFinished is handled still run. When the queue is
// empty, done follows, true when the last command failed.
class FtpClient : public QObject
{
    Q_OBJECT
public:
    enum Command
    {
        None,
        ConnectToHost,
        Login,
        Close,
        List,
        Cd,
        Put,
        Remove,
        Mkdir,
        Rmdir
    };
    Q_ENUM(Command)

    enum Error
    {
        NoError,
        HostNotFound,
        ConnectionRefused,
        NotConnected,
        Timeout,
        InvalidArgument,
        UnknownError
    };
    Q_ENUM(Error)

    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    int connectToHost(const QString& host, quint16 port = 21);
    int login(const QString& user, const QString& password);
    int list(const QString& folder = QString());
    int cd(const QString& folder);
    int mkdir(const QString& folder);
    int rmdir(const QString& folder);
    int remove(const QString& path);
    // Uploads the device's content as remoteName; the device is opened for
    // reading when the transfer starts and must live until it has finished.
    int put(QIODevice* device, const QString& remoteName);
    int close();

    // Drops the queued commands, stops a running one (ABOR, connections
    // closed) and reports done(true) from the event loop.
    // Returns whether a done is still to come for the dropped commands.
    bool abort();

    Command currentCommand() const;
    int currentId() const;
    bool hasPendingCommands() const;
    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }

    // Time limits in milliseconds: connecting and the greeting, each reply,
    // and a data connection without progress.
    static void setTimeLimits(int connectMs, int replyMs, int idleDataMs);

signals:
    void commandStarted(int id);
    void commandFinished(int id, bool error);
    void done(bool error);
    void listInfo(const FtpListEntry& entry);
    void dataTransferProgress(qint64 done, qint64 total);

private:
    struct Pending
    {
        int id = 0;
        Command command = None;
        QStringList args;
        QPointer<QIODevice> device;
    };
    // Where the running command stands.
    enum Step
    {
        Idle,
        Connecting,
        Greeting,
        User,
        Pass,
        Feat,
        Opts,
        Type,
        Passive,
        PassiveFallback,
        Transfer,
        Simple,
        Quit
    };

    int enqueue(Command command, const QStringList& args, QIODevice* device = nullptr);
    void startNext();
    void startCommand();
    void finishCommand(bool failed);
    void fail(Error error, const QString& text);
    void send(const QByteArray& line);
    void sendCommand(const QString& verb, const QString& argument = QString());
    void onReadyRead();
    void onReply(int code, const QString& text);
    void onConnected();
    void onSocketError();
    void onTimeout();
    void openDataConnection(quint16 port);
    void onDataConnected();
    void onDataReadyRead();
    void onDataClosed();
    void onDataBytesWritten(qint64 bytes);
    void startTransferCommand();
    void maybeFinishTransfer();
    void parseListing(bool final);
    void writeMoreData();
    void closeDataConnection();
    void startReplyTimer();
    void stopTimers();

    QTcpSocket* m_control = nullptr;
    QTcpSocket* m_data = nullptr;
    QTimer* m_replyTimer = nullptr;
    QTimer* m_dataTimer = nullptr;
    QList<Pending> m_queue;
    bool m_running = false;
    bool m_startScheduled = false;
    Step m_step = Idle;
    int m_nextId = 1;
    // Counts aborts, so that a report under way notices one.
    int m_generation = 0;
    bool m_lastFailed = false;
    // The command whose end is being reported.
    Command m_reportedCommand = None;
    Error m_error = NoError;
    QString m_errorString;

    QByteArray m_replyBuffer;
    QString m_replyLines;
    int m_multiLineCode = 0;

    bool m_hasMlsd = false;
    bool m_hasUtf8 = false;
    bool m_hasEpsv = true;
    QByteArray m_listBuffer;
    bool m_transferReplyDone = false;
    bool m_transferReplyOk = false;
    bool m_dataClosed = false;
    bool m_dataConnected = false;
    bool m_transferAccepted = false;
    qint64 m_putDone = 0;
    qint64 m_putTotal = 0;
    bool m_putFinishedWriting = false;
};

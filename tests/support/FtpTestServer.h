#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real FTP server (Debian's pyftpdlib) on 127.0.0.1 at a free port, with a
// temporary root folder, for as long as the object lives. Users: "tester" /
// "secret" may write, "leser" / "lesen" may only read. Every command line
// the server receives goes into its log.
class FtpTestServer
{
public:
    enum Mode
    {
        WithMlsd,
        ListOnly // the server offers no MLSD
    };

    explicit FtpTestServer(Mode mode = WithMlsd);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // Before start(): an upload of a file of that name is answered with reply.
    void refuseUpload(const QString& fileName, const QString& reply)
    {
        m_refusedFile = fileName;
        m_refusal = reply;
    }

    // Starts the server and waits until it listens; false with the reason in errorText().
    bool start();
    // Stops the server and waits for its end.
    void stop();

    quint16 port() const { return m_port; }
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    // The command lines the server received so far.
    QString log() const;
    QString errorText() const { return m_errorText; }

private:
    Mode m_mode;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_errorText;
    QString m_refusedFile;
    QString m_refusal;
};

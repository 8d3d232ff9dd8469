#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

class QSslSocket;

// A small SMTP client for sending one message to the user's outgoing mail
// server: plain, STARTTLS or TLS from the first byte; EHLO (HELO when the
// server does not know it), AUTH PLAIN or LOGIN as offered, then the message
// as MIME multipart. Every call blocks until the server answered or its time
// limit ended, and reports failures through smtpError(). Certificates are
// verified against the system's trust store and the server's name; nothing
// falls back to a plain connection, and no credential is ever logged.
class SmtpClient : public QObject
{
    Q_OBJECT

public:
    enum ConnectionType
    {
        TcpConnection = 0, // plain
        SslConnection = 1, // TLS from the first byte
        TlsConnection = 2  // plain, upgraded with STARTTLS
    };

    enum SmtpError
    {
        ConnectionTimeoutError = 0,    // no connection within the time limit
        ResponseTimeoutError = 1,      // no greeting or reply within the time limit
        SendDataTimeoutError = 2,      // the message was not taken within the time limit
        AuthenticationFailedError = 3, // login refused, or no method offered
        ServerError = 4,               // host unknown, refused, no STARTTLS, TLS or certificate failure
        ClientError = 5                // anything else
    };
    Q_ENUM(SmtpError)

    struct Address
    {
        QString address;
        QString name;
    };

    struct Attachment
    {
        QString name;
        QByteArray data;
    };

    struct Message
    {
        Address from;
        QList<Address> to;
        QList<Address> bcc; // envelope only
        QString subject;
        QString text;
        QList<Attachment> attachments;
    };

    SmtpClient(const QString& host, int port, ConnectionType type, QObject* parent = nullptr);
    ~SmtpClient() override;

    void setUser(const QString& user) { m_user = user; }
    void setPassword(const QString& password) { m_password = password; }

    bool connectToHost();
    bool login();
    bool sendMail(const Message& message);
    void quit();

    // Why the server's certificate or the TLS handshake was refused; empty otherwise.
    QString tlsErrorText() const { return m_tlsErrorText; }
    // The server's reply (code and text) that refused the last call's command; empty otherwise.
    QString refusalText() const { return m_refusalText; }
    // True when login() failed because the plain connection offers no login
    // while the server offers STARTTLS: it wants an encrypted connection.
    bool loginNeedsEncryption() const { return m_loginNeedsEncryption; }

    // The message as sent after DATA (before dot-stuffing), lines ended by CR LF.
    static QByteArray buildMessage(const Message& message, const QDateTime& date);

    // Time limits in milliseconds (tests shorten them); 0 restores the defaults.
    static void setTimeouts(int connectMs, int responseMs, int sendMs);
    // Certificates trusted besides the system's (tests trust their own CA).
    static void setExtraCaCertificates(const QList<QSslCertificate>& certificates);

signals:
    void smtpError(SmtpClient::SmtpError error);

private:
    bool fail(SmtpError error);
    bool writeLine(const QByteArray& line);
    bool writeData(const QByteArray& data, int timeout);
    // Reads one reply; false (the error emitted) when none came in time.
    bool readReply(int timeout, SmtpError onTimeout = ResponseTimeoutError);
    bool command(const QByteArray& line, int expected, SmtpError onRefusal);
    // Keeps the reply just read as the refusal and reports error.
    bool refused(SmtpError error);
    bool hello();
    bool encrypt();

    QString m_host;
    int m_port;
    ConnectionType m_type;
    QString m_user;
    QString m_password;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
    int m_replyCode = 0;
    QStringList m_replyLines;
    QStringList m_extensions;
    QString m_tlsErrorText;
    QString m_refusalText;
    bool m_loginNeedsEncryption = false;
};

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real mail server (aiosmtpd from Debian, run by /usr/bin/python3) on a free
// port of 127.0.0.1 for the life of the object: plain, STARTTLS required, or
// TLS from the first byte; login "tester" / "secret". Mails and their
// envelopes are stored in a folder the test reads.
class SmtpTestServer
{
public:
    enum Mode
    {
        Plain,
        StartTls,
        ImplicitTls
    };

    // certificate and key are needed for the two TLS modes.
    SmtpTestServer(Mode mode, const QString& certificate = QString(), const QString& key = QString());
    ~SmtpTestServer();

    bool isRunning() const { return m_running; }
    int port() const { return m_port; }
    QString output() const;

    int mailCount() const;
    // The n-th mail (from 1) as stored, and its envelope ("from=", "to=", "auth=" lines).
    QByteArray mail(int n) const;
    QString envelope(int n) const;
    QString mailPath(int n) const;
    // "AUTH" and "MAIL" in the order the server saw them.
    QStringList commands() const;

    // A port on 127.0.0.1 nobody listens on at the moment.
    static int freePort();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_running = false;
};

// Python's mail parser's view of a stored mail (see mail_parts.py).
QJsonObject parseMail(const QString& path);

// Certificates made by openssl at test start: a test CA, a server certificate
// signed by it for "localhost" and 127.0.0.1, one for another name, and a
// self-signed one for "localhost" and 127.0.0.1.
class TestCertificates
{
public:
    TestCertificates();
    bool isValid() const { return m_valid; }
    QString caCertificate() const { return path("ca.pem"); }
    QString serverCertificate() const { return path("server.pem"); }
    QString otherNameCertificate() const { return path("other.pem"); }
    QString selfSignedCertificate() const { return path("self.pem"); }
    QString key() const { return path("key.pem"); }

private:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    bool run(const QStringList& arguments);

    QTemporaryDir m_dir;
    bool m_valid = false;
};

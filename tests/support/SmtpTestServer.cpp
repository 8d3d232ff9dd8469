/*
 * Starts a Python SMTP server script as a child process on a probed loopback port, and reads back
 * what it stored in a temporary folder: mails as numbered .eml files, envelopes as .env files, and
 * a commands.log. The constructor tries up to five ports until the script prints "listening on",
 * and the destructor stops it. parseMail runs a second script and reads its printed JSON.
 * TestCertificates writes two extension files, then runs openssl step by step in its own temporary
 * folder, each step using files the earlier ones made; any failure leaves it invalid.
 */
#include "SmtpTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// Support scripts live under the source tree named by RVZ_SOURCE_DIR, for example
// <dir>/tests/support/smtp_test_server.py.
QString supportFile(const char* name)
{
    return qEnvironmentVariable("RVZ_SOURCE_DIR") + QStringLiteral("/tests/support/") + QLatin1String(name);
}

// A missing or unreadable file gives an empty array, so mail(), envelope() and commands() come
// back empty instead of failing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Port 0 lets the system choose. The probe closes when it goes out of scope, so another program
// may take the port before the server binds it.
int SmtpTestServer::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

SmtpTestServer::SmtpTestServer(Mode mode, const QString& certificate, const QString& key)
{
    // Merged channels let the wait below find "listening on" on either stream, and let output()
    // return both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Unbuffered Python output arrives as it is printed; buffered, the announcement could stay in
    // the script until it exits and the wait would time out.
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    // A port taken by someone else between the probe and the start: try another.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = freePort();
        QStringList arguments{supportFile("smtp_test_server.py"), QString::number(m_port), m_dir.path()};
        if (mode == StartTls)
            arguments << QStringLiteral("--starttls") << certificate << key;
        else if (mode == ImplicitTls)
            arguments << QStringLiteral("--smtps") << certificate << key;
        // If python cannot be started, the constructor returns at once with m_running false and
        // makes no further attempt.
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!m_process.waitForStarted(10000))
            return;
        // The server says so once it listens.
        QDeadlineTimer deadline(30000);
        QByteArray said;
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            // Each wait is capped at one second, so the deadline and the process state are checked
            // often; with 2500 ms left it waits 1000. The output is gathered in said because the
            // line can arrive in pieces.
            if (m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000))))
                said += m_process.readAll();
            if (said.contains("listening on")) {
                m_running = true;
                break;
            }
        }
        if (!m_running) {
            // A server that never announced itself is killed before the next attempt, so m_process
            // can be started again.
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
}

SmtpTestServer::~SmtpTestServer()
{
    // Nothing is left to stop when the start failed or every attempt was killed.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The script first gets the chance to end by itself; it is killed after 15 s.
    m_process.terminate();
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString SmtpTestServer::output() const
{
    // readAll needs a non-const QProcess. It returns only output not yet read, and the constructor
    // has already read everything up to the announcement.
    return QString::fromUtf8(const_cast<QProcess&>(m_process).readAll());
}

int SmtpTestServer::mailCount() const
{
    // Every .eml file in the folder is counted, whatever its number.
    return QDir(m_dir.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size();
}

QString SmtpTestServer::mailPath(int n) const
{
    // n is padded to four digits: mail 7 is 0007.eml.
    return m_dir.filePath(QStringLiteral("%1.eml").arg(n, 4, 10, QLatin1Char('0')));
}

QByteArray SmtpTestServer::mail(int n) const
{
    return readFile(mailPath(n));
}

QString SmtpTestServer::envelope(int n) const
{
    return QString::fromUtf8(
        readFile(m_dir.filePath(QStringLiteral("%1.env").arg(n, 4, 10, QLatin1Char('0')))));
}

QStringList SmtpTestServer::commands() const
{
    // Empty lines are dropped, so the trailing newline adds no entry.
    return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("commands.log"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// If the script does not finish within 30 s, or does not print a JSON object, the result is an
// empty object.
QJsonObject parseMail(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {supportFile("mail_parts.py"), path});
    if (!python.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The working directory is the certificate folder, so the relative names in the arguments land
// there. The result is true only for a normal exit with code 0 within 60 s.
bool TestCertificates::run(const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

TestCertificates::TestCertificates()
{
    const QString san = QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1");
    QFile sanFile(path("san.ext"));
    QFile otherFile(path("other.ext"));
    // The steps short-circuit. Both files are closed either way, so openssl reads what was
    // written.
    m_valid = m_dir.isValid() && sanFile.open(QIODevice::WriteOnly) &&
              sanFile.write(san.toLatin1() + "\n") > 0 && otherFile.open(QIODevice::WriteOnly) &&
              otherFile.write("subjectAltName=DNS:other.test\n") > 0;
    sanFile.close();
    otherFile.close();
    // The CA comes first, then the key and request, then the signing. -CAcreateserial creates the
    // serial file that the second signing reuses. The self-signed certificate signs the same
    // request with key.pem, so all three server certificates share key.pem.
    m_valid = m_valid &&
              run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca-key.pem", "-out", "ca.pem",
                   "-days", "2", "-subj", "/CN=Rivuvoroziz Test CA"}) &&
              run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "server.csr",
                   "-subj", "/CN=localhost"}) &&
              run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem",
                   "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.ext"}) &&
              run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem",
                   "-CAcreateserial", "-out", "other.pem", "-days", "2", "-extfile", "other.ext"}) &&
              run({"x509", "-req", "-in", "server.csr", "-signkey", "key.pem", "-out", "self.pem", "-days",
                   "2", "-extfile", "san.ext"});
}

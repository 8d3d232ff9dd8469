/*
 * Runs the ftp_test_server.py script from RVZ_SOURCE_DIR under /usr/bin/python3. The script gets a
 * root folder and a log file inside a temporary folder, plus options for ListOnly and a refused
 * upload. start reads the script's output until it reports its port, and stop ends the process.
 */
#include "FtpTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

FtpTestServer::FtpTestServer(Mode mode) : m_mode(mode) {}

FtpTestServer::~FtpTestServer()
{
    // Ensures no server process outlives the object.
    stop();
}

bool FtpTestServer::start()
{
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("root"))) {
        m_errorText = QStringLiteral("no temporary folder");
        return false;
    }
    const QString script =
        qEnvironmentVariable("RVZ_SOURCE_DIR") + QStringLiteral("/tests/support/ftp_test_server.py");
    QStringList args{script, root(), m_dir.filePath(QStringLiteral("server.log"))};
    if (m_mode == ListOnly)
        args << QStringLiteral("--no-mlsd");
    if (!m_refusedFile.isEmpty())
        args << QStringLiteral("--refuse-stor") << m_refusedFile << m_refusal;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(20000)) {
        m_errorText = m_process.errorString();
        return false;
    }
    // The server prints its port once it listens.
    QByteArray output;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // Waits in slices bounded by the 60 s deadline, at least 1 ms each. It stops when no
        // output comes or the process ends.
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        output += m_process.readAllStandardOutput();
        const int at = output.indexOf("listening on 127.0.0.1:");
        const int end = output.indexOf('\n', at);
        // A newline is required because output may arrive in pieces.
        if (at >= 0 && end > at) {
            m_port = quint16(output.mid(at + 23, end - at - 23).trimmed().toUInt());
            return m_port != 0;
        }
    }
    m_errorText = QString::fromLocal8Bit(output + m_process.readAllStandardError());
    stop();
    return false;
}

void FtpTestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // If the process does not end within 20 s after terminate, it is killed.
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(20000);
    }
}

QString FtpTestServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

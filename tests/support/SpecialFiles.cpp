#include "SpecialFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SpecialFiles {

bool make(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("named pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    return false;
}

WatchedPipe::WatchedPipe(const QString& path) : m_path(path)
{
    m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (!m_valid)
        return;
    const QByteArray name = QFile::encodeName(path);
    m_writer = std::make_unique<std::thread>([this, name] {
        // Each open for writing waits for a reader and closes at once. The
        // last one is let through by the test itself, after m_stopping is set.
        while (true) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            ++m_opens;
            ::close(fd);
            if (m_stopping.load())
                return;
        }
    });
}

WatchedPipe::~WatchedPipe()
{
    stopAndTellWhetherOpened();
}

bool WatchedPipe::stopAndTellWhetherOpened()
{
    if (m_writer) {
        m_stopping = true;
        // Lets the waiting writer through; its open then returns and it ends.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer->join();
        m_writer.reset();
        if (fd >= 0)
            ::close(fd);
        // Without another reader the writer met only the test's own open.
        m_opened = m_opens.load() > 1;
    }
    return m_opened;
}

Placed::Placed(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("named pipe")) {
        m_pipe = std::make_unique<WatchedPipe>(path);
        m_valid = m_pipe->isValid();
    } else {
        m_valid = make(kind, path);
    }
}

} // namespace SpecialFiles

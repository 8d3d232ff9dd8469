#include "platform/PlainFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool isRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool existsNoFollow(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isRegularFileNoFollow(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool namesSameEntry(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat first;
    struct stat second;
    const bool firstThere = ::lstat(QFile::encodeName(a).constData(), &first) == 0;
    const bool secondThere = ::lstat(QFile::encodeName(b).constData(), &second) == 0;
    if (firstThere && secondThere)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstThere != secondThere)
        return false;
    const QFileInfo firstInfo(a);
    const QFileInfo secondInfo(b);
    if (firstInfo.fileName() != secondInfo.fileName())
        return false;
    // Neither is there: the same name in the same folder, however reached.
    struct stat firstFolder;
    struct stat secondFolder;
    if (::stat(QFile::encodeName(firstInfo.absolutePath()).constData(), &firstFolder) == 0 &&
        ::stat(QFile::encodeName(secondInfo.absolutePath()).constData(), &secondFolder) == 0)
        return firstFolder.st_dev == secondFolder.st_dev && firstFolder.st_ino == secondFolder.st_ino;
    return QDir::cleanPath(firstInfo.absoluteFilePath()) == QDir::cleanPath(secondInfo.absoluteFilePath());
}

bool removeWithLogFiles(const QString& path)
{
    if (!QFile::remove(path))
        return false;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString log = path + QLatin1String(suffix);
        if (QFileInfo::exists(log) || QFileInfo(log).isSymLink())
            QFile::remove(log);
    }
    return true;
}

QString irregularCompanion(const QString& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !isRegularFile(companion))
            return companion;
    }
    return QString();
}

QString irregularDatabaseFile(const QString& path)
{
    if (QFileInfo::exists(path) && !isRegularFile(path))
        return path;
    return irregularCompanion(path);
}

int FileStatus::read(const QString& path, struct stat* status)
{
    return ::stat(QFile::encodeName(path).constData(), status) == 0 ? 0 : errno;
}

namespace {

FileStatus*& replacedFileStatus()
{
    static FileStatus* replaced = nullptr;
    return replaced;
}

} // namespace

FileStatus& fileStatus()
{
    static FileStatus system;
    FileStatus* replaced = replacedFileStatus();
    return replaced ? *replaced : system;
}

void setFileStatus(FileStatus* replacement)
{
    replacedFileStatus() = replacement;
}

QByteArray contentDigest(int fd, qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t read = ::pread(fd, buffer.data(), size_t(buffer.size()), off_t(total));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return QByteArray();
        if (read == 0)
            break;
        hash.addData(buffer.constData(), int(read));
        total += read;
    }
    // A file that grew or shrank while it was read holds other bytes than either look.
    return total == size ? hash.result() : QByteArray();
}

DatabaseFileState::Part DatabaseFileState::partOf(const QString& path, const Part* like, bool readBytes)
{
    Part part;
    struct stat st;
    if (fileStatus().read(path, &st) != 0 || !S_ISREG(st.st_mode))
        return part;
    part.exists = true;
    part.device = quint64(st.st_dev);
    part.inode = quint64(st.st_ino);
    part.size = qint64(st.st_size);
    if (!readBytes || (like && !like->hasShapeOf(part)))
        return part;
    // The bytes of the file the name held when it was looked at: one put in
    // its place since leaves the digest empty, which matches no other. Not
    // blocking: a named pipe put there since must not hang the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return part;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || quint64(opened.st_dev) != part.device ||
        quint64(opened.st_ino) != part.inode) {
        ::close(fd);
        return part;
    }
    part.digest = contentDigest(fd, part.size);
    ::close(fd);
    return part;
}

bool DatabaseFileState::Part::hasShapeOf(const Part& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size;
}

bool DatabaseFileState::Part::operator==(const Part& other) const
{
    return hasShapeOf(other) && digest == other.digest && (!exists || !digest.isEmpty());
}

DatabaseFileState DatabaseFileState::of(const QString& path)
{
    DatabaseFileState state;
    state.m_file = partOf(path);
    state.m_wal = partOf(path + QStringLiteral("-wal"));
    state.m_journal = partOf(path + QStringLiteral("-journal"));
    return state;
}

DatabaseFileState DatabaseFileState::shapeOf(const QString& path)
{
    DatabaseFileState state;
    state.m_file = partOf(path, nullptr, false);
    state.m_wal = partOf(path + QStringLiteral("-wal"), nullptr, false);
    state.m_journal = partOf(path + QStringLiteral("-journal"), nullptr, false);
    return state;
}

bool DatabaseFileState::hasShapeOf(const DatabaseFileState& other) const
{
    return m_file.hasShapeOf(other.m_file) && m_wal.hasShapeOf(other.m_wal) &&
           m_journal.hasShapeOf(other.m_journal);
}

bool DatabaseFileState::operator==(const DatabaseFileState& other) const
{
    return m_file == other.m_file && m_wal == other.m_wal && m_journal == other.m_journal;
}

bool DatabaseFileState::isHeldAt(const QString& path) const
{
    return isValid() && partOf(path, &m_file) == m_file &&
           partOf(path + QStringLiteral("-wal"), &m_wal) == m_wal &&
           partOf(path + QStringLiteral("-journal"), &m_journal) == m_journal;
}

RemoveResult removeIfUnchanged(const QString& path, const DatabaseFileState& state)
{
    if (!state.isHeldAt(path))
        return RemoveResult::Changed;
    return removeWithLogFiles(path) ? RemoveResult::Removed : RemoveResult::Failed;
}

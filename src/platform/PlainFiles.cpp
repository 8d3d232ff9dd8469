#include "platform/PlainFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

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

namespace {

// The bytes of a database header that hold SQLite's change counter, and of a
// log header that hold its salts: 100 covers both.
constexpr qint64 HeaderBytes = 100;

} // namespace

DatabaseFileState::Part DatabaseFileState::partOf(const QString& path)
{
    Part part;
    struct stat st;
    if (fileStatus().read(path, &st) != 0 || !S_ISREG(st.st_mode))
        return part;
    part.exists = true;
    part.device = quint64(st.st_dev);
    part.inode = quint64(st.st_ino);
    part.size = qint64(st.st_size);
    part.seconds = qint64(st.st_mtim.tv_sec);
    part.nanoseconds = qint64(st.st_mtim.tv_nsec);
    part.changedSeconds = qint64(st.st_ctim.tv_sec);
    part.changedNanoseconds = qint64(st.st_ctim.tv_nsec);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        part.header = file.read(HeaderBytes);
    return part;
}

bool DatabaseFileState::Part::operator==(const Part& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           seconds == other.seconds && nanoseconds == other.nanoseconds &&
           changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds &&
           header == other.header;
}

DatabaseFileState DatabaseFileState::of(const QString& path)
{
    DatabaseFileState state;
    state.m_file = partOf(path);
    state.m_log = partOf(path + QStringLiteral("-wal"));
    return state;
}

bool DatabaseFileState::operator==(const DatabaseFileState& other) const
{
    return m_file == other.m_file && m_log == other.m_log;
}

RemoveResult removeIfUnchanged(const QString& path, const DatabaseFileState& state)
{
    if (!state.isValid() || DatabaseFileState::of(path) != state)
        return RemoveResult::Changed;
    return removeWithLogFiles(path) ? RemoveResult::Removed : RemoveResult::Failed;
}

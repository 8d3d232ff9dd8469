#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace DurableFile {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

Result failure(const QString& what, int error)
{
    Result result;
    result.ok = false;
    result.noSpace = error == ENOSPC || error == EDQUOT;
    result.errorText = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return result;
}

Result success()
{
    Result result;
    result.ok = true;
    return result;
}

// Closes a descriptor on every path out of a function.
struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Copies everything from in to out; false with errno set on failure.
bool copyContent(int in, int out, off_t size)
{
    // The kernel copies without a round trip through this process where it can.
    off_t left = size;
    bool kernelCopy = true;
    while (kernelCopy && left > 0) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EPERM || errno == EBADF) {
                kernelCopy = false;
                break;
            }
            return false;
        }
        if (n == 0)
            break; // the file shrank meanwhile; what follows reads to the end
        left -= n;
    }
    if (kernelCopy && left <= 0) {
        // The file may have grown: take the rest too.
        std::vector<char> probe(1);
        const ssize_t more = ::pread(in, probe.data(), 1, size);
        if (more == 0)
            return true;
    }
    // Plain loop from wherever the kernel copy stopped.
    const off_t done = ::lseek(out, 0, SEEK_CUR);
    if (done < 0 || ::lseek(in, done, SEEK_SET) < 0)
        return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAll(out, buffer.data(), size_t(n)))
            return false;
    }
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString uniqueSiblingName(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    for (;;) {
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                             tag + QLatin1Char('-') +
                             QString::number(QRandomGenerator::global()->generate(), 36);
        struct stat st;
        if (::lstat(encoded(name).constData(), &st) != 0 && errno == ENOENT)
            return name;
    }
}

bool syncPath(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Fd guard(fd);
    return ::fsync(fd) == 0;
}

bool syncParentFolder(const QString& path)
{
    return syncPath(folderOf(path));
}

PendingCopy::~PendingCopy()
{
    discard();
}

void PendingCopy::discard()
{
    if (!m_tempPath.isEmpty())
        ::unlink(encoded(m_tempPath).constData());
    m_tempPath.clear();
    m_target.clear();
}

Result PendingCopy::prepare(const QString& source, const QString& target, bool sync)
{
    discard();
    Fd in(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return failure(source, errno);
    struct stat st;
    if (::fstat(in.fd, &st) != 0)
        return failure(source, errno);
    if (!S_ISREG(st.st_mode))
        return failure(source, EINVAL);

    const QString temp = uniqueSiblingName(target, QStringLiteral("rvz-tmp"));
    Fd out(::open(encoded(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return failure(temp, errno);
    m_tempPath = temp;
    m_target = target;

    if (!copyContent(in.fd, out.fd, st.st_size)) {
        const int error = errno;
        discard();
        return failure(target, error);
    }
    if (::fchmod(out.fd, st.st_mode & 07777) != 0) {
        const int error = errno;
        discard();
        return failure(target, error);
    }
    if (sync && ::fsync(out.fd) != 0) {
        const int error = errno;
        discard();
        return failure(target, error);
    }
    const int fd = out.release();
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        return failure(target, error);
    }
    return success();
}

Result PendingCopy::commit()
{
    if (m_tempPath.isEmpty())
        return failure(m_target, EINVAL);
    if (::rename(encoded(m_tempPath).constData(), encoded(m_target).constData()) != 0) {
        const int error = errno;
        const QString target = m_target;
        discard();
        return failure(target, error);
    }
    const QString target = m_target;
    m_tempPath.clear();
    m_target.clear();
    if (!syncParentFolder(target))
        return failure(folderOf(target), errno);
    return success();
}

Result PendingCopy::commitNew()
{
    if (m_tempPath.isEmpty())
        return failure(m_target, EINVAL);
    const QString target = m_target;
    if (::link(encoded(m_tempPath).constData(), encoded(target).constData()) == 0) {
        discard();
        if (!syncParentFolder(target))
            return failure(folderOf(target), errno);
        return success();
    }
    const int error = errno;
    if (error == EEXIST || QFileInfo::exists(target)) {
        discard();
        return failure(target, EEXIST);
    }
    // No hard links on this file system.
    return commit();
}

Result copy(const QString& source, const QString& target, bool sync)
{
    PendingCopy pending;
    const Result prepared = pending.prepare(source, target, sync);
    if (!prepared.ok)
        return prepared;
    return pending.commit();
}

Result linkOrCopy(const QString& source, const QString& newName, bool* linked)
{
    if (linked)
        *linked = false;
    if (::link(encoded(source).constData(), encoded(newName).constData()) == 0) {
        if (linked)
            *linked = true;
        if (!syncParentFolder(newName))
            return failure(folderOf(newName), errno);
        return success();
    }
    const int error = errno;
    if (error == EEXIST || error == ENOENT || error == ENOSPC || error == EDQUOT || error == EROFS)
        return failure(newName, error);
    // File systems without hard links (or links refused): a full copy, never replacing.
    if (QFileInfo::exists(newName))
        return failure(newName, EEXIST);
    PendingCopy pending;
    const Result prepared = pending.prepare(source, newName, true);
    if (!prepared.ok)
        return prepared;
    // link(2) of the finished copy refuses an existing name; rename would not.
    if (::link(encoded(pending.temporaryPath()).constData(), encoded(newName).constData()) != 0) {
        if (errno == EEXIST)
            return failure(newName, EEXIST);
        return pending.commit();
    }
    pending.discard();
    if (!syncParentFolder(newName))
        return failure(folderOf(newName), errno);
    return success();
}

Result link(const QString& source, const QString& newName)
{
    if (::link(encoded(source).constData(), encoded(newName).constData()) != 0)
        return failure(newName, errno);
    if (!syncParentFolder(newName))
        return failure(folderOf(newName), errno);
    return success();
}

Result replace(const QString& from, const QString& to)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return failure(from, errno);
    syncParentFolder(to);
    if (folderOf(from) != folderOf(to))
        syncParentFolder(from);
    return success();
}

Result move(const QString& from, const QString& to)
{
    // link + unlink never replaces an existing target.
    if (::link(encoded(from).constData(), encoded(to).constData()) == 0) {
        if (::unlink(encoded(from).constData()) != 0) {
            const int error = errno;
            ::unlink(encoded(to).constData());
            return failure(from, error);
        }
        syncParentFolder(to);
        if (folderOf(from) != folderOf(to))
            syncParentFolder(from);
        return success();
    }
    const int error = errno;
    if (error == EEXIST || error == ENOENT)
        return failure(to, error);
    if (QFileInfo::exists(to))
        return failure(to, EEXIST);
    if (error != EXDEV) {
        // No hard links here: rename within the file system, after the check above.
        if (::rename(encoded(from).constData(), encoded(to).constData()) == 0) {
            syncParentFolder(to);
            return success();
        }
        if (errno != EXDEV)
            return failure(from, errno);
    }
    // Another file system: a complete copy first, the source goes only then.
    PendingCopy pending;
    Result result = pending.prepare(from, to, true);
    if (!result.ok)
        return result;
    result = pending.commitNew();
    if (!result.ok)
        return result;
    if (::unlink(encoded(from).constData()) != 0) {
        const int error2 = errno;
        ::unlink(encoded(to).constData());
        return failure(from, error2);
    }
    syncParentFolder(from);
    return success();
}

void removeStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList stale =
        folder.entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".rvz-tmp-*"),
                          QStringLiteral(".") + info.fileName() + QStringLiteral(".rvz-slot-*")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        ::unlink(encoded(folder.filePath(name)).constData());
}

qint64 freeBytes(const QString& folder)
{
    QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

} // namespace DurableFile

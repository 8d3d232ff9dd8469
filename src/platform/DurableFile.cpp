#include "platform/DurableFile.h"

#include "platform/FileNameFit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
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
    result.error = error;
    result.errorText = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return result;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

Result success()
{
    Result result;
    result.ok = true;
    return result;
}

// The rename or link took place; only the folder sync that makes it durable failed.
Result doneUnsynced(const QString& folder, int error)
{
    Result result = failure(folder, error);
    result.ok = true;
    result.unsynced = true;
    return result;
}

// Syncs the folders a rename touched; the outcome of an operation that did happen.
Result syncedAfter(const QString& to, const QString& from = QString())
{
    if (!syncParentFolder(to))
        return doneUnsynced(folderOf(to), errno);
    if (!from.isEmpty() && folderOf(from) != folderOf(to) && !syncParentFolder(from))
        return doneUnsynced(folderOf(from), errno);
    return success();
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

// Hands data to write (which may take less than offered) until all of it is taken.
template <class Write> bool writeAllThrough(const char* data, size_t size, Write write)
{
    while (size > 0) {
        const ssize_t n = write(data, size);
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

bool writeAll(int fd, const char* data, size_t size)
{
    return writeAllThrough(data, size,
                           [fd](const char* part, size_t length) { return ::write(fd, part, length); });
}

bool writeAllAt(int fd, const char* data, size_t size, off_t at)
{
    return writeAllThrough(data, size, [fd, &at](const char* part, size_t length) {
        const ssize_t n = ::pwrite(fd, part, length, at);
        if (n > 0)
            at += n;
        return n;
    });
}

Operations g_systemOperations;
Operations* g_operations = &g_systemOperations;

// Copies up to length bytes at offset of in to the same offset of out, less
// where in ends sooner; false with errno set on failure. The kernel copies
// without a round trip through this process where it can (kernelCopy turns
// false where it cannot).
bool copyRange(int in, int out, off_t offset, off_t length, bool* kernelCopy)
{
    off_t at = offset;
    off_t left = length;
    while (*kernelCopy && left > 0) {
        const qint64 n = g_operations->kernelCopy(in, out, at, std::min<off_t>(left, 1 << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EPERM || errno == EBADF) {
                *kernelCopy = false;
                break;
            }
            return false;
        }
        if (n == 0)
            return true; // the file ends sooner
        at += n;
        left -= n;
    }
    std::vector<char> buffer;
    while (left > 0) {
        buffer.resize(size_t(std::min<off_t>(left, 1 << 20)));
        const ssize_t n = ::pread(in, buffer.data(), buffer.size(), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAllAt(out, buffer.data(), size_t(n), at))
            return false;
        at += n;
        left -= n;
    }
    return true;
}

// Copies everything from in to out, to its end (should it have grown since
// its size was taken); false with errno set on failure. Only the file's data is
// copied: a hole stays a hole, which reads as zeros and takes no room, so a
// file of terabytes of holes (a database a rollback set to the size its
// journal claims) costs no more than its data.
bool systemCopy(int in, int out)
{
    bool kernelCopy = true;
    off_t at = 0;
    for (;;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // a hole up to the end, or the end
            if (errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            // No word on holes here: everything from here on is data.
            return copyRange(in, out, at, std::numeric_limits<off_t>::max() - at, &kernelCopy);
        }
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return false;
        if (hole <= data)
            return copyRange(in, out, data, std::numeric_limits<off_t>::max() - data, &kernelCopy);
        if (!copyRange(in, out, data, hole - data, &kernelCopy))
            return false;
        at = hole;
    }
    // A hole at the end: the copy ends where the file does.
    struct stat source;
    struct stat copy;
    if (::fstat(in, &source) != 0 || ::fstat(out, &copy) != 0)
        return false;
    return copy.st_size >= source.st_size || ::ftruncate(out, source.st_size) == 0;
}

// The steps below go through the replaceable operations and leave errno set
// on failure, as the system calls would.
bool syncFd(int fd, const QString& path)
{
    const int error = g_operations->sync(fd, path);
    errno = error;
    return error == 0;
}

bool renamePath(const QString& from, const QString& to)
{
    const int error = g_operations->rename(from, to);
    errno = error;
    return error == 0;
}

bool linkPath(const QString& existing, const QString& newName)
{
    const int error = g_operations->link(existing, newName);
    errno = error;
    return error == 0;
}

bool copyContent(int in, int out, off_t size)
{
    const int error = g_operations->copy(in, out, qint64(size));
    errno = error;
    return error == 0;
}

} // namespace

int Operations::sync(int fd, const QString&)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int Operations::rename(const QString& from, const QString& to)
{
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno;
}

int Operations::link(const QString& existing, const QString& newName)
{
    return ::link(encoded(existing).constData(), encoded(newName).constData()) == 0 ? 0 : errno;
}

int Operations::copy(int in, int out, qint64)
{
    return systemCopy(in, out) ? 0 : (errno ? errno : EIO);
}

qint64 Operations::kernelCopy(int in, int out, qint64 offset, qint64 length)
{
    loff_t from = offset;
    loff_t to = offset;
    return ::copy_file_range(in, &from, out, &to, size_t(length), 0);
}

Operations& operations()
{
    return *g_operations;
}

void setOperations(Operations* replacement)
{
    g_operations = replacement ? replacement : &g_systemOperations;
}

namespace {

// Splits the name of a temporary ("." + inner + "." + tag + "-" + random
// letters and digits) into inner and what follows it; false for any other name.
bool splitTemporary(const QString& fileName, QString* inner, QString* tail)
{
    if (!fileName.startsWith(QLatin1Char('.')))
        return false;
    const int dash = fileName.lastIndexOf(QLatin1Char('-'));
    if (dash < 0 || dash == fileName.size() - 1)
        return false;
    for (int i = dash + 1; i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    }
    const QString head = fileName.left(dash);
    int tagLength = 0;
    if (head.endsWith(QLatin1String(".rvz-tmp")))
        tagLength = 8;
    else if (head.endsWith(QLatin1String(".rvz-slot")))
        tagLength = 9;
    else
        return false;
    *inner = head.mid(1, head.size() - 1 - tagLength);
    *tail = fileName.mid(1 + inner->size());
    return true;
}

} // namespace

QString uniqueSiblingName(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    QString inner;
    QString innerTail;
    const bool ofTemporary = splitTemporary(fileName, &inner, &innerTail);
    for (;;) {
        const QString tail = QLatin1Char('.') + tag + QLatin1Char('-') +
                             QString::number(QRandomGenerator::global()->generate(), 36);
        // Within the file system's limit for a name: the file's own part is
        // shortened, also inside a temporary of a temporary.
        const QString own =
            ofTemporary
                ? QLatin1Char('.') +
                      FileNameFit::shortenedAgain(inner, FileNameFit::NameMax - 2 -
                                                             FileNameFit::bytes(innerTail + tail)) +
                      innerTail
                : FileNameFit::shortened(fileName, FileNameFit::NameMax - 1 - FileNameFit::bytes(tail));
        const QString name = info.absolutePath() + QStringLiteral("/.") + own + tail;
        // Any failure but a taken name ends the search: a folder that is a
        // file or cannot be searched fails the caller's next step, with its error.
        struct stat st;
        if (::lstat(encoded(name).constData(), &st) != 0 && errno != EINTR)
            return name;
    }
}

bool syncPath(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Fd guard(fd);
    return syncFd(fd, path);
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
    // Removed while still locked: no clean-up can take it meanwhile.
    if (!m_tempPath.isEmpty())
        ::unlink(encoded(m_tempPath).constData());
    releaseLock();
    m_tempPath.clear();
    m_target.clear();
}

void PendingCopy::releaseLock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

int PendingCopy::createTemporary(const QString& target, int mode)
{
    discard();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temp = uniqueSiblingName(target, QStringLiteral("rvz-tmp"));
        const int fd = ::open(encoded(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        if (fd < 0)
            return -1;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        // A clean-up that found the new file before it was locked took it
        // for a leftover and removed it: the write goes to another name.
        if (locked == 0 && identityOf(temp) != identityOf(fd)) {
            ::close(fd);
            continue;
        }
        // Where the file system has no such locks the file is written all the same.
        m_lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_lockFd < 0) {
            const int error = errno;
            ::unlink(encoded(temp).constData());
            ::close(fd);
            errno = error;
            return -1;
        }
        m_tempPath = temp;
        m_target = target;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

Result PendingCopy::prepare(const QString& source, const QString& target, bool sync,
                            const FileIdentity* expected)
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
    if (expected &&
        (!expected->valid || quint64(st.st_dev) != expected->device || quint64(st.st_ino) != expected->inode))
        return failure(source, ESTALE);

    Fd out(createTemporary(target, 0600));
    if (out.fd < 0)
        return failure(target, errno);
    const QString temp = m_tempPath;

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
    if (sync && !syncFd(out.fd, temp)) {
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

Result PendingCopy::prepareFrom(int sourceFd, const QString& target, bool sync)
{
    discard();
    struct stat st;
    if (::fstat(sourceFd, &st) != 0)
        return failure(target, errno);
    if (!S_ISREG(st.st_mode))
        return failure(target, EINVAL);
    if (::lseek(sourceFd, 0, SEEK_SET) != 0)
        return failure(target, errno);

    Fd out(createTemporary(target, 0600));
    if (out.fd < 0)
        return failure(target, errno);
    const QString temp = m_tempPath;
    auto fail = [&](int error) {
        discard();
        return failure(target, error);
    };
    if (!copyContent(sourceFd, out.fd, st.st_size))
        return fail(errno);
    struct stat existing;
    const mode_t mode = ::stat(encoded(target).constData(), &existing) == 0 ? existing.st_mode : st.st_mode;
    if (::fchmod(out.fd, mode & 07777) != 0)
        return fail(errno);
    if (sync && !syncFd(out.fd, temp))
        return fail(errno);
    if (::close(out.release()) != 0)
        return fail(errno);
    return success();
}

Result PendingCopy::reserve(const QString& target, int mode)
{
    Fd out(createTemporary(target, 0600));
    if (out.fd < 0)
        return failure(target, errno);
    if (::fchmod(out.fd, mode_t(mode) & 07777) != 0) {
        const int error = errno;
        discard();
        return failure(target, error);
    }
    return success();
}

Result PendingCopy::syncTemporary()
{
    if (m_tempPath.isEmpty())
        return failure(m_target, EINVAL);
    if (!syncPath(m_tempPath))
        return failure(m_target, errno);
    return success();
}

Result PendingCopy::commit()
{
    int fd = -1;
    const Result result = commitKeepingOpen(&fd);
    if (fd >= 0)
        ::close(fd);
    return result;
}

Result PendingCopy::commitKeepingOpen(int* keptFd)
{
    *keptFd = -1;
    if (m_tempPath.isEmpty())
        return failure(m_target, EINVAL);
    if (!renamePath(m_tempPath, m_target)) {
        const int error = errno;
        const QString target = m_target;
        discard();
        return failure(target, error);
    }
    const QString target = m_target;
    // The descriptor stays open, and with it the file's locks.
    *keptFd = m_lockFd;
    m_lockFd = -1;
    m_tempPath.clear();
    m_target.clear();
    return syncedAfter(target);
}

Result PendingCopy::commitNew()
{
    int fd = -1;
    const Result result = commitNewKeepingOpen(&fd);
    if (fd >= 0)
        ::close(fd);
    return result;
}

Result PendingCopy::commitNewKeepingOpen(int* keptFd)
{
    *keptFd = -1;
    if (m_tempPath.isEmpty())
        return failure(m_target, EINVAL);
    const QString target = m_target;
    if (linkPath(m_tempPath, target)) {
        // The descriptor stays open, and with it the file's locks; only the
        // temporary name goes.
        *keptFd = m_lockFd;
        m_lockFd = -1;
        discard();
        return syncedAfter(target);
    }
    const int error = errno;
    if (error == EEXIST || QFileInfo::exists(target)) {
        discard();
        return failure(target, EEXIST);
    }
    // No hard links on this file system.
    return commitKeepingOpen(keptFd);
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
    if (linkPath(source, newName)) {
        if (linked)
            *linked = true;
        return syncedAfter(newName);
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
    if (!linkPath(pending.temporaryPath(), newName)) {
        if (errno == EEXIST)
            return failure(newName, EEXIST);
        return pending.commit();
    }
    pending.discard();
    return syncedAfter(newName);
}

Result link(const QString& source, const QString& newName)
{
    if (!linkPath(source, newName))
        return failure(newName, errno);
    return syncedAfter(newName);
}

Result writeRegenerated(const QString& path, const char* data, qint64 size)
{
    const QString part = uniqueSiblingName(path, QStringLiteral("rvz-tmp"));
    Fd out(::open(encoded(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.fd < 0)
        return failure(path, errno);
    int error = 0;
    if (size < 0 || !writeAll(out.fd, data, size_t(size)))
        error = size < 0 ? EINVAL : errno;
    if (::close(out.release()) != 0 && error == 0)
        error = errno;
    if (error == 0 && !renamePath(part, path))
        error = errno;
    if (error == 0)
        return success();
    ::unlink(encoded(part).constData());
    return failure(path, error);
}

Result replace(const QString& from, const QString& to)
{
    if (!renamePath(from, to))
        return failure(from, errno);
    return syncedAfter(to, from);
}

Result move(const QString& from, const QString& to)
{
    // link + unlink never replaces an existing target.
    if (linkPath(from, to)) {
        if (::unlink(encoded(from).constData()) != 0) {
            const int error = errno;
            ::unlink(encoded(to).constData());
            return failure(from, error);
        }
        return syncedAfter(to, from);
    }
    const int error = errno;
    if (error == EEXIST || error == ENOENT)
        return failure(to, error);
    if (QFileInfo::exists(to))
        return failure(to, EEXIST);
    if (error != EXDEV) {
        // No hard links here: rename within the file system, after the check above.
        if (renamePath(from, to))
            return syncedAfter(to, from);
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
    if (!syncParentFolder(from))
        return doneUnsynced(folderOf(from), errno);
    return result;
}

FileIdentity identityOf(const QString& path)
{
    FileIdentity identity;
    struct stat st;
    if (::stat(encoded(path).constData(), &st) != 0)
        return identity;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.valid = true;
    return identity;
}

FileIdentity identityOf(int fd)
{
    FileIdentity identity;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return identity;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.valid = true;
    return identity;
}

bool isTemporaryOf(const QString& fileName, const QString& targetName)
{
    // "." + name + "." + tag + "-" + random letters and digits, where name is
    // the target's or (for a temporary copy of a temporary) again such a name;
    // the target's name shortened as uniqueSiblingName shortens it.
    QString name = fileName;
    for (int depth = 0; depth < 2; ++depth) {
        QString inner;
        QString tail;
        if (!splitTemporary(name, &inner, &tail))
            return false;
        const int room = FileNameFit::NameMax - (FileNameFit::bytes(fileName) - FileNameFit::bytes(inner));
        if (inner == targetName || inner == FileNameFit::shortened(targetName, room))
            return true;
        name = inner;
    }
    return false;
}

namespace {

// Removes a leftover temporary unless its writer still holds its lock. Where
// the file system has no such locks it goes all the same, unless onlyWhenLocked.
void removeUnlessLocked(const QString& path, bool onlyWhenLocked = false)
{
    const QByteArray name = encoded(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A link is no file anyone writes; one that cannot be read is left alone.
        if (errno == ELOOP)
            ::unlink(name.constData());
        return;
    }
    Fd guard(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR)
            return;
        // No such locks on this file system: as before there were any.
        if (!onlyWhenLocked)
            ::unlink(name.constData());
        return;
    }
    // Removed under the lock, and only the very file that was locked.
    if (identityOf(path) == identityOf(fd))
        ::unlink(name.constData());
}

} // namespace

void removeStaleTemporaries(const QStringList& paths)
{
    QHash<QString, QStringList> byFolder;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        byFolder[info.absolutePath()].append(info.fileName());
    }
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        const QDir folder(it.key());
        // Listed without a name filter: wildcards in a diary's name must not
        // widen or narrow the match.
        const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& entry : entries) {
            for (const QString& target : it.value()) {
                if (isTemporaryOf(entry, target)) {
                    removeUnlessLocked(folder.filePath(entry));
                    break;
                }
            }
        }
    }
}

void removeStaleTemporariesIn(const QString& folder, const QStringList& targetSuffixes)
{
    const QDir dir(folder);
    const QString tag = QStringLiteral(".rvz-tmp-");
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const int at = entry.lastIndexOf(tag);
        if (!entry.startsWith(QLatin1Char('.')) || at <= 1)
            continue;
        const QString target = entry.mid(1, at - 1);
        bool named = false;
        for (const QString& suffix : targetSuffixes)
            named = named || target.endsWith(suffix, Qt::CaseInsensitive);
        // Only a name uniqueSiblingName gave, for a file of the named kinds.
        if (named && isTemporaryOf(entry, target))
            removeUnlessLocked(dir.filePath(entry), true);
    }
}

QString privateFolderTemplate(const QString& parent, const QString& prefix)
{
    return parent + QLatin1Char('/') + prefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX");
}

void removeAbandonedPrivateFolders(const QString& parent, const QString& prefix)
{
    const QDir folder(parent);
    const QStringList entries =
        folder.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        const QString rest = entry.mid(prefix.size());
        const int dash = rest.indexOf(QLatin1Char('-'));
        bool numeric = false;
        const qint64 pid = rest.left(dash).toLongLong(&numeric);
        if (dash <= 0 || !numeric || pid <= 0 || rest.size() - dash - 1 != 6)
            continue;
        if (pid == ::getpid())
            continue;
        // Still running (or not ours to ask about): left alone.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QString path = folder.filePath(entry);
        struct stat st;
        if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        QDir(path).removeRecursively();
    }
}

qint64 freeBytes(const QString& folder, QString* volume)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    if (volume)
        *volume = storage.name().isEmpty() ? storage.rootPath() : storage.name();
    return storage.bytesAvailable();
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace DurableFile

#include "document/LockInfoFile.h"

#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"
#include "platform/UserIdentity.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QTime>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString LockInfoFile::pathFor(const QString& diaryPath)
{
    const int dot = diaryPath.lastIndexOf(QLatin1Char('.'));
    const int slash = diaryPath.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return diaryPath + QStringLiteral("udf");
    return diaryPath.left(dot + 1) + QStringLiteral("udf");
}

QString LockInfoFile::currentUser()
{
    const QString user = UserIdentity::userName();
    return user.isEmpty() ? QCoreApplication::translate("MXVDocument", "unbekannt") : user;
}

QString LockInfoFile::currentComputer()
{
    const QString host = UserIdentity::computerName();
    return host.isEmpty() ? QCoreApplication::translate("MXVDocument", "unbekannt") : host;
}

bool LockInfoFile::write(const QString& path, Seen* written)
{
    QByteArray text;
    {
        QTextStream out(&text, QIODevice::WriteOnly | QIODevice::Text);
        out.setCodec("UTF-8");
        out << currentUser() << '\n'
            << currentComputer() << '\n'
            << QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) << '\n'
            << QTime::currentTime().toString(QStringLiteral("hh:mm")) << '\n';
        out.flush();
    }
    // Written beside the name and renamed over it: a link there is replaced
    // itself, and whatever it points to stays as it is.
    if (!DurableFile::writeRegenerated(path, text.constData(), text.size()).ok)
        return false;
    if (written)
        *written = seenAt(path);
    return true;
}

namespace {

// The bytes of the regular file at path, at most LockInfoFile::MaxBytes of
// them: never through a link, never waiting on a named pipe for a writer, and
// never more than the bound, however long the file claims or grows to be.
bool readBounded(const QString& path, QByteArray* bytes, struct stat* st)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, st) == 0 && S_ISREG(st->st_mode) && st->st_size <= LockInfoFile::MaxBytes;
    if (ok) {
        // One byte past the bound tells a file that grew past it.
        bytes->resize(int(LockInfoFile::MaxBytes) + 1);
        int got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += int(n);
        }
        bytes->resize(got);
        ok = ok && got <= LockInfoFile::MaxBytes;
    }
    ::close(fd);
    return ok;
}

bool sameAsSeen(const struct stat& st, const QByteArray& bytes, quint64 device, quint64 inode,
                const QByteArray& seenBytes)
{
    return S_ISREG(st.st_mode) && quint64(st.st_dev) == device && quint64(st.st_ino) == inode &&
           bytes == seenBytes;
}

} // namespace

LockInfoFile::Seen LockInfoFile::seenAt(const QString& path)
{
    Seen seen;
    struct stat st;
    if (readBounded(path, &seen.m_bytes, &st)) {
        seen.m_valid = true;
        seen.m_device = quint64(st.st_dev);
        seen.m_inode = quint64(st.st_ino);
    } else {
        seen.m_bytes.clear();
    }
    return seen;
}

bool LockInfoFile::read(const QString& path, QStringList* lines, int maxLines, Seen* seen)
{
    lines->clear();
    const Seen read = seenAt(path);
    if (seen)
        *seen = read;
    if (!read.isValid())
        return false;
    QTextStream in(read.m_bytes, QIODevice::ReadOnly | QIODevice::Text);
    in.setCodec("UTF-8");
    while (lines->size() < maxLines && !in.atEnd())
        lines->append(in.readLine());
    return true;
}

bool LockInfoFile::isFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LockInfoFile::remove(const QString& path)
{
    if (!isRegularFileNoFollow(path))
        return true;
    // unlink never follows a link, should one have taken the file's place meanwhile.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

bool LockInfoFile::removeIfSeen(const QString& path, const Seen& seen)
{
    if (!seen.isValid())
        return true;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode) || quint64(st.st_dev) != seen.m_device || quint64(st.st_ino) != seen.m_inode)
        return true;
    // Taken from the name in one step and looked at under a name of its own:
    // a file another instance writes to the name meanwhile is never the one
    // removed.
    const QByteArray taken =
        QFile::encodeName(DurableFile::uniqueSiblingName(path, QStringLiteral("rvz-tmp")));
    if (::rename(name.constData(), taken.constData()) != 0)
        return errno == ENOENT;
    QByteArray bytes;
    if (readBounded(QFile::decodeName(taken), &bytes, &st) &&
        sameAsSeen(st, bytes, seen.m_device, seen.m_inode, seen.m_bytes))
        return ::unlink(taken.constData()) == 0 || errno == ENOENT;
    // Someone else's: back under its name, unless a newer file took the name
    // meanwhile, which replaced it anyway.
    if (::renameat2(AT_FDCWD, taken.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) != 0)
        ::unlink(taken.constData());
    return true;
}

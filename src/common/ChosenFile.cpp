/*
 * Writes a file the user chose by filling a new temporary beside it and renaming it over the name,
 * so the old contents stay until the new ones are complete. refusal() turns away an empty name, a
 * folder, and any path the installed own-file check claims. Pending holds the temporary through
 * begin(), commit() and discard(), and removes it when dropped. write() replaces whatever is at
 * the name, while writeNew() only takes a free name, using link(2) and looking first where hard
 * links fail.
 */
#include "common/ChosenFile.h"

#include "platform/DurableFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ChosenFile {

namespace {

OwnFileCheck& ownFileCheck()
{
    // Kept as a function-local static so it exists on first use; an empty check refuses nothing.
    static OwnFileCheck check;
    return check;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("ChosenFile", text);
}

// File names go to the system calls in the encoding QFile uses for names.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemText(const QString& path, int error)
{
    // Puts the system's text for the error number after the path, for example "path: No such file
    // or directory" for ENOENT.
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

Result failed(const QString& path, int error)
{
    Result result;
    result.errorText = systemText(path, error);
    return result;
}

Result refused(const QString& why)
{
    Result result;
    result.refusal = why;
    return result;
}

Result done()
{
    Result result;
    result.ok = true;
    return result;
}

} // namespace

void setOwnFileCheck(OwnFileCheck check)
{
    // Replaces any earlier check; an empty one turns the check off.
    ownFileCheck() = std::move(check);
}

QString refusal(const QString& path)
{
    if (path.isEmpty())
        return tr("Es wurde kein Dateiname angegeben.");
    const QString shown = DurableFile::nativePath(path);
    struct stat st;
    // A link at the name is replaced, never followed: only a folder itself stops the write.
    if (::lstat(encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return tr("Die Datei\n%1\nkann nicht gespeichert werden, da sich unter diesem Namen ein Ordner "
                  "befindet.")
            .arg(shown);
    if (ownFileCheck() && ownFileCheck()(path))
        return tr("Die Datei\n%1\ngehört zum geöffneten Rivuvoroziz und wird nicht überschrieben.\nBitte "
                  "wählen Sie einen anderen Namen.")
            .arg(shown);
    return QString();
}

Pending::~Pending()
{
    discard();
}

Result Pending::begin(const QString& path)
{
    // Any temporary left from an earlier begin is removed first, so one Pending holds at most one
    // temporary.
    discard();
    const QString why = refusal(path);
    if (!why.isEmpty())
        return refused(why);
    const QString temporary = DurableFile::uniqueSiblingName(path, QStringLiteral("rvz-tmp"));
    // O_CREAT with O_EXCL makes open fail rather than reuse a file that appeared under the
    // generated name after it was chosen.
    const int fd = ::open(encoded(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return failed(path, errno);
    // A file that is replaced keeps its permissions; a link's target is none of its business.
    struct stat st;
    // Only a regular file's permission bits are copied, including the set-id and sticky bits; a
    // new name keeps 0666 less the umask.
    if (::lstat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    ::close(fd);
    // The members are set only once the temporary exists, so any failure above leaves the Pending
    // without a temporary.
    m_path = path;
    m_temporary = temporary;
    return done();
}

Result Pending::commit()
{
    if (!isActive())
        return failed(m_path, ENOENT);
    // rename(2) replaces a link at the name itself, not what it points to.
    if (::rename(encoded(m_temporary).constData(), encoded(m_path).constData()) != 0) {
        const int error = errno;
        // After a failed rename the temporary is deleted, so nothing is left beside the target.
        discard();
        return failed(m_path, error);
    }
    // Clearing the name stops discard, including the destructor's call, from unlinking the file
    // that now sits at path.
    m_temporary.clear();
    return done();
}

void Pending::discard()
{
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
}

namespace {

using Writer = std::function<bool(QIODevice*)>;

// A temporary beside path that writer filled, or why there is none.
Result prepare(Pending& pending, const QString& path, const Writer& writer)
{
    const Result begun = pending.begin(path);
    if (!begun.ok)
        return begun;
    QFile file(pending.temporaryPath());
    // A temporary that cannot be opened is reported with EIO's text and is left for the Pending's
    // destructor to remove.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(path, EIO);
    // flush runs only when the writer succeeded; the error is checked after close because close
    // can still fail to write out the rest.
    const bool written = writer(&file) && file.flush();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return begun;
    Result result;
    result.errorText = path + QStringLiteral(": ") + file.errorString();
    return result;
}

Writer bytesWriter(const QByteArray& bytes)
{
    // A short write counts as a failure.
    return [bytes](QIODevice* device) { return device->write(bytes) == bytes.size(); };
}

} // namespace

Result write(const QString& path, const QByteArray& bytes)
{
    return write(path, bytesWriter(bytes));
}

Result write(const QString& path, const std::function<bool(QIODevice*)>& writer)
{
    Pending pending;
    const Result filled = prepare(pending, path, writer);
    // On any failure, the Pending's destructor removes the temporary.
    return filled.ok ? pending.commit() : filled;
}

// After a successful link, the Pending's destructor unlinks the temporary, leaving the chosen name
// as the only link to the data.
Result writeNew(const QString& path, const QByteArray& bytes)
{
    Pending pending;
    const Result filled = prepare(pending, path, bytesWriter(bytes));
    if (!filled.ok)
        return filled;
    // link(2) refuses a name that is taken, whatever lies there.
    if (::link(encoded(pending.temporaryPath()).constData(), encoded(path).constData()) == 0)
        return done();
    // errno is saved at once because the lstat below may change it.
    const int error = errno;
    if (error == EEXIST)
        return failed(path, error);
    // A file system without hard links: the name is looked at, then taken.
    struct stat st;
    // Any entry under the name, even a link to nothing, counts as taken because lstat does not
    // follow links.
    if (::lstat(encoded(path).constData(), &st) == 0)
        return failed(path, EEXIST);
    // The name was free when looked at, so the temporary is renamed into it.
    return pending.commit();
}

} // namespace ChosenFile

#include "document/RollbackCopy.h"

#include "document/MXVDocument.h"
#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// A name beside a database that SQLite would find: anything there, a link
// that leads nowhere included.
bool existsBeside(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Whether SQLite takes in the log at path: more than its 32-byte header, the
// log's magic number and version, a page size SQLite allows, and a header
// checksum that fits. SQLite ignores any other log (a file of zeros, say).
bool logHeaderAccepted(const QString& log)
{
    if (!isRegularFile(log))
        return false;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 32)
        return false;
    const QByteArray header = file.read(32);
    if (header.size() != 32)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const quint32 magic = qFromBigEndian<quint32>(bytes);
    const quint32 version = qFromBigEndian<quint32>(bytes + 4);
    const quint32 pageSize = qFromBigEndian<quint32>(bytes + 8);
    if ((magic & 0xfffffffe) != 0x377f0682 || version != 3007000 || pageSize < 512 || pageSize > 65536 ||
        (pageSize & (pageSize - 1)) != 0)
        return false;
    // The last bit of the magic number tells the byte order of the checksum's words.
    const bool bigEndianWords = (magic & 1) != 0;
    auto word = [&](int at) {
        return bigEndianWords ? qFromBigEndian<quint32>(bytes + at) : qFromLittleEndian<quint32>(bytes + at);
    };
    quint32 first = 0;
    quint32 second = 0;
    for (int at = 0; at < 24; at += 8) {
        first += word(at) + second;
        second += word(at + 4) + first;
    }
    return first == qFromBigEndian<quint32>(bytes + 24) && second == qFromBigEndian<quint32>(bytes + 28);
}

// Whether SQLite takes the journal at path for a hot one: its first byte is
// not zero (an empty journal has none). SQLite then rolls back what the
// journal's header and records hold, which may be nothing at all; only it
// can tell, on a copy it may write.
bool journalHot(const QString& journal)
{
    QFile file(journal);
    char first = 0;
    return file.open(QIODevice::ReadOnly) && file.read(&first, 1) == 1 && first != 0;
}

qint64 sizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

// The bytes a file takes on its disk, and so the room its copy needs: a
// hole takes none (copies keep holes, DurableFile::copy).
qint64 storedBytesOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qMin(qint64(st.st_size), qint64(st.st_blocks) * 512);
}

} // namespace

bool RollbackCopy::readsLog(const QString& path)
{
    if (existsBeside(logPath(path)))
        return true;
    if (!isRegularFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) &&
           (header.at(18) == 2 || header.at(19) == 2);
}

bool RollbackCopy::takesLog(const QString& path)
{
    return logHeaderAccepted(logPath(path));
}

bool RollbackCopy::takesJournal(const QString& path)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const QString journal = journalPath(path);
    if (!isRegularFile(journal))
        return false;
    QFile file(journal);
    return file.open(QIODevice::ReadOnly) && file.read(magic.size()) == magic;
}

bool RollbackCopy::hasHotJournal(const QString& path)
{
    const QString journal = journalPath(path);
    if (!existsBeside(journal))
        return false;
    // One that is no regular file is never read: the copy is read without it.
    return !isRegularFile(journal) || journalHot(journal);
}

RollbackCopy::RollbackCopy(const QString& path, const QString& tag, const WholeCheck& whole)
    : m_fileToRead(path)
{
    const bool refused = QFileInfo::exists(path) && !isRegularFile(path);
    if (!refused && !needsCopy(path))
        return;
    const QString privateFolder = MXVDocument::privateTempPath();
    m_parentFolder = privateFolder.isEmpty() ? QDir::tempPath() : privateFolder;
    // A name below the file fails at once when read.
    const QString unreadable = path + QStringLiteral("/no-regular-file");
    if (refused) {
        // A named pipe would block an open for good, a device would never
        // end: such a file is not read. A name in an empty folder of its own
        // (or, without one, a name below the file) is read instead, which
        // fails at once.
        auto folder = std::make_unique<QTemporaryDir>(m_parentFolder + QLatin1Char('/') + tag +
                                                      QStringLiteral("-XXXXXX"));
        m_fileToRead = folder->isValid() ? folder->filePath(QStringLiteral("no-regular-file")) : unreadable;
        if (folder->isValid())
            m_folder = std::move(folder);
        return;
    }

    // Only what SQLite reads is copied: a log or journal it would ignore is
    // left out, whatever its size. Taking in the log can grow the copy by as
    // much as the log holds.
    const QString log = logPath(path);
    const QString journal = journalPath(path);
    const bool withLog = takesLog(path);
    // One that SQLite would leave aside is left out of the copy, whatever its size.
    const bool withJournal = takesJournal(path);
    m_bytesNeeded = storedBytesOf(path) + (withLog ? 2 * storedBytesOf(log) : 0) +
                    (withJournal ? storedBytesOf(journal) : 0);
    m_bytesAvailable = DurableFile::freeBytes(m_parentFolder);
    if (m_bytesAvailable != -1 && m_bytesAvailable < m_bytesNeeded) {
        qWarning() << "no room for a private copy of" << path << "in" << m_parentFolder;
        m_status = Status::NoRoom;
        m_fileToRead = unreadable;
        return;
    }
    auto folder =
        std::make_unique<QTemporaryDir>(m_parentFolder + QLatin1Char('/') + tag + QStringLiteral("-XXXXXX"));
    const QString copy = folder->isValid() ? folder->filePath(QFileInfo(path).fileName()) : QString();
    auto copied = [](const QString& from, const QString& to) {
        // Not synced: the copy is read once and thrown away.
        const DurableFile::Result result = DurableFile::copy(from, to, false);
        if (!result.ok)
            qWarning() << "not copied:" << from << result.errorText;
        return result.ok;
    };
    if (copy.isEmpty() || !copied(path, copy) || (withLog && !copied(log, logPath(copy))) ||
        (withJournal && !copied(journal, journalPath(copy)))) {
        qWarning() << "no private copy of" << path;
        m_status = Status::NotCopied;
        m_fileToRead = unreadable;
        return;
    }
    // A copy takes over the permissions of a read-only file; this one is written once.
    for (const QString& file : {copy, logPath(copy), journalPath(copy)})
        if (QFileInfo::exists(file))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (whole && !whole(copy, withLog ? logPath(copy) : QString())) {
        qInfo() << "not whole as it lies:" << path;
        m_status = Status::NotWhole;
        m_fileToRead = unreadable;
        return;
    }
    // The copy takes in its log (or rolls back its journal on the first
    // read) and leaves the log's mode.
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle,
                          "PRAGMA trusted_schema = OFF; SELECT count(*) FROM sqlite_master; "
                          "PRAGMA journal_mode = DELETE",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        qWarning() << "the copy of" << path
                   << "stays in write-ahead mode:" << (handle ? sqlite3_errmsg(handle) : "no memory");
    sqlite3_close(handle);
    // A journal's header gives the size the file had before its transaction,
    // and the rollback sets the copy to it, with a hole where the journal
    // holds no page: any size at all, terabytes if the header says so. Read
    // on and copied on, the copy may need all of it; more than the folder
    // had room for is refused as a copy without room.
    const qint64 rolledBack = sizeOf(copy);
    if (m_bytesAvailable != -1 && rolledBack > m_bytesAvailable) {
        qWarning() << "the rolled-back copy of" << path << "has" << rolledBack << "bytes";
        m_bytesNeeded = rolledBack;
        m_status = Status::NoRoom;
        m_fileToRead = unreadable;
        return;
    }
    m_folder = std::move(folder);
    m_fileToRead = copy;
    m_status = Status::Copied;
}

RollbackCopy::~RollbackCopy() = default;

#include "document/RollbackCopy.h"

#include "document/MXVDocument.h"
#include "platform/PlainFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

bool RollbackCopy::readsLog(const QString& path)
{
    if (QFileInfo::exists(logPath(path)))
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

RollbackCopy::RollbackCopy(const QString& path, const QString& tag) : m_fileToRead(path)
{
    const bool refused = QFileInfo::exists(path) && !isRegularFile(path);
    if (!refused && !readsLog(path))
        return;
    const QString privateFolder = MXVDocument::privateTempPath();
    auto folder =
        std::make_unique<QTemporaryDir>((privateFolder.isEmpty() ? QDir::tempPath() : privateFolder) +
                                        QLatin1Char('/') + tag + QStringLiteral("-XXXXXX"));
    if (refused) {
        // A named pipe would block an open for good, a device would never
        // end: such a file is not read. A name in an empty folder of its own
        // (or, without one, a name below the file) is read instead, which
        // fails at once.
        m_fileToRead = folder->isValid() ? folder->filePath(QStringLiteral("no-regular-file"))
                                         : path + QStringLiteral("/no-regular-file");
        if (folder->isValid())
            m_folder = std::move(folder);
        return;
    }
    if (!folder->isValid())
        return;
    const QString copy = folder->filePath(QFileInfo(path).fileName());
    const QString log = logPath(path);
    if (!QFile::copy(path, copy) || (QFileInfo(log).isFile() && !QFile::copy(log, logPath(copy)))) {
        qWarning() << "no private copy of" << path;
        return;
    }
    // A copy takes over the permissions of a read-only file; this one is written once.
    for (const QString& file : {copy, logPath(copy)})
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The copy takes in its log and leaves the log's mode.
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, "PRAGMA trusted_schema = OFF; PRAGMA journal_mode = DELETE", nullptr,
                          nullptr, nullptr);
    if (rc != SQLITE_OK)
        qWarning() << "the copy of" << path
                   << "stays in write-ahead mode:" << (handle ? sqlite3_errmsg(handle) : "no memory");
    sqlite3_close(handle);
    m_folder = std::move(folder);
    m_fileToRead = copy;
}

RollbackCopy::~RollbackCopy() = default;

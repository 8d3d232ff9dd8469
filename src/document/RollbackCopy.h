#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// SQLite reads a database file together with its write-ahead log when the
// file's header names the log or a log lies beside it. Such a file cannot be
// read in place without SQLite writing beside it, nor at all by a read-only
// connection under exclusive locking: it is read from a private copy, with
// what its log holds, switched to the rollback journal mode. A path that is
// no regular file (a named pipe, a device, a folder) is never read: an empty
// name stands in for it. Any other file is read as it is.
class RollbackCopy
{
public:
    // Copies only a file read with a log; tag names the private folder.
    RollbackCopy(const QString& path, const QString& tag);
    ~RollbackCopy();
    RollbackCopy(const RollbackCopy&) = delete;
    RollbackCopy& operator=(const RollbackCopy&) = delete;

    // The file to read: the copy, or the file itself.
    QString fileToRead() const { return m_fileToRead; }

    // Whether SQLite reads the file with a log (file format bytes 18 and 19 of
    // its header, or a log beside it).
    static bool readsLog(const QString& path);
    // The files SQLite keeps beside a database in the log's mode.
    static QString logPath(const QString& path) { return path + QStringLiteral("-wal"); }
    static QString indexPath(const QString& path) { return path + QStringLiteral("-shm"); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_fileToRead;
};

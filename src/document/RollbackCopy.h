#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

// SQLite reads a database file together with its write-ahead log when the
// file's header names the log or a log lies beside it, and rolls back what a
// hot rollback journal beside it holds. Such a file cannot be read in place
// without SQLite writing beside it, nor at all by a read-only connection under
// exclusive locking: it is read from a private copy, with what its log holds
// or its journal rolled back, switched to the rollback journal mode. A path
// that is no regular file (a named pipe, a device, a folder) is never read:
// an empty name stands in for it. Any other file is read as it is.
class RollbackCopy
{
public:
    enum class Status
    {
        AsItIs,    // read in place, nothing copied
        Copied,    // read from the private copy
        NoRoom,    // the private folder has too little room for the copy
        NotCopied, // the copy failed otherwise
        NotWhole   // the copy as it lay before its log was taken in was not whole
    };

    // Judges the copy of the file, and of the log SQLite takes in with it
    // (empty without one), as they lie before SQLite takes the log in or
    // rolls the journal back: false when either is not whole. What SQLite
    // makes of them afterwards no longer tells (a missing page comes back
    // as zeros, a log cut short is read up to its last whole commit).
    using WholeCheck = std::function<bool(const QString& file, const QString& log)>;

    // Copies only a file read with a log or journal; tag names the private
    // folder. With whole given, a copy it finds not whole is not read.
    RollbackCopy(const QString& path, const QString& tag, const WholeCheck& whole = {});
    ~RollbackCopy();
    RollbackCopy(const RollbackCopy&) = delete;
    RollbackCopy& operator=(const RollbackCopy&) = delete;

    // The file to read: the copy, or the file itself. Where the copy failed
    // or was not whole, a name that does not open: the file is never read
    // without its log.
    QString fileToRead() const { return m_fileToRead; }
    Status status() const { return m_status; }
    bool failed() const { return m_status == Status::NoRoom || m_status == Status::NotCopied; }
    // The folder the copy goes to and the bytes it needs there (the holes of
    // a copy take none; a rolled-back copy needs its whole size), for messages.
    QString folder() const { return m_parentFolder; }
    qint64 bytesNeeded() const { return m_bytesNeeded; }
    qint64 bytesAvailable() const { return m_bytesAvailable; }

    // Whether SQLite reads the file with a log (file format bytes 18 and 19 of
    // its header, or a log beside it whose header SQLite accepts).
    static bool readsLog(const QString& path);
    // Whether SQLite takes in the log beside the file: its header is one
    // SQLite accepts. Any other log SQLite ignores.
    static bool takesLog(const QString& path);
    // Whether SQLite takes a rollback journal beside the file for a hot one,
    // which it rolls back before it reads the file: its first byte is not
    // zero. What the journal holds (nothing, when its header is not SQLite's)
    // SQLite decides on the copy. The one place that tells.
    static bool hasHotJournal(const QString& path);
    // Whether SQLite takes in the hot journal beside the file: a regular file
    // that begins with the magic number of SQLite's journals. Any other
    // journal SQLite leaves aside (and would delete).
    static bool takesJournal(const QString& path);
    // Whether the file is read from a private copy.
    static bool needsCopy(const QString& path) { return readsLog(path) || hasHotJournal(path); }
    // The files SQLite keeps beside a database in the log's mode.
    static QString logPath(const QString& path) { return path + QStringLiteral("-wal"); }
    static QString indexPath(const QString& path) { return path + QStringLiteral("-shm"); }
    // The rollback journal beside a database.
    static QString journalPath(const QString& path) { return path + QStringLiteral("-journal"); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_fileToRead;
    Status m_status = Status::AsItIs;
    QString m_parentFolder;
    qint64 m_bytesNeeded = 0;
    qint64 m_bytesAvailable = -1;
};

#pragma once

#include <QByteArray>
#include <QString>

struct stat;

// Files the program opens on the user's or another file's behalf. A named
// pipe blocks an open or a read until some other process writes to it, a
// device such as /dev/zero never ends, and a folder is no file: each is
// refused before anything opens it.

// Whether path names a regular file, symbolic links followed.
bool isRegularFile(const QString& path);

// Whether anything lies at path itself, a link (dangling or not) included.
bool existsNoFollow(const QString& path);

// Whether path itself is a regular file; a link to one is not.
bool isRegularFileNoFollow(const QString& path);

// The first of the files SQLite reads beside a database file as soon as it
// opens it ("-journal", "-wal", "-shm") that is there but no regular file;
// empty when there is none. SQLite would block on a named pipe there for good.
QString irregularCompanion(const QString& path);

// The database file at path itself, or else the first of its companions
// (irregularCompanion), when it is there but no regular file; empty when
// SQLite may open it.
QString irregularDatabaseFile(const QString& path);

// Removes the database file at path and then, once it is gone, the log files
// SQLite keeps beside it ("-wal", "-shm"), which belong to it alone. False
// (the log files untouched) when the file itself stays.
bool removeWithLogFiles(const QString& path);

// What the file system shows of a file's status (stat(2)) to
// DatabaseFileState, in one replaceable place: tests stand in for a file
// system that keeps coarse times (a FAT or exFAT stick, some network shares),
// where a change within one tick leaves every time as it was.
class FileStatus
{
public:
    virtual ~FileStatus() = default;
    // Fills in status for path, links followed; 0 or an errno value.
    virtual int read(const QString& path, struct stat* status);
};

// The one in use; the system's unless replaced.
FileStatus& fileStatus();
// Replaces it (not owned); nullptr restores the system's.
void setFileStatus(FileStatus* replacement);

// What the file system tells of a database file and of the log SQLite keeps
// beside it ("-wal"): which file the name holds (device and inode), its size,
// its modification time, the time of its last status change and its first
// bytes, where SQLite counts the changes of a file and starts each new round
// of its log. Taken before a file is read, it tells whether the name still
// holds that file unchanged: a writer that committed into it, or another file
// renamed over it, makes it differ. A program can set the modification time
// back, and a file written anew can get the inode number of the one deleted
// before it; the status change time no program can set, so a file written or
// renamed into place since stays apart. Where the file system keeps coarse
// times the first bytes still tell a commit.
class DatabaseFileState
{
public:
    static DatabaseFileState of(const QString& path);

    // Whether the file was there as a regular file.
    bool isValid() const { return m_file.exists; }
    bool operator==(const DatabaseFileState& other) const;
    bool operator!=(const DatabaseFileState& other) const { return !(*this == other); }

private:
    struct Part
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 changedSeconds = 0;
        qint64 changedNanoseconds = 0;
        QByteArray header;
        bool operator==(const Part& other) const;
    };
    static Part partOf(const QString& path);

    Part m_file;
    Part m_log;
};

// Removes the database file at path with its log files (removeWithLogFiles)
// only when the name still holds the file in the state given; a file that
// changed since, or another one in its place, stays with its log files.
enum class RemoveResult
{
    Removed,
    Changed,
    Failed
};
RemoveResult removeIfUnchanged(const QString& path, const DatabaseFileState& state);

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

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

// Whether a and b name the same entry of a folder, links at the names
// themselves not followed: the same file where something lies at both
// (whatever the spelling of the path, a linked folder on the way, or the
// case rules of the file system), else the same name in the same folder.
bool namesSameEntry(const QString& a, const QString& b);

// Removes the logs SQLite would read into a database file put at path
// ("-wal", "-journal", and the log's index "-shm"): they belong to the file
// that was there before, and SQLite would roll them into the new one. False
// when one stays; failed then names it.
bool removeLogsBeside(const QString& path, QString* failed);

// The first of the files SQLite reads beside a database file as soon as it
// opens it ("-journal", "-wal", "-shm") that is there but no regular file;
// empty when there is none. SQLite would block on a named pipe there for good.
QString irregularCompanion(const QString& path);

// The database file at path itself, or else the first of its companions
// (irregularCompanion), when it is there but no regular file; empty when
// SQLite may open it.
QString irregularDatabaseFile(const QString& path);

// A digest of all the bytes of the open file fd, read from its start without
// moving its offset (nor opening the file again, which would drop the
// process's locks on it when closed); empty when they cannot be read, or are
// not size bytes. Made for telling a change (not for security): fast, and
// the holes of a sparse file are skipped, not read, yet count as the zeros
// they read as, so the same bytes digest the same however the file system
// lays them out.
QByteArray contentDigest(int fd, qint64 size);

// The pieces of a file a reader read (where, how long, a digest of their
// bytes), so that a later look can tell whether a file still holds what was
// read without reading what was not.
class ReadPieces
{
public:
    struct Piece
    {
        qint64 offset = 0;
        qint64 length = 0;
        quint64 digest[2] = {0, 0};
        bool operator==(const Piece& other) const
        {
            return offset == other.offset && length == other.length && digest[0] == other.digest[0] &&
                   digest[1] == other.digest[1];
        }
    };

    void add(qint64 offset, const void* data, qint64 length);
    // In the order of the file, each piece once; empty when a piece was read
    // twice with other bytes (the file changed while it was read), with
    // consistent false.
    std::vector<Piece> inFileOrder(bool* consistent) const;

private:
    std::vector<Piece> m_pieces;
};

// The steps of removeIfUnchanged, and of takeUpSetAside, after each of which
// the files lie as a crash there leaves them.
enum class AsideStep
{
    FolderMade,  // an aside folder is there, empty, not yet locked
    GroupMade,   // the aside folder and its manifest are there, nothing moved yet
    FileAside,   // the file lies in the aside folder
    LogAside,    // one more of its logs lies there too
    Judging,     // all that goes with the file lies aside; judging begins
    Held,        // judged as read: the folder is marked to be deleted
    Deleted,     // one more entry of the aside folder is deleted
    PuttingBack, // the manifest names the logs as they lie aside now
    LinkedBack,  // an entry is back at its name by a link; its aside name is still there
    LogBack,     // one more log is back at its name
    FileBack     // the file is back at its name
};

// What the file system shows of a file (stat(2)) to DatabaseFileState, and
// offers to removeIfUnchanged (renames that never replace, hard links, looks
// for the data past a hole), in one replaceable place: tests stand in for a
// file system that keeps coarse times (a FAT or exFAT stick, some network
// shares), where a change within one tick leaves every time as it was, or
// that lacks such a call (NFS and FUSE refuse RENAME_NOREPLACE with EINVAL,
// some kernels and sandboxes renameat2 with ENOSYS, FAT hard links with
// EPERM, some file systems SEEK_DATA with EINVAL).
class FileStatus
{
public:
    virtual ~FileStatus() = default;
    // Fills in status for path, links followed; 0 or an errno value.
    virtual int read(const QString& path, struct stat* status);
    // The same for the open file fd, looked at once its bytes have been read.
    virtual int readOpen(int fd, struct stat* status);
    // renameat2(2) with RENAME_NOREPLACE; 0 or an errno value.
    virtual int renameNoReplace(const QByteArray& from, const QByteArray& to);
    // link(2); 0 or an errno value.
    virtual int link(const QByteArray& existing, const QByteArray& newName);
    // lseek(2) of fd with whence SEEK_DATA or SEEK_HOLE: the offset found
    // goes to found; 0 or an errno value.
    virtual int seek(int fd, qint64 offset, int whence, qint64* found);
    // Told each step of a removal as it is done; true stops the removal right
    // there, with no further file operation, as a crash would (tests).
    virtual bool stopsAt(AsideStep step);
};

// The one in use; the system's unless replaced.
FileStatus& fileStatus();
// Replaces it (not owned); nullptr restores the system's.
void setFileStatus(FileStatus* replacement);

// What removeIfUnchanged did.
enum class RemoveResult
{
    Removed,
    Changed,
    Failed
};

// What a database file and the logs SQLite reads with it ("-wal", "-journal")
// held: for each, whether it was there, its size and a digest of its bytes.
// Taken when a file is read, it tells whether the name still holds the bytes
// that were read: a writer that committed into it (in place or into its
// log), or another file with other bytes put in its place, makes it differ,
// whatever the times say (a program can set them back, and some file systems
// keep them in whole seconds). What leaves the bytes alone (a read, times
// touched, permissions set, a link made and removed, an extended attribute,
// the same bytes delivered again under a new inode) leaves the state as it
// was.
class DatabaseFileState
{
public:
    // How much of a file the state holds the bytes of: all of them, its
    // first bytes only (a log SQLite does not read: its size and header
    // tell whether SQLite would read it now), or none (a file whose bytes
    // come from its reader, setFileRead).
    enum class Bytes
    {
        All,
        Head,
        None
    };
    struct Reading
    {
        Bytes file = Bytes::All;
        Bytes wal = Bytes::All;
        Bytes journal = Bytes::All;
    };

    static DatabaseFileState of(const QString& path);
    static DatabaseFileState of(const QString& path, const Reading& reading);
    // The files at path as they lie now, without reading their bytes: which
    // file each name holds, and its size. Cheap on a long diary, where a
    // digest would read all of it.
    static DatabaseFileState shapeOf(const QString& path);
    // Whether both name the same files at the same sizes (bytes not compared).
    bool hasShapeOf(const DatabaseFileState& other) const;
    // The file itself as a reader found it: size bytes long, holding the
    // pieces it read (the bytes of the rest never mattered to it). Its logs
    // stay as taken. Pieces read with other bytes each time hold nothing.
    void setFileRead(qint64 size, const ReadPieces& pieces);

    // Whether the file was there as a regular file.
    bool isValid() const { return m_file.exists; }
    bool operator==(const DatabaseFileState& other) const;
    bool operator!=(const DatabaseFileState& other) const { return !(*this == other); }

    // Whether path (with its logs) holds these bytes now, whichever file
    // (inode) holds them. Another size differs without a read; else the
    // bytes are read.
    bool isHeldAt(const QString& path) const;
    friend class AsideRemoval;

private:
    struct Part
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        Bytes bytes = Bytes::All;
        // Of the bytes held (empty when they could not be read), or of
        // each piece read.
        QByteArray digest;
        std::vector<ReadPieces::Piece> pieces;
        // Judged by the pieces a reader read, not by all bytes.
        bool fromPieces = false;
        // The same file (or none) at the same size; the bytes not compared.
        bool hasShapeOf(const Part& other) const;
        bool operator==(const Part& other) const;
        // Whether the file at path holds these bytes.
        bool isHeldAt(const QString& path) const;
    };
    // The part at path, its bytes read as asked (or not at all).
    static Part partOf(const QString& path, Bytes bytes, bool readBytes = true);

    Part m_file;
    Part m_wal;
    Part m_journal;
};

// Removes the database file at path with its log files ("-wal", "-shm", and
// a rollback journal SQLite took in, which would roll a later file of that
// name back) only when the name still holds the bytes of the state given. A
// file that changed since, or another one in its place, stays with its log
// files.
//
// The file and the logs that go with it are first taken from their names
// into a new hidden folder beside them (".NAME.rvz-aside-XXXXXX", holding
// them under their own names and a manifest of the logs as they were read,
// written before anything moves) and judged there: a newer version a cloud
// client renames to the name meanwhile is never the one removed, nor is a
// log renamed to its name once the file is aside (a newer version's): that
// goes straight back to its name, and the file counts as changed. What is not
// removed goes back to its names, the logs first and the file last, never
// replacing anything; where the file's name was taken meanwhile, all of it
// stays in the folder for takeUpSetAside. A crash at any step leaves what
// takeUpSetAside takes up. A file that lies in such a folder itself (listed
// by takeUpSetAside) goes with the folder whole.
RemoveResult removeIfUnchanged(const QString& path, const DatabaseFileState& state);

// Takes up what removals in folder that stopped midway (a crash, a power
// cut) left aside, for the files whose name ownsName accepts: a removal that
// had judged the file as read is finished; a file is put back at its name
// with its logs, and logs of its lying at their names (by their bytes as
// read, or as the very files they were, written into since) are taken back
// to it.
// A file whose name holds a newer version stays aside: the list returned
// names it (a path relative to folder), to be read before the newer version,
// never over it. Folders that a removal running now (in any process) holds
// are left to it. stopped, when given, tells that a step stopped the take-up
// (FileStatus::stopsAt).
QStringList takeUpSetAside(const QString& folder, const std::function<bool(const QString&)>& ownsName,
                           bool* stopped = nullptr);

// Whether path names a file that lies in a folder of its own set aside by
// removeIfUnchanged (a name takeUpSetAside listed).
bool isSetAside(const QString& path);

// Removes the folder holding the file set aside at path whole; false when
// path is no such file or something of it stays.
bool removeSetAside(const QString& path);

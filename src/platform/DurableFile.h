#pragma once

#include <QString>

// File operations for files that must never be half-written: a new version is
// written to a temporary file in the target's own folder, synced to disk, and
// put in place with one atomic rename; the folder is synced afterwards. At
// every moment the target path holds either the old or the new file.
namespace DurableFile {

// The system calls that decide whether a file survives a crash, in one
// replaceable place: tests install their own to record the order of the steps
// and to make any one of them fail. Each returns 0 or an errno value.
class Operations
{
public:
    virtual ~Operations() = default;
    // fsync(2) of an open file or folder; path names it.
    virtual int sync(int fd, const QString& path);
    virtual int rename(const QString& from, const QString& to);
    virtual int link(const QString& existing, const QString& newName);
    // Copies size bytes (or more, should the file have grown) from in to out;
    // the system's keeps holes as holes.
    virtual int copy(int in, int out, qint64 size);
    // One piece of the system's copy made by the kernel (copy_file_range(2)):
    // up to length bytes at offset of in to the same offset of out. The bytes
    // copied, 0 where in ends, or -1 with errno set. Where the kernel refuses
    // (between two file systems, say), the copy goes on with plain reads and
    // writes.
    virtual qint64 kernelCopy(int in, int out, qint64 offset, qint64 length);
};

// The operations in use; the system's unless replaced.
Operations& operations();
// Replaces the operations (not owned); nullptr restores the system's.
void setOperations(Operations* replacement);

// Outcome of an operation; errorText is empty on success.
struct Result
{
    bool ok = false;
    QString errorText;
    // The file operation took place (ok is true) but syncing the folder
    // failed: the new name may not survive a power loss yet. errorText says why.
    bool unsynced = false;
    // The errno value of the failed step; 0 when none is known.
    int error = 0;
};

// Which file a path names (device and inode), to notice a file that was
// replaced or deleted behind the program's back. Meaningful while the file
// is held open: only then can its inode not be reused by another file.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;
    bool operator==(const FileIdentity& other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file at path (links followed); invalid when it does not exist.
FileIdentity identityOf(const QString& path);
// The identity of the file an open descriptor refers to.
FileIdentity identityOf(int fd);

// A copy of source prepared under a temporary name beside target, not yet in
// place. commit() renames it over target; a pending copy that is never
// committed is removed when the object dies. The temporary stays locked
// (flock) until then, so that removeStaleTemporaries, in this process or
// another, leaves it alone while it is being written.
class PendingCopy
{
public:
    PendingCopy() = default;
    ~PendingCopy();
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    // Copies source to a temporary file in target's folder and syncs it. The
    // copy keeps source's permission bits. sync false skips the file sync
    // (for files whose own writer syncs them later). With expected set, the
    // copy fails unless source is that very file.
    Result prepare(const QString& source, const QString& target, bool sync = true,
                   const FileIdentity* expected = nullptr);
    // As prepare, from a descriptor the caller keeps open (read from offset
    // 0; the descriptor's own offset is moved). For a file whose locks belong
    // to this process: closing any descriptor of it would drop them.
    Result prepareFrom(int sourceFd, const QString& target, bool sync = true);
    // An empty temporary file beside target with the given permission bits,
    // for a writer of its own; syncTemporary() once that writer is done.
    Result reserve(const QString& target, int mode);
    Result syncTemporary();
    // Atomically replaces target with the prepared copy, then syncs the folder.
    Result commit();
    // The prepared copy's descriptor, open for reading and writing, while it
    // is pending; -1 otherwise. A POSIX record lock (fcntl) taken through it
    // belongs to this process and the file, not its name: it goes with the
    // file through the rename, as long as commitKeepingOpen keeps it open.
    int descriptor() const { return m_lockFd; }
    // As commit, but the descriptor goes to the caller in keptFd (-1 when the
    // rename failed), who closes it: closing any descriptor of a file drops
    // all of this process's record locks on it.
    Result commitKeepingOpen(int* keptFd);
    // Puts the prepared copy in place only when target does not exist yet.
    Result commitNew();
    // As commitNew, keeping the descriptor open for the caller (as commitKeepingOpen).
    Result commitNewKeepingOpen(int* keptFd);
    // Removes the prepared copy.
    void discard();

    QString temporaryPath() const { return m_tempPath; }

private:
    // Creates the temporary, locked, and returns a descriptor for writing it.
    int createTemporary(const QString& target, int mode);
    void releaseLock();

    QString m_tempPath;
    QString m_target;
    // Holds the temporary's lock until it is committed or discarded.
    int m_lockFd = -1;
};

// Writes a file that is made again whenever it is needed (a copy of stored
// bytes, say): beside path first, then renamed over it, so that no reader
// ever finds it half-written and an older file is replaced whole. Unlike
// everything else here it is not synced: after a crash it is simply made
// again, and a sync per file would make a caller that writes many of them
// wait for the disk once per file. On failure nothing is left beside path.
Result writeRegenerated(const QString& path, const char* data, qint64 size);

// Copies source over target through a prepared copy (prepare + commit).
Result copy(const QString& source, const QString& target, bool sync = true);

// A second name for an existing file: a hard link where the file system allows
// it, otherwise a synced copy. The new name must not exist. linked tells which.
Result linkOrCopy(const QString& source, const QString& newName, bool* linked = nullptr);

// A hard link; fails where the file system refuses links or newName exists.
Result link(const QString& source, const QString& newName);

// rename(2): replaces an existing target atomically (same file system only).
Result replace(const QString& from, const QString& to);

// Renames without ever replacing: fails when to exists. Across file systems
// the file is copied (synced) and the source removed only after the copy is
// complete.
Result move(const QString& from, const QString& to);

// fsync of a file or folder.
bool syncPath(const QString& path);
// fsync of the folder that holds path.
bool syncParentFolder(const QString& path);

// A name beside path that does not exist yet: <folder>/.<file name>.<tag>-<random>.
QString uniqueSiblingName(const QString& path, const QString& tag);

// True when fileName is a name uniqueSiblingName gave (with the tags
// "rvz-tmp" or "rvz-slot") for a file named targetName, or for such a
// temporary of it. Names are compared literally.
bool isTemporaryOf(const QString& fileName, const QString& targetName);

// Removes the temporary files that interrupted operations on the given files
// left beside them (see isTemporaryOf). A temporary that a running operation,
// of this process or another, still writes is locked and stays.
void removeStaleTemporaries(const QStringList& paths);

// Removes, in folder, the temporaries ("rvz-tmp") of any file whose name ends
// with one of targetSuffixes that an interrupted write left. Only those whose
// lock can be taken go: every such temporary is written under its lock, so a
// write of this process or another that is still running keeps its file. A
// temporary that is not written under a lock must not match targetSuffixes.
void removeStaleTemporariesIn(const QString& folder, const QStringList& targetSuffixes);

// A name for a private folder of this process in parent: <prefix><pid>-XXXXXX,
// the template QTemporaryDir fills in.
QString privateFolderTemplate(const QString& parent, const QString& prefix);
// Removes the private folders in parent (named by privateFolderTemplate with
// that prefix, owned by this user) whose process no longer runs.
void removeAbandonedPrivateFolders(const QString& parent, const QString& prefix);

// Bytes free for the user on the file system of folder; -1 when unknown.
// volume, when given, receives the name of that file system for messages.
qint64 freeBytes(const QString& folder, QString* volume = nullptr);

// The path with the platform's separators, for messages.
QString nativePath(const QString& path);

} // namespace DurableFile

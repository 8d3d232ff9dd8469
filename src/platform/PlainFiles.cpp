#include "platform/PlainFiles.h"

#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <xxhash.h>
// The fastest code the processor runs, chosen as the program runs.
#include <xxh_x86dispatch.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

bool isRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool existsNoFollow(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isRegularFileNoFollow(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool namesSameEntry(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat first;
    struct stat second;
    const bool firstThere = ::lstat(QFile::encodeName(a).constData(), &first) == 0;
    const bool secondThere = ::lstat(QFile::encodeName(b).constData(), &second) == 0;
    if (firstThere && secondThere)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstThere != secondThere)
        return false;
    const QFileInfo firstInfo(a);
    const QFileInfo secondInfo(b);
    if (firstInfo.fileName() != secondInfo.fileName())
        return false;
    // Neither is there: the same name in the same folder, however reached.
    struct stat firstFolder;
    struct stat secondFolder;
    if (::stat(QFile::encodeName(firstInfo.absolutePath()).constData(), &firstFolder) == 0 &&
        ::stat(QFile::encodeName(secondInfo.absolutePath()).constData(), &secondFolder) == 0)
        return firstFolder.st_dev == secondFolder.st_dev && firstFolder.st_ino == secondFolder.st_ino;
    return QDir::cleanPath(firstInfo.absoluteFilePath()) == QDir::cleanPath(secondInfo.absoluteFilePath());
}

bool removeLogsBeside(const QString& path, QString* failed)
{
    for (const char* suffix : {"-wal", "-journal"}) {
        const QString log = path + QLatin1String(suffix);
        if (existsNoFollow(log) && !QFile::remove(log)) {
            *failed = log;
            return false;
        }
    }
    // Without its log the index is of no use to anyone.
    QFile::remove(path + QStringLiteral("-shm"));
    return true;
}

QString irregularCompanion(const QString& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !isRegularFile(companion))
            return companion;
    }
    return QString();
}

QString irregularDatabaseFile(const QString& path)
{
    if (QFileInfo::exists(path) && !isRegularFile(path))
        return path;
    return irregularCompanion(path);
}

int FileStatus::read(const QString& path, struct stat* status)
{
    return ::stat(QFile::encodeName(path).constData(), status) == 0 ? 0 : errno;
}

int FileStatus::readOpen(int fd, struct stat* status)
{
    return ::fstat(fd, status) == 0 ? 0 : errno;
}

namespace {

FileStatus*& replacedFileStatus()
{
    static FileStatus* replaced = nullptr;
    return replaced;
}

} // namespace

FileStatus& fileStatus()
{
    static FileStatus system;
    FileStatus* replaced = replacedFileStatus();
    return replaced ? *replaced : system;
}

void setFileStatus(FileStatus* replacement)
{
    replacedFileStatus() = replacement;
}

namespace {

// A file is digested in blocks of this size: each block's own digest goes
// into the file's, and a run of blocks of zeros (a hole, or zeros written)
// goes in as its length alone, so that a hole is skipped without reading it.
constexpr qint64 DigestBlockSize = 64 * 1024;
// Read at once where the file holds data: hashed while the bytes are still
// in the processor's cache.
constexpr qint64 DigestChunkSize = 4 * DigestBlockSize;
// Stretches of data this long are read and hashed a chunk at a time by a
// few threads at once, so that judging a large file costs about what reading
// it does; their blocks' digests then go into the file's in order.
constexpr qint64 DigestWindowSize = 256 * DigestChunkSize;
// Below this much, the threads would cost more than they save.
constexpr qint64 SpreadMinimum = 8 * DigestChunkSize;
// The first bytes of a log that SQLite does not read: its header, which
// tells SQLite whether to read it, and more.
constexpr qint64 LogHeadSize = 4096;

QByteArray canonicalDigest(const XXH128_hash_t& hash)
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), int(sizeof canonical.digest));
}

const XXH128_hash_t& zeroBlockDigest()
{
    static const XXH128_hash_t hash = [] {
        const QByteArray zeros(int(DigestBlockSize), '\0');
        return XXH3_128bits(zeros.constData(), size_t(zeros.size()));
    }();
    return hash;
}

// The offset of the first data at or after from, size when none follows;
// from itself where the file system cannot tell (its holes are then read).
qint64 nextDataAt(int fd, qint64 from, qint64 size)
{
    const off_t data = ::lseek(fd, off_t(from), SEEK_DATA);
    if (data >= 0)
        return qMin<qint64>(data, size);
    return errno == ENXIO ? size : from;
}

// Reads length bytes at offset whole; false when the file ends before or a read fails.
bool preadFully(int fd, char* buffer, qint64 offset, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, buffer + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// The file's digest: what each block holds, in order, and its size.
class BlockDigest
{
public:
    BlockDigest() : m_state(XXH3_createState()) { XXH3_128bits_reset(m_state); }
    ~BlockDigest() { XXH3_freeState(m_state); }
    BlockDigest(const BlockDigest&) = delete;
    BlockDigest& operator=(const BlockDigest&) = delete;

    void addZeroBlocks(qint64 count) { m_zeroBlocks += count; }
    // A block of length bytes whose own digest is hash.
    void addBlock(const XXH128_hash_t& hash, qint64 length)
    {
        if (length == DigestBlockSize && XXH128_isEqual(hash, zeroBlockDigest())) {
            ++m_zeroBlocks;
            return;
        }
        flushZeroBlocks();
        const quint8 tag = 0;
        XXH3_128bits_update(m_state, &tag, 1);
        XXH3_128bits_update(m_state, &hash, sizeof hash);
    }
    QByteArray result(qint64 size)
    {
        flushZeroBlocks();
        const quint8 tag = 2;
        XXH3_128bits_update(m_state, &tag, 1);
        XXH3_128bits_update(m_state, &size, sizeof size);
        return canonicalDigest(XXH3_128bits_digest(m_state));
    }

private:
    void flushZeroBlocks()
    {
        if (m_zeroBlocks == 0)
            return;
        const quint8 tag = 1;
        XXH3_128bits_update(m_state, &tag, 1);
        XXH3_128bits_update(m_state, &m_zeroBlocks, sizeof m_zeroBlocks);
        m_zeroBlocks = 0;
    }

    XXH3_state_t* m_state;
    qint64 m_zeroBlocks = 0;
};

void pieceDigest(const void* data, qint64 length, quint64* digest)
{
    const XXH128_hash_t hash = XXH3_128bits(data, size_t(length));
    digest[0] = hash.low64;
    digest[1] = hash.high64;
}

// The processors this process may run on (at least one).
qint64 usableProcessors()
{
    static const qint64 count = [] {
        cpu_set_t set;
        if (::sched_getaffinity(0, sizeof set, &set) == 0)
            return qMax<qint64>(1, CPU_COUNT(&set));
        return qMax<qint64>(1, std::thread::hardware_concurrency());
    }();
    return count;
}

// Runs work(0) … work(count - 1), each once, on the calling thread and, where
// there are at least minimum of them, on up to three more; each thread passes
// its own buffer. False as soon as one returns false (the rest are then
// skipped) or a buffer cannot be had.
bool spreadWork(qint64 count, qint64 minimum, qint64 bufferSize,
                const std::function<bool(qint64 index, char* buffer)>& work)
{
    std::atomic<qint64> next(0);
    std::atomic<bool> ok(true);
    auto worker = [&] {
        std::vector<char> buffer;
        try {
            buffer.resize(size_t(bufferSize));
        } catch (const std::bad_alloc&) {
            ok = false;
            return;
        }
        for (qint64 index = next++; ok && index < count; index = next++) {
            if (!work(index, buffer.data()))
                ok = false;
        }
    };
    const qint64 processors = usableProcessors();
    const qint64 wanted = count >= minimum ? qMin<qint64>(processors, 4) - 1 : 0;
    std::vector<std::thread> helpers;
    for (qint64 i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there do the work.
            break;
        }
    }
    worker();
    for (std::thread& helper : helpers)
        helper.join();
    return ok;
}

// The digests of the blocks of length bytes from at (where a block starts),
// in order; false when they cannot all be read.
bool blockDigests(int fd, qint64 at, qint64 length, std::vector<XXH128_hash_t>* digests)
{
    const qint64 chunks = (length + DigestChunkSize - 1) / DigestChunkSize;
    digests->resize(size_t((length + DigestBlockSize - 1) / DigestBlockSize));
    return spreadWork(
        chunks, SpreadMinimum / DigestChunkSize, DigestChunkSize, [&](qint64 chunk, char* buffer) {
            const qint64 from = chunk * DigestChunkSize;
            const qint64 chunkLength = qMin(DigestChunkSize, length - from);
            if (!preadFully(fd, buffer, at + from, chunkLength))
                return false;
            // Hashed while the bytes are still in this processor's cache.
            for (qint64 block = 0; block < chunkLength; block += DigestBlockSize)
                (*digests)[size_t((from + block) / DigestBlockSize)] =
                    XXH3_128bits(buffer + block, size_t(qMin(DigestBlockSize, chunkLength - block)));
            return true;
        });
}

} // namespace

QByteArray contentDigest(int fd, qint64 size)
{
    if (size < 0)
        return QByteArray();
    // Looking for holes moves the offset; it is put back.
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    BlockDigest digest;
    std::vector<XXH128_hash_t> digests;
    // Whole blocks only go as zeros unread; the last, shorter one is read.
    const qint64 wholeBlocksEnd = size - size % DigestBlockSize;
    qint64 at = 0;
    // Where the stretch of data read now ends, as far as known.
    qint64 dataEnd = 0;
    bool complete = true;
    while (at < size) {
        if (at >= dataEnd) {
            const qint64 data = at < wholeBlocksEnd ? nextDataAt(fd, at, size) : at;
            const qint64 holeBlocks = (qMin(data, wholeBlocksEnd) - at) / DigestBlockSize;
            if (holeBlocks > 0) {
                digest.addZeroBlocks(holeBlocks);
                at += holeBlocks * DigestBlockSize;
                continue;
            }
            // Looked for again past the next hole (where the file system
            // cannot tell, at its end).
            const off_t hole = ::lseek(fd, off_t(at), SEEK_HOLE);
            dataEnd = hole < 0 ? size : qMax<qint64>(hole, at + 1);
        }
        // The data up to the hole (or a window of it), in whole blocks:
        // each block is digested alike wherever a stretch ends.
        const qint64 stretchEnd = qMin(dataEnd, at + DigestWindowSize);
        const qint64 blocksEnd = (stretchEnd + DigestBlockSize - 1) / DigestBlockSize * DigestBlockSize;
        const qint64 length = qMin(blocksEnd, size) - at;
        if (!blockDigests(fd, at, length, &digests)) {
            complete = false;
            break;
        }
        for (size_t block = 0; block < digests.size(); ++block)
            digest.addBlock(digests[block], qMin(DigestBlockSize, length - qint64(block) * DigestBlockSize));
        at += length;
    }
    if (offset >= 0)
        ::lseek(fd, offset, SEEK_SET);
    // A file that grew or shrank while it was read holds other bytes than either look.
    struct stat now;
    if (!complete || fileStatus().readOpen(fd, &now) != 0 || qint64(now.st_size) != size)
        return QByteArray();
    return digest.result(size);
}

void ReadPieces::add(qint64 offset, const void* data, qint64 length)
{
    if (length <= 0)
        return;
    Piece piece;
    piece.offset = offset;
    piece.length = length;
    pieceDigest(data, length, piece.digest);
    m_pieces.push_back(piece);
}

std::vector<ReadPieces::Piece> ReadPieces::inFileOrder(bool* consistent) const
{
    std::vector<Piece> pieces = m_pieces;
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
    });
    *consistent = true;
    std::vector<Piece> once;
    once.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        if (once.empty() || once.back().offset != piece.offset || once.back().length != piece.length) {
            once.push_back(piece);
        } else if (!(once.back() == piece)) {
            *consistent = false;
            return {};
        }
    }
    return once;
}

namespace {

// A descriptor of the regular file at path, opened without blocking (a named
// pipe put there must not hang the read) and only while it is a regular file
// of size bytes; -1 otherwise.
int openRegularOfSize(const QString& path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || qint64(opened.st_size) != size) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray headDigest(int fd, qint64 size)
{
    QByteArray head(int(qMin(LogHeadSize, size)), Qt::Uninitialized);
    if (!preadFully(fd, head.data(), 0, head.size()))
        return QByteArray();
    return canonicalDigest(XXH3_128bits(head.constData(), size_t(head.size())));
}

} // namespace

DatabaseFileState::Part DatabaseFileState::partOf(const QString& path, Bytes bytes, bool readBytes)
{
    Part part;
    part.bytes = bytes;
    struct stat st;
    if (fileStatus().read(path, &st) != 0 || !S_ISREG(st.st_mode))
        return part;
    part.exists = true;
    part.device = quint64(st.st_dev);
    part.inode = quint64(st.st_ino);
    part.size = qint64(st.st_size);
    if (!readBytes || bytes == Bytes::None)
        return part;
    // The bytes of the file the name held when it was looked at: one of
    // another size put in its place since leaves the digest empty, which
    // matches nothing.
    const int fd = openRegularOfSize(path, part.size);
    if (fd < 0)
        return part;
    part.digest = bytes == Bytes::All ? contentDigest(fd, part.size) : headDigest(fd, part.size);
    ::close(fd);
    return part;
}

bool DatabaseFileState::Part::hasShapeOf(const Part& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size;
}

bool DatabaseFileState::Part::operator==(const Part& other) const
{
    if (exists != other.exists)
        return false;
    if (!exists)
        return true;
    // Which inode holds the bytes does not matter.
    return size == other.size && bytes == other.bytes && fromPieces == other.fromPieces &&
           digest == other.digest && pieces == other.pieces && (fromPieces || !digest.isEmpty());
}

bool DatabaseFileState::Part::isHeldAt(const QString& path) const
{
    struct stat st;
    const bool there = fileStatus().read(path, &st) == 0 && S_ISREG(st.st_mode);
    if (there != exists)
        return false;
    if (!exists)
        return true;
    // Another size is another content without a read.
    if (qint64(st.st_size) != size || (!fromPieces && digest.isEmpty()))
        return false;
    const int fd = openRegularOfSize(path, size);
    if (fd < 0)
        return false;
    bool held = true;
    if (!fromPieces) {
        held = (bytes == Bytes::All ? contentDigest(fd, size) : headDigest(fd, size)) == digest;
    } else {
        // The pieces in the order of the file, read a stretch at a time
        // (several stretches at once where there are many).
        struct Stretch
        {
            qint64 from;
            qint64 to;
            std::vector<ReadPieces::Piece>::const_iterator first;
            std::vector<ReadPieces::Piece>::const_iterator last;
        };
        std::vector<Stretch> stretches;
        for (auto piece = pieces.cbegin(); held && piece != pieces.cend();) {
            const qint64 from = piece->offset;
            qint64 to = from + piece->length;
            auto last = std::next(piece);
            while (last != pieces.cend() && last->offset <= to &&
                   qMax(to, last->offset + last->length) - from <= DigestChunkSize) {
                to = qMax(to, last->offset + last->length);
                ++last;
            }
            held = to <= size;
            stretches.push_back({from, to, piece, last});
            piece = last;
        }
        held = held &&
               spreadWork(qint64(stretches.size()), SpreadMinimum / DigestChunkSize, DigestChunkSize,
                          [&](qint64 index, char* buffer) {
                              const Stretch& stretch = stretches[size_t(index)];
                              std::vector<char> longer;
                              if (stretch.to - stretch.from > DigestChunkSize) {
                                  longer.resize(size_t(stretch.to - stretch.from));
                                  buffer = longer.data();
                              }
                              if (!preadFully(fd, buffer, stretch.from, stretch.to - stretch.from))
                                  return false;
                              for (auto piece = stretch.first; piece != stretch.last; ++piece) {
                                  quint64 digest[2];
                                  pieceDigest(buffer + (piece->offset - stretch.from), piece->length, digest);
                                  if (digest[0] != piece->digest[0] || digest[1] != piece->digest[1])
                                      return false;
                              }
                              return true;
                          });
        // Looked at after the read whatever it found.
        struct stat now;
        const bool sameSize = fileStatus().readOpen(fd, &now) == 0 && qint64(now.st_size) == size;
        held = held && sameSize;
    }
    ::close(fd);
    return held;
}

DatabaseFileState DatabaseFileState::of(const QString& path)
{
    return of(path, Reading());
}

DatabaseFileState DatabaseFileState::of(const QString& path, const Reading& reading)
{
    DatabaseFileState state;
    state.m_file = partOf(path, reading.file);
    state.m_wal = partOf(path + QStringLiteral("-wal"), reading.wal);
    state.m_journal = partOf(path + QStringLiteral("-journal"), reading.journal);
    return state;
}

DatabaseFileState DatabaseFileState::shapeOf(const QString& path)
{
    DatabaseFileState state;
    state.m_file = partOf(path, Bytes::All, false);
    state.m_wal = partOf(path + QStringLiteral("-wal"), Bytes::All, false);
    state.m_journal = partOf(path + QStringLiteral("-journal"), Bytes::All, false);
    return state;
}

bool DatabaseFileState::hasShapeOf(const DatabaseFileState& other) const
{
    return m_file.hasShapeOf(other.m_file) && m_wal.hasShapeOf(other.m_wal) &&
           m_journal.hasShapeOf(other.m_journal);
}

void DatabaseFileState::setFileRead(qint64 size, const ReadPieces& pieces)
{
    Part part;
    part.pieces = pieces.inFileOrder(&part.exists);
    // Which file the name held when the state was taken, for its shape.
    part.device = m_file.device;
    part.inode = m_file.inode;
    part.size = size;
    part.fromPieces = true;
    m_file = part;
}

bool DatabaseFileState::operator==(const DatabaseFileState& other) const
{
    return m_file == other.m_file && m_wal == other.m_wal && m_journal == other.m_journal;
}

bool DatabaseFileState::isHeldAt(const QString& path) const
{
    return isValid() && m_file.isHeldAt(path) && m_wal.isHeldAt(path + QStringLiteral("-wal")) &&
           m_journal.isHeldAt(path + QStringLiteral("-journal"));
}

namespace {

// Moves the entry at from to to, never replacing one there; false (errno
// set, EEXIST where to is taken) otherwise.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename that way: a second name made only
    // where there is none, then the first removed.
    if (::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()) == 0 || errno == ENOENT;
    if (errno == EEXIST || errno == ENOENT)
        return false;
    // Nor keeps links (FAT, exFAT): looked at just before.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

RemoveResult removeIfUnchanged(const QString& path, const DatabaseFileState& state)
{
    using Part = DatabaseFileState::Part;
    using Bytes = DatabaseFileState::Bytes;
    const Part& file = state.m_file;
    if (!state.isValid())
        return RemoveResult::Changed;
    // Another kind of file or another size tells without a move or a read.
    struct stat st;
    if (fileStatus().read(path, &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_size) != file.size)
        return RemoveResult::Changed;

    // What was taken from its name, in the order taken: the file first.
    struct Taken
    {
        QByteArray name;
        QByteArray aside;
    };
    std::vector<Taken> taken;
    // A log goes back only beside its own file: once one cannot, the rest
    // stays aside with it.
    const auto putBack = [&taken] {
        for (const Taken& moved : taken) {
            if (!renameNoReplace(moved.aside, moved.name)) {
                qWarning() << "kept aside, its name was taken meanwhile:" << QFile::decodeName(moved.aside);
                break;
            }
        }
    };
    // Takes the file at name aside and judges it there by part.
    enum class Look
    {
        Held,
        Changed,
        Failed
    };
    const auto take = [&taken](const QString& name, const Part& part) {
        const QByteArray from = QFile::encodeName(name);
        const QByteArray aside =
            QFile::encodeName(DurableFile::uniqueSiblingName(name, QStringLiteral("rvz-aside")));
        if (!renameNoReplace(from, aside))
            return errno == ENOENT ? Look::Changed : Look::Failed;
        taken.push_back({from, aside});
        return part.isHeldAt(QFile::decodeName(aside)) ? Look::Held : Look::Changed;
    };

    Look look = take(path, file);
    // The log in write-ahead mode belongs to the file alone; a rollback
    // journal SQLite took in goes with it too, or the next file of the name
    // would be rolled back with it. A journal SQLite left aside is no part
    // of the file: it stays where it is, as it was.
    const struct
    {
        const Part& part;
        const char* suffix;
        bool goes;
    } logs[] = {{state.m_wal, "-wal", true},
                {state.m_journal, "-journal", state.m_journal.bytes == Bytes::All}};
    for (const auto& log : logs) {
        if (look != Look::Held)
            break;
        const QString name = path + QLatin1String(log.suffix);
        if (log.goes && log.part.exists)
            look = take(name, log.part);
        else if (!log.part.isHeldAt(name))
            look = Look::Changed;
    }
    if (look != Look::Held) {
        putBack();
        return look == Look::Changed ? RemoveResult::Changed : RemoveResult::Failed;
    }

    if (::unlink(taken.front().aside.constData()) != 0) {
        putBack();
        return RemoveResult::Failed;
    }
    for (size_t i = 1; i < taken.size(); ++i)
        ::unlink(taken[i].aside.constData());
    // Without its log the index is of no use to anyone.
    if (!existsNoFollow(path + QStringLiteral("-wal")))
        QFile::remove(path + QStringLiteral("-shm"));
    return RemoveResult::Removed;
}

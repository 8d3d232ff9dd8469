#include "platform/PlainFiles.h"

#include "platform/DurableFile.h"
#include "platform/FileNameFit.h"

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
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

int FileStatus::renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ? 0
                                                                                                    : errno;
}

int FileStatus::link(const QByteArray& existing, const QByteArray& newName)
{
    return ::link(existing.constData(), newName.constData()) == 0 ? 0 : errno;
}

int FileStatus::seek(int fd, qint64 offset, int whence, qint64* found)
{
    const off_t at = ::lseek(fd, off_t(offset), whence);
    if (at < 0)
        return errno;
    *found = qint64(at);
    return 0;
}

bool FileStatus::stopsAt(AsideStep)
{
    return false;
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
    qint64 data = 0;
    const int error = fileStatus().seek(fd, from, SEEK_DATA, &data);
    if (error == 0)
        return qMin(data, size);
    // ENXIO: no data follows. Any other answer tells nothing of the bytes.
    return error == ENXIO ? size : from;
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
            qint64 hole = 0;
            dataEnd = fileStatus().seek(fd, at, SEEK_HOLE, &hole) != 0 ? size : qMax(hole, at + 1);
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
    if (!fromPieces && bytes == Bytes::All) {
        held = contentDigest(fd, size) == digest;
    } else if (!fromPieces) {
        // Grown or cut while its head was read, it holds other bytes.
        held = headDigest(fd, size) == digest;
        struct stat now;
        held = held && fileStatus().readOpen(fd, &now) == 0 && qint64(now.st_size) == size;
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

// --- the removal of a file as it was read ----------------------------------------

namespace {

// The aside folder of a file NAME: ".NAME.rvz-aside-" and six characters
// mkdtemp(3) chooses. It holds the file as NAME, its logs as NAME-wal and
// NAME-journal (a database path SQLite reads with its logs), the manifest
// of the logs that go with the file, and, once the file is judged as read,
// the mark that it is to be deleted.
const QLatin1String AsideTag(".rvz-aside-");
constexpr int AsideRandomLength = 6;
const QLatin1String ManifestName("manifest");
const QLatin1String ManifestDraftName("manifest.new");
const QLatin1String HeldName("held");
const QLatin1String ManifestHeader("rvz-aside 1");
const char* const LogSuffixes[] = {"-wal", "-journal"};

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The name of an aside folder of fileName up to its random tail; the file
// name is shortened where the whole would be too long for a name.
QString asidePrefix(const QString& fileName)
{
    const int tail = FileNameFit::bytes(AsideTag) + AsideRandomLength;
    return QLatin1Char('.') + FileNameFit::shortened(fileName, FileNameFit::NameMax - 1 - tail) + AsideTag;
}

// Whether folderName is the name of an aside folder of fileName.
bool isAsideFolderName(const QString& folderName, const QString& fileName)
{
    const QString prefix = asidePrefix(fileName);
    return folderName.size() == prefix.size() + AsideRandomLength && folderName.startsWith(prefix);
}

// The name of the file the aside folder at path holds: its one entry
// that is neither what the removal writes there nor a log; empty when
// there is no such entry, or more than one.
QString fileNameIn(const QString& path)
{
    QString found;
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name == ManifestName || name == ManifestDraftName || name == HeldName ||
            std::any_of(std::begin(LogSuffixes), std::end(LogSuffixes),
                        [&](const char* suffix) { return name.endsWith(QLatin1String(suffix)); }))
            continue;
        if (!found.isEmpty())
            return QString();
        found = name;
    }
    return found;
}

bool isFolderNoFollow(const QString& path)
{
    struct stat st;
    return ::lstat(encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Which file object an entry is, whatever it holds: its device and inode,
// and its birth time where the file system keeps one, so that an inode
// number freed and given to a new file is not taken for the old one.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;
    bool known = false;
    bool hasBirth() const { return birthSeconds != 0 || birthNanoseconds != 0; }
    bool isSame(const FileId& other) const
    {
        return known && other.known && device == other.device && inode == other.inode &&
               (!hasBirth() || !other.hasBirth() ||
                (birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds));
    }
};

// The entry at path itself (a link not followed); unknown when nothing is there.
FileId fileIdOf(const QString& path)
{
    FileId id;
    struct statx status;
    if (::statx(AT_FDCWD, encoded(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &status) ==
        0) {
        id.known = true;
        id.device = quint64(makedev(status.stx_dev_major, status.stx_dev_minor));
        id.inode = quint64(status.stx_ino);
        if (status.stx_mask & STATX_BTIME) {
            id.birthSeconds = qint64(status.stx_btime.tv_sec);
            id.birthNanoseconds = status.stx_btime.tv_nsec;
        }
        return id;
    }
    // A kernel or sandbox without the call.
    struct stat st;
    if (errno == ENOSYS && ::lstat(encoded(path).constData(), &st) == 0) {
        id.known = true;
        id.device = quint64(st.st_dev);
        id.inode = quint64(st.st_ino);
    }
    return id;
}

// A log as the manifest names it: its size and a digest of its bytes (all
// of them, or its head), and the file object it was when the removal began.
struct LogMark
{
    QString suffix;
    qint64 size = 0;
    bool head = false;
    QByteArray digest;
    FileId id;
};

QByteArray manifestText(const std::vector<LogMark>& marks)
{
    QByteArray text = QByteArray(ManifestHeader.data(), ManifestHeader.size()) + '\n';
    for (const LogMark& mark : marks) {
        text += mark.suffix.toLatin1() + ' ' + QByteArray::number(mark.size) + ' ' +
                (mark.head ? "head" : "all") + ' ' + mark.digest.toHex();
        if (mark.id.known)
            text += ' ' + QByteArray::number(mark.id.device) + ' ' + QByteArray::number(mark.id.inode) + ' ' +
                    QByteArray::number(mark.id.birthSeconds) + '.' +
                    QByteArray::number(mark.id.birthNanoseconds);
        text += '\n';
    }
    return text;
}

// The marks of the manifest at path; none where it cannot be read.
std::vector<LogMark> readManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    if (lines.isEmpty() || lines.first() != QByteArray(ManifestHeader.data(), ManifestHeader.size()))
        return {};
    std::vector<LogMark> marks;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        // The file object may be missing (not known when it was written).
        if (fields.size() != 4 && fields.size() != 7)
            continue;
        LogMark mark;
        mark.suffix = QString::fromLatin1(fields.at(0));
        bool sized = false;
        mark.size = fields.at(1).toLongLong(&sized);
        mark.head = fields.at(2) == "head";
        mark.digest = QByteArray::fromHex(fields.at(3));
        if (fields.size() == 7) {
            const QList<QByteArray> birth = fields.at(6).split('.');
            bool device = false;
            bool inode = false;
            bool seconds = false;
            bool nanoseconds = false;
            mark.id.device = fields.at(4).toULongLong(&device);
            mark.id.inode = fields.at(5).toULongLong(&inode);
            mark.id.birthSeconds = birth.value(0).toLongLong(&seconds);
            mark.id.birthNanoseconds = birth.value(1).toUInt(&nanoseconds);
            mark.id.known = device && inode && seconds && nanoseconds && birth.size() == 2;
        }
        const bool known =
            std::any_of(std::begin(LogSuffixes), std::end(LogSuffixes),
                        [&](const char* suffix) { return mark.suffix == QLatin1String(suffix); });
        if (known && sized && mark.size >= 0 && !mark.digest.isEmpty())
            marks.push_back(mark);
    }
    return marks;
}

// The mark of the log that lies at path now, all its bytes digested.
bool markOf(const QString& path, const QString& suffix, LogMark* mark)
{
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    mark->suffix = suffix;
    mark->size = qint64(st.st_size);
    mark->head = false;
    mark->id = fileIdOf(path);
    const int fd = openRegularOfSize(path, mark->size);
    mark->digest = fd < 0 ? QByteArray() : contentDigest(fd, mark->size);
    if (fd >= 0)
        ::close(fd);
    return true;
}

// Whether the regular file at path (itself, not a link's target) holds the bytes mark names.
bool holdsMark(const QString& path, const LogMark& mark)
{
    if (mark.digest.isEmpty() || !isRegularFileNoFollow(path))
        return false;
    const int fd = openRegularOfSize(path, mark.size);
    if (fd < 0)
        return false;
    const QByteArray digest = mark.head ? headDigest(fd, mark.size) : contentDigest(fd, mark.size);
    ::close(fd);
    return digest == mark.digest;
}

// Writes a new file at path and syncs it; false (errno set) otherwise.
bool writeSynced(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int error = 0;
    for (qint64 done = 0; error == 0 && done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put > 0)
            done += put;
        else if (put == 0 || errno != EINTR)
            error = put == 0 ? EIO : errno;
    }
    if (error == 0) {
        error = DurableFile::operations().sync(fd, path);
        // A file system that cannot sync a file keeps it as well as it can.
        if (error == EINVAL || error == ENOTSUP || error == ENOSYS)
            error = 0;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(encoded(path).constData());
        errno = error;
        return false;
    }
    return true;
}

// Whether a and b are one file (two links, or the same entry) where both are there.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first;
    struct stat second;
    return ::lstat(encoded(a).constData(), &first) == 0 && ::lstat(encoded(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// One file's aside folder while a removal or a take-up works on it.
class AsideGroup
{
public:
    enum class Lock
    {
        Taken,
        Busy,    // a removal or take-up of this or another process works on it
        NoFolder // no folder of its own there (a link, or nothing)
    };
    enum class PutBack
    {
        Done,
        Kept,
        Stopped
    };

    // For the file at name; folder names its aside folder where there is one.
    explicit AsideGroup(const QString& name, const QString& folder = QString())
        : m_name(name), m_fileName(QFileInfo(name).fileName()), m_folder(folder)
    {
    }
    ~AsideGroup()
    {
        if (m_lock >= 0)
            ::close(m_lock);
    }
    AsideGroup(const AsideGroup&) = delete;
    AsideGroup& operator=(const AsideGroup&) = delete;

    QString aside(const char* suffix = "") const { return m_folder + QLatin1Char('/') + m_fileName + suffix; }
    QString aside(const QString& suffix) const { return m_folder + QLatin1Char('/') + m_fileName + suffix; }
    QString atName(const QString& suffix = QString()) const { return m_name + suffix; }
    QString entry(const QLatin1String& name) const { return m_folder + QLatin1Char('/') + name; }
    bool stopped() const { return m_stopped; }

    // Tells the step done; true when the removal is to stop there.
    bool step(AsideStep done)
    {
        m_stopped = m_stopped || fileStatus().stopsAt(done);
        return m_stopped;
    }

    // Makes a new aside folder, locked, with the manifest of marks synced
    // into it; false (errno set) otherwise, and when a step stopped it.
    bool make(const std::vector<LogMark>& marks)
    {
        const QString folder = QFileInfo(m_name).absolutePath();
        // A take-up in another process may lock a new folder before this
        // one does, find nothing in it and remove it: that folder is left to
        // it, and another one made.
        for (int attempt = 0;; ++attempt) {
            QByteArray name = encoded(folder + QLatin1Char('/') + asidePrefix(m_fileName) +
                                      QString(AsideRandomLength, QLatin1Char('X')));
            if (!::mkdtemp(name.data()))
                return false;
            m_folder = QFile::decodeName(name);
            if (step(AsideStep::FolderMade))
                return false;
            if (lock() == Lock::Taken)
                break;
            unlock();
            if (attempt == 4) {
                errno = EBUSY;
                return false;
            }
        }
        if (!writeSynced(entry(ManifestName), manifestText(marks))) {
            const int error = errno;
            dissolve();
            errno = error;
            return false;
        }
        syncFolders();
        return true;
    }

    // Locks the folder against every other removal or take-up; where the
    // file system keeps no locks, it is worked on all the same.
    Lock lock()
    {
        unlock();
        m_lock = ::open(encoded(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_lock < 0)
            return Lock::NoFolder;
        if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return Lock::Busy;
        return Lock::Taken;
    }

    void unlock()
    {
        if (m_lock >= 0)
            ::close(m_lock);
        m_lock = -1;
    }

    // The folder and the one that holds it synced, so that the moves so far
    // survive a power cut before the next one: best effort, as some file
    // systems refuse to sync a folder.
    void syncFolders() const
    {
        DurableFile::syncPath(m_folder);
        DurableFile::syncParentFolder(m_name);
    }

    // Moves the entry at from to to, never replacing one there; false (errno
    // set, EEXIST where to is taken) otherwise, and when a step stopped it.
    bool moveNoReplace(const QString& from, const QString& to)
    {
        FileStatus& system = fileStatus();
        const QByteArray source = encoded(from);
        const QByteArray target = encoded(to);
        int error = system.renameNoReplace(source, target);
        if (error == 0)
            return true;
        if (error == EINVAL || error == ENOSYS) {
            // A file system that cannot rename that way: a second name made
            // only where there is none, then the first one removed.
            error = system.link(source, target);
            if (error == 0) {
                if (step(AsideStep::LinkedBack))
                    return false;
                ::unlink(source.constData());
                return true;
            }
            if (error != EEXIST && error != ENOENT) {
                // Nor keeps links (FAT, exFAT): looked at just before.
                struct stat st;
                if (::lstat(target.constData(), &st) == 0)
                    error = EEXIST;
                else
                    return ::rename(source.constData(), target.constData()) == 0;
            }
        }
        errno = error;
        return false;
    }

    // Takes the log of mark lying at its name into the folder, where none
    // lies yet: one holding the bytes mark names, or the very file it names
    // (written into since, it is still the file's own log and never
    // belongs to another file at the name); false when the name holds no
    // such log.
    bool reclaimLog(const LogMark& mark)
    {
        const QString there = atName(mark.suffix);
        const QString here = aside(mark.suffix);
        if (existsNoFollow(here) || !isMarked(there, mark) ||
            ::rename(encoded(there).constData(), encoded(here).constData()) != 0)
            return false;
        if (isMarked(here, mark))
            return true;
        // Another file took the name between the look and the move: it goes back.
        moveNoReplace(here, there);
        return false;
    }

    // Whether the log at path is the one mark names, by its file or its bytes.
    static bool isMarked(const QString& path, const LogMark& mark)
    {
        return (isRegularFileNoFollow(path) && fileIdOf(path).isSame(mark.id)) || holdsMark(path, mark);
    }

    // Marks the folder for deletion and deletes it with all it holds; false
    // when the file stays.
    bool deleteHeld()
    {
        if (!existsNoFollow(entry(HeldName)) && !writeSynced(entry(HeldName), QByteArray()))
            return false;
        DurableFile::syncPath(m_folder);
        if (step(AsideStep::Held))
            return false;
        return finishDeletion();
    }

    // Deletes what a folder marked for deletion still holds, the logs first.
    bool finishDeletion()
    {
        for (const char* suffix : LogSuffixes) {
            if (!existsNoFollow(aside(suffix)))
                continue;
            if (::unlink(encoded(aside(suffix)).constData()) != 0 && errno != ENOENT)
                return false;
            if (step(AsideStep::Deleted))
                return false;
        }
        if (::unlink(encoded(aside()).constData()) != 0 && errno != ENOENT)
            return false;
        if (step(AsideStep::Deleted))
            return false;
        ::unlink(encoded(entry(ManifestDraftName)).constData());
        for (const QLatin1String& name : {ManifestName, HeldName}) {
            if (::unlink(encoded(entry(name)).constData()) == 0 && step(AsideStep::Deleted))
                return false;
        }
        if (::rmdir(encoded(m_folder).constData()) != 0)
            qWarning() << "aside folder kept, it holds more than a removal put there:" << m_folder;
        // Without its log the index is of no use to anyone.
        if (!existsNoFollow(atName(QStringLiteral("-wal"))))
            QFile::remove(atName(QStringLiteral("-shm")));
        return true;
    }

    // Removes the folder once nothing of the file is in it; false (the
    // folder warned of and kept) when it holds more than the manifest.
    bool dissolve()
    {
        const QStringList entries =
            QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : entries) {
            if (name != ManifestName && name != ManifestDraftName) {
                qWarning() << "aside folder kept, it holds more than a removal put there:" << m_folder;
                return false;
            }
        }
        ::unlink(encoded(entry(ManifestName)).constData());
        ::unlink(encoded(entry(ManifestDraftName)).constData());
        return ::rmdir(encoded(m_folder).constData()) == 0 || errno == ENOENT;
    }

    // Puts the file and its logs back at their names, the logs first and the
    // file last, never replacing anything. Where the file cannot go back
    // (its name taken meanwhile), the logs just put back go with it again:
    // no log of it stays beside another file.
    PutBack putBack()
    {
        if (existsNoFollow(atName()))
            return PutBack::Kept;
        std::vector<LogMark> marks;
        for (const char* suffix : LogSuffixes) {
            LogMark mark;
            if (markOf(aside(suffix), QLatin1String(suffix), &mark)) {
                if (existsNoFollow(atName(mark.suffix)))
                    return PutBack::Kept;
                marks.push_back(mark);
            }
        }
        // Named as they are now before any goes back, so that a crash from
        // here on finds each by its bytes.
        if (!marks.empty()) {
            // A draft a crash left is of no use.
            ::unlink(encoded(entry(ManifestDraftName)).constData());
            if (!writeSynced(entry(ManifestDraftName), manifestText(marks)) ||
                ::rename(encoded(entry(ManifestDraftName)).constData(),
                         encoded(entry(ManifestName)).constData()) != 0) {
                ::unlink(encoded(entry(ManifestDraftName)).constData());
                return PutBack::Kept;
            }
            DurableFile::syncPath(m_folder);
        }
        if (step(AsideStep::PuttingBack))
            return PutBack::Stopped;
        std::vector<LogMark> back;
        bool logsBack = true;
        for (const LogMark& mark : marks) {
            if (!moveNoReplace(aside(mark.suffix), atName(mark.suffix))) {
                logsBack = false;
                break;
            }
            back.push_back(mark);
            if (step(AsideStep::LogBack))
                return PutBack::Stopped;
        }
        if (m_stopped)
            return PutBack::Stopped;
        if (logsBack) {
            // The logs are back on disk before their file follows them.
            if (!back.empty())
                syncFolders();
            if (moveNoReplace(aside(), atName())) {
                if (step(AsideStep::FileBack))
                    return PutBack::Stopped;
                dissolve();
                return PutBack::Done;
            }
            if (m_stopped)
                return PutBack::Stopped;
        }
        for (const LogMark& mark : back)
            reclaimLog(mark);
        qWarning() << "kept aside, its name was taken meanwhile:" << aside();
        return PutBack::Kept;
    }

    // Takes up the folder a stopped removal left: finishes a deletion,
    // gathers the file's logs and puts it back where its name is free. True
    // when the file stays aside (its name holds another file).
    bool takeUp()
    {
        // Judged as read (and its reports saved) before the stop: it goes.
        if (existsNoFollow(entry(HeldName))) {
            finishDeletion();
            return false;
        }
        if (!existsNoFollow(aside())) {
            // Nothing of a file: only what a removal writes before it moves
            // anything, or leaves once all is back.
            dissolve();
            return false;
        }
        // Back at its name by a link, its aside name not yet removed: the
        // put-back had ended but for that.
        if (sameFile(aside(), atName())) {
            ::unlink(encoded(aside()).constData());
            dissolve();
            return false;
        }
        const std::vector<LogMark> marks = readManifest(entry(ManifestName));
        for (const char* suffix : LogSuffixes) {
            // A log linked back while its file was still aside lies at its name.
            if (sameFile(aside(suffix), atName(QLatin1String(suffix))))
                ::unlink(encoded(aside(suffix)).constData());
        }
        for (const LogMark& mark : marks)
            reclaimLog(mark);
        return putBack() == PutBack::Kept;
    }

private:
    QString m_name;
    QString m_fileName;
    QString m_folder;
    int m_lock = -1;
    bool m_stopped = false;
};

} // namespace

// What removeIfUnchanged reads of a state.
class AsideRemoval
{
public:
    static RemoveResult remove(const QString& path, const DatabaseFileState& state);

private:
    using Part = DatabaseFileState::Part;
    using Bytes = DatabaseFileState::Bytes;

    static LogMark markAsRead(const Part& part, const char* suffix)
    {
        LogMark mark;
        mark.suffix = QLatin1String(suffix);
        mark.size = part.size;
        mark.head = part.bytes == Bytes::Head;
        mark.digest = part.digest;
        return mark;
    }
    // A file that lies in its aside folder: the folder goes with it whole.
    static RemoveResult removeSetAside(const QString& path, const DatabaseFileState& state);
};

RemoveResult AsideRemoval::remove(const QString& path, const DatabaseFileState& state)
{
    if (!state.isValid())
        return RemoveResult::Changed;
    if (isSetAside(path))
        return removeSetAside(path, state);
    // Another kind of file or another size tells without a move or a read.
    struct stat st;
    if (fileStatus().read(path, &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_size) != state.m_file.size)
        return RemoveResult::Changed;

    // The log in write-ahead mode belongs to the file alone; a rollback
    // journal SQLite took in goes with it too, or the next file of the name
    // would be rolled back with it. A journal SQLite left aside is no part
    // of the file: it stays where it is, as it was.
    const struct
    {
        const Part& part;
        const char* suffix;
        bool goes;
    } logs[] = {{state.m_wal, "-wal", state.m_wal.exists},
                {state.m_journal, "-journal", state.m_journal.exists && state.m_journal.bytes == Bytes::All}};
    // Each log that goes is known by its file object from here on: one
    // renamed to its name later (a newer version's, the file already aside)
    // is no log of the file.
    std::vector<LogMark> marks;
    for (const auto& log : logs) {
        if (log.goes) {
            marks.push_back(markAsRead(log.part, log.suffix));
            marks.back().id = fileIdOf(path + QLatin1String(log.suffix));
        }
    }

    AsideGroup group(path);
    if (!group.make(marks))
        return group.stopped() ? RemoveResult::Changed : RemoveResult::Failed;
    // Stopped: left as a crash there leaves it.
    if (group.step(AsideStep::GroupMade))
        return RemoveResult::Changed;
    // A plain rename takes whatever lies at the name and never removes
    // anything: a newer version there now is judged, and put back.
    if (::rename(encoded(path).constData(), encoded(group.aside()).constData()) != 0) {
        const int error = errno;
        group.dissolve();
        return error == ENOENT ? RemoveResult::Changed : RemoveResult::Failed;
    }
    // The file is aside on disk before any log follows it.
    if (!marks.empty())
        group.syncFolders();
    if (group.step(AsideStep::FileAside))
        return RemoveResult::Changed;
    enum class Look
    {
        Held,
        Changed,
        Failed
    };
    Look look = Look::Held;
    for (const LogMark& mark : marks) {
        if (::rename(encoded(group.atName(mark.suffix)).constData(),
                     encoded(group.aside(mark.suffix)).constData()) != 0) {
            // A log gone from its name: the file is no longer as it was read.
            look = errno == ENOENT ? Look::Changed : Look::Failed;
            break;
        }
        if (!fileIdOf(group.aside(mark.suffix)).isSame(mark.id)) {
            // Came to the name after the file left it: it goes straight back,
            // and the file is no longer as it was read.
            group.moveNoReplace(group.aside(mark.suffix), group.atName(mark.suffix));
            if (group.stopped())
                return RemoveResult::Changed;
            look = Look::Changed;
            break;
        }
        if (group.step(AsideStep::LogAside))
            return RemoveResult::Changed;
    }
    // What does not go is as it was read (a log that was not there still is not).
    for (const auto& log : logs) {
        if (look == Look::Held && !log.goes && !log.part.isHeldAt(group.atName(QLatin1String(log.suffix))))
            look = Look::Changed;
    }
    if (group.step(AsideStep::Judging))
        return RemoveResult::Changed;
    if (look == Look::Held) {
        bool held = state.m_file.isHeldAt(group.aside());
        for (const auto& log : logs)
            held = held && (!log.goes || log.part.isHeldAt(group.aside(log.suffix)));
        look = held ? Look::Held : Look::Changed;
    }
    if (look == Look::Held) {
        if (group.deleteHeld())
            return RemoveResult::Removed;
        if (group.stopped())
            return RemoveResult::Changed;
        look = Look::Failed;
    }
    if (group.putBack() == AsideGroup::PutBack::Kept)
        qInfo() << "kept aside, its name holds another file:" << group.aside();
    return look == Look::Failed ? RemoveResult::Failed : RemoveResult::Changed;
}

RemoveResult AsideRemoval::removeSetAside(const QString& path, const DatabaseFileState& state)
{
    const QFileInfo info(path);
    AsideGroup group(QFileInfo(info.absolutePath()).absolutePath() + QLatin1Char('/') + info.fileName(),
                     info.absolutePath());
    if (group.lock() != AsideGroup::Lock::Taken || !state.isHeldAt(path))
        return RemoveResult::Changed;
    if (group.deleteHeld())
        return RemoveResult::Removed;
    return group.stopped() ? RemoveResult::Changed : RemoveResult::Failed;
}

RemoveResult removeIfUnchanged(const QString& path, const DatabaseFileState& state)
{
    return AsideRemoval::remove(path, state);
}

QStringList takeUpSetAside(const QString& folder, const std::function<bool(const QString&)>& ownsName,
                           bool* stopped)
{
    if (stopped)
        *stopped = false;
    QStringList stayed;
    const QStringList entries = QDir(folder).entryList(
        {QStringLiteral(".*") + AsideTag + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& entry : entries) {
        const int tag = entry.lastIndexOf(AsideTag);
        // The folder's name holds the file's name shortened where the whole
        // is too long; the file lying in it tells it whole.
        QString fileName = fileNameIn(folder + QLatin1Char('/') + entry);
        if (fileName.isEmpty())
            fileName = entry.mid(1, tag - 1);
        if (tag < 1 || !isAsideFolderName(entry, fileName) || !ownsName(fileName))
            continue;
        AsideGroup group(folder + QLatin1Char('/') + fileName, folder + QLatin1Char('/') + entry);
        // A removal running now (here or in another process) finishes its own.
        if (group.lock() != AsideGroup::Lock::Taken)
            continue;
        const bool stays = group.takeUp();
        if (group.stopped()) {
            if (stopped)
                *stopped = true;
            return {};
        }
        if (stays)
            stayed << entry + QLatin1Char('/') + fileName;
    }
    return stayed;
}

bool isSetAside(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    return isAsideFolderName(QFileInfo(folder).fileName(), info.fileName()) && isFolderNoFollow(folder);
}

bool removeSetAside(const QString& path)
{
    if (!isSetAside(path))
        return false;
    const QFileInfo info(path);
    AsideGroup group(QFileInfo(info.absolutePath()).absolutePath() + QLatin1Char('/') + info.fileName(),
                     info.absolutePath());
    return group.lock() == AsideGroup::Lock::Taken && group.deleteHeld();
}

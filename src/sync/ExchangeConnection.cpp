#include "sync/ExchangeConnection.h"

#include "document/MXVDocument.h"
#include "sync/ExchangeFileRules.h"

#include <QFile>
#include <QSqlQuery>
#include <QtEndian>

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace {

// The engine reports back after this many steps.
constexpr int StepsPerReport = 1000;

// A file layer over SQLite's own that notes what SQLite reads of a main
// database file: the bytes the import took are judged later by these pieces,
// without a read of their own.
namespace ReadNotes {

constexpr const char* Name = "rvz-exchange-reads";

// The reads the next main database file opened through this layer goes
// to, set while a connection opens (in the thread that opens it), and
// whether its pieces are noted (a file read in place).
thread_local ExchangeFileReads* t_next = nullptr;
thread_local bool t_notePieces = false;

sqlite3_vfs* s_lower = nullptr;

// What this layer keeps behind the file of the layer below: the file's own
// methods with its reads noted, and where they go.
struct Extra
{
    sqlite3_io_methods methods;
    const sqlite3_io_methods* lower;
    ExchangeFileReads* reads;
    bool notePieces;
    // The bytes of the pages the header counts as SQLite last read it (countedBytes).
    qint64 counted;
};

int extraOffset()
{
    return (s_lower->szOsFile + 7) & ~7;
}

Extra* extraOf(sqlite3_file* file)
{
    return reinterpret_cast<Extra*>(reinterpret_cast<char*>(file) + extraOffset());
}

quint32 bigEndian(const unsigned char* bytes)
{
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
}

const char Magic[] = "SQLite format 3";

// Whether the length bytes at the start of a file are those SQLite's files begin with.
bool beginsAsDatabase(const unsigned char* bytes, qint64 length)
{
    return std::memcmp(bytes, Magic, size_t(qMin<qint64>(length, sizeof Magic))) == 0;
}

// The page size a database file's header (its first 100 bytes) gives; 0
// where SQLite would refuse it.
quint32 pageSizeOf(const unsigned char* header)
{
    const quint32 size = header[16] == 0 && header[17] == 1 ? 65536u : quint32(header[16]) << 8 | header[17];
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

// The bytes of the pages a database file's header counts, where SQLite
// keeps that count (the change counter and the number it is valid for
// agree) and goes by it; 0 where it does not.
qint64 countedBytes(const unsigned char* header)
{
    if (!beginsAsDatabase(header, sizeof Magic) || bigEndian(header + 24) != bigEndian(header + 92))
        return 0;
    return qint64(bigEndian(header + 28)) * pageSizeOf(header);
}

// Whether a database file of size bytes whose header is header holds all
// of its pages: at least as many as the header counts where SQLite goes by
// that count (what lies after them, such as the rest of the chunk a writer
// with a chunk size grew the file by, is no page of it), else a whole
// number of pages. A header SQLite refuses is left to SQLite.
bool isWhole(const unsigned char* header, qint64 size)
{
    if (!beginsAsDatabase(header, sizeof Magic) || pageSizeOf(header) == 0)
        return true;
    const qint64 counted = countedBytes(header);
    return counted > 0 ? size >= counted : size % pageSizeOf(header) == 0;
}

// Whether a file SQLite reads as a database file, first bytes and size
// taken from it, holds all of its pages (isWhole). An empty file SQLite
// takes for empty, and one that does not begin as its files do it refuses;
// one shorter than a header that begins as they do is not whole.
bool isWholeFile(const unsigned char* bytes, qint64 length, qint64 size)
{
    if (length < 100)
        return size == 0 || !beginsAsDatabase(bytes, length);
    return isWhole(bytes, size);
}

int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    Extra* extra = extraOf(file);
    const int rc = extra->lower->xRead(file, buffer, amount, offset);
    ExchangeFileReads* reads = extra->reads;
    if (!reads)
        return rc;
    // SQLite fills what a read did not find with zeros and goes on. An
    // empty file it takes for empty, and one that does not begin as its
    // files do it refuses; past the pages the header counts lies no page of
    // the file (the rest of a chunk, say), and as far as the file goes is all
    // there is. Any other read that finds the file ended finds it not whole.
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    if (rc == SQLITE_OK && offset == 0 && amount >= 100)
        extra->counted = countedBytes(bytes);
    const bool pastCountedPages = extra->counted > 0 && offset >= extra->counted;
    const bool cut = rc == SQLITE_IOERR_SHORT_READ
                         ? (offset > 0 && !pastCountedPages) ||
                               (offset == 0 && reads->size > 0 &&
                                beginsAsDatabase(bytes, qMin<qint64>(amount, reads->size)))
                         : rc == SQLITE_OK && offset == 0 && amount >= 100 && !isWhole(bytes, reads->size);
    if (cut) {
        reads->cut = true;
        return SQLITE_IOERR_READ;
    }
    if (rc == SQLITE_OK && extra->notePieces)
        reads->pieces.add(offset, buffer, amount);
    return rc;
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const int rc = s_lower->xOpen(s_lower, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods)
        return rc;
    // Every call but the read goes to the file's own methods. Version 1: no
    // shared memory (a file read in place has no log) and no memory
    // mapping, so that every byte SQLite takes passes through the read.
    Extra* extra = extraOf(file);
    extra->lower = file->pMethods;
    extra->methods = *file->pMethods;
    extra->methods.iVersion = 1;
    extra->methods.xRead = read;
    extra->reads = nullptr;
    extra->notePieces = false;
    extra->counted = 0;
    file->pMethods = &extra->methods;
    if ((flags & SQLITE_OPEN_MAIN_DB) && t_next) {
        sqlite3_int64 size = 0;
        if (extra->lower->xFileSize(file, &size) == SQLITE_OK) {
            extra->reads = t_next;
            extra->notePieces = t_notePieces;
            extra->reads->inPlace = t_notePieces;
            extra->reads->size = size;
        }
        t_next = nullptr;
    }
    return SQLITE_OK;
}

// Registered once, over the file layer in use then; false when there is none.
bool registered()
{
    static sqlite3_vfs vfs;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        s_lower = sqlite3_vfs_find(nullptr);
        if (!s_lower)
            return;
        // Everything but the opening goes to the layer below as it is.
        vfs = *s_lower;
        vfs.pNext = nullptr;
        vfs.zName = Name;
        vfs.szOsFile = extraOffset() + int(sizeof(Extra));
        vfs.xOpen = open;
        ok = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    return ok;
}

} // namespace ReadNotes

// Whether the private copy of a file and the log SQLite takes in with it
// (none when log is empty) are whole as they lie, before SQLite takes the
// log in: the file as isWholeFile judges it by its header and size, the log
// its 32-byte header and whole frames (a 24-byte header and a page each, of
// the page size its header gives).
bool wholeAsItLies(const QString& path, const QString& log)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // SQLite does not open it either, and says so
    const QByteArray header = file.read(100);
    if (!ReadNotes::isWholeFile(reinterpret_cast<const unsigned char*>(header.constData()), header.size(),
                                file.size()))
        return false;
    if (log.isEmpty())
        return true;
    QFile wal(log);
    const QByteArray walHeader = wal.open(QIODevice::ReadOnly) ? wal.read(32) : QByteArray();
    if (walHeader.size() != 32)
        return false;
    // A header SQLite took a moment ago that gives no page size now is one a writer is changing.
    const quint32 pageSize = qFromBigEndian<quint32>(walHeader.constData() + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    return (wal.size() - 32) % (qint64(pageSize) + 24) == 0;
}

// The address of the file to read; with reads given, through the layer that
// notes them (the pieces only of a file read in place).
QString uriOf(const RollbackCopy& copy, const QString& path, ExchangeFileReads* reads)
{
    QString uri = MXVDocument::existingFileUri(copy.fileToRead(), true);
    ReadNotes::t_next = nullptr;
    if (reads && !copy.fileToRead().isEmpty() && ReadNotes::registered()) {
        ReadNotes::t_next = reads;
        ReadNotes::t_notePieces = copy.status() == RollbackCopy::Status::AsItIs && copy.fileToRead() == path;
        uri += QStringLiteral("&vfs=") + QLatin1String(ReadNotes::Name);
    }
    return uri;
}

} // namespace

// A statement's steps are counted two ways: the steps of its run so far
// (the engine's own count, set back when a run starts, grows when a call into
// the engine returns) and the steps of the call into the engine now running
// (counted here, as a call may never return). Either past the limit stops it.
struct ExchangeConnection::Budget
{
    sqlite3* handle = nullptr;
    qint64 limit = 0;
    // Steps of the call now running, and the engine's count of all
    // statements when it was last looked at (a change: a call has returned).
    qint64 running = 0;
    qint64 returned = -1;
    bool reached = false;

    static int onProgress(void* context)
    {
        auto* budget = static_cast<Budget*>(context);
        qint64 total = 0;
        bool over = false;
        for (sqlite3_stmt* statement = sqlite3_next_stmt(budget->handle, nullptr); statement;
             statement = sqlite3_next_stmt(budget->handle, statement)) {
            const qint64 steps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0);
            total += steps;
            over = over || (sqlite3_stmt_busy(statement) && steps > budget->limit);
        }
        if (total != budget->returned) {
            budget->returned = total;
            budget->running = 0;
        }
        budget->running += StepsPerReport;
        if (!over && budget->running <= budget->limit)
            return 0;
        budget->reached = true;
        return 1; // the statement ends with an "interrupted" error
    }

    // Every run of a statement starts with a count of its own.
    static int onTrace(unsigned type, void*, void* statement, void*)
    {
        if (type == SQLITE_TRACE_STMT)
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }
};

ExchangeConnection::ExchangeConnection(const QString& path, qint64 stepLimit, ExchangeFileReads* reads)
    : RollbackCopy(path, QStringLiteral("exchange"), reads ? WholeCheck(wholeAsItLies) : WholeCheck()),
      NamedConnection(QString::fromLatin1(ExchangeFile::ConnectionName), uriOf(*this, path, reads),
                      QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")),
      m_budget(std::make_unique<Budget>())
{
    ReadNotes::t_next = nullptr;
    if (reads && status() == Status::NotWhole)
        reads->cut = true;
    m_budget->limit = stepLimit;
    if (!isOpen())
        return;
    if (sqlite3* handle = sqliteHandleOf(db())) {
        m_budget->handle = handle;
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &Budget::onTrace, nullptr);
        sqlite3_progress_handler(handle, StepsPerReport, &Budget::onProgress, m_budget.get());
    }
    QSqlQuery pragma(db());
    pragma.exec(QStringLiteral("PRAGMA query_only = 1"));
    pragma.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    pragma.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
}

ExchangeConnection::~ExchangeConnection()
{
    // The budget goes before the connection closes.
    if (sqlite3* handle = isOpen() ? sqliteHandleOf(db()) : nullptr) {
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    }
}

bool ExchangeConnection::limitReached() const
{
    return m_budget->reached;
}

#include "sync/ExchangeConnection.h"

#include "document/MXVDocument.h"
#include "sync/ExchangeFileRules.h"

#include <QSqlQuery>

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
// to, set while a connection opens (in the thread that opens it).
thread_local ExchangeFileReads* t_next = nullptr;

sqlite3_vfs* s_lower = nullptr;

struct File
{
    sqlite3_file base;
    sqlite3_file* lower;
    ExchangeFileReads* reads;
};

File* fileOf(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

int close(sqlite3_file* file)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods ? lower->pMethods->xClose(lower) : SQLITE_OK;
}

int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = fileOf(file);
    const int rc = self->lower->pMethods->xRead(self->lower, buffer, amount, offset);
    if (self->reads) {
        if (rc == SQLITE_OK)
            self->reads->pieces.add(offset, buffer, amount);
        else if (rc == SQLITE_IOERR_SHORT_READ && offset < self->reads->size)
            self->reads->pieces.add(offset, buffer, qMin<qint64>(amount, self->reads->size - offset));
    }
    return rc;
}

int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xWrite(lower, buffer, amount, offset);
}

int truncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xTruncate(lower, size);
}

int sync(sqlite3_file* file, int flags)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xSync(lower, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xFileSize(lower, size);
}

int lock(sqlite3_file* file, int level)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xLock(lower, level);
}

int unlock(sqlite3_file* file, int level)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xUnlock(lower, level);
}

int checkReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xCheckReservedLock(lower, reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xFileControl(lower, op, argument);
}

int sectorSize(sqlite3_file* file)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xSectorSize(lower);
}

int deviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* lower = fileOf(file)->lower;
    return lower->pMethods->xDeviceCharacteristics(lower);
}

// Version 1: no shared memory (a file read in place has no log) and no
// memory mapping, so that every byte SQLite takes passes through read.
const sqlite3_io_methods Methods = {1,
                                    close,
                                    read,
                                    write,
                                    truncate,
                                    sync,
                                    fileSize,
                                    lock,
                                    unlock,
                                    checkReservedLock,
                                    fileControl,
                                    sectorSize,
                                    deviceCharacteristics,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    File* self = fileOf(file);
    self->lower = reinterpret_cast<sqlite3_file*>(self + 1);
    self->reads = nullptr;
    std::memset(self->lower, 0, size_t(s_lower->szOsFile));
    const int rc = s_lower->xOpen(s_lower, name, self->lower, flags, outFlags);
    if (rc != SQLITE_OK) {
        // SQLite calls no method of a file that did not open.
        self->base.pMethods = nullptr;
        return rc;
    }
    self->base.pMethods = &Methods;
    if ((flags & SQLITE_OPEN_MAIN_DB) && t_next) {
        sqlite3_int64 size = 0;
        if (self->lower->pMethods->xFileSize(self->lower, &size) == SQLITE_OK) {
            self->reads = t_next;
            self->reads->inPlace = true;
            self->reads->size = size;
        }
        t_next = nullptr;
    }
    return SQLITE_OK;
}

int remove(sqlite3_vfs*, const char* name, int syncDir)
{
    return s_lower->xDelete(s_lower, name, syncDir);
}

int access(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return s_lower->xAccess(s_lower, name, flags, result);
}

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return s_lower->xFullPathname(s_lower, name, size, out);
}

void* dlOpen(sqlite3_vfs*, const char* name)
{
    return s_lower->xDlOpen(s_lower, name);
}

void dlError(sqlite3_vfs*, int size, char* message)
{
    s_lower->xDlError(s_lower, size, message);
}

void (*dlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return s_lower->xDlSym(s_lower, handle, symbol);
}

void dlClose(sqlite3_vfs*, void* handle)
{
    s_lower->xDlClose(s_lower, handle);
}

int randomness(sqlite3_vfs*, int size, char* out)
{
    return s_lower->xRandomness(s_lower, size, out);
}

int sleep(sqlite3_vfs*, int microseconds)
{
    return s_lower->xSleep(s_lower, microseconds);
}

int currentTime(sqlite3_vfs*, double* now)
{
    return s_lower->xCurrentTime(s_lower, now);
}

int lastError(sqlite3_vfs*, int size, char* message)
{
    return s_lower->xGetLastError ? s_lower->xGetLastError(s_lower, size, message) : 0;
}

int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    if (s_lower->iVersion >= 2 && s_lower->xCurrentTimeInt64)
        return s_lower->xCurrentTimeInt64(s_lower, now);
    double days = 0;
    const int rc = s_lower->xCurrentTime(s_lower, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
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
        std::memset(&vfs, 0, sizeof vfs);
        vfs.iVersion = 2;
        // The lower file follows this layer's own, aligned as SQLite aligns files.
        vfs.szOsFile = int(sizeof(File)) + s_lower->szOsFile;
        vfs.mxPathname = s_lower->mxPathname;
        vfs.zName = Name;
        vfs.xOpen = open;
        vfs.xDelete = remove;
        vfs.xAccess = access;
        vfs.xFullPathname = fullPathname;
        vfs.xDlOpen = dlOpen;
        vfs.xDlError = dlError;
        vfs.xDlSym = dlSym;
        vfs.xDlClose = dlClose;
        vfs.xRandomness = randomness;
        vfs.xSleep = sleep;
        vfs.xCurrentTime = currentTime;
        vfs.xGetLastError = lastError;
        vfs.xCurrentTimeInt64 = currentTimeInt64;
        ok = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    return ok;
}

} // namespace ReadNotes

// The address of the file to read; for a file read in place with its reads
// noted, through the layer that notes them.
QString uriOf(const RollbackCopy& copy, const QString& path, ExchangeFileReads* reads)
{
    QString uri = MXVDocument::existingFileUri(copy.fileToRead(), true);
    ReadNotes::t_next = nullptr;
    if (reads && copy.status() == RollbackCopy::Status::AsItIs && copy.fileToRead() == path &&
        ReadNotes::registered()) {
        ReadNotes::t_next = reads;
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
    : RollbackCopy(path, QStringLiteral("exchange")),
      NamedConnection(QString::fromLatin1(ExchangeFile::ConnectionName), uriOf(*this, path, reads),
                      QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")),
      m_budget(std::make_unique<Budget>())
{
    ReadNotes::t_next = nullptr;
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

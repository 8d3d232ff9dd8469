#include "sync/ExchangeConnection.h"

#include "document/MXVDocument.h"
#include "platform/PlainFiles.h"
#include "sync/ExchangeFileRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtDebug>

#include <sqlite3.h>

namespace {

// The engine reports back after this many steps.
constexpr int StepsPerReport = 1000;

// Whether the file's header names the write-ahead log (file format versions
// at offsets 18 and 19).
bool isWalFile(const QString& path)
{
    if (!isRegularFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) &&
           (header.at(18) == 2 || header.at(19) == 2);
}

} // namespace

ExchangeFileCopy::ExchangeFileCopy(const QString& path) : m_fileToOpen(path)
{
    const bool refused = QFileInfo::exists(path) && !isRegularFile(path);
    if (!refused && !isWalFile(path))
        return;
    const QString privateFolder = MXVDocument::privateTempPath();
    auto folder = std::make_unique<QTemporaryDir>(
        (privateFolder.isEmpty() ? QDir::tempPath() : privateFolder) + QStringLiteral("/exchange-XXXXXX"));
    if (!folder->isValid()) {
        // Without a folder the name below the file is opened, which fails
        // as well: no pipe or device is opened below its own name.
        if (refused)
            m_fileToOpen = path + QStringLiteral("/no-regular-file.bed");
        return;
    }
    if (refused) {
        // A named pipe would block the open for good, a device would never
        // end: such a file is not opened. The connection opens a name in an
        // empty folder of its own instead, which fails at once.
        m_fileToOpen = folder->filePath(QStringLiteral("no-regular-file.bed"));
        m_folder = std::move(folder);
        return;
    }
    const QString copy = folder->filePath(QStringLiteral("exchange.bed"));
    const QString log = path + QStringLiteral("-wal");
    if (!QFile::copy(path, copy) ||
        (QFileInfo(log).isFile() && !QFile::copy(log, copy + QStringLiteral("-wal")))) {
        qWarning() << "exchange file: no private copy of" << path;
        return;
    }
    // A copy takes over the permissions of a read-only file; this one is written once.
    for (const QString& file : {copy, copy + QStringLiteral("-wal")})
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The copy takes in its log and leaves the write-ahead mode; then it opens
    // read-only like any other exchange file.
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, "PRAGMA trusted_schema = OFF; PRAGMA journal_mode = DELETE", nullptr,
                          nullptr, nullptr);
    if (rc != SQLITE_OK)
        qWarning() << "exchange file: the copy of" << path
                   << "stays in write-ahead mode:" << (handle ? sqlite3_errmsg(handle) : "no memory");
    sqlite3_close(handle);
    m_folder = std::move(folder);
    m_fileToOpen = copy;
}

ExchangeFileCopy::~ExchangeFileCopy() = default;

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

ExchangeConnection::ExchangeConnection(const QString& path, qint64 stepLimit)
    : ExchangeFileCopy(path), NamedConnection(QString::fromLatin1(ExchangeFile::ConnectionName),
                                              MXVDocument::existingFileUri(fileToOpen(), true),
                                              QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")),
      m_budget(std::make_unique<Budget>())
{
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

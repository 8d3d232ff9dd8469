#include "sync/ExchangeConnection.h"

#include "document/MXVDocument.h"
#include "sync/ExchangeFileRules.h"

#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// The engine reports back after this many steps.
constexpr int StepsPerReport = 1000;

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

ExchangeConnection::ExchangeConnection(const QString& path, qint64 stepLimit)
    : RollbackCopy(path, QStringLiteral("exchange")),
      NamedConnection(QString::fromLatin1(ExchangeFile::ConnectionName),
                      MXVDocument::existingFileUri(fileToRead(), true),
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

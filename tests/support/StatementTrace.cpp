/*
 * Hooks SQLite's statement trace on the connection behind a QSqlDatabase and appends each
 * statement's expanded SQL to this object; the destructor removes the hook.
 */
#include "StatementTrace.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

// Null unless the driver's handle is a sqlite3*; then nothing is traced and inTransaction is
// false.
static sqlite3* handleOf(QSqlDatabase db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

static int traceCallback(unsigned type, void* context, void* statement, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        // Expanded SQL has the bound values filled in.
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementTrace*>(context)->record(QString::fromUtf8(sql).trimmed());
        sqlite3_free(sql);
    }
    return 0;
}

StatementTrace::StatementTrace(QSqlDatabase db)
{
    sqlite3* handle = handleOf(db);
    m_handle = handle;
    if (handle)
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceCallback, this);
}

StatementTrace::~StatementTrace()
{
    if (m_handle)
        sqlite3_trace_v2(static_cast<sqlite3*>(m_handle), 0, nullptr, nullptr);
}

bool StatementTrace::inTransaction(QSqlDatabase db)
{
    sqlite3* handle = handleOf(db);
    // Autocommit off means a transaction is open.
    return handle && sqlite3_get_autocommit(handle) == 0;
}

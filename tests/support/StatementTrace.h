#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Records every SQL statement that SQLite runs on one connection, through
// SQLite's own trace hook, so tests can count BEGIN, COMMIT and ROLLBACK.
class StatementTrace
{
public:
    explicit StatementTrace(QSqlDatabase db);
    ~StatementTrace();

    QStringList statements() const { return m_statements; }
    int count(const QString& statement) const { return m_statements.count(statement); }
    void clear() { m_statements.clear(); }

    void record(const QString& statement) { m_statements.append(statement); }

    // True while the connection is inside an open transaction.
    static bool inTransaction(QSqlDatabase db);

private:
    void* m_handle = nullptr;
    QStringList m_statements;
};

#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <initializer_list>

#include <sqlite3.h>

// A statement of the diary connection's own SQLite handle, for reading and
// writing many rows of numbers: going through the SQL module costs more than
// the row.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, const QByteArray& sql)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~SqliteStatement() { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_statement != nullptr; }
    // Runs the statement with these numbers bound in turn.
    bool run(std::initializer_list<qint64> numbers)
    {
        if (!bind(numbers))
            return false;
        const bool done = sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        return done;
    }
    // Binds these numbers in turn and starts the statement over, for step().
    bool bind(std::initializer_list<qint64> numbers)
    {
        if (!m_statement)
            return false;
        sqlite3_reset(m_statement);
        int index = 0;
        for (qint64 n : numbers)
            sqlite3_bind_int64(m_statement, ++index, n);
        return true;
    }
    // The next row of a query: SQLITE_ROW, SQLITE_DONE after the last, or an error.
    int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE; }
    // A column of the row as a number (0 for NULL).
    int integer(int column) const { return sqlite3_column_int(m_statement, column); }
    qint64 integer64(int column) const { return sqlite3_column_int64(m_statement, column); }
    sqlite3_stmt* handle() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

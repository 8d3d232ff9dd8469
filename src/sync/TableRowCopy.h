#pragma once

#include <QSqlDatabase>
#include <QString>

// Copies the rows of one table of a diary into the table of the same name in
// another SQLite database of the same layout for that table (master-data
// exchange files, follow-up diaries).
namespace TableRowCopy {

// The number of columns of the table in the database, -1 when there is no
// table of exactly that name or the schema cannot be read.
int columnCount(QSqlDatabase source, const QString& tableName);

// Inserts the rows of the source table that the clause selects (empty: all)
// into the target's table, values in column order, NULL as the empty text.
// True when every selected row was inserted, also when there were none. An
// empty or unknown table name gives false without a message; a failing
// statement shows its error in an "SQL Error" box and gives false (rows
// already inserted stay in the caller's transaction).
bool copyRows(QSqlDatabase source, QSqlDatabase target, const QString& tableName, const QString& clause);

} // namespace TableRowCopy

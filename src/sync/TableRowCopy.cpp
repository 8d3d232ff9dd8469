/*
 * Copies table rows between two SQLite databases of the same layout. columnCount() reads the
 * table's column count from the source schema. copyRows() uses that count to size a positional
 * INSERT prepared directly on the target's SQLite handle. It then walks the source rows through a
 * Qt query and binds each value again for every row. Once the table check has passed, every
 * failure shows a warning box before returning false.
 */
#include "sync/TableRowCopy.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/NamedConnection.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

namespace {

void showSqlError(const QString& text)
{
    MXVMessageBox::warning(nullptr, QCoreApplication::translate("MXVMainWindow", "SQL Error"), text);
}

} // namespace

namespace TableRowCopy {

int columnCount(QSqlDatabase source, const QString& tableName)
{
    QSqlQuery query(source);
    // Every table is read and the names are compared in code, so the match is exact and
    // case-sensitive.
    if (!query.prepare(QStringLiteral("SELECT name,sql FROM sqlite_master WHERE type=:type")))
        return -1;
    query.bindValue(QStringLiteral(":type"), QStringLiteral("table"));
    if (!query.exec())
        return -1;
    while (query.next()) {
        if (query.value(0).toString() == tableName)
            return MXVDocument::parseColumnDefinitions(query.value(1).toString()).size();
    }
    return -1;
}

bool copyRows(QSqlDatabase source, QSqlDatabase target, const QString& tableName, const QString& clause)
{
    if (tableName.isEmpty())
        return false;
    const int columns = columnCount(source, tableName);
    // Covers -1 (no such table, or an unreadable schema) as well as a table with no parsed
    // columns.
    if (columns < 1)
        return false;

    // The name is one of the diary's own tables (checked above).
    const QString table = source.driver()->escapeIdentifier(tableName, QSqlDriver::TableName);
    QSqlQuery select(source);
    select.setForwardOnly(true);
    // The clause is appended as given after a space; an empty clause selects every row.
    const QString statement = QStringLiteral("SELECT * FROM ") + table + QLatin1Char(' ') + clause;
    if (!select.prepare(statement) || !select.exec()) {
        showSqlError(select.lastError().text());
        return false;
    }

    QStringList marks;
    // One placeholder per column of the source schema: for a table "t" with three columns the
    // statement reads INSERT INTO "t" VALUES ( ?, ?, ? ).
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    // Written through the engine itself: texts go in as UTF-8, as they are
    // stored, since a text bound as UTF-16 loses a leading byte order mark.
    sqlite3* handle = sqliteHandleOf(target);
    if (!handle) {
        showSqlError(target.lastError().text());
        return false;
    }
    const QByteArray insertStatement =
        (QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ( ") +
         marks.join(QStringLiteral(", ")) + QStringLiteral(" )"))
            .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(handle, insertStatement.constData(), insertStatement.size(), &insert, nullptr) !=
        SQLITE_OK) {
        showSqlError(QString::fromUtf8(sqlite3_errmsg(handle)));
        return false;
    }
    // Finalizes the statement on every return from here on, on error and on success.
    const auto finalize = qScopeGuard([insert] { sqlite3_finalize(insert); });
    while (select.next()) {
        // Resetting lets the same statement run for the next row; every parameter is bound again
        // below.
        sqlite3_reset(insert);
        const QSqlRecord row = select.record();
        for (int i = 0; i < columns; ++i) {
            // A row with fewer fields than the schema has gets null for the rest, which is then
            // bound as the empty text.
            const QVariant value = i < row.count() ? row.value(i) : QVariant();
            // Every value travels as text, as the receiving tables' affinity
            // expects; pictures keep their bytes.
            int bound;
            if (value.isNull()) {
                // SQLite counts parameters from 1; SQLITE_STATIC is enough for the literal, which
                // outlives the statement.
                bound = sqlite3_bind_text(insert, i + 1, "", 0, SQLITE_STATIC);
            } else if (value.type() == QVariant::ByteArray) {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the data, because the byte array is destroyed
                // at the end of this iteration.
                bound = sqlite3_bind_blob(insert, i + 1, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            } else {
                const QByteArray text = value.toString().toUtf8();
                bound = sqlite3_bind_text(insert, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
            if (bound != SQLITE_OK) {
                showSqlError(QString::fromUtf8(sqlite3_errmsg(handle)));
                return false;
            }
        }
        // An insert that completes returns SQLITE_DONE; anything else, such as a constraint
        // violation, stops the copy.
        if (sqlite3_step(insert) != SQLITE_DONE) {
            showSqlError(QString::fromUtf8(sqlite3_errmsg(handle)));
            return false;
        }
    }
    return true;
}

} // namespace TableRowCopy

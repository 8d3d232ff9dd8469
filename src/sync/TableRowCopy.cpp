#include "sync/TableRowCopy.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

void showSqlError(const QSqlQuery& query)
{
    MXVMessageBox::warning(nullptr, QCoreApplication::translate("MXVMainWindow", "SQL Error"),
                           query.lastError().text());
}

} // namespace

namespace TableRowCopy {

int columnCount(QSqlDatabase source, const QString& tableName)
{
    QSqlQuery query(source);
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
    if (columns < 1)
        return false;

    // The name is one of the diary's own tables (checked above).
    const QString table = source.driver()->escapeIdentifier(tableName, QSqlDriver::TableName);
    QSqlQuery select(source);
    select.setForwardOnly(true);
    const QString statement = QStringLiteral("SELECT * FROM ") + table + QLatin1Char(' ') + clause;
    if (!select.prepare(statement) || !select.exec()) {
        showSqlError(select);
        return false;
    }

    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    QSqlQuery insert(target);
    const QString insertStatement = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ( ") +
                                    marks.join(QStringLiteral(", ")) + QStringLiteral(" )");
    if (!insert.prepare(insertStatement)) {
        showSqlError(insert);
        return false;
    }
    while (select.next()) {
        const QSqlRecord row = select.record();
        for (int i = 0; i < columns; ++i) {
            const QVariant value = i < row.count() ? row.value(i) : QVariant();
            // Every value travels as text, as the receiving tables' affinity
            // expects; pictures keep their bytes.
            if (value.isNull())
                insert.bindValue(i, QStringLiteral(""));
            else if (value.type() == QVariant::ByteArray)
                insert.bindValue(i, value);
            else
                insert.bindValue(i, value.toString());
        }
        if (!insert.exec()) {
            showSqlError(insert);
            return false;
        }
    }
    return true;
}

} // namespace TableRowCopy

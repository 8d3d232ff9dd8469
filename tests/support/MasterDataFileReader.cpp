/*
 * Loads a SQLite master-data file into memory in the constructor, so the getters never touch the
 * file again. It reads every table's column names and rows, and also the key/value pairs of a
 * table named meta. The connection is added under a fresh unique name, opened read-only, queried,
 * closed and removed, all before the constructor returns.
 */
#include "MasterDataFileReader.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

MasterDataFileReader::MasterDataFileReader(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("no file ") + path;
        return;
    }
    // A unique connection name keeps several readers, alive at once, from clashing in Qt's
    // process-wide connection registry.
    const QString name = QStringLiteral("mdd-reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // db lives in this inner block so that it is gone before removeDatabase below; removing a
        // connection while a QSqlDatabase still holds it leaves it in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            m_error = db.lastError().text();
        } else {
            QSqlQuery check(db);
            if (check.exec(QStringLiteral("PRAGMA quick_check")) && check.next())
                m_quickCheck = check.value(0).toString();
            QSqlQuery tables(db);
            tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            QStringList names;
            while (tables.next())
                names << tables.value(0).toString();
            // A file with no tables is invalid. A table whose query fails also clears validity,
            // and only the last such error is kept.
            m_valid = !names.isEmpty();
            for (const QString& table : qAsConst(names)) {
                QSqlQuery rows(db);
                // ORDER BY 1 sorts by the first column, whatever it is called, so rows come back
                // in a stable order.
                if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table))) {
                    m_valid = false;
                    m_error = rows.lastError().text();
                    continue;
                }
                const QSqlRecord record = rows.record();
                QStringList columns;
                for (int i = 0; i < record.count(); ++i)
                    columns << record.fieldName(i);
                m_columns.insert(table, columns);
                // operator[] creates the entry even for a table without rows, so tables() lists
                // empty tables. A table whose query failed never gets here and is left out.
                QList<QVariantMap>& list = m_rows[table];
                while (rows.next()) {
                    QVariantMap row;
                    for (int i = 0; i < columns.size(); ++i)
                        row.insert(columns.at(i), rows.value(i));
                    list.append(row);
                }
            }
            // With no meta table this adds nothing. A duplicate key keeps the value of its last
            // row in first-column order.
            for (const QVariantMap& row : m_rows.value(QStringLiteral("meta")))
                m_meta.insert(row.value(QStringLiteral("key")).toString(),
                              row.value(QStringLiteral("value")).toString());
            db.close();
        }
    }
    // Also runs when open() failed, since addDatabase already registered the name.
    QSqlDatabase::removeDatabase(name);
}

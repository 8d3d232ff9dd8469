/*
 * Writes the file-version and database-name rows of a database's meta table. Each row goes in
 * through one prepared insert with its value bound. A failed insert shows the driver's error in a
 * warning box and returns false, so callers only need the result.
 */
#include "document/SyncFileVersion.h"

#include "common/MXVMessageBox.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Runs one insert into the meta table with its value bound.
bool insertMeta(QSqlDatabase db, const QString& statement, const QString& placeholder, const QString& value)
{
    QSqlQuery query(db);
    query.prepare(statement);
    query.bindValue(placeholder, value);
    if (!query.exec()) {
        // With no parent widget, the box is not tied to any window.
        MXVMessageBox::warning(nullptr,
                               QCoreApplication::translate("MXVReportSynchronisation", "Datenbankfehler"),
                               query.lastError().text());
        return false;
    }
    return true;
}

} // namespace

bool writeFileVersion(QSqlDatabase db)
{
    // The version written is always 0.1.
    return insertMeta(db, QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES('fileversion', :actVersion);"),
                      QStringLiteral(":actVersion"), QStringLiteral("0.1"));
}

bool writeDatabaseName(QSqlDatabase db, const QString& name)
{
    return insertMeta(db, QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES('database', :databasename);"),
                      QStringLiteral(":databasename"), name);
}

#include "document/SyncFileVersion.h"

#include "common/MXVMessageBox.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool writeFileVersion(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES('fileversion', :actVersion);"));
    query.bindValue(QStringLiteral(":actVersion"), QStringLiteral("0.1"));
    if (!query.exec()) {
        MXVMessageBox::warning(nullptr,
                               QCoreApplication::translate("MXVReportSynchronisation", "Datenbankfehler"),
                               query.lastError().text());
        return false;
    }
    return true;
}

bool writeDatabaseName(QSqlDatabase db, const QString& name)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES('database', :databasename);"));
    query.bindValue(QStringLiteral(":databasename"), name);
    if (!query.exec()) {
        MXVMessageBox::warning(nullptr,
                               QCoreApplication::translate("MXVReportSynchronisation", "Datenbankfehler"),
                               query.lastError().text());
        return false;
    }
    return true;
}

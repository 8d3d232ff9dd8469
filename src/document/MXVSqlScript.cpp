/*
 * Runs a schema script held as a resource on a given connection, one statement at a time. The file
 * is read as UTF-8, split at every ";" and run in order. It stops at the first statement that
 * fails and reports the driver's error text; statements already run stay executed.
 */
#include "document/MXVSqlScript.h"

#include "resources/RvzResources.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

MXVSqlScript::Result MXVSqlScript::execute(QSqlDatabase db, const QString& resourcePath, QString* errorText)
{
    // init runs before the resource path is opened.
    RvzResources::init();
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (errorText)
            *errorText = file.errorString();
        return ResourceMissing;
    }
    const QString script = QString::fromUtf8(file.readAll());
    // A plain split: a ";" inside a string literal or a trigger body would cut that statement in
    // two, so the scripts must not contain one there.
    const QStringList statements = script.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    QSqlQuery query(db);
    for (const QString& part : statements) {
        const QString statement = part.trimmed();
        if (statement.isEmpty())
            continue;
        // The first failure ends the run; later statements are not tried.
        if (!query.exec(statement)) {
            if (errorText)
                *errorText = query.lastError().text();
            return StatementFailed;
        }
    }
    return Done;
}

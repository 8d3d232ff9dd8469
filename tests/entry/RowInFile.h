#pragma once

#include "document/NamedConnection.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// The first row the statement finds in the diary file on disk, through a
// connection of its own; empty when it finds none.
inline QVariantList rowInFile(const QString& path, const QString& sql)
{
    NamedConnection file(QStringLiteral("readBack"), path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery query(file.db());
    QVariantList row;
    if (!query.exec(sql) || !query.next()) {
        qWarning() << "no row in" << path << (file.isOpen() ? query.lastError().text() : file.errorText());
        return row;
    }
    for (int column = 0; column < query.record().count(); ++column)
        row << query.value(column);
    return row;
}

#pragma once

#include "document/NamedConnection.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// The first row the statement finds in the diary file on disk, through a
// connection of its own, with the values bound to its placeholders in turn;
// empty when it finds none.
inline QVariantList rowInFile(const QString& path, const QString& sql, const QVariantList& values = {})
{
    NamedConnection file(QStringLiteral("readBack"), path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery query(file.db());
    QVariantList row;
    const bool prepared = query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!prepared || !query.exec() || !query.next()) {
        qWarning() << "no row in" << path << (file.isOpen() ? query.lastError().text() : file.errorText());
        return row;
    }
    for (int column = 0; column < query.record().count(); ++column)
        row << query.value(column);
    return row;
}

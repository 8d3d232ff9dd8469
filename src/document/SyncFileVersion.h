#pragma once

#include <QSqlDatabase>

// Writes the exchange-file version "0.1" into the meta table of an open
// database. An SQL error is shown in a warning box without parent; false then.
bool writeFileVersion(QSqlDatabase db);

// Writes the diary's file name under "database" into the meta table of an open
// exchange database. Failure as for writeFileVersion.
bool writeDatabaseName(QSqlDatabase db, const QString& name);

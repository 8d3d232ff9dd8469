#pragma once

#include <QSqlDatabase>

// Writes the exchange-file version "0.1" into the meta table of an open
// database. An SQL error is shown in a warning box without parent; false then.
bool writeFileVersion(QSqlDatabase db);

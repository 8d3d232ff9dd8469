#pragma once

#include <QSqlError>
#include <QString>

// Shows an SQL error in a critical box without parent: the driver and database
// texts, then the caller's class, function and line where given (empty text or
// -1 leave a part out). Nothing is shown for an invalid or empty error.
void showSqlError(const QSqlError& error, const QString& className, const QString& functionName, int line);

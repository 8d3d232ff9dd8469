#pragma once

#include <QSqlDatabase>
#include <QString>

// Runs a schema script from the resource bundle: the text is split at every ";"
// and each non-empty, trimmed part is executed in order on the given connection.
class MXVSqlScript
{
public:
    enum Result
    {
        Done,
        ResourceMissing,
        StatementFailed
    };

    // errorText receives the driver's error text of a failed statement.
    static Result execute(QSqlDatabase db, const QString& resourcePath, QString* errorText = nullptr);
};

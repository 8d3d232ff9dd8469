#pragma once

#include "document/NamedConnection.h"

// The short-lived connection "DOCUMENTS" on a documents database. A file, or
// a journal or log beside it, that is no regular file is not opened: SQLite
// would block on a named pipe there for good, and a folder there would fail
// every statement with an error that names neither. errorText() says which.
class DocumentsConnection : public NamedConnection
{
public:
    static constexpr const char* Name = "DOCUMENTS";

    explicit DocumentsConnection(const QString& path)
        : NamedConnection(QString::fromLatin1(Name), path, QString(), refusalFor(path))
    {
    }

    // Why the documents database at path is not opened; empty when it may be
    // (also when it does not exist yet).
    static QString refusalFor(const QString& path);
};

#pragma once

#include "document/NamedConnection.h"

// The short-lived connection "DOCUMENTS" on a documents database.
class DocumentsConnection : public NamedConnection
{
public:
    static constexpr const char* Name = "DOCUMENTS";

    explicit DocumentsConnection(const QString& path) : NamedConnection(QString::fromLatin1(Name), path) {}
};

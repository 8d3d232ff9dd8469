/*
 * Gives the reason a documents database path is refused, as MXVDocument words what
 * irregularDatabaseFile found, or empty when nothing was found.
 */
#include "document/DocumentsConnection.h"

#include "document/MXVDocument.h"
#include "platform/PlainFiles.h"

QString DocumentsConnection::refusalFor(const QString& path)
{
    const QString irregular = irregularDatabaseFile(path);
    return irregular.isEmpty() ? QString() : MXVDocument::notRegularFileText(path, irregular);
}

/*
 * Reads the login name from environment variables, then from the password database, and the host
 * name from Qt's system info, trimming both.
 */
#include "platform/UserIdentity.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace UserIdentity {

QString userName()
{
    // Only the first non-blank variable counts; a USER holding only spaces is skipped, not
    // returned.
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(variable).trimmed();
        if (!value.isEmpty())
            return value;
    }
    if (const passwd* entry = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString();
}

QString computerName()
{
    return QSysInfo::machineHostName().trimmed();
}

} // namespace UserIdentity

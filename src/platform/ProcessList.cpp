#include "platform/ProcessList.h"

#include <QFileInfo>

namespace ProcessList {

bool isRunning(const QString& processId)
{
    const QString id = processId.trimmed();
    bool ok = false;
    const qulonglong value = id.toULongLong(&ok);
    if (!ok || value == 0 || id.at(0) == QLatin1Char('+'))
        return false;
    // Every running process has its folder below /proc, named by its id.
    return QFileInfo(QStringLiteral("/proc/%1").arg(value)).isDir();
}

} // namespace ProcessList

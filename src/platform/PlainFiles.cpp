#include "platform/PlainFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

bool isRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool removeWithLogFiles(const QString& path)
{
    if (!QFile::remove(path))
        return false;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString log = path + QLatin1String(suffix);
        if (QFileInfo::exists(log) || QFileInfo(log).isSymLink())
            QFile::remove(log);
    }
    return true;
}

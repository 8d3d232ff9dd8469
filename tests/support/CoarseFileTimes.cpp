/*
 * Reads status through FileStatus, then overwrites its three times with those recorded at the
 * path's first successful read, counting each overwrite in m_kept.
 */
#include "CoarseFileTimes.h"

#include <sys/stat.h>

int CoarseFileTimes::read(const QString& path, struct stat* status)
{
    const int error = FileStatus::read(path, status);
    if (error != 0)
        return error;
    const auto first = m_first.constFind(path);
    if (first == m_first.constEnd()) {
        m_first.insert(path, {status->st_atim, status->st_mtim, status->st_ctim});
        return 0;
    }
    status->st_atim = first->accessed;
    status->st_mtim = first->modified;
    status->st_ctim = first->changed;
    ++m_kept;
    return 0;
}

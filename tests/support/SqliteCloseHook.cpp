#include "SqliteCloseHook.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>

namespace {

sqlite3_vfs* s_lower = nullptr;
sqlite3_vfs s_vfs;
QByteArray s_suffix;
std::function<void(const QString&)> s_callback;

struct File
{
    sqlite3_file base;
    sqlite3_file* lower;
    char* name;
};

sqlite3_file* lowerOf(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->lower;
}

int hookClose(sqlite3_file* file)
{
    File* self = reinterpret_cast<File*>(file);
    const int rc = self->lower->pMethods ? self->lower->pMethods->xClose(self->lower) : SQLITE_OK;
    if (self->name) {
        const QString name = QFile::decodeName(self->name);
        sqlite3_free(self->name);
        self->name = nullptr;
        if (s_callback)
            s_callback(name);
    }
    return rc;
}

int hookRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return lowerOf(f)->pMethods->xRead(lowerOf(f), b, n, o);
}
int hookWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return lowerOf(f)->pMethods->xWrite(lowerOf(f), b, n, o);
}
int hookTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return lowerOf(f)->pMethods->xTruncate(lowerOf(f), size);
}
int hookSync(sqlite3_file* f, int flags)
{
    return lowerOf(f)->pMethods->xSync(lowerOf(f), flags);
}
int hookFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return lowerOf(f)->pMethods->xFileSize(lowerOf(f), size);
}
int hookLock(sqlite3_file* f, int level)
{
    return lowerOf(f)->pMethods->xLock(lowerOf(f), level);
}
int hookUnlock(sqlite3_file* f, int level)
{
    return lowerOf(f)->pMethods->xUnlock(lowerOf(f), level);
}
int hookCheckReservedLock(sqlite3_file* f, int* out)
{
    return lowerOf(f)->pMethods->xCheckReservedLock(lowerOf(f), out);
}
int hookFileControl(sqlite3_file* f, int op, void* arg)
{
    return lowerOf(f)->pMethods->xFileControl(lowerOf(f), op, arg);
}
int hookSectorSize(sqlite3_file* f)
{
    return lowerOf(f)->pMethods->xSectorSize(lowerOf(f));
}
int hookDeviceCharacteristics(sqlite3_file* f)
{
    return lowerOf(f)->pMethods->xDeviceCharacteristics(lowerOf(f));
}
int hookShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    const sqlite3_io_methods* m = lowerOf(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmMap(lowerOf(f), region, size, extend, out) : SQLITE_IOERR;
}
int hookShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    const sqlite3_io_methods* m = lowerOf(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmLock(lowerOf(f), offset, n, flags) : SQLITE_IOERR;
}
void hookShmBarrier(sqlite3_file* f)
{
    const sqlite3_io_methods* m = lowerOf(f)->pMethods;
    if (m->iVersion >= 2)
        m->xShmBarrier(lowerOf(f));
}
int hookShmUnmap(sqlite3_file* f, int deleteFlag)
{
    const sqlite3_io_methods* m = lowerOf(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmUnmap(lowerOf(f), deleteFlag) : SQLITE_OK;
}
int hookFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    const sqlite3_io_methods* m = lowerOf(f)->pMethods;
    if (m->iVersion >= 3)
        return m->xFetch(lowerOf(f), offset, amount, out);
    *out = nullptr;
    return SQLITE_OK;
}
int hookUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    const sqlite3_io_methods* m = lowerOf(f)->pMethods;
    return m->iVersion >= 3 ? m->xUnfetch(lowerOf(f), offset, page) : SQLITE_OK;
}

const sqlite3_io_methods s_methods = {3,
                                      hookClose,
                                      hookRead,
                                      hookWrite,
                                      hookTruncate,
                                      hookSync,
                                      hookFileSize,
                                      hookLock,
                                      hookUnlock,
                                      hookCheckReservedLock,
                                      hookFileControl,
                                      hookSectorSize,
                                      hookDeviceCharacteristics,
                                      hookShmMap,
                                      hookShmLock,
                                      hookShmBarrier,
                                      hookShmUnmap,
                                      hookFetch,
                                      hookUnfetch};

int hookOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    File* self = reinterpret_cast<File*>(file);
    self->lower = reinterpret_cast<sqlite3_file*>(self + 1);
    self->name = nullptr;
    std::memset(self->lower, 0, size_t(s_lower->szOsFile));
    const int rc = s_lower->xOpen(s_lower, name, self->lower, flags, outFlags);
    if (rc != SQLITE_OK) {
        self->base.pMethods = nullptr;
        return rc;
    }
    self->base.pMethods = &s_methods;
    const QByteArray path(name ? name : "");
    if ((flags & SQLITE_OPEN_MAIN_DB) && path.endsWith(s_suffix))
        self->name = sqlite3_mprintf("%s", name);
    return SQLITE_OK;
}

} // namespace

SqliteCloseHook::SqliteCloseHook(const QString& suffix, std::function<void(const QString&)> callback)
{
    // Registered once for the process, and left in place: a layer put over
    // it since still calls it.
    static const bool registered = [] {
        s_lower = sqlite3_vfs_find(nullptr);
        if (!s_lower)
            return false;
        // Everything but the opening goes to the layer below as it is.
        s_vfs = *s_lower;
        s_vfs.pNext = nullptr;
        s_vfs.zName = "rvz-close-hook";
        s_vfs.szOsFile = int(sizeof(File)) + s_lower->szOsFile;
        s_vfs.xOpen = hookOpen;
        return sqlite3_vfs_register(&s_vfs, 1) == SQLITE_OK;
    }();
    m_active = registered && !s_callback;
    if (!m_active)
        return;
    s_suffix = QFile::encodeName(suffix);
    s_callback = std::move(callback);
}

SqliteCloseHook::~SqliteCloseHook()
{
    if (!m_active)
        return;
    s_callback = nullptr;
    s_suffix.clear();
}

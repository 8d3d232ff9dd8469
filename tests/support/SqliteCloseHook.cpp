#include "SqliteCloseHook.h"

#include <QByteArray>

#include <sqlite3.h>

#include <cstddef>
#include <cstring>

namespace {

// One hook at a time: the test's thread sets it, SQLite calls it on the thread
// that closes the file.
struct HookState
{
    sqlite3_vfs* base = nullptr;
    QByteArray suffix;
    std::function<void()> action;
    bool ran = false;
    bool refuseWrites = false;
    bool active = false;
};
HookState g_hook;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// The layer's file: its own methods first, then the default layer's file.
struct HookedFile
{
    sqlite3_file base;
    bool watched;
    // Followed by the default layer's file, aligned as SQLite aligns the
    // memory it hands out (8 bytes).
    alignas(8) unsigned char innerStorage[1];
};

sqlite3_file* inner(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<HookedFile*>(file)->innerStorage);
}

int hookedClose(sqlite3_file* file)
{
    sqlite3_file* in = inner(file);
    const int result = in->pMethods ? in->pMethods->xClose(in) : SQLITE_OK;
    if (reinterpret_cast<HookedFile*>(file)->watched && g_hook.action && !g_hook.ran) {
        g_hook.ran = true;
        const std::function<void()> action = g_hook.action;
        action();
    }
    return result;
}

int hookedRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return inner(f)->pMethods->xRead(inner(f), b, n, o);
}
int hookedWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    if (g_hook.refuseWrites && !g_hook.ran && reinterpret_cast<HookedFile*>(f)->watched)
        return SQLITE_IOERR_WRITE;
    return inner(f)->pMethods->xWrite(inner(f), b, n, o);
}
int hookedTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    return inner(f)->pMethods->xTruncate(inner(f), s);
}
int hookedSync(sqlite3_file* f, int flags)
{
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int hookedFileSize(sqlite3_file* f, sqlite3_int64* s)
{
    return inner(f)->pMethods->xFileSize(inner(f), s);
}
int hookedLock(sqlite3_file* f, int l)
{
    return inner(f)->pMethods->xLock(inner(f), l);
}
int hookedUnlock(sqlite3_file* f, int l)
{
    return inner(f)->pMethods->xUnlock(inner(f), l);
}
int hookedCheckReservedLock(sqlite3_file* f, int* r)
{
    return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
}
int hookedFileControl(sqlite3_file* f, int op, void* arg)
{
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int hookedSectorSize(sqlite3_file* f)
{
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int hookedDeviceCharacteristics(sqlite3_file* f)
{
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int hookedShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p)
{
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, p);
}
int hookedShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void hookedShmBarrier(sqlite3_file* f)
{
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int hookedShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}
int hookedFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p)
{
    return inner(f)->pMethods->xFetch(inner(f), o, n, p);
}
int hookedUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p)
{
    return inner(f)->pMethods->xUnfetch(inner(f), o, p);
}

int hookedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* hooked = reinterpret_cast<HookedFile*>(file);
    hooked->base.pMethods = nullptr;
    sqlite3_file* in = inner(file);
    std::memset(in, 0, size_t(g_hook.base->szOsFile));
    const int result = g_hook.base->xOpen(g_hook.base, name, in, flags, outFlags);
    if (result != SQLITE_OK || !in->pMethods)
        return result;
    const QByteArray path = name ? QByteArray(name) : QByteArray();
    hooked->watched =
        (flags & SQLITE_OPEN_MAIN_DB) && !g_hook.suffix.isEmpty() && path.endsWith(g_hook.suffix);
    // Never more than the default layer's file offers.
    g_methods.iVersion = in->pMethods->iVersion < 3 ? in->pMethods->iVersion : 3;
    hooked->base.pMethods = &g_methods;
    return SQLITE_OK;
}

// The rest of the default layer as it is.
int hookedDelete(sqlite3_vfs*, const char* name, int sync)
{
    return g_hook.base->xDelete(g_hook.base, name, sync);
}
int hookedAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_hook.base->xAccess(g_hook.base, name, flags, out);
}
int hookedFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return g_hook.base->xFullPathname(g_hook.base, name, n, out);
}
void* hookedDlOpen(sqlite3_vfs*, const char* name)
{
    return g_hook.base->xDlOpen(g_hook.base, name);
}
void hookedDlError(sqlite3_vfs*, int n, char* out)
{
    g_hook.base->xDlError(g_hook.base, n, out);
}
void (*hookedDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_hook.base->xDlSym(g_hook.base, handle, symbol);
}
void hookedDlClose(sqlite3_vfs*, void* handle)
{
    g_hook.base->xDlClose(g_hook.base, handle);
}
int hookedRandomness(sqlite3_vfs*, int n, char* out)
{
    return g_hook.base->xRandomness(g_hook.base, n, out);
}
int hookedSleep(sqlite3_vfs*, int micro)
{
    return g_hook.base->xSleep(g_hook.base, micro);
}
int hookedCurrentTime(sqlite3_vfs*, double* out)
{
    return g_hook.base->xCurrentTime(g_hook.base, out);
}
int hookedGetLastError(sqlite3_vfs*, int n, char* out)
{
    return g_hook.base->xGetLastError ? g_hook.base->xGetLastError(g_hook.base, n, out) : 0;
}
int hookedCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return g_hook.base->xCurrentTimeInt64(g_hook.base, out);
}

} // namespace

SqliteCloseHook::SqliteCloseHook(const QString& pathSuffix, std::function<void()> action)
{
    if (g_hook.active)
        return;
    sqlite3_vfs* base = g_hook.base ? g_hook.base : sqlite3_vfs_find(nullptr);
    // The layers this one needs: version 2 files and calls of the default one.
    if (!base || base->iVersion < 2)
        return;
    g_hook.base = base;
    g_hook.suffix = pathSuffix.toUtf8();
    g_hook.action = std::move(action);
    g_hook.ran = false;

    g_methods = sqlite3_io_methods{3,
                                   hookedClose,
                                   hookedRead,
                                   hookedWrite,
                                   hookedTruncate,
                                   hookedSync,
                                   hookedFileSize,
                                   hookedLock,
                                   hookedUnlock,
                                   hookedCheckReservedLock,
                                   hookedFileControl,
                                   hookedSectorSize,
                                   hookedDeviceCharacteristics,
                                   hookedShmMap,
                                   hookedShmLock,
                                   hookedShmBarrier,
                                   hookedShmUnmap,
                                   hookedFetch,
                                   hookedUnfetch};
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(offsetof(HookedFile, innerStorage)) + base->szOsFile;
    g_vfs.mxPathname = base->mxPathname;
    g_vfs.zName = "rvz-close-hook";
    g_vfs.xOpen = hookedOpen;
    g_vfs.xDelete = hookedDelete;
    g_vfs.xAccess = hookedAccess;
    g_vfs.xFullPathname = hookedFullPathname;
    g_vfs.xDlOpen = hookedDlOpen;
    g_vfs.xDlError = hookedDlError;
    g_vfs.xDlSym = hookedDlSym;
    g_vfs.xDlClose = hookedDlClose;
    g_vfs.xRandomness = hookedRandomness;
    g_vfs.xSleep = hookedSleep;
    g_vfs.xCurrentTime = hookedCurrentTime;
    g_vfs.xGetLastError = hookedGetLastError;
    g_vfs.xCurrentTimeInt64 = hookedCurrentTimeInt64;
    m_valid = sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
    g_hook.active = m_valid;
}

SqliteCloseHook::~SqliteCloseHook()
{
    if (!m_valid)
        return;
    // The default layer is the default again. A connection still open
    // through the layer keeps using it, and the layer keeps passing its
    // calls on: the default layer stays known, the action goes.
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_hook.base, 1);
    g_hook.action = nullptr;
    g_hook.suffix.clear();
    g_hook.refuseWrites = false;
    g_hook.active = false;
}

void SqliteCloseHook::refuseWrites()
{
    g_hook.refuseWrites = true;
}

bool SqliteCloseHook::ran() const
{
    return g_hook.ran;
}

#include "SqliteCloseHook.h"

#include <QFile>

#include <sqlite3.h>

namespace {

sqlite3_vfs* s_lower = nullptr;
sqlite3_vfs s_vfs;
QByteArray s_suffix;
std::function<void(const QString&)> s_callback;
bool s_ran = false;
bool s_refuseWrites = false;

// What this layer keeps behind the file of the layer below: the file's own
// methods with its close (and write) replaced, and the name of a file to
// tell of.
struct Extra
{
    sqlite3_io_methods methods;
    const sqlite3_io_methods* lower;
    char* name;
};

Extra* extraOf(sqlite3_file* file)
{
    const int offset = (s_lower->szOsFile + 7) & ~7;
    return reinterpret_cast<Extra*>(reinterpret_cast<char*>(file) + offset);
}

int hookClose(sqlite3_file* file)
{
    Extra* extra = extraOf(file);
    file->pMethods = extra->lower;
    const int rc = extra->lower->xClose(file);
    if (extra->name) {
        const QString name = QFile::decodeName(extra->name);
        sqlite3_free(extra->name);
        extra->name = nullptr;
        if (s_callback) {
            s_ran = true;
            // A copy: the callback may end the hook.
            const std::function<void(const QString&)> callback = s_callback;
            callback(name);
        }
    }
    return rc;
}

int hookWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    Extra* extra = extraOf(file);
    if (extra->name && s_refuseWrites && !s_ran)
        return SQLITE_IOERR_WRITE;
    return extra->lower->xWrite(file, data, amount, offset);
}

int hookOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const int rc = s_lower->xOpen(s_lower, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods)
        return rc;
    // Every call but the close and the write goes to the file's own methods.
    Extra* extra = extraOf(file);
    extra->lower = file->pMethods;
    extra->methods = *file->pMethods;
    extra->methods.xClose = hookClose;
    extra->methods.xWrite = hookWrite;
    extra->name = nullptr;
    const QByteArray path(name ? name : "");
    if ((flags & SQLITE_OPEN_MAIN_DB) && !s_suffix.isEmpty() && path.endsWith(s_suffix))
        extra->name = sqlite3_mprintf("%s", name);
    file->pMethods = &extra->methods;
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
        s_vfs.szOsFile = ((s_lower->szOsFile + 7) & ~7) + int(sizeof(Extra));
        s_vfs.xOpen = hookOpen;
        return sqlite3_vfs_register(&s_vfs, 1) == SQLITE_OK;
    }();
    m_active = registered && !s_callback;
    if (!m_active)
        return;
    s_suffix = QFile::encodeName(suffix);
    s_callback = std::move(callback);
    s_ran = false;
    s_refuseWrites = false;
}

SqliteCloseHook::~SqliteCloseHook()
{
    if (!m_active)
        return;
    s_callback = nullptr;
    s_suffix.clear();
    s_refuseWrites = false;
}

bool SqliteCloseHook::ran() const
{
    return s_ran;
}

void SqliteCloseHook::refuseWrites()
{
    s_refuseWrites = true;
}

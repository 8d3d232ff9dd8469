#include "document/DiarySnapshot.h"

#include "common/RunBeside.h"
#include "document/NamedConnection.h"

#include <QFile>

#include <sqlite3.h>

namespace DiarySnapshot {

namespace {

DurableFile::Result failed(const QString& text)
{
    DurableFile::Result result;
    result.ok = false;
    result.errorText = text;
    return result;
}

// Closes a connection of our own on every way out.
struct Connection
{
    sqlite3* db = nullptr;
    ~Connection()
    {
        if (db)
            sqlite3_close(db);
    }
    QString error() const
    {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    }
};

// True when the file at path starts with the SQLite header and passes
// "PRAGMA quick_check"; otherwise why says what is wrong.
bool isSound(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    static const char header[] = "SQLite format 3";
    if (file.read(16) != QByteArray(header, 16)) {
        *why = QStringLiteral("not an SQLite database");
        return false;
    }
    file.close();

    Connection check;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &check.db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        *why = check.error();
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(check.db, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK) {
        *why = check.error();
        return false;
    }
    QString result;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        result += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        *why = check.error();
        return false;
    }
    if (result != QLatin1String("ok")) {
        *why = result.isEmpty() ? QStringLiteral("quick check returned nothing") : result;
        return false;
    }
    return true;
}

// Copies the database through SQLite's online backup into a temporary file
// beside target, unsynced.
DurableFile::Result backUp(sqlite3* from, const QString& target, int mode, DurableFile::PendingCopy& pending)
{
    DurableFile::Result reserved = pending.reserve(target, mode);
    if (!reserved.ok)
        return reserved;
    const QString path = pending.temporaryPath();
    if (path.isEmpty())
        return failed(QStringLiteral("no temporary file"));
    {
        Connection to;
        // The temporary exists already (reserved with its permissions); never create.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &to.db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            return failed(to.error());
        // A half-written temporary is thrown away, never rolled back: no journal.
        sqlite3_exec(to.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;", nullptr, nullptr,
                     nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from, "main");
        if (!backup)
            return failed(to.error());
        const int step = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE || finish != SQLITE_OK)
            return failed(to.error());
        if (sqlite3_close(to.db) != SQLITE_OK)
            return failed(to.error());
        to.db = nullptr;
    }
    return reserved;
}

} // namespace

// True when the database file alone holds everything committed: no
// transaction open and no write-ahead log beside it.
bool fileIsComplete(sqlite3* db)
{
    if (!sqlite3_get_autocommit(db))
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    bool complete = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray mode(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        complete = mode.toLower() != "wal";
    }
    sqlite3_finalize(statement);
    return complete;
}

DurableFile::Result write(QSqlDatabase source, int sourceFd, const QString& target, int mode,
                          DurableFile::PendingCopy& pending)
{
    sqlite3* from = sqliteHandleOf(source);
    if (!from)
        return failed(QStringLiteral("no open diary connection"));
    // The connection's exclusive lock keeps every other writer out while
    // the bytes are read.
    DurableFile::Result copied;
    if (sourceFd >= 0 && fileIsComplete(from))
        copied = pending.prepareFrom(sourceFd, target, false);
    else
        copied = backUp(from, target, mode, pending);
    if (!copied.ok)
        return copied;

    // The copy goes to the disk while SQLite checks it: each takes about as
    // long as copying the diary, and one waits for the disk, the other for
    // the processor.
    const QString path = pending.temporaryPath();
    std::future<DurableFile::Result> synced = runBeside([&pending]() { return pending.syncTemporary(); });
    QString why;
    const bool sound = isSound(path, &why);
    const DurableFile::Result sync = synced.get();
    if (!sync.ok)
        return sync;
    if (!sound)
        return failed(QStringLiteral("the copy is not a sound diary: ") + why);
    return sync;
}

} // namespace DiarySnapshot

/*
 * Builds and alters SQLite rollback journals for tests. interruptedTransaction runs statements
 * inside a transaction on a scratch copy and copies the -journal file while that transaction is
 * still open. It then commits and copies the database out. The copied database holds the changed
 * pages and the saved journal holds the originals, as a crash before the journal's removal leaves
 * them. reshape and setOriginalPageCount overwrite bytes of such a journal in place.
 */
#include "RollbackJournal.h"

#include "document/NamedConnection.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

namespace RollbackJournal {

bool interruptedTransaction(const QString& from, const QStringList& statements, const QString& to,
                            const QString& journalTo, const QString& scratchFolder)
{
    const QString scratch = QDir(scratchFolder).filePath(QStringLiteral("interrupted.db"));
    const QString journal = scratch + QStringLiteral("-journal");
    // QFile::copy fails when the target exists, so leftovers of an earlier run are removed first.
    for (const QString& stale : {scratch, journal, to, journalTo})
        QFile::remove(stale);
    if (!QFile::copy(from, scratch))
        return false;
    bool done = false;
    {
        // The connection ends with this block, before the scratch file is copied out at the end.
        NamedConnection connection(QUuid::createUuid().toString(), scratch);
        QSqlQuery query(connection.db());
        auto run = [&](const QString& sql) {
            if (query.exec(sql))
                return true;
            qWarning() << sql << query.lastError().text();
            return false;
        };
        // Without syncs the journal's header is complete from the start.
        done = connection.isOpen() && run(QStringLiteral("PRAGMA synchronous = OFF")) &&
               run(QStringLiteral("BEGIN"));
        for (const QString& sql : statements)
            done = done && run(sql);
        // The journal is copied between the statements and COMMIT, while it still holds the
        // original pages. Each step runs only when every step before it succeeded.
        done = done && QFile::copy(journal, journalTo) && run(QStringLiteral("COMMIT"));
    }
    return done && QFile::copy(scratch, to);
}

bool reshape(const QString& journal, const QString& how)
{
    if (how == QLatin1String("hot"))
        return true;
    // at is the byte offset of the overwrite: "first byte zero" writes one zero byte at offset 0,
    // and "foreign header" writes its nine bytes from offset 1, keeping the first byte.
    qint64 at = 0;
    QByteArray bytes;
    if (how == QLatin1String("first byte zero")) {
        bytes = QByteArray(1, '\0');
    } else if (how == QLatin1String("foreign header")) {
        at = 1;
        bytes = QByteArrayLiteral("Protokoll");
    } else {
        // An unknown name returns false without touching the file.
        return false;
    }
    QFile file(journal);
    // ReadWrite does not truncate, so the rest of the journal stays as it was.
    return file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(bytes) == bytes.size();
}

bool setOriginalPageCount(const QString& journal, quint32 pages)
{
    // The header: magic (8 bytes), record count, checksum seed, then the
    // original size in pages, each a big-endian 32-bit number.
    uchar bytes[4];
    // For 3 pages the bytes are 00 00 00 03. They are written at offset 16, which is 8 magic bytes
    // plus 4 for the record count and 4 for the seed.
    qToBigEndian(pages, bytes);
    QFile file(journal);
    return file.open(QIODevice::ReadWrite) && file.seek(16) &&
           file.write(reinterpret_cast<const char*>(bytes), 4) == 4;
}

} // namespace RollbackJournal

#pragma once

#include "document/NamedConnection.h"

#include <QByteArray>
#include <QFile>
#include <QSqlQuery>
#include <QString>

// A database file with one page damaged as a failing disk or a broken copy
// leaves it: overwritten with bytes no page holds. A step that reaches it
// fails with SQLite's "malformed"; the other pages read as before.
namespace DamagedPage {

// Damages the table's last leaf page in the file (closed); false when the
// table or its pages were not found.
inline bool damageLastLeafOf(const QString& path, const QString& table)
{
    int page = 0;
    {
        NamedConnection file(QStringLiteral("DAMAGED_PAGE"), path, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery root(file.db());
        if (!file.isOpen() ||
            !root.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND "
                                         "name = :name")))
            return false;
        root.bindValue(QStringLiteral(":name"), table);
        if (!root.exec() || !root.next())
            return false;
        page = root.value(0).toInt();
    }
    QFile file(path);
    if (page < 2 || !file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 100)
        return false;
    const qint64 pageSize = qint64(quint8(bytes.at(16))) << 8 | quint8(bytes.at(17));
    const auto byteAt = [&](qint64 at) { return at < bytes.size() ? quint8(bytes.at(int(at))) : quint8(0); };
    // Down the right edge of the tree: an interior page names its last child at bytes 8 to 11.
    while (byteAt((page - 1) * pageSize) == 0x05) {
        const qint64 at = (page - 1) * pageSize + 8;
        page = int(quint32(byteAt(at)) << 24 | quint32(byteAt(at + 1)) << 16 | quint32(byteAt(at + 2)) << 8 |
                   byteAt(at + 3));
    }
    if (page < 2 || byteAt((page - 1) * pageSize) != 0x0d)
        return false;
    return file.seek((page - 1) * pageSize) && file.write(QByteArray(int(pageSize), '\xff')) == pageSize;
}

// Damages the page of the file (closed) that holds the bytes given (found
// once): for bytes early in a long text, a page of the chain that holds the
// text, which only a read of that very row reaches; its link to the next
// page of the chain goes too. False when the bytes were not found once.
inline bool damagePageHolding(const QString& path, const QByteArray& bytesInPage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    const int at = bytes.indexOf(bytesInPage);
    if (bytes.size() < 100 || at < 0 || bytes.indexOf(bytesInPage, at + 1) >= 0)
        return false;
    const qint64 pageSize = qint64(quint8(bytes.at(16))) << 8 | quint8(bytes.at(17));
    const qint64 page = at / pageSize;
    return page > 0 && file.seek(page * pageSize) &&
           file.write(QByteArray(int(pageSize), '\xff')) == pageSize;
}

} // namespace DamagedPage

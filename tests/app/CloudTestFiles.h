#pragma once

#include "app/MXVMainWindow.h"
#include "document/NamedConnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// What the tests of the cloud synchronisation work with: a main window that
// never pauses between copy attempts (it notes the pauses asked for), and
// files with contents and times the test chooses.
namespace CloudTestFiles {

class Window : public MXVMainWindow
{
public:
    void sleepMs(int milliseconds) override { sleeps << milliseconds; }
    QList<int> sleeps;
};

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool setTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Writes the file (and its folder); an invalid time leaves the one it gets.
inline bool write(const QString& path, const QByteArray& content, const QDateTime& time = QDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() ||
        !file.flush())
        return false;
    return !time.isValid() || file.setFileTime(time, QFileDevice::FileModificationTime);
}

// A value read from a diary file on disk (not the open working copy).
inline QVariant valueInFile(const QString& path, const QString& sql)
{
    NamedConnection connection(QStringLiteral("CHECK_FILE"), path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery query(connection.db());
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

} // namespace CloudTestFiles

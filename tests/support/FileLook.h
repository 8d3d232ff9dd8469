#pragma once

#include <QByteArray>
#include <QFile>
#include <QPair>
#include <QString>

#include <sys/stat.h>

// What stat(2) and the first bytes (where SQLite counts a file's changes)
// tell of a file, to show that a test changed a file in a way only its
// status change time or its content can tell.
struct FileLook
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    QPair<qint64, qint64> modified;
    QByteArray header;

    static FileLook of(const QString& path)
    {
        FileLook look;
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return look;
        look.device = quint64(st.st_dev);
        look.inode = quint64(st.st_ino);
        look.size = qint64(st.st_size);
        look.modified = {qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            look.header = file.read(100);
        return look;
    }

    // The bytes a file takes on its disk (holes take none); -1 when it cannot be read.
    static qint64 storedBytes(const QString& path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
    }

    // The same file (device and inode) of the same size.
    bool sameFileAndSize(const FileLook& other) const
    {
        return size >= 0 && device == other.device && inode == other.inode && size == other.size;
    }

    // The same file and size, modification time and first bytes: nothing
    // but the status change time or the rest of the content tells them apart.
    bool looksAsBefore(const FileLook& before) const
    {
        return sameFileAndSize(before) && modified == before.modified && header == before.header;
    }
};

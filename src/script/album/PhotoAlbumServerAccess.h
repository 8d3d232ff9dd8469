#pragma once

#include <QString>

// The access data of the program maker's photo server: a scrambled text file
// beside the program that an administrator deploys (none ships), and the
// installation's folder id on that server.
namespace PhotoAlbumServerAccess {

enum Status
{
    Read = 0,
    FileMissing = 1,
    FileUnreadable = 2,
    DataIncomplete = 3
};

// The file's name in the program's folder.
QString fileName();

// One scrambled line: groups of four characters, each a hexadecimal number
// from which key is subtracted to give one character; a group that is no
// hexadecimal number is skipped.
QString unscrambleLine(const QString& line, int key);

// Reads the file at path (Latin-1, lines 1 to 15): lines 4, 10 and 15 hold
// host, user and password, scrambled; all other lines must be non-empty.
// Returns the status; the values are set as far as they were read, trimmed.
Status readFile(const QString& path, int key, QString* host, QString* user, QString* password);

// The folder id for a moment: its whole seconds since 1970 in decimal, the
// last eight digits.
QString folderIdAt(qint64 msecsSinceEpoch);

} // namespace PhotoAlbumServerAccess

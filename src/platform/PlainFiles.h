#pragma once

#include <QString>

// Files the program opens on the user's or another file's behalf. A named
// pipe blocks an open or a read until some other process writes to it, a
// device such as /dev/zero never ends, and a folder is no file: each is
// refused before anything opens it.

// Whether path names a regular file, symbolic links followed.
bool isRegularFile(const QString& path);

// Removes the database file at path and then, once it is gone, the log files
// SQLite keeps beside it ("-wal", "-shm"), which belong to it alone. False
// (the log files untouched) when the file itself stays.
bool removeWithLogFiles(const QString& path);

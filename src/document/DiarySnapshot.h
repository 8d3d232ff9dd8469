#pragma once

#include "platform/DurableFile.h"

#include <QSqlDatabase>
#include <QString>

// A consistent copy of the open diary, taken through the connection that holds
// it: the connection keeps its exclusive lock all the while (a copy through a
// descriptor of our own would drop the process's locks on the file when it
// is closed).
namespace DiarySnapshot {

// Writes the database that source has open into a temporary file beside
// target that pending then holds (mode: its permission bits), synced and
// passing SQLite's quick check; otherwise fails, saying why. With no
// transaction open, the file is copied through sourceFd, a descriptor of the
// database file the caller keeps open for as long as the connection; else
// (or without a descriptor) through SQLite's online backup.
DurableFile::Result write(QSqlDatabase source, int sourceFd, const QString& target, int mode,
                          DurableFile::PendingCopy& pending);

} // namespace DiarySnapshot

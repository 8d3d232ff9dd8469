#pragma once

#include <QString>
#include <QStringList>

// The small text file beside an open diary that names who holds it: user,
// computer, date and time, one per line. It is no lock itself; it tells a
// second program instance whom to name, and tells opening whether a leftover
// working copy is this user's. It is only ever a regular file at its own
// name: a link there is never followed (a write replaces the link, not what
// it points to), and a named pipe is never waited on.
class LockInfoFile
{
public:
    // The diary path with the text after its last dot replaced by "udf"
    // ("Bau.bb2" gives "Bau.udf"; a name without a dot gets "udf" appended).
    static QString pathFor(const QString& diaryPath);

    // This user and computer as the file records them; "unbekannt" when unknown.
    static QString currentUser();
    static QString currentComputer();

    // Writes the four lines for now into a new file renamed over the name,
    // which replaces whatever file, link or pipe lay there; false when the
    // file cannot be written (a folder at the name, say).
    static bool write(const QString& path);

    // Up to maxLines lines, stopping at the end of the file. False when no
    // regular file is at the name (nothing, a link, a named pipe, a folder)
    // or it cannot be opened. Files of other programs may carry more lines
    // than the four this program writes.
    static bool read(const QString& path, QStringList* lines, int maxLines = 4);

    // A folder at the name: no file can be put in its place.
    static bool isFolder(const QString& path);

    // Removes the regular file at the name; anything else there is left as
    // it is (the next write replaces it). False only when a regular file
    // stays.
    static bool remove(const QString& path);
};

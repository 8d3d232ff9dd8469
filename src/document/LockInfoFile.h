#pragma once

#include <QString>
#include <QStringList>

// The small text file beside an open diary that names who holds it: user,
// computer, date and time, one per line. It is no lock itself; it tells a
// second program instance whom to name, and tells opening whether a leftover
// working copy is this user's.
class LockInfoFile
{
public:
    // The diary path with the text after its last dot replaced by "udf"
    // ("Bau.bb2" gives "Bau.udf"; a name without a dot gets "udf" appended).
    static QString pathFor(const QString& diaryPath);

    // This user and computer as the file records them; "unbekannt" when unknown.
    static QString currentUser();
    static QString currentComputer();

    // Writes the four lines for now (replacing the file as a whole); false
    // when the file cannot be written.
    static bool write(const QString& path);

    // Up to maxLines lines, stopping at the end of the file. False when the
    // file does not exist or cannot be opened. Files of other programs may
    // carry more lines than the four this program writes.
    static bool read(const QString& path, QStringList* lines, int maxLines = 4);
};

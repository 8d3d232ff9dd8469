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

    // The most bytes read of one: four short lines and room to spare. A
    // longer file is no lock-info file this program reads.
    static constexpr qint64 MaxBytes = 1024;

    // A file as it lay at the name when it was read or written: which file,
    // and its bytes. Invalid when no readable file was there.
    class Seen
    {
    public:
        bool isValid() const { return m_valid; }

    private:
        friend class LockInfoFile;
        bool m_valid = false;
        quint64 m_device = 0;
        quint64 m_inode = 0;
        QByteArray m_bytes;
    };

    // Writes the four lines for now into a new file renamed over the name,
    // which replaces whatever file, link or pipe lay there; false when the
    // file cannot be written (a folder at the name, say). written tells the
    // file made.
    static bool write(const QString& path, Seen* written = nullptr);

    // Up to maxLines lines, stopping at the end of the file. False when no
    // regular file is at the name (nothing, a link, a named pipe, a folder),
    // it cannot be opened or read, or it is longer than MaxBytes. Files of
    // other programs may carry more lines than the four this program writes.
    // seen tells the file read.
    static bool read(const QString& path, QStringList* lines, int maxLines = 4, Seen* seen = nullptr);

    // The file at the name now, as read would see it.
    static Seen seenAt(const QString& path);

    // A folder at the name: no file can be put in its place.
    static bool isFolder(const QString& path);

    // Removes the regular file at the name; anything else there is left as
    // it is (the next write replaces it). False only when a regular file
    // stays.
    static bool remove(const QString& path);

    // Removes the file at the name only while it is the file seen, with the
    // bytes seen: one that another instance wrote there since stays. True
    // when nothing was seen or the file seen is gone; false when it stays.
    static bool removeIfSeen(const QString& path, const Seen& seen);
};

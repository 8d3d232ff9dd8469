#pragma once

#include <QString>

// Names the program makes beside a file (its working copy, backups, error
// copies, leftovers put aside, temporaries) are that file's name and a part
// that tells them apart. A file system takes at most NameMax bytes for one
// name: where the whole would be longer, the file's part is cut at a
// character boundary and followed by "~" and eight hex digits of a digest of
// the whole of it, so that files whose names begin alike still get names of
// their own; the part that tells the names apart is kept whole. The same
// name gives the same result every time.
namespace FileNameFit {

constexpr int NameMax = 255;

// The bytes of a name as the file system takes it.
int bytes(const QString& name);

// head itself when it takes at most room bytes, else head cut and tagged as
// above, in room bytes. head as it is when room leaves no space for a cut
// (the name is too long whatever is done).
QString shortened(const QString& head, int room);

// Like shortened, for a head that may itself be a result of shortened: its
// tag is kept, so the result is what shortened gives for the original head.
QString shortenedAgain(const QString& head, int room);

// head + tail as one name of at most NameMax bytes, less reserve: head
// shortened to fit. The reserve keeps room for what others append (SQLite
// names a database's journal after it).
QString fitted(const QString& head, const QString& tail, int reserve = 0);

// The same for a path: its folder stays, the file name part is fitted.
QString fittedPath(const QString& pathHead, const QString& tail, int reserve = 0);

} // namespace FileNameFit

#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class MXVDocument;

// Adding picture files as photos of a report, apart from the panel so that it
// can be tested without a window.
namespace PhotoImport {

// The image files of a folder (no subfolders), by name, sorted case-sensitively.
QStringList imageFilesOfFolder(const QString& folder);

// A picture taller than wide by more than 4:3 (height / width above 1.34).
bool isPortrait(QSize size);

struct Result
{
    QList<int> newRows;   // rows of the new photos in the photo model
    QStringList notAdded; // files that could not be added, by name
    bool portrait = false;
};

// Adds one photo per file to the report's photos of the category, in the order
// given, each with its caption (the file name). Each file is stored whole or
// not at all: picture, photo row and submit in one savepoint; a file that
// cannot be read or stored is listed in notAdded and the run goes on. The run
// is one transaction, committed before the call returns: what it reports as
// added is in the diary for good, and when that commit fails, every file is
// listed in notAdded. The portrait test looks at the stored pictures only
// until it found one.
Result addFiles(MXVDocument* document, int photoType, int entryId, const QStringList& paths);

} // namespace PhotoImport

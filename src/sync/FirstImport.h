#pragma once

#include <QString>

// The checks of the first import of a diary that another device put into the
// cloud folder, either as a whole diary file or as one of the app's report
// exchange files: which file names and folders are accepted, and which diary
// an exchange file belongs to.
namespace FirstImport {

// The diary base name an exchange file's name starts with: the "database"
// value without its last extension ("Nord.alt" for "Nord.alt.bb2"); the whole
// value when it has no ".".
QString exchangeBaseName(const QString& databaseName);

// True when fileName (no folder) is the name of an exchange file of the diary
// named databaseName: base name, ".", a time stamp "yyyy-MM-ddThh-mm-ss"
// (digit ranges only), ".bed", all compared exactly. databaseName itself must
// be a bare diary file name, so that it can never lead out of a folder.
bool followsNamingRule(const QString& databaseName, const QString& fileName);

// True when file lies directly in folder (not in a subfolder); both compared
// by their real paths, letter case included.
bool liesDirectlyIn(const QString& file, const QString& folder);

// The cloud client's own folder: the synchronisation folder with every
// application-folder part "/Apps/Harventis" taken out.
QString cloudRoot(const QString& cloudSyncDir);

// True when folder counts as inside the cloud client's folder: its real path
// starts, character by character, with the real path of root (so
// "/home/u/Dropbox2" counts as inside "/home/u/Dropbox"). An empty root
// counts every folder as inside.
bool isInsideCloudRoot(const QString& folder, const QString& root);

// What reading an exchange file's "database" value found.
struct Probe
{
    enum Result
    {
        Read,      // databaseName holds a non-empty value
        NotOpened, // errorText holds the driver's text
        Invalid    // no meta table, no row or an empty value
    };
    Result result = Invalid;
    QString databaseName;
    QString errorText;
};

// Opens the exchange file read-only under the exchange connection name, reads
// its "database" meta value and closes it again; the file is never changed.
Probe readDatabaseName(const QString& exchangeFile);

} // namespace FirstImport

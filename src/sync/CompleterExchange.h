#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>

class QIODevice;
class QWidget;

// The text-suggestion exchange file "Completer.xml" in the cloud folder:
// every computer of a site team merges the word lists the others added into
// its own and writes its lists back. The file is a settings file in an XML
// format of the program's own; it comes from outside, so a damaged file is
// reported and changes nothing here.
namespace CompleterExchange {

// The reader's error text of the last failed read, with " at line N"; empty
// after a successful one.
extern QString g_xmlSettingsError;

// The two functions of the settings format.
bool readXmlSettings(QIODevice& device, QSettings::SettingsMap& map);
bool writeXmlSettings(QIODevice& device, const QSettings::SettingsMap& map);
// The format, registered with the settings store on first use.
QSettings::Format xmlFormat();

// "<cloud folder>/Completer.xml".
QString filePath(const QString& cloudFolder);

// The stored modification time of the file after the last write or merge
// ("syncCompleter/lastSyncCompleter" of the program's settings).
QDateTime lastSync(QSettings& local);
void setLastSync(QSettings& local, const QDateTime& time);

// Replaces the file's content by the local word lists of the languages that
// travel; stores the file's time. False when the folder is empty or the file
// cannot be written.
bool write(QSettings& local, const QString& cloudFolder);
// Merges the file into the local word lists (Finnish excepted); stores the
// file's time. An unreadable file is reported (parent of the box) and changes
// nothing. False when the folder is empty or the file cannot be read.
bool merge(QSettings& local, const QString& cloudFolder, QWidget* parent);
// One synchronisation step with a known cloud folder (empty: none, false):
// the file is written when missing, merged when it is newer than the stored
// time (then written back), written when textsChanged is set. A successful
// write clears textsChanged.
bool step(QSettings& local, const QString& cloudFolder, bool* textsChanged, QWidget* parent);
// Writes the file when the folder is known and the file does not exist yet.
bool create(QSettings& local, const QString& cloudFolder);
// Deletes the file and the stored time; true when the file was deleted.
bool remove(QSettings& local, const QString& cloudFolder);

} // namespace CompleterExchange

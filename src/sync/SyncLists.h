#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QSettings;

// One diary under automatic cloud synchronisation and when it was last synchronised.
struct SyncFileEntry
{
    QString filePath;
    QDateTime lastSync;

    bool operator==(const SyncFileEntry& other) const
    {
        return filePath == other.filePath && lastSync == other.lastSync;
    }
};

// The two lists of synchronised diaries: the automatic one (cloud folder, with
// the time of the last synchronisation) and the manual one (exchange files by
// e-mail, memory card or USB, paths only), their settings layout and lookups.
// Paths are compared exactly as given; callers make them absolute first.
namespace SyncLists {

// Settings group "syncFileList", array "syncFiles" of "filePath" and "lastSync".
QList<SyncFileEntry> loadAuto(QSettings& settings);
// Removes every key of the group first, then writes the array in list order.
void saveAuto(QSettings& settings, const QList<SyncFileEntry>& entries);
// Settings group "manualSynch", array "syncFiles" of "filePath".
QStringList loadManual(QSettings& settings);
// Replaces only the array; the group's other keys stay.
void saveManual(QSettings& settings, const QStringList& paths);

// Drops the entries equal to (path, lastSync) and puts the new one in front.
void addEntry(QList<SyncFileEntry>& entries, const QString& path, const QDateTime& lastSync);
// Removes every entry of the path; true when one was removed.
bool removeEntries(QList<SyncFileEntry>& entries, const QString& path);
// The last synchronisation of the path in whole seconds; the last matching
// entry counts. Invalid when the path is not listed.
QDateTime lastSync(const QList<SyncFileEntry>& entries, const QString& path);
// Sets the time of every entry of the path; true when one matched.
bool setLastSync(QList<SyncFileEntry>& entries, const QString& path, const QDateTime& time);

QStringList paths(const QList<SyncFileEntry>& entries);
QStringList fileNames(const QList<SyncFileEntry>& entries);
// The first path containing text (case-sensitive); empty when none.
QString findContaining(const QStringList& paths, const QString& text);
// The first path whose file name equals name; empty when none.
QString findByFileName(const QStringList& paths, const QString& name);
// Drops the paths whose file does not exist; true when one was dropped.
bool removeMissing(QStringList& paths);

} // namespace SyncLists

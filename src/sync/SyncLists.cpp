/*
 * Reads and writes the automatic and manual diary lists in QSettings and offers lookups and edits
 * on the lists once they are loaded. Each load and save opens its group and array and closes both
 * before returning, leaving the caller's settings position unchanged. Each save writes the array
 * from index 0 in list order. Lookups match paths by exact string comparison and return the first
 * match, except lastSync, which takes the last one.
 */
#include "sync/SyncLists.h"

#include "common/CBtSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace SyncLists {

namespace {
QDateTime wholeSeconds(QDateTime time)
{
    // Rebuilds the time from hour, minute and second only, so 12:30:45.678 becomes 12:30:45; an
    // invalid time is returned unchanged.
    if (time.isValid())
        time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return time;
}
} // namespace

QList<SyncFileEntry> loadAuto(QSettings& settings)
{
    QList<SyncFileEntry> entries;
    settings.beginGroup(QStringLiteral("syncFileList"));
    // The count it returns bounds the loop; the endArray below closes the array this call opens.
    const int size = CBtSettings::beginReadPresentArray(settings, QStringLiteral("syncFiles"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        SyncFileEntry entry;
        entry.filePath = settings.value(QStringLiteral("filePath")).toString();
        // A missing time reads as an invalid QDateTime.
        entry.lastSync = settings.value(QStringLiteral("lastSync")).toDateTime();
        entries.append(entry);
    }
    settings.endArray();
    settings.endGroup();
    return entries;
}

void saveAuto(QSettings& settings, const QList<SyncFileEntry>& entries)
{
    settings.beginGroup(QStringLiteral("syncFileList"));
    // Removing before writing drops the indexes past the new count: a list shrinking from 5
    // entries to 3 leaves no entries 4 and 5 behind.
    settings.remove(QString());
    settings.beginWriteArray(QStringLiteral("syncFiles"), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("filePath"), entries.at(i).filePath);
        settings.setValue(QStringLiteral("lastSync"), entries.at(i).lastSync);
    }
    settings.endArray();
    settings.endGroup();
}

QStringList loadManual(QSettings& settings)
{
    QStringList paths;
    settings.beginGroup(QStringLiteral("manualSynch"));
    const int size = CBtSettings::beginReadPresentArray(settings, QStringLiteral("syncFiles"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        paths.append(settings.value(QStringLiteral("filePath")).toString());
    }
    settings.endArray();
    settings.endGroup();
    return paths;
}

void saveManual(QSettings& settings, const QStringList& paths)
{
    settings.beginGroup(QStringLiteral("manualSynch"));
    // The same for the manual array; only "syncFiles" is removed, so a shrinking list leaves no
    // old indexes behind.
    settings.remove(QStringLiteral("syncFiles"));
    settings.beginWriteArray(QStringLiteral("syncFiles"), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("filePath"), paths.at(i));
    }
    settings.endArray();
    settings.endGroup();
}

void addEntry(QList<SyncFileEntry>& entries, const QString& path, const QDateTime& lastSync)
{
    const SyncFileEntry entry{path, lastSync};
    // removeAll uses operator==, which compares the time as well, so an entry for the same path
    // with another time stays in the list.
    entries.removeAll(entry);
    // The newest entry goes to the front.
    entries.prepend(entry);
}

bool removeEntries(QList<SyncFileEntry>& entries, const QString& path)
{
    const int before = entries.size();
    // Walking backwards keeps the indexes of entries not yet visited valid after removeAt.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).filePath == path)
            entries.removeAt(i);
    }
    return entries.size() != before;
}

QDateTime lastSync(const QList<SyncFileEntry>& entries, const QString& path)
{
    QDateTime found;
    for (const SyncFileEntry& entry : entries) {
        if (entry.filePath == path)
            found = wholeSeconds(entry.lastSync);
    }
    return found;
}

bool setLastSync(QList<SyncFileEntry>& entries, const QString& path, const QDateTime& time)
{
    bool matched = false;
    for (SyncFileEntry& entry : entries) {
        if (entry.filePath == path) {
            // Every entry for the path gets the time, not only the first.
            entry.lastSync = time;
            matched = true;
        }
    }
    return matched;
}

QStringList paths(const QList<SyncFileEntry>& entries)
{
    QStringList result;
    for (const SyncFileEntry& entry : entries)
        result.append(entry.filePath);
    return result;
}

QStringList fileNames(const QList<SyncFileEntry>& entries)
{
    QStringList result;
    for (const SyncFileEntry& entry : entries)
        result.append(QFileInfo(entry.filePath).fileName());
    return result;
}

QString findContaining(const QStringList& paths, const QString& text)
{
    for (const QString& path : paths) {
        // A plain substring test, so "Neu" finds "/d/Neubau.bb2"; when several paths match, list
        // order decides.
        if (path.contains(text, Qt::CaseSensitive))
            return path;
    }
    return QString();
}

QString findByFileName(const QStringList& paths, const QString& name)
{
    for (const QString& path : paths) {
        if (QFileInfo(path).fileName() == name)
            return path;
    }
    return QString();
}

bool removeMissing(QStringList& paths)
{
    bool removed = false;
    // The index advances only when the path stays, because removeAt shifts the next path into the
    // current index.
    for (int i = 0; i < paths.size();) {
        if (QFileInfo::exists(paths.at(i))) {
            ++i;
        } else {
            paths.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

} // namespace SyncLists

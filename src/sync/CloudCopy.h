#pragma once

#include "platform/DurableFile.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QFileInfo;

// The file operations of the cloud synchronisation: file times in whole
// seconds, the copy of a diary into the cloud folder, the copy of a cloud copy
// over the local diary with rotating numbered backups, and the name of a
// safety copy. A copy never leaves its target missing: it is written under a
// temporary name beside the target, gets the source's modification time and
// is renamed over the target in one step.
namespace CloudCopy {

// Results of copyToCloud.
enum ToCloudResult
{
    ToCloudDone = 0,
    ToCloudTargetNotReplaced = 1,
    ToCloudCopyFailed = 2
};

// Results of copyFromCloud.
enum FromCloudResult
{
    FromCloudDone = 0,
    FromCloudTargetOpen = 1,
    FromCloudOldestBackupNotRemoved = 2,
    FromCloudBackupFailed = 3,
    FromCloudTargetNotReplaced = 4
};

// Attempts of the copy into the cloud: the first and up to 200 retries,
// 300 ms apart, while the failure is one that can pass (mayPass).
inline constexpr int ToCloudRetries = 200;
inline constexpr int ToCloudRetryPauseMs = 300;

// The modification time in whole seconds; invalid when the file does not exist.
QDateTime lastModifiedInSeconds(const QFileInfo& info);
QDateTime lastModifiedInSeconds(const QString& path);

// True for an errno value that passes when another process lets go of the
// file (busy, locked); such a failed copy into the cloud is tried again.
bool mayPass(int error);

// True when a file of that size gets the progress notice (above 200 whole MB).
bool needsNotice(qint64 bytes);

// A free safety-copy name for the file name in folder:
// "<name without .bb2>.cloud_backup.bb2", then ".01" … ".09", ".10" and up.
QString cloudBackupFileName(const QString& folder, const QString& fileName);

// Prepares a copy of source beside target with source's modification time.
// Where the target's file system refuses the time, source takes the copy's
// time instead; when neither works the copy fails and nothing is left.
DurableFile::Result prepareKeepingTime(DurableFile::PendingCopy& pending, const QString& source,
                                       const QString& target);
// prepareKeepingTime and the rename over target.
DurableFile::Result copyKeepingTime(const QString& source, const QString& target);

// Called with the synchronised diary's path after a successful copy.
using SyncedHook = std::function<void(const QString& diaryPath)>;

// Copies the local diary source over target in the cloud folder, retrying
// while another process (a cloud client) holds the file; any other failure
// ends it at once. One of ToCloudResult.
int copyToCloud(const QString& source, const QString& target, bool silent, const SyncedHook& synced);

// Keeps shown, a copy of the diary target as the user sees it prepared for
// its backup slot 0, as the newest numbered backup: the older ones move one
// slot up ("file/NumberOfBackups"; without numbered backups slot 0 alone is
// written). FromCloudDone, FromCloudOldestBackupNotRemoved or
// FromCloudBackupFailed, told in the error box unless silent.
int keepShownDiary(const QString& target, DurableFile::PendingCopy& shown, bool silent);

// Replaces the local diary target by the cloud copy source after rotating its
// numbered backups ("file/NumberOfBackups"); rotate false when the caller
// kept the replaced diary already (keepShownDiary). A working copy of target
// held by a running program stops the copy; a leftover one is put aside. One
// of FromCloudResult.
int copyFromCloud(const QString& source, const QString& target, bool silent, const SyncedHook& synced,
                  bool rotate = true);

} // namespace CloudCopy

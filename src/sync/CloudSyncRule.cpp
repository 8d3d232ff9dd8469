/*
 * Decides which way a diary is synchronised by comparing the last-sync, local and cloud file
 * times, each cut to whole seconds.
 */
#include "sync/CloudSyncRule.h"

namespace {

// Drops milliseconds so that times differing only below a second compare equal; an invalid time
// passes through unchanged.
QDateTime seconds(const QDateTime& time)
{
    if (!time.isValid())
        return time;
    QDateTime whole = time;
    whole.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return whole;
}

} // namespace

namespace CloudSyncRule {

Decision decide(const QDateTime& lastSyncTime, const QDateTime& localTime, const QDateTime& cloudTime)
{
    const QDateTime lastSync = seconds(lastSyncTime);
    const QDateTime local = seconds(localTime);
    const QDateTime cloud = seconds(cloudTime);
    if (!lastSync.isValid())
        return {NoLastSync, NoReason};
    if (local < lastSync)
        return {Conflict, LocalOlderThanLastSync};
    if (cloud < lastSync)
        return {Conflict, CloudOlderThanLastSync};
    // Example: last sync 10:00:00, local 10:05:00, cloud 10:00:00 passes every conflict check and,
    // the cloud being older, gives LocalToCloud.
    if (lastSync < local && lastSync < cloud)
        return {Conflict, BothChanged};
    if (local == cloud)
        return {Nothing, NoReason};
    return {cloud < local ? LocalToCloud : CloudToLocal, NoReason};
}

} // namespace CloudSyncRule

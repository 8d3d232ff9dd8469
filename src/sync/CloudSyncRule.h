#pragma once

#include <QDateTime>

// Which way a diary and its cloud copy are brought in step, from the time of
// their last synchronisation and both file times (milliseconds ignored).
namespace CloudSyncRule {

enum Action
{
    NoLastSync = -1, // no time of the last synchronisation is known
    Nothing = 0,     // both files have the same time
    LocalToCloud = 1,
    CloudToLocal = 2,
    Conflict = 3 // the local diary wins after a safety copy of the cloud copy
};

// Why two files conflict.
enum Reason
{
    NoReason = 0,
    LocalOlderThanLastSync = 1, // a backup was restored
    CloudOlderThanLastSync = 2, // an old version was uploaded
    BothChanged = 3
};

struct Decision
{
    Action action = Nothing;
    Reason reason = NoReason;
    bool operator==(const Decision& other) const { return action == other.action && reason == other.reason; }
};

Decision decide(const QDateTime& lastSync, const QDateTime& local, const QDateTime& cloud);

} // namespace CloudSyncRule

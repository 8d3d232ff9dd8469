#pragma once

#include "platform/PlainFiles.h"

#include <QHash>
#include <QString>

#include <ctime>

// While it lives, every file shows the program the times it showed the first
// time the program looked at it, as a file system with coarse times (a FAT
// or exFAT stick, some network shares) shows them after a change within the
// same tick: no time tells such a change, only size and content can.
class CoarseFileTimes : public FileStatus
{
public:
    CoarseFileTimes() { setFileStatus(this); }
    ~CoarseFileTimes() override { setFileStatus(nullptr); }
    CoarseFileTimes(const CoarseFileTimes&) = delete;
    CoarseFileTimes& operator=(const CoarseFileTimes&) = delete;

    int read(const QString& path, struct stat* status) override;

    // How many looks at a file showed it the times of an earlier look.
    int timesKept() const { return m_kept; }

private:
    struct Times
    {
        timespec accessed;
        timespec modified;
        timespec changed;
    };
    QHash<QString, Times> m_first;
    int m_kept = 0;
};

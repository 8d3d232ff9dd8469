#pragma once

#include "platform/PlainFiles.h"

#include <QByteArray>

#include <cerrno>
#include <functional>
#include <utility>

// While it lives, the program works on a file system that lacks what the
// test takes away, answering as such a file system does: renameat2 refusing
// RENAME_NOREPLACE (EINVAL on NFS and FUSE, ENOSYS where the kernel or a
// sandbox lacks the call), link (EPERM on FAT and exFAT), lseek with
// SEEK_DATA and SEEK_HOLE (EINVAL). A removal (removeIfUnchanged) or a
// take-up (takeUpSetAside) can be acted on at one of its steps, and stopped
// there as a crash stops it.
class LimitedFileSystem : public FileStatus
{
public:
    LimitedFileSystem() { setFileStatus(this); }
    ~LimitedFileSystem() override { setFileStatus(nullptr); }
    LimitedFileSystem(const LimitedFileSystem&) = delete;
    LimitedFileSystem& operator=(const LimitedFileSystem&) = delete;

    // The errno value renameat2 answers RENAME_NOREPLACE with; 0 as the system does.
    void refuseNoReplace(int error) { m_noReplace = error; }
    void refuseLinks() { m_links = EPERM; }
    void refuseSeekData() { m_seekData = EINVAL; }

    // The occurrence-th time the step is done (counted from 1), action runs
    // and, where stop, the removal stops right there. Once only.
    void atStep(AsideStep step, int occurrence, bool stop, std::function<void()> action = {})
    {
        m_step = step;
        m_occurrence = occurrence;
        m_stop = stop;
        m_action = std::move(action);
        m_seen = 0;
        m_reached = false;
    }
    // Besides, the occurrence-th time another step is done, action runs
    // (the removal goes on). Once only.
    void alsoAtStep(AsideStep step, int occurrence, std::function<void()> action)
    {
        m_alsoStep = step;
        m_alsoOccurrence = occurrence;
        m_alsoAction = std::move(action);
        m_alsoSeen = 0;
    }
    // Whether that step came.
    bool reached() const { return m_reached; }

    int renameNoReplace(const QByteArray& from, const QByteArray& to) override
    {
        return m_noReplace != 0 ? m_noReplace : FileStatus::renameNoReplace(from, to);
    }
    int link(const QByteArray& existing, const QByteArray& newName) override
    {
        return m_links != 0 ? m_links : FileStatus::link(existing, newName);
    }
    int seek(int fd, qint64 offset, int whence, qint64* found) override
    {
        return m_seekData != 0 ? m_seekData : FileStatus::seek(fd, offset, whence, found);
    }
    bool stopsAt(AsideStep step) override
    {
        if (m_alsoAction && step == m_alsoStep && ++m_alsoSeen == m_alsoOccurrence)
            std::exchange(m_alsoAction, {})();
        if (m_reached || step != m_step || ++m_seen != m_occurrence)
            return false;
        m_reached = true;
        if (m_action)
            m_action();
        return m_stop;
    }

private:
    int m_noReplace = 0;
    int m_links = 0;
    int m_seekData = 0;
    AsideStep m_step = AsideStep::GroupMade;
    int m_occurrence = 0;
    bool m_stop = false;
    std::function<void()> m_action;
    int m_seen = 0;
    bool m_reached = false;
    AsideStep m_alsoStep = AsideStep::GroupMade;
    int m_alsoOccurrence = 0;
    std::function<void()> m_alsoAction;
    int m_alsoSeen = 0;
};

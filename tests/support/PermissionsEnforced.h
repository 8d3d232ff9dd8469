#pragma once

// While alive, the calling thread is held to the file permissions even when
// the tests run as root: the capabilities that let root pass them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) leave the thread's
// effective set and come back when the object dies. A folder without write
// permission then refuses new files as it would for any user. Capabilities
// belong to one thread, so the code under test must run on this one.
// access() still answers with root's permitted capabilities (QFileInfo::isWritable
// says yes): code that asks before it writes needs a row of PermissionRows.h.
class PermissionsEnforced
{
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

    // False when the capabilities could not be set aside.
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    bool m_restore = false;
    unsigned int m_effective[2] = {0, 0};
};

/*
 * Takes the permission-passing capabilities out of the calling thread's effective set with raw
 * capget/capset, saving both effective words first. The destructor writes the saved words back,
 * but only when this object changed them.
 */
#include "PermissionsEnforced.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Capabilities
{
    // Version 3 uses two data words covering capabilities 0 to 63. Pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    bool read() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool write() { return ::syscall(SYS_capset, &header, data) == 0; }
};

constexpr unsigned int bit(int capability)
{
    // Gives the bit within its 32-bit word: CAP_FOWNER, 3, gives 1u << 3 = 8. All three
    // capabilities used are below 32, so they sit in data[0].
    return 1u << (capability % 32);
}

} // namespace

PermissionsEnforced::PermissionsEnforced()
{
    Capabilities caps;
    if (!caps.read())
        return;
    m_effective[0] = caps.data[0].effective;
    m_effective[1] = caps.data[1].effective;
    const unsigned int passing = bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH) | bit(CAP_FOWNER);
    // None of them effective means the thread already obeys permissions: active, with nothing to
    // restore.
    if ((caps.data[0].effective & passing) == 0) {
        m_active = true;
        return;
    }
    caps.data[0].effective &= ~passing;
    // Restore only what capset actually changed.
    m_active = caps.write();
    m_restore = m_active;
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (!m_restore)
        return;
    Capabilities caps;
    if (!caps.read())
        return;
    caps.data[0].effective = m_effective[0];
    caps.data[1].effective = m_effective[1];
    caps.write();
}

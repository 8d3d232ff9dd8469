#pragma once

#include "platform/DurableFile.h"

#include <atomic>
#include <cerrno>

// Plays two file systems for the durable copies while it lives: the kernel
// refuses every copy, as copy_file_range(2) does between file systems, and
// the copies go on with plain reads and writes.
class KernelCopyRefused : public DurableFile::Operations
{
public:
    KernelCopyRefused() { DurableFile::setOperations(this); }
    ~KernelCopyRefused() override { DurableFile::setOperations(nullptr); }
    KernelCopyRefused(const KernelCopyRefused&) = delete;
    KernelCopyRefused& operator=(const KernelCopyRefused&) = delete;

    qint64 kernelCopy(int, int, qint64, qint64) override
    {
        ++m_refused;
        errno = EXDEV;
        return -1;
    }

    // How often the kernel was asked (and refused).
    int refused() const { return m_refused.load(); }

private:
    std::atomic<int> m_refused{0};
};

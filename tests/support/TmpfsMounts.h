#pragma once

#include <QString>
#include <QStringList>

// Small file systems of their own for the failure cases of writing files (a
// read-only folder, a full disk), unmounted again by unmountAll() or the
// destructor. Mounting needs root: mount() gives an empty path where the
// machine does not allow it, and the test skips.
class TmpfsMounts
{
public:
    TmpfsMounts() = default;
    ~TmpfsMounts() { unmountAll(); }
    TmpfsMounts(const TmpfsMounts&) = delete;
    TmpfsMounts& operator=(const TmpfsMounts&) = delete;

    // Mounts a tmpfs of the size ("4m", "4k") at where (made when missing).
    QString mount(const QString& where, const QString& size);
    static bool remount(const QString& where, bool readOnly);
    void unmountAll();

private:
    QStringList m_mounts;
};

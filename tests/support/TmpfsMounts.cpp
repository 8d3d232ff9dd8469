/*
 * Runs mount and umount as child processes. mount() records each point it mounted, and
 * unmountAll() detaches each recorded point and then forgets them all.
 */
#include "TmpfsMounts.h"

#include <QDir>
#include <QProcess>

#include <unistd.h>

QString TmpfsMounts::mount(const QString& where, const QString& size)
{
    QDir().mkpath(where);
    // The folder is made even without root, so its path exists when the test skips.
    if (::geteuid() != 0)
        return QString();
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=") + size, QStringLiteral("tmpfs"), where});
    // A timeout or a nonzero exit gives an empty path, and the point is not recorded.
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
        return QString();
    m_mounts << where;
    return where;
}

bool TmpfsMounts::remount(const QString& where, bool readOnly)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                 where});
    return mount.waitForFinished(10000) && mount.exitCode() == 0;
}

void TmpfsMounts::unmountAll()
{
    for (const QString& where : qAsConst(m_mounts)) {
        QProcess umount;
        // -l detaches the mount even while files under it are still open.
        umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), where});
        umount.waitForFinished(10000);
    }
    m_mounts.clear();
}

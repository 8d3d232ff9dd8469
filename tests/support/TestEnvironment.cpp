#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Qt's offscreen platform never deletes its screens. Held in a list that lives
// to the end, they are no leaks to the sanitizers' leak checker, which would
// otherwise report them at every exit and start a symbolizer to match them
// against its suppressions: about a third of a second for every process.
void keepScreens()
{
    static auto* const kept = new QList<QScreen*>;
    *kept += QGuiApplication::screens();
}

} // namespace

TestEnvironment::TestEnvironment() : m_root(QDir::tempPath() + QStringLiteral("/rvz-test-XXXXXX"))
{
    const QString base = m_root.path();
    const struct
    {
        const char* var;
        const char* sub;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "home/.config"},
                   {"XDG_DATA_HOME", "home/.local/share"},
                   {"XDG_CACHE_HOME", "home/.cache"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& f : folders) {
        const QString path = base + QLatin1Char('/') + QLatin1String(f.sub);
        QDir().mkpath(path);
        qputenv(f.var, QFile::encodeName(path));
    }
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    keepScreensPastExit();
}

void TestEnvironment::keepScreensPastExit()
{
    // Post routines run first thing in the application object's destructor,
    // while its screens still exist.
    static const bool added = (qAddPostRoutine(keepScreens), true);
    Q_UNUSED(added)
}

QString TestEnvironment::makeFolder(const QString& name) const
{
    const QString path = m_root.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

void TestEnvironment::setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Harventis - Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivuvoroziz"));
}

qint64 TestEnvironment::peakMemoryKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool TestEnvironment::resetPeakMemory()
{
    // "5" sets the peak back to the memory held now.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

/*
 * Finds out whether this process passes file permissions by probing a read-only file. Where it
 * does, the current test row runs again in a child copy of the test program, started through
 * setpriv. The permission-passing capabilities are dropped from the child's inheritable and
 * bounding sets. The child's merged output and exit status become the Rerun.
 */
#include "PermissionRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// The capabilities that let a process past file permissions.
const QString Overrides = QStringLiteral("-dac_override,-dac_read_search,-fowner,-linux_immutable");

// Removing the capabilities from the bounding set as well keeps the exec'd child from getting them
// back. The trailing -- ends setpriv's own options.
QStringList setprivArguments()
{
    return {QStringLiteral("--inh-caps=") + Overrides, QStringLiteral("--bounding-set=") + Overrides,
            QStringLiteral("--")};
}

} // namespace

namespace PermissionRows {

bool permissionsOverridden()
{
    // If the probe file cannot be created, the answer is "not overridden". Otherwise the file is
    // made owner-read-only, and a yes from access() for writing means this process is past
    // permissions.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe"));
    QFile probe(path);
    if (!dir.isValid() || !probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

Rerun runCurrentRowWithoutOverride()
{
    Rerun rerun;
    // Whether setpriv can drop the override here (a container may forbid it).
    QProcess probe;
    // Running true with the same arguments shows whether setpriv exists and may drop the
    // capabilities here. A start failure or non-zero exit leaves ran false, and the macro then
    // skips the row.
    probe.start(QStringLiteral("setpriv"), setprivArguments() << QStringLiteral("true"));
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        rerun.output =
            QStringLiteral("file permissions are overridden here, and setpriv cannot drop that: ") +
            QString::fromLocal8Bit(probe.readAllStandardError()) + probe.errorString();
        return rerun;
    }
    // For example, "testFoo:readonly", which QtTest's command line takes to run just that function
    // and row.
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        row += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"), setprivArguments()
                                               << QCoreApplication::applicationFilePath() << row);
    // The value is read as milliseconds; when it is unset or zero, the wait is 300000 ms.
    const int limit = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT");
    const bool finished = child.waitForFinished(limit > 0 ? limit : 300000);
    if (!finished)
        child.kill();
    // After a kill this wait reaps the child. A killed child counts as failed because finished is
    // false.
    child.waitForFinished();
    rerun.ran = true;
    rerun.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    rerun.output = QStringLiteral("the row without the override of file permissions:\n") +
                   QString::fromLocal8Bit(child.readAll());
    return rerun;
}

} // namespace PermissionRows

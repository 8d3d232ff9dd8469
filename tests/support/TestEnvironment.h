#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a private temporary folder before the
// application object exists, so no test reads or writes the real settings.
class TestEnvironment
{
public:
    TestEnvironment();

    QString root() const { return m_root.path(); }
    // A fresh folder below the test root.
    QString makeFolder(const QString& name) const;

    // Keeps the application's screens from being taken for leaks at exit;
    // for helper programs that run without a TestEnvironment.
    static void keepScreensPastExit();

    // Organisation and application names as the program sets them.
    static void setApplicationNames();

    // The most memory this process has held since the last reset (or its
    // start), in KiB; -1 where the system does not tell.
    static qint64 peakMemoryKib();
    // Starts a new peak at the memory held now; false where the system cannot.
    static bool resetPeakMemory();

private:
    QTemporaryDir m_root;
};

#pragma once

#include <QString>
#include <QtTest>

// Rows that need a read-only file or folder to stay read-only cannot run in a
// process that writes anywhere, as root's does (CI runs the tests as root).
// There the row runs again in a child process of the same test program that
// lacks the override of file permissions: setpriv drops it from the
// capability sets, and the child's files stay the same user's, readable
// wherever the test program is, so it behaves as an unprivileged owner.
namespace PermissionRows {

// True when this process writes into read-only files and folders.
bool permissionsOverridden();

struct Rerun
{
    bool ran = false;    // the child ran the row
    bool passed = false; // and it passed
    QString output;      // what it printed, or why it did not run
};

// Runs the current test function's current row in the child.
Rerun runCurrentRowWithoutOverride();

} // namespace PermissionRows

// At the top of a row that needs file permissions to hold: where they are
// overridden, the row's verdict is the child's, and the row ends here; where
// no child can run without the override, the row is skipped.
#define RVZ_ROW_NEEDS_FILE_PERMISSIONS()                                                                     \
    do {                                                                                                     \
        if (PermissionRows::permissionsOverridden()) {                                                       \
            const PermissionRows::Rerun rerun = PermissionRows::runCurrentRowWithoutOverride();              \
            if (!rerun.ran)                                                                                  \
                QSKIP(qPrintable(rerun.output));                                                             \
            QVERIFY2(rerun.passed, qPrintable(rerun.output));                                                \
            return;                                                                                          \
        }                                                                                                    \
    } while (false)

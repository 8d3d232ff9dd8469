/*
 * Starts the child writer with a mode and path and waits for its "done" line; finish closes its
 * input and awaits its exit.
 */
#include "ExchangeFileChange.h"

bool ExchangeFileChange::start(const QString& mode, const QString& path)
{
    m_child.start(m_program, {mode, path});
    if (!m_child.waitForStarted(-1))
        return false;
    QByteArray said;
    for (;;) {
        const bool more = m_child.waitForReadyRead(-1);
        // Output may arrive split, so it accumulates until the marker appears.
        said += m_child.readAllStandardOutput();
        if (said.contains("done\n"))
            return true;
        if (!more)
            return false;
    }
}

int ExchangeFileChange::finish()
{
    if (m_child.state() != QProcess::NotRunning) {
        m_child.closeWriteChannel();
        m_child.waitForFinished(-1);
    }
    return m_child.exitStatus() == QProcess::NormalExit ? m_child.exitCode() : -1;
}

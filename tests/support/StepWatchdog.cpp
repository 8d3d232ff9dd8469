/*
 * A thread waits up to the given seconds for the destructor to set m_done, and ends the process
 * through qFatal if that never happens.
 */
#include "StepWatchdog.h"

#include <QtGlobal>

#include <chrono>

StepWatchdog::StepWatchdog(const QString& step, int seconds)
{
    const QByteArray name = step.toUtf8();
    m_thread = std::thread([this, name, seconds] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also catches a notify that came before the wait began.
        if (!m_finished.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
            qFatal("FAIL! %s did not finish within %d s", name.constData(), seconds);
    });
}

StepWatchdog::~StepWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_finished.notify_one();
    m_thread.join();
}

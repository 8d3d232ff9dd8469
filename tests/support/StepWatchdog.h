#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test program when a step does not finish within a bound far above
// what it takes: a hang (a loop over billions of entries a store only claims)
// then fails naming the step instead of stalling the run until the test's own
// time limit. The bound is no measure of speed.
class StepWatchdog
{
public:
    explicit StepWatchdog(const QString& step, int seconds = 120);
    ~StepWatchdog();

    StepWatchdog(const StepWatchdog&) = delete;
    StepWatchdog& operator=(const StepWatchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::thread m_thread;
};

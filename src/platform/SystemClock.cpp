/*
 * Supplies the tick count and the wall clock from replaceable function objects, falling back to
 * CLOCK_MONOTONIC and QDateTime when none is set. Each source lives in a function-local static, so
 * a test can set or clear it at any time and the next call sees the change.
 */
#include "platform/SystemClock.h"

#include <QThread>

#include <time.h>

std::function<quint32()>& SystemClock::tickSource()
{
    static std::function<quint32()> source;
    return source;
}

quint32 SystemClock::tickCount()
{
    if (tickSource())
        return tickSource()();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 5 s and 250,000,000 ns give 5250 ms; only the low 32 bits are kept, so the count
    // wraps to 0 after about 49.7 days.
    const quint64 ms = quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u;
    return quint32(ms & 0xffffffffu);
}

void SystemClock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemClock::setTickSource(std::function<quint32()> source)
{
    tickSource() = std::move(source);
}

std::function<QDateTime()>& SystemClock::nowSource()
{
    static std::function<QDateTime()> source;
    return source;
}

QDateTime SystemClock::now()
{
    return nowSource() ? nowSource()() : QDateTime::currentDateTime();
}

void SystemClock::setNowSource(std::function<QDateTime()> source)
{
    nowSource() = std::move(source);
}

#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>

// The system's millisecond tick count, the wall clock and a plain thread sleep,
// as the program uses them for free temporary names, time stamps and short
// pauses. Tests may replace the tick source to make name clashes reproducible,
// and the wall clock to make stamped names and texts exact.
class SystemClock
{
public:
    // Milliseconds since the system started, wrapping at 2^32 like a 32-bit counter.
    static quint32 tickCount();

    // Pauses the calling thread; no events are processed. Nothing for ms <= 0.
    static void sleepMs(int ms);

    // Replaces the tick source; an empty function restores the system clock.
    static void setTickSource(std::function<quint32()> source);

    // The local date and time now (what receipts and logs are stamped with).
    static QDateTime now();
    // Replaces the source of now(); an empty function restores the system clock.
    static void setNowSource(std::function<QDateTime()> source);

private:
    static std::function<quint32()>& tickSource();
    static std::function<QDateTime()>& nowSource();
};

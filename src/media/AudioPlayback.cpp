/*
 * Pure helpers behind the dictation player: they turn millisecond positions into "mm:ss" label
 * text, map positions to and from the seek bar's 0 to SeekBarMaximum range, clamp button jumps and
 * turn a click point into a slider value.
 */
#include "media/AudioPlayback.h"

namespace AudioPlayback {

QString formatPlayTime(qint64 milliseconds)
{
    // Hours are cut off by the modulo: 3725000 ms is 3725 s, which is 125 after % 3600, shown as
    // "02:05".
    const qint64 seconds = (milliseconds / 1000) % 3600;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString durationText(qint64 milliseconds)
{
    return QStringLiteral(" /  ") + formatPlayTime(milliseconds);
}

int seekBarValue(qint64 position, qint64 duration)
{
    if (duration <= 0)
        return 0;
    // Example: position 30000 of a 120000 duration gives 0.25 × 1000 = 250.
    return static_cast<int>(static_cast<double>(position) / static_cast<double>(duration) * SeekBarMaximum);
}

qint64 seekPosition(qint64 duration, int value)
{
    // Example: duration 120000 and value 250 give 120 × 250 = 30000.
    return (duration / SeekBarMaximum) * value;
}

qint64 jumpedPosition(qint64 position, qint64 duration, qint64 delta)
{
    qint64 target = position + delta;
    if (duration > 0 && target > duration)
        target = duration;
    return target < 0 ? 0 : target;
}

int sliderClickValue(int minimum, int maximum, bool horizontal, bool inverted, int x, int y, int width,
                     int height)
{
    int value = minimum;
    if (horizontal) {
        if (width > 0)
            value = minimum + x * (maximum - minimum) / width;
    } else if (height > 0) {
        // Measured up from the bottom: y 50 on a 200 high slider running from 0 to 100 gives 150 ×
        // 100 / 200 = 75.
        value = minimum + (height - y) * (maximum - minimum) / height;
    }
    return inverted ? maximum - value : value;
}

bool transcriptionChanged(const QString& html, const QString& initialText)
{
    return html != initialText;
}

} // namespace AudioPlayback

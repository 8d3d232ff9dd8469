#pragma once

#include <QString>
#include <QtGlobal>

// The arithmetic of the dictation player, apart from its widgets.
namespace AudioPlayback {

// Jumps of the rewind and fast-forward buttons, in milliseconds.
constexpr qint64 JumpMs = 5000;
// The seek bar runs from 0 to this value.
constexpr int SeekBarMaximum = 1000;

// Minutes and seconds of a play time, "mm:ss"; whole hours are dropped.
QString formatPlayTime(qint64 milliseconds);
// The duration label's text: " /  " and the duration as play time.
QString durationText(qint64 milliseconds);
// Where the seek bar stands for a position; 0 while the duration is not known.
int seekBarValue(qint64 position, qint64 duration);
// The position a seek bar value stands for.
qint64 seekPosition(qint64 duration, int value);
// The position after a jump by delta: not before the start, not beyond the
// end once the duration is known.
qint64 jumpedPosition(qint64 position, qint64 duration, qint64 delta);
// The value under a click on a slider of the given size: along the width of a
// horizontal slider, up the height of a vertical one; mirrored when inverted.
int sliderClickValue(int minimum, int maximum, bool horizontal, bool inverted, int x, int y, int width,
                     int height);
// The transcription counts as changed when its HTML is not the text the
// player was opened with (a plain or empty starting text always is).
bool transcriptionChanged(const QString& html, const QString& initialText);

} // namespace AudioPlayback

/*
 * Data-driven checks of the pure helpers in AudioPlayback. They cover the time text, the mapping
 * between a position and a seek bar of 1000 steps in both directions, jumps of JumpMs clamped to
 * the recording, and the value picked by a click on a slider. Each _data function lists rows that
 * the test of the same name fetches and compares.
 */
#include "TestMain.h"

#include "media/AudioPlayback.h"

using namespace AudioPlayback;

class TestAudioPlayback : public QObject
{
    Q_OBJECT

private slots:
    void playTime_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("5 min 7 s") << qint64((5 * 60 + 7) * 1000) << QStringLiteral("05:07");
        // Seconds are truncated, not rounded, so 1999 ms gives 00:01.
        QTest::newRow("part of a second") << qint64(1999) << QStringLiteral("00:01");
        QTest::newRow("59:59") << qint64((59 * 60 + 59) * 1000) << QStringLiteral("59:59");
        // Hours are dropped, not added to the minutes: 3930 s is 65 min 30 s and shows as 05:30,
        // and 62 min shows as 02:00.
        QTest::newRow("hours dropped") << qint64((65 * 60 + 30) * 1000) << QStringLiteral("05:30");
        QTest::newRow("1 h 2 min") << qint64(62 * 60 * 1000) << QStringLiteral("02:00");
    }
    void playTime()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(formatPlayTime(milliseconds), text);
    }

    void durationLabel()
    {
        // The label is the play-time text after " /  ", with the same dropped hours and truncated
        // seconds.
        QCOMPARE(durationText((65 * 60 + 30) * 1000), QStringLiteral(" /  05:30"));
        QCOMPARE(durationText(1500), QStringLiteral(" /  00:01"));
    }

    void seekBar_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("value");
        // The value is position × 1000 / duration, truncated. 2500 of 10000 gives 250, and 999 of
        // 1000000 gives 0.999 and so 0. A duration of 0 gives 0 rather than a division.
        QTest::newRow("unknown duration") << qint64(4000) << qint64(0) << 0;
        QTest::newRow("start") << qint64(0) << qint64(10000) << 0;
        QTest::newRow("quarter") << qint64(2500) << qint64(10000) << 250;
        QTest::newRow("truncated") << qint64(999) << qint64(1000000) << 0;
        QTest::newRow("end") << qint64(10000) << qint64(10000) << 1000;
    }
    void seekBar()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(int, value);
        QCOMPARE(seekBarValue(position, duration), value);
    }

    void seekFromBar()
    {
        // seekPosition(duration, value) reverses the bar: 10000 ms over 1000 steps is 10 ms a
        // step, so step 250 is 2500 ms.
        QCOMPARE(seekPosition(10000, 250), qint64(2500));
        QCOMPARE(seekPosition(0, 500), qint64(0));
        // Whole milliseconds per step of the bar: 1.5 s gives 1 ms a step.
        QCOMPARE(seekPosition(1500, 1000), qint64(1000));
    }

    void jumps_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<qint64>("result");
        // JumpMs is 5000 here, so 1000 + 5000 = 6000. Results are clamped to 0 and to the
        // duration, so 17000 + 5000 stops at 20000 and 3000 − 5000 stops at 0.
        QTest::newRow("forward") << qint64(1000) << qint64(20000) << JumpMs << qint64(6000);
        QTest::newRow("forward 3 s before the end")
            << qint64(17000) << qint64(20000) << JumpMs << qint64(20000);
        QTest::newRow("back") << qint64(12000) << qint64(20000) << -JumpMs << qint64(7000);
        QTest::newRow("back in the first 5 s") << qint64(3000) << qint64(20000) << -JumpMs << qint64(0);
        // With a duration of 0 no upper limit applies, and the jump reaches 5000.
        QTest::newRow("forward, duration not known") << qint64(0) << qint64(0) << JumpMs << qint64(5000);
    }
    void jumps()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qint64, delta);
        QFETCH(qint64, result);
        QCOMPARE(jumpedPosition(position, duration, delta), result);
    }

    void sliderClick_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("value");
        // A slider of 400 × 200 pixels from 0 to 1000.
        QTest::newRow("horizontal, a quarter") << true << false << 100 << 10 << 250;
        // Horizontal takes x over the width of the range: 100 / 400 gives 250. Inverting mirrors
        // that to 1000 − 250 = 750.
        QTest::newRow("horizontal, inverted") << true << true << 100 << 10 << 750;
        // Vertical counts from the bottom: y 150 of 200 is 50 pixels up, a quarter, so 250. y 0 is
        // the top and gives the maximum, 1000.
        QTest::newRow("vertical, a quarter up") << false << false << 10 << 150 << 250;
        QTest::newRow("vertical, inverted") << false << true << 10 << 150 << 750;
        QTest::newRow("vertical, top") << false << false << 10 << 0 << 1000;
    }
    void sliderClick()
    {
        QFETCH(bool, horizontal);
        QFETCH(bool, inverted);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, value);
        // The arguments are minimum 0, maximum 1000, orientation, inversion, the click point, and
        // the slider's width and height.
        QCOMPARE(sliderClickValue(0, 1000, horizontal, inverted, x, y, 400, 200), value);
        // A slider of no size gives its minimum and does not divide by zero.
        QCOMPARE(sliderClickValue(0, 1000, horizontal, false, x, y, 0, 0), 0);
    }
};

RVZ_TEST_MAIN(TestAudioPlayback)
#include "tst_audioplayback.moc"

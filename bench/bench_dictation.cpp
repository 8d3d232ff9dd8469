// Two figures of the dictations:
// - the processor time the player spends per second of playing a 10 s mp3,
//   with its 100 ms position timer next to a timer that fires on every idle
//   pass of the event loop (target: below 5 % of a core);
// - adding a 20 MB mp3 through the record dialog next to a plain SQLite
//   insert of the same bytes on the same diary (target: within 1.5 times).
//
// Run: build/bench/bench_dictation [rounds]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ToneMp3.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "media/MXVAudioOutput.h"
#include "media/MXVAudioPlayer.h"
#include "media/MXVAudioRecordDialog.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>
#include <QTimer>

#include <ctime>

namespace {

// Returns the processor time used so far by all threads of the process, in seconds; the difference
// of two calls gives the load over the span between them.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A diary with one report whose dictation is the given recording.
struct Diary
{
    DiaryFixture diary;
    // The audio row is inserted first so that the report's progress_audio_id 1 names it.
    // createModels runs last so the models are built over both rows.
    explicit Diary(const QByteArray& recording)
    {
        diary.insert("audio", {{"id", 1}, {"recording", recording}, {"recording_status", 1}});
        diary.insert("entry", {{"id", 1}, {"number", "001"}, {"progress", ""}, {"progress_audio_id", 1}});
        diary.document()->createModels();
    }
};

// Processor seconds per second of playing the whole recording once.
double playbackLoad(const QByteArray& recording, int intervalMs, double* playedSeconds)
{
    Diary diary(recording);
    MXVAllEntryTableModel* entries = diary.diary.document()->modelEntryAll();
    MXVAudioPlayer player(diary.diary.document());
    if (!player.initPlayer(entries, entries->indexByField(0, QStringLiteral("progress_audio_id")),
                           entries->indexByField(0, QStringLiteral("progress")), QStringLiteral("Bench")))
        return -1;
    // Finds the player's position timer by its default interval and sets the interval under test.
    // With 0 the timer fires on every idle pass of the event loop; with PositionIntervalMs nothing
    // changes.
    for (QTimer* timer : player.findChildren<QTimer*>()) {
        if (timer->interval() == MXVAudioPlayer::PositionIntervalMs)
            timer->setInterval(intervalMs);
    }
    QEventLoop loop;
    // Playing is over at the end of the media or when the media is found invalid.
    QObject::connect(player.output(), &MXVAudioOutput::mediaStatusChanged, &loop,
                     [&loop](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                             loop.quit();
                     });
    // Caps the wait at 60 s so that a player that never ends cannot hang the run.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    // The processor clock is read before play starts, so start-up cost counts toward the load.
    const double cpuBefore = processCpuSeconds();
    wall.start();
    player.slot_pbPlay_clicked();
    loop.exec();
    const double cpu = processCpuSeconds() - cpuBefore;
    *playedSeconds = wall.elapsed() / 1000.0;
    // Load is processor seconds over wall seconds. For example, 0.3 s of processor time over 10 s
    // of playing gives 0.03, printed as 3.0 %. If initPlayer fails, -1 is returned and
    // playedSeconds is left as it was.
    return cpu / *playedSeconds;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    // Takes the round count from the first argument, with a floor of 1, so a non-numeric value
    // (toInt gives 0) still runs one round.
    const int rounds = argc > 1 ? qMax(1, QString::fromLatin1(argv[1]).toInt()) : 3;
    QTextStream out(stdout);
    QTemporaryDir dir;

    const QString tone = dir.filePath(QStringLiteral("tone.mp3"));
    if (!writeToneMp3(tone, 10.0)) {
        out << "lame could not encode the test recording\n";
        return 1;
    }
    QFile toneFile(tone);
    toneFile.open(QIODevice::ReadOnly);
    const QByteArray recording = toneFile.readAll();

    double played = 0;
    const double withTimer = playbackLoad(recording, MXVAudioPlayer::PositionIntervalMs, &played);
    // The same played variable is overwritten; only the two load ratios are printed.
    const double idleTimer = playbackLoad(recording, 0, &played);
    out << QStringLiteral("playing 10 s: %1 % of a core with the %2 ms timer, %3 % with a 0 ms timer "
                          "(target below 5 %)\n")
               .arg(withTimer * 100, 0, 'f', 1)
               .arg(MXVAudioPlayer::PositionIntervalMs)
               .arg(idleTimer * 100, 0, 'f', 1);
    out.flush();

    // 20 MB that the add stores whole; it is not decoded.
    QByteArray big(20 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    // A fixed seed fills the buffer with the same bytes on every run. 20 MiB / 4 gives 5,242,880
    // 32-bit words, which covers the whole buffer.
    random.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    const QString bigFile = dir.filePath(QStringLiteral("big.mp3"));
    QFile file(bigFile);
    file.open(QIODevice::WriteOnly);
    file.write(big);
    file.close();

    QList<double> adds, inserts;
    bool allDone = true;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts from a fresh one-report diary with new recorders, so no round sees the
        // rows or dialog answers of an earlier one.
        Diary diary(QByteArray("x"));
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        // Queues the file for the dialog's file prompt, so the add proceeds without a user.
        files.enqueue(bigFile);
        MXVAudioRecordDialog dialog(diary.diary.document(), 0);
        bool ok = false;
        adds << BenchFigures::timeMs(
            [&] {
                dialog.slotAddAudioRecord();
                // The add counts as done only when the dialog reports audioAdded.
                return dialog.audioAdded;
            },
            &ok);
        allDone = allDone && ok;
        inserts << BenchFigures::timeMs(
            [&] {
                // The file is read again inside the timed lambda, so both figures include reading
                // the 20 MB.
                QFile again(bigFile);
                if (!again.open(QIODevice::ReadOnly))
                    return false;
                QSqlQuery query(diary.diary.db());
                query.prepare(QStringLiteral("INSERT INTO audio (recording, recording_date, recording_time, "
                                             "recording_status) VALUES (?, ?, ?, 1)"));
                query.addBindValue(again.readAll());
                query.addBindValue(QDate::currentDate());
                query.addBindValue(QTime::currentTime());
                return query.exec();
            },
            &ok);
        allDone = allDone && ok;
    }
    // A failure in any round stops the run before any ratio is printed.
    if (!allDone) {
        out << "an insert failed\n";
        return 1;
    }
    // Medians over the rounds damp single slow runs. For example, adds of 30 ms against inserts of
    // 24 ms give a ratio of 1.25, which is within the target.
    const double add = BenchFigures::median(adds);
    const double insert = BenchFigures::median(inserts);
    out << QStringLiteral(
               "adding a 20 MB mp3: %1 ms, plain insert of the bytes %2 ms, ratio %3 (target within 1.5)\n")
               .arg(add, 0, 'f', 1)
               .arg(insert, 0, 'f', 1)
               .arg(add / insert, 0, 'f', 2);
    return 0;
}

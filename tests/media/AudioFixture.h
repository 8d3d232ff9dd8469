/*
 * Test helpers for audio playback without sound hardware. FakeAudioOutput keeps every value a
 * player sets and reports it back, and last() lets a test reach the most recently constructed one.
 * FakeOutputScope installs a factory so that each player made during its lifetime gets such a
 * fake, and removes the factory when it ends. DictationDiary fills a DiaryFixture with a project,
 * an optional audio row and one entry. It builds the document's models after those inserts and
 * offers model indexes and database reads for that entry.
 */
#pragma once

#include "DiaryFixture.h"
#include "ToneMp3.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "media/MXVAudioOutput.h"
#include "media/MXVAudioPlayer.h"

#include <QFile>
#include <QtTest>

// A silent sound output whose state the test sets and reads.
class FakeAudioOutput : public MXVAudioOutput
{
public:
    // A function-local static shared by all fakes, returned by reference so that the constructor
    // and destructor can assign it.
    static FakeAudioOutput*& last()
    {
        static FakeAudioOutput* output = nullptr;
        return output;
    }
    FakeAudioOutput() { last() = this; }
    ~FakeAudioOutput() override
    {
        // Cleared only if this is still the latest fake, so destroying an older one keeps a newer
        // one reachable.
        if (last() == this)
            last() = nullptr;
    }

    void setLocalFile(const QString& path) override { file = path; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    bool isPlaying() const override { return playing; }
    qint64 position() const override { return pos; }
    void setPosition(qint64 position) override { pos = position; }
    qint64 duration() const override { return length; }
    int volume() const override { return vol; }
    void setVolume(int volume) override { vol = volume; }
    bool hasSoundDevice() const override { return device; }

    QString file;
    bool playing = false;
    qint64 pos = 0;
    qint64 length = 0;
    // Starts at -1, so a test can tell whether the player ever set a volume.
    int vol = -1;
    bool device = true;
};

// Every player made while it lives plays into a FakeAudioOutput.
struct FakeOutputScope
{
    FakeOutputScope()
    {
        MXVAudioPlayer::setOutputFactory([] { return new FakeAudioOutput; });
    }
    ~FakeOutputScope() { MXVAudioPlayer::setOutputFactory({}); }
};

// A diary with one report (id 1, "012", author "AB") whose dictation, when
// asked for, is audio row 7.
struct DictationDiary
{
    DiaryFixture diary;

    DictationDiary(int audioId = 7, const QByteArray& recording = QByteArray("ID3 not really sound"),
                   const QString& progress = QString(), int status = 1)
    {
        diary.insert("mxv", {{"id", 1}, {"name", "Neubau"}});
        // The audio row is written only for a positive audioId and a non-null recording. Its id is
        // always 7, independent of audioId.
        if (audioId > 0 && !recording.isNull())
            diary.insert("audio", {{"id", 7},
                                   {"recording", recording},
                                   {"recording_date", "2026-03-05"},
                                   {"recording_time", "14:07:00"},
                                   {"recording_status", status}});
        // A null progress is written as an empty, non-null string. progress_audio_id takes audioId
        // as given, including 0.
        diary.insert("entry", {{"id", 1},
                               {"number", "012"},
                               {"user_id", "AB"},
                               {"inspection_date", "2026-03-05"},
                               {"progress", progress.isNull() ? QStringLiteral("") : progress},
                               {"progress_audio_id", audioId},
                               {"locked", 0}});
        // Built after the inserts, so the models are created over the fixture's rows.
        diary.document()->createModels();
    }

    MXVAllEntryTableModel* entries() const { return diary.document()->modelEntryAll(); }
    // Both indexes are in row 0, the fixture's only entry.
    QModelIndex audioIndex() const { return entries()->indexByField(0, QStringLiteral("progress_audio_id")); }
    QModelIndex textIndex() const { return entries()->indexByField(0, QStringLiteral("progress")); }
    int audioRows() const { return diary.count(QStringLiteral("audio")); }
    int status() const
    {
        return diary.value(QStringLiteral("SELECT recording_status FROM audio WHERE id = 7")).toInt();
    }
};

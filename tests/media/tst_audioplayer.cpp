/*
 * Checks the dictation player dialog, MXVAudioPlayer, on a DictationDiary fixture through its
 * whole use: loading a recording and its text from the model, playing and pausing, seeking by
 * buttons, bar and keys, and finishing with OK, delete or cancel. Most cases run inside a
 * FakeOutputScope and read the output through FakeAudioOutput::last() right after initPlayer.
 * Message box answers are queued ahead in a MessageBoxRecorder, whose recorded requests are then
 * compared. The last case plays a generated tone file through the real output.
 */
#include "AudioFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVGlobals.h"
#include "media/MXVAudioSlider.h"
#include "media/MXVSpellCheckerTextEdit4AudioPlayer.h"
#include "resources/RvzResources.h"

#include <QAudioDeviceInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

namespace {

// Renders at a fixed 16 by 16 so that two icons can be compared pixel by pixel.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// True when the button's icon renders the same as the named file under the main window's resource
// prefix, e.g. "icon-audio-control-pause.png" right after play is clicked.
bool showsIcon(QPushButton* button, const char* file)
{
    return iconImage(button->icon()) ==
           iconImage(QIcon(QStringLiteral(":/MXVMainWindow/Resources/") + QLatin1String(file)));
}

// The HTML the player's editor makes of a text, as it would have stored it.
QString editorHtml(const QString& text)
{
    // The same editor class as the player's own, so the result matches the player's output for an
    // untouched text; finishing uses it to build a starting cell that counts as unchanged.
    MXVSpellCheckerTextEdit4AudioPlayer edit;
    edit.setText(text);
    return edit.toHtml();
}

// Finds a widget by object name; on a miss it logs the name and returns null.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning() << "no widget" << name;
    return widget;
}

} // namespace

class TestAudioPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Loads the resources that the icon comparisons in showsIcon read.
        RvzResources::init();
        // German locale, so the recording date formats as the assertions expect, e.g. "05.03.26 um
        // 14:07".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // finishing compares this global flag at its end, so each case starts with it cleared.
    void init() { g_changedByUser = false; }

    void loadsTheDictationAndItsText()
    {
        FakeOutputScope fake;
        // Audio id 7 with these bytes as the recording and "Beton" as the text.
        DictationDiary diary(7, QByteArray("ID3 not really sound"), QStringLiteral("Beton"));
        QString tempFile;
        {
            // Inner block: the player is destroyed before the check that its temporary file is
            // gone.
            MXVAudioPlayer player(diary.diary.document());
            QVERIFY(player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(),
                                      QStringLiteral("Diktat zum Leistungsstand (Baubericht 012-AB)")));
            // The recording bytes land in a temporary .mp3 file, and that same path is handed to
            // the output.
            tempFile = player.temporaryFile();
            QVERIFY(tempFile.endsWith(QLatin1String(".mp3")));
            QFile file(tempFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("ID3 not really sound"));
            QCOMPARE(FakeAudioOutput::last()->file, tempFile);
            // Volume 30 appears both on the output and on the volume slider.
            QCOMPARE(FakeAudioOutput::last()->vol, 30);
            QCOMPARE(child<QSlider>(&player, "volumeBar")->value(), 30);
            QCOMPARE(player.windowTitle(), QStringLiteral("Sprachaufnahme abspielen"));
            QCOMPARE(child<QLabel>(&player, "lblTitle")->text(),
                     QStringLiteral("Diktat zum Leistungsstand (Baubericht 012-AB)"));
            QCOMPARE(child<QLabel>(&player, "lblRecordingDate")->text(),
                     QStringLiteral("aufgenommen am 05.03.26 um 14:07 Uhr"));
            QCOMPARE(child<QLabel>(&player, "lblCurrentTime")->text(), QStringLiteral("00:00"));
            // The help label lists the key combinations, among them Ctrl + Down to pause and
            // resume.
            QVERIFY(child<QLabel>(&player, "label")
                        ->text()
                        .contains(QStringLiteral("\n  Strg + Pfeil unten\t= Diktat anhalten / fortsetzen")));
            auto* text = child<QTextEdit>(&player, "textEdit");
            QCOMPARE(text->toPlainText(), QStringLiteral("Beton"));
            // Position 5 is the end of "Beton", so typing appends.
            QCOMPARE(text->textCursor().position(), 5);
            QVERIFY(child<QPushButton>(&player, "pbOk")->isDefault());
        }
        QVERIFY2(!QFile::exists(tempFile), "the player removes its temporary file");
    }

    void loadFailures_data()
    {
        // Each row breaks one thing initPlayer needs, and every row must make it return false.
        QTest::addColumn<int>("audioId");
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<bool>("validIndexes");
        // Id 8 names no row; id 0 means no dictation at all.
        QTest::newRow("no such row") << 8 << QByteArray("sound") << true;
        QTest::newRow("no dictation") << 0 << QByteArray("sound") << true;
        QTest::newRow("empty recording") << 7 << QByteArray("") << true;
        QTest::newRow("no indexes") << 7 << QByteArray("sound") << false;
    }
    void loadFailures()
    {
        QFETCH(int, audioId);
        QFETCH(QByteArray, recording);
        QFETCH(bool, validIndexes);
        FakeOutputScope fake;
        DictationDiary diary(audioId, recording);
        MXVAudioPlayer player(diary.diary.document());
        // The "no indexes" row passes an invalid audio index.
        const QModelIndex audio = validIndexes ? diary.audioIndex() : QModelIndex();
        QVERIFY(!player.initPlayer(diary.entries(), audio, diary.textIndex(), QStringLiteral("Titel")));
        // A failed load leaves either no temporary file name or a name whose file no longer
        // exists.
        QVERIFY(player.temporaryFile().isEmpty() || !QFile::exists(player.temporaryFile()));
        // A null document fails too, even with valid indexes.
        MXVAudioPlayer withoutDocument(nullptr);
        QVERIFY(!withoutDocument.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(),
                                            QStringLiteral("Titel")));
    }

    void playPauseAndEndOfMedia()
    {
        FakeOutputScope fake;
        DictationDiary diary;
        MXVAudioPlayer player(diary.diary.document());
        QVERIFY(
            player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(), QStringLiteral("T")));
        FakeAudioOutput* output = FakeAudioOutput::last();
        auto* play = child<QPushButton>(&player, "pbPlay");
        // Checkable, so the one button toggles between play and pause.
        QVERIFY(play->isCheckable());

        // The first click plays, marks the dictation as played and starts the position timer; the
        // second pauses and stops the timer.
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(output->playing);
        QVERIFY(player.wasPlayed());
        QVERIFY(player.isPositionTimerActive());
        QVERIFY(showsIcon(play, "icon-audio-control-pause.png"));

        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(!output->playing);
        QVERIFY(!player.isPositionTimerActive());
        QVERIFY(showsIcon(play, "icon-audio-control-play.png"));

        QTest::mouseClick(play, Qt::LeftButton);
        // Media status also drives the icon: BufferedMedia keeps pause, and EndOfMedia returns to
        // play.
        emit output->mediaStatusChanged(QMediaPlayer::BufferedMedia);
        QVERIFY(showsIcon(play, "icon-audio-control-pause.png"));
        emit output->mediaStatusChanged(QMediaPlayer::EndOfMedia);
        QVERIFY(showsIcon(play, "icon-audio-control-play.png"));
    }

    // Without a sound device the player says so at the first playing, once.
    void playingWithoutSoundDeviceSaysSo_data()
    {
        QTest::addColumn<bool>("device");
        QTest::newRow("no device") << false;
        QTest::newRow("device") << true;
    }

    void playingWithoutSoundDeviceSaysSo()
    {
        QFETCH(bool, device);
        FakeOutputScope fake;
        MessageBoxRecorder boxes;
        DictationDiary diary;
        MXVAudioPlayer player(diary.diary.document());
        QVERIFY(
            player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(), QStringLiteral("T")));
        FakeAudioOutput::last()->device = device;
        auto* play = child<QPushButton>(&player, "pbPlay");
        // Three clicks are play, pause, play; the expected box count is one without a device and
        // zero with one.
        for (int click = 0; click < 3; ++click)
            QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(boxes.count(), device ? 0 : 1);
        if (!device)
            QCOMPARE(boxes.last().text,
                     QStringLiteral("Es wurde kein Audiogerät zur Wiedergabe gefunden. Das "
                                    "Diktat läuft ohne Ton."));
    }

    void jumpsSeekingVolumeAndLabels()
    {
        FakeOutputScope fake;
        DictationDiary diary;
        MXVAudioPlayer player(diary.diary.document());
        QVERIFY(
            player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(), QStringLiteral("T")));
        FakeAudioOutput* output = FakeAudioOutput::last();
        auto* seekBar = child<MXVAudioSlider>(&player, "seekBar");
        // Length 20000 ms; the bar runs 0 to 1000, so its value is pos times 1000 over length.
        output->length = 20000;

        // From 17000, fast forward stops at the length, 20000, with the bar at 1000; from 3000,
        // rewind stops at 0.
        output->pos = 17000;
        QTest::mouseClick(child<QPushButton>(&player, "pbFastForward"), Qt::LeftButton);
        QCOMPARE(output->pos, qint64(20000));
        QCOMPARE(seekBar->value(), 1000);
        output->pos = 3000;
        QTest::mouseClick(child<QPushButton>(&player, "pbRewind"), Qt::LeftButton);
        QCOMPARE(output->pos, qint64(0));
        QCOMPARE(seekBar->value(), 0);

        // Dragging the bar seeks, so does a value set while nothing plays.
        emit seekBar->sliderMoved(500);
        // 500 of 1000 on 20000 ms gives 10000.
        QCOMPARE(output->pos, qint64(10000));
        // 250 of 1000 gives 5000.
        seekBar->setValue(250);
        QCOMPARE(output->pos, qint64(5000));
        // While playing, the timer's own updates of the bar do not seek.
        player.slot_pbPlay_clicked();
        // While playing, slot_updatePosition reads 12000 and sets the bar to 600 while the output
        // keeps 12000.
        output->pos = 12000;
        player.slot_updatePosition();
        QCOMPARE(seekBar->value(), 600);
        QCOMPARE(output->pos, qint64(12000));

        // The volume slider is passed through to the output.
        child<QSlider>(&player, "volumeBar")->setValue(70);
        QCOMPARE(output->vol, 70);

        // 65 minutes 30 seconds shows as "05:30": the label keeps only minutes and seconds.
        emit output->durationChanged((65 * 60 + 30) * 1000);
        QCOMPARE(child<QLabel>(&player, "lblDuration")->text(), QStringLiteral(" /  05:30"));
        // 5 minutes 7 seconds gives "05:07".
        emit output->positionChanged((5 * 60 + 7) * 1000);
        QCOMPARE(child<QLabel>(&player, "lblCurrentTime")->text(), QStringLiteral("05:07"));
    }

    void clickOnTheGrooveSeeks()
    {
        FakeOutputScope fake;
        DictationDiary diary;
        MXVAudioPlayer player(diary.diary.document());
        QVERIFY(
            player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(), QStringLiteral("T")));
        FakeAudioOutput* output = FakeAudioOutput::last();
        // Length 400000 ms, so a quarter of the bar is 100000 ms.
        output->length = 400000;
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        auto* seekBar = child<MXVAudioSlider>(&player, "seekBar");
        // With a width of 400, a click at x = 100 is a quarter along: updatePlayer emits 250 and
        // the output seeks to 100000.
        seekBar->setFixedWidth(400);
        QSignalSpy jumped(seekBar, &MXVAudioSlider::updatePlayer);
        QTest::mouseClick(seekBar, Qt::LeftButton, Qt::NoModifier, QPoint(100, seekBar->height() / 2));
        QCOMPARE(jumped.count(), 1);
        QCOMPARE(jumped.at(0).at(0).toInt(), 250);
        QCOMPARE(output->pos, qint64(100000));
        QCOMPARE(seekBar->value(), 250);

        // A click on the handle itself only grabs it.
        QStyleOptionSlider option;
        // A style option filled as for the live bar at value 250 gives the handle rectangle; a
        // click on its centre must emit no second updatePlayer.
        option.initFrom(seekBar);
        option.minimum = seekBar->minimum();
        option.maximum = seekBar->maximum();
        option.sliderPosition = seekBar->value();
        option.sliderValue = seekBar->value();
        option.orientation = Qt::Horizontal;
        const QRect handle =
            seekBar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, seekBar);
        QTest::mouseClick(seekBar, Qt::LeftButton, Qt::NoModifier, handle.center());
        QCOMPARE(jumped.count(), 1);
    }

    void keysInTheText()
    {
        FakeOutputScope fake;
        DictationDiary diary(7, QByteArray("sound"), QStringLiteral("erste Zeile\nzweite Zeile"));
        MXVAudioPlayer player(diary.diary.document());
        QVERIFY(
            player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(), QStringLiteral("T")));
        FakeAudioOutput* output = FakeAudioOutput::last();
        // 60000 ms long at 20000, so steps of 5000 land on 25000 and 15000.
        output->length = 60000;
        output->pos = 20000;
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        auto* text = child<QTextEdit>(&player, "textEdit");
        text->moveCursor(QTextCursor::Start);

        // A plain Down only moves the cursor onto the second line and does not start playing.
        QTest::keyClick(text, Qt::Key_Down);
        QVERIFY(!output->playing);
        QVERIFY(text->textCursor().position() > 0);

        // Ctrl + Down toggles playing; Ctrl + Right moves 20000 to 25000, and two Ctrl + Left move
        // it back to 15000.
        QTest::keyClick(text, Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(output->playing);
        QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(output->pos, qint64(25000));
        QTest::keyClick(text, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(output->pos, qint64(15000));
        QTest::keyClick(text, Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(!output->playing);
        // None of the Ctrl keys typed anything into the text.
        QCOMPARE(text->toPlainText(), QStringLiteral("erste Zeile\nzweite Zeile"));
    }

    // What OK, delete and cancel do with the text, the dictation and its status.
    void finishing_data()
    {
        // Per row: starting cell, text typed at the end, whether played, button clicked, queued
        // answers, expected box titles, dialog result, whether the cell is rewritten, expected
        // audio reference (0 means removed) and status (-1 means the audio row is gone).
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("play");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("textWritten");
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("status");

        // Only a cell equal to the editor's own HTML of "Beton" counts as unchanged.
        const QString own = editorHtml(QStringLiteral("Beton"));
        const QStringList none;
        const QString deleteQuestion = QStringLiteral("Diktat");
        const QString reallyDelete = QStringLiteral("Diktat löschen");
        QTest::newRow("ok, own html unchanged")
            << own << QString() << true << "pbOk" << none << none << true << false << 7 << 1;
        // Plain "Beton" differs from the editor's HTML, so OK asks about deleting the dictation;
        // No keeps reference 7 and status 1.
        QTest::newRow("ok, plain text counts as changed")
            << QStringLiteral("Beton") << QString() << false << "pbOk" << QStringList{"No"}
            << QStringList{deleteQuestion} << true << true << 7 << 1;
        QTest::newRow("ok, empty text counts as changed")
            << QString() << QString() << false << "pbOk" << QStringList{"No"} << QStringList{deleteQuestion}
            << true << true << 7 << 1;
        QTest::newRow("ok, changed, not played")
            << own << QStringLiteral("X") << false << "pbOk" << QStringList{"No"}
            << QStringList{deleteQuestion} << true << true << 7 << 1;
        // A change after playing gives status 2; the same change without playing keeps status 1.
        QTest::newRow("ok, changed after playing")
            << own << QStringLiteral("X") << true << "pbOk" << QStringList{"No"}
            << QStringList{deleteQuestion} << true << true << 7 << 2;
        // Yes to the OK question clears the reference and removes the audio row.
        QTest::newRow("ok, changed, delete it")
            << own << QStringLiteral("X") << true << "pbOk" << QStringList{"Yes"}
            << QStringList{deleteQuestion} << true << true << 0 << -1;
        // Delete with unchanged text is rejected but still removes the dictation and writes no
        // text.
        QTest::newRow("delete, unchanged text")
            << own << QString() << false << "pbDeleteAudio" << QStringList{"Yes"} << QStringList{reallyDelete}
            << false << false << 0 << -1;
        QTest::newRow("delete, changed text")
            << own << QStringLiteral("X") << true << "pbDeleteAudio" << QStringList{"Yes"}
            << QStringList{reallyDelete} << true << true << 0 << -1;
        QTest::newRow("delete, answered no")
            << own << QString() << false << "pbDeleteAudio" << QStringList{"No"} << QStringList{reallyDelete}
            << false << false << 7 << 1;
        // Cancel with no change asks nothing and writes nothing.
        QTest::newRow("cancel, unchanged")
            << own << QString() << true << "pbCancel" << none << none << false << false << 7 << 1;
        QTest::newRow("cancel, changed, discard")
            << own << QStringLiteral("X") << true << "pbCancel" << QStringList{"Yes"}
            << QStringList{deleteQuestion} << false << false << 7 << 1;
    }
    void finishing()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(bool, play);
        QFETCH(QString, button);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, accepted);
        QFETCH(bool, textWritten);
        QFETCH(int, reference);
        QFETCH(int, status);

        FakeOutputScope fake;
        DictationDiary diary(7, QByteArray("sound"), initial);
        // The cell holds the text as given (opening a diary makes older plain texts HTML).
        QVERIFY(diary.entries()->setData(diary.textIndex(), initial, Qt::EditRole));
        MessageBoxRecorder boxes;
        for (const QString& answer : answers)
            boxes.enqueue(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
        MXVAudioPlayer player(diary.diary.document());
        QVERIFY(player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(),
                                  QStringLiteral("Diktat zum Leistungsstand (Baubericht 012-AB)")));
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        auto* text = child<QTextEdit>(&player, "textEdit");
        // Typed text goes at the end, after the starting text.
        if (!typed.isEmpty()) {
            text->moveCursor(QTextCursor::End);
            QTest::keyClicks(text, typed);
        }
        if (play)
            player.slot_pbPlay_clicked();
        // The HTML taken before the click is what the cell must hold when the text is written.
        const QString html = text->toHtml();
        QTest::mouseClick(child<QPushButton>(&player, button.toLatin1().constData()), Qt::LeftButton);

        QStringList titles;
        for (const MXVMessageBox::Request& request : boxes.requests())
            titles << request.title;
        QCOMPARE(titles, questions);
        if (button == QLatin1String("pbDeleteAudio"))
            QCOMPARE(boxes.requests().first().text,
                     QStringLiteral("Soll das Diktat zum Leistungsstand (Baubericht 012-AB)\naufgenommen am "
                                    "05.03.26 um 14:07 Uhr\ntatsächlich gelöscht werden?"));
        if (button == QLatin1String("pbOk") && !questions.isEmpty())
            QCOMPARE(boxes.requests().first().text,
                     QStringLiteral("Soll das Diktat zum Leistungsstand (Baubericht 012-AB)\naufgenommen am "
                                    "05.03.26 um 14:07 Uhr\ngelöscht werden?"));
        if (button == QLatin1String("pbCancel") && !questions.isEmpty())
            QCOMPARE(boxes.requests().first().text,
                     QStringLiteral("Der Text wurde geändet.\n\nÄnderungen verwerfen?"));

        // For delete and cancel, a first answer of No keeps the dialog open; OK closes it in every
        // row, e.g. "delete, answered no" stays visible and rejected.
        const bool staysOpen = button != QLatin1String("pbOk") && answers.value(0) == QLatin1String("No");
        QCOMPARE(player.isVisible(), staysOpen);
        QCOMPARE(player.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        const QString cell = diary.entries()->data(diary.textIndex(), Qt::EditRole).toString();
        QCOMPARE(cell, textWritten ? html : initial);
        QCOMPARE(diary.entries()->data(diary.audioIndex(), Qt::EditRole).toInt(), reference);
        // Status -1 means no audio row is left; otherwise exactly one, and a positive status is
        // compared.
        QCOMPARE(diary.audioRows(), status < 0 ? 0 : 1);
        if (status > 0)
            QCOMPARE(diary.status(), status);
        // The flag is set when the text is written or the reference is cleared.
        QCOMPARE(g_changedByUser, textWritten || reference == 0);
    }

    void cancelAnsweredNoStaysOpen()
    {
        FakeOutputScope fake;
        DictationDiary diary(7, QByteArray("sound"), QString());
        // An empty string in the cell differs from the editor's HTML, so cancel asks even without
        // an edit.
        QVERIFY(diary.entries()->setData(diary.textIndex(), QString(""), Qt::EditRole));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::No);
        boxes.enqueue(QMessageBox::No);
        MXVAudioPlayer player(diary.diary.document());
        QVERIFY(
            player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(), QStringLiteral("T")));
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        // An empty starting text is never the editor's HTML: the question comes without an edit.
        QTest::mouseClick(child<QPushButton>(&player, "pbCancel"), Qt::LeftButton);
        QVERIFY(player.isVisible());
        // The close button asks the same.
        player.close();
        QVERIFY(player.isVisible());
        // Cancel and close each asked once, both answered No.
        QCOMPARE(boxes.count(), 2);
        // Nothing was written back to the cell.
        QVERIFY(diary.entries()->data(diary.textIndex(), Qt::EditRole).toString().isEmpty());
    }

    // One dictation through the real media player.
    void playsARealRecording()
    {
        QTemporaryDir dir;
        const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
        // A tone of 1.5 seconds, short enough to play to its end inside the timeout.
        QVERIFY(writeToneMp3(mp3, 1.5));
        QFile file(mp3);
        QVERIFY(file.open(QIODevice::ReadOnly));
        DictationDiary diary(7, file.readAll());
        MessageBoxRecorder boxes;
        QString tempFile;
        {
            MXVAudioPlayer player(diary.diary.document());
            QVERIFY(player.initPlayer(diary.entries(), diary.audioIndex(), diary.textIndex(),
                                      QStringLiteral("T")));
            tempFile = player.temporaryFile();
            // Records every status change of the real output, so the end can be found after the
            // fact.
            QSignalSpy status(player.output(), &MXVAudioOutput::mediaStatusChanged);
            auto* play = child<QPushButton>(&player, "pbPlay");
            QTest::mouseClick(play, Qt::LeftButton);
            QVERIFY(showsIcon(play, "icon-audio-control-pause.png"));
            // Scans all recorded status signals for EndOfMedia.
            const auto ended = [&status] {
                for (const QList<QVariant>& args : status) {
                    if (args.at(0).value<QMediaPlayer::MediaStatus>() == QMediaPlayer::EndOfMedia)
                        return true;
                }
                return false;
            };
            // The real output tells a machine without a sound device.
            QCOMPARE(boxes.count(), QAudioDeviceInfo::defaultOutputDevice().isNull() ? 1 : 0);
            // Waits up to 30 seconds for the end.
            QTRY_VERIFY_WITH_TIMEOUT(ended(), 30000);
            QVERIFY(showsIcon(play, "icon-audio-control-play.png"));
            // 1.5 seconds shows as "00:01".
            QCOMPARE(child<QLabel>(&player, "lblDuration")->text(), QStringLiteral(" /  00:01"));
        }
        // The player was destroyed at the block's end and removed its temporary file.
        QVERIFY(!QFile::exists(tempFile));
    }
};

RVZ_TEST_MAIN(TestAudioPlayer)
#include "tst_audioplayer.moc"

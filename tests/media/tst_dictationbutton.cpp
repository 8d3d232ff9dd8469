/*
 * Drives the report editor's dictation button against a test diary with one report, and checks the
 * player title, the button's enabled state and the record-then-play flow. Each test builds an
 * Editor, which writes the requested columns into the diary, installs the record and player
 * dialogs as the dictation dialogs and opens the report in a new entry widget. Modal dialogs are
 * answered by ModalDriver handlers registered before the click, and file dialogs and message boxes
 * by recorders queued in advance, so the click returns only after the scripted dialogs have
 * closed.
 */
#include "AudioFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "media/MXVAudioRecordDialog.h"
#include "resources/RvzResources.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

namespace {

// The report editor on a diary of one report, with the dialogs the program
// installs behind the dictation button.
struct Editor
{
    DictationDiary diary;
    std::unique_ptr<MXVEntryWidget> editor;

    // The UPDATE has no WHERE clause, so each map entry sets that column on every entry row, which
    // here is the one report; keys go into the SQL text, so they must be column names.
    explicit Editor(int audioId, const QVariantMap& report = {}) : diary(audioId)
    {
        for (auto it = report.cbegin(); it != report.cend(); ++it) {
            QSqlQuery query(diary.diary.db());
            query.prepare(QStringLiteral("UPDATE entry SET %1 = :value").arg(it.key()));
            query.bindValue(QStringLiteral(":value"), it.value());
            query.exec();
        }
        // Reselects the model so the widget reads the columns just written.
        diary.entries()->select();
        // The hooks are installed before the widget is built and the document opened, so the
        // button uses them from the start.
        MXVEntryWidget::setDictationDialogs({&MXVAudioRecordDialog::run, &MXVAudioPlayer::run});
        editor = std::make_unique<MXVEntryWidget>();
        editor->resize(1100, 600);
        editor->slotDocumentOpened(diary.diary.document());
        editor->actionGoto(0);
    }
    // The widget is destroyed before the hooks are cleared, so it never outlives them, and
    // clearing keeps one test's dialogs out of the next.
    ~Editor()
    {
        editor.reset();
        MXVEntryWidget::setDictationDialogs({});
    }
    QPushButton* button() const { return editor->findChild<QPushButton*>(QStringLiteral("pbAudio")); }
};

} // namespace

class TestDictationButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RvzResources::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // The rows show the title rule: a trailing " (Entwurf)" is dropped, the trimmed user id is
    // joined with a dash, and an empty id adds no dash; "007 (Entwurf)" with " X " gives "007-X".
    void titleOfThePlayer_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("title");
        QTest::newRow("draft with author") << "012 (Entwurf)"
                                           << "AB"
                                           << "Diktat zum Leistungsstand (Baubericht 012-AB)";
        QTest::newRow("locked, no author") << "012a"
                                           << ""
                                           << "Diktat zum Leistungsstand (Baubericht 012a)";
        QTest::newRow("author with blanks") << "007 (Entwurf)"
                                            << " X "
                                            << "Diktat zum Leistungsstand (Baubericht 007-X)";
    }
    void titleOfThePlayer()
    {
        QFETCH(QString, number);
        QFETCH(QString, userId);
        QFETCH(QString, title);
        Editor editor(7, {{"number", number}, {"user_id", userId}});
        QCOMPARE(editor.editor->dictationTitle(), title);
    }

    // Setting locked to 1 disables the button, while the fixture's own locked value leaves it
    // enabled.
    void followsTheEditableState()
    {
        Editor open(0);
        QVERIFY(open.button()->isEnabled());
        Editor locked(0, {{"locked", 1}});
        QVERIFY(!locked.button()->isEnabled());
    }

    // No dictation yet: the record dialog adds one, then the player plays it.
    void recordsThenPlays()
    {
        FakeOutputScope fake;
        Editor editor(0);
        QTemporaryDir dir;
        const QString mp3 = dir.filePath(QStringLiteral("d.mp3"));
        QFile file(mp3);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ID3 dictation");
        file.close();
        FileDialogRecorder files;
        files.enqueue(mp3);
        MessageBoxRecorder boxes;

        QString playerTitle;
        QString playerWindow;
        // The player handler is registered inside the record dialog's handler, so it is armed only
        // once that dialog is up, and it catches the player reached through the add button. The No
        // answer is queued before OK so that the message box the test expects after OK is
        // answered.
        ModalDriver::whenModal<MXVAudioRecordDialog>([&](MXVAudioRecordDialog* dialog) {
            ModalDriver::whenModal<MXVAudioPlayer>([&](MXVAudioPlayer* player) {
                playerWindow = player->windowTitle();
                playerTitle = player->findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
                player->findChild<QTextEdit*>(QStringLiteral("textEdit"))
                    ->setPlainText(QStringLiteral("Mauern"));
                boxes.enqueue(QMessageBox::No);
                ModalDriver::click(*player, "pbOk");
            });
            ModalDriver::click(*dialog, "addRecordingButton");
        });
        QTest::mouseClick(editor.button(), Qt::LeftButton);

        QCOMPARE(playerWindow, QStringLiteral("Sprachaufnahme abspielen"));
        // The "012-AB" title comes from the fixture's default report, because this test writes no
        // columns.
        QCOMPARE(playerTitle, QStringLiteral("Diktat zum Leistungsstand (Baubericht 012-AB)"));
        QVERIFY(boxes.hasTitle(QStringLiteral("Diktat hinzufügen")));
        const int audioId =
            editor.diary.entries()->dataByRow(0, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt();
        QVERIFY(audioId > 0);
        QVERIFY(editor.diary.entries()
                    ->dataByRow(0, QStringLiteral("progress"), Qt::EditRole)
                    .toString()
                    .contains(QStringLiteral("Mauern")));
        QVERIFY(editor.editor->pendingChanges());
    }

    // Leaving the record dialog by OK without adding anything must create no audio output and keep
    // the dictation id at 0.
    void recordDialogClosedWithoutAdding()
    {
        FakeOutputScope fake;
        Editor editor(0);
        ModalDriver::whenModal<MXVAudioRecordDialog>(
            [](MXVAudioRecordDialog* dialog) { ModalDriver::click(*dialog, "okButton"); });
        QTest::mouseClick(editor.button(), Qt::LeftButton);
        QVERIFY(!FakeAudioOutput::last());
        QCOMPARE(
            editor.diary.entries()->dataByRow(0, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt(),
            0);
    }

    // Audio id 9 makes the click raise exactly one message box, the player's initialisation error.
    void missingDictationRow()
    {
        FakeOutputScope fake;
        Editor editor(9);
        MessageBoxRecorder boxes;
        QTest::mouseClick(editor.button(), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Audioplayer"));
        QCOMPARE(boxes.last().text, QStringLiteral("Initialisierung des Audioplayers fehlgeschlagen."));
    }
};

RVZ_TEST_MAIN(TestDictationButton)
#include "tst_dictationbutton.moc"

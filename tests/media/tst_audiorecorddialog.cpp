/*
 * Checks MXVAudioRecordDialog, the dialog for creating a dictation for a report row: its texts and
 * its fit on a small screen, starting an external recording program chosen once and stored in
 * settings, and adding an existing .mp3 file as a dictation. Message boxes, file dialogs and
 * desktop URLs are recorded by recorder objects, with answers queued ahead. Results are checked in
 * the dialog, in CBtSettings, in the entries model and in the diary's database. init clears the
 * stored program and folder before each case, so no earlier choice carries over.
 */
#include "AudioFixture.h"
#include "DesktopRecorder.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"
#include "WindowFit.h"

#include "common/CBtSettings.h"
#include "media/MXVAudioRecordDialog.h"
#include "resources/RvzResources.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

template <typename T> T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning() << "no widget" << name;
    return widget;
}

// Reads one setting into a QVariant for comparison.
QVariant setting(const QString& key)
{
    QVariant value;
    CBtSettings::readValue(key, value);
    return value;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written; an empty array writes 0 bytes and
    // still succeeds, which the "empty file" row needs.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestAudioRecordDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RvzResources::init(); }
    void init()
    {
        // Empty program and folder, so each case starts as if nothing had been chosen yet.
        CBtSettings::writeValue(QStringLiteral("Audio/audioRecordApp"), QString());
        CBtSettings::writeValue(QStringLiteral("Audio/audioRecordPath"), QString());
    }

    void texts()
    {
        // Audio id 0: the report has no dictation yet, which the info label states.
        DictationDiary diary(0);
        // The second argument is the report row; -1 is used later for no report row.
        MXVAudioRecordDialog dialog(diary.diary.document(), 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Diktat erstellen"));
        QVERIFY(child<QLabel>(&dialog, "infoLabel")
                    ->text()
                    .endsWith(QStringLiteral("Zu diesem Feld ist noch kein Audio-Diktat vorhanden.")));
        QCOMPARE(child<QLabel>(&dialog, "appLabel")->styleSheet(), QStringLiteral("font-weight: bold"));
        QCOMPARE(child<QPushButton>(&dialog, "startProgramButton")->text(),
                 QStringLiteral("Programm starten"));
        QCOMPARE(child<QPushButton>(&dialog, "addRecordingButton")->text(),
                 QStringLiteral("Aufnahme hinzufügen"));
        QVERIFY(child<QPushButton>(&dialog, "okButton")->isDefault());
        QVERIFY(!dialog.audioAdded);

        // The stored program shows with the system's separators.
        CBtSettings::writeValue(QStringLiteral("Audio/audioRecordApp"), QStringLiteral("/opt/rec/rec"));
        MXVAudioRecordDialog again(diary.diary.document(), 0);
        // A stored path shows with the platform's separators.
        QCOMPARE(child<QLabel>(&again, "programPathLabel")->text(), QDir::toNativeSeparators("/opt/rec/rec"));

        // The desktop recorder collects the URLs the dialog opens; the app button must open
        // exactly AppPage.
        DesktopRecorder desktop;
        QTest::mouseClick(child<QPushButton>(&again, "appButton"), Qt::LeftButton);
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(MXVAudioRecordDialog::AppPage)});
    }

    // At its first size the dialog shows all its instructions and buttons,
    // on a small screen too.
    void showsAllItsText()
    {
        DictationDiary diary(0);
        MXVAudioRecordDialog dialog(diary.diary.document(), 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // On failure the message lists the cut texts and buttons.
        QVERIFY2(cutTextsAndButtons(&dialog).isEmpty(), qPrintable(cutTextsAndButtons(&dialog).join(", ")));
        QVERIFY2(fitsSmallScreen(&dialog),
                 qPrintable(QStringLiteral("%1 x %2").arg(dialog.width()).arg(dialog.height())));
    }

    // "Programm starten" without a stored program: the offer to choose one,
    // then the chosen program runs, without a shell in between.
    void startsTheRecordingProgram_data()
    {
        // Whether the offer box is answered Ok, whether the file dialog returns the program, and
        // whether the program then runs.
        QTest::addColumn<bool>("chooseInBox");
        QTest::addColumn<bool>("chooseInDialog");
        QTest::addColumn<bool>("started");
        QTest::newRow("chosen and started") << true << true << true;
        // Cancelling the box means no file dialog is shown at all.
        QTest::newRow("box cancelled") << false << true << false;
        QTest::newRow("file dialog cancelled") << true << false << false;
    }
    void startsTheRecordingProgram()
    {
        QFETCH(bool, chooseInBox);
        QFETCH(bool, chooseInDialog);
        QFETCH(bool, started);

        QTemporaryDir dir;
        // Quotes, an apostrophe and spaces in the folder name would break any quoting through a
        // shell.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Mein \"Recorder's\" Ordner")));
        const QString program = dir.filePath(QStringLiteral("Mein \"Recorder's\" Ordner/rec prog"));
        const QString marker = dir.filePath(QStringLiteral("marker"));
        // The script writes the marker file, so a run shows as that file appearing.
        QVERIFY(writeFile(program, QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8()));
        // Owner may read, write and execute, so the script can be started directly.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        DictationDiary diary(0);
        MXVAudioRecordDialog dialog(diary.diary.document(), 0);
        MessageBoxRecorder boxes;
        boxes.enqueue(chooseInBox ? QMessageBox::Ok : QMessageBox::Cancel);
        FileDialogRecorder files;
        if (chooseInDialog)
            files.enqueue(program);
        else
            files.enqueueCancel();
        QTest::mouseClick(child<QPushButton>(&dialog, "startProgramButton"), Qt::LeftButton);

        // Exactly one box in each row.
        QCOMPARE(boxes.count(), 1);
        const MXVMessageBox::Request box = boxes.last();
        QCOMPARE(box.title, QStringLiteral("Aufnahmeprogramm starten"));
        QCOMPARE(box.text,
                 QStringLiteral("Es ist kein Aufnahmeprogramm hinterlegt.\nUm Ihr bevorzugtes "
                                "Aufnahmeprogramm zu hinterlegen, klicken Sie auf 'Programm wählen'."));
        QCOMPARE(box.buttonTexts.value(QMessageBox::Ok), QStringLiteral("Programm wählen"));
        QCOMPARE(box.buttonTexts.value(QMessageBox::Cancel), QStringLiteral("Abbrechen"));
        QCOMPARE(box.windowIcon, QStringLiteral(":/MXVMainWindow/Resources/icon-dictation-none.png"));
        QCOMPARE(files.count(), chooseInBox ? 1 : 0);
        if (chooseInBox) {
            QCOMPARE(files.last().caption, QStringLiteral("Aufnahmeprogramm auswählen"));
            QCOMPARE(files.last().directory, QDir::toNativeSeparators(QDir::homePath()));
        }
        // The program is stored only in the row where it was started.
        QCOMPARE(setting(QStringLiteral("Audio/audioRecordApp")).toString(), started ? program : QString());
        if (started) {
            QCOMPARE(child<QLabel>(&dialog, "programPathLabel")->text(), QDir::toNativeSeparators(program));
            // The program runs on its own, so the marker is awaited for up to 20 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
            // A stored program starts without asking.
            QVERIFY(QFile::remove(marker));
            // With the program stored, the second click starts it without a new box: the count
            // stays 1.
            QTest::mouseClick(child<QPushButton>(&dialog, "startProgramButton"), Qt::LeftButton);
            QCOMPARE(boxes.count(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        } else {
            QVERIFY(!QFile::exists(marker));
        }
    }

    void addsAnMp3File()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Diktate")));
        const QString mp3 = dir.filePath(QStringLiteral("Diktate/heute.mp3"));
        QVERIFY(writeFile(mp3, QByteArray("ID3 dictation bytes")));
        DictationDiary diary(0);
        MXVDocument* document = diary.diary.document();
        // Two deletions counted; an add takes one back.
        document->deleteAudio(100);
        document->deleteAudio(101);
        // Two counted deletions; the add below brings this to 1.
        QCOMPARE(document->deletedDictationCount(), 2);

        MXVAudioRecordDialog dialog(document, 0);
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        files.enqueue(mp3);
        // Bounds for the stored recording time.
        const QDateTime before = QDateTime::currentDateTime();
        QTest::mouseClick(child<QPushButton>(&dialog, "addRecordingButton"), Qt::LeftButton);
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(files.last().caption, QStringLiteral("Diktat auswählen"));
        QCOMPARE(files.last().filter, QStringLiteral("Diktate (*.mp3)"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Diktat hinzufügen"));
        QCOMPARE(boxes.last().text, QStringLiteral("Das Dikat wurde dem Rivuvoroziz hinzugefügt."));
        QVERIFY(dialog.audioAdded);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(document->deletedDictationCount(), 1);

        QSqlQuery query(diary.diary.db());
        QVERIFY(query.exec(QStringLiteral(
            "SELECT id, recording, recording_date, recording_time, recording_status FROM audio")));
        QVERIFY(query.next());
        const int id = query.value(0).toInt();
        QCOMPARE(query.value(1).toByteArray(), QByteArray("ID3 dictation bytes"));
        // The time is cut to its first 8 characters, hh:mm:ss, before parsing; one second of slack
        // each side covers whole-second storage.
        const QDateTime stored(QDate::fromString(query.value(2).toString(), Qt::ISODate),
                               QTime::fromString(query.value(3).toString().left(8), Qt::ISODate));
        QVERIFY2(stored >= before.addSecs(-1) && stored <= after.addSecs(1), qPrintable(stored.toString()));
        // A new recording has status 1.
        QCOMPARE(query.value(4).toInt(), 1);
        // Exactly one audio row.
        QVERIFY(!query.next());
        // The report refers to it in the model; the store comes with the report.
        QCOMPARE(diary.entries()->dataByRow(0, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt(),
                 id);
        // The entry row in the database still holds 0 until the report is stored.
        QCOMPARE(
            diary.diary.value(QStringLiteral("SELECT progress_audio_id FROM entry WHERE id = 1")).toInt(), 0);

        // The next add starts in the folder of this one; the count stays at 0 or above.
        MXVAudioRecordDialog next(document, 0);
        files.enqueue(mp3);
        // The count goes from 1 to 0 here, and the add then leaves it at 0, not -1.
        document->decrementDeletedDictationCount();
        QTest::mouseClick(child<QPushButton>(&next, "addRecordingButton"), Qt::LeftButton);
        // The file dialog opens in the folder of the last added file.
        QCOMPARE(files.last().directory, QDir::toNativeSeparators(dir.filePath(QStringLiteral("Diktate"))));
        QCOMPARE(document->deletedDictationCount(), 0);
        // Each add makes its own audio row.
        QCOMPARE(diary.audioRows(), 2);
    }

    void nothingChosenOrUnreadable()
    {
        DictationDiary diary(0);
        MXVAudioRecordDialog dialog(diary.diary.document(), 0);
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        // A cancelled dialog, then a path that cannot be read: neither shows a box or adds a row.
        files.enqueueCancel();
        QTest::mouseClick(child<QPushButton>(&dialog, "addRecordingButton"), Qt::LeftButton);
        files.enqueue(QStringLiteral("/nonexistent/folder/x.mp3"));
        QTest::mouseClick(child<QPushButton>(&dialog, "addRecordingButton"), Qt::LeftButton);
        QVERIFY(boxes.isEmpty());
        QVERIFY(!dialog.audioAdded);
        QCOMPARE(diary.audioRows(), 0);
        // The first add of all starts in the music folder, or the home folder.
        QVERIFY(!files.requests().first().directory.isEmpty());

        // Without a report row nothing is asked.
        MXVAudioRecordDialog noReport(diary.diary.document(), -1);
        // With row -1 no file dialog opens, so the count stays at the 2 from before.
        QTest::mouseClick(child<QPushButton>(&noReport, "addRecordingButton"), Qt::LeftButton);
        QCOMPARE(files.count(), 2);
    }

    void refusedFileIsNotAdded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("insertRefused");
        // The expected message box icon, as an int for comparison.
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("reason"); // %1: the file
        // An empty file holds no dictation: refused in plain words before anything is stored.
        QTest::newRow("empty file") << QByteArray() << false << int(MXVMessageBox::Warning)
                                    << QStringLiteral(
                                           "Die Datei %1 ist leer und enthält kein Diktat. Sie wurde "
                                           "nicht hinzugefügt.");
        // A dictation that could not be stored is not reported as added.
        QTest::newRow("insert refused") << QByteArray("ID3 bytes") << true << int(MXVMessageBox::Critical)
                                        << QStringLiteral("kein Platz");
    }

    // The dialog stays open for another file, and the report keeps no dictation.
    void refusedFileIsNotAdded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, insertRefused);
        QFETCH(int, icon);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
        QVERIFY(writeFile(mp3, bytes));
        DictationDiary diary(0);
        // The trigger aborts every insert into audio with "kein Platz", which the critical box
        // must show.
        QSqlQuery trigger(diary.diary.db());
        if (insertRefused)
            QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON audio "
                                                "BEGIN SELECT RAISE(ABORT, 'kein Platz'); END")));
        MXVAudioRecordDialog dialog(diary.diary.document(), 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        files.enqueue(mp3);
        QTest::mouseClick(child<QPushButton>(&dialog, "addRecordingButton"), Qt::LeftButton);

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(int(boxes.last().icon), icon);
        // Rows with a %1 get the native path of the file filled in.
        const QString expected =
            reason.contains(QStringLiteral("%1")) ? reason.arg(QDir::toNativeSeparators(mp3)) : reason;
        QVERIFY2(boxes.last().text.contains(expected), qPrintable(boxes.last().text));
        QVERIFY(!dialog.audioAdded);
        QVERIFY(dialog.isVisible());
        QCOMPARE(diary.audioRows(), 0);
        QCOMPARE(diary.entries()->dataByRow(0, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt(), 0);
        // The model holds no pending change after the refusal.
        QVERIFY(!diary.entries()->isDirty());
    }
};

RVZ_TEST_MAIN(TestAudioRecordDialog)
#include "tst_audiorecorddialog.moc"

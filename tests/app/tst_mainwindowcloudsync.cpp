/*
 * Tests the main window's automatic cloud synchronisation end to end: switching it on and off,
 * start-up, opening, saving, closing and the editor's button, each against real files. Every test
 * gets a fresh temporary directory that init also makes HOME, with the settings cleared; cleanup
 * closes the window, restores HOME and deletes the directory. A "drive" folder inside it serves as
 * the Google Drive folder, local diaries lie under "p", and the app's exchange files are numbered
 * .bed files of one report each. Boxes and file dialogs are answered from queues filled before the
 * call that raises them, and results are read back from the files themselves.
 */
#include "AppTestWindow.h"
#include "CloudTestFiles.h"
#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "entry/MXVEntryWidget.h"
#include "platform/PlainFiles.h"
#include "resources/RvzResources.h"
#include "sync/CloudCopy.h"
#include "sync/SyncLists.h"

#include "ExchangeFileWriter.h"
#include "FileDialogRecorder.h"
#include "LimitedFileSystem.h"
#include "MasterDataFileReader.h"
#include "MessageBoxRecorder.h"
#include "PermissionsEnforced.h"
#include "RollbackJournal.h"
#include "TestMain.h"
#include "WhenBytesAreChecked.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace CloudTestFiles;

// The reference time for the data rows: file times and last-sync dates are given in seconds after
// it, so 300 means 10:05:00 and 420 means 10:07:00 on the same day.
const QDateTime Ten(QDate(2025, 5, 6), QTime(10, 0));

// The name the app gives its n-th exchange file for Bau.bb2.
QString exchangeName(int n)
{
    // The number is zero-padded to 19 decimal digits: n = 1 gives "Bau." followed by eighteen
    // zeros, then "1.bed", and n = 2 ends in "2.bed", so the names sort in number order.
    return QStringLiteral("Bau.%1.bed").arg(n, 19, 10, QLatin1Char('0'));
}

} // namespace

// Every slot runs between init and cleanup, so no test sees another test's files, settings, HOME
// or window.
class TestMainWindowCloudSync : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init can make a new directory for each test and cleanup can delete it
    // with reset after the window that wrote into it is closed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // HOME as found when the test case starts; init overwrites the variable for every test, so
    // only this copy can put it back.
    QByteArray m_realHome;
    // Made on first use by window(); closed by cleanup, or in the middle of a test so that a fresh
    // window reads the stored list again at its start-up.
    std::unique_ptr<Window> m_window;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // The application folder inside the folder useGoogleDrive registers; cloud copies, the master
    // data file and the exchange files all lie here.
    QString cloud() const { return path(QStringLiteral("drive/Apps/Harventis")); }
    // Local diaries live under "p", while foreign diaries are made under "other", so a same-named
    // diary never collides with the local one.
    QString local(const QString& name = QStringLiteral("Bau.bb2")) const { return path("p/" + name); }
    QString cloudCopy(const QString& name = QStringLiteral("Bau.bb2")) const { return cloud() + "/" + name; }

    // Cloud number 2 is the one the start-up box names Google Drive; its folder is set to "drive"
    // and the application folder is made, because switching on needs it to exist.
    void useGoogleDrive()
    {
        CBtSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), path(QStringLiteral("drive")));
        QDir().mkpath(cloud());
    }
    // Stores the entries as the synchronisation list, as if those diaries had been switched on
    // before; only a window opened afterwards reads it at start-up.
    void list(const QList<SyncFileEntry>& entries)
    {
        CBtSettings settings;
        SyncLists::saveAuto(settings, entries);
    }
    // Any helper that touches doc() or editor() opens the window here, and the first call runs the
    // window's start-up against whatever files and settings the test has laid out before it.
    Window* window()
    {
        if (!m_window)
            m_window = AppTestWindow::open<Window>();
        return m_window.get();
    }
    MXVDocument* doc() { return window()->document(); }
    MXVEntryWidget* editor() { return window()->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry")); }

    // A saved diary with two reports at file, open in the window.
    bool savedDiary(const QString& file)
    {
        // Boxes raised while the diary is built go to this recorder for the length of the set-up,
        // not to the test's own recorder made later.
        MessageBoxRecorder boxes;
        // An open diary is closed first so that the new document replaces it instead of asking
        // about it.
        if (doc()->isValid())
            doc()->close();
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!doc()->newDocument(false))
            return false;
        // A new diary may start with one report; adding a second gives the tests a current report
        // and another one.
        if (doc()->modelEntryAll()->rowCount() < 2)
            editor()->actionNew();
        if (doc()->save(file) != MXVDocument::SaveDone)
            return false;
        // The save leaves nothing unsaved, and clearing the flag keeps a later close, switch or
        // synchronisation from asking to save.
        g_changedByUser = false;
        return true;
    }
    // The cloud's version of Bau.bb2: another diary with a report "aus der Cloud".
    bool sameNamedDiaryInTheCloud()
    {
        // saveDocument returns 0 when the save went through, as the other tests compare; any other
        // value ends the set-up with false.
        if (!savedDiary(path("other/Bau.bb2")) || !editWeather("aus der Cloud") ||
            window()->saveDocument(false, true) != 0)
            return false;
        // The window is left with no diary open, and the cloud receives the file exactly as it was
        // saved.
        doc()->close();
        return QFile::copy(path("other/Bau.bb2"), cloudCopy());
    }
    // Two exchange files of the app, one new report each, numbered above
    // the diary's own and carrying the weather "App 1" and "App 2".
    bool twoExchangeFiles()
    {
        for (int n = 1; n <= 2; ++n) {
            ExchangeFileWriter file(cloud() + "/" + exchangeName(n), "Bau.bb2");
            if (!file.isValid() || file.addReport(appReport(n)) <= 0)
                return false;
        }
        return true;
    }
    // The report of the app's n-th exchange file.
    static QVariantMap appReport(int n)
    {
        // For n = 1 this gives id 501, number "701", user "App" and weather "App 1"; number and
        // user together make the report's name "701-App" that the import result quotes.
        return {{"id", 500 + n},
                {"number", QString::number(700 + n)},
                {"inspection_date", QDate(2030, 1, n).toString(Qt::ISODate)},
                {"user_id", "App"},
                {"env_weather1", QStringLiteral("App %1").arg(n)},
                {"creation_date", QDateTime(QDate(2030, 1, n), QTime(8, 0)).toString(Qt::ISODate)}};
    }
    // The app's first exchange file as it lies in the cloud folder: "with
    // its log" (written in write-ahead mode, its report in the log, which
    // the client delivers with the log's index), "with a hot journal" (the
    // app crashed in a commit into it), "with a journal left aside" (one
    // whose first byte is zero, which SQLite does not read); else as written.
    bool firstLying(const QString& how)
    {
        // Every case works on file 1; file 2 always stays as twoExchangeFiles wrote it.
        const QString first = cloud() + "/" + exchangeName(1);
        if (how == "with its log") {
            // The plain file is replaced by one written in write-ahead mode in a separate "app"
            // folder, so its report is in the log; copyWithLog brings file and log over, and the
            // shared-memory index is copied beside it by hand.
            if (!QFile::remove(first) || !QDir().mkpath(path("app")))
                return false;
            ExchangeFileWriter file(path("app/" + exchangeName(1)), "Bau.bb2");
            return file.isValid() && file.useWriteAheadLog() && file.addReport(appReport(1)) > 0 &&
                   file.copyWithLog(first) && QFile::copy(file.path() + "-shm", first + "-shm");
        }
        // Both journal cases start from the written file moved aside, then build at the first
        // file's name a database caught in the given update with its journal beside it, and
        // reshape gives that journal the form the case names.
        if (how == "with a hot journal" || how == "with a journal left aside") {
            const QString written = path("app.bed");
            return QFile::rename(first, written) &&
                   RollbackJournal::interruptedTransaction(written,
                                                           {"UPDATE entry SET env_weather1 = 'Regen'"}, first,
                                                           first + "-journal", m_dir->path()) &&
                   RollbackJournal::reshape(first + "-journal",
                                            how == "with a hot journal" ? "hot" : "first byte zero");
        }
        // Any other how, as in the rows that name none or "newer while asked", leaves the file as
        // written.
        return true;
    }
    // A newer version of the exchange file at from, one report more
    // ("App 3"), written to to.
    static bool newerVersion(const QString& from, const QString& to)
    {
        if (!QFile::copy(from, to))
            return false;
        // The copy is reopened as an exchange file so that the added report 503 ("App 3") lands in
        // the same database the first file's reports are in.
        std::unique_ptr<ExchangeFileWriter> newer = ExchangeFileWriter::reopen(to);
        return newer && newer->addReport({{"id", 503},
                                          {"number", "703"},
                                          {"inspection_date", "2030-01-03"},
                                          {"user_id", "App"},
                                          {"env_weather1", "App 3"},
                                          {"creation_date", "2030-01-03T08:00:00"}}) > 0;
    }
    // The folders in folder where a removal left an exchange file aside.
    static QStringList setAsideIn(const QString& folder)
    {
        // The pattern starts with a dot, so Hidden is needed to list these entries; one entry
        // means one removal stopped after setting its file aside.
        return QDir(folder).entryList({".*.rvz-aside-*"},
                                      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Not the negation of exchangeFilesGone: with only one of the two files present both helpers
    // return false.
    bool exchangeFilesExist()
    {
        return QFileInfo::exists(cloud() + "/" + exchangeName(1)) &&
               QFileInfo::exists(cloud() + "/" + exchangeName(2));
    }
    bool exchangeFilesGone()
    {
        return !QFileInfo::exists(cloud() + "/" + exchangeName(1)) &&
               !QFileInfo::exists(cloud() + "/" + exchangeName(2));
    }
    // The weather texts of the reports in the diary file as saved.
    QStringList savedWeather(const QString& file)
    {
        QStringList texts;
        {
            // A connection of its own name, opened read-only, leaves the document's connection and
            // the file's contents alone.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("savedWeather"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery query(db);
                // Ordered by id, so the list follows the reports in the order they were stored;
                // tests that mix imported reports sort it before comparing.
                query.exec(QStringLiteral("SELECT env_weather1 FROM entry ORDER BY id"));
                while (query.next())
                    texts << query.value(0).toString();
            }
        }
        // Called outside the inner scope because the database and query handles must be gone
        // before Qt removes the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("savedWeather"));
        return texts;
    }
    QString weather()
    {
        // Reads the current report's value from the open document's model, not from the file, so
        // it also sees what is not saved yet.
        return doc()->modelEntryAll()->dataByRow(editor()->currentRow(), "env_weather1").toString();
    }
    bool editWeather(const QString& text)
    {
        // The flag is set as typing would set it, so closing, switching or synchronising treat the
        // edit as unsaved; the value itself goes only into the model.
        g_changedByUser = true;
        return doc()->modelEntryAll()->setDataByRow(editor()->currentRow(), "env_weather1", text);
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Saved once for all tests, because each init replaces HOME.
        m_realHome = qgetenv("HOME");
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The Dropbox cases rely on this: their application folder is made under the test
        // directory and never set in the settings, so the program finds it from HOME.
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        // Each test starts with no active cloud, no synchronisation list and the default number of
        // backups.
        QSettings().clear();
        g_changedByUser = false;
    }
    void cleanup()
    {
        // The window closes while HOME still points into the test directory, so anything it writes
        // on closing lands there and goes with the directory.
        AppTestWindow::close(m_window);
        QSettings().clear();
        qputenv("HOME", m_realHome);
        // Deleting the directory removes every diary, cloud folder and exchange file the test
        // left.
        m_dir.reset();
    }

    // --- one diary against its cloud copy ------------------------------------------------
    // Times in seconds after 10:00; -1: no file or no last time.
    void syncWithCloud_data()
    {
        QTest::addColumn<int>("lastSync");
        QTest::addColumn<int>("localTime");
        QTest::addColumn<int>("cloudTime");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("localAfter");
        QTest::addColumn<QByteArray>("cloudAfter");
        QTest::addColumn<QString>("boxText");
        // "local newer": diary at 10:05, copy and last sync at 10:00, so the diary goes up and
        // both hold "L".
        QTest::newRow("equal") << 0 << 0 << 0 << 0 << QByteArray("L") << QByteArray("C") << QString();
        QTest::newRow("local newer") << 0 << 300 << 0 << 1 << QByteArray("L") << QByteArray("L") << QString();
        QTest::newRow("cloud newer") << 0 << 0 << 420 << 2 << QByteArray("C") << QByteArray("C") << QString();
        // Both changed since 10:00 (diary at 10:05, copy at 10:07): the diary still wins, with a
        // box about the conflict.
        QTest::newRow("both newer") << 0 << 300 << 420 << 1 << QByteArray("L") << QByteArray("L")
                                    << "wurden seit der letzten Synchronisation geändert.";
        QTest::newRow("local older than the last sync")
            << 300 << 0 << 300 << 1 << QByteArray("L") << QByteArray("L") << "(Mögliche Ursache:";
        QTest::newRow("cloud older than the last sync")
            << 300 << 300 << 0 << 1 << QByteArray("L") << QByteArray("L")
            << "(Es wurde eine alte Dateiversion";
        // No stored date: nothing is copied and result -6 comes with a box, although the diary is
        // the newer file.
        QTest::newRow("no last time") << -1 << 300 << 0 << -6 << QByteArray("L") << QByteArray("C")
                                      << "kein Datum der letzten Synchronisation";
        QTest::newRow("cloud copy missing")
            << 0 << 0 << -1 << -2 << QByteArray("L") << QByteArray() << "Da die Cloud-Datei nicht existiert";
        QTest::newRow("local missing") << 0 << -1 << 0 << -3 << QByteArray() << QByteArray("C")
                                       << "Soll die zugehörige Cloud-Datei gelöscht werden?";
        QTest::newRow("both missing")
            << 0 << -1 << -1 << -4 << QByteArray() << QByteArray() << "Da die Datei nicht existiert";
        // The diary is 500 ms later than the copy within the same second; the result 0 shows that
        // times are compared in whole seconds.
        QTest::newRow("milliseconds") << 0 << 0 << 0 << 0 << QByteArray("L") << QByteArray("C") << QString();
    }
    void syncWithCloud()
    {
        QFETCH(int, lastSync);
        QFETCH(int, localTime);
        QFETCH(int, cloudTime);
        QFETCH(int, result);
        QFETCH(QByteArray, localAfter);
        QFETCH(QByteArray, cloudAfter);
        QFETCH(QString, boxText);
        useGoogleDrive();
        window();
        // The data tag picks the one row whose files get milliseconds, so the row table needs no
        // extra column.
        const bool millis = QByteArray(QTest::currentDataTag()) == "milliseconds";
        if (localTime >= 0)
            QVERIFY(write(local(), "L", Ten.addSecs(localTime).addMSecs(millis ? 700 : 0)));
        if (cloudTime >= 0)
            QVERIFY(write(cloudCopy(), "C", Ten.addSecs(cloudTime).addMSecs(millis ? 200 : 0)));
        MessageBoxRecorder boxes;
        // With lastSync -1 no date is registered, which is what the "no last time" row tests.
        if (lastSync >= 0)
            window()->AddFile(local(), Ten.addSecs(lastSync));
        // Answers the question of the "local missing" row, so the cloud copy stays ("C"
        // afterwards); in the other rows this answer is not asked for.
        boxes.enqueue(QMessageBox::No); // keeps a cloud copy without its diary
        QCOMPARE(window()->syncWithCloud(local(), cloud()), result);
        QCOMPARE(readAll(local()), localAfter);
        QCOMPARE(readAll(cloudCopy()), cloudAfter);
        // No expected text means no box at all, which the quiet rows check.
        if (boxText.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QVERIFY(!boxes.isEmpty());
            // Only the first box is checked; the failure message shows its whole text.
            QVERIFY2(boxes.requests().first().text.contains(boxText),
                     qPrintable(boxes.requests().first().text));
        }
        // Replacing the diary with the cloud's content first moves the old diary into backup slot
        // 0.
        if (result == 2) {
            // The replaced diary went into the backup rotation.
            QCOMPARE(readAll(MXVDocument::backupSlotPath(local(), 0)), QByteArray("L"));
        }
        // The rows with a box and result 1 are the conflicts, and each keeps the cloud's version
        // beside the diary as Bau.cloud_backup.bb2 before it is overwritten.
        if (!boxText.isEmpty() && result == 1) {
            // The conflict kept the cloud's version beside the diary.
            QCOMPARE(readAll(local("Bau.cloud_backup.bb2")), QByteArray("C"));
            QCOMPARE(boxes.requests().first().title, QStringLiteral("Fehler Cloud Synchronisation"));
        }
        // After a copy either way the stored date equals the diary's modification time in whole
        // seconds, so the next comparison starts from equal.
        if (result == 1 || result == 2)
            QCOMPARE(window()->GetDate(local()), CloudCopy::lastModifiedInSeconds(local()));
    }

    // --- start-up -------------------------------------------------------------------------
    void startUpFollowsTheDiariesToTheOtherCloud()
    {
        // Dropbox chosen, its application folder empty; both diaries are in Google Drive's.
        CBtSettings settings;
        // Cloud 1 is the one the box names Dropbox; its application folder is empty, while both
        // listed diaries have copies only in the Google Drive folder.
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 1);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), path("drive"));
        QVERIFY(QDir().mkpath(path("Dropbox/Apps/Harventis")));
        // Each diary is one minute newer than its copy and its last date, so start-up copies it up
        // once it has found the right cloud.
        for (const QString name : {"Bau.bb2", "Nord.bb2"}) {
            QVERIFY(write(local(name), "neu", Ten.addSecs(60)));
            QVERIFY(write(cloudCopy(name), "alt", Ten));
        }
        // Both diaries are listed as synchronised at 10:00.
        list({{local("Bau.bb2"), Ten}, {local("Nord.bb2"), Ten}});
        MessageBoxRecorder boxes;
        window();
        // Start-up switched the active cloud to 2 because the diaries' copies are there, said so
        // in a box and stored the new choice in the settings.
        QCOMPARE(window()->activeCloud(), 2);
        QVERIFY(boxes.hasTitle("Automatische Synchronisation"));
        QCOMPARE(boxes.requests().first().text,
                 QStringLiteral("Die Cloud für die automatische Synchronisation wurde von Dropbox auf Google "
                                "Drive geändert."));
        QCOMPARE(CBtSettings().value(QLatin1String(SettingsKeys::ActiveCloud)).toInt(), 2);
        QCOMPARE(readAll(cloudCopy("Bau.bb2")), QByteArray("neu"));
        QCOMPARE(readAll(cloudCopy("Nord.bb2")), QByteArray("neu"));
    }

    void startUpWithOneOfThreeMissingSynchronisesNothing()
    {
        useGoogleDrive();
        // Three diaries are listed, but C.bb2 has no cloud copy.
        for (const QString name : {"A.bb2", "B.bb2", "C.bb2"})
            QVERIFY(write(local(name), "neu", Ten.addSecs(60)));
        QVERIFY(write(cloudCopy("A.bb2"), "alt", Ten));
        QVERIFY(write(cloudCopy("B.bb2"), "alt", Ten));
        list({{local("A.bb2"), Ten}, {local("B.bb2"), Ten}, {local("C.bb2"), Ten}});
        MessageBoxRecorder boxes;
        window();
        // One missing copy stops the whole start-up synchronisation: a single warning, A.bb2's
        // copy still "alt" although its diary is newer, and all three stay listed.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QVERIFY(
            boxes.last().text.startsWith("Die automatische Synchronisation ist für 3 Bautagebücher "
                                         "eingeschaltet.\n1 dieser Rivuvoroziz-Dateien existieren nicht in "
                                         "Ihrem Google Drive Ordner.\n"));
        QCOMPARE(readAll(cloudCopy("A.bb2")), QByteArray("alt"));
        QCOMPARE(window()->autoSyncFiles().size(), 3);
    }

    // --- switching on ---------------------------------------------------------------------
    void newDiaryMustBeSavedFirst()
    {
        useGoogleDrive();
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        // A new document that was never saved.
        QVERIFY(doc()->newDocument(false));
        FileDialogRecorder dialogs;
        // The first box is acknowledged with Ok and the "neues Dokument" question cancelled, so no
        // save dialog opens and switching on fails.
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Cancel);
        QVERIFY(!window()->startCloudSync(false));
        QCOMPARE(boxes.last().title, QStringLiteral("neues Dokument"));
        QCOMPARE(dialogs.count(), 0);
        // This time the question is answered with Save, but the save dialog is cancelled:
        // switching on still fails and nothing is listed.
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Save);
        dialogs.enqueueCancel();
        QVERIFY(!window()->startCloudSync(false));
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(window()->autoSyncFiles().isEmpty());
    }

    void switchingOnCopiesAndLists()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        // A listed diary whose name only ends like this one's does not refuse it.
        list({{local("NeuBau.bb2"), Ten}});
        QVERIFY(write(cloudCopy("NeuBau.bb2"), "x", Ten));
        QVERIFY(write(local("NeuBau.bb2"), "x", Ten));
        // Closed and reopened so that the fresh window reads the stored list at start-up before
        // this diary is switched on.
        AppTestWindow::close(m_window);
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        // Triggered like the menu entry, with no queued answers, so the switch must pass without a
        // question.
        window()->findChild<QAction*>("actionStartCloudSync")->trigger();
        QVERIFY(window()->isAutoSyncFile(local()));
        // The copy holds the diary's bytes, the stored date is its time in seconds, and the action
        // can now only be switched off.
        QCOMPARE(readAll(cloudCopy()), readAll(local()));
        QCOMPARE(window()->GetDate(local()), CloudCopy::lastModifiedInSeconds(local()));
        QVERIFY(!window()->findChild<QAction*>("actionStartCloudSync")->isEnabled());
        QVERIFY(window()->findChild<QAction*>("actionStopCloudSync")->isEnabled());
        QVERIFY(boxes.last().text.startsWith("Das Dokument wird jetzt im Hintergrund von der Cloud-Software "
                                             "hochgeladen.\nAnschließend"));
    }

    // Yes keeps the local diary: the copy is overwritten and the cloud's version kept as
    // cloud_backup; No keeps the cloud's version, which replaces the open diary; Cancel leaves
    // everything as it was and the diary unlisted.
    void sameNamedCloudFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("cloudIsLocal");
        QTest::addColumn<bool>("backupIsCloud");
        QTest::newRow("keep local") << int(QMessageBox::Yes) << true << true << true;
        QTest::newRow("keep cloud") << int(QMessageBox::No) << true << false << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false << false;
    }
    void sameNamedCloudFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, listed);
        QFETCH(bool, cloudIsLocal);
        QFETCH(bool, backupIsCloud);
        useGoogleDrive();
        QVERIFY(sameNamedDiaryInTheCloud());
        // The bytes and weather texts of both sides are taken before the switch, so each outcome
        // can be checked against the right side.
        const QByteArray cloudBytes = readAll(cloudCopy());
        QVERIFY(savedDiary(local()));
        const QByteArray localBytes = readAll(local());
        const QStringList localReports = savedWeather(local());

        MessageBoxRecorder boxes;
        // The first box is acknowledged with Ok; the second is the "Cloud Fehler" choice about the
        // same-named file and gets the row's answer.
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::StandardButton(answer));
        QCOMPARE(window()->startCloudSync(false), listed);
        QCOMPARE(boxes.requests().at(1).title, QStringLiteral("Cloud Fehler"));
        QCOMPARE(window()->isAutoSyncFile(local()), listed);
        if (cloudIsLocal)
            QCOMPARE(readAll(cloudCopy()), localBytes);
        else
            QCOMPARE(readAll(cloudCopy()), cloudBytes);
        QCOMPARE(QFileInfo::exists(local("Bau.cloud_backup.bb2")), backupIsCloud);
        if (backupIsCloud)
            QCOMPARE(readAll(local("Bau.cloud_backup.bb2")), cloudBytes);
        // Keeping the cloud's version opens it; the own diary is kept beside it as Bau.bb2.bak
        // with the same reports it had.
        if (answer == QMessageBox::No) {
            // The cloud's diary is open now; the own one, as it was open, is kept as ".bak".
            QCOMPARE(weather(), QStringLiteral("aus der Cloud"));
            QCOMPARE(savedWeather(local("Bau.bb2.bak")), localReports);
        }
    }

    // "Cloud-Version behalten" keeps the diary as the user sees it, unsaved
    // edits included, under the ".bak" the box names; then the cloud's
    // version comes in. When it cannot, the diary opens as last saved and
    // its edits are in that backup, not in the open diary.
    void keepingTheCloudVersionKeepsUnsavedEdits_data()
    {
        QTest::addColumn<int>("backups");
        QTest::addColumn<bool>("cloudReadable");
        QTest::newRow("five backups") << 5 << true;
        QTest::newRow("no backups") << 0 << true;
        QTest::newRow("cloud copy unreadable") << 5 << false;
    }
    void keepingTheCloudVersionKeepsUnsavedEdits()
    {
        QFETCH(int, backups);
        QFETCH(bool, cloudReadable);
        useGoogleDrive();
        // With 0 or 5 backups the ".bak" must hold the edits either way, so it does not depend on
        // the backup rotation.
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), backups);
        QVERIFY(sameNamedDiaryInTheCloud());
        const QByteArray cloudBytes = readAll(cloudCopy());

        QVERIFY(savedDiary(local()));
        // One edit is saved and then a new report gets an edit that is not, so the ".bak" must
        // show both.
        QVERIFY(editWeather("C-saved"));
        QCOMPARE(window()->saveDocument(false, true), 0);
        editor()->actionNew();
        QVERIFY(editWeather("C-UNSAVED"));
        QVERIFY(g_changedByUser);
        // Taking every permission from the copy makes it unreadable, so bringing in the cloud's
        // version fails in that row.
        if (!cloudReadable)
            QVERIFY(QFile::setPermissions(cloudCopy(), QFileDevice::Permissions()));

        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::No);
        bool switchedOn = false;
        {
            // The removed permissions only bite while enforcement is active, which isActive checks
            // before the switch runs.
            PermissionsEnforced permissions;
            QVERIFY(permissions.isActive());
            switchedOn = window()->startCloudSync(false);
        }
        // Permissions are given back before anything is read, so the checks and cleanup can reach
        // the copy.
        QVERIFY(QFile::setPermissions(cloudCopy(), QFile::ReadOwner | QFile::WriteOwner));
        const MXVMessageBox::Request& choice = boxes.requests().at(1);
        QCOMPARE(choice.title, QStringLiteral("Cloud Fehler"));
        const QString bak = local() + QStringLiteral(".bak");
        // The box names the ".bak" in the platform's path separators, with the line breaks and
        // indents shown here.
        QVERIFY(choice.text.contains(QStringLiteral("Ihre Änderungen werden dann unter \n  %1\n  gesichert.")
                                         .arg(QDir::toNativeSeparators(bak))));
        const QStringList kept = savedWeather(bak);
        QVERIFY2(kept.contains(QStringLiteral("C-saved")), qPrintable(kept.join(',')));
        QVERIFY2(kept.contains(QStringLiteral("C-UNSAVED")), qPrintable(kept.join(',')));
        // In both rows the edits count as kept once they are in the ".bak", so the open diary
        // reports nothing unsaved and the cloud copy is untouched.
        QVERIFY(!g_changedByUser);
        QVERIFY(doc()->isValid());
        QCOMPARE(readAll(cloudCopy()), cloudBytes);
        if (cloudReadable) {
            QVERIFY(switchedOn);
            QVERIFY(window()->isAutoSyncFile(local()));
            QCOMPARE(readAll(local()), cloudBytes);
            QCOMPARE(weather(), QStringLiteral("aus der Cloud"));
        } else {
            // The diary as last saved is open again, not listed.
            QVERIFY(!switchedOn);
            QVERIFY(!window()->isAutoSyncFile(local()));
            QVERIFY(boxes.hasTitle("Fehler Automatische Synchronisation"));
            // When the cloud's version cannot come in, the diary as last saved is open again: the
            // saved edit is in it, the unsaved one only in the ".bak".
            const QStringList open = savedWeather(local());
            QVERIFY(open.contains(QStringLiteral("C-saved")));
            QVERIFY(!open.contains(QStringLiteral("C-UNSAVED")));
        }
    }

    void failedSafetyCopyKeepsTheCloudCopy()
    {
        useGoogleDrive();
        // A cloud "file" that cannot be copied.
        QVERIFY(QDir().mkpath(cloudCopy() + "/inhalt"));
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Yes);
        QVERIFY(!window()->startCloudSync(false));
        QVERIFY(boxes.last().text.startsWith("Das Backup der Cloud-Datei ist fehlgeschlagen."));
        // After the failed backup the cloud "file" is left as it was and the diary is not listed.
        QVERIFY(QFileInfo(cloudCopy() + "/inhalt").isDir());
        QVERIFY(!window()->isAutoSyncFile(local()));
    }

    void cancelledSaveCopiesTheLastSavedFile()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        const QByteArray saved = readAll(local());
        QVERIFY(editWeather("ungespeichert"));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Cancel);
        // Switching on a diary with an unsaved edit asks to save first; cancelling that question
        // still switches on, copying the file as last saved while the edit stays pending.
        QVERIFY(window()->startCloudSync(true));
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Dokument geändert"));
        QCOMPARE(readAll(cloudCopy()), saved);
        QVERIFY(g_changedByUser);
    }

    void largeDiaryGetsTheLongerNotice()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        // SQLite ignores bytes past the pages its header counts: the diary
        // stays sound at 300,000,000 bytes.
        QVERIFY(QFile::resize(local(), 300000000));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        // The final notice gives the size in decimal megabytes: 300,000,000 bytes appear as "300
        // MB".
        QVERIFY(window()->startCloudSync(false));
        QCOMPARE(QFileInfo(cloudCopy()).size(), Q_INT64_C(300000000));
        QVERIFY(boxes.hasTitle("Automatische Synchronisation"));
        // For a diary this large one of the boxes also announces the copy into the cloud folder.
        bool copyNotice = false;
        for (const MXVMessageBox::Request& request : boxes.requests())
            copyNotice = copyNotice || request.text == "Das Dokument wird in den Cloud-Ordner kopiert.";
        QVERIFY(copyNotice);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Das Dokument wird jetzt im Hintergrund von der Cloud-Software hochgeladen.\n"
                                "Dieser Vorgang kann mehrere Minuten dauern (Dateigröße: 300 MB)\n"
                                "Anschließend steht das Dokument zur Bearbeitung auf dem Mobilgerät zur "
                                "Verfügung.\n"));
    }

    // A cloud folder that refuses writes: the save keeps the diary at once
    // and says so, without waiting for the folder to change its mind.
    void savingIntoARefusingCloudFolder()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        {
            MessageBoxRecorder boxes;
            // Switched on inside a scope of its own, so its boxes do not count among the ones
            // checked below.
            QVERIFY(window()->startCloudSync(true));
        }
        // The last-sync date and the copy's bytes before the refused save, to show that neither
        // moves.
        const QDateTime lastSync = window()->GetDate(local());
        const QByteArray cloudBefore = readAll(cloudCopy());
        QVERIFY(editWeather(QStringLiteral("nur lokal")));
        // Read and list only: nothing can be created or replaced in the application folder.
        QVERIFY(QFile::setPermissions(cloud(), QFile::ReadOwner | QFile::ExeOwner));
        MessageBoxRecorder boxes;
        QElapsedTimer timer;
        int saved = -1;
        qint64 elapsed = 0;
        {
            PermissionsEnforced permissions;
            QVERIFY(permissions.isActive());
            timer.start();
            saved = window()->saveDocument(false, true);
            elapsed = timer.elapsed();
        }
        QVERIFY(QFile::setPermissions(cloud(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The save still succeeds (0) and the diary file has the edit; the window's sleeps list
        // stays empty and the elapsed time stays low.
        QCOMPARE(saved, 0);
        QCOMPARE(window()->sleeps, QList<int>());
        // Far below the minute the copy once waited, with room for a busy machine.
        QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
        QVERIFY(savedWeather(local()).contains(QStringLiteral("nur lokal")));
        QCOMPARE(readAll(cloudCopy()), cloudBefore);
        // The failure is told in two boxes, yet the diary stays listed and keeps its last-sync
        // date, so the next save tries again.
        QVERIFY(boxes.hasTitle("Dateifehler"));
        QVERIFY(boxes.hasTitle("Fehler Cloud Synchronisation"));
        QVERIFY(window()->isAutoSyncFile(local()));
        QCOMPARE(window()->GetDate(local()), lastSync);
    }

    // --- switching off -----------------------------------------------------------------------
    void switchingOffRemovesTheCloudFiles()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        // Switching on wrote the suggestion file Completer.xml; the test adds a master data file
        // Bau.mdd, and switching off must remove both with the copy.
        QVERIFY(QFileInfo::exists(cloud() + "/Completer.xml"));
        QVERIFY(write(cloud() + "/Bau.mdd", "stammdaten", Ten));
        QVERIFY(window()->stopCloudSync(false));
        QVERIFY(!QFileInfo::exists(cloudCopy()));
        QVERIFY(!QFileInfo::exists(cloud() + "/Bau.mdd"));
        QVERIFY(!window()->isAutoSyncFile(local()));
        // The last diary off: the suggestion file goes too.
        QVERIFY(!QFileInfo::exists(cloud() + "/Completer.xml"));
    }

    void switchingOffTakesANewerCloudCopy()
    {
        useGoogleDrive();
        // A diary with the weather "vom Tablet", standing in the other device's version, is made
        // under "other" first.
        QVERIFY(savedDiary(path("other/Bau.bb2")));
        QVERIFY(editWeather("vom Tablet"));
        QCOMPARE(window()->saveDocument(false, true), 0);
        doc()->close();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        // The device's version arrives later.
        QFile::remove(cloudCopy());
        QVERIFY(QFile::copy(path("other/Bau.bb2"), cloudCopy()));
        QVERIFY(setTime(cloudCopy(), QDateTime::currentDateTime().addSecs(60)));
        QVERIFY(window()->stopCloudSync(false));
        // Switching off first brought the newer copy into the open diary, then removed the copy.
        QCOMPARE(weather(), QStringLiteral("vom Tablet"));
        QVERIFY(!QFileInfo::exists(cloudCopy()));
    }

    void switchingOffWithoutCloudCopy()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        // Listed, but never copied into the cloud folder.
        list({{local(), Ten}});
        // A fresh window reads the list; the boxes its start-up raises about the missing copy are
        // cleared before switching off.
        AppTestWindow::close(m_window);
        MessageBoxRecorder boxes;
        QVERIFY(savedDiary(local()));
        boxes.clear();
        // Without a copy there is nothing to take or remove, so switching off succeeds without a
        // box and unlists the diary.
        QVERIFY(window()->stopCloudSync(false));
        QVERIFY(boxes.isEmpty());
        QVERIFY(!window()->isAutoSyncFile(local()));
    }

    // setAside: the first file lies aside where a removal stopped midway
    // left it, a newer version of it (with the report "App 3") at its name.
    // firstLies: how the first file lies (firstLying), or "newer while asked":
    // the client renames a newer version over it while the user is asked
    // whether the files should really go.
    void switchingOffWithWaitingExchangeFiles_data()
    {
        // answer is given to the question about the waiting files: Yes imports them, No deletes
        // them after a second Yes, Cancel leaves them for later.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("filesStay");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QString>("firstLies");
        QTest::newRow("import") << int(QMessageBox::Yes) << true << false << false << QString();
        QTest::newRow("delete") << int(QMessageBox::No) << false << false << false << QString();
        QTest::newRow("leave for later") << int(QMessageBox::Cancel) << false << true << false << QString();
        QTest::newRow("import, one set aside") << int(QMessageBox::Yes) << true << false << true << QString();
        QTest::newRow("delete, one set aside") << int(QMessageBox::No) << false << false << true << QString();
        QTest::newRow("leave for later, one set aside")
            << int(QMessageBox::Cancel) << false << true << true << QString();
        QTest::newRow("import, the first with its log")
            << int(QMessageBox::Yes) << true << false << false << "with its log";
        QTest::newRow("delete, the first with its log")
            << int(QMessageBox::No) << false << false << false << "with its log";
        QTest::newRow("delete, the first with a hot journal")
            << int(QMessageBox::No) << false << false << false << "with a hot journal";
        QTest::newRow("delete, the first with a journal left aside")
            << int(QMessageBox::No) << false << false << false << "with a journal left aside";
        QTest::newRow("delete, a newer first renamed in while asked")
            << int(QMessageBox::No) << false << false << false << "newer while asked";
    }
    void switchingOffWithWaitingExchangeFiles()
    {
        QFETCH(int, answer);
        QFETCH(bool, imported);
        QFETCH(bool, filesStay);
        QFETCH(bool, setAside);
        QFETCH(QString, firstLies);
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        // Counted after switching on, so only imported reports change the count.
        const int reportsBefore = doc()->modelEntryAll()->rowCount();
        QVERIFY(twoExchangeFiles());
        const QString first = cloud() + "/" + exchangeName(1);
        QVERIFY(firstLying(firstLies));
        // The journal as it lay before the switch; only the "left aside" row compares it
        // afterwards.
        const QByteArray journal = readAll(first + "-journal");
        if (setAside) {
            // The newer version is made before the removal so that it can take the first file's
            // name once the removal has stopped.
            QVERIFY(newerVersion(first, path(".download")));
            {
                LimitedFileSystem fileSystem;
                // The removal is stopped at the first judging step; it reports the file as changed
                // and leaves it set aside, which setAsideIn then finds as one entry.
                fileSystem.atStep(AsideStep::Judging, 1, true);
                QCOMPARE(removeIfUnchanged(first, DatabaseFileState::of(first)), RemoveResult::Changed);
                QVERIFY(fileSystem.reached());
            }
            QVERIFY(QFile::rename(path(".download"), first));
            QCOMPARE(setAsideIn(cloud()).size(), 1);
        }
        // The newer version is prepared outside the cloud folder, ready to replace the first file
        // while the question is on screen.
        const bool newerWhileAsked = firstLies == "newer while asked";
        if (newerWhileAsked)
            QVERIFY(newerVersion(first, path("download.bed")));
        // Read before any rename, so it holds the newer bytes in that row.
        const QByteArray newer = readAll(path("download.bed"));
        bool renamed = false;
        boxes.setObserver([&](const MXVMessageBox::Request& request) {
            // ::rename replaces an existing target in one step, which QFile::rename would refuse;
            // it runs while the question about deleting is shown.
            if (newerWhileAsked && request.text.startsWith("Sollen die Austauschdateien wirklich"))
                renamed = ::rename(QFile::encodeName(path("download.bed")).constData(),
                                   QFile::encodeName(first).constData()) == 0;
        });
        boxes.clear();
        boxes.enqueue(QMessageBox::StandardButton(answer));
        // The second Yes confirms the deletion in the rows that delete.
        boxes.enqueue(QMessageBox::Yes); // deleting them: really
        QVERIFY(window()->stopCloudSync(false));
        QCOMPARE(renamed, newerWhileAsked);
        const MXVMessageBox::Request question = boxes.requests().first();
        // The set-aside file counts as a third waiting file: 3 instead of 2.
        QVERIFY2(question.text.startsWith(
                     QString("Es stehen noch %1 Austauschdateien zum Import an.").arg(setAside ? 3 : 2)),
                 qPrintable(question.text));
        QCOMPARE(question.buttonTexts.value(QMessageBox::Yes),
                 QStringLiteral("Austauschdateien importieren"));
        // Importing adds one report per file, 2 or 3; deleting and leaving add none.
        QCOMPARE(doc()->modelEntryAll()->rowCount(), reportsBefore + (imported ? 2 + int(setAside) : 0));
        // What came in is in the diary file, not only in the open document.
        QCOMPARE(savedWeather(local()).contains("App 1"), imported);
        QCOMPARE(savedWeather(local()).contains("App 2"), imported);
        QCOMPARE(savedWeather(local()).contains("App 3"), imported && setAside);
        // The box text that names the first file as not deleted because it changed meanwhile.
        const QString kept = "Folgende Austauschdateien wurden nicht gelöscht, da sie sich inzwischen "
                             "geändert haben:\n\n" +
                             exchangeName(1) + "\n";
        QStringList told;
        for (const MXVMessageBox::Request& request : boxes.requests()) {
            if (request.text.contains("nicht gelöscht"))
                told << request.text;
        }
        // The newer first file stays as the client put it, the second is gone, and exactly one box
        // names the kept file.
        if (newerWhileAsked) {
            // The newer version stays as the client put it, and the user hears of it.
            QCOMPARE(readAll(first), newer);
            QVERIFY(!QFileInfo::exists(cloud() + "/" + exchangeName(2)));
            QCOMPARE(told, QStringList{kept});
            QCOMPARE(boxes.last().title, QStringLiteral("Automatische Synchronisation"));
        } else {
            QCOMPARE(told, QStringList());
            QCOMPARE(exchangeFilesExist(), filesStay);
            if (!filesStay)
                QVERIFY(exchangeFilesGone());
        }
        // A log of the file goes with it; a journal SQLite leaves aside is no part of it.
        const bool logsStay = filesStay && !firstLies.isEmpty();
        QCOMPARE(QFileInfo::exists(first + "-wal"), logsStay && firstLies == "with its log");
        QCOMPARE(QFileInfo::exists(first + "-shm"), logsStay && firstLies == "with its log");
        // A journal whose first byte is zero is left byte for byte as it was, whatever the answer.
        if (firstLies == "with a journal left aside")
            QCOMPARE(readAll(first + "-journal"), journal);
        else
            QCOMPARE(QFileInfo::exists(first + "-journal"), logsStay && firstLies == "with a hot journal");
        // A set-aside entry survives only when the files are left for later.
        QCOMPARE(setAsideIn(cloud()).size(), int(filesStay && setAside));
        QVERIFY(!window()->isAutoSyncFile(local()));
        QVERIFY(!QFileInfo::exists(cloudCopy()));
    }

    // --- opening -------------------------------------------------------------------------------
    void openingImportsWaitingExchangeFiles()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        // Counted while the diary is open, before it is closed for the opening under test.
        const int reportsBefore = doc()->modelEntryAll()->rowCount();
        QVERIFY(window()->closeDocument(false));
        QVERIFY(twoExchangeFiles());
        // A third changes the diary's last report, which the editor shows on
        // opening: its replacement moves rows under the editor.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("last"));
            db.setDatabaseName(local());
            QSqlQuery last(db);
            QVERIFY(db.open() && last.exec("SELECT max(id) FROM entry") && last.next());
            const int lastId = last.value(0).toInt();
            // The query is released and the database closed before the writer opens and before the
            // connection is removed below.
            last = QSqlQuery();
            db.close();
            ExchangeFileWriter file(cloud() + "/" + exchangeName(3), "Bau.bb2", QDateTime::currentDateTime());
            QVERIFY(file.addReport({{"id", lastId}, {"env_weather1", "geändert"}}) > 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("last"));

        // The save that follows the import still finds the files; they go after it.
        int saves = 0;
        bool filesDuringSave = false;
        // The hook counts the saves and records whether the exchange files still existed during
        // the one save.
        MXVDocument::setSaveHook([&] {
            ++saves;
            filesDuringSave = exchangeFilesExist();
        });
        const int opened = window()->openDocument(local(), true, true);
        MXVDocument::setSaveHook({});
        QCOMPARE(opened, 0);
        // One save after the import; the files are deleted only after it, the third one included.
        QCOMPARE(saves, 1);
        QVERIFY(filesDuringSave);
        QVERIFY(exchangeFilesGone());
        QVERIFY(!QFileInfo::exists(cloud() + "/" + exchangeName(3)));
        QCOMPARE(doc()->modelEntryAll()->rowCount(), reportsBefore + 2);
        // The editor shows the first row although the import replaced rows under it.
        QCOMPARE(editor()->currentRow(), 0);
        // Every report keeps its own content.
        QStringList saved = savedWeather(local());
        saved.sort();
        // Sorted: the untouched report's empty weather, the two imported reports and the replaced
        // last report.
        QCOMPARE(saved, (QStringList{"", "App 1", "App 2", "geändert"}));
        QVERIFY(!g_changedByUser);
        // The saved diary went on into the cloud.
        QCOMPARE(readAll(cloudCopy()), readAll(local()));
        // The save after the import also copied the diary into the cloud and kept it listed.
        QVERIFY(window()->isAutoSyncFile(local()));
    }

    // Opening imports only what is as it is read: a file the app is still
    // writing (its last page cut short, or the last bytes of the write-ahead
    // log that holds its report) stays as it is, named in the result as not
    // yet complete, and a newer version a client renames over an imported
    // file while the save checks it stays too. The next opening brings both in.
    void openingLeavesFilesThatAreNotAsRead_data()
    {
        QTest::addColumn<bool>("inItsLog");
        QTest::newRow("its last page cut short") << false;
        QTest::newRow("its log cut short") << true;
    }
    void openingLeavesFilesThatAreNotAsRead()
    {
        QFETCH(bool, inItsLog);
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        QVERIFY(window()->closeDocument(false));
        QVERIFY(twoExchangeFiles());
        const QString first = cloud() + "/" + exchangeName(1);
        const QString second = cloud() + "/" + exchangeName(2);
        // In the log row the second file is rewritten in write-ahead mode, so its report lies in
        // the log.
        if (inItsLog) {
            // The second as the app writes it in write-ahead mode: its report in the log.
            QVERIFY(QFile::remove(second));
            QVERIFY(QDir().mkpath(path("app")));
            ExchangeFileWriter file(path("app/" + exchangeName(2)), "Bau.bb2");
            QVERIFY(file.isValid() && file.useWriteAheadLog());
            QVERIFY(file.addReport({{"id", 502},
                                    {"number", "702"},
                                    {"inspection_date", "2030-01-02"},
                                    {"user_id", "App"},
                                    {"env_weather1", "App 2"},
                                    {"creation_date", "2030-01-02T08:00:00"}}) > 0);
            QVERIFY(file.copyWithLog(second));
        }
        // The file that is cut short: the log in the log row, the database file otherwise.
        const QString cutShort = inItsLog ? second + "-wal" : second;
        const QByteArray secondWhole = readAll(cutShort);
        // All but its last 100 bytes, as if the app were still writing; the whole bytes are kept
        // to finish the file later.
        const QByteArray secondSoFar = secondWhole.left(secondWhole.size() - 100);
        const QByteArray secondFile = readAll(second);
        QVERIFY(::truncate(QFile::encodeName(cutShort).constData(), secondSoFar.size()) == 0);
        // The client's download of a newer version of the first, one report more.
        const QString download = cloud() + "/.download";
        QVERIFY(QFile::copy(first, download));
        {
            std::unique_ptr<ExchangeFileWriter> newer = ExchangeFileWriter::reopen(download);
            QVERIFY(newer);
            QVERIFY(newer->addReport({{"id", 503},
                                      {"number", "703"},
                                      {"inspection_date", "2030-01-03"},
                                      {"user_id", "App"},
                                      {"env_weather1", "App 3"},
                                      {"creation_date", "2030-01-03T08:00:00"}}) > 0);
        }
        const QByteArray newerContent = readAll(download);
        boxes.clear();
        {
            // The rename runs at the moment the save checks the first file's bytes, so the file
            // changes after it was imported.
            WhenBytesAreChecked client(first, [&] {
                QVERIFY(::rename(QFile::encodeName(download).constData(),
                                 QFile::encodeName(first).constData()) == 0);
            });
            QCOMPARE(window()->openDocument(local(), true, true), 0);
            QVERIFY(client.ran());
        }
        // The newer first file stays as renamed, the cut file and its database file stay as they
        // were, and only "App 1" came in besides the two empty weathers.
        QCOMPARE(readAll(first), newerContent);
        QCOMPARE(readAll(cutShort), secondSoFar);
        if (inItsLog)
            QCOMPARE(readAll(second), secondFile);
        QStringList saved = savedWeather(local());
        saved.sort();
        QCOMPARE(saved, (QStringList{"", "", "App 1"}));
        // Exactly one box names the second file, in the synchronisation result and marked as not
        // yet complete.
        int naming = 0;
        for (const auto& request : boxes.requests()) {
            if (!request.text.contains(exchangeName(2)))
                continue;
            ++naming;
            QCOMPARE(request.title, QStringLiteral("Ergebnis der Synchronisation"));
            QVERIFY2(request.text.contains(exchangeName(2) + " (noch nicht vollständig)\n"),
                     qPrintable(request.text));
        }
        QCOMPARE(naming, 1);

        // The app has written the rest of the second.
        {
            QFile rest(cutShort);
            QVERIFY(rest.open(QIODevice::Append));
            // The missing 100 bytes are appended, so the second file is whole again.
            QCOMPARE(rest.write(secondWhole.mid(secondSoFar.size())), qint64(100));
        }
        QVERIFY(window()->closeDocument(false));
        // The next opening brings in the second file's report and the newer first file's extra
        // one, then deletes the files and the log.
        QCOMPARE(window()->openDocument(local(), true, true), 0);
        saved = savedWeather(local());
        saved.sort();
        QCOMPARE(saved, (QStringList{"", "", "App 1", "App 2", "App 3"}));
        QVERIFY(exchangeFilesGone());
        QVERIFY(!QFileInfo::exists(second + "-wal"));
    }

    // A file the app is still writing (its last page cut short) is named
    // in the result of the start-up import and of the editor's button, with
    // the reason it waits; so are the reports of a whole file beside it. The
    // save after the import removes the whole file and keeps the other.
    void notWholeFileIsTold_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("withWholeFile");
        for (const char* road : {"opening", "the editor's button"}) {
            QTest::addRow("%s, alone", road) << road << false;
            QTest::addRow("%s, with a whole file", road) << road << true;
        }
    }
    void notWholeFileIsTold()
    {
        QFETCH(QString, road);
        QFETCH(bool, withWholeFile);
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        const int reportsBefore = doc()->modelEntryAll()->rowCount();
        // The opening road closes the diary first; the editor's button works on the open diary.
        if (road == "opening")
            QVERIFY(window()->closeDocument(false));
        QVERIFY(twoExchangeFiles());
        const QString whole = cloud() + "/" + exchangeName(1);
        const QString waiting = cloud() + "/" + exchangeName(2);
        // Without the whole file only the waiting one lies in the folder.
        if (!withWholeFile)
            QVERIFY(QFile::remove(whole));
        // The last 100 bytes are cut off, so the file's last page is incomplete.
        const QByteArray soFar = readAll(waiting).chopped(100);
        QVERIFY(::truncate(QFile::encodeName(waiting).constData(), soFar.size()) == 0);
        boxes.clear();
        if (road == "opening")
            QCOMPARE(window()->openDocument(local(), true, true), 0);
        else
            window()->synchroniseFromEditor();

        // Exactly one result box, whichever road ran.
        QStringList results;
        for (const auto& request : boxes.requests())
            if (request.title == "Ergebnis der Synchronisation")
                results << request.text;
        QCOMPARE(results.size(), 1);
        const QString& result = results.front();
        QVERIFY2(result.contains("nicht oder nur teilweise importiert:\n\n" + exchangeName(2) +
                                 " (noch nicht vollständig)\n"),
                 qPrintable(result));
        QVERIFY2(result.contains("Sie werden importiert, sobald sie vollständig sind."), qPrintable(result));
        QCOMPARE(result.contains("Folgende Austauschdateien wurden importiert:\n\n" + exchangeName(1) + "\n"),
                 withWholeFile);
        // "701-App" is the report of appReport(1), number and user joined; it appears only when
        // the whole file was there.
        QCOMPARE(result.contains("erfolgreich importiert:\n\nBericht 701-App als Bericht"), withWholeFile);
        QVERIFY(!boxes.hasTitle("Synchronisationsfehler"));
        QVERIFY(!boxes.hasTitle("Datenbankfehler"));
        // Only the whole file adds a report; the waiting file stays byte for byte, and the whole
        // file is gone in both rows.
        QCOMPARE(doc()->modelEntryAll()->rowCount(), reportsBefore + (withWholeFile ? 1 : 0));
        QCOMPARE(savedWeather(local()).contains("App 1"), withWholeFile);
        QVERIFY(!QFileInfo::exists(whole));
        QCOMPARE(readAll(waiting), soFar);
    }

    // The removal of the files the opening imported is killed (a crash, a
    // logout, a power cut) at a step, and the app sends the first file again
    // with one more report. The next opening takes up what the removal left
    // aside: every report comes in, and nothing is left behind.
    void openingTakesUpAKilledRemoval_data()
    {
        QTest::addColumn<int>("step");
        // The two steps at which the removal is killed: with the file set aside, and after it was
        // judged as read.
        QTest::newRow("killed with the file aside") << int(AsideStep::FileAside);
        QTest::newRow("killed once the file was judged as read") << int(AsideStep::Held);
    }
    void openingTakesUpAKilledRemoval()
    {
        QFETCH(int, step);
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        QVERIFY(window()->closeDocument(false));
        QVERIFY(twoExchangeFiles());
        const QString first = cloud() + "/" + exchangeName(1);
        // The version the app sends again is made before the opening, while the first file is
        // still unchanged.
        QVERIFY(newerVersion(first, path("sent-again.bed")));
        {
            LimitedFileSystem fileSystem;
            // The removal of the imported files is stopped at the row's step, yet the opening
            // returns 0 and the two reports are in the diary.
            fileSystem.atStep(AsideStep(step), 1, true);
            QCOMPARE(window()->openDocument(local(), true, true), 0);
            QVERIFY(fileSystem.reached());
        }
        QStringList saved = savedWeather(local());
        saved.sort();
        QCOMPARE(saved, (QStringList{"", "", "App 1", "App 2"}));
        QCOMPARE(setAsideIn(cloud()).size(), 1);
        // The copy arrives under a hidden name and is renamed into place, as a client delivers a
        // file.
        QVERIFY(QFile::copy(path("sent-again.bed"), cloud() + "/.download"));
        QVERIFY(QFile::rename(cloud() + "/.download", first));

        QVERIFY(window()->closeDocument(false));
        boxes.clear();
        QCOMPARE(window()->openDocument(local(), true, true), 0);
        // The second opening raises no box whose title contains "fehler".
        for (const auto& request : boxes.requests())
            QVERIFY2(!request.title.contains("fehler"), qPrintable(request.title + ": " + request.text));
        saved = savedWeather(local());
        saved.sort();
        // Every report is in, no exchange file is left and no set-aside entry remains.
        QCOMPARE(saved, (QStringList{"", "", "App 1", "App 2", "App 3"}));
        QVERIFY(exchangeFilesGone());
        QCOMPARE(setAsideIn(cloud()), QStringList());
    }

    // --- closing --------------------------------------------------------------------------------
    void closingOffersTheSynchronisation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("localAfter");
        QTest::newRow("start it") << int(QMessageBox::Yes) << QByteArray("C");
        QTest::newRow("not now") << int(QMessageBox::No) << QByteArray("L");
    }
    void closingOffersTheSynchronisation()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, localAfter);
        useGoogleDrive();
        window();
        // The cloud copy changed since the last synchronisation.
        QVERIFY(write(local(), "L", Ten));
        QVERIFY(write(cloudCopy(), "C", Ten.addSecs(420)));
        window()->AddFile(local(), Ten);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::StandardButton(answer));
        // Closing asks whether to synchronise: Yes brings the cloud's "C" into the diary, No
        // leaves "L"; the copy is "C" either way and the close goes through.
        QVERIFY(window()->close());
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Automatische Synchronisation"));
        QVERIFY(boxes.requests().first().text.contains(local()));
        QCOMPARE(boxes.requests().first().buttonTexts.value(QMessageBox::Yes),
                 QStringLiteral("Automatische Synchronisation starten"));
        QCOMPARE(readAll(local()), localAfter);
        QCOMPARE(readAll(cloudCopy()), QByteArray("C"));
    }

    // --- saving -------------------------------------------------------------------------------
    void savingCopiesAndWritesTheMasterData()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        QVERIFY(editWeather("neu"));
        // A changed company order makes the save also write the master data file, which names the
        // diary as its database and clears the flag.
        doc()->setCompanyOrderChanged(true);
        QCOMPARE(window()->saveDocument(false, true), 0);
        QCOMPARE(readAll(cloudCopy()), readAll(local()));
        QCOMPARE(MasterDataFileReader(cloud() + "/Bau.mdd").meta().value("database"),
                 QStringLiteral("Bau.bb2"));
        QVERIFY(!doc()->isCompanyOrderChanged());
    }

    void savingAfterTheCloudCopyChangedAsks()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        // The copy's time two minutes ahead makes it look changed since switching on.
        QVERIFY(setTime(cloudCopy(), QDateTime::currentDateTime().addSecs(120)));
        const QByteArray other = readAll(cloudCopy());
        QVERIFY(editWeather("meins"));
        boxes.clear();
        // Yes lets the own version win: the box names both backups, the copy's former bytes are
        // kept as Bau.cloud_backup.bb2, and the copy then matches the diary.
        boxes.enqueue(QMessageBox::Yes);
        QCOMPARE(window()->saveDocument(false, true), 0);
        const MXVMessageBox::Request question = boxes.requests().first();
        QVERIFY(question.text.contains(QDir::toNativeSeparators(local("Bau.cloud_backup.bb2"))));
        QVERIFY(question.text.contains(QDir::toNativeSeparators(local("Bau.bb2.bak"))));
        QCOMPARE(readAll(local("Bau.cloud_backup.bb2")), other);
        QCOMPARE(readAll(cloudCopy()), readAll(local()));
    }

    void saveAsElsewhereLeavesTheCloud()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->startCloudSync(true));
        const QByteArray before = readAll(cloudCopy());
        boxes.clear();
        FileDialogRecorder dialogs;
        // Saving as Kopie.bb2 in another folder; the folder is made before the dialog's answer is
        // used.
        dialogs.enqueue(path("q/Kopie.bb2"));
        QVERIFY(QDir().mkpath(path("q")));
        QCOMPARE(window()->saveDocument(true, true), 0);
        // A single box warns that the saved file belongs to a synchronised diary, and the cloud
        // copy keeps its bytes.
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith("Sie speichern eine Datei, für die die automatische"));
        QCOMPARE(readAll(cloudCopy()), before);
    }

    // --- the editor's button -------------------------------------------------------------------
    // The app folder is away for a moment (the client restarting) while the
    // client folder is there: nothing is synchronised, nothing made, the
    // diary stays listed, and the next save reaches the cloud copy again. A
    // file in the app folder's place is an app folder that is away.
    void appFolderAwayForAMoment_data()
    {
        // cloud 2 is Google Drive with its set folder, 1 is Dropbox found under HOME; a file in
        // the folder's place must count as a missing folder.
        QTest::addColumn<int>("cloud");
        QTest::addColumn<bool>("fileInItsPlace");
        QTest::newRow("Google Drive") << 2 << false;
        QTest::newRow("Dropbox") << 1 << false;
        QTest::newRow("Google Drive, a file in its place") << 2 << true;
        QTest::newRow("Dropbox, a file in its place") << 1 << true;
    }
    void appFolderAwayForAMoment()
    {
        QFETCH(int, cloud);
        QFETCH(bool, fileInItsPlace);
        const QString appFolder = cloud == 2 ? this->cloud() : path(QStringLiteral("Dropbox/Apps/Harventis"));
        if (cloud == 2) {
            useGoogleDrive();
        } else {
            // Dropbox needs only the active cloud and its application folder under the test
            // directory.
            CBtSettings().setValue(QLatin1String(SettingsKeys::ActiveCloud), 1);
            QVERIFY(QDir().mkpath(appFolder));
        }
        QVERIFY(savedDiary(local()));
        {
            MessageBoxRecorder boxes;
            QVERIFY(window()->startCloudSync(true));
        }
        const QString copy = appFolder + QStringLiteral("/Bau.bb2");
        QVERIFY(QFileInfo::exists(copy));
        // Closed so the opening below starts a fresh window after the folder has gone.
        AppTestWindow::close(m_window);

        // The folder is moved to a sibling named "weg", which stands for the client restarting.
        const QString away = QFileInfo(appFolder).absolutePath() + QStringLiteral("/weg");
        QVERIFY(QDir().rename(appFolder, away));
        if (fileInItsPlace) {
            QFile file(appFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("kein Ordner") > 0);
        }
        MessageBoxRecorder boxes;
        // The opening still succeeds, the diary stays listed and nothing is made at the folder's
        // place.
        QCOMPARE(window()->openDocument(local(), false, true), 0);
        QVERIFY(doc()->isValid());
        QVERIFY(window()->isAutoSyncFile(local()));
        QCOMPARE(QFileInfo::exists(appFolder), fileInItsPlace);
        QVERIFY(!QFileInfo(appFolder).isDir());
        // At least one box, and every box is the same notice that the cloud folder does not exist,
        // compared with the program's exact wording.
        QVERIFY(boxes.count() >= 1);
        for (const MXVMessageBox::Request& request : boxes.requests()) {
            QCOMPARE(request.title, QStringLiteral("Automatische Synchronisation"));
            QCOMPARE(request.text, QStringLiteral("Der Cloud-Ordner %1 exisitert nicht.\nAutomatische "
                                                  "Synchronisation ist nicht möglich.\n")
                                       .arg(appFolder));
        }
        // Synchronisation stays switched on for this diary.
        QVERIFY(window()->findChild<QAction*>("actionStopCloudSync")->isEnabled());

        QVERIFY(editWeather(QStringLiteral("nach der Pause")));
        // The file in the folder's place is removed and the folder moved back, as when the client
        // is running again.
        QVERIFY(!fileInItsPlace || QFile::remove(appFolder));
        QVERIFY(QDir().rename(away, appFolder));
        boxes.clear();
        QCOMPARE(window()->saveDocument(false, true), 0);
        QVERIFY(savedWeather(copy).contains(QStringLiteral("nach der Pause")));
        QCOMPARE(readAll(copy), readAll(local()));
        // The save reached the copy: its bytes and weather match the diary, and the stored date is
        // the copy's time in seconds.
        QCOMPARE(window()->GetDate(local()), CloudCopy::lastModifiedInSeconds(copy));
        QVERIFY(window()->isAutoSyncFile(local()));
    }

    void buttonOnAnUnlistedDiary()
    {
        useGoogleDrive();
        QVERIFY(savedDiary(local()));
        MessageBoxRecorder boxes;
        QVERIFY(editWeather("gesichert"));
        // The editor's button on an unlisted diary asks one question; No leaves the edit unsaved.
        boxes.enqueue(QMessageBox::No);
        editor()->on_pbSynch_clicked();
        QVERIFY(g_changedByUser);
        QCOMPARE(boxes.count(), 1);
        boxes.enqueue(QMessageBox::Yes);
        // Answered with Yes, the synchronisation saves the diary first, clearing the flag, and
        // then reports that there are no import files.
        window()->synchroniseFromEditor();
        QVERIFY(!g_changedByUser);
        QCOMPARE(boxes.last().text, QStringLiteral("Es liegen keine Importdateien vor."));
    }
};

RVZ_TEST_MAIN(TestMainWindowCloudSync)
#include "tst_mainwindowcloudsync.moc"

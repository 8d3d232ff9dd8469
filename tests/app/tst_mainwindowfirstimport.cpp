/*
 * Tests the main window's first import of a file from the cloud folder: a diary file is copied
 * into a local folder and switched on for automatic synchronisation, and an exchange file is
 * imported into the diary it names. Each test runs under a fresh temporary folder used as HOME,
 * with cleared settings and the cloud settings pointing at its "drive" subfolder; the window opens
 * on first use and closes in cleanup. MessageBoxRecorder and FileDialogRecorder hand out the
 * queued answers in the order the import asks and record every request, so each test queues its
 * answers before the call and then checks the recorded boxes, the files, the synchronisation lists
 * and the open document. FullDisk replaces DurableFile's copy so that copying fails.
 */
#include "AppTestWindow.h"
#include "CloudTestFiles.h"
#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "resources/RvzResources.h"
#include "sync/CloudCopy.h"
#include "sync/SyncLists.h"

#include "ExchangeFileWriter.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>

namespace {

using namespace CloudTestFiles;

// Default modification time of saved diaries; tests add seconds to tell times apart, e.g.
// Ten.addSecs(17) is 10:00:17 on that day.
const QDateTime Ten(QDate(2025, 5, 6), QTime(10, 0));
// Suffix of exchange file names: a dot, a timestamp with hyphens where a time would have colons,
// and ".bed"; the "colons" row shows that a name with colons is refused.
const QString Stamp = QStringLiteral(".2024-05-01T08-30-00.bed");

// One number read from a diary file (reports, persons) through a connection of its own.
int countIn(const QString& diary, const QString& sql)
{
    // Stays -1 when the file cannot be opened or the query yields no row, so a failed read never
    // equals a real count.
    int result = -1;
    {
        // A named connection keeps this read apart from the application's default connection; the
        // inner block ends db's lifetime before removeDatabase, which Qt expects so that no handle
        // still uses the connection.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("firstimport_read"));
        db.setDatabaseName(diary);
        // Read-only, so counting never changes the diary under test.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                result = query.value(0).toInt();
        }
        db.close();
    }
    // Removing the name lets the next call add a connection of the same name again.
    QSqlDatabase::removeDatabase(QStringLiteral("firstimport_read"));
    return result;
}

// Number of rows in the entry table, which the tests count as reports.
int reportsIn(const QString& diary)
{
    return countIn(diary, QStringLiteral("SELECT count(*) FROM entry"));
}

// Every copy onto disk fails as on a full disk, before a byte is written.
class FullDisk : public DurableFile::Operations
{
public:
    // Constructing installs this object as DurableFile's operations and destroying it removes
    // them, so a block around one call limits the failure to that call; copies are deleted so that
    // only one object installs and removes itself.
    FullDisk() { DurableFile::setOperations(this); }
    ~FullDisk() override { DurableFile::setOperations(nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Ignores source, destination and size and returns ENOSPC every time, so every copy reports a
    // full disk.
    int copy(int, int, qint64) override { return ENOSPC; }
};

} // namespace

class TestMainWindowFirstImport : public QObject
{
    Q_OBJECT

private:
    // Created anew in init and reset in cleanup, which deletes the folder with every file a test
    // wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    // HOME as found at start, put back after each test.
    QByteArray m_realHome;
    // Null until window() is first called; cleanup closes it through AppTestWindow::close.
    std::unique_ptr<Window> m_window;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // The cloud folder inside the drive folder that useGoogleDrive sets; the file dialog of the
    // menu entry opens here.
    QString cloud() const { return path(QStringLiteral("drive/Apps/Harventis")); }
    // A file in the local folder p, Bau.bb2 unless another name is given, e.g. the name of a
    // set-aside working copy.
    QString local(const QString& name = QStringLiteral("Bau.bb2")) const { return path("p/" + name); }
    QString cloudFile(const QString& name = QStringLiteral("Bau.bb2")) const { return cloud() + "/" + name; }

    Window* window()
    {
        // Opening on demand lets a test write files before the window first shows up.
        if (!m_window)
            m_window = AppTestWindow::open<Window>();
        return m_window.get();
    }
    MXVDocument* doc() { return window()->document(); }
    // Null if the window has no child of that object name.
    MXVEntryWidget* editor() { return window()->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry")); }

    void useGoogleDrive()
    {
        // Stores 2 as the active cloud and the drive folder as its folder, then creates the cloud
        // folder and p; also called again for the second computer after its settings are cleared.
        CBtSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), path(QStringLiteral("drive")));
        QDir().mkpath(cloud());
        QDir().mkpath(path("p"));
    }

    // A saved diary with two reports at file, closed again.
    bool savedDiary(const QString& file, const QDateTime& time = Ten)
    {
        // Catches any box raised while creating, saving or closing, so none waits for an answer;
        // no answers are queued.
        MessageBoxRecorder boxes;
        // A diary still open from before is closed so newDocument starts on its own.
        if (doc()->isValid())
            doc()->close();
        QDir().mkpath(QFileInfo(file).absolutePath());
        // newDocument(false) failing ends the helper with false, which the callers' QVERIFY
        // reports.
        if (!doc()->newDocument(false))
            return false;
        // Adds one report only when the new diary holds fewer than two; later counts expect two
        // reports in such a diary, e.g. four after an exchange file adds two.
        if (doc()->modelEntryAll()->rowCount() < 2)
            editor()->actionNew();
        // Both the save and the close must succeed, otherwise the helper gives false.
        if (doc()->save(file) != MXVDocument::SaveDone || !doc()->close())
            return false;
        // The flag is cleared so the saved diary does not count as changed by the user in the
        // steps that follow.
        g_changedByUser = false;
        // Sets the file's modification time to time, so tests can compare times to the second.
        return setTime(file, time);
    }
    // An exchange file of the app for the diary named database, with reports.
    bool exchangeFile(const QString& file, const QString& database, int reports)
    {
        // The writer is created for file and names database as the diary the exchange file belongs
        // to.
        ExchangeFileWriter writer(file, database);
        if (!writer.isValid())
            return false;
        // Report i gets id 100+i, the number i padded to three digits, the inspection date
        // 2015-03-01 plus i days and the creation time midnight plus i seconds; e.g. i=2 gives
        // 102, "002", 2015-03-03 and 00:00:02.
        for (int i = 1; i <= reports; ++i) {
            const QVariantMap report{
                {"id", 100 + i},
                {"number", QString("%1").arg(i, 3, 10, QLatin1Char('0'))},
                {"inspection_date", QDate(2015, 3, 1).addDays(i).toString(Qt::ISODate)},
                {"user_id", "A"},
                {"creation_date",
                 QDateTime(QDate(2015, 3, 1), QTime(0, 0)).addSecs(i).toString(Qt::ISODate)}};
            // A result of zero or below from addReport ends the helper with false.
            if (writer.addReport(report) <= 0)
                return false;
        }
        return true;
    }
    // A box of that title among the recorded ones, or null.
    static const MXVMessageBox::Request* box(const MessageBoxRecorder& boxes, const QString& title)
    {
        // The first request with that title wins; the pointer refers into the recorder's list and
        // is only good while boxes lives unchanged.
        for (const MXVMessageBox::Request& request : boxes.requests())
            if (request.title == title)
                return &request;
        return nullptr;
    }
    static bool anyTextContains(const MessageBoxRecorder& boxes, const QString& part)
    {
        // Looks for part anywhere inside each recorded text, not for a whole text.
        for (const MXVMessageBox::Request& request : boxes.requests())
            if (request.text.contains(part))
                return true;
        return false;
    }

    // Answers the import of a diary file up to the name clash in the folder p.
    void answerUpToTheClash(MessageBoxRecorder& boxes, FileDialogRecorder& dialogs,
                            QMessageBox::StandardButton clash)
    {
        // The first Ok answers the introduction and the second the notice before the folder
        // dialog; the clash answer then meets the box about a file of the same name, which callers
        // bring about by leaving Bau.bb2 in p, the folder the dialog returns.
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(clash);
        dialogs.enqueue(path("p"));
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Read once for the whole run, so each cleanup can put it back.
        m_realHome = qgetenv("HOME");
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // HOME points into the temporary folder and the settings are emptied, so every test starts
        // without lists or cloud choices left by another.
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        QSettings().clear();
        g_changedByUser = false;
        useGoogleDrive();
    }
    void cleanup()
    {
        // The window closes first, so any settings written while closing are cleared by the next
        // line, before HOME goes back and the folder is deleted.
        AppTestWindow::close(m_window);
        QSettings().clear();
        qputenv("HOME", m_realHome);
        m_dir.reset();
    }

    void actionIsOffered()
    {
        // The menu action is looked up by object name and must exist, be enabled and be visible.
        auto* action = window()->findChild<QAction*>(QStringLiteral("actionSyncNewCloudFile"));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QVERIFY(action->isVisible());
    }

    // --- the menu entry --------------------------------------------------------------------
    // chosen: the file picked (relative to the temporary folder; empty: the
    // dialog cancelled); outcome: the title of the box after the introduction
    // ("-": no further box).
    void menuEntry_data()
    {
        // Each row writes a file at chosen unless it is empty, then expects the title of the
        // second box or "-" for none.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("outcome");
        // A file directly in the cloud folder with the diary suffix passes the check and reaches
        // the automatic synchronisation box.
        QTest::newRow("diary file") << "drive/Apps/Harventis/Bau.bb2"
                                    << "Automatische Synchronisation";
        // The content "no database" is no valid exchange file, so the exchange path ends in a
        // synchronisation error.
        QTest::newRow("exchange file") << "drive/Apps/Harventis/Bau" + Stamp << "Synchronisationsfehler";
        // Only files directly in the cloud folder are taken; one in a subfolder is refused.
        QTest::newRow("subfolder") << "drive/Apps/Harventis/alt/Bau.bb2"
                                   << "Cloud Fehler";
        // The folder check compares letter case, so a path differing only in case is refused like
        // one outside.
        QTest::newRow("folder differing in letter case") << "drive/apps/harventis/Bau.bb2"
                                                         << "Cloud Fehler";
        QTest::newRow("outside") << "p/Bau.bb2"
                                 << "Cloud Fehler";
        // A suffix other than .bb2 or .bed ends the import without another box.
        QTest::newRow("other suffix") << "drive/Apps/Harventis/Bau.txt"
                                      << "-";
        // The suffix check also compares letter case, so ".BB2" ends the import silently.
        QTest::newRow("suffix in capitals") << "drive/Apps/Harventis/Bau.BB2"
                                            << "-";
        QTest::newRow("dialog cancelled") << ""
                                          << "-";
    }
    void menuEntry()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, outcome);
        // The bytes only exercise the checks on path and suffix; the file is no real diary.
        if (!chosen.isEmpty())
            QVERIFY(write(path(chosen), "no database"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Ok);     // "Weiter"
        // Cancel ends the import at the question after the file choice, so no row runs on past it.
        boxes.enqueue(QMessageBox::Cancel); // ends the import where it asks
        if (chosen.isEmpty())
            dialogs.enqueueCancel();
        else
            dialogs.enqueue(path(chosen));
        window()->on_actionSyncNewCloudFile_triggered();

        // The first request is always the introduction, whatever the row.
        const MXVMessageBox::Request intro = boxes.requests().first();
        QCOMPARE(intro.icon, MXVMessageBox::Question);
        QVERIFY(intro.text.startsWith("Sie können ein neues Rivuvoroziz von einem anderen Gerät"));
        QCOMPARE(intro.buttonTexts.value(QMessageBox::Ok), QStringLiteral("Weiter"));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Datei auswählen"));
        // The dialog starts in the cloud folder, written with native separators.
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(cloud()));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Rivuvoroziz (*.bb2 *.bed)"));
        // "-" rows must stop after the introduction, with the dialog as the only other request.
        if (outcome == QLatin1String("-")) {
            QCOMPARE(boxes.count(), 1);
            return;
        }
        QVERIFY(boxes.count() >= 2);
        const MXVMessageBox::Request next = boxes.requests().at(1);
        QCOMPARE(next.title, outcome);
        // The refusal names the cloud folder with native separators, for subfolder, case and
        // outside rows alike.
        if (outcome == QLatin1String("Cloud Fehler"))
            QCOMPARE(next.text, QStringLiteral("Sie müssen eine Datei aus dem Cloud-Ordner %1 wählen.\nDer "
                                               "Vorgang wird abgebrochen.")
                                    .arg(QDir::toNativeSeparators(cloud())));
        // No row leaves a file listed for automatic synchronisation, not even the accepted diary,
        // since the second answer cancels.
        QVERIFY(window()->autoSyncFiles().isEmpty());
    }

    void introCancelledAsksNothingMore()
    {
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Cancel on the introduction must end the import before any file dialog.
        boxes.enqueue(QMessageBox::Cancel);
        window()->on_actionSyncNewCloudFile_triggered();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(dialogs.count(), 0);
    }

    // --- a diary file -----------------------------------------------------------------------
    void diaryFileBecomesALocalSynchronisedDiary()
    {
        // The cloud diary gets 10:00:17, so the test can see that the copy keeps the time to the
        // second and not a rounded one.
        QVERIFY(savedDiary(cloudFile(), Ten.addSecs(17)));
        const QByteArray cloudBytes = readAll(cloudFile());
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Ok);
        // The answer to this notice is not read, so Cancel here still goes on to the folder
        // dialog.
        boxes.enqueue(QMessageBox::Cancel); // the pointer to the dialog: not evaluated
        boxes.enqueue(QMessageBox::Yes);    // open it
        dialogs.enqueue(path("p"));
        // Calls the import directly with the file, skipping the menu's introduction and file
        // dialog.
        window()->importFirstDiaryFile(cloudFile());

        QCOMPARE(dialogs.count(), 1);
        // The target is chosen through a dialog for an existing folder.
        QCOMPARE(dialogs.last().kind, MXVFileDialog::ExistingDirectory);
        QCOMPARE(readAll(local()), cloudBytes);
        // The local copy keeps the cloud file's time, 10:00:17, and the stored date of the last
        // synchronisation equals it, so the first synchronisation finds both in step.
        const QDateTime copied = CloudCopy::lastModifiedInSeconds(local());
        QCOMPARE(copied, Ten.addSecs(17));
        QCOMPARE(window()->GetDate(local()), copied);
        // The local path is listed and the cloud path is not.
        QVERIFY(window()->isAutoSyncFile(local()));
        QVERIFY(!window()->isAutoSyncFile(cloudFile()));
        // The third box is the closing notice, shown with the first-import icon.
        QVERIFY(boxes.requests().at(2).text.startsWith(
            "Das Dokument Bau.bb2 steht jetzt zur Bearbeitung im Ordner"));
        QCOMPARE(boxes.requests().at(2).windowIcon,
                 QStringLiteral(":/MXVMainWindow/Resources/3 Synch/05-synchronisieren-erstimport.ico"));
        // Answering Yes opens the local copy and puts it first in the recent files.
        QVERIFY(doc()->isValid());
        QCOMPARE(doc()->filepath(), local());
        QCOMPARE(window()->recentFiles().value(0), local());
    }

    void diaryFileImportNotOpened()
    {
        QVERIFY(savedDiary(cloudFile()));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::No);
        dialogs.enqueue(path("p"));
        window()->importFirstDiaryFile(cloudFile());
        // Answering No still lists the copy but opens nothing and adds no recent file.
        QVERIFY(window()->isAutoSyncFile(local()));
        QVERIFY(!doc()->isValid());
        QVERIFY(window()->recentFiles().isEmpty());
    }

    void diaryFileAlreadyListed()
    {
        QVERIFY(savedDiary(cloudFile()));
        // The cloud file itself is listed with Ten, so the import stops at once with one box and
        // no folder dialog.
        window()->AddFile(cloudFile(), Ten);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        window()->importFirstDiaryFile(cloudFile());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Synchronisation ist für dieses Dokument bereits eingeschaltet."));
        QCOMPARE(dialogs.count(), 0);
    }

    // A second local diary of the name would share the cloud copy with the
    // listed one; the listed one imported again is taken.
    void diaryFileOfANameAlreadyListed_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("imported");
        // A listed diary in q and the import into p would share the same cloud copy, so the import
        // is refused and nothing is copied.
        QTest::newRow("another folder") << "q/Bau.bb2" << false;
        // The listed file is the target itself: it is replaced and keeps its single entry with the
        // new date.
        QTest::newRow("the same file") << "p/Bau.bb2" << true;
    }
    void diaryFileOfANameAlreadyListed()
    {
        QFETCH(QString, listed);
        QFETCH(bool, imported);
        QVERIFY(savedDiary(cloudFile(), Ten.addSecs(30)));
        // The listed file holds "lokal" with time Ten, which tells its date apart from the cloud
        // file's Ten plus 30 seconds.
        QVERIFY(write(path(listed), "lokal", Ten));
        window()->AddFile(path(listed), Ten);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Ok);
        // Only in the "same file" row does p/Bau.bb2 exist and bring up the box about an existing
        // file.
        boxes.enqueue(QMessageBox::Yes); // "Datei ersetzen" where it exists
        boxes.enqueue(QMessageBox::No);
        dialogs.enqueue(path("p"));
        window()->importFirstDiaryFile(cloudFile());
        // Either way exactly one entry is listed: the refused import adds none, the repeated one
        // adds no duplicate.
        QCOMPARE(window()->getAutoSyncFilePaths(), QStringList{path(listed)});
        // The date becomes the cloud time only where the file was imported again; the refused row
        // keeps Ten from AddFile.
        QCOMPARE(window()->GetDate(path(listed)), imported ? Ten.addSecs(30) : Ten);
        QCOMPARE(QFileInfo::exists(local()), imported);
        // The box about another document of the same name appears only in the refused row.
        QCOMPARE(anyTextContains(boxes, "anderes Dokument gleichen Namens"), !imported);
    }

    void diaryFileCancelledAtTheStart()
    {
        QVERIFY(savedDiary(cloudFile()));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Cancel on the first box ends the import before the folder dialog and lists nothing.
        boxes.enqueue(QMessageBox::Cancel);
        window()->importFirstDiaryFile(cloudFile());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(window()->autoSyncFiles().isEmpty());
    }

    // folders: what the folder dialogs return, in order; answers: the
    // answers to the box about the cloud client's folder; copiedTo: where the
    // diary ends up (empty: nowhere).
    void localFolder_data()
    {
        // cloudBoxes counts how often the box asking for a local folder outside the cloud folder
        // appears.
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("copiedTo");
        QTest::addColumn<int>("cloudBoxes");
        QTest::newRow("outside") << QStringList{"p"} << QList<int>{} << "p" << 0;
        // The cloud folder itself is refused once; after Ok the dialog is asked again and p is
        // taken.
        QTest::newRow("in the cloud folder, then outside")
            << QStringList{"drive/Apps/Harventis", "p"} << QList<int>{QMessageBox::Ok} << "p" << 1;
        // drive/Projekte lies inside the client's folder, drive, so it is refused too; Cancel ends
        // the import.
        QTest::newRow("in the client's folder, cancelled")
            << QStringList{"drive/Projekte"} << QList<int>{QMessageBox::Cancel} << "" << 1;
        // By characters: a folder whose name starts like the client's folder counts as inside it.
        QTest::newRow("name starting like the client's folder")
            << QStringList{"drive2", "p"} << QList<int>{QMessageBox::Ok} << "p" << 1;
        // No folder is queued, so the first folder dialog is cancelled and no copy is made.
        QTest::newRow("dialog cancelled") << QStringList{} << QList<int>{} << "" << 0;
    }
    void localFolder()
    {
        QFETCH(QStringList, folders);
        QFETCH(QList<int>, answers);
        QFETCH(QString, copiedTo);
        QFETCH(int, cloudBoxes);
        QVERIFY(savedDiary(cloudFile()));
        // Each folder the dialog returns must exist on disk.
        for (const QString& folder : folders)
            QVERIFY(QDir().mkpath(path(folder)));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Answers in order: the introduction, the notice before the dialog, one answer per refusal
        // box, and No to opening; rows that end early leave the last answers unused.
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Ok);
        for (int answer : answers)
            boxes.enqueue(QMessageBox::StandardButton(answer));
        boxes.enqueue(QMessageBox::No);
        for (const QString& folder : folders)
            dialogs.enqueue(path(folder));
        window()->importFirstDiaryFile(cloudFile());

        int shown = 0;
        for (const MXVMessageBox::Request& request : boxes.requests())
            if (request.text.startsWith(
                    "Sie müssen einen lokalen Ordner außerhalb des Cloud-Ordners wählen."))
                ++shown;
        QCOMPARE(shown, cloudBoxes);
        // Where the copy ends up, its bytes must equal the cloud file and it must be the only
        // listed file.
        if (copiedTo.isEmpty()) {
            QVERIFY(window()->autoSyncFiles().isEmpty());
        } else {
            const QString target = path(copiedTo + "/Bau.bb2");
            QCOMPARE(readAll(target), readAll(cloudFile()));
            QCOMPARE(window()->getAutoSyncFilePaths(), QStringList{target});
        }
    }

    // answer to the name clash: Yes "Datei ersetzen", No "Anderen Ordner wählen", Cancel.
    void nameClash_data()
    {
        // otherFolder is returned by the second dialog after "Anderen Ordner wählen" (empty: that
        // dialog is cancelled); listed is the folder whose Bau.bb2 ends up listed (empty: none).
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("otherFolder");
        QTest::addColumn<QString>("listed");
        QTest::newRow("replace") << int(QMessageBox::Yes) << ""
                                 << "p";
        QTest::newRow("other folder") << int(QMessageBox::No) << "q"
                                      << "q";
        // A folder chosen here is not checked against the cloud folder.
        QTest::newRow("other folder in the cloud client's folder") << int(QMessageBox::No) << "drive/Projekte"
                                                                   << "drive/Projekte";
        QTest::newRow("other folder cancelled") << int(QMessageBox::No) << ""
                                                << "";
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << ""
                                << "";
    }
    void nameClash()
    {
        QFETCH(int, answer);
        QFETCH(QString, otherFolder);
        QFETCH(QString, listed);
        // The cloud diary gets Ten plus 60 seconds, and a local Bau.bb2 holding "lokal" makes the
        // clash happen in p.
        QVERIFY(savedDiary(cloudFile(), Ten.addSecs(60)));
        QVERIFY(write(local(), "lokal"));
        if (!otherFolder.isEmpty())
            QVERIFY(QDir().mkpath(path(otherFolder)));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        answerUpToTheClash(boxes, dialogs, QMessageBox::StandardButton(answer));
        // No to opening the imported diary, queued after the clash answer.
        boxes.enqueue(QMessageBox::No);
        // Only the No answer leads to a second folder dialog, cancelled when otherFolder is empty.
        if (answer == QMessageBox::No) {
            if (otherFolder.isEmpty())
                dialogs.enqueueCancel();
            else
                dialogs.enqueue(path(otherFolder));
        }
        window()->importFirstDiaryFile(cloudFile());

        // The clash is the third box, after the introduction and the notice before the dialog.
        const MXVMessageBox::Request clash = boxes.requests().at(2);
        QCOMPARE(clash.icon, MXVMessageBox::Warning);
        QCOMPARE(clash.text, QDir::toNativeSeparators(local()) + QStringLiteral(" besteht bereits.\n"));
        QCOMPARE(clash.buttonTexts.value(QMessageBox::Yes), QStringLiteral("Datei ersetzen"));
        QCOMPARE(clash.buttonTexts.value(QMessageBox::No), QStringLiteral("Anderen Ordner wählen"));
        if (listed.isEmpty()) {
            QVERIFY(window()->autoSyncFiles().isEmpty());
        } else {
            const QString target = path(listed + "/Bau.bb2");
            QCOMPARE(window()->getAutoSyncFilePaths(), QStringList{target});
            QCOMPARE(readAll(target), readAll(cloudFile()));
            // The imported copy keeps the cloud file's time, Ten plus 60 seconds.
            QCOMPARE(CloudCopy::lastModifiedInSeconds(target), Ten.addSecs(60));
        }
        // Unless p was replaced, the existing local file keeps its "lokal" bytes.
        if (listed != QLatin1String("p"))
            QCOMPARE(readAll(local()), QByteArray("lokal"));
    }

    // A second clash in the other folder brings the box again.
    void nameClashAgainInTheOtherFolder()
    {
        QVERIFY(savedDiary(cloudFile()));
        QVERIFY(write(local(), "lokal"));
        QVERIFY(write(path("q/Bau.bb2"), "auch lokal"));
        QVERIFY(QDir().mkpath(path("r")));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Ok for the introduction and the notice, No for the clash in p, No for the clash in q,
        // and a last No to opening the copy made in r.
        for (QMessageBox::StandardButton answer :
             {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::No, QMessageBox::No, QMessageBox::No})
            boxes.enqueue(answer);
        dialogs.enqueue(path("p"));
        dialogs.enqueue(path("q"));
        dialogs.enqueue(path("r"));
        window()->importFirstDiaryFile(cloudFile());
        // The fourth box is the second clash, naming q/Bau.bb2.
        QCOMPARE(boxes.requests().at(3).text,
                 QDir::toNativeSeparators(path("q/Bau.bb2")) + " besteht bereits.\n");
        QCOMPARE(window()->getAutoSyncFilePaths(), QStringList{path("r/Bau.bb2")});
        QCOMPARE(readAll(local()), QByteArray("lokal"));
        QCOMPARE(readAll(path("q/Bau.bb2")), QByteArray("auch lokal"));
    }

    // The copy of a large diary shows a notice while it runs (above 200
    // whole MB); the copy fails here on a full disk, which keeps the test
    // from writing hundreds of MB and leaves the existing local file as it was.
    void largeDiaryAndFailedCopy_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("notice");
        // 201,000,000 bytes are 201 whole millions, above 200, so the notice shows; 200,999,999
        // are 200 whole millions and show none. Counting in 1,048,576-byte units would give about
        // 191 and no notice in either row.
        QTest::newRow("201,000,000 bytes") << qint64(201000000) << true;
        QTest::newRow("200,999,999 bytes") << qint64(200999999) << false;
    }
    void largeDiaryAndFailedCopy()
    {
        QFETCH(qint64, size);
        QFETCH(bool, notice);
        {
            // resize sets the file to size bytes without writing them one by one; the block closes
            // the file before the import reads it.
            QFile big(cloudFile());
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(size));
        }
        // An existing local file makes the import take the clash path, answered with "Datei
        // ersetzen".
        QVERIFY(write(local(), "lokal"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        answerUpToTheClash(boxes, dialogs, QMessageBox::Yes); // "Datei ersetzen"
        {
            // The full disk applies only while this one import runs.
            FullDisk full;
            window()->importFirstDiaryFile(cloudFile());
        }
        bool noticeShown = false;
        // The notice counts as shown if any recorded text matches it exactly, naming p with native
        // separators.
        for (const MXVMessageBox::Request& request : boxes.requests())
            noticeShown =
                noticeShown || request.text == QStringLiteral("Das Dokument Bau.bb2 wird in den Ordner\n "
                                                              "%1\n kopiert.")
                                                   .arg(QDir::toNativeSeparators(path("p")));
        QCOMPARE(noticeShown, notice);
        // The copy failure is reported in the last box, a critical file error whose text names the
        // document and the folder and then an error part.
        const MXVMessageBox::Request error = boxes.last();
        QCOMPARE(error.title, QStringLiteral("Dateifehler"));
        QCOMPARE(error.icon, MXVMessageBox::Critical);
        QVERIFY2(error.text.startsWith("Kopieren des Dokuments Bau.bb2 in den Ordner\n"),
                 qPrintable(error.text));
        QVERIFY(error.text.contains("\n\nFehler "));
        // After the failed copy the old local file keeps its bytes and p holds no other file, such
        // as a partly written copy.
        QCOMPARE(readAll(local()), QByteArray("lokal"));
        QCOMPARE(QDir(path("p")).entryList(QDir::Files), QStringList{"Bau.bb2"});
        QVERIFY(window()->autoSyncFiles().isEmpty());
    }

    void replacingADiaryOpenHereIsRefused()
    {
        // Both the cloud file and the local file are real diaries, so the local one can be opened.
        QVERIFY(savedDiary(cloudFile()));
        QVERIFY(savedDiary(local()));
        const QByteArray before = readAll(local());
        bool reportError = true;
        // With the local diary open, replacing it must be refused.
        QVERIFY(doc()->open(local(), &reportError));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        answerUpToTheClash(boxes, dialogs, QMessageBox::Yes); // "Datei ersetzen"
        window()->importFirstDiaryFile(cloudFile());
        const MXVMessageBox::Request error = boxes.last();
        QCOMPARE(error.title, QStringLiteral("Fehler"));
        QVERIFY(error.text.endsWith("\n\nDas Dokument ist momentan zur Bearbeitung geöffnet."));
        QCOMPARE(readAll(local()), before);
        // The open diary's working copy is still there, so the import left the open document
        // alone.
        QVERIFY(QFileInfo::exists(MXVDocument::workingCopyPath(local())));
        QVERIFY(window()->autoSyncFiles().isEmpty());
    }

    void leftoverWorkingCopyIsPutAside()
    {
        QVERIFY(savedDiary(cloudFile()));
        QVERIFY(write(local(), "lokal"));
        // A working copy left beside the local file, with content that must not be lost.
        QVERIFY(write(MXVDocument::workingCopyPath(local()), "ungesicherte Arbeit"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        answerUpToTheClash(boxes, dialogs, QMessageBox::Yes); // "Datei ersetzen"
        // Ok answers the box about where the working copy was put.
        boxes.enqueue(QMessageBox::Ok);                       // where the working copy went
        boxes.enqueue(QMessageBox::No);
        window()->importFirstDiaryFile(cloudFile());
        // The replace goes ahead: the local file now equals the cloud file and is listed.
        QCOMPARE(readAll(local()), readAll(cloudFile()));
        QVERIFY(window()->isAutoSyncFile(local()));
        QVERIFY(!QFileInfo::exists(MXVDocument::workingCopyPath(local())));
        // The working copy is moved aside into p under a name starting with
        // Bau.bb2.leftover-workingcopy-, exactly once and with its content intact.
        const QStringList aside =
            QDir(path("p")).entryList({QStringLiteral("Bau.bb2.leftover-workingcopy-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(local(aside.first())), QByteArray("ungesicherte Arbeit"));
    }

    // Two computers on one cloud folder: A switches its diary on, B takes it
    // over, by the first import or by switching on its own older copy and
    // keeping the cloud version. Both leave B listed and in step, and A's
    // next save reaches B.
    void secondComputer_data()
    {
        QTest::addColumn<bool>("firstImport");
        QTest::newRow("first import") << true;
        QTest::newRow("switched on, cloud version kept") << false;
    }
    void secondComputer()
    {
        // Selects between the first import and switching on B's own older copy.
        QFETCH(bool, firstImport);
        const QString onA = path("a/Bau.bb2");
        const QString onB = path("b/Bau.bb2");
        // A's diary dates from ten minutes before Ten; openDocument returns 0 when it opens.
        QVERIFY(savedDiary(onA, Ten.addSecs(-600)));
        QCOMPARE(window()->openDocument(onA, true, true), 0);
        {
            MessageBoxRecorder boxes;
            boxes.enqueue(QMessageBox::Ok);
            // Switching on sync copies A's diary to the cloud; the one Ok answers its box.
            QVERIFY(window()->startCloudSync(false));
        }
        // A's window closes, so B works in a new window with settings of its own.
        AppTestWindow::close(m_window);
        const QByteArray fromA = readAll(cloudFile());

        // Computer B with settings of its own.
        QSettings().clear();
        // The cloud settings are set again after clearing, with the same cloud folder as A.
        useGoogleDrive();
        if (firstImport) {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            // Ok for the introduction and the notice before the dialog, then No to opening; b has
            // no Bau.bb2, so no clash is asked.
            boxes.enqueue(QMessageBox::Ok);
            boxes.enqueue(QMessageBox::Ok);
            boxes.enqueue(QMessageBox::No);
            QVERIFY(QDir().mkpath(path("b")));
            dialogs.enqueue(path("b"));
            window()->importFirstDiaryFile(cloudFile());
        } else {
            // B's own copy is twenty minutes older than Ten and older than A's; keeping the cloud
            // version overwrites it with A's bytes.
            QVERIFY(savedDiary(onB, Ten.addSecs(-1200)));
            QCOMPARE(window()->openDocument(onB, true, true), 0);
            MessageBoxRecorder boxes;
            boxes.enqueue(QMessageBox::Ok);
            boxes.enqueue(QMessageBox::No); // "Cloud-Version behalten"
            QVERIFY(window()->startCloudSync(false));
            // B's diary is closed so the synchronisations below work on the file on disk.
            QVERIFY(doc()->close());
        }
        // Either way only B's file is listed, with A's bytes and the cloud file's time as the date
        // of the last synchronisation.
        QCOMPARE(window()->getAutoSyncFilePaths(), QStringList{onB});
        QCOMPARE(readAll(onB), fromA);
        QCOMPARE(CloudCopy::lastModifiedInSeconds(onB), CloudCopy::lastModifiedInSeconds(cloudFile()));
        QCOMPARE(window()->GetDate(onB), CloudCopy::lastModifiedInSeconds(onB));
        {
            MessageBoxRecorder boxes;
            // Result 0 with no box: B is in step with the cloud.
            QCOMPARE(window()->syncWithCloud(onB, cloud()), 0);
            QVERIFY(boxes.isEmpty());
        }
        // A saves again: the cloud copy is newer than B's last synchronisation.
        QVERIFY(write(cloudFile(), fromA + "neu"));
        QVERIFY(setTime(cloudFile(), window()->GetDate(onB).addSecs(60)));
        MessageBoxRecorder boxes;
        // Result 2: the newer cloud copy is taken into B and the stored date moves to its time.
        QCOMPARE(window()->syncWithCloud(onB, cloud()), 2);
        QCOMPARE(readAll(onB), fromA + "neu");
        QCOMPARE(window()->GetDate(onB), CloudCopy::lastModifiedInSeconds(cloudFile()));
    }

    // --- an exchange file ------------------------------------------------------------------
    // database: the "database" value (null: none); name: the file's name;
    // title and text: the warning.
    void exchangeFileRefused_data()
    {
        // Every row must be refused with one box, leaving the file, the cloud folder, the drive
        // folder and the open document as they were.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString invalid =
            "Die Datei %1 kann nicht importiert werden, da sie keine gültige Austauschdatei ist.";
        const QString naming =
            "Die Synchronisation der Datei %1 ist nicht möglich, da der Dateiname nicht den "
            "Regeln zur automatischen Synchronisation entspricht.";
        // A null string becomes an empty QVariant, so this row has no database value, unlike the
        // empty string in the next row.
        QTest::newRow("no database value")
            << QString() << "Nord" + Stamp << "Synchronisationsfehler" << invalid;
        QTest::newRow("empty database value") << ""
                                              << "Nord" + Stamp << "Synchronisationsfehler" << invalid;
        // The file is named for Nord but its value names Sued.bb2, so the name does not fit the
        // rules.
        QTest::newRow("other diary") << "Sued.bb2"
                                     << "Nord" + Stamp << "Synchronisationsfehler" << naming;
        QTest::newRow("colons") << "Nord.bb2"
                                << "Nord.2024-05-01T08:30:00.bed"
                                << "Synchronisationsfehler" << naming;
        QTest::newRow("folder in the database value") << "../Nord.bb2"
                                                      << "Nord" + Stamp << "Synchronisationsfehler" << naming;
    }
    void exchangeFileRefused()
    {
        QFETCH(QString, database);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString file = cloudFile(name);
        {
            // The writer is created for Nord.bb2, then setMeta replaces the database value with
            // the row's; the block closes the writer before the bytes are read.
            ExchangeFileWriter writer(file, QStringLiteral("Nord.bb2"));
            QVERIFY(writer.isValid());
            QVERIFY(writer.setMeta(QStringLiteral("database"), database.isNull() ? QVariant() : database));
        }
        // Snapshots of the file, the open document and the entries in drive, compared after the
        // import.
        const QByteArray before = readAll(file);
        const QString open = doc()->isValid() ? doc()->filepath() : QString();
        const QStringList elsewhere = QDir(path("drive")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // The cloud folder is passed as well as the exchange file.
        window()->importFirstExchangeFile(file, cloud());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, title);
        QCOMPARE(boxes.last().text, text.arg(file));
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(readAll(file), before);
        // The cloud folder still holds only the exchange file.
        QCOMPARE(QDir(cloud()).entryList(QDir::Files), QStringList{name});
        QCOMPARE(QDir(path("drive")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), elsewhere);
        QCOMPARE(doc()->isValid() ? doc()->filepath() : QString(), open);
    }

    void exchangeFileOfTheOpenDiary_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("text");
        // The text differs with whether the open diary is listed for automatic synchronisation.
        QTest::newRow("synchronised")
            << true
            << "Die Zieldatei Nord.bb2 ist bereits geöffnet und die automatische "
               "Synchronisation ist eingeschaltet.\nSpeichern Sie die Datei, um die "
               "Daten zu importieren.";
        QTest::newRow("not synchronised") << false
                                          << "Die Zieldatei Nord.bb2 ist bereits geöffnet.\nSchalten Sie die "
                                             "automatische Synchronisation ein, um die Daten zu importieren.";
    }
    void exchangeFileOfTheOpenDiary()
    {
        QFETCH(bool, listed);
        QFETCH(QString, text);
        QVERIFY(savedDiary(local("Nord.bb2")));
        if (listed)
            window()->AddFile(local("Nord.bb2"), Ten);
        bool reportError = true;
        // The diary the exchange file names is open here, so the import only warns.
        QVERIFY(doc()->open(local("Nord.bb2"), &reportError));
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 2));
        MessageBoxRecorder boxes;
        window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().text, text);
        // The diary keeps its two reports and the exchange file stays in the cloud folder.
        QCOMPARE(reportsIn(local("Nord.bb2")), 2);
        QVERIFY(QFileInfo::exists(cloudFile("Nord" + Stamp)));
    }

    // A diary already synchronised here: the other open diary is saved and
    // closed, the diary brought in step, opened, the waiting files imported
    // and saved. "AltNord.bb2" is listed first but is another diary.
    void exchangeFileOfAnAutomaticallySynchronisedDiary()
    {
        QVERIFY(savedDiary(local("AltNord.bb2")));
        // AltNord and Nord both exist locally and in the cloud folder.
        QVERIFY(QFile::copy(local("AltNord.bb2"), cloudFile("AltNord.bb2")));
        QVERIFY(savedDiary(local("Nord.bb2")));
        QVERIFY(QFile::copy(local("Nord.bb2"), cloudFile("Nord.bb2")));
        // Nord's cloud copy gets Ten, the date listed below, so Nord counts as in step.
        QVERIFY(setTime(cloudFile("Nord.bb2"), Ten));
        window()->AddFile(local("Nord.bb2"), Ten);
        // AltNord is listed with its own file time, so it is in step as well.
        window()->AddFile(local("AltNord.bb2"), CloudCopy::lastModifiedInSeconds(local("AltNord.bb2")));
        QVERIFY(savedDiary(local("Other.bb2")));
        QCOMPARE(window()->openDocument(local("Other.bb2"), true, true), 0);
        // A new report in the open diary and the flag set make it a changed diary that the import
        // must ask about.
        editor()->actionNew();
        g_changedByUser = true;
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 2));
        // The count in memory, which the diary on disk must reach once it is saved.
        const int otherReports = doc()->modelEntryAll()->rowCount();

        MessageBoxRecorder boxes;
        // Open answers the question whether to open Nord; Save answers the box about the changed
        // diary open before.
        boxes.enqueue(QMessageBox::Open);
        boxes.enqueue(QMessageBox::Save); // the changed diary open before
        window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());

        QCOMPARE(boxes.requests().at(1).title, QStringLiteral("Dokument geändert"));
        QCOMPARE(
            boxes.requests().first().text,
            QStringLiteral("Die gewählte Austauschdatei gehört zur Rivuvoroziz-Datei %1.\nFür diese "
                           "Rivuvoroziz-Datei ist die automatische Synchronisation bereits aktiviert.\nSoll "
                           "die Rivuvoroziz-Datei jetzt geöffnet werden, um die Austauschdatei zu "
                           "importieren?")
                .arg(local("Nord.bb2")));
        QCOMPARE(boxes.requests().first().buttonTexts.value(QMessageBox::Open),
                 QStringLiteral("Datei öffnen"));
        // The changed diary was saved: its file now holds the count taken before the import.
        QCOMPARE(reportsIn(local("Other.bb2")), otherReports);
        QVERIFY(doc()->isValid());
        QCOMPARE(doc()->filepath(), local("Nord.bb2"));
        // Nord holds its two reports plus the two imported, four in all, is saved, and its cloud
        // copy matches it.
        QCOMPARE(reportsIn(local("Nord.bb2")), 4);
        QCOMPARE(readAll(cloudFile("Nord.bb2")), readAll(local("Nord.bb2")));
        // The exchange file is deleted once imported, and the changed flag is cleared.
        QVERIFY(!QFileInfo::exists(cloudFile("Nord" + Stamp)));
        QVERIFY(!g_changedByUser);
        // AltNord, whose name ends in Nord.bb2, is left with its two reports and stays listed.
        QCOMPARE(reportsIn(local("AltNord.bb2")), 2);
        QVERIFY(window()->isAutoSyncFile(local("AltNord.bb2")));
    }

    void exchangeFileOfAnAutomaticallySynchronisedDiaryCancelled()
    {
        QVERIFY(savedDiary(local("Nord.bb2")));
        QVERIFY(QFile::copy(local("Nord.bb2"), cloudFile("Nord.bb2")));
        window()->AddFile(local("Nord.bb2"), Ten);
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 2));
        MessageBoxRecorder boxes;
        // Cancel on the question opens nothing and leaves Nord with its two reports.
        boxes.enqueue(QMessageBox::Cancel);
        window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!doc()->isValid());
        QCOMPARE(reportsIn(local("Nord.bb2")), 2);
    }

    // Results of the synchronisation that end it: the entry goes, nothing is opened.
    void exchangeFileOfADiaryThatCannotBeSynchronised_data()
    {
        QTest::addColumn<bool>("localFile");
        QTest::addColumn<bool>("cloudCopy");
        QTest::addColumn<bool>("lastSync");
        // The number in each row name is the synchronisation result that row brings about.
        QTest::newRow("cloud copy missing (-2)") << true << false << true;
        QTest::newRow("local diary missing (-3)") << false << true << true;
        QTest::newRow("both missing (-4)") << false << false << true;
        QTest::newRow("no last synchronisation (-6)") << true << true << false;
    }
    void exchangeFileOfADiaryThatCannotBeSynchronised()
    {
        QFETCH(bool, localFile);
        QFETCH(bool, cloudCopy);
        QFETCH(bool, lastSync);
        QVERIFY(savedDiary(local("Nord.bb2")));
        if (cloudCopy)
            QVERIFY(QFile::copy(local("Nord.bb2"), cloudFile("Nord.bb2")));
        if (!localFile)
            QVERIFY(QFile::remove(local("Nord.bb2")));
        // A null date stands for no last synchronisation.
        window()->AddFile(local("Nord.bb2"), lastSync ? Ten : QDateTime());
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 2));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Open);
        // No answers the box about a cloud copy without its diary, where it comes up.
        boxes.enqueue(QMessageBox::No); // keeps a cloud copy without its diary
        window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());
        // The entry is removed, nothing is opened and the exchange file stays.
        QVERIFY(!window()->isAutoSyncFile(local("Nord.bb2")));
        QVERIFY(!doc()->isValid());
        QVERIFY(QFileInfo::exists(cloudFile("Nord" + Stamp)));
    }

    // A diary exchanged by hand: opened, switched on quietly and moved to the automatic list.
    void exchangeFileOfAManuallySynchronisedDiary()
    {
        QVERIFY(savedDiary(local("Nord.bb2")));
        {
            CBtSettings settings;
            // Nord is stored in the manual list beside AltNord, and the window reads that list.
            SyncLists::saveManual(settings, {local("AltNord.bb2"), local("Nord.bb2")});
        }
        window()->loadManualSyncFiles();
        QVERIFY(window()->isManualSyncFile(local("Nord.bb2")));
        // Three reports are added to the diary's two, five in all.
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 3));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Open);
        // Open is the only answer: switching Nord on asks nothing and shows no closing notice.
        window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());

        QVERIFY(boxes.requests().first().text.contains("ist die manuelle Synchronisation aktiviert"));
        QVERIFY(boxes.requests().first().text.contains(local("Nord.bb2")));
        // Quietly: neither the introduction nor the closing notice of switching on.
        QVERIFY(!anyTextContains(boxes, "Mit der Synchronisation über eine Cloud"));
        QVERIFY(!anyTextContains(boxes, "im Hintergrund von der Cloud-Software hochgeladen"));
        QVERIFY(doc()->isValid());
        QCOMPARE(doc()->filepath(), local("Nord.bb2"));
        QVERIFY(window()->isAutoSyncFile(local("Nord.bb2")));
        // Nord moves from the manual list to the automatic one.
        QVERIFY(!window()->isManualSyncFile(local("Nord.bb2")));
        QCOMPARE(reportsIn(local("Nord.bb2")), 5);
        QCOMPARE(readAll(cloudFile("Nord.bb2")), readAll(local("Nord.bb2")));
        // With automatic synchronisation on for the open diary, only stopping it is offered.
        QVERIFY(!window()->findChild<QAction*>(QStringLiteral("actionStartCloudSync"))->isEnabled());
        QVERIFY(window()->findChild<QAction*>(QStringLiteral("actionStopCloudSync"))->isEnabled());
    }

    // A diary unknown here: a new one saved in the chosen folder under the
    // diary's name, holding only what the app sent, switched on quietly.
    void exchangeFileBecomesANewDiary()
    {
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 2));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path("p"));
        // No diary named Nord is known, so the import asks for a folder and saves a new diary
        // there under that name.
        window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());

        QCOMPARE(boxes.requests().first().text,
                 QStringLiteral(
                     "Wählen Sie im folgenden Dialog den Ordner, in dem Sie das Dokument speichern wollen."));
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(!anyTextContains(boxes, "Mit der Synchronisation über eine Cloud"));
        QVERIFY(doc()->isValid());
        QCOMPARE(doc()->filepath(), local("Nord.bb2"));
        QCOMPARE(window()->getAutoSyncFilePaths(), QStringList{local("Nord.bb2")});
        QCOMPARE(reportsIn(local("Nord.bb2")), 2);
        // No company rows of categories '1' or '-1' are stored and none are loaded, so the new
        // diary holds only the two reports that were sent.
        QCOMPARE(countIn(local("Nord.bb2"), "SELECT count(*) FROM company WHERE category IN ('1', '-1')"), 0);
        QCOMPARE(doc()->modelCompany1()->rowCount(), 0);
        QCOMPARE(readAll(cloudFile("Nord.bb2")), readAll(local("Nord.bb2")));
        // The new diary is listed with its own file time and its cloud copy matches it.
        QCOMPARE(window()->GetDate(local("Nord.bb2")), CloudCopy::lastModifiedInSeconds(local("Nord.bb2")));
        QVERIFY(!QFileInfo::exists(cloudFile("Nord" + Stamp)));
        QVERIFY(!g_changedByUser);
    }

    void exchangeFileNewDiaryNameClash()
    {
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 1));
        // A file named Nord.bb2 already in p blocks saving the new diary there.
        QVERIFY(write(local("Nord.bb2"), "lokal"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Ok);
        // Ok answers the notice before the dialog; Cancel answers whatever follows, so the clash
        // box comes last.
        boxes.enqueue(QMessageBox::Cancel);
        dialogs.enqueue(path("p"));
        window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Datei Nord.bb2 existiert bereits in dem gewählten Ordner.\n"));
        // The existing file keeps its bytes; nothing is listed and no Nord.bb2 reaches the cloud
        // folder.
        QCOMPARE(readAll(local("Nord.bb2")), QByteArray("lokal"));
        QVERIFY(window()->autoSyncFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(cloudFile("Nord.bb2")));
    }

    void exchangeFileNewDiaryNotSaved()
    {
        QVERIFY(exchangeFile(cloudFile("Nord" + Stamp), "Nord.bb2", 2));
        // An empty new diary is used as it is.
        QVERIFY(window()->newDocument(1));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path("p"));
        {
            // The save of the new diary fails on the full disk during this import only.
            FullDisk full;
            window()->importFirstExchangeFile(cloudFile("Nord" + Stamp), cloud());
        }
        // The failed save is reported in a box titled "Fehler".
        QVERIFY(box(boxes, QStringLiteral("Fehler")));
        QCOMPARE(box(boxes, QStringLiteral("Fehler"))->text,
                 QStringLiteral("Beim Speichern des Rivuvorozizs ist ein Fehler aufgetreten!"));
        // The unsaved new diary stays open.
        QVERIFY(doc()->isValid());
        // The diary stays open but not under the name Nord.bb2, and no such file exists in p.
        QCOMPARE(QFileInfo(doc()->filepath()).fileName() == QLatin1String("Nord.bb2"), false);
        QVERIFY(!QFileInfo::exists(local("Nord.bb2")));
        QVERIFY(window()->autoSyncFiles().isEmpty());
        // The exchange file stays in the cloud folder as its only file.
        QCOMPARE(QDir(cloud()).entryList(QDir::Files), QStringList{"Nord" + Stamp});
    }
};

RVZ_TEST_MAIN(TestMainWindowFirstImport)
#include "tst_mainwindowfirstimport.moc"

/*
 * Tests the main window's master-data export ("Stammdaten Export"), which writes a follow-up diary
 * for the open one and leaves the window showing it. Each test gets a fresh temporary HOME and
 * cleared settings from init(), saves a diary at p/Nord.bb2 through savedDiary(), queues the
 * answers of file dialogs and message boxes in recorders, triggers the export and then checks the
 * open path, the exportedTo and exportedFrom meta values, the files on disk and the
 * synchronisation lists. The window is created lazily by window() and closed again in cleanup(),
 * so no test sees another's window. FullFolder replaces the DurableFile operations for the scope
 * of one test to make copies into one folder fail.
 */
#include "AppTestWindow.h"
#include "CloudTestFiles.h"
#include "app/MXVFileSizeDialog.h"
#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/NamedConnection.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "resources/RvzResources.h"
#include "sync/SyncLists.h"

#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "PermissionRows.h"
#include "RollbackJournal.h"
#include "TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>

namespace {

using CloudTestFiles::readAll;
using CloudTestFiles::valueInFile;
using CloudTestFiles::Window;

// Copies into one folder end with a full disk; all others go through.
class FullFolder : public DurableFile::Operations
{
public:
    // The path is made canonical and ends in "/", so a prefix test matches files inside the folder
    // but not a sibling such as "q2". The folder has to exist before construction, which is why
    // the failing-copy test creates it first.
    explicit FullFolder(const QString& folder) : m_folder(QFileInfo(folder).canonicalFilePath() + "/")
    {
        // Only one operations object is installed at a time; the destructor removes it again, so
        // the full disk lasts exactly as long as the object's scope.
        DurableFile::setOperations(this);
    }
    ~FullFolder() override { DurableFile::setOperations(nullptr); }
    // Decides by where the output descriptor points. Reading /proc/self/fd makes this Linux-only;
    // any copy outside the folder keeps the default behaviour.
    int copy(int in, int out, qint64 size) override
    {
        // The link target is the descriptor's resolved path, e.g. "/tmp/x/q/Nord-2.bb2", which
        // starts with the canonical "/tmp/x/q/" and so reports a full disk.
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(out));
        if (target.startsWith(m_folder))
            return ENOSPC;
        return Operations::copy(in, out, size);
    }

private:
    QString m_folder;
};

// Reads where a diary was exported to. A null result means it has never been exported, which the
// refusal tests rely on.
const char* const ExportedTo = "SELECT value FROM meta WHERE key = 'exportedTo'";
// Reads the CREATE statement of entry_progress, so a test can see whether a file still has the
// earlier "date DATE NOT NULL" column.
const char* const ProgressTable = "SELECT sql FROM sqlite_master WHERE name = 'entry_progress'";

// Runs statements on a diary file no document has open.
bool runOnFile(const QString& path, const QStringList& statements)
{
    // The statements run in order on their own connection and stop at the first failure;
    // statements that already ran stay applied.
    NamedConnection connection(QStringLiteral("CHANGE_FILE"), path);
    for (const QString& sql : statements) {
        QSqlQuery query(connection.db());
        if (!query.exec(sql))
            return false;
    }
    return true;
}

} // namespace

class TestMainWindowFollowUp : public QObject
{
    Q_OBJECT

private:
    // Recreated in init() and removed in cleanup(); every path a test uses lies below it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Saved once per test case, so cleanup() can put HOME back after each test has redirected it.
    QByteArray m_realHome;
    // Stays empty until window() is first called and is closed by cleanup().
    std::unique_ptr<Window> m_window;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // The predecessor diary each test saves and exports from.
    QString nord() const { return path(QStringLiteral("p/Nord.bb2")); }
    // The follow-up name the tests put into the file dialog.
    QString next() const { return path(QStringLiteral("p/Nord-2.bb2")); }
    Window* window()
    {
        // Opening on first use means the window is created after init() has redirected HOME and
        // cleared the settings.
        if (!m_window)
            m_window = AppTestWindow::open<Window>();
        return m_window.get();
    }
    MXVDocument* doc() { return window()->document(); }
    // Queries the database of the document that is open now, which after a successful export is
    // the follow-up. A failed query or an empty result yields a null QVariant.
    QVariant valueInDiary(const QString& sql)
    {
        QSqlQuery query(*MXVDocument::getDatabase());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    bool savedDiary(const QString& file)
    {
        // Its own recorder is in scope, so boxes raised while closing and saving are not counted
        // by the test's recorder.
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        // The folder, e.g. p, has to exist before save() can write into it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!doc()->newDocument(false) || doc()->save(file) != MXVDocument::SaveDone)
            return false;
        // A freshly saved diary counts as unchanged; otherwise the export would first ask to save,
        // as unsavedEditsAskFirst shows when it sets the flag.
        g_changedByUser = false;
        return true;
    }
    QString cloud() const { return path(QStringLiteral("drive/Apps/Harventis")); }
    // Points the cloud settings at the temporary drive folder and creates the folder the
    // synchronisation copies diaries into.
    void useGoogleDrive()
    {
        CBtSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), path(QStringLiteral("drive")));
        QDir().mkpath(cloud());
    }
    // The diaries the stored settings list for the automatic synchronisation.
    QStringList storedAutoSyncFiles()
    {
        // Reads the list back from the stored settings rather than from the window, so the tests
        // check what would persist.
        CBtSettings settings;
        QStringList files;
        for (const SyncFileEntry& entry : SyncLists::loadAuto(settings))
            files << entry.filePath;
        return files;
    }
    // Nord.bb2 with two reports, saved and switched to the automatic synchronisation.
    bool autoSyncedNord()
    {
        useGoogleDrive();
        if (!savedDiary(nord()))
            return false;
        MessageBoxRecorder boxes;
        if (doc()->modelEntryAll()->rowCount() < 2) {
            window()->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"))->actionNew();
            if (window()->saveDocument(false, true) != 0)
                return false;
        }
        return window()->startCloudSync(true) && window()->isAutoSyncFile(nord());
    }
    QString exchangeFile(int n) const
    {
        // The number is padded to 19 digits with zeros: n = 1 gives
        // ".../Nord.0000000000000000001.bed".
        return cloud() + QStringLiteral("/Nord.%1.bed").arg(n, 19, 10, QLatin1Char('0'));
    }
    QStringList privateTemporaries() const
    {
        // Lists file names in the document's private temporary folder, so a test can compare them
        // before and after an export.
        return QDir(MXVDocument::privateTempPath()).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Taken before init() first changes it.
        m_realHome = qgetenv("HOME");
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // HOME points into the temporary folder, so files placed under the home folder go there
        // and are removed with it.
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        QSettings().clear();
        g_changedByUser = false;
    }
    void cleanup()
    {
        // The window closes while HOME still points at the temporary folder; only then are the
        // settings cleared, HOME restored and the folder deleted.
        AppTestWindow::close(m_window);
        QSettings().clear();
        qputenv("HOME", m_realHome);
        m_dir.reset();
    }

    void followUpTakesOverTheManualRole()
    {
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->findChild<QAction*>("actionExportMasterData")->isEnabled());
        // Makes the predecessor a manual-synchronisation file, so the test can check that this
        // role moves to the follow-up.
        QVERIFY(window()->addManualSyncFile(nord()));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Stammdaten Export"));
        // The dialog starts in the predecessor's folder, shown with native separators.
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(path("p")));
        QCOMPARE(doc()->filepath(), next());
        // valueInFile reads the predecessor's file on disk, while valueInDiary on the next line
        // reads the open follow-up.
        QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
        QCOMPARE(valueInDiary("SELECT value FROM meta WHERE key = 'exportedFrom'").toString(), nord());
        QVERIFY(window()->isManualSyncFile(next()));
        // The follow-up opened by the export is not added to the recent files.
        QVERIFY(!window()->recentFiles().contains(next()));
    }

    void existingFollowUpIsNamedAndKept()
    {
        QVERIFY(savedDiary(nord()));
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            dialogs.enqueue(next());
            // The first export to Nord-2 runs in its own scope, so its recorders are gone before
            // the second export is checked.
            window()->on_actionExportMasterData_triggered();
        }
        QCOMPARE(window()->openDocument(nord(), true, true), 0);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Yes answers the question naming the existing follow-up; the export then goes on to
        // Nord-3.
        boxes.enqueue(QMessageBox::Yes);
        dialogs.enqueue(path("p/Nord-3.bb2"));
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Hinweis"));
        QCOMPARE(
            boxes.requests().first().text,
            QString("Die Stammdaten dieser Datei wurden bereits exportiert nach %1.\nExport der Stammdaten "
                    "fortsetzen?")
                .arg(QDir::toNativeSeparators(next())));
        QVERIFY(QFileInfo::exists(path("p/Nord-3.bb2")));
        // A second export leaves the predecessor's exportedTo on the first follow-up.
        QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
    }

    void unsavedEditsAskFirst()
    {
        QVERIFY(savedDiary(nord()));
        g_changedByUser = true;
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // No declines the save question, and the export stops before any file dialog opens.
        boxes.enqueue(QMessageBox::No);
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(
            boxes.last().text.startsWith("Die Datei wird vor dem Exportieren der Stammdaten gespeichert!"));
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(doc()->filepath(), nord());
    }

    void openDiaryIsNeverTheTarget_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("directly") << false;
        QTest::newRow("symbolic link") << true;
    }
    void openDiaryIsNeverTheTarget()
    {
        QFETCH(bool, link);
        QVERIFY(savedDiary(nord()));
        QString target = nord();
        // In the second row the chosen name is a symbolic link in another folder that resolves to
        // the open diary.
        if (link) {
            QDir().mkpath(path("q"));
            target = path("q/Nord.bb2");
            QVERIFY(QFile::link(nord(), target));
        }
        // Hidden files are listed too, so a temporary or journal file left behind would show up in
        // the comparison.
        const QStringList before = QDir(path("p")).entryList(QDir::Files | QDir::Hidden);
        // The bytes of the diary before the attempt; an empty array if it cannot be read.
        const QByteArray diary = [&] {
            QFile f(nord());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(target);
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.last().text, QStringLiteral("Sie können nicht in die Originaldatei exportieren!"));
        QCOMPARE(QDir(path("p")).entryList(QDir::Files | QDir::Hidden), before);
        QFile f(nord());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), diary);
        // A refused export writes no exportedTo into the open diary.
        QVERIFY(valueInDiary(ExportedTo).isNull());
    }

    // Nor one of the files the open diary keeps beside it, nor a name whose
    // own companions would be such files or one another: refused with a
    // message that names it, nothing written, the diary stays open.
    void ownFilesAndTheirCompanionsAreNoFollowUp_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("its documents database") << "p/Nord.bdd";
        QTest::newRow("its lock-info file") << "p/Nord.udf";
        QTest::newRow("its backup") << "p/Nord.bb2.bak";
        // Nord.bb3 is not one of the diary's own files, but its companions would collide with
        // them, as the row name says.
        QTest::newRow("a name that shares its documents database") << "p/Nord.bb3";
    }
    void ownFilesAndTheirCompanionsAreNoFollowUp()
    {
        QFETCH(QString, target);
        QVERIFY(savedDiary(nord()));
        const QStringList before = QDir(path("p")).entryList(QDir::Files | QDir::Hidden);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path(target));
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.count(), 1);
        // Each row gives one critical box whose text contains the refused path.
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(path(target))),
                 qPrintable(boxes.last().text));
        QCOMPARE(QDir(path("p")).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(doc()->filepath(), nord());
        QVERIFY(valueInDiary(ExportedTo).isNull());
    }

    // An older file at the chosen name, left with a hot journal beside it:
    // the journal goes with it, or SQLite would roll the old file's pages
    // into the follow-up diary when it opens it.
    void oldFilesJournalGoesWithIt()
    {
        QVERIFY(savedDiary(nord()));
        QTemporaryDir scratch;
        // The two statements and paths are handed to the helper, which prepares next() and its
        // journal; the scratch folder is left to the helper.
        QVERIFY(RollbackJournal::interruptedTransaction(nord(),
                                                        {QStringLiteral("UPDATE mxv SET name = 'Altbau'"),
                                                         QStringLiteral("UPDATE meta SET value = value")},
                                                        next(), next() + QStringLiteral("-journal"),
                                                        scratch.path()));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(doc()->filepath(), next());
        // The journal beside the chosen name is gone once the export has opened the follow-up.
        QVERIFY(!QFileInfo::exists(next() + QStringLiteral("-journal")));
        QCOMPARE(valueInDiary("SELECT value FROM meta WHERE key = 'exportedFrom'").toString(), nord());
        // An intact follow-up shows that none of the old file's pages were rolled into it.
        QCOMPARE(valueInDiary("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        // After saving, exportedFrom is still in the follow-up's file, not only in the open
        // connection.
        QCOMPARE(window()->saveDocument(false, true), 0);
        QCOMPARE(valueInFile(next(), "SELECT value FROM meta WHERE key = 'exportedFrom'").toString(), nord());
    }

    void failedCopyLeavesNoFollowUpBehind()
    {
        QVERIFY(savedDiary(nord()));
        const QStringList temporaries = privateTemporaries();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path("q/Nord-2.bb2"));
        // The folder must exist before FullFolder is constructed, since the constructor resolves
        // its canonical path.
        QDir().mkpath(path("q"));
        {
            FullFolder full(path("q"));
            // Only copies made during this call see the full disk.
            window()->on_actionExportMasterData_triggered();
        }
        QCOMPARE(boxes.last().text, QStringLiteral("Export-Datenbank konnte nicht erstellt werden!"));
        QCOMPARE(doc()->filepath(), nord());
        // A failed copy leaves neither the follow-up nor a partial file in q.
        QVERIFY(QDir(path("q")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Private temporaries created during the attempt are removed again.
        QCOMPARE(privateTemporaries(), temporaries);
        QVERIFY(valueInDiary(ExportedTo).isNull());
        // After the failure the diary stays open and is still marked as changed; saving it (next
        // lines) writes no exportedTo.
        QVERIFY(g_changedByUser);
        QCOMPARE(window()->saveDocument(false, true), 0);
        QVERIFY(valueInFile(nord(), ExportedTo).isNull());
    }

    void fileSizeWarningOffersTheFollowUp()
    {
        QVERIFY(savedDiary(nord()));
        {
            // An image row of 2,200,000 bytes makes the saved diary large enough for the file-size
            // dialog when it is opened.
            QVERIFY(DiaryFixture::insertRow(*MXVDocument::getDatabase(), "image",
                                            {{"id", 77}, {"image", QByteArray(2200000, 'x')}}));
            QCOMPARE(doc()->save(QString()), 0);
        }
        CBtSettings().setValue(QLatin1String(MXVFileSizeDialog::settingsKey), 1);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        // Clicking OK in the file-size dialog leads into the export, which takes next() from the
        // queued file dialog.
        ModalDriver::whenModal<MXVFileSizeDialog>([](MXVFileSizeDialog* dialog) { dialog->ok_clicked(); });
        // The export starts from openDocument(), and the window ends up on the follow-up.
        QCOMPARE(window()->openDocument(nord(), true, true), 0);
        QCOMPARE(doc()->filepath(), next());
        QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
    }
    // --- the hand-over of the automatic synchronisation -----------------------------------------
    void automaticSynchronisationMovesToTheFollowUp_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("moved") << true;
        QTest::newRow("kept on the predecessor") << false;
    }
    void automaticSynchronisationMovesToTheFollowUp()
    {
        QFETCH(bool, move);
        QVERIFY(autoSyncedNord());
        const QString nordInCloud = cloud() + QStringLiteral("/Nord.bb2");
        const QString nextInCloud = cloud() + QStringLiteral("/Nord-2.bb2");
        QVERIFY(QFileInfo::exists(nordInCloud));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        // The first box asks whether to move the automatic synchronisation; the Ok queued next
        // answers the box that follows when it is switched off.
        boxes.enqueue(move ? QMessageBox::Yes : QMessageBox::No);
        boxes.enqueue(QMessageBox::Ok); // switching off: go on
        window()->on_actionExportMasterData_triggered();
        const MXVMessageBox::Request question = boxes.requests().first();
        QCOMPARE(question.title, QStringLiteral("Automatische Synchronisation"));
        QCOMPARE(question.text,
                 QString("Für die Datei\n%1\nist die automatische Synchronisation eingeschaltet.\n\n"
                         "Automatische Synchronisation jetzt ausschalten und für Datei \n%2\neinschalten?")
                     .arg(QDir::toNativeSeparators(nord()), QDir::toNativeSeparators(next())));
        QCOMPARE(doc()->filepath(), next());
        QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
        if (move) {
            QCOMPARE(storedAutoSyncFiles(), QStringList{next()});
            // When moved, the predecessor's cloud copy is deleted and the follow-up's copy matches
            // its file byte for byte.
            QVERIFY(!QFileInfo::exists(nordInCloud));
            QCOMPARE(readAll(nextInCloud), readAll(next()));
            QVERIFY(window()->findChild<QAction*>("actionStopCloudSync")->isEnabled());
            QVERIFY(!window()->findChild<QAction*>("actionStartCloudSync")->isEnabled());
        } else {
            // When kept, the cloud still holds the predecessor and nothing for the follow-up.
            QCOMPARE(storedAutoSyncFiles(), QStringList{nord()});
            QCOMPARE(readAll(nordInCloud), readAll(nord()));
            QVERIFY(!QFileInfo::exists(nextInCloud));
        }
    }

    // The app's reports waiting in the cloud folder go into the predecessor,
    // and the follow-up numbers its first report after them.
    void waitingExchangeFilesGoIntoThePredecessor()
    {
        QVERIFY(autoSyncedNord());
        for (int n = 1; n <= 2; ++n) {
            // Two exchange files with ids 501 and 502, numbers "701" and "702" and dates of 1 and
            // 2 January 2030, both naming Nord.bb2.
            ExchangeFileWriter file(exchangeFile(n), "Nord.bb2");
            QVERIFY(file.isValid());
            QVERIFY(file.addReport({{"id", 500 + n},
                                    {"number", QString::number(700 + n)},
                                    {"inspection_date", QDate(2030, 1, n).toString(Qt::ISODate)},
                                    {"user_id", "App"},
                                    {"env_weather1", QStringLiteral("App %1").arg(n)},
                                    {"creation_date",
                                     QDateTime(QDate(2030, 1, n), QTime(8, 0)).toString(Qt::ISODate)}}) > 0);
        }
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        // Answering No keeps the synchronisation with the predecessor, so this test checks only
        // where the reports go.
        boxes.enqueue(QMessageBox::No); // the synchronisation stays with the predecessor
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(doc()->filepath(), next());
        // Both exchange files are used up by the export.
        QVERIFY(!QFileInfo::exists(exchangeFile(1)));
        QVERIFY(!QFileInfo::exists(exchangeFile(2)));
        QCOMPARE(valueInFile(nord(), "SELECT group_concat(env_weather1) FROM entry WHERE user_id = 'App'")
                     .toString(),
                 QStringLiteral("App 1,App 2"));
        // The follow-up holds one entry, which the last check shows is numbered 703.
        QCOMPARE(valueInFile(next(), "SELECT count(*) FROM entry").toInt(), 1);
        // The app's numbers count as used, and the draft goes on after them.
        QCOMPARE(valueInFile(next(), "SELECT group_concat(substr(number, 1, 3)) FROM (SELECT number FROM "
                                     "external_entry_number WHERE number LIKE '70%' ORDER BY number)")
                     .toString(),
                 QStringLiteral("701,702"));
        QCOMPARE(valueInFile(next(), "SELECT substr(number, 1, 3) FROM entry").toString(),
                 QStringLiteral("703"));
    }

    // --- refusals ---------------------------------------------------------------------------------
    void refusedDiaries_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QString>("text");
        QTest::newRow("sample diary")
            << true << "Ein Stammdaten-Export ist für das Musterprojekt nicht möglich.";
        QTest::newRow("read-only diary")
            << false
            << "Der Stammdaten Export kann für dieses Dokument nicht durchgeführt werden,\nda die Datei %1 "
               "schreibgeschützt ist.";
    }
    void refusedDiaries()
    {
        QFETCH(bool, sample);
        QFETCH(QString, text);
        // The read-only row depends on file permissions, which this macro checks before the row
        // goes on.
        if (!sample)
            RVZ_ROW_NEEDS_FILE_PERMISSIONS();
        QVERIFY(savedDiary(nord()));
        if (sample) {
            QVERIFY(window()->closeDocument(false));
            // With the diary closed, this meta row is added to its file; reopening it then makes
            // isSampleProject() true.
            QVERIFY(runOnFile(nord(), {"INSERT INTO meta (key, value) VALUES ('isdp', '42')"}));
            MessageBoxRecorder opening;
            QCOMPARE(window()->openDocument(nord(), true, true), 0);
            QVERIFY(doc()->isSampleProject());
        } else {
            // Read-only for owner and group, so the export must refuse because the file cannot be
            // written.
            QVERIFY(QFile::setPermissions(nord(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        const QByteArray before = readAll(nord());
        const QStringList files = QDir(path("p")).entryList(QDir::Files | QDir::Hidden);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        // Triggering the QAction goes through the action itself, not only the slot.
        window()->findChild<QAction*>("actionExportMasterData")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Stammdaten Export"));
        // Only the read-only message contains %1, filled with the diary's native path.
        QCOMPARE(boxes.last().text, sample ? text : text.arg(QDir::toNativeSeparators(nord())));
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(doc()->filepath(), nord());
        QCOMPARE(QDir(path("p")).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(readAll(nord()), before);
        QVERIFY(valueInFile(nord(), ExportedTo).isNull());
        // Write permission is restored so cleanup() can delete the folder.
        QFile::setPermissions(nord(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A target that another instance holds, or whose working copy holds
    // someone's unsaved work, is refused before anything is written, with the
    // message of "Speichern unter"; the target stays as it was.
    void heldTargetIsRefused_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("held by another instance") << true;
        QTest::newRow("unsaved work left in its working copy") << false;
    }
    void heldTargetIsRefused()
    {
        QFETCH(bool, running);
        QVERIFY(savedDiary(nord()));
        // The target exists as a copy of the predecessor, so the test can check it stays byte for
        // byte as it was.
        QVERIFY(QFile::copy(nord(), next()));
        const QByteArray before = readAll(next());
        QProcess holder;
        QByteArray said;
        if (running) {
            // The helper holds the target until its standard input closes and prints "ready" once
            // it does; each wait for output lasts up to 20 seconds.
            holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/rvz_diaryhelper"),
                         {QStringLiteral("hold"), next()});
            QVERIFY(holder.waitForStarted());
            while (!said.contains("ready") && holder.waitForReadyRead(20000))
                said += holder.readAllStandardOutput();
            QVERIFY2(said.contains("ready"), said.constData());
        } else {
            // The other row leaves a working copy beside the target instead of a running holder.
            QVERIFY(QFile::copy(next(), MXVDocument::workingCopyPath(next())));
        }

        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        window()->findChild<QAction*>("actionExportMasterData")->trigger();
        // The file dialog is shown once; the refusal comes after a name has been chosen.
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        // The text is the same one MXVDocument gives for a held target.
        QCOMPARE(boxes.last().text, MXVDocument::heldTargetText(next()));
        QCOMPARE(readAll(next()), before);
        QCOMPARE(doc()->filepath(), nord());
        QVERIFY(valueInFile(nord(), ExportedTo).isNull());
        if (running) {
            // Closing its input lets the helper finish; it must exit with 0 and leave the target
            // unchanged.
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(20000));
            QCOMPARE(holder.exitCode(), 0);
            QCOMPARE(readAll(next()), before);
        }
    }

    // --- a diary of an earlier file format --------------------------------------------------------
    void earlierFormatIsSavedInTheCurrentOneFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("saved") << int(QMessageBox::Ok);
        QTest::newRow("cancelled") << int(QMessageBox::Cancel);
    }
    void earlierFormatIsSavedInTheCurrentOneFirst()
    {
        QFETCH(int, answer);
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->closeDocument(false));
        // The deficiencies' date was once required.
        QVERIFY(runOnFile(nord(), {"DROP TABLE entry_progress",
                                   "CREATE TABLE entry_progress(id INTEGER NOT NULL PRIMARY KEY,entry_id "
                                   "INTEGER NOT NULL,type INTEGER NOT NULL,description TEXT NOT "
                                   "NULL,company_id INTEGER,date DATE NOT NULL)"}));
        {
            MessageBoxRecorder opening;
            QCOMPARE(window()->openDocument(nord(), true, true), 0);
        }
        // Opening marks the structure as upgraded, but the file on disk still has the old table.
        QVERIFY(doc()->isStructureUpgraded());
        QVERIFY(valueInFile(nord(), ProgressTable).toString().contains("date DATE NOT NULL"));
        const bool save = answer == int(QMessageBox::Ok);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        // Ok saves in the current format and goes on to the file dialog; Cancel stops before it.
        boxes.enqueue(QMessageBox::StandardButton(answer));
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Stammdaten Export"));
        QVERIFY(boxes.requests().first().text.startsWith(
            "Das Dokument wurde mit einer früheren Programmversion erstellt.\nUm den Stammdaten Export "
            "durchführen zu können, muss es jetzt im aktuellen Dateiformat gespeichert werden."));
        // Saved, the predecessor is in the current format and no longer asks.
        QCOMPARE(valueInFile(nord(), ProgressTable).toString().contains("date DATE NOT NULL"), !save);
        QCOMPARE(dialogs.count(), save ? 1 : 0);
        QCOMPARE(QFileInfo::exists(next()), save);
        QCOMPARE(doc()->filepath(), save ? next() : nord());
        if (save)
            QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
        else
            QVERIFY(doc()->isStructureUpgraded());
    }
};

RVZ_TEST_MAIN(TestMainWindowFollowUp)
#include "tst_mainwindowfollowup.moc"

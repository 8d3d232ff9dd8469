/*
 * Drives the main window through manual synchronisation in GUI tests: exporting the diary or its
 * master data by mail, memory card or USB, the prompts that lead to those exports, and importing
 * report exchange files by hand. Each test runs with HOME and TMPDIR pointed into a fresh
 * temporary folder set in init, opens the window lazily through window(), and undoes both in
 * cleanup. Message boxes, file dialogs, modal dialogs, the file-manager reveal and the durable
 * file copy are caught by recorder objects, which hold queued answers and what was shown. A test
 * therefore enqueues answers, triggers an action or calls the window directly, and then checks the
 * recorded requests, the settings and the files on disk.
 */
#include "../export/MailFixture.h"
#include "AppTestWindow.h"
#include "CloudTestFiles.h"
#include "app/MXVMainWindow.h"
#include "app/MXVSyncShortHelpDialog.h"
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/NamedConnection.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "platform/FileManagerReveal.h"
#include "resources/RvzResources.h"
#include "sync/MXVSynchronisationMailDialog.h"
#include "sync/SyncLists.h"

#include "CoarseFileTimes.h"
#include "ExchangeFileChange.h"
#include "ExchangeFileWriter.h"
#include "FileDialogRecorder.h"
#include "FileLook.h"
#include "MasterDataFileReader.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "PermissionsEnforced.h"
#include "RollbackJournal.h"
#include "SpecialFiles.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace {

using CloudTestFiles::readAll;
using CloudTestFiles::valueInFile;
using CloudTestFiles::Window;

// Every copy into a file ends with a full disk.
class FullDisk : public DurableFile::Operations
{
public:
    // Installs itself as DurableFile's copy routine for exactly the lifetime of the object, so
    // only the scope that holds a FullDisk sees a full disk.
    FullDisk() { DurableFile::setOperations(this); }
    ~FullDisk() override { DurableFile::setOperations(nullptr); }
    // Each copy returns ENOSPC, the errno for no space left on the device, without writing
    // anything; the test that uses it expects the export to report the failure and leave the
    // target as it was.
    int copy(int, int, qint64) override { return ENOSPC; }
};

// Records the files shown in the file manager while it lives.
struct RevealRecorder
{
    // Paths are appended in the order they are shown; tests compare the whole list to expect
    // exactly one path or none.
    QStringList paths;
    RevealRecorder()
    {
        // Returning true reports the reveal as done, so the window carries on as if a file manager
        // had opened. The lambda captures this, so the recorder must stay alive for as long as any
        // action runs in its scope.
        FileManagerReveal::setHandler([this](const QString& path) {
            paths << path;
            return true;
        });
    }
    // An empty handler is set on destruction, so the redirect never outlives the test scope that
    // made it.
    ~RevealRecorder() { FileManagerReveal::setHandler({}); }
};

} // namespace

// Each private slot is one test; init and cleanup run around every one, and the *_data slots give
// the rows that the slot of the same name fetches with QFETCH.
class TestMainWindowManualSync : public QObject
{
    Q_OBJECT

private:
    // Made new in init for every test; every path() resolves inside it, and resetting it in
    // cleanup deletes whatever a test left behind.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Environment values from before the first test, restored in cleanup; a null TMPDIR value
    // means it was unset, so cleanup unsets it again instead of setting it empty.
    QByteArray m_realHome;
    QByteArray m_realTmp;
    // Empty until the first call to window(), so settings a test writes before that call already
    // exist when the window opens; cleanup closes it.
    std::unique_ptr<Window> m_window;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // The diary path most tests save to and check against; savedDiary creates its folder p.
    QString nord() const { return path(QStringLiteral("p/Nord.bb2")); }
    Window* window()
    {
        // A window is opened only while m_window is empty; every later call returns the same
        // window.
        if (!m_window)
            m_window = AppTestWindow::open<Window>();
        return m_window.get();
    }
    MXVDocument* doc() { return window()->document(); }
    // Looks the editor up by its object name on each call.
    MXVEntryWidget* editor() { return window()->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry")); }
    // QVERIFY in this void helper returns from the helper alone on failure; the failure is still
    // recorded against the running test.
    void trigger(const char* action)
    {
        QAction* a = window()->findChild<QAction*>(QLatin1String(action));
        QVERIFY(a);
        // A disabled action does nothing when triggered, so this check keeps a test from passing
        // on a silent no-op.
        QVERIFY(a->isEnabled());
        a->trigger();
    }

    // A saved diary with one report at file, open in the window.
    bool savedDiary(const QString& file)
    {
        // Boxes raised while closing the previous diary or saving the new one go to this recorder
        // instead of blocking the test.
        MessageBoxRecorder boxes;
        // Only a valid document is closed first, so newDocument always starts from a closed
        // document.
        if (doc()->isValid())
            doc()->close();
        QDir().mkpath(QFileInfo(file).absolutePath());
        // Returns false when the new document cannot be made or the save returns anything other
        // than SaveDone; callers wrap the result in QVERIFY.
        if (!doc()->newDocument(false) || doc()->save(file) != MXVDocument::SaveDone)
            return false;
        // Clears the global unsaved-edit flag after the save, so a test starts from a clean diary;
        // many tests later read this flag to learn whether an action saved.
        g_changedByUser = false;
        return true;
    }
    bool newDiary()
    {
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        // The flag is cleared before the new document is made, so a fresh diary counts as
        // unchanged.
        g_changedByUser = false;
        return doc()->newDocument(false);
    }
    void editWeather(const QString& text)
    {
        // Sets the global flag the way a user edit does, then writes the weather field of the
        // editor's current row through the model.
        g_changedByUser = true;
        QVERIFY(doc()->modelEntryAll()->setDataByRow(editor()->currentRow(), "env_weather1", text));
    }
    int reportCount()
    {
        // Fetches every row first so that rowCount covers all reports, not only those fetched so
        // far.
        doc()->modelEntryAll()->fetchAll();
        return doc()->modelEntryAll()->rowCount();
    }
    // An exchange file of the app for the diary name with reports numbered 050 on.
    void writeExchangeFile(const QString& file, const QString& database, int reports = 1,
                           bool companies = false, bool project = false)
    {
        // For reports = 2 this writes ids 200 and 201, numbers "050" and "051", inspection dates
        // 2030-01-01 and 2030-01-02, and creation times 08:00:00 and 08:00:01 on 2030-01-01, each
        // with the weather "vom Telefon" and user APP.
        QDir().mkpath(QFileInfo(file).absolutePath());
        ExchangeFileWriter writer(file, database);
        QVERIFY(writer.isValid());
        for (int i = 0; i < reports; ++i)
            QVERIFY(writer.addReport(
                        {{"id", 200 + i},
                         {"number", QString::number(50 + i).rightJustified(3, '0')},
                         {"inspection_date", QDate(2030, 1, 1).addDays(i).toString(Qt::ISODate)},
                         {"user_id", "APP"},
                         {"creation_date",
                          QDateTime(QDate(2030, 1, 1), QTime(8, 0)).addSecs(i).toString(Qt::ISODate)},
                         {"env_weather1", "vom Telefon"}}) > 0);
        // A company row without the mxv row gives a file with company data but no project data;
        // appDiaryWithoutProjectData uses exactly that combination.
        if (companies)
            QVERIFY(writer.insert("company", {{"id", 7}, {"category", 2}, {"company", "Firma"}, {"pos", 1}}) >
                    0);
        if (project)
            QVERIFY(writer.insert("mxv",
                                  {{"id", 1}, {"name", "App"}, {"createdate", "2015-01-01T00:00:00"}}) > 0);
    }
    QString bed(const QString& folder = QStringLiteral("in")) const
    {
        // The exchange file in folder "in" by default; its stamp, 2030-01-01-08-00-00, is the same
        // date and time as the first report's creation_date from writeExchangeFile.
        return path(folder + QStringLiteral("/Nord.2030-01-01-08-00-00.bed"));
    }
    void useGoogleDrive()
    {
        CBtSettings settings;
        // Stores the active cloud choice and a Drive folder inside the test folder, and creates
        // the subfolder where automaticallySynchronisedDiaryAsksFirst puts its cloud copy.
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), path(QStringLiteral("drive")));
        QDir().mkpath(path(QStringLiteral("drive/Apps/Harventis")));
    }
    QStringList manualList()
    {
        // Reads the list from settings on every call, so tests see what the window has stored.
        CBtSettings settings;
        return SyncLists::loadManual(settings);
    }

private slots:
    void initTestCase()
    {
        // Runs once for the whole run, before any window opens.
        RvzResources::init();
        // Saved before init redirects both variables for each test.
        m_realHome = qgetenv("HOME");
        m_realTmp = qgetenv("TMPDIR");
        // The program's private temporary folder is made once, in the real one.
        QVERIFY(!MXVDocument::privateTempPath().isEmpty());
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Files the program keeps below the home folder land in the test's temporary folder.
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        // The system's temporary folder is a folder of its own: the test's
        // files lie outside it, as a file the user picked does.
        QDir().mkpath(path(QStringLiteral("tmp")));
        // The folder must exist before TMPDIR points at it; temporaryFolderFileOffersNoDeletion
        // puts an exchange file into it.
        qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
        // Settings are cleared at both ends of every test, so the manual list and remembered
        // folders start empty.
        QSettings().clear();
        g_changedByUser = false;
    }
    void cleanup()
    {
        // The window closes before settings are cleared and HOME is restored, so anything it
        // writes while closing goes to the test's settings and folder and is then cleared with
        // them.
        AppTestWindow::close(m_window);
        QSettings().clear();
        qputenv("HOME", m_realHome);
        if (m_realTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_realTmp);
        // Deleting the QTemporaryDir removes the folder and every file a test left in it.
        m_dir.reset();
    }

    // --- export flows ----------------------------------------------------------------------
    void commandsCanBeChosen()
    {
        // Each export, exchange and guide command must be enabled in a window that has just
        // opened.
        for (const char* name :
             {"actionExportDatabaseByEmail", "actionExportDatabaseBySdCard", "actionExportDatabaseByUSB",
              "actionExportMasterDataByEmail", "actionExportMasterDataBySdCard",
              "actionExportMasterDataByUSB", "actionExchangeReport", "actionExchangeReport_2",
              "actionCloudSyncShortHelpMobile", "actionCloudSyncShortHelpNotebook"})
            QVERIFY2(window()->findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
    }

    void newDiaryIsSavedFirstOrNothingHappens()
    {
        // A new, never-saved diary must be saved before it can be exported.
        QVERIFY(newDiary());
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            // Cancel on the first box stops everything: no file dialog opens, the diary stays new
            // and nothing joins the manual list.
            boxes.enqueue(QMessageBox::Cancel);
            trigger("actionExportDatabaseBySdCard");
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Neues Rivuvoroziz"));
            QCOMPARE(dialogs.count(), 0);
            QVERIFY(doc()->isNew());
            QVERIFY(manualList().isEmpty());
        }
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Save on the box, then two dialogs answered in order: the first saves the diary at
        // nord(), the second picks the copy on the card.
        boxes.enqueue(QMessageBox::Save);
        dialogs.enqueue(nord());
        dialogs.enqueue(path("karte/Nord.bb2"));
        // The folders are made beforehand because the dialog recorder only returns paths; the save
        // and the copy need the folders to exist.
        QDir().mkpath(path("karte"));
        QDir().mkpath(path("p"));
        trigger("actionExportDatabaseBySdCard");
        QCOMPARE(dialogs.count(), 2);
        QCOMPARE(dialogs.requests().first().caption, QStringLiteral("Rivuvoroziz speichern"));
        QVERIFY(!doc()->isNew());
        QVERIFY(QFileInfo::exists(nord()));
        QVERIFY(window()->recentFiles().contains(nord()));
        // The card copy must match the freshly saved diary byte for byte.
        QCOMPARE(readAll(path("karte/Nord.bb2")), readAll(nord()));
        // A successful export registers the diary on the manual list.
        QCOMPARE(manualList(), QStringList{nord()});
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Das Rivuvoroziz wurde erfolgreich in den Export-Ordner kopiert."));
    }

    void diaryByMailCarriesUnsavedEdits()
    {
        // An unsaved weather edit and changed master data before a mail export: the export is
        // expected to save first, so the attachment carries the edit and both flags are cleared.
        QVERIFY(savedDiary(nord()));
        editWeather(QStringLiteral("Regen"));
        doc()->setMasterDataChanged(true);
        // Records the arguments the mail program was started with; the test reads the one after
        // --attach.
        FakeMailProgram mail;
        MessageBoxRecorder boxes;
        QString attachment;
        // The handler runs when the mail dialog appears modally: it keeps the attachment, checks
        // the kind and presses Send. The diary mail reports kind 1 and the master-data mail kind 2
        // in the next test.
        ModalDriver::whenModal<MXVSynchronisationMailDialog>([&](MXVSynchronisationMailDialog* dialog) {
            attachment = dialog->attachment();
            QCOMPARE(dialog->kind(), 1);
            ModalDriver::click(*dialog, "pbSend");
        });
        trigger("actionExportDatabaseByEmail");
        QCOMPARE(attachment, nord());
        // The edit "Regen" is read from the file on disk, so it must have been saved before
        // sending.
        QCOMPARE(valueInFile(nord(), "SELECT env_weather1 FROM entry").toString(), QStringLiteral("Regen"));
        QVERIFY(!g_changedByUser);
        QVERIFY(!doc()->isMasterDataChanged());
        QVERIFY(window()->isManualSyncFile(nord()));
        const QStringList args = mail.arguments();
        QCOMPARE(args.at(args.indexOf("--attach") + 1), nord());
    }

    // A master-data mail sends a separate Nord.mdd, leaves the diary file byte for byte as before
    // and keeps the report edit unsaved.
    void masterDataByMailLeavesReportEditsUnsaved()
    {
        QVERIFY(savedDiary(nord()));
        editWeather(QStringLiteral("Sonne"));
        const QByteArray before = readAll(nord());
        FakeMailProgram mail;
        MessageBoxRecorder boxes;
        int kind = 0;
        QString attachment;
        ModalDriver::whenModal<MXVSynchronisationMailDialog>([&](MXVSynchronisationMailDialog* dialog) {
            kind = dialog->kind();
            attachment = dialog->attachment();
            ModalDriver::click(*dialog, "pbSend");
        });
        trigger("actionExportMasterDataByEmail");
        QCOMPARE(kind, 2);
        QCOMPARE(QFileInfo(attachment).fileName(), QStringLiteral("Nord.mdd"));
        QVERIFY(MasterDataFileReader(attachment).isValid());
        // The diary file is unchanged and the flag still set: this export does not save report
        // edits.
        QCOMPARE(readAll(nord()), before);
        QVERIFY(g_changedByUser);
    }

    void automaticallySynchronisedDiaryAsksFirst_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("declined") << false;
        QTest::newRow("agreed") << true;
    }
    // The diary counts as automatically synchronised, with a copy in the cloud folder; a USB
    // export first asks whether to switch it to manual synchronisation.
    void automaticallySynchronisedDiaryAsksFirst()
    {
        QFETCH(bool, agree);
        useGoogleDrive();
        QVERIFY(savedDiary(nord()));
        const QString cloudCopy = path("drive/Apps/Harventis/Nord.bb2");
        QVERIFY(QFile::copy(nord(), cloudCopy));
        // Adds the diary to the window's files, so the declined row can expect isAutoSyncFile to
        // stay true.
        window()->AddFile(nord(), QDateTime::currentDateTime());
        RevealRecorder reveal;
        MessageBoxRecorder boxes;
        // Yes moves the diary to manual: it leaves the automatic set, joins the manual list, its
        // cloud copy is deleted, one path is revealed, and starting cloud sync is enabled while
        // stopping it is not. No leaves all of that as it was and reveals nothing.
        boxes.enqueue(agree ? QMessageBox::Yes : QMessageBox::No);
        trigger("actionExportDatabaseByUSB");
        QCOMPARE(boxes.requests().first().title, QStringLiteral("manuelle Synchronisation"));
        // The question names the diary with native separators.
        QVERIFY(boxes.requests().first().text.contains(QDir::toNativeSeparators(nord())));
        QCOMPARE(window()->isAutoSyncFile(nord()), !agree);
        QCOMPARE(window()->isManualSyncFile(nord()), agree);
        QCOMPARE(reveal.paths.size(), agree ? 1 : 0);
        QCOMPARE(QFileInfo::exists(cloudCopy), !agree);
        if (agree) {
            QVERIFY(window()->findChild<QAction*>("actionStartCloudSync")->isEnabled());
            QVERIFY(!window()->findChild<QAction*>("actionStopCloudSync")->isEnabled());
        }
    }

    // --- memory card and USB ---------------------------------------------------------------------
    void diaryItselfIsNeverTheTarget_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("directly") << "direct";
        QTest::newRow("dot path") << "dot";
        QTest::newRow("symbolic link") << "link";
    }
    // The same file named three ways (its own path, a path with a "." component, and a symbolic
    // link from another folder) is refused every time; the diary stays unchanged, valid and with
    // its master-data flag set.
    void diaryItselfIsNeverTheTarget()
    {
        QFETCH(QString, how);
        QVERIFY(savedDiary(nord()));
        doc()->setMasterDataChanged(true);
        const QByteArray before = readAll(nord());
        QString target = nord();
        if (how == "dot")
            target = path("p/./Nord.bb2");
        if (how == "link") {
            QDir().mkpath(path("karte"));
            target = path("karte/Nord.bb2");
            // On Unix QFile::link makes a symbolic link, so the target resolves to the diary
            // itself.
            QVERIFY(QFile::link(nord(), target));
        }
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(target);
        trigger("actionExportDatabaseBySdCard");
        QCOMPARE(readAll(nord()), before);
        QVERIFY(boxes.last().text.contains("nicht auf sich selbst kopiert"));
        // The flag survives because nothing was exported.
        QVERIFY(doc()->isMasterDataChanged());
        QVERIFY(doc()->isValid());
    }

    // The old card copy survives a full disk, no partial or temporary file is left beside it, and
    // the company-order flag stays set for a later export.
    void fullCardKeepsTheOldCopyAndTheFlags()
    {
        QVERIFY(savedDiary(nord()));
        doc()->setCompanyOrderChanged(true);
        QDir().mkpath(path("karte"));
        // An older copy already lies at the target, holding the text "alte Kopie".
        QFile old(path("karte/Nord.bb2"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alte Kopie");
        old.close();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path("karte/Nord.bb2"));
        {
            // The full disk lasts only for the trigger; the reads that follow use the normal copy
            // routine again.
            FullDisk full;
            trigger("actionExportDatabaseBySdCard");
        }
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbank-Export"));
        QVERIFY2(boxes.last().text.startsWith(
                     "Das Rivuvoroziz konnte nicht in den Export-Ordner kopiert werden.\n"),
                 qPrintable(boxes.last().text));
        QCOMPARE(readAll(path("karte/Nord.bb2")), QByteArray("alte Kopie"));
        // Hidden files are listed too, so a leftover temporary file beside the old copy would fail
        // this check.
        QCOMPARE(QDir(path("karte")).entryList(QDir::Files | QDir::Hidden), QStringList{"Nord.bb2"});
        QVERIFY(doc()->isCompanyOrderChanged());
    }

    // The copy replaces an older one at the name that was left with its log
    // or rollback journal beside it: SQLite would roll them into the new
    // copy when it opens it. They go with the old copy.
    void cardCopyReplacesTheOldCopysLogs_data()
    {
        QTest::addColumn<QString>("log");
        QTest::newRow("hot journal") << "-journal";
        QTest::newRow("log not yet written back") << "-wal";
    }
    void cardCopyReplacesTheOldCopysLogs()
    {
        QFETCH(QString, log);
        QVERIFY(savedDiary(nord()));
        QTemporaryDir scratch;
        const QString card = path("karte/Nord.bb2");
        QDir().mkpath(path("karte"));
        // The old copy, and what its log holds: a weather the diary never had again.
        if (log == QLatin1String("-journal")) {
            // The journal row: the helper leaves card and card + "-journal" as an interrupted
            // UPDATE to 'Schnee' would leave them.
            QVERIFY(RollbackJournal::interruptedTransaction(
                nord(), {QStringLiteral("UPDATE entry SET env_weather1 = 'Schnee'")}, card, card + log,
                scratch.path()));
        } else {
            QVERIFY(QFile::copy(nord(), card));
            // The WAL row: the card is opened as its own database under its own connection name,
            // so the window's connection is never touched.
            NamedConnection connection(QStringLiteral("OLD_CARD_COPY"), card);
            QSqlQuery query(connection.db());
            // With WAL mode and automatic checkpoints off, the UPDATE stays in the -wal file
            // instead of being written back into card while the connection is open.
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
            QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(query.exec(QStringLiteral("UPDATE entry SET env_weather1 = 'Schnee'")));
            // The log as a crash leaves it; the close writes it back and removes it.
            QVERIFY(QFile::copy(card + log, scratch.filePath(QStringLiteral("log"))));
            query.finish();
            connection.close();
            // card becomes a plain copy of the diary again and the saved log is put back beside
            // it, so opening card would replay 'Schnee' into it.
            QVERIFY(QFile::remove(card) && QFile::copy(nord(), card));
            QVERIFY(QFile::rename(scratch.filePath(QStringLiteral("log")), card + log));
        }
        QVERIFY(QFileInfo::exists(card + log));
        editWeather(QStringLiteral("Sonne"));
        // The diary is saved with "Sonne" before the export; saveDocument returns 0 on success in
        // every test here.
        QCOMPARE(window()->saveDocument(false, true), 0);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(card);
        trigger("actionExportDatabaseBySdCard");
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Das Rivuvoroziz wurde erfolgreich in den Export-Ordner kopiert."));
        {
            // The copy opens as the diary was saved.
            NamedConnection connection(QStringLiteral("NEW_CARD_COPY"), card);
            QSqlQuery query(connection.db());
            // integrity_check returns the single row "ok" for an intact database.
            QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
            QVERIFY(query.exec(QStringLiteral("SELECT env_weather1 FROM entry")) && query.next());
            // "Sonne" rather than "Schnee" shows that the old log was not rolled into the new
            // copy.
            QCOMPARE(query.value(0).toString(), QStringLiteral("Sonne"));
        }
        // The old log went with the old copy; only the diary copy is left in the folder.
        QCOMPARE(QDir(path("karte")).entryList(QDir::Files | QDir::Hidden), QStringList{"Nord.bb2"});
    }

    // After a diary export to the card, its folder is stored in settings, and the next master-data
    // export's file dialog opens there proposing Nord.mdd.
    void cardFolderIsRememberedForBothKinds()
    {
        QVERIFY(savedDiary(nord()));
        QDir().mkpath(path("karte"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path("karte/Nord.bb2"));
        trigger("actionExportDatabaseBySdCard");
        QCOMPARE(CBtSettings().value("manualSynch/sdCardExportDir").toString(), path("karte"));
        // The second dialog is cancelled; only the directory it was opened with is checked.
        dialogs.enqueueCancel();
        trigger("actionExportMasterDataBySdCard");
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(path("karte/Nord.mdd")));
    }

    void usbHintsAndTheFileManager_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("verb");
        QTest::newRow("diary") << "actionExportDatabaseByUSB"
                               << "Nord.bb2"
                               << "kopieren";
        QTest::newRow("master data") << "actionExportMasterDataByUSB"
                                     << "Nord.mdd"
                                     << "verschieben";
    }
    // USB exports put the file beside the diary in folder p and reveal it. The diary row expects
    // the verb "kopieren" and the master-data row "verschieben".
    void usbHintsAndTheFileManager()
    {
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(QString, verb);
        QVERIFY(savedDiary(nord()));
        doc()->setMasterDataChanged(true);
        RevealRecorder reveal;
        MessageBoxRecorder boxes;
        trigger(action.toLatin1().constData());
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbank-Export"));
        QVERIFY(boxes.last().text.contains(shown + " " + verb) || boxes.last().text.contains(shown + " auf"));
        QVERIFY(boxes.last().text.contains(verb));
        QCOMPARE(reveal.paths, QStringList{QDir::toNativeSeparators(path("p/" + shown))});
        // The master-data flag is cleared in both rows, including the diary export.
        QVERIFY(!doc()->isMasterDataChanged());
    }

    // --- prompts -----------------------------------------------------------------------------------
    void registrationAsksOnlyForAutomaticDiaries()
    {
        // Adding a diary already on the list, even under a ".." spelling, shows no box and leaves
        // a single entry.
        QVERIFY(savedDiary(nord()));
        MessageBoxRecorder boxes;
        QVERIFY(window()->addManualSyncFile(nord()));
        QVERIFY(window()->addManualSyncFile(path("p/../p/Nord.bb2")));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(manualList(), QStringList{nord()});
    }

    void exportPromptTexts_data()
    {
        QTest::addColumn<bool>("companyOrder");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("start");
        QTest::newRow("company order") << true << false << "Die Reihenfolge der Firmen";
        QTest::newRow("master data") << false << false << "Die Stammdaten des Dokuments";
        QTest::newRow("locked reports") << false << true << "Die Stammdaten des Dokuments";
    }
    // askForManualMasterDataExport is called directly with both flags set on the document; its
    // companyOrder argument picks the opening sentence, and locked reports alone still get the
    // master-data text.
    void exportPromptTexts()
    {
        QFETCH(bool, companyOrder);
        QFETCH(bool, locked);
        QFETCH(QString, start);
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->addManualSyncFile(nord()));
        doc()->setMasterDataChanged(true);
        doc()->setLockedReportsChanged(true);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // No with the box ticked; the comment below states what that answer means for the list,
        // the files and the flags.
        boxes.enqueue(QMessageBox::No);
        boxes.setCheckBoxAnswer(true);
        // Called directly rather than through a save, so exactly one box is expected.
        window()->askForManualMasterDataExport(companyOrder, locked);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith(start));
        QCOMPARE(boxes.last().checkBoxText,
                 QStringLiteral("manuelle Synchronisation für dieses Dokument ausschalten"));
        QCOMPARE(boxes.last().buttonTexts.values(),
                 (QList<QString>{"Email", "SD-Karte", "Abbrechen", "USB"}));
        // "Abbrechen" with the box ticked: off the list, nothing exported, flags cleared.
        QVERIFY(!window()->isManualSyncFile(nord()));
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(!QFileInfo::exists(path("p/Nord.mdd")));
        QVERIFY(!doc()->isMasterDataChanged());
        QVERIFY(!doc()->isLockedReportsChanged());
    }

    // Apply on the prompt gives the same result as the USB export in usbHintsAndTheFileManager:
    // Nord.mdd beside the diary, revealed once, the diary still listed and the flag cleared.
    void exportPromptRunsTheChosenPlacement()
    {
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->addManualSyncFile(nord()));
        doc()->setMasterDataChanged(true);
        RevealRecorder reveal;
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Apply);
        window()->askForManualMasterDataExport(false, false);
        QVERIFY(MasterDataFileReader(path("p/Nord.mdd")).isValid());
        QCOMPARE(reveal.paths, QStringList{QDir::toNativeSeparators(path("p/Nord.mdd"))});
        QVERIFY(window()->isManualSyncFile(nord()));
        QVERIFY(!doc()->isMasterDataChanged());
    }

    // The real box lays its buttons out by their roles: a user reaching for
    // the third button gets "USB".
    void exportPromptButtonsStandInOrder_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("exported");
        QTest::newRow("third button") << 2 << true;
        QTest::newRow("fourth button") << 3 << false;
    }
    // A real QMessageBox is shown here, so the order of its buttons on screen can be checked and
    // one of them clicked like a user would.
    void exportPromptButtonsStandInOrder()
    {
        QFETCH(int, position);
        QFETCH(bool, exported);
        QVERIFY(savedDiary(nord()));
        {
            // Registering may show a box, so it gets its own short-lived recorder before the real
            // prompt.
            MessageBoxRecorder boxes;
            QVERIFY(window()->addManualSyncFile(nord()));
        }
        doc()->setMasterDataChanged(true);
        RevealRecorder reveal;
        // Declared outside the handler so the recorder made inside it stays alive until the test
        // ends.
        std::unique_ptr<MessageBoxRecorder> afterwards;
        QStringList order;
        ModalDriver::whenModal<QMessageBox>([&](QMessageBox* box) {
            QList<QAbstractButton*> shown;
            for (QAbstractButton* button : box->buttons()) {
                if (button->isVisible())
                    shown << button;
            }
            // Visible buttons sorted by their x position inside the box, which gives the
            // left-to-right order a user sees, whatever order buttons() returns.
            std::sort(shown.begin(), shown.end(), [box](QAbstractButton* a, QAbstractButton* b) {
                return a->mapTo(box, QPoint(0, 0)).x() < b->mapTo(box, QPoint(0, 0)).x();
            });
            for (QAbstractButton* button : qAsConst(shown))
                order << button->text();
            // What the export shows next is answered by the recorder.
            afterwards = std::make_unique<MessageBoxRecorder>();
            // Row "third button" clicks index 2, USB, and exports; row "fourth button" clicks
            // index 3, Abbrechen, and no file is made. Both keep the diary listed and clear the
            // flag.
            QVERIFY(position < shown.size());
            QTest::mouseClick(shown.at(position), Qt::LeftButton);
        });
        window()->askForManualMasterDataExport(false, false);
        QCOMPARE(order, (QStringList{"Email", "SD-Karte", "USB", "Abbrechen"}));
        QCOMPARE(MasterDataFileReader(path("p/Nord.mdd")).isValid(), exported);
        QCOMPARE(reveal.paths.size(), exported ? 1 : 0);
        QVERIFY(window()->isManualSyncFile(nord()));
        QVERIFY(!doc()->isMasterDataChanged());
    }

    void savingAManualDiaryRemindsOfTheCompanyOrder()
    {
        // A listed diary with a changed company order and an unsaved edit is saved: the save
        // reminds of the order under the title "Synchronisation".
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->addManualSyncFile(nord()));
        doc()->setCompanyOrderChanged(true);
        g_changedByUser = true;
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::No);
        QCOMPARE(window()->saveDocument(false, true), 0);
        QCOMPARE(boxes.last().title, QStringLiteral("Synchronisation"));
        QVERIFY(boxes.last().text.startsWith("Die Reihenfolge der Firmen"));
        // Answering No still clears the flag and the save still returns 0.
        QVERIFY(!doc()->isCompanyOrderChanged());
    }

    void shortGuides_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::newRow("mobile")
            << "actionCloudSyncShortHelpMobile"
            << "Kurzanleitung automatische Synchronisation"
            << "\nSynchronisation von Bautagebüchern mit einem Mobilgerät (Smartphone, Tablet-PC)";
        QTest::newRow("notebook") << "actionCloudSyncShortHelpNotebook"
                                  << "Kurzanleitung automatische Synchronisation"
                                  << "\nSynchronisation von Bautagebüchern mit einem Notebook";
        QTest::newRow("google drive") << "actionGoogleSyncShortHelpChangeFolder"
                                      << "Kurzanleitung Google Drive Ordner"
                                      << "\nSie müssen den Google Drive Ordner im Rivuvoroziz ändern";
    }
    // Each guide dialog has the expected title, a text that starts as given and is read-only, and
    // a close button.
    void shortGuides()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(QString, start);
        QString shownTitle;
        QString text;
        bool readOnly = false;
        // The handler reads the title, the text and whether the text field is read-only, then
        // presses close.
        ModalDriver::whenModal<MXVSyncShortHelpDialog>([&](MXVSyncShortHelpDialog* dialog) {
            shownTitle = dialog->windowTitle();
            text = dialog->text();
            readOnly = dialog->findChild<QPlainTextEdit*>("teHelpText")->isReadOnly();
            ModalDriver::click(*dialog, "pbClose");
        });
        // Calls the slot named after the action through the meta-object system, without looking up
        // or triggering the QAction.
        QMetaObject::invokeMethod(window(), ("on_" + action + "_triggered").toLatin1().constData());
        QCOMPARE(shownTitle, title);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY(readOnly);
        // Only the two guides on automatic synchronisation must contain the warning line.
        if (action != "actionGoogleSyncShortHelpChangeFolder")
            QVERIFY(text.contains("WARNUNG\n"));
    }

    // --- import by hand ------------------------------------------------------------------------------
    void fileOfTheOpenDiaryIsImportedWithoutQuestion()
    {
        // An exchange file named for the open diary is imported without the manual-sync question:
        // the diary gains one report (1 + 1 = 2), joins the manual list and is left unsaved.
        QVERIFY(savedDiary(nord()));
        writeExchangeFile(bed(), "Nord.bb2");
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(bed());
        boxes.enqueue(QMessageBox::Cancel); // "Später speichern"
        trigger("actionExchangeReport");
        QVERIFY(!boxes.hasTitle("Manuelle Synchronisation"));
        QCOMPARE(boxes.last().title, QStringLiteral("Ergebnis der Synchronisation"));
        QVERIFY(boxes.last().text.contains(
            "Nach dem Import von Berichten sollte das Rivuvoroziz gespeichert werden."));
        QCOMPARE(dialogs.last().caption, QStringLiteral("Austausch-Datei wählen"));
        QCOMPARE(reportCount(), 2);
        QVERIFY(window()->isManualSyncFile(nord()));
        QVERIFY(g_changedByUser);
    }

    // The editor shows a report with an unsaved edit while the file replaces
    // the reports before and after it, brings new ones and one that fails:
    // every report keeps its own content, and the edit lands in the shown
    // report alone.
    void shownReportKeepsItsEditThroughTheImport()
    {
        // Three saved reports, the middle one shown with a typed edit that is not yet stored, then
        // an import that replaces the first and third, adds two new ones and brings one that
        // fails.
        QVERIFY(savedDiary(nord()));
        {
            MessageBoxRecorder boxes;
            // The saved diary starts with one report, so the action runs twice.
            while (reportCount() < 3)
                trigger("actionEntryNew");
        }
        QCOMPARE(reportCount(), 3);
        QList<int> ids;
        for (int row = 0; row < 3; ++row)
            ids << doc()->modelEntryAll()->record(row).value("id").toInt();
        QCOMPARE(doc()->save(), int(MXVDocument::SaveDone));
        // Shows the middle report, the one between the two that will be replaced.
        editor()->actionGoto(1);
        QCOMPARE(editor()->currentRow(), 1);
        // Typed into the shown report as the user does, not yet stored: the
        // idle store waits longer than the test runs.
        const int idleDelay = MXVEntryWidget::idleStoreDelay();
        // An hour's delay keeps the typed text pending for the whole test; the scope guard
        // restores the old delay even when a check fails and leaves early.
        MXVEntryWidget::setIdleStoreDelay(3600000);
        const auto restoreDelay = qScopeGuard([idleDelay] { MXVEntryWidget::setIdleStoreDelay(idleDelay); });
        auto* field = window()->findChild<QLineEdit*>(QStringLiteral("entrydataEnvWeather1"));
        QVERIFY(field);
        // The window is shown and made active so the key clicks reach the field.
        window()->show();
        QApplication::setActiveWindow(window());
        QVERIFY(QTest::qWaitForWindowActive(window()));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("am Rechner"));
        // On to the next field: the report holds the edit, not yet stored.
        QTest::keyClick(field, Qt::Key_Tab);
        // Waits, up to QTRY's default timeout, until the editor reports the edit as pending.
        QTRY_VERIFY(editor()->pendingChanges());
        QVERIFY(!field->hasFocus());
        {
            QDir().mkpath(path("in"));
            ExchangeFileWriter file(bed(), "Nord.bb2");
            // Reports with only an id and a weather replace the existing first and third reports.
            QVERIFY(file.addReport({{"id", ids.at(0)}, {"env_weather1", "ersetzt davor"}}) > 0);
            QVERIFY(file.addReport({{"id", ids.at(2)}, {"env_weather1", "ersetzt danach"}}) > 0);
            // Two new reports, ids 500 and 501, with inspection dates 2000-01-01 and 2040-01-01
            // and the weathers "neu 0" and "neu 1".
            for (int i = 0; i < 2; ++i)
                QVERIFY(file.addReport({{"id", 500 + i},
                                        {"number", QString::number(50 + i)},
                                        {"inspection_date", QDate(2000 + 40 * i, 1, 1).toString(Qt::ISODate)},
                                        {"user_id", "APP"},
                                        {"creation_date",
                                         QDateTime(QDate(2030, 1, 1), QTime(8, i)).toString(Qt::ISODate)},
                                        {"env_weather1", QStringLiteral("neu %1").arg(i)}}) > 0);
            // One that cannot be written, the first to come in: its failure is
            // undone alone.
            QVERIFY(file.addReport({{"id", 600},
                                    {"number", "60"},
                                    {"inspection_date", "1990-02-01"},
                                    {"user_id", "APP"},
                                    {"creation_date", "2030-02-01T08:00:00"},
                                    {"env_weather1", "kaputt"}}) > 0);
            // Report 600 gets a row in entry_task; after the import only five reports exist, so
            // 600 is not among them while the four other incoming reports are.
            QVERIFY(file.insert("entry_task", {{"entry_id", 600}, {"type", 3}, {"pos", 1}}) > 0);
        }
        MessageBoxRecorder boxes;
        // "Jetzt speichern", so the result is on disk for the check below.
        boxes.enqueue(QMessageBox::Save); // "Jetzt speichern"
        QVERIFY(window()->importReportExchangeFile(bed()));
        QVERIFY(boxes.hasTitle("Ergebnis der Synchronisation"));

        QMap<int, QString> weathers;
        {
            // A separate read-only connection reads the saved file, so the check sees what is on
            // disk rather than the window's state.
            NamedConnection saved(QStringLiteral("SAVED"), nord(), QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery query(saved.db());
            QVERIFY(query.exec("SELECT id, env_weather1 FROM entry"));
            while (query.next())
                weathers.insert(query.value(0).toInt(), query.value(1).toString());
        }
        // Three original reports plus two new ones; report 600 did not arrive.
        QCOMPARE(weathers.size(), 5);
        QCOMPARE(weathers.value(ids.at(0)), QStringLiteral("ersetzt davor"));
        // The middle report kept the typed edit through the import and the save.
        QCOMPARE(weathers.value(ids.at(1)), QStringLiteral("am Rechner"));
        QCOMPARE(weathers.value(ids.at(2)), QStringLiteral("ersetzt danach"));
        QStringList all = weathers.values();
        all.sort();
        // The sorted list shows that no other report took the edit and each kept its own weather.
        QCOMPARE(all, (QStringList{"am Rechner", "ersetzt danach", "ersetzt davor", "neu 0", "neu 1"}));
    }

    void listedDiaryIsOpenedForItsFile_data()
    {
        QTest::addColumn<bool>("otherSaved");
        QTest::addColumn<bool>("open");
        QTest::newRow("another diary open, Abbrechen") << true << false;
        QTest::newRow("another diary open, Datei öffnen") << true << true;
        QTest::newRow("fresh new diary") << false << true;
    }
    // Two listed diaries exist and the exchange file names Nord.bb2, while either another saved
    // diary or a fresh new one is open.
    void listedDiaryIsOpenedForItsFile()
    {
        QFETCH(bool, otherSaved);
        QFETCH(bool, open);
        QVERIFY(savedDiary(path("p/AltNord.bb2")));
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->addManualSyncFile(path("p/AltNord.bb2")));
        QVERIFY(window()->addManualSyncFile(nord()));
        if (otherSaved)
            QVERIFY(savedDiary(path("q/Sued.bb2")));
        else
            QVERIFY(newDiary());
        writeExchangeFile(bed(), "Nord.bb2");
        MessageBoxRecorder boxes;
        // Only with another saved diary open is there a question about opening Nord: Ok opens it,
        // No stays. The Cancel that follows answers the result box, so nothing is saved.
        if (otherSaved)
            boxes.enqueue(open ? QMessageBox::Ok : QMessageBox::No);
        boxes.enqueue(QMessageBox::Cancel);
        window()->importReportExchangeFile(bed());
        if (otherSaved) {
            QCOMPARE(boxes.requests().first().text,
                     QString("Die gewählte Austauschdatei gehört zur Rivuvoroziz-Datei %1.\nSoll die "
                             "Rivuvoroziz-Datei jetzt geöffnet werden, um die Austauschdatei zu importieren?")
                         .arg(QDir::toNativeSeparators(nord())));
        } else {
            QVERIFY(!boxes.hasTitle("Manuelle Synchronisation"));
        }
        // A fresh new diary is replaced by Nord without being asked.
        QCOMPARE(doc()->filepath(), open ? nord() : path("q/Sued.bb2"));
        // Two is Nord's report plus the imported one; one is Sued's own report, left untouched.
        QCOMPARE(reportCount(), open ? 2 : 1);
        // The exchange file stays because the diary was not saved.
        QVERIFY(QFileInfo::exists(bed()));
    }

    // The exchange file has a company row but no project row, and Nord is neither open nor listed:
    // one box asks whether to import anyway, and Cancel leaves Sued open with its single report.
    void appDiaryWithoutProjectData()
    {
        QVERIFY(savedDiary(path("q/Sued.bb2")));
        writeExchangeFile(bed(), "Nord.bb2", 1, true, false);
        const QString before = doc()->filepath();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Cancel);
        window()->importReportExchangeFile(bed());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die gewählte Austauschdatei enthält keine Projektdaten.\n\n"
                                "Möchten Sie die Austauschdatei dennoch importieren?"));
        QCOMPARE(doc()->filepath(), before);
        QCOMPARE(reportCount(), 1);
    }

    // A diary chosen by the user must carry the name from the exchange file. Falsch.bb2 is refused
    // and a second choice of Nord.bb2 is taken.
    void existingDiaryChosenByName()
    {
        QVERIFY(savedDiary(path("other/Nord.bb2")));
        QVERIFY(savedDiary(path("other/Falsch.bb2")));
        QVERIFY(savedDiary(path("q/Sued.bb2")));
        writeExchangeFile(bed(), "Nord.bb2");
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Answers in order: import without master data, choose an existing diary, pick Falsch,
        // choose again, pick Nord, and finally Cancel on the result box.
        boxes.enqueue(QMessageBox::Ok);   // "Importieren" without master data
        boxes.enqueue(QMessageBox::Open); // "Vorhandenes Rivuvoroziz auswählen"
        dialogs.enqueue(path("other/Falsch.bb2"));
        boxes.enqueue(QMessageBox::Ok); // choose again
        dialogs.enqueue(path("other/Nord.bb2"));
        boxes.enqueue(QMessageBox::Cancel);
        window()->importReportExchangeFile(bed());
        // The third box (index 2) is the refusal of the wrongly named file.
        QVERIFY(boxes.requests().at(2).text.startsWith(
            "Sie müssen eine Datei mit dem Namen Nord.bb2 auswählen."));
        // absoluteFilePath gives both sides one spelling before they are compared.
        QCOMPARE(QFileInfo(doc()->filepath()).absoluteFilePath(), path("other/Nord.bb2"));
        QCOMPARE(reportCount(), 2);
        // The diary that was chosen joins the manual list.
        QVERIFY(window()->isManualSyncFile(path("other/Nord.bb2")));
    }

    // A new diary from the app is saved into a folder that already holds a Nord.bb2; the clash box
    // is answered with "Datei ersetzen".
    void newAppDiaryReplacesAFileOfItsName()
    {
        QVERIFY(savedDiary(path("ziel/Nord.bb2")));
        QVERIFY(savedDiary(path("q/Sued.bb2")));
        writeExchangeFile(bed(), "Nord.bb2", 2);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Ok);   // "Importieren" without master data
        boxes.enqueue(QMessageBox::Save); // "Neues Rivuvoroziz von App importieren"
        boxes.enqueue(QMessageBox::Ok);   // the hint on the folder
        dialogs.enqueue(path("ziel"));
        boxes.enqueue(QMessageBox::Ok);   // "Datei ersetzen"
        boxes.enqueue(QMessageBox::Save); // "Jetzt speichern"
        // The delete box stays unticked, so the exchange file survives the save; the last check
        // confirms it.
        boxes.setCheckBoxAnswer(false);
        window()->importReportExchangeFile(bed());
        MXVMessageBox::Request clash;
        // The clash box is found by its text, whatever its place among the requests.
        for (const auto& r : boxes.requests())
            if (r.text.startsWith("Die Datei Nord.bb2 existiert bereits"))
                clash = r;
        QCOMPARE(clash.buttonTexts.values(),
                 (QList<QString>{"Datei ersetzen", "Anderen Ordner wählen", "Abbrechen"}));
        // The document path is compared in native separators.
        QCOMPARE(doc()->filepath(), QDir::toNativeSeparators(path("ziel/Nord.bb2")));
        QCOMPARE(valueInFile(path("ziel/Nord.bb2"), "SELECT COUNT(*) FROM entry").toInt(), 2);
        // The lowest number starts with "050", the first number writeExchangeFile gives, so the
        // replacement holds the app's reports and not the old diary's.
        QCOMPARE(valueInFile(path("ziel/Nord.bb2"), "SELECT MIN(number) FROM entry").toString().left(3),
                 QStringLiteral("050"));
        QVERIFY(QFileInfo::exists(bed()));
    }

    void refusedDiaryNames_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("parent folder") << "../evil.bb2";
        QTest::newRow("absolute path") << "/home/u/x.bb2";
        QTest::newRow("empty") << "";
    }
    // The diary name stored in the exchange file is rewritten to a parent-folder path, an absolute
    // path or nothing. The import is refused with one box and no file dialog, nothing changes in
    // folder "in", and Sued stays open.
    void refusedDiaryNames()
    {
        QFETCH(QString, database);
        QVERIFY(savedDiary(path("q/Sued.bb2")));
        writeExchangeFile(bed(), "Nord.bb2");
        {
            NamedConnection file(QStringLiteral("EDIT"), bed());
            QSqlQuery query(file.db());
            // A bound value puts names with slashes or quotes into the meta table unchanged.
            query.prepare("UPDATE meta SET value = :v WHERE key = 'database'");
            query.bindValue(":v", database);
            QVERIFY(query.exec());
        }
        const QStringList before = QDir(path("in")).entryList(QDir::Files);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        window()->importReportExchangeFile(bed());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Synchronisationsfehler"));
        QVERIFY(boxes.last().text.contains("keine gültige Austauschdatei"));
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(QDir(path("in")).entryList(QDir::Files), before);
        // Nothing was written under that name at the test folder's top level.
        QVERIFY(!QFileInfo::exists(path("evil.bb2")));
        QCOMPARE(doc()->filepath(), path("q/Sued.bb2"));
    }

    // A named pipe, a folder or a link to a device picked as an exchange file
    // is refused at once, before anything opens it; the diary stays as it was.
    void noRegularFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "named pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
    }
    // Something that is not a regular file at the exchange path is refused with one box, the diary
    // stays open, unlisted and byte for byte unchanged.
    void noRegularFileIsRefusedAtOnce()
    {
        QFETCH(QString, kind);
        QVERIFY(savedDiary(nord()));
        QVERIFY(QDir().mkpath(path("in")));
        std::unique_ptr<SpecialFiles::WatchedPipe> pipe;
        if (kind == "named pipe") {
            // A watched pipe at the exchange path; after the action it must report that nobody
            // opened it.
            pipe = std::make_unique<SpecialFiles::WatchedPipe>(bed());
            QVERIFY(pipe->isValid());
        } else {
            // The other rows put a folder, or a symbolic link to /dev/zero, at the path.
            QVERIFY(SpecialFiles::make(kind, bed()));
        }
        const QByteArray diaryBefore = readAll(nord());
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(bed());
        trigger("actionExchangeReport");
        if (pipe)
            QVERIFY(!pipe->stopAndTellWhetherOpened());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Synchronisationsfehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral(
                     "Die Datei %1 kann nicht importiert werden, da sie keine gültige Austauschdatei ist.")
                     .arg(QDir::toNativeSeparators(bed())));
        QCOMPARE(reportCount(), 1);
        QCOMPARE(doc()->filepath(), nord());
        QVERIFY(!window()->isManualSyncFile(nord()));
        QCOMPARE(readAll(nord()), diaryBefore);
    }

    // A path to a missing file gives one database error box and creates no empty file there.
    void missingFileCreatesNothing()
    {
        QVERIFY(savedDiary(nord()));
        MessageBoxRecorder boxes;
        window()->importReportExchangeFile(path("in/fehlt.bed"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        QVERIFY(boxes.last().text.startsWith("Fehler beim Öffnen der Datei\n"));
        QVERIFY(!QFileInfo::exists(path("in/fehlt.bed")));
    }

    // A file picked while it is still copied or written is no invalid file:
    // the first look into it already says that it is not yet complete,
    // before any diary is chosen for it. Nothing is imported and the file
    // stays as it is.
    void notWholeFileIsToldAtOnce_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("its last page cut short") << "cut short";
        QTest::newRow("its last page missing") << "page missing";
        QTest::newRow("its header counts more pages than it has") << "counts more";
    }
    // An exchange file of two reports is cut or has its page count raised, then the import must
    // fail with one box saying the file is not yet complete, leaving both the diary and the file
    // as they were.
    void notWholeFileIsToldAtOnce()
    {
        QFETCH(QString, ending);
        QVERIFY(savedDiary(nord()));
        writeExchangeFile(bed(), "Nord.bb2", 2);
        QByteArray bytes = readAll(bed());
        // Bytes 16 and 17 of an SQLite header hold the page size, high byte first; for example
        // 0x10 and 0x00 give 4096.
        const int pageSize = quint8(bytes.at(16)) << 8 | quint8(bytes.at(17));
        // A whole database file is a multiple of its page size, which the cases below break or
        // keep on purpose.
        QCOMPARE(bytes.size() % pageSize, 0);
        // SQLite keeps the count of pages in the header while these agree.
        QCOMPARE(bytes.mid(24, 4), bytes.mid(92, 4));
        if (ending == "cut short") {
            // 100 bytes off: with three pages of 4096, 12288 bytes become 12188, no longer a
            // multiple.
            bytes.chop(100);
        } else if (ending == "page missing") {
            // A whole page off: still a multiple, but the header counts one page more than the
            // file holds.
            bytes.chop(pageSize);
        } else {
            // The header count is raised to one more than the file's pages, written high byte
            // first into bytes 28 to 31; three pages give 00 00 00 04. Bytes 24 and 92 still
            // agree, so the count stays in force.
            const quint32 pages = quint32(bytes.size() / pageSize) + 1;
            for (int i = 0; i < 4; ++i)
                bytes[28 + i] = char(pages >> (24 - 8 * i));
        }
        QVERIFY(CloudTestFiles::write(bed(), bytes));
        const QByteArray diaryBefore = readAll(nord());
        MessageBoxRecorder boxes;
        // The import returns false.
        QVERIFY(!window()->importReportExchangeFile(bed()));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Import einer Austauschdatei"));
        QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(bed()) + "\nist noch nicht vollständig"),
                 qPrintable(boxes.last().text));
        QCOMPARE(reportCount(), 1);
        QCOMPARE(doc()->filepath(), nord());
        QCOMPARE(readAll(nord()), diaryBefore);
        // The file is left exactly as written.
        QCOMPARE(readAll(bed()), bytes);
    }

    // An exchange file inside the system's temporary folder, as a mail attachment would lie: the
    // result box offers no deletion and the file stays even after Save.
    void temporaryFolderFileOffersNoDeletion()
    {
        QVERIFY(savedDiary(nord()));
        const QString attachment = path("tmp/Nord.2030-01-01-08-00-00.bed");
        writeExchangeFile(attachment, "Nord.bb2");
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Save);
        window()->importReportExchangeFile(attachment);
        QCOMPARE(boxes.last().title, QStringLiteral("Ergebnis der Synchronisation"));
        QVERIFY(boxes.last().checkBoxText.isEmpty());
        QVERIFY(QFileInfo::exists(attachment));
    }

    // "Später speichern" with the delete box ticked: the file and the diary on disk stay as they
    // were until the next save, which deletes the file and writes the report.
    void importedFileGoesOnlyAfterTheSave()
    {
        QVERIFY(savedDiary(nord()));
        writeExchangeFile(bed(), "Nord.bb2");
        const QByteArray diaryBefore = readAll(nord());
        MessageBoxRecorder boxes;
        boxes.setCheckBoxAnswer(true);
        boxes.enqueue(QMessageBox::Cancel); // closing the box: "Später speichern"
        window()->importReportExchangeFile(bed());
        QCOMPARE(boxes.last().checkBoxText,
                 QStringLiteral("Importierte Austauschdatei %1 löschen").arg(QFileInfo(bed()).fileName()));
        QVERIFY(boxes.last().buttonTexts.values().contains("Später speichern"));
        QVERIFY(QFileInfo::exists(bed()));
        QVERIFY(g_changedByUser);
        QCOMPARE(readAll(nord()), diaryBefore);
        // The later save is what removes the file.
        QCOMPARE(window()->saveDocument(false, true), 0);
        QVERIFY(!QFileInfo::exists(bed()));
        QCOMPARE(valueInFile(nord(), "SELECT COUNT(*) FROM entry").toInt(), 2);
    }

    // With "Jetzt speichern" and the box ticked, the save and the deletion happen within the
    // import.
    void saveNowDeletesTheFileAfterTheSave()
    {
        QVERIFY(savedDiary(nord()));
        writeExchangeFile(bed(), "Nord.bb2");
        MessageBoxRecorder boxes;
        boxes.setCheckBoxAnswer(true);
        boxes.enqueue(QMessageBox::Save);
        window()->importReportExchangeFile(bed());
        QVERIFY(!QFileInfo::exists(bed()));
        QVERIFY(!g_changedByUser);
        QCOMPARE(valueInFile(nord(), "SELECT COUNT(*) FROM entry").toInt(), 2);
    }

    // A newer version of the file that a cloud client renames over it while
    // the result is shown, or writes into its inode (the same size and
    // first bytes, the modification time set back), or a report the app
    // commits into it then, is in the diary only after the next import:
    // "Jetzt speichern" keeps the file, and the next import brings the
    // report and lets the file go. On a file system with coarse times the
    // commit shows every time as it was read: its content tells it.
    void fileChangedAfterTheReadStays_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("coarseTimes");
        QTest::newRow("newer version renamed over") << "replace" << false;
        QTest::newRow("newer version written in place") << "rewrite" << false;
        QTest::newRow("report committed") << "commit" << false;
        QTest::newRow("report committed, coarse file times") << "commit" << true;
    }
    // While the result box is shown, the exchange file is changed by renaming, rewriting or
    // committing into it. Saving must keep that file; a second import then brings the extra report
    // and deletes the file.
    void fileChangedAfterTheReadStays()
    {
        QFETCH(QString, mode);
        QFETCH(bool, coarseTimes);
        QVERIFY(savedDiary(nord()));
        writeExchangeFile(bed(), "Nord.bb2");
        const FileLook before = FileLook::of(bed());
        // Optional, so coarse times apply only in their row and can be ended with reset before the
        // second import.
        std::optional<CoarseFileTimes> coarse;
        if (coarseTimes)
            coarse.emplace();
        // The change is made through ExchangeFileChange with the path in RVZ_EXCHANGEWRITE_CHILD;
        // finish() must return 0 before the file is inspected.
        ExchangeFileChange writer(QStringLiteral(RVZ_EXCHANGEWRITE_CHILD));
        bool changed = false;
        MessageBoxRecorder boxes;
        // The observer sees each box as it is requested; the first result box starts the change,
        // after the file was read and before the Save answer runs the save. The changed flag
        // prevents a second start.
        boxes.setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title == "Ergebnis der Synchronisation" && !changed)
                changed = writer.start(mode, bed());
        });
        boxes.setCheckBoxAnswer(true);
        boxes.enqueue(QMessageBox::Save);
        window()->importReportExchangeFile(bed());
        QVERIFY(changed);
        QVERIFY(!boxes.hasTitle("Dateifehler"));
        QVERIFY(!g_changedByUser);
        // The diary holds two reports, its own plus the first import's, and the exchange file is
        // still a regular file.
        QCOMPARE(valueInFile(nord(), "SELECT COUNT(*) FROM entry").toInt(), 2);
        QVERIFY(QFileInfo(bed()).isFile());
        QCOMPARE(writer.finish(), 0);
        const FileLook after = FileLook::of(bed());
        // In the rewrite row the file also looks as it did before the import.
        if (mode == "rewrite")
            QVERIFY(after.looksAsBefore(before));
        if (coarse) {
            // With coarse times it is the same file with the same size, and at least one time was
            // kept.
            QVERIFY(after.sameFileAndSize(before));
            QVERIFY(coarse->timesKept() > 0);
            coarse.reset();
        }

        // The second import runs without the observer; the box is still ticked, so the file goes
        // with the save.
        boxes.setObserver({});
        boxes.enqueue(QMessageBox::Save);
        window()->importReportExchangeFile(bed());
        // Three reports: the diary's own, the first import's and the one by user B committed
        // during the result box.
        QCOMPARE(valueInFile(nord(), "SELECT COUNT(*) FROM entry").toInt(), 3);
        QCOMPARE(valueInFile(nord(), "SELECT env_weather1 FROM entry WHERE user_id = 'B'").toString(),
                 QString("nachgetragen"));
        QVERIFY(!QFileInfo::exists(bed()));
    }

    // A file whose write-ahead log the client has not written whole yet
    // (the second of its two reports in the log's last bytes) is not
    // imported, not even as of its first report: nothing comes into the
    // diary, no success is told, and the file and its log stay through the
    // save. Once the rest is there, the next import brings both reports and
    // its save takes the file and its log away.
    void fileWithItsLogCutShortWaits()
    {
        // An exchange file in WAL mode whose log lacks its last 100 bytes must not be imported,
        // even in part; once the log is whole, the next import takes both reports and deletes the
        // file and its log.
        QVERIFY(savedDiary(nord()));
        QVERIFY(QDir().mkpath(path("app")) && QDir().mkpath(path("in")));
        {
            ExchangeFileWriter writer(path("app/app.bed"), "Nord.bb2");
            // With a write-ahead log the reports sit in app.bed's -wal file rather than the file
            // itself.
            QVERIFY(writer.isValid() && writer.useWriteAheadLog());
            for (int i = 0; i < 2; ++i)
                QVERIFY(writer.addReport({{"id", 200 + i},
                                          {"number", QString::number(50 + i).rightJustified(3, '0')},
                                          {"inspection_date", QDate(2030, 1, 1 + i).toString(Qt::ISODate)},
                                          {"user_id", "APP"},
                                          {"creation_date", QDateTime(QDate(2030, 1, 1), QTime(8, i))},
                                          {"env_weather1", QString("Bericht %1").arg(i + 1)}}) > 0);
            // The file and its log are copied to the exchange path, so the log lies at bed() +
            // "-wal".
            QVERIFY(writer.copyWithLog(bed()));
        }
        const QString log = bed() + "-wal";
        const QByteArray file = readAll(bed());
        const QByteArray logWhole = readAll(log);
        const QByteArray logSoFar = logWhole.left(logWhole.size() - 100);
        // truncate shortens the log in place to all but its last 100 bytes.
        QVERIFY(::truncate(QFile::encodeName(log).constData(), logSoFar.size()) == 0);
        MessageBoxRecorder boxes;
        boxes.setCheckBoxAnswer(true);
        boxes.enqueue(QMessageBox::Save);
        window()->importReportExchangeFile(bed());
        // No box may report success.
        for (const auto& request : boxes.requests())
            QVERIFY2(!request.text.contains("erfolgreich"), qPrintable(request.text));
        // Even after a save the diary holds only its own report, and the file and the shortened
        // log are unchanged byte for byte.
        QCOMPARE(window()->saveDocument(false, true), 0);
        QCOMPARE(valueInFile(nord(), "SELECT COUNT(*) FROM entry").toInt(), 1);
        QCOMPARE(readAll(bed()), file);
        QCOMPARE(readAll(log), logSoFar);

        // The client writes the rest of the log.
        {
            QFile rest(log);
            QVERIFY(rest.open(QIODevice::Append));
            // Appending exactly the 100 missing bytes makes the log whole again.
            QCOMPARE(rest.write(logWhole.mid(logSoFar.size())), qint64(100));
        }
        // The recorder is cleared and its answers set again before the second import.
        boxes.clear();
        boxes.setCheckBoxAnswer(true);
        boxes.enqueue(QMessageBox::Save);
        window()->importReportExchangeFile(bed());
        QVERIFY(boxes.hasTitle("Ergebnis der Synchronisation"));
        // Both app reports arrive, in id order.
        QCOMPARE(valueInFile(nord(), "SELECT group_concat(env_weather1, ', ') FROM "
                                     "(SELECT env_weather1 FROM entry WHERE user_id = 'APP' ORDER BY id)")
                     .toString(),
                 QString("Bericht 1, Bericht 2"));
        // The save removes the file and its log.
        QVERIFY(!QFileInfo::exists(bed()));
        QVERIFY(!QFileInfo::exists(log));
    }

    // A file that cannot go is named after the save; something else that
    // took its place meanwhile is no imported file and stays without a word.
    void unremovableFileIsReportedAfterTheSave_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the folder refuses") << false;
        QTest::newRow("a folder in its place") << true;
    }
    // After a "Später speichern" import with the box ticked, the save cannot delete the file:
    // either its folder refuses, giving a file error box, or a folder has taken the file's place,
    // which stays without a box. The diary is saved with two reports in both rows.
    void unremovableFileIsReportedAfterTheSave()
    {
        QFETCH(bool, replaced);
        QVERIFY(savedDiary(nord()));
        writeExchangeFile(bed(), "Nord.bb2");
        MessageBoxRecorder boxes;
        boxes.setCheckBoxAnswer(true);
        boxes.enqueue(QMessageBox::Cancel);
        window()->importReportExchangeFile(bed());
        // Cleared so only boxes raised by the save are checked.
        boxes.clear();
        const QString folder = QFileInfo(bed()).absolutePath();
        int saved = -1;
        if (replaced) {
            // The file is replaced by a folder with content under the same name.
            QVERIFY(QFile::remove(bed()));
            QVERIFY(QDir().mkpath(bed() + "/inhalt"));
            saved = window()->saveDocument(false, true);
        } else {
            // Only read and execute for the owner, so the file in the folder cannot be removed;
            // full rights come back afterwards so cleanup can delete the folder.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            {
                PermissionsEnforced permissions;
                // The save runs only while the recorder of enforced permissions reports itself
                // active.
                QVERIFY(permissions.isActive());
                saved = window()->saveDocument(false, true);
            }
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QCOMPARE(saved, 0);
        // The file error box appears only when the folder refused.
        QCOMPARE(boxes.hasTitle("Dateifehler"), !replaced);
        QVERIFY(replaced ? QFileInfo(bed()).isDir() : QFileInfo(bed()).isFile());
        QCOMPARE(valueInFile(nord(), "SELECT COUNT(*) FROM entry").toInt(), 2);
    }

    // What start-up does with an exchange file named on the command line: a new diary first, then
    // the import, which opens the listed Nord without the manual-sync question and adds one
    // report.
    void commandLineImportStartsFromANewDiary()
    {
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->addManualSyncFile(nord()));
        writeExchangeFile(bed(), "Nord.bb2");
        // The window from the setup is closed, so the steps below run in a window opened anew, as
        // at start-up.
        AppTestWindow::close(m_window);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Cancel);
        // What start-up does with a ".bed" file named on the command line.
        QVERIFY(window()->newDocument(1));
        QVERIFY(window()->importReportExchangeFile(bed()));
        QCOMPARE(doc()->filepath(), nord());
        QCOMPARE(reportCount(), 2);
        QVERIFY(!boxes.hasTitle("Manuelle Synchronisation"));
    }
};

RVZ_TEST_MAIN(TestMainWindowManualSync)
#include "tst_mainwindowmanualsync.moc"

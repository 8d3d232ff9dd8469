/*
 * Drives the main window's two company-import actions end to end, on one window opened in
 * initTestCase and shared by every test. File dialogs, message boxes and modal dialogs are
 * answered by recorders and ModalDriver callbacks. Each answer has to be queued before the action
 * is triggered, because the action blocks inside trigger. Results are checked by counting rows in
 * the document's company table before and after the import, and through the document's master-data
 * flag. The first test closes the diary. Each later test calls newDocument when no valid diary is
 * open.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "masterdata/MXVCompanyImportDialog.h"
#include "masterdata/MXVCompanyImportSelectDialog.h"
#include "masterdata/MXVCompanyImportZezDialog.h"
#include "resources/RvzResources.h"

#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class TestMainWindowCompanyImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    // Holds the second diary, the address files and the write-ahead copies. They are removed
    // together with the test object.
    QTemporaryDir m_dir;

    MXVDocument* doc() const { return m_window->document(); }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }

    // Reads the row count of the open document's company table. It returns -1 when the query
    // yields no row.
    int companies() const
    {
        QSqlQuery query(*MXVDocument::getDatabase());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM company"));
        return query.next() ? query.value(0).toInt() : -1;
    }

    // Builds a separate SQLite file holding one company (id 1, category 2, "Volt GmbH") and
    // returns its path, for the file dialog to hand to the import.
    QString otherDiary()
    {
        const QString path = m_dir.filePath(QStringLiteral("other.bb2"));
        {
            // The inner scope destroys db and query before removeDatabase, so no handle still uses
            // the "other" connection when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS company (id INTEGER PRIMARY KEY, category INTEGER, type TEXT, "
                "firstname TEXT, lastname TEXT, company TEXT, street TEXT, plz TEXT, city TEXT, telephone "
                "TEXT, "
                "telefax TEXT, mobile TEXT, email TEXT, pos INTEGER)"));
            // CREATE TABLE IF NOT EXISTS plus INSERT OR REPLACE means that a rerun on an existing
            // file still leaves exactly one row, with id 1.
            query.exec(QStringLiteral("INSERT OR REPLACE INTO company (id, category, type, company, pos) "
                                      "VALUES (1, 2, 'Elektro', 'Volt GmbH', 0)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return path;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Clears stored settings so that values from earlier runs cannot steer the window or its
        // dialogs.
        QSettings().clear();
        QVERIFY(m_dir.isValid());
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
    }

    void cleanupTestCase() { AppTestWindow::close(m_window); }

    void withoutDiaryNothingIsAsked()
    {
        // Closes any diary left open, so both import actions run with no document at all.
        if (doc()->isValid())
            doc()->close();
        QVERIFY(!doc()->isValid());
        FileDialogRecorder files;
        MessageBoxRecorder boxes;
        action("actionEntryImportTextCompany")->trigger();
        action("actionImportExternalCompanies")->trigger();
        // Neither action may ask for a file or show a message when no diary is open.
        QCOMPARE(files.count(), 0);
        QVERIFY(boxes.isEmpty());
    }

    void importsMarkTheMasterDataChanged_data()
    {
        QTest::addColumn<bool>("otherDiary");
        QTest::newRow("another diary") << true;
        QTest::newRow("address file") << false;
    }
    void importsMarkTheMasterDataChanged()
    {
        QFETCH(bool, otherDiary);
        MessageBoxRecorder boxes;
        if (!doc()->isValid())
            QVERIFY(doc()->newDocument(false));
        doc()->setMasterDataChanged(false);
        const int before = companies();
        // The first action imports from another diary file, and the second imports from an address
        // file.
        const char* name = otherDiary ? "actionEntryImportTextCompany" : "actionImportExternalCompanies";

        // A cancelled choice changes nothing.
        {
            // This recorder answers the first file dialog with cancel. It goes out of scope before
            // the second recorder is created.
            FileDialogRecorder files;
            files.enqueueCancel();
            action(name)->trigger();
            QCOMPARE(files.count(), 1);
            QVERIFY(!doc()->isMasterDataChanged());
        }

        FileDialogRecorder files;
        if (otherDiary) {
            files.enqueue(this->otherDiary());
            // The callback is registered before trigger and presses pbImport once the dialog is
            // modal.
            ModalDriver::whenModal<MXVCompanyImportZezDialog>(
                [](MXVCompanyImportZezDialog* dialog) { ModalDriver::click(*dialog, "pbImport"); });
        } else {
            const QString path = m_dir.filePath(QStringLiteral("addresses.csv"));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("Volt GmbH\n");
            out.close();
            files.enqueue(path);
            // The select step opens modally from the pbNext click, so its callback must be
            // registered before pbNext is pressed. The nested callback sets the first assignment
            // box to index 4 and then imports.
            ModalDriver::whenModal<MXVCompanyImportDialog>([](MXVCompanyImportDialog* wizard) {
                ModalDriver::whenModal<MXVCompanyImportSelectDialog>([](MXVCompanyImportSelectDialog* step) {
                    step->assignmentBox(0)->setCurrentIndex(4);
                    ModalDriver::click(*step, "pbImport");
                });
                ModalDriver::click(*wizard, "pbNext");
            });
        }
        action(name)->trigger();
        // Either source holds the single company "Volt GmbH". It must be added exactly once, and
        // it must set both change flags.
        QVERIFY(doc()->isMasterDataChanged());
        QCOMPARE(companies(), before + 1);
        QVERIFY(g_changedByUser);
    }

    // An address file past a bound: the refusal names it, no wizard opens,
    // nothing is imported.
    void addressFilePastABoundIsRefused()
    {
        MessageBoxRecorder boxes;
        if (!doc()->isValid())
            QVERIFY(doc()->newDocument(false));
        doc()->setMasterDataChanged(false);
        const int before = companies();
        const QString path = m_dir.filePath(QStringLiteral("too-many.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Because the loop runs from 0 to 100000 inclusive, it writes 100001 lines, one more than
        // the 100,000 records the refusal names.
        for (int i = 0; i <= 100000; ++i)
            out.write("Volt GmbH\n");
        out.close();
        FileDialogRecorder files;
        files.enqueue(path);
        // A wizard that opened would be closed from here; the timer goes with
        // its context when none did. Reading the long file can show its
        // progress dialog first (a slow machine passes the delay), which runs
        // the event loop but is no wizard: the timer keeps looking.
        bool wizard = false;
        {
            // A zero-interval timer fires each time the event loop runs during trigger, for
            // example inside a modal dialog's loop. It rejects any wizard so that a wrong opening
            // cannot hang the test. Leaving the block destroys it.
            QTimer watch;
            watch.setInterval(0);
            QObject::connect(&watch, &QTimer::timeout, [&wizard] {
                if (auto* dialog = qobject_cast<MXVCompanyImportDialog*>(QApplication::activeModalWidget())) {
                    wizard = true;
                    dialog->reject();
                }
            });
            watch.start();
            action("actionImportExternalCompanies")->trigger();
        }
        // Exactly one box may appear: the refusal.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Adressdatei hat mehr als 100.000 Datensätze. Importiert "
                                "werden Adressdateien mit bis zu 100.000 Datensätzen."));
        QVERIFY(!wizard);
        QCOMPARE(companies(), before);
        QVERIFY(!doc()->isMasterDataChanged());
    }

    // "Firmen importieren aus Rivuvoroziz" from a diary another program
    // keeps in write-ahead mode: the companies only in its log come too.
    void otherDiaryInWriteAheadMode()
    {
        MessageBoxRecorder boxes;
        if (!doc()->isValid())
            QVERIFY(doc()->newDocument(false));
        const int before = companies();
        // The rows are written into scratch, and path only receives copies of its files.
        const QString scratch = m_dir.filePath(QStringLiteral("wal-writer.bb2"));
        const QString path = m_dir.filePath(QStringLiteral("wal.bb2"));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("walwriter"));
            db.setDatabaseName(scratch);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(DiaryFixture::plainCompanyTableSql()));
            QVERIFY(
                query.exec(QStringLiteral("INSERT INTO company (id, category, company, pos) VALUES "
                                          "(1, 2, 'A', 0), (2, 2, 'B', 1), (3, 1, 'C', 0), (4, 1, 'D', 1), "
                                          "(5, 2, 'E', 2), (6, 1, 'F', 2)")));
            // Rows 1 to 6 were written before the switch to WAL and so lie in the main file. With
            // automatic checkpoints off, row 7 stays only in the -wal file.
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
            QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(query.exec(QStringLiteral(
                "INSERT INTO company (id, category, company, pos) VALUES (7, 2, 'Nur im Log', 3)")));
            // The main file and its -wal file are copied while the writer is still open. Closing
            // the last SQLite connection checkpoints the log, so copying afterwards would move row
            // 7 into the main file.
            for (const QString& suffix : {QString(), QStringLiteral("-wal")})
                QVERIFY(QFile::copy(scratch + suffix, path + suffix));
            // finish ends the active statement before the connection is closed.
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("walwriter"));
        FileDialogRecorder files;
        files.enqueue(path);
        ModalDriver::whenModal<MXVCompanyImportZezDialog>(
            [](MXVCompanyImportZezDialog* dialog) { ModalDriver::click(*dialog, "pbImport"); });
        action("actionEntryImportTextCompany")->trigger();
        // The expected 7 is the six rows from the main file plus the one found only in the log.
        QCOMPARE(boxes.last().text, QStringLiteral("7 Adressen wurden der Firmenliste hinzugefügt."));
        QCOMPARE(companies(), before + 7);
        QSqlQuery query(*MXVDocument::getDatabase());
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM company WHERE company = 'Nur im Log'")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }
};

RVZ_TEST_MAIN(TestMainWindowCompanyImport)
#include "tst_mainwindowcompanyimport.moc"

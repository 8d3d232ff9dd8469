/*
 * Tests the main window's diary synchronisation lists and cloud choice against a temporary home
 * folder. init gives every test function a new temporary directory and points HOME at it; cleanup
 * clears the default QSettings store, restores HOME and removes the directory. Window replaces
 * sleepMs with one that returns at once, so waits the window makes through it cost no time, and
 * PopupCloser closes pop-up menus the window opens. Each test seeds the settings store or files
 * first, opens its own window through AppTestWindow, and then checks menus, stored keys and the
 * files that are created, moved or removed.
 */
#include "AppTestWindow.h"
#include "app/MXVCloudSelectDialog.h"
#include "app/MXVMainWindow.h"
#include "app/MXVSyncListDialog.h"
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The override returns at once, so every wait the window makes through sleepMs is skipped.
class Window : public MXVMainWindow
{
public:
    void sleepMs(int) override {}
};

// Creates missing parent folders and truncates an existing file, so the file holds exactly the
// given bytes afterwards.
void touch(const QString& path, const QByteArray& content = "x")
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// One "text=data" string per action, for example "Nord.bb2=" followed by the full path, so both
// the label and the stored path are compared.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text() + QLatin1Char('=') + action->data().toString();
    return texts;
}

// Closes whatever pop-up menu opens while it lives.
class PopupCloser
{
public:
    PopupCloser()
    {
        // The timer fires only while an event loop runs, which is also when a pop-up menu can be
        // open. Each close is counted so a test can require an exact number of menus.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                ++closed;
                popup->close();
            }
        });
        // A 5 ms interval closes a menu soon after it opens, without holding a test up for long.
        m_timer.start(5);
    }
    int closed = 0;

private:
    QTimer m_timer;
};

} // namespace

class TestMainWindowSync : public QObject
{
    Q_OBJECT

private:
    // A new directory is created for every test function and used as HOME, so cloud folders and
    // diaries from one test never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_realHome;
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

private slots:
    // HOME is saved once, before any test replaces it, so cleanup can restore the real value.
    void initTestCase() { m_realHome = qgetenv("HOME"); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("HOME", QFile::encodeName(m_dir->path()));
    }
    void cleanup()
    {
        QSettings().clear();
        qputenv("HOME", m_realHome);
        m_dir.reset();
    }

    void listsThroughTheWindow()
    {
        // A Google Drive folder as cloud, with the suggestion file in it.
        CBtSettings settings;
        // Cloud 2 is the value that choosing Google Drive stores, as the cloud test below
        // confirms.
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), path(QStringLiteral("drive")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("drive"))));
        const QString completer = path(QStringLiteral("drive/Apps/Harventis/Completer.xml"));
        // The suggestion file exists before the window opens, so its later removal can only come
        // from the window.
        touch(completer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings/>\n");

        auto window = AppTestWindow::open<Window>();
        QMenu* menu = window->findChild<QMenu*>(QStringLiteral("menuSyncFiles"));
        // With no diary listed, the sync menu is hidden.
        QVERIFY(!menu->menuAction()->isVisible());

        const QString bau = path(QStringLiteral("p/Bau.bb2"));
        const QString nord = path(QStringLiteral("p/Nord.bb2"));
        const QDateTime first(QDate(2024, 3, 1), QTime(10, 0, 5));
        const QDateTime second(QDate(2024, 3, 2), QTime(10, 0, 5));
        window->AddFile(bau, first);
        QVERIFY(menu->menuAction()->isVisible());
        // The same path may be listed twice; the path added last comes first, and GetDate for bau
        // still gives the date it was first added with.
        window->AddFile(bau, second);
        window->AddFile(nord, first);
        QCOMPARE(window->getAutoSyncFilePaths(), (QStringList{nord, bau, bau}));
        QCOMPARE(window->GetDate(bau), first);
        QCOMPARE(menuTexts(menu),
                 (QStringList{QStringLiteral("Nord.bb2=") + nord, QStringLiteral("Bau.bb2=") + bau,
                              QStringLiteral("Bau.bb2=") + bau}));
        // The lookup is by file name alone and returns the full path.
        QCOMPARE(window->findAutoSyncFileByName(QStringLiteral("Bau.bb2")), bau);

        // Stored at once, read back by the next window (whose start-up says
        // that the listed diaries are not in the cloud folder).
        AppTestWindow::close(window);
        MessageBoxRecorder boxes;
        window = AppTestWindow::open<Window>();
        QVERIFY(boxes.hasTitle(QStringLiteral("Automatische Synchronisation")));
        menu = window->findChild<QMenu*>(QStringLiteral("menuSyncFiles"));
        // All three entries, the duplicate included, survive the restart.
        QCOMPARE(window->autoSyncFiles().size(), 3);
        QCOMPARE(window->GetDate(bau), first);

        // Both entries of a path go together; the suggestion file stays
        // while a diary is left.
        window->removeAutoSyncFile(bau);
        // Removing a path drops every entry with that path, not only one of them.
        QCOMPARE(window->getAutoSyncFilePaths(), QStringList{nord});
        QVERIFY(QFileInfo::exists(completer));
        window->removeAutoSyncFile(nord);
        QVERIFY(window->autoSyncFiles().isEmpty());
        // The suggestion file is deleted once the automatic list is empty, and the menu is hidden
        // again.
        QVERIFY(!QFileInfo::exists(completer));
        QVERIFY(!menu->menuAction()->isVisible());
        AppTestWindow::close(window);
    }

    void aDiaryIsOnOneListOnly()
    {
        MessageBoxRecorder boxes;
        auto window = AppTestWindow::open<Window>();
        const QString bau = path(QStringLiteral("Bau.bb2"));
        touch(bau);
        CBtSettings settings;
        // The manual list is seeded in QSettings array form: a one-based index and a size key.
        settings.setValue(QStringLiteral("manualSynch/syncFiles/1/filePath"), bau);
        settings.setValue(QStringLiteral("manualSynch/syncFiles/size"), 1);
        window->loadManualSyncFiles();
        QVERIFY(window->isManualSyncFile(bau));
        window->AddFile(bau, QDateTime::currentDateTime());
        // Adding the diary to the automatic list takes it off the manual list, and the stored
        // manual list is rewritten with size 0.
        QVERIFY(!window->isManualSyncFile(bau));
        QVERIFY(window->isAutoSyncFile(bau));
        QCOMPARE(CBtSettings().value(QStringLiteral("manualSynch/syncFiles/size")).toInt(), 0);
        AppTestWindow::close(window);
    }

    void missingManualDiariesGoAtStart_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("two adjacent missing") << true;
        QTest::newRow("none missing") << false;
    }
    void missingManualDiariesGoAtStart()
    {
        MessageBoxRecorder boxes;
        QFETCH(bool, missing);
        const QString kept = path(QStringLiteral("kept.bb2"));
        touch(kept);
        QStringList paths{path(QStringLiteral("gone1.bb2")), path(QStringLiteral("gone2.bb2")), kept};
        // In the "none missing" row both files are created, so every listed path exists.
        if (!missing) {
            touch(paths.at(0));
            touch(paths.at(1));
        }
        {
            CBtSettings settings;
            settings.beginGroup(QStringLiteral("manualSynch"));
            // QSettings stores array index 0 as entry 1, so the three paths become entries 1 to 3.
            settings.beginWriteArray(QStringLiteral("syncFiles"));
            for (int i = 0; i < paths.size(); ++i) {
                settings.setArrayIndex(i);
                settings.setValue(QStringLiteral("filePath"), paths.at(i));
            }
            settings.endArray();
            // Written by hand: only a rewrite of the list removes it.
            settings.setValue(QStringLiteral("syncFiles/marker"), 1);
            settings.endGroup();
        }
        auto window = AppTestWindow::open<Window>();
        // When the two adjacent entries are missing they are dropped at start-up and only the kept
        // diary stays; otherwise all three stay in order.
        QCOMPARE(window->manualSyncFiles(), missing ? QStringList{kept} : paths);
        QCOMPARE(window->findChild<QMenu*>(QStringLiteral("menuSyncFiles"))->actions().size(),
                 missing ? 1 : 3);
        // The marker is gone only when the window rewrote the list, which happens only when
        // something was dropped.
        QCOMPARE(CBtSettings().contains(QStringLiteral("manualSynch/syncFiles/marker")), !missing);
        AppTestWindow::close(window);
    }

    void startWithoutCloudButWithAListChoosesDropbox()
    {
        MessageBoxRecorder boxes;
        CBtSettings settings;
        // Only the "syncFileList" list is present and no cloud is stored.
        settings.setValue(QStringLiteral("syncFileList/syncFiles/1/filePath"),
                          path(QStringLiteral("Bau.bb2")));
        settings.setValue(QStringLiteral("syncFileList/syncFiles/size"), 1);
        auto window = AppTestWindow::open<Window>();
        // A stored list with no cloud leads the window to choose cloud 1 and store that choice.
        QCOMPARE(window->activeCloud(), 1);
        QCOMPARE(CBtSettings().value(QLatin1String(SettingsKeys::ActiveCloud)).toInt(), 1);
        AppTestWindow::close(window);
    }

    void listDialog()
    {
        auto window = AppTestWindow::open<Window>();
        MessageBoxRecorder boxes;
        // With an empty automatic list, the dialog is not shown; a single message box explains
        // why.
        window->showSyncFilesDialog();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die automatische Synchronisation ist für keine Datei eingeschaltet."));

        window->AddFile(path(QStringLiteral("Bau.bb2")), QDateTime::currentDateTime());
        {
            // The dialog lives on the stack inside this block, so it is destroyed before the
            // window is closed.
            MXVSyncListDialog dialog(window.get());
            dialog.setMainWindow(window.get());
            dialog.show();
            QCOMPARE(dialog.listWidget()->count(), 1);
            QCOMPARE(dialog.listWidget()->item(0)->text(), path(QStringLiteral("Bau.bb2")));
            boxes.clear();
            // Open with no row selected only shows a message, and the dialog stays open.
            dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOpen"))->click();
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Automatische Synchronisation"));
            QCOMPARE(boxes.last().text, QStringLiteral("Bitte wählen Sie zunächst eine Datei aus."));
            QVERIFY(dialog.isVisible());

            // A diary that no longer exists: the error leaves a new diary and the dialog closes.
            dialog.listWidget()->setCurrentRow(0);
            boxes.clear();
            dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOpen"))->click();
            QVERIFY(!dialog.isVisible());
            QVERIFY(window->document()->isValid());
        }
        AppTestWindow::close(window);
    }

    void chooseAndChangeTheCloud()
    {
        // Dropbox is looked for under HOME, which here is the temporary directory, so the app
        // folder is created there before the window opens.
        const QString dropboxApp = path(QStringLiteral("Dropbox/Apps/Harventis"));
        QVERIFY(QDir().mkpath(dropboxApp));
        auto window = AppTestWindow::open<Window>();
        // With no cloud chosen, the action that starts cloud sync is hidden.
        QVERIFY(!window->findChild<QAction*>(QStringLiteral("actionStartCloudSync"))->isVisible());
        // Registers the answer before the slot runs, because the slot opens the selection dialog
        // modally.
        auto choose = [&](const char* button) {
            ModalDriver::whenModal<MXVCloudSelectDialog>([button](MXVCloudSelectDialog* dialog) {
                dialog->findChild<QRadioButton*>(QLatin1String(button))->setChecked(true);
                dialog->accept();
            });
            window->on_actionSelectCloud_triggered();
        };

        // The first choice: stored, told, and the menu opens.
        {
            MessageBoxRecorder boxes;
            PopupCloser popups;
            choose("radioButtonDropbox");
            QCOMPARE(window->activeCloud(), 1);
            QCOMPARE(CBtSettings().value(QLatin1String(SettingsKeys::ActiveCloud)).toInt(), 1);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(
                boxes.last().text,
                QStringLiteral("Dropbox wird jetzt als Cloud verwendet.\nSie können die automatische "
                               "Synchronisation für Ihre Bautagebücher über 'Synchronisation->Automatisch' "
                               "einschalten.\n"));
            // Exactly one pop-up menu opened after the first choice.
            QCOMPARE(popups.closed, 1);
            QVERIFY(window->findChild<QAction*>(QStringLiteral("actionStartCloudSync"))->isVisible());
            // The Google Drive folder action stays hidden while Dropbox is the cloud.
            QVERIFY(
                !window->findChild<QAction*>(QStringLiteral("actionChangeGoogleDriveFolder"))->isVisible());
        }
        // The same cloud again changes nothing.
        {
            MessageBoxRecorder boxes;
            choose("radioButtonDropbox");
            QVERIFY(boxes.isEmpty());
        }
        // A change to Google Drive moves the synchronised diary's files.
        const QString bau = path(QStringLiteral("local/Bau.bb2"));
        touch(bau);
        window->AddFile(bau, QDateTime::currentDateTime());
        touch(dropboxApp + QStringLiteral("/Bau.bb2"), "cloud copy");
        // Fremd.bb2 is in the cloud folder but not on the list, so the change must leave it alone.
        touch(dropboxApp + QStringLiteral("/Fremd.bb2"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("drive"))));
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder folders;
            // The folder dialog is answered with drive/Apps, yet drive is stored as the Google
            // Drive folder.
            folders.enqueue(path(QStringLiteral("drive/Apps")));
            choose("radioButtonGoogleDrive");
            QCOMPARE(window->activeCloud(), 2);
            QCOMPARE(CBtSettings().value(QLatin1String(SettingsKeys::ActiveCloud)).toInt(), 2);
            QCOMPARE(CBtSettings().value(QLatin1String(SettingsKeys::ActiveGDriveFolder)).toString(),
                     path(QStringLiteral("drive")));
            QCOMPARE(
                boxes.last().text,
                QStringLiteral(
                    "Google Drive ist jetzt als Cloud für die automatische Synchronisation eingerichtet."));
            QVERIFY(
                window->findChild<QAction*>(QStringLiteral("actionChangeGoogleDriveFolder"))->isVisible());
        }
        QFile moved(path(QStringLiteral("drive/Apps/Harventis/Bau.bb2")));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        // The listed diary's cloud copy, not the local file, is what arrives in the new cloud
        // folder.
        QCOMPARE(moved.readAll(), QByteArray("cloud copy"));
        QVERIFY(!QFileInfo::exists(dropboxApp + QStringLiteral("/Bau.bb2")));
        // Only listed diaries move; the unlisted file stays in the Dropbox folder.
        QVERIFY(QFileInfo::exists(dropboxApp + QStringLiteral("/Fremd.bb2")));
        // With Google Drive chosen, the cloud sync directory is the app folder under drive/Apps.
        QCOMPARE(window->getCloudSyncDir(true), path(QStringLiteral("drive/Apps/Harventis")));
        AppTestWindow::close(window);
    }

    // Opening, saving, a new diary and closing the window each run one step
    // of the text-suggestion exchange while a diary is on the automatic list.
    void suggestionStepsThroughTheWindow_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("listed");
        // Eight rows: each of the four calls, once with a diary on the automatic list and once
        // without.
        for (const char* call : {"new", "save", "open", "close"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, listed").arg(QLatin1String(call)))) << call << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, not listed").arg(QLatin1String(call))))
                << call << false;
        }
    }
    void suggestionStepsThroughTheWindow()
    {
        QFETCH(QString, call);
        QFETCH(bool, listed);
        CBtSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), path(QStringLiteral("drive")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("drive"))));
        const QString completer = path(QStringLiteral("drive/Apps/Harventis/Completer.xml"));
        auto window = AppTestWindow::open<Window>();
        const QString diary = path(QStringLiteral("Bau.bb2"));
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        files.enqueue(diary);
        // The new diary the window starts on is saved under a name first.
        QCOMPARE(window->saveDocument(false, true), 0);
        QVERIFY(QFileInfo::exists(diary));
        if (listed) {
            // Nord.bb2 need not exist; listing it is enough to create the suggestion file.
            window->AddFile(path(QStringLiteral("Nord.bb2")), QDateTime::currentDateTime());
            QVERIFY(QFileInfo::exists(completer));
        }
        // The open case first closes the current diary so the same file can be opened again.
        if (call == QLatin1String("open"))
            QVERIFY(window->closeDocument(false));
        // The suggestion file is deleted so only the call under test can create it again.
        QFile::remove(completer);
        if (call == QLatin1String("new"))
            QVERIFY(window->newDocument(0));
        else if (call == QLatin1String("save"))
            QCOMPARE(window->saveDocument(false, true), 0);
        else if (call == QLatin1String("open"))
            QCOMPARE(window->openDocument(diary, true, true), 0);
        else
            QVERIFY(window->close());
        // The file comes back exactly when a diary is listed.
        QCOMPARE(QFileInfo::exists(completer), listed);
        AppTestWindow::close(window);
    }

    void noCloudChosenWithoutASelection()
    {
        auto window = AppTestWindow::open<Window>();
        MessageBoxRecorder boxes;
        ModalDriver::whenModal<MXVCloudSelectDialog>([&](MXVCloudSelectDialog* dialog) {
            // Accepting with no radio button checked keeps the dialog open and shows a message
            // instead.
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keine Cloud ausgewählt.\n"));
            dialog->reject();
        });
        window->on_actionSelectCloud_triggered();
        // After reject no cloud is chosen, and the one box is the "no cloud" message.
        QCOMPARE(window->activeCloud(), 0);
        QCOMPARE(boxes.count(), 1);
        AppTestWindow::close(window);
    }
};

RVZ_TEST_MAIN(TestMainWindowSync)
#include "tst_mainwindowsync.moc"

/*
 * Drives the main window's file handling: saving, saving under a new name, opening, closing,
 * recent and synchronised files, the file-size dialog, the database clean-up and what happens when
 * the database refuses to store a report. One Window is kept in m_window across cases and made
 * anew by makeWindow, and savedDiary gives each case a saved diary with two reports inside the
 * temporary folder m_dir. MessageBoxRecorder and FileDialogRecorder take queued answers and record
 * what was asked, and fileValue and writeToFile reach the SQLite file through separate named
 * connections beside the open document. Cases check the window title, the recent-file list and its
 * setting, g_changedByUser and the values that really reached the file. cleanup clears the
 * settings and the flag after every case.
 */
#include "AppTestWindow.h"
#include "app/MXVFileSizeDialog.h"
#include "app/MXVMainWindow.h"
#include "common/MXVFileDialog.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/AdvancedCalendar.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVEntryDateWidget.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVTableView.h"
#include "resources/RvzResources.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "PermissionRows.h"
#include "TestMain.h"
#include "TmpfsMounts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <unistd.h>

namespace {

// The window without the clean-up's pause, so that tests stay fast.
class Window : public MXVMainWindow
{
public:
    // Anything the main window waits for through sleepMs now passes at once.
    void sleepMs(int) override {}
};

// A picture that JPEG cannot make small.
QPixmap noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // Seeded with the side, so each size gives the same pixels on every run while different sizes
    // differ.
    QRandomGenerator random(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate());
    return QPixmap::fromImage(image);
}

// A value of the diary file on disk, read beside the open document.
QVariant fileValue(const QString& path, const QString& sql)
{
    // Stays invalid when the file cannot be opened or the query finds no row; toInt on it gives 0.
    QVariant result;
    {
        // A connection of its own name, opened read-only, leaves the document's connection
        // untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                result = q.value(0);
        }
        // The inner scope ends the QSqlDatabase handle before removeDatabase below, which Qt needs
        // for the connection to be no longer in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return result;
}

// Runs one statement on a diary file that no document has open.
bool writeToFile(const QString& path, const QString& sql)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("write"));
        db.setDatabaseName(path);
        // open failing short-circuits, so no statement runs and false is returned.
        done = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("write"));
    return done;
}

// True when some report of the diary file has this weather.
bool weatherInFile(const QString& path, const QString& weather)
{
    // The value is put between quotes in the SQL; a file that cannot be read counts 0 and so gives
    // false.
    return fileValue(path,
                     QStringLiteral("SELECT COUNT(*) FROM entry WHERE env_weather1 = '%1'").arg(weather))
               .toInt() > 0;
}

// Answers the file-size dialog as soon as it shows, for as long as the timer lives: ticks
// its check box as asked and closes it with OK or Abbrechen.
std::unique_ptr<QTimer> answerFileSizeDialog(bool tick, bool ok, bool* shown)
{
    auto timer = std::make_unique<QTimer>();
    // Ticks every 5 ms while any event loop runs, including the modal dialog's own, which is how
    // the dialog is reached while openDocument is still waiting inside it.
    timer->setInterval(5);
    // Captured by value, so shown must outlive the timer; destroying the returned timer ends the
    // answering.
    QObject::connect(timer.get(), &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<MXVFileSizeDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *shown = true;
        if (QCheckBox* box = dialog->findChild<QCheckBox*>())
            box->setChecked(tick);
        if (ok)
            dialog->ok_clicked();
        else
            dialog->cancel_clicked();
    });
    timer->start();
    return timer;
}

} // namespace

// Each case builds on the window and the settings the previous one left, except where it calls
// makeWindow or closeWindow.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<Window> m_window;
    // Holds the diaries of all cases; it is removed with the test object.
    QTemporaryDir m_dir;

    // The old window is closed first, so at most one window exists; boxes shown while the new one
    // opens are caught.
    Window* makeWindow()
    {
        closeWindow();
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open<Window>();
        return m_window.get();
    }

    void closeWindow() { AppTestWindow::close(m_window); }

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }

    // Only a file name under m_dir; nothing is created.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A saved diary with two reports at path, open in the window; the editor shows the first.
    bool savedDiary(const QString& file)
    {
        // Reuses the open window when there is one.
        Window* w = m_window ? m_window.get() : makeWindow();
        MessageBoxRecorder boxes;
        // A valid document is closed first, so newDocument starts from none.
        if (doc()->isValid())
            doc()->close();
        if (!doc()->newDocument(false))
            return false;
        // A new document with fewer than two reports gets one more, giving the second report that
        // cases reach with actionToNext.
        if (doc()->modelEntryAll()->rowCount() < 2)
            editor()->actionNew();
        if (doc()->save(file) != MXVDocument::SaveDone)
            return false;
        // The diary was just saved, so the flag is cleared for the case to set again.
        g_changedByUser = false;
        editor()->actionToFirst();
        // Success also requires the window title to name the saved file.
        return w->windowTitle() == QFileInfo(file).fileName() + QStringLiteral(" - Rivuvoroziz");
    }

    static void settle()
    {
        // Three rounds, so events posted while handling earlier ones also run before the caller
        // checks.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }

    // Clicks the report list's row, as the user does.
    void clickListRow(int row)
    {
        MXVTableView* view = m_window->entryListWidget()->tableView();
        const QPoint centre =
            view->visualRect(view->model()->index(row, view->columnOfField("number"))).center();
        // Press and release with a settle between each, so the view handles the press before the
        // release as with a real click.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        settle();
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        settle();
    }

    // Pages the calendar to the day's month and clicks the day, as the user does.
    bool clickCalendarDay(const QDate& day)
    {
        AdvancedCalendar* calendar = m_window->entryDateWidget()->calendar();
        calendar->setCurrentPage(day.year(), day.month());
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        if (!view)
            return false;
        // Below the day names and right of the week numbers; a day past the
        // 14th stands once on a page.
        const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
        // Row 0 holds the day names, so the search starts at row 1.
        for (int row = 1; row < view->model()->rowCount(); ++row) {
            for (int column = firstColumn; column < view->model()->columnCount(); ++column) {
                const QModelIndex cell = view->model()->index(row, column);
                if (cell.data().toInt() != day.day())
                    continue;
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  view->visualRect(cell).center());
                settle();
                return true;
            }
        }
        return false;
    }

    // Types a weather into the shown report, as the user would.
    bool editWeather(const QString& weather)
    {
        // The value goes straight into the model; the flag is set as the editor sets it when the
        // user types.
        const bool set =
            doc()->modelEntryAll()->setDataByRow(editor()->currentRow(), "env_weather1", weather);
        g_changedByUser = true;
        return set;
    }

    // The entry of the recent-file or synchronised-file menu that opens path; null without one.
    QAction* menuEntry(const QString& menu, const QString& path) const
    {
        // The last matching action wins; the named menu must exist, as findChild is used without a
        // check.
        QAction* entry = nullptr;
        for (QAction* action : m_window->findChild<QMenu*>(menu)->actions())
            if (action->data().toString() == path)
                entry = action;
        return entry;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Settings from earlier runs, such as recent files, would change what the cases see.
        QSettings().clear();
        QVERIFY(m_dir.isValid());
    }

    void cleanupTestCase() { closeWindow(); }

    void cleanup()
    {
        // The settings and the flag are cleared after every case, so each starts the same.
        QSettings().clear();
        g_changedByUser = false;
    }

    void defaultSuffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        // Traced: "Baustelle" and "Baustelle." both end as "Baustelle.bb2", while a name with any
        // suffix keeps it.
        QTest::newRow("no suffix") << "Baustelle"
                                   << "Baustelle.bb2";
        QTest::newRow("with the suffix") << "Baustelle.bb2"
                                         << "Baustelle.bb2";
        QTest::newRow("another suffix") << "Baustelle.alt"
                                        << "Baustelle.alt";
        QTest::newRow("trailing dot") << "Baustelle."
                                      << "Baustelle.bb2";
    }

    void defaultSuffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        // The queued path is the answer to the next file dialog.
        dialogs.enqueue(dir.filePath(chosen));
        const QString name = getSaveFileName4Purpose(nullptr, QStringLiteral("Datei speichern"), QString(),
                                                     QStringLiteral("Rivuvoroziz (*.bb2)"), nullptr, {},
                                                     FileDialogPurposeDBSave, QStringLiteral(".bb2"));
        QCOMPARE(name, dir.filePath(expected));
        QVERIFY(boxes.isEmpty());
        // The suffix was also given to the dialog itself.
        QCOMPARE(dialogs.last().defaultSuffix, QStringLiteral(".bb2"));
    }

    void defaultSuffixAsksBeforeReplacing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("replaced");
        // Yes accepts the existing "Baustelle.bb2" after one dialog; No brings a second dialog,
        // answered with "Neu.bb2".
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1 << true;
        QTest::newRow("no: the dialog again") << int(QMessageBox::No) << 2 << false;
    }

    void defaultSuffixAsksBeforeReplacing()
    {
        QFETCH(int, answer);
        QFETCH(int, dialogs);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        // An empty file makes "Baustelle.bb2" exist, so the name chosen without the suffix leads
        // to the replace question.
        QFile existing(dir.filePath(QStringLiteral("Baustelle.bb2")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        FileDialogRecorder recorder;
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::StandardButton(answer));
        recorder.enqueue(dir.filePath(QStringLiteral("Baustelle")));
        recorder.enqueue(dir.filePath(QStringLiteral("Neu.bb2")));
        const QString name =
            getSaveFileName4Purpose(nullptr, QStringLiteral("Datei speichern"), QString(), QString(), nullptr,
                                    {}, FileDialogPurposeDBSave, QStringLiteral(".bb2"));
        // Exactly one question, asked with the full name including the suffix.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Question);
        QVERIFY(boxes.last().text.contains(QStringLiteral("Baustelle.bb2")));
        QCOMPARE(recorder.count(), dialogs);
        QCOMPARE(name, dir.filePath(replaced ? QStringLiteral("Baustelle.bb2") : QStringLiteral("Neu.bb2")));
    }

    void titleFollowsTheDiary()
    {
        Window* w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Neues Dokument - Rivuvoroziz"));
        QVERIFY(savedDiary(path(QStringLiteral("Projekt.bb2"))));
        QCOMPARE(w->windowTitle(), QStringLiteral("Projekt.bb2 - Rivuvoroziz"));
        // With the document closed, the title is the bare program name.
        QVERIFY(w->closeDocument(false));
        QCOMPARE(w->windowTitle(), QStringLiteral("Rivuvoroziz"));
        QVERIFY(!doc()->isValid());

        w->updateStatusBar();
        QVERIFY(!w->statusBar()->currentMessage().isEmpty());
        // The status bar clock ticks every 1000 ms.
        QCOMPARE(w->statusBarClock()->interval(), 1000);
    }

    void saveDecisions_data()
    {
        // saveAs and noQuestion are the arguments of saveDocument, changed sets g_changedByUser,
        // readOnly takes the write permission from the file and isNew swaps in a new document;
        // answer is queued for the first box, question is its expected title, dialog says whether
        // a file dialog comes, result is the return value and written whether "Sonne" reaches the
        // target file.
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("noQuestion");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("written");

        const int none = int(QMessageBox::NoButton);
        const int save = int(QMessageBox::Save);
        const int discard = int(QMessageBox::Discard);
        const int cancel = int(QMessageBox::Cancel);
        const QString asked = QStringLiteral("Dokument geändert");
        QTest::newRow("question, nothing changed")
            << false << false << false << false << false << none << QString() << false << 0 << false;
        QTest::newRow("question, save")
            << false << false << true << false << false << save << asked << false << 0 << true;
        QTest::newRow("question, discard")
            << false << false << true << false << false << discard << asked << false << 0 << false;
        // Traced: the diary was changed, the question is answered with Cancel, saveDocument
        // returns 1, nothing is written and the flag stays set.
        QTest::newRow("question, cancel")
            << false << false << true << false << false << cancel << asked << false << 1 << false;
        QTest::newRow("save now") << false << true << true << false << false << none << QString() << false
                                  << 0 << true;
        // Without a question the diary is written even when nothing was marked as changed.
        QTest::newRow("save now, unchanged")
            << false << true << false << false << false << none << QString() << false << 0 << true;
        QTest::newRow("save as") << true << true << true << false << false << none << QString() << true << 0
                                 << true;
        QTest::newRow("new diary, save now")
            << false << true << true << false << true << none << QString() << true << 0 << true;
        QTest::newRow("new diary, question")
            << false << false << true << false << true << save << asked << true << 0 << true;
        // A read-only file asks "Dokument speichern"; Cancel returns 1, while Save leads to the
        // file dialog and writes the other file.
        QTest::newRow("read-only, save now, Abbrechen")
            << false << true << true << true << false << cancel << QStringLiteral("Dokument speichern")
            << false << 1 << false;
        QTest::newRow("read-only, save now, Speichern unter")
            << false << true << true << true << false << save << QStringLiteral("Dokument speichern") << true
            << 0 << true;
        QTest::newRow("read-only, question, Speichern unter")
            << false << false << true << true << false << save << asked << true << 0 << true;
    }

    void saveDecisions()
    {
        QFETCH(bool, saveAs);
        QFETCH(bool, noQuestion);
        QFETCH(bool, changed);
        QFETCH(bool, readOnly);
        QFETCH(bool, isNew);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, dialog);
        QFETCH(int, result);
        QFETCH(bool, written);
        if (readOnly)
            RVZ_ROW_NEEDS_FILE_PERMISSIONS();

        const QString diary = path(QStringLiteral("decisions.bb2"));
        const QString other = path(QStringLiteral("other.bb2"));
        // Removed so the target never exists beforehand and no replace question comes.
        QFile::remove(other);
        QVERIFY(savedDiary(diary));
        if (isNew) {
            // Catches boxes of closing and opening, so the recorder below sees only what saving
            // asks.
            MessageBoxRecorder quiet;
            QVERIFY(doc()->close());
            QVERIFY(doc()->newDocument(false));
        }
        const int row = editor()->currentRow();
        QVERIFY(editWeather(QStringLiteral("Sonne")));
        // The edit is made, then the flag is set to what the row wants, so unchanged rows hold an
        // edit the flag does not mark.
        g_changedByUser = changed;
        if (readOnly)
            QFile::setPermissions(diary, QFile::ReadOwner | QFile::ReadGroup);

        MessageBoxRecorder boxes;
        if (answer != int(QMessageBox::NoButton))
            boxes.enqueue(QMessageBox::StandardButton(answer));
        FileDialogRecorder dialogs;
        // Given without the suffix; the file is expected as other.bb2.
        dialogs.enqueue(path(QStringLiteral("other")));
        const int got = m_window->saveDocument(saveAs, noQuestion);
        // Restored right after saving and before any check, since a failing check returns at once
        // and later rows write to this file.
        QFile::setPermissions(diary, QFile::ReadOwner | QFile::WriteOwner);

        QCOMPARE(got, result);
        // Without an expected question, only the absence of "Dokument geändert" is checked; other
        // boxes may still appear.
        if (question.isEmpty())
            QVERIFY(!boxes.hasTitle(QStringLiteral("Dokument geändert")));
        else
            QCOMPARE(boxes.requests().first().title, question);
        QCOMPARE(dialogs.count(), dialog ? 1 : 0);
        const QString target = dialog ? other : diary;
        // A new diary saved without a dialog has no file to look into.
        if (!isNew || dialog)
            QCOMPARE(weatherInFile(target, QStringLiteral("Sonne")), written);
        if (dialog && written) {
            QCOMPARE(doc()->filepath(), other);
            QCOMPARE(m_window->recentFiles().value(0), other);
            QCOMPARE(dialogs.last().caption, QStringLiteral("Datei speichern"));
            QCOMPARE(dialogs.last().filter, QStringLiteral("Rivuvoroziz (*.bb2)"));
        }
        // After a successful save the flag is cleared; after a refusal it is as before.
        if (result == 0)
            QVERIFY(!g_changedByUser);
        else
            QCOMPARE(g_changedByUser, changed);
        QVERIFY(doc()->isValid());
        // Saving does not move the editor to another report.
        QCOMPARE(editor()->currentRow(), row);
    }

    void saveAsWithoutSuffix()
    {
        QVERIFY(savedDiary(path(QStringLiteral("first.bb2"))));
        QDir(m_dir.path()).mkdir(QStringLiteral("as"));
        const QString plain = path(QStringLiteral("as/Baustelle"));
        const QString withSuffix = plain + QStringLiteral(".bb2");
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            dialogs.enqueue(plain);
            // Returns 0 and asks nothing, since nothing exists under the name.
            QCOMPARE(m_window->saveDocument(true, true), 0);
            QVERIFY(boxes.isEmpty());
        }
        // Traced: "as/Baustelle" is stored as "as/Baustelle.bb2", and no file without the suffix
        // appears.
        QCOMPARE(doc()->filepath(), withSuffix);
        QVERIFY(QFileInfo::exists(withSuffix));
        QVERIFY(!QFileInfo::exists(plain));
        // The documents database sits beside the diary, with .bdd in place of .bb2.
        QCOMPARE(MXVDocument::documentsDatabasePath(doc()->filepath()), plain + QStringLiteral(".bdd"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Baustelle.bb2 - Rivuvoroziz"));
        QCOMPARE(m_window->recentFiles().value(0), withSuffix);

        // Saving another diary as the existing file asks first; No writes nothing.
        QVERIFY(savedDiary(path(QStringLiteral("second.bb2"))));
        QVERIFY(editWeather(QStringLiteral("Regen")));
        QFile file(withSuffix);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's bytes are kept to compare after the refused save.
        const QByteArray before = file.readAll();
        file.close();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // No to the replace question brings the file dialog again; with nothing queued for it,
        // saveDocument returns 1 after two dialogs.
        boxes.enqueue(QMessageBox::No);
        dialogs.enqueue(plain);
        QCOMPARE(m_window->saveDocument(true, true), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(dialogs.count(), 2);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // The open diary keeps its own path.
        QCOMPARE(doc()->filepath(), path(QStringLiteral("second.bb2")));
        // The edit stays unsaved; the flag is cleared so cleanup and the next case start without
        // it.
        g_changedByUser = false;
    }

    void sampleDiaryIsNotSaved()
    {
        const QString sample = path(QStringLiteral("Muster.bb2"));
        QVERIFY(savedDiary(sample));
        QVERIFY(m_window->closeDocument(false));
        // Written while no document has the file open; on opening, the document reports itself as
        // the sample project.
        QVERIFY(writeToFile(sample, QStringLiteral("INSERT INTO meta (key, value) VALUES ('isdp', '42')")));
        {
            MessageBoxRecorder quiet;
            QCOMPARE(m_window->openDocument(sample, true, true), 0);
        }
        QVERIFY(doc()->isSampleProject());
        QVERIFY(editWeather(QStringLiteral("Nebel")));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Saving is refused with one box and no file dialog, and the edit stays marked as changed.
        QCOMPARE(m_window->saveDocument(false, true), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Das Musterprojekt kann nicht gespeichert werden."));
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(g_changedByUser);
        QVERIFY(!weatherInFile(sample, QStringLiteral("Nebel")));

        boxes.clear();
        // The clean-up is refused too, with a box of its own.
        m_window->on_actionCompactDB_triggered();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Eine Bereinigung der Datenbank ist für das Musterprojekt nicht möglich."));

        boxes.clear();
        // Save As is refused before the file dialog.
        m_window->on_actionFileSaveAs_triggered();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Speichern"));
        QCOMPARE(boxes.last().text, QStringLiteral("Das Musterprojekt kann nicht gespeichert werden."));
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(!weatherInFile(sample, QStringLiteral("Nebel")));
        g_changedByUser = false;
    }

    void recentFiles()
    {
        const QString one = path(QStringLiteral("one.bb2"));
        const QString two = path(QStringLiteral("two.bb2"));
        QVERIFY(savedDiary(one));
        QVERIFY(savedDiary(two));
        QVERIFY(m_window->closeDocument(false));
        // The list is emptied first, so only the entries below count.
        const QStringList earlier = m_window->recentFiles();
        for (const QString& file : earlier)
            m_window->removeRecentFile(file);

        const QString current = QDir::currentPath();
        // The working folder is m_dir, so the relative "one.bb2" resolves to the same file as one.
        QDir::setCurrent(m_dir.path());
        m_window->addRecentFile(QStringLiteral("one.bb2"));
        m_window->addRecentFile(one);
        m_window->addRecentFile(two);
        // Traced: one added as a relative and as an absolute name gives one entry; two, added
        // last, comes first.
        QCOMPARE(m_window->recentFiles(), QStringList({two, one}));
        // Removed under its relative name, resolved against the working folder.
        m_window->removeRecentFile(QStringLiteral("two.bb2"));
        // Restored before any check, since a failing check returns at once.
        QDir::setCurrent(current);
        QCOMPARE(m_window->recentFiles(), QStringList({one}));
        m_window->addRecentFile(two);
        // Stored in the settings under "recentFileList", newest first.
        QCOMPARE(QSettings().value(QStringLiteral("recentFileList")).toStringList(), QStringList({two, one}));

        QMenu* menu = m_window->findChild<QMenu*>(QStringLiteral("menuFileRecent"));
        QCOMPARE(menu->actions().size(), 2);
        // The menu shows the file name and keeps the full path as the action's data.
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("one.bb2"));
        QCOMPARE(menu->actions().at(1)->data().toString(), one);

        // The second entry opens its diary and stays second.
        {
            MessageBoxRecorder boxes;
            // Opening from the menu does not reorder the list.
            menu->actions().at(1)->trigger();
            QVERIFY(boxes.isEmpty());
        }
        QCOMPARE(doc()->filepath(), one);
        QCOMPARE(m_window->recentFiles(), QStringList({two, one}));

        // A diary that vanished leaves the list; the open diary stays.
        QVERIFY(QFile::remove(two));
        MessageBoxRecorder boxes;
        // The first entry is two, which was just removed from the disk.
        menu->actions().at(0)->trigger();
        QVERIFY(boxes.hasTitle(QStringLiteral("Dateifehler")));
        QCOMPARE(m_window->recentFiles(), QStringList({one}));
        QCOMPARE(menu->actions().size(), 1);
        QVERIFY(doc()->isValid());
        QCOMPARE(doc()->filepath(), one);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("one.bb2 - Rivuvoroziz"));
    }

    void openingRecordsAndFails()
    {
        const QString diary = path(QStringLiteral("open.bb2"));
        QVERIFY(savedDiary(diary));
        QVERIFY(m_window->closeDocument(false));
        m_window->removeRecentFile(diary);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueueCancel();
        // A null path shows the file dialog; cancelling it returns 1.
        QCOMPARE(m_window->openDocument(QString(), false, false), 1);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Dokument öffnen"));
        // An empty but not null path returns 2 without a dialog; the count stays at 1.
        QCOMPARE(m_window->openDocument(QStringLiteral(""), false, false), 2);
        QCOMPARE(dialogs.count(), 1);
        dialogs.enqueue(diary);
        // The dialog's answer is opened, returns 0 and goes to the top of the recent list.
        QCOMPARE(m_window->openDocument(QString(), false, false), 0);
        QCOMPARE(m_window->recentFiles().value(0), diary);
        QVERIFY(boxes.isEmpty());

        // A file that is no diary: the document's own box, or the window's.
        const QString junk = path(QStringLiteral("junk.bb2"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no diary at all");
        f.close();
        // A file that is not an SQLite diary returns 2 with a box, and no document stays open.
        QCOMPARE(m_window->openDocument(junk, false, true), 2);
        QVERIFY(!boxes.isEmpty());
        QVERIFY(!doc()->isValid());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Rivuvoroziz"));
    }

    // Datei › Öffnen, then Abbrechen or Escape in the file dialog: the diary
    // stays open and shown as it was, edits and changed state included, and
    // nothing more is asked; the recent-file and synchronised-file menus stay.
    void cancelledOpenKeepsTheDiary_data()
    {
        // answer is queued for the save question; stillChanged and inFile say whether the edit
        // stays marked and whether it reached the file.
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer"); // to "Dokument geändert", asked before the file dialog
        QTest::addColumn<bool>("stillChanged");
        QTest::addColumn<bool>("inFile");
        QTest::newRow("unchanged") << false << int(QMessageBox::NoButton) << false << false;
        QTest::newRow("edited, Speichern") << true << int(QMessageBox::Save) << false << true;
        QTest::newRow("edited, Verwerfen") << true << int(QMessageBox::Discard) << true << false;
    }

    void cancelledOpenKeepsTheDiary()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, stillChanged);
        QFETCH(bool, inFile);
        const QString other = path(QStringLiteral("cancelother.bb2"));
        QVERIFY(savedDiary(other));
        const QString diary = path(QStringLiteral("cancelkept.bb2"));
        QVERIFY(savedDiary(diary));
        // diary is added last, so it stands first in the recent list.
        m_window->addRecentFile(other);
        m_window->addRecentFile(diary);
        QVERIFY(m_window->addManualSyncFile(other));
        // The synchronised entry is removed however the case ends, as the window keeps it beyond
        // this case.
        const auto guard = qScopeGuard([&] { m_window->removeManualSyncFile(other); });
        editor()->actionToNext();
        const int row = editor()->currentRow();
        // The editor is on the second report, which the case checks is still shown afterwards.
        QCOMPARE(row, 1);
        if (edited) {
            QVERIFY(editWeather(QStringLiteral("Graupel")));
            // The master data are marked as changed too, so both marks must survive Discard.
            doc()->setMasterDataChanged(true);
        }
        // Each entry as "text|path", so both the shown name and the target are compared.
        const auto menuEntries = [this](const char* name) {
            QStringList entries;
            for (QAction* action : m_window->findChild<QMenu*>(QLatin1String(name))->actions())
                entries << action->text() + QLatin1Char('|') + action->data().toString();
            return entries;
        };
        const QStringList recent = menuEntries("menuFileRecent");
        const QStringList synchronised = menuEntries("menuSyncFiles");
        const QVariant recentSetting = QSettings().value(QStringLiteral("recentFileList"));
        QVERIFY(synchronised.join(QString()).contains(other));

        MessageBoxRecorder boxes;
        if (answer != int(QMessageBox::NoButton))
            boxes.enqueue(QMessageBox::StandardButton(answer));
        FileDialogRecorder dialogs;
        dialogs.enqueueCancel();
        // The action runs the whole path: the question when something changed, then the cancelled
        // file dialog.
        m_window->findChild<QAction*>(QStringLiteral("actionFileOpen"))->trigger();
        settle();

        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Dokument öffnen"));
        // Only the question before the file dialog, when there was something to ask.
        QCOMPARE(boxes.count(), edited ? 1 : 0);
        if (edited)
            QCOMPARE(boxes.last().title, QStringLiteral("Dokument geändert"));
        QVERIFY(doc()->isValid());
        QVERIFY(!doc()->isNew());
        QCOMPARE(doc()->filepath(), diary);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("cancelkept.bb2 - Rivuvoroziz"));
        QCOMPARE(editor()->currentRow(), row);
        QCOMPARE(doc()->modelEntryAll()->dataByRow(row, "env_weather1", Qt::EditRole).toString() ==
                     QLatin1String("Graupel"),
                 edited);
        // Only Save writes the edit to the file; Discard leaves it in the open diary only.
        QCOMPARE(weatherInFile(diary, QStringLiteral("Graupel")), inFile);
        // Edits the user kept unsaved still count as changes: closing asks later.
        QCOMPARE(g_changedByUser, stillChanged);
        if (stillChanged)
            QVERIFY(doc()->isMasterDataChanged());
        QCOMPARE(menuEntries("menuFileRecent"), recent);
        QCOMPARE(menuEntries("menuSyncFiles"), synchronised);
        QCOMPARE(QSettings().value(QStringLiteral("recentFileList")), recentSetting);
    }

    // A recent or synchronised diary deleted meanwhile: the user is told before
    // anything is asked or closed, and the open diary stays shown with its
    // edits, which the next save stores.
    void goneDiaryKeepsTheOpenOne_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("menu");
        QTest::newRow("unchanged, recent file") << false << QStringLiteral("menuFileRecent");
        QTest::newRow("edited, recent file") << true << QStringLiteral("menuFileRecent");
        QTest::newRow("edited, synchronised file") << true << QStringLiteral("menuSyncFiles");
    }

    void goneDiaryKeepsTheOpenOne()
    {
        QFETCH(bool, edited);
        QFETCH(QString, menu);
        const QString gone = path(QStringLiteral("gone.bb2"));
        QVERIFY(savedDiary(gone));
        const QString diary = path(QStringLiteral("kept.bb2"));
        QVERIFY(savedDiary(diary));
        m_window->addRecentFile(gone);
        m_window->addRecentFile(diary);
        QVERIFY(m_window->addManualSyncFile(gone));
        const auto guard = qScopeGuard([&] { m_window->removeManualSyncFile(gone); });
        // Deleted after it was added to both menus, so their entries point at a file that is gone.
        QVERIFY(QFile::remove(gone));
        editor()->actionToNext();
        const int row = editor()->currentRow();
        QCOMPARE(row, 1);
        if (edited)
            QVERIFY(editWeather(QStringLiteral("Hagel")));

        // Found by the path kept as the action's data.
        QAction* entry = menuEntry(menu, gone);
        QVERIFY(entry);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        entry->trigger();
        settle();

        // Only the notice: no save question, no file dialog.
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Datei\n%1\nexistiert nicht.").arg(QDir::toNativeSeparators(gone)));
        QVERIFY(!m_window->recentFiles().contains(gone));
        QVERIFY(doc()->isValid());
        QVERIFY(!doc()->isNew());
        QCOMPARE(doc()->filepath(), diary);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("kept.bb2 - Rivuvoroziz"));
        QCOMPARE(editor()->currentRow(), row);
        QCOMPARE(doc()->modelEntryAll()->dataByRow(row, "env_weather1", Qt::EditRole).toString() ==
                     QLatin1String("Hagel"),
                 edited);
        QCOMPARE(g_changedByUser, edited);
        // The notice did not save the open diary.
        QVERIFY(!weatherInFile(diary, QStringLiteral("Hagel")));

        // The edit made before the notice reaches the file with a normal save.
        m_window->findChild<QAction*>(QStringLiteral("actionFileSave"))->trigger();
        settle();
        QCOMPARE(weatherInFile(diary, QStringLiteral("Hagel")), edited);
        QCOMPARE(doc()->filepath(), diary);
    }

    // A settings store that another program or an older file left with
    // numbers no dialog allows: the window starts, opens a diary and saves it,
    // keeping its backup (a backup count past 32 bits once switched them off).
    void poisonedSettingsStore_data()
    {
        QTest::addColumn<QString>("backups");
        QTest::newRow("2^31 - 1") << QStringLiteral("2147483647");
        QTest::newRow("past 32 bits") << QStringLiteral("4294967303");
        QTest::newRow("past 64 bits") << QStringLiteral("99999999999999999999");
    }
    void poisonedSettingsStore()
    {
        QFETCH(QString, backups);
        const QString diary = path(QStringLiteral("poisoned.bb2"));
        QVERIFY(savedDiary(diary));
        // The window is closed so the next one reads the settings written below when it starts.
        closeWindow();
        // The backup to look for is the one of the save below.
        QFile::remove(diary + QStringLiteral(".bak"));
        QVERIFY(!QFileInfo::exists(diary + QStringLiteral(".bak")));
        {
            QSettings settings;
            // Stored as a number, not as text.
            settings.setValue(QLatin1String(SettingsKeys::Language), 42);
            // As text, the way the store reads a number from its file.
            settings.setValue(QLatin1String(SettingsKeys::NumberOfBackups), backups);
            const QString list = QStringLiteral("completer_42/Leistungsstand/simple/values/");
            settings.setValue(list + QStringLiteral("1/centry"), QStringLiteral("Rohbau fertig"));
            // The list says 2147483647 entries but holds only entry 1; the completer is expected
            // to end with just that one text.
            settings.setValue(list + QStringLiteral("size"), 2147483647);
            // Written to the store before the window reads it.
            settings.sync();
        }
        makeWindow();
        MXVCompleter* progress = nullptr;
        // The completer is picked by its table.
        for (MXVCompleter* completer : m_window->findChildren<MXVCompleter*>()) {
            if (completer->table() == QLatin1String("Leistungsstand"))
                progress = completer;
        }
        QVERIFY(progress);
        QCOMPARE(progress->fullTexts(), QStringList{QStringLiteral("Rohbau fertig")});

        MessageBoxRecorder boxes;
        QCOMPARE(m_window->openDocument(diary, false, false), 0);
        QCOMPARE(doc()->filepath(), diary);
        QVERIFY(editWeather(QStringLiteral("Regen")));
        QCOMPARE(doc()->save(diary), MXVDocument::SaveDone);
        // The save kept a backup beside the diary, whatever count was stored.
        QVERIFY(QFileInfo::exists(diary + QStringLiteral(".bak")));
        QVERIFY(boxes.isEmpty());
    }

    void cloudRefusal_data()
    {
        QTest::addColumn<QString>("diary");
        QTest::addColumn<bool>("refused");
        QTest::newRow("in the cloud folder") << "Cloud/a.bb2" << true;
        QTest::newRow("in a sub-folder") << "Cloud/sub/a.bb2" << true;
        // The table expects a sibling whose name only begins with the cloud folder's name to be
        // refused too.
        QTest::newRow("sibling with a longer name") << "Cloud2/a.bb2" << true;
        QTest::newRow("through a link into it") << "link/a.bb2" << true;
        QTest::newRow("elsewhere") << "Local/a.bb2" << false;
    }

    void cloudRefusal()
    {
        QFETCH(QString, diary);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QDir root(dir.path());
        for (const char* folder : {"Cloud/sub", "Cloud2", "Local"})
            QVERIFY(root.mkpath(QLatin1String(folder)));
        // A link to Cloud/sub, so a path through it lies inside the cloud folder.
        QVERIFY(
            QFile::link(root.filePath(QStringLiteral("Cloud/sub")), root.filePath(QStringLiteral("link"))));
        QCOMPARE(MXVMainWindow::isInCloudFolder(root.filePath(diary), root.filePath(QStringLiteral("Cloud"))),
                 refused);
        // With no cloud folder set, nothing is refused.
        QVERIFY(!MXVMainWindow::isInCloudFolder(root.filePath(diary), QString()));
    }

    void fileSizeWarning()
    {
        const QString diary = path(QStringLiteral("large.bb2"));
        QVERIFY(savedDiary(diary));
        QVERIFY(m_window->closeDocument(false));
        // With this value stored, opening the diary shows the file-size dialog.
        QSettings().setValue(QStringLiteral("file/FileSize"), -1);

        // Abbrechen with the box ticked: stored and saved at once, no export.
        MessageBoxRecorder boxes;
        bool shown = false;
        // Ticks the box and answers Abbrechen.
        auto answering = answerFileSizeDialog(true, false, &shown);
        QCOMPARE(m_window->openDocument(diary, true, true), 0);
        QVERIFY(shown);
        // The answer is kept both in the document and in the file's meta table.
        QVERIFY(doc()->getNoFileSizeWarning() != 0);
        QVERIFY(fileValue(diary, QStringLiteral("SELECT value FROM meta WHERE key = 'NoFileSizeWarning'"))
                    .toInt() != 0);
        QVERIFY(!boxes.hasTitle(QStringLiteral("Dokument geändert")));

        // The next open asks nothing.
        QVERIFY(m_window->closeDocument(false));
        shown = false;
        // Assigning destroys the previous timer, so only the new one answers.
        answering = answerFileSizeDialog(false, false, &shown);
        QCOMPARE(m_window->openDocument(diary, true, true), 0);
        // Gives the timer the chance to find a dialog, so not shown means none came.
        QCoreApplication::processEvents();
        QVERIFY(!shown);
    }

    void fileSizeWarningSkipsExportedDiaries()
    {
        const QString diary = path(QStringLiteral("exported.bb2"));
        QVERIFY(savedDiary(diary));
        QVERIFY(m_window->closeDocument(false));
        // Written while no document has the file open; with this meta row, opening shows no
        // file-size dialog.
        QVERIFY(writeToFile(diary,
                            QStringLiteral("INSERT INTO meta (key, value) VALUES ('exportedTo', 'x.bb2')")));
        QSettings().setValue(QStringLiteral("file/FileSize"), -1);
        MessageBoxRecorder boxes;
        bool shown = false;
        auto answering = answerFileSizeDialog(false, false, &shown);
        QCOMPARE(m_window->openDocument(diary, true, true), 0);
        QCoreApplication::processEvents();
        QVERIFY(!shown);
    }

    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<QString>("text");
        const QString reduced = QStringLiteral(
            "Die Datenbank wurde erfolgreich bereinigt.\nDie Dateigröße wurde von %1 auf %2 reduziert.");
        // The expected texts fit dividing by 1024 and dropping the fraction: 900000 / 1024 = 878.9
        // gives 878 KB, 500000 gives 488 KB.
        QTest::newRow("KB to KB") << qint64(900000) << qint64(500000) << reduced.arg("878 KB", "488 KB");
        // 2000000 and 1100000 bytes both give 1 MB, so the text keeps only the first sentence with
        // its newline.
        QTest::newRow("same MB") << qint64(2000000) << qint64(1100000)
                                 << QStringLiteral("Die Datenbank wurde erfolgreich bereinigt.\n");
        // 1500000 / 1048576 = 1.43 gives 1 MB, while 900000 stays in KB.
        QTest::newRow("MB to KB") << qint64(1500000) << qint64(900000) << reduced.arg("1 MB", "878 KB");
    }

    void sizeTexts()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, after);
        QFETCH(QString, text);
        QCOMPARE(MXVMainWindow::compactionResultText(before, after), text);
    }

    void cleanUpRemovesOrphanImages()
    {
        const QString diary = path(QStringLiteral("images.bb2"));
        QVERIFY(savedDiary(diary));
        MessageBoxRecorder quiet;
        // Three pictures that will be referenced and three large ones that nothing references.
        const int logo = doc()->insertImage(noise(60));
        const int logo2 = doc()->insertImage(noise(61));
        const int photo = doc()->insertImage(noise(62));
        QList<int> orphans;
        for (int i = 0; i < 3; ++i)
            orphans << doc()->insertImage(noise(400 + i));
        QSqlQuery q(*MXVDocument::getDatabase());
        // Both logos are referenced through the mxv table.
        QVERIFY(q.exec(
            QStringLiteral("UPDATE mxv SET logo_image_id = %1, logo2_image_id = %2").arg(logo).arg(logo2)));
        const int entryId = doc()->modelEntryAll()->dataByRow(0, "id").toInt();
        // The photo is referenced through a photo row of the first report.
        QVERIFY(doc()->appendEntryPhoto1(entryId, QDate::currentDate(), QStringLiteral("Foto"), photo) >= 0);
        QVERIFY(doc()->modelEntryPhoto1(entryId)->submitAll());
        // Saved, so the clean-up below finds nothing unsaved.
        QCOMPARE(doc()->save(), int(MXVDocument::SaveDone));
        g_changedByUser = false;
        const qint64 before = QFileInfo(diary).size();

        // From the menu, nothing unsaved: the diary is saved afterwards without a question.
        MessageBoxRecorder boxes;
        // The Ok answers the box that tells what the clean-up did.
        boxes.enqueue(QMessageBox::Ok);
        m_window->on_actionCompactDB_triggered();
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Datenbank bereinigen"));
        QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("reduziert")), qPrintable(boxes.last().text));
        QVERIFY(!boxes.hasTitle(QStringLiteral("Dokument geändert")));
        const QList<int> kept = doc()->getImageIds();
        // Only the three referenced pictures remain.
        QCOMPARE(QSet<int>(kept.cbegin(), kept.cend()), QSet<int>({logo, logo2, photo}));
        // The file marks the clean-up as done, which is why the call below leaves a new orphan
        // alone.
        QCOMPARE(
            fileValue(diary, QStringLiteral("SELECT value FROM meta WHERE key = 'imageDeletion'")).toString(),
            QStringLiteral("done"));
        QCOMPARE(fileValue(diary, QStringLiteral("SELECT COUNT(*) FROM image")).toInt(), 3);
        // The file shrank, since the large orphans were removed and the database compacted.
        QVERIFY(QFileInfo(diary).size() < before);

        // Once per diary: a new orphan stays.
        const int late = doc()->insertImage(noise(70));
        // Returns 0 and keeps the late orphan, because the clean-up already ran for this diary.
        QCOMPARE(m_window->removeUnreferencedImages(), 0);
        QVERIFY(doc()->getImageIds().contains(late));
    }

    void compactionHintRunsTheCleanUpWithoutSaving()
    {
        const QString diary = path(QStringLiteral("hint.bb2"));
        QVERIFY(savedDiary(diary));
        MessageBoxRecorder quiet;
        QList<int> ids;
        // Six pictures are saved and then deleted, then one more that nothing references.
        for (int i = 0; i < 6; ++i)
            ids << doc()->insertImage(noise(30 + i));
        QCOMPARE(doc()->save(), int(MXVDocument::SaveDone));
        for (int id : ids)
            QVERIFY(doc()->deleteImage(id));
        const int orphan = doc()->insertImage(noise(50));

        MessageBoxRecorder boxes;
        // Save first shows a box titled "Speichern"; the clean-up then runs with a box of its own.
        boxes.enqueue(QMessageBox::Ok); // the hint: "Datenbank bereinigen"
        QCOMPARE(doc()->save(), int(MXVDocument::SaveDone));
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Speichern"));
        QVERIFY(boxes.hasTitle(QStringLiteral("Datenbank bereinigen")));
        QVERIFY(!doc()->getImageIds().contains(orphan));
        // The clean-up ran as part of the save and removed every picture from the file.
        QCOMPARE(fileValue(diary, QStringLiteral("SELECT COUNT(*) FROM image")).toInt(), 0);
    }

    void newAndClose()
    {
        const QString diary = path(QStringLiteral("newclose.bb2"));
        QVERIFY(savedDiary(diary));
        QVERIFY(editWeather(QStringLiteral("Wind")));

        // Cancel keeps the diary as it was.
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Cancel);
        // Cancel keeps the diary; newDocument returns false.
        QVERIFY(!m_window->newDocument(1));
        QCOMPARE(doc()->filepath(), diary);
        boxes.enqueue(QMessageBox::Cancel);
        // Closing is cancelled the same way and the diary stays valid.
        QVERIFY(!m_window->closeDocument(true));
        QVERIFY(doc()->isValid());

        // Discard drops the edit, and the new document follows.
        boxes.enqueue(QMessageBox::Discard);
        QVERIFY(m_window->newDocument(1));
        QVERIFY(doc()->isNew());
        // Without synchronisation commands their actions stay disabled.
        QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("actionStartCloudSync"))->isEnabled());
        QVERIFY(m_window->closeDocument(true));
        // A second close with no document open still returns true.
        QVERIFY(m_window->closeDocument(true));
    }

    // A report the diary refuses to store stops saving, closing and the
    // clean-up: the box tells why once, the edits stay in the editor, the
    // diary stays marked as changed and its file as it was.
    void refusedReportStopsSaving_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("save") << "save";
        QTest::newRow("close") << "close";
        QTest::newRow("clean-up") << "clean-up";
    }

    void refusedReportStopsSaving()
    {
        QFETCH(QString, way);
        const QString diary = path(QStringLiteral("refused.bb2"));
        QVERIFY(savedDiary(diary));
        QSqlQuery refuse(*MXVDocument::getDatabase());
        // Every update of a report is aborted, so storing the edited report fails however it is
        // reached.
        QVERIFY(refuse.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON entry "
                                           "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")));
        QVERIFY(editWeather(QStringLiteral("Nebel")));
        const int row = editor()->currentRow();

        MessageBoxRecorder boxes;
        if (way == QLatin1String("save")) {
            m_window->findChild<QAction*>(QStringLiteral("actionFileSave"))->trigger();
        } else if (way == QLatin1String("close")) {
            QVERIFY(!m_window->closeDocument(true));
        } else {
            // Both queued answers are Ok, for the clean-up and for the save it needs first.
            boxes.enqueue(QMessageBox::Ok); // what the clean-up does
            boxes.enqueue(QMessageBox::Ok); // saving first
            m_window->findChild<QAction*>(QStringLiteral("actionCompactDB"))->trigger();
        }

        // Exactly one critical box, whatever the way.
        int errors = 0;
        for (const auto& request : boxes.requests())
            errors += request.icon == MXVMessageBox::Critical ? 1 : 0;
        QCOMPARE(errors, 1);
        QVERIFY(!boxes.hasTitle(QStringLiteral("Dokument geändert")));
        QVERIFY(doc()->isValid());
        QVERIFY(g_changedByUser);
        QVERIFY(editor()->pendingChanges());
        QCOMPARE(editor()->currentRow(), row);
        QCOMPARE(doc()->modelEntryAll()->dataByRow(row, "env_weather1", Qt::EditRole).toString(),
                 QStringLiteral("Nebel"));
        QVERIFY(!weatherInFile(diary, QStringLiteral("Nebel")));

        // Once the diary takes the report again, saving writes the edits.
        QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse")));
        MessageBoxRecorder quiet;
        // The edit the editor kept is stored and written now.
        QCOMPARE(m_window->saveDocument(false, true), 0);
        QVERIFY(weatherInFile(diary, QStringLiteral("Nebel")));
    }

    // A report the diary refuses does not lock the user in: after the error
    // box, closing asks once whether to close without the report's unstored
    // changes. "Nein" keeps the window, the diary and the edit; "Ja" drops
    // the edit and closes with the save question for everything else. Opening
    // another diary (Datei › Öffnen, a recent file) asks the same, once, and
    // "Ja" goes on to the file dialog or the chosen file.
    void refusedReportAsksBeforeClosing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("yes");
        // Seven ways, each with Nein and Ja, give 14 rows.
        for (const char* way :
             {"Beenden", "window", "diary", "new diary", "open", "recent file", "synchronised file"}) {
            QTest::addRow("%s, Nein", way) << QString::fromLatin1(way) << false;
            QTest::addRow("%s, Ja", way) << QString::fromLatin1(way) << true;
        }
    }

    void refusedReportAsksBeforeClosing()
    {
        QFETCH(QString, way);
        QFETCH(bool, yes);
        const bool opening = way == QLatin1String("open") || way == QLatin1String("recent file") ||
                             way == QLatin1String("synchronised file");
        const QString other = path(QStringLiteral("refusedother.bb2"));
        // The other diary is saved before the refused one, so the refused one is the open diary.
        if (opening) {
            QVERIFY(savedDiary(other));
            m_window->addRecentFile(other);
            QVERIFY(m_window->addManualSyncFile(other));
        }
        const QString diary = path(QStringLiteral("refusedclose.bb2"));
        QVERIFY(savedDiary(diary));
        // Made on the open diary's own connection, as any refusal the user cannot mend.
        QSqlQuery refuse(*MXVDocument::getDatabase());
        // Only a report set to "Hagel" is refused; other edits pass.
        QVERIFY(refuse.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON entry "
                                           "WHEN NEW.env_weather1 = 'Hagel' "
                                           "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")));
        // Releases the statement so the trigger does not keep the connection busy.
        refuse.finish();
        // The first report takes its edit; the second is refused.
        QVERIFY(editWeather(QStringLiteral("Sonne")));
        // The first report is stored in the open diary but not saved to the file.
        QVERIFY(editor()->actionSubmit());
        editor()->actionToNext();
        const int row = editor()->currentRow();
        QCOMPARE(row, 1);
        QVERIFY(editWeather(QStringLiteral("Hagel")));

        const bool window = way == QLatin1String("Beenden") || way == QLatin1String("window");
        // Exit and closing the window need a visible window to hide.
        if (window)
            m_window->show();
        MessageBoxRecorder boxes;
        // Answered in this order: Ok to the error box, Ja or Nein to the question, Save to the
        // save question.
        boxes.enqueue(QMessageBox::Ok); // the refusal
        boxes.enqueue(yes ? QMessageBox::Yes : QMessageBox::No);
        boxes.enqueue(QMessageBox::Save); // "Dokument geändert"
        FileDialogRecorder dialogs;
        dialogs.enqueue(other);
        bool closed = false;
        if (way == QLatin1String("Beenden")) {
            m_window->findChild<QAction*>(QStringLiteral("actionFileExit"))->trigger();
            // For Exit, success is the window being hidden.
            closed = !m_window->isVisible();
        } else if (way == QLatin1String("window")) {
            closed = m_window->close();
        } else if (way == QLatin1String("diary")) {
            closed = m_window->closeDocument(true);
        } else if (way == QLatin1String("new diary")) {
            closed = m_window->newDocument(1);
        } else if (way == QLatin1String("open")) {
            m_window->findChild<QAction*>(QStringLiteral("actionFileOpen"))->trigger();
            // For opening, success is the other diary being open.
            closed = doc()->isValid() && doc()->filepath() == other;
        } else {
            const char* menu = way == QLatin1String("recent file") ? "menuFileRecent" : "menuSyncFiles";
            QAction* entry = menuEntry(QLatin1String(menu), other);
            QVERIFY(entry);
            entry->trigger();
            closed = doc()->isValid() && doc()->filepath() == other;
        }
        // The synchronised entry is removed before the checks, since a failing check returns at
        // once.
        if (opening)
            m_window->removeManualSyncFile(other);
        // The file dialog follows "Ja" only, and only when opening from the menu.
        QCOMPARE(dialogs.count(), yes && way == QLatin1String("open") ? 1 : 0);

        QVERIFY(boxes.count() >= 2);
        QCOMPARE(boxes.requests().at(0).icon, MXVMessageBox::Critical);
        const MXVMessageBox::Request asked = boxes.requests().at(1);
        QCOMPARE(asked.icon, MXVMessageBox::Question);
        QCOMPARE(asked.title, QStringLiteral("Bericht nicht gespeichert"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(closed, yes);
        if (!yes) {
            QCOMPARE(boxes.count(), 2);
            QVERIFY(doc()->isValid());
            QCOMPARE(doc()->filepath(), diary);
            if (window)
                QVERIFY(m_window->isVisible());
            QVERIFY(g_changedByUser);
            QVERIFY(editor()->pendingChanges());
            QCOMPARE(editor()->currentRow(), row);
            QCOMPARE(doc()->modelEntryAll()->dataByRow(row, "env_weather1", Qt::EditRole).toString(),
                     QStringLiteral("Hagel"));
            // The stored first report has not reached the file.
            QVERIFY(!weatherInFile(diary, QStringLiteral("Sonne")));
            // Hidden so the next case starts without a shown window.
            m_window->hide();
            return;
        }
        // The save question came for the rest, and the file holds all but the refused edit.
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.last().title, QStringLiteral("Dokument geändert"));
        // The save for the rest wrote the first report; the refused edit was dropped.
        QVERIFY(weatherInFile(diary, QStringLiteral("Sonne")));
        QVERIFY(!weatherInFile(diary, QStringLiteral("Hagel")));
        if (way == QLatin1String("new diary"))
            QVERIFY(doc()->isNew());
        else if (opening)
            QVERIFY(!doc()->isNew());
        else
            QVERIFY(!doc()->isValid());
        // The window may be hidden or without a document now, so the next case gets a new one.
        closeWindow();
    }

    // A full disk refuses the report: every refused store says so in the
    // program's German box with the database's own cause, the first one too,
    // and the one after a save (whose commit left a message of its own on the
    // connection). The editor keeps the report and the edit; once there is
    // room again, the step stores it.
    void fullDiskTellsWhyTheReportIsNotStored_data()
    {
        QTest::addColumn<bool>("atCommit");
        QTest::addColumn<bool>("savedBefore");
        // The statement finds no room: the diary may grow no further.
        QTest::newRow("statement") << false << false;
        QTest::newRow("statement, saved before") << false << true;
        // The commit finds none: the file system of the working copy is full.
        QTest::newRow("commit") << true << false;
        QTest::newRow("commit, saved before") << true << true;
    }

    void fullDiskTellsWhyTheReportIsNotStored()
    {
        QFETCH(bool, atCommit);
        QFETCH(bool, savedBefore);
        TmpfsMounts tmpfs;
        QString folder;
        if (atCommit) {
            // The diary and its working copy beside it lie on a small disk.
            folder = tmpfs.mount(path(QStringLiteral("small")), QStringLiteral("8m"));
            // An empty path means the small file system could not be mounted.
            if (folder.isEmpty())
                QSKIP("mounting a small file system is not allowed here");
        }
        const QString diary = (atCommit ? folder : m_dir.path()) + QStringLiteral("/full.bb2");
        QVERIFY(savedDiary(diary));
        // A save first leaves the connection with the commit's own message, which the box must not
        // show in place of the cause.
        if (savedBefore) {
            MessageBoxRecorder quiet;
            QVERIFY(editWeather(QStringLiteral("Sonne")));
            QCOMPARE(m_window->saveDocument(false, true), 0);
        }
        QFile filler(folder + QStringLiteral("/filler"));
        if (atCommit) {
            // Unbuffered writes of 64 KiB blocks go on until one falls short, which leaves the
            // small disk full.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(64 * 1024, 'f');
            while (filler.write(block) == block.size()) {
            }
            filler.close();
        } else {
            // The limit is set to the current page count, so the database may not grow.
            QSqlQuery limit(*MXVDocument::getDatabase());
            QVERIFY(limit.exec(QStringLiteral("PRAGMA page_count")) && limit.next());
            const int pages = limit.value(0).toInt();
            limit.finish();
            QVERIFY(limit.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        }
        // Far more than a page: the report needs room that is not there.
        const QString weather(20000, QLatin1Char('W'));
        const int row = editor()->currentRow();
        // Read before the edit, for the expected box text.
        const QString number = doc()->getEntryNumber(row);
        QVERIFY(editWeather(weather));
        QAction* next = m_window->findChild<QAction*>(QStringLiteral("actionEntryGotoNext"));
        // The second try must give the same box; a refusal does not change what the next store
        // says.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            MessageBoxRecorder boxes;
            next->trigger();
            QCOMPARE(boxes.count(), 1);
            const MXVMessageBox::Request box = boxes.last();
            QCOMPARE(box.icon, MXVMessageBox::Critical);
            QCOMPARE(box.title, QStringLiteral("Datenbankfehler"));
            QVERIFY2(box.text.startsWith(
                         QStringLiteral("Der Bericht %1 konnte nicht gespeichert werden.").arg(number)),
                     qPrintable(box.text));
            // The cause is the database's own message, placed after a blank line.
            QVERIFY2(box.text.endsWith(QStringLiteral("\n\nUrsache: database or disk is full")),
                     qPrintable(box.text));
            QCOMPARE(editor()->currentRow(), row);
            QVERIFY(editor()->pendingChanges());
            QCOMPARE(doc()->modelEntryAll()->dataByRow(row, "env_weather1", Qt::EditRole).toString(),
                     weather);
        }

        // Room again: the step stores the report and goes on, and a save writes it.
        if (atCommit) {
            QVERIFY(filler.remove());
        } else {
            QSqlQuery limit(*MXVDocument::getDatabase());
            // Lifts the limit to a size the report fits in.
            QVERIFY(limit.exec(QStringLiteral("PRAGMA max_page_count = 1000000")));
        }
        MessageBoxRecorder boxes;
        next->trigger();
        QVERIFY(boxes.isEmpty());
        // The step stored the report and moved on to the next one.
        QCOMPARE(editor()->currentRow(), row + 1);
        QCOMPARE(m_window->saveDocument(false, true), 0);
        QVERIFY(weatherInFile(diary, weather));
        // Nothing of this diary stays on the small disk.
        doc()->close();
    }

    // A report the full diary refuses stays shown when the user picks another
    // one in the report list or the calendar: one box says it could not be
    // stored, and the list and the calendar mark the shown report again.
    // With room again, the same pick stores the report and goes over.
    void refusedSwitchKeepsListAndCalendar_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("list") << "list";
        QTest::newRow("calendar") << "calendar";
    }

    void refusedSwitchKeepsListAndCalendar()
    {
        QFETCH(QString, way);
        const QString diary = path(QStringLiteral("refusedswitch.bb2"));
        QVERIFY(savedDiary(diary));
        MXVAllEntryTableModel* reports = doc()->modelEntryAll();
        const int shownId = editor()->currentEntryId();
        const int otherId = reports->dataByRow(editor()->currentRow() == 0 ? 1 : 0, "id").toInt();
        // Dates in different years and months, so the calendar must page to pick the other report.
        const QDate shownDate(2025, 3, 2);
        const QDate otherDate(2026, 5, 20);
        QVERIFY(reports->setDataById(shownId, "inspection_date", shownDate));
        QVERIFY(reports->setDataById(otherId, "inspection_date", otherDate));
        QVERIFY(reports->submitAll());
        editor()->actionGoto(reports->rowById(shownId), -1);
        // Shown at a fixed size, so the list rows and calendar days lie where the clicks land.
        m_window->resize(1366, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
        MXVTableView* list = m_window->entryListWidget()->tableView();
        AdvancedCalendar* calendar = m_window->entryDateWidget()->calendar();
        // Runs the same pick twice, once refused and once with room.
        const auto pick = [&] {
            if (way == QLatin1String("list"))
                clickListRow(reports->rowById(otherId));
            else
                QVERIFY(clickCalendarDay(otherDate));
        };

        // The diary may grow no further, and the edit needs room.
        QSqlQuery limit(*MXVDocument::getDatabase());
        QVERIFY(limit.exec(QStringLiteral("PRAGMA page_count")) && limit.next());
        const int pages = limit.value(0).toInt();
        limit.finish();
        // The database may not grow beyond the pages it has.
        QVERIFY(limit.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        const QString weather(20000, QLatin1Char('W'));
        QVERIFY(editWeather(weather));
        {
            MessageBoxRecorder boxes;
            pick();
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
            QVERIFY2(boxes.last().text.contains(QStringLiteral("konnte nicht gespeichert werden")),
                     qPrintable(boxes.last().text));
        }
        const int shownRow = reports->rowById(shownId);
        QCOMPARE(editor()->currentRow(), shownRow);
        QVERIFY(editor()->pendingChanges());
        QCOMPARE(reports->dataByRow(shownRow, "env_weather1", Qt::EditRole).toString(), weather);
        // The list's current row and its only selected row point at the shown report again.
        QCOMPARE(list->currentIndex().row(), shownRow);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list->selectionModel()->selectedRows().first().row(), shownRow);
        // The calendar returned to the shown report's date and month.
        QCOMPARE(calendar->selectedDate(), shownDate);
        QCOMPARE(calendar->monthShown(), shownDate.month());

        // Room again: the same pick stores the report and shows the other.
        QVERIFY(limit.exec(QStringLiteral("PRAGMA max_page_count = 1000000")));
        limit.finish();
        {
            MessageBoxRecorder boxes;
            pick();
            QVERIFY(boxes.isEmpty());
        }
        QCOMPARE(editor()->currentEntryId(), otherId);
        QCOMPARE(list->currentIndex().row(), reports->rowById(otherId));
        QCOMPARE(calendar->selectedDate(), otherDate);
        QCOMPARE(m_window->saveDocument(false, true), 0);
        QVERIFY(weatherInFile(diary, weather));
        m_window->hide();
    }

    // The box that says a report could not be stored takes the focus from
    // the window, which starts the idle store: it does not store the refused
    // report again, and so does not bring the box back again and again, until
    // the user types in the report once more.
    void refusedIdleStoreDoesNotComeBackByItself()
    {
        const QString diary = path(QStringLiteral("refusedidle.bb2"));
        QVERIFY(savedDiary(diary));
        QSqlQuery refuse(*MXVDocument::getDatabase());
        QVERIFY(refuse.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON entry "
                                           "WHEN NEW.env_weather1 LIKE 'Hagel%' "
                                           "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")));
        refuse.finish();
        // The delay is set to 0 so the idle store starts at once; the guard puts the old value
        // back even when a check returns early.
        const int delay = MXVEntryWidget::idleStoreDelay();
        MXVEntryWidget::setIdleStoreDelay(0);
        const auto restoreDelay = qScopeGuard([delay] { MXVEntryWidget::setIdleStoreDelay(delay); });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* field = editor()->findChild<QLineEdit*>(QStringLiteral("entrydataEnvWeather1"));
        QVERIFY(field);
        field->setFocus();
        // Selecting all makes typing replace the field's text.
        field->selectAll();

        MessageBoxRecorder boxes;
        // As a real box does, the recorded one takes the focus from the window.
        boxes.setObserver([this](const MXVMessageBox::Request&) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(m_window.get(), &deactivate);
        });
        // "Hagel" matches the trigger's LIKE 'Hagel%', so the store is refused.
        QTest::keyClicks(field, QStringLiteral("Hagel"));
        settle();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        // A second settle lets any further idle store run; the count must stay at one.
        settle();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(editor()->pendingChanges());

        // Typing again tries again, once.
        QTest::keyClicks(field, QStringLiteral("schauer"));
        settle();
        settle();
        QCOMPARE(boxes.count(), 2);

        // Without the cause, the next pause in typing stores the report.
        QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse")));
        // With the trigger dropped, one more key starts the idle store, which now succeeds without
        // a box.
        QTest::keyClick(field, Qt::Key_Exclam);
        settle();
        QCOMPARE(boxes.count(), 2);
        QVERIFY(!editor()->pendingChanges());
        QCOMPARE(m_window->saveDocument(false, true), 0);
        QVERIFY(weatherInFile(diary, QStringLiteral("Hagelschauer!")));
        m_window->hide();
    }

    void closingWithCancelKeepsTheWindow()
    {
        QVERIFY(savedDiary(path(QStringLiteral("closing.bb2"))));
        QVERIFY(editWeather(QStringLiteral("Hagel")));
        // Removed so the check below shows whether the cancelled close wrote them.
        QSettings().remove(QLatin1String(SettingsKeys::MainWindowGeometry));
        QSettings().remove(QLatin1String(SettingsKeys::MainWindowState));
        m_window->show();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Cancel);
        // Cancel to the save question keeps the window open, and close returns false.
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QVERIFY(doc()->isValid());
        // A cancelled close stores neither the window's geometry nor its state.
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::MainWindowGeometry)));
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::MainWindowState)));
        m_window->hide();
        // The edit stays unsaved; the flag is cleared so the next case starts without it.
        g_changedByUser = false;
    }
};

RVZ_TEST_MAIN(TestMainWindowFiles)
#include "tst_mainwindowfiles.moc"

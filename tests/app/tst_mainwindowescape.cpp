/*
 * Opens the main window once with the program's cell editors installed, gives every section of the
 * shown report one stored row, and then presses Escape in each kind of input field of the report
 * editor and in each kind of cell editor of its section tables. After each Escape, escapeAndLeave
 * closes any popup, brings the window back and moves the focus to the weather field. The check is
 * then that neither the global g_changedByUser flag nor the editor's pending changes were set.
 * fields and cells each try one widget class only once, gathered in a set, and demand a minimum
 * number of distinct classes so that the run cannot pass by reaching too few editors. A
 * MessageBoxRecorder is held in each case, and no box may have been recorded at its end.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/ProgramHooks.h"
#include "app/Startup.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntryWidget.h"
#include "resources/RvzResources.h"

#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>

#include <memory>

// Escape leaves or cancels: in an untouched report it changes nothing, so
// closing the diary afterwards has nothing to ask.
class TestMainWindowEscape : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    // Installed as an event filter on the whole application in initTestCase and removed in
    // cleanupTestCase before the window closes, so it sees key events of every widget during the
    // run.
    Startup::KeyPressEater m_keys;

    MXVEntryWidget* editor() const
    {
        // Looked up by object name on each call rather than kept, so it always finds the editor of
        // the current m_window.
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }

    // Every section of the shown report gets one stored row, so its cells can be edited.
    void storeOneRowPerSection()
    {
        MXVDocument* doc = m_window->document();
        // Every append below adds its row to this one report.
        const int entryId = editor()->currentEntryId();
        // The loop variable is a pointer to a member function of type int(int), so every function
        // listed must have that signature; the returned values are not used.
        for (int (MXVDocument::*append)(int) :
             {&MXVDocument::appendEntryAttendee, &MXVDocument::appendEntryWorkforce,
              &MXVDocument::appendEntryDelay, &MXVDocument::appendEntryObstruction,
              &MXVDocument::appendEntryAcceptance, &MXVDocument::appendEntryDfcy,
              &MXVDocument::appendEntryDirective, &MXVDocument::appendEntryAuxiliaryservice,
              &MXVDocument::appendEntryConstructionmeasure, &MXVDocument::appendEntryConstructionmaterial,
              &MXVDocument::appendEntryScheduleddelivery, &MXVDocument::appendEntryTelephoneNotice,
              &MXVDocument::appendEntryConcern, &MXVDocument::appendEntryEquipment})
            (doc->*append)(entryId);
        // Stores the new rows, so later edits start from a report without pending changes; a
        // failing QVERIFY returns only from this helper.
        QVERIFY(editor()->actionSubmit());
    }

    // Escape in the widget that has the focus, then the focus moves on, as
    // when the user goes to the next field.
    void escapeAndLeave(QWidget* focused)
    {
        QTest::keyClick(focused, Qt::Key_Escape);
        // Loops because closing one popup can leave another one active.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // A popup or the cell editor may have taken the activation; the wait makes sure the
        // following setFocus acts on an active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every case moves to the same field, so the editor is left the same way each time; the
        // checks in fields and cells come after this move.
        m_window->findChild<QWidget*>(QStringLiteral("entrydataEnvWeather1"))->setFocus();
        // Lets the focus change and whatever the editor does on it run before the caller checks
        // the flags.
        QCoreApplication::processEvents();
    }

    // Closes the windows a column opened and stores what they wrote, so that
    // the next cell starts from an unchanged report again.
    void closeOtherWindows()
    {
        // Copied first, because closing windows while iterating could change the list.
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window != m_window.get() && window->isVisible())
                window->close();
        }
        QCoreApplication::processEvents();
        // Whatever the closed windows wrote is stored here, and the flag is cleared below, so the
        // check of the next column starts from nothing pending.
        if (editor()->pendingChanges())
            QVERIFY(editor()->actionSubmit());
        g_changedByUser = false;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // The program's cell editors, as at start-up.
        installProgramHooks();
        // Catches any box the window shows while opening, so none of them blocks the run.
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
        qApp->installEventFilter(&m_keys);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // storeOneRowPerSection needs a shown report, whose id it reads.
        QVERIFY(editor()->currentRow() >= 0);
        storeOneRowPerSection();
    }

    void cleanupTestCase()
    {
        qApp->removeEventFilter(&m_keys);
        AppTestWindow::close(m_window);
    }

    // Each case starts with the flag cleared, whatever the case before left.
    void init() { g_changedByUser = false; }

    void fields()
    {
        MessageBoxRecorder boxes;
        QSet<QByteArray> kinds;
        // findChildren searches recursively, so this includes the fields on every tab page,
        // visible or not.
        const QList<QWidget*> widgets = editor()->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            const QByteArray kind = widget->metaObject()->className();
            const bool field = qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
                               qobject_cast<QComboBox*>(widget);
            // Skips what is not a field, a class already tried, disabled widgets, editors that sit
            // inside an item view (those belong to cells) and the internal children whose names
            // start with "qt_".
            if (!field || kinds.contains(kind) || !widget->isEnabled() ||
                qobject_cast<QAbstractItemView*>(widget->parentWidget()) ||
                widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // Climbs until the widget whose grandparent is a QTabWidget, which is the tab page:
            // field → group box → page → tab stack → tab widget stops at the page. When no such
            // ancestor exists, page ends as null and no tab is switched.
            QWidget* page = widget;
            while (page && !qobject_cast<QTabWidget*>(
                               page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
                page = page->parentWidget();
            if (page) {
                auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
                tabs->setCurrentWidget(page);
            }
            // Still hidden after its tab is shown: skipped without marking the class, so another
            // widget of the same class can be tried.
            if (!widget->isVisible())
                continue;
            kinds.insert(kind);
            widget->setFocus();
            escapeAndLeave(widget);
            // The message names the widget class that set the flag.
            QVERIFY2(!g_changedByUser, kind.constData());
            QVERIFY2(!editor()->pendingChanges(), kind.constData());
        }
        // At least five distinct field classes must have been reached; on failure the message
        // lists the ones found.
        QVERIFY2(kinds.size() >= 5, QList<QByteArray>(kinds.cbegin(), kinds.cend()).join(' ').constData());
        QVERIFY(boxes.isEmpty());
    }

    void cells()
    {
        MessageBoxRecorder boxes;
        QSet<QByteArray> kinds;
        // Looked up once; the climb below stops at the page whose grandparent is exactly this tab
        // widget.
        auto* tabs = editor()->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        for (const MXVEntryWidget::SectionTable& table : editor()->sectionTables()) {
            MXVTableView* view = table.view;
            QWidget* page = view;
            while (page && page->parentWidget() && page->parentWidget()->parentWidget() != tabs)
                page = page->parentWidget();
            tabs->setCurrentWidget(page);
            // Processes the page switch, so isVisible below reflects the shown tab.
            QCoreApplication::processEvents();
            // Sections without a model or without rows are skipped; storeOneRowPerSection gave
            // each section one row, so the check only skips what has none.
            if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0)
                continue;
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                if (view->isColumnHidden(column))
                    continue;
                // Only the first row is edited; one row per section is enough to reach each
                // column's editor.
                const QModelIndex cell = view->model()->index(0, column);
                view->setCurrentIndex(cell);
                // edit opens the cell editor and gives it the focus, so the focus widget right
                // after is the editor to press Escape in.
                view->edit(cell);
                QWidget* cellEditor = QApplication::focusWidget();
                if (!view->isEditingCell() || !cellEditor) {
                    // A column that opens a window of its own (the time recording
                    // of a staffing row) rather than a cell editor.
                    closeOtherWindows();
                    continue;
                }
                const QByteArray kind = cellEditor->metaObject()->className();
                kinds.insert(kind);
                escapeAndLeave(cellEditor);
                // The message names the view, the column and the editor class, so a failure points
                // at one cell.
                const QByteArray where =
                    view->objectName().toLatin1() + " column " + QByteArray::number(column) + " " + kind;
                QVERIFY2(!g_changedByUser, where.constData());
                QVERIFY2(!editor()->pendingChanges(), where.constData());
            }
        }
        // At least eight distinct cell editor classes must have been reached; the message lists
        // the ones found.
        QVERIFY2(kinds.size() >= 8, QList<QByteArray>(kinds.cbegin(), kinds.cend()).join(' ').constData());
        QVERIFY(boxes.isEmpty());
    }
};

RVZ_TEST_MAIN(TestMainWindowEscape)
#include "tst_mainwindowescape.moc"

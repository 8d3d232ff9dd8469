/*
 * Exercises the main window's docks (report list, calendar, search, print preview) together with
 * the report list's pie menu, the mail and renumber dialogs and the calendar's tracking of the
 * shown report. Before each test function, init clears QSettings and builds a fresh window, and
 * cleanup closes it, so the dock flags kept in settings start from their defaults. Calling
 * makeWindow in the middle of a test stands for the program's next start with the settings kept.
 * reportsInDiary builds a diary of numbered reports with the editor on 001, and rowOf maps a
 * number back to its model row. Modal dialogs are answered by callbacks that receive the dialog
 * while the action that opened it is still running.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/MXVSearchWidget.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/AdvancedCalendar.h"
#include "entry/MXVCompleterTextEdit.h"
#include "entry/MXVEntryDateWidget.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVEntryNumberDialog.h"
#include "entry/MXVEntryWidget.h"
#include "export/MXVMailDialog.h"
#include "platform/QtPieMenu.h"
#include "platform/WindowPlatform.h"
#include "resources/RvzResources.h"

#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "ProgramFont.h"
#include "TestMain.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

class TestMainWindowDocks : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;

    // Closes any earlier window first, so only one window exists at a time, and catches the
    // message boxes raised while the new window opens.
    MXVMainWindow* makeWindow()
    {
        closeWindow();
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
        return m_window.get();
    }

    void closeWindow() { AppTestWindow::close(m_window); }

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    MXVAllEntryTableModel* reports() const { return doc()->modelEntryAll(); }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }
    // A key that is absent reads as true, so right after settings are cleared every dock counts as
    // shown.
    static bool setting(const char* key) { return QSettings().value(QLatin1String(key), true).toBool(); }

    // A new diary with the reports 001 to 00n, the editor on 001.
    bool reportsInDiary(int n)
    {
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        if (!doc()->newDocument(false))
            return false;
        // Adds reports until there are at least n. Rows beyond n that the new diary already had
        // are kept but get no number below.
        while (reports()->rowCount() < n)
            editor()->actionNew();
        for (int row = 0; row < n; ++row)
            reports()->setDataByRow(row, "number",
                                    QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0')));
        // Writes the numbers to the database before the editor moves, so rowOf and getEntryNumber
        // see them.
        if (!reports()->submitAll())
            return false;
        editor()->actionGoto(rowOf(QStringLiteral("001")), -1);
        // True only when the editor actually landed on report 001.
        return editor()->currentRow() == rowOf(QStringLiteral("001"));
    }

    // Scans the rows by report number and returns -1 when no row has that number.
    int rowOf(const QString& number) const
    {
        for (int row = 0; row < reports()->rowCount(); ++row)
            if (doc()->getEntryNumber(row) == number)
                return row;
        return -1;
    }

    QStringList numbers() const
    {
        QStringList all;
        for (int row = 0; row < reports()->rowCount(); ++row)
            all << doc()->getEntryNumber(row);
        // Sorted, so comparisons do not depend on the order of the model's rows.
        all.sort();
        return all;
    }

    // Opens the report list's pie menu on a row, as a right click does.
    QtPieMenu* pieOn(int row)
    {
        MXVEntryListWidget* list = m_window->entryListWidget();
        // Calls the list's handler directly with the row's index in column 0, so no mouse event or
        // visible window is needed.
        list->display_piemenu(list->entryModel()->index(row, 0));
        return list->pieMenu();
    }

    // Types the term, clicks search and returns the texts of the top-level result items, column 0
    // only.
    QStringList search(const QString& term)
    {
        MXVSearchWidget* widget = m_window->searchWidget();
        widget->findChild<QLineEdit*>(QStringLiteral("lineEditSearchText"))->setText(term);
        widget->findChild<QPushButton*>(QStringLiteral("pushButtonSearch"))->click();
        QStringList top;
        auto* tree = widget->findChild<QTreeWidget*>(QStringLiteral("treeWidgetResult"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            top << tree->topLevelItem(i)->text(0);
        return top;
    }

private slots:
    // The window state kept at exit does not bring the search or print
    // preview dock back at the next start.
    void savedStateLeavesTheDocksClosed()
    {
        MXVMainWindow* first = makeWindow();
        first->show();
        first->searchDock()->show();
        first->previewDock()->show();
        // The docks have no object names, so the state only keeps the tool bar.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        const QByteArray state = first->saveState(0);
        qInstallMessageHandler(previous);
        first->hide();

        MXVMainWindow* next = makeWindow();
        // Restores with the same version, 0, that was used to save; a different version makes
        // restoreState fail.
        QVERIFY(next->restoreState(state, 0));
        next->show();
        QVERIFY(next->searchDock()->isHidden());
        QVERIFY(next->previewDock()->isHidden());
        next->hide();
    }

    void initTestCase() { RvzResources::init(); }

    void init()
    {
        QSettings().clear();
        makeWindow();
    }

    void cleanup() { closeWindow(); }

    void closingADockHintsOnce()
    {
        MessageBoxRecorder boxes;
        QAbstractButton* listClose = WindowPlatform::dockCloseButton(m_window->entryListDock());
        QAbstractButton* dateClose = WindowPlatform::dockCloseButton(m_window->entryDateDock());
        QVERIFY(listClose && dateClose);

        // Closing the list dock shows one information box, turns its settings flag off and leaves
        // no hint pending.
        listClose->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
        QCOMPARE(boxes.last().title, QStringLiteral("Bautagesberichte wieder einschalten"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Sie können die Liste der Bautagesberichte über einen rechten "
                                "Mausklick auf die Symbolleiste oder die Menüleiste wieder "
                                "einschalten."));
        QVERIFY(m_window->entryListDock()->isHidden());
        QVERIFY(!setting(SettingsKeys::ShowDockWidgetEntryList));
        QVERIFY(!m_window->dockHintPending());

        // Back through the view menu, without a hint, and closed again: no second hint.
        action("actionViewEntryList")->trigger();
        QVERIFY(!m_window->entryListDock()->isHidden());
        QVERIFY(setting(SettingsKeys::ShowDockWidgetEntryList));
        listClose->click();
        QVERIFY(!setting(SettingsKeys::ShowDockWidgetEntryList));
        dateClose->click();
        QVERIFY(!setting(SettingsKeys::ShowDockWidgetEntryDate));
        QCOMPARE(boxes.count(), 1);
    }

    void calendarHintAndItsToggleViewAction()
    {
        MessageBoxRecorder boxes;
        // The toggle-view action follows what the screen shows.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QAction* toggle = m_window->entryDateDock()->toggleViewAction();
        QVERIFY(toggle->isChecked());
        toggle->trigger();
        QVERIFY(m_window->entryDateDock()->isHidden());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Bauberichts-Kalender wieder einschalten"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Sie können den Bauberichts-Kalender über einen rechten "
                                "Mausklick auf die Symbolleiste oder die Menüleiste wieder "
                                "einschalten."));
        QVERIFY(!setting(SettingsKeys::ShowDockWidgetEntryDate));
        // Turned on and off again: the flag follows each change, but no second hint appears.
        toggle->trigger();
        QVERIFY(setting(SettingsKeys::ShowDockWidgetEntryDate));
        toggle->trigger();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!setting(SettingsKeys::ShowDockWidgetEntryDate));

        // The calendar stays hidden at the next start.
        makeWindow();
        QVERIFY(m_window->entryDateDock()->isHidden());
        QVERIFY(!m_window->entryListDock()->isHidden());
    }

    void viewMenuTogglesStoreAtOnce_data()
    {
        QTest::addColumn<QByteArray>("actionName");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("calendar") << QByteArray("actionEntrySearchByDate")
                                  << QByteArray(SettingsKeys::ShowDockWidgetEntryDate);
        QTest::newRow("report list") << QByteArray("actionViewEntryList")
                                     << QByteArray(SettingsKeys::ShowDockWidgetEntryList);
    }

    void viewMenuTogglesStoreAtOnce()
    {
        QFETCH(QByteArray, actionName);
        QFETCH(QByteArray, key);
        MessageBoxRecorder boxes;
        // The dock is chosen by action name; only the two rows above exist.
        QDockWidget* dock =
            actionName == "actionEntrySearchByDate" ? m_window->entryDateDock() : m_window->entryListDock();
        QAction* toggle = action(actionName.constData());
        QVERIFY(toggle->isEnabled());
        toggle->trigger();
        QVERIFY(dock->isHidden());
        QVERIFY(!setting(key.constData()));
        toggle->trigger();
        QVERIFY(!dock->isHidden());
        QVERIFY(setting(key.constData()));
        // Toggling through the view menu stores the flag at once and never shows the hint that the
        // dock's own close button shows.
        QVERIFY(boxes.isEmpty());
    }

    void searchToggleShowsAndHides()
    {
        QDockWidget* dock = m_window->searchDock();
        QCOMPARE(dock->widget(), static_cast<QWidget*>(m_window->searchWidget()));
        // The search dock starts hidden, and its action alternates between showing and hiding it.
        QVERIFY(dock->isHidden());
        action("actionSettingsSearch")->trigger();
        QVERIFY(!dock->isHidden());
        action("actionSettingsSearch")->trigger();
        QVERIFY(dock->isHidden());
    }

    void pieMenuOffersWhatTheWindowCanDo()
    {
        QVERIFY(reportsInDiary(2));
        QtPieMenu* pie = pieOn(0);
        QVERIFY(pie->isItemEnabled(MXVEntryListWidget::PiePrint));
        QVERIFY(pie->isItemEnabled(MXVEntryListWidget::PiePdf));
        QVERIFY(pie->isItemEnabled(MXVEntryListWidget::PieDelete));
        QVERIFY(pie->isItemEnabled(MXVEntryListWidget::PieMail));
        pie->hide();
    }

    void deleteFromThePieMenuOfAnotherReport()
    {
        QVERIFY(reportsInDiary(3));
        const int row = rowOf(QStringLiteral("003"));
        QSignalSpy shown(editor(), &MXVEntryWidget::currentRowChanged);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);
        QtPieMenu* pie = pieOn(row);
        // Deleting from the pie menu of report 003, while 001 is shown, first moves the editor to
        // row 003; the first currentRowChanged carries that row. The queued Yes answers the single
        // confirmation box, and 003 is gone afterwards.
        pie->itemAction(MXVEntryListWidget::PieDelete)->trigger();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().first().toInt(), row);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(numbers(), (QStringList{"001", "002"}));
    }

    void mailFromThePieMenuOfAnotherReport()
    {
        QVERIFY(reportsInDiary(3));
        const int shown = editor()->currentRow();
        const int row = rowOf(QStringLiteral("003"));
        const int id = reports()->dataByRow(row, "id", Qt::EditRole).toInt();
        int mailed = -1;
        // Mailing from another row's pie menu opens the dialog for that report's id while the
        // editor stays on the report it showed.
        const bool opened =
            whileModal([&] { pieOn(row)->itemAction(MXVEntryListWidget::PieMail)->trigger(); },
                       [&](QWidget* modal) {
                           auto* dialog = qobject_cast<MXVMailDialog*>(modal);
                           QVERIFY(dialog);
                           QVERIFY(dialog->isEnabled());
                           mailed = dialog->entryId();
                           dialog->reject();
                       });
        QVERIFY(opened);
        QCOMPARE(mailed, id);
        QCOMPARE(editor()->currentRow(), shown);
    }

    void mailOfTheShownReport()
    {
        QVERIFY(reportsInDiary(2));
        const int id = editor()->currentEntryId();
        int mailed = -1;
        QVERIFY(whileModal([&] { action("actionEntrySendAsEmail")->trigger(); },
                           [&](QWidget* modal) {
                               auto* dialog = qobject_cast<MXVMailDialog*>(modal);
                               QVERIFY(dialog);
                               mailed = dialog->entryId();
                               dialog->reject();
                           }));
        QCOMPARE(mailed, id);

        // With no report shown, the same action gives only a hint box instead of the mail dialog.
        editor()->actionGoto(-1, -1);
        MessageBoxRecorder boxes;
        action("actionEntrySendAsEmail")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Hinweis"));
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keinen Bautagesbericht ausgewählt!"));
    }

    void renumberFromThePieMenuActsOnTheShownReport()
    {
        QVERIFY(reportsInDiary(3));
        const int shown = editor()->currentRow();
        QString offered;
        // Any modal widget is rejected as a QDialog; only a number dialog records its offered
        // number.
        const bool asked = whileModal(
            [&] {
                pieOn(rowOf(QStringLiteral("003")))
                    ->itemAction(MXVEntryListWidget::PieAlterNumber)
                    ->trigger();
            },
            [&](QWidget* modal) {
                if (auto* dialog = qobject_cast<MXVEntryNumberDialog*>(modal))
                    offered = dialog->number();
                static_cast<QDialog*>(modal)->reject();
            });
        QVERIFY(asked);
        // The number offered is 1, the number of shown report 001, not of report 003 where the pie
        // menu was opened, and the editor does not move.
        QCOMPARE(offered.toInt(), 1);
        QCOMPARE(editor()->currentRow(), shown);
    }

    void copyFromThePieMenuCopiesThatReport()
    {
        QVERIFY(reportsInDiary(2));
        QVERIFY(reports()->setDataByRow(rowOf(QStringLiteral("002")), "env_weather1", "Nebel"));
        QVERIFY(reports()->submitAll());
        MessageBoxRecorder boxes;
        // Copying report 002 adds a third report, shows it in the editor and carries the stored
        // weather along.
        pieOn(rowOf(QStringLiteral("002")))->itemAction(MXVEntryListWidget::PieCopy)->trigger();
        QCOMPARE(reports()->rowCount(), 3);
        QCOMPARE(reports()->dataByRow(editor()->currentRow(), "env_weather1", Qt::EditRole).toString(),
                 QStringLiteral("Nebel"));
    }

    void lockStateEnablesDeleteAndRenumber()
    {
        MXVEntryListWidget* list = m_window->entryListWidget();
        // The list's signals are emitted directly, so no diary or locked report is needed.
        emit list->rowChangedToLockedEntry();
        QVERIFY(!action("actionEntryDelete")->isEnabled());
        QVERIFY(!action("actionEntryAlterNumber")->isEnabled());
        emit list->rowChangedToUnlockedEntry();
        QVERIFY(action("actionEntryDelete")->isEnabled());
        QVERIFY(action("actionEntryAlterNumber")->isEnabled());
    }

    void calendarGoesToTheReportOfADate()
    {
        QVERIFY(reportsInDiary(2));
        const int second = rowOf(QStringLiteral("002"));
        QVERIFY(reports()->setDataByRow(second, "inspection_date", QDate(2025, 3, 3)));
        QVERIFY(reports()->setDataByRow(rowOf(QStringLiteral("001")), "inspection_date", QDate(2025, 3, 2)));
        QVERIFY(reports()->submitAll());
        bool found = false;
        // `found` is passed by reference: the window sets it true only when a report has that
        // date, and then moves the editor to it.
        emit m_window->entryDateWidget()->dateSelected(QDate(2025, 3, 3), found);
        QVERIFY(found);
        QCOMPARE(editor()->currentRow(), rowOf(QStringLiteral("002")));
        emit m_window->entryDateWidget()->dateSelected(QDate(2025, 3, 9), found);
        QVERIFY(!found);

        // Without a diary the answer stays as the calendar set it.
        doc()->close();
        // Preset to true, so the check shows that the window leaves the flag untouched when no
        // diary is open.
        found = true;
        emit m_window->entryDateWidget()->dateSelected(QDate(2025, 3, 3), found);
        QVERIFY(found);
    }

    // The calendar shows the month of the report on show at every opening of
    // a diary and after a new report, not today's month.
    void calendarFollowsTheShownReportAtOpening()
    {
        QVERIFY(reportsInDiary(1));
        QVERIFY(reports()->setDataByRow(0, "inspection_date", QDate(2025, 3, 2)));
        QVERIFY(reports()->submitAll());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Kalender.bb2"));
        MessageBoxRecorder boxes;
        QVERIFY(doc()->save(path) == MXVDocument::SaveDone);
        AdvancedCalendar* calendar = m_window->entryDateWidget()->calendar();
        // Done twice, each time after resetting the calendar to today, so the second opening
        // cannot pass merely because the first one left the calendar on the right date.
        for (int opening = 1; opening <= 2; ++opening) {
            doc()->close();
            calendar->setSelectedDate(QDate::currentDate());
            bool reportError = true;
            QVERIFY(doc()->open(path, &reportError));
            QCOMPARE(editor()->currentRow(), 0);
            QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 2));
            QCOMPARE(calendar->yearShown(), 2025);
            QCOMPARE(calendar->monthShown(), 3);
            QCOMPARE(m_window->entryDateWidget()->rememberedDate(), QDate(2025, 3, 2));
        }

        // A new report gets a date other than the shown one, and the calendar follows it.
        editor()->actionNew();
        QCOMPARE(reports()->rowCount(), 2);
        const QDate added = QDate::fromString(
            reports()->dataByRow(editor()->currentRow(), "inspection_date").toString(), Qt::ISODate);
        QVERIFY(added.isValid() && added != QDate(2025, 3, 2));
        QCOMPARE(calendar->selectedDate(), added);
        QCOMPARE(calendar->monthShown(), added.month());
    }

    // A new date typed into the shown report takes the calendar along, to
    // another month or year as well as within its month, backwards as well
    // as forwards.
    void calendarFollowsANewDateOfTheShownReport_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("another month") << "15.07.2025" << QDate(2025, 7, 15);
        QTest::newRow("another year") << "02.03.2026" << QDate(2026, 3, 2);
        QTest::newRow("same month") << "20.03.2025" << QDate(2025, 3, 20);
        QTest::newRow("an earlier month") << "15.01.2025" << QDate(2025, 1, 15);
        QTest::newRow("an earlier year") << "20.11.2024" << QDate(2024, 11, 20);
        QTest::newRow("an earlier day of its month") << "01.03.2025" << QDate(2025, 3, 1);
    }
    void calendarFollowsANewDateOfTheShownReport()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QVERIFY(reportsInDiary(2));
        MessageBoxRecorder boxes;
        QVERIFY(reports()->setDataByRow(rowOf(QStringLiteral("001")), "inspection_date", QDate(2025, 3, 2)));
        QVERIFY(reports()->setDataByRow(rowOf(QStringLiteral("002")), "inspection_date", QDate(2025, 3, 3)));
        QVERIFY(reports()->submitAll());
        // Moving to 002 and back to 001 means the calendar was moved by a change of report before
        // the typing starts.
        editor()->actionGoto(rowOf(QStringLiteral("002")), -1);
        editor()->actionGoto(rowOf(QStringLiteral("001")), -1);
        AdvancedCalendar* calendar = m_window->entryDateWidget()->calendar();
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 2));

        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* field = editor()->findChild<QLineEdit*>(QStringLiteral("entrydataInspectionDate"));
        QVERIFY(field);
        field->setFocus();
        field->selectAll();
        // The date is typed as dd.MM.yyyy into the focused field; Return commits it, and
        // processEvents lets the window pass the new date on to the calendar.
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        const int row = rowOf(QStringLiteral("001"));
        QCOMPARE(reports()->dataByRow(row, "inspection_date", Qt::EditRole).toDate(), date);
        QCOMPARE(editor()->currentRow(), row);
        QCOMPARE(calendar->selectedDate(), date);
        QCOMPARE(calendar->yearShown(), date.year());
        QCOMPARE(calendar->monthShown(), date.month());
        QCOMPARE(m_window->entryDateWidget()->rememberedDate(), date);
        QVERIFY(boxes.isEmpty());
    }

    // With a diary open on a small screen the window cuts none of its texts.
    void showsAllItsTextsOnASmallScreen()
    {
        const ProgramFont programFont;
        makeWindow();
        // Starts with one fault, so the test fails if no diary can be made or the window is never
        // exposed.
        QStringList cut{QStringLiteral("no diary shown")};
        // Every page of the report editor, each text field with the focus (it
        // then shows its suggestion button): no text, column title or widget
        // cut, none drawn over another; as narrow as the window goes, with the
        // docks beside the editor, the column titles still show whole.
        const auto look = [this, &cut](bool wholeWindow) {
            auto* pages = editor()->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
            for (int page = 0; pages && page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QCoreApplication::processEvents();
                const QString where =
                    QStringLiteral("%1 wide, %2: ").arg(m_window->width()).arg(pages->tabText(page));
                // The leading null entry checks each page once with no text field focused, before
                // each field takes the focus in turn.
                QList<QWidget*> fields{nullptr};
                for (auto* text : pages->widget(page)->findChildren<MXVCompleterTextEdit*>())
                    fields << text;
                for (QWidget* field : fields) {
                    if (field) {
                        field->setFocus();
                        QCoreApplication::processEvents();
                    }
                    QStringList faults = cutColumnHeaders(m_window.get());
                    if (wholeWindow)
                        faults << cutTextsAndButtons(m_window.get()) << widgetsOverSiblings(m_window.get());
                    // The fault is prefixed with the width and page name, and repeats are skipped,
                    // since the same fault can show for several fields of one page.
                    for (const QString& fault : faults)
                        if (!cut.contains(where + fault))
                            cut << where + fault;
                }
            }
        };
        if (reportsInDiary(1)) {
            // 768 - 40 - 30 = 698 pixels high and 1366 wide; the whole window is checked here.
            m_window->resize(1366, 768 - 40 - 30);
            m_window->show();
            if (QTest::qWaitForWindowExposed(m_window.get())) {
                cut.clear();
                look(true);
                // At the narrowest width the window allows only the column headers are checked;
                // texts and buttons may be cut there.
                m_window->resize(m_window->minimumSizeHint().width(), 768 - 40 - 30);
                look(false);
            }
        }
        // Closed before the verdict, so a failing check still leaves no window open for the next
        // test.
        closeWindow();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    // The search dock opens over the report area, not at the screen's corner
    // over the menu bar, and where the user moved it, it opens again.
    void searchDockOpensOverTheReports()
    {
        makeWindow();
        m_window->resize(1200, 650);
        m_window->move(120, 90);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QDockWidget* dock = m_window->searchDock();
        action("actionSettingsSearch")->trigger();
        QVERIFY(dock->isVisible());
        QVERIFY(dock->isFloating());
        // The central widget's rectangle is taken in global coordinates so it can be compared with
        // the floating dock's frame.
        const QRect reports(m_window->centralWidget()->mapToGlobal(QPoint(0, 0)),
                            m_window->centralWidget()->size());
        const QRect placed = dock->frameGeometry();
        QVERIFY2(reports.contains(placed.topLeft()), qPrintable(QStringLiteral("%1,%2 outside %3,%4 %5x%6")
                                                                    .arg(placed.x())
                                                                    .arg(placed.y())
                                                                    .arg(reports.x())
                                                                    .arg(reports.y())
                                                                    .arg(reports.width())
                                                                    .arg(reports.height())));
        // The dock's top lies below the bottom edge of the menu bar, in global coordinates.
        QVERIFY(placed.top() >
                m_window->menuBar()->mapToGlobal(QPoint(0, m_window->menuBar()->height())).y());

        // Moved by 300, 200 from the report area's corner; hiding and showing again keeps that
        // position.
        dock->move(reports.topLeft() + QPoint(300, 200));
        const QPoint moved = dock->pos();
        action("actionSettingsSearch")->trigger();
        QVERIFY(dock->isHidden());
        action("actionSettingsSearch")->trigger();
        QVERIFY(dock->isVisible());
        QCOMPARE(dock->pos(), moved);
        closeWindow();
    }

    void searchFindsUnstoredEditsAndEmptiesOnClose()
    {
        QVERIFY(reportsInDiary(2));
        MessageBoxRecorder boxes;
        QVERIFY(m_window->searchWidget()->isEnabled());
        const int row = editor()->currentRow();
        QVERIFY(reports()->setDataByRow(row, "env_weather2", "Xylophonwetter"));
        QVERIFY(editor()->pendingChanges());
        // The search stores the pending edit first and matches it regardless of case: "xylophon"
        // finds "Xylophonwetter" in report 001, and no change is left pending.
        QCOMPARE(search(QStringLiteral("xylophon")), QStringList{QStringLiteral("Bericht 001")});
        QVERIFY(!editor()->pendingChanges());

        // Closing the diary empties the results and disables the search widget, without a message
        // box.
        doc()->close();
        auto* tree = m_window->searchWidget()->findChild<QTreeWidget*>(QStringLiteral("treeWidgetResult"));
        QCOMPARE(tree->topLevelItemCount(), 0);
        QVERIFY(!m_window->searchWidget()->isEnabled());
        QVERIFY(boxes.isEmpty());
    }
};

RVZ_TEST_MAIN(TestMainWindowDocks)
#include "tst_mainwindowdocks.moc"

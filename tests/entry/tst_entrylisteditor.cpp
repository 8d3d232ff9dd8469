#include "TestMain.h"

#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "ReportRows.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/AdvancedCalendar.h"
#include "entry/MXVDataWidgetMapper.h"
#include "entry/MXVDateEdit.h"
#include "entry/MXVEntryDateWidget.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVTableView.h"
#include "platform/QtPieMenu.h"
#include "resources/RvzResources.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

namespace {
// Stored in id order; by number the list shows 005 first, by date 003 first,
// by author 004 (empty) before 002 (AB), 005 (KL), 001 (MN) and 003 (ZZ).
const QList<ReportRow> kReports = {
    {1, "001", "2025-03-05", 1, "MN"},           {2, "002 (Entwurf)", "2025-03-03", 0, "AB"},
    {3, "003 (Entwurf)", "2025-03-01", 0, "ZZ"}, {4, "004 (Entwurf)", "kaputt", 0, ""},
    {5, "005 (Entwurf)", "2025-03-05", 0, "KL"},
};

// The report editor and the two docks on one diary, wired as the main window wires them.
struct DocksFixture
{
    DiaryFixture diary;
    QWidget window;
    MXVEntryWidget* editor = nullptr;
    MXVEntryListWidget* list = nullptr;
    MXVEntryDateWidget* calendar = nullptr;
    bool ok = false;

    DocksFixture()
    {
        ok = insertReports(diary, kReports);
        // Report 005 has five concerns.
        for (int i = 1; i <= 5; ++i)
            ok = ok && diary.insert("entry_concern", {{"id", i},
                                                      {"entry_id", 5},
                                                      {"description", QString("Bedenken %1").arg(i)},
                                                      {"pos", i}});
        ok = ok && diary.insert("id_generator", {{"id_table", "entry_concern"}, {"id_counter", 5}});
        if (!ok)
            return;
        MXVDocument* document = diary.document();
        document->createModels();

        auto* layout = new QHBoxLayout(&window);
        auto* docks = new QWidget(&window);
        auto* dockLayout = new QVBoxLayout(docks);
        list = new MXVEntryListWidget(docks);
        calendar = new MXVEntryDateWidget(docks);
        dockLayout->addWidget(list);
        dockLayout->addWidget(calendar);
        editor = new MXVEntryWidget(&window);
        docks->setFixedWidth(320);
        layout->addWidget(docks);
        layout->addWidget(editor);
        window.resize(1300, 700);

        QObject::connect(list, &MXVEntryListWidget::dateSelected, calendar,
                         &MXVEntryDateWidget::slot_dateSelected);
        QObject::connect(document->modelEntryAll(), &MXVAllEntryTableModel::reportDatesChanged, calendar,
                         &MXVEntryDateWidget::setAvailableDates);
        // The editor takes the diary first, then the list sorts the shared report model.
        editor->slotDocumentOpened(document);
        list->slotDocumentOpened(document);
        document->modelEntryAll()->updateDates();
        window.show();
        ok = QTest::qWaitForWindowExposed(&window);
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }

    MXVAllEntryTableModel* model() const { return diary.document()->modelEntryAll(); }
    MXVTableView* view() const { return list->tableView(); }
    int rowOf(int id) const { return model()->rowById(id); }
    QPoint cellCentre(int row) const
    {
        return view()->visualRect(view()->model()->index(row, view()->columnOfField("number"))).center();
    }
    void click(int row)
    {
        QTest::mousePress(view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(row));
        settle();
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(row));
        settle();
    }
    void clickHeader(const char* field)
    {
        QHeaderView* header = view()->horizontalHeader();
        const int column = view()->columnOfField(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
        settle();
    }
    QLineEdit* weather() const
    {
        return editor->findChild<QLineEdit*>(QStringLiteral("entrydataEnvWeather1"));
    }
    // Types into a single field and leaves it, which stores the field into the report's row.
    void typeAndLeave(const QString& text)
    {
        QLineEdit* field = weather();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        view()->setFocus();
        settle();
    }
    QString stored(int id, const char* column) const
    {
        return diary.value(QStringLiteral("SELECT %1 FROM entry WHERE id = %2").arg(column).arg(id))
            .toString();
    }
    // The editor shows the report with this id in every part that addresses it by row.
    void verifyEditorOn(int id) const
    {
        const int row = model()->rowById(id);
        QCOMPARE(editor->currentEntryId(), id);
        QCOMPARE(editor->currentRow(), row);
        QCOMPARE(editor->mapper()->currentRow(), row);
        for (MXVRichTextEdit* field : editor->findChildren<MXVRichTextEdit*>())
            QCOMPARE(field->editor()->modelIndex().row(), row);
    }
};
} // namespace

class TestEntryListEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RvzResources::init();
        MXVSqlTableModel::setDelegateFactory(
            [](int pageIndex, QObject* parent) { return new MXVItemDelegate(pageIndex, parent); });
    }

    void editorKeepsItsReportThroughTheFirstSort()
    {
        DocksFixture f;
        QVERIFY(f.ok);
        // The editor showed the first stored report; the list then put 005 on top.
        QCOMPARE(f.rowOf(5), 0);
        f.verifyEditorOn(1);
        QVERIFY(f.editor->findChild<QLabel*>(QStringLiteral("labelEntryInfo"))->text().contains("001"));
    }

    void resortingKeepsTheEditorAndItsEdits()
    {
        DocksFixture f;
        QVERIFY(f.ok);
        f.click(f.rowOf(2));
        f.verifyEditorOn(2);

        f.clickHeader("inspection_date");
        f.verifyEditorOn(2);
        QCOMPARE(f.model()->dataByRow(f.view()->currentIndex().row(), "id", Qt::EditRole).toInt(), 2);

        // The next edit lands in the row of the same report, no other.
        f.typeAndLeave(QStringLiteral("Nebel"));
        QVERIFY(f.model()->submitAll());
        QCOMPARE(f.stored(2, "env_weather1"), QStringLiteral("Nebel"));
        QCOMPARE(f.diary.count("entry", "env_weather1 = 'Nebel'"), 1);

        f.clickHeader("user_id");
        f.verifyEditorOn(2);
        f.typeAndLeave(QStringLiteral("Sonne"));
        QVERIFY(f.model()->submitAll());
        QCOMPARE(f.stored(2, "env_weather1"), QStringLiteral("Sonne"));
        QCOMPARE(f.diary.count("entry", "env_weather1 = 'Sonne'"), 1);
        QCOMPARE(f.diary.count("entry", "env_weather1 = 'Nebel'"), 0);
    }

    void pendingEditIsStoredBeforeEachSort()
    {
        const QString text = QStringLiteral("Hagel");
        DocksFixture f;
        QVERIFY(f.ok);
        // As the main window: before the list re-sorts, the editor stores its edits.
        QObject::connect(f.diary.document(), &MXVDocument::checkForSubmit, f.editor,
                         &MXVEntryWidget::actionAskForSubmit);
        f.click(f.rowOf(2));
        f.verifyEditorOn(2);

        for (const char* field : {"inspection_date", "user_id"}) {
            const QString typed = text + QLatin1Char(' ') + QLatin1String(field);
            QLineEdit* weather = f.weather();
            f.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f.window));
            weather->setFocus();
            weather->selectAll();
            QTest::keyClicks(weather, typed);
            // Still pending: only in the field, not in the diary.
            QCOMPARE(weather->text(), typed);
            QVERIFY(f.stored(2, "env_weather1") != typed);

            f.clickHeader(field);
            QCOMPARE(f.view()->horizontalHeader()->sortIndicatorSection(), f.view()->columnOfField(field));
            QCOMPARE(f.stored(2, "env_weather1"), typed);
            QCOMPARE(f.diary.count("entry", QStringLiteral("env_weather1 <> ''")), 1);
            f.verifyEditorOn(2);
            QCOMPARE(f.weather()->text(), typed);
            QVERIFY(!f.editor->pendingChanges());
        }
        // Sorted by author: 004 (none), 002 (AB), 005 (KL), 001 (MN), 003 (ZZ).
        QCOMPARE(f.rowOf(4), 0);
        QCOMPARE(f.rowOf(2), 1);
        QCOMPARE(f.rowOf(3), 4);
    }

    void storeThatMovesTheReportMovesTheListRow()
    {
        DocksFixture f;
        QVERIFY(f.ok);
        f.clickHeader("inspection_date");
        f.click(f.rowOf(2));
        f.verifyEditorOn(2);
        const int before = f.rowOf(2);

        // A later date sorts report 002 to another row when it is stored.
        auto* date = f.editor->findChild<MXVDateEdit*>(QStringLiteral("entrydataInspectionDate"));
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        date->setFocus();
        date->setDate(QDate(2025, 3, 9));
        QVERIFY(f.editor->actionAskForSubmit());
        f.settle();
        QCOMPARE(f.stored(2, "inspection_date"), QStringLiteral("2025-03-09"));
        QVERIFY(f.rowOf(2) != before);
        f.verifyEditorOn(2);
        QCOMPARE(f.view()->currentIndex().row(), f.rowOf(2));

        // A store that leaves the report where it is keeps the list on it too,
        // and the pie menu still opens for it.
        f.typeAndLeave(QStringLiteral("Frost"));
        QVERIFY(f.editor->actionAskForSubmit());
        f.settle();
        QCOMPARE(f.stored(2, "env_weather1"), QStringLiteral("Frost"));
        QCOMPARE(f.view()->currentIndex().row(), f.rowOf(2));
        QTest::mousePress(f.view()->viewport(), Qt::RightButton, Qt::NoModifier, f.cellCentre(0));
        QVERIFY(f.list->pieMenu()->isVisible());
        QCOMPARE(f.list->pieRow(), f.rowOf(2));
    }

    void chosenDayShowsItsFirstReportWithoutAQuestion()
    {
        DocksFixture f;
        QVERIFY(f.ok);
        MessageBoxRecorder boxes;
        MXVEntryWidget* editor = f.editor;
        // As the main window: the editor goes to the day's report and answers.
        QObject::connect(f.calendar, &MXVEntryDateWidget::dateSelected, editor,
                         [editor](QDate date, bool& accepted) {
                             if (editor->actionAskForSubmit())
                                 accepted = editor->actionGotoDate(date);
                         });
        f.click(f.rowOf(2));
        AdvancedCalendar* calendar = f.calendar->calendar();

        // Two reports on 5 March: 005 comes first in the list's order.
        calendar->setSelectedDate(QDate(2025, 3, 5));
        emit calendar->clicked(QDate(2025, 3, 5));
        f.settle();
        f.verifyEditorOn(5);
        QCOMPARE(f.view()->currentIndex().row(), f.rowOf(5));
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 5));
        QCOMPARE(f.calendar->rememberedDate(), QDate(2025, 3, 5));

        // A day without a report keeps the report and the remembered day.
        calendar->setSelectedDate(QDate(2025, 3, 11));
        emit calendar->clicked(QDate(2025, 3, 11));
        f.settle();
        f.verifyEditorOn(5);
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 5));
        QVERIFY(boxes.isEmpty());
    }

    void pieMenuOpensForTheEditorsReport()
    {
        DocksFixture f;
        QVERIFY(f.ok);
        // The editor goes to the first row and tells the list, which follows.
        f.editor->actionToFirst();
        f.settle();
        QCOMPARE(f.view()->currentIndex().row(), 0);
        QTest::mousePress(f.view()->viewport(), Qt::RightButton, Qt::NoModifier, f.cellCentre(3));
        QtPieMenu* pie = f.list->pieMenu();
        QVERIFY(pie->isVisible());
        QCOMPARE(f.list->pieRow(), f.editor->currentRow());
        QSignalSpy copy(f.list, &MXVEntryListWidget::doEntryAllCopy);
        QTest::mouseClick(pie, Qt::LeftButton, Qt::NoModifier, pie->itemCenter(MXVEntryListWidget::PieCopy));
        QCOMPARE(copy.count(), 1);
        QCOMPARE(copy.at(0).at(0).toInt(), f.editor->currentRow());
    }

    void movingInASectionTableReevaluatesTheLockOfThatReportRow()
    {
        DocksFixture f;
        QVERIFY(f.ok);
        f.editor->actionToFirst(); // report 005, with its five concerns
        f.settle();
        f.verifyEditorOn(5);
        auto* concerns = f.editor->findChild<MXVTableView*>(QStringLiteral("entrydataConcern"));
        QVERIFY(concerns);
        // The user opens the page of the concerns.
        auto* tabs = f.editor->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(concerns))
                tabs->setCurrentIndex(page);
        f.settle();
        QVERIFY(concerns->model());
        QCOMPARE(concerns->model()->rowCount(), 5);
        QSignalSpy locked(f.list, &MXVEntryListWidget::rowChangedToLockedEntry);
        QSignalSpy unlocked(f.list, &MXVEntryListWidget::rowChangedToUnlockedEntry);

        // Concern row 4 stands for report row 4, the locked report 001.
        concerns->setCurrentIndex(concerns->model()->index(4, 2));
        f.settle();
        QCOMPARE(f.rowOf(1), 4);
        QCOMPARE(locked.count(), 1);
        QCOMPARE(unlocked.count(), 0);
        concerns->setCurrentIndex(concerns->model()->index(1, 2));
        f.settle();
        QCOMPARE(locked.count(), 1);
        QCOMPARE(unlocked.count(), 1);
        // The editor itself stays where it was.
        f.verifyEditorOn(5);
    }

    void calendarFollowsTheListButNotAnInvalidDate()
    {
        DocksFixture f;
        QVERIFY(f.ok);
        AdvancedCalendar* calendar = f.calendar->calendar();
        QVERIFY(calendar->hasReport(QDate(2025, 3, 3)));
        QVERIFY(calendar->hasReport(QDate(2025, 3, 5)));
        QCOMPARE(calendar->availableDates().size(), 3);

        f.click(f.rowOf(2));
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 3));
        QCOMPARE(f.calendar->rememberedDate(), QDate(2025, 3, 3));

        // Report 004 has no valid date: the editor shows it, the calendar stays.
        f.click(f.rowOf(4));
        f.verifyEditorOn(4);
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 3));
        QCOMPARE(f.calendar->rememberedDate(), QDate(2025, 3, 3));
    }
};

RVZ_TEST_MAIN(TestEntryListEditor)
#include "tst_entrylisteditor.moc"

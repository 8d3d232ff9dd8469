/*
 * Checks the report list widget on a diary of four reports: its form and pie menu, which columns
 * it shows and how wide, its sort order, the background of locked rows, the bus events and signals
 * a row change produces, and what happens on a header click and on closing and reopening.
 * BusRecorder subscribes to three event numbers on the shared event controller and keeps each
 * event's number and first argument until take() hands them over. ListFixture stores the reports,
 * creates the document's models, opens the list on the document and shows it in a fixed-size
 * window. Each test builds its own fixture, so the list's row, sort and lock state start afresh
 * every time.
 */
#include "TestMain.h"

#include "DiaryFixture.h"
#include "ReportRows.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVTableView.h"
#include "platform/QtPieMenu.h"

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// What the event bus delivered, as (event number, values).
class BusRecorder : public QObject
{
public:
    // Only these three event numbers reach customEvent; CurrentRowChangedEvent is left out, so the
    // recorder never sees the row changes that section tables publish.
    BusRecorder()
    {
        for (int number : {GotoEntryRowEvent, SaveTableLayoutEvent, RestoreTableLayoutEvent})
            BtEventsController::instance()->subscribe(this, number);
    }
    // The controller is one instance for the whole process and outlives every test, so the
    // recorder drops all of its own subscriptions before it goes away.
    ~BusRecorder() override { BtEventsController::instance()->unsubscribeAll(this); }

    // Kept in arrival order, which the tests compare exactly, so both the order and the number of
    // events matter.
    QList<QPair<int, int>> events;

    // Lets posted events arrive, then hands over what came and starts afresh.
    QList<QPair<int, int>> take()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        // Swapping with an empty list both returns what came and clears the store, so two calls in
        // a row give the events of two separate steps.
        QList<QPair<int, int>> taken;
        taken.swap(events);
        return taken;
    }

protected:
    void customEvent(QEvent* event) override
    {
        // Any custom event that is not a BtEvent is skipped; from a BtEvent only the first
        // argument is kept, so {GotoEntryRowEvent, 0} means row 0.
        if (auto* busEvent = dynamic_cast<BtEvent*>(event))
            events.append({busEvent->eventNumber(), busEvent->arg(0).toInt()});
    }
};

// Four reports stored in id order; the list shows them newest number first.
// Report 3 lacks its draft mark, report 4 has a date that is no date.
QList<ReportRow> reports(const QString& userIdOfReport2)
{
    // The fourth value is 1 only for report 001, which the lock tests treat as the locked report;
    // report 2's author id is a parameter so a test can open a diary with or without one.
    return {{1, "001", "2025-03-03", 1, ""},
            {2, "002 (Entwurf)", "2025-03-04", 0, userIdOfReport2},
            {3, "003", "2025-03-06", 0, ""},
            {4, "004 (Entwurf)", "kaputt", 0, ""}};
}

// A diary with the four reports and a shown list on it.
struct ListFixture
{
    DiaryFixture diary;
    QWidget window;
    MXVEntryListWidget* list = nullptr;
    bool ok = false;

    // If storing the reports fails the constructor returns early with ok false and list still
    // null, which is why every test checks ok before anything else.
    explicit ListFixture(const QString& userIdOfReport2 = QString())
    {
        ok = insertReports(diary, reports(userIdOfReport2));
        if (!ok)
            return;
        // The models must exist before the list is opened on the document, since the list takes
        // the document's shared report model.
        diary.document()->createModels();
        auto* layout = new QVBoxLayout(&window);
        list = new MXVEntryListWidget(&window);
        layout->addWidget(list);
        // A fixed window size keeps the view width stable, and the width checks compute their
        // expected values from that width.
        window.resize(300, 400);
        list->slotDocumentOpened(diary.document());
        window.show();
        // Storing already succeeded here, so ok now reflects only whether the window got exposed.
        ok = QTest::qWaitForWindowExposed(&window);
    }

    MXVTableView* view() const { return list->tableView(); }
    MXVAllEntryTableModel* model() const { return diary.document()->modelEntryAll(); }
    // Both helpers read by the model's current row, which the list's descending sort has already
    // reordered, so row 0 is report 004 and not report 001.
    QString number(int row) const { return model()->dataByRow(row, "number", Qt::EditRole).toString(); }
    int id(int row) const { return model()->dataByRow(row, "id", Qt::EditRole).toInt(); }
    QPoint cellCentre(int row, const char* field) const
    {
        return view()->visualRect(view()->model()->index(row, view()->columnOfField(field))).center();
    }
    QStringList visibleFields() const
    {
        QStringList fields;
        const QHeaderView* header = view()->horizontalHeader();
        // Walking visual positions returns the fields as they appear on screen, left to right;
        // hidden sections such as "locked" are skipped.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                fields << model()->fieldNameAt(column);
        }
        return fields;
    }
    // A user's click: the press and the release are separate turns of the event loop.
    void click(int row)
    {
        // processEvents after the press lets the selection change run before the release arrives,
        // as it would for a real user.
        QTest::mousePress(view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(row, "number"));
        QCoreApplication::processEvents();
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(row, "number"));
        QCoreApplication::processEvents();
    }
};
} // namespace

class TestEntryListWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The factory is set once for the whole test case, before any fixture builds models that
        // ask it for delegates.
        MXVSqlTableModel::setDelegateFactory(
            [](int pageIndex, QObject* parent) { return new MXVItemDelegate(pageIndex, parent); });
    }

    void formAndPieMenu()
    {
        MXVEntryListWidget list;
        QCOMPARE(list.objectName(), QStringLiteral("MXVEntryListWidgetClass"));
        QCOMPARE(list.minimumSize(), QSize(170, 0));
        QCOMPARE(list.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(list.sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
        auto* view = list.findChild<MXVTableView*>(QStringLiteral("tableViewEntriesAll"));
        QVERIFY(view);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(view->isSortingEnabled());
        QVERIFY(view->addButton()->isHidden());
        QVERIFY(view->deleteButton()->isHidden());
        QVERIFY(view->bigviewButton()->isHidden());

        QtPieMenu* pie = list.pieMenu();
        QCOMPARE(pie->parent(), &list);
        QCOMPARE(pie->title(), QString());
        QCOMPARE(pie->innerRadius(), 10);
        QCOMPARE(pie->outerRadius(), 90);
        // Seven items, in the order that the _data rows below map to signals, with 0 renumber and
        // 4 delete.
        QCOMPARE(pie->count(), 7);
        QVERIFY(!pie->isVisible());
        for (int i = 0; i < pie->count(); ++i)
            QVERIFY2(!pie->itemAction(i)->icon().pixmap(22).isNull(), qPrintable(QString::number(i)));
        // The subscription exists already after construction, without a document, and is what
        // rowChangeOfAnyTableReevaluatesTheLock relies on.
        QVERIFY(BtEventsController::instance()->isSubscribed(&list, CurrentRowChangedEvent));
    }

    void showsNumberAndDateNewestFirst()
    {
        ListFixture f;
        QVERIFY(f.ok);
        QCOMPARE(f.visibleFields(), (QStringList{"number", "inspection_date"}));
        QVERIFY(f.view()->isColumnHidden(f.view()->columnOfField("locked")));
        QCOMPARE(f.model()->rowCount(), 4);
        // Descending by number puts 004 first and 001 last; report 3 was stored as "003" and is
        // listed with its draft mark added.
        QCOMPARE(f.number(0), QStringLiteral("004 (Entwurf)"));
        QCOMPARE(f.number(1), QStringLiteral("003 (Entwurf)")); // the missing mark was put right
        QCOMPARE(f.number(3), QStringLiteral("001"));
        QCOMPARE(f.view()->horizontalHeader()->sortIndicatorSection(), f.view()->columnOfField("number"));
        QCOMPARE(f.view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // The corrected mark is stored, not only shown.
        QCOMPARE(f.diary.value("SELECT number FROM entry WHERE id = 3").toString(),
                 QStringLiteral("003 (Entwurf)"));

        // Half the width each, but never less than the title needs while the
        // other column has room to give; the date reaches the right edge.
        MXVTableView* view = f.view();
        // rest is the width left for the columns: the view width minus the scroll bar, the
        // vertical header and 5 pixels.
        const int rest = view->width() - view->verticalScrollBar()->width() -
                         view->verticalHeader()->sizeHint().width() - 5;
        const int numberWidth = view->columnWidth(view->columnOfField("number"));
        const int titles = view->textWidth(view->columnOfField("number")) +
                           view->textWidth(view->columnOfField("inspection_date"));
        // Worked case: with rest 250 and both titles needing 150 together, number gets max(125,
        // its title width); if the titles need more than 250, number gets exactly 125.
        QCOMPARE(numberWidth, titles > rest
                                  ? rest * 50 / 100
                                  : qMax(rest * 50 / 100, view->textWidth(view->columnOfField("number"))));
        // The date column's right edge meets the viewport's right edge, so the date column takes
        // whatever width number leaves.
        QCOMPARE(view->columnViewportPosition(view->columnOfField("inspection_date")) +
                     view->columnWidth(view->columnOfField("inspection_date")),
                 view->viewport()->width());
    }

    void authorColumnFollowsTheAuthorIds()
    {
        // Opening a diary in which one report has an author id.
        {
            ListFixture f(QStringLiteral("AB"));
            QVERIFY(f.ok);
            QCOMPARE(f.visibleFields(), (QStringList{"number", "user_id", "inspection_date"}));
            // 40 pixels, or what the header text needs at the running font.
            const int author = f.view()->columnOfField("user_id");
            // Example: a title needing 32 pixels gives the author column 40, one needing 55 gives
            // it 55.
            QCOMPARE(f.view()->columnWidth(author), qMax(40, f.view()->textWidth(author)));
        }

        // Author ids appearing and vanishing in an open diary.
        ListFixture f;
        QVERIFY(f.ok);
        // Connected here as the main window would; the fixture itself does not relay showUserIds
        // to the list.
        QObject::connect(f.diary.document(), &MXVDocument::showUserIds, f.list,
                         &MXVEntryListWidget::slotShowUserIds);
        const int row = f.model()->rowById(2);
        QVERIFY(f.model()->setDataByRow(row, "user_id", QStringLiteral("XY")));
        QVERIFY(f.model()->submitAll());
        // Emitted by hand after storing the id, so the list re-checks the author ids of the
        // already opened diary.
        emit f.diary.document()->showUserIds(f.diary.document());
        QCOMPARE(f.visibleFields(), (QStringList{"number", "user_id", "inspection_date"}));
        MXVTableView* view = f.view();
        const int author = qMax(40, view->textWidth(view->columnOfField("user_id")));
        QCOMPARE(view->columnWidth(view->columnOfField("user_id")), author);
        // With the author column shown, its width is taken off rest as well, and number's share
        // rises from 50 to 60 percent.
        const int rest = view->width() - view->verticalScrollBar()->width() -
                         view->verticalHeader()->sizeHint().width() - 5 - author;
        const int titles = view->textWidth(view->columnOfField("number")) +
                           view->textWidth(view->columnOfField("inspection_date"));
        QCOMPARE(view->columnWidth(view->columnOfField("number")),
                 titles > rest ? rest * 60 / 100
                               : qMax(rest * 60 / 100, view->textWidth(view->columnOfField("number"))));
        // Not sorted again: the newest number stays on top.
        QCOMPARE(f.number(0), QStringLiteral("004 (Entwurf)"));

        // Clearing the only author id and emitting again hides the column once more.
        QVERIFY(f.model()->setDataByRow(f.model()->rowById(2), "user_id", QString()));
        QVERIFY(f.model()->submitAll());
        emit f.diary.document()->showUserIds(f.diary.document());
        QCOMPARE(f.visibleFields(), (QStringList{"number", "inspection_date"}));
    }

    void lockedRowsHaveTheMidlightBackground()
    {
        ListFixture f;
        QVERIFY(f.ok);
        // A distinctive Midlight colour lets the grabbed image tell a locked row's background from
        // any other.
        QPalette palette = f.view()->palette();
        palette.setColor(QPalette::Midlight, QColor(10, 200, 30));
        f.view()->setPalette(palette);
        const QImage image = f.view()->viewport()->grab().toImage();
        auto background = [&](int row) {
            const QRect cell =
                f.view()->visualRect(f.view()->model()->index(row, f.view()->columnOfField("number")));
            // Sampling three pixels inside the cell's right edge keeps the check clear of the
            // left-aligned number text.
            return image.pixelColor(cell.right() - 3, cell.center().y()).rgb();
        };
        QCOMPARE(background(3), qRgb(10, 200, 30)); // report 001, locked
        QVERIFY(background(2) != qRgb(10, 200, 30));
        QVERIFY(background(0) != qRgb(10, 200, 30));
    }

    void choosingRowsSwitchesTheReport()
    {
        ListFixture f;
        QVERIFY(f.ok);
        BusRecorder bus;
        QSignalSpy dates(f.list, &MXVEntryListWidget::dateSelected);

        // The very first selection is completed by the click; report 004 has
        // no valid date, so the calendar is not moved.
        f.click(0);
        // The row event carries the row, the two layout events carry the report id; the first
        // selection has no earlier report, so nothing is saved.
        QCOMPARE(bus.take(), (QList<QPair<int, int>>{{GotoEntryRowEvent, 0}, {RestoreTableLayoutEvent, 4}}));
        QCOMPARE(dates.count(), 0);

        f.click(1);
        QCOMPARE(bus.take(),
                 (QList<QPair<int, int>>{
                     {SaveTableLayoutEvent, 4}, {GotoEntryRowEvent, 1}, {RestoreTableLayoutEvent, 3}}));
        // Row 1 is report 003, whose date is 6 March; the layout of 004 is saved before 003's is
        // restored.
        QCOMPARE(dates.count(), 1);
        QCOMPARE(dates.takeFirst().at(0).toDate(), QDate(2025, 3, 6));

        // The row that is already current posts nothing.
        f.click(1);
        QCOMPARE(bus.take(), (QList<QPair<int, int>>{}));
        QCOMPARE(dates.count(), 0);

        // The keyboard switches like a click, once.
        QTest::keyClick(f.view(), Qt::Key_Down);
        // Down moves from row 1 to row 2, report 002, dated 4 March.
        QCOMPARE(bus.take(),
                 (QList<QPair<int, int>>{
                     {SaveTableLayoutEvent, 3}, {GotoEntryRowEvent, 2}, {RestoreTableLayoutEvent, 2}}));
        QCOMPARE(dates.count(), 1);
        QCOMPARE(dates.takeFirst().at(0).toDate(), QDate(2025, 3, 4));
    }

    void rowChangeOfAnyTableReevaluatesTheLock()
    {
        ListFixture f;
        QVERIFY(f.ok);
        QCoreApplication::sendPostedEvents();
        QSignalSpy locked(f.list, &MXVEntryListWidget::rowChangedToLockedEntry);
        QSignalSpy unlocked(f.list, &MXVEntryListWidget::rowChangedToUnlockedEntry);
        // A section table's current cell moves to its row 3: the list takes it
        // as report row 3, which is the locked report 001.
        BtEventsController::instance()->publish(CurrentRowChangedEvent, 3, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(locked.count(), 1);
        QCOMPARE(unlocked.count(), 0);
        BtEventsController::instance()->publish(CurrentRowChangedEvent, 1, 3);
        // Row 1 is report 003, which is not locked, so only the unlocked count rises.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(locked.count(), 1);
        QCOMPARE(unlocked.count(), 1);

        // The list's own moves report the lock state too.
        f.click(3);
        // The list's own move to row 3 lands on report 001 again and raises the locked count to 2.
        QCOMPARE(locked.count(), 2);
    }

    void pieMenuActsOnTheCurrentRow_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QByteArray>("signal");
        // Each row pairs a pie item index with the signal it must emit, written as a SIGNAL string
        // because QSignalSpy takes the signal by signature here.
        QTest::newRow("renumber") << 0 << QByteArray(SIGNAL(doEntryAllAlterNumber(int)));
        QTest::newRow("print") << 1 << QByteArray(SIGNAL(doEntryAllPrint(int)));
        QTest::newRow("pdf") << 2 << QByteArray(SIGNAL(doEntryAllPdf(int)));
        QTest::newRow("copy") << 3 << QByteArray(SIGNAL(doEntryAllCopy(int)));
        QTest::newRow("delete") << 4 << QByteArray(SIGNAL(doEntryAllDelete(int)));
        QTest::newRow("mail") << 5 << QByteArray(SIGNAL(doEntryAllMail(int)));
        QTest::newRow("author") << 6 << QByteArray(SIGNAL(doEntryAllChangeUID(int)));
    }

    void pieMenuActsOnTheCurrentRow()
    {
        QFETCH(int, item);
        QFETCH(QByteArray, signal);
        ListFixture f;
        QVERIFY(f.ok);
        QSignalSpy chosen(f.list, signal.constData());
        // Kept for every item to check that a click did not also emit the print signal; for item 1
        // this spy watches the chosen signal itself.
        QSignalSpy anySignal(f.list, SIGNAL(doEntryAllPrint(int)));

        f.click(2);
        // A right click on another row opens the menu for the current one.
        QTest::mousePress(f.view()->viewport(), Qt::RightButton, Qt::NoModifier, f.cellCentre(0, "number"));
        QCOMPARE(f.view()->currentIndex().row(), 2);
        QtPieMenu* pie = f.list->pieMenu();
        QVERIFY(pie->isVisible());
        QCOMPARE(f.list->pieRow(), 2);
        QTest::mouseClick(pie, Qt::LeftButton, Qt::NoModifier, pie->itemCenter(item));
        QVERIFY(!pie->isVisible());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 2);
        // The action resets pieRow to -1, so a later trigger of the same action has no row to
        // emit.
        QCOMPARE(f.list->pieRow(), -1);
        if (item != 1)
            QCOMPARE(anySignal.count(), 0);

        // With the row used up, a stray trigger emits nothing.
        pie->itemAction(item)->trigger();
        QCOMPARE(chosen.count(), 1);
    }

    void pieMenuNeedsACurrentRowAndKnowsTheLock()
    {
        ListFixture f;
        QVERIFY(f.ok);
        QtPieMenu* pie = f.list->pieMenu();
        // With no current index, a right click opens no menu and leaves pieRow at -1.
        f.view()->selectionModel()->clearCurrentIndex();
        QTest::mousePress(f.view()->viewport(), Qt::RightButton, Qt::NoModifier, f.cellCentre(1, "number"));
        QVERIFY(!pie->isVisible());
        QCOMPARE(f.list->pieRow(), -1);

        f.click(3); // the locked report
        QTest::mousePress(f.view()->viewport(), Qt::RightButton, Qt::NoModifier, f.cellCentre(3, "number"));
        QVERIFY(pie->isVisible());
        for (int i = 0; i < 7; ++i)
            QCOMPARE(pie->isItemEnabled(i), i != 0 && i != 4);
        QSignalSpy deleted(f.list, &MXVEntryListWidget::doEntryAllDelete);
        QTest::mouseClick(pie, Qt::LeftButton, Qt::NoModifier, pie->itemCenter(4));
        QCOMPARE(deleted.count(), 0);
        // Escape closes the menu so the next right click can open it afresh.
        QTest::keyClick(pie, Qt::Key_Escape);
        QVERIFY(!pie->isVisible());

        f.click(2); // unlocked again
        QTest::mousePress(f.view()->viewport(), Qt::RightButton, Qt::NoModifier, f.cellCentre(2, "number"));
        for (int i = 0; i < 7; ++i)
            QVERIFY(pie->isItemEnabled(i));
        QTest::mouseClick(pie, Qt::LeftButton, Qt::NoModifier, pie->itemCenter(4));
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toInt(), 2);
    }

    void headerClickSubmitsFirstAndKeepsTheCurrentReport()
    {
        ListFixture f;
        QVERIFY(f.ok);
        BusRecorder bus;
        QSignalSpy submitAsked(f.diary.document(), &MXVDocument::checkForSubmit);
        f.click(1); // report 003
        bus.take();
        const int id = f.id(f.view()->currentIndex().row());
        QCOMPARE(id, 3);

        QHeaderView* header = f.view()->horizontalHeader();
        const int dateColumn = f.view()->columnOfField("inspection_date");
        // Clicking 10 pixels into the date section hits that section's header regardless of its
        // width.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(dateColumn) + 10, header->height() / 2));
        // The document is asked to store pending edits once, before the sort; the current index
        // then still points at report 3 and the bus stays silent.
        QCOMPARE(submitAsked.count(), 1);
        QCOMPARE(header->sortIndicatorSection(), dateColumn);
        QCOMPARE(f.id(f.view()->currentIndex().row()), 3);
        // Sorting itself switches no report.
        QCOMPARE(bus.take(), (QList<QPair<int, int>>{}));
    }

    void closingTakesTheModelAway()
    {
        ListFixture f;
        QVERIFY(f.ok);
        QSignalSpy submitAsked(f.diary.document(), &MXVDocument::checkForSubmit);
        // After closing, the view and list hold no model, and a sort no longer reaches the
        // document's checkForSubmit.
        f.list->slotDocumentClosed(f.diary.document());
        QCOMPARE(f.view()->model(), nullptr);
        QCOMPARE(f.list->entryModel(), nullptr);
        f.view()->sortByColumn(4);
        QCOMPARE(submitAsked.count(), 0);

        // Opening again lists the reports as before, with one relay only.
        f.list->slotDocumentOpened(f.diary.document());
        QCOMPARE(f.number(0), QStringLiteral("004 (Entwurf)"));
        // One sort after reopening gives exactly one checkForSubmit, so reopening did not connect
        // the relay twice.
        f.view()->sortByColumn(f.view()->columnOfField("inspection_date"));
        QCOMPARE(submitAsked.count(), 1);
    }
};

RVZ_TEST_MAIN(TestEntryListWidget)
#include "tst_entrylistwidget.moc"

/*
 * Tests the table view used for section tables, the report list and company lists. It covers
 * column width computation, deleting rows with their dependent rows, row moves by drag and drop,
 * header sorting, the hint and mouse handling, event-bus messages and the enlarged dialog. Most
 * tests fill an SQLite diary through DiaryFixture, build the document's models and show an
 * MXVTableView on one of them. Confirmation and error boxes are answered and recorded by
 * MessageBoxRecorder. Results are checked both in the models and with SQL on the fixture's
 * database.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVTableView.h"
#include "entry/MXVTableViewDialog.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QToolButton>

#include <functional>

// Lets the width map be a QTest data column.
Q_DECLARE_METATYPE(ColumnWidthMap::Map)

namespace {

// A view whose drag can be started from the test.
class DraggingView : public MXVTableView
{
public:
    using MXVTableView::startDrag;
};

// Submits every section model of the shown report, as the report editor does
// when the document asks for pending edits.
class EditorStandIn : public QObject
{
public:
    // Each checkForSubmit is counted and answered by submitting every section model the document
    // already holds for the given report. Tests compare requests to see that a delete asked for
    // pending edits exactly once.
    EditorStandIn(MXVDocument* document, int entryId) : m_document(document), m_entryId(entryId)
    {
        connect(document, &MXVDocument::checkForSubmit, this, [this] {
            ++requests;
            for (MXVSqlTableModel* model : m_document->existingEntryModels(m_entryId))
                model->submitAllAndFetch();
        });
    }
    // How often the document asked for pending edits.
    int requests = 0;

private:
    MXVDocument* m_document;
    int m_entryId;
};

// Reads one value, the first column of the first row, from the fixture's database.
QVariant sqlValue(const DiaryFixture& f, const QString& sql)
{
    return f.value(sql);
}

} // namespace

class TestTableView : public QObject
{
    Q_OBJECT

    // Report 1 (and an empty report 2): workforce rows 10 and 11, time records
    // 100 and 101 of row 10 and 102 of row 11, deficiency 20 with photos 30
    // and 31 linked to it, and a scheduled delivery 40.
    static bool fillDiary(DiaryFixture& f)
    {
        // Each insert runs only while all earlier ones succeeded, so the first failure stops the
        // filling and the caller's QVERIFY fails.
        bool ok = f.insert("mxv", {{"id", 1}}) &&
                  f.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-03-02"}}) &&
                  f.insert("entry", {{"id", 2}, {"number", "002"}, {"inspection_date", "2026-03-03"}});
        ok = ok &&
             f.insert("entry_workforce", {{"id", 10},
                                          {"entry_id", 1},
                                          {"comment", "Maurerarbeiten"},
                                          {"person_count", 3},
                                          {"person_type", "Maurer"},
                                          {"man_hours", 24.0},
                                          {"pos", 1}}) &&
             f.insert("entry_workforce", {{"id", 11},
                                          {"entry_id", 1},
                                          {"comment", "Elektro"},
                                          {"person_count", 1},
                                          {"person_type", "Elektriker"},
                                          {"man_hours", 8.0},
                                          {"pos", 2}});
        // Records 100 and 101 get pos 1 and 2 (id - 99) under workforce row 10.
        for (int id : {100, 101})
            ok = ok && f.insert("entry_time_recording", {{"id", id},
                                                         {"entry_id", 1},
                                                         {"workforce_id", 10},
                                                         {"person_count", 1},
                                                         {"person_type", "Maurer"},
                                                         {"time_from", "07:00:00"},
                                                         {"time_to", "15:00:00"},
                                                         {"pos", id - 99}});
        // Record 102 belongs to row 11 and has no times.
        ok = ok && f.insert("entry_time_recording", {{"id", 102},
                                                     {"entry_id", 1},
                                                     {"workforce_id", 11},
                                                     {"person_count", 1},
                                                     {"person_type", "Elektriker"},
                                                     {"pos", 3}});
        // image_cnt 2 matches the two photos linked below through relation_id 20.
        ok = ok && f.insert("entry_progress", {{"id", 20},
                                               {"entry_id", 1},
                                               {"type", 4},
                                               {"description", "Riss in der Wand"},
                                               {"image_cnt", 2},
                                               {"pos", 1}});
        // Photos 30 and 31 get pos 1 and 2 (id - 29).
        for (int id : {30, 31})
            ok = ok && f.insert("entry_photo", {{"id", id},
                                                {"entry_id", 1},
                                                {"type", 2},
                                                {"caption", "Foto"},
                                                {"date", "2026-03-02"},
                                                {"relation_id", 20},
                                                {"pos", id - 29}});
        ok = ok && f.insert("entry_scheduleddelivery", {{"id", 40},
                                                        {"entry_id", 1},
                                                        {"deliverynumber", "P-1"},
                                                        {"deliverydate", "2026-03-02"},
                                                        {"document", "plan.pdf"},
                                                        {"pos", 1}});
        return ok;
    }

    // The diary of fillDiary with the document's models built.
    static bool openDiary(DiaryFixture& f)
    {
        if (!fillDiary(f))
            return false;
        // The models are built after the rows exist, so they load the filled tables.
        f.document()->createModels();
        return true;
    }

    // The view on the model, shown at a size that fits the columns.
    static bool showView(MXVTableView& view, QAbstractItemModel* model)
    {
        view.resize(700, 300);
        view.setModel(model);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    // "Verwerfen": every pending change of the report's sections is dropped.
    static void discardReport(MXVDocument* doc, int entryId)
    {
        // revertAll drops unsubmitted changes and select reads the table again, so only what was
        // already written to the database stays visible.
        for (MXVSqlTableModel* model : doc->existingEntryModels(entryId)) {
            model->revertAll();
            model->select();
        }
    }

    static void selectRowOf(MXVTableView& view, int row)
    {
        // Column 3 is only a cell to select by. ClearAndSelect leaves that row as the only
        // selected one, and the delete button acts on it.
        view.selectionModel()->setCurrentIndex(view.model()->index(row, 3),
                                               QItemSelectionModel::ClearAndSelect);
    }

private slots:
    void initTestCase()
    {
        // Installed once for the whole run, because section models create their item delegates
        // through this factory.
        MXVSqlTableModel::setDelegateFactory(
            [](int pageIndex, QObject* parent) { return new MXVItemDelegate(pageIndex, parent); });
    }

    // --- column widths ---------------------------------------------------------------------

    void columnWidths_data()
    {
        QTest::addColumn<ColumnWidthMap::Map>("map");
        QTest::addColumn<QVector<bool>>("hidden");
        QTest::addColumn<int>("available");
        QTest::addColumn<QVector<int>>("expected");

        using M = ColumnWidthMap::Map;
        // The three kinds of width entry. The floor passed to compute below is 30.
        const int fixed = ColumnWidthMap::Fixed, minimum = ColumnWidthMap::Minimum,
                  percent = ColumnWidthMap::Percent;
        // The report list: 40 pixels for the author, the 300 pixels left split 60:40.
        QTest::newRow("fixed and percentages")
            << M{{0, {fixed, 40}}, {1, {percent, 60}}, {2, {percent, 40}}}
            << QVector<bool>{false, false, false} << 340 << QVector<int>{40, 180, 120};
        // Column 1 is hidden and gets -1. The 200 pixels left after the fixed columns (340 - 40 -
        // 100) give column 2 its 50 percent, which is 100, and the hidden column's share is not
        // handed on.
        QTest::newRow("hidden columns take nothing")
            << M{{0, {fixed, 40}}, {1, {percent, 50}}, {2, {percent, 50}}, {3, {fixed, 100}}}
            << QVector<bool>{false, true, false, false} << 340 << QVector<int>{40, -1, 100, 100};
        // The Minimum entry of column 0 and the unmapped column 1 both come out at the floor of
        // 30, not at 999. Column 2 takes 100 percent of the 140 that remain (200 - 30 - 30).
        QTest::newRow("minimum and unmapped columns")
            << M{{0, {minimum, 999}}, {2, {percent, 100}}} << QVector<bool>{false, false, false} << 200
            << QVector<int>{30, 30, 140};
        // 33 and 67 percent of 101 are 33.33 and 67.67, cut to 33 and 67, so one pixel stays
        // unassigned.
        QTest::newRow("percentages truncate") << M{{0, {percent, 33}}, {1, {percent, 67}}}
                                              << QVector<bool>{false, false} << 101 << QVector<int>{33, 67};
        // The fixed 500 already exceed 300, so the percentage column gets 0 and not a negative
        // width.
        QTest::newRow("nothing left") << M{{0, {fixed, 500}}, {1, {percent, 100}}}
                                      << QVector<bool>{false, false} << 300 << QVector<int>{500, 0};
    }

    void columnWidths()
    {
        QFETCH(ColumnWidthMap::Map, map);
        QFETCH(QVector<bool>, hidden);
        QFETCH(int, available);
        QFETCH(QVector<int>, expected);
        // compute takes the map, the hidden flags, the floor and the available pixels, and returns
        // one width per column, with -1 for each hidden one.
        QCOMPARE(ColumnWidthMap::compute(map, hidden, 30, available), expected);
    }

    // Widths given in steps: a step that does not fit shares what is left by
    // what each column still asks, and no later step gets anything.
    void widthsInSteps_data()
    {
        QTest::addColumn<QVector<QVector<int>>>("steps");
        QTest::addColumn<int>("total");
        QTest::addColumn<QVector<int>>("expected");
        // Floors 30, texts of the first two columns, then the title of the empty third.
        const QVector<QVector<int>> steps = {{30, 30, 30}, {100, 60, 30}, {100, 60, 70}};
        // 460 leaves 230 beyond the last step's 230. The extra is shared by the last step's asks
        // 100:60:70, which doubles each to 200, 120 and 140.
        QTest::newRow("all steps, the rest by the last") << steps << 460 << QVector<int>{200, 120, 140};
        QTest::newRow("all steps exactly") << steps << 230 << QVector<int>{100, 60, 70};
        // 200 covers the second step (190) whole. The third step asks 40 more for the title
        // column, and the 10 that are left give it 40.
        QTest::newRow("texts whole, the title shares") << steps << 200 << QVector<int>{100, 60, 40};
        // 110 covers the floors (90). The second step asks 70, 30 and 0 more, so the 20 left go 14
        // and 6, giving 44, 36 and 30.
        QTest::newRow("texts share what the floors leave") << steps << 110 << QVector<int>{44, 36, 30};
        // 60 does not cover the first step's 90, so the floors themselves share it 30:30:30, which
        // is 20 each.
        QTest::newRow("floors share") << steps << 60 << QVector<int>{20, 20, 20};
        // A negative total gives zeros, and no steps give an empty result.
        QTest::newRow("no room") << steps << -5 << QVector<int>{0, 0, 0};
        QTest::newRow("no columns") << QVector<QVector<int>>{} << 100 << QVector<int>{};
    }

    void widthsInSteps()
    {
        QFETCH(QVector<QVector<int>>, steps);
        QFETCH(int, total);
        QFETCH(QVector<int>, expected);
        QCOMPARE(ColumnWidthMap::shareInSteps(steps, total), expected);
    }

    // The width map on a real view: the report list's widths, hidden columns
    // skipped, and the last visible column meeting the right edge.
    void widthMapOnTheView()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVTableView view;
        view.resize(600, 300);
        view.setModel(f.document()->modelEntryAll());
        // Only the three report-list columns become visible; every other field stays hidden, which
        // is why locked ends with width 0.
        view.hideAllColumns();
        for (const char* field : {"user_id", "number", "inspection_date"})
            view.setFieldHidden(QString::fromLatin1(field), false);
        view.setFieldColumnWidth("user_id", ColumnWidthMap::Fixed, 40);
        view.setFieldColumnWidth("number", ColumnWidthMap::Percent, 60);
        view.setFieldColumnWidth("inspection_date", ColumnWidthMap::Percent, 40);
        // As the report list shows it: the author between number and date.
        QHeaderView* header = view.horizontalHeader();
        // moveSection changes only the visual order, so widths are still looked up by logical
        // column.
        header->moveSection(header->visualIndex(view.columnOfField("user_id")), 5);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Widths are applied in a layout pass after showing, so the checks wait until the view
        // reports it.
        QTRY_VERIFY(view.isLaidOut());

        // The author's 40 pixels, or what its header text needs at the running font.
        const int author = qMax(40, view.textWidth(view.columnOfField("user_id")));
        // The pixels the percentage columns share: the view width less the scroll bar area, the
        // row header, 5 more pixels and the author column. With a rest of 500, number gets 300.
        const int rest =
            view.width() - view.scrollBarAreaWidth() - view.verticalHeader()->sizeHint().width() - 5 - author;
        QCOMPARE(header->sectionSize(view.columnOfField("user_id")), author);
        // An integer percentage of the rest, truncated as compute does.
        QCOMPARE(header->sectionSize(view.columnOfField("number")), 60 * rest / 100);
        const int last = view.columnOfField("inspection_date");
        // The last visible column is not checked against its 40 percent. Its right edge has to
        // meet the viewport's, so it takes whatever truncation left.
        QTRY_COMPARE(header->sectionViewportPosition(last) + header->sectionSize(last),
                     view.viewport()->width());
        // A hidden column has size 0.
        QCOMPARE(header->sectionSize(view.columnOfField("locked")), 0);
    }

    // A pixel width too small for the running font: the header text and the
    // dates of a date column still show whole.
    void narrowColumnsShowTheirText()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVTableView view;
        QFont font = view.font();
        // Doubling the point size makes the fixed 10-pixel widths far too small for the texts.
        font.setPointSize(font.pointSize() * 2);
        view.setFont(font);
        view.resize(900, 300);
        view.setModel(f.document()->modelEntryAll());
        auto* delegate = new MXVItemDelegate(0, &view);
        const int number = view.columnOfField("number");
        const int date = view.columnOfField("inspection_date");
        // Marking the column as a date column makes the view measure its cells as dates.
        delegate->setColumnKind(date, MXVItemDelegate::KindDate);
        view.setItemDelegate(delegate);
        view.hideAllColumns();
        view.setFieldHidden(QStringLiteral("number"), false);
        view.setFieldHidden(QStringLiteral("inspection_date"), false);
        view.setFieldColumnWidth("number", ColumnWidthMap::Fixed, 10);
        view.setFieldColumnWidth("inspection_date", ColumnWidthMap::Fixed, 10);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.isLaidOut());

        QHeaderView* header = view.horizontalHeader();
        const QString numberTitle = view.model()->headerData(number, Qt::Horizontal).toString();
        // The header section must be wider than its title at the header font.
        QVERIFY(header->sectionSize(number) > QFontMetrics(header->font()).horizontalAdvance(numberTitle));
        // A sample date at the view font, plus 15 pixels, must fit in the date column.
        QVERIFY(header->sectionSize(date) >
                view.fontMetrics().horizontalAdvance(QStringLiteral("28.12.2026")) + 15);
    }

    // --- deleting ---------------------------------------------------------------------------

    // A workforce row goes with its time records in one change: leaving the
    // report and coming back brings nothing back, and what was pending in the
    // report is stored first.
    void deleteWorkforceRow()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVDocument* doc = f.document();
        EditorStandIn editor(doc, 1);
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        MXVTableView view;
        view.setModel(workforce);
        // A pending edit on row 1 (id 11) that the delete must store before removing row 0.
        QVERIFY(workforce->setDataByRow(1, "comment", "Elektro, geändert"));
        // Row 0 is workforce row 10, which owns time records 100 and 101.
        selectRowOf(view, 0);
        QSignalSpy deleted(&view, &MXVTableView::signalButtonDeleteClicked);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);
        // Reset so the check below can only pass if the delete set it.
        g_changedByUser = false;

        view.deleteButton()->click();

        // One confirmation box, one delete signal and exactly one request for pending edits.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Eintrag entfernen"));
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(editor.requests, 1);
        QVERIFY(g_changedByUser);
        // The delete is written through, and nothing of it stays pending in the model.
        QVERIFY(!workforce->isDirty());
        QCOMPARE(f.count("entry_workforce", "id = 10"), 0);
        // The time records go with their workforce row, while record 102 of row 11 stays.
        QCOMPARE(f.count("entry_time_recording", "workforce_id = 10"), 0);
        QCOMPARE(f.count("entry_time_recording", "workforce_id = 11"), 1);
        // The edit that was pending before the delete reached the database.
        QCOMPARE(sqlValue(f, "SELECT comment FROM entry_workforce WHERE id = 11").toString(),
                 QStringLiteral("Elektro, geändert"));

        // Another report and back; then everything of the report is discarded.
        doc->loadEntryModels(2);
        // Leaving for the empty report 2 and coming back reloads the models, and the discard that
        // follows must find nothing to bring back.
        doc->loadEntryModels(1);
        discardReport(doc, 1);
        // Only row 11 is left.
        QCOMPARE(workforce->rowCount(), 1);
        MXVSqlTableModel* records = doc->modelEntryTimeRecording(1);
        // fetchAll makes rowCount count every record and not just a first fetched batch.
        records->fetchAll();
        QCOMPARE(records->rowCount(), 1);
        QCOMPARE(records->dataByRow(0, "workforce_id", Qt::EditRole).toInt(), 11);
    }

    // A deficiency leaves its photos without a link; "Verwerfen" brings none of it back.
    void deleteDeficiencyKeepsPhotos()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVDocument* doc = f.document();
        EditorStandIn editor(doc, 1);
        MXVSqlTableModel* deficiencies = doc->modelEntryDfcy(1);
        MXVTableView view;
        view.setModel(deficiencies);
        selectRowOf(view, 0);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);
        view.deleteButton()->click();

        // Discarding comes right after the delete, so a delete that was only pending would be
        // undone here.
        discardReport(doc, 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(f.count("entry_progress", "id = 20"), 0);
        // Both photos survive with relation_id -1 instead of 20.
        QCOMPARE(f.count("entry_photo", "relation_id = -1"), 2);
        QCOMPARE(f.count("entry_photo"), 2);
        QCOMPARE(deficiencies->rowCount(), 0);
        // modelEntryPhoto2 of report 1 shows both photos, unlinked.
        MXVSqlTableModel* photos = doc->modelEntryPhoto2(1);
        QCOMPARE(photos->rowCount(), 2);
        QCOMPARE(photos->dataByRow(0, "relation_id", Qt::EditRole).toInt(), -1);
    }

    // A store that fails deletes nothing, shows the error and keeps the row.
    void failingDeleteKeepsEverything()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        QSqlQuery trigger(f.db());
        // The trigger aborts every delete on entry_progress with the message "Zeile bleibt", so
        // storing the delete of deficiency 20 fails.
        QVERIFY(trigger.exec("CREATE TRIGGER keep_progress BEFORE DELETE ON entry_progress "
                             "BEGIN SELECT RAISE(ABORT, 'Zeile bleibt'); END"));
        MXVDocument* doc = f.document();
        doc->createModels();
        EditorStandIn editor(doc, 1);
        MXVSqlTableModel* deficiencies = doc->modelEntryDfcy(1);
        MXVTableView view;
        view.setModel(deficiencies);
        selectRowOf(view, 0);
        QSignalSpy deleted(&view, &MXVTableView::signalButtonDeleteClicked);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);

        view.deleteButton()->click();

        // A failed store emits no delete signal.
        QCOMPARE(deleted.count(), 0);
        // Two boxes: the confirmation and a critical error carrying the database message.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY(boxes.last().text.contains("Zeile bleibt"));
        // The row and both photo links stay and image_cnt is still 2, so unlinking the photos was
        // undone together with the failed delete.
        QCOMPARE(f.count("entry_progress", "id = 20"), 1);
        QCOMPARE(f.count("entry_photo", "relation_id = 20"), 2);
        QCOMPARE(sqlValue(f, "SELECT image_cnt FROM entry_progress WHERE id = 20").toInt(), 2);
        QCOMPARE(deficiencies->rowCount(), 1);
        // The model is not left holding a pending delete.
        QVERIFY(!deficiencies->isDirty());
        QCOMPARE(doc->modelEntryPhoto2(1)->dataByRow(0, "relation_id", Qt::EditRole).toInt(), 20);
        // No transaction is left open after the failure.
        QCOMPARE(doc->transactionDepth(), 0);
    }

    // No to the question emits nothing; with nothing selected the request is passed on unasked.
    void deleteQuestionAndEmptySelection()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVDocument* doc = f.document();
        MXVTableView view;
        view.setModel(doc->modelEntryWorkforce(1));
        QSignalSpy deleted(&view, &MXVTableView::signalButtonDeleteClicked);
        MessageBoxRecorder boxes;

        selectRowOf(view, 0);
        // Answering No stores nothing and emits nothing.
        boxes.enqueue(QMessageBox::No);
        view.deleteButton()->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(f.count("entry_workforce"), 2);

        // With no row selected, the click emits the delete signal without asking, and the view
        // itself deletes nothing.
        view.selectionModel()->clearSelection();
        boxes.clear();
        view.deleteButton()->click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(f.count("entry_workforce"), 2);
    }

    // A delivery's documents are marked removed once the row is gone; a
    // documents database that does not open keeps the row.
    void deleteDeliveryMarksDocuments()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        // The documents database path is derived from the file path, so the path is set first.
        doc->setFilepath(f.path());
        const QString documentsPath = MXVDocument::documentsDatabasePath(f.path());
        QCOMPARE(MXVDocument::createDocumentsDatabase(documentsPath), int(MXVDocument::CreateDocumentsDone));
        {
            // Scoped so this QSqlDatabase handle is gone before removeDatabase below, which warns
            // while a handle still refers to the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_documents");
            db.setDatabaseName(documentsPath);
            QVERIFY(db.open());
            // Document 1 belongs to delivery 40 and has status 0.
            QVERIFY(DiaryFixture::insertRow(db, "documents",
                                            {{"id", 1},
                                             {"entry_id", 1},
                                             {"tablename", "entry_scheduleddelivery"},
                                             {"documentname", "plan.pdf"},
                                             {"record_id", 40},
                                             {"status", 0}}));
            db.close();
        }
        QSqlDatabase::removeDatabase("tst_documents");
        doc->createModels();
        EditorStandIn editor(doc, 1);
        MXVTableView view;
        view.setModel(doc->modelEntryScheduleddelivery(1));
        // Cleared so the flag checked later can only come from the delete.
        doc->setDocumentsChanged(false);
        MessageBoxRecorder boxes;

        // A folder where the file should be cannot be opened as a database.
        QFile::rename(documentsPath, documentsPath + ".aside");
        // The real file is moved aside and a folder is put at its path, so opening the documents
        // database fails.
        QVERIFY(QDir().mkdir(documentsPath));
        selectRowOf(view, 0);
        boxes.enqueue(QMessageBox::Yes);
        view.deleteButton()->click();
        // The confirmation plus the documents database error; the delivery row stays because its
        // documents could not be marked.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler Dokumente-Datenbank"));
        QCOMPARE(f.count("entry_scheduleddelivery"), 1);
        // The folder is removed and the file put back before the second attempt.
        QVERIFY(QDir().rmdir(documentsPath));
        QFile::rename(documentsPath + ".aside", documentsPath);

        boxes.clear();
        boxes.enqueue(QMessageBox::Yes);
        // Selected again before the second click.
        selectRowOf(view, 0);
        view.deleteButton()->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(f.count("entry_scheduleddelivery"), 0);
        // A successful delete marks the documents as changed and gives the document's row the
        // status DocumentRemoved.
        QVERIFY(doc->isDocumentsChanged());
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_documents");
        db.setDatabaseName(documentsPath);
        QVERIFY(db.open());
        QSqlQuery status(db);
        QVERIFY(status.exec("SELECT status FROM documents WHERE id = 1") && status.next());
        QCOMPARE(status.value(0).toInt(), int(MXVDocument::DocumentRemoved));
        // finish and the reset of db release every use of the connection before removeDatabase.
        status.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("tst_documents");
    }

    // The company lists keep a removal pending until their dialog submits.
    void deleteCompanyStaysPending()
    {
        DiaryFixture f;
        QVERIFY(f.insert("company", {{"id", 1}, {"category", 1}, {"lastname", "Adler"}, {"pos", 1}}));
        f.document()->createModels();
        MXVSqlTableModel* persons = f.document()->modelCompany1();
        MXVTableView view;
        view.setModel(persons);
        selectRowOf(view, 0);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);
        view.deleteButton()->click();
        // Unlike the section tables, the removal stays pending in the model, and the database
        // keeps the row until it is submitted.
        QVERIFY(persons->isDirty());
        QCOMPARE(f.count("company"), 1);
        QVERIFY(persons->submitAllAndFetch());
        QCOMPARE(f.count("company"), 0);
    }

    // --- drag and drop ------------------------------------------------------------------------

    // A row moved through the view keeps every row and every cell: the view
    // clears nothing after the model has moved the rows.
    void moveRowThroughTheView()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        // A third workforce row gives row 0 a target two rows down.
        QVERIFY(f.insert("entry_workforce", {{"id", 12},
                                             {"entry_id", 1},
                                             {"comment", "Putz"},
                                             {"person_count", 2},
                                             {"person_type", "Putzer"},
                                             {"man_hours", 16.0},
                                             {"pos", 3}}));
        // The dump is taken before the models exist, so it can later show that the move was
        // written to the database.
        const QString before = f.dump();
        f.document()->createModels();
        MXVSqlTableModel* workforce = f.document()->modelEntryWorkforce(1);
        DraggingView view;
        view.setDragEnabled(true);
        view.setAcceptDrops(true);
        QVERIFY(showView(view, workforce));
        const int comment = workforce->fieldIndex("comment");
        // The drag starts from the current index: row 0, Maurerarbeiten.
        view.setCurrentIndex(workforce->index(0, comment));

        Qt::DropAction result = Qt::IgnoreAction;
        // The runner takes the place of the drag's own loop. It delivers enter, move and drop
        // synchronously to the viewport at the centre of row 2's comment cell, and returns the
        // accepted action or IgnoreAction.
        MXVTableView::setDragRunner([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction action) {
            const QPoint target = view.visualRect(workforce->index(2, comment)).center();
            // Enter, move and drop as a real drag delivers them; Shift proposes
            // a move, as the default drop action does during a real drag.
            QDragEnterEvent enter(target, supported, drag->mimeData(), Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(view.viewport(), &enter);
            QDragMoveEvent move(target, supported, drag->mimeData(), Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(view.viewport(), &move);
            QDropEvent drop(target, supported, drag->mimeData(), Qt::LeftButton, Qt::ShiftModifier);
            // The drop uses the action the view proposed.
            drop.setDropAction(action);
            QApplication::sendEvent(view.viewport(), &drop);
            result = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
            return result;
        });
        // startDrag is reachable through DraggingView's using declaration.
        view.startDrag(workforce->supportedDragActions());
        // Reset so no later drag runs this lambda, which refers to locals of this test.
        MXVTableView::setDragRunner({});

        // The drop was accepted as a move.
        QCOMPARE(result, Qt::MoveAction);
        // Stored at once, with nothing left pending.
        QVERIFY(!workforce->isDirty());
        QStringList comments;
        for (int row = 0; row < workforce->rowCount(); ++row)
            comments << workforce->dataByRow(row, "comment", Qt::EditRole).toString();
        // Row 0 moved below the former row 2, giving the order Elektro, Putz, Maurerarbeiten.
        QCOMPARE(comments, (QStringList{"Elektro", "Putz", "Maurerarbeiten"}));
        QCOMPARE(f.count("entry_workforce"), 3);
        // In SQLite, || yields NULL when any operand is NULL, so a non-empty result shows that
        // none of these four cells of rows 10 and 12 was cleared.
        for (const char* sql :
             {"SELECT comment || person_count || person_type || man_hours FROM entry_workforce "
              "WHERE id = 10",
              "SELECT comment || person_count || person_type || man_hours FROM entry_workforce "
              "WHERE id = 12"})
            QVERIFY(!sqlValue(f, sql).toString().isEmpty());
        QCOMPARE(sqlValue(f, "SELECT comment FROM entry_workforce WHERE id = 10").toString(),
                 QStringLiteral("Maurerarbeiten"));
        QCOMPARE(sqlValue(f, "SELECT man_hours FROM entry_workforce WHERE id = 10").toDouble(), 24.0);
        // The positions changed in the database.
        QVERIFY(f.dump() != before);
        // The current index follows the moved row to row 2.
        QCOMPARE(view.currentIndex().row(), 2);
    }

    // --- sorting --------------------------------------------------------------------------------

    // A header click over the persons list stores the pending edit, keeps the
    // same record current, asks once and remembers the sort for the printout.
    void headerClickSortsCompanyList()
    {
        DiaryFixture f;
        QVERIFY(f.insert("company", {{"id", 1}, {"category", 1}, {"lastname", "Carus"}, {"pos", 1}}) &&
                f.insert("company", {{"id", 2}, {"category", 1}, {"lastname", "Adler"}, {"pos", 2}}) &&
                f.insert("company", {{"id", 3}, {"category", 1}, {"lastname", "Berger"}, {"pos", 3}}));
        f.document()->createModels();
        MXVSqlTableModel* persons = f.document()->modelCompany1();
        MXVTableView view;
        view.resize(800, 300);
        view.setSortingEnabled(true);
        view.setModel(persons);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A pending edit on id 1 (Carus), which sorting must store first.
        QVERIFY(persons->setDataByRow(0, "firstname", "Clara"));
        // The current cell is row 2, id 3 (Berger), in the firstname column.
        view.setCurrentIndex(persons->index(2, persons->fieldIndex("firstname")));
        QSignalSpy sorting(&view, &MXVTableView::beforeSorting);
        // Starting from the pos field, so the switch to lastname can be seen.
        g_companyList1SortField = "pos";

        QHeaderView* header = view.horizontalHeader();
        const int column = persons->fieldIndex("lastname");
        // Clicks 5 pixels into the lastname section.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));

        // One beforeSorting per click.
        QCOMPARE(sorting.count(), 1);
        QCOMPARE(sqlValue(f, "SELECT firstname FROM company WHERE id = 1").toString(),
                 QStringLiteral("Clara"));
        QStringList names;
        for (int row = 0; row < persons->rowCount(); ++row)
            names << persons->dataByRow(row, "lastname", Qt::EditRole).toString();
        QCOMPARE(names, (QStringList{"Adler", "Berger", "Carus"}));
        // Record 3 stays current, now at row 1 after Adler, and in the same column.
        QCOMPARE(persons->record(view.currentIndex().row()).value(0).toInt(), 3);
        QCOMPARE(view.currentIndex().column(), persons->fieldIndex("firstname"));
        // The globals now hold lastname and ascending order.
        QCOMPARE(g_companyList1SortField, QStringLiteral("lastname"));
        QCOMPARE(g_companyListSortOrders[0], int(Qt::AscendingOrder));

        // The second click sorts descending.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        QCOMPARE(sorting.count(), 2);
        QCOMPARE(persons->dataByRow(0, "lastname", Qt::EditRole).toString(), QStringLiteral("Carus"));
        QCOMPARE(g_companyListSortOrders[0], int(Qt::DescendingOrder));
        // The globals are put back so other tests start from pos in ascending order.
        g_companyList1SortField = "pos";
        g_companyListSortOrders[0] = Qt::AscendingOrder;
    }

    // An edit that cannot be stored is neither sorted away nor lost: the error is shown.
    void sortKeepsEditThatCannotBeStored()
    {
        DiaryFixture f;
        QVERIFY(f.insert("company", {{"id", 1}, {"category", 1}, {"lastname", "Carus"}, {"pos", 1}}) &&
                f.insert("company", {{"id", 2}, {"category", 1}, {"lastname", "Adler"}, {"pos", 2}}));
        QSqlQuery trigger(f.db());
        // Every update of company fails with "gesperrt", so the pending firstname cannot be
        // stored.
        QVERIFY(trigger.exec("CREATE TRIGGER keep_company BEFORE UPDATE ON company "
                             "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        f.document()->createModels();
        MXVSqlTableModel* persons = f.document()->modelCompany1();
        MXVTableView view;
        view.setSortingEnabled(true);
        view.setModel(persons);
        QVERIFY(persons->setDataByRow(0, "firstname", "Clara"));
        MessageBoxRecorder boxes;
        // Asks for a sort by lastname without a click. The view has to store the pending edit
        // first, and that fails.
        view.setSortIndicator(persons->fieldIndex("lastname"), Qt::AscendingOrder);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains("gesperrt"));
        // Row 0 keeps Carus together with the edit: the rows were not sorted (Adler would come
        // first) and the edit was not reverted.
        QCOMPARE(persons->dataByRow(0, "firstname", Qt::EditRole).toString(), QStringLiteral("Clara"));
        QCOMPARE(persons->dataByRow(0, "lastname", Qt::EditRole).toString(), QStringLiteral("Carus"));
    }

    // The section tables do not sort: a header click leaves the rows and asks nothing.
    void sectionTablesDoNotSort()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVSqlTableModel* workforce = f.document()->modelEntryWorkforce(1);
        MXVTableView view;
        QVERIFY(showView(view, workforce));
        QSignalSpy sorting(&view, &MXVTableView::beforeSorting);
        QHeaderView* header = view.horizontalHeader();
        const int column = workforce->fieldIndex("comment");
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        // No beforeSorting, and row 0 is still id 10.
        QCOMPARE(sorting.count(), 0);
        QCOMPARE(workforce->dataByRow(0, "id", Qt::EditRole).toInt(), 10);
    }

    // --- mouse, hint and event bus -------------------------------------------------------------

    // The grey hint shows over an empty section but not over an empty photo
    // list; a double click below the rows asks for a row, except in the report list.
    void hintAndDoubleClick()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVDocument* doc = f.document();
        MXVTableView empty, photos, reports;
        for (MXVTableView* view : {&empty, &photos, &reports})
            view->resize(400, 200);
        // Report 2 has no deficiencies, so this section is empty.
        empty.setModel(doc->modelEntryDfcy(2));
        // Report 2 has no photos either, yet the photo list must show no hint.
        photos.setModel(doc->modelEntryPhoto1(2));
        // The report list holds both reports.
        reports.setModel(doc->modelEntryAll());
        for (MXVTableView* view : {&empty, &photos, &reports}) {
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        // The hint appears only after showing, hence the waiting check.
        QTRY_VERIFY(empty.hintLabel()->isVisible());
        QCOMPARE(empty.hintLabel()->text(), QStringLiteral("Doppelklick für neue Zeile"));
        QVERIFY(!photos.hintLabel()->isVisible());
        QVERIFY(!reports.hintLabel()->isVisible());

        QSignalSpy emptyAdd(&empty, &MXVTableView::signalButtonAddClicked);
        // Double clicking the hint itself asks for a new row and hides the hint.
        QTest::mouseDClick(empty.hintLabel(), Qt::LeftButton);
        QCOMPARE(emptyAdd.count(), 1);
        QVERIFY(!empty.hintLabel()->isVisible());

        QSignalSpy reportsAdd(&reports, &MXVTableView::signalButtonAddClicked);
        // 5 pixels above the viewport's bottom lies below the two report rows, and the report list
        // asks for no row there.
        QTest::mouseDClick(reports.viewport(), Qt::LeftButton, {},
                           QPoint(10, reports.viewport()->height() - 5));
        QCOMPARE(reportsAdd.count(), 0);
        QSignalSpy photosAdd(&photos, &MXVTableView::signalButtonAddClicked);
        // The empty photo list shows no hint but still asks for a row.
        QTest::mouseDClick(photos.viewport(), Qt::LeftButton, {},
                           QPoint(10, photos.viewport()->height() - 5));
        QCOMPARE(photosAdd.count(), 1);

        // A locked report's table asks for nothing.
        empty.setEditable(false);
        // After setEditable(false) the same double click emits nothing, and the add button is
        // disabled.
        QTest::mouseDClick(empty.viewport(), Qt::LeftButton, {}, QPoint(10, empty.viewport()->height() - 5));
        QCOMPARE(emptyAdd.count(), 1);
        QVERIFY(!empty.addButton()->isEnabled());
    }

    // A right click reports the current cell and moves nothing; a left click
    // on a workforce row's persons asks for its time recording.
    void mouseClicks()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVSqlTableModel* workforce = f.document()->modelEntryWorkforce(1);
        MXVTableView view;
        QVERIFY(showView(view, workforce));
        view.setCurrentIndex(workforce->index(0, 3));
        QSignalSpy right(&view, &MXVTableView::right_mouse_btn_signal);
        QSignalSpy recording(&view, &MXVTableView::mouseClick4TimeRecording);

        // A right click on row 1 emits right_mouse_btn_signal but leaves the current row at 0.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {},
                          view.visualRect(workforce->index(1, 3)).center());
        QCOMPARE(right.count(), 1);
        QCOMPARE(view.currentIndex().row(), 0);

        // Without edit triggers, the left click does not start editing.
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(workforce->index(1, 4)).center());
        QCOMPARE(recording.count(), 1);
        // One signal; 11 is the id of row 1, the clicked workforce row.
        QCOMPARE(recording.first(), (QList<QVariant>{1, 11, 1}));
    }

    // Column widths and row heights per report; nothing stored before the
    // first paint; a row that does not exist moves nothing.
    void viewStateAndEvents()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVSqlTableModel* workforce = f.document()->modelEntryWorkforce(1);
        MXVTableView view;
        view.resize(700, 300);
        view.setModel(workforce);
        BtEventsController* bus = BtEventsController::instance();

        // Saved before the view was ever painted, so nothing is stored, and the restore after
        // painting leaves the hand-set width of 77.
        bus->publish(SaveTableLayoutEvent, 1);
        // The bus reaches the view through posted events, and sending them makes the publish take
        // effect before the check.
        QCoreApplication::sendPostedEvents(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.isPainted());
        view.setColumnWidth(3, 77);
        bus->publish(RestoreTableLayoutEvent, 1);
        QCoreApplication::sendPostedEvents(&view);
        QCOMPARE(view.columnWidth(3), 77);

        view.setRowHeight(1, 41);
        // Saved after painting, with width 77 and row height 41.
        bus->publish(SaveTableLayoutEvent, 1);
        QCoreApplication::sendPostedEvents(&view);
        view.setColumnWidth(3, 120);
        view.setRowHeight(1, 25);
        // Restoring for report 1 brings both back over 120 and 25.
        bus->publish(RestoreTableLayoutEvent, 1);
        QCoreApplication::sendPostedEvents(&view);
        QCOMPARE(view.columnWidth(3), 77);
        QCOMPARE(view.rowHeight(1), 41);

        view.setCurrentIndex(workforce->index(0, 4));
        // Row 7 does not exist in a two-row table, so the current row stays 0.
        bus->publish(SelectEntryRowEvent, 7);
        QCoreApplication::sendPostedEvents(&view);
        QCOMPARE(view.currentIndex().row(), 0);
        // Row 1 exists and becomes current.
        bus->publish(SelectEntryRowEvent, 1);
        QCoreApplication::sendPostedEvents(&view);
        QCOMPARE(view.currentIndex().row(), 1);

        // Locking the tables also disables deleting and editing through the delegate.
        bus->publish(SetTablesEditableEvent, false);
        QCoreApplication::sendPostedEvents(&view);
        QVERIFY(!view.isEditable());
        QVERIFY(!view.deleteButton()->isEnabled());
        auto* delegate = qobject_cast<MXVItemDelegateBase*>(view.itemDelegate());
        QVERIFY(delegate && !delegate->isEditingAllowed());
    }

    // --- enlarged dialog ------------------------------------------------------------------------

    // The enlarged copy shows the same columns and selection; its delete
    // request is asked and done once, by the small view.
    void enlargedDialog()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVDocument* doc = f.document();
        EditorStandIn editor(doc, 1);
        FakeMainWindow mainWindow;
        mainWindow.window.resize(1000, 800);
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        MXVTableView view;
        // The tooltip becomes the dialog's title.
        view.setToolTip("Baustellenbesetzung");
        view.setModel(workforce);
        // The hidden columns and the width map must reach the enlarged copy.
        view.setColumnHidden(0, true);
        view.setColumnHidden(1, true);
        view.setFieldColumnWidth("comment", ColumnWidthMap::Percent, 100);
        // Row 1, id 11, is the row deleted through the large view.
        selectRowOf(view, 1);
        QSignalSpy smallDeleted(&view, &MXVTableView::signalButtonDeleteClicked);
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);

        // The click opens the modal dialog, and the checks and the delete below run while it is
        // open.
        QVERIFY(whileModal([&] { view.bigviewButton()->click(); },
                           [&](QWidget* modal) {
                               auto* dialog = qobject_cast<MXVTableViewDialog*>(modal);
                               QVERIFY(dialog);
                               MXVTableView* large = dialog->tableView();
                               QCOMPARE(dialog->windowTitle(), QStringLiteral("Baustellenbesetzung"));
                               // 900 by 720 is 90 percent of the 1000 by 800 main window.
                               QCOMPARE(dialog->size(), QSize(900, 720));
                               QVERIFY(large->isColumnHidden(0) && large->isColumnHidden(1));
                               QVERIFY(!large->isColumnHidden(3));
                               QCOMPARE(large->columnWidthMap(), view.columnWidthMap());
                               // The large view leaves deleting to the small view, whose signal
                               // must fire once.
                               QVERIFY(!large->handlesDeletion());
                               QVERIFY(large->bigviewButton()->isHidden());
                               // The shared selection model means the small view acts on the row
                               // selected here.
                               QCOMPARE(large->selectionModel(), view.selectionModel());
                               large->deleteButton()->click();
                           }));

        // One question, one delete signal from the small view, and only row 11 gone.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(smallDeleted.count(), 1);
        QCOMPARE(f.count("entry_workforce", "id = 11"), 0);
        QCOMPARE(f.count("entry_workforce", "id = 10"), 1);
    }

    // The deficiency table shown by the photo panel keeps the editor's column order.
    void enlargedDeficiencyOrder()
    {
        DiaryFixture f;
        QVERIFY(openDiary(f));
        MXVDocument* doc = f.document();
        FakeMainWindow mainWindow;
        // Set to report 1, so the dialog opens the way the photo panel's deficiency table does.
        mainWindow.deficiencyPanelEntryId = 1;
        MXVTableView view;
        view.setModel(doc->modelEntryDfcy(1));
        QVERIFY(whileModal([&] { view.bigviewButton()->click(); },
                           [&](QWidget* modal) {
                               QHeaderView* header =
                                   qobject_cast<MXVTableViewDialog*>(modal)->tableView()->horizontalHeader();
                               // Visual positions 4 and 5 hold logical columns 6 and 7, the
                               // editor's order.
                               QCOMPARE(header->logicalIndex(4), 6);
                               QCOMPARE(header->logicalIndex(5), 7);
                           }));
    }
};

RVZ_TEST_MAIN(TestTableView)
#include "tst_tableview.moc"

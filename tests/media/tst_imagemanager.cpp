/*
 * Qt Test cases that drive the photo panel of a diary report. Each case builds report 1 and its
 * photos through PanelFixture, opens the panel with open(), then acts through buttons, keys, slots
 * or a simulated drag. It then checks the database rows, the table selection, the preview and the
 * message boxes that were recorded. The width arithmetic of PhotoPanelRules and its photo count
 * are also tested directly. MessageBoxRecorder answers boxes from a queue, so each case enqueues
 * its answer before the action that raises the box.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "ProgramFont.h"
#include "StatementTrace.h"
#include "TestMain.h"
#include "WindowFit.h"

#include "common/CBtSettings.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVTableView.h"
#include "media/EntryPhotoType.h"
#include "media/MXVImageManagerWidget.h"
#include "media/PhotoPanelRules.h"

#include <QDrag>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// Starts a drag of the panel's own table view (no cast to a class it is not).
struct DragStarter : MXVTableView
{
    // Taking the member pointer through the derived name passes the protected access check, and
    // the pointer is then applied to the real view, so the object itself is never treated as a
    // DragStarter.
    static void start(MXVTableView* view, Qt::DropActions actions)
    {
        (view->*(&DragStarter::startDrag))(actions);
    }
};

// A picture of two colours, wider than high, so a turn shows in its size and
// in which corner the colour stands.
QPixmap testPicture()
{
    // The picture is 120 x 60, so a quarter turn makes it 60 x 120.
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Paints the top-left quarter, x 0–59 and y 0–29, red. Each turn can then be read from the
    // corner where red ends up.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, qRgb(200, 0, 0));
    return QPixmap::fromImage(image);
}

// A diary with report 1 and its photos of one category, and the panel over them.
struct PanelFixture
{
    // Owns the diary database. Every row a case inserts goes through it.
    DiaryFixture diary;
    // Stays empty until open(). Cases reset it early when they must measure or check after the
    // panel is gone.
    std::unique_ptr<MXVImageManagerWidget> panel;
    // The photo category. It is used both for the photos addPhoto inserts and for the panel that
    // open() builds.
    int type;

    explicit PanelFixture(int photoType = PhotoProgress) : type(photoType)
    {
        // Each photo defaults to report 1, and open() binds the panel to it.
        diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}});
    }

    MXVDocument* document() const { return diary.document(); }

    // Returns the id of the new image row, which addPhoto stores as photo_image_id.
    int addImage() { return document()->insertImage(testPicture()); }

    // A photo at pos (its id 100 + pos) showing the image.
    bool addPhoto(int pos, int imageId, int relation = -1, int entryId = 1)
    {
        // The id is 100 * entryId + pos. For example, report 1 at pos 3 gives 103, the id
        // blockOfTwoDroppedOnTheFirstRow looks up. A relation of -1 links the photo to no
        // deficiency.
        return diary.insert("entry_photo", {{"id", 100 * entryId + pos},
                                            {"entry_id", entryId},
                                            {"pos", pos},
                                            {"type", type},
                                            {"photo_image_id", imageId},
                                            {"caption", QStringLiteral("Foto %1").arg(pos)},
                                            {"date", "2026-05-04"},
                                            {"relation_id", relation}});
    }

    // The order matters. The document's models are created before the panel, and the document is
    // handed over before the panel is bound to report 1. Cases that call open(false) can set
    // things up before the first showing.
    void open(bool show = true)
    {
        document()->createModels();
        panel = std::make_unique<MXVImageManagerWidget>(type);
        panel->slotDocumentOpened(document());
        panel->setEntry(type, 1);
        if (show) {
            panel->show();
            // Waiting for exposure lets the work the panel does on showing run before the case
            // checks anything.
            QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        }
    }

    MXVTableView* table() const { return panel->tableView(); }

    // Rows are in the sort model's order. Selecting through column 5 with Rows selects whole rows.
    void select(const QList<int>& rows, int current)
    {
        QItemSelectionModel* selection = table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(panel->sortModel()->index(row, 5),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without touching the selection built above.
        selection->setCurrentIndex(panel->sortModel()->index(current, 5), QItemSelectionModel::NoUpdate);
    }

    // Returns the sorted row numbers of fully selected rows, so a comparison does not depend on
    // the order of selection.
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : table()->selectionModel()->selectedRows(5))
            rows << index.row();
        // Sorting is needed because selectedRows lists rows in the order they were selected, not
        // by row number.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Joins the first column of every result row with commas, for example "1,2,3". A query that
    // fails or returns nothing gives an empty string.
    QString column(const QString& sql) const
    {
        QStringList values;
        QSqlQuery query(diary.db());
        query.exec(sql);
        while (query.next())
            values << query.value(0).toString();
        return values.join(QLatin1Char(','));
    }
};

// Compares each channel within the tolerance. For example, (190, 10, 30) is close to (200, 0, 0),
// but (150, 0, 0) is not.
bool closeTo(QRgb actual, QRgb expected, int tolerance = 40)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows that the slot of the
// same name runs once each.
class TestImageManager : public QObject
{
    Q_OBJECT

private slots:
    // --- the fitting arithmetic -------------------------------------------------------------

    void fittedWidths_data()
    {
        // Each row gives the measured widths, how many columns count, the table width, the widths
        // expected back and the minimum per column.
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("tableWidth");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QList<int>>("minimums");
        // The widths sum to 400 and the table is 800, so each width doubles.
        QTest::newRow("spread") << QList<int>{0, 100, 100, 200} << 4 << 800 << QList<int>{0, 200, 200, 400}
                                << QList<int>{};
        // Column 2 must grow from 100 to its minimum of 150. The row expects the 50 pixels to come
        // from columns 1 and 3 in their 300:100 ratio, leaving 262 and 87.
        QTest::newRow("header room taken from the others")
            << QList<int>{0, 300, 100, 100} << 4 << 500 << QList<int>{0, 262, 150, 87}
            << QList<int>{0, 0, 150, 0};
        // The minimums 80 + 90 exceed the width of 100, so the row expects the plain shares, 50
        // and 50.
        QTest::newRow("minimums above the width keep the shares")
            << QList<int>{100, 100} << 2 << 100 << QList<int>{50, 50} << QList<int>{80, 90};
        QTest::newRow("minimums met")
            << QList<int>{100, 300} << 2 << 800 << QList<int>{200, 600} << QList<int>{150, 150};
        // Scaling 1 and 2 to 5 gives 1.67 and 3.33. The row expects 2 and 3, which still add up to
        // 5.
        QTest::newRow("rounded half up") << QList<int>{1, 2} << 2 << 5 << QList<int>{2, 3} << QList<int>{};
        // Only the first two widths count. 50 and 50 are spread over 300, and the 900 is ignored.
        QTest::newRow("more widths than columns")
            << QList<int>{50, 50, 900} << 2 << 300 << QList<int>{150, 150} << QList<int>{};
        // With nothing to share, both rows expect an empty list rather than widths.
        QTest::newRow("all zero") << QList<int>{0, 0} << 2 << 300 << QList<int>{} << QList<int>{};
        QTest::newRow("no widths") << QList<int>{} << 4 << 300 << QList<int>{} << QList<int>{};
    }
    void fittedWidths()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, columns);
        QFETCH(int, tableWidth);
        QFETCH(QList<int>, expected);
        QFETCH(QList<int>, minimums);
        QCOMPARE(PhotoPanelRules::fittedWidths(widths, columns, tableWidth, minimums), expected);
    }

    // --- binding and showing ------------------------------------------------------------------

    void reportWithoutPhotosShowsTheOrderHint()
    {
        PanelFixture f;
        f.open();
        // Even with no photos the panel stays enabled, shows no preview and leaves the editor
        // button off.
        QVERIFY(f.panel->isEnabled());
        QVERIFY(f.panel->orderHint()->isVisible());
        QVERIFY(f.panel->preview().isNull());
        QVERIFY(!f.panel->findChild<QPushButton*>("pushButtonStartPhotoEditor")->isEnabled());
    }

    // At its first size the panel shows the whole label of every button and
    // every column title ("Mängelbeschreibung"), on a small screen too.
    void firstSizeShowsEveryButtonLabel_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("work progress") << int(PhotoProgress);
        QTest::newRow("deficiencies") << int(PhotoDeficiency);
    }
    void firstSizeShowsEveryButtonLabel()
    {
        QFETCH(int, type);
        // Kept for the whole case so every measurement below uses the program's font.
        const ProgramFont programFont;
        PanelFixture f(type);
        QVERIFY(f.addPhoto(1, f.addImage()));
        f.open();
        // Collects the names of every cut label or button, cut column title and widget overlapping
        // a sibling. All three lists must be empty.
        const QStringList cut = cutTextsAndButtons(f.panel.get()) + cutColumnHeaders(f.panel.get()) +
                                widgetsOverSiblings(f.panel.get());
        // The size is read before the panel is destroyed, so the screen check can still use it.
        const QSize size = f.panel->size();
        f.panel.reset();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QVERIFY2(fitsSmallScreen(size),
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    // At its first size the panel shows its photos' titles whole: the title
    // column gets the room of its header and of a title of some words.
    void titleColumnShowsTheTitles()
    {
        const ProgramFont programFont;
        PanelFixture f;
        QVERIFY(f.addPhoto(1, f.addImage()));
        QVERIFY(f.addPhoto(2, f.addImage()));
        QSqlQuery query(f.diary.db());
        // Gives the photo at pos 2 a title of several words, so the title column must be wider
        // than for the short default captions.
        QVERIFY(query.prepare(QStringLiteral("UPDATE entry_photo SET caption = ? WHERE pos = 2")));
        query.addBindValue(QStringLiteral("Nordfassade mit Gerüst"));
        QVERIFY(query.exec());
        f.open();
        MXVTableView* table = f.table();
        const int caption = 5;
        // Confirms that column 5 is the title column before measuring it.
        QCOMPARE(table->model()->headerData(caption, Qt::Horizontal).toString(), QStringLiteral("Titel"));
        // Starts from the room the header needs. A title row only raises the need if it is wider.
        int needed = table->horizontalHeader()->sectionSizeHint(caption);
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QString title = table->model()->index(row, caption).data().toString();
            // The text and the margins the style keeps on either side of it.
            needed = std::max(needed, table->fontMetrics().horizontalAdvance(title) + 6);
        }
        const int shown = table->columnWidth(caption);
        f.panel.reset();
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(needed)));
    }

    void showingSelectsTheRowAskedFor()
    {
        PanelFixture f;
        for (int pos = 1; pos <= 3; ++pos)
            QVERIFY(f.addPhoto(pos, f.addImage()));
        // Opened unshown, so the row request below is set before the first showing that acts on
        // it.
        f.open(false);
        f.panel->setRowToSelect(2);
        f.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.panel.get()));
        QCOMPARE(f.selectedRows(), QList<int>{2});
        // The request is used once and reset to -1 after the showing.
        QCOMPARE(f.panel->rowToSelect(), -1);
        QVERIFY(!f.panel->orderHint()->isVisible());
        // The preview follows the selected row: it shows the image of row 2.
        QCOMPARE(f.panel->shownImageId(),
                 f.panel->photoModel()->dataByRow(2, "photo_image_id", Qt::EditRole).toInt());
        QVERIFY(f.panel->findChild<QPushButton*>("pushButtonStartPhotoEditor")->isEnabled());
    }

    void unboundPanelIsDisabled()
    {
        PanelFixture f;
        f.open(false);
        // Entry 0 unbinds the panel. It is disabled and the table has no model.
        f.panel->setEntry(PhotoProgress, 0);
        QVERIFY(!f.panel->isEnabled());
        QCOMPARE(f.panel->entryId(), 0);
        QVERIFY(!f.table()->model());
        // Binding again takes the one sort proxy again.
        QSortFilterProxyModel* proxy = f.panel->findChild<QSortFilterProxyModel*>();
        f.panel->setEntry(PhotoProgress, 1);
        QCOMPARE(f.table()->model(), proxy);
        // Binding again reuses the one proxy, so no second proxy is made.
        QCOMPARE(f.panel->findChildren<QSortFilterProxyModel*>().size(), 1);
    }

    void deficiencyColumnMovesAtTheFirstShowingOnly()
    {
        PanelFixture f(PhotoDeficiency);
        QVERIFY(f.addPhoto(1, f.addImage()));
        f.open();
        QHeaderView* header = f.table()->horizontalHeader();
        // On the first showing of a deficiency panel, logical column 9 is placed at visual
        // position 6.
        QCOMPARE(header->visualIndex(9), 6);
        f.panel->hide();
        // Moves the column back by hand. A later showing of the same document must not move it
        // again.
        header->moveSection(6, 9);
        QCOMPARE(header->visualIndex(9), 9);
        f.panel->show();
        QCOMPARE(header->visualIndex(9), 9);
        // A diary opened again moves it at its next first showing.
        f.panel->hide();
        // Opening the document again counts as a fresh start, so the next showing moves column 9
        // once more.
        f.panel->slotDocumentOpened(f.document());
        f.panel->setEntry(PhotoDeficiency, 1);
        f.panel->show();
        QCOMPARE(header->visualIndex(9), 6);
    }

    void assignButtonFollowsTheDeficiencies_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withDeficiency");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        // For deficiency photos, the button is visible but disabled until the report has a
        // deficiency.
        QTest::newRow("deficiency photos, none") << int(PhotoDeficiency) << false << true << false;
        QTest::newRow("deficiency photos, one") << int(PhotoDeficiency) << true << true << true;
        // For work progress photos, the button is hidden but stays enabled.
        QTest::newRow("work progress") << int(PhotoProgress) << true << false << true;
    }
    void assignButtonFollowsTheDeficiencies()
    {
        QFETCH(int, type);
        QFETCH(bool, withDeficiency);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        PanelFixture f(type);
        if (withDeficiency)
            QVERIFY(f.diary.insert(
                "entry_progress",
                {{"id", 7}, {"entry_id", 1}, {"type", 4}, {"description", "Riss"}, {"pos", 1}}));
        f.open();
        auto* button = f.panel->findChild<QPushButton*>("pbAssignImages2Deficiency");
        QCOMPARE(button->isVisible(), visible);
        QCOMPARE(button->isEnabled(), enabled);
    }

    // --- removal ---------------------------------------------------------------------------------

    void removeSelected_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<int>("selected");
        // Five photos, Foto 1 to Foto 5, sit in rows 0 to 4. The last value is the row the table
        // should select after the removal.
        QTest::newRow("rows 1 and 2") << QList<int>{1, 2} << 2 << "Foto 1,Foto 4,Foto 5" << 0;
        // With the last two rows gone, the selection moves to row 2, which is now the last row.
        QTest::newRow("rows 3 and 4") << QList<int>{3, 4} << 4 << "Foto 1,Foto 2,Foto 3" << 2;
        // With row 0 gone, row 0 stays selected and now holds Foto 2.
        QTest::newRow("row 0") << QList<int>{0} << 0 << "Foto 2,Foto 3,Foto 4,Foto 5" << 0;
    }
    void removeSelected()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, current);
        QFETCH(QString, captions);
        QFETCH(int, selected);
        PanelFixture f;
        for (int pos = 1; pos <= 5; ++pos)
            QVERIFY(f.addPhoto(pos, f.addImage()));
        f.open();
        f.select(rows, current);
        MessageBoxRecorder boxes;
        // Answers the confirmation box that the remove button raises.
        boxes.enqueue(QMessageBox::Ok);
        f.panel->findChild<QToolButton*>("toolButtonRemoveImages")->click();

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Bild löschen"));
        // The box text uses the singular for one photo and the plural for two.
        QVERIFY(boxes.last().text.contains(rows.size() == 1 ? QStringLiteral("1 Bild zum")
                                                            : QStringLiteral("2 Bilder")));
        QCOMPARE(f.column("SELECT caption FROM entry_photo ORDER BY pos"), captions);
        // The remaining photos are renumbered without gaps. For example, 3 left out of 5 gives
        // "1,2,3".
        QCOMPARE(f.column("SELECT pos FROM entry_photo ORDER BY pos"),
                 QStringList({"1", "2", "3", "4"}).mid(0, 5 - rows.size()).join(QLatin1Char(',')));
        // Each photo had its own image, so the image rows go with the photos.
        QCOMPARE(f.diary.count("image"), 5 - rows.size());
        QCOMPARE(f.selectedRows(), QList<int>{selected});
        QCOMPARE(f.panel->shownImageId(),
                 f.panel->photoModel()->dataByRow(selected, "photo_image_id", Qt::EditRole).toInt());
    }

    void removeWithDeleteKeyAndAbort()
    {
        PanelFixture f;
        for (int pos = 1; pos <= 2; ++pos)
            QVERIFY(f.addPhoto(pos, f.addImage()));
        f.open();
        f.select({1}, 1);
        MessageBoxRecorder boxes;
        // Abort leaves both photos in place.
        boxes.enqueue(QMessageBox::Abort);
        QTest::keyClick(f.panel.get(), Qt::Key_Delete);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(f.diary.count("entry_photo"), 2);
        boxes.enqueue(QMessageBox::Ok);
        // The same Delete key, confirmed with Ok this time, removes the selected photo.
        QTest::keyClick(f.panel.get(), Qt::Key_Delete);
        QCOMPARE(f.diary.count("entry_photo"), 1);
    }

    void removeWithNothingSelectedAsksNothing()
    {
        PanelFixture f;
        QVERIFY(f.addPhoto(1, f.addImage()));
        f.open();
        f.table()->selectionModel()->clearSelection();
        MessageBoxRecorder boxes;
        f.panel->findChild<QToolButton*>("toolButtonRemoveImages")->click();
        // With nothing selected, no box is raised and no row is removed.
        QVERIFY(boxes.isEmpty());
        QCOMPARE(f.diary.count("entry_photo"), 1);
    }

    void removeAll()
    {
        PanelFixture f;
        for (int pos = 1; pos <= 5; ++pos)
            QVERIFY(f.addPhoto(pos, f.addImage()));
        f.open();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        f.panel->findChild<QToolButton*>("toolButtonRemoveAll")->click();
        QCOMPARE(boxes.last().title, QStringLiteral("Alle Bilder löschen"));
        QCOMPARE(f.diary.count("entry_photo"), 0);
        QCOMPARE(f.diary.count("image"), 0);
        QCOMPARE(f.panel->photoModel()->rowCount(), 0);
        // Once every photo is gone, the model is empty and the preview is cleared.
        QVERIFY(f.panel->preview().isNull());
    }

    void sharedPictureGoesWithItsLastPhoto()
    {
        PanelFixture f;
        // Both photos point at the same image row.
        const int shared = f.addImage();
        QVERIFY(f.addPhoto(1, shared));
        QVERIFY(f.addPhoto(2, shared));
        f.open();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        f.select({1}, 1);
        f.panel->on_toolButtonRemoveImages_clicked();
        QCOMPARE(f.diary.count("entry_photo"), 1);
        // The image stays while another photo still refers to it.
        QCOMPARE(f.diary.count("image"), 1);
        boxes.enqueue(QMessageBox::Ok);
        f.select({0}, 0);
        f.panel->on_toolButtonRemoveImages_clicked();
        QCOMPARE(f.diary.count("entry_photo"), 0);
        // Removing the last photo that refers to the image removes the image too.
        QCOMPARE(f.diary.count("image"), 0);
    }

    // The count of a deficiency is stored with the removal of its photo, so
    // discarding the report's edits cannot bring the old count back.
    void deficiencyCountIsStoredWithTheRemoval_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("one photo") << 1 << 0;
        // A count that is already 0 stays 0 rather than going below zero.
        QTest::newRow("already none") << 0 << 0;
        QTest::newRow("three photos") << 3 << 2;
    }
    void deficiencyCountIsStoredWithTheRemoval()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        PanelFixture f(PhotoDeficiency);
        QVERIFY(f.diary.insert("entry_progress", {{"id", 7},
                                                  {"entry_id", 1},
                                                  {"type", 4},
                                                  {"description", "Riss"},
                                                  {"pos", 1},
                                                  {"image_cnt", before}}));
        // Links the photo to deficiency 7, whose count the removal changes.
        QVERIFY(f.addPhoto(1, f.addImage(), 7));
        f.document()->createModels();
        // An entry editor opened on the same document, with report 1 current, whose edits the case
        // then discards.
        MXVEntryWidget editor;
        editor.slotDocumentOpened(f.document());
        QCOMPARE(editor.currentEntryId(), 1);
        f.open();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        f.select({0}, 0);
        f.panel->on_toolButtonRemoveImages_clicked();
        QCOMPARE(f.diary.count("entry_photo"), 0);
        QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 7").toInt(), after);
        // Discarding the editor's edits must leave the count stored by the removal.
        editor.actionRevert();
        QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 7").toInt(), after);
        MXVSqlTableModel* deficiencies = f.document()->modelEntryDfcy(1);
        // The deficiency model shows the stored count as well, not an older value.
        QCOMPARE(deficiencies->dataByRow(0, "image_cnt", Qt::EditRole).toInt(), after);
    }

    void failedRemovalRemovesNothing()
    {
        PanelFixture f(PhotoDeficiency);
        QVERIFY(f.diary.insert("entry_progress", {{"id", 7},
                                                  {"entry_id", 1},
                                                  {"type", 4},
                                                  {"description", "Riss"},
                                                  {"pos", 1},
                                                  {"image_cnt", 2}}));
        QVERIFY(f.addPhoto(1, f.addImage(), 7));
        QVERIFY(f.addPhoto(2, f.addImage(), 7));
        QSqlQuery trigger(f.diary.db());
        // The trigger refuses only the deletion of the photo at pos 1. The removal of two photos
        // is therefore half refusable, and the whole removal must roll back.
        QVERIFY(trigger.exec("CREATE TRIGGER refuse BEFORE DELETE ON entry_photo WHEN old.pos = 1 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        f.open();
        const QString before = f.diary.dump();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        f.select({0, 1}, 1);
        f.panel->on_toolButtonRemoveImages_clicked();
        // Two boxes appear: the confirmation, then the error.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY(boxes.last().text.contains("refused"));
        // Comparing full dumps shows nothing was removed or renumbered, including the photo at pos
        // 2.
        QCOMPARE(f.diary.dump(), before);
        QCOMPARE(f.panel->photoModel()->rowCount(), 2);
        MXVSqlTableModel* deficiencies = f.document()->modelEntryDfcy(1);
        // The deficiency model is neither left edited nor holding a changed count.
        QVERIFY(!deficiencies->isDirty());
        QCOMPARE(deficiencies->dataByRow(0, "image_cnt", Qt::EditRole).toInt(), 2);
        // The failure must not leave a transaction open on the connection.
        QVERIFY(!StatementTrace::inTransaction(f.diary.db()));
    }

    // --- rotation ---------------------------------------------------------------------------------

    void rotatingRightFourTimesComesBack()
    {
        PanelFixture f;
        const int image = f.addImage();
        QVERIFY(f.addPhoto(1, image));
        QVERIFY(f.addPhoto(2, image));
        f.open();
        QCOMPARE(f.panel->shownImageId(), image);
        // Records the statements from here on, so only the rotations are counted.
        StatementTrace trace(f.diary.db());
        f.panel->slot_rotateImageRight();
        QImage turned = f.document()->getImagePixmap(image).toImage();
        // A right turn swaps the sides, so 120 x 60 becomes 60 x 120.
        QCOMPARE(turned.size(), QSize(60, 120));
        // The red corner went from the top left to the top right.
        QVERIFY(closeTo(turned.pixel(50, 5), qRgb(200, 0, 0)));
        QVERIFY(closeTo(turned.pixel(5, 5), qRgb(255, 255, 255)));
        // The other photo of the same picture shows it turned.
        f.select({1}, 1);
        // Clicking the second photo of the same image shows the turned picture too.
        f.panel->on_tableViewImages_clicked(f.panel->sortModel()->index(1, 5));
        QCOMPARE(f.panel->preview().size(), QSize(60, 120));
        // Three more right turns complete a full turn, so the size and the corners come back.
        for (int i = 0; i < 3; ++i)
            f.panel->slot_rotateImageRight();
        QImage back = f.document()->getImagePixmap(image).toImage();
        QCOMPARE(back.size(), QSize(120, 60));
        QVERIFY(closeTo(back.pixel(5, 5), qRgb(200, 0, 0)));
        QVERIFY(closeTo(back.pixel(100, 50), qRgb(255, 255, 255)));
        // Counts the statements that update the image table. The four turns give exactly four, so
        // the shared image is written once per turn, not once per photo.
        int updates = 0;
        for (const QString& statement : trace.statements())
            updates += statement.trimmed().startsWith(QLatin1String("UPDATE image"), Qt::CaseInsensitive);
        QCOMPARE(updates, 4);
    }

    void rotatingLeftAndHalfway()
    {
        PanelFixture f;
        const int image = f.addImage();
        QVERIFY(f.addPhoto(1, image));
        f.open();
        f.panel->slot_rotateImageLeft();
        QImage left = f.document()->getImagePixmap(image).toImage();
        // A left turn also gives 60 x 120.
        QCOMPARE(left.size(), QSize(60, 120));
        // Top left red goes to the bottom left.
        QVERIFY(closeTo(left.pixel(5, 110), qRgb(200, 0, 0)));
        f.panel->slot_flipImage();
        QImage flipped = f.document()->getImagePixmap(image).toImage();
        // After the flip, red stands at the top right, as after a half turn, and the size stays 60
        // x 120.
        QVERIFY(closeTo(flipped.pixel(50, 5), qRgb(200, 0, 0)));
        // The preview follows the stored image.
        QCOMPARE(f.panel->preview().size(), QSize(60, 120));
    }

    // --- drag and drop ---------------------------------------------------------------------------

    void brokenBlockIsRefused()
    {
        PanelFixture f;
        for (int pos = 1; pos <= 4; ++pos)
            QVERIFY(f.addPhoto(pos, f.addImage()));
        f.open();
        const QString before = f.diary.dump();
        // Rows 1 and 3 are not next to each other, so the drag is refused with an error box.
        f.select({1, 3}, 3);
        MessageBoxRecorder boxes;
        drag(f, 0);
        QVERIFY(boxes.hasTitle(QStringLiteral("Drag&Drop-Fehler")));
        // The refused drop leaves the database exactly as before.
        QCOMPARE(f.diary.dump(), before);
    }

    void blockOfTwoDroppedOnTheFirstRow()
    {
        PanelFixture f;
        for (int pos = 1; pos <= 4; ++pos)
            QVERIFY(f.addPhoto(pos, f.addImage()));
        f.open();
        // Moves the block of Foto 3 and Foto 4 in front of row 0.
        f.select({2, 3}, 3);
        MessageBoxRecorder boxes;
        drag(f, 0);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(f.column("SELECT caption FROM entry_photo ORDER BY pos"),
                 QStringLiteral("Foto 3,Foto 4,Foto 1,Foto 2"));
        // The moved photos get new positions, so pos stays 1 to 4 without gaps.
        QCOMPARE(f.column("SELECT pos FROM entry_photo ORDER BY pos"), QStringLiteral("1,2,3,4"));
        // The moved block stays selected at its new rows.
        QCOMPARE(f.selectedRows(), (QList<int>{0, 1}));
        // The preview shows photo 103, Foto 3, now in row 0.
        QCOMPARE(f.panel->shownImageId(),
                 f.diary.value("SELECT photo_image_id FROM entry_photo WHERE id = 103").toInt());
    }

    // --- sizes -------------------------------------------------------------------------------------

    void sizesAreWrittenByOkOnly_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("columnsKey");
        QTest::addColumn<QString>("rowsKey");
        // The keys are named per category and are compared as written.
        QTest::newRow("work progress") << int(PhotoProgress) << "image_manager/colums"
                                       << "image_manager/rows";
        QTest::newRow("deficiencies") << int(PhotoDeficiency) << "image_manager/columsDfcy"
                                      << "image_manager/rowsDfcy";
    }
    void sizesAreWrittenByOkOnly()
    {
        QFETCH(int, type);
        QFETCH(QString, columnsKey);
        QFETCH(QString, rowsKey);
        // Starts from empty settings so that the absence checks below mean something.
        QSettings().clear();
        PanelFixture f(type);
        QVERIFY(f.addPhoto(1, f.addImage()));
        QVERIFY(f.addPhoto(2, f.addImage()));
        f.open();
        f.table()->setRowHeight(1, 77);
        // Saves the changed sizes. Escape then closes the panel without writing them to the
        // settings.
        f.panel->saveResizedSizes(0, 0, 0);
        QTest::keyClick(f.panel.get(), Qt::Key_Escape);
        QVERIFY(!QSettings().contains(columnsKey));
        QVERIFY(!QSettings().contains(rowsKey));

        // Escape hid the panel, so it is shown again for the OK path.
        f.panel->show();
        f.table()->setRowHeight(1, 77);
        f.panel->saveResizedSizes(0, 0, 0);
        f.panel->findChild<QPushButton*>("pushButtonOk")->click();
        // Row heights are stored as a list of strings, one per row, so row 1 reads "77".
        const QStringList rows = QSettings().value(rowsKey).toStringList();
        QCOMPARE(rows.value(1), QStringLiteral("77"));
        const QStringList columns = QSettings().value(columnsKey).toStringList();
        // One stored width for each column of the photo model.
        QCOMPARE(columns.size(), f.panel->photoModel()->columnCount());
        QVERIFY(columns.value(5).toInt() > 0);

        // A new panel of the category takes them.
        MXVImageManagerWidget again(type);
        again.slotDocumentOpened(f.document());
        again.setEntry(type, 1);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.tableView()->rowHeight(1), 77);
        QCOMPARE(again.rowHeights().value(1), 77);
    }

    // --- photo album offer ------------------------------------------------------------------------

    void albumOffer_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("boxes");
        // For example, 11 means both flags are set.
        QTest::addColumn<QList<int>>("flags"); // flag 1 and 2 after each OK, as 10 * flag1 + flag2
        // The box counts are running totals. The case expects the first box at 20 photos, setting
        // flag 1, and the second at 80, setting flag 2. No box appears in between or after.
        QTest::newRow("19, 20, 79, 80, 81")
            << QList<int>{19, 20, 79, 80, 81} << QList<int>{0, 1, 1, 2, 2} << QList<int>{0, 10, 10, 11, 11};
        // Starting at 80 photos raises a single box that sets both flags, and 85 raises no further
        // box.
        QTest::newRow("straight to 80") << QList<int>{80, 85} << QList<int>{1, 1} << QList<int>{11, 11};
    }
    void albumOffer()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, boxes);
        QFETCH(QList<int>, flags);
        FakeMainWindow window;
        // The offer only happens when the main window offers the album upload.
        // noOfferWithoutTheUpload leaves this off.
        window.photoAlbumUploadOffered = true;
        PanelFixture f;
        // A second report, so the photo count below must cover every report and not only the bound
        // one.
        f.diary.insert("entry", {{"id", 2}, {"number", "002"}, {"inspection_date", "2026-05-05"}});
        f.open(false);
        MessageBoxRecorder recorder;
        int photos = 0;
        for (int i = 0; i < counts.size(); ++i) {
            // Spread over the categories and both reports.
            for (; photos < counts.at(i); ++photos) {
                // Ids start at 1000. Reports alternate between 1 and 2, and the category cycles
                // through 1 to 5.
                QVERIFY(f.diary.insert("entry_photo", {{"id", 1000 + photos},
                                                       {"entry_id", 1 + photos % 2},
                                                       {"pos", photos + 1},
                                                       {"type", 1 + photos % 5},
                                                       {"date", "2026-05-04"}}));
            }
            QCOMPARE(f.panel->countAllPhotos(), counts.at(i));
            // Each round enqueues Cancel in case a box appears.
            recorder.enqueue(QMessageBox::Cancel);
            f.panel->on_pushButtonOk_clicked();
            QCOMPARE(recorder.count(), boxes.at(i));
            const int shown = 10 * f.document()->getImageUploadAdvertisingMessage1Shown() +
                              f.document()->getImageUploadAdvertisingMessage2Shown();
            QCOMPARE(shown, flags.at(i));
        }
        QCOMPARE(recorder.last().title, QStringLiteral("Kostenloser Harventis Speicher"));
        // Cancel never starts the upload.
        QCOMPARE(window.photoAlbumUploads, 0);
    }

    void albumOfferStartsTheUpload()
    {
        FakeMainWindow window;
        window.photoAlbumUploadOffered = true;
        PanelFixture f;
        for (int pos = 1; pos <= 20; ++pos)
            QVERIFY(f.addPhoto(pos, 0));
        f.open(false);
        MessageBoxRecorder recorder;
        recorder.enqueue(QMessageBox::Ok);
        f.panel->on_pushButtonOk_clicked();
        QCOMPARE(recorder.count(), 1);
        QVERIFY(recorder.last().text.contains(QStringLiteral("bereits 20 Bilder")));
        QCOMPARE(recorder.last().buttonTexts.value(QMessageBox::Ok),
                 QStringLiteral("Fotoalbum jetzt hochladen"));
        // Ok on the offer starts exactly one upload through the main window.
        QCOMPARE(window.photoAlbumUploads, 1);
    }

    void noOfferWithoutTheUpload()
    {
        FakeMainWindow window;
        PanelFixture f;
        for (int pos = 1; pos <= 80; ++pos)
            QVERIFY(f.addPhoto(pos, 0));
        f.open(false);
        MessageBoxRecorder recorder;
        f.panel->on_pushButtonOk_clicked();
        // With the upload not offered, OK shows no box and sets neither flag.
        QVERIFY(recorder.isEmpty());
        QCOMPARE(f.document()->getImageUploadAdvertisingMessage1Shown(), 0);
        QCOMPARE(f.document()->getImageUploadAdvertisingMessage2Shown(), 0);
    }

    void diaryPhotoCountLeavesOutOrphans()
    {
        PanelFixture f;
        QVERIFY(f.addPhoto(1, 0));
        // A photo of a report that is gone, and a row of no category.
        QVERIFY(f.addPhoto(1, 0, -1, 9));
        QVERIFY(f.diary.insert(
            "entry_photo", {{"id", 55}, {"entry_id", 1}, {"pos", 2}, {"type", 0}, {"date", "2026-05-04"}}));
        // Only the photo of report 1 with a category is counted. The orphan and the type 0 row are
        // left out.
        QCOMPARE(PhotoPanelRules::countDiaryPhotos(f.diary.db(), {1}), 1);
        f.open(false);
        QCOMPARE(f.panel->countAllPhotos(), 1);
    }

private:
    // Drags the selected rows of the panel's table onto a row, dropping at once.
    static void drag(PanelFixture& f, int targetRow)
    {
        MXVTableView* view = f.table();
        // Replaces the real drag loop with one that sends the drag events at once. The lambda
        // captures view and f by reference, which holds because the runner is removed before this
        // function returns.
        MXVTableView::setDragRunner([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction action) {
            // The drop point is the centre of the target row's title cell.
            const QPoint target = view->visualRect(f.panel->sortModel()->index(targetRow, 5)).center();
            QDragEnterEvent enter(target, supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &enter);
            QDragMoveEvent move(target, supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
            QDropEvent drop(target, supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            // The drop carries the action that the drag asked for, so the view handles it as that
            // move or copy.
            drop.setDropAction(action);
            QApplication::sendEvent(view->viewport(), &drop);
            // A rejected drop reports IgnoreAction, as a real drag that was cancelled would.
            return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        });
        // Offers the drag actions the photo model supports.
        DragStarter::start(view, f.panel->photoModel()->supportedDragActions());
        // Removes the runner so later drags use the normal behaviour again.
        MXVTableView::setDragRunner({});
    }
};

RVZ_TEST_MAIN(TestImageManager)
#include "tst_imagemanager.moc"

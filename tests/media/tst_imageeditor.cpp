/*
 * Drives the image editor dialog through its real widgets (tool buttons, pop-ups, mouse and key
 * events, and the Ok and Cancel buttons) over a diary database built by DiaryFixture. It then
 * checks the scene, the view's tool and draw state, the recorded message boxes, and the rows and
 * pixels that end up stored. EditorFixture holds the diary and the single editor a test works
 * with. It opens that editor over a stored photo or a fresh white sketch, and maps scene points to
 * viewport or window coordinates for synthetic input. MessageBoxRecorder captures message boxes
 * and answers them from a queue that a test fills before the click that raises them. The colour
 * dialog responder and the missing-font list are overridden per test and reset in cleanup.
 */
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "WindowFit.h"

#include "common/MXVColorDialog.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "media/EditorShapes.h"
#include "media/MXVGraphicsTextItem.h"
#include "media/MXVImageEditorGraphicsScene.h"
#include "media/MXVImageEditorGraphicsView.h"
#include "media/MXVImageEditorWidget.h"
#include "media/MXVTextEditor.h"
#include "platform/SymbolFonts.h"
#include "platform/WindowPlatform.h"
#include "resources/RvzResources.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <memory>

namespace {

// Builds a pixmap of one solid colour, used both as a blank sketch canvas and as a photo of known
// content.
QPixmap filled(QSize size, QColor colour)
{
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

// Compares red, green and blue separately, each within the tolerance (24 by default), and ignores
// alpha; e.g. (240, 10, 10) counts as red since 15 and 10 are both at most 24.
bool closeTo(QColor actual, QColor expected, int tolerance = 24)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Formats a colour as "(r, g, b)" for the failure messages of pixel checks.
QString describe(QColor c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A diary with one report, and the editor over a stored photo or a new sketch.
struct EditorFixture
{
    // Declared before editor, so C++ destroys the editor first, while the document it uses still
    // exists.
    DiaryFixture diary;
    // Assigning a new editor destroys the previous one, as missingFontsWarning does when it opens
    // twice in one fixture.
    std::unique_ptr<MXVImageEditorWidget> editor;
    // Image id of the photo stored by openPhoto; stays -1 for sketches.
    int photoId = -1;

    EditorFixture()
    {
        // Entry 1 is the report that photos and sketches attach to; sketchBecomesAPhoto links its
        // row to entry_id 1 and failedSketchStoreLeavesNothing reads modelEntryPhoto3(1).
        diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}});
        diary.document()->createModels();
    }

    MXVDocument* document() const { return diary.document(); }

    void openPhoto(const QPixmap& picture)
    {
        // The picture is stored first so the editor opens over a real image row; the check
        // requires a positive id from the insert.
        photoId = document()->insertImage(picture);
        QVERIFY(photoId > 0);
        // The editor gets the pixmap as read back from the document, so it edits what was actually
        // stored.
        editor = std::make_unique<MXVImageEditorWidget>(document(), photoId, 0,
                                                        document()->getImagePixmap(photoId), 0, nullptr);
        show();
    }

    void openSketch(QSize size, int photoType)
    {
        // A sketch has no stored image (-1) and starts from a white canvas of the given size;
        // photoType ends up as the type column of the new entry_photo row, as sketchBecomesAPhoto
        // checks with type 2.
        editor = std::make_unique<MXVImageEditorWidget>(document(), -1, 1, filled(size, Qt::white), photoType,
                                                        nullptr);
        show();
    }

    void show()
    {
        editor->show();
        // Waiting for exposure means mapFromScene and the synthetic pointer events hit widgets
        // that are laid out and visible.
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }

    MXVImageEditorGraphicsScene* scene() const { return editor->scene(); }
    MXVImageEditorGraphicsView* view() const { return editor->view(); }

    QToolButton* button(const char* name) const
    {
        // Finds a tool button by object name; returns null when no child has that name.
        return editor->findChild<QToolButton*>(QLatin1String(name));
    }

    // Places an object with a tool by a click on the scene point.
    QGraphicsItem* place(int tool, QPointF at)
    {
        // With the tool set first, the click creates an object; it goes straight to the viewport
        // widget in view coordinates.
        view()->setTool(tool);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, view()->mapFromScene(at));
        // Takes the last item in ascending stacking order as the object just placed.
        return scene()->items(Qt::AscendingOrder).last();
    }

    // Pointer events on the dialog's window, as the window system delivers
    // them: the button state is the window's, moves with a button held drag.
    QWindow* window() const { return editor->windowHandle(); }
    QPoint inWindow(QPointF scenePoint) const
    {
        // Scene point to view coordinates, then from the viewport into the dialog's coordinates;
        // the editor has no parent, so these are its window's coordinates.
        return view()->viewport()->mapTo(editor.get(), view()->mapFromScene(scenePoint));
    }
    void press(QPointF at) { QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, inWindow(at)); }
    void release(QPointF at) { QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, inWindow(at)); }
    void move(QPointF at) { QTest::mouseMove(window(), inWindow(at)); }
    // Press then release at one point, both through the window, unlike place(), which clicks the
    // viewport widget directly.
    void click(QPointF at)
    {
        press(at);
        release(at);
    }

    // Row counts of the image and entry_photo tables, used to see what a store added.
    int images() const { return diary.count("image"); }
    int photos() const { return diary.count("entry_photo"); }
};

} // namespace

// Qt Test runs each private slot as a test; a slot with a _data partner runs once per data row.
class ImageEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before all tests: resources are loaded and the application is prepared for the
        // platform before any editor is built.
        RvzResources::init();
        WindowPlatform::prepareApplication();
    }
    void cleanup()
    {
        // Runs after every test and undoes the per-test overrides: the simulated missing fonts,
        // the colour dialog responder and the global change flag set by a successful store. A
        // setting in one test therefore never reaches the next.
        SymbolFonts::setMissingForTest({});
        MXVColorDialog::setResponder({});
        g_changedByUser = false;
    }

    void visibleWindow_data();
    void visibleWindow();
    void modes();
    void lineWidths();
    void reduceThenEnlarge();
    void popupsToggleAndSwap();
    void escapeSteps();
    void missingFontsWarning_data();
    void missingFontsWarning();
    void colourFollowsTheFill();
    void backgroundTurns();
    void emptySketchStoresNothing();
    void turnedPhotoIsStoredTurned();
    void abortKeepsObjects();
    void sketchBecomesAPhoto();
    void storedPixels();
    void failedPhotoStoreLosesNothing();
    void failedSketchStoreLeavesNothing();
    void textToolPlacesTheTypedText();
    void firstSizeShowsEveryTool();
    void deleteWhileDrawingKeepsTheShape_data();
    void deleteWhileDrawingKeepsTheShape();
    void freehandStrokeInkStaysInItsBounds_data();
    void freehandStrokeInkStaysInItsBounds();
};

void ImageEditorTest::visibleWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("visible");
    // A portrait taller than 3:4 is cut to a centred 3:4 band: 1000 x 1500 gives a height of 1000
    // × 4 / 3 ≈ 1333 and a top of (1500 − 1333) / 2 = 83.
    QTest::newRow("tall portrait") << QSize(1000, 1500) << QRect(0, 83, 1000, 1333);
    // 1000 x 1300 is flatter than 3:4 (1.3 < 1.333), so the whole image stays visible, as for the
    // square and landscape rows.
    QTest::newRow("short portrait") << QSize(1000, 1300) << QRect(0, 0, 1000, 1300);
    QTest::newRow("square") << QSize(800, 800) << QRect(0, 0, 800, 800);
    QTest::newRow("landscape") << QSize(1500, 1000) << QRect(0, 0, 1500, 1000);
}

void ImageEditorTest::visibleWindow()
{
    QFETCH(QSize, size);
    QFETCH(QRect, visible);
    // A static function, so no dialog is needed for this check.
    QCOMPARE(MXVImageEditorWidget::visibleImageRect(size), visible);
}

void ImageEditorTest::modes()
{
    EditorFixture f;
    // In sketch mode the title and label are German sketch texts, the view background is gray, and
    // no image id exists yet.
    f.openSketch(QSize(800, 600), 1);
    QCOMPARE(f.editor->windowTitle(), QStringLiteral("Skizze erstellen"));
    QCOMPARE(f.editor->findChild<QLabel*>("lbl_Foto")->text(), QStringLiteral("Skizze"));
    QCOMPARE(f.view()->backgroundBrush().color(), QColor(Qt::gray));
    QCOMPARE(f.editor->getNewImageId(), -1);
    // The symbol faces show the symbols they stand for.
    QCOMPARE(f.button("toolButtonNumberSymbols")->text(), QString(QChar(0x2460)));
    QCOMPARE(f.button("toolButtonArrow7")->text(), QString(QChar(0x261C)));

    EditorFixture photo;
    photo.openPhoto(filled(QSize(600, 400), Qt::white));
    QCOMPARE(photo.editor->windowTitle(), QStringLiteral("Foto bearbeiten"));
    QCOMPARE(photo.editor->findChild<QLabel*>("lbl_Foto")->text(), QStringLiteral("Foto"));
    // A landscape photo's scene covers the full image, with no band.
    QCOMPARE(photo.scene()->sceneRect(), QRectF(0, 0, 600, 400));
}

void ImageEditorTest::lineWidths()
{
    EditorFixture f;
    f.openSketch(QSize(800, 600), 1);
    // Here the scale factor is 800 / 600; at 1200 wide it is 2.0 (storedPixels), and at 600 wide
    // it is 1.0 (textToolPlacesTheTypedText).
    QVERIFY(std::abs(f.scene()->scaleFactor() - 800 / 600.0) < 1e-9);
    QCOMPARE(f.scene()->lineWidth(), 6);
    const QList<QAction*> entries = f.editor->lineWidthMenu()->actions();
    // Sixteen entries from 1pt to 16pt; the single-digit texts are padded with two leading spaces.
    QCOMPARE(entries.size(), 16);
    QCOMPARE(entries.at(4)->text(), QStringLiteral("  5pt"));
    QCOMPARE(entries.at(15)->text(), QStringLiteral("16pt"));

    // A selected line takes the width; a filled circle keeps its pen.
    QGraphicsItem* circle = f.place(EditorTool::FilledCircle, QPointF(100, 100));
    f.view()->setTool(EditorTool::Line);
    // The line tool is armed by setting the draw state directly; the two clicks then give the
    // start (300, 300) and the end (400, 300).
    f.scene()->setDrawState(DrawState::LineArmed);
    QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.view()->mapFromScene(300, 300));
    QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.view()->mapFromScene(400, 300));
    auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(f.scene()->items(Qt::AscendingOrder).last());
    QVERIFY(line);
    // With the circle also selected, the width entry must change only objects that carry a line
    // width.
    circle->setSelected(true);
    entries.at(4)->trigger();
    // 5pt × 4 / 3 ≈ 6.67 rounds to 7 for both the scene and the line's pen, while the filled
    // circle's pen stays at 0.
    QCOMPARE(f.scene()->lineWidth(), 7);
    QCOMPARE(line->pen().width(), 7);
    QCOMPARE(qgraphicsitem_cast<QGraphicsEllipseItem*>(circle)->pen().width(), 0);
    entries.at(0)->trigger();
    // 1pt × 4 / 3 ≈ 1.33 gives 1.
    QCOMPARE(f.scene()->lineWidth(), 1);

    EditorFixture small;
    small.openSketch(QSize(100, 80), 1);
    // On a 100 x 80 sketch the default width is 0, yet choosing 1pt gives 1 rather than 0.
    QCOMPARE(small.scene()->lineWidth(), 0);
    small.editor->lineWidthMenu()->actions().at(0)->trigger();
    QCOMPARE(small.scene()->lineWidth(), 1);
}

void ImageEditorTest::reduceThenEnlarge()
{
    EditorFixture f;
    f.openSketch(QSize(600, 400), 1);
    // Added straight to the scene rather than through a tool, so it is made selectable by hand.
    auto* ellipse = f.scene()->addEllipse(QRectF(100, 100, 200, 100));
    ellipse->setFlag(QGraphicsItem::ItemIsSelectable);
    ellipse->setSelected(true);
    // Tool 1 places the polygon object this file treats as an arrow.
    QGraphicsItem* arrow = f.place(1, QPointF(400, 200));
    // The click that placed the arrow cleared the selection.
    ellipse->setSelected(true);
    arrow->setSelected(true);
    // The centre is recorded to check that rescaling keeps the ellipse in place.
    const QPointF centre = ellipse->sceneBoundingRect().center();

    // Down then up is no round trip. The ellipse's rect ends at 99 % of its size about the same
    // centre, while the arrow keeps its geometry and its item scale ends at 1.00001.
    f.button("toolButtonDownscale")->click();
    f.button("toolButtonUpscale")->click();
    QVERIFY(std::abs(ellipse->rect().width() - 200 * 0.99) < 1e-9);
    QVERIFY(std::abs(ellipse->rect().height() - 100 * 0.99) < 1e-9);
    QVERIFY(std::abs(ellipse->sceneBoundingRect().center().x() - centre.x()) < 1e-6);
    QVERIFY(std::abs(arrow->scale() - 1.00001) < 1e-9);

    // Without a selection the buttons explain how to select.
    MessageBoxRecorder boxes;
    // With nothing selected, each button raises one box whose title names the action and whose
    // text begins with the same no-selection sentence.
    f.scene()->clearSelection();
    f.button("toolButtonUpscale")->click();
    f.button("toolButtonRotateRight")->click();
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Objekt vergrößern"));
    QCOMPARE(boxes.requests().at(1).title, QStringLiteral("Objekte drehen"));
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Sie haben kein Objekt ausgewählt.\n")));
}

void ImageEditorTest::popupsToggleAndSwap()
{
    EditorFixture f;
    f.openSketch(QSize(600, 400), 1);
    // Each pop-up button toggles its own pop-up: the first click shows it and the second hides it.
    for (const char* name : {"toolButtonArrow7", "toolButtonArrow1", "toolButtonNumberSymbols"}) {
        QWidget* popup = f.editor->toolPopup(QLatin1String(name));
        QVERIFY(popup);
        f.button(name)->click();
        QVERIFY2(popup->isVisible(), name);
        f.button(name)->click();
        QVERIFY2(!popup->isVisible(), name);
    }
    // Opening the triangle pop-up hides the open arrow pop-up.
    f.button("toolButtonArrow1")->click();
    f.button("toolButtonTriangle")->click();
    QVERIFY(!f.editor->toolPopup("toolButtonArrow1")->isVisible());
    QVERIFY(f.editor->toolPopup("toolButtonTriangle")->isVisible());

    // A pop-up button chooses its tool and closes the pop-up.
    f.editor->toolPopup("toolButtonTriangle")->findChild<QPushButton*>("pushButtonTriangleUp")->click();
    QVERIFY(!f.editor->toolPopup("toolButtonTriangle")->isVisible());
    // The tool number set by the triangle button, compared as a raw value.
    QCOMPARE(f.view()->tool(), 29);
    // Another tool button first ends that choice.
    f.button("toolButtonRect")->click();
    // Choosing the rectangle replaces the pop-up's tool and sets draw state 5.
    QCOMPARE(f.view()->tool(), 68);
    QCOMPARE(f.scene()->drawState(), 5);
}

void ImageEditorTest::escapeSteps()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.openSketch(QSize(600, 400), 1);
    f.place(EditorTool::FilledCircle, QPointF(100, 100)); // an object, so leaving would ask

    f.button("toolButtonLine")->click();
    // The first Escape only drops the line tool back to 0 and leaves the dialog open.
    QTest::keyClick(f.editor.get(), Qt::Key_Escape);
    QCOMPARE(f.view()->tool(), 0);
    QVERIFY(f.editor->isVisible());

    f.button("toolButtonArrow3")->click();
    // With a pop-up open, Escape closes only the pop-up.
    QTest::keyClick(f.editor.get(), Qt::Key_Escape);
    QVERIFY(!f.editor->toolPopup("toolButtonArrow3")->isVisible());
    QVERIFY(f.editor->isVisible());

    // With no tool or pop-up left to end, Escape closes the dialog as rejected; the test expects
    // no message box on the way.
    QTest::keyClick(f.editor.get(), Qt::Key_Escape);
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.editor->result(), int(QDialog::Rejected));
    QVERIFY(boxes.isEmpty());
}

void ImageEditorTest::missingFontsWarning_data()
{
    QTest::addColumn<bool>("sketch");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("closing");
    // The two rows differ only in the mode opened and in the title and closing sentence expected.
    QTest::newRow("sketch") << true << "Fehlende Schriften im Skizzeneditor"
                            << "Sie müssen diese Schriften installieren, um den vollen Funktionsumfang des "
                               "Skizzeneditors nutzen zu können.";
    QTest::newRow("photo") << false << "Fehlende Schriften im Fotoeditor"
                           << "Sie müssen diese Schriften installieren, um den vollen Funktionsumfang des "
                              "Fotoeditors nutzen zu können.";
}

void ImageEditorTest::missingFontsWarning()
{
    QFETCH(bool, sketch);
    QFETCH(QString, title);
    QFETCH(QString, closing);
    EditorFixture f;
    {
        // This recorder lives in its own scope, so the boxes of the two openings are counted
        // apart.
        MessageBoxRecorder boxes;
        f.openSketch(QSize(600, 400), 1);
        QVERIFY(boxes.isEmpty()); // the free fonts are installed
    }
    MessageBoxRecorder boxes;
    // One font is reported missing for this test only; cleanup clears the list.
    SymbolFonts::setMissingForTest({QStringLiteral("Wingdings")});
    // The second opening replaces the editor from the first.
    if (sketch)
        f.openSketch(QSize(600, 400), 1);
    else
        f.openPhoto(filled(QSize(600, 400), Qt::white));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
    QCOMPARE(boxes.last().title, title);
    // The text is a fixed opening line, the missing font on its own line, then the mode's closing
    // sentence.
    QCOMPARE(boxes.last().text,
             QStringLiteral("Folgende Schriften sind auf Ihrem System nicht installiert:\nWingdings\n") +
                 closing);
    // The warning does not stop the editor from showing.
    QVERIFY(f.editor->isVisible());
}

void ImageEditorTest::colourFollowsTheFill()
{
    EditorFixture f;
    f.openSketch(QSize(600, 400), 1);
    auto* arrow = qgraphicsitem_cast<QGraphicsPolygonItem*>(f.place(1, QPointF(100, 100)));
    auto* diamond =
        qgraphicsitem_cast<QGraphicsPolygonItem*>(f.place(EditorTool::Diamond, QPointF(300, 100)));
    // Tool 62 places a text item; the three cover polygon tools and text.
    auto* face = dynamic_cast<MXVGraphicsTextItem*>(f.place(62, QPointF(300, 300)));
    QVERIFY(arrow && diamond && face);
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(arrow), static_cast<QGraphicsItem*>(diamond),
                                static_cast<QGraphicsItem*>(face)})
        item->setSelected(true);
    MXVColorDialog::setResponder([](const MXVColorDialog::Request& request) {
        // On failure QCOMPARE returns from its enclosing function. Wrapping it in an immediately
        // called void lambda keeps that return out of the responder, which must return a QColor.
        [&] { QCOMPARE(request.title, QStringLiteral("Objektfarbe wählen")); }();
        return QColor(Qt::blue);
    });
    f.button("toolButtonColor")->click();
    QCOMPARE(f.scene()->color(), QColor(Qt::blue));
    QCOMPARE(arrow->brush().color(), QColor(Qt::blue));
    // The arrow takes the colour only as fill, while the diamond takes it for fill and outline.
    QCOMPARE(arrow->pen().color(), QColor(Qt::white)); // the outline stays white
    QCOMPARE(diamond->brush().color(), QColor(Qt::blue));
    QCOMPARE(diamond->pen().color(), QColor(Qt::blue));
    QCOMPARE(face->color(), QColor(Qt::blue));
    // Selecting the whole document reads the character format that the text item's content
    // carries.
    QTextCursor cursor(face->document());
    cursor.select(QTextCursor::Document);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::blue));
}

void ImageEditorTest::backgroundTurns()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    QPixmap picture = filled(QSize(300, 200), Qt::white);
    {
        // A 10 x 10 black square in the top-left corner marks the orientation.
        QPainter painter(&picture);
        painter.fillRect(0, 0, 10, 10, Qt::black);
    }
    // Built by hand to open a sketch over this marked picture instead of openSketch's white
    // canvas.
    f.editor = std::make_unique<MXVImageEditorWidget>(f.document(), -1, 1, picture, 1, nullptr);
    f.show();
    auto* item = f.scene()->addRect(QRectF(20, 30, 40, 40));
    const QPointF before = item->scenePos();
    f.scene()->removeItem(item);
    delete item;

    // Two right turns make a half turn: the size stays 300 x 200 and the black corner moves to the
    // bottom right, so (295, 195) is black and (5, 5) is white.
    f.button("toolButtonImageRotateRight")->click();
    f.button("toolButtonImageRotateRight")->click();
    const QImage turned = f.editor->workingPixmap().toImage();
    QCOMPARE(turned.size(), QSize(300, 200));
    QCOMPARE(turned.pixelColor(295, 195), QColor(Qt::black));
    QCOMPARE(turned.pixelColor(5, 5), QColor(Qt::white));
    QVERIFY(f.editor->backgroundRotated());

    // One left turn after two right ones leaves a net quarter turn, giving 200 x 300.
    f.button("toolButtonImageRotateLeft")->click();
    QCOMPARE(f.editor->workingPixmap().size(), QSize(200, 300));
    // 200 × 4 / 3 ≈ 266 rows are shown, starting at (300 − 266) / 2 = 17.
    QCOMPARE(f.scene()->sceneRect(), QRectF(0, 17, 200, 266)); // a tall portrait shows its band
    Q_UNUSED(before)

    // Cancel after only turning leaves at once and stores nothing.
    const int images = f.images();
    // Turning alone counts as no object, so Cancel asks nothing.
    f.editor->findChild<QPushButton*>("pushButtonCancel")->click();
    QVERIFY(boxes.isEmpty());
    QCOMPARE(f.editor->result(), int(QDialog::Rejected));
    QCOMPARE(f.images(), images);
}

void ImageEditorTest::emptySketchStoresNothing()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.openSketch(QSize(800, 600), 1);
    // Ok on an untouched sketch accepts without storing anything or asking.
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));
    QCOMPARE(f.editor->getNewImageId(), -1);
    QCOMPARE(f.images(), 0);
    QCOMPARE(f.photos(), 0);
    QVERIFY(boxes.isEmpty());
}

void ImageEditorTest::turnedPhotoIsStoredTurned()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.openPhoto(filled(QSize(600, 400), Qt::white));
    f.button("toolButtonImageRotateRight")->click();
    // The answer is queued before the click that raises the confirmation.
    boxes.enqueue(QMessageBox::Ok);
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Änderungen übernehmen"));
    // The question offers only Ok and Abort.
    QCOMPARE(boxes.last().buttons, QMessageBox::Ok | QMessageBox::Abort);
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));
    // The turned image is stored under the same id at 400 x 600, and the image table still holds
    // one row, so the photo is updated in place.
    QCOMPARE(f.document()->getImagePixmap(f.photoId).size(), QSize(400, 600));
    QCOMPARE(f.images(), 1);
}

void ImageEditorTest::abortKeepsObjects()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.openPhoto(filled(QSize(600, 400), Qt::white));
    f.place(EditorTool::FilledCircle, QPointF(100, 100));
    // The raw bytes as stored before any attempt, to prove later that nothing was written.
    const QByteArray stored = f.document()->getImageData(f.photoId);
    // Abort on the confirmation keeps the dialog open with its two items (the circle and one more)
    // and the stored bytes unchanged.
    boxes.enqueue(QMessageBox::Abort);
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.scene()->items().size(), 2);
    QCOMPARE(f.document()->getImageData(f.photoId), stored);

    // A second Ok asks again, so an earlier Abort does not switch the question off.
    boxes.enqueue(QMessageBox::Abort);
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    QCOMPARE(boxes.count(), 2);
    QVERIFY(f.editor->isVisible());

    // Cancel with objects asks; Abort stays, Ok leaves.
    boxes.enqueue(QMessageBox::Abort);
    // Cancel with an object present asks whether to discard the changes.
    f.editor->findChild<QPushButton*>("pushButtonCancel")->click();
    QCOMPARE(boxes.last().title, QStringLiteral("Änderungen verwerfen"));
    QCOMPARE(boxes.last().text, QStringLiteral("Sollen die Änderungen verworfen werden?"));
    QVERIFY(f.editor->isVisible());
    boxes.enqueue(QMessageBox::Abort);
    // close() goes through the same question; Abort makes it return false and keeps the window.
    QVERIFY(!f.editor->close());
    QVERIFY(f.editor->isVisible());
    boxes.enqueue(QMessageBox::Ok);
    // Ok discards: the dialog closes as rejected and the stored bytes stay as they were.
    QVERIFY(f.editor->close());
    QCOMPARE(f.editor->result(), int(QDialog::Rejected));
    QCOMPARE(f.document()->getImageData(f.photoId), stored);
}

void ImageEditorTest::sketchBecomesAPhoto()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    // Photo ids and image ids run apart.
    QVERIFY(f.diary.insert("image", {{"id", 30}}));
    QVERIFY(f.diary.insert("entry_photo",
                           {{"id", 5}, {"entry_id", 1}, {"type", 2}, {"pos", 1}, {"photo_image_id", 30}}));
    QVERIFY(f.diary.insert("id_generator", {{"id_table", "entry_photo"}, {"id_counter", 5}}));
    // photoType 2, which the new entry_photo row must carry.
    f.openSketch(QSize(600, 400), 2);
    f.place(EditorTool::FilledCircle, QPointF(100, 100));
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    // Storing a sketch asks for no confirmation.
    QVERIFY(boxes.isEmpty());
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));
    const int imageId = f.editor->getNewImageId();
    QVERIFY(imageId > 30);
    // Exactly one new entry_photo row links the new image, with caption "Zeichnung", the type
    // passed as photoType, and today's date.
    QCOMPARE(f.diary.count("entry_photo", QStringLiteral("photo_image_id = %1").arg(imageId)), 1);
    QCOMPARE(
        f.diary
            .value(QStringLiteral("SELECT caption FROM entry_photo WHERE photo_image_id = %1").arg(imageId))
            .toString(),
        QStringLiteral("Zeichnung"));
    QCOMPARE(
        f.diary.value(QStringLiteral("SELECT type FROM entry_photo WHERE photo_image_id = %1").arg(imageId))
            .toInt(),
        2);
    QCOMPARE(
        f.diary.value(QStringLiteral("SELECT date FROM entry_photo WHERE photo_image_id = %1").arg(imageId))
            .toDate(),
        QDate::currentDate());
    // The image is stored at the canvas size.
    QCOMPARE(f.document()->getImagePixmap(imageId).size(), QSize(600, 400));
    // A successful store sets the global change flag, which cleanup resets.
    QVERIFY(g_changedByUser);
}

void ImageEditorTest::storedPixels()
{
    MessageBoxRecorder boxes;
    {
        // A filled circle is red at its centre.
        EditorFixture f;
        f.openSketch(QSize(600, 400), 1);
        f.place(EditorTool::FilledCircle, QPointF(200, 200));
        f.editor->findChild<QPushButton*>("pushButtonOk")->click();
        const QImage stored = f.document()->getImagePixmap(f.editor->getNewImageId()).toImage();
        // (201, 201) lies at the circle's centre and must be red, while (260, 260) lies outside it
        // and stays white.
        QVERIFY2(closeTo(stored.pixelColor(201, 201), Qt::red),
                 qPrintable(describe(stored.pixelColor(201, 201))));
        QVERIFY(closeTo(stored.pixelColor(260, 260), Qt::white));
    }
    {
        // On a tall portrait only the visible band is painted into.
        EditorFixture f;
        f.openPhoto(filled(QSize(1000, 1500), Qt::white));
        auto* diamond = f.place(EditorTool::Diamond, QPointF(500, 300));
        // Moves the diamond vertically so its centre sits on y 83, the top edge of the visible
        // band for 1000 x 1500 (see visibleWindow).
        diamond->setPos(diamond->pos() + QPointF(0, 83 - diamond->sceneBoundingRect().center().y()));
        boxes.enqueue(QMessageBox::Ok);
        f.editor->findChild<QPushButton*>("pushButtonOk")->click();
        const QImage stored = f.document()->getImagePixmap(f.photoId).toImage();
        QCOMPARE(stored.size(), QSize(1000, 1500));
        // Row 78, above the band edge, stays white, while row 88, inside the band, is red: the
        // half of the diamond outside the band is not painted.
        QVERIFY2(closeTo(stored.pixelColor(500, 78), Qt::white),
                 qPrintable(describe(stored.pixelColor(500, 78))));
        QVERIFY2(closeTo(stored.pixelColor(500, 88), Qt::red),
                 qPrintable(describe(stored.pixelColor(500, 88))));
    }
    {
        // Arrow 1 at scale 2 keeps a white outline 2 x 3 = 6 pixels wide.
        EditorFixture f;
        // A black canvas 1200 wide gives scale factor 2.0 and makes the white outline stand out.
        f.editor = std::make_unique<MXVImageEditorWidget>(f.document(), -1, 1,
                                                          filled(QSize(1200, 800), Qt::black), 1, nullptr);
        f.show();
        QCOMPARE(f.scene()->scaleFactor(), 2.0);
        auto* arrow = qgraphicsitem_cast<QGraphicsPolygonItem*>(f.place(1, QPointF(600, 400)));
        QVERIFY(arrow);
        f.editor->findChild<QPushButton*>("pushButtonOk")->click();
        const QImage stored = f.document()->getImagePixmap(f.editor->getNewImageId()).toImage();
        // Down through the top edge of the shaft (unit y 10).
        const QPointF edge = arrow->mapToScene(QPointF(45, 10));
        int white = 0;
        // Scans 25 pixels, from 12 above the edge to 12 below, and counts light ones; 5 to 7
        // allows one pixel of antialiasing either way around the expected 6.
        for (int y = int(edge.y()) - 12; y <= int(edge.y()) + 12; ++y)
            if (stored.pixelColor(int(edge.x()), y).lightness() > 180)
                ++white;
        QVERIFY2(white >= 5 && white <= 7, qPrintable(QString::number(white)));
        // Unit y 17.5 lies inside the shaft, where the fill must be red.
        QVERIFY(closeTo(stored.pixelColor(arrow->mapToScene(QPointF(45, 17.5)).toPoint()), Qt::red));
    }
    {
        // A turned ellipse is stored turned.
        EditorFixture f;
        f.openSketch(QSize(600, 600), 1);
        f.scene()->setColor(Qt::black);
        // A 200 x 50 outline ellipse centred at (300, 300) with a black pen 5 pixels wide.
        auto* ellipse = f.scene()->addEllipse(QRectF(200, 275, 200, 50), QPen(Qt::black, 5), Qt::NoBrush);
        ellipse->setFlag(QGraphicsItem::ItemIsSelectable);
        // With the origin at the centre, turning keeps the ellipse around (300, 300).
        ellipse->setTransformOriginPoint(ellipse->rect().center());
        ellipse->setSelected(true);
        // Six clicks reach 90 degrees, so each right turn adds 15.
        for (int i = 0; i < 6; ++i)
            f.button("toolButtonRotateRight")->click();
        QCOMPARE(ellipse->rotation(), 90.0);
        f.editor->findChild<QPushButton*>("pushButtonOk")->click();
        const QImage stored = f.document()->getImagePixmap(f.editor->getNewImageId()).toImage();
        // Turned upright, the outline crosses (300, 200) and (300, 400), while (200, 300) and
        // (400, 300), where it lay before, stay light.
        QVERIFY(stored.pixelColor(300, 200).lightness() < 100);
        QVERIFY(stored.pixelColor(300, 400).lightness() < 100);
        QVERIFY(stored.pixelColor(200, 300).lightness() > 200);
        QVERIFY(stored.pixelColor(400, 300).lightness() > 200);
    }
}

void ImageEditorTest::failedPhotoStoreLosesNothing()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.openPhoto(filled(QSize(600, 400), Qt::white));
    const QByteArray stored = f.document()->getImageData(f.photoId);
    // Half transparent: a circle painted twice would come out darker.
    f.scene()->setColor(QColor(255, 0, 0, 128));
    f.place(EditorTool::FilledCircle, QPointF(200, 200));
    // The trigger makes every UPDATE on image fail with "image locked", so storing over the photo
    // fails inside the database.
    QSqlQuery trigger(f.diary.db());
    QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON image BEGIN SELECT "
                                        "RAISE(ABORT, 'image locked'); END")));

    // One Ok answers the confirmation; the second box is the error report.
    boxes.enqueue(QMessageBox::Ok);
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    // Two boxes: the confirmation, then a critical error whose text starts with a fixed sentence
    // and includes the database's message.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
    QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Die Zeichnung konnte nicht gespeichert werden.")));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("image locked")), qPrintable(boxes.last().text));
    // After the failure the dialog stays open with its objects, and the stored bytes are
    // unchanged.
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.scene()->items().size(), 2);
    QCOMPARE(f.document()->getImageData(f.photoId), stored);

    QVERIFY(trigger.exec(QStringLiteral("DROP TRIGGER refuse_update")));
    boxes.enqueue(QMessageBox::Ok);
    // With the trigger dropped, the same objects are stored on the next Ok.
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));
    const QColor centre = f.document()->getImagePixmap(f.photoId).toImage().pixelColor(201, 201);
    // Half-alpha red over white gives about (255, 127, 127). A circle painted by both attempts
    // would be near (255, 63, 63), outside the tolerance, so the failed attempt left no paint on
    // the image.
    QVERIFY2(closeTo(centre, QColor(255, 127, 127)), qPrintable(describe(centre)));
}

void ImageEditorTest::failedSketchStoreLeavesNothing()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    // A sketch of photoType 3, whose rows modelEntryPhoto3 shows.
    f.openSketch(QSize(600, 400), 3);
    f.place(EditorTool::FilledCircle, QPointF(100, 100));
    QSqlQuery trigger(f.diary.db());
    // The trigger refuses each entry_photo insert; the test then expects no image row either, so
    // the image and its photo row are stored together or not at all.
    QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse_photo BEFORE INSERT ON entry_photo BEGIN "
                                        "SELECT RAISE(ABORT, 'no photos today'); END")));
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    // Only the error box appears, since sketches ask for no confirmation.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("no photos today")), qPrintable(boxes.last().text));
    QVERIFY(f.editor->isVisible());
    // No new id is kept after the failure, and the document's model for entry 1 stays empty.
    QCOMPARE(f.editor->getNewImageId(), -1);
    QCOMPARE(f.images(), 0);
    QCOMPARE(f.photos(), 0);
    QCOMPARE(f.document()->modelEntryPhoto3(1)->rowCount(), 0);

    QVERIFY(trigger.exec(QStringLiteral("DROP TRIGGER refuse_photo")));
    // After the trigger is dropped, Ok stores one image and one photo row, and the model shows the
    // row.
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));
    QCOMPARE(f.images(), 1);
    QCOMPARE(f.photos(), 1);
    QCOMPARE(f.document()->modelEntryPhoto3(1)->rowCount(), 1);
}

void ImageEditorTest::textToolPlacesTheTypedText()
{
    EditorFixture f;
    f.openSketch(QSize(600, 400), 1);
    QString title;
    // The handler is registered before the click that opens the modal text dialog. It reads the
    // title while the dialog is open, types the text and accepts.
    ModalDriver::whenModal<MXVTextEditor>([&](MXVTextEditor* dialog) {
        title = dialog->windowTitle();
        QTest::keyClicks(dialog->findChild<QPlainTextEdit*>("textEdit"), QStringLiteral("Riss"));
        dialog->findChild<QPushButton*>("pushButtonOk")->click();
    });
    // The text button opens the dialog and then leaves the Text tool selected.
    f.button("toolButtonText")->click();
    QCOMPARE(title, QStringLiteral("Text eingeben"));
    QCOMPARE(f.view()->tool(), int(EditorTool::Text));
    // The next click with the text tool places an item carrying the typed text in Arial.
    auto* text = dynamic_cast<MXVGraphicsTextItem*>(f.place(EditorTool::Text, QPointF(300, 200)));
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), QStringLiteral("Riss"));
    QCOMPARE(text->fontFamily(), QStringLiteral("Arial"));
    QTextCursor cursor(text->document());
    cursor.select(QTextCursor::Document);
    // Size 16 times the sketch's scale factor (1.0 for 600 pixels).
    QCOMPARE(cursor.charFormat().fontPointSize(), 16.0);
}

// At its first size the editor shows every tool and its buttons, fits a
// 1366 x 768 screen and opens inside the screen's free area.
void ImageEditorTest::firstSizeShowsEveryTool()
{
    EditorFixture f;
    f.openPhoto(filled(QSize(600, 400), Qt::white));
    // Lists the widgets whose texts or buttons are cut off; the list must be empty.
    const QStringList cut = cutTextsAndButtons(f.editor.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    // The minimum size must fit the small screen; on failure the size is printed.
    QVERIFY2(
        fitsSmallScreen(f.editor->minimumSize()),
        qPrintable(QStringLiteral("%1 x %2").arg(f.editor->minimumWidth()).arg(f.editor->minimumHeight())));
    const QRect area = f.editor->screen()->availableGeometry();
    // The window opens at or to the right of and below the top-left corner of the screen's
    // available area.
    QVERIFY(f.editor->y() >= area.y() && f.editor->x() >= area.x());
    // The size stays within the available area unless the minimum size forces it larger.
    QVERIFY(f.editor->width() <= std::max(area.width(), f.editor->minimumWidth()));
    QVERIFY(f.editor->height() <= std::max(area.height(), f.editor->minimumHeight()));
}

void ImageEditorTest::deleteWhileDrawingKeepsTheShape_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QList<QPointF>>("points"); // first click, pointer moves, press and release
    QTest::addColumn<int>("itemType");
    // Every row starts at a; the ellipse row moves only 4 pixels away, as the comment below
    // explains.
    const QPointF a(200, 150);
    const QPointF b(300, 220);
    QTest::newRow("rectangle") << QByteArray("toolButtonRect") << QList<QPointF>{a, b}
                               << int(QGraphicsRectItem::Type);
    QTest::newRow("square") << QByteArray("toolButtonSquare") << QList<QPointF>{a, b}
                            << int(QGraphicsRectItem::Type);
    QTest::newRow("line") << QByteArray("toolButtonLine") << QList<QPointF>{a, b}
                          << int(QGraphicsLineItem::Type);
    QTest::newRow("circle") << QByteArray("toolButtonCircle") << QList<QPointF>{a, b}
                            << int(QGraphicsEllipseItem::Type);
    // The corner of the ellipse's box lies on its line only while it is small.
    QTest::newRow("ellipse") << QByteArray("toolButtonEllipse") << QList<QPointF>{a, a + QPointF(4, 4)}
                             << int(QGraphicsEllipseItem::Type);
    // The freehand stroke gets a middle point, so it is dragged through more than one move.
    QTest::newRow("freehand") << QByteArray("toolButtonFreehand") << QList<QPointF>{a, (a + b) / 2, b}
                              << int(QGraphicsPathItem::Type);
}

// Delete pressed while the pointer holds down the shape being drawn: the
// shape is drawn on and stored whole.
void ImageEditorTest::deleteWhileDrawingKeepsTheShape()
{
    QFETCH(QByteArray, button);
    QFETCH(QList<QPointF>, points);
    QFETCH(int, itemType);
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.openSketch(QSize(600, 400), 1);
    // The tool is chosen by a real click on its button.
    QTest::mouseClick(f.button(button.constData()), Qt::LeftButton);
    // The first click starts the shape, and the moves through the remaining points stretch it.
    f.click(points.first());
    for (const QPointF& p : points.mid(1))
        f.move(p);
    const QPointF last = points.last();
    // Pressing on the last point grabs the shape in progress, which the scene shows as its one
    // selected item.
    f.press(last);
    QCOMPARE(f.scene()->selectedItems().size(), 1); // the shape in progress is held
    // Delete arrives while the button is still down; the shape must survive it.
    QTest::keyClick(f.window(), Qt::Key_Delete);
    // The release finishes the shape: tool and draw state return to 0, and the scene holds the
    // finished shape of the expected type, still selected, plus one other item.
    f.release(last);
    QCOMPARE(f.view()->tool(), 0);
    QCOMPARE(f.scene()->drawState(), 0);
    const QList<QGraphicsItem*> items = f.scene()->items(Qt::AscendingOrder);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.last()->type(), itemType);
    QVERIFY(items.last()->isSelected());

    // A later Delete removes the finished shape.
    QTest::keyClick(f.window(), Qt::Key_Delete);
    // Only the other item remains, and no box was raised.
    QCOMPARE(f.scene()->items().size(), 1);
    QVERIFY(boxes.isEmpty());
}

void ImageEditorTest::freehandStrokeInkStaysInItsBounds_data()
{
    QTest::addColumn<bool>("sketch");
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("freehand on a sketch") << true << QByteArray("toolButtonFreehand");
    QTest::newRow("freehand on a photo") << false << QByteArray("toolButtonFreehand");
    QTest::newRow("polyline") << true << QByteArray("toolButtonPolygon");
}

// A stroke drawn as a person draws it leaves ink only where it ran: the
// freehand stroke by press, drag, release, the stroke following the pointer
// and a click to end it; the polyline by a click per vertex and Return.
void ImageEditorTest::freehandStrokeInkStaysInItsBounds()
{
    QFETCH(bool, sketch);
    QFETCH(QByteArray, button);
    MessageBoxRecorder boxes;
    EditorFixture f;
    if (sketch)
        f.openSketch(QSize(600, 400), 1);
    else
        f.openPhoto(filled(QSize(600, 400), Qt::white));
    // Black ink, so the lightness thresholds below separate ink from the white canvas.
    f.scene()->setColor(Qt::black);
    QTest::mouseClick(f.button(button.constData()), Qt::LeftButton);
    QList<QPointF> drawn;
    if (button == "toolButtonFreehand") {
        // Move, press, two drag moves and release at (270, 190); then eight moves of 10 right and
        // 5 down each, ending at (350, 230), and a click there to end.
        f.move(QPointF(250, 180));
        f.press(QPointF(250, 180));
        f.move(QPointF(260, 185));
        f.move(QPointF(270, 190));
        f.release(QPointF(270, 190));
        // Only points from the release on go into drawn. Ink left by the press and drag from (250,
        // 180) farther than the margin from these points therefore fails the test.
        drawn << QPointF(270, 190);
        for (int i = 1; i <= 8; ++i) {
            drawn << QPointF(270 + 10 * i, 190 + 5 * i);
            f.move(drawn.last());
        }
        f.click(drawn.last());
    } else {
        // Three vertices, each reached by a move and then clicked; Return ends the polyline.
        drawn << QPointF(250, 180) << QPointF(330, 200) << QPointF(300, 260);
        for (const QPointF& p : drawn) {
            f.move(p);
            f.click(p);
        }
        QTest::keyClick(f.window(), Qt::Key_Return);
    }
    // Either way the stroke ends as a path item on top, with the tool back at 0.
    QCOMPARE(f.view()->tool(), 0);
    QVERIFY(qgraphicsitem_cast<QGraphicsPathItem*>(f.scene()->items(Qt::AscendingOrder).last()));
    QPolygonF points;
    for (const QPointF& p : drawn)
        points << p;
    // Ink may reach lineWidth + 2 pixels beyond the box around the drawn points, room for the
    // pen's width and antialiasing.
    const int margin = f.scene()->lineWidth() + 2;
    const QRect bounds = points.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);

    // Only storing over a photo asks for confirmation.
    if (!sketch)
        boxes.enqueue(QMessageBox::Ok);
    f.editor->findChild<QPushButton*>("pushButtonOk")->click();
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));
    const QImage stored =
        f.document()->getImagePixmap(sketch ? f.editor->getNewImageId() : f.photoId).toImage();
    // The image is stored at the canvas size.
    QCOMPARE(stored.size(), QSize(600, 400));
    int inside = 0;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            // Every pixel with lightness 200 or less counts as ink and must lie within the bounds.
            if (stored.pixelColor(x, y).lightness() > 200)
                continue;
            QVERIFY2(bounds.contains(x, y), qPrintable(QStringLiteral("ink at %1, %2 outside %3, %4 %5 x %6")
                                                           .arg(x)
                                                           .arg(y)
                                                           .arg(bounds.x())
                                                           .arg(bounds.y())
                                                           .arg(bounds.width())
                                                           .arg(bounds.height())));
            ++inside;
        }
    // Ink along the whole stroke, its first point included.
    QVERIFY(inside > 100);
    // Each drawn point, the first included, must be dark, so the stroke covers its whole run.
    for (const QPointF& p : drawn)
        QVERIFY2(stored.pixelColor(p.toPoint()).lightness() < 100,
                 qPrintable(QStringLiteral("no ink at %1, %2").arg(p.x()).arg(p.y())));
}

RVZ_TEST_MAIN(ImageEditorTest)
#include "tst_imageeditor.moc"

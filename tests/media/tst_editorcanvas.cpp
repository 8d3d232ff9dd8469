/*
 * Tests the photo editor's drawing canvas by arming tool codes on the view and draw states on the
 * scene, sending real mouse and key events, and checking the items left in the scene. Canvas fills
 * a background pixmap with white at the picture's size, attaches one scene to one view and shows
 * it, so expected points come from mapping viewport positions through the view. A two-step tool
 * raises the scene's draw state by one on its first click, and both the tool and the state return
 * to 0 when the shape is finished. Text items take their text from a QTextDocument handed to the
 * scene, and the text editor reopened on them runs modally, driven by zero-delay timers inside its
 * event loop. cleanup pops override cursors and removes the colour dialog responder after every
 * test.
 */
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "common/MXVColorDialog.h"
#include "media/EditorShapes.h"
#include "media/MXVGraphicsTextItem.h"
#include "media/MXVImageEditorGraphicsScene.h"
#include "media/MXVImageEditorGraphicsView.h"
#include "media/MXVTextEditor.h"
#include "resources/RvzResources.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// A bare window with one scene and one view, as the photo editor holds them.
struct Canvas
{
    MXVImageEditorGraphicsScene scene;
    MXVImageEditorGraphicsView view;
    // Kept so that drawn() can leave it out; every other scene item counts as drawn.
    QGraphicsPixmapItem* background = nullptr;

    explicit Canvas(QSize picture = QSize(600, 400))
    {
        QPixmap blank(picture);
        blank.fill(Qt::white);
        background = scene.addPixmap(blank);
        // With the scene rect equal to the picture and a scale factor of 1, symbols keep their
        // unit sizes unless a test changes the factor.
        scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(picture)));
        scene.setScaleFactor(1.0);
        view.setScene(&scene);
        view.setEditorScene(&scene);
        view.resize(640, 440);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // Sets the tool code and draw state together; a state of 0 is used for single-click tools.
    void arm(int tool, int state = 0)
    {
        view.setTool(tool);
        scene.setDrawState(state);
    }

    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view.viewport(), button, mods, at);
    }

    // The pointer moving over the view with no button held.
    void move(QPoint at)
    {
        // Sent straight to the viewport, so the move is handled synchronously with no button held,
        // which is what rubber shapes and freehand strokes follow between clicks.
        QMouseEvent event(QEvent::MouseMove, at, canvasGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    QPoint canvasGlobal(QPoint at) const { return view.viewport()->mapToGlobal(at); }

    QPointF sceneAt(QPoint at) const { return view.mapToScene(at); }

    // Ascending stacking order puts items added earlier first when their z values are equal, so
    // first() and last() give the oldest and newest shapes.
    QList<QGraphicsItem*> drawn() const
    {
        QList<QGraphicsItem*> items;
        for (QGraphicsItem* item : scene.items(Qt::AscendingOrder))
            if (item != background)
                items << item;
        return items;
    }
};

// Inclusive absolute tolerance, for centres taken from bounding rects that depend on pens or font
// metrics.
bool near(double a, double b, double tolerance = 0.01)
{
    return std::abs(a - b) <= tolerance;
}

// Counts the key presses that reach the scene (the view's standard handling).
class KeyCounter : public QObject
{
public:
    int returns = 0;
    // Returning false only counts the Return press; the scene still receives and handles it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
            ++returns;
        return false;
    }
};

// Pops every override cursor however many were pushed, so a cursor left by one test cannot reach
// the next.
void clearOverrideCursors()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

class EditorCanvasTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RvzResources::init(); }
    void cleanup()
    {
        clearOverrideCursors();
        MXVColorDialog::setResponder({});
    }

    void twoClickShapes_data();
    void twoClickShapes();
    void polylineEndings_data();
    void polylineEndings();
    void rubberShapesFollowThePointer();
    void escapeAbortsARectangle();
    void filledCircleRectangle();
    void textToolWaitsForText();
    void returnWhileIdleGoesToStandardHandling();
    void polygonTable();
    void scaledSymbols();
    void outlineShapesAroundTheClick();
    void doubleClickOnSymbolOpensNothing();
    void reopenedTextCancelledKeepsEverything();
    void reopenedTextAccepted();
    void cursorsFollowThePointer();
};

// Each row pairs a tool code with the draw state it is armed with; "line on one pixel" checks that
// two clicks on the same point still leave an item.
void EditorCanvasTest::twoClickShapes_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("armed");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::newRow("line on one pixel") << 66 << 1 << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("line") << 66 << 1 << QPoint(100, 100) << QPoint(180, 140);
    QTest::newRow("square up and left") << 67 << 3 << QPoint(200, 200) << QPoint(150, 120);
    QTest::newRow("square down and right") << 67 << 3 << QPoint(100, 100) << QPoint(130, 180);
    QTest::newRow("rectangle") << 68 << 5 << QPoint(200, 150) << QPoint(100, 100);
    QTest::newRow("circle") << 69 << 7 << QPoint(200, 200) << QPoint(230, 240);
    QTest::newRow("ellipse") << 70 << 9 << QPoint(100, 150) << QPoint(200, 100);
    QTest::newRow("freehand") << 72 << 13 << QPoint(100, 100) << QPoint(150, 150);
}

void EditorCanvasTest::twoClickShapes()
{
    QFETCH(int, tool);
    QFETCH(int, armed);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    Canvas canvas;
    canvas.arm(tool, armed);

    canvas.click(first);
    QCOMPARE(canvas.scene.drawState(), armed + 1);
    QCOMPARE(canvas.view.tool(), tool);
    canvas.click(second);
    QCOMPARE(canvas.scene.drawState(), 0);
    QCOMPARE(canvas.view.tool(), 0);
    QCOMPARE(canvas.drawn().size(), 1);
    QGraphicsItem* item = canvas.drawn().first();
    QVERIFY(item->isSelected());
    QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(!canvas.scene.rubberLine() && !canvas.scene.rubberRect() && !canvas.scene.rubberEllipse());

    // Expected geometry uses the clicks' scene points, not their viewport points.
    const QPointF a = canvas.sceneAt(first);
    const QPointF b = canvas.sceneAt(second);
    const double dx = std::abs(b.x() - a.x());
    const double dy = std::abs(b.y() - a.y());
    if (tool == 66) {
        auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item);
        QVERIFY(line);
        QCOMPARE(line->line(), QLineF(a, b));
        QCOMPARE(line->pen().width(), 5);
    } else if (tool == 67) {
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        QVERIFY(rect);
        // The square takes the larger span: in "square up and left", if the view does not scale,
        // the spans are 50 and 80, so both sides are 80.
        const double side = std::max(dx, dy);
        QCOMPARE(rect->rect().width(), side);
        QCOMPARE(rect->rect().height(), side);
        // The anchor stays a corner; the square grows towards the second click.
        const QPointF corner(b.x() < a.x() ? rect->rect().right() : rect->rect().left(),
                             b.y() < a.y() ? rect->rect().bottom() : rect->rect().top());
        QCOMPARE(corner, a);
        QCOMPARE(rect->pen().joinStyle(), Qt::MiterJoin);
    } else if (tool == 68 || tool == 70) {
        // Rectangle and ellipse fill the box between the clicks in any direction: (200,150) then
        // (100,100) starts at the smaller coordinates with spans of 100 by 50.
        const QRectF expected(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QSizeF(dx, dy));
        if (tool == 68)
            QCOMPARE(qgraphicsitem_cast<QGraphicsRectItem*>(item)->rect(), expected);
        else
            QCOMPARE(qgraphicsitem_cast<QGraphicsEllipseItem*>(item)->rect(), expected);
    } else if (tool == 69) {
        auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
        QVERIFY(ellipse);
        // The circle is centred on the first click, and its radius is the distance to the second:
        // spans 30 and 40 give r = 50 and a box 100 wide.
        const double r = std::sqrt(dx * dx + dy * dy);
        QCOMPARE(ellipse->rect().center(), a);
        QVERIFY(near(ellipse->rect().width(), 2 * r));
        QVERIFY(near(ellipse->rect().height(), 2 * r));
    } else if (tool == 72) {
        auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(item);
        QVERIFY(path);
        // With no moves between the clicks, the freehand path holds only the start point and the
        // second click.
        QCOMPARE(path->path().elementCount(), 2);
        QCOMPARE(QPointF(path->path().elementAt(1)), b);
    }
    // Turning and scaling happen about the object's centre.
    QCOMPARE(item->transformOriginPoint(), item->boundingRect().center());
}

// A right click and Return end the polyline at the last left click, giving two vertices; a Ctrl
// left click adds its own point first, giving three.
void EditorCanvasTest::polylineEndings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("vertices");
    QTest::newRow("right click") << "right" << 2;
    QTest::newRow("ctrl click") << "ctrl" << 3;
    QTest::newRow("return") << "return" << 2;
}

void EditorCanvasTest::polylineEndings()
{
    QFETCH(QString, ending);
    QFETCH(int, vertices);
    Canvas canvas;
    canvas.arm(71, 11);
    canvas.click(QPoint(100, 100));
    // After the first point a rubber line follows the pointer, and the second click moves the
    // state to 12 and keeps drawing.
    QVERIFY(canvas.scene.rubberLine());
    canvas.click(QPoint(160, 100));
    QCOMPARE(canvas.scene.drawState(), 12);
    if (ending == "right")
        canvas.click(QPoint(160, 170), Qt::RightButton);
    else if (ending == "ctrl")
        canvas.click(QPoint(160, 170), Qt::LeftButton, Qt::ControlModifier);
    else
        QTest::keyClick(&canvas.view, Qt::Key_Return);

    QCOMPARE(canvas.scene.drawState(), 0);
    QCOMPARE(canvas.view.tool(), 0);
    QVERIFY(!canvas.scene.rubberLine());
    QVERIFY(!canvas.scene.currentPath());
    QCOMPARE(canvas.drawn().size(), 1);
    auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(canvas.drawn().first());
    QVERIFY(path);
    QVERIFY(path->isSelected());
    QCOMPARE(path->path().elementCount(), vertices);
    const QPointF last = path->path().elementAt(vertices - 1);
    // With three vertices the path ends at the Ctrl click's point; otherwise it ends at the second
    // left click.
    QCOMPARE(last, canvas.sceneAt(vertices == 3 ? QPoint(160, 170) : QPoint(160, 100)));
}

void EditorCanvasTest::rubberShapesFollowThePointer()
{
    {
        Canvas canvas;
        canvas.arm(68, 5);
        canvas.click(QPoint(100, 100));
        canvas.move(QPoint(180, 150));
        QVERIFY(canvas.scene.rubberRect());
        // While the rectangle waits for its second click, the rubber rect spans from the first
        // click to the last pointer position.
        QCOMPARE(canvas.scene.rubberRect()->rect(),
                 QRectF(canvas.sceneAt(QPoint(100, 100)), canvas.sceneAt(QPoint(180, 150))));
        canvas.click(QPoint(180, 150));
        QCOMPARE(canvas.drawn().size(), 1);
    }
    Canvas stroke;
    stroke.arm(72, 13);
    stroke.click(QPoint(50, 50));
    stroke.move(QPoint(60, 55));
    stroke.move(QPoint(70, 65));
    // The click plus two moves give three elements, and Return ends the stroke without adding a
    // point.
    QCOMPARE(stroke.scene.currentPath()->path().elementCount(), 3);
    QTest::keyClick(&stroke.view, Qt::Key_Return);
    QCOMPARE(stroke.scene.drawState(), 0);
    QCOMPARE(qgraphicsitem_cast<QGraphicsPathItem*>(stroke.drawn().first())->path().elementCount(), 3);
}

void EditorCanvasTest::escapeAbortsARectangle()
{
    Canvas canvas;
    canvas.arm(68, 5);
    canvas.click(QPoint(100, 100));
    // The pending rubber rectangle is itself the one drawn item, so Escape must remove it and
    // reset tool and state; the later click draws nothing because no tool is armed.
    QCOMPARE(canvas.drawn().size(), 1);
    QTest::keyClick(&canvas.view, Qt::Key_Escape);
    QVERIFY(canvas.drawn().isEmpty());
    QVERIFY(!canvas.scene.rubberRect());
    QCOMPARE(canvas.view.tool(), 0);
    QCOMPARE(canvas.scene.drawState(), 0);
    canvas.click(QPoint(200, 150));
    QVERIFY(canvas.drawn().isEmpty());
}

// Tool 32 needs one click and no draw state: the asserted 33-unit box starts 15.5 left of and
// above the click, with a red fill and a pen of width 0.
void EditorCanvasTest::filledCircleRectangle()
{
    Canvas canvas;
    canvas.arm(32);
    canvas.click(QPoint(120, 80));
    auto* circle = qgraphicsitem_cast<QGraphicsEllipseItem*>(canvas.drawn().first());
    QVERIFY(circle);
    const QPointF p = canvas.sceneAt(QPoint(120, 80));
    QCOMPARE(circle->rect(), QRectF(p.x() - 15.5, p.y() - 15.5, 33, 33));
    QCOMPARE(circle->brush().color(), QColor(Qt::red));
    QCOMPARE(circle->pen().width(), 0);
    QCOMPARE(canvas.view.tool(), 0);
}

// The text tool places nothing and stays armed while the scene has no document or only an empty
// one.
void EditorCanvasTest::textToolWaitsForText()
{
    Canvas canvas;
    canvas.arm(65);
    canvas.click(QPoint(100, 100));
    QVERIFY(canvas.drawn().isEmpty());
    QCOMPARE(canvas.view.tool(), 65);

    QTextDocument empty;
    canvas.scene.setTextDocument(&empty);
    canvas.click(QPoint(100, 100));
    QVERIFY(canvas.drawn().isEmpty());
    QCOMPARE(canvas.view.tool(), 65);

    // The placed item takes the scene's bold, size and colour and gets a document of its own, and
    // the scene drops its document, so another placement needs new text.
    QTextDocument text(QStringLiteral("Hallo"));
    canvas.scene.setTextDocument(&text);
    canvas.scene.slotTextBold(true);
    canvas.scene.slotFontFamily(QStringLiteral("Arial"));
    canvas.scene.slotFontSize(16);
    canvas.scene.setTextColor(Qt::blue);
    canvas.click(QPoint(100, 100));
    QCOMPARE(canvas.view.tool(), 0);
    QVERIFY(!canvas.scene.textDocument());
    auto* item = dynamic_cast<MXVGraphicsTextItem*>(canvas.drawn().first());
    QVERIFY(item);
    QCOMPARE(item->toPlainText(), QStringLiteral("Hallo"));
    QVERIFY(item->document() != &text);
    QVERIFY(item->bold());
    QCOMPARE(item->color(), QColor(Qt::blue));
    QCOMPARE(item->fontSize(), 16);
    QVERIFY(!item->isSymbol());
    QVERIFY(item->isSelected());
    // Horizontally the text is centred on the click to within half a unit.
    QVERIFY(near(item->sceneBoundingRect().center().x(), canvas.sceneAt(QPoint(100, 100)).x(), 0.5));
}

// A filter on the scene counts the Returns that reach it: while idle the one Return passes, and
// while a polyline is open the view consumes it, so the count stays at 1.
void EditorCanvasTest::returnWhileIdleGoesToStandardHandling()
{
    Canvas canvas;
    KeyCounter counter;
    canvas.scene.installEventFilter(&counter);
    QTest::keyClick(&canvas.view, Qt::Key_Return);
    QCOMPARE(counter.returns, 1);

    canvas.arm(71, 11);
    canvas.click(QPoint(100, 100));
    QTest::keyClick(&canvas.view, Qt::Key_Return);
    QCOMPARE(counter.returns, 1); // consumed: it ended the polyline
    canvas.scene.removeEventFilter(&counter);
}

void EditorCanvasTest::polygonTable()
{
    // Pairs of tool code and the vertex count of its symbol polygon; the second loop lists codes
    // with no polygon, including -1.
    const QList<QPair<int, int>> counts = {{1, 9},   {2, 9},   {3, 9},   {4, 9},   {9, 8},   {10, 8},
                                           {11, 8},  {12, 8},  {13, 10}, {14, 10}, {15, 10}, {16, 10},
                                           {17, 10}, {18, 10}, {19, 10}, {20, 10}, {21, 15}, {22, 15},
                                           {27, 4},  {28, 4},  {29, 4},  {30, 4},  {34, 4}};
    for (const auto& entry : counts)
        QVERIFY2(MXVImageEditorGraphicsView::polygonForTool(entry.first).size() == entry.second,
                 qPrintable(QString::number(entry.first)));
    for (int code : {0, 5, 8, 23, 31, 32, 33, 35, 66, 73, -1})
        QVERIFY(MXVImageEditorGraphicsView::polygonForTool(code).isEmpty());

    // The irregular values stand as they are.
    QCOMPARE(MXVImageEditorGraphicsView::polygonForTool(19).at(2), QPointF(28.74, 26.26));
    QCOMPARE(MXVImageEditorGraphicsView::polygonForTool(9).at(5), QPointF(0, 14.25));
    QCOMPARE(MXVImageEditorGraphicsView::polygonForTool(9).at(0), QPointF(36, 17.2));
    QCOMPARE(MXVImageEditorGraphicsView::polygonForTool(1),
             QPolygonF(
                 {{35, 25}, {55, 25}, {55, 10}, {20, 10}, {20, 0}, {0, 17.5}, {20, 35}, {20, 25}, {35, 25}}));
    QCOMPARE(MXVImageEditorGraphicsView::polygonForTool(22).at(11), QPointF(10.06, 55));
    QCOMPARE(MXVImageEditorGraphicsView::polygonForTool(34),
             QPolygonF({{16.5, 0}, {33, 16.5}, {16.5, 33}, {0, 16.5}}));
    // Every filled arrow fits the 55 unit box.
    for (const auto& entry : counts)
        QVERIFY(MXVImageEditorGraphicsView::polygonForTool(entry.first).boundingRect().width() <= 55);
}

// The scale factor is 3000 / 600 = 5, so arrow 1, whose polygon spans 55 by 35 units, should cover
// about 275 by 175 scene units; the upper bounds leave room for the 1.3 outline.
void EditorCanvasTest::scaledSymbols()
{
    Canvas canvas(QSize(3000, 2000));
    canvas.scene.setScaleFactor(3000 / 600.0);
    canvas.scene.setOutlineWidth(1.3);
    canvas.arm(1);
    canvas.click(QPoint(300, 200));
    auto* arrow = qgraphicsitem_cast<QGraphicsPolygonItem*>(canvas.drawn().first());
    QVERIFY(arrow);
    const QRectF covered = arrow->sceneBoundingRect();
    QVERIFY2(covered.width() >= 275 && covered.width() <= 290, qPrintable(QString::number(covered.width())));
    QVERIFY(covered.height() >= 175 && covered.height() <= 190);
    // The arrow is centred on the click to within half a unit.
    const QPointF click = canvas.sceneAt(QPoint(300, 200));
    QVERIFY(near(covered.center().x(), click.x(), 0.5));
    QVERIFY(near(covered.center().y(), click.y(), 0.5));
    QCOMPARE(arrow->fillRule(), Qt::WindingFill);
    QCOMPARE(arrow->pen().color(), QColor(Qt::white));
    QCOMPARE(arrow->brush().color(), QColor(Qt::red));

    canvas.arm(23);
    canvas.click(QPoint(100, 100));
    // Tool 23 places a text item marked as a symbol; its colour is checked on the document's
    // character format as well.
    auto* hand = dynamic_cast<MXVGraphicsTextItem*>(canvas.drawn().last());
    QVERIFY(hand);
    QCOMPARE(hand->font().pointSizeF(), 270.0);
    QCOMPARE(hand->font().family(), QStringLiteral("Wingdings"));
    QCOMPARE(hand->font().weight(), 75);
    QCOMPARE(hand->toPlainText(), QString(QChar(0x261C)));
    QVERIFY(hand->isSymbol());
    QTextCursor cursor(hand->document());
    cursor.select(QTextCursor::Document);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::red));
}

// Outline tools draw an unfilled path in the scene's current colour, centred on the click.
void EditorCanvasTest::outlineShapesAroundTheClick()
{
    Canvas canvas;
    canvas.scene.setColor(Qt::blue);
    canvas.arm(31);
    canvas.click(QPoint(200, 150));
    auto* x = qgraphicsitem_cast<QGraphicsPathItem*>(canvas.drawn().first());
    QVERIFY(x);
    QCOMPARE(x->pen().color(), QColor(Qt::blue));
    QCOMPARE(x->brush().style(), Qt::NoBrush);
    const QPointF centre = x->path().boundingRect().center();
    QVERIFY(near(centre.x(), canvas.sceneAt(QPoint(200, 150)).x(), 0.5));

    canvas.arm(5);
    canvas.click(QPoint(300, 200));
    auto* arrow = qgraphicsitem_cast<QGraphicsPathItem*>(canvas.drawn().last());
    QVERIFY(arrow);
    // Arrow 1's outline, open: the last point repeats the first.
    QCOMPARE(arrow->path().elementCount(), 9);
    QCOMPARE(QPointF(arrow->path().elementAt(0)), QPointF(arrow->path().elementAt(8)));
    QVERIFY(near(arrow->sceneBoundingRect().center().x(), canvas.sceneAt(QPoint(300, 200)).x(), 0.5));
    QCOMPARE(arrow->scale(), 1.0);
}

// Double-clicking a symbol item must open no dialog; the zero-delay timer rejects any modal dialog
// that does open, so the test cannot hang, and records that one appeared.
void EditorCanvasTest::doubleClickOnSymbolOpensNothing()
{
    Canvas canvas;
    canvas.arm(62);
    canvas.click(QPoint(200, 150));
    auto* face = dynamic_cast<MXVGraphicsTextItem*>(canvas.drawn().first());
    QVERIFY(face);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            modal->reject();
        }
    });
    QTest::mouseDClick(canvas.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                       canvas.view.mapFromScene(face->sceneBoundingRect().center()));
    QCoreApplication::processEvents();
    QVERIFY(!opened);
}

namespace {

// Places "text" at (200,150) in Arial 16, black, and returns the first drawn item as a text item,
// or null if it is not one; the local document is only the source, since the item gets its own.
MXVGraphicsTextItem* placeText(Canvas& canvas, const QString& text)
{
    QTextDocument document(text);
    canvas.scene.setTextDocument(&document);
    canvas.scene.slotFontFamily(QStringLiteral("Arial"));
    canvas.scene.slotFontSize(16);
    canvas.scene.setTextColor(Qt::black);
    canvas.arm(65);
    canvas.click(QPoint(200, 150));
    return dynamic_cast<MXVGraphicsTextItem*>(canvas.drawn().first());
}

} // namespace

// Cancelling after changing bold, colour and text raises one message box, answered Yes, and the
// item keeps its document, text, weight, colour, font and size.
void EditorCanvasTest::reopenedTextCancelledKeepsEverything()
{
    MessageBoxRecorder boxes;
    // The colour button gets green with no real dialog shown.
    MXVColorDialog::setResponder([](const MXVColorDialog::Request&) { return QColor(Qt::green); });
    Canvas canvas;
    MXVGraphicsTextItem* item = placeText(canvas, QStringLiteral("Hallo"));
    QVERIFY(item);
    QTextDocument* before = item->document();

    bool seen = false;
    // The timer fires inside the editor's modal loop opened by the double-click; reject() closes
    // the editor if the buttons did not, so mouseDClick returns.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<MXVTextEditor*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        seen = true;
        QCOMPARE(editor->windowTitle(), QStringLiteral("Text bearbeiten"));
        QCOMPARE(editor->document()->toPlainText(), QStringLiteral("Hallo"));
        editor->findChild<QPushButton*>(QStringLiteral("pushButtonTextBold"))->click();
        editor->findChild<QPushButton*>(QStringLiteral("pushButtonTextColor"))->click();
        QTest::keyClicks(editor->findChild<QPlainTextEdit*>(QStringLiteral("textEdit")),
                         QStringLiteral(" Welt"));
        boxes.enqueue(QMessageBox::Yes);
        editor->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
        if (editor->isVisible())
            editor->reject();
    });
    QTest::mouseDClick(canvas.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                       canvas.view.mapFromScene(item->sceneBoundingRect().center()));
    QVERIFY(seen);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(item->document(), before);
    QCOMPARE(item->toPlainText(), QStringLiteral("Hallo"));
    QVERIFY(!item->bold());
    QCOMPARE(item->color(), QColor(Qt::black));
    QCOMPARE(item->fontFamily(), QStringLiteral("Arial"));
    QCOMPARE(item->fontSize(), 16);
    QVERIFY(!canvas.scene.textDocument());
}

// Calling reopen() directly and accepting with italic and an added "!" applies both, and the item
// becomes its document's parent.
void EditorCanvasTest::reopenedTextAccepted()
{
    Canvas canvas;
    MXVGraphicsTextItem* item = placeText(canvas, QStringLiteral("Hallo"));
    QVERIFY(item);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<MXVTextEditor*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        seen = true;
        editor->findChild<QPushButton*>(QStringLiteral("pushButtonTextItalic"))->click();
        QTest::keyClicks(editor->findChild<QPlainTextEdit*>(QStringLiteral("textEdit")), QStringLiteral("!"));
        editor->findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        if (editor->isVisible())
            editor->reject();
    });
    item->reopen();
    QVERIFY(seen);
    QCOMPARE(item->toPlainText(), QStringLiteral("Hallo!"));
    QVERIFY(item->italic());
    QVERIFY(!canvas.scene.textDocument());
    QCOMPARE(item->document()->parent(), item);
}

// With no tool armed, entering or leaving the view pushes no override cursor; with one armed,
// leaving shows the forbidden cursor and entering the drag-copy cursor.
void EditorCanvasTest::cursorsFollowThePointer()
{
    Canvas canvas;
    const auto send = [&](QEvent::Type type) {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&canvas.view, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&canvas.view, &leave);
        }
    };
    // Starts from an empty cursor stack, so the checks see only what these events push.
    clearOverrideCursors();
    send(QEvent::Leave);
    QVERIFY(!QGuiApplication::overrideCursor());
    send(QEvent::Enter);
    QVERIFY(!QGuiApplication::overrideCursor());

    canvas.arm(66, 1);
    send(QEvent::Leave);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    send(QEvent::Enter);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
}

RVZ_TEST_MAIN(EditorCanvasTest)
#include "tst_editorcanvas.moc"

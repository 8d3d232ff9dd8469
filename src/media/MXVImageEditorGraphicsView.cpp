/*
 * Turns mouse releases in the photo editor into drawn objects. EditorShapes maps the armed tool
 * m_tool to a Kind. Polygons, outlines, filled circles, character symbols and text are placed on
 * one release, and the tool is then ended. Lines, rectangles, ellipses, polylines and freehand
 * paths use one release to create a rubber item in the scene and a later release to fix it; the
 * scene's mouseMoveEvent reshapes the item in between. Return ends a polyline or freehand path.
 * Escape cancels the tool or asks the enclosing editor to close its tool pop-ups.
 */
#include "media/MXVImageEditorGraphicsView.h"

#include "common/WaitCursor.h"
#include "media/EditorShapes.h"
#include "media/MXVGraphicsTextItem.h"
#include "media/MXVImageEditorGraphicsScene.h"
#include "platform/SymbolFonts.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

using EditorShapes::Kind;

namespace {

const QGraphicsItem::GraphicsItemFlags Movable =
    QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable;

// Centres the item on the point; it turns and grows about its centre.
void centreOn(QGraphicsItem* item, const QPointF& point)
{
    // Example: bounds (0,0,40,20) and point (100,100) give centre (20,10) and position (80,90).
    // The centre becomes the origin for rotating and scaling.
    const QRectF bounds = item->boundingRect();
    const QPointF centre(bounds.left() + bounds.width() * 0.5, bounds.top() + bounds.height() * 0.5);
    item->setPos(point - centre);
    item->setTransformOriginPoint(centre);
}

void originAtCentre(QGraphicsItem* item)
{
    // Used for items already drawn in scene coordinates: only the origin moves, not the item.
    item->setTransformOriginPoint(item->boundingRect().center());
}

void selectOnly(QGraphicsItem* item)
{
    // Adds the flags to those already set and selects the item.
    item->setFlags(item->flags() | Movable);
    item->setSelected(true);
}

} // namespace

MXVImageEditorGraphicsView::MXVImageEditorGraphicsView(QWidget* parent) : QGraphicsView(parent)
{
    // Shapes start and end on releases with no button held, so tracking is needed for the scene to
    // get the move events that drive the rubber items.
    setAttribute(Qt::WA_MouseTracking);
    SymbolFonts::install();
}

void MXVImageEditorGraphicsView::cancelDrawing()
{
    // Resets the tool and has the scene delete the shape in progress and the pending text.
    m_tool = EditorTool::None;
    if (m_scene)
        m_scene->abortDrawing();
}

QPolygonF MXVImageEditorGraphicsView::polygonForTool(int code)
{
    return EditorShapes::polygonForTool(code);
}

QPainterPath MXVImageEditorGraphicsView::pathForTool(int code, const QPointF& position) const
{
    // The outline is built around a view position and then mapped to the scene. An empty path is
    // returned unmapped.
    const QPainterPath path = EditorShapes::outlinePathForTool(code, position);
    if (path.isEmpty())
        return path;
    return mapToScene(path);
}

QPen MXVImageEditorGraphicsView::toolPen(const QColor& colour) const
{
    // The scene must be set, because it is dereferenced here.
    return EditorShapes::penForTool(m_tool, colour, m_scene->lineWidth(), m_scene->outlineWidth());
}

void MXVImageEditorGraphicsView::finish(bool shape)
{
    // Only shape tools reset the scene's draw state. Single-release tools never changed it, so
    // they pass false.
    stopWaitCursor();
    m_tool = EditorTool::None;
    if (shape && m_scene)
        m_scene->setDrawState(DrawState::Idle);
}

void MXVImageEditorGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases are handled only while a scene exists and a drawing tool is armed. The base view
    // handles every release afterwards.
    if (m_scene && EditorTool::isDrawing(m_tool))
        release(event);
    QGraphicsView::mouseReleaseEvent(event);
}

void MXVImageEditorGraphicsView::release(QMouseEvent* event)
{
    // at is in scene coordinates. OutlinePath gets the raw view position, because pathForTool does
    // its own mapping.
    const QPointF at = mapToScene(event->pos());
    switch (EditorShapes::kindOfTool(m_tool)) {
    case Kind::FilledPolygon:
        placeFilledPolygon(at);
        break;
    case Kind::OutlinePath:
        placeOutline(event->localPos());
        break;
    case Kind::FilledCircle:
        placeFilledCircle(at);
        break;
    case Kind::CharacterSymbol:
        placeCharacterSymbol(at);
        break;
    case Kind::Text:
        placeText(at);
        break;
    case Kind::Line:
        releaseLine(at);
        break;
    case Kind::Rectangle:
        releaseRectangle(at);
        break;
    case Kind::Ellipse:
        releaseEllipse(at);
        break;
    case Kind::Polyline:
        releasePolyline(at, event->button());
        break;
    case Kind::Freehand:
        releaseFreehand(at);
        break;
    case Kind::Nothing:
        break;
    }
}

void MXVImageEditorGraphicsView::placeFilledPolygon(const QPointF& at)
{
    const QColor colour = m_scene->color();
    auto* item = m_scene->addPolygon(polygonForTool(m_tool), toolPen(colour),
                                     EditorShapes::brushForTool(m_tool, colour));
    // Winding fill keeps overlapping parts of the polygon filled.
    item->setFillRule(Qt::WindingFill);
    centreOn(item, at);
    selectOnly(item);
    // Scaling comes after centring, so the shape grows about the clicked point.
    item->setScale(m_scene->scaleFactor());
    finish(false);
}

void MXVImageEditorGraphicsView::placeOutline(const QPointF& position)
{
    const QColor colour = m_scene->color();
    const QPainterPath path = pathForTool(m_tool, position);
    QGraphicsPathItem* item = m_scene->addPath(path, toolPen(colour), Qt::NoBrush);
    // SymbolX and Asterisk keep the position their path was built at and only get their origin
    // centred. Other outlines are centred on the clicked point.
    if (m_tool == EditorTool::SymbolX || m_tool == EditorTool::Asterisk)
        originAtCentre(item);
    else
        centreOn(item, mapToScene(position.toPoint()));
    selectOnly(item);
    finish(false);
}

void MXVImageEditorGraphicsView::placeFilledCircle(const QPointF& at)
{
    const QColor colour = m_scene->color();
    // 15.5, not 16.5: the centre lies one unit right of and below the click.
    auto* item = m_scene->addEllipse(QRectF(at.x() - 15.5, at.y() - 15.5, 33, 33), toolPen(colour),
                                     EditorShapes::brushForTool(m_tool, colour));
    originAtCentre(item);
    selectOnly(item);
    item->setScale(m_scene->scaleFactor());
    finish(false);
}

void MXVImageEditorGraphicsView::placeCharacterSymbol(const QPointF& at)
{
    EditorShapes::CharacterSymbol symbol;
    // A tool without a character symbol places nothing, and the tool stays armed.
    if (!EditorShapes::characterSymbolForTool(m_tool, &symbol))
        return;
    auto* item = new MXVGraphicsTextItem;
    item->setEditorScene(m_scene);
    QFont font(symbol.family);
    font.setPointSizeF(m_scene->scaleFactor() * symbol.sizeFactor);
    // Bold uses weight 75 instead of the normal weight.
    font.setWeight(symbol.bold ? 75 : QFont::Normal);
    item->setFont(font);
    item->setPlainText(QString(SymbolFonts::mapCharacter(symbol.family, symbol.character)));
    item->setSymbol(true);
    item->setFontFamily(symbol.family);
    item->setFontSize(qRound(m_scene->scaleFactor() * symbol.sizeFactor));
    item->setBold(symbol.bold);
    item->setColor(m_scene->color());
    m_scene->addItem(item);
    centreOn(item, at);
    selectOnly(item);
    // The colour is merged into every character of the document. setColor above only records it
    // for the item.
    QTextCharFormat format;
    format.setForeground(QBrush(m_scene->color(), Qt::SolidPattern));
    QTextCursor cursor(item->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    finish(false);
}

void MXVImageEditorGraphicsView::placeText(const QPointF& at)
{
    QTextDocument* pending = m_scene->textDocument();
    if (!pending || pending->isEmpty())
        return; // stays armed until there is a text
    auto* item = new MXVGraphicsTextItem;
    item->setEditorScene(m_scene);
    item->setBold(m_scene->bold());
    item->setItalic(m_scene->italic());
    item->setUnderline(m_scene->underline());
    item->setFontFamily(m_scene->fontFamily());
    item->setFontSize(m_scene->fontSize());
    m_scene->addItem(item);
    // takeTextDocument runs first and makes the item the document's parent, so the scene forgets
    // it. adoptDocument then deletes the item's own first document.
    item->adoptDocument(m_scene->takeTextDocument(item));
    centreOn(item, at);
    selectOnly(item);
    // Only the colour setting is recorded; the adopted document keeps its own formatting.
    item->setColor(m_scene->textColor());
    // Own symbols are marked as symbols, so a double click does not reopen them.
    if (m_tool == EditorTool::OwnSymbol)
        item->setSymbol(true);
    finish(false);
}

void MXVImageEditorGraphicsView::releaseLine(const QPointF& at)
{
    const QPen pen = toolPen(m_scene->color());
    // The first release creates a zero-length line at the click and records the start. The second
    // release sets the end and finishes the line.
    if (m_scene->m_drawState == DrawState::LineArmed) {
        m_scene->m_rubberLine = m_scene->addLine(QLineF(at, at), pen);
        m_scene->m_rubberLine->setFlags(Movable);
        m_scene->m_startPoint = at;
        m_scene->m_drawState = DrawState::LineDrawing;
    } else if (m_scene->m_drawState == DrawState::LineDrawing) {
        if (QGraphicsLineItem* line = m_scene->m_rubberLine) {
            line->setLine(QLineF(m_scene->m_startPoint, at));
            originAtCentre(line);
            selectOnly(line);
        }
        // The scene forgets the finished line, so a later abortDrawing does not delete it.
        m_scene->m_rubberLine = nullptr;
        finish(true);
    }
}

void MXVImageEditorGraphicsView::releaseRectangle(const QPointF& at)
{
    const int state = m_scene->m_drawState;
    // Squares and rectangles share the rubber rect; the state decides whether the geometry is a
    // square or a spanned rectangle.
    if (state == DrawState::SquareArmed || state == DrawState::RectangleArmed) {
        const QPen pen = toolPen(m_scene->color());
        m_scene->m_rubberRect = m_scene->addRect(QRectF(at, QSizeF(0, 0)), pen, Qt::NoBrush);
        m_scene->m_rubberRect->setFlags(Movable);
        m_scene->m_startPoint = at;
        m_scene->m_drawState =
            state == DrawState::SquareArmed ? DrawState::SquareDrawing : DrawState::RectangleDrawing;
    } else if (state == DrawState::SquareDrawing || state == DrawState::RectangleDrawing) {
        if (QGraphicsRectItem* rect = m_scene->m_rubberRect) {
            rect->setRect(state == DrawState::SquareDrawing
                              ? MXVImageEditorGraphicsScene::squareFrom(m_scene->m_startPoint, at)
                              : MXVImageEditorGraphicsScene::spanned(m_scene->m_startPoint, at));
            originAtCentre(rect);
            selectOnly(rect);
        }
        m_scene->m_rubberRect = nullptr;
        finish(true);
    }
}

void MXVImageEditorGraphicsView::releaseEllipse(const QPointF& at)
{
    const int state = m_scene->m_drawState;
    if (state == DrawState::CircleArmed || state == DrawState::EllipseArmed) {
        const QPen pen = toolPen(m_scene->color());
        // A circle starts from a null rectangle and an ellipse from an empty one at the click; the
        // first move gives either its real size.
        const QRectF empty = state == DrawState::CircleArmed ? QRectF() : QRectF(at, QSizeF(0, 0));
        m_scene->m_rubberEllipse = m_scene->addEllipse(empty, pen, Qt::NoBrush);
        m_scene->m_rubberEllipse->setFlags(Movable);
        m_scene->m_startPoint = at;
        m_scene->m_drawState =
            state == DrawState::CircleArmed ? DrawState::CircleDrawing : DrawState::EllipseDrawing;
    } else if (state == DrawState::CircleDrawing || state == DrawState::EllipseDrawing) {
        if (QGraphicsEllipseItem* ellipse = m_scene->m_rubberEllipse) {
            ellipse->setRect(state == DrawState::CircleDrawing
                                 ? MXVImageEditorGraphicsScene::circleAround(m_scene->m_startPoint, at)
                                 : MXVImageEditorGraphicsScene::spanned(m_scene->m_startPoint, at));
            originAtCentre(ellipse);
            selectOnly(ellipse);
        }
        m_scene->m_rubberEllipse = nullptr;
        finish(true);
    }
}

void MXVImageEditorGraphicsView::finishPath()
{
    if (QGraphicsPathItem* path = m_scene->m_currentPath) {
        originAtCentre(path);
        selectOnly(path);
    }
    // The finished path is forgotten, so abortDrawing leaves it in the scene.
    m_scene->m_currentPath = nullptr;
}

QGraphicsPathItem* MXVImageEditorGraphicsView::startPath(const QPointF& at, const QPen& pen)
{
    // A path that holds only its start point counts as empty, and a path
    // item made from an empty path drops it: the first line would then
    // start at the scene's origin. The start point is set on the item.
    QGraphicsPathItem* path = m_scene->addPath(QPainterPath(), pen, Qt::NoBrush);
    path->setPath(QPainterPath(at));
    path->setFlags(Movable);
    return path;
}

void MXVImageEditorGraphicsView::releasePolyline(const QPointF& at, Qt::MouseButton button)
{
    const int state = m_scene->m_drawState;
    // The first release starts the path and a rubber line from the click.
    if (state == DrawState::PolylineArmed) {
        const QPen pen = toolPen(m_scene->color());
        QGraphicsPathItem* path = startPath(at, pen);
        m_scene->m_currentPath = path;
        m_scene->m_drawState = DrawState::PolylineDrawing;
        m_scene->m_rubberLine = m_scene->addLine(QLineF(at, at), pen);
        // The rubber line is only movable, never selectable, and it is deleted when the polyline
        // ends.
        m_scene->m_rubberLine->setFlags(QGraphicsItem::ItemIsMovable);
        m_scene->m_startPoint = at;
        return;
    }
    if (state != DrawState::PolylineDrawing)
        return;
    const bool rightButton = button == Qt::RightButton;
    QGraphicsPathItem* path = m_scene->m_currentPath;
    // A Ctrl release adds the clicked point and ends the polyline. A right-button release ends it
    // without adding a point.
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier) || rightButton) {
        if (!rightButton && path) {
            QPainterPath p = path->path();
            p.lineTo(path->mapFromScene(at));
            path->setPath(p);
        }
        finishPath();
        finish(true);
        // Deleted after finishing, so only the finished path stays in the scene.
        delete m_scene->m_rubberLine;
        m_scene->m_rubberLine = nullptr;
        return;
    }
    // Any other release adds a vertex, and the rubber line starts again from it.
    if (path) {
        QPainterPath p = path->path();
        p.lineTo(path->mapFromScene(at));
        path->setPath(p);
    }
    if (m_scene->m_rubberLine)
        m_scene->m_rubberLine->setLine(QLineF(at, at));
    m_scene->m_startPoint = at;
}

void MXVImageEditorGraphicsView::releaseFreehand(const QPointF& at)
{
    const int state = m_scene->m_drawState;
    // The first release starts the path; the scene's move events add points. The second release
    // adds the last point and ends it.
    if (state == DrawState::FreehandArmed) {
        m_scene->m_currentPath = startPath(at, toolPen(m_scene->color()));
        m_scene->m_drawState = DrawState::FreehandDrawing;
    } else if (state == DrawState::FreehandDrawing) {
        if (QGraphicsPathItem* path = m_scene->m_currentPath) {
            QPainterPath p = path->path();
            p.lineTo(path->mapFromScene(at));
            path->setPath(p);
        }
        finishPath();
        finish(true);
    }
}

void MXVImageEditorGraphicsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return && m_scene) {
        const int state = m_scene->drawState();
        // Return ends the path at the last point added, without a new vertex, and sets the state
        // to Idle directly instead of going through finish.
        if (state == DrawState::PolylineDrawing || state == DrawState::FreehandDrawing) {
            finishPath();
            stopWaitCursor();
            m_tool = EditorTool::None;
            if (state == DrawState::PolylineDrawing) {
                delete m_scene->m_rubberLine;
                m_scene->m_rubberLine = nullptr;
            }
            m_scene->setDrawState(DrawState::Idle);
            event->accept();
            return;
        }
    } else if (event->key() == Qt::Key_Escape) {
        // With a tool armed, Escape cancels it and drops the shape in progress.
        if (m_tool != EditorTool::None) {
            cancelDrawing();
            event->accept();
            return;
        }
        // The editor closes its open tool pop-up first.
        QWidget* editor = parentWidget();
        // The editor is found by class name and called by method name. If no such editor or method
        // exists, hidden stays false and the base view handles the key.
        while (editor && !editor->inherits("MXVImageEditorWidget"))
            editor = editor->parentWidget();
        bool hidden = false;
        if (editor)
            QMetaObject::invokeMethod(editor, "hideToolPopups", Qt::DirectConnection,
                                      Q_RETURN_ARG(bool, hidden));
        if (hidden) {
            event->accept();
            return;
        }
    }
    QGraphicsView::keyPressEvent(event);
}

void MXVImageEditorGraphicsView::enterEvent(QEvent* event)
{
    // While a tool is armed, the cursor shows a drag-copy shape inside the view and a forbidden
    // shape outside it.
    if (m_tool != EditorTool::None) {
        stopWaitCursor();
        changeOverrideCursor(QCursor(Qt::DragCopyCursor));
    }
    QGraphicsView::enterEvent(event);
}

void MXVImageEditorGraphicsView::leaveEvent(QEvent* event)
{
    if (m_tool != EditorTool::None) {
        stopWaitCursor();
        changeOverrideCursor(QCursor(Qt::ForbiddenCursor));
    }
    QGraphicsView::leaveEvent(event);
}

void MXVImageEditorGraphicsView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    // The whole scene is fitted into the view on every show, keeping its aspect ratio.
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

/*
 * Holds the photo editor's drawing state and one pending text document. setTextDocument stores a
 * clone owned by the scene; takeTextDocument hands it to a new parent; dropPendingDocument deletes
 * it only while the scene still owns it. The friend view creates the rubber items and advances
 * m_drawState. mouseMoveEvent reshapes the item in progress between m_startPoint and the pointer.
 */
#include "media/MXVImageEditorGraphicsScene.h"

#include "common/WaitCursor.h"
#include "media/EditorShapes.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QTextDocument>

#include <cmath>

MXVImageEditorGraphicsScene::MXVImageEditorGraphicsScene() : QGraphicsScene(nullptr) {}

MXVImageEditorGraphicsScene::~MXVImageEditorGraphicsScene() = default;

void MXVImageEditorGraphicsScene::dropPendingDocument()
{
    // A copy no text object took is ours; one an object took belongs to it.
    if (m_textDocument && m_textDocument->parent() == this)
        delete m_textDocument;
    m_textDocument = nullptr;
}

void MXVImageEditorGraphicsScene::setTextDocument(QTextDocument* document)
{
    // The clone is made before the old copy is dropped, so passing the pending document itself
    // still yields a valid copy.
    QTextDocument* copy = document ? document->clone(this) : nullptr;
    dropPendingDocument();
    m_textDocument = copy;
}

void MXVImageEditorGraphicsScene::clearTextDocument()
{
    dropPendingDocument();
}

QTextDocument* MXVImageEditorGraphicsScene::takeTextDocument(QObject* owner)
{
    QTextDocument* document = m_textDocument;
    // Once taken, the document is out of the scene's reach, and clearTextDocument cannot delete
    // it.
    m_textDocument = nullptr;
    if (document)
        document->setParent(owner);
    return document;
}

void MXVImageEditorGraphicsScene::slotTextColor(QColor* colour)
{
    if (colour)
        m_textColor = *colour;
}

void MXVImageEditorGraphicsScene::abortDrawing()
{
    dropPendingDocument();
    // Deleting a graphics item also removes it from the scene. The pointers are reset so that
    // finished shapes handed on by the view are never deleted here.
    delete m_currentPath;
    m_currentPath = nullptr;
    delete m_rubberLine;
    m_rubberLine = nullptr;
    delete m_rubberRect;
    m_rubberRect = nullptr;
    delete m_rubberEllipse;
    m_rubberEllipse = nullptr;
    m_drawState = DrawState::Idle;
    stopWaitCursor();
}

bool MXVImageEditorGraphicsScene::isShapeInProgress(const QGraphicsItem* item) const
{
    return item &&
           (item == m_currentPath || item == m_rubberLine || item == m_rubberRect || item == m_rubberEllipse);
}

QRectF MXVImageEditorGraphicsScene::squareFrom(const QPointF& anchor, const QPointF& to)
{
    // Example: anchor (10,10) and to (4,30) span 6 by 20, so the side is 20. to lies left of the
    // anchor, so left is -10, and the result is (-10,10,20,20).
    const QRectF span = spanned(anchor, to);
    const double side = std::max(span.width(), span.height());
    const double left = to.x() < anchor.x() ? anchor.x() - side : anchor.x();
    const double top = to.y() < anchor.y() ? anchor.y() - side : anchor.y();
    return QRectF(left, top, side, side);
}

QRectF MXVImageEditorGraphicsScene::spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// The radius is the distance to through. For centre (0,0) and through (3,4) it is 5, giving
// (-5,-5,10,10).
QRectF MXVImageEditorGraphicsScene::circleAround(const QPointF& centre, const QPointF& through)
{
    const double dx = through.x() - centre.x();
    const double dy = through.y() - centre.y();
    const double r = std::sqrt(dy * dy + dx * dx);
    return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
}

void MXVImageEditorGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF p = event->scenePos();
    // In a drawing state that has its item, the move only reshapes that item and is consumed.
    // Otherwise the base scene handles it, for selecting and moving items.
    switch (m_drawState) {
    case DrawState::LineDrawing:
    case DrawState::PolylineDrawing:
        if (m_rubberLine) {
            m_rubberLine->setLine(QLineF(m_startPoint, p));
            return;
        }
        break;
    case DrawState::SquareDrawing:
        if (m_rubberRect) {
            m_rubberRect->setRect(squareFrom(m_startPoint, p));
            return;
        }
        break;
    case DrawState::RectangleDrawing:
        if (m_rubberRect) {
            m_rubberRect->setRect(spanned(m_startPoint, p));
            return;
        }
        break;
    case DrawState::CircleDrawing:
        if (m_rubberEllipse) {
            m_rubberEllipse->setRect(circleAround(m_startPoint, p));
            return;
        }
        break;
    case DrawState::EllipseDrawing:
        if (m_rubberEllipse) {
            m_rubberEllipse->setRect(spanned(m_startPoint, p));
            return;
        }
        break;
    case DrawState::FreehandDrawing:
        if (m_currentPath) {
            QPainterPath path = m_currentPath->path();
            // The path lives in item coordinates, so the scene point is mapped before it is
            // appended.
            path.lineTo(m_currentPath->mapFromScene(p));
            m_currentPath->setPath(path);
            return;
        }
        break;
    default:
        break;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

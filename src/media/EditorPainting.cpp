/*
 * Renders the editor's graphics items onto a QPainter one at a time, mapping each item's geometry
 * to scene coordinates here instead of calling the items' own paint methods. paintItems isolates
 * each item with save and restore and a fresh clip. paintItem chooses the drawing by item class:
 * polygons and ellipses map their own points, while text, lines, rectangles and paths are drawn in
 * item coordinates after place has moved the painter.
 */
#include "media/EditorPainting.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QTextDocument>

namespace EditorPainting {

namespace {

// Translates to the item's scene origin, then turns and scales as the item.
void place(QPainter& painter, const QGraphicsItem* item)
{
    painter.translate(item->sceneTransform().map(QPointF(0, 0)));
    painter.rotate(item->rotation());
    painter.scale(item->scale(), item->scale());
}

void paintItem(QPainter& painter, QGraphicsItem* item)
{
    if (auto* polygon = qgraphicsitem_cast<QGraphicsPolygonItem*>(item)) {
        QPen pen = polygon->pen();
        // The polygon is mapped to scene points, so the painter carries no scale, and the pen
        // width is scaled here to match the item.
        pen.setWidthF(pen.widthF() * polygon->scale());
        painter.setPen(pen);
        painter.setBrush(polygon->brush());
        painter.setRenderHint(QPainter::Antialiasing, true);
        // WindingFill also fills the parts where the outline overlaps itself.
        painter.drawPolygon(polygon->mapToScene(polygon->polygon()), Qt::WindingFill);
    } else if (auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item)) {
        const QRectF r = ellipse->rect();
        painter.setPen(ellipse->pen());
        painter.setBrush(ellipse->brush());
        // The origin moves to the rectangle's centre in the scene, so the ellipse is drawn around
        // 0,0 with both radii multiplied by the item's scale.
        painter.translate(ellipse->mapToScene(QPointF(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5)));
        painter.rotate(ellipse->rotation());
        painter.drawEllipse(QPointF(0, 0), r.width() * 0.5 * ellipse->scale(),
                            r.height() * 0.5 * ellipse->scale());
    } else if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) {
        place(painter, text);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        QAbstractTextDocumentLayout::PaintContext context;
        // -1 keeps the layout from drawing a text cursor into the picture.
        context.cursorPosition = -1;
        // Text without a colour of its own comes out black, as on the screen,
        // whatever the desktop's theme.
        context.palette.setColor(QPalette::Text, Qt::black);
        if (QTextDocument* document = text->document())
            document->documentLayout()->draw(&painter, context);
    } else if (auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item)) {
        painter.setPen(line->pen());
        place(painter, line);
        painter.drawLine(line->line());
    } else if (auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item)) {
        painter.setPen(rect->pen());
        // Rectangles and paths are drawn as outlines only, whatever brush the item holds.
        painter.setBrush(Qt::NoBrush);
        place(painter, rect);
        painter.drawRect(rect->rect());
    } else if (auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(item)) {
        painter.setPen(path->pen());
        painter.setBrush(Qt::NoBrush);
        place(painter, path);
        painter.drawPath(path->path());
    }
}

} // namespace

void paintItems(QPainter& painter, const QList<QGraphicsItem*>& items, const QGraphicsItem* background,
                const QRect& clip)
{
    for (QGraphicsItem* item : items) {
        if (item == background)
            continue;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The clip is set before any item transform, so it is in the picture's pixel coordinates;
        // ReplaceClip replaces any clip the painter already had.
        painter.setClipRect(clip, Qt::ReplaceClip);
        paintItem(painter, item);
        painter.restore();
    }
}

} // namespace EditorPainting

#pragma once

#include <QList>
#include <QRect>

class QGraphicsItem;
class QPainter;

namespace EditorPainting {

// Paints the photo editor's drawing objects into the picture the painter is
// open on, in the order given (bottom first), each clipped to clip. Scene
// coordinates are the picture's pixel coordinates. The background item and
// items of other classes are left out.
void paintItems(QPainter& painter, const QList<QGraphicsItem*>& items, const QGraphicsItem* background,
                const QRect& clip);

} // namespace EditorPainting

#pragma once

#include <QGraphicsView>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

class MXVImageEditorGraphicsScene;

// The photo editor's canvas view: turns mouse releases into drawing objects
// according to the tool the editor chose. Nothing happens on a press; each
// object is finished on a release, and the tool returns to none after it.
class MXVImageEditorGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MXVImageEditorGraphicsView(QWidget* parent = nullptr);

    void setEditorScene(MXVImageEditorGraphicsScene* scene) { m_scene = scene; }
    MXVImageEditorGraphicsScene* editorScene() const { return m_scene; }
    void setTool(int tool) { m_tool = tool; }
    int tool() const { return m_tool; }
    // Disarms the tool and removes the shape in progress.
    void cancelDrawing();

    static QPolygonF polygonForTool(int code);
    // The outline of codes 5 to 8, 31 and 33 around the release position (view
    // pixels), mapped to the scene; empty for other codes.
    QPainterPath pathForTool(int code, const QPointF& position) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void release(QMouseEvent* event);
    // The pen of the current tool in the colour, with the scene's widths.
    QPen toolPen(const QColor& colour) const;
    void finish(bool shape);
    void finishPath();
    // A new selectable, movable path item that starts at the point.
    QGraphicsPathItem* startPath(const QPointF& at, const QPen& pen);
    void placeFilledPolygon(const QPointF& at);
    void placeOutline(const QPointF& position);
    void placeFilledCircle(const QPointF& at);
    void placeCharacterSymbol(const QPointF& at);
    void placeText(const QPointF& at);
    void releaseLine(const QPointF& at);
    void releaseRectangle(const QPointF& at);
    void releaseEllipse(const QPointF& at);
    void releasePolyline(const QPointF& at, Qt::MouseButton button);
    void releaseFreehand(const QPointF& at);

    MXVImageEditorGraphicsScene* m_scene = nullptr;
    int m_tool = 0;
};

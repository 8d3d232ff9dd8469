#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QPointF>
#include <QString>

class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsPathItem;
class QGraphicsRectItem;
class QTextDocument;

// The photo editor's drawing surface: holds the drawing colour and widths, the
// text settings for the next text object, and the shape in progress, which
// follows the pointer until the view finishes it.
class MXVImageEditorGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

    friend class MXVImageEditorGraphicsView;

public:
    MXVImageEditorGraphicsScene();
    ~MXVImageEditorGraphicsScene() override;

    void setColor(const QColor& colour) { m_colour = colour; }
    QColor color() const { return m_colour; }
    void setLineWidth(int width) { m_lineWidth = width; }
    int lineWidth() const { return m_lineWidth; }
    void setOutlineWidth(double width) { m_outlineWidth = width; }
    double outlineWidth() const { return m_outlineWidth; }
    void setScaleFactor(double factor) { m_scaleFactor = factor; }
    double scaleFactor() const { return m_scaleFactor; }
    void setDrawState(int state) { m_drawState = state; }
    int drawState() const { return m_drawState; }

    void setTextColor(const QColor& colour) { m_textColor = colour; }
    QColor textColor() const { return m_textColor; }
    QString fontFamily() const { return m_fontFamily; }
    int fontSize() const { return m_fontSize; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool underline() const { return m_underline; }

    // Keeps a copy of the document for the next text object. A pending copy
    // that no object took is deleted; an object's document lives with it.
    void setTextDocument(QTextDocument* document);
    void clearTextDocument();
    QTextDocument* textDocument() const { return m_textDocument; }
    // Hands the pending document to its new owner; the scene forgets it.
    QTextDocument* takeTextDocument(QObject* owner);

    // Removes the shape in progress and forgets the pending text.
    void abortDrawing();

    QGraphicsLineItem* rubberLine() const { return m_rubberLine; }
    QGraphicsRectItem* rubberRect() const { return m_rubberRect; }
    QGraphicsEllipseItem* rubberEllipse() const { return m_rubberEllipse; }
    QGraphicsPathItem* currentPath() const { return m_currentPath; }
    QPointF startPoint() const { return m_startPoint; }
    // One of the items of the shape in progress, which the scene still
    // draws into: it must not be deleted from outside.
    bool isShapeInProgress(const QGraphicsItem* item) const;

    // The square with its corner at anchor that extends towards to, its side
    // the larger of the two distances.
    static QRectF squareFrom(const QPointF& anchor, const QPointF& to);
    static QRectF spanned(const QPointF& a, const QPointF& b);
    static QRectF circleAround(const QPointF& centre, const QPointF& through);

public slots:
    void slotTextBold(bool bold) { m_bold = bold; }
    void slotTextItalic(bool italic) { m_italic = italic; }
    void slotTextUnderline(bool underline) { m_underline = underline; }
    void slotTextColor(QColor* colour);
    void slotFontFamily(const QString& family) { m_fontFamily = family; }
    void slotFontSize(int size) { m_fontSize = size; }

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void dropPendingDocument();

    QTextDocument* m_textDocument = nullptr;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    QColor m_textColor;
    QString m_fontFamily;
    int m_fontSize = 0;
    QColor m_colour = Qt::red;
    int m_lineWidth = 5;
    double m_outlineWidth = 1.3;
    double m_scaleFactor = 1.0;
    QGraphicsLineItem* m_rubberLine = nullptr;
    QGraphicsRectItem* m_rubberRect = nullptr;
    QGraphicsEllipseItem* m_rubberEllipse = nullptr;
    QGraphicsPathItem* m_currentPath = nullptr;
    int m_drawState = 0;
    QPointF m_startPoint;
};

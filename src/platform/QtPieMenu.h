#pragma once

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QWidget>

class QAction;

// A circular pop-up menu: its items sit as sectors of a ring around the point
// where it was opened, the first at the top and the others clockwise. Each
// item is an action owned by the menu; choosing an enabled item hides the menu
// and triggers the action. A press outside the ring, a click in its centre or
// Escape closes the menu without a choice.
class QtPieMenu : public QWidget
{
    Q_OBJECT

public:
    explicit QtPieMenu(const QString& title, QWidget* parent = nullptr);
    ~QtPieMenu() override;

    QString title() const { return m_title; }

    // Radius of the empty centre and of the ring's outer edge, in pixels.
    void setInnerRadius(int radius);
    int innerRadius() const { return m_innerRadius; }
    void setOuterRadius(int radius);
    int outerRadius() const { return m_outerRadius; }

    // Appends an item with an icon and an optional text (shown as its tool
    // tip); connect to the returned action's triggered() signal.
    QAction* addItem(const QIcon& icon, const QString& text = QString());
    int count() const { return m_items.size(); }
    QAction* itemAction(int index) const;

    // An out-of-range index is ignored, and reads as disabled.
    void setItemEnabled(int index, bool enabled);
    bool isItemEnabled(int index) const;

    // Opens the menu centred on a screen position, moved inside the screen
    // when it would stick out. A menu without items does not open.
    void popup(const QPoint& globalPos);

    // The item under a point in the menu's own coordinates; -1 for the centre
    // and outside the ring.
    int itemAt(const QPoint& pos) const;
    // The middle of an item's sector in the menu's own coordinates.
    QPoint itemCenter(int index) const;
    // The item that Return would choose; -1 when none.
    int highlightedItem() const { return m_highlighted; }

signals:
    void aboutToShow();
    void aboutToHide();
    // An enabled item was chosen; emitted before its action triggers.
    void activated(int index);
    // The menu closed without a choice.
    void canceled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateGeometryAndMask();
    void setHighlighted(int index);
    // The next enabled item from index in the direction step (+1 clockwise).
    int nextEnabled(int index, int step) const;
    void activate(int index);
    int iconExtent() const;
    double sectorDegrees() const;

    QString m_title;
    QList<QAction*> m_items;
    int m_innerRadius = 10;
    int m_outerRadius = 90;
    int m_highlighted = -1;
    // A press started inside the open menu; only then a release in the centre closes it.
    bool m_pressedInside = false;
    // Set while a choice closes the menu, so hiding does not count as cancelling.
    bool m_choosing = false;
};

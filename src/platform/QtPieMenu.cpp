/*
 * Implements a ring-shaped pop-up menu whose items are QActions shown as equal sectors, item 0
 * centred at the top and the rest clockwise. Geometry, hit testing and painting all derive from
 * the two radii, the item count and sectorDegrees. m_highlighted is the shared selection state:
 * mouse moves, presses, arrow keys and setItemEnabled change it only through setHighlighted, which
 * also updates the tool tip. Choosing an item goes through activate, which hides the menu before
 * triggering the action. hideEvent emits canceled only when that hide did not come from activate.
 */
#include "platform/QtPieMenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>
#include <QtMath>

#include <cmath>

namespace {
// Room around the ring for its border line.
constexpr int kBorder = 2;
} // namespace

QtPieMenu::QtPieMenu(const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_title(title)
{
    // The window is square, but the mask and the translucent background leave only the disc
    // visible.
    setAttribute(Qt::WA_TranslucentBackground);
    // Hover highlighting needs move events even when no button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(title);
    updateGeometryAndMask();
}

QtPieMenu::~QtPieMenu() = default;

void QtPieMenu::setInnerRadius(int radius)
{
    m_innerRadius = qMax(0, radius);
    updateGeometryAndMask();
}

void QtPieMenu::setOuterRadius(int radius)
{
    m_outerRadius = qMax(1, radius);
    updateGeometryAndMask();
}

void QtPieMenu::updateGeometryAndMask()
{
    // Room for the border on both sides: an outer radius of 90 gives a 184 by 184 window.
    const int side = 2 * (m_outerRadius + kBorder);
    setFixedSize(side, side);
    setMask(QRegion(0, 0, side, side, QRegion::Ellipse));
    update();
}

QAction* QtPieMenu::addItem(const QIcon& icon, const QString& text)
{
    auto* action = new QAction(icon, text, this);
    // A changed icon, text or enabled state repaints the menu.
    connect(action, &QAction::changed, this, qOverload<>(&QWidget::update));
    m_items.append(action);
    update();
    return action;
}

QAction* QtPieMenu::itemAction(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void QtPieMenu::setItemEnabled(int index, bool enabled)
{
    if (QAction* action = itemAction(index)) {
        action->setEnabled(enabled);
        if (!enabled && m_highlighted == index)
            setHighlighted(-1);
    }
}

bool QtPieMenu::isItemEnabled(int index) const
{
    const QAction* action = itemAction(index);
    return action && action->isEnabled();
}

void QtPieMenu::popup(const QPoint& globalPos)
{
    if (m_items.isEmpty())
        return;
    // Centres the menu on the position; it is then pushed back inside the screen's available area.
    QPoint topLeft = globalPos - QPoint(width() / 2, height() / 2);
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // When the menu is wider than the area, qMax keeps qBound's upper limit from falling below
        // its lower one, so the menu aligns with the area's left edge.
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - width() + 1)));
        topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - height() + 1)));
    }
    // Clears state left over from the last opening, so the release of the opening press cannot
    // choose or close anything.
    m_highlighted = -1;
    m_pressedInside = false;
    m_choosing = false;
    emit aboutToShow();
    move(topLeft);
    show();
    raise();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

double QtPieMenu::sectorDegrees() const
{
    return m_items.isEmpty() ? 360.0 : 360.0 / m_items.size();
}

int QtPieMenu::itemAt(const QPoint& pos) const
{
    if (m_items.isEmpty())
        return -1;
    const QPointF centre = QRectF(rect()).center();
    // Uses the pixel's middle, and flips y so that up is positive, as atan2 expects.
    const double dx = pos.x() + 0.5 - centre.x();
    const double dy = centre.y() - (pos.y() + 0.5);
    const double distance = std::hypot(dx, dy);
    if (distance < m_innerRadius || distance > m_outerRadius)
        return -1;
    // Degrees clockwise from the top, shifted so item 0's sector starts at 0.
    double angle = 90.0 - qRadiansToDegrees(std::atan2(dy, dx)) + sectorDegrees() / 2.0;
    // Adding 720 keeps the value positive before fmod. With 4 items (90° sectors), a point
    // straight above gives 90 - 90 + 45 = 45, which is item 0; a point to the right gives 135,
    // which is item 1.
    angle = std::fmod(angle + 720.0, 360.0);
    // The clamp catches an angle of exactly 360 after rounding.
    return qBound(0, static_cast<int>(angle / sectorDegrees()), m_items.size() - 1);
}

QPoint QtPieMenu::itemCenter(int index) const
{
    const QPointF centre = QRectF(rect()).center();
    const double radius = (m_innerRadius + m_outerRadius) / 2.0;
    // Item i is centred i sectors clockwise from the top, on the circle halfway across the ring.
    const double angle = qDegreesToRadians(90.0 - index * sectorDegrees());
    return QPointF(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle)).toPoint();
}

int QtPieMenu::iconExtent() const
{
    const double ring = m_outerRadius - m_innerRadius;
    // Arc length per item on the middle circle. With radii 10 and 90 and 4 items, the ring gives
    // 48 and the arc about 47, so the icon is clamped to 32.
    const double arc = 2.0 * M_PI * (m_innerRadius + m_outerRadius) / 2.0 / qMax(1, m_items.size());
    return qBound(8, static_cast<int>(qMin(ring * 0.6, arc * 0.6)), 32);
}

void QtPieMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QRectF outer(centre.x() - m_outerRadius, centre.y() - m_outerRadius, 2.0 * m_outerRadius,
                       2.0 * m_outerRadius);
    const QRectF inner(centre.x() - m_innerRadius, centre.y() - m_innerRadius, 2.0 * m_innerRadius,
                       2.0 * m_innerRadius);

    painter.setPen(QPen(palette().color(QPalette::Mid), 1.0));
    painter.setBrush(palette().brush(QPalette::Window));
    painter.drawEllipse(outer);

    if (m_highlighted >= 0) {
        // QPainter angles run counter-clockwise from three o'clock, in degrees.
        const double start = 90.0 - m_highlighted * sectorDegrees() + sectorDegrees() / 2.0;
        QPainterPath sector;
        sector.moveTo(centre);
        sector.arcTo(outer, start, -sectorDegrees());
        sector.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().brush(QPalette::Highlight));
        painter.drawPath(sector);
    }

    if (m_items.size() > 1) {
        painter.setPen(QPen(palette().color(QPalette::Midlight), 1.0));
        for (int i = 0; i < m_items.size(); ++i) {
            // The lines are drawn at the sector boundaries, half a sector past each item's centre.
            const double angle = qDegreesToRadians(90.0 - (i + 0.5) * sectorDegrees());
            const QPointF direction(std::cos(angle), -std::sin(angle));
            painter.drawLine(centre + direction * m_innerRadius, centre + direction * m_outerRadius);
        }
    }

    // The inner disc also covers the point of the highlight wedge, which was drawn down to the
    // centre.
    if (m_innerRadius > 0) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1.0));
        painter.setBrush(palette().brush(QPalette::Button));
        painter.drawEllipse(inner);
    }

    const int extent = iconExtent();
    for (int i = 0; i < m_items.size(); ++i) {
        const QAction* action = m_items.at(i);
        QIcon::Mode mode = QIcon::Normal;
        if (!action->isEnabled())
            mode = QIcon::Disabled;
        else if (i == m_highlighted)
            mode = QIcon::Selected;
        QRect box(0, 0, extent, extent);
        box.moveCenter(itemCenter(i));
        action->icon().paint(&painter, box, Qt::AlignCenter, mode);
    }
}

void QtPieMenu::setHighlighted(int index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    const QAction* action = itemAction(index);
    // Out-of-range indexes, including -1, clear the tool tip.
    setToolTip(action ? action->text() : QString());
    update();
}

void QtPieMenu::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->pos());
    // Disabled items and points off the ring never stay highlighted.
    setHighlighted(isItemEnabled(index) ? index : -1);
}

void QtPieMenu::leaveEvent(QEvent*)
{
    setHighlighted(-1);
}

void QtPieMenu::mousePressEvent(QMouseEvent* event)
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF offset = QPointF(event->pos()) - centre;
    if (std::hypot(offset.x(), offset.y()) > m_outerRadius) {
        // Outside the ring (the corners of the square window): like a press elsewhere.
        hide();
        return;
    }
    // Only a press that reaches the menu itself arms closing on a release in the centre.
    m_pressedInside = true;
    const int index = itemAt(event->pos());
    setHighlighted(isItemEnabled(index) ? index : -1);
}

void QtPieMenu::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = itemAt(event->pos());
    // A release on a disabled item neither chooses nor closes.
    if (index >= 0) {
        if (isItemEnabled(index))
            activate(index);
        return;
    }
    // The release of the press that opened the menu lands in the centre: it
    // must not close it again. A click in the centre does.
    if (m_pressedInside && rect().contains(event->pos()))
        hide();
}

void QtPieMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        setHighlighted(nextEnabled(m_highlighted, 1));
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        // With nothing highlighted, stepping back from 0 lands on the last enabled item; stepping
        // forward from -1 lands on the first.
        setHighlighted(nextEnabled(m_highlighted < 0 ? 0 : m_highlighted, -1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (isItemEnabled(m_highlighted))
            activate(m_highlighted);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

int QtPieMenu::nextEnabled(int index, int step) const
{
    const int n = m_items.size();
    for (int i = 1; i <= n; ++i) {
        // Wraps both directions: with 5 items, index 0 and step -1 give ((-1 % 5) + 5) % 5 = 4.
        const int candidate = ((index + step * i) % n + n) % n;
        if (isItemEnabled(candidate))
            return candidate;
    }
    // Reached when no item is enabled, or when there are no items and the loop does not run.
    return -1;
}

void QtPieMenu::activate(int index)
{
    QAction* action = itemAction(index);
    // hide() runs hideEvent before it returns; the flag keeps that call from emitting canceled.
    m_choosing = true;
    hide();
    m_choosing = false;
    // activated is emitted after the menu is hidden and before the action triggers.
    emit activated(index);
    action->trigger();
}

void QtPieMenu::hideEvent(QHideEvent* event)
{
    // Whatever closed the menu, the highlight and press state are reset here.
    QWidget::hideEvent(event);
    m_highlighted = -1;
    m_pressedInside = false;
    QToolTip::hideText();
    emit aboutToHide();
    if (!m_choosing)
        emit canceled();
}

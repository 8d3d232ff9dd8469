/*
 * Sizes and places widgets against the primary screen's available area, and grows fields and
 * windows to what their texts and layouts need. Without a primary screen that area is an empty,
 * invalid rectangle. The fit and wrap helpers test for it, while centring and percent sizing then
 * work against a zero size.
 */
#include "common/ScreenHelpers.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace {
QRect availableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Half of a distance, rounded down also when the widget is larger than the screen.
int halfDown(int value)
{
    // Example: -5 gives -((1+5)/2) = -3, where -5/2 would truncate toward zero to -2; 7 gives 3.
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

int percentOf(int percent, int size)
{
    // Example: 75 percent of 1366 gives 1024.5, truncated to 1024.
    return static_cast<int>(percent * size * 0.01);
}
} // namespace

void centerWidgetOnScreen(QWidget* widget)
{
    if (!widget)
        return;
    const QRect area = availableArea();
    // Example: an area 1920 wide and a widget 800 wide give x = 560.
    widget->move(halfDown(area.width() - widget->width()), halfDown(area.height() - widget->height()));
}

void resizeToScreenPercent(QWidget* widget, int widthPercent, int heightPercent, bool centre)
{
    if (!widget)
        return;
    const QRect area = availableArea();
    widget->resize(percentOf(widthPercent, area.width()), percentOf(heightPercent, area.height()));
    if (centre)
        centerWidgetOnScreen(widget);
}

void resizeWidthToScreenPercent(QWidget* widget, int widthPercent, bool centre)
{
    if (!widget)
        return;
    const QRect area = availableArea();
    widget->resize(percentOf(widthPercent, area.width()), widget->height());
    if (centre)
        centerWidgetOnScreen(widget);
}

float screenScaleFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Example: 144 logical dots per inch gives 1.5.
    return screen ? static_cast<float>(screen->logicalDotsPerInchX() / 96.0) : 1.0f;
}

void widenLineEditToShow(QLineEdit* field, const QString& widestText, int reservedRight)
{
    // As the field measures its own size hint: the text, the field's inner
    // margin of two pixels a side and the cursor, then the style's frame.
    const QMargins text = field->textMargins();
    const QMargins contents = field->contentsMargins();
    const int inner = field->fontMetrics().horizontalAdvance(widestText) + 2 * 2 + 1 + text.left() +
                      text.right() + contents.left() + contents.right() + reservedRight;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    // The style adds its frame around the inner width; only the width of the result is used.
    const int needed =
        field->style()
            ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, field->height()), field)
            .width();
    // Both bounds only grow, so a wider field keeps its width and a fixed-width field becomes
    // fixed at the needed width.
    if (field->minimumWidth() < needed)
        field->setMinimumWidth(needed);
    if (field->maximumWidth() < needed)
        field->setMaximumWidth(needed);
}

void resizeToShowWrappedText(QWidget* window, int preferredWidth)
{
    QLayout* layout = window ? window->layout() : nullptr;
    if (!layout)
        return;
    layout->activate();
    const QRect area = availableArea();
    int width = std::max(layout->totalSizeHint().width(), preferredWidth);
    if (area.isValid())
        width = std::min(width, area.width());
    // The layout's minimum wins over the screen cap, so the window can end up wider than the
    // screen.
    width = std::max(width, layout->totalMinimumSize().width());
    // Height is taken at the chosen width, so wrapped labels get every line they need at that
    // width.
    int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    height = std::max(height, layout->totalMinimumSize().height());
    window->resize(width, height);
}

void growToLayout(QWidget* window)
{
    QLayout* layout = window ? window->layout() : nullptr;
    if (!layout)
        return;
    // Inner boxes first: a fixed minimum or maximum of a box with a layout
    // of its own would keep its contents from their room.
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    // findChildren lists each widget before its own children, so walking backward reaches the
    // innermost boxes first.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget* child = *it;
        if (child->isWindow())
            continue;
        if (!child->layout()) {
            // A button or text the form holds lower than its text.
            const int high = child->minimumSizeHint().height();
            const bool text = qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child);
            // Only buttons and labels placed by a layout are raised.
            if (!text || !child->parentWidget() || !child->parentWidget()->layout())
                continue;
            if (child->maximumHeight() < high)
                child->setMaximumHeight(high);
            if (child->minimumHeight() > 0 && child->minimumHeight() < high)
                child->setMinimumHeight(high);
            continue;
        }
        child->layout()->activate();
        const QSize needed = child->minimumSizeHint();
        // An unset (zero) minimum stays unset; a set minimum and the maximum grow to what the
        // box's layout needs.
        if (child->minimumSize() != QSize(0, 0))
            child->setMinimumSize(child->minimumSize().expandedTo(needed));
        child->setMaximumSize(child->maximumSize().expandedTo(needed));
    }
    layout->activate();
    const QSize least = layout->totalMinimumSize();
    window->setMinimumSize(window->minimumSize().expandedTo(least));
    window->setMaximumSize(window->maximumSize().expandedTo(least));
    window->resize(window->size().expandedTo(least));
}

void fitIntoScreen(QWidget* window)
{
    const QRect area = availableArea();
    if (!window || !area.isValid())
        return;
    // The title bar is not part of the window's size but takes screen room too.
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // Example: a 1080-high area with a 30-pixel title bar leaves 1050.
    const QSize room(area.width(), area.height() - titleBar);
    // Bounded first, then expanded, so the minimum size wins where the two clash.
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    // A window larger than the room sits at the area's left edge, just below the title bar's
    // height.
    window->move(area.x() + std::max(0, (room.width() - window->width()) / 2),
                 area.y() + titleBar + std::max(0, (room.height() - window->height()) / 2));
}

void keepInsideScreen(QWidget* window)
{
    const QRect area = availableArea();
    if (!window || !area.isValid())
        return;
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    QRect framed = window->frameGeometry();
    // The top is raised by the title bar where the frame does not already reach that high, so a
    // title bar leaving the area counts as outside.
    framed.setTop(std::min(framed.top(), window->geometry().top() - titleBar));
    if (!area.contains(framed))
        fitIntoScreen(window);
}

#include "common/ScreenHelpers.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {
QRect availableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Half of a distance, rounded down also when the widget is larger than the screen.
int halfDown(int value)
{
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

int percentOf(int percent, int size)
{
    return static_cast<int>(percent * size * 0.01);
}
} // namespace

void centerWidgetOnScreen(QWidget* widget)
{
    if (!widget)
        return;
    const QRect area = availableArea();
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
    return screen ? static_cast<float>(screen->logicalDotsPerInchX() / 96.0) : 1.0f;
}

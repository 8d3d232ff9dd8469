#pragma once

class QWidget;

// Sizes and positions relative to the available area of the primary screen.
void centerWidgetOnScreen(QWidget* widget);
void resizeToScreenPercent(QWidget* widget, int widthPercent, int heightPercent, bool centre);
void resizeWidthToScreenPercent(QWidget* widget, int widthPercent, bool centre);

// The primary screen's logical pixels per inch divided by 96; 1.0 without a screen.
float screenScaleFactor();

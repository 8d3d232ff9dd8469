#pragma once

class QWidget;

// Sizes and positions relative to the available area of the primary screen.
void centerWidgetOnScreen(QWidget* widget);
void resizeToScreenPercent(QWidget* widget, int widthPercent, int heightPercent, bool centre);
void resizeWidthToScreenPercent(QWidget* widget, int widthPercent, bool centre);
// Shrinks a window to the free area of the primary screen (never below its
// minimum size) and centres it there, its title bar never above the area.
void fitIntoScreen(QWidget* window);
// Fits a window into the free area of the primary screen (see fitIntoScreen)
// only where it would show partly outside it, its title bar included; a
// window inside stays where it is.
void keepInsideScreen(QWidget* window);
// Sizes a window with word-wrapped texts so that its layout shows every line:
// as wide as its layout asks, at least preferredWidth, at most the screen's
// width, and as high as its texts need at that width.
void resizeToShowWrappedText(QWidget* window, int preferredWidth);
// Gives a window at least the room its layout needs, also where its form
// fixes a smaller minimum or maximum size, so that no text of it is cut.
void growToLayout(QWidget* window);

// The primary screen's logical pixels per inch divided by 96; 1.0 without a screen.
float screenScaleFactor();

class QLineEdit;
class QString;

// Widens a one-line field, where its width from the form is too small, so
// that widestText fits at the field's running font beside reservedRight
// pixels (a button inside the field).
void widenLineEditToShow(QLineEdit* field, const QString& widestText, int reservedRight);

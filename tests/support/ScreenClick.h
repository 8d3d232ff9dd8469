#pragma once

#include <QPoint>

// A left click at a point of the screen, delivered as the window system
// delivers a person's click. On an X display the pointer really moves and
// presses there (through the server's test extension), so a window that
// holds the pointer grab, as an open popup does, gets the press in its own
// coordinates. Where no window system takes part (the offscreen platform)
// the press goes to the open popup, else to the window under the point.
// Returns false, with a warning, when the click could not be given.
bool clickOnScreen(const QPoint& global);

// A double click there: two such clicks within the double-click interval.
bool doubleClickOnScreen(const QPoint& global);

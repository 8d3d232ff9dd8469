#pragma once

class QCursor;
class QWidget;

// Wait cursor for long operations. A start while the wait cursor already shows
// pushes nothing, so one stop ends nested starts. Take it away before any
// message box.
void startWaitCursor();
void stopWaitCursor();
// As above, and the widget does not repaint until the stop.
void startWaitCursorForWidget(QWidget* widget);
void stopWaitCursorForWidget(QWidget* widget);
// Pushes the cursor unless the current override cursor has its shape.
void changeOverrideCursor(const QCursor& cursor);
// Lets pending events run.
void processGuiEvents();

// The wait cursor for as long as it lives.
class WaitCursorGuard
{
public:
    WaitCursorGuard() { startWaitCursor(); }
    ~WaitCursorGuard() { stopWaitCursor(); }
    WaitCursorGuard(const WaitCursorGuard&) = delete;
    WaitCursorGuard& operator=(const WaitCursorGuard&) = delete;
};

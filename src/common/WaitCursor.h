#pragma once

#include <QCursor>
#include <QList>

class QWidget;

// Wait cursor for long operations. A start while the wait cursor already shows
// pushes nothing, so one stop ends nested starts. Message boxes, file dialogs
// and the file-exists question set it aside by themselves while they are up
// (CursorStandAside).
void startWaitCursor();
void stopWaitCursor();
// As above, and the widget does not repaint until the stop.
void startWaitCursorForWidget(QWidget* widget);
void stopWaitCursorForWidget(QWidget* widget);
// Pushes the cursor unless the current override cursor has its shape.
void changeOverrideCursor(const QCursor& cursor);
// Lets pending events run.
void processGuiEvents();

// The wait cursor for as long as it lives, or until stop().
class WaitCursorGuard
{
public:
    WaitCursorGuard() { startWaitCursor(); }
    ~WaitCursorGuard() { stop(); }
    WaitCursorGuard(const WaitCursorGuard&) = delete;
    WaitCursorGuard& operator=(const WaitCursorGuard&) = delete;
    // Ends the wait cursor early; later calls do nothing.
    void stop()
    {
        if (m_on)
            stopWaitCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// Takes every override cursor away while it lives and puts them back, in
// their order, when it goes: a box or dialog shows the normal pointer whatever
// the code that asks has running. A caller that stopped its cursor itself
// loses nothing: there is nothing to set aside then.
class CursorStandAside
{
public:
    CursorStandAside();
    ~CursorStandAside();
    CursorStandAside(const CursorStandAside&) = delete;
    CursorStandAside& operator=(const CursorStandAside&) = delete;

private:
    // Top of the stack first.
    QList<QCursor> m_aside;
};

#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <QtTest>

// The left mouse button as the window system hands it to the program: each
// press goes to the top-level window under the pointer (a modal window
// stands above its parent), its release to the window that got the press,
// and the framework tells double clicks by the events' time stamps, as it
// does with a real mouse. A modal window that opens on a press receives
// what the user does next, as on the screen.
class SystemMouse
{
public:
    void press(const QPoint& global) { send(QEvent::MouseButtonPress, global); }
    void release(const QPoint& global) { send(QEvent::MouseButtonRelease, global); }

    // A click after a pause: never the second half of a double click.
    void click(const QPoint& global)
    {
        pause();
        press(global);
        release(global);
    }

    // Lets more than the double-click time pass before the next event.
    void pause() { m_time += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100; }

private:
    static QWindow* windowAt(const QPoint& global)
    {
        QWidget* top = nullptr;
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (candidate->isVisible() && candidate->frameGeometry().contains(global) &&
                (!top || candidate == QApplication::activeModalWidget() ||
                 candidate == QApplication::activePopupWidget()))
                top = candidate;
        return top ? top->windowHandle() : nullptr;
    }

    void send(QEvent::Type type, const QPoint& global)
    {
        // Each event comes a little after the one before, as from a hand.
        m_time += 40;
        QWindow* window = type == QEvent::MouseButtonRelease && m_grab ? m_grab.data() : windowAt(global);
        QVERIFY2(window, "no window under the pointer");
        const bool pressing = type == QEvent::MouseButtonPress;
        m_grab = pressing ? window : nullptr;
        qt_handleMouseEvent(window, window->mapFromGlobal(global), global,
                            pressing ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, type, Qt::NoModifier,
                            int(m_time));
    }

    QPointer<QWindow> m_grab;
    // Far ahead of any time stamp QTest has used in this process.
    ulong m_time = 1000000;
};

#include "ScreenClick.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <memory>

namespace {

// Moves the pointer and presses and releases the first button, clicks times,
// through a connection of its own; the program's connection then receives the
// events from the server like those of a real mouse.
bool clickOnX(const QPoint& global, int clicks)
{
    int screenNumber = 0;
    xcb_connection_t* raw = xcb_connect(nullptr, &screenNumber);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(raw, xcb_disconnect);
    if (xcb_connection_has_error(raw)) {
        qWarning("clickOnScreen: no connection to the X display");
        return false;
    }
    const std::unique_ptr<xcb_test_get_version_reply_t, void (*)(void*)> version(
        xcb_test_get_version_reply(raw, xcb_test_get_version(raw, 2, 2), nullptr), free);
    if (!version) {
        qWarning("clickOnScreen: the X display has no test extension");
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(raw));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        qWarning("clickOnScreen: the X display has no such screen");
        return false;
    }
    const xcb_window_t root = screens.data->root;
    const auto x = static_cast<int16_t>(global.x());
    const auto y = static_cast<int16_t>(global.y());
    xcb_test_fake_input(raw, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
    // Sent together, the clicks are a few milliseconds apart in the server's
    // time: well within any double-click interval.
    for (int i = 0; i < clicks; ++i) {
        xcb_test_fake_input(raw, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(raw, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    }
    // A round trip: the server has handled the input before the connection closes.
    free(xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
    return !xcb_connection_has_error(raw);
}

// One or two clicks at the point: where no window system takes part, to the
// open popup, else to the window under the point.
bool clicksOnScreen(const QPoint& global, int clicks)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return clickOnX(global, clicks);
    QWidget* receiver = QApplication::activePopupWidget();
    if (!receiver)
        receiver = QApplication::topLevelAt(global);
    QWindow* window = receiver ? receiver->window()->windowHandle() : nullptr;
    if (!window) {
        qWarning() << "clickOnScreen: no window at" << global;
        return false;
    }
    const QPoint local = window->mapFromGlobal(global);
    if (clicks == 2)
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, local);
    else
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, local);
    return true;
}

} // namespace

bool clickOnScreen(const QPoint& global)
{
    return clicksOnScreen(global, 1);
}

bool doubleClickOnScreen(const QPoint& global)
{
    return clicksOnScreen(global, 2);
}

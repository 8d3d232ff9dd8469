#include "common/OwnClicksOnly.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

OwnClicksOnly::OwnClicksOnly(QWidget* window) : QObject(window), m_window(window)
{
    // On the application: a click reaches the window's children before the window.
    qApp->installEventFilter(this);
}

bool OwnClicksOnly::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_window)
            m_pressed = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
            break;
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = true;
            break;
        }
        // A move without a button held is no part of a click.
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            break;
        return !m_pressed;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

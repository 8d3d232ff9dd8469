/*
 * Drives Qt's application override-cursor stack for long operations, letting pending events run
 * after each change so the cursor is painted. A start pushes the wait cursor only when it is not
 * already on top, so nested starts leave one entry. Each stop pops one entry. The widget variants
 * also turn repainting off and back on around the work. CursorStandAside pops the whole stack in
 * its constructor and pushes it back in its destructor.
 */
#include "common/WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace {
bool overrideHasShape(Qt::CursorShape shape)
{
    const QCursor* current = QGuiApplication::overrideCursor();
    // Only the top of the stack is compared. A wait cursor lower down does not count.
    return current && current->shape() == shape;
}

void pushWaitCursor()
{
    if (!overrideHasShape(Qt::WaitCursor))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
} // namespace

void processGuiEvents()
{
    QCoreApplication::processEvents();
}

void startWaitCursor()
{
    pushWaitCursor();
    // Twice, so the cursor change is painted before the work starts.
    processGuiEvents();
    processGuiEvents();
}

void stopWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
    processGuiEvents();
}

void startWaitCursorForWidget(QWidget* widget)
{
    if (widget)
        widget->setUpdatesEnabled(false);
    pushWaitCursor();
    processGuiEvents();
}

void stopWaitCursorForWidget(QWidget* widget)
{
    if (widget)
        widget->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    processGuiEvents();
}

CursorStandAside::CursorStandAside()
{
    // Without a QGuiApplication there is no cursor stack, so m_aside stays empty and the
    // destructor restores nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // restoreOverrideCursor pops the top, so the loop ends when the stack is empty and m_aside
    // fills top first.
    while (const QCursor* current = QGuiApplication::overrideCursor()) {
        m_aside.append(*current);
        QGuiApplication::restoreOverrideCursor();
    }
}

CursorStandAside::~CursorStandAside()
{
    // Walking backwards pushes the bottom cursor first, which rebuilds the stack in its old order.
    for (auto it = m_aside.crbegin(); it != m_aside.crend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
}

void changeOverrideCursor(const QCursor& cursor)
{
    if (!overrideHasShape(cursor.shape()))
        QGuiApplication::setOverrideCursor(cursor);
    processGuiEvents();
}

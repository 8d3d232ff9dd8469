#include "common/WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace {
bool overrideHasShape(Qt::CursorShape shape)
{
    const QCursor* current = QGuiApplication::overrideCursor();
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

void changeOverrideCursor(const QCursor& cursor)
{
    if (!overrideHasShape(cursor.shape()))
        QGuiApplication::setOverrideCursor(cursor);
    processGuiEvents();
}

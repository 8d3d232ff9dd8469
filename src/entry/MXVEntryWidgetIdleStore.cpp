// Keeping the shown report's edits through a crash: a few seconds after the
// user stops typing, and when the window loses the focus, the edits are stored
// into the working copy the way a step to another report stores them. The
// diary file itself changes only when the user saves.

#include "entry/MXVEntryWidget.h"

#include "entry/MXVDataWidgetMapper.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {
int s_idleStoreDelay = 3000;
} // namespace

int MXVEntryWidget::idleStoreDelay()
{
    return s_idleStoreDelay;
}

void MXVEntryWidget::setIdleStoreDelay(int milliseconds)
{
    s_idleStoreDelay = milliseconds;
}

void MXVEntryWidget::watchForIdleStore()
{
    m_idleStoreTimer = new QTimer(this);
    m_idleStoreTimer->setSingleShot(true);
    connect(m_idleStoreTimer, &QTimer::timeout, this, &MXVEntryWidget::storeWhileIdle);
    qApp->installEventFilter(this);
}

bool MXVEntryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched))) {
        m_idleStoreRefused = false;
        m_idleStoreTimer->start(s_idleStoreDelay);
    } else if (event->type() == QEvent::WindowDeactivate && watched == window()) {
        // Stored once the deactivation is through, so that a box that took the
        // focus is seen as open.
        m_idleStoreTimer->start(0);
    }
    return QWidget::eventFilter(watched, event);
}

bool MXVEntryWidget::isIdleForStore() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    for (const SectionTable& table : sectionTables()) {
        if (table.view->isEditingCell())
            return false;
    }
    return true;
}

void MXVEntryWidget::storeWhileIdle()
{
    if (!m_document || !m_document->isValid() || !m_mapper || m_currentRow < 0 || shownReportIsLocked() ||
        m_idleStoreRefused)
        return;
    if (!isIdleForStore()) {
        // The cell editor or the box closes without a key press in the editor.
        m_idleStoreTimer->start(s_idleStoreDelay);
        return;
    }
    // The field being typed into hands over its text as when it loses the focus.
    m_mapper->submit();
    if (m_pendingChanges)
        actionSubmit();
}

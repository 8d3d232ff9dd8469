#include "entry/CompleterTyping.h"

#include "entry/MXVCompleterButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QWindow>

namespace {

// While a popup is open, the framework hands it every click, wherever it
// lands (on X the popup holds the pointer grab, so the server sends the press
// to it in its own coordinates), and the completer only closes the popup: the
// click is lost and the focus stays in the field the popup belongs to.
//
// The press has to be seen before the completer's own filter on the popup.
// The completer installs that filter anew whenever its model is set (a list
// that learned a text sets a new one), which puts it in front of any filter
// installed on the popup before; so while the popup shows, the press is
// taken from the application's filters, which run before the popup's own.
class OutsideClickPasser : public QObject
{
public:
    OutsideClickPasser(QWidget* popup, QObject* parent) : QObject(parent), m_popup(popup)
    {
        popup->installEventFilter(this);
        if (popup->isVisible())
            qApp->installEventFilter(this);
    }
    ~OutsideClickPasser() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }
    OutsideClickPasser(const OutsideClickPasser&) = delete;
    OutsideClickPasser& operator=(const OutsideClickPasser&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_popup)
            return false;
        if (event->type() == QEvent::Show)
            qApp->installEventFilter(this);
        else if (event->type() == QEvent::Hide)
            qApp->removeEventFilter(this);
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        QWidget* popup = m_popup.data();
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The press position is the popup's own: compared with its own rectangle.
        if (!popup->isVisible() || popup->rect().contains(mouse->pos()))
            return false;
        const QPoint global = mouse->globalPos();
        popup->hide();
        QWidget* target = QApplication::widgetAt(global);
        if (!target || !target->isEnabled() || isBlockedByModal(target))
            return true;
        // A click into another window makes it the active one.
        if (!target->isActiveWindow())
            target->activateWindow();
        giveFocusAsClicked(target);
        // The press itself, to the window under the pointer, as the framework
        // passes on such a click where the window system lets it.
        if (QWindow* window = target->window()->windowHandle()) {
            const QPointF local = window->mapFromGlobal(global);
            QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, local,
                                                                global, mouse->button(), mouse->buttons(),
                                                                mouse->modifiers()));
        }
        return true;
    }

private:
    QPointer<QWidget> m_popup;

    static bool isBlockedByModal(const QWidget* target)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && target->window() != modal && !modal->isAncestorOf(target);
    }

    // The first widget from the clicked one up that takes the focus by a click
    // gets it, unless one on the way has it already.
    static void giveFocusAsClicked(QWidget* target)
    {
        for (QWidget* w = target; w; w = w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                w->setFocus(Qt::MouseFocusReason);
                return;
            }
            const QWidget* shown = w->focusProxy() ? w->focusProxy() : w;
            if (w->isWindow() || shown->hasFocus())
                return;
        }
    }
};

} // namespace

bool CompleterTyping::isShortcut(const QKeyEvent* event)
{
    return (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_E;
}

bool CompleterTyping::popupTakesKey(const QCompleter* completer, const QKeyEvent* event)
{
    if (!completer->popup()->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

void CompleterTyping::followTyping(QTextEdit* edit, QCompleter* completer, const QKeyEvent* event)
{
    QAbstractItemView* popup = completer->popup();
    const bool shortcut = isShortcut(event);
    const QString prefix = edit->toPlainText().trimmed();
    const bool otherModifier =
        event->modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    if (!shortcut && (otherModifier || event->text().isEmpty() || prefix.isEmpty() ||
                      isEndOfWordCharacter(event->text()))) {
        popup->hide();
        return;
    }
    if ((prefix != completer->completionPrefix() || prefix.isEmpty()) &&
        completer->completionPrefix().length() < 1000) {
        completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(completer->completionModel()->index(0, 0));
    }
    if (completer->completionCount() == 1 && completer->currentCompletion() == prefix) {
        popup->hide();
        return;
    }
    openPopupAtCursor(edit, completer);
}

void CompleterTyping::handleKey(QTextEdit* edit, QCompleter* completer, QKeyEvent* event,
                                const std::function<void(QKeyEvent*)>& base)
{
    if (!completer) {
        base(event);
        return;
    }
    if (popupTakesKey(completer, event)) {
        event->ignore();
        return;
    }
    if (!isShortcut(event))
        base(event);
    followTyping(edit, completer, event);
}

void CompleterTyping::openPopupAtCursor(QTextEdit* edit, QCompleter* completer)
{
    QAbstractItemView* popup = completer->popup();
    QRect rect = edit->cursorRect();
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    completer->complete(rect);
}

void CompleterTyping::passClicksOutsidePopup(QCompleter* completer)
{
    QAbstractItemView* popup = completer->popup();
    // The click is passed on here, not by the framework as well.
    popup->setAttribute(Qt::WA_NoMouseReplay);
    new OutsideClickPasser(popup, completer);
}

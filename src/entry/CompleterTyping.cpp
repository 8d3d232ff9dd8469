#include "entry/CompleterTyping.h"

#include "entry/MXVCompleterButton.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextEdit>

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

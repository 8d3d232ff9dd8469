/*
 * Joins a QTextEdit to an MXVCompleter. setCompleter wires the popup's choice to insertCompletion
 * and the updateCompleter signal to appendEntry, and that signal is sent when the field loses the
 * focus other than to the popup, so the finished text is learned. Keys go through
 * CompleterTyping::handleKey, which receives the completer only while it is enabled. The tool
 * button sits in a right-hand viewport margin kept by reserveButtonRoom and is moved to the top
 * right by placeButton, left of a visible scroll bar; checkCursorPosition hides it whenever the
 * caret would lie under it. The destructor deletes the current completer.
 */
#include "entry/MXVCompleterTextEdit.h"

#include "document/MXVGlobals.h"
#include "entry/CompleterTyping.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterButton.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

MXVCompleterTextEdit::MXVCompleterTextEdit(QWidget* parent)
    : QTextEdit(parent), m_button(createCompleterButton(this))
{
    // Matches the 16×14 size resizeEvent gives the button, so its width is known before the first
    // resize.
    m_button->setMinimumSize(16, 14);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &MXVCompleterTextEdit::on_toolButtonCompleter_clicked);
    // Each caret move re-places the button and may hide it.
    connect(this, &QTextEdit::cursorPositionChanged, this, &MXVCompleterTextEdit::checkCursorPosition);
}

MXVCompleterTextEdit::~MXVCompleterTextEdit()
{
    delete m_completer;
}

void MXVCompleterTextEdit::setCompleter(MXVCompleter* completer)
{
    // Connections in both directions with the old completer are cut, so it neither inserts into
    // this edit nor learns its text; the old completer itself is not deleted here.
    if (m_completer)
        m_completer->disconnect(this);
    if (m_completer)
        disconnect(this, nullptr, m_completer, nullptr);
    m_completer = completer;
    // The margin follows the new completer: a null or disabled one takes the strip away.
    reserveButtonRoom();
    if (!completer)
        return;
    completer->setWidget(this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &MXVCompleterTextEdit::insertCompletion);
    connect(this, &MXVCompleterTextEdit::updateCompleter, completer, &MXVCompleter::appendEntry);
}

void MXVCompleterTextEdit::setCompleterEnabled(bool enabled)
{
    if (hasFocus())
        m_button->setVisible(enabled);
    // The enabled state is passed on to the completer before the margin is recomputed, since
    // reserveButtonRoom reads it.
    if (m_completer)
        m_completer->setEnabled(enabled);
    reserveButtonRoom();
}

void MXVCompleterTextEdit::reserveButtonRoom()
{
    // The button sits in a strip of its own at the right edge, so that it
    // covers no text (the end of the first line ran under it).
    const bool offered = m_completer && m_completer->isEnabled();
    // With the button 16 pixels wide the strip is 18 pixels.
    setViewportMargins(0, 0, offered ? m_button->width() + 2 : 0, 0);
}

void MXVCompleterTextEdit::insertCompletion(const QString& displayText)
{
    if (!m_completer)
        return;
    const QString full = m_completer->fullText(displayText);
    QTextCursor cursor = textCursor();
    // The selection runs from the start of the caret's paragraph to the caret, so everything typed
    // on that paragraph before the caret is replaced by the full text; text after the caret stays.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(full);
    // The caret ends after the inserted text.
    setTextCursor(cursor);
    g_changedByUser = true;
}

void MXVCompleterTextEdit::placeButton(int scrollBarWidth)
{
    // The style's frame width keeps the button inside the frame, one pixel below its top.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    m_button->move(width() - m_button->width() - frame - scrollBarWidth, frame + 1);
}

void MXVCompleterTextEdit::checkCursorPosition()
{
    if (!hasFocus() || !m_completer || !m_completer->isEnabled())
        return;
    const QScrollBar* bar = verticalScrollBar();
    placeButton(bar->isVisible() ? bar->width() : 0);
    // The caret's rectangle is in viewport coordinates; the button lives in the edit.
    const QRect caret = cursorRect().translated(viewport()->pos());
    // The button hides while the caret's rectangle overlaps it, so it never covers the caret.
    m_button->setVisible(!caret.intersects(m_button->geometry()));
}

QString MXVCompleterTextEdit::textUnderCursor() const
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    cursor.select(QTextCursor::WordUnderCursor);
    // A word starting at the caret gives no prefix: in "foo |bar" the result is empty, while in
    // "fo|o" it is the whole word "foo", including the part after the caret.
    if (cursor.selectionStart() == position)
        return QString();
    return cursor.selectedText();
}

void MXVCompleterTextEdit::openPopupAtCursor()
{
    // Positioning and opening the popup are left to CompleterTyping.
    CompleterTyping::openPopupAtCursor(this, m_completer);
}

void MXVCompleterTextEdit::on_toolButtonCompleter_clicked(bool)
{
    if (!m_completer || !m_completer->isEnabled())
        return;
    if (m_completer->entryCount() > 0) {
        const QString prefix = textUnderCursor();
        // Only a changed prefix moves the highlight back to the first match.
        if (prefix != m_completer->completionPrefix()) {
            m_completer->setCompletionPrefix(prefix);
            m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
        }
        openPopupAtCursor();
    } else {
        MXVCompleter::showEmptyListHint();
    }
}

void MXVCompleterTextEdit::keyPressEvent(QKeyEvent* event)
{
    // A disabled completer is handed over as null; the lambda gives handleKey the base QTextEdit
    // key handling, which this override hides.
    QCompleter* active = m_completer && m_completer->isEnabled() ? m_completer.data() : nullptr;
    CompleterTyping::handleKey(this, active, event, [this](QKeyEvent* e) { QTextEdit::keyPressEvent(e); });
}

void MXVCompleterTextEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // The button is placed as if no scroll bar showed; the next caret move lets
    // checkCursorPosition place it exactly.
    if (m_completer && m_completer->isEnabled() && m_button->isHidden()) {
        placeButton(0);
        if (hasFocus())
            m_button->show();
    }
}

void MXVCompleterTextEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    m_button->hide();
    // The suggestion popup taking the focus is no end of editing: the text is
    // learned only when the field really loses the focus.
    if (event->reason() != Qt::PopupFocusReason)
        emit updateCompleter(toPlainText());
}

void MXVCompleterTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    m_button->resize(16, 14);
    reserveButtonRoom();
    const QScrollBar* bar = verticalScrollBar();
    // A visible scroll bar moves the button left of it, here by its width plus 2.
    placeButton(bar->isVisible() ? bar->width() + 2 : 0);
}

/*
 * Joins a QLineEdit to an MXVCompleter. setCompleterConfig stores the identity of the field's
 * list, rebuildCompleter builds the completer from it, and setCompleter attaches that completer as
 * a popup whose chosen display text insertCompletion turns back into the full text. keyPressEvent
 * decides, key by key, whether the popup opens, moves to a new prefix or closes, and it always
 * opens the popup on Ctrl+E. The tool button is kept at the right edge by resizeEvent and shows
 * only while the field has focus and its completer is enabled.
 */
#include "entry/MXVCompleterLineEdit.h"

#include "document/MXVGlobals.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterButton.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QToolButton>

MXVCompleterLineEdit::MXVCompleterLineEdit(QWidget* parent)
    : QLineEdit(parent), m_button(createCompleterButton(this))
{
    m_button->setFixedWidth(14);
    // Shown once so that it takes its size, then hidden until the field has the focus.
    m_button->show();
    m_button->hide();
    // Text leaves room for the button only under focus, the only time the button shows; with the
    // fixed width this padding is 14 pixels.
    setStyleSheet(QStringLiteral(":focus { padding-right: %1px; }").arg(m_button->width()));
    connect(m_button, &QToolButton::clicked, this, &MXVCompleterLineEdit::on_toolButtonCompleter_clicked);
}

void MXVCompleterLineEdit::setCompleterConfig(int regIdx, const QString& table, int tableID,
                                              const QString& field, int columnID)
{
    m_regIdx = regIdx;
    m_table = table;
    m_tableID = tableID;
    m_field = field;
    m_columnID = columnID;
}

void MXVCompleterLineEdit::rebuildCompleter()
{
    // m_regIdx stays -1 until setCompleterConfig has run, so no list is built before its identity
    // is known.
    if (m_regIdx == -1)
        return;
    auto* completer = new MXVCompleter(m_regIdx, m_table, m_tableID, m_field, m_columnID, this);
    if (completer->isEnabled()) {
        setCompleter(completer);
    } else {
        // A disabled list is neither offered nor taught.
        delete completer;
        // The previous completer goes too, and QLineEdit's own completer is cleared, so neither
        // the old list nor the base class keeps offering suggestions.
        delete m_completer;
        m_completer = nullptr;
        QLineEdit::setCompleter(nullptr);
        // This hides the button if the field has focus at this moment.
        setCompleterEnabled(false);
    }
}

void MXVCompleterLineEdit::setCompleter(MXVCompleter* completer)
{
    // A later completer deletes the former one; passing the same object again keeps it alive.
    if (m_completer != completer)
        delete m_completer;
    m_completer = completer;
    if (!completer)
        return;
    // The completer is not handed to QLineEdit::setCompleter, so the base class does no completion
    // of its own and keyPressEvent drives the popup.
    completer->setWidget(this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &MXVCompleterLineEdit::insertCompletion);
}

void MXVCompleterLineEdit::setCompleterEnabled(bool enabled)
{
    // Without focus the button stays hidden anyway, and focusInEvent decides later whether it
    // shows.
    if (hasFocus())
        m_button->setVisible(enabled);
}

void MXVCompleterLineEdit::insertCompletion(const QString& displayText)
{
    if (!m_completer)
        return;
    // The whole field is replaced by the entry's full text, not just the typed part.
    setText(m_completer->fullText(displayText));
    g_changedByUser = true;
}

void MXVCompleterLineEdit::on_toolButtonCompleter_clicked(bool)
{
    if (!m_completer)
        return;
    // With entries, the popup is filtered by the field's current text and starts on its first
    // match; an empty list shows the hint instead.
    if (m_completer->entryCount() > 0) {
        m_completer->setCompletionPrefix(text());
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
        m_completer->complete();
    } else {
        MXVCompleter::showEmptyListHint();
    }
}

void MXVCompleterLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Without an enabled completer the field acts as a plain QLineEdit.
    if (!m_completer || !m_completer->isEnabled()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QAbstractItemView* popup = m_completer->popup();
    // While the popup shows, these keys are ignored so that they are left to the popup's handling
    // and the field does not also act on them.
    if (popup->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();
            return;
        default:
            break;
        }
    }

    // Ctrl+E is not passed to the line edit, so it edits nothing, skips the checks below and
    // always opens the popup; with an empty field every entry is offered.
    const bool isShortcut = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_E;
    if (!isShortcut)
        QLineEdit::keyPressEvent(event);

    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // A Ctrl or Shift press that produces no text, such as Shift alone or Ctrl+C, leaves the popup
    // as it is.
    if (!isShortcut && ctrlOrShift && event->text().isEmpty())
        return;

    const QString prefix = text();
    const bool otherModifier =
        event->modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    // The popup closes on Alt or Meta combinations, keys without text, an empty field, or a
    // word-ending character, e.g. typing "," after "abc".
    if (!isShortcut && (otherModifier || event->text().isEmpty() || prefix.isEmpty() ||
                        isEndOfWordCharacter(event->text()))) {
        popup->hide();
        return;
    }

    // Only a changed prefix resets the highlight to the first match, so a key that leaves the text
    // unchanged keeps the current row.
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    // One match equal to the typed text leaves nothing to complete, e.g. typing "Berlin" when
    // "Berlin" is the only entry matching it.
    if (m_completer->completionCount() == 1 && m_completer->currentCompletion() == prefix) {
        popup->hide();
        return;
    }
    m_completer->complete();
}

void MXVCompleterLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_completer && m_completer->isEnabled())
        m_button->show();
}

void MXVCompleterLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_button->hide();
}

void MXVCompleterLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The button fills the height less a pixel above and below, 1 pixel from the right edge: a
    // field 200 wide and 24 high puts it at x 185, y 1, 22 high.
    m_button->resize(14, height() - 2);
    m_button->move(width() - m_button->width() - 1, 1);
}

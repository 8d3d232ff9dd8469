/*
 * Attaches a misspelling highlighter to its own document and hands the context menu, word
 * replacement, dictionary additions and full spell check to MXVSpellCheckerEditSupport. A right
 * click stores its viewport position before the menu is built, and the suggestion and dictionary
 * slots later act on the word at that stored position.
 */
#include "entry/MXVSpellCheckerTextEdit.h"

#include "entry/MXVSpellChecker.h"
#include "entry/MXVSpellCheckerEditSupport.h"
#include "entry/MXVSpellCheckerHighlighter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

MXVSpellCheckerTextEdit::MXVSpellCheckerTextEdit(QWidget* parent)
    : QTextEdit(parent), m_highlighter(new MXVSpellCheckerHighlighter(document()))
{
}

QMenu* MXVSpellCheckerTextEdit::createContextMenu(const QPoint& viewportPos)
{
    // Kept for the suggestion and dictionary slots, which run from the menu's actions and no
    // longer have the click position.
    m_contextMenuPos = viewportPos;
    // With a selection, or when spellingMenu returns null for a correctly spelt word, the standard
    // menu is shown instead.
    if (!textCursor().hasSelection()) {
        if (QMenu* menu = MXVSpellCheckerEditSupport::spellingMenu(this, viewportPos, this))
            return menu;
    }
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    menu->addAction(tr("Rechtschreibung prüfen"), this, &MXVSpellCheckerTextEdit::slot_checkSpelling);
    return menu;
}

void MXVSpellCheckerTextEdit::enterEvent(QEvent* event)
{
    // Marks are recomputed each time the mouse enters, so they follow changes to the checker's
    // state or dictionary.
    slot_rehighlight();
    QTextEdit::enterEvent(event);
}

void MXVSpellCheckerTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu(event->pos());
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}

void MXVSpellCheckerTextEdit::slot_replaceWordBySuggestion()
{
    // The suggestion menu's action text is the replacement word itself.
    if (auto* action = qobject_cast<QAction*>(sender()))
        MXVSpellCheckerEditSupport::replaceWord(this, m_contextMenuPos, action->text());
}

void MXVSpellCheckerTextEdit::slot_add2Dictionary()
{
    MXVSpellCheckerEditSupport::addWordToDictionary(this, m_contextMenuPos);
}

void MXVSpellCheckerTextEdit::slot_checkSpelling()
{
    MXVSpellCheckerEditSupport::checkSpelling(this);
}

void MXVSpellCheckerTextEdit::slot_rehighlight()
{
    if (m_highlighter)
        m_highlighter->rehighlight();
}

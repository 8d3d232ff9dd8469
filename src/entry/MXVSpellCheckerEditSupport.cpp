/*
 * Spell-checking actions shared by text edits: the right-click suggestions menu, replacing or
 * adding the word under a viewport position, and a full check that walks the document word by word
 * through MXVSpellCheckerDialog. All of them rely on g_spellChecker. The menu's actions are
 * connected by name to slot_replaceWordBySuggestion and slot_add2Dictionary on the target. Those
 * slots then call replaceWord and addWordToDictionary with the position the menu was opened at.
 */
#include "entry/MXVSpellCheckerEditSupport.h"

#include "common/MXVMessageBox.h"
#include "entry/MXVSpellChecker.h"
#include "entry/MXVSpellCheckerDialog.h"

#include <QCoreApplication>
#include <QMenu>
#include <QSyntaxHighlighter>
#include <QTextDocument>
#include <QTextEdit>

namespace {

void processEvents()
{
    // Lets the window repaint and react while a check runs or just after a dialog has closed.
    QCoreApplication::processEvents();
}

void rehighlight(QTextEdit* edit)
{
    // Runs the first QSyntaxHighlighter below the document again, if there is one, so changed
    // words lose or gain their marks.
    if (auto* highlighter = edit->document()->findChild<QSyntaxHighlighter*>())
        highlighter->rehighlight();
}

} // namespace

QTextCursor MXVSpellCheckerEditSupport::wordAt(QTextEdit* edit, const QPoint& viewportPos)
{
    // Selects the whole word around the point; a point outside any word gives an empty selection.
    QTextCursor cursor = edit->cursorForPosition(viewportPos);
    cursor.movePosition(QTextCursor::StartOfWord);
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    return cursor;
}

QMenu* MXVSpellCheckerEditSupport::spellingMenu(QTextEdit* edit, const QPoint& viewportPos, QObject* target)
{
    if (!g_spellChecker || !g_spellChecker->isActive())
        return nullptr;
    const QString word = wordAt(edit, viewportPos).selectedText();
    // A correct word or a point outside a word gives null, so the caller falls back to the
    // standard menu.
    if (word.isEmpty() || g_spellChecker->isCorrect(word))
        return nullptr;

    // The menu has no parent; the caller owns and deletes it.
    auto* menu = new QMenu();
    const QStringList suggestions = g_spellChecker->suggest(word);
    if (!suggestions.isEmpty()) {
        QFont bold = menu->font();
        // 75 is Qt's bold weight; suggestions are shown in bold above the add entry.
        bold.setWeight(75);
        for (const QString& suggestion : suggestions) {
            QAction* action = menu->addAction(suggestion, target, SLOT(slot_replaceWordBySuggestion()));
            action->setFont(bold);
        }
        menu->addSeparator();
    }
    menu->addAction(QCoreApplication::translate("MXVSpellCheckerTextEdit", "Zum Wörterbuch hinzufügen"),
                    target, SLOT(slot_add2Dictionary()));
    return menu;
}

void MXVSpellCheckerEditSupport::replaceWord(QTextEdit* edit, const QPoint& viewportPos, const QString& text)
{
    const int caret = edit->textCursor().position();
    QTextCursor cursor = wordAt(edit, viewportPos);
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    cursor.clearSelection();
    // The caret keeps its place relative to the text after the word: with the caret at 20,
    // replacing a 3-letter word by a 5-letter one puts it at 22. The position is kept inside the
    // document.
    cursor.setPosition(
        qBound(0, caret + text.length() - (end - start), edit->document()->characterCount() - 1));
    edit->setTextCursor(cursor);
}

void MXVSpellCheckerEditSupport::addWordToDictionary(QTextEdit* edit, const QPoint& viewportPos)
{
    if (!g_spellChecker)
        return;
    const int caret = edit->textCursor().position();
    QTextCursor cursor = wordAt(edit, viewportPos);
    g_spellChecker->addToUserDictionary(cursor.selectedText());
    cursor.clearSelection();
    // The caret goes back where it was, since adding a word does not change the text.
    cursor.setPosition(caret);
    edit->setTextCursor(cursor);
    // Rehighlights so the added word loses its mark at once.
    rehighlight(edit);
}

void MXVSpellCheckerEditSupport::checkSpelling(QTextEdit* edit)
{
    if (!g_spellChecker)
        return;

    // Parented to the edit and deleted at the end; one dialog serves every word of the run.
    auto* dialog = new MXVSpellCheckerDialog(g_spellChecker, edit);
    QTextCharFormat markFormat;
    markFormat.setBackground(QColor(QStringLiteral("#ff6060")));
    markFormat.setForeground(QColor(QStringLiteral("#000000")));
    const int startCaret = edit->textCursor().position();
    bool found = false;

    QTextCursor walker(edit->document());
    walker.movePosition(QTextCursor::Start);
    // Each pass selects from the walker's position to the end of the next word, checks it, then
    // steps on by word.
    while (!walker.atEnd()) {
        processEvents();
        const int before = walker.position();
        walker.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QString word = walker.selectedText();
        // Leading digits, quotes and other non-letters are not part of the word.
        while (!word.isEmpty() && !word.at(0).isLetter() && walker.anchor() < walker.position()) {
            const int end = walker.position();
            // Each pass drops one leading character and keeps the end, until the selection starts
            // with a letter or is used up.
            walker.setPosition(walker.anchor() + 1);
            walker.setPosition(end, QTextCursor::KeepAnchor);
            word = walker.selectedText();
        }

        if (!word.isEmpty() && !g_spellChecker->isCorrect(word)) {
            found = true;
            const int start = walker.selectionStart();
            const int end = walker.selectionEnd();
            QTextCursor caret = walker;
            caret.setPosition(start);
            edit->setTextCursor(caret);
            edit->ensureCursorVisible();

            QTextEdit::ExtraSelection mark;
            mark.cursor = walker;
            mark.format = markFormat;
            // The word is shown with a red background while the dialog asks about it, with the
            // caret set at its start and scrolled into view.
            edit->setExtraSelections({mark});
            processEvents();

            const SpellCheckAction action = dialog->checkWord(word);

            // Reselects the word so a replacement overwrites exactly it.
            walker.setPosition(start);
            walker.setPosition(end, QTextCursor::KeepAnchor);
            edit->setTextCursor(walker);
            edit->setExtraSelections({});
            processEvents();

            // An abort still ends with the closing message and the caret restored below.
            if (action == AbortCheck)
                break;
            if (action == ReplaceOnce) {
                walker.insertText(dialog->replacement());
            } else if (action == ReplaceAll) {
                const QString replacement = dialog->replacement();
                // The caret stood at the end of the word before it was replaced.
                const int p = end;
                walker.insertText(replacement);
                walker.clearSelection();
                QTextCursor editCursor(edit->document());
                editCursor.beginEditBlock();
                // Searches forward from just after the replaced word, so only later occurrences
                // change. Without FindCaseSensitively the search ignores case, and FindWholeWords
                // skips the word inside longer ones.
                QTextCursor match = edit->document()->find(word, walker, QTextDocument::FindWholeWords);
                while (!match.isNull()) {
                    match.insertText(replacement);
                    match = edit->document()->find(word, match, QTextDocument::FindWholeWords);
                }
                editCursor.endEditBlock();
                // Places the walker after the replacement: "das" at 10 to 13 replaced by "dass"
                // gives 4 + 13 - 3 = 14.
                walker.setPosition(replacement.length() + p - word.length());
                edit->setTextCursor(walker);
            }
            processEvents();
        }

        // IgnoreOnce, IgnoreAll and AddToDict need no edit here and just move on; the dialog has
        // already told the checker about the word where needed.
        walker.movePosition(QTextCursor::NextWord);
        // Never stand still: a position the word movement cannot leave is stepped over.
        if (walker.position() <= before && !walker.atEnd())
            walker.setPosition(before + 1);
    }

    MXVMessageBox::Request done;
    done.icon = MXVMessageBox::Information;
    done.title = QCoreApplication::translate("MXVSpellCheckerDialog", "Rechtschreibprüfung");
    done.windowIcon = MXVSpellCheckerDialog::windowIconPath();
    // The text says whether any word was queried, also when the check was aborted.
    done.text =
        found ? QCoreApplication::translate("MXVSpellCheckerDialog", "Die Rechtschreibprüfung ist beendet.")
              : QCoreApplication::translate("MXVSpellCheckerDialog",
                                            "Die Rechtschreibprüfung konnte keinen Fehler finden.");
    MXVMessageBox::show(edit, done);

    QTextCursor restore = edit->textCursor();
    // Returns the caret to where it stood before the check, bounded because replacements may have
    // shortened the document.
    restore.setPosition(qBound(0, startCaret, edit->document()->characterCount() - 1));
    edit->setTextCursor(restore);
    delete dialog;
}

#pragma once

#include <QPoint>
#include <QString>
#include <QTextCursor>

class QMenu;
class QObject;
class QTextEdit;

// What the two spell-checking text edits share: the word under the mouse,
// the menu of suggestions, replacing and adding that word, and the full check
// of a field with the spell-check dialog.
class MXVSpellCheckerEditSupport
{
public:
    // A cursor selecting the word at a point of the edit's viewport.
    static QTextCursor wordAt(QTextEdit* edit, const QPoint& viewportPos);

    // The menu of suggestions for a misspelt word at the point, or null when the
    // word is spelt right or spell checking is off. Its entries call the target's
    // slots slot_replaceWordBySuggestion() and slot_add2Dictionary().
    static QMenu* spellingMenu(QTextEdit* edit, const QPoint& viewportPos, QObject* target);

    // Replaces the word at the point by the text; the caret shifts by the change in length.
    static void replaceWord(QTextEdit* edit, const QPoint& viewportPos, const QString& text);

    // Adds the word at the point to the user dictionary and refreshes the marks.
    static void addWordToDictionary(QTextEdit* edit, const QPoint& viewportPos);

    // Walks the whole text word by word and asks about every misspelt one.
    static void checkSpelling(QTextEdit* edit);
};

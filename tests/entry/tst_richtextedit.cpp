/*
 * Qt Test cases that drive MXVRichTextEdit through its toolbar buttons, found by object name, and
 * through its public methods, then read back the character and block formats of its editor. The
 * helpers work together: select puts a selection on the editor's own cursor, button clicks a tool,
 * and formatAt or hasBackground checks the result at one character index. The cases cover formats
 * surviving an HTML round trip, marking and unmarking, toolbar state following the selection, list
 * and indent buttons, the format painter, and typed text that the completer must not pick up when
 * a format button takes the focus.
 */
#include "TestMain.h"

#include "entry/MXVCompleter.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"

#include <QAbstractButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {
QTextCharFormat formatAt(QTextEdit* field, int position)
{
    // The format of the character at position is read just behind it.
    QTextCursor cursor(field->document());
    // Moving one step past the index means that for index 0 the first character is read, not the
    // empty format in front of the document start.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

bool hasBackground(const QTextCharFormat& format, const QColor& color)
{
    // The property check comes first so that a format with no background never counts, whatever
    // colour an absent brush would report.
    return format.hasProperty(QTextFormat::BackgroundBrush) && format.background().color() == color;
}

void select(QTextEdit* field, int anchor, int position)
{
    // Setting the cursor on the field, not only on a document cursor, makes it the edit's current
    // selection, which is what the toolbar-state checks below depend on.
    QTextCursor cursor(field->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}

QAbstractButton* button(MXVRichTextEdit& edit, const char* name)
{
    // findChild matches the object name and returns null when no child has it, so a renamed button
    // makes the calling test crash at its click.
    return edit.findChild<QAbstractButton*>(QString::fromLatin1(name));
}
} // namespace

class TestRichTextEdit : public QObject
{
    Q_OBJECT

private slots:
    // Indices in "Fett Rot Gelb\nPunkt": Fett 0 to 3, Rot 5 to 7, Gelb 9 to 12, the separator 13
    // and Punkt from 14, so each selection below covers exactly one word.
    void formatsSurviveStoreAndReload()
    {
        MXVRichTextEdit edit;
        QTextEdit* field = edit.editor();
        field->setPlainText("Fett Rot Gelb\nPunkt");
        select(field, 0, 4);
        button(edit, "btnBold")->click();
        select(field, 5, 8);
        edit.applyForegroundColor(Qt::red);
        select(field, 9, 13);
        button(edit, "btnMarker")->click();
        // Position 15 lies inside Punkt, so only the second paragraph becomes a list, which the
        // last check confirms for the first one.
        select(field, 15, 15);
        button(edit, "btnListBullet")->click();

        MXVRichTextEdit reloaded;
        QTextEdit* again = reloaded.editor();
        // The reloaded widget receives nothing but the HTML, so each format asserted below must
        // have been written into it.
        again->setHtml(field->toHtml());
        QCOMPARE(again->toPlainText(), QString("Fett Rot Gelb\nPunkt"));
        QVERIFY(formatAt(again, 0).fontWeight() > QFont::Medium);
        QVERIFY(formatAt(again, 5).fontWeight() <= QFont::Medium);
        QCOMPARE(formatAt(again, 5).foreground().color(), QColor(Qt::red));
        QVERIFY(!formatAt(again, 0).hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(hasBackground(formatAt(again, 9), Qt::yellow));
        // Index 8 is the blank between Rot and Gelb, just outside the marked range 9 to 13.
        QVERIFY(!formatAt(again, 8).hasProperty(QTextFormat::BackgroundBrush));
        QTextList* list = again->document()->findBlockByNumber(1).textList();
        QVERIFY(list);
        QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
        QVERIFY(!again->document()->findBlockByNumber(0).textList());
    }

    void markerLeavesSeparatorAndWideCharacters()
    {
        MXVRichTextEdit edit;
        QTextEdit* field = edit.editor();
        // Indices: a 0, € 1, b 2, separator 3, c 4, d 5, end 6; the checks below expect 0, 2, 4
        // and 5 marked and 1 left without a background.
        field->setPlainText("a€b\ncd");
        // Selected from right to left: the same as the other way round.
        select(field, 6, 0);
        // markText applies the given colour directly, without the toggle that the marker button
        // goes through.
        edit.markText(Qt::yellow);
        QVERIFY(hasBackground(formatAt(field, 0), Qt::yellow));
        QVERIFY(!formatAt(field, 1).hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(hasBackground(formatAt(field, 2), Qt::yellow));
        QVERIFY(hasBackground(formatAt(field, 4), Qt::yellow));
        QVERIFY(hasBackground(formatAt(field, 5), Qt::yellow));
        // The paragraph separator's format is the second block's character format.
        QVERIFY(
            !field->document()->findBlockByNumber(1).charFormat().hasProperty(QTextFormat::BackgroundBrush));
        // The selection is as it was.
        QCOMPARE(field->textCursor().anchor(), 6);
        QCOMPARE(field->textCursor().position(), 0);
    }

    void markerUnmarksYellowText()
    {
        MXVRichTextEdit edit;
        QTextEdit* field = edit.editor();
        field->setPlainText("markiert");
        select(field, 0, 8);
        button(edit, "btnMarker")->click();
        // With the whole word yellow, markerColor reports white, the colour the next click would
        // apply.
        QCOMPARE(edit.markerColor(), QColor(Qt::white));
        select(field, 2, 5);
        button(edit, "btnMarker")->click();
        QVERIFY(hasBackground(formatAt(field, 2), Qt::white));
        QVERIFY(hasBackground(formatAt(field, 1), Qt::yellow));
        // The first selected character is now white, so the next click would mark again with
        // yellow.
        QCOMPARE(edit.markerColor(), QColor(Qt::yellow));

        // Without a selection the marker sets the typing format.
        select(field, 7, 7);
        // With no selection the character before the cursor, index 6, is still yellow, so the
        // offered colour is white.
        QCOMPARE(edit.markerColor(), QColor(Qt::white));
        button(edit, "btnMarker")->click();
        QVERIFY(hasBackground(field->currentCharFormat(), Qt::white));
        QVERIFY(hasBackground(formatAt(field, 6), Qt::yellow));
    }

    void toolbarFollowsFirstSelectedCharacter()
    {
        MXVRichTextEdit edit;
        QTextEdit* field = edit.editor();
        field->setPlainText("kursiv normal");
        select(field, 0, 6);
        button(edit, "btnItalic")->click();
        select(field, 8, 8);
        // The character before position 8 is the o of normal, so italic shows unchecked.
        QVERIFY(!button(edit, "btnItalic")->isChecked());
        select(field, 10, 0);
        // Both selections start at index 0, which is italic, so the button is checked although
        // indices 6 to 9 are not.
        QVERIFY(button(edit, "btnItalic")->isChecked());
        select(field, 0, 10);
        QVERIFY(button(edit, "btnItalic")->isChecked());
    }

    void listButtonsSwitchAndLeaveLists()
    {
        MXVRichTextEdit edit;
        QTextEdit* field = edit.editor();
        field->setPlainText("Punkt");
        QTextCursor cursor = field->textCursor();
        // The paragraph is indented before it becomes a list so that leaving the list can be
        // checked for keeping indent 2.
        QTextBlockFormat indented;
        indented.setIndent(2);
        cursor.setBlockFormat(indented);
        field->setTextCursor(cursor);

        button(edit, "btnListBullet")->click();
        QCOMPARE(field->textCursor().currentList()->format().style(), QTextListFormat::ListDisc);
        // The numbered button turns the existing bullet list into a decimal one and unchecks the
        // bullet button.
        button(edit, "btnListNum")->click();
        QCOMPARE(field->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);
        QVERIFY(!button(edit, "btnListBullet")->isChecked());
        QVERIFY(button(edit, "btnListNum")->isChecked());

        button(edit, "btnListNum")->click();
        QVERIFY(!field->textCursor().currentList());
        QCOMPARE(field->textCursor().blockFormat().indent(), 2);
    }

    void indentNeverBelowZero()
    {
        MXVRichTextEdit edit;
        QTextEdit* field = edit.editor();
        field->setPlainText("Absatz");
        button(edit, "btnIncreaseIndent")->click();
        QCOMPARE(field->textCursor().blockFormat().indent(), 1);
        button(edit, "btnDecreaseIndent")->click();
        // The second decrease starts from 0 and must leave it there.
        button(edit, "btnDecreaseIndent")->click();
        QCOMPARE(field->textCursor().blockFormat().indent(), 0);
        // A QTextDocument uses 40 by default, so 20 shows that the edit sets its own indent step.
        QCOMPARE(field->document()->indentWidth(), 20.0);
    }

    void formatPainterAppliesOnce()
    {
        MXVRichTextEdit edit;
        auto* field = edit.editor();
        field->setPlainText("fett und normal");
        select(field, 0, 4);
        button(edit, "btnBold")->click();
        select(field, 1, 1);
        // The copied format is the one at cursor position 1, inside the bold word.
        button(edit, "btnCopyFormat")->click();
        select(field, 9, 15);
        // The signal is emitted directly in place of a real mouse release ending a selection.
        emit field->mouseReleased();
        QVERIFY(formatAt(field, 9).fontWeight() > QFont::Medium);
        select(field, 5, 8);
        // A second release after one use must not paint again, so und stays normal.
        emit field->mouseReleased();
        QVERIFY(formatAt(field, 5).fontWeight() <= QFont::Medium);

        // Released without a selection, the format only becomes the typing format.
        select(field, 2, 2);
        button(edit, "btnCopyFormat")->click();
        select(field, 6, 6);
        emit field->mouseReleased();
        QVERIFY(field->currentCharFormat().fontWeight() > QFont::Medium);
        QVERIFY(formatAt(field, 5).fontWeight() <= QFont::Medium);
        QVERIFY(formatAt(field, 6).fontWeight() <= QFont::Medium);
    }

    void formatButtonTakesBackFocusOutSuggestion()
    {
        MXVRichTextEdit edit;
        auto* completer = new MXVCompleter(0, "table_14", 14, "Leistungsstand", 1);
        edit.setCompleter(completer);
        const int before = completer->entryCount();
        // The window must be shown and exposed, or neither the focus nor the mouse click reaches
        // the widgets.
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.editor()->setFocus();
        QTest::keyClicks(edit.editor(), "Neuer Text");
        // The bold button takes the focus by a click; the field learns its text on focus-out.
        QTest::mouseClick(button(edit, "btnBold"), Qt::LeftButton);
        // The click moved the focus out of the field, yet the completer must hold as many entries
        // as before and not the typed text.
        QCOMPARE(completer->entryCount(), before);
        QVERIFY(!completer->fullTexts().contains("Neuer Text"));
    }
};

RVZ_TEST_MAIN(TestRichTextEdit)
#include "tst_richtextedit.moc"

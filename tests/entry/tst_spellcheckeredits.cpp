/*
 * Exercises the spell-checking text edits, their context menus and the step-by-step spell-check
 * dialog against a German program dictionary and a user dictionary file in a temporary folder.
 * Each test gets a fresh checker in init and publishes it through the global g_spellChecker, which
 * the edits read, and cleanup clears that global before the checker is destroyed. Underlines are
 * read back from the block layouts as (position, length) pairs, and menus are flattened to their
 * action texts. The modal dialog is answered either by the polling DialogDriver or by ModalDriver,
 * while MessageBoxRecorder captures the closing message boxes.
 */
#include "DictionaryFixture.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "entry/MXVSpellChecker.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVSpellCheckerDialog.h"
#include "entry/MXVSpellCheckerTextEdit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <memory>

using Range = QPair<int, int>;
// Lets QTest data columns and QFETCH carry lists of (start, length) underline ranges.
Q_DECLARE_METATYPE(QList<Range>)

// Answers the spell-check dialog of a run: one step per misspelt word, each a
// button to click and, optionally, the text to put into the replacement field.
class DialogDriver : public QObject
{
    Q_OBJECT

public:
    // One answer to the dialog, where button is the object name of the push button to click. With
    // setReplacement the replacement text is typed into the field as it stands, even when empty.
    // Without it, a non-empty replacement selects the matching suggestion in the list if one is
    // there.
    struct Step
    {
        QString button;
        QString replacement;
        bool setReplacement = false;
    };
    // Taken from the front, one per dialog tick that acts; once the list is empty, every further
    // dialog is cancelled.
    QList<Step> steps;
    // Each word the dialog showed, in order, so a test can check which words the run asked about
    // and how many times.
    QStringList words;

    // Polling starts on construction and repeats every 5 ms for the driver's lifetime. The timer
    // keeps firing inside the dialog's modal event loop, which is how the driver answers while
    // slot_checkSpelling is still blocked.
    DialogDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
        m_timer.start(5);
    }

private slots:
    void poll()
    {
        // Acts only on a visible spell-check dialog that is the active modal widget; on every
        // other tick it does nothing.
        auto* dialog = qobject_cast<MXVSpellCheckerDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Recorded before the answer, since the click may move the dialog on to the next word.
        words << dialog->word();
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
        // Running out of steps answers with the cancel button, which ends the run;
        // replaceAllTakesLaterWholeWordsOnly relies on this at its second word.
        const Step step = steps.isEmpty() ? Step{QStringLiteral("btnCancel"), {}, false} : steps.takeFirst();
        if (step.setReplacement) {
            dialog->findChild<QLineEdit*>(QStringLiteral("ledtReplaceWith"))->setText(step.replacement);
        } else if (!step.replacement.isEmpty()) {
            // Exact match only; a replacement that is not among the suggestions leaves the current
            // item as the dialog chose it.
            const auto items = list->findItems(step.replacement, Qt::MatchExactly);
            if (!items.isEmpty())
                list->setCurrentItem(items.first());
        }
        // The name must match a push button inside the dialog, since findChild returns null
        // otherwise.
        dialog->findChild<QPushButton*>(step.button)->click();
    }

private:
    QTimer m_timer;
};

class TestSpellCheckerEdits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the checker. g_spellChecker only points at it, so cleanup clears that pointer before
    // the reset.
    std::unique_ptr<MXVSpellChecker> m_checker;

    // Words added through the menu or the dialog are written to this file, one per line, as
    // dialogWalksReplaceIgnoreAdd checks.
    QString userDict() const { return m_dir.filePath(QStringLiteral("user.txt")); }

    // Gathers every wave-underlined range from each block's layout formats and turns
    // block-relative starts into document positions. For example, in "Baustelle\nMängl" the second
    // block starts at 10, so "Mängl" yields (10, 5).
    static QList<Range> marks(QTextEdit& edit)
    {
        QList<Range> result;
        for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                    result << Range(b.position() + r.start, r.length);
        return result;
    }

    // The viewport point of a character of the text.
    static QPoint pointAt(QTextEdit& edit, int position)
    {
        QTextCursor c(edit.document());
        c.setPosition(position);
        // The cursor rect at a position is a thin caret box at the character's left edge. Moving
        // one pixel right puts the point inside that character rather than on its border with the
        // one before.
        return edit.cursorRect(c).center() + QPoint(1, 0);
    }

    static QStringList actionTexts(QMenu* menu)
    {
        QStringList texts;
        // Separators become "|" so a test can check where they fall, such as the one before the
        // trailing add-to-dictionary entry.
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return texts;
    }

private slots:
    void init()
    {
        // Removing the file first gives each test an empty user dictionary, so words added by one
        // test never count as correct in another.
        QFile::remove(userDict());
        m_checker = std::make_unique<MXVSpellChecker>(userDict());
        // The German program dictionary comes first; tests that need known suggestions switch to
        // the small written dictionary afterwards.
        QVERIFY(m_checker->setDictionary(programDictionary(QStringLiteral("DE"))));
        // The edits consult this global rather than a checker of their own, so tests set it to
        // nullptr to see how they behave without a checker.
        g_spellChecker = m_checker.get();
    }
    void cleanup()
    {
        // Cleared before the reset so nothing can reach the destroyed checker through the global.
        g_spellChecker = nullptr;
        m_checker.reset();
    }

    void marksMisspeltWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Range>>("expected");
        // Positions count characters of the whole text. "Mängl" starts at 4 and is 5 long, and
        // after " der " the word "Baustele" starts at 14 with length 8.
        QTest::newRow("umlauts") << QStringLiteral("Die Mängl der Baustele sind groß")
                                 << QList<Range>{{4, 5}, {14, 8}};
        // Umlauts before the word must not shift its offset: Größe (0-4), space, und (6-8), space,
        // Übergabe (10-17), colon and space put Baustele at 20.
        QTest::newRow("after umlauts")
            << QStringLiteral("Größe und Übergabe: Baustele") << QList<Range>{{20, 8}};
        // Each occurrence gets its own mark, at 0 and at 13.
        QTest::newRow("twice") << QStringLiteral("Baustele und Baustele") << QList<Range>{{0, 8}, {13, 8}};
        // A single letter is not marked.
        QTest::newRow("single letter") << QStringLiteral("Die x Baustelle") << QList<Range>{};
        // A misspelt word right after a backslash is expected to stay unmarked.
        QTest::newRow("backslash") << QStringLiteral("Die \\Baustele hier") << QList<Range>{};
        // The newline starts a second block at position 10, so marks in later paragraphs carry
        // document positions and not block offsets.
        QTest::newRow("second paragraph") << QStringLiteral("Baustelle\nMängl") << QList<Range>{{10, 5}};
    }
    void marksMisspeltWords()
    {
        QFETCH(QString, text);
        QFETCH(QList<Range>, expected);
        // No show is needed, because the marks are in the layout right after setPlainText.
        MXVSpellCheckerTextEdit edit;
        edit.setPlainText(text);
        QCOMPARE(marks(edit), expected);
    }

    void noMarksWhenOffOrMissing()
    {
        MXVSpellCheckerTextEdit edit;
        edit.setPlainText(QStringLiteral("Die Baustele"));
        // One mark for "Baustele". Switching off and re-highlighting removes it, switching on
        // brings it back, and a null global checker leaves the text unmarked.
        QCOMPARE(marks(edit).size(), 1);
        g_spellChecker->setActive(false);
        edit.slot_rehighlight();
        QVERIFY(marks(edit).isEmpty());
        g_spellChecker->setActive(true);
        edit.slot_rehighlight();
        QCOMPARE(marks(edit).size(), 1);
        // Nulled here; cleanup nulls it again and still destroys the checker.
        g_spellChecker = nullptr;
        edit.slot_rehighlight();
        QVERIFY(marks(edit).isEmpty());
    }

    void contextMenuOffersSuggestions()
    {
        // The small dictionary makes sure "Baustelle" is among the suggestions for "Baustele".
        QVERIFY(m_checker->setDictionary(writeSmallDictionary(m_dir.path())));
        MXVSpellCheckerTextEdit edit;
        edit.resize(400, 200);
        edit.show();
        // Points are found through cursor rectangles, which need a shown and laid-out widget.
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setPlainText(QStringLiteral("Die Baustele ist gut"));
        QTextCursor caret(edit.document());
        caret.setPosition(17); // before "gut"
        edit.setTextCursor(caret);

        // Position 6 is inside "Baustele" (4 to 11), so the menu offers its suggestions. The caret
        // at 17 lets the test see how the replacement moves it.
        std::unique_ptr<QMenu> menu(edit.createContextMenu(pointAt(edit, 6)));
        const QStringList texts = actionTexts(menu.get());
        QVERIFY(texts.contains(QStringLiteral("Baustelle")));
        // The add-to-dictionary entry comes last, behind a separator, and the standard spell-check
        // entry is left out of this menu.
        QCOMPARE(texts.mid(texts.size() - 2),
                 (QStringList{QStringLiteral("|"), QStringLiteral("Zum Wörterbuch hinzufügen")}));
        // The first action is expected in a bold font.
        QVERIFY(menu->actions().first()->font().bold());
        QVERIFY(!texts.contains(QStringLiteral("Rechtschreibung prüfen")));

        const int index = texts.indexOf(QStringLiteral("Baustelle"));
        // Triggering the suggestion replaces the word in place.
        menu->actions().at(index)->trigger();
        QCOMPARE(edit.toPlainText(), QStringLiteral("Die Baustelle ist gut"));
        QCOMPARE(edit.textCursor().position(), 18); // shifted by one
        // The replaced word is checked again at once and no underline is left.
        QVERIFY(marks(edit).isEmpty());
    }

    void standardMenuWhereNoSuggestionApplies_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("active");
        // Position 1 lies in the correct word "Die". Position 6 lies in "Baustele", but a
        // selection or a switched-off checker must still give the standard menu.
        QTest::newRow("correct word") << 1 << false << true;
        QTest::newRow("selection") << 6 << true << true;
        QTest::newRow("switched off") << 6 << false << false;
    }
    void standardMenuWhereNoSuggestionApplies()
    {
        QFETCH(int, position);
        QFETCH(bool, select);
        QFETCH(bool, active);
        // Set before the text is loaded, so a switched-off checker never marks it.
        g_spellChecker->setActive(active);
        MXVSpellCheckerTextEdit edit;
        edit.resize(400, 200);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setPlainText(QStringLiteral("Die Baustele"));
        if (select)
            edit.selectAll();
        std::unique_ptr<QMenu> menu(edit.createContextMenu(pointAt(edit, position)));
        const QStringList texts = actionTexts(menu.get());
        // The standard menu ends with the full spell-check entry and offers no add to the
        // dictionary.
        QCOMPARE(texts.last(), QStringLiteral("Rechtschreibung prüfen"));
        QVERIFY(!texts.contains(QStringLiteral("Zum Wörterbuch hinzufügen")));
    }

    void addToDictionaryRemovesMarks()
    {
        MXVSpellCheckerTextEdit edit;
        edit.resize(400, 200);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setPlainText(QStringLiteral("Der Qwertzhaus steht"));
        // A second, hidden edit holding the same word shows whether adding the word refreshes
        // other edits at once or only later.
        MXVSpellCheckerTextEdit other;
        other.setPlainText(QStringLiteral("Qwertzhaus"));
        QCOMPARE(marks(edit).size(), 1);

        // Position 6 lies inside "Qwertzhaus" (4 to 13).
        std::unique_ptr<QMenu> menu(edit.createContextMenu(pointAt(edit, 6)));
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Zum Wörterbuch hinzufügen"));
        menu->actions().last()->trigger();
        QVERIFY(marks(edit).isEmpty());
        // The word reaches the shared checker, not just this edit's highlighting.
        QVERIFY(m_checker->isCorrect(QStringLiteral("Qwertzhaus")));
        // The other field refreshes when the mouse enters it.
        QCOMPARE(marks(other).size(), 1);
        // Until then the other edit keeps its stale mark. A sent Enter event is enough to
        // re-highlight it, and no real mouse is needed.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&other, &enter);
        QVERIFY(marks(other).isEmpty());
    }

    void dialogWalksReplaceIgnoreAdd()
    {
        QVERIFY(m_checker->setDictionary(writeSmallDictionary(m_dir.path())));
        MessageBoxRecorder boxes;
        MXVSpellCheckerTextEdit edit;
        // The digit in "3Asdfgbau" is not part of the word the dialog asks about, as the expected
        // word list shows. The three steps replace, ignore once and add, one step per misspelt
        // word.
        edit.setPlainText(QStringLiteral("Die Baustele hat Qwertzmängel und 3Asdfgbau."));
        DialogDriver driver;
        // The first step selects "Baustelle" in the suggestion list instead of typing it.
        driver.steps = {{QStringLiteral("btnReplaceOnce"), QStringLiteral("Baustelle"), false},
                        {QStringLiteral("btnIgnoreOnce"), {}, false},
                        {QStringLiteral("btnAdd2Dictionary"), {}, false}};
        // Blocks until the run ends, and the driver answers each dialog from inside it.
        edit.slot_checkSpelling();

        QCOMPARE(driver.words, (QStringList{QStringLiteral("Baustele"), QStringLiteral("Qwertzmängel"),
                                            QStringLiteral("Asdfgbau")}));
        QCOMPARE(edit.toPlainText(), QStringLiteral("Die Baustelle hat Qwertzmängel und 3Asdfgbau."));
        // Only the closing box appears, and none between the words.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Rechtschreibprüfung"));
        QCOMPARE(boxes.last().text, QStringLiteral("Die Rechtschreibprüfung ist beendet."));
        // The highlight of the word being checked is gone once the run ends.
        QVERIFY(edit.extraSelections().isEmpty());
        // Ignoring once applies only to this run, so the checker still rejects the word.
        QVERIFY(!m_checker->isCorrect(QStringLiteral("Qwertzmängel")));
        QFile user(userDict());
        QVERIFY(user.open(QIODevice::ReadOnly));
        // Adding writes the word and a newline to the user dictionary file that init emptied.
        QCOMPARE(user.readAll(), QByteArray("Asdfgbau\n"));
    }

    void replaceAllTakesLaterWholeWordsOnly()
    {
        MessageBoxRecorder boxes;
        MXVSpellCheckerTextEdit edit;
        // Replace all puts the typed "Haus" in place of every later whole word "hauss" or "HAUSS",
        // whatever its case. It leaves "Haussbau", which only contains the word.
        edit.setPlainText(QStringLiteral("Hauss und hauss und HAUSS am Haussbau"));
        DialogDriver driver;
        // The text is typed because no suggestion needs to match it.
        driver.steps = {{QStringLiteral("btnReplaceAll"), QStringLiteral("Haus"), true}};
        edit.slot_checkSpelling();
        QCOMPARE(edit.toPlainText(), QStringLiteral("Haus und Haus und Haus am Haussbau"));
        // The run went on after the replaced word and was cancelled at the next one.
        QCOMPARE(driver.words, (QStringList{QStringLiteral("Hauss"), QStringLiteral("Haussbau")}));
        QCOMPARE(boxes.last().text, QStringLiteral("Die Rechtschreibprüfung ist beendet."));
    }

    void ignoreAllLastsForTheRun()
    {
        MessageBoxRecorder boxes;
        MXVSpellCheckerTextEdit edit;
        edit.setPlainText(QStringLiteral("Qwertzbau und Qwertzbau"));
        DialogDriver driver;
        // One ignore-all answer covers the second occurrence, so the dialog shows the word only
        // once.
        driver.steps = {{QStringLiteral("btnIgnoreAll"), {}, false}};
        edit.slot_checkSpelling();
        QCOMPARE(driver.words, QStringList{QStringLiteral("Qwertzbau")});
        // The checker now accepts the word, but the user dictionary file stays empty, because
        // ignoring is not stored.
        QVERIFY(m_checker->isCorrect(QStringLiteral("Qwertzbau")));
        QFile user(userDict());
        QVERIFY(user.open(QIODevice::ReadOnly));
        QCOMPARE(user.readAll(), QByteArray());
    }

    void cleanTextAndMissingChecker()
    {
        MessageBoxRecorder boxes;
        MXVSpellCheckerTextEdit edit;
        edit.setPlainText(QStringLiteral("Die Baustelle ist groß."));
        QTextCursor caret(edit.document());
        // After a run that found nothing, the caret must still be at 8, inside "Baustelle".
        caret.setPosition(8);
        edit.setTextCursor(caret);
        DialogDriver driver;
        // With no misspelt word no dialog opens, and the driver records nothing.
        edit.slot_checkSpelling();
        QVERIFY(driver.words.isEmpty());
        QCOMPARE(boxes.last().text, QStringLiteral("Die Rechtschreibprüfung konnte keinen Fehler finden."));
        // The result box carries the spell-check settings icon, compared by its resource path.
        QCOMPARE(
            boxes.last().windowIcon,
            QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/11-einstellungen-rechtschreib.ico"));
        QCOMPARE(edit.textCursor().position(), 8);

        // Switched off, the full check still runs.
        g_spellChecker->setActive(false);
        edit.setPlainText(QStringLiteral("Baustele"));
        edit.slot_checkSpelling();
        // driver.words was empty before, so this one entry is the only word of this run.
        QCOMPARE(driver.words, QStringList{QStringLiteral("Baustele")});

        boxes.clear();
        g_spellChecker = nullptr;
        // Without a checker the run shows no box at all, not even the result message.
        edit.slot_checkSpelling();
        QVERIFY(boxes.isEmpty());
    }

    void emptyReplacementDeletesWord()
    {
        MessageBoxRecorder boxes;
        MXVSpellCheckerTextEdit edit;
        edit.setPlainText(QStringLiteral("Ein Qwertzbau"));
        DialogDriver driver;
        // An empty replacement deletes the word and keeps the space before it.
        driver.steps = {{QStringLiteral("btnReplaceOnce"), QString(), true}};
        edit.slot_checkSpelling();
        QCOMPARE(edit.toPlainText(), QStringLiteral("Ein "));
    }

    void completerTextEditChecksSpellingToo()
    {
        MXVSpellCheckerCompleterTextEdit edit;
        edit.resize(400, 200);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setPlainText(QStringLiteral("Die Baustele"));
        // The completer edit marks the same way as the plain edit: "Baustele" at 4 with length 8.
        QCOMPARE(marks(edit), (QList<Range>{{4, 8}}));

        // Position 6 is in the misspelt word and position 1 in the correct "Die", so the two menus
        // differ in their last entry.
        std::unique_ptr<QMenu> menu(edit.createContextMenu(pointAt(edit, 6)));
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Zum Wörterbuch hinzufügen"));
        menu.reset(edit.createContextMenu(pointAt(edit, 1)));
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Rechtschreibung prüfen"));

        // A Chinese interface has no spell check entry in the standard menu.
        QSettings().setValue(QStringLiteral("language"), 25);
        // Only a menu built after the setting changed is checked.
        menu.reset(edit.createContextMenu(pointAt(edit, 1)));
        QVERIFY(!actionTexts(menu.get()).contains(QStringLiteral("Rechtschreibung prüfen")));
        // Removed again so later tests see the default language.
        QSettings().remove(QStringLiteral("language"));

        // Switched off, "add to dictionary" does nothing here.
        menu.reset(edit.createContextMenu(pointAt(edit, 6)));
        // The menu was built while the checker was active, and switching off between building and
        // triggering must still stop the add.
        g_spellChecker->setActive(false);
        menu->actions().last()->trigger();
        QVERIFY(!m_checker->isCorrect(QStringLiteral("Baustele")));
    }

    void largeEditorButton()
    {
        MXVSpellCheckerCompleterTextEdit* opened = nullptr;
        // The opener is a static hook; this lambda records which edit asked to be enlarged.
        MXVSpellCheckerCompleterTextEdit::setLargeEditorOpener(
            [&opened](MXVSpellCheckerCompleterTextEdit* edit) { opened = edit; });
        MXVSpellCheckerCompleterTextEdit edit;
        edit.resize(300, 120);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QPushButton* button = edit.largeEditorButton();
        // Hidden until the button is enabled and placed.
        QVERIFY(!button->isVisible());
        edit.setLargeEditorButtonEnabled(true);
        edit.placeLargeEditorButton();
        QVERIFY(button->isVisible());
        QVERIFY(edit.rect().contains(button->geometry()));
        // The button lies wholly inside the edit and reaches into its lower half: with height 120
        // its bottom must be below 60.
        QVERIFY(button->geometry().bottom() > edit.height() / 2);
        QCOMPARE(button->toolTip(), QStringLiteral("Editor vergrößern"));
        button->click();
        QCOMPARE(opened, &edit);
        // Reset because the hook is static and the lambda captures a local of this test.
        MXVSpellCheckerCompleterTextEdit::setLargeEditorOpener({});
    }

    void dialogPositionIsRemembered()
    {
        MessageBoxRecorder boxes;
        // 200, 0 is the stored start position; the modal handler moves the dialog to 120, 80
        // before it answers.
        QSettings().setValue(QStringLiteral("spellCheckerDialogX"), 200);
        QSettings().setValue(QStringLiteral("spellCheckerDialogY"), 0);
        MXVSpellCheckerDialog dialog(m_checker.get());
        ModalDriver::whenModal<MXVSpellCheckerDialog>([](MXVSpellCheckerDialog* shown) {
            shown->move(120, 80);
            ModalDriver::click(*shown, "btnIgnoreOnce");
        });
        // checkWord returns the answer of the clicked button, and closing stores the position the
        // dialog had.
        QCOMPARE(dialog.checkWord(QStringLiteral("Baustele")), IgnoreOnce);
        QCOMPARE(QSettings().value(QStringLiteral("spellCheckerDialogX")).toInt(), 120);
        QCOMPARE(QSettings().value(QStringLiteral("spellCheckerDialogY")).toInt(), 80);

        ModalDriver::whenModal<MXVSpellCheckerDialog>([](MXVSpellCheckerDialog* shown) { shown->reject(); });
        // Rejecting the dialog aborts the check.
        QCOMPARE(dialog.checkWord(QStringLiteral("Qwrtzx")), AbortCheck);
        // The dialog object stays at the stored position for the next word.
        QCOMPARE(dialog.pos(), QPoint(120, 80));
        // The replacement field holds the first suggestion, or is empty when the list has none.
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("ledtReplaceWith"))->text(),
                 dialog.findChild<QListWidget*>(QStringLiteral("listWidget"))->count() > 0
                     ? dialog.findChild<QListWidget*>(QStringLiteral("listWidget"))->item(0)->text()
                     : QString());
    }
};

RVZ_TEST_MAIN(TestSpellCheckerEdits)
#include "tst_spellcheckeredits.moc"

/*
 * Tests the autotext completer lists that QSettings keeps per language under a
 * "completer_<language>" group, and the line and text edits that offer them. init empties the
 * whole store and selects language 42, so every test starts with nothing stored and the first
 * completer it builds writes the default lists. The helpers read the store directly: stored goes
 * through CBtSettings::readValue, and storedValues reads a group's "values" array. The tests cover
 * the default lists, how learned entries are trimmed, ordered and saved, separate lists per
 * language, shortened display texts, delayed writes after a delete in the popup, stored ids and
 * registry indexes, and how the editors handle the popup, the completer button and the hint box.
 */
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "document/MXVGlobals.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterLineEdit.h"
#include "entry/MXVCompleterTextEdit.h"

#include <QAbstractItemView>
#include <QSettings>
#include <QToolButton>

#include <memory>

class TestCompleter : public QObject
{
    Q_OBJECT

    static QVariant stored(const QString& key)
    {
        // The value starts out invalid. The tests treat an invalid result as a key that is not
        // stored.
        QVariant value;
        CBtSettings::readValue(key, value);
        return value;
    }

    // Reads the "centry" key of each array element in index order. A group with no stored array
    // has size 0 and yields an empty list.
    static QStringList storedValues(const QString& group)
    {
        QSettings settings;
        settings.beginGroup(group);
        QStringList values;
        const int size = settings.beginReadArray(QStringLiteral("values"));
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            values << settings.value(QStringLiteral("centry")).toString();
        }
        settings.endArray();
        return values;
    }

    // The list has an empty column name, so it lives in the group's "simple" subgroup,
    // "completer_42/Witterung Wind/simple", as the paths in the tests show.
    static std::unique_ptr<MXVCompleter> weatherLine(QObject* parent = nullptr)
    {
        return std::make_unique<MXVCompleter>(0, QStringLiteral("Witterung Wind"), 14, QString(), 3, parent);
    }

    static std::unique_ptr<MXVCompleter> roomNames()
    {
        // This list lives under "completer_42/Mängel/Raumname". Once saved, the group stores
        // tableID 3 and the list stores columnID 5, and regIdx() reports 2, the first constructor
        // argument.
        return std::make_unique<MXVCompleter>(2, QStringLiteral("Mängel"), 3, QStringLiteral("Raumname"), 5);
    }

    // Reads the completion model, so the result holds only the entries that match the current
    // prefix, in popup order.
    static QStringList popupTexts(MXVCompleter* completer)
    {
        QStringList texts;
        QAbstractItemModel* model = completer->completionModel();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

private slots:
    void init()
    {
        // Clearing all settings also removes the "init" marker and every language group. That
        // forces the next completer to write the defaults again.
        QSettings().clear();
        QSettings().setValue(QStringLiteral("language"), 42);
        // Tests that check this flag expect it set only by their own actions.
        g_completerTextsChanged = false;
    }

    // Each row gives a list path below completer_42, the registry index stored with it, and its
    // default entries in order. Every row is checked after building only the wind completer, so
    // one construction writes the defaults of every list.
    void firstUseWritesTheDefaults_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("regIdx");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("clouds") << "Witterung Bewölkung/simple" << 0
                                << QStringList{"wolkenlos", "heiter", "wolkig", "stark bewölkt", "bedeckt"};
        QTest::newRow("rain") << "Witterung Niederschlag/simple" << 0
                              << QStringList{"trocken", "Niesel", "Regen",    "Schauer",
                                             "Hagel",   "Schnee", "Gewitter", "Nebel"};
        QTest::newRow("wind") << "Witterung Wind/simple" << 0
                              << QStringList{"windstill", "windig", "böig", "stürmisch"};
        QTest::newRow("material") << "Baustoffe/Baustoff" << 5
                                  << QStringList{
                                         "Beispiel \"Beton\":",
                                         "Zement, Zuschläge, Zusatzmittel, Zusatzstoffe",
                                         "Baustellenbeton..., mit Zuschlag..., Zusätze..., Zementgehalt...",
                                         "Transportbeton..., Betonsortenverzeichnis..., Fahrzeugvz...",
                                         "Betonfertigteile..., Bauteil..., Bauabschnitt...",
                                         "Betonstahl..., Sorte..."};
        QTest::newRow("process") << "Baustoffe/Vorgang" << 5
                                 << QStringList{"geliefert", "gelagert", "eingebaut"};
        QTest::newRow("memo") << "Baustoffe/Memo" << 5
                              << QStringList{
                                     "Lieferschein-Nr.:", "Chargen-Nr.:", "Lagerplatz:", "Einbauort:"};
        QTest::newRow("unit") << "Baustoffe/Einheit" << 5 << QStringList{"m", "m²", "m³", "kg", "t"};
        QTest::newRow("measures") << "Baumaßnahmen/Beschreibung" << 3
                                  << QStringList{
                                         "Beispiel \"Beton\":",
                                         "Beton einbringen, Betontemp., LuftTemp., Witterung...",
                                         "Ausschal-Arbeiten...",
                                         "Nachbehandlung, Methode, Dauer...",
                                         "Betonprobekörper..., Bezeichnung..., Bauteil..., Prüfergebnis...",
                                         "Frischbetonuntersuchung..., ",
                                         "Tragwerk-Eingriffe"};
        QTest::newRow("persons") << "Zeiterfassung/Personen" << 1
                                 << QStringList{"Personen",    "Bauleiter",    "Polier/e",
                                                "Vorarbeiter", "Facharbeiter", "Helfer"};
        QTest::newRow("rooms") << "Mängel/Raumname" << 2
                               << QStringList{"Büro", "Küche", "WC", "Flur", "Treppenhaus", "Zimmer"};
        QTest::newRow("room numbers")
            << "Mängel/Raumbuch-Nr." << 2 << QStringList{"UG-001", "EG-001", "OG-001", "DG-001"};
    }
    // Building the first completer writes the top-level "init" value 1 together with all default
    // lists.
    void firstUseWritesTheDefaults()
    {
        QFETCH(QString, group);
        QFETCH(int, regIdx);
        QFETCH(QStringList, values);
        QVERIFY(!QSettings().childGroups().contains(QStringLiteral("completer_42")));
        auto completer = weatherLine();
        QCOMPARE(stored(QStringLiteral("init")).toInt(), 1);
        const QString path = QStringLiteral("completer_42/") + group;
        QCOMPARE(storedValues(path), values);
        QCOMPARE(stored(path + QStringLiteral("/regIdx")).toInt(), regIdx);
        // The defaults carry neither ids nor the enabled flag.
        QVERIFY(!stored(path + QStringLiteral("/enabled")).isValid());
        QVERIFY(!stored(path + QStringLiteral("/columnID")).isValid());
        QVERIFY(g_completerTextsChanged);
    }

    // The first completer writes the defaults. The saved "Orkan" list then replaces the wind
    // defaults, and a second completer must read that list instead of writing the defaults again.
    void existingGroupIsLeftAlone()
    {
        weatherLine();
        saveCompleterValues(0, QStringLiteral("Witterung Wind"), QString(), {QStringLiteral("Orkan")});
        auto second = weatherLine();
        QCOMPARE(second->fullTexts(), QStringList{QStringLiteral("Orkan")});
        // Rewriting on purpose empties the whole language group first.
        saveCompleterValues(0, QStringLiteral("Eigene"), QString(), {QStringLiteral("x")});
        // The custom "Eigene" list is gone afterwards, and the wind list is back to its four
        // defaults. So a deliberate rewrite starts from an empty language group.
        writeCompleterDefaults(false);
        QVERIFY(storedValues(QStringLiteral("completer_42/Eigene/simple")).isEmpty());
        QCOMPARE(storedValues(QStringLiteral("completer_42/Witterung Wind/simple")).size(), 4);
    }

    // Appending trims surrounding spaces, so "  Lager  " and "Lager" become one entry. Comparison
    // is case-sensitive, so "lager" is a new entry. A blank text is ignored. Tracing the five
    // calls gives lager, Keller, Lager, each newest first, followed by the six default room names.
    void learnedTextsAppearOnceNewestFirst()
    {
        auto completer = roomNames();
        g_completerTextsChanged = false;
        completer->appendEntry(QStringLiteral("  Lager  "));
        completer->appendEntry(QStringLiteral("Lager"));
        completer->appendEntry(QStringLiteral("Keller"));
        completer->appendEntry(QStringLiteral("lager"));
        completer->appendEntry(QStringLiteral("   "));
        const QStringList expected{
            QStringLiteral("lager"), QStringLiteral("Keller"),      QStringLiteral("Lager"),
            QStringLiteral("Büro"),  QStringLiteral("Küche"),       QStringLiteral("WC"),
            QStringLiteral("Flur"),  QStringLiteral("Treppenhaus"), QStringLiteral("Zimmer")};
        QCOMPARE(completer->fullTexts(), expected);
        // Written at once, with the list's address.
        QVERIFY(g_completerTextsChanged);
        QCOMPARE(storedValues(QStringLiteral("completer_42/Mängel/Raumname")), expected);
        QCOMPARE(stored(QStringLiteral("completer_42/Mängel/tableID")).toInt(), 3);
        QCOMPARE(stored(QStringLiteral("completer_42/Mängel/Raumname/columnID")).toInt(), 5);
        QCOMPARE(stored(QStringLiteral("completer_42/Mängel/Raumname/enabled")).toBool(), true);
        // A new completer for the same list reads the learned order back, which shows the list was
        // written when the entries were appended.
        QCOMPARE(roomNames()->fullTexts(), expected);
    }

    // Switching to language 31 creates completer_31 with its own defaults, so "Lager" learned
    // under 42 is not there. "Store room" in turn stays out of the German list.
    void languagesKeepTheirOwnLists()
    {
        roomNames()->appendEntry(QStringLiteral("Lager"));
        QSettings().setValue(QStringLiteral("language"), 31);
        auto english = roomNames();
        QVERIFY(!english->fullTexts().contains(QStringLiteral("Lager")));
        QVERIFY(QSettings().childGroups().contains(QStringLiteral("completer_31")));
        english->appendEntry(QStringLiteral("Store room"));
        QSettings().setValue(QStringLiteral("language"), 42);
        const QStringList german = roomNames()->fullTexts();
        QCOMPARE(german.first(), QStringLiteral("Lager"));
        QVERIFY(!german.contains(QStringLiteral("Store room")));
    }

    void longAndMultiLineTexts()
    {
        auto completer = roomNames();
        // The text has two lines, a run of spaces and 60 x characters.
        const QString text = QStringLiteral("Erste Zeile\nzweite   Zeile\n") + QString(60, QLatin1Char('x'));
        completer->appendEntry(text);
        // The display form joins lines with " | ", collapses runs of spaces to one, and is cut to
        // 60 characters. fullText maps that display form back to the stored text and returns an
        // unknown text unchanged.
        const QString display = completer->displayTexts().first();
        QCOMPARE(display.length(), 60);
        QVERIFY(display.startsWith(QStringLiteral("Erste Zeile | zweite Zeile | xxx")));
        QCOMPARE(completer->fullText(display), text);
        QCOMPARE(completer->fullText(QStringLiteral("unbekannt")), QStringLiteral("unbekannt"));
        QCOMPARE(storedValues(QStringLiteral("completer_42/Mängel/Raumname")).first(), text);
    }

    // Deleting in the popup removes the entry at once but marks the list modified instead of
    // writing it. The store keeps six entries until the editor, which owns the completer, is
    // destroyed; only then are five written and the global flag raised.
    void deleteInPopupIsWrittenLater()
    {
        QWidget host;
        auto* edit = new MXVCompleterLineEdit(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* completer =
            new MXVCompleter(2, QStringLiteral("Mängel"), 3, QStringLiteral("Raumname"), 5, edit);
        edit->setCompleter(completer);
        edit->setFocus();
        // An empty prefix lets the popup list all six default room names, so row 5 is "Zimmer".
        completer->setCompletionPrefix(QString());
        completer->complete();
        QAbstractItemView* popup = completer->popup();
        QTRY_VERIFY(popup->isVisible());
        popup->setCurrentIndex(completer->completionModel()->index(5, 0)); // "Zimmer", the last
        QTest::keyClick(popup, Qt::Key_Delete);
        QCOMPARE(completer->fullTexts().size(), 5);
        // After the last row is removed, the selection moves to the row before it.
        QCOMPARE(popup->currentIndex().data().toString(), QStringLiteral("Treppenhaus"));
        QVERIFY(completer->isModified());
        QCOMPARE(storedValues(QStringLiteral("completer_42/Mängel/Raumname")).size(), 6);
        g_completerTextsChanged = false;
        delete edit;
        QCOMPARE(storedValues(QStringLiteral("completer_42/Mängel/Raumname")).size(), 5);
        QVERIFY(g_completerTextsChanged);
    }

    // With true, an unmodified list is not written: no flag is raised and no tableID is stored.
    // With false, the write happens anyway.
    void unmodifiedListIsNotWritten()
    {
        auto completer = roomNames();
        g_completerTextsChanged = false;
        completer->saveToSettings(true);
        QVERIFY(!g_completerTextsChanged);
        QVERIFY(!stored(QStringLiteral("completer_42/Mängel/tableID")).isValid());
        completer->saveToSettings(false);
        QVERIFY(g_completerTextsChanged);
        QCOMPARE(stored(QStringLiteral("completer_42/Mängel/tableID")).toInt(), 3);
    }

    // The stored-id flags stay false until the list has been saved and loaded back.
    void storedIdsAndMovedTabs()
    {
        auto completer = roomNames();
        QVERIFY(!completer->tableIdStored());
        QVERIFY(!completer->columnIdStored());
        completer->saveToSettings(false);
        completer->loadFromSettings();
        QVERIFY(completer->tableIdStored());
        QVERIFY(completer->columnIdStored());
        // saveRegIdx stores 4 but leaves this completer's own index at 2. A completer built
        // afterwards reads the stored 4.
        completer->saveRegIdx(4);
        QCOMPARE(completer->regIdx(), 2);
        QCOMPARE(roomNames()->regIdx(), 4);
        // A tableID written from outside is replaced by saveTableId with the completer's own value
        // 3.
        CBtSettings::writeValue(QStringLiteral("completer_42/Mängel/tableID"), 7);
        completer->saveTableId();
        QCOMPARE(stored(QStringLiteral("completer_42/Mängel/tableID")).toInt(), 3);
    }

    // The wind list is replaced by three entries, so the prefix "Be" matches "Beton" and
    // "Betonstahl" but not "Bagger".
    void lineEditOffersAndLearns()
    {
        saveCompleterValues(
            0, QStringLiteral("Witterung Wind"), QString(),
            {QStringLiteral("Bagger"), QStringLiteral("Beton"), QStringLiteral("Betonstahl")});
        QWidget host;
        auto* edit = new MXVCompleterLineEdit(&host);
        auto* other = new QLineEdit(&host);
        other->move(0, 40);
        edit->setCompleterConfig(0, QStringLiteral("Witterung Wind"), 14, QString(), 3);
        edit->rebuildCompleter();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(edit->completerButton()->isVisible());
        MXVCompleter* completer = edit->completer();
        QVERIFY(completer);

        QTest::keyClicks(edit, "Be");
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(popupTexts(completer), (QStringList{QStringLiteral("Beton"), QStringLiteral("Betonstahl")}));
        // Space and period each close the popup. After Backspace, typing "ton" reopens it for the
        // prefix "Beton".
        QTest::keyClick(edit, Qt::Key_Space);
        QVERIFY(!completer->popup()->isVisible());
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "ton");
        QVERIFY(completer->popup()->isVisible());
        QTest::keyClick(edit, Qt::Key_Period);
        QVERIFY(!completer->popup()->isVisible());

        edit->clear();
        // On an empty field, Ctrl+E opens the popup with all three entries.
        QTest::keyClick(edit, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(popupTexts(completer).size(), 3);
        completer->popup()->hide();

        g_changedByUser = false;
        // insertCompletion sets the text and marks the data as changed by the user.
        edit->insertCompletion(QStringLiteral("Bagger"));
        QCOMPARE(edit->text(), QStringLiteral("Bagger"));
        QVERIFY(g_changedByUser);

        // Leaving the field teaches the list the typed text, which then becomes its first entry.
        edit->setText(QStringLiteral("Sturm"));
        other->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QVERIFY(!edit->completerButton()->isVisible());
        QCOMPARE(edit->completer()->fullTexts().first(), QStringLiteral("Sturm"));
    }

    // Writing enabled=false into the list's group makes the line edit build no completer. The
    // button stays hidden, typing inserts plain text, and leaving the field learns nothing, so
    // "Beton" is still the only stored entry.
    void disabledListOffersNothing()
    {
        saveCompleterValues(0, QStringLiteral("Witterung Wind"), QString(), {QStringLiteral("Beton")});
        CBtSettings::writeValue(QStringLiteral("completer_42/Witterung Wind/simple/enabled"), false);
        QWidget host;
        auto* edit = new MXVCompleterLineEdit(&host);
        auto* other = new QLineEdit(&host);
        edit->setCompleterConfig(0, QStringLiteral("Witterung Wind"), 14, QString(), 3);
        edit->rebuildCompleter();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(!edit->completer());
        QVERIFY(!edit->completerButton()->isVisible());
        QTest::keyClicks(edit, "Be");
        QCOMPARE(edit->text(), QStringLiteral("Be"));
        other->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(storedValues(QStringLiteral("completer_42/Witterung Wind/simple")),
                 QStringList{QStringLiteral("Beton")});

        // A disabled completer handed to a text edit does not open its popup either.
        MXVCompleterTextEdit text;
        // The text edit gets a completer built for the disabled list. The completer reports itself
        // disabled, and typing must not open its popup.
        text.setCompleter(new MXVCompleter(0, QStringLiteral("Witterung Wind"), 14, QString(), 3, &text));
        QVERIFY(!text.completer()->isEnabled());
        text.show();
        text.setFocus();
        QTest::keyClicks(&text, "Be");
        QVERIFY(!text.completer()->popup()->isVisible());
    }

    // Only one two-line entry is stored. Its display form joins the lines with " | ".
    void textEditReplacesTheCurrentParagraph()
    {
        saveCompleterValues(0, QStringLiteral("Leistungsstand"), QString(),
                            {QStringLiteral("Mauerwerk im EG\nfertiggestellt")});
        QWidget host;
        auto* edit = new MXVCompleterTextEdit(&host);
        auto* other = new QLineEdit(&host);
        other->move(0, 150);
        edit->setCompleter(new MXVCompleter(0, QStringLiteral("Leistungsstand"), 14, QString(), 5, edit));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The caret sits after "Mau" in the second paragraph, so after typing "e" the word under
        // the caret is "Maue".
        edit->setPlainText(QStringLiteral("Erster Absatz\nMau"));
        edit->moveCursor(QTextCursor::End);
        // Typing matches the whole text, which no entry starts with; the button
        // offers what fits the word at the caret.
        QTest::keyClicks(edit, "e");
        QVERIFY(!edit->completer()->popup()->isVisible());
        edit->completerButton()->click();
        QTRY_VERIFY(edit->completer()->popup()->isVisible());
        QCOMPARE(popupTexts(edit->completer()),
                 QStringList{QStringLiteral("Mauerwerk im EG | fertiggestellt")});
        edit->completer()->popup()->hide();
        g_changedByUser = false;
        // Inserting the display text replaces the current paragraph "Maue" with the entry's full
        // two-line text, and leaves the first paragraph alone.
        edit->insertCompletion(edit->completer()->displayTexts().first());
        QCOMPARE(edit->toPlainText(), QStringLiteral("Erster Absatz\nMauerwerk im EG\nfertiggestellt"));
        QVERIFY(g_changedByUser);

        // Leaving the field teaches the list the whole text.
        other->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->completer()->fullTexts().first(), edit->toPlainText());
        QCOMPARE(edit->completer()->displayTexts().first(),
                 QStringLiteral("Erster Absatz | Mauerwerk im EG | fertiggestellt"));
    }

    // "Beton Stahl" has the space at position 5 and "S" at 6. At 8 the caret is inside "Stahl" and
    // the whole word is returned. At 6, directly before the "S", the result is expected to be
    // empty.
    void textUnderCursor()
    {
        MXVCompleterTextEdit edit;
        edit.setPlainText(QStringLiteral("Beton Stahl"));
        QTextCursor c = edit.textCursor();
        c.setPosition(8);
        edit.setTextCursor(c);
        QCOMPARE(edit.textUnderCursor(), QStringLiteral("Stahl"));
        c.setPosition(6);
        edit.setTextCursor(c);
        QCOMPARE(edit.textUnderCursor(), QString());
    }

    // An empty stored list gives the completer no entries. Clicking the button then shows the hint
    // box instead of a popup; MessageBoxRecorder captures that box.
    void emptyListShowsTheHintUntilDeclined()
    {
        saveCompleterValues(0, QStringLiteral("Witterung Wind"), QString(), {});
        MXVCompleterLineEdit edit;
        edit.setCompleterConfig(0, QStringLiteral("Witterung Wind"), 14, QString(), 3);
        edit.rebuildCompleter();
        QCOMPARE(edit.completer()->entryCount(), 0);

        MessageBoxRecorder boxes;
        edit.completerButton()->click();
        QCOMPARE(boxes.count(), 1);
        const MXVMessageBox::Request hint = boxes.last();
        QCOMPARE(hint.title, QStringLiteral("Autotexte"));
        QVERIFY(hint.text.startsWith(QStringLiteral("Diese Funktion erlaubt das automatische Einfügen")));
        QCOMPARE(hint.checkBoxText, QStringLiteral("Diese Meldung nicht mehr anzeigen"));
        QCOMPARE(hint.buttonTexts.value(QMessageBox::Close), QStringLiteral("Schließen"));
        // Closing the hint without ticking its box stores no silence flag, so the hint shows again
        // on the next click.
        QVERIFY(!stored(QStringLiteral("Messages/dontShowCompleterMsg")).isValid());

        // Ticking the box silences the hint for good.
        boxes.setCheckBoxAnswer(true);
        edit.completerButton()->click();
        QCOMPARE(stored(QStringLiteral("Messages/dontShowCompleterMsg")).toBool(), true);
        MessageBoxRecorder after;
        edit.completerButton()->click();
        QVERIFY(after.isEmpty());
    }
};

RVZ_TEST_MAIN(TestCompleter)
#include "tst_completer.moc"

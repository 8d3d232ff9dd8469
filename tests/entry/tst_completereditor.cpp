/*
 * Tests the completer-list editor dialog against lists kept in the settings store. Before each
 * test, `storeLists` writes the same lists. The test opens a `CompleterEditor`, drives its views,
 * tool buttons and slots directly, and checks what the dialog shows and what OK or Cancel leave in
 * the settings. Helpers read the proxy's titles, make a list current by its table name and read
 * the values view. `MessageBoxRecorder` records and answers message boxes, and `FakeMainWindow`
 * counts how often the main window is asked to update its completers. One test reaches the dialog
 * from a line edit's completer button through `ModalDriver`.
 */
#include "common/CBtSettings.h"
#include "entry/CompleterEditor.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterLineEdit.h"
#include "entry/MXVEntryWidget.h"

#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "ProgramFont.h"
#include "TestMain.h"

#include <QListView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// Builds a settings key path of language group, table and field; table "Notizen" with field
// "simple" gives "<language group>/Notizen/simple".
QString group(const QString& table, const QString& field)
{
    return completerLanguageGroup() + QLatin1Char('/') + table + QLatin1Char('/') + field;
}

QVariant stored(const QString& key)
{
    // Reads one key through a fresh settings object; an invalid QVariant means the key was never
    // written.
    return CBtSettings().value(key);
}

// Three lists on tabs 4, 1 and 9 (9 lies beyond the editor's tabs).
void storeLists()
{
    // Clearing the whole store first means every test starts without lists, flags or stored
    // geometry left by an earlier test.
    CBtSettings().clear();
    // The field name is empty, and later tests find this list under field "simple", so an empty
    // field is expected to be stored under that name.
    saveCompleterValues(4, QStringLiteral("Notizen"), QString(), {QStringLiteral("Abnahme vereinbart")});
    saveCompleterValues(1, QStringLiteral("Bau-Besetzung"), QStringLiteral("Bemerkung"),
                        {QStringLiteral("Polier krank"), QStringLiteral("Urlaub")});
    saveCompleterValues(9, QStringLiteral("Fremd"), QStringLiteral("Feld"), {QStringLiteral("x")});
    CBtSettings settings;
    // tableID and columnID are written by hand so that uncheckingOneListWritesOnlyItsFlag can
    // check that OK leaves such extra keys as they were.
    settings.setValue(completerLanguageGroup() + QStringLiteral("/Bau-Besetzung/tableID"), 0);
    settings.setValue(
        group(QStringLiteral("Bau-Besetzung"), QStringLiteral("Bemerkung")) + QStringLiteral("/columnID"), 6);
}

QStringList shownTitles(CompleterEditor& editor)
{
    QStringList titles;
    // Reads through the proxy, so the titles come in the order the dialog shows them rather than
    // the source model's order.
    QAbstractItemModel* proxy = editor.proxyModel();
    for (int row = 0; row < proxy->rowCount(); ++row)
        titles << proxy->index(row, 0).data().toString();
    return titles;
}

// Makes the list of that table current in the editor.
void selectList(CompleterEditor& editor, const QString& table)
{
    // Walks every proxy row, maps it to its source row to reach the list's table, and makes each
    // match current in the fields view; with no match the selection stays as it was.
    auto* fields = editor.findChild<QTableView*>(QStringLiteral("tvFields"));
    for (int row = 0; row < editor.proxyModel()->rowCount(); ++row) {
        const QModelIndex index = editor.proxyModel()->index(row, 0);
        if (editor.completerModel()->list(editor.proxyModel()->mapToSource(index).row())->table == table)
            fields->setCurrentIndex(index);
    }
}

QStringList shownValues(CompleterEditor& editor)
{
    auto* view = editor.findChild<QListView*>(QStringLiteral("lvValues"));
    QStringList values;
    // Before a list is current the values view may have no model, and then the result is empty.
    if (view->model()) {
        for (int row = 0; row < view->model()->rowCount(); ++row)
            values << view->model()->index(row, 0).data().toString();
    }
    return values;
}

} // namespace

class TestCompleterEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Tab titles the editor puts in front of list titles; there are eight, so a list on tab 9
        // has no tab title.
        g_entryTabTitles = QStringList{QStringLiteral("Bautenstand"),
                                       QStringLiteral("Anwesende"),
                                       QStringLiteral("Störungen"),
                                       QStringLiteral("Bauablauf"),
                                       QStringLiteral("Vermerke"),
                                       QStringLiteral("Baustoffe"),
                                       QStringLiteral("Pläne und Dokumente"),
                                       QStringLiteral("Geräte und Maschinen")};
    }

    void init()
    {
        // Runs before every test, so each starts from the same three lists and a cleared flag that
        // a change stored by OK is expected to set.
        storeLists();
        g_completerTextsChanged = false;
    }

    void listsSortedByTab()
    {
        FakeMainWindow window;
        CompleterEditor editor(&window.window);
        // Building the editor already asks the main window for one completer update.
        QCOMPARE(window.completerUpdates, 1);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Autovervollständigen bearbeiten"));
        // Titles follow tab index 1, 4, 9, not the storage order 4, 1, 9. The list on tab 9 starts
        // with an empty tab title, and the list without a field has no trailing field part.
        QCOMPARE(shownTitles(editor),
                 (QStringList{QStringLiteral("Anwesende - Bau-Besetzung - Bemerkung"),
                              QStringLiteral("Vermerke - Notizen"), QStringLiteral(" - Fremd - Feld")}));
        QCOMPARE(editor.proxyModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Aktiv"));
        // Without a current list no value tool button may be used.
        for (const char* name : {"tb_addItem", "tb_deleteItem", "tb_deleteAllItems"})
            QVERIFY2(!editor.findChild<QToolButton*>(QLatin1String(name))->isEnabled(), name);
        selectList(editor, QStringLiteral("Bau-Besetzung"));
        QCOMPARE(shownValues(editor),
                 (QStringList{QStringLiteral("Polier krank"), QStringLiteral("Urlaub")}));
        // Once a list is current its texts show and adding a text becomes possible.
        QVERIFY(editor.findChild<QToolButton*>(QStringLiteral("tb_addItem"))->isEnabled());
    }

    // The first opening on a settings store keeps the lists collected so far.
    void firstOpeningKeepsLists()
    {
        // The clear in storeLists removed any version mark, so this is the first opening on this
        // store.
        QVERIFY(!stored(QStringLiteral("Geometries/CompleterEditor/Version")).isValid());
        {
            // The block limits the editor's lifetime; by its end the version mark 3 must be
            // written.
            CompleterEditor editor;
        }
        QCOMPARE(stored(QStringLiteral("Geometries/CompleterEditor/Version")).toInt(), 3);
        // The list stored before the first opening is still readable afterwards.
        QCOMPARE(readCompleterValues(group(QStringLiteral("Notizen"), QStringLiteral("simple"))),
                 QStringList{QStringLiteral("Abnahme vereinbart")});
    }

    // Every list's title shows whole at the editor's first size, also two
    // titles that differ only at their end, at a stored smaller size too.
    void listTitlesShowWhole_data()
    {
        QTest::addColumn<bool>("smallStored");
        QTest::newRow("first opening") << false;
        QTest::newRow("stored small") << true;
    }
    void listTitlesShowWhole()
    {
        QFETCH(bool, smallStored);
        // Two fields of one table whose titles share all but their last word, so a shortened title
        // would hide which field is meant.
        saveCompleterValues(0, QStringLiteral("Witterung"), QStringLiteral("Wetterlage am Vormittag"),
                            {QStringLiteral("sonnig")});
        saveCompleterValues(0, QStringLiteral("Witterung"), QStringLiteral("Wetterlage am Nachmittag"),
                            {QStringLiteral("Regen")});
        if (smallStored) {
            // An editor shown once and resized to 300 by 200 leaves that smaller size stored, and
            // the second editor starts from it.
            CompleterEditor editor;
            editor.resize(300, 200);
        }
        const ProgramFont programFont;
        auto editor = std::make_unique<CompleterEditor>();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        auto* fields = editor->findChild<QTableView*>(QStringLiteral("tvFields"));
        // Read only after the window is exposed, when the column has its laid-out width.
        const int shown = fields->columnWidth(0);
        const QStringList titles = shownTitles(*editor);
        // The text, and the margins the style keeps on either side of it.
        int needed = 0;
        for (const QString& title : titles)
            needed = std::max(needed, fields->fontMetrics().horizontalAdvance(title) + 6);
        editor.reset();
        QVERIFY(titles.contains(QStringLiteral("Bautenstand - Witterung - Wetterlage am Vormittag")));
        QVERIFY(titles.contains(QStringLiteral("Bautenstand - Witterung - Wetterlage am Nachmittag")));
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(needed)));
    }

    void uncheckingOneListWritesOnlyItsFlag()
    {
        FakeMainWindow window;
        MessageBoxRecorder boxes;
        CompleterEditor editor(&window.window);
        CompleterModel* model = editor.completerModel();
        // Switches off only the Bau-Besetzung list; the other lists keep their checked state.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->list(row)->table == QStringLiteral("Bau-Besetzung"))
                QVERIFY(model->setData(model->index(row, 1), Qt::Unchecked, Qt::CheckStateRole));
        }
        // Counted after construction, which already made one update, so OK must add exactly one.
        const int updates = window.completerUpdates;
        // Calling the slot directly needs no click or event loop; OK must accept, raise no message
        // box and set the global changed flag.
        editor.on_pushButtonOk_clicked();
        QCOMPARE(window.completerUpdates, updates + 1);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(boxes.isEmpty());
        QVERIFY(g_completerTextsChanged);

        const QString staff = group(QStringLiteral("Bau-Besetzung"), QStringLiteral("Bemerkung"));
        // OK writes enabled as false together with an update time readable in Qt::TextDate format.
        QCOMPARE(stored(staff + QStringLiteral("/enabled")).toBool(), false);
        QVERIFY(QDateTime::fromString(stored(staff + QStringLiteral("/updateTime")).toString(), Qt::TextDate)
                    .isValid());
        // The texts, regIdx and the hand-written columnID stay as they were; regIdx 1 is the tab
        // passed to saveCompleterValues.
        QCOMPARE(readCompleterValues(staff),
                 (QStringList{QStringLiteral("Polier krank"), QStringLiteral("Urlaub")}));
        QCOMPARE(stored(staff + QStringLiteral("/regIdx")).toInt(), 1);
        QCOMPARE(stored(staff + QStringLiteral("/columnID")).toInt(), 6);
        const QString notes = group(QStringLiteral("Notizen"), QStringLiteral("simple"));
        // The untouched Notizen list gets neither an update time nor an enabled flag, so OK writes
        // only lists whose state changed.
        QVERIFY(!stored(notes + QStringLiteral("/updateTime")).isValid());
        QVERIFY(!stored(notes + QStringLiteral("/enabled")).isValid());
    }

    void allAndNone()
    {
        CompleterEditor editor;
        // All off and then all on leaves every row checked. OK still writes Notizen's flag as
        // true, whereas in the test above that list stayed unwritten.
        editor.findChild<QToolButton*>(QStringLiteral("tb_allCompletersOff"))->click();
        for (int row = 0; row < editor.proxyModel()->rowCount(); ++row)
            QCOMPARE(editor.proxyModel()->index(row, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        editor.findChild<QToolButton*>(QStringLiteral("tb_allCompletersOn"))->click();
        for (int row = 0; row < editor.proxyModel()->rowCount(); ++row)
            QCOMPARE(editor.proxyModel()->index(row, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        editor.on_pushButtonOk_clicked();
        QCOMPARE(
            stored(group(QStringLiteral("Notizen"), QStringLiteral("simple")) + QStringLiteral("/enabled"))
                .toBool(),
            true);
    }

    void editingTheTexts()
    {
        CompleterEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        selectList(editor, QStringLiteral("Bau-Besetzung"));
        auto* view = editor.findChild<QListView*>(QStringLiteral("lvValues"));

        // Without a current text the new one goes to the end, else after the current one.
        editor.sl_addItem();
        QCOMPARE(shownValues(editor).last(), QStringLiteral("<Neuer Eintrag>"));
        auto* text = qobject_cast<QTextEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(text);
        text->setPlainText(QStringLiteral("Kran"));
        text->moveCursor(QTextCursor::End);
        // Return inside the text editor adds a line break, and keypad Enter ends the edit, giving
        // "Kran\ndefekt".
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, "defekt");
        QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(shownValues(editor).last(), QStringLiteral("Kran\ndefekt"));

        view->setCurrentIndex(view->model()->index(0, 0));
        // With row 0 current the new placeholder lands at row 1.
        editor.sl_addItem();
        QCOMPARE(shownValues(editor).value(1), QStringLiteral("<Neuer Eintrag>"));
        // Escape leaves the edit without removing the new row.
        QTest::keyClick(view->indexWidget(view->currentIndex()), Qt::Key_Escape);
        // Row 2 is now "Urlaub", pushed down by the insert, so deleting it leaves three texts.
        view->setCurrentIndex(view->model()->index(2, 0));
        editor.findChild<QToolButton*>(QStringLiteral("tb_deleteItem"))->click();
        QCOMPARE(shownValues(editor),
                 (QStringList{QStringLiteral("Polier krank"), QStringLiteral("<Neuer Eintrag>"),
                              QStringLiteral("Kran\ndefekt")}));

        // A change and Cancel asks; Abort keeps the dialog with the change.
        MessageBoxRecorder boxes;
        // The answer is queued before the call, because the recorder answers the next box with it.
        boxes.enqueue(QMessageBox::Abort);
        editor.on_pushButtonCancel_clicked();
        QCOMPARE(boxes.last().title, QStringLiteral("Änderungen verwerfen"));
        QCOMPARE(boxes.last().text, QStringLiteral("Sollen die Änderungen verworfen werden?"));
        QVERIFY(editor.isVisible());
        boxes.enqueue(QMessageBox::Abort);
        // Escape takes the same path as Cancel: a second question, answered Abort again, and the
        // dialog stays open.
        QTest::keyClick(&editor, Qt::Key_Escape);
        QCOMPARE(boxes.count(), 2);
        QVERIFY(editor.isVisible());

        // The placeholder is stored as an ordinary text.
        editor.on_pushButtonOk_clicked();
        const QString staff = group(QStringLiteral("Bau-Besetzung"), QStringLiteral("Bemerkung"));
        QCOMPARE(readCompleterValues(staff),
                 (QStringList{QStringLiteral("Polier krank"), QStringLiteral("<Neuer Eintrag>"),
                              QStringLiteral("Kran\ndefekt")}));
        // Editing the texts does not switch the list off: its flag is either unwritten or true.
        QVERIFY(!stored(staff + QStringLiteral("/enabled")).isValid() ||
                stored(staff + QStringLiteral("/enabled")).toBool());
    }

    // Moving a text to another place is a change that OK stores.
    void reorderingIsAChange()
    {
        CompleterEditor editor;
        selectList(editor, QStringLiteral("Bau-Besetzung"));
        QAbstractItemModel* values = editor.findChild<QListView*>(QStringLiteral("lvValues"))->model();
        // Moving row 1 before row 0 in the values model counts as a change, so Cancel asks once.
        QVERIFY(values->moveRows(QModelIndex(), 1, 1, QModelIndex(), 0));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Abort);
        editor.on_pushButtonCancel_clicked();
        QCOMPARE(boxes.count(), 1);
        editor.on_pushButtonOk_clicked();
        QCOMPARE(readCompleterValues(group(QStringLiteral("Bau-Besetzung"), QStringLiteral("Bemerkung"))),
                 (QStringList{QStringLiteral("Urlaub"), QStringLiteral("Polier krank")}));
    }

    void cancelWithoutChangeAsksNothing()
    {
        MessageBoxRecorder boxes;
        CompleterEditor editor;
        // Only selecting a list is no change, so Cancel closes with Rejected and asks nothing.
        selectList(editor, QStringLiteral("Notizen"));
        editor.on_pushButtonCancel_clicked();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }

    void deleteAllAndReset()
    {
        MessageBoxRecorder boxes;
        CompleterEditor editor;
        selectList(editor, QStringLiteral("Bau-Besetzung"));
        auto* view = editor.findChild<QListView*>(QStringLiteral("lvValues"));
        view->setCurrentIndex(view->model()->index(0, 0));
        // Delete-all empties the current list even though a single text is current.
        editor.findChild<QToolButton*>(QStringLiteral("tb_deleteAllItems"))->click();
        QVERIFY(shownValues(editor).isEmpty());

        // Reset asks first, and Ok confirms it.
        boxes.enqueue(QMessageBox::Ok);
        editor.sl_resetToDefaults();
        QCOMPARE(boxes.last().title, QStringLiteral("Alle Completer zurücksetzen"));
        // After the reset the store holds groups again, including a Witterung Wind list, and the
        // Bau-Besetzung list is gone from the model.
        QVERIFY(!CBtSettings().childGroups().isEmpty());
        QStringList tables;
        for (int row = 0; row < editor.completerModel()->rowCount(); ++row)
            tables << editor.completerModel()->list(row)->table;
        QVERIFY(tables.contains(QStringLiteral("Witterung Wind")));
        QVERIFY(!tables.contains(QStringLiteral("Bau-Besetzung")));
        // The reset's lists are not changes of the dialog.
        editor.on_pushButtonCancel_clicked();
        QCOMPARE(boxes.count(), 1);
    }

    // The hint of an empty list offers the editor; accepting it rebuilds the
    // fields' lists.
    void hintOpensTheEditor()
    {
        FakeMainWindow window;
        // An empty list on tab 2, so the field's completer exists but has no entries.
        saveCompleterValues(2, QStringLiteral("Leer"), QStringLiteral("Feld"), {});
        auto* edit = new MXVCompleterLineEdit(&window.window);
        edit->setCompleterConfig(2, QStringLiteral("Leer"), 3, QStringLiteral("Feld"), 4);
        edit->rebuildCompleter();
        QVERIFY(edit->completer());
        QCOMPARE(edit->completer()->entryCount(), 0);

        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        bool shown = false;
        // Runs once the editor opens modally: it switches the Leer list off through column 1 with
        // the default role and presses OK.
        ModalDriver::whenModal<CompleterEditor>([&](CompleterEditor* editor) {
            shown = true;
            CompleterModel* model = editor->completerModel();
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->list(row)->table == QStringLiteral("Leer"))
                    model->setData(model->index(row, 1), false);
            }
            ModalDriver::click(*editor, "pushButtonOk");
        });
        // The button of an empty completer shows a hint; its Ok button, labelled "Autotexte
        // bearbeiten", opens the editor when answered.
        edit->completerButton()->click();
        QVERIFY(shown);
        QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Ok), QStringLiteral("Autotexte bearbeiten"));
        // The list was switched off, so the field no longer offers one.
        QVERIFY(!edit->completer());
    }
};

RVZ_TEST_MAIN(TestCompleterEditor)
#include "tst_completereditor.moc"

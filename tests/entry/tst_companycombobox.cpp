/*
 * Tests the company combo box that a diary cell editor uses to pick a company entry, using a small
 * diary built by DiaryFixture. Each test inserts company rows, builds the document's models, sets
 * a kind on the box and fills it, then calls the slot the cell editor would connect for that kind.
 * A replaceable dialog runner answers in place of the company dialog. The runner is static state
 * on the box class, so cleanup clears it after every test function. The checks cover which entries
 * each kind lists, what picking "Neu..." stores and selects, what a declined dialog leaves alone,
 * and how wide the open list is drawn.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CBtCompanyComboBox.h"

#include <QAbstractItemView>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

// A style whose combo boxes show their entries as a plain list.
class PlainListStyle : public QProxyStyle
{
public:
    // Answering 0 for SH_ComboBox_Popup makes a Qt combo box show its entries in a plain list view
    // instead of a menu-like popup. Every other hint is passed on to the wrapped style unchanged.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A diary with one person (id 11), one frozen person copy (12) and one firm (21).
bool fillCompanies(DiaryFixture& diary)
{
    // The && chain stops at the first failed insert, so the caller's QVERIFY fails there. The
    // category -1 row is never expected in any kind's list. Setting the company id counter to 21,
    // the highest id inserted, lets newEntryFromCell find the box's new entry as the only row with
    // an id above 21.
    return diary.insert("company", {{"id", 11}, {"category", 1}, {"lastname", "Albers"}, {"pos", 1}}) &&
           diary.insert("company", {{"id", 12}, {"category", -1}, {"lastname", "Eis"}, {"pos", 2}}) &&
           diary.insert("company", {{"id", 21}, {"category", 2}, {"company", "Beton AG"}, {"pos", 3}}) &&
           diary.insert("id_generator", {{"id_table", "company"}, {"id_counter", 21}});
}

// The slot the cell editor connects for a kind.
void choose(CBtCompanyComboBox& box, int index)
{
    // Any kind that is neither named enum value falls through to slot_selectedCompanyChanged.
    switch (box.kind()) {
    case CBtCompanyComboBox::KindPersons:
        box.slot_selectedPersonChanged(index);
        break;
    case CBtCompanyComboBox::KindPersonsAndFirms:
        box.slot_selectedEntryChanged(index);
        break;
    default:
        box.slot_selectedCompanyChanged(index);
        break;
    }
}

// What the cell editor writes back: the chosen item's id, nothing for "Neu...".
void writeBack(const CBtCompanyComboBox& box, QStandardItemModel& cell)
{
    // fillByKind shows that row 0 is always "Neu..." with id -1, so only rows above 0 write an id
    // back. On 0, or on -1 when nothing is selected, the cell keeps its old value, and
    // cancelLeavesCellUnchanged relies on this.
    if (box.currentIndex() > 0)
        cell.setData(cell.index(0, 0), box.currentData(Qt::UserRole));
}

// Appends the mode and parent of each dialog run in call order. A single-element list then proves
// that the dialog ran once, in the expected mode, with the box as its parent.
struct RunnerLog
{
    // One entry per dialog run, in the order the runs happened.
    QList<int> modes;
    QList<QWidget*> parents;
};

} // namespace

class TestCompanyComboBox : public QObject
{
    Q_OBJECT

private slots:
    // Tests register lambdas that capture locals by reference. Resetting the static runner to an
    // empty function keeps a later test from calling a runner whose captured variables no longer
    // exist. existingEntryAndNoDialog depends on starting with no runner registered.
    void cleanup() { CBtCompanyComboBox::setCompanyDialogRunner({}); }

    // One fixture for all kinds: persons and firms in list order, frozen copies left out.
    void fillByKind()
    {
        DiaryFixture diary;
        QVERIFY(fillCompanies(diary));
        diary.document()->createModels();
        const QString neu = QStringLiteral("Neu...");
        // Each case gives a kind together with the texts and UserRole ids expected in row order.
        // "Neu..." comes first with id -1, then entries in their pos order. Only kind 17 lists
        // both the person 11 and the firm 21, and the frozen copy 12 appears in no list.
        const struct
        {
            int kind;
            QStringList texts;
            QList<int> ids;
        } cases[] = {
            {1, {neu, "Albers"}, {-1, 11}},    {2, {neu, "Beton AG"}, {-1, 21}},
            {3, {neu, "Beton AG"}, {-1, 21}},  {17, {neu, "Albers", "Beton AG"}, {-1, 11, 21}},
            {53, {neu, "Beton AG"}, {-1, 21}}, {55, {neu, "Beton AG"}, {-1, 21}},
        };
        for (const auto& c : cases) {
            // A new box for each case keeps items from an earlier fill out of the next comparison.
            CBtCompanyComboBox box;
            box.setDocument(diary.document());
            box.setKind(c.kind);
            // The box is filled only after it has both a document and a kind, the same order every
            // test here uses.
            box.fill();
            QStringList shown;
            QList<int> data;
            for (int i = 0; i < box.count(); ++i) {
                shown << box.itemText(i);
                data << box.itemData(i, Qt::UserRole).toInt();
            }
            QCOMPARE(shown, c.texts);
            QCOMPARE(data, c.ids);
        }
    }

    // Rows give the kind, the category the fake dialog reports (0 means derive it from the mode),
    // the mode the box must open the dialog in, the row where the new entry must land, the
    // display-name format it must show, and the category stored in the table. For example, in
    // "notice, firm" the new firm lands at row 3, after "Neu...", "Albers" and "Beton AG". In
    // "notice, person" the new person lands at row 1, ahead of "Albers".
    void newEntryFromCell_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("category"); // what the dialog answers in mode 3
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("storedCategory");
        QTest::newRow("attendee person") << 1 << 0 << 2 << 2 << 2 << 1;
        QTest::newRow("firm, format 1") << 2 << 0 << 1 << 2 << 1 << 2;
        QTest::newRow("photo firm") << 53 << 0 << 1 << 2 << 1 << 2;
        QTest::newRow("deficiency firm") << 55 << 0 << 1 << 2 << 1 << 2;
        QTest::newRow("firm, format 2") << 3 << 0 << 1 << 2 << 2 << 2;
        QTest::newRow("notice, person") << 17 << 1 << 3 << 1 << 2 << 1;
        QTest::newRow("notice, firm") << 17 << 2 << 3 << 3 << 2 << 2;
    }

    // "Neu..." stores the entry at once and selects it with its new id.
    void newEntryFromCell()
    {
        QFETCH(int, kind);
        QFETCH(int, category);
        QFETCH(int, mode);
        QFETCH(int, position);
        QFETCH(int, format);
        QFETCH(int, storedCategory);
        DiaryFixture diary;
        QVERIFY(fillCompanies(diary));
        MXVDocument* doc = diary.document();
        doc->createModels();
        // Both flags are cleared first, so the checks after the pick see only what choosing
        // "Neu..." changed.
        doc->setMasterDataChanged(false);
        g_changedByUser = false;

        RunnerLog log;
        CBtCompanyComboBox::setCompanyDialogRunner([&](QWidget* parent, int m) {
            log.modes << m;
            log.parents << parent;
            CBtCompanyComboBox::DialogResult r;
            r.accepted = true;
            r.company = QStringLiteral("Holz & Co");
            r.lastname = QStringLiteral("Zander");
            r.type = QStringLiteral("Zimmerer");
            // With category 0 the answer follows the mode: mode 2 yields a person (1) and any
            // other mode yields a firm (2). This matches storedCategory in the rows that pass 0.
            r.category = category ? category : (m == 2 ? 1 : 2);
            return r;
        });
        // A one-cell model stands in for the table cell being edited, starting with person 11, so
        // writeBack has an old value to replace.
        QStandardItemModel cell(1, 1);
        cell.setData(cell.index(0, 0), 11);
        CBtCompanyComboBox box;
        box.setDocument(doc);
        box.setKind(kind);
        box.fill();
        const int before = box.count();
        // Row 0 is "Neu...", so this pick runs the dialog and adds the returned entry as a new
        // item.
        choose(box, 0);

        QCOMPARE(log.modes, QList<int>{mode});
        QCOMPARE(log.parents.value(0), &box);
        QCOMPARE(box.count(), before + 1);
        QCOMPARE(box.currentIndex(), position);
        // Format 1 and format 2 build different display texts from the same company, last name and
        // type, both joined with a single space.
        const QString expected = format == 1
                                     ? companyDisplayName1FromParts("Holz & Co", "Zander", "Zimmerer", " ")
                                     : companyDisplayName2FromParts("Holz & Co", "Zander", "Zimmerer", " ");
        QCOMPARE(box.itemText(position), expected);

        // Stored at once, with its id as item data.
        QSqlQuery q(diary.db());
        // Only the row the box inserted has an id above the counter value 21. The later !q.next()
        // check proves that exactly one row was stored.
        QVERIFY(q.exec("SELECT id, category, lastname, company, type FROM company WHERE id > 21"));
        QVERIFY(q.next());
        const int id = q.value(0).toInt();
        QCOMPARE(q.value(1).toInt(), storedCategory);
        QCOMPARE(q.value(2).toString(), QStringLiteral("Zander"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Holz & Co"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("Zimmerer"));
        QVERIFY(!q.next());
        QCOMPARE(box.itemData(position, Qt::UserRole).toInt(), id);
        // Storing the new entry must raise both the document's master-data flag and the global
        // user-change flag.
        QVERIFY(doc->isMasterDataChanged());
        QVERIFY(g_changedByUser);

        // The new item is selected at a row above 0, so writeBack copies its new id over the
        // cell's old 11.
        writeBack(box, cell);
        QCOMPARE(cell.data(cell.index(0, 0)).toInt(), id);
    }

    void cancelLeavesCellUnchanged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("persons") << 1;
        QTest::newRow("firms") << 2;
        QTest::newRow("both") << 17;
    }

    // A default-constructed DialogResult acts as a declined dialog. The test expects no row
    // stored, the selection kept at "Neu...", and the cell still holding firm 21.
    void cancelLeavesCellUnchanged()
    {
        QFETCH(int, kind);
        DiaryFixture diary;
        QVERIFY(fillCompanies(diary));
        MXVDocument* doc = diary.document();
        doc->createModels();
        doc->setMasterDataChanged(false);
        const int companies = diary.count("company");
        CBtCompanyComboBox::setCompanyDialogRunner(
            [](QWidget*, int) { return CBtCompanyComboBox::DialogResult(); });

        QStandardItemModel cell(1, 1);
        cell.setData(cell.index(0, 0), 21);
        CBtCompanyComboBox box;
        box.setDocument(doc);
        box.setKind(kind);
        box.fill();
        // Selecting firm 21 first and then "Neu..." reproduces a cell that held an entry before
        // the user chose "Neu...".
        box.setCurrentIndex(box.findData(21));
        // The spy is attached only after the selection changes above, so the single expected clear
        // emission comes from the declined pick.
        QSignalSpy cleared(&box, &CBtCompanyComboBox::clear);
        box.setCurrentIndex(0);
        // The flag is reset after setCurrentIndex, so the check at the end sees only what the
        // declined pick did. Even a declined "Neu..." is expected to set it.
        g_changedByUser = false;
        choose(box, 0);

        QCOMPARE(cleared.count(), 1);
        QCOMPARE(box.currentIndex(), 0);
        QVERIFY(!box.isEditable());
        writeBack(box, cell);
        QCOMPARE(cell.data(cell.index(0, 0)).toInt(), 21);
        // A declined dialog must add no company row and leave the master-data flag as it was.
        QCOMPARE(diary.count("company"), companies);
        QVERIFY(!doc->isMasterDataChanged());
        QVERIFY(g_changedByUser);
    }

    // Picking an existing entry only marks the data changed; without a
    // registered dialog or a document "Neu..." does nothing.
    void existingEntryAndNoDialog()
    {
        DiaryFixture diary;
        QVERIFY(fillCompanies(diary));
        diary.document()->createModels();
        CBtCompanyComboBox box;
        box.setDocument(diary.document());
        box.setKind(1);
        box.fill();
        g_changedByUser = false;
        // Choosing "Albers" at row 1 marks the data as changed by the user but must not add an
        // item.
        box.setCurrentIndex(1);
        choose(box, 1);
        QVERIFY(g_changedByUser);
        QCOMPARE(box.count(), 2);

        g_changedByUser = false;
        // No runner is registered here, because cleanup cleared it. "Neu..." must add nothing and
        // must leave the flag unset.
        box.setCurrentIndex(0);
        choose(box, 0);
        QCOMPARE(box.count(), 2);
        QVERIFY(!g_changedByUser);

        int runs = 0;
        CBtCompanyComboBox::setCompanyDialogRunner([&runs](QWidget*, int) {
            ++runs;
            return CBtCompanyComboBox::DialogResult();
        });
        // With a runner registered but no document, "Neu..." must not run the dialog at all; runs
        // stays 0.
        box.setDocument(nullptr);
        choose(box, 0);
        QCOMPARE(runs, 0);
    }

    // The list opens by itself and shows every entry whole: its rows are as
    // wide as the longest one needs, beside the scroll bar of a long list.
    void opensWhenShownAndWide_data()
    {
        // Styles differ in how the list is drawn: as a menu, which grows with
        // its widest entry, or as a plain list as wide as the box, whose
        // entries are shortened in the middle where they do not fit.
        QTest::addColumn<bool>("plainList");
        QTest::newRow("menu") << false;
        QTest::newRow("plain list") << true;
    }

    void opensWhenShownAndWide()
    {
        QFETCH(bool, plainList);
        DiaryFixture diary;
        // One very long name plus the 29 rows for ids 2 to 30 give 30 firms, enough for the list
        // to need a scroll bar.
        QVERIFY(diary.insert("company",
                             {{"id", 1},
                              {"category", 2},
                              {"pos", 1},
                              {"company", "Sehr lange Firmenbezeichnung für Tief- und Hochbau GmbH"}}));
        for (int id = 2; id <= 30; ++id)
            QVERIFY(
                diary.insert("company", {{"id", id},
                                         {"category", 2},
                                         {"pos", id},
                                         {"company", QStringLiteral("Arbeitsgemeinschaft Rohbau und Ausbau "
                                                                    "Neubau Wohnanlage Süd %1")
                                                         .arg(id)}}));
        diary.document()->createModels();
        // The editor appears inside a window that is already on the screen.
        QWidget window;
        // The window is shown before the box is created, so the box appears inside a window that
        // is already exposed, as the cell editor does.
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window owns the box, but the box is deleted explicitly at the end, before the local
        // style it may be using goes out of scope.
        auto* box = new CBtCompanyComboBox(&window);
        PlainListStyle style;
        if (plainList)
            box->setStyle(&style);
        box->setDocument(diary.document());
        box->setKind(2);
        box->fill();
        // At 60 pixels the box is far narrower than any entry. The list has to grow past the box's
        // own width to pass the checks.
        box->resize(60, 24);
        box->show();
        // Nothing calls showPopup, so QTRY_VERIFY waits for the list to open by itself once the
        // box is shown.
        QTRY_VERIFY(box->view()->isVisible());
        // The text and the room a row keeps beside it: a plain list's rows tell
        // it; a menu's take the check column and margins.
        QAbstractItemView* list = box->view();
        for (int row = 0; row < box->count(); ++row) {
            QStyleOptionViewItem option;
            option.initFrom(list);
            // For a plain list, the room a row needs comes from its delegate's size hint. For a
            // menu, it is the text's advance plus 24 pixels for the check column and margins. The
            // viewport width, which excludes the scroll bar, must cover the widest row.
            const int needed =
                plainList ? list->itemDelegate()->sizeHint(option, box->model()->index(row, 0)).width()
                          : list->fontMetrics().horizontalAdvance(box->itemText(row)) + 24;
            // On failure the message names the entry, the viewport width and the width it needed.
            QVERIFY2(list->viewport()->width() >= needed, qPrintable(QStringLiteral("%1: %2 < %3")
                                                                         .arg(box->itemText(row))
                                                                         .arg(list->viewport()->width())
                                                                         .arg(needed)));
        }
        // The open list is closed before the box is destroyed.
        box->hidePopup();
        delete box;
    }
};

RVZ_TEST_MAIN(TestCompanyComboBox)
#include "tst_companycombobox.moc"

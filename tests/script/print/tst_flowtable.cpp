// Flow tables with the recording backend: every unit is 100 wide, a line as
// high as the backend says (HIMETRIC).

#include "RecordingBackend.h"
#include "TestMain.h"

#include "script/print/FixedItems.h"
#include "script/print/FlowArea.h"
#include "script/print/FlowTableItem.h"
#include "script/print/PageOutput.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"

#include <QtTest>

#include <memory>

using namespace print;
using output::fixed::FixedLineItem;
using output::fixed::FixedTextItem;
using output::flow::FlowTableItem;
using output::flow::FlowTextItem;

namespace {

// Members are destroyed in reverse order, so the page goes first, then the manager, then the
// backend whose address the manager holds; the declaration order keeps the backend alive longest.
struct Fixture
{
    RecordingBackend backend;
    std::unique_ptr<PrintManager> manager = std::make_unique<PrintManager>(&backend);
    std::unique_ptr<elements::Page> page = std::make_unique<elements::Page>(u"", manager.get());

    Fixture()
    {
        // Every test text uses font "f", and the backend measures and draws only fonts that
        // reached its `createFont`.
        manager->createFont(u"f", u"DejaVu Sans", helper::Scale(UNIT_POINT, 10), false, false);
        manager->prepare();
    }
    // Returned as a raw pointer. Tests that expect `addItem` to refuse an item keep it in a
    // `unique_ptr` of their own.
    FlowTextItem* text(const std::u16string& content) { return new FlowTextItem(u"f", u"ink", content); }

    // Fixed texts as "text@left-right,top" and lines as "left,top-right,bottom".
    static QStringList texts(const elements::Page* page)
    {
        QStringList result;
        // Texts are shown as "content@left-right,top".
        for (output::fixed::FixedItemBase* item : page->items()) {
            if (auto* text = dynamic_cast<FixedTextItem*>(item))
                result << QString("%1@%2-%3,%4")
                              .arg(q(text->content))
                              .arg(text->pos.left)
                              .arg(text->pos.right)
                              .arg(text->pos.top);
        }
        return result;
    }
    static QStringList lines(const elements::Page* page)
    {
        QStringList result;
        for (output::fixed::FixedItemBase* item : page->items()) {
            if (auto* line = dynamic_cast<FixedLineItem*>(item))
                result << QString("%1,%2-%3,%4")
                              .arg(line->pos.left)
                              .arg(line->pos.top)
                              .arg(line->pos.right)
                              .arg(line->pos.bottom);
        }
        return result;
    }
};

} // namespace

class TestFlowTable : public QObject
{
    Q_OBJECT

private slots:
    void sizesColumns_data();
    void sizesColumns();
    void centresWithoutLosingWidth();
    void padsCells_data();
    void padsCells();
    void splitsARowInsideItsCells();
    void keepsARowWhole_data();
    void keepsARowWhole();
    void drawsBorders_data();
    void drawsBorders();
    void refusesOperationsInTheWrongState();
    void cellsAvoidWhatIsClaimedAround();
    void endsWhenACellItemIsAlwaysRefused();
};

void TestFlowTable::sizesColumns_data()
{
    QTest::addColumn<QList<int>>("percents");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two of 50 %") << QList<int>{50, 50} << QStringList{"a@0-5000,0", "b@5000-10000,0"};
    // The percents add up to 150, so each is scaled to a third of 10000, truncated to 3333; the
    // edges land at 3333, 6666 and 9999, and the last unit is not given out.
    QTest::newRow("three of 50 % scaled down")
        << QList<int>{50, 50, 50} << QStringList{"a@0-3333,0", "b@3333-6666,0", "c@6666-9999,0"};
    // The percents add up to 50 and are not scaled up: 2000 and 3000 of the 10000 width, leaving
    // the rest empty.
    QTest::newRow("narrower than the table")
        << QList<int>{20, 30} << QStringList{"a@0-2000,0", "b@2000-5000,0"};
}

void TestFlowTable::sizesColumns()
{
    QFETCH(QList<int>, percents);
    QFETCH(QStringList, expected);
    Fixture f;
    FlowTableItem table(POSITION_LEFT, helper::Scale(UNIT_HIMETRIC, 10000));
    for (int percent : percents)
        QVERIFY(table.addColumn(helper::Scale(UNIT_PERCENT, percent)));
    QVERIFY(table.addRow());
    const char16_t* names[] = {u"a", u"b", u"c"};
    for (int i = 0; i < percents.size(); ++i)
        QVERIFY(table.addItem(unsigned(i), f.text(names[i])));
    // The area is 16000 wide, so the column widths come from the table's own 10000.
    output::FlowArea area(rect(0, 0, 16000, 20000));
    QVERIFY(table.flow(area, f.page.get(), f.manager.get(), false));
    QCOMPARE(Fixture::texts(f.page.get()), expected);
    // Flowing consumes the rows; nothing is left once all of them are placed.
    QVERIFY(table.rows.empty());
}

void TestFlowTable::centresWithoutLosingWidth()
{
    Fixture f;
    FlowTableItem table(POSITION_CENTER, helper::Scale(UNIT_HIMETRIC, 301));
    table.addColumn(helper::Scale(UNIT_PERCENT, 100));
    table.addRow();
    output::FlowArea area(rect(0, 200, 1000, 20000));
    QVERIFY(table.flow(area, f.page.get(), f.manager.get(), false));
    QCOMPARE(int(area.bands.size()), 1);
    // Centring 301 in 1000 gives a left of (1000 - 301) / 2 = 349 after truncation, and the right
    // at 650 keeps the full width of 301. The band starts at the area's top of 200.
    QCOMPARE(area.bands.front().spans.front(), output::Span(349, 650));
    QCOMPARE(area.bands.front().top, 200);

    // Wider than the area: cut to it; an unknown code counts as left.
    FlowTableItem wide(7, helper::Scale(UNIT_HIMETRIC, 5000));
    wide.addColumn(helper::Scale(UNIT_PERCENT, 100));
    wide.addRow();
    output::FlowArea other(rect(100, 0, 1000, 20000));
    QVERIFY(wide.flow(other, f.page.get(), f.manager.get(), false));
    // The 5000-wide table is cut to the area's x range of 100 to 1000.
    QCOMPARE(other.bands.front().spans.front(), output::Span(100, 1000));
}

void TestFlowTable::padsCells_data()
{
    QTest::addColumn<bool>("content");
    QTest::addColumn<int>("height");
    // A line of 400 plus 50 above and 50 below makes a row of 500. An empty row is only the 100 of
    // spacing.
    QTest::newRow("tallest content 400") << true << 500;
    QTest::newRow("an empty row") << false << 100;
}

void TestFlowTable::padsCells()
{
    QFETCH(bool, content);
    QFETCH(int, height);
    Fixture f;
    f.backend.lineHeight = 400;
    FlowTableItem table(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 100));
    table.cellSpacing = helper::Position(UNIT_HIMETRIC, 100, 50, 100, 50);
    table.addColumn(helper::Scale(UNIT_PERCENT, 50));
    table.addColumn(helper::Scale(UNIT_PERCENT, 50));
    table.addRow();
    if (content) {
        table.addItem(0, f.text(u"eins"));
        table.addItem(1, f.text(u"zwei"));
    }
    output::FlowArea area(rect(1000, 300, 5000, 20000));
    QVERIFY(table.flow(area, f.page.get(), f.manager.get(), false));
    QCOMPARE(area.bands.front().bottom - area.bands.front().top, height);
    QCOMPARE(area.lowest, 300 + height);
    if (content)
        QCOMPARE(Fixture::texts(f.page.get()), (QStringList{"eins@1100-2900,350", "zwei@3100-4900,350"}));
}

void TestFlowTable::splitsARowInsideItsCells()
{
    Fixture f;
    // Four lines of 500 to a region; the middle cell holds six lines.
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 1800, 2100));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    auto* table = new FlowTableItem(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 100));
    for (int i = 0; i < 3; ++i)
        table->addColumn(helper::Scale(UNIT_HIMETRIC, 600));
    table->addRow();
    table->addItem(0, f.text(u"links"));
    table->addItem(1, f.text(u"aaa bbb ccc ddd eee fff"));
    table->addItem(2, f.text(u"rechts"));
    table->addRow();
    table->addItem(0, f.text(u"danach"));
    flow->add(table);
    flow->add(f.text(u"Ende"));
    QVERIFY(f.manager->prepare());
    QCOMPARE(flow->pageCount(), 2u);
    // The first four lines of the middle cell fill the first page, and the short side cells are
    // drawn once at the top of the row.
    QCOMPARE(Fixture::texts(flow->pages()[0]),
             (QStringList{"links@0-600,0", "aaa @600-1200,0", "bbb @600-1200,500", "ccc @600-1200,1000",
                          "ddd @600-1200,1500", "rechts@1200-1800,0"}));
    // The row goes on with the rest of that text alone; what follows the table goes below it.
    QCOMPARE(Fixture::texts(flow->pages()[1]),
             (QStringList{"eee @600-1200,0", "fff@600-1200,500", "danach@0-600,1000", "Ende@0-1800,1500"}));
}

void TestFlowTable::keepsARowWhole_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("page1");
    // In the "split" row, "oben" takes 0-500, so three cell lines fit at 500, 1000 and 1500, and
    // "ddd" goes to the next page. In the "kept whole" row the whole four-line row moves down.
    // There "Ende" would end at 2500, past the region, so the second page does not list it.
    QTest::addColumn<QStringList>("page2");
    // Four lines of 500 to a region, the first taken by the text before the table.
    QTest::newRow("split") << false << "aaa bbb ccc ddd"
                           << QStringList{"oben@0-1800,0", "links@0-600,500", "aaa @600-1200,500",
                                          "bbb @600-1200,1000", "ccc @600-1200,1500"}
                           << QStringList{"ddd@600-1200,0", "Ende@0-1800,500"};
    QTest::newRow("kept whole") << true << "aaa bbb ccc ddd" << QStringList{"oben@0-1800,0"}
                                << QStringList{"links@0-600,0", "aaa @600-1200,0", "bbb @600-1200,500",
                                               "ccc @600-1200,1000", "ddd@600-1200,1500"};
    QTest::newRow("kept whole, fits") << true << "aaa bbb"
                                      << QStringList{"oben@0-1800,0", "links@0-600,500", "aaa @600-1200,500",
                                                     "bbb@600-1200,1000", "Ende@0-1800,1500"}
                                      << QStringList{};
    // Taller than a region: moved once, then split as any row.
    QTest::newRow("kept whole, too tall")
        << true << "aaa bbb ccc ddd eee" << QStringList{"oben@0-1800,0"}
        << QStringList{"links@0-600,0", "aaa @600-1200,0", "bbb @600-1200,500", "ccc @600-1200,1000",
                       "ddd @600-1200,1500"};
}

// A row kept whole is not split where something precedes it: it moves to
// the next region whole.
void TestFlowTable::keepsARowWhole()
{
    QFETCH(bool, whole);
    QFETCH(QString, cell);
    QFETCH(QStringList, page1);
    QFETCH(QStringList, page2);
    Fixture f;
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 1800, 2100));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    flow->add(f.text(u"oben"));
    auto* table = new FlowTableItem(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 100));
    // With no row yet there is nothing to mark, so the call fails; after `addRow` it succeeds.
    QVERIFY(!table->keepLastRowWhole());
    table->addColumn(helper::Scale(UNIT_HIMETRIC, 600));
    table->addColumn(helper::Scale(UNIT_HIMETRIC, 600));
    table->addRow();
    if (whole)
        QVERIFY(table->keepLastRowWhole());
    table->addItem(0, f.text(u"links"));
    table->addItem(1, f.text(cell.toStdU16String()));
    flow->add(table);
    flow->add(f.text(u"Ende"));
    QVERIFY(f.manager->prepare());
    // Only the first two pages are compared, so pages after them are not checked.
    QVERIFY(flow->pageCount() >= 1u);
    QCOMPARE(Fixture::texts(flow->pages()[0]), page1);
    if (!page2.isEmpty()) {
        QVERIFY(flow->pageCount() >= 2u);
        QCOMPARE(Fixture::texts(flow->pages()[1]), page2);
    } else {
        QCOMPARE(flow->pageCount(), 1u);
    }
}

void TestFlowTable::drawsBorders_data()
{
    QTest::addColumn<bool>("outer");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<QStringList>("expected");
    // Three columns of 1000 from x 0, rows 500 high from y 0.
    QTest::newRow("border alone") << true << false
                                  << QStringList{"0,0-0,500",        "1000,0-1000,500",  "2000,0-2000,500",
                                                 "3000,0-3000,500",  "0,500-3000,500",   "0,0-0,1000",
                                                 "1000,0-1000,1000", "2000,0-2000,1000", "3000,0-3000,1000"};
    // With cell borders alone the lines at x 0 and 3000 are left out; the inner verticals and the
    // line between the rows remain.
    QTest::newRow("cell borders alone") << false << true
                                        << QStringList{"1000,0-1000,500", "2000,0-2000,500", "0,500-3000,500",
                                                       "1000,0-1000,1000", "2000,0-2000,1000"};
    QTest::newRow("none") << false << false << QStringList{};
}

void TestFlowTable::drawsBorders()
{
    QFETCH(bool, outer);
    QFETCH(bool, inner);
    QFETCH(QStringList, expected);
    Fixture f;
    FlowTableItem table(POSITION_LEFT, helper::Scale(UNIT_HIMETRIC, 3000));
    table.setDrawBorder(outer);
    table.setDrawCellBorder(inner);
    table.setBorder(u"ink", helper::Scale(UNIT_HIMETRIC, 20));
    for (int i = 0; i < 3; ++i)
        table.addColumn(helper::Scale(UNIT_HIMETRIC, 1000));
    for (int row = 0; row < 2; ++row) {
        table.addRow();
        for (unsigned column = 0; column < 3; ++column)
            table.addItem(column, f.text(u"x"));
    }
    output::FlowArea area(rect(0, 0, 16000, 20000));
    QVERIFY(table.flow(area, f.page.get(), f.manager.get(), false));
    QCOMPARE(Fixture::lines(f.page.get()), expected);
    // Every line drawn, outer or inner, takes the colour and thickness given to `setBorder`.
    for (output::fixed::FixedItemBase* item : f.page->items()) {
        if (auto* line = dynamic_cast<FixedLineItem*>(item)) {
            QCOMPARE(q(line->color), QString("ink"));
            QCOMPARE(line->thickness.value, 20);
        }
    }
}

// The order the table requires: columns first, then a row, then items. Adding a row before any
// column, an item before any row, or a column after a row is refused.
void TestFlowTable::refusesOperationsInTheWrongState()
{
    Fixture f;
    FlowTableItem table(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 100));
    QVERIFY(!table.addRow());
    QVERIFY(table.rows.empty());
    std::unique_ptr<FlowTextItem> early(f.text(u"early"));
    QVERIFY(!table.addItem(0, early.get()));
    QVERIFY(table.addColumn(helper::Scale(UNIT_PERCENT, 50)));
    QVERIFY(table.addColumn(helper::Scale(UNIT_PERCENT, 50)));
    QVERIFY(table.addRow());
    QVERIFY(!table.addColumn(helper::Scale(UNIT_PERCENT, 50)));
    QCOMPARE(table.columns.size(), std::size_t(2));
    // `pending` holds one entry per column, as does `columns`.
    QCOMPARE(table.pending.size(), std::size_t(2));
    std::unique_ptr<FlowTextItem> outside(f.text(u"outside"));
    // Column 2 is out of range for two columns; the refusal leaves both cells empty.
    QVERIFY(!table.addItem(2, outside.get()));
    QVERIFY(table.rows.back()[0].empty() && table.rows.back()[1].empty());
    QVERIFY(table.addItem(1, f.text(u"inside")));
    QCOMPARE(table.rows.back()[1].size(), std::size_t(1));
}

void TestFlowTable::cellsAvoidWhatIsClaimedAround()
{
    Fixture f;
    output::FlowArea area(rect(0, 0, 2000, 20000));
    // Something at the right beside the table's first line.
    area.place(rect(1000, 0, 2000, 500));
    FlowTableItem table(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 100));
    table.addColumn(helper::Scale(UNIT_PERCENT, 100));
    table.addRow();
    table.addItem(0, f.text(u"aaaaaaa bbbbbbb"));
    QVERIFY(table.flow(area, f.page.get(), f.manager.get(), false));
    QCOMPARE(Fixture::texts(f.page.get()), (QStringList{"aaaaaaa @0-1000,0", "bbbbbbb@0-2000,500"}));
    // The table is claimed: content after it goes below.
    QCOMPARE(area.bands.back().bottom, 1000);
}

void TestFlowTable::endsWhenACellItemIsAlwaysRefused()
{
    Fixture f;
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 1800, 1600));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    auto* table = new FlowTableItem(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 100));
    table->setDrawBorder(true);
    table->addColumn(helper::Scale(UNIT_PERCENT, 50));
    table->addColumn(helper::Scale(UNIT_PERCENT, 50));
    table->addRow();
    table->addItem(0, f.text(u"placed"));
    // Font "unknown" was never created, so the backend refuses to measure or draw this item on
    // every try.
    table->addItem(1, new FlowTextItem(u"unknown", u"ink", u"never"));
    flow->add(table);
    QVERIFY(!f.manager->prepare());
    // `prepare` fails, and the layout stops after at most three pages instead of adding pages
    // without end. The cell that could be placed still appears, at 0-900, half of the 1800 width.
    QVERIFY(flow->pageCount() <= 3);
    QCOMPARE(Fixture::texts(flow->pages()[0]), QStringList{"placed@0-900,0"});
}

RVZ_TEST_MAIN(TestFlowTable)
#include "tst_flowtable.moc"

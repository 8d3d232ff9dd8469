// Pagination of flowing content through linked regions and layouts, and the
// flow items, with a recording backend of exact geometry: every unit is 100
// wide, every line 500 high (HIMETRIC).

#include "RecordingBackend.h"
#include "TestMain.h"

#include "script/print/FixedItems.h"
#include "script/print/FlowArea.h"
#include "script/print/FlowItems.h"
#include "script/print/PageOutput.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"

#include <QtTest>

#include <memory>

using namespace print;
using output::fixed::FixedTextItem;
using output::flow::FlowTextItem;

namespace {

// Holds a recording backend and a manager drawing into it; the manager is declared after the
// backend, so as a member it is destroyed first and never outlives the backend it was given.
struct Fixture
{
    RecordingBackend backend;
    std::unique_ptr<PrintManager> manager = std::make_unique<PrintManager>(&backend);

    Fixture()
    {
        // Texts made by text() use font "f" and color "ink"; with "mark" as the flow highlight
        // color, highlighted segments come out with the color name "mark", which the highlight
        // tests compare.
        manager->createFont(u"f", u"DejaVu Sans", helper::Scale(UNIT_POINT, 10), false, false);
        manager->createColor(u"ink", QColor(0, 0, 0));
        manager->createColor(u"mark", QColor(255, 255, 0));
        manager->setFlowHighlightColor(u"mark");
    }
    // Builds a flow text item to hand to a flow's add; the alignment defaults to left, and only
    // packsHighlightedTextLeft passes another one.
    FlowTextItem* text(const std::u16string& content, int alignment = ALIGN_LEFT)
    {
        return new FlowTextItem(u"f", u"ink", content, alignment);
    }
    // The fixed texts of a page as "text@left,top-right".
    static QStringList texts(const elements::Page* page)
    {
        QStringList result;
        // The dynamic cast skips lines, images and any other fixed item, so only texts are listed,
        // in the order the page holds them.
        for (output::fixed::FixedItemBase* item : page->items()) {
            if (auto* text = dynamic_cast<FixedTextItem*>(item))
                result << QString("%1@%2,%3-%4")
                              .arg(q(text->content))
                              .arg(text->pos.left)
                              .arg(text->pos.top)
                              .arg(text->pos.right);
        }
        return result;
    }
};

// Refuses the first offers and notes the forced flag of every offer.
class ProbeItem : public output::flow::FlowItemBase
{
public:
    // The count of offers to refuse is kept as given; the item sits at the left with a default
    // scale.
    ProbeItem(int refusals, QList<bool>* offers)
        : FlowItemBase(POSITION_LEFT, helper::Scale()), m_refusals(refusals), m_offers(offers)
    {
    }
    // The forced flag is noted before deciding, so refused offers are logged too; the
    // post-decrement makes a count of 2 refuse the first two offers and accept the third.
    bool flow(output::FlowArea&, elements::Page* page, PrintManager*, bool forced) override
    {
        *m_offers << forced;
        if (m_refusals-- > 0)
            return false;
        // Accepting adds exactly one fixed text to the page, so the item counts of pages show
        // where each probe landed.
        page->createText(helper::Position(), u"f", u"ink", 0, 0, u"probe", false, true);
        return true;
    }

private:
    int m_refusals;
    QList<bool>* m_offers;
};

} // namespace

// QtTest runs each slot as a test and feeds a slot its rows from the slot of the same name ending
// in _data.
class TestPagination : public QObject
{
    Q_OBJECT

private slots:
    void followsTheLayoutChain();
    void overflowsIntoTheNextRegionFirst();
    void offersARefusedItemForcedToTheNext();
    void noContentMakesNoPage();
    void printsOnlyThePagesMade();
    void marksHighlightedSegments();
    void packsHighlightedTextLeft();
    void refusesALineEndingOnTheBottom();
    void placesImages_data();
    void placesImages();
    void claimsLinesAndDrawsThroughTheirMiddle();
    void breakStartsBelowEverything();
    void textRunsBesideAClaimedBox();
    void paginationEnds_data();
    void paginationEnds();
    void skipsPagesWithoutRoom_data();
    void skipsPagesWithoutRoom();
};

void TestPagination::followsTheLayoutChain()
{
    Fixture f;
    // Each template page carries one fixed text, "A" or "B", which prints before the flowed lines
    // of any page made from it.
    f.manager->createPage(u"tA")->createText(rect(0, 0, 1000, 500), u"f", u"ink", 0, 0, u"A", false, true);
    f.manager->createPage(u"tB")->createText(rect(0, 0, 1000, 500), u"f", u"ink", 0, 0, u"B", false, true);
    // Two lines per region; A's region lies higher than B's.
    f.manager->createLayout(u"A", u"B", u"tA", u"a")->createElement(u"a", u"", rect(1000, 1000, 1600, 2100));
    // Layout A names B as its next and B names itself, so after the first page every page is made
    // from B with template tB.
    f.manager->createLayout(u"B", u"B", u"tB", u"b")->createElement(u"b", u"", rect(1000, 5000, 1600, 6100));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"A");
    // Each region is 600 wide, six units, so "eins " (five units) fits but "eins zwei" (nine) does
    // not: one word per line, two lines per region, three pages for six words.
    QVERIFY(flow->add(f.text(u"eins zwei drei vier fuenf sechs")));
    QVERIFY(f.manager->prepare());
    QCOMPARE(flow->pageCount(), 3u);
    QCOMPARE(f.manager->pageCount(), 3u);
    // Pagination takes every item off the flow once it is placed.
    QVERIFY(flow->items().empty());
    QCOMPARE(q(flow->pages()[0]->referencePage()), QString("tA"));
    QCOMPARE(q(flow->pages()[1]->referencePage()), QString("tB"));
    QCOMPARE(q(flow->pages()[2]->referencePage()), QString("tB"));
    QCOMPARE(Fixture::texts(flow->pages()[0]), (QStringList{"eins @1000,1000-1600", "zwei @1000,1500-1600"}));
    QCOMPARE(Fixture::texts(flow->pages()[1]), (QStringList{"drei @1000,5000-1600", "vier @1000,5500-1600"}));
    // The last word has no trailing space, as it ends the text.
    QCOMPARE(Fixture::texts(flow->pages()[2]),
             (QStringList{"fuenf @1000,5000-1600", "sechs@1000,5500-1600"}));

    // Printing through the manager draws the template's "B" before the page's two flowed lines.
    QVERIFY(f.manager->printPage(1));
    QCOMPARE(f.backend.texts(), (QStringList{"B", "drei ", "vier "}));
    // Index 1 is the first flowed line, "drei ", after the template text at index 0.
    const RecordingBackend::Drawn& line = f.backend.drawn[1];
    QCOMPARE(line.font, QString("f"));
    QCOMPARE(line.color, QString("ink"));
    QCOMPARE(line.bottom - line.top, 500);
}

void TestPagination::overflowsIntoTheNextRegionFirst()
{
    Fixture f;
    // The start region "left" names "right" as its next, so text overflowing it goes into "right"
    // on the same page before a new page is begun.
    elements::Layout* layout = f.manager->createLayout(u"L", u"L", u"", u"left");
    layout->createElement(u"left", u"right", rect(0, 0, 600, 1100));
    layout->createElement(u"right", u"", rect(2000, 0, 2600, 600));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    flow->add(f.text(u"aaa bbb ccc ddd"));
    QVERIFY(f.manager->prepare());
    QCOMPARE(flow->pageCount(), 2u);
    // "left" is 1100 high and takes two lines, "right" is 600 high and takes one; the fourth word
    // starts page 2, again in "left", as L names itself next.
    QCOMPARE(Fixture::texts(flow->pages()[0]),
             (QStringList{"aaa @0,0-600", "bbb @0,500-600", "ccc @2000,0-2600"}));
    QCOMPARE(Fixture::texts(flow->pages()[1]), QStringList{"ddd@0,0-600"});
}

void TestPagination::offersARefusedItemForcedToTheNext()
{
    Fixture f;
    elements::Layout* layout = f.manager->createLayout(u"L", u"L", u"", u"r1");
    layout->createElement(u"r1", u"r2", rect(0, 0, 1000, 1000));
    layout->createElement(u"r2", u"", rect(0, 2000, 1000, 3000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    QList<bool> first;
    QList<bool> second;
    // The first probe refuses two offers, the second one.
    flow->add(new ProbeItem(2, &first));
    flow->add(new ProbeItem(1, &second));
    QVERIFY(f.manager->prepare());
    // Refused by r1 and by r2, placed on page 2; then the next one is offered unforced.
    QCOMPARE(first, (QList<bool>{false, true, true}));
    // The second probe is refused once on page 2 and accepted on its forced offer, so page 1 ends
    // up empty and page 2 holds both probes' texts.
    QCOMPARE(second, (QList<bool>{false, true}));
    QCOMPARE(flow->pageCount(), 2u);
    QCOMPARE(flow->pages()[0]->items().size(), std::size_t(0));
    QCOMPARE(flow->pages()[1]->items().size(), std::size_t(2));
}

void TestPagination::noContentMakesNoPage()
{
    Fixture f;
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 1000, 1000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    // With no item in the flow, prepare still succeeds and no page is made.
    QVERIFY(f.manager->prepare());
    QCOMPARE(flow->pageCount(), 0u);
    // The flow's own printPage fails for an index past its pages, whereas the manager's
    // printPage(0) on an empty document returns true.
    QVERIFY(!flow->printPage(0));
}

void TestPagination::printsOnlyThePagesMade()
{
    Fixture f;
    // A region 600 by 600 takes one 500-high line, so "eins " and "zwei" land on two pages.
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 600, 600));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    flow->add(f.text(u"eins zwei"));
    QVERIFY(f.manager->prepare());
    QCOMPARE(flow->pageCount(), 2u);
    // Index 1 is the second page, holding only "zwei"; no template is drawn, as the layout names
    // none.
    QVERIFY(flow->printPage(1));
    QCOMPARE(f.backend.texts(), QStringList{"zwei"});
    // Index 2 is past the two pages: the call fails and draws nothing, so the backend texts are
    // unchanged.
    QVERIFY(!flow->printPage(2));
    QCOMPARE(f.backend.texts(), QStringList{"zwei"});
}

void TestPagination::marksHighlightedSegments()
{
    Fixture f;
    // The range "LO WOR" is found in "lo wor" of the text, so matching ignores case.
    f.manager->setHighlightText(u"LO WOR");
    // Eight units to a line.
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 800, 5000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    // The eleven units of "Hello world" exceed the eight, so the line breaks after "Hello "; the
    // second text breaks the same way, starting at top 1500 below three lines.
    flow->add(f.text(u"Hello world again"));
    flow->add(f.text(u"Hello world"));
    QVERIFY(f.manager->prepare());
    QCOMPARE(flow->pageCount(), 1u);
    // The range runs past the first line and goes on at the start of the
    // next; a line after the last range is one plain segment as wide as its text.
    QCOMPARE(
        Fixture::texts(flow->pages()[0]),
        (QStringList{"Hel@0,0-300", "lo @300,0-600", "wor@0,500-300", "ld @300,500-600", "again@0,1000-500",
                     "Hel@0,1500-300", "lo @300,1500-600", "wor@0,2000-300", "ld@300,2000-500"}));
    // Each segment is its own fixed text: "Hel" spans 0 to 300 in ink and "lo " 300 to 600 in
    // mark, so the colors switch where the range starts and ends.
    QStringList colors;
    for (output::fixed::FixedItemBase* item : flow->pages()[0]->items())
        colors << q(static_cast<FixedTextItem*>(item)->color);
    QCOMPARE(colors, (QStringList{"ink", "mark", "mark", "ink", "ink", "ink", "mark", "mark", "ink"}));
}

void TestPagination::packsHighlightedTextLeft()
{
    Fixture f;
    f.manager->setHighlightText(u"world");
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 3000, 5000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    // With right alignment, a line split by a highlight is still laid out from the region's left
    // edge: "Hello " at 0 to 600 and "world" right after it at 600 to 1100.
    flow->add(f.text(u"Hello world", ALIGN_RIGHT));
    // A line with no highlight stays one segment as wide as the region, 0 to 3000, and keeps its
    // right alignment for the backend.
    flow->add(f.text(u"Right", ALIGN_RIGHT));
    QVERIFY(f.manager->prepare());
    const auto& items = flow->pages()[0]->items();
    QCOMPARE(Fixture::texts(flow->pages()[0]),
             (QStringList{"Hello @0,0-600", "world@600,0-1100", "Right@0,500-3000"}));
    QCOMPARE(static_cast<FixedTextItem*>(items[1])->color, std::u16string(u"mark"));
    QCOMPARE(static_cast<FixedTextItem*>(items[2])->align, int(ALIGN_RIGHT));
    for (output::fixed::FixedItemBase* item : items) {
        auto* text = static_cast<FixedTextItem*>(item);
        // Every segment is a single line, takes no variable substitution and aligns to the top.
        QVERIFY(text->singleLine && !text->useVars && text->valign == VALIGN_TOP);
    }
}

void TestPagination::refusesALineEndingOnTheBottom()
{
    Fixture f;
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 600, 1000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    flow->add(f.text(u"eins zwei"));
    QVERIFY(f.manager->prepare());
    // 500 + 500 ends on the bottom: one line per page.
    QCOMPARE(flow->pageCount(), 2u);
}

void TestPagination::placesImages_data()
{
    // Width and height are each a unit and a value; box is the expected fixed image rectangle,
    // starting at (0,0) as the region does.
    QTest::addColumn<int>("fitting");
    QTest::addColumn<int>("widthUnit");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("heightUnit");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("box");

    // The backend reports the image as 800 by 600; 50 % of the 16000-wide region gives 8000, and
    // keeping 800:600 gives 6000 high.
    QTest::newRow("auto, 50 % of 16000")
        << int(FITTING_AUTO) << int(UNIT_PERCENT) << 50 << int(UNIT_UNDEFINED) << 0
        << QRect(QPoint(0, 0), QPoint(8000, 6000));
    // A width of 0 falls back to the image's own size, 800 by 600.
    QTest::newRow("auto, no width: a pixel a unit")
        << int(FITTING_AUTO) << int(UNIT_HIMETRIC) << 0 << int(UNIT_UNDEFINED) << 0
        << QRect(QPoint(0, 0), QPoint(800, 600));
    // Manual fitting takes both sizes as given.
    QTest::newRow("manual 4000 by 3000")
        << int(FITTING_MANUAL) << int(UNIT_HIMETRIC) << 4000 << int(UNIT_HIMETRIC) << 3000
        << QRect(QPoint(0, 0), QPoint(4000, 3000));
    // Percentages resolve against the region: 25 % of 16000 is 4000 and 10 % of 20000 is 2000.
    QTest::newRow("manual percentages of the area")
        << int(FITTING_MANUAL) << int(UNIT_PERCENT) << 25 << int(UNIT_PERCENT) << 10
        << QRect(QPoint(0, 0), QPoint(4000, 2000));
}

void TestPagination::placesImages()
{
    QFETCH(int, fitting);
    QFETCH(int, widthUnit);
    QFETCH(int, width);
    QFETCH(int, heightUnit);
    QFETCH(int, height);
    QFETCH(QRect, box);
    Fixture f;
    // Registers the image's size with the recording backend; an image not listed, like missing.png
    // in paginationEnds, makes prepare fail.
    f.backend.images[u"plan.png"] = {800, 600};
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 16000, 20000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    flow->add(new output::flow::FlowImageItem(POSITION_LEFT, fitting, helper::Scale(widthUnit, width),
                                              helper::Scale(heightUnit, height), u"plan.png"));
    QVERIFY(f.manager->prepare());
    QCOMPARE(flow->pages()[0]->items().size(), std::size_t(1));
    auto* image = static_cast<output::fixed::FixedImageItem*>(flow->pages()[0]->items()[0]);
    QCOMPARE(QRect(QPoint(image->pos.left, image->pos.top), QPoint(image->pos.right, image->pos.bottom)),
             box);
    // The box starts at 0, so its right and bottom equal the image's width and height.
    QCOMPARE(image->width.value, box.right());
    QCOMPARE(image->height.value, box.bottom());
    // The image is centered and middle-aligned within its box, whatever the fitting.
    QCOMPARE(image->align, int(ALIGN_CENTER));
    QCOMPARE(image->valign, int(VALIGN_MIDDLE));
    QCOMPARE(image->fitting, fitting);
    // Printing draws the single image and nothing else, as the layout has no template.
    QVERIFY(f.manager->printPage(0));
    QCOMPARE(int(f.backend.drawn.size()), 1);
}

void TestPagination::claimsLinesAndDrawsThroughTheirMiddle()
{
    Fixture f;
    // Drives flow items by hand on a free page and area, without a layout or prepare, to inspect
    // the bands they claim.
    elements::Page page(u"", f.manager.get());
    output::FlowArea area(rect(0, 100, 16000, 20000));
    output::flow::FlowLineItem line(POSITION_CENTER, helper::Scale(UNIT_HIMETRIC, 1000), u"ink",
                                    helper::Scale(UNIT_HIMETRIC, 20));
    // A 1000-wide line centered in 16000 spans 7500 to 8500 and claims a band as high as its
    // thickness, 100 to 120.
    QVERIFY(line.flow(area, &page, f.manager.get(), false));
    QCOMPARE(int(area.bands.size()), 1);
    QCOMPARE(area.bands.front().top, 100);
    QCOMPARE(area.bands.front().bottom, 120);
    QCOMPARE(area.bands.front().spans.front(), output::Span(7500, 8500));
    auto* drawn = static_cast<output::fixed::FixedLineItem*>(page.items()[0]);
    // The line is drawn through the middle of its band, at 100 + 20 / 2 = 110, with top and bottom
    // equal.
    QCOMPARE(drawn->pos.top, 110);
    QCOMPARE(drawn->pos.bottom, 110);
    QCOMPARE(drawn->pos.left, 7500);
    QCOMPARE(drawn->pos.right, 8500);
    QCOMPARE(drawn->thickness.value, 20);

    // A space keeps room and draws nothing; an equal one goes below it.
    output::flow::FlowSpaceItem space(POSITION_CENTER, helper::Scale(UNIT_HIMETRIC, 1000),
                                      helper::Scale(UNIT_HIMETRIC, 300));
    // A space of the same width and centering cannot share that band, so it claims 120 to 420
    // below it.
    QVERIFY(space.flow(area, &page, f.manager.get(), false));
    QCOMPARE(area.bands.back().top, 120);
    QCOMPARE(area.bands.back().bottom, 420);
    // No item is added for the space; the page still holds only the line.
    QCOMPARE(page.items().size(), std::size_t(1));

    // Forced, a line thicker than the room left is placed anyway.
    output::FlowArea low(rect(0, 0, 1000, 100));
    output::flow::FlowLineItem thick(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 100), u"ink",
                                     helper::Scale(UNIT_HIMETRIC, 500));
    QVERIFY(!thick.flow(low, &page, f.manager.get(), false));
    QVERIFY(thick.flow(low, &page, f.manager.get(), true));
}

void TestPagination::breakStartsBelowEverything()
{
    Fixture f;
    // The 200 by 100 logo at width 2000 gets height 1000 from its proportions, leaving 2000 of the
    // 4000-wide region beside it.
    f.backend.images[u"logo.png"] = {200, 100};
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 4000, 20000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    flow->add(new output::flow::FlowImageItem(POSITION_LEFT, FITTING_AUTO, helper::Scale(UNIT_HIMETRIC, 2000),
                                              helper::Scale(), u"logo.png"));
    // The break moves the flow below every claimed band, so the next text starts at 1000 instead
    // of beside the logo.
    flow->add(new output::flow::FlowNewSpaceItem());
    flow->add(f.text(u"unten"));
    QVERIFY(f.manager->prepare());
    // Without a highlight, the text segment spans the region's full width, 0 to 4000.
    QCOMPARE(Fixture::texts(flow->pages()[0]), QStringList{"unten@0,1000-4000"});
}

void TestPagination::textRunsBesideAClaimedBox()
{
    Fixture f;
    f.manager->createLayout(u"L", u"L", u"", u"r")->createElement(u"r", u"", rect(0, 0, 2000, 20000));
    output::LayoutOutput* flow = f.manager->createOutputLayout(u"L");
    // The space claims the left 1000 (50 % of 2000) for the top 800.
    flow->add(new output::flow::FlowSpaceItem(POSITION_LEFT, helper::Scale(UNIT_PERCENT, 50),
                                              helper::Scale(UNIT_HIMETRIC, 800)));
    // Lines at tops 0 and 500 overlap the claimed box and get ten units on the right, taking "aaaa
    // bbbb " and "cccc dddd "; the line at top 1000 lies below the box and has all twenty units.
    flow->add(f.text(u"aaaa bbbb cccc dddd eeee ffff gggg"));
    QVERIFY(f.manager->prepare());
    QCOMPARE(
        Fixture::texts(flow->pages()[0]),
        (QStringList{"aaaa bbbb @1000,0-2000", "cccc dddd @1000,500-2000", "eeee ffff gggg@0,1000-2000"}));
}

void TestPagination::paginationEnds_data()
{
    // Each row breaks the setup in one way; prepare must then fail while the pages already made
    // stay printable.
    QTest::addColumn<QString>("kind");
    QTest::newRow("unknown font") << "font";
    QTest::newRow("no start region on any layout") << "regionless";
    QTest::newRow("unreadable image") << "image";
    QTest::newRow("a text line higher than every region") << "tall";
    QTest::newRow("unregistered layout") << "layout";
    QTest::newRow("unregistered region") << "region";
    QTest::newRow("unregistered page template") << "template";
}

void TestPagination::paginationEnds()
{
    QFETCH(QString, kind);
    Fixture f;
    f.manager->createPage(u"tpl");
    // Layouts A and B name each other as next and use template tpl; for "regionless" neither has a
    // start region, so no page has room.
    elements::Layout* a = f.manager->createLayout(u"A", u"B", u"tpl", kind == "regionless" ? u"" : u"r");
    elements::Layout* b = f.manager->createLayout(u"B", u"A", kind == "template" ? u"nope" : u"tpl",
                                                  kind == "regionless" ? u"" : u"r");
    // At 400, a 500-high line fits no region; at 1100 a page takes two lines, so the long text
    // must go on to further regions or pages; otherwise 10000 holds everything.
    const int bottom = kind == "tall" ? 400 : kind == "region" || kind == "template" ? 1100 : 10000;
    // For "region", A's region names the unregistered "nope" as its next, reached once the first
    // page's region is full.
    a->createElement(u"r", kind == "region" ? u"nope" : u"", rect(0, 0, 1000, bottom));
    b->createElement(u"r", u"", rect(0, 0, 1000, bottom));
    // For "layout", the flow starts from a layout that was never created.
    output::LayoutOutput* flow = f.manager->createOutputLayout(kind == "layout" ? u"nope" : u"A");
    flow->add(f.text(u"davor"));
    if (kind == "font")
        flow->add(new FlowTextItem(u"nope", u"ink", u"x"));
    else if (kind == "image")
        flow->add(new output::flow::FlowImageItem(POSITION_LEFT, FITTING_AUTO, helper::Scale(),
                                                  helper::Scale(), u"missing.png"));
    else if (kind == "region" || kind == "template")
        flow->add(f.text(u"a b c d e f g h i j k l m n o p q r s t u v w x y z"));
    else
        flow->add(f.text(u"x"));
    // Every kind makes prepare fail.
    QVERIFY(!f.manager->prepare());
    // Pagination stops instead of making pages without end; at most four are made.
    QVERIFY(flow->pageCount() <= 4);
    // The pages made print; one over a missing template draws nothing and says so.
    for (unsigned page = 0; page < f.manager->pageCount(); ++page)
        QCOMPARE(f.manager->printPage(page), kind != "template" || page + 1 < f.manager->pageCount());
}

void TestPagination::skipsPagesWithoutRoom_data()
{
    // chain is the layout the flow starts with; textPage is the index of the first page that
    // receives text.
    QTest::addColumn<QString>("chain");
    QTest::addColumn<int>("textPage");
    // Cover has no region; Low's region is too low for one line.
    QTest::newRow("cover before the body") << "Cover" << 1;
    QTest::newRow("A to C to B, A and C too low") << "A" << 2;
    QTest::newRow("alternating blank pages") << "Blank" << 1;
}

void TestPagination::skipsPagesWithoutRoom()
{
    QFETCH(QString, chain);
    QFETCH(int, textPage);
    Fixture f;
    // Cover and Blank have no start region, so their pages take no lines.
    f.manager->createLayout(u"Cover", u"Body", u"", u"");
    f.manager->createLayout(u"Body", u"Body", u"", u"r")->createElement(u"r", u"", rect(0, 0, 600, 1100));
    // A's region is 400 high, less than one 500-high line; C's is 500, and a line ending on its
    // bottom is refused, so neither takes a line.
    f.manager->createLayout(u"A", u"C", u"", u"r")->createElement(u"r", u"", rect(0, 0, 600, 400));
    f.manager->createLayout(u"C", u"B", u"", u"r")->createElement(u"r", u"", rect(0, 0, 600, 500));
    f.manager->createLayout(u"B", u"B", u"", u"r")->createElement(u"r", u"", rect(0, 0, 600, 1100));
    f.manager->createLayout(u"Blank", u"Text", u"", u"");
    // Blank and Text name each other, so every other page is empty.
    f.manager->createLayout(u"Text", u"Blank", u"", u"r")->createElement(u"r", u"", rect(0, 0, 600, 1100));
    output::LayoutOutput* flow = f.manager->createOutputLayout(chain.toStdU16String());
    flow->add(f.text(u"eins zwei drei vier"));
    QVERIFY(f.manager->prepare());
    // The text page holds the first two words, as each 1100-high region takes two lines.
    QCOMPARE(Fixture::texts(flow->pages()[textPage]), (QStringList{"eins @0,0-600", "zwei @0,500-600"}));
    // Pages passed over are still made and counted, but stay empty.
    for (int page = 0; page < textPage; ++page)
        QVERIFY(flow->pages()[page]->items().empty());
    // The rest of the text is placed on later pages after the skipped ones.
    QVERIFY(flow->items().empty());
}

RVZ_TEST_MAIN(TestPagination)
#include "tst_pagination.moc"

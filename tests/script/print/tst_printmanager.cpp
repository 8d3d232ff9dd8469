// The layout engine's manager and definitions: units, registries, page
// numbering and variables, page templates under output pages.

#include "RecordingBackend.h"
#include "TestMain.h"

#include "script/print/FixedItems.h"
#include "script/print/PageOutput.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"

#include <QtTest>

using namespace print;

namespace {

// An output item of a fixed page count that notes the page variables it is printed with.
class CountedItem : public output::OutputItem
{
public:
    // The manager goes to the base; pages fixes the count pageCount reports, and log receives
    // "cur/count" for each page printed.
    CountedItem(PrintManager* manager, unsigned pages, QStringList* log)
        : OutputItem(manager), m_pages(pages), m_log(log)
    {
    }
    bool prepare() override { return true; }
    unsigned pageCount() const override { return m_pages; }
    // The variables are read when the page prints, so the log shows what the manager set for that
    // page.
    bool printPage(unsigned) override
    {
        *m_log << q(manager()->variable(u"page.cur")) + "/" + q(manager()->variable(u"page.count"));
        return true;
    }
    // The item frees itself, so it must be created with new.
    void release() override { delete this; }

private:
    unsigned m_pages;
    QStringList* m_log;
};

} // namespace

class TestPrintManager : public QObject
{
    Q_OBJECT

private slots:
    void convertsUnits_data();
    void convertsUnits();
    void convertsPositionsFieldByField();
    void numbersPagesBySection_data();
    void numbersPagesBySection();
    void printsNothingPastTheLastPage();
    void emptyDocumentHasNoPages();
    void substitutesVariables_data();
    void substitutesVariables();
    void definitionsHaveTheirDefaults();
    void firstDefinitionUnderANameStays();
    void outputPagePrintsTemplateFirst();
    void unknownTemplateFailsThePage();
};

void TestPrintManager::convertsUnits_data()
{
    // unit and value form the scale to convert; referenceUnit and reference form what a percentage
    // is taken of; expected is in HIMETRIC.
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("referenceUnit");
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("expected");

    // No reference is a reference of (undefined, 0).
    QTest::newRow("2 cm") << int(UNIT_CENTIMETRE) << 2 << int(UNIT_UNDEFINED) << 0 << 2000;
    QTest::newRow("15 LOMETRIC") << int(UNIT_LOMETRIC) << 15 << int(UNIT_UNDEFINED) << 0 << 150;
    QTest::newRow("7 HIMETRIC unchanged") << int(UNIT_HIMETRIC) << 7 << int(UNIT_UNDEFINED) << 0 << 7;
    QTest::newRow("3 mm") << int(UNIT_MILLIMETRE) << 3 << int(UNIT_UNDEFINED) << 0 << 300;
    // A percentage of no reference, an undefined unit and an unknown code all give 0.
    QTest::newRow("5 percent without reference") << int(UNIT_PERCENT) << 5 << int(UNIT_UNDEFINED) << 0 << 0;
    QTest::newRow("5 undefined") << int(UNIT_UNDEFINED) << 5 << int(UNIT_HIMETRIC) << 100 << 0;
    QTest::newRow("unknown code") << 9 << 5 << int(UNIT_UNDEFINED) << 0 << 0;
    QTest::newRow("33 % of 100 HIMETRIC") << int(UNIT_PERCENT) << 33 << int(UNIT_HIMETRIC) << 100 << 33;
    // The reference is converted first: 30 mm is 3000, and half of it is 1500.
    QTest::newRow("50 % of 30 mm") << int(UNIT_PERCENT) << 50 << int(UNIT_MILLIMETRE) << 30 << 1500;
    // -50 % of 3 is -1.5, which truncates to -1.
    QTest::newRow("-50 % of 3 HIMETRIC truncates toward zero")
        << int(UNIT_PERCENT) << -50 << int(UNIT_HIMETRIC) << 3 << -1;
    QTest::newRow("a non-percent length ignores the reference")
        << int(UNIT_MILLIMETRE) << 2 << int(UNIT_CENTIMETRE) << 7 << 200;
    // 10 points give 350 and 96 pixels 2496, that is 35 per point and 26 per pixel.
    QTest::newRow("10 points") << int(UNIT_POINT) << 10 << int(UNIT_UNDEFINED) << 0 << 350;
    QTest::newRow("96 pixels") << int(UNIT_PIXEL) << 96 << int(UNIT_UNDEFINED) << 0 << 2496;
}

void TestPrintManager::convertsUnits()
{
    QFETCH(int, unit);
    QFETCH(int, value);
    QFETCH(int, referenceUnit);
    QFETCH(int, reference);
    QFETCH(int, expected);
    RecordingBackend backend;
    PrintManager manager(&backend);
    QCOMPARE(manager.toNativeUnit(helper::Scale(unit, value), helper::Scale(referenceUnit, reference)),
             expected);
    // The two-argument overload takes no reference, so it is checked only for rows whose unit is
    // not a percentage.
    if (unit != UNIT_PERCENT)
        QCOMPARE(manager.toNativeUnit(value, unit), expected);
}

void TestPrintManager::convertsPositionsFieldByField()
{
    RecordingBackend backend;
    PrintManager manager(&backend);
    // The constructor's arguments after the unit fill left, bottom, right and top in that order,
    // as the checks below show.
    helper::Position mm(UNIT_MILLIMETRE, 10, 60, 110, 20);
    helper::Position native;
    // This form writes the converted copy to native and sets its unit to HIMETRIC.
    manager.toNative(mm, native);
    QCOMPARE(native.unit, int(UNIT_HIMETRIC));
    QCOMPARE(native.left, 1000);
    QCOMPARE(native.bottom, 6000);
    QCOMPARE(native.right, 11000);
    QCOMPARE(native.top, 2000);
    QCOMPARE(mm.left, 10); // the source stays

    helper::Position percent(UNIT_PERCENT, 10, 60, 110, 20);
    // The one-argument form converts in place; a percentage has no reference here and becomes 0.
    manager.toNative(percent);
    QCOMPARE(percent.unit, int(UNIT_HIMETRIC));
    QVERIFY(percent.left == 0 && percent.bottom == 0 && percent.right == 0 && percent.top == 0);
}

void TestPrintManager::numbersPagesBySection_data()
{
    // pages is each item's page count, flags whether it restarts numbering, expected the
    // "cur/count" logged for each page.
    QTest::addColumn<QList<unsigned>>("pages");
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QStringList>("expected");

    // The reset starts a new section: the first three pages count to 3, the next two to 2.
    QTest::newRow("3 and 2, the second starting anew") << QList<unsigned>{3, 2} << QList<bool>{false, true}
                                                       << QStringList{"1/3", "2/3", "3/3", "1/2", "2/2"};
    QTest::newRow("1, 2, 1, the third starting anew")
        << QList<unsigned>{1, 2, 1} << QList<bool>{false, false, true}
        << QStringList{"1/3", "2/3", "3/3", "1/1"};
    // A reset on the first item changes nothing, since numbering begins at 1 anyway.
    QTest::newRow("the first flagged changes nothing")
        << QList<unsigned>{2, 1} << QList<bool>{true, false} << QStringList{"1/3", "2/3", "3/3"};
    // An item of no pages still starts a section: the one page before it counts alone, and the two
    // pages after it count to 2.
    QTest::newRow("a section ending at an empty flagged item")
        << QList<unsigned>{1, 0, 2} << QList<bool>{false, true, false} << QStringList{"1/1", "1/2", "2/2"};
}

void TestPrintManager::numbersPagesBySection()
{
    QFETCH(QList<unsigned>, pages);
    QFETCH(QList<bool>, flags);
    QFETCH(QStringList, expected);
    RecordingBackend backend;
    PrintManager manager(&backend);
    QStringList log;
    for (int i = 0; i < pages.size(); ++i) {
        auto* item = new CountedItem(&manager, pages[i], &log);
        item->setResetPageNumber(flags[i]);
        manager.appendOutputItem(item);
    }
    QVERIFY(manager.prepare());
    QCOMPARE(manager.pageCount(), unsigned(expected.size()));
    // Every page prints in order, each logging its number within its section and that section's
    // count.
    for (unsigned page = 0; page < manager.pageCount(); ++page)
        QVERIFY(manager.printPage(page));
    QCOMPARE(log, expected);
}

void TestPrintManager::printsNothingPastTheLastPage()
{
    RecordingBackend backend;
    PrintManager manager(&backend);
    QStringList log;
    manager.appendOutputItem(new CountedItem(&manager, 5, &log));
    QVERIFY(manager.prepare());
    // Page indexes start at 0, so index 2 prints as page 3 of 5.
    QVERIFY(manager.printPage(2));
    // Index 7 is past the five pages: the call still returns true but reaches no item, so nothing
    // is logged.
    QVERIFY(manager.printPage(7));
    QCOMPARE(log, QStringList{"3/5"});
    // After these calls the variables read cur 1 and count 0, not the values of the last printed
    // page.
    QCOMPARE(q(manager.variable(u"page.cur")), QString("1"));
    QCOMPARE(q(manager.variable(u"page.count")), QString("0"));
}

void TestPrintManager::emptyDocumentHasNoPages()
{
    RecordingBackend backend;
    PrintManager manager(&backend);
    QVERIFY(manager.prepare());
    QCOMPARE(manager.pageCount(), 0u);
    // Printing index 0 of an empty document returns true and draws nothing, unlike a layout
    // output's printPage(0) with no pages.
    QVERIFY(manager.printPage(0));
    QVERIFY(backend.drawn.empty());
}

void TestPrintManager::substitutesVariables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each row is substituted with page.count 5 and page.cur 2; a placeholder may open the text or
    // follow another directly.
    QTest::newRow("at the very start") << "${page.cur} von ${page.count}"
                                       << "2 von 5";
    QTest::newRow("twice in a row") << "${page.cur}${page.cur}"
                                    << "22";
    QTest::newRow("count alone") << "Seiten: ${page.count}"
                                 << "Seiten: 5";
    // Unknown names, another case and an unclosed placeholder are left as written.
    QTest::newRow("unknown name left") << "${page.x} ${page.cur}"
                                       << "${page.x} 2";
    QTest::newRow("case-sensitive") << "${Page.cur}"
                                    << "${Page.cur}";
    QTest::newRow("unclosed") << "${page.cur"
                              << "${page.cur";
}

void TestPrintManager::substitutesVariables()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    RecordingBackend backend;
    PrintManager manager(&backend);
    // The count comes first, then the current page.
    manager.setPageVariables(5, 2);
    std::u16string value = text.toStdU16String();
    // The string is changed in place.
    manager.substituteVariables(value);
    QCOMPARE(q(value), expected);
}

void TestPrintManager::definitionsHaveTheirDefaults()
{
    const helper::Scale scale;
    QCOMPARE(scale.unit, int(UNIT_UNDEFINED));
    QCOMPARE(scale.value, 0);
    const helper::Position position;
    QCOMPARE(position.unit, int(UNIT_UNDEFINED));
    QVERIFY(position.left == 0 && position.bottom == 0 && position.right == 0 && position.top == 0);

    // The script form [unit, left, top, right, bottom].
    const helper::Position mm(UNIT_MILLIMETRE, 10, 60, 110, 20);
    QCOMPARE(mm.left, 10);
    QCOMPARE(mm.top, 20);
    QCOMPARE(mm.right, 110);
    QCOMPARE(mm.bottom, 60);
    // Width is right minus left, 110 - 10 = 100; height is bottom minus top, 60 - 20 = 40.
    QCOMPARE(mm.width(), 100);
    QCOMPARE(mm.height(), 40);

    // A percentage resolves against the given reference and truncates: 33 % of 10 is 3.3, giving
    // 3.
    QCOMPARE(helper::Scale(UNIT_PERCENT, 33).resolve(10), 3);
    QCOMPARE(helper::Scale(UNIT_PERCENT, 25).resolve(2000), 500);
    // Any other unit returns its own value and ignores the reference.
    QCOMPARE(helper::Scale(UNIT_MILLIMETRE, 33).resolve(10), 33);

    // A font made from a name alone defaults to Arial, 10 points, neither bold nor italic.
    const helper::Font font(u"f");
    QCOMPARE(q(font.family), QString("Arial"));
    QCOMPARE(font.size.unit, int(UNIT_POINT));
    QCOMPARE(font.size.value, 10);
    QVERIFY(!font.bold && !font.italic);
}

void TestPrintManager::firstDefinitionUnderANameStays()
{
    RecordingBackend backend;
    PrintManager manager(&backend);

    // A second create under a taken name returns a new object holding the new values, but the
    // registry keeps the first.
    helper::Color* red = manager.createColor(u"c", QColor(255, 0, 0));
    helper::Color* blue = manager.createColor(u"c", QColor(0, 0, 255));
    QVERIFY(blue != nullptr && blue != red);
    QCOMPARE(blue->color(), QColor(0, 0, 255));
    QCOMPARE(manager.getColor(u"c"), red);
    // Lookups match names exactly, so "C" finds nothing.
    QVERIFY(manager.getColor(u"C") == nullptr);

    manager.createFont(u"f", u"DejaVu Sans", helper::Scale(UNIT_POINT, 10), false, false);
    helper::Font* second = manager.createFont(u"f", u"Other", helper::Scale(UNIT_POINT, 12), true, false);
    QCOMPARE(q(second->family), QString("Other"));
    // The registry keeps one font under "f", still with the first family.
    QCOMPARE(manager.fonts().size(), std::size_t(1));
    QCOMPARE(q(manager.fonts().at(u"f")->family), QString("DejaVu Sans"));

    elements::Page* page = manager.createPage(u"p");
    elements::Page* otherPage = manager.createPage(u"p");
    // The refused page is still a working object that takes items.
    otherPage->createText(helper::Position(), u"f", u"c", 0, 0, u"usable", false, true);
    QCOMPARE(otherPage->items().size(), std::size_t(1));
    QCOMPARE(manager.getPage(u"p"), page);

    elements::Layout* layout = manager.createLayout(u"L", u"L", u"p", u"r");
    // The refused layout keeps its own arguments, here an empty next.
    elements::Layout* otherLayout = manager.createLayout(u"L", u"", u"", u"");
    QCOMPARE(manager.getLayout(u"L"), layout);
    QVERIFY(manager.getLayout(u"never") == nullptr);
    QCOMPARE(q(otherLayout->next()), QString());

    elements::LayoutElement* region =
        layout->createElement(u"r", u"", helper::Position(UNIT_MILLIMETRE, 0, 10, 10, 0));
    elements::LayoutElement* otherRegion = layout->createElement(u"r", u"x", helper::Position());
    QCOMPARE(layout->getElement(u"r"), region);
    QCOMPARE(q(otherRegion->next()), QString("x"));
    // Region names are looked up per layout; "x" is only named as a next, never created, and is
    // not found.
    QVERIFY(layout->getElement(u"x") == nullptr);

    // Output items are never named: each create appends.
    output::PageOutput* first = manager.createOutputPage(u"p");
    output::LayoutOutput* second2 = manager.createOutputLayout(u"L");
    output::PageOutput* third = manager.createOutputPage(u"");
    // Output items keep the order of the create calls, whatever their templates.
    QCOMPARE(manager.outputItems().size(), std::size_t(3));
    QCOMPARE(manager.outputItems()[0], static_cast<output::OutputItem*>(first));
    QCOMPARE(manager.outputItems()[1], static_cast<output::OutputItem*>(second2));
    QCOMPARE(manager.outputItems()[2], static_cast<output::OutputItem*>(third));
    // Everything refused is freed with the manager (the sanitizer build checks).
}

void TestPrintManager::outputPagePrintsTemplateFirst()
{
    RecordingBackend backend;
    PrintManager manager(&backend);
    manager.createFont(u"f", u"DejaVu Sans", helper::Scale(UNIT_POINT, 10), false, false);
    elements::Page* page = manager.createPage(u"tpl");
    // With the first flag true, this text's variables are substituted at print; the third item,
    // with it false, prints "${page.cur}" literally.
    page->createText(helper::Position(UNIT_MILLIMETRE, 0, 10, 100, 0), u"f", u"c", 0, 0,
                     u"Seite ${page.cur} von ${page.count}", true, true);
    page->createLine(helper::Position(UNIT_MILLIMETRE, 0, 12, 100, 12), u"c",
                     helper::Scale(UNIT_MILLIMETRE, 1));
    page->createText(helper::Position(), u"f", u"c", 0, 0, u"${page.cur}", false, true);
    // Two output pages use the template and a third uses none; each makes one page, three in all.
    output::PageOutput* first = manager.createOutputPage(u"tpl");
    first->createText(helper::Position(), u"f", u"c", 0, 0, u"eins", false, true);
    output::PageOutput* second = manager.createOutputPage(u"tpl");
    second->createText(helper::Position(), u"f", u"c", 0, 0, u"zwei", false, true);
    manager.createOutputPage(u"")->createText(helper::Position(), u"f", u"c", 0, 0, u"ohne", false, true);

    QVERIFY(manager.prepare());
    QCOMPARE(manager.pageCount(), 3u);
    QVERIFY(manager.printPage(0));
    // The template's items are drawn first, in their order, then the page's own text; page.count
    // is 3 on every page.
    QCOMPARE(backend.texts(), (QStringList{"Seite 1 von 3", "${page.cur}", "eins"}));
    QCOMPARE(backend.drawn[1].kind, RecordingBackend::Drawn::Line);
    // The line at 12 mm is drawn at 1200 HIMETRIC.
    QCOMPARE(backend.drawn[1].top, 1200);
    // Clearing the record limits each page's check to what that page drew.
    backend.drawn.clear();
    QVERIFY(manager.printPage(1));
    QCOMPARE(backend.texts(), (QStringList{"Seite 2 von 3", "${page.cur}", "zwei"}));
    backend.drawn.clear();
    QVERIFY(manager.printPage(2));
    // The page without a template draws only its own text.
    QCOMPARE(backend.texts(), QStringList{"ohne"});
}

void TestPrintManager::unknownTemplateFailsThePage()
{
    RecordingBackend backend;
    PrintManager manager(&backend);
    manager.createFont(u"f", u"DejaVu Sans", helper::Scale(UNIT_POINT, 10), false, false);
    // The output page names a template that was never created.
    manager.createOutputPage(u"missing")->createText(helper::Position(), u"f", u"c", 0, 0, u"x", false, true);
    // prepare fails for it, and printing that page fails without drawing anything.
    QVERIFY(!manager.prepare());
    QVERIFY(!manager.printPage(0));
    QVERIFY(backend.drawn.empty());
}

RVZ_TEST_MAIN(TestPrintManager)
#include "tst_printmanager.moc"

// The script object "print": short scripts in an engine that has only it,
// paginated with the recording backend (every unit 100 wide, lines 500 high).

#include "RecordingBackend.h"
#include "TestMain.h"

#include "script/print/FixedItems.h"
#include "script/print/PageOutput.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"
#include "script/print/ScriptPrint.h"

#include <QPointer>
#include <QScriptEngine>
#include <QScriptValueIterator>
#include <QtTest>

#include <memory>

using namespace print;
using output::fixed::FixedTextItem;

namespace {

// A fresh fixture per test; members are destroyed in reverse order, so the engine goes first, then
// the manager, then the backend the manager points to.
struct Fixture
{
    RecordingBackend backend;
    // The manager keeps a pointer to backend, which is declared first so it outlives the manager.
    std::unique_ptr<PrintManager> manager = std::make_unique<PrintManager>(&backend);
    // Held by pointer so a test can destroy the engine early and keep the manager, as
    // wrappersGoWithTheManagerWrapper does.
    std::unique_ptr<QScriptEngine> engine = std::make_unique<QScriptEngine>();

    // Scripts evaluated in this engine reach the manager as print.manager and the constants as
    // print.flags.
    Fixture() { scriptenv::registerPrintScriptObjects(engine.get(), manager.get()); }

    // Runs the script; a script error fails the test.
    QScriptValue run(const QString& script)
    {
        // The error text goes to the log and an invalid value is returned, so a test that checks
        // the result fails on it.
        const QScriptValue result = engine->evaluate(script);
        if (engine->hasUncaughtException())
            qWarning() << "script error:" << result.toString();
        return engine->hasUncaughtException() ? QScriptValue() : result;
    }

    // The fixed text items of the first output page.
    FixedTextItem* firstText(std::size_t index = 0) const
    {
        // Needs at least one output item; if the first is not a PageOutput, or index is past its
        // items, the result is null and the caller's QVERIFY fails.
        auto* page = dynamic_cast<output::PageOutput*>(manager->outputItems().front());
        return page != nullptr && index < page->items().size()
                   ? dynamic_cast<FixedTextItem*>(page->items()[index])
                   : nullptr;
    }
};

// Prepended to test scripts: short names m and f, a 10 point font 'f' and the black colour 'ink'.
const char* const kSetUp = "var m = print.manager;"
                           "var f = print.flags;"
                           "m.createFont('f', 'DejaVu Sans', [f.UNIT_POINT, 10], false, false);"
                           "m.createColor('ink', [0, 0, 0]);";

} // namespace

// Each slot builds its own Fixture, so no script state carries from one test to the next.
class TestScriptPrint : public QObject
{
    Q_OBJECT

private slots:
    // One row per flag name with the integer value the script must see.
    void installsTheFlags_data();
    void installsTheFlags();
    void convertsPositions_data();
    void convertsPositions();
    void convertsColoursAndLengths();
    void createTextFormsSubstituteOrNot();
    void fillsTheCellsOfTheLastRow();
    void refusedNestedTableStaysUsable();
    void wrappersGoWithTheManagerWrapper();
    void unconvertibleArgumentsAreScriptErrors();
    void flowsTextAndABorderedTableAcrossPages();
};

void TestScriptPrint::installsTheFlags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // Nineteen entries; the unit flags run 0 to 7 and each other group starts again at 0.
    const QList<QPair<QString, int>> flags = {
        {"ALIGN_LEFT", 0},    {"ALIGN_CENTER", 1},    {"ALIGN_RIGHT", 2},     {"VALIGN_TOP", 0},
        {"VALIGN_MIDDLE", 1}, {"VALIGN_BOTTOM", 2},   {"FITTING_AUTO", 0},    {"FITTING_MANUAL", 1},
        {"UNIT_PIXEL", 0},    {"UNIT_POINT", 1},      {"UNIT_CENTIMETRE", 2}, {"UNIT_MILLIMETRE", 3},
        {"UNIT_LOMETRIC", 4}, {"UNIT_HIMETRIC", 5},   {"UNIT_PERCENT", 6},    {"UNIT_UNDEFINED", 7},
        {"POSITION_LEFT", 0}, {"POSITION_CENTER", 1}, {"POSITION_RIGHT", 2}};
    // The flag name doubles as the row name, so a failing row names its flag.
    for (const auto& flag : flags)
        QTest::newRow(qPrintable(flag.first)) << flag.first << flag.second;
}

void TestScriptPrint::installsTheFlags()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    Fixture f;
    // The flag is read through the global print object, as a script reads it.
    const QScriptValue result = f.run("print.flags." + name);
    QVERIFY(result.isNumber());
    QCOMPARE(result.toInt32(), value);
    // Counting every property of print.flags; 19 means no flag beyond the table's rows is
    // installed.
    int count = 0;
    for (QScriptValueIterator it(f.engine->globalObject().property("print").property("flags"));
         it.hasNext();) {
        it.next();
        ++count;
    }
    QCOMPARE(count, 19);
}

void TestScriptPrint::convertsPositions_data()
{
    QTest::addColumn<QString>("position");
    // An array given to the script as a position reads as unit, left, top, right and bottom in
    // this order.
    QTest::addColumn<QList<int>>("expected"); // unit, left, top, right, bottom

    // Five numbers are taken as they stand: unit 3 is UNIT_MILLIMETRE.
    QTest::newRow("five numbers") << "[f.UNIT_MILLIMETRE, 10, 20, 110, 60]" << QList<int>{3, 10, 20, 110, 60};
    // A wrong element count discards the whole array: unit 7 (UNIT_UNDEFINED) and all four edges
    // 0.
    QTest::newRow("four elements: the default") << "[3, 10, 20, 110]" << QList<int>{7, 0, 0, 0, 0};
    // Too many elements are refused like too few, not cut down to five.
    QTest::newRow("six elements: the default") << "[3, 10, 20, 110, 60, 1]" << QList<int>{7, 0, 0, 0, 0};
    // Only the unconvertible element becomes 0; the others are still used.
    QTest::newRow("a non-number is 0") << "[3, 'x', 20, 110, 60]" << QList<int>{3, 0, 20, 110, 60};
}

void TestScriptPrint::convertsPositions()
{
    QFETCH(QString, position);
    QFETCH(QList<int>, expected);
    Fixture f;
    // The trailing false, true gives a single-line item without variable substitution, as
    // createTextFormsSubstituteOrNot shows.
    f.run(QString(kSetUp) + "m.createOutputPage('').createText(" + position +
          ", 'f', 'ink', 0, 0, 'x', false, true);");
    FixedTextItem* text = f.firstText();
    QVERIFY(text != nullptr);
    QCOMPARE((QList<int>{text->pos.unit, text->pos.left, text->pos.top, text->pos.right, text->pos.bottom}),
             expected);
}

void TestScriptPrint::convertsColoursAndLengths()
{
    Fixture f;
    // [255] fills the missing green and blue with 0; [1, 2, 3, 4] ignores the fourth element; a
    // size 'x' becomes 0 and a one-element size leaves the unit undefined.
    f.run(QString(kSetUp) + "m.createColor('red', [255]);"
                            "m.createColor('long', [1, 2, 3, 4]);"
                            "m.createFont('lo', 'DejaVu Sans', [f.UNIT_LOMETRIC, 37], true, false);"
                            "m.createFont('x', 'DejaVu Sans', [f.UNIT_LOMETRIC, 'x'], false, true);"
                            "m.createFont('short', 'DejaVu Sans', [37], false, false);");
    // Alpha stays 255 in both colours, even when a fourth number is given.
    QCOMPARE(f.manager->getColor(u"red")->color(), QColor(255, 0, 0, 255));
    QCOMPARE(f.manager->getColor(u"long")->color(), QColor(1, 2, 3, 255));
    const helper::Font* lo = f.manager->fonts().at(u"lo");
    // 37 in UNIT_LOMETRIC comes out as 370 native units.
    QCOMPARE(f.manager->toNativeUnit(lo->size.value, lo->size.unit), 370);
    // The fourth and fifth arguments of createFont set bold and italic.
    QVERIFY(lo->bold && !lo->italic);
    QCOMPARE(q(lo->family), QString("DejaVu Sans"));
    QCOMPARE(f.manager->fonts().at(u"x")->size.value, 0);
    QVERIFY(f.manager->fonts().at(u"x")->italic);
    QCOMPARE(f.manager->fonts().at(u"short")->size.unit, int(UNIT_UNDEFINED));
}

void TestScriptPrint::createTextFormsSubstituteOrNot()
{
    Fixture f;
    // With no trailing flags, text is multi-line with substitution; false, true turns substitution
    // off and makes it single-line; a lone true keeps substitution.
    f.run(QString(kSetUp) + "var p = m.createOutputPage('');"
                            "var pos = [f.UNIT_MILLIMETRE, 10, 10, 100, 20];"
                            "p.createText(pos, 'f', 'ink', 0, 0, 'Seite ${page.cur}');"
                            "p.createText(pos, 'f', 'ink', 0, 0, 'Seite ${page.cur}', false, true);"
                            "p.createText(pos, 'f', 'ink', 0, 0, 'von ${page.count}', true);"
                            "p.setResetPageNumber(true);");
    // prepare has to succeed before a page can be printed; it also fixes the page count that
    // ${page.count} shows.
    QVERIFY(f.manager->prepare());
    QVERIFY(f.manager->printPage(0));
    // The backend records texts in drawing order; the second text keeps its placeholder literally,
    // and the single page makes page.count 1.
    QCOMPARE(f.backend.texts(), (QStringList{"Seite 1", "Seite ${page.cur}", "von 1"}));
    QVERIFY(!f.firstText(0)->singleLine && f.firstText(0)->useVars);
    QVERIFY(f.firstText(1)->singleLine && !f.firstText(1)->useVars);
    QVERIFY(!f.firstText(2)->singleLine && f.firstText(2)->useVars);
    // setResetPageNumber is stored on the output item itself.
    QVERIFY(f.manager->outputItems().front()->resetPageNumber());
}

void TestScriptPrint::fillsTheCellsOfTheLastRow()
{
    Fixture f;
    // The region is 2000 wide; text given before any row is not printed, and the three texts go
    // into cells 0, 1 and 2 of the row added last.
    f.run(QString(kSetUp) +
          "m.createLayout('L', 'L', '', 'r').createElement('r', '', [f.UNIT_HIMETRIC, 0, 0, 2000, 5000]);"
          "var t = m.createOutputLayout('L').createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);"
          "t.createText(0, 'f', 'ink', 'before any row');"
          "t.addRow();"
          "t.addColumn([f.UNIT_PERCENT, 50]);"
          "t.addColumn([f.UNIT_PERCENT, 50]);"
          "t.addRow();"
          "t.addColumn([f.UNIT_PERCENT, 50]);"
          "t.createText(0, 'f', 'ink', 'null');"
          "t.createTextRightAligned(1, 'f', 'ink', 'eins');"
          "t.createText(2, 'f', 'ink', 'zwei');");
    // Everything fits into the one region, so one page.
    QVERIFY(f.manager->prepare());
    QCOMPARE(f.manager->pageCount(), 1u);
    QVERIFY(f.manager->printPage(0));
    // Only cells 0 and 1 print: 'before any row' and the cell 2 text 'zwei' are both missing.
    QCOMPARE(f.backend.texts(), (QStringList{"null", "eins"}));
    QCOMPARE(f.backend.drawn[0].left, 0);
    // Cell 1 starts after the 50 % column: 50 % of 2000 is 1000.
    QCOMPARE(f.backend.drawn[1].left, 1000);
    // createTextRightAligned differs from createText only in giving the cell ALIGN_RIGHT.
    QCOMPARE(f.backend.drawn[1].align, int(ALIGN_RIGHT));
}

void TestScriptPrint::refusedNestedTableStaysUsable()
{
    Fixture f;
    // The outer table has a single column, so createTable at column 3 is refused; the returned
    // object still takes calls without a script error, but nothing added to it prints, while the
    // table placed in column 0 does.
    f.run(QString(kSetUp) +
          "m.createLayout('L', 'L', '', 'r').createElement('r', '', [f.UNIT_HIMETRIC, 0, 0, 2000, 5000]);"
          "var t = m.createOutputLayout('L').createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);"
          "t.addColumn([f.UNIT_PERCENT, 100]);"
          "t.addRow();"
          "var nested = t.createTable(3, f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);"
          "nested.addColumn([f.UNIT_PERCENT, 100]);"
          "nested.addRow();"
          "nested.createText(0, 'f', 'ink', 'never printed');"
          "nested.createTable(0, 0, [6, 100]).createNewSpace(5);"
          "var inner = t.createTable(0, f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);"
          "inner.addColumn([f.UNIT_PERCENT, 100]);"
          "inner.addRow();"
          "inner.createText(0, 'f', 'ink', 'printed');");
    // The refused table does not stop preparation or printing.
    QVERIFY(f.manager->prepare());
    QVERIFY(f.manager->printPage(0));
    QCOMPARE(f.backend.texts(), QStringList{"printed"});
    // The refused table and its content are freed with the manager (the sanitizer build checks).
}

void TestScriptPrint::wrappersGoWithTheManagerWrapper()
{
    Fixture f;
    // The position unit 5 is UNIT_HIMETRIC; the template text 'Kopf' is the only text, printed
    // through the page 'tpl'.
    f.run(QString(kSetUp) + "var page = m.createPage('tpl');"
                            "page.createText([5, 0, 0, 1000, 500], 'f', 'ink', 0, 0, 'Kopf', false, true);"
                            "var out = m.createOutputPage('tpl');"
                            "var lay = m.createLayout('L', 'L', 'tpl', 'r');"
                            "lay.createElement('r', '', [5, 0, 1000, 1000, 5000]);"
                            "var flow = m.createOutputLayout('L');"
                            "var table = flow.createTable(0, [6, 100]);");
    // QPointer turns null when the wrapper QObject is deleted, which is what the checks after the
    // engine reset rely on.
    const QPointer<QObject> managerWrapper = f.run("m").toQObject();
    QList<QPointer<QObject>> wrappers;
    for (const char* name : {"page", "out", "lay", "flow", "table"})
        wrappers << QPointer<QObject>(f.run(name).toQObject());
    QVERIFY(managerWrapper);
    for (const QPointer<QObject>& wrapper : wrappers)
        QVERIFY(wrapper);
    // A template page's wrapper is a child of the manager's wrapper, while a table's wrapper is a
    // child of the flow layout wrapper it was created from.
    QCOMPARE(wrappers[0]->parent(), managerWrapper.data());
    QCOMPARE(wrappers[4]->parent(), wrappers[3].data());

    // Destroying the engine deletes every wrapper, but not the pages, layouts and outputs the
    // manager holds.
    f.engine.reset();
    QVERIFY(!managerWrapper);
    for (const QPointer<QObject>& wrapper : wrappers)
        QVERIFY(!wrapper);
    // The engine objects stay with the manager and print.
    QVERIFY(f.manager->getPage(u"tpl") != nullptr);
    QVERIFY(f.manager->getLayout(u"L") != nullptr);
    // The manager prints without any engine, using the objects the script created.
    QVERIFY(f.manager->prepare());
    QVERIFY(f.manager->printPage(0));
    QCOMPARE(f.backend.texts(), QStringList{"Kopf"});
}

void TestScriptPrint::unconvertibleArgumentsAreScriptErrors()
{
    Fixture f;
    // createPage with no argument cannot convert its parameter and throws a script error.
    f.engine->evaluate("print.manager.createPage()");
    QVERIFY(f.engine->hasUncaughtException());
    // Cleared so the exception check after the next script sees only that script's outcome.
    f.engine->clearExceptions();
    // Unknown names are not checked and report nothing.
    f.run(QString(kSetUp) + "m.createOutputLayout('nowhere').createText('nofont', 'nocolour', 'x');");
    QVERIFY(!f.engine->hasUncaughtException());
    // The unknown layout, font and colour only show up here: prepare returns false.
    QVERIFY(!f.manager->prepare());
}

// The header template prints 'Kopf page/count'; the body region spans 1000 to 4100, and 3100 over
// 500-high lines leaves six lines per page.
void TestScriptPrint::flowsTextAndABorderedTableAcrossPages()
{
    Fixture f;
    // Set in lower case, yet 'Mangel' is highlighted below, so matching ignores case.
    f.manager->setHighlightText(u"mangel");
    // A header template, a body region of six lines (3000 high) of 30 units.
    f.run(QString(kSetUp) +
          "m.createColor('mark', [255, 255, 0]);"
          "m.setFlowHighlightColor('mark');"
          "m.createPage('head').createText([f.UNIT_HIMETRIC, 0, 0, 3000, 500], 'f', 'ink', 0, 0,"
          "                                'Kopf ${page.cur}/${page.count}');"
          "m.createLayout('body', 'body', 'head', 'r')"
          " .createElement('r', '', [f.UNIT_HIMETRIC, 0, 1000, 3000, 4100]);"
          "var flow = m.createOutputLayout('body');"
          "flow.createText('f', 'ink', 'Ohne Mangel abgenommen.');"
          "var t = flow.createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);"
          "t.setDrawBorder(true);"
          "t.setBorder('ink', [f.UNIT_HIMETRIC, 10]);"
          "for (var c = 0; c < 3; ++c) t.addColumn([f.UNIT_PERCENT, 33]);"
          "for (var r = 1; r <= 8; ++r) {"
          "  t.addRow();"
          "  t.createText(0, 'f', 'ink', 'Z' + r);"
          "  t.createText(1, 'f', 'ink', 'Mangel');"
          "  t.createText(2, 'f', 'ink', 'ok');"
          "}");
    // One line of flow text plus eight rows in six-line regions needs two pages.
    QVERIFY(f.manager->prepare());
    QCOMPARE(f.manager->pageCount(), 2u);

    // Per-page tallies, indexed by page number.
    QStringList pageTexts[2];
    int highlighted[2] = {0, 0};
    int lines[2] = {0, 0};
    for (unsigned page = 0; page < 2; ++page) {
        // The record is cleared before each page so the counts below are per page.
        f.backend.drawn.clear();
        QVERIFY(f.manager->printPage(page));
        pageTexts[page] = f.backend.texts();
        for (const RecordingBackend::Drawn& drawn : f.backend.drawn) {
            if (drawn.kind == RecordingBackend::Drawn::Line)
                ++lines[page];
            // A highlighted word is drawn on its own in the highlight colour, so even the flow
            // sentence yields a drawing of just 'Mangel'.
            if (drawn.kind == RecordingBackend::Drawn::Text && drawn.color == "mark") {
                QCOMPARE(drawn.text, QString("Mangel"));
                ++highlighted[page];
            }
        }
    }
    QCOMPARE(pageTexts[0].first(), QString("Kopf 1/2"));
    QCOMPARE(pageTexts[1].first(), QString("Kopf 2/2"));
    // The text takes one line, so page 1 holds five rows and page 2 the last three.
    QVERIFY(pageTexts[0].contains("Z1") && pageTexts[0].contains("Z5") && !pageTexts[0].contains("Z6"));
    QVERIFY(pageTexts[1].contains("Z6") && pageTexts[1].contains("Z8"));
    // One highlight from the flow text and one per row: 1 + 5 on page 1, 3 on page 2.
    QCOMPARE(highlighted[0], 1 + 5);
    QCOMPARE(highlighted[1], 3);
    // Four verticals per row, a horizontal after every row but the last;
    // on page 1 also after the sixth row, poured without room for its cells.
    QCOMPARE(lines[0], 6 * 4 + 6);
    QCOMPARE(lines[1], 3 * 4 + 2);
}

RVZ_TEST_MAIN(TestScriptPrint)
#include "tst_scriptprint.moc"

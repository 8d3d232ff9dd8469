// The free-space bookkeeping of a flow region and the search for the
// highlighted term: pure functions, tested by tables.

#include "TestMain.h"

#include "script/print/FlowArea.h"
#include "script/print/FlowItems.h"

#include <QtTest>

using namespace print;
using output::FlowArea;

namespace {

// "top,bottom,left,right;…" claimed one after the other.
void claim(FlowArea& area, const QString& rects)
{
    // Each part is "top,bottom,left,right". `Position` takes them as left, bottom, right, top, so
    // the indices are reordered 2, 1, 3, 0.
    for (const QString& rect : rects.split(';', Qt::SkipEmptyParts)) {
        const QStringList n = rect.split(',');
        area.place(helper::Position(UNIT_HIMETRIC, n[2].toInt(), n[1].toInt(), n[3].toInt(), n[0].toInt()));
    }
}

// Spans are shown as "first-second" joined by spaces; an empty list gives "", which the rows use
// for "no free span".
QString spansText(const std::list<output::Span>& spans)
{
    QStringList parts;
    for (const output::Span& span : spans)
        parts << QString("%1-%2").arg(span.first).arg(span.second);
    return parts.join(' ');
}

QString rangesText(const std::list<output::flow::Range>& ranges)
{
    QStringList parts;
    for (const output::flow::Range& range : ranges)
        parts << QString("%1-%2").arg(range.first).arg(range.second);
    return parts.join(' ');
}

// The area runs from x 0 to 1000 and from top 0 to bottom 10000.
FlowArea area0to1000()
{
    return FlowArea(helper::Position(UNIT_HIMETRIC, 0, 10000, 1000, 0));
}

} // namespace

class TestFlowArea : public QObject
{
    Q_OBJECT

private slots:
    void freeSpans_data();
    void freeSpans();
    void findPlace_data();
    void findPlace();
    void fitsIncludesTheEdges();
    void placeClaimsWithoutMovingTheCursor();
    void highlightRanges_data();
    void highlightRanges();
};

// Each row claims bands and then compares `freeSpans(10, 60)`. The row with a band from -100 to 10
// shows that a band ending exactly at 10 does not narrow the result.
void TestFlowArea::freeSpans_data()
{
    QTest::addColumn<QString>("claimed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no band") << ""
                             << "0-1000";
    // Claims 100-300 and 300-500 become one obstacle from 100 to 500, which leaves 0-100 and
    // 500-1000 free.
    QTest::newRow("touching spans merge") << "0,100,100,300;0,100,300,500"
                                          << "0-100 500-1000";
    QTest::newRow("overlapping spans merge") << "0,100,100,400;50,150,300,500"
                                             << "0-100 500-1000";
    // The claims -200..200 and 900..1500 are clipped to the 0..1000 area, which leaves only
    // 200-900 free.
    QTest::newRow("cut to the area") << "0,100,-200,200;0,100,900,1500"
                                     << "200-900";
    QTest::newRow("fully covered") << "0,100,0,1000"
                                   << "";
    // The claims are made right-hand first, yet the gaps come out sorted from left to right.
    QTest::newRow("two bands leave their gaps in order") << "0,100,600,700;0,100,100,200"
                                                         << "0-100 200-600 700-1000";
    QTest::newRow("a band touching from above is no obstacle") << "-100,10,0,1000"
                                                               << "0-1000";
    QTest::newRow("a band outside the area is dropped") << "0,100,1200,1500"
                                                        << "0-1000";
}

void TestFlowArea::freeSpans()
{
    QFETCH(QString, claimed);
    QFETCH(QString, expected);
    FlowArea area = area0to1000();
    claim(area, claimed);
    QCOMPARE(spansText(area.freeSpans(10, 60)), expected);
}

// Alignment codes used here are 0 for left, 1 for centre and 2 for right; any other code is placed
// as left.
void TestFlowArea::findPlace_data()
{
    QTest::addColumn<QString>("claimed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QRect>("expected"); // left, top, right, bottom as x1, y1, x2, y2

    QTest::newRow("301 centred") << "" << 0 << 1 << 301 << 50 << true
                                 << QRect(QPoint(350, 0), QPoint(650, 50));
    QTest::newRow("left") << "" << 20 << 0 << 300 << 50 << true << QRect(QPoint(0, 20), QPoint(300, 70));
    QTest::newRow("right") << "" << 0 << 2 << 300 << 50 << true << QRect(QPoint(700, 0), QPoint(1000, 50));
    QTest::newRow("unknown code is left")
        << "" << 0 << 7 << 300 << 50 << true << QRect(QPoint(0, 0), QPoint(300, 50));
    QTest::newRow("wider than the area is cut")
        << "" << 0 << 1 << 3000 << 50 << true << QRect(QPoint(0, 0), QPoint(1000, 50));
    // A band covers 350-650 from 0 to 50, so the same centred place is taken directly below it at
    // y 50.
    QTest::newRow("an equal space goes directly below")
        << "0,50,350,650" << 0 << 1 << 301 << 50 << true << QRect(QPoint(350, 50), QPoint(650, 100));
    // The claim at the left of the cursor line does not push a right-aligned item down, because
    // 700-1000 is still free on that line.
    QTest::newRow("beside a claim at the cursor")
        << "0,50,0,300" << 0 << 2 << 300 << 50 << true << QRect(QPoint(700, 0), QPoint(1000, 50));
    // A 400-wide left item would fit from 50 to 100, beside the right-hand band only. The expected
    // place is nevertheless at 200, below the lowest band, because after the first try fails the
    // only retry goes below everything.
    QTest::newRow("one retry below everything, no gap search")
        << "0,50,0,300;100,200,700,1000" << 0 << 0 << 400 << 50 << true
        << QRect(QPoint(0, 200), QPoint(400, 250));
    // After the retry the item would end at 10040, below the area's bottom of 10000. `findPlace`
    // therefore returns false, but `out` is still filled with that place.
    QTest::newRow("too high after the retry")
        << "0,9990,0,1000" << 0 << 0 << 400 << 50 << false << QRect(QPoint(0, 9990), QPoint(400, 10040));
}

void TestFlowArea::findPlace()
{
    QFETCH(QString, claimed);
    QFETCH(int, cursor);
    QFETCH(int, alignment);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, fits);
    QFETCH(QRect, expected);
    FlowArea area = area0to1000();
    claim(area, claimed);
    area.cursor = cursor;
    helper::Position out;
    // `out` is compared even when `fits` is false, because `findPlace` fills it in either case.
    QCOMPARE(area.findPlace(alignment, width, height, out), fits);
    QCOMPARE(QRect(QPoint(out.left, out.top), QPoint(out.right, out.bottom)), expected);
    QCOMPARE(out.unit, int(UNIT_HIMETRIC));
}

// Each edge is inclusive. With the cursor at 100, a rectangle exactly from 0 to 1000 and from 100
// to 10000 fits, while one unit beyond on any side fails. After the claim over 0-500 from 100 to
// 200, rectangles that only touch it at x 500 or y 200 fit, and a one-unit overlap does not.
void TestFlowArea::fitsIncludesTheEdges()
{
    FlowArea area = area0to1000();
    area.cursor = 100;
    QVERIFY(area.fits(helper::Position(UNIT_HIMETRIC, 0, 10000, 1000, 100)));
    QVERIFY(!area.fits(helper::Position(UNIT_HIMETRIC, 0, 10001, 1000, 100)));
    QVERIFY(!area.fits(helper::Position(UNIT_HIMETRIC, -1, 200, 1000, 100)));
    QVERIFY(!area.fits(helper::Position(UNIT_HIMETRIC, 0, 200, 1001, 100)));
    QVERIFY(!area.fits(helper::Position(UNIT_HIMETRIC, 0, 200, 1000, 99)));
    claim(area, "100,200,0,500");
    QVERIFY(area.fits(helper::Position(UNIT_HIMETRIC, 500, 200, 1000, 100)));
    QVERIFY(area.fits(helper::Position(UNIT_HIMETRIC, 0, 300, 500, 200)));
    QVERIFY(!area.fits(helper::Position(UNIT_HIMETRIC, 499, 300, 1000, 199)));
}

void TestFlowArea::placeClaimsWithoutMovingTheCursor()
{
    // The area's top of 500 sets both `cursor` and `lowest`, and `widthReference` is the area's
    // width of 1000.
    FlowArea area(helper::Position(UNIT_HIMETRIC, 0, 10000, 1000, 500));
    QCOMPARE(area.cursor, 500);
    QCOMPARE(area.lowest, 500);
    QCOMPARE(area.widthReference.value, 1000);
    // Two claims starting at the cursor: `lowest` and `bottomOfBands` follow the deeper one at
    // 900, while `cursor` stays at 500.
    claim(area, "500,900,0,100;500,700,200,300");
    QCOMPARE(area.cursor, 500);
    QCOMPARE(area.lowest, 900);
    QCOMPARE(area.bottomOfBands(), 900);
    QCOMPARE(int(area.bands.size()), 2);
}

// Ranges are inclusive of both ends: "bau" at the start of the text gives 0-2.
void TestFlowArea::highlightRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folded") << "Baustelle bau baut"
                            << "bau" << false << false << "0-2 10-12 14-16";
    QTest::newRow("term folded too") << "Baustelle bau baut"
                                     << "BAU" << false << false << "0-2 10-12 14-16";
    QTest::newRow("match case") << "Baustelle bau baut"
                                << "bau" << true << false << "10-12 14-16";
    QTest::newRow("whole words") << "Baustelle bau baut"
                                 << "bau" << false << true << "10-12";
    QTest::newRow("whole words match case") << "Bau bau"
                                            << "bau" << false << true << "4-6";
    // Matches at 0, 1 and 2 overlap and merge into 0-3. In "abab" the ranges 0-1 and 2-3 only
    // touch and are kept as two.
    QTest::newRow("overlapping merged") << "aaaa"
                                        << "aa" << false << false << "0-3";
    QTest::newRow("touching kept apart") << "abab"
                                         << "ab" << false << false << "0-1 2-3";
    // Folding covers ASCII letters only, so "Ä" and "ä" do not match each other.
    QTest::newRow("only A to Z fold") << "Mängel"
                                      << "MÄNGEL" << false << false << "";
    // By the rows from here down, a non-ASCII letter or the euro sign beside a match still leaves
    // it a whole word, while a digit does not: "bau1" is rejected and only the second "bau", at
    // 5-7, is found.
    QTest::newRow("umlaut beside a whole word") << "bauä"
                                                << "bau" << false << true << "0-2";
    QTest::newRow("euro beside a whole word") << "bau€"
                                              << "bau" << false << true << "0-2";
    QTest::newRow("digit beside a whole word") << "bau1 bau"
                                               << "bau" << false << true << "5-7";
    // An empty term finds nothing rather than matching everywhere.
    QTest::newRow("empty term") << "bau"
                                << "" << false << false << "";
}

void TestFlowArea::highlightRanges()
{
    QFETCH(QString, text);
    QFETCH(QString, term);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(QString, expected);
    QCOMPARE(rangesText(output::flow::findHighlightRanges(text.toStdU16String(), term.toStdU16String(),
                                                          matchCase, wholeWords)),
             expected);
}

RVZ_TEST_MAIN(TestFlowArea)
#include "tst_flowarea.moc"

/*
 * Checks the report printer's layout in two ways. The pure sizing and text rules are compared
 * against data tables. Each section printer is also run through LayoutReport, whose composition is
 * a lambda supplied by the test. The report is printed into a numbered PDF in a temporary
 * directory, and the page texts, the PDF's extracted words or its rendered pixels are read back.
 * The report runs its composition once per pass, so values a lambda records per pass come out in
 * pairs. initTestCase must build the diary and the report numbered 7 before any test prints.
 */
#include "TestMain.h"

#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "ReportFixture.h"
#include "print/CBtPrintoutReport.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cmath>
#include <functional>
#include <memory>

namespace {
// A report whose composition is one layout routine on hand-made columns.
class LayoutReport : public CBtPrintoutReport
{
public:
    using CBtPrintoutReport::CBtPrintoutReport;

    // Runs on every pass. Tests that append a section's result here therefore see one entry for
    // the counting pass and one for the painting pass.
    std::function<void(LayoutReport*, QPainter*)> compose;
    // Holds the current page at the end of each counting pass. oversizedParagraph compares this
    // list with paintedPages.
    QList<int> countedPages;
    QList<int> paintedPages;
    // The content bottom of the run, in page pixels.
    int bottom = 0;
    // The y just below the report header and one cell row. Like bottom, it is recomputed at the
    // start of each pass.
    int pageTop = 0;

protected:
    // Copies the base geometry before the lambda runs, so a lambda can place currentY relative to
    // the page bottom. Afterwards it appends the final page to the list of the pass just run.
    void composeReport(QPainter* painter) override
    {
        bottom = contentBottom;
        pageTop = contentTop + reportHeaderHeight + cellH;
        if (compose)
            compose(this, painter);
        (paintPass ? paintedPages : countedPages) << currentPage;
    }
};

// Makes one single-cell row per string: column({"a", "b"}) gives two rows, and an empty list gives
// a column with no rows.
ReportColumn column(const QStringList& rows)
{
    ReportColumn result;
    for (const QString& row : rows)
        result << QList<PrintTextCell>{PrintTextCell(row)};
    return result;
}

// Numbered words "w0001 w0002 …", so every word can be found once in the PDF.
QString words(int from, int count)
{
    QStringList list;
    // Zero-padding to four digits keeps every word from w0001 to w9999 distinct as a substring.
    // For example, "w0150" cannot be found inside "w1500", so indexOf locates each word exactly.
    for (int i = from; i < from + count; ++i)
        list << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    return list.join(QLatin1Char(' '));
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Built from *diary, so it has to be released before diary is.
    std::unique_ptr<ReportFixture> reports;
    QTemporaryDir out;
    int reportId = 0;
    // Incremented before each print, so every call to printed writes a new file instead of
    // overwriting the last one.
    int fileNumber = 0;

    // Prints the report through the composition into a PDF; the page texts.
    QStringList printed(LayoutReport& report, QString* file = nullptr)
    {
        const QString path = out.filePath(QStringLiteral("layout%1.pdf").arg(++fileNumber));
        report.print(1, path, 0, out.path());
        if (file)
            *file = path;
        // Returns one string per PDF page; when a file pointer is given, the path is handed back
        // so the caller can run other tools on it.
        return pdfPageTexts(path);
    }

private slots:
    void initTestCase()
    {
        // Set before anything is printed, so the numbers and dates the report formats follow
        // German conventions.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        reports = std::make_unique<ReportFixture>(*diary);
        // Inserts row id 1 into the "mxv" table before the report is added. The report's number
        // "7" is what oversizedParagraph later expects in the header text "Baubericht-Nr.: 7".
        QVERIFY(diary->insert(QStringLiteral("mxv"), {{QStringLiteral("id"), 1}}));
        reportId = reports->addReport({{QStringLiteral("number"), QStringLiteral("7")}});
        QVERIFY(out.isValid());
    }

    void cleanupTestCase()
    {
        // Released in reverse order of creation, because the report fixture was constructed from
        // the diary.
        reports.reset();
        diary.reset();
    }

    // --- pure rules -------------------------------------------------------------------------

    void adaptHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // The whole body style is replaced by the print font's family and size, plus weight 400
        // and normal style; the leading blank of the old style disappears with it.
        QTest::newRow("body style replaced")
            << "<body style=\" font-family:'Sans'; font-size:8pt;\"><p>x</p></body>"
            << "<body style=\"font-family:'DejaVu Sans'; font-size:9pt; font-weight:400; "
               "font-style:normal;\">"
               "<p>x</p></body>";
        // Every font-family and font-size declaration in any element, not just in body, takes the
        // print font's values.
        QTest::newRow("every family and size")
            << "<p style=\"font-family:'Courier'; font-size:20pt;\">a</p><span "
               "style=\"font-size:7pt;\">b</span>"
            << "<p style=\"font-family:'DejaVu Sans'; font-size:9pt;\">a</p><span "
               "style=\"font-size:9pt;\">b</span>";
        // Only the line-height declaration is cut. Its neighbouring blanks stay, which leaves two
        // spaces before "color".
        QTest::newRow("line height removed") << "<p style=\"margin:0px; line-height:150%; color:red\">a</p>"
                                             << "<p style=\"margin:0px;  color:red\">a</p>";
        // Without a style attribute the HTML passes through unchanged.
        QTest::newRow("without body style") << "<p>plain</p>"
                                            << "<p>plain</p>";
    }

    void adaptHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QFont font(QStringLiteral("DejaVu Sans"), 9);
        QCOMPARE(CBtPrintoutReport::adaptHtmlToPrintFont(html, font), expected);
    }

    void widowRule_data()
    {
        // Lists the paragraph line counts before the break, last paragraph first. Expected is the
        // number of lines that stay before the break: 0 moves the whole row, and -1 appears where
        // the rows expect no such count.
        QTest::addColumn<QList<int>>("linesLastFirst"); // the paragraphs before the last page
        QTest::addColumn<int>("linesOnLastPage");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("multiColumn");
        QTest::addColumn<int>("expected");
        // Paragraphs of 3, 5 and 1 lines, given last first as {5, 3}. The lone line on the last
        // page takes the 5-line paragraph along, so 3 lines stay before the break.
        QTest::newRow("3, 5 | 1: break after 3") << QList<int>{5, 3} << 1 << 9 << false << 3;
        // Two lines on the last page give -1.
        QTest::newRow("two lines on the last page") << QList<int>{5} << 2 << 7 << false << -1;
        // With 12 lines before the break, all 12 stay in one column.
        QTest::newRow("12 lines before: stays") << QList<int>{12} << 1 << 13 << false << 12;
        QTest::newRow("no page break, one line") << QList<int>{} << 1 << 1 << false << 0;
        // The same 12 lines before the break give -1 in multi-column mode instead of 12.
        QTest::newRow("multi: 12 lines before") << QList<int>{12} << 1 << 13 << true << -1;
        QTest::newRow("multi: nothing on the last page") << QList<int>{4} << 0 << 4 << true << -1;
        // In multi-column mode, three lines before and one after move the whole row, so 0 lines
        // stay.
        QTest::newRow("multi: move the whole row") << QList<int>{3} << 1 << 4 << true << 0;
        QTest::newRow("multi: 3, 5 | 1") << QList<int>{5, 3} << 1 << 9 << true << 3;
    }

    void widowRule()
    {
        QFETCH(QList<int>, linesLastFirst);
        QFETCH(int, linesOnLastPage);
        QFETCH(int, total);
        QFETCH(bool, multiColumn);
        QFETCH(int, expected);
        QCOMPARE(CBtPrintoutReport::widowRule(linesLastFirst, linesOnLastPage, total, multiColumn), expected);
    }

    void threeColumnWidths_data()
    {
        QTest::addColumn<QList<int>>("minimums");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QList<int>>("widths");
        // Width 1000 split 0.2/0.6/0.2 gives shares of 200/600/200, and minimums of 10 all fit
        // within them.
        QTest::newRow("none short") << QList<int>{10, 10, 10} << true << QList<int>{200, 600, 200};
        // The first minimum of 300 exceeds its share of 200. It keeps 300, and the remaining 700
        // is split 0.6 to 0.2, giving 525 and 175.
        QTest::newRow("first over its share") << QList<int>{300, 10, 10} << true << QList<int>{300, 525, 175};
        QTest::newRow("first and second short")
            << QList<int>{300, 650, 10} << true << QList<int>{300, 650, 50};
        // 650 + 250 leaves 100 for the first column.
        QTest::newRow("second and third short")
            << QList<int>{10, 650, 250} << true << QList<int>{100, 650, 250};
        // The minimums add up to 1100, which is over 1000, so the function reports no fit and the
        // widths are not checked.
        QTest::newRow("minimums over the width") << QList<int>{400, 400, 300} << false << QList<int>{};
        // The third takes 390, and the remaining 610 split 0.2 to 0.6 would give the second 457.5.
        // That is below its 590, so the second takes 590 and the first keeps 1000 − 390 − 590 =
        // 20.
        QTest::newRow("third short, second then short")
            << QList<int>{10, 590, 390} << true << QList<int>{20, 590, 390};
        QTest::newRow("first and third short")
            << QList<int>{250, 10, 700} << true << QList<int>{250, 50, 700};
    }

    void threeColumnWidths()
    {
        QFETCH(QList<int>, minimums);
        QFETCH(bool, fits);
        QFETCH(QList<int>, widths);
        const double fractions[3] = {0.2, 0.6, 0.2};
        const int m[3] = {minimums[0], minimums[1], minimums[2]};
        int w[3] = {0, 0, 0};
        // The widths are compared only when the function reports a fit; otherwise w is left
        // unchecked.
        QCOMPARE(CBtPrintoutReport::threeColumnWidths(1000, fractions, m, w), fits);
        if (fits)
            QCOMPARE((QList<int>{w[0], w[1], w[2]}), widths);
    }

    // When words may break: the column whose longest word is furthest over
    // its share keeps just its share, until the columns fit.
    void threeColumnWidthsBreakingWords_data()
    {
        QTest::addColumn<int>("avail");
        QTest::addColumn<QList<int>>("minimums");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("fits without breaking")
            << 1000 << QList<int>{300, 10, 10} << true << QList<int>{300, 525, 175};
        // A single word of 1200, wider than the whole width, is cut back to its share, so the
        // split is the plain 200/600/200.
        QTest::newRow("one word wider than the room")
            << 1000 << QList<int>{1200, 10, 10} << true << QList<int>{200, 600, 200};
        // The first word is 100 over its share of 200, and the second is 300 over its share of
        // 600. The second is cut to 600, after which the first keeps 300 and the third gets 100.
        QTest::newRow("the word furthest over its share breaks")
            << 1000 << QList<int>{300, 900, 10} << true << QList<int>{300, 600, 100};
        QTest::newRow("two words wider than the room")
            << 1000 << QList<int>{1500, 1500, 10} << true << QList<int>{200, 600, 200};
        // With no width available, nothing fits even at minimums of 10.
        QTest::newRow("no room") << 0 << QList<int>{10, 10, 10} << false << QList<int>{};
    }

    void threeColumnWidthsBreakingWords()
    {
        QFETCH(int, avail);
        QFETCH(QList<int>, minimums);
        QFETCH(bool, fits);
        QFETCH(QList<int>, widths);
        const double fractions[3] = {0.2, 0.6, 0.2};
        int m[3] = {minimums[0], minimums[1], minimums[2]};
        int w[3] = {0, 0, 0};
        QCOMPARE(CBtPrintoutReport::threeColumnWidthsBreakingWords(avail, fractions, m, w), fits);
        if (fits)
            QCOMPARE((QList<int>{w[0], w[1], w[2]}), widths);
    }

    void twoColumnWidths_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // avail0 1000, cellW 20: half 490
        QTest::newRow("mode 0 equal, one gap short") << 0 << 480 << 480;
        // The first column gets 100, and the second gets 880, so they add up to 980, which is 1000
        // less one cellW of 20.
        QTest::newRow("mode 1 narrow first") << 1 << 100 << 880;
        // The second column's 700 is capped, leaving both columns at 490.
        QTest::newRow("mode 2 wide second capped") << 2 << 490 << 490;
    }

    void twoColumnWidths()
    {
        QFETCH(int, mode);
        QFETCH(int, first);
        QFETCH(int, second);
        // The arguments after the mode are the same two values in every row: 100 for the first
        // column and 700 for the second.
        const QPair<int, int> w = CBtPrintoutReport::twoColumnWidths(1000, 20, mode, 100, 700);
        QCOMPARE(w.first, first);
        QCOMPARE(w.second, second);
    }

    void equipmentWidths_data()
    {
        QTest::addColumn<bool>("a");
        QTest::addColumn<bool>("b");
        QTest::addColumn<bool>("c");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QList<int>>("widths");
        // avail0 1000, cellW 20: inner 960, mB 100
        QTest::newRow("all") << true << true << true << false << QList<int>{430, 100, 430};
        // With two of the columns present, a present B keeps its 100 and its neighbour takes the
        // rest of the inner 960, giving 860.
        QTest::newRow("A B") << true << true << false << false << QList<int>{860, 100, 0};
        // A and C alone, or a single outer column combined with shown, split the inner 960 into
        // two halves of 480 with an empty middle.
        QTest::newRow("A C") << true << false << true << false << QList<int>{480, 0, 480};
        QTest::newRow("A shown") << true << false << false << true << QList<int>{480, 0, 480};
        // A single column with nothing shown takes the full 1000, not the inner 960.
        QTest::newRow("A") << true << false << false << false << QList<int>{1000, 0, 0};
        QTest::newRow("B C") << false << true << true << false << QList<int>{0, 100, 860};
        QTest::newRow("B shown") << false << true << false << true << QList<int>{0, 100, 860};
        QTest::newRow("B") << false << true << false << false << QList<int>{0, 1000, 0};
        // With shown set, A and C split the inner width even when A is absent.
        QTest::newRow("none shown") << false << false << true << true << QList<int>{480, 0, 480};
        QTest::newRow("C") << false << false << true << false << QList<int>{0, 0, 1000};
    }

    void equipmentWidths()
    {
        QFETCH(bool, a);
        QFETCH(bool, b);
        QFETCH(bool, c);
        QFETCH(bool, shown);
        QFETCH(QList<int>, widths);
        QCOMPARE(CBtPrintoutReport::equipmentWidths(1000, 20, 100, a, b, c, shown), widths);
    }

    // --- layouts in a PDF -------------------------------------------------------------------

    void dispatch_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<QStringList>("c");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("shown");
        // A single blank in C does not stop the section from printing; result 0 shows the label.
        QTest::newRow("A B") << QStringList{"alpha"} << QStringList{"beta"} << QStringList{" "} << 0
                             << "alpha";
        QTest::newRow("only B") << QStringList{} << QStringList{"beta"} << QStringList{} << 0 << "beta";
        // When every column is empty or blank, the section returns -1 and the label "Mängel" must
        // not appear in the PDF.
        QTest::newRow("all empty") << QStringList{} << QStringList{" "} << QStringList{} << -1 << "";
    }

    void dispatch()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(QStringList, c);
        QFETCH(int, result);
        QFETCH(QString, shown);
        LayoutReport report(nullptr, {reportId});
        QList<int> results;
        // Records the section's return value from both passes; the comparison below expects the
        // same value twice.
        report.compose = [&](LayoutReport* r, QPainter* p) {
            results << r->printThreeColumnSection(p, {PrintTextCell("Mängel")}, column(a), column(b),
                                                  column(c), 0.2, 0.6, 0.2);
        };
        const QString text = printed(report).join(QString());
        QCOMPARE(results, (QList<int>{result, result}));
        // The label is printed exactly when the section returns 0.
        QCOMPARE(text.contains(QStringLiteral("Mängel")), result == 0);
        if (!shown.isEmpty())
            QVERIFY(text.contains(shown));
    }

    // A paragraph about three pages long, in each layout: every word once, in
    // order, and the pages counted are the pages painted.
    void oversizedParagraph_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("one column") << 0;
        QTest::newRow("three columns") << 1;
        QTest::newRow("rich text") << 2;
        QTest::newRow("workforce") << 3;
    }

    void oversizedParagraph()
    {
        QFETCH(int, layout);
        // 1500 numbered words, which the test comment says is about three pages in each layout.
        const QString text = words(1, 1500);
        LayoutReport report(nullptr, {reportId});
        report.compose = [&](LayoutReport* r, QPainter* p) {
            const QList<PrintTextCell> label{PrintTextCell("Label")};
            switch (layout) {
            case 0:
                r->printOneColumnSection(p, label, column({text}));
                break;
            case 1:
                r->printThreeColumnSection(p, label, column({"Firma"}), column({text}),
                                           column({"01.02.2020"}), 0.2, 0.6, 0.2);
                break;
            case 2:
                r->printRichTextSection(p, label,
                                        column({QStringLiteral("<p>") + text + QStringLiteral("</p>")}));
                break;
            default:
                r->printWorkforceSection(p, label, column({text}), column({"3"}), column({"Arbeiter"}),
                                         column({"07:00-16:00"}), column({"0:30"}), column({"25,50"}));
            }
        };
        QElapsedTimer timer;
        timer.start();
        const QStringList pages = printed(report);
        // The whole print, both passes included, has to finish within 60 seconds.
        QVERIFY(timer.elapsed() < 60000);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        // Both passes have to end on the same page, or page numbers drawn during painting would
        // disagree with the count.
        QCOMPARE(report.countedPages, report.paintedPages);
        // The last painted page number has to equal the number of pages in the PDF.
        QCOMPARE(report.paintedPages.last(), pages.size());
        const QString all = pages.join(QLatin1Char(' '));
        // Each search starts at the last match, so a word found before its predecessor fails the
        // test, which checks the order.
        int at = 0;
        for (int i = 1; i <= 1500; ++i) {
            const QString word = QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
            const int found = all.indexOf(word, at);
            QVERIFY2(found >= 0, qPrintable(word));
            // Rich text is cut by clipping: the PDF may keep a cut line's text
            // in both slices, though each shows only its own part.
            if (layout != 2)
                QVERIFY2(all.indexOf(word, found + 1) < 0, qPrintable(word));
            // at is set to the match itself, not past it; the next word has a different number, so
            // it cannot match at this position.
            at = found;
        }
        // Every page but the first repeats the report header.
        for (const QString& page : pages)
            QVERIFY(page.contains(QLatin1String("Baubericht-Nr.: 7")));
    }

    // A one-column row whose 5-line first paragraph has room for 4 moves whole
    // with its label.
    void rowMovesWithLabel()
    {
        LayoutReport report(nullptr, {reportId});
        report.compose = [&](LayoutReport* r, QPainter* p) {
            // Leaves room for four cell lines plus 2 pixels above the content bottom, so the fifth
            // line of the paragraph does not fit on this page.
            r->currentY = r->bottom - 4 * r->cellH - 2;
            r->printOneColumnSection(p, {PrintTextCell("Fortschritt")},
                                     column({QStringLiteral("%1").arg(words(1, 5 * 12))}));
        };
        const QStringList pages = printed(report);
        QCOMPARE(pages.size(), 2);
        // The label is on neither the first page nor split from its text. It appears on the second
        // page together with w0001, so the whole row moved.
        QVERIFY(!pages.at(0).contains(QLatin1String("Fortschritt")));
        QVERIFY(pages.at(1).contains(QLatin1String("Fortschritt")));
        QVERIFY(pages.at(1).contains(QLatin1String("w0001")));
    }

    // 3, 5 and 1 line paragraphs, the last falling onto the next page: the
    // 5-line paragraph goes along.
    void widowOnTheNextPage()
    {
        LayoutReport report(nullptr, {reportId});
        report.compose = [&](LayoutReport* r, QPainter* p) {
            // The width of the text column: the printable width less one cellW and the label
            // column.
            const int width = r->printableWidth - r->cellW - r->labelColumnWidth;
            // Measures text the way the section lays it out: the body font, the text column width
            // and the block flags.
            const auto height = [&](const QString& text) {
                return r
                    ->measureCellLines(p, r->bodyFont, width, {PrintTextCell(text)}, CBtPrintout::BlockFlags)
                    .height();
            };
            // The height of a single line, the unit used to build paragraphs of an exact line
            // count.
            const int line = height(QStringLiteral("a"));
            // A paragraph of the given number of lines, its words starting with prefix.
            const auto paragraph = [&](const QString& prefix, int lines) {
                QString text = prefix + QStringLiteral("1");
                // Keeps adding the next numbered word while the text still fits in the given
                // number of lines. The result is the longest paragraph of that many lines.
                for (int i = 2; height(text + QLatin1Char(' ') + prefix + QString::number(i)) <= lines * line;
                     ++i)
                    text += QLatin1Char(' ') + prefix + QString::number(i);
                return text;
            };
            // Newlines separate the three paragraphs of 3, 5 and 1 lines within one cell.
            const QString row = paragraph(QStringLiteral("a"), 3) + QLatin1Char('\n') +
                                paragraph(QStringLiteral("b"), 5) + QLatin1Char('\n') + QStringLiteral("c1");
            r->currentY = r->bottom - 8 * line - 2;
            r->printOneColumnSection(p, {PrintTextCell("Vorkommnisse")}, column({row}));
        };
        const QStringList pages = printed(report);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(QLatin1String("a1")));
        // b1 must leave the first page: the single widowed line c1 pulls the 5-line paragraph with
        // it, while the 3-line paragraph stays behind.
        QVERIFY(!pages.at(0).contains(QLatin1String("b1")));
        QVERIFY(pages.at(1).contains(QLatin1String("b1")));
        QVERIFY(pages.at(1).contains(QLatin1String("c1")));
    }

    // A company name without blanks wider than its column: the font shrinks
    // and a warning names the section once; a name that no size down to 6
    // points fits breaks inside its column at the body font's size, without
    // a message. The section prints in any case.
    void fitting_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("result");
        QTest::newRow("fits reduced") << 36 << "Warnung" << int(CBtPrintoutReport::FitReduced);
        QTest::newRow("too wide even at 6 pt") << 300 << "" << int(CBtPrintoutReport::FitPrinted);
        QTest::newRow("fits") << 10 << "" << int(CBtPrintoutReport::FitPrinted);
    }

    void fitting()
    {
        QFETCH(int, length);
        QFETCH(QString, title);
        QFETCH(int, result);
        // One letter repeated with no blanks, so the name cannot be broken between words.
        const QString name = QString(length, QChar(0x0416));
        LayoutReport report(nullptr, {reportId});
        QList<int> results;
        QList<int> sizesAfter;
        report.compose = [&](LayoutReport* r, QPainter* p) {
            results << r->printFittedSection(p, QStringLiteral("Mängel"), QString(), column({name}),
                                             column({"Beschreibung"}), column({"01.02.2020"}), 0.2, 0.6, 0.2);
            // Records the body font's size after each pass, to show that any shrinking is undone.
            sizesAfter << r->bodyFont.pointSize();
        };
        // Captures message boxes instead of showing them, so the test can count the warnings.
        MessageBoxRecorder boxes;
        const int size = report.bodyFont.pointSize();
        const QStringList pages = printed(report);
        QCOMPARE(results, (QList<int>{result, result}));
        // The body font size is the same after both passes as it was before printing.
        QCOMPARE(sizesAfter, (QList<int>{size, size}));
        if (title.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            // Exactly one warning appears, even though the section runs in both passes.
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, title);
            QVERIFY2(boxes.last().text.contains(QStringLiteral("Mängel")), qPrintable(boxes.last().text));
        }
        // Strips all whitespace so that letters broken across lines still count. The count then
        // shows that every letter was printed exactly once.
        const QString all = pages.join(QString()).remove(QRegularExpression(QStringLiteral("\\s")));
        QCOMPARE(all.count(QChar(0x0416)), length);
    }

    // Cell texts of about three lines whose last word lands ever nearer the
    // column's edge, in the table layouts at the body and the small font:
    // every word is printed, none falls below a row's measured height.
    void tableCellsKeepEveryLine_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("small");
        const char* names[] = {"two columns", "three columns", "fitted", "equipment"};
        for (int layout = 0; layout < 4; ++layout) {
            QTest::newRow(qPrintable(QStringLiteral("%1, body font").arg(names[layout]))) << layout << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, small font").arg(names[layout]))) << layout << true;
        }
    }

    void tableCellsKeepEveryLine()
    {
        QFETCH(int, layout);
        QFETCH(bool, small);
        // Report-like sentences (punctuation, numbers, "&") made longer word
        // by word, so across the rows the last word meets the column's edge
        // at every width; each row's words carry its number.
        const QStringList sentence =
            QStringLiteral(
                "Tür 1.%1 schleift am Boden, Zarge verzogen. Ersatz bestellt, Einbau durch Huf & Söhne "
                "vor der Abnahme; Fliesen im Bad %1 schief verlegt, Silikonfuge auf ganzer Länge "
                "erneuern bis Freitag, Anschluss fehlt")
                .split(QLatin1Char(' '));
        QStringList texts;
        QStringList expected;
        // 160 rows whose word counts cycle from 12 to 23 (12 + r % 12); for example, row 5 has 17
        // words.
        for (int r = 0; r < 160; ++r) {
            QStringList row;
            for (int w = 0; w < 12 + r % 12; ++w)
                row << QString(sentence.at(w % sentence.size()))
                           .replace(QLatin1String("%1"), QString::number(r));
            // Adds the row number to the last word, so row 5 ends in "Abnahme;-5". That end word
            // then occurs only once in the whole document.
            row.last() += QStringLiteral("-%1").arg(r);
            expected += row;
            texts << row.join(QLatin1Char(' '));
        }
        LayoutReport report(nullptr, {reportId});
        report.compose = [&](LayoutReport* r, QPainter* p) {
            // Swapped at the start of every pass, because the composition runs anew in each pass.
            if (small)
                r->bodyFont = r->smallBodyFont;
            const QList<PrintTextCell> label{PrintTextCell("Label")};
            QStringList firms;
            QStringList dates;
            // A firm and a date for every text row, so every table row has its other cells filled.
            for (int i = 0; i < texts.size(); ++i) {
                firms << QStringLiteral("Firma");
                dates << QStringLiteral("01.02.2020");
            }
            switch (layout) {
            case 0:
                r->printTwoColumnSection(p, label, column(firms), column(texts), 0);
                break;
            case 1:
                r->printThreeColumnSection(p, label, column(firms), column(texts), column(dates), 0.2, 0.6,
                                           0.2);
                break;
            case 2:
                r->printFittedSection(p, QStringLiteral("Mängel"), QString(), column(firms), column(texts),
                                      column(dates), 0.2, 0.6, 0.2);
                break;
            default:
                r->printEquipmentSection(p, label, column(firms), column(dates), column(texts));
            }
        };
        QString file;
        printed(report, &file);
        // pdftotext in raw mode writes the text in content-stream order with UTF-8 encoding, and
        // "-" sends it to standard output.
        const QString raw = QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                                  QStringLiteral("UTF-8"), file, QStringLiteral("-")}));
        // The output is split on whitespace, so only whole words are compared; a word hyphenated
        // or joined across lines would be missing.
        const QStringList found = raw.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& word : expected)
            QVERIFY2(found.contains(word), qPrintable(word));
    }

    // Ink, not text: a rich text that fits is drawn as it is without any
    // clip, capital umlauts of the first line and descenders of the last
    // included.
    void richTextThatFitsIsNotClipped_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("one paragraph") << "<p>ÄÖÜ Ärger Öl Übergabe gjpqy Heizung</p>";
        QTest::newRow("three paragraphs") << "<p>ÄÖÜ Ärger</p><p>Mitte</p><p>gjpqy Heizung</p>";
        QTest::newRow("list") << "<ul><li>ÄÖÜ Übergabe</li><li><i>gjpqy</i> Heizung</li></ul>";
    }

    void richTextThatFitsIsNotClipped()
    {
        QFETCH(QString, html);
        LayoutReport report(nullptr, {reportId});
        QTextDocument document;
        // Lays out the document exactly as the test below expects the slice to be drawn: the body
        // font, no margin and a width of 500.
        document.setDefaultFont(report.bodyFont);
        document.setDocumentMargin(0);
        document.setHtml(html);
        document.setTextWidth(500);
        // The full laid-out height, used as the slice's end so that the slice covers the whole
        // document.
        const qreal height = document.documentLayout()->documentSize().height();
        const auto canvas = [] {
            QImage image(600, 300, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        QImage sliced = canvas();
        {
            QPainter painter(&sliced);
            // A clip left over from drawing a cell before must not cut the text either.
            painter.setClipRect(QRect(0, 0, 10, 10));
            // Draws the rows from 0 to the rounded-up height at (30, 40). The result should match
            // the unclipped drawing below pixel for pixel.
            CBtPrintoutReport::drawRichSlice(&painter, document, QPoint(30, 40), 0, std::ceil(height));
        }
        QImage free = canvas();
        {
            QPainter painter(&free);
            painter.translate(30, 40);
            // The reference drawing: the same offset and no clip at all.
            document.drawContents(&painter);
        }
        // Proves that something was drawn, so the equality below cannot pass on two blank images.
        QVERIFY(free != canvas());
        QVERIFY(sliced == free);
    }

    // Rich text names a local image: nothing of it is loaded.
    void richTextLoadsNoFiles()
    {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString imagePath = out.filePath(QStringLiteral("secret.png"));
        // A solid red image in the output directory, which the HTML then references through a file
        // URL.
        QVERIFY(image.save(imagePath));
        LayoutReport report(nullptr, {reportId});
        report.compose = [&](LayoutReport* r, QPainter* p) {
            r->printRichTextSection(
                p, {PrintTextCell("Text")},
                column({QStringLiteral("<p>vorher<img src=\"file://%1\">nachher</p>").arg(imagePath)}));
        };
        QString file;
        const QStringList pages = printed(report, &file);
        // The surrounding text must print, so the section itself was drawn.
        QVERIFY(pages.join(QString()).contains(QLatin1String("vorher")));
        const QImage page = renderFirstPage(file).convertToFormat(QImage::Format_RGB32);
        int red = 0;
        // Rows above the first fifth of the page are skipped, and every strongly red pixel below
        // that point is counted.
        for (int y = page.height() / 5; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QRgb px = page.pixel(x, y);
                if (qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60)
                    ++red;
            }
        }
        // Any red pixel at all would mean the image file was loaded and drawn.
        QCOMPARE(red, 0);
    }

    void separatorOnlyInThePaintPass()
    {
        LayoutReport report(nullptr, {reportId});
        report.compose = [&](LayoutReport* r, QPainter* p) {
            r->printOneColumnSection(p, {PrintTextCell("Wetter")}, column({"sonnig"}));
            // A separator drawn between two sections, which must not cost a page or drop either
            // section's text.
            r->drawGroupSeparator(p);
            r->printEquipmentSection(p, {PrintTextCell("Geräte")}, column({"Bagger"}), column({" "}),
                                     column({"defekt"}));
        };
        const QStringList pages = printed(report);
        // Everything has to fit on a single page, with the equipment cells still present.
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.at(0).contains(QLatin1String("Bagger")));
        QVERIFY(pages.at(0).contains(QLatin1String("defekt")));
    }
};

RVZ_TEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"

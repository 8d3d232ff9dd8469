/*
 * Tests the report printout: the header texts read for a single report, the time and page-counter
 * helpers, the blank-section check, and whole print runs to PDF, to the printer through the
 * viewer, and to the preview. ComposedReport draws a chosen number of pages per report and records
 * what each pass saw: page counts, header bands and the page origin. The tests then check the
 * results through the PDF's extracted text, its word boxes and pdftoppm renderings. All tests
 * share the diary database, the report fixture that adds reports to it, one reader for header
 * texts and one output folder. init resets the print texts before every test, so texts changed by
 * setPrintText never carry over.
 */
#include "TestMain.h"

#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "ReportFixture.h"
#include "TmpfsMounts.h"
#include "document/MXVDocument.h"
#include "print/CBtConfig.h"
#include "print/CBtPrintPreview.h"
#include "print/CBtPrintoutReport.h"
#include "print/CBtTexts.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <memory>

namespace {
// A composition for the tests: every report gets the number of pages asked
// for, each page a line with the report's attendee comments, and the
// workforce section is read on the first page.
class ComposedReport : public CBtPrintoutReport
{
public:
    using CBtPrintoutReport::CBtPrintoutReport;

    // Page count per report id; a report without an entry gets one page, from the default of
    // value() in composeReport.
    QMap<int, int> pagesPerReport;
    // The value of currentPage after each report in the counting pass; it ends at that report's
    // own page count, because the counter restarts per report.
    QList<int> countedPages;
    // The same values taken in the paint pass; the whole-run test expects them to match the
    // counting pass.
    QList<int> paintedPages;
    // Where the content of each painted page's header was, in page pixels.
    QList<QRect> brandingBands;
    // Top-left corner of the printer's page rect in device pixels; it is only set while a printer
    // exists. The recorded bands are offset by it to find them in a rendered page.
    QPoint pageOrigin;

protected:
    // Runs once per report in each pass. Both sections are read in either pass, so a failing
    // workforce statement is reported twice per report. Pages after the first are opened with
    // newPage, and text is only drawn when paintPass is set.
    void composeReport(QPainter* painter) override
    {
        if (printer)
            pageOrigin = printer->pageRect(QPrinter::DevicePixel).toRect().topLeft();
        ReportColumn companies, comments;
        get_attendee(currentEntryId, companies, comments);
        ReportColumn workforce, counts, types, times, breaks, hours;
        double manHours = 0;
        get_workforce(currentEntryId, workforce, counts, types, times, breaks, hours, manHours);
        // A report missing from pagesPerReport prints a single page.
        const int pages = pagesPerReport.value(currentEntryId, 1);
        for (int page = 1; page <= pages; ++page) {
            // The first page is already open when composeReport starts; only the later ones need a
            // break.
            if (page > 1)
                newPage(painter);
            if (paintPass) {
                // The header area of this page in page pixels, captured before the body line moves
                // currentY on.
                brandingBands << QRect(leftMarginPx, contentTop, printableWidth, reportHeaderHeight);
                painter->setFont(bodyFont);
                // One body line per page, e.g. "Inhalt 2 Bauleiter" for page 2 of a report with
                // one attendee comment.
                drawTextLine(painter, QRect(leftMarginPx, currentY, printableWidth, cellH),
                             QStringLiteral("Inhalt %1 ").arg(page) +
                                 rowTexts(comments).join(QLatin1String(", ")));
            }
        }
        (paintPass ? paintedPages : countedPages) << currentPage;
    }
};

// Every page rendered by pdftoppm at 150 dpi, in one run.
QList<QImage> renderPages(const QString& pdfFile)
{
    // The folder and its PNGs are removed on return; each QImage has already read its file by
    // then.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // pdftoppm writes one PNG per page, named from the prefix plus a page number.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdfFile, prefix});
    QList<QImage> pages;
    // Sorting by name gives page order here, since the tests render at most five pages.
    const QStringList files =
        QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        pages << QImage(dir.filePath(file));
    return pages;
}

// Counts strongly red pixels inside area: red above 180 with green and blue both below 110. For
// example, (255, 0, 0) counts, while (200, 120, 100) does not, because its green is too high.
int redPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    // RGB32 makes every scanline an array of QRgb, whatever format the PNG loaded in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Clipping keeps the loops inside the image; a rect fully outside it counts 0.
    const QRect inside = area.intersected(rgb.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = line[x];
            if (qRed(p) > 180 && qGreen(p) < 110 && qBlue(p) < 110)
                ++count;
        }
    }
    return count;
}
} // namespace

// Tests of the printout report against a diary database shared by every test function.
class TestPrintoutReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Adds reports and their rows to the diary; it is built from the diary and must be destroyed
    // before it.
    std::unique_ptr<ReportFixture> reports;
    // Reads the header texts of single reports.
    std::unique_ptr<CBtPrintoutReport> headerReader;
    // Output folder for the PDFs of every test; it lives until the test object is destroyed.
    QTemporaryDir out;

    // Stores text as print text number index through the texts model and checks that it was kept.
    // The message box asking to confirm the changed placeholders is answered with Ok in advance.
    void setPrintText(int index, const QString& text)
    {
        // Confirms a text with other placeholders than the default's.
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        QVERIFY(CBtTexts::instance()->model->setData(printTextCell(index), text));
        QCOMPARE(CBtTexts::text(index), text);
    }

    // Adds a report with values, points the reader at it and returns its number line.
    QString reportNumberLine(const QVariantMap& values)
    {
        headerReader->currentEntryId = reports->addReport(values);
        return headerReader->get_report_number();
    }

    // Adds a report with values, points the reader at it and returns its inspection date line.
    QString inspectionLine(const QVariantMap& values)
    {
        headerReader->currentEntryId = reports->addReport(values);
        return headerReader->get_inspection_datime();
    }

private slots:
    // The German locale gives the expected weekday names and date format. The fonts are pinned so
    // the layout measurements hold. Row 1 of mxv supplies the left header and centre footer texts
    // that the whole-run test finds on every page.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        useSimpleCompanyFormats();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        // Writes without syncing to disk, which speeds up the many inserts of the run.
        QSqlQuery(diary->db()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        reports = std::make_unique<ReportFixture>(*diary);
        // No parent and no report ids: this object only serves the text getters, with
        // currentEntryId set per call.
        headerReader = std::make_unique<CBtPrintoutReport>(nullptr, QList<int>());
        QVERIFY(out.isValid());
        QVERIFY(diary->insert(QStringLiteral("mxv"),
                              {{QStringLiteral("id"), 1},
                               {QStringLiteral("name"), QStringLiteral("Neubau")},
                               {QStringLiteral("headline_left"), QStringLiteral("Kopf links")},
                               {QStringLiteral("footer_center"), QStringLiteral("Fuß Mitte")}}));
    }

    // Every test starts from the default print texts.
    void init() { CBtTexts::instance()->reset(); }

    void cleanupTestCase()
    {
        // Released in reverse order of creation, so the diary goes last.
        headerReader.reset();
        reports.reset();
        diary.reset();
    }

    // --- header texts ------------------------------------------------------------------------------

    void reportNumber_data()
    {
        // The expected lines show the rules. A draft suffix " (Entwurf)" moves behind the author
        // ("012-AB (Entwurf)"). Without an author, or with an empty one, the number keeps its
        // trailing space. A text 39 without a second placeholder drops the suffix. Placeholders
        // inside the data stay literal.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QVariant>("author");
        QTest::addColumn<QString>("text39"); // empty: the default
        QTest::addColumn<QString>("expected");
        QTest::newRow("number alone") << "012" << QVariant() << ""
                                      << "Baubericht-Nr.: 012 ";
        QTest::newRow("draft with author") << "012 (Entwurf)" << QVariant("AB") << ""
                                           << "Baubericht-Nr.: 012-AB (Entwurf)";
        QTest::newRow("empty author") << "013" << QVariant("") << ""
                                      << "Baubericht-Nr.: 013 ";
        QTest::newRow("letter index") << "014a (Entwurf)" << QVariant() << ""
                                      << "Baubericht-Nr.: 014a (Entwurf)";
        QTest::newRow("without the suffix") << "012 (Entwurf)" << QVariant("AB") << "Nr. %1"
                                            << "Nr. 012-AB";
        QTest::newRow("placeholder in the author") << "015 (Entwurf)" << QVariant("X%1Y") << ""
                                                   << "Baubericht-Nr.: 015-X%1Y (Entwurf)";
        QTest::newRow("placeholder in the number") << "016%2" << QVariant() << ""
                                                   << "Baubericht-Nr.: 016%2 ";
    }

    void reportNumber()
    {
        QFETCH(QString, number);
        QFETCH(QVariant, author);
        QFETCH(QString, text39);
        QFETCH(QString, expected);
        // An empty column keeps the default text set by init.
        if (!text39.isEmpty())
            setPrintText(39, text39);
        QCOMPARE(reportNumberLine({{QStringLiteral("number"), number}, {QStringLiteral("user_id"), author}}),
                 expected);
    }

    void reportNumberOfAMissingReport()
    {
        // An id no report has. The number line comes out with an empty number between the label
        // and the trailing space, the date line is empty, and no message box appears.
        headerReader->currentEntryId = 987654;
        MessageBoxRecorder boxes;
        QCOMPARE(headerReader->get_report_number(), QStringLiteral("Baubericht-Nr.:  "));
        QCOMPARE(headerReader->get_inspection_datime(), QString());
        QVERIFY(boxes.isEmpty());
    }

    void inspectionLine_data()
    {
        // "00:00" counts as no time, so "to only" shows the end time alone and without "Uhr". An
        // unreadable start time leaves the date alone, and a missing date leaves the leading space
        // before the time.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date and both times") << "2018-03-05"
                                             << "07:00"
                                             << "16:00"
                                             << "Montag, 05.03.2018 07:00-16:00 Uhr";
        QTest::newRow("from only") << "2018-03-05"
                                   << "07:00"
                                   << ""
                                   << "Montag, 05.03.2018 07:00 Uhr";
        QTest::newRow("to only") << "2018-03-06"
                                 << "00:00"
                                 << "16:00"
                                 << "Dienstag, 06.03.2018 16:00";
        QTest::newRow("no date but from") << ""
                                          << "07:00"
                                          << ""
                                          << " 07:00 Uhr";
        QTest::newRow("date alone") << "2018-03-05"
                                    << "abc"
                                    << ""
                                    << "Montag, 05.03.2018";
    }

    void inspectionLine()
    {
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        QCOMPARE(inspectionLine({{QStringLiteral("inspection_date"), date},
                                 {QStringLiteral("inspection_time_from"), from},
                                 {QStringLiteral("inspection_time_to"), to}}),
                 expected);
    }

    void timeText_data()
    {
        // Midnight, with or without seconds, gives an empty text, just as an empty or unreadable
        // time does. Seconds are cut off, and one minute past midnight is still shown.
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight") << "00:00"
                                  << "";
        QTest::newRow("midnight with seconds") << "00:00:00"
                                               << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no time") << "abc"
                                 << "";
        QTest::newRow("half past seven") << "07:30"
                                         << "07:30";
        QTest::newRow("with seconds") << "07:30:45"
                                      << "07:30";
        QTest::newRow("one minute past midnight") << "00:01"
                                                  << "00:01";
    }

    void timeText()
    {
        QFETCH(QString, time);
        QFETCH(QString, expected);
        QCOMPARE(CBtPrintoutReport::timeText(time), expected);
    }

    void pageText_data()
    {
        // The default text is trimmed. ${page.cur} and ${page.count} are the placeholders, and
        // names differing in case are kept literally, with only the spaces around them trimmed.
        QTest::addColumn<QString>("text41");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default, trimmed") << ""
                                          << "Seite 2/5";
        QTest::newRow("own words") << "${page.cur} von ${page.count}"
                                   << "2 von 5";
        QTest::newRow("case matters") << " ${Page.cur} "
                                      << "${Page.cur}";
    }

    void pageText()
    {
        QFETCH(QString, text41);
        QFETCH(QString, expected);
        if (!text41.isEmpty())
            setPrintText(41, text41);
        // Sets the counters directly; no run is needed for get_page_text.
        headerReader->currentPage = 2;
        headerReader->pageCount = 5;
        QCOMPARE(headerReader->get_page_text(), expected);
    }

    void isEmptySection()
    {
        // A section is blank when it has no rows, or when every cell in every row is empty or
        // whitespace; one non-blank cell makes it non-empty.
        QVERIFY(CBtPrintoutReport::isEmptySection({}));
        QVERIFY(CBtPrintoutReport::isEmptySection(
            {{}, {PrintTextCell(QStringLiteral(" \n ")), PrintTextCell()}}));
        QVERIFY(
            !CBtPrintoutReport::isEmptySection({{PrintTextCell()}, {PrintTextCell(QStringLiteral("x"))}}));
    }

    // --- whole runs ----------------------------------------------------------------------------------

    // Two reports of 3 and 2 pages: five pages, page counters restarting per
    // report, each page with its report's header and the red branding line.
    void reportsPrintOnPagesOfTheirOwn()
    {
        // No inspection date is given for this report; its pages are still expected to show the
        // date line of Monday 05.03.2018.
        const int first =
            reports->addReport({{QStringLiteral("number"), QStringLiteral("012 (Entwurf)")},
                                {QStringLiteral("user_id"), QStringLiteral("AB")},
                                {QStringLiteral("inspection_time_from"), QStringLiteral("07:00")},
                                {QStringLiteral("inspection_time_to"), QStringLiteral("16:00")}});
        const int second =
            reports->addReport({{QStringLiteral("number"), QStringLiteral("013")},
                                {QStringLiteral("inspection_date"), QStringLiteral("2018-03-06")}});
        QVERIFY(reports->addRow(
            QStringLiteral("entry_attendee"), first,
            {{QStringLiteral("pos"), 1}, {QStringLiteral("comment"), QStringLiteral("Bauleiter")}}));
        QVERIFY(reports->addRow(
            QStringLiteral("entry_attendee"), second,
            {{QStringLiteral("pos"), 1}, {QStringLiteral("comment"), QStringLiteral("Statiker")}}));

        const QString pdf = out.filePath(QStringLiteral("zwei.pdf"));
        DesktopRecorder desktop;
        // Two reports printed in one PDF run, with 3 and 2 pages.
        ComposedReport printout(nullptr, {first, second});
        printout.pagesPerReport = {{first, 3}, {second, 2}};
        printout.print(OutputPdf, pdf, 0, QString());

        // Each report's last currentPage equals its own page count, so the counter restarted for
        // the second report.
        QCOMPARE(printout.countedPages, (QList<int>{3, 2}));
        QCOMPARE(printout.paintedPages, printout.countedPages);
        QCOMPARE(pdfPageCount(pdf), 5);
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 5);
        // The counter of each of the five pages, restarting with the second report.
        const QStringList counters{"Seite 1/3", "Seite 2/3", "Seite 3/3", "Seite 1/2", "Seite 2/2"};
        for (int i = 0; i < 5; ++i) {
            const QString& page = pages.at(i);
            const bool ofFirst = i < 3;
            QVERIFY2(page.contains(counters.at(i)), qPrintable(page));
            QVERIFY2(page.contains(ofFirst ? QLatin1String("Baubericht-Nr.: 012-AB (Entwurf)")
                                           : QLatin1String("Baubericht-Nr.: 013")),
                     qPrintable(page));
            QVERIFY(page.contains(ofFirst ? QLatin1String("Montag, 05.03.2018 07:00-16:00 Uhr")
                                          : QLatin1String("Dienstag, 06.03.2018")));
            QVERIFY(page.contains(ofFirst ? QLatin1String("Bauleiter") : QLatin1String("Statiker")));
            QVERIFY(page.contains(QLatin1String("Erstellt mit dem kostenlosen Harventis Rivuvoroziz")));
            QVERIFY(page.contains(QLatin1String("Kopf links")));
            QVERIFY2(page.contains(QStringLiteral("Fuß Mitte")), qPrintable(page));
            QVERIFY(page.contains(QLatin1String("Unterschrift Bauleitung")));
        }
        // One band per painted page.
        QCOMPARE(printout.brandingBands.size(), 5);
        const QList<QImage> images = renderPages(pdf);
        QCOMPARE(images.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QImage& image = images.at(i);
            QVERIFY(!image.isNull());
            const QRect band = printout.brandingBands.at(i).translated(printout.pageOrigin);
            // More than 50 red pixels means the branding line was drawn inside the header band.
            QVERIFY2(redPixels(image, band) > 50, qPrintable(QStringLiteral("page %1").arg(i + 1)));
            // Nothing else on the page is red.
            QCOMPARE(redPixels(image, image.rect()), redPixels(image, band));
        }
        // Written without the dialog: never opened.
        QTest::qWait(150);
        // The wait leaves time for any queued request to open the file.
        QVERIFY(desktop.urls.isEmpty());
    }

    // The date line and the page counter share the number line's bottom and
    // the counter ends at the right margin, on every page, with the margins
    // set; when the line is too full for them, both go below the number line,
    // the date at the left margin and the counter still ending at the right.
    void reportHeaderLayout_data()
    {
        // An empty text keeps the default number line. oneRow tells whether the date and counter
        // are expected beside the number or on the row below it.
        QTest::addColumn<QString>("text39");
        QTest::addColumn<int>("leftMargin");
        QTest::addColumn<int>("rightMargin");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("room enough") << "" << 15 << 15 << true;
        QTest::newRow("margins 30 and 25 mm") << "" << 30 << 25 << true;
        QTest::newRow("margins 45 and 40 mm") << "" << 45 << 40 << false;
        QTest::newRow("long number line")
            << "Bautagesbericht der Baustelle Nummer %1 %2" << 15 << 15 << false;
    }

    void reportHeaderLayout()
    {
        QFETCH(QString, text39);
        QFETCH(int, leftMargin);
        QFETCH(int, rightMargin);
        QFETCH(bool, oneRow);
        if (!text39.isEmpty())
            setPrintText(39, text39);
        CBtConfig* config = CBtConfig::instance();
        const int margins[2] = {config->leftMargin, config->rightMargin};
        // The guard puts the configured margins back even when a failing check leaves the test
        // early.
        const auto restore = qScopeGuard([&] {
            config->leftMargin = margins[0];
            config->rightMargin = margins[1];
        });
        config->leftMargin = leftMargin;
        config->rightMargin = rightMargin;
        // Both times are set, so the date line reads "Montag, 05.03.2018 07:00-16:00 Uhr".
        const int id = reports->addReport({{QStringLiteral("number"), QStringLiteral("041")},
                                           {QStringLiteral("inspection_time_from"), QStringLiteral("07:00")},
                                           {QStringLiteral("inspection_time_to"), QStringLiteral("16:00")}});
        const QString pdf = out.filePath(QStringLiteral("kopf.pdf"));
        ComposedReport printout(nullptr, {id});
        // Two pages, to check the header on each one.
        printout.pagesPerReport.insert(id, 2);
        printout.print(OutputPdf, pdf, 0, QString());

        const QList<PdfWord> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        // About 2.835 pt per mm: a 15 mm margin lies 42.5 pt from the page edge.
        const double pointsPerMm = 72 / 25.4;
        const double leftEdge = leftMargin * pointsPerMm;
        // On a page 595 pt wide with a 15 mm right margin, the counter must end near 552.5 pt.
        const double rightEdge = words.first().pageSize.width() - rightMargin * pointsPerMm;
        const double pixel = 72.0 / 150;
        // One cell width in points. Half a cell, minus a point, is the least gap expected between
        // neighbouring header texts.
        const double unit = printout.cellW * pixel;
        for (int page = 1; page <= 2; ++page) {
            QRectF number, weekday, counter;
            for (const PdfWord& word : words) {
                if (word.page != page)
                    continue;
                // Words are matched by their extracted text: the number alone, the weekday with
                // its comma, and the counter, e.g. "1/2" on page 1.
                if (word.text == QLatin1String("041"))
                    number = word.box;
                else if (word.text == QLatin1String("Montag,"))
                    weekday = word.box;
                // The header's counter, above the footer's.
                else if (word.text == QStringLiteral("%1/2").arg(page) &&
                         (counter.isNull() || word.box.top() < counter.top()))
                    counter = word.box;
            }
            const QString where = QStringLiteral("page %1: number %2, date %3, counter %4 to %5, edge %6")
                                      .arg(page)
                                      .arg(number.right())
                                      .arg(weekday.left())
                                      .arg(counter.left())
                                      .arg(counter.right())
                                      .arg(rightEdge);
            // Every header text must have been found on this page before its position means
            // anything.
            QVERIFY2(!number.isNull() && !weekday.isNull() && !counter.isNull(), qPrintable(where));
            // The counter ends at the right margin, not beyond it (give or take
            // the pixel the margin is truncated to and the page's pixel width
            // rounded up).
            QVERIFY2(counter.right() <= rightEdge + 2 * pixel && counter.right() > rightEdge - 3,
                     qPrintable(where));
            // The date never starts left of the left margin, within half a point.
            QVERIFY2(weekday.left() >= leftEdge - 0.5, qPrintable(where));
            // The counter either stands right of the date with a gap, or has moved to a row below
            // it.
            QVERIFY2(counter.left() > weekday.right() + unit / 2 - 1 || counter.top() > weekday.bottom(),
                     qPrintable(where));
            if (oneRow) {
                // The bold 9-point texts stand on the 17-point number line's bottom.
                QVERIFY2(qAbs(weekday.bottom() - number.bottom()) < 2.5, qPrintable(where));
                QVERIFY2(qAbs(counter.bottom() - number.bottom()) < 2.5, qPrintable(where));
                // On one row, the date follows the number after a gap.
                QVERIFY2(weekday.left() > number.right() + unit / 2 - 1, qPrintable(where));
            } else {
                // Wrapped: the date starts below the number line, at the left margin within 3 pt.
                QVERIFY2(weekday.top() > number.bottom() - 1, qPrintable(where));
                QVERIFY2(qAbs(weekday.left() - leftEdge) < 3, qPrintable(where));
            }
            // In either layout, the number line stays much taller than the date line.
            QVERIFY(number.height() > 1.5 * weekday.height());
        }
    }

    void emptyListPrintsNothing()
    {
        const QString pdf = out.filePath(QStringLiteral("leer.pdf"));
        DesktopRecorder desktop;
        {
            // No report ids: neither output writes anything.
            ComposedReport printout(nullptr, {});
            printout.print(OutputPdf, pdf, 0, QString());
            printout.print(OutputPrinter, QString(), 0, QString());
            // No printer is ever made for an empty list.
            QVERIFY(!printout.printer);
        }
        QTest::qWait(150);
        // The PDF file was never created, and nothing was opened.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(desktop.urls.isEmpty());
    }

    // The viewer gets a file of this run, in a private folder of its own.
    void printingGoesThroughTheViewer()
    {
        const int id = reports->addReport({{QStringLiteral("number"), QStringLiteral("020")}});
        // Clearing the viewer folders first leaves only this test's files in them.
        QDir(MXVDocument::privateTempPath() + QStringLiteral("/reports")).removeRecursively();
        DesktopRecorder desktop;
        for (int run = 0; run < 2; ++run) {
            ComposedReport printout(nullptr, {id});
            printout.pagesPerReport = {{id, 2}};
            // Two printer runs of the same report.
            printout.print(OutputPrinter, QString(), 0, QString());
        }
        // Waits for both opens, then waits more to check that no third one follows.
        QTRY_COMPARE(desktop.urls.size(), 2);
        QTest::qWait(150);
        QCOMPARE(desktop.urls.size(), 2);
        const QString first = desktop.urls.at(0).toLocalFile();
        const QString second = desktop.urls.at(1).toLocalFile();
        // Each run got a file of its own, with the same file name in a separate folder.
        QVERIFY(first != second);
        for (const QString& file : {first, second}) {
            const QFileInfo info(file);
            QCOMPARE(info.fileName(), QStringLiteral("Rivuvoroziz.pdf"));
            QVERIFY(file.startsWith(MXVDocument::privateTempPath() + QLatin1Char('/')));
            // The folder holding the file gives others neither read nor write access.
            QCOMPARE(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
            QCOMPARE(pdfPageCount(file), 2);
            QVERIFY(pdfPageTexts(file).first().contains(QLatin1String("Baubericht-Nr.: 020")));
            // The document lists the file among its temporary files.
            QVERIFY(diary->document()->tempFiles().contains(file));
        }
    }

    void viewerOpensNothingWhenNothingWasWritten()
    {
        const int id = reports->addReport();
        const QString folder = MXVDocument::privateTempPath() + QStringLiteral("/reports");
        QDir(folder).removeRecursively();
        {
            // A plain file where the reports folder would go, so no folder can be made there and
            // nothing gets written.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        DesktopRecorder desktop;
        {
            ComposedReport printout(nullptr, {id});
            printout.print(OutputPrinter, QString(), 0, QString());
        }
        QTest::qWait(250);
        // No file was written, so the viewer was not asked to open anything.
        QVERIFY(desktop.urls.isEmpty());
        // Removes the blocking file so later runs can create the folder.
        QVERIFY(QFile::remove(folder));
    }

    void pdfIntoAMissingFolderIsReported()
    {
        const int id = reports->addReport();
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        {
            ComposedReport printout(nullptr, {id});
            // The folder "fehlt" does not exist in the output folder.
            printout.print(OutputPdf, out.filePath(QStringLiteral("fehlt/bericht.pdf")), 0, QString());
        }
        // The failure is reported exactly once, under the file error title.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        QVERIFY(desktop.urls.isEmpty());
    }

    // A PDF the disk cannot take whole never takes the place of the file at
    // its name: that one keeps its bytes, nothing is left beside it, the
    // user is told and nothing is opened.
    void pdfOnAFullDiskLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("room"); // bytes left free on the disk
        QTest::newRow("no room") << 0;
        QTest::newRow("room for a part") << 8192;
    }
    void pdfOnAFullDiskLeavesTheOldFile()
    {
        QFETCH(int, room);
        // A 16 kB tmpfs; the test is skipped where mounting is not allowed.
        TmpfsMounts tmpfs;
        const QString where = tmpfs.mount(out.filePath(QStringLiteral("klein")), QStringLiteral("16k"));
        if (where.isEmpty())
            QSKIP("this machine does not allow mounting a file system");
        const QString pdf = where + QStringLiteral("/bericht.pdf");
        // The old file whose bytes must survive the failed write.
        const QByteArray old("%PDF-1.4 alter Bericht\n%%EOF\n");
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
            QVERIFY(file.flush());
            // The filler takes all free space but room bytes; the check below confirms that
            // exactly room bytes are left.
            const QByteArray fill(int(QStorageInfo(where).bytesAvailable() - room), 'f');
            QFile filler(where + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            QCOMPARE(filler.write(fill), fill.size());
            QVERIFY(filler.flush());
            QCOMPARE(QStorageInfo(where).bytesAvailable(), qint64(room));
        }
        const int id = reports->addReport();
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        FileDialogRecorder dialogs;
        // Queues the answer to a file dialog, should the run open one.
        dialogs.enqueue(pdf);
        {
            ComposedReport printout(nullptr, {id});
            printout.pagesPerReport = {{id, 2}};
            printout.print(OutputPdf, pdf, 1, QString());
        }
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old bytes are untouched.
        QCOMPARE(file.readAll(), old);
        // Only the old file and the filler are in the folder, hidden files included, so no partial
        // file was left behind.
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("bericht.pdf"), QStringLiteral("filler")}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        // The message names the file and asks to check write permissions for its folder.
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Datei\n%1\nkann nicht geschrieben werden.\nÜberprüfen "
                                "Sie Ihre Schreibrechte für den Ordner.")
                     .arg(pdf));
        QVERIFY(desktop.urls.isEmpty());
    }

    void previewShowsEveryPage()
    {
        const int first = reports->addReport();
        const int second = reports->addReport();
        QStringList seen;
        int redOnEveryPage = 0;
        // Runs when the preview opens: it keeps the page files and counts the pages with red in
        // their top sixth. accept() closes the preview so print can return.
        whenPreviewShows(this, [&](CBtPrintPreview* preview) {
            seen = preview->pageFiles();
            for (const QString& file : seen) {
                const QImage page(file);
                if (redPixels(page, QRect(0, 0, page.width(), page.height() / 6)) > 20)
                    ++redOnEveryPage;
            }
            preview->accept();
        });
        ComposedReport printout(nullptr, {first, second});
        printout.pagesPerReport = {{first, 2}, {second, 1}};
        printout.print(OutputPreview, QString(), 0, QString());
        // Two pages plus one: all three pages reach the preview, each with the branding line at
        // its top.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(redOnEveryPage, 3);
    }

    // A section whose statement fails is reported and left empty; the report prints.
    void failingReaderLeavesTheReportPrinting()
    {
        const int id = reports->addReport({{QStringLiteral("number"), QStringLiteral("030")}});
        QVERIFY(reports->addRow(
            QStringLiteral("entry_attendee"), id,
            {{QStringLiteral("pos"), 1}, {QStringLiteral("comment"), QStringLiteral("Prüfer")}}));
        QSqlQuery q(diary->db());
        // Renaming the column makes the workforce statement fail while the attendee statement
        // still works.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE entry_time_recording RENAME COLUMN hours TO stunden")));
        const QString pdf = out.filePath(QStringLiteral("fehler.pdf"));
        {
            MessageBoxRecorder boxes;
            ComposedReport printout(nullptr, {id});
            printout.print(OutputPdf, pdf, 0, QString());
            // Once in each pass.
            QCOMPARE(boxes.count(), 2);
            for (const auto& box : boxes.requests())
                QVERIFY(box.text.contains(QLatin1String("Function name: get_workforce")));
        }
        // Restores the column for the tests that follow.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE entry_time_recording RENAME COLUMN stunden TO hours")));
        // The report still prints its single page, number and attendee comment included.
        QCOMPARE(pdfPageCount(pdf), 1);
        const QString text = pdfPageTexts(pdf).value(0);
        QVERIFY(text.contains(QLatin1String("Baubericht-Nr.: 030")));
        QVERIFY2(text.contains(QStringLiteral("Prüfer")), qPrintable(text));
    }
};

// Creates the test application and runs every test function of TestPrintoutReport.
RVZ_TEST_MAIN(TestPrintoutReport)
#include "tst_printoutreport.moc"

/*
 * Tests how the report printout builds its photo pages: grouping photos by orientation into page
 * codes, placing photo and caption rectangles in a photo area, reading photo rows and their
 * caption cells, cutting captions to their boxes, and the printed PDF. The layout functions are
 * called directly with hand-built PhotoArea values and caption measures. The reading and printing
 * tests first insert report, image and photo rows through the DiaryFixture and ReportFixture made
 * once in initTestCase, then inspect the PDF with pdftotext and pdfimages. All tests share one
 * database, so each one creates its own report and selects by that report's id.
 */
#include "TestMain.h"

#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "ReportFixture.h"
#include "StatementTrace.h"
#include "TestEnvironment.h"
#include "document/MXVDocument.h"
#include "print/CBtPrintoutReport.h"
#include "print/CBtTexts.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {
using Photos = QMap<int, QList<PrintPhoto>>;

// A composition of nothing but the photo pages, the way the full report
// composition drives them.
class PhotoReport : public CBtPrintoutReport
{
public:
    using CBtPrintoutReport::CBtPrintoutReport;

    // When set, it is cleared at the start of each counting pass and read at its end, so
    // countingStatements holds only the statements of the last counting pass.
    StatementTrace* trace = nullptr;
    QStringList countingStatements;
    // One entry per counting pass: the value of currentPage after that pass's photo pages.
    QList<int> countedPages;

protected:
    // Runs once per pass, with paintPass telling painting from counting. It reads the photo maps
    // of currentEntryId and prints the five categories in a fixed order, each under its own
    // heading text.
    void composeReport(QPainter* painter) override
    {
        // Clearing here keeps statements from earlier passes or setup out of countingStatements.
        if (trace && !paintPass)
            trace->clear();
        // One map per photo category; photoIdents shows a photo of type n landing in maps[n - 1],
        // keyed by that type, with the list ordered by pos.
        Photos maps[5];
        get_photo_idents(currentEntryId, &maps[0], &maps[1], &maps[2], &maps[3], &maps[4]);
        // Each category takes its heading from consecutive CBtTexts indices, in the same order as
        // the maps.
        for (int k = 0; k < 5; ++k)
            printPhotoPages(painter, maps[k], CBtTexts::text(77 + k));
        if (!paintPass) {
            // After the counting pass currentPage is the page total; printedPhotoPages expects
            // exactly one entry, 4.
            countedPages << currentPage;
            if (trace)
                countingStatements = trace->statements();
        }
    }
};

// A test image of the given size: a colour gradient, so the JPEG is not tiny.
QImage testImage(int width, int height)
{
    // RGB32 without alpha. x * 255 / width stays in 0..254 because x < width, so every channel
    // fits a byte.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    }
    return image;
}

// The text a caption box draws, by pdftotext of a one-page PDF.
QString drawnCaption(const std::function<void(QPainter*, CBtPrintoutReport&)>& draw)
{
    // The directory and its PDF are removed when this function returns, after pdftotext has read
    // the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("caption.pdf"));
    // A report without parent or entries, used here only for its small body font and its drawing
    // methods.
    CBtPrintoutReport report(nullptr, QList<int>());
    {
        // The printer and painter live in their own scope so the PDF is finished and written
        // before pdftotext reads it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // 150 dpi, the resolution the geometry tests assume for an A4 page.
        printer.setResolution(150);
        QPainter painter(&printer);
        painter.setFont(report.smallBodyFont);
        draw(&painter, report);
    }
    // -layout keeps the drawn line breaks and "-" writes to standard output. The form feed that
    // ends the page is removed so it does not stick to the last line.
    return QString::fromUtf8(
               runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}))
        .remove(QLatin1Char('\f'))
        .trimmed();
}

// Lists the pictures embedded in a PDF as "page:widthxheight" strings, in the order pdfimages
// reports them.
QStringList pdfImageSizes(const QString& pdfFile)
{
    // A trailing newline leaves an empty last entry; the field count check below skips it.
    const QStringList lines =
        QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfFile}))
            .split(QLatin1Char('\n'));
    QStringList sizes;
    // The first two lines of pdfimages -list are the column header and its separator.
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // The columns are page, number, type, width and height. Only "image" rows count, so masks
        // are left out. Example: "2 0 image 1200 900 ..." gives "2:1200x900".
        if (f.size() > 4 && f.at(2) == QLatin1String("image"))
            sizes << QStringLiteral("%1:%2x%3").arg(f.at(0), f.at(3), f.at(4));
    }
    return sizes;
}
} // namespace

// The fixtures are made once in initTestCase and kept for every test function, so rows added by
// one test stay in the database for the next.
class TestReportPhotos : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Built on *diary, so it must be destroyed before diary.
    std::unique_ptr<ReportFixture> reports;
    // Holds the printed PDFs; tests that reuse a file name overwrite it.
    QTemporaryDir out;

    // Stores the gradient picture in the document and returns the image id given by insertImage.
    int addImage(int width, int height)
    {
        return diary->document()->insertImage(QPixmap::fromImage(testImage(width, height)));
    }

    // A photo row of the report; its id.
    int addPhoto(int reportId, int type, int pos, int imageId, const QVariantMap& more = QVariantMap())
    {
        // The next id is the largest one plus one, or 1 in an empty table, so ids stay unique
        // across tests.
        const int id =
            diary->value(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM entry_photo")).toInt();
        // Values from more are kept, but id, type, pos and photo_image_id always overwrite them.
        QVariantMap row = more;
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("type"), type);
        row.insert(QStringLiteral("pos"), pos);
        row.insert(QStringLiteral("photo_image_id"), imageId);
        // The date is only defaulted when the key is absent; a caller passing an empty QString
        // keeps its empty date.
        if (!row.contains(QStringLiteral("date")))
            row.insert(QStringLiteral("date"), QStringLiteral("2018-03-05"));
        // Caption and comment default to empty strings rather than being left out of the row.
        for (const char* text : {"caption", "comment"}) {
            if (!row.contains(QLatin1String(text)))
                row.insert(QLatin1String(text), QStringLiteral(""));
        }
        // -1 when the fixture rejects the row, which is why callers check the result > 0.
        return reports->addRow(QStringLiteral("entry_photo"), reportId, row) ? id : -1;
    }

private slots:
    void initTestCase()
    {
        // German locale, because the expected captions and dates are the German forms.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        useSimpleCompanyFormats();
        diary = std::make_unique<DiaryFixture>();
        // Later tests use diary and reports without checks, so a failed fixture must stop the run
        // here.
        QVERIFY(diary->isValid());
        reports = std::make_unique<ReportFixture>(*diary);
        QVERIFY(out.isValid());
    }

    void cleanupTestCase()
    {
        // reports refers to diary and is released first.
        reports.reset();
        diary.reset();
    }

    // --- grouping ----------------------------------------------------------------------------

    void grouping_data()
    {
        // Each row gives the photos' orientations in order, L or P, and the page codes expected.
        // For example "LLLLL" gives {4, 2}: three landscapes on a code 4 page, then two on a code
        // 2 page.
        QTest::addColumn<QString>("orientations");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("five landscapes") << "LLLLL" << QList<int>{4, 2};
        // Four portraits fill a code 15 page and the fifth goes alone on a code 10 page.
        QTest::newRow("five portraits") << "PPPPP" << QList<int>{15, 10};
        QTest::newRow("landscape portrait landscape") << "LPL" << QList<int>{3, 1};
        QTest::newRow("landscape landscape portrait") << "LLP" << QList<int>{2, 10};
        QTest::newRow("portrait portrait landscape landscape") << "PPLL" << QList<int>{14, 1};
        QTest::newRow("portrait landscape portrait") << "PLP" << QList<int>{12, 10};
        QTest::newRow("landscape portrait portrait") << "LPP" << QList<int>{5};
        QTest::newRow("three portraits, landscape") << "PPPL" << QList<int>{13, 1};
        QTest::newRow("two portraits") << "PP" << QList<int>{11};
        QTest::newRow("portrait landscape") << "PL" << QList<int>{12};
        // No photos give no pages at all.
        QTest::newRow("nothing") << "" << QList<int>();
    }

    // Besides the codes, the photos the codes hold must add up to the input count, so no photo is
    // dropped or counted twice.
    void grouping()
    {
        QFETCH(QString, orientations);
        QFETCH(QList<int>, codes);
        QList<bool> portrait;
        for (const QChar c : orientations)
            portrait << (c == QLatin1Char('P'));
        QCOMPARE(CBtPrintoutReport::photoPageCodes(portrait), codes);
        int photos = 0;
        for (const int code : codes)
            photos += CBtPrintoutReport::photosOnPage(code);
        QCOMPARE(photos, orientations.size());
    }

    // --- geometry ------------------------------------------------------------------------------

    void geometryStaysInsideThePhotoArea_data()
    {
        // Each row is one page code, one set of photo proportions and one caption height.
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<QSize>>("ratios"); // the photos' sizes of their orientation
        QTest::addColumn<int>("captionLines");
        // Every page code this file uses, as listed in the kinds map of the test below.
        const QList<int> codes = {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15};
        const QList<QPair<const char*, QList<QSize>>> ratios = {
            {"1:1", {QSize(1000, 1000)}},  {"4:3", {QSize(1200, 900)}},
            {"3:4", {QSize(900, 1200)}},   {"1:2", {QSize(600, 1200)}},
            {"1:3.5", {QSize(400, 1400)}}, {"1:1.05 and 1:2", {QSize(1000, 1050), QSize(600, 1200)}},
        };
        for (const int code : codes) {
            for (const auto& ratio : ratios) {
                // 0 lines means no caption, 3 lines (72) fit under the caption limit of 120, and
                // 30 lines (720) exceed it. This gives 11 × 6 × 3 = 198 rows.
                for (const int lines : {0, 3, 30}) {
                    QTest::addRow("code %d, %s, %d lines", code, ratio.first, lines)
                        << code << ratio.second << lines;
                }
            }
        }
    }

    // Builds photo sizes that group to exactly the code under test, lays them out in a fixed
    // A4-like area, and checks that every rectangle stays inside the area without overlapping
    // another.
    void geometryStaysInsideThePhotoArea()
    {
        QFETCH(int, code);
        QFETCH(QList<QSize>, ratios);
        QFETCH(int, captionLines);

        // The orientations of the code's photos.
        static const QMap<int, QString> kinds = {{1, "L"},    {2, "LL"},   {3, "LP"},   {4, "LLL"},
                                                 {5, "LPP"},  {10, "P"},   {11, "PP"},  {12, "PL"},
                                                 {13, "PPP"}, {14, "PPL"}, {15, "PPPP"}};
        QList<QSize> sizes;
        int portraits = 0;
        // Each slot takes the first proportion of its orientation from the row, or the standard
        // 900×1200 or 1200×900 when none matches. A square counts as a landscape, since its height
        // is not greater than its width.
        for (const QChar kind : kinds.value(code)) {
            const bool wantPortrait = kind == QLatin1Char('P');
            QSize size = wantPortrait ? QSize(900, 1200) : QSize(1200, 900);
            QList<QSize> fitting;
            for (const QSize& r : ratios) {
                if ((r.height() > r.width()) == wantPortrait)
                    fitting << r;
            }
            if (!fitting.isEmpty())
                size = fitting.at((wantPortrait ? portraits++ : 0) % fitting.size());
            // For the portrait grids, codes 13 and 15, the sizes first pass through
            // croppedPortraitSize.
            if (code == 13 || code == 15)
                size = CBtPrintoutReport::croppedPortraitSize(size);
            sizes << size;
        }
        // The sizes must group to this single code, so each row tests a page the grouping can
        // actually produce.
        QCOMPARE(CBtPrintoutReport::photoPageCodes([&] {
                     QList<bool> p;
                     for (const QSize& s : sizes)
                         p << (s.height() > s.width());
                     return p;
                 }()),
                 QList<int>{code});

        // An A4 page at 150 dpi below the report header.
        CBtPrintoutReport::PhotoArea area;
        area.left = 90;
        area.width = 1060;
        area.top = 260;
        area.height = 1380;
        area.unitH = 30;
        area.unitW = 28;
        area.captionLimit = 5 * 24;
        // The slot is ignored. A caption measures the full width it is offered and captionLines ×
        // 24 high, and an empty size means no caption.
        const auto measure = [&](int, int width) {
            return captionLines == 0 ? QSize(0, 0) : QSize(width, captionLines * 24);
        };
        const CBtPrintoutReport::PhotoPageRects page =
            CBtPrintoutReport::photoPageRects(code, area, sizes, measure);
        // One photo rectangle and one caption rectangle per photo, even where the caption is
        // empty.
        QCOMPARE(page.photos.size(), sizes.size());
        QCOMPARE(page.captions.size(), sizes.size());

        const QRect bounds(area.left, area.top, area.width, area.height);
        QList<QRect> all;
        for (int i = 0; i < sizes.size(); ++i) {
            QVERIFY2(!page.photos.at(i).isEmpty(), qPrintable(QStringLiteral("photo %1").arg(i + 1)));
            all << page.photos.at(i);
            // Empty caption rectangles take no room and are left out of the containment and
            // overlap checks.
            if (!page.captions.at(i).isEmpty())
                all << page.captions.at(i);
            // Three lines fit under captionLimit, so each photo must keep its caption. A 30-line
            // caption may be dropped.
            if (captionLines > 0 && captionLines <= 3)
                QVERIFY2(!page.captions.at(i).isEmpty(), qPrintable(QStringLiteral("caption %1").arg(i + 1)));
        }
        // Each rectangle must lie inside the area and be disjoint from every later one, which
        // covers each pair once.
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY2(bounds.contains(all.at(i)),
                     qPrintable(QStringLiteral("rectangle %1 (%2,%3 %4x%5) leaves the area")
                                    .arg(i)
                                    .arg(all.at(i).x())
                                    .arg(all.at(i).y())
                                    .arg(all.at(i).width())
                                    .arg(all.at(i).height())));
            for (int j = i + 1; j < all.size(); ++j)
                QVERIFY2(!all.at(i).intersects(all.at(j)),
                         qPrintable(QStringLiteral("%1 and %2 overlap").arg(i).arg(j)));
        }
    }

    void layoutOfTheTwoLandscapes()
    {
        // Two nearly square landscapes limited by the box height: the second
        // one moves down instead of overlapping the first.
        CBtPrintoutReport::PhotoArea area;
        area.left = 0;
        area.width = 2000;
        area.top = 100;
        area.height = 1000;
        area.unitH = 30;
        area.unitW = 28;
        area.captionLimit = 120;
        // The measure returns an invalid size, so neither photo gets a caption.
        const auto page = CBtPrintoutReport::photoPageRects(2, area, {QSize(1010, 1000), QSize(1010, 1000)},
                                                            [](int, int) { return QSize(); });
        QCOMPARE(page.photos.at(0).top(), 100);
        // QRect::bottom() is top + height - 1, so bottom() + 1 is the first row below the first
        // photo: touching, not overlapping.
        QCOMPARE(page.photos.at(1).top(), page.photos.at(0).bottom() + 1);
    }

    void tallPortraitGetsTheWidthOfAStandardPortrait()
    {
        // A 1:2 portrait alone: its box is 2/1.34 times the base height.
        CBtPrintoutReport::PhotoArea area;
        area.left = 0;
        area.width = 1060;
        area.top = 0;
        area.height = 1380;
        area.unitH = 30;
        area.unitW = 28;
        area.captionLimit = 120;
        // Traced: (1380 - 15 - 30) / 2 = 667 in integers, minus 15 is 652, and 0.85 × 652
        // truncates to 554.
        const int a = int(0.85 * ((1380 - 15 - 30) / 2 - 15));
        const auto page =
            CBtPrintoutReport::photoPageRects(10, area, {QSize(600, 1200)}, [](int, int) { return QSize(); });
        // 554 × 2 / 1.34 = 826.9, so the height must be 826. The width must be within a pixel of
        // 554 / 1.34 ≈ 413.4.
        QCOMPARE(page.photos.at(0).height(), int(a * 2.0 / 1.34));
        QVERIFY(qAbs(page.photos.at(0).width() - a / 1.34) <= 1);
    }

    void gridCaptionsAreMeasuredAgainAtThePhotoWidth_data()
    {
        QTest::addColumn<int>("overhang"); // how much wider than asked a caption measures
        // How many times each slot's caption is expected to be measured.
        QTest::addColumn<int>("passes");
        QTest::newRow("fits after the second pass") << 0 << 2;
        QTest::newRow("cut after the third pass") << 10 << 3;
    }

    // A four-portrait grid whose photos are narrower than their cells must measure each caption
    // again at the photo's width, and give up after a third measure.
    void gridCaptionsAreMeasuredAgainAtThePhotoWidth()
    {
        QFETCH(int, overhang);
        QFETCH(int, passes);
        CBtPrintoutReport::PhotoArea area;
        area.left = 0;
        area.width = 1060;
        area.top = 0;
        area.height = 1380;
        area.unitH = 30;
        area.unitW = 28;
        area.captionLimit = 120;
        QList<int> widths[4];
        // Records every width asked for, per slot, and always answers two 24-pixel lines.
        const auto measure = [&](int slot, int width) {
            widths[slot] << width;
            return QSize(width + overhang, 48);
        };
        const QList<QSize> sizes{QSize(900, 1200), QSize(900, 1200), QSize(900, 1200), QSize(900, 1200)};
        const auto page = CBtPrintoutReport::photoPageRects(15, area, sizes, measure);
        // The first width asked: (1060 - 28) / 2 = 516.
        const int c = (1060 - 28) / 2;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(widths[i].size(), passes);
            QCOMPARE(widths[i].first(), c);
            // The row height makes each photo narrower than 516, which is what forces the second
            // measure.
            QVERIFY(page.photos.at(i).width() < c); // limited by the row height
            // The last measure is always at the photo width, whether it fits (overhang 0, two
            // passes) or not (overhang 10, three passes).
            QCOMPARE(widths[i].last(), page.photos.at(i).width());
            // Each caption sits exactly under its photo: same left edge and same width.
            QCOMPARE(page.captions.at(i).width(), page.photos.at(i).width());
            QCOMPARE(page.captions.at(i).left(), page.photos.at(i).left());
        }
    }

    // --- readers ----------------------------------------------------------------------------------

    void photoIdents()
    {
        const int reportId = reports->addReport();
        const int landscape = addImage(40, 30);
        const int portrait = addImage(30, 40);
        // Types and positions are mixed on purpose: type 5 at pos 2 and 1, type 1 at pos 7, a
        // photo whose image row does not exist, a type 7 photo, and a photo of another report.
        const int first = addPhoto(reportId, 5, 2, portrait);
        const int second = addPhoto(reportId, 1, 7, landscape);
        const int third = addPhoto(reportId, 5, 1, landscape);
        const int orphan = addPhoto(reportId, 1, 1, 99999); // no image row
        const int otherType = addPhoto(reportId, 7, 1, landscape);
        addPhoto(reports->addReport(), 1, 1, landscape); // another report
        Q_UNUSED(orphan)
        Q_UNUSED(otherType)

        CBtPrintoutReport report(nullptr, QList<int>());
        Photos maps[5];
        // Reading photos must raise no message box, not even for the missing image.
        MessageBoxRecorder boxes;
        report.get_photo_idents(reportId, &maps[0], &maps[1], &maps[2], &maps[3], &maps[4]);
        QVERIFY(boxes.isEmpty());
        // Only types 1 and 5 produce keys. The orphan photo and the type 7 photo are not listed,
        // and the other report's photo is not read.
        QCOMPARE(maps[0].keys(), QList<int>{1});
        QCOMPARE(maps[4].keys(), QList<int>{5});
        QVERIFY(maps[1].isEmpty() && maps[2].isEmpty() && maps[3].isEmpty());
        QCOMPARE(maps[0].value(1).size(), 1);
        QCOMPARE(maps[0].value(1).at(0).id, second);
        QCOMPARE(maps[4].value(5).size(), 2);
        // Ordered by pos, so the pos 1 photo comes before the pos 2 photo.
        QCOMPARE(maps[4].value(5).at(0).id, third); // by pos
        QCOMPARE(maps[4].value(5).at(1).id, first);
        // Width and height come from the image row, here the 30×40 portrait.
        QCOMPARE(maps[4].value(5).at(1).width, 30);
        QCOMPARE(maps[4].value(5).at(1).height, 40);
        // photoIds mirrors the maps by category as sets of photo ids, and categories without
        // photos stay empty.
        QCOMPARE(report.photoIds[0], QSet<int>{second});
        QCOMPARE(report.photoIds[4], (QSet<int>{first, third}));
        QVERIFY(report.photoIds[1].isEmpty());
    }

    void photoCaptions()
    {
        const int reportId = reports->addReport();
        const int image = addImage(40, 30);
        const int company = reports->addCompany(QStringLiteral("Bau GmbH"), QStringLiteral("Meier"));
        // This company is deleted before reading, so photo b refers to a company that no longer
        // exists.
        const int gone = reports->addCompany(QStringLiteral("Weg AG"));
        const int a = addPhoto(reportId, 1, 1, image,
                               {{QStringLiteral("caption"), QStringLiteral(" Decke ")},
                                {QStringLiteral("comment"), QStringLiteral("betoniert")},
                                {QStringLiteral("company_id"), company}});
        const int b = addPhoto(reportId, 1, 2, image, {{QStringLiteral("company_id"), gone}});
        // Given pos 5 among three photos, to show that the caption number comes from pos and not
        // from the photo's index.
        const int c = addPhoto(reportId, 1, 5, image);
        reports->removeCompany(gone);

        CBtPrintoutReport report(nullptr, QList<int>());
        Photos maps[5];
        // get_photo_idents runs before get_photo; the totals in the captions ("von 3") match the
        // three rows it read.
        report.get_photo_idents(reportId, &maps[0], &maps[1], &maps[2], &maps[3], &maps[4]);
        MessageBoxRecorder boxes;
        QImage picture;
        QList<PrintTextCell> cells;
        QVERIFY(report.get_photo(a, &picture, &cells));
        QCOMPARE(picture.size(), QSize(40, 30));
        // Always five cells: number, title with surrounding blanks trimmed, long German date,
        // company with its second value on a new line, and comment.
        QCOMPARE(cellTexts(cells),
                 (QStringList{"Bild 1 von 3 von Leistungsstand", "Fototitel: Decke",
                              "Datum: Montag, 05.03.2018", "Firma: Bau GmbH\nMeier", "betoniert"}));
        cells.clear();
        QVERIFY(report.get_photo(b, &picture, &cells));
        // An empty title, a deleted company and an empty comment give empty cells, not missing
        // ones, so cell positions stay fixed.
        QCOMPARE(cellTexts(cells),
                 (QStringList{"Bild 2 von 3 von Leistungsstand", "", "Datum: Montag, 05.03.2018", "", ""}));
        cells.clear();
        QVERIFY(report.get_photo(c, &picture, &cells));
        // The number cell shows pos 5 against a total of 3.
        QCOMPARE(cells.at(0).text, QStringLiteral("Bild 5 von 3 von Leistungsstand"));
        QVERIFY(boxes.isEmpty());
    }

    void deficiencyCaptions()
    {
        const int reportId = reports->addReport();
        const int image = addImage(30, 40);
        const int company = reports->addCompany(QStringLiteral("Dach KG"));
        // A deficiency row, id 4711, that the first photo points to through relation_id. Its
        // description has surrounding blanks.
        QVERIFY(reports->addRow(QStringLiteral("entry_progress"), reportId,
                                {{QStringLiteral("id"), 4711},
                                 {QStringLiteral("type"), 2},
                                 {QStringLiteral("description"), QStringLiteral(" Riss in der Wand ")},
                                 {QStringLiteral("roomname"), QStringLiteral("")},
                                 {QStringLiteral("roombook_number"), QStringLiteral("")},
                                 {QStringLiteral("pos"), 1}}));
        const int assigned = addPhoto(reportId, 2, 3, image,
                                      {{QStringLiteral("relation_id"), 4711},
                                       {QStringLiteral("caption"), QStringLiteral("Wand")},
                                       {QStringLiteral("company_id"), company}});
        const int loose = addPhoto(reportId, 2, 4, image);

        CBtPrintoutReport report(nullptr, QList<int>());
        Photos maps[5];
        report.get_photo_idents(reportId, &maps[0], &maps[1], &maps[2], &maps[3], &maps[4]);
        QImage picture;
        QList<PrintTextCell> cells;
        // Deficiency cells: number, the linked description trimmed, title, date and company.
        QVERIFY(report.getDfcyImage(assigned, &picture, &cells));
        QCOMPARE(cellTexts(cells),
                 (QStringList{"Bild 3 von 2 von Mängel", "Riss in der Wand", "Fototitel: Wand",
                              "Datum: Montag, 05.03.2018", "Firma: Dach KG"}));
        // With the flag set, the number and description are joined by ": ", the title starts its
        // own line after "$", and date and company share the last line, separated by a comma.
        QCOMPARE(CBtPrintout::dfcyCaptionText(cells, true),
                 QStringLiteral("Bild 3 von 2 von Mängel: Riss in der Wand\n$Fototitel: Wand\n"
                                "Datum: Montag, 05.03.2018, Firma: Dach KG"));
        cells.clear();
        // Without relation_id the description cell is empty, and the title and company cells are
        // too.
        QVERIFY(report.getDfcyImage(loose, &picture, &cells));
        QCOMPARE(cellTexts(cells),
                 (QStringList{"Bild 4 von 2 von Mängel", "", "", "Datum: Montag, 05.03.2018", ""}));
    }

    void unreadablePhotos()
    {
        const int reportId = reports->addReport();
        // An image row whose bytes do not decode, although its stored size claims a valid 40×30
        // picture.
        QVERIFY(diary->insert(QStringLiteral("image"),
                              {{QStringLiteral("id"), 5000},
                               {QStringLiteral("image"), QByteArray("no picture")},
                               {QStringLiteral("image_ct"), QStringLiteral("image/jpeg")},
                               {QStringLiteral("image_width"), 40},
                               {QStringLiteral("image_height"), 30},
                               {QStringLiteral("thumbnail"), QByteArray("no picture")},
                               {QStringLiteral("thumbnail_ct"), QStringLiteral("image/jpeg")},
                               {QStringLiteral("thumbnail_width"), 40},
                               {QStringLiteral("thumbnail_height"), 30}}));
        const int broken = addPhoto(reportId, 1, 1, 5000);
        CBtPrintoutReport report(nullptr, QList<int>());
        // Starts non-null so the test can see get_photo reset it on failure.
        QImage picture(5, 5, QImage::Format_RGB32);
        QList<PrintTextCell> cells;
        MessageBoxRecorder boxes;
        // A photo that fails to decode returns false, leaves a null picture and adds no cells.
        QVERIFY(!report.get_photo(broken, &picture, &cells));
        QVERIFY(picture.isNull());
        QVERIFY(cells.isEmpty());
        // An unknown photo id also returns false and adds no cells.
        QVERIFY(!report.get_photo(987654, &picture, &cells));
        QVERIFY(cells.isEmpty());
        QVERIFY(boxes.isEmpty());
    }

    // --- caption boxes ------------------------------------------------------------------------------

    void captionBox_data()
    {
        QTest::addColumn<QString>("text");
        // The box height, in lines as tall as the text "Xy".
        QTest::addColumn<double>("boxLines");
        // When true, the box is only as wide as the third line.
        QTest::addColumn<bool>("narrow"); // the box as wide as the third line
        QTest::addColumn<QString>("expected");
        QTest::newRow("all lines fit") << "Eins\nZwei\nDrei" << 3.2 << false << "Eins\nZwei\nDrei";
        // The line that does not fit is dropped and "usw..." is appended to the last kept line.
        QTest::newRow("one line too many")
            << "Eins\nZwei\nDrei\nVier" << 3.2 << false << "Eins\nZwei\nDrei usw...";
        // The narrow box leaves no room for "usw..." after the long third line, so the line is
        // shortened first.
        QTest::newRow("shortened first")
            << "Eins\nZwei\nDreimalWWWWWWW\nVier" << 3.2 << true << "Eins\nZwei\nDreimal usw...";
        // The box is one and a half lines high, yet both lines are expected whole, with no
        // "usw...".
        QTest::newRow("last line no taller than usw") << "Eins\nZwei" << 1.5 << false << "Eins\nZwei";
        // Empty text draws nothing, so pdftotext yields an empty string.
        QTest::newRow("empty") << "" << 3.2 << false << "";
    }

    void captionBox()
    {
        QFETCH(QString, text);
        QFETCH(double, boxLines);
        QFETCH(bool, narrow);
        QFETCH(QString, expected);
        const QString drawn = drawnCaption([&](QPainter* painter, CBtPrintoutReport& report) {
            // One line's height in the painter's current small body font.
            const int lineH = CBtPrintout::textExtent(painter, QStringLiteral("Xy")).height();
            const int width =
                narrow ? CBtPrintout::textExtent(painter, QStringLiteral("DreimalWWWWWWW")).width() + 2 : 800;
            report.drawCaptionBox(painter, QRect(100, 100, width, int(boxLines * lineH)), text);
        });
        // Compared line by line, so a missing, extra or shortened line is reported.
        QCOMPARE(drawn.split(QLatin1Char('\n')), expected.split(QLatin1Char('\n')));
    }

    // Ink, not text: a box measured for the caption shows every line of it
    // (accents of the first, descenders of the last) as drawn without a clip.
    void captionBoxOfExactlyFittingLinesIsDrawnWhole()
    {
        CBtPrintoutReport report(nullptr, QList<int>());
        const QString text = QStringLiteral("ÄÖÜ Übergabe\nDatum: Montag, 05.03.2018\ngjpqy Heizung");
        const auto canvas = [] {
            QImage image(700, 200, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        QImage boxed = canvas();
        QImage free = canvas();
        {
            QPainter painter(&boxed);
            painter.setFont(report.smallBodyFont);
            // The exact height captionSize gives for this text at width 600, so the box holds the
            // lines with no slack.
            const QSize size = CBtPrintoutReport::captionSize(&painter, text, 600);
            report.drawCaptionBox(&painter, QRect(20, 20, 600, size.height()), text);
        }
        {
            QPainter painter(&free);
            painter.setFont(report.smallBodyFont);
            int y = 20;
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                // Reference drawing: each line at its own bounding rectangle, unclipped, stacked
                // by advancing y by each rectangle's height.
                const QRect rect = painter.boundingRect(QRect(20, y, 600, 0), CBtPrintout::BlockFlags, line);
                painter.drawText(rect, CBtPrintout::BlockFlags | Qt::TextDontClip, line);
                y = rect.y() + rect.height();
            }
        }
        // The box must have drawn something at all.
        QVERIFY(boxed != canvas());
        // Identical pixels show that the box clipped no ink: not the accents above the first line,
        // nor the descenders below the last.
        QVERIFY(boxed == free);
    }

    void deficiencyCaptionBoxKeepsTheSecondPart()
    {
        // A five-line description, so the caption is too tall for the box below.
        QList<PrintTextCell> cells{QStringLiteral("Bild 1 von 1 von Mängel"),
                                   QStringLiteral("Riss eins\nRiss zwei\nRiss drei\nRiss vier\nRiss fünf"),
                                   QStringLiteral("Fototitel: Wand"),
                                   QStringLiteral("Datum: Montag, 05.03.2018"),
                                   QStringLiteral("Firma: Dach KG")};
        const QString text = CBtPrintout::dfcyCaptionText(cells, true);
        const QString drawn = drawnCaption([&](QPainter* painter, CBtPrintoutReport& report) {
            const int lineH = CBtPrintout::textExtent(painter, QStringLiteral("Xy")).height();
            // Four and a half lines of room for a caption of seven lines.
            report.drawDfcyCaptionBox(painter, QRect(100, 100, 900, int(4.5 * lineH)), text);
        });
        // The description gives way: it is cut to two lines ending in "usw...", while the title
        // and the date and company line are kept whole.
        QCOMPARE(drawn.split(QLatin1Char('\n')),
                 (QStringList{"Bild 1 von 1 von Mängel: Riss eins", "Riss zwei usw...", "Fototitel: Wand",
                              "Datum: Montag, 05.03.2018, Firma: Dach KG"}));
    }

    // --- the printed pages --------------------------------------------------------------------------

    void printedPhotoPages()
    {
        const int reportId = reports->addReport();
        // The square counts as a landscape.
        const QList<QSize> progress = {QSize(400, 300), QSize(400, 300), QSize(300, 300), QSize(300, 400)};
        // Type 1 photos of 400×300, 400×300, 300×300 and 300×400, so L L L P, which gives codes 4
        // and 10.
        for (int i = 0; i < progress.size(); ++i)
            addPhoto(reportId, 1, i + 1, addImage(progress.at(i).width(), progress.at(i).height()));
        // One deficiency photo, type 2, with a title, which gets a page of its own.
        addPhoto(reportId, 2, 1, addImage(300, 400), {{QStringLiteral("caption"), QStringLiteral("Riss")}});

        PhotoReport report(nullptr, {reportId});
        // Records every statement run on the diary's database during printing.
        StatementTrace trace(diary->db());
        report.trace = &trace;
        const QString file = out.filePath(QStringLiteral("photos.pdf"));
        MessageBoxRecorder boxes;
        report.print(OutputPdf, file, 0, QString());
        QVERIFY(boxes.isEmpty());

        // Report page, landscapes 1-3 (code 4), the portrait (code 10), the
        // deficiency photo (code 10).
        const QStringList pages = pdfPageTexts(file);
        QCOMPARE(pages.size(), 4);
        // A single counting pass, which counted four pages.
        QCOMPARE(report.countedPages, QList<int>{4});
        QVERIFY(!pages.at(0).contains(QStringLiteral("Bilder")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Bilder zum Leistungsstand")));
        // The third landscape is on the first photo page along with the heading.
        QVERIFY(pages.at(1).contains(QStringLiteral("Bild 3 von 4 von Leistungsstand")));
        // The category heading appears only on its first page.
        QVERIFY(!pages.at(2).contains(QStringLiteral("Bilder zum Leistungsstand")));
        QVERIFY(pages.at(2).contains(QStringLiteral("Bild 4 von 4 von Leistungsstand")));
        QVERIFY(pages.at(3).contains(QStringLiteral("Bilder zur Mängelerfassung")));
        QVERIFY2(pages.at(3).contains(QStringLiteral("Fototitel: Riss")), qPrintable(pages.at(3)));
        // The page footer shows the counted total, so counting and painting agree.
        QVERIFY(pages.at(3).contains(QStringLiteral("Seite 4/4")));

        const QStringList sizes = pdfImageSizes(file);
        // One embedded picture per photo: four plus the deficiency photo.
        QCOMPARE(sizes.size(), 5);
        // pdfimages counts pages from 1, so the first three pictures are on page 2, the first
        // photo page.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(sizes.at(i).startsWith(QStringLiteral("2:")), qPrintable(sizes.at(i)));
        // Scaled to the device: wider than stored, in the stored aspect ratio.
        const QRegularExpression size(QStringLiteral("^\\d+:(\\d+)x(\\d+)$"));
        for (const QString& s : sizes) {
            const auto m = size.match(s);
            QVERIFY(m.hasMatch());
            // Every embedded width exceeds the stored 400 or 300 pixels, so pictures are scaled to
            // the device, not embedded at stored size.
            QVERIFY2(m.captured(1).toInt() > 400, qPrintable(s));
        }
        const auto first = size.match(sizes.at(0));
        // The first landscape keeps its stored 4:3 ratio within 0.01.
        QVERIFY(qAbs(first.captured(1).toDouble() / first.captured(2).toDouble() - 4.0 / 3) < 0.01);

        // No counting statement names the image.image column, so counting pages reads no stored
        // picture bytes.
        static const QRegularExpression readsPictures(QStringLiteral("\\bimage\\.image\\b"));
        // The check below only proves something if the counting pass ran statements at all.
        QVERIFY(!report.countingStatements.isEmpty());
        for (const QString& statement : qAsConst(report.countingStatements))
            QVERIFY2(!readsPictures.match(statement).hasMatch(), qPrintable(statement));
    }

    // A picture that does not decode, or whose header claims 30,000 x 30,000
    // pixels, prints as a gap, and the claim costs no memory.
    void brokenImageLeavesItsPlaceEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("imageId");
        QTest::newRow("no picture") << QByteArray("no picture") << 6000;
        // Bytes whose JPEG header only claims the size; the picture data itself does not follow.
        QTest::newRow("header claims 30000 x 30000")
            << ExchangeFileWriter::jpegClaiming(30000, 30000) << 9000;
    }
    void brokenImageLeavesItsPlaceEmpty()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, imageId);
        const int reportId = reports->addReport();
        // The stored size says 400×300, so only decoding can reveal the picture as broken.
        QVERIFY(diary->insert(QStringLiteral("image"),
                              {{QStringLiteral("id"), imageId},
                               {QStringLiteral("image"), bytes},
                               {QStringLiteral("image_ct"), QStringLiteral("image/jpeg")},
                               {QStringLiteral("image_width"), 400},
                               {QStringLiteral("image_height"), 300},
                               {QStringLiteral("thumbnail"), bytes},
                               {QStringLiteral("thumbnail_ct"), QStringLiteral("image/jpeg")},
                               {QStringLiteral("thumbnail_width"), 40},
                               {QStringLiteral("thumbnail_height"), 30}}));
        // Type 3 photos with the broken one in the middle, at pos 2.
        addPhoto(reportId, 3, 1, addImage(400, 300));
        addPhoto(reportId, 3, 2, imageId);
        addPhoto(reportId, 3, 3, addImage(400, 300));

        PhotoReport report(nullptr, {reportId});
        const QString file = out.filePath(QStringLiteral("broken.pdf"));
        // Peak memory is reset so the measurement covers only this print.
        QVERIFY(TestEnvironment::resetPeakMemory());
        const qint64 before = TestEnvironment::peakMemoryKib();
        report.print(OutputPdf, file, 0, QString());
        // Peak growth must stay under 200 MiB (200 × 1024 KiB), far below what decoding 30,000 ×
        // 30,000 pixels would take.
        QVERIFY2(TestEnvironment::peakMemoryKib() - before < 200 * 1024,
                 qPrintable(QStringLiteral("%1 KiB more").arg(TestEnvironment::peakMemoryKib() - before)));
        const QStringList pages = pdfPageTexts(file);
        // The first page and one photo page holding the three landscapes.
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(1).contains(QStringLiteral("Bilder zu Behinderungen")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Bild 3 von 3")));
        // The broken photo leaves out its caption too, while the photo after it keeps its number.
        QVERIFY(!pages.at(1).contains(QStringLiteral("Bild 2 von 3")));
        // Only the two readable pictures are embedded.
        QCOMPARE(pdfImageSizes(file).size(), 2);
    }

    // Captions that fit their box print whole in every caption form: the
    // line form under a landscape, the compact form beside portraits and in
    // the grids.
    void captionsPrintWhole_data()
    {
        QTest::addColumn<QList<QSize>>("photos");
        // 0 is the title alone, 1 adds a date, and 2 adds company and comment to the title and
        // date.
        QTest::addColumn<int>("kind"); // 0 title only, 1 title and date, 2 firm, comment and date
        const QList<QPair<const char*, QList<QSize>>> pages = {
            {"one landscape", {QSize(400, 300)}},
            {"two landscapes", {QSize(400, 300), QSize(400, 300)}},
            {"three landscapes", {QSize(400, 300), QSize(400, 300), QSize(400, 300)}},
            {"one portrait", {QSize(300, 400)}},
            {"two portraits", {QSize(300, 400), QSize(300, 400)}},
            {"three portraits", {QSize(300, 400), QSize(300, 400), QSize(300, 400)}},
            {"four portraits", {QSize(300, 400), QSize(300, 400), QSize(300, 400), QSize(300, 400)}},
            {"landscape and portrait", {QSize(400, 300), QSize(300, 400)}},
        };
        const char* kinds[] = {"title", "title and date", "firm, comment and date"};
        // Eight page layouts times three caption kinds make 24 rows.
        for (const auto& page : pages) {
            for (int kind = 0; kind < 3; ++kind)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(page.first, kinds[kind])))
                    << page.second << kind;
        }
    }

    void captionsPrintWhole()
    {
        QFETCH(QList<QSize>, photos);
        QFETCH(int, kind);
        const int reportId = reports->addReport();
        const int company = reports->addCompany(QStringLiteral("Gerüstbau Kranz"));
        QStringList expected;
        for (int i = 0; i < photos.size(); ++i) {
            QVariantMap row{{QStringLiteral("caption"), QStringLiteral("Titel%1").arg(i + 1)}};
            // An empty date for kind 0; addPhoto keeps it because the key is present.
            row.insert(QStringLiteral("date"), kind == 0 ? QString() : QStringLiteral("2019-04-06"));
            if (kind == 2) {
                row.insert(QStringLiteral("comment"), QStringLiteral("Kommentar%1").arg(i + 1));
                row.insert(QStringLiteral("company_id"), company);
                // Only part of the company name is expected, so the check does not depend on where
                // a longer name breaks.
                expected << QStringLiteral("Kranz") << QStringLiteral("Kommentar%1").arg(i + 1);
            }
            expected << QStringLiteral("Titel%1").arg(i + 1);
            QVERIFY(addPhoto(reportId, 1, i + 1, addImage(photos.at(i).width(), photos.at(i).height()), row) >
                    0);
        }
        // The date is listed once here, but the count at the end requires it once per photo.
        if (kind > 0)
            expected << QStringLiteral("06.04.2019");
        PhotoReport report(nullptr, {reportId});
        const QString file = out.filePath(QStringLiteral("captions.pdf"));
        report.print(OutputPdf, file, 0, QString());
        const QString all = pdfPageTexts(file).join(QLatin1Char('\n'));
        // No caption may be cut: every one of them fits its box.
        QVERIFY2(!all.contains(QStringLiteral("usw...")), qPrintable(all));
        for (const QString& text : expected)
            QVERIFY2(all.contains(text), qPrintable(text + QStringLiteral(" missing in:\n") + all));
        if (kind > 0)
            QCOMPARE(all.count(QStringLiteral("06.04.2019")), photos.size());
    }

    // A company name of 200 characters without a blank breaks inside the
    // caption box of every photo page of the printed report, for the plain
    // captions and the deficiency captions: every word stays inside the
    // page's margins, and the whole name is printed in every caption.
    void longNameInsideItsCaptionBox_data()
    {
        QTest::addColumn<QString>("orientations");
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("whole");
        for (int category : {1, 2}) {
            for (const char* set : {"L", "LL", "LLL", "LP", "LPP", "P", "PP", "PL", "PPP", "PPL", "PPPP"}) {
                // The grids hold a plain caption to five lines: this one takes six.
                const QString pages = QString::fromLatin1(set);
                // The grids are pages of three or more portraits, PPP and PPPP. Only their plain
                // captions, category 1, are expected to be cut.
                const bool grid = pages.size() >= 3 && !pages.contains(QLatin1Char('L'));
                QTest::addRow("%s, category %d", set, category)
                    << pages << category << !(grid && category == 1);
            }
        }
    }
    void longNameInsideItsCaptionBox()
    {
        QFETCH(QString, orientations);
        QFETCH(int, category);
        QFETCH(bool, whole);
        // Removing the hyphens from the 201-character name leaves 200 characters, as the next line
        // checks.
        const QString name = unbrokenCompanyName(201).remove(QLatin1Char('-'));
        QCOMPARE(name.size(), 200);
        const int reportId = reports->addReport();
        const int company = reports->addCompany(name);
        for (int i = 0; i < orientations.size(); ++i) {
            const bool landscape = orientations.at(i) == QLatin1Char('L');
            QVERIFY(addPhoto(reportId, category, i + 1,
                             addImage(landscape ? 400 : 300, landscape ? 300 : 400),
                             {{QStringLiteral("caption"), QStringLiteral("Titel%1").arg(i + 1)},
                              {QStringLiteral("company_id"), company}}) > 0);
        }
        // The full report composition, not PhotoReport, so the margins are checked on the report
        // as printed.
        CBtPrintoutReport report(nullptr, {reportId});
        const QString file = out.filePath(QStringLiteral("longname.pdf"));
        MessageBoxRecorder boxes;
        report.print(OutputPdf, file, 0, QString());
        QVERIFY(boxes.isEmpty());

        // Any word printed beyond the page margins is listed, so a failure names the words.
        const QStringList past = wordsPastMargins(pdfWords(file));
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        const QString joined = pdfJoinedText(file);
        if (whole) {
            // The whole name is printed exactly once per photo, and nothing is cut.
            QCOMPARE(joined.count(name), orientations.size());
            QVERIFY(!joined.contains(QStringLiteral("usw...")));
        } else {
            // Cut at the box's last line, and the cut told, in every caption.
            QCOMPARE(joined.count(name.left(120)), orientations.size());
            QCOMPARE(joined.count(QStringLiteral("usw...")), orientations.size());
        }
    }

    void reportWithoutPhotosHasNoPhotoPage()
    {
        const int reportId = reports->addReport();
        // A report without photo rows, so every category map stays empty.
        PhotoReport report(nullptr, {reportId});
        const QString file = out.filePath(QStringLiteral("none.pdf"));
        report.print(OutputPdf, file, 0, QString());
        const QStringList pages = pdfPageTexts(file);
        // Only the first page: no photo page and no heading is printed for empty categories.
        QCOMPARE(pages.size(), 1);
        QVERIFY(!pages.at(0).contains(QStringLiteral("Bilder")));
    }
};

// The test class carries Q_OBJECT inside this .cpp, so its moc output is included at the end of
// the file.
RVZ_TEST_MAIN(TestReportPhotos)
#include "tst_reportphotos.moc"

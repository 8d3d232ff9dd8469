/*
 * Tests CBtTablePrintout in two ways: its pure helpers are checked against data rows, and whole
 * prints are checked by writing PDFs and reading them back. For the prints, recorders stand in for
 * the file dialog, the desktop and message boxes, and a replaced print dialog runner sends printer
 * output to a PDF file. The PDFs are then inspected with external tools: their text is read, pages
 * are rasterised with pdftoppm to count separator lines, and images per page are counted with
 * pdfimages. initTestCase must run first, because it sets the locale, the fonts and the margins
 * and measures the table width, body height and line height from a first print. Later tests size
 * their content from those three values. The photo tests insert rows into the diary fixture and
 * delete entry_photo again afterwards.
 */
#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "print/CBtConfig.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtTablePrintout.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {
// Builds count words as the stem plus a zero-padded four-digit index; for example, words("w", 3)
// gives w0000, w0001 and w0002. Every word has the same length, so below 10000 words a search for
// one word never matches inside another.
QStringList words(const QString& stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << stem + QString::number(i).rightJustified(4, QLatin1Char('0'));
    return list;
}

// Rows of dark pixels that run across most of the body: the separator lines.
int separatorLines(const QImage& page)
{
    int lines = 0;
    bool inLine = false;
    // Every pixel row is scanned; for a 620-pixel-wide page, a row counts as dark only with more
    // than 434 pixels of gray below 128. inLine counts a run of consecutive dark rows once, so a
    // rule several pixels thick still counts as one line.
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 128)
                ++dark;
        }
        const bool line = dark > page.width() * 0.7;
        if (line && !inLine)
            ++lines;
        inLine = line;
    }
    return lines;
}

// The directory is removed when the function returns, which is safe because QImage has already
// loaded the PNG into memory by then.
QImage renderPage(const QString& pdf, int page)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    // Passing the same page to -f and -l renders just that page, and -singlefile drops the
    // page-number suffix, so the output file is exactly prefix plus ".png".
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("75"), QStringLiteral("-png"), QStringLiteral("-f"), number,
             QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Measures text as the PDF output does (150 dpi, the table font at a size).
class PdfMeasure
{
public:
    // The PDF writer draws into an in-memory buffer, so no file is written. The resolution is set
    // before the painter begins, so that measurements are taken at 150 dpi. Because members are
    // destroyed in reverse order, the painter ends before the writer and the buffer go away.
    PdfMeasure() : m_writer(&m_sink)
    {
        m_sink.open(QIODevice::WriteOnly);
        m_writer.setResolution(150);
        m_painter.begin(&m_writer);
    }
    // Uses the configured body font at the given size and the printout's own boundingRect call and
    // flags, so the widths match what the table layout is given for the same text.
    int width(const QString& text, int pointSize)
    {
        QFont font = CBtConfig::instance()->bodyFont;
        font.setPointSize(pointSize);
        m_painter.setFont(font);
        return CBtPrintout::boundingRect(&m_painter, QRect(0, 0, 1, 0), text, CBtPrintout::BlockFlags)
            .width();
    }

private:
    QBuffer m_sink;
    QPdfWriter m_writer;
    QPainter m_painter;
};
} // namespace

class TestTablePrintout : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Every output PDF of this test class is written into this directory.
    QTemporaryDir out;
    // All three values stay zero until initTestCase has printed its measuring table.
    int available = 0;  // the table width of a three-column PDF page
    int bodyHeight = 0; // the page body of a PDF page
    int lineHeight = 0; // one line of the table font

    // Prints the rows to a new PDF file; returns its path.
    QString printRows(const QList<QStringList>& rows, int columns, CBtTablePrintout** keep = nullptr,
                      const QString& name = QStringLiteral("table.pdf"))
    {
        const QString path = out.filePath(name);
        // The old file is removed so that its existence and its pages reflect only this run.
        QFile::remove(path);
        FileDialogRecorder dialogs;
        // The queued path answers the save dialog of print(); the desktop recorder records the
        // file being opened instead of launching a viewer.
        dialogs.enqueue(path);
        DesktopRecorder desktop;
        // The printout is created on the heap so that a caller can keep it through keep and read
        // its layout fields after printing.
        auto* printout = new CBtTablePrintout(nullptr, 0, QStringLiteral("Tabelle:"));
        printout->rows = rows;
        // The argument count picks the overload: three fractions of 0.4, 0.4 and 0.2, or four of
        // 0.3, 0.3, 0.2 and 0.2.
        if (columns == 3)
            printout->print(true, name, 0.4, 0.4, 0.2, out.path());
        else
            printout->print(true, name, 0.3, 0.3, 0.2, 0.2, out.path());
        // With keep, ownership passes to the caller, who must delete the printout.
        if (keep)
            *keep = printout;
        else
            delete printout;
        return path;
    }

private slots:
    void initTestCase()
    {
        // The expected strings in these tests ("Seite 1/1", "Warnung" and so on) are German.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The print fonts are pinned before any measurement, so that PdfMeasure and the printout
        // measure with the same font.
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
        CBtConfig* config = CBtConfig::instance();
        // The margins are set before the measuring print, so the values read from it hold for
        // every later print in this run.
        config->leftMargin = config->rightMargin = 15;
        config->topMargin = config->bottomMargin = 10;
        // The font tests assume a configured size of 9 points that steps down to 8 and then 7.
        QCOMPARE(config->bodyFont.pointSize(), 9);

        CBtTablePrintout* printout = nullptr;
        MessageBoxRecorder boxes;
        printRows({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}, 3, &printout);
        // Two gaps are subtracted because a three-column table has two gaps between its columns.
        available = printout->printableWidth - 2 * CBtTablePrintout::ColumnGap;
        bodyHeight = printout->contentHeight;
        // The first cell unit is taken as the height of one line of the table font.
        lineHeight = printout->cellUnit[0];
        delete printout;
        QVERIFY(available > 500);
        // The one-row measuring print must finish without any message box.
        QVERIFY(boxes.isEmpty());
    }

    void cleanupTestCase() { diary.reset(); }

    void distributeColumnWidths_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<QVector<int>>("minimums");
        QTest::addColumn<QVector<double>>("fractions");
        QTest::addColumn<QVector<int>>("widths");
        // At 1000, the shares are 280, 280, 200 and 240. The third column's minimum of 300 exceeds
        // its 200, so it is fixed at 300, and the remaining 700 is split by 0.28, 0.28 and 0.24 (a
        // sum of 0.8): 245, 245 and 210.
        QTest::newRow("one column below its minimum, the rest rescaled")
            << 1000 << QVector<int>{100, 100, 300, 100} << QVector<double>{0.28, 0.28, 0.2, 0.24}
            << QVector<int>{245, 245, 300, 210};
        // Here 1003 × 0.4 = 401.2 truncates to 401 and 1003 × 0.2 = 200.6 truncates to 200, so 1
        // pixel stays unused.
        QTest::newRow("every share fits, truncated")
            << 1003 << QVector<int>{10, 10, 10} << QVector<double>{0.4, 0.4, 0.2}
            << QVector<int>{401, 401, 200};
        // Each share of 100 is below its minimum of 200, so the minimums are taken; they total
        // only 600 of the 1000.
        QTest::newRow("every share below its minimum: the minimums, narrower")
            << 1000 << QVector<int>{200, 200, 200} << QVector<double>{0.1, 0.1, 0.1}
            << QVector<int>{200, 200, 200};
        // Column 0 is fixed at 500. The other 500 is split by 0.4 and 0.2, giving about 333 and
        // 166. The 166 is below the minimum of 300, so column 2 gets 300 and column 1, the only
        // one left, gets the remaining 200.
        QTest::newRow("a single remaining column gets all that is left")
            << 1000 << QVector<int>{500, 10, 300} << QVector<double>{0.4, 0.4, 0.2}
            << QVector<int>{500, 200, 300};
        // The minimums add up to 121, more than the 100 available, so an empty vector is the
        // expected failure result.
        QTest::newRow("minimums wider than the table")
            << 100 << QVector<int>{60, 60, 1} << QVector<double>{0.4, 0.4, 0.2} << QVector<int>{};
    }
    void distributeColumnWidths()
    {
        QFETCH(int, available);
        QFETCH(QVector<int>, minimums);
        QFETCH(QVector<double>, fractions);
        QFETCH(QVector<int>, widths);
        QCOMPARE(CBtTablePrintout::distributeColumnWidths(available, minimums, fractions), widths);
    }

    void timeText_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        // Midnight is expected to count as no time at all and to give empty text.
        QTest::newRow("midnight") << "00:00:00"
                                  << "";
        QTest::newRow("morning") << "07:30:00"
                                 << "07:30";
        // A time without seconds is accepted as it is.
        QTest::newRow("without seconds") << "16:00"
                                         << "16:00";
        QTest::newRow("one minute past midnight") << "00:01:00"
                                                  << "00:01";
        // Text that is not a time, and empty text, both give empty text.
        QTest::newRow("no time") << "später"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void timeText()
    {
        QFETCH(QString, time);
        QFETCH(QString, text);
        QCOMPARE(CBtTablePrintout::timeText(time), text);
    }

    // A word too wide at 9 and 8 points but not at 7: one warning, printed at
    // 7 points, and the next print is back at the configured size.
    void fontStepsDown()
    {
        // The word grows by single letters until, at 8 points plus 2 pixels, it no longer fits the
        // table width.
        QString word = QStringLiteral("Baustelleneinrichtung");
        {
            PdfMeasure measure;
            while (measure.width(word, 8) + 2 <= available)
                word += QLatin1Char('n');
            // If the word is too wide at 7 points as well, no length separates the two sizes, and
            // the test is skipped. The block ends the measuring painter before the print starts.
            if (measure.width(word, 7) + 2 > available)
                word.clear();
        }
        if (word.isEmpty())
            QSKIP("no word length separates 7 from 8 points with this font");

        MessageBoxRecorder boxes;
        CBtTablePrintout* printout = nullptr;
        const QString pdf =
            printRows({{word, QStringLiteral("Firma"), QStringLiteral("Datum")}}, 3, &printout, "small.pdf");
        // Exactly one warning box is expected for the whole reduction.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Warnung"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral(
                     "Die Tabelle konnte nicht formatiert werden.\n Die Schriftgröße wurde herabgesetzt."));
        // The reduced size applies only to what was painted; the printout's configured body font
        // keeps 9 points.
        QCOMPARE(printout->paintedPointSize, 7);
        QCOMPARE(printout->bodyFont.pointSize(), 9);
        delete printout;
        QVERIFY(pdfPageTexts(pdf).join(QString()).contains(word));
        // The override cursor must have been restored after printing.
        QVERIFY(!QGuiApplication::overrideCursor());

        boxes.clear();
        // A short word printed next shows that the reduction is not carried over into the next
        // print.
        printRows({{QStringLiteral("kurz"), QStringLiteral("Firma"), QStringLiteral("Datum")}}, 3, &printout);
        QCOMPARE(printout->paintedPointSize, 9);
        delete printout;
        QVERIFY(boxes.isEmpty());
    }

    // A word too wide even at 6 points, to PDF and to the printer: no box and no
    // refusal; the table keeps its configured size and the word breaks inside
    // its column, printed whole and clear of the next column.
    void tooWideWordBreaksInsideItsColumn_data()
    {
        QTest::addColumn<bool>("toPdf");
        QTest::newRow("PDF") << true;
        QTest::newRow("printer") << false;
    }
    void tooWideWordBreaksInsideItsColumn()
    {
        QFETCH(bool, toPdf);
        QString word = QStringLiteral("Baustelleneinrichtung");
        PdfMeasure measure;
        // The word grows by ten letters at a time until, even at 6 points, it is wider than 1.3
        // times the whole table, so no font step can make it fit.
        while (measure.width(word, 6) <= available * 1.3)
            word += QStringLiteral("nnnnnnnnnn");

        const QString path = out.filePath(QStringLiteral("wide.pdf"));
        const QString printed = out.filePath(QStringLiteral("printed.pdf"));
        QFile::remove(path);
        QFile::remove(printed);
        // The runner accepts the dialog and sends the printer's output to a PDF file, so the
        // printer path can be read back like the PDF path. It is reset after the block, so later
        // tests get the default runner again.
        CBtPrintout::setPrintDialogRunner([&](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printed);
            return true;
        });
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        DesktopRecorder desktop;
        {
            // The printout is destroyed inside the block, before any output file is read.
            CBtTablePrintout printout(nullptr, 0, QStringLiteral("Tabelle:"));
            printout.rows = {{word, QStringLiteral("bbb"), QStringLiteral("ccc")}};
            printout.print(toPdf, QStringLiteral("wide.pdf"), 0.4, 0.4, 0.2, out.path());
            QCOMPARE(printout.bodyFont.pointSize(), 9);
            QCOMPARE(printout.paintedPointSize, 9);
            // The word's column keeps its share of the table.
            QVERIFY(printout.columnWidths[0] <=
                    (printout.printableWidth - 2 * CBtTablePrintout::ColumnGap) * 0.4);
            QVERIFY(!QGuiApplication::overrideCursor());
        }
        CBtPrintout::setPrintDialogRunner({});
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        const QString file = toPdf ? path : printed;
        QVERIFY(QFile::exists(file));
        QVERIFY(pdfJoinedText(file).contains(word));
        const QList<PdfWord> found = pdfWords(file);
        double next = -1;
        // The left edge of "bbb" marks where the second column starts.
        for (const PdfWord& w : found)
            if (w.text == QLatin1String("bbb"))
                next = w.box.left();
        QVERIFY(next > 0);
        int pieces = 0;
        for (const PdfWord& w : found) {
            // Words of at least three characters that occur inside the long word count as pieces
            // of it. Each piece must end left of the second column, and more than one piece shows
            // that the word was broken.
            if (w.text.size() < 3 || !word.contains(w.text))
                continue;
            ++pieces;
            QVERIFY2(w.box.right() < next,
                     qPrintable(QStringLiteral("\"%1\" ends at %2 pt, the next column starts at %3 pt")
                                    .arg(w.text)
                                    .arg(w.box.right())
                                    .arg(next)));
        }
        QVERIFY(pieces > 1);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // To the printer: the print dialog, then the pages; nothing is opened. A
    // cancelled dialog prints nothing.
    void printerOutput()
    {
        const QString printed = out.filePath(QStringLiteral("printer.pdf"));
        // One pass accepts the dialog and one cancels it.
        for (const bool accept : {true, false}) {
            QFile::remove(printed);
            int dialogs = 0;
            CBtPrintout::setPrintDialogRunner([&](QPrinter* printer) {
                ++dialogs;
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(printed);
                return accept;
            });
            DesktopRecorder desktop;
            MessageBoxRecorder boxes;
            {
                CBtTablePrintout printout(nullptr, 0, QStringLiteral("Tabelle:"));
                printout.rows = {{QStringLiteral("Zeile"), QStringLiteral("Firma"), QStringLiteral("Datum")}};
                // Printer output (toPdf false) takes no file name and uses no file dialog.
                printout.print(false, QString(), 0.4, 0.4, 0.2, out.path());
            }
            CBtPrintout::setPrintDialogRunner({});
            // The dialog is shown exactly once in both passes, and no file is opened on the
            // desktop.
            QCOMPARE(dialogs, 1);
            QVERIFY(desktop.urls.isEmpty());
            QVERIFY(boxes.isEmpty());
            QVERIFY(!QGuiApplication::overrideCursor());
            // The output file exists only when the dialog was accepted.
            QCOMPARE(QFile::exists(printed), accept);
            if (accept)
                QVERIFY(pdfPageTexts(printed).value(0).contains(QStringLiteral("Zeile")));
        }
    }

    // No rows: one page with the title and the footer, no row and no
    // separator line.
    void emptyListPrintsItsPage_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("three columns") << 3;
        QTest::newRow("four columns") << 4;
    }

    void emptyListPrintsItsPage()
    {
        QFETCH(int, columns);
        MessageBoxRecorder boxes;
        // An empty row list must still produce a page.
        const QString pdf = printRows({}, columns, nullptr, QStringLiteral("empty.pdf"));
        QVERIFY(boxes.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(QStringLiteral("Tabelle:")));
        QVERIFY(pages.first().contains(QStringLiteral("Seite 1/1")));
        // Page 1 is rasterised to check that it has no separator line.
        QCOMPARE(separatorLines(renderPage(pdf, 1)), 0);
    }

    // A row of two tall paragraphs per cell continues each column on the next
    // page; the first part has no separator under it.
    void rowSplitsAtParagraphs()
    {
        // Words of more than half the column width stand one on a line; a
        // paragraph takes 0.6 of the page body, two never fit on one page.
        const int count = int(bodyHeight * 0.6 / lineHeight) + 1;
        // With, for example, a body of 1500 and a line of 30, count is 900 / 30 + 1 = 31 lines
        // (930 pixels), so two paragraphs need 1860 pixels and cannot share a page.
        const auto paragraph = [&](const QString& stem) {
            QStringList list = words(stem, count);
            for (QString& word : list)
                word += QStringLiteral("mmmmmmmmmmmmmmmmmmmm");
            return list.join(QLatin1Char(' '));
        };
        // The cell holds two such paragraphs separated by a newline.
        const auto cell = [&](const QString& a, const QString& b) {
            return paragraph(a) + QLatin1Char('\n') + paragraph(b);
        };
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        // The short second row "Ende" can only come after the split row, on page 2.
        const QString pdf = printRows({{cell("aa", "bb"), cell("cc", "dd"), QStringLiteral("ee\ngg")},
                                       {QStringLiteral("Ende"), QString(), QString()}},
                                      3, nullptr, QStringLiteral("split.pdf"));
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pdfPageCount(pdf), 2);
        // The first paragraphs end on page 1: their last word is there and their first word is not
        // on page 2.
        for (const QString stem : {"aa", "cc"}) {
            QVERIFY(
                pages.at(0).contains(stem + QString::number(count - 1).rightJustified(4, QLatin1Char('0'))));
            QVERIFY(!pages.at(1).contains(stem + QStringLiteral("0000")));
        }
        // The second paragraphs start on page 2: their first word is not on page 1 and their last
        // word is on page 2.
        for (const QString stem : {"bb", "dd"}) {
            QVERIFY(!pages.at(0).contains(stem + QStringLiteral("0000")));
            QVERIFY(
                pages.at(1).contains(stem + QString::number(count - 1).rightJustified(4, QLatin1Char('0'))));
        }
        // The short column fits whole on the first page.
        QVERIFY(pages.at(0).contains(QStringLiteral("ee")));
        QVERIFY(pages.at(0).contains(QStringLiteral("gg")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Ende")));
        QVERIFY(pages.at(0).contains(QStringLiteral("Seite 1/2")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Seite 2/2")));
        // The continued part on page 1 has no separator. Page 2 has two, one under the rest of the
        // split row and one under "Ende".
        QCOMPARE(separatorLines(renderPage(pdf, 1)), 0);
        QCOMPARE(separatorLines(renderPage(pdf, 2)), 2);
    }

    // A paragraph three pages long continues at line boundaries: the run ends,
    // every word is printed once and the page line counts the pages drawn.
    void paragraphTallerThanPage()
    {
        // 1800 distinct words make a single cell that needs at least three pages.
        const QStringList all = words(QStringLiteral("w"), 1800);
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        const QString pdf =
            printRows({{all.join(QLatin1Char(' ')), QStringLiteral("Firma"), QStringLiteral("x")},
                       {QStringLiteral("Danach"), QString(), QString()}},
                      3, nullptr, QStringLiteral("tall.pdf"));
        const QStringList pages = pdfPageTexts(pdf);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        // Every whitespace-separated token on all pages is counted, so a line repeated or dropped
        // at a page break would show up as a count other than 1.
        QHash<QString, int> printed;
        for (const QString& word :
             pages.join(QLatin1Char(' ')).split(QRegularExpression(QStringLiteral("\\s+"))))
            ++printed[word];
        for (const QString& word : all)
            QCOMPARE(printed.value(word), 1);
        QCOMPARE(printed.value(QStringLiteral("Danach")), 1);
        // Each page's footer must carry its own number and the final page count.
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY(pages.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages.size())));
    }

    // Rows that fit are drawn whole, in order, one separator each.
    void rowsDrawnWhole()
    {
        QList<QStringList> rows;
        // Five four-column rows, each with a two-paragraph first cell.
        for (int i = 0; i < 5; ++i)
            rows << QStringList{QStringLiteral("Zeile %1\nzweiter Absatz").arg(i),
                                QStringLiteral("Firma %1").arg(i), QStringLiteral("Datum"),
                                QStringLiteral("Wert")};
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        const QString pdf = printRows(rows, 4, nullptr, QStringLiteral("whole.pdf"));
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        // The index of each "Zeile i" must be larger than the one before, which proves the rows
        // were drawn in order.
        int at = -1;
        for (int i = 0; i < 5; ++i) {
            const int next = pages.at(0).indexOf(QStringLiteral("Zeile %1").arg(i));
            QVERIFY(next > at);
            at = next;
        }
        // One separator is expected under each of the five rows.
        QCOMPARE(separatorLines(renderPage(pdf, 1)), 5);
    }

private:
    // Adds photos of relation 77 with small thumbnails (240 × 180 pixels in a PDF).
    void addPhotos(int photos)
    {
        // A 40 × 30 image is encoded as PNG in memory and used as every thumbnail.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        for (int i = 0; i < photos; ++i) {
            // Each photo is an image row followed by an entry_photo row for entry 1 at position i,
            // with type 2 and relation 77. max(id) fetches the id of the image just inserted.
            QVERIFY(diary->insert(QStringLiteral("image"), {{QStringLiteral("thumbnail"), png}}));
            const int imageId = diary->value(QStringLiteral("SELECT max(id) FROM image")).toInt();
            QVERIFY(diary->insert(QStringLiteral("entry_photo"), {{QStringLiteral("entry_id"), 1},
                                                                  {QStringLiteral("pos"), i},
                                                                  {QStringLiteral("type"), 2},
                                                                  {QStringLiteral("photo_image_id"), imageId},
                                                                  {QStringLiteral("relation_id"), 77}}));
        }
        // A broken thumbnail is skipped.
        QVERIFY(
            diary->insert(QStringLiteral("image"), {{QStringLiteral("thumbnail"), QByteArray("kaputt")}}));
        // The broken entry takes the position after the last photo, so the row counts passed by
        // callers include it.
        QVERIFY(diary->insert(QStringLiteral("entry_photo"),
                              {{QStringLiteral("entry_id"), 1},
                               {QStringLiteral("pos"), photos},
                               {QStringLiteral("photo_image_id"),
                                diary->value(QStringLiteral("SELECT max(id) FROM image")).toInt()},
                               {QStringLiteral("relation_id"), 77}}));
    }

    // Images per page of a PDF file, by pdfimages.
    static QList<int> imagesPerPage(const QString& path, int pages)
    {
        // Every page starts at zero, so pages without images still appear in the list.
        QList<int> perPage;
        for (int i = 0; i < pages; ++i)
            perPage << 0;
        const QStringList list =
            QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}))
                .split(QLatin1Char('\n'));
        // The first two lines of pdfimages -list output are its header. The first field of each
        // other line is the page number, and lines outside 1 to pages, such as the empty last
        // line, are ignored.
        for (const QString& line : list.mid(2)) {
            const int page = line.simplified().section(QLatin1Char(' '), 0, 0).toInt();
            if (page >= 1 && page <= pages)
                ++perPage[page - 1];
        }
        return perPage;
    }

    QString printPhotoRows(const QList<QStringList>& rows, const QString& name)
    {
        const QString path = out.filePath(name);
        QFile::remove(path);
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        {
            CBtTablePrintout printout(nullptr, 0, QStringLiteral("Mängel:"));
            // These column indices are static, so they stay set for later uses of the class in
            // this process. Column 4 carries the relation id and column 5 the photo count.
            CBtTablePrintout::photoIdColumn = 4;
            CBtTablePrintout::photoCountColumn = 5;
            printout.photosInList = true;
            printout.rows = rows;
            printout.print(true, name, 0.28, 0.28, 0.2, 0.24, out.path());
        }
        // An empty path means a message box appeared, and callers check for this.
        return boxes.isEmpty() ? path : QString();
    }

private slots:
    // A row with more thumbnails than fit on a page: the rest continue at the
    // top of the next page, followed by the next row.
    void thumbnailsContinueOnNextPage()
    {
        // The row's count is photos + 1 because the broken entry is included.
        const int photos = 30;
        addPhotos(photos);
        const QString path =
            printPhotoRows({{QStringLiteral("Riss"), QStringLiteral("Firma"), QStringLiteral("a"),
                             QStringLiteral("b"), QStringLiteral("77"), QString::number(photos + 1)},
                            {QStringLiteral("Danach"), QString(), QString(), QString(), QStringLiteral("0"),
                             QStringLiteral("0")}},
                           QStringLiteral("photos.pdf"));
        QVERIFY(!path.isEmpty());
        const QStringList pages = pdfPageTexts(path);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(QStringLiteral("Riss")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Danach")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Seite 2/2")));
        const QList<int> perPage = imagesPerPage(path, 2);
        QVERIFY(perPage.at(0) > 0);
        QVERIFY(perPage.at(1) > 0);
        // The two pages together hold exactly the 30 good thumbnails, so none is repeated and the
        // broken one is skipped.
        QCOMPARE(perPage.at(0) + perPage.at(1), photos);
        QSqlQuery q(diary->db());
        // Only entry_photo is cleared; the image rows stay, but addPhotos always links the newest
        // image id.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM entry_photo")));
    }

    // A row whose text fits at the page end but whose first thumbnail row
    // does not moves to the next page whole.
    void photoRowMovesWhole()
    {
        addPhotos(2);
        // The filler takes all but about two lines and half a thumbnail row.
        const int lines = (bodyHeight - 4 * lineHeight - 90) / lineHeight;
        const QStringList filler = words(QStringLiteral("f"), lines);
        QStringList padded;
        for (const QString& word : filler)
            padded << word + QStringLiteral("mmmmmmmmmmmmmmmmmmmmmmmmmmmm");
        const QString path =
            printPhotoRows({{padded.join(QLatin1Char(' ')), QString(), QString(), QString(),
                             QStringLiteral("0"), QStringLiteral("0")},
                            {QStringLiteral("Riss"), QStringLiteral("Firma"), QStringLiteral("a"),
                             QStringLiteral("b"), QStringLiteral("77"), QStringLiteral("2")}},
                           QStringLiteral("moves.pdf"));
        QVERIFY(!path.isEmpty());
        const QStringList pages = pdfPageTexts(path);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(words(QStringLiteral("f"), lines).last()));
        QVERIFY(!pages.at(0).contains(QStringLiteral("Riss")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Riss")));
        // Page 1 must hold no image and page 2 both thumbnails.
        QCOMPARE(imagesPerPage(path, 2), (QList<int>{0, 2}));
        QSqlQuery q(diary->db());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM entry_photo")));
    }
};

RVZ_TEST_MAIN(TestTablePrintout)
#include "tst_tableprintout.moc"

// The daily report printout: print entry, the two passes per report, the
// report page break and the report page header with its texts.
#include "print/CBtPrintoutReport.h"

#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "print/CBtTexts.h"
#include "print/PDFReaderTimer.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>

namespace {
// Passed to showSqlError with the method name and line, so an SQL error report names where it came
// from.
const QString kClassName = QStringLiteral("CBtPrintoutReport");
// Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap
constexpr int kBrandingFlags = 4161;
constexpr int kBrandingPointSize = 14;
// Milliseconds PDFReaderTimer::openLater waits before the viewer is asked to open the written PDF.
constexpr int kViewerDelayMs = 100;

// Leaves font set on the painter, so callers must set the font they draw with afterwards; the
// height comes back through the pointer and the width as the result.
int printedWidth(QPainter* painter, const QFont& font, const QString& text, int* height)
{
    painter->setFont(font);
    const QRect extent = CBtPrintout::textExtent(painter, text);
    *height = extent.height();
    return extent.width();
}
} // namespace

CBtPrintoutReport::CBtPrintoutReport(QObject* parent, const QList<int>& ids)
    : CBtPrintout(parent, QString()), entryIds(ids)
{
    // Both variants copy bodyFont, so they keep its family; the small one is two points smaller,
    // e.g. 10 pt gives 8 pt.
    boldBodyFont = bodyFont;
    boldBodyFont.setWeight(QFont::Bold);
    smallBodyFont = bodyFont;
    smallBodyFont.setPointSize(bodyFont.pointSize() - 2);
    printSignatureLine = true;
}

// --- print entry ---------------------------------------------------------------------

void CBtPrintoutReport::print(int mode, const QString& fileName, int askName, const QString& pdfDir)
{
    // Without entries nothing starts: no printer is created and no file is written.
    if (entryIds.isEmpty())
        return;
    // Printer output does not go to the printer directly but through the PDF viewer path.
    if (mode == OutputPrinter) {
        printForViewer(pdfDir);
        return;
    }
    printRun(mode, fileName, askName != 0, pdfDir);
}

// The report goes to the PDF viewer, from which the user prints it. The file is
// written into a folder of its own inside the program's private temporary
// folder, so no earlier file and no file of another user can take its place,
// and the viewer is only asked to open a file this run has written.
void CBtPrintoutReport::printForViewer(const QString& pdfDir)
{
    const QString base = MXVDocument::privateTempPath();
    // Without a private temporary folder the print ends silently.
    if (base.isEmpty())
        return;
    const QString parent = base + QStringLiteral("/reports");
    if (!QDir().mkpath(parent))
        return;
    // QTemporaryDir replaces XXXXXX with random characters and creates the folder; it removes the
    // folder on destruction unless told otherwise.
    QTemporaryDir runFolder(parent + QStringLiteral("/XXXXXX"));
    if (!runFolder.isValid())
        return;
    const QString path = runFolder.path() + tr("/Rivuvoroziz.pdf");
    if (!printRun(OutputPdf, path, false, pdfDir))
        return;
    // The folder is kept only after a successful run; on failure it goes out of scope and is
    // removed with whatever was partly written.
    runFolder.setAutoRemove(false);
    if (MXVDocument::instance)
        MXVDocument::instance->addTempFile(path);
    PDFReaderTimer::openLater(path, kViewerDelayMs);
}

bool CBtPrintoutReport::startOutput(int mode, QString pdfDir, const QString& fileName, bool askName,
                                    int pdfKind)
{
    setOutputMode(mode);
    if (!createPrinter())
        return false;
    // Only PDF output uses pdfKind and pdfDir; the other modes go through setupOutput with the
    // name and the ask flag.
    if (mode == OutputPdf)
        return setupPdfOutput(fileName, askName, pdfKind, pdfDir);
    return setupOutput(fileName, askName);
}

bool CBtPrintoutReport::printRun(int mode, const QString& fileName, bool askName, const QString& pdfDir)
{
    if (!startOutput(mode, pdfDir, fileName, askName, PdfKindEntry))
        return false;

    QPainter painter;
    // Preview paints into pageImage, every other mode into the printer.
    const bool begun = outputMode == OutputPreview ? painter.begin(&pageImage) : painter.begin(printer);
    if (!begun) {
        // The PDF file could not be created (missing folder, no write permission).
        delete printer;
        // The printer is nulled after deleting so later code does not reach a freed printer.
        printer = nullptr;
        tellPdfNotWritten(g_mainWindowWidget);
        return false;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, 2));
    beginLayout(&painter);

    // save and restore keep the body font from staying set after the measuring.
    painter.save();
    painter.setFont(bodyFont);
    const QRect unit = textExtent(&painter, TextUnit);
    cellW = unit.width();
    // Halves use integer division, e.g. a unit 11 wide gives halfCellW 5.
    halfCellW = cellW / 2;
    cellH = unit.height();
    halfCellH = cellH / 2;
    painter.restore();
    // The label column takes a fifth of the printable width, e.g. 1000 gives 200.
    labelColumnWidth = int(printableWidth * 0.2);

    for (int i = 0; i < entryIds.size(); ++i) {
        currentEntryId = entryIds.at(i);
        paintPass = false;
        printReport(&painter);
        // The counting pass leaves its page total in currentPage; copying it to pageCount before
        // the paint pass lets the page counter show the total.
        pageCount = currentPage;
        paintPass = true;
        printReport(&painter);
        // The base class newPage is used here, since printReport has already drawn this report's
        // footer and the report's own newPage would draw another footer and header.
        if (i + 1 < entryIds.size())
            CBtPrintout::newPage(&painter);
    }

    // The end of the run judges the PDF file and opens only a whole one.
    const bool ended = painter.end();
    if (!ended)
        openPdfWhenFinished = false;
    // finishPrinting runs even when end failed, so its cleanup still happens; the run counts as
    // written only if both succeed.
    return finishPrinting() && ended;
}

// --- one report --------------------------------------------------------------------

bool CBtPrintoutReport::printReport(QPainter* painter)
{
    // Page numbers restart at 1 for each report, in both passes.
    currentPage = 1;
    if (paintPass)
        drawHeader(painter);
    drawReportHeader(painter, contentTop);
    // Content starts one text unit below the report header; newPage uses the same rule so both
    // agree.
    currentY = contentTop + reportHeaderHeight + cellH;
    groupPrinted = false;
    composeReport(painter);
    if (paintPass)
        drawFooter(painter);
    return true;
}

void CBtPrintoutReport::newPage(QPainter* painter)
{
    if (paintPass) {
        drawFooter(painter);
        CBtPrintout::newPage(painter);
        ++currentPage;
        drawHeader(painter);
    } else {
        // The counting pass only counts; the footer, page and header above are drawn only when
        // painting.
        ++currentPage;
    }
    afterPageBreak = true;
    // The report header is laid out in both passes so currentY matches between them.
    drawReportHeader(painter, contentTop);
    currentY = contentTop + reportHeaderHeight + cellH;
}

void CBtPrintoutReport::drawReportHeader(QPainter* painter, int y)
{
    // The texts are fetched each time, so the counter shows the current page.
    const QString number = get_report_number();
    const QString date = get_inspection_datime();
    const QString counter = get_page_text();
    const QString branding = CBtTexts::text(72);

    int numberH = 0;
    int dateH = 0;
    int counterH = 0;
    const int numberW = printedWidth(painter, headingsFont, number, &numberH);
    const int dateW = printedWidth(painter, boldBodyFont, date, &dateH);
    const int counterW = printedWidth(painter, boldBodyFont, counter, &counterH);

    // The page counter always ends at the right margin. The date line and the
    // counter stand on the number line's bottom, the date centred between the
    // two, while the three keep at least half a text unit apart; else both go
    // below the number line, the date at the left margin.
    const int left = leftMarginPx;
    const int width = printableWidth;
    // Example: width 1000, number 400, date 300, counter 100 gives room 200; with halfCellW 5 this
    // is at least 10, so all stand on one row and the date starts 100 past the number.
    const int room = width - numberW - dateW - counterW;
    const QRect numberRect(left, y, numberW, numberH);
    QRect dateRect;
    QRect counterRect;
    if (room >= 2 * halfCellW) {
        // rowTop aligns the date's bottom with the number's bottom.
        const int rowTop = y + numberH - dateH;
        dateRect = QRect(left + numberW + room / 2, rowTop, dateW, dateH);
        counterRect = QRect(left + width - counterW, rowTop, counterW, counterH);
    } else {
        const int rowTop = y + numberH;
        dateRect = QRect(left, rowTop, dateW, dateH);
        // Beside the date the counter needs a full unit of gap; then its bottom meets the date's,
        // else it takes the line below.
        const bool besideDate = dateW + cellW + counterW <= width;
        counterRect = QRect(left + width - counterW, besideDate ? rowTop + dateH - counterH : rowTop + dateH,
                            counterW, counterH);
    }

    if (paintPass) {
        painter->setFont(headingsFont);
        drawTextLine(painter, numberRect, number);
        painter->setFont(boldBodyFont);
        drawTextLine(painter, dateRect, date);
        drawTextLine(painter, counterRect, counter);
    }

    // The red pen and branding font are confined between save and restore.
    painter->save();
    QPen pen = painter->pen();
    pen.setColor(Qt::red);
    painter->setPen(pen);
    QFont brandingFont = headingsFont;
    brandingFont.setPointSize(kBrandingPointSize);
    painter->setFont(brandingFont);
    // The branding is measured in both passes so reportHeaderHeight is the same in each.
    const QRect brandingExtent = boundingRect(painter, QRect(0, 0, width, 0), branding, kBrandingFlags);
    // QRect::bottom() is the last row inside, so +1 starts the branding just below the lowest of
    // the three texts.
    const int brandingTop = (numberRect | dateRect | counterRect).bottom() + 1;
    const QRect brandingRect(left, brandingTop, brandingExtent.width(), brandingExtent.height());
    if (paintPass && !branding.isEmpty())
        drawTextClipped(painter, brandingRect, branding, kBrandingFlags);
    painter->restore();
    if (paintPass)
        resetClip(painter);

    // printReport and newPage place currentY from this height.
    reportHeaderHeight = (numberRect | dateRect | counterRect | brandingRect).height() + halfCellH;
}

bool CBtPrintoutReport::isEmptySection(const ReportColumn& column)
{
    // An empty column, or rows without cells, also counts as empty.
    for (const QList<PrintTextCell>& row : column) {
        for (const PrintTextCell& cell : row) {
            if (!cell.text.trimmed().isEmpty())
                return false;
        }
    }
    return true;
}

// --- report header texts ----------------------------------------------------------------

QString CBtPrintoutReport::get_report_number()
{
    QString number;
    QString suffix;
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("SELECT number, user_id FROM entry WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), currentEntryId);
    // Example: stored "12 (A)" with user_id 7 gives number "12-7" and suffix "(A)"; without '('
    // the whole trimmed text is the number and suffix stays empty.
    if (query.exec() && query.next()) {
        const QString stored = query.value(0).toString();
        const int bracket = stored.indexOf(QLatin1Char('('));
        if (bracket < 0) {
            number = stored.trimmed();
        } else {
            number = stored.left(bracket).trimmed();
            suffix = stored.mid(bracket);
        }
        const QString author = query.value(1).toString();
        if (!author.isEmpty())
            number += QLatin1Char('-') + author;
    }
    showSqlError(query.lastError(), kClassName, QStringLiteral("get_report_number"), __LINE__);

    // Both placeholders are filled in one go, so a "%1" in the number or the
    // author stays as typed.
    const QString text = CBtTexts::text(39);
    // With "%2" both are filled, with only "%1" the suffix is dropped, and without either the text
    // is returned as it is; when no row is found both are empty.
    if (text.contains(QLatin1String("%2")))
        return text.arg(number, suffix);
    if (text.contains(QLatin1String("%1")))
        return text.arg(number);
    return text;
}

QString CBtPrintoutReport::get_inspection_datime()
{
    QString result;
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral(
        "SELECT inspection_date, inspection_time_from, inspection_time_to FROM entry WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), currentEntryId);
    if (query.exec() && query.next()) {
        result = dateWithDayName(query.value(0).toString());
        const QString from = timeText(query.value(1).toString());
        const QString to = timeText(query.value(2).toString());
        if (!from.isEmpty())
            result += QLatin1Char(' ') + from;
        // Example: from 08:00 and to 16:30 give "<date> 08:00-16:30" plus text 4; only a to time
        // gives "<date> 16:30" without text 4.
        if (!to.isEmpty())
            result += (from.isEmpty() ? QStringLiteral(" ") : QStringLiteral("-")) + to;
        if (!from.isEmpty())
            result += QLatin1Char(' ') + CBtTexts::text(4);
    }
    showSqlError(query.lastError(), kClassName, QStringLiteral("get_inspection_datime"), __LINE__);
    return result;
}

QString CBtPrintoutReport::get_page_text() const
{
    QString text = CBtTexts::text(41).trimmed();
    // The placeholders are replaced literally; in the paint pass pageCount holds the counting
    // pass's total.
    text.replace(QLatin1String("${page.cur}"), QString::number(currentPage));
    text.replace(QLatin1String("${page.count}"), QString::number(pageCount));
    return text;
}

QString CBtPrintoutReport::timeText(const QString& time)
{
    const QTime parsed = QTime::fromString(time, Qt::ISODate);
    // Example: "07:05:00" gives "07:05", while "00:00:00" and unparsable text both give an empty
    // string, which drops that time from the date line.
    if (!parsed.isValid() || (parsed.hour() == 0 && parsed.minute() == 0))
        return QString();
    return parsed.toString(QStringLiteral("hh:mm"));
}

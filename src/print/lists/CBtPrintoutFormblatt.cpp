/*
 * Prints a blank report form. The page header line holds the report number, the page count and the
 * inspection date labels. Below it comes one block per section title: the title, then ruled
 * writing lines in two columns. The constructor reads every label and title from the print texts.
 * print sets up the output and derives the column geometry and heights (measureLines). It counts
 * the pages first (countPages) so that every page can show the total, then paints page after page
 * with paintPage, which advances one title index shared across pages.
 */
#include "print/lists/CBtPrintoutFormblatt.h"

#include "print/CBtTexts.h"

#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>

namespace {
constexpr int kReportNumberText = 42;
constexpr int kPageText = 40;
constexpr int kInspectionDateText = 44;
constexpr int kRuledLines = 4;
const QColor kRuleColor(100, 100, 100);
} // namespace

// Each entry is a print-text index, read once by the constructor. Their order here is the order of
// the blocks on the form.
const int CBtPrintoutFormblatt::SectionTextIndexes[21] = {0,  6,  7,  9,  24, 13, 15, 11, 12, 21, 18,
                                                          23, 20, 49, 22, 48, 47, 25, 30, 32, 59};

CBtPrintoutFormblatt::CBtPrintoutFormblatt(QObject* parent) : CBtPrintout(parent, QString())
{
    reportNumberLabel = CBtTexts::text(kReportNumberText);
    pageLabel = CBtTexts::text(kPageText);
    inspectionDateLabel = CBtTexts::text(kInspectionDateText);
    for (int index : SectionTextIndexes)
        sectionTitles << CBtTexts::text(index);
}

void CBtPrintoutFormblatt::print(bool toPdf)
{
    // When output cannot be started, nothing is painted and no page is counted.
    if (!startOutput(toPdf ? OutputPdf : OutputPrinter, QString(), true))
        return;
    QPainter painter;
    if (!painter.begin(printer)) {
        abortPrinting(&painter);
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, 2));
    beginLayout(&painter);

    // Two equal columns share the printable width less one gap. For example, a printable width of
    // 4000 px gives columns of 1925 px, and the right column starts 2075 px right of the left
    // margin.
    columnWidth = (printableWidth - ColumnGap) / 2;
    leftColumnX = leftMarginPx;
    rightColumnX = leftColumnX + columnWidth + ColumnGap;
    painter.save();
    painter.setFont(headingsFont);
    // The header block reserves two heading-font line heights above the first section. Saving and
    // restoring the painter keeps this font change local.
    headerBlockHeight = 2 * textExtent(&painter, TextUnit).height();
    painter.restore();
    measureLines(&painter);

    // The pages are counted before painting because paintPageHead prints the total on every page.
    pageCount = countPages();
    currentPage = 0;
    int next = 0;
    // paintPage advances next, so each page resumes at the first title not yet painted.
    while (next < sectionTitles.size()) {
        ++currentPage;
        drawHeader(&painter);
        const bool more = paintPage(&painter, next);
        drawFooter(&painter);
        // A page too small for one block would never run out of titles.
        if (!more || currentPage >= pageCount)
            break;
        newPage(&painter);
    }
    painter.end();
    finishPrinting();
}

void CBtPrintoutFormblatt::measureLines(QPainter* painter)
{
    painter->save();
    painter->setFont(bodyFont);
    lineHeight = textExtent(painter, TextUnit).height();
    // A block is the title line plus four rules spaced 1.5 lines apart: 1 + 4 × 1.5 = 7 lines. A
    // lineHeight of 50 therefore gives a sectionHeight of 350, matching the spacing paintSection
    // draws.
    sectionHeight = int(kRuledLines * lineHeight * 1.5 + lineHeight);
    painter->restore();
}

int CBtPrintoutFormblatt::countPages() const
{
    const int available = contentHeight;
    // The first block starts under the header block, and each placed block also takes one line of
    // gap below it.
    int used = headerBlockHeight;
    int pages = 1;
    for (int i = 0; i < sectionTitles.size(); ++i) {
        if (used + sectionHeight > available) {
            ++pages;
            used = headerBlockHeight + sectionHeight + lineHeight;
        } else {
            used += sectionHeight + lineHeight;
        }
    }
    return pages;
}

bool CBtPrintoutFormblatt::paintPage(QPainter* painter, int& next)
{
    paintPageHead(painter);
    const int available = contentHeight;
    int y = contentTop + headerBlockHeight;
    int used = headerBlockHeight;
    // This is the same rule as in countPages: a block is placed only while it ends within the
    // content height. The painted page breaks therefore fall where the count put them.
    while (next < sectionTitles.size() && used + sectionHeight <= available && used < available) {
        paintSection(painter, leftMarginPx, y, next);
        ++next;
        y += lineHeight + sectionHeight;
        used += lineHeight + sectionHeight;
    }
    return next < sectionTitles.size();
}

void CBtPrintoutFormblatt::paintPageHead(QPainter* painter)
{
    painter->save();
    painter->setFont(headingsFont);
    QRect number = textExtent(painter, reportNumberLabel);
    number.moveTopLeft(QPoint(leftMarginPx, contentTop));
    drawTextLine(painter, number, reportNumberLabel);
    const int h1 = number.height();

    painter->setFont(bodyFont);
    QString pageText = pageLabel;
    // The page label holds placeholders for the current page and the total, which are filled with
    // currentPage and pageCount.
    pageText.replace(QStringLiteral("${page.cur}"), QString::number(currentPage));
    pageText.replace(QStringLiteral("${page.count}"), QString::number(pageCount));
    QRect page = textExtent(painter, pageText);
    // The page text's right edge is aligned to the left column's right edge, and its bottom to the
    // bottom of the report number line.
    page.moveBottomRight(QPoint(leftMarginPx + columnWidth - 1, contentTop + h1 - 1));
    drawTextLine(painter, page, pageText);

    QRect date = textExtent(painter, inspectionDateLabel);
    // The date label starts at the right column, on the same top as the page text.
    date.moveTopLeft(QPoint(rightColumnX, page.top()));
    drawTextLine(painter, date, inspectionDateLabel);
    painter->restore();
}

void CBtPrintoutFormblatt::paintSection(QPainter* painter, int x, int y, int titleIndex)
{
    painter->save();
    painter->setFont(bodyFont);
    const QString title = sectionTitles.value(titleIndex);
    QRect box = textExtent(painter, title);
    box.moveTopLeft(QPoint(x, y));
    drawTextLine(painter, box, title);
    // An emptied title still gets its writing lines at the usual spacing.
    const int h = std::max(box.height(), lineHeight);

    resetClip(painter);
    painter->setPen(QPen(kRuleColor, 1));
    // The rules start below the title and are 1.5 title heights apart. With h = 50 they lie 75,
    // 150, 225 and 300 px below the title's bottom, and each height gets one rule in both columns.
    y += h;
    for (int i = 0; i < kRuledLines; ++i) {
        y = int(y + 1.5 * h);
        painter->drawLine(leftColumnX, y, leftColumnX + columnWidth, y);
        painter->drawLine(rightColumnX, y, rightColumnX + columnWidth, y);
    }
    painter->restore();
}

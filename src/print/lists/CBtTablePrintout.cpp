/*
 * Base of the list printouts, which store their rows as lists of text cells. readListRows fills
 * rows from one or two SQL statements made by listStatements, calling a builder per record.
 * sortRows or a subclass sort orders them. printTable then fits the column widths, shrinking the
 * font or breaking long words, and runs paintPage twice: once on an in-memory PDF writer to count
 * the pages, and once on the printer with the same layout. paintPage places whole rows when they
 * fit, splits tall rows column by column through placeColumns and a TableCursor, and follows rows
 * that have photos with thumbnail rows. Four-column tables end with annex pages.
 */
#include "print/lists/CBtTablePrintout.h"

#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "common/WaitCursor.h"
#include "document/CompanyFilter.h"
#include "document/MXVDocument.h"
#include "platform/WordBreaking.h"
#include "print/CBtTexts.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <numeric>

// These column indexes are class-wide statics. The constructor resets them to 0 and derived
// constructors then set their own, so the values in force are those of the list constructed last.
// 0 for the photo columns means no photos.
int CBtTablePrintout::sortDateColumn = 0;
int CBtTablePrintout::sortSecondDateColumn = 0;
int CBtTablePrintout::sortTextColumn = 0;
int CBtTablePrintout::photoIdColumn = 0;
int CBtTablePrintout::photoCountColumn = 0;

namespace {
// The same order serves the SELECT list (companyColumns) and reading the values back (companyMap).
const char* const kCompanyColumns[] = {"type", "firstname", "lastname", "company", "street", "plz",
                                       "city", "telephone", "telefax",  "mobile",  "email"};

// Shares are truncated; the guard keeps 700 × 0.3 from becoming 209 through
// the rounding of the rescaled fractions.
int share(int available, double fraction)
{
    return int(std::floor(available * fraction + 1e-6));
}

bool bit(const QBitArray& flags, int i)
{
    // An index beyond the array reads as false, so an empty flag array turns every option off.
    return flags.size() > i && flags.testBit(i);
}
} // namespace

void CBtTablePrintout::TableCursor::nextRow()
{
    // Moving to the next row restarts every column at its first paragraph and first line.
    ++row;
    std::fill(std::begin(paragraph), std::end(paragraph), 0);
    std::fill(std::begin(line), std::end(line), 0);
}

bool CBtTablePrintout::TableCursor::rowBegun() const
{
    // True when any column has already placed a paragraph or line of the current row, that is,
    // when the row was split over a page break.
    for (int c = 0; c < 4; ++c) {
        if (paragraph[c] > 0 || line[c] > 0)
            return true;
    }
    return false;
}

CBtTablePrintout::CBtTablePrintout(QObject* parent, int entryId, const QString& printTitle)
    : CBtPrintout(parent, printTitle), currentEntryId(entryId)
{
    sortDateColumn = 0;
    sortSecondDateColumn = 0;
    sortTextColumn = 0;
    photoIdColumn = 0;
    photoCountColumn = 0;
}

// --- printing --------------------------------------------------------------------

void CBtTablePrintout::print(bool toPdf, const QString& pdfName, double f0, double f1, double f2,
                             const QString& pdfFolder)
{
    // Three fractions make a three-column table; the four-fraction overload below is the only one
    // that gets annex pages.
    printTable(toPdf, pdfName, {f0, f1, f2}, pdfFolder);
}

void CBtTablePrintout::print(bool toPdf, const QString& pdfName, double f0, double f1, double f2, double f3,
                             const QString& pdfFolder)
{
    printTable(toPdf, pdfName, {f0, f1, f2, f3}, pdfFolder);
}

bool CBtTablePrintout::setupTableOutput(bool toPdf, const QString& pdfName, const QString& pdfFolder)
{
    setOutputMode(toPdf ? OutputPdf : OutputPrinter);
    // A printer is needed before either setup, because the measuring pass copies its resolution
    // and page layout.
    if (!createPrinter())
        return false;
    return toPdf ? setupPdfOutput(pdfName, true, PdfKindList, pdfFolder) : setupOutput(pdfName, true);
}

namespace {
void preparePainter(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPen pen = painter.pen();
    pen.setColor(Qt::black);
    pen.setWidth(2);
    painter.setPen(pen);
}
} // namespace

// Fitting and counting run on a PDF writer in memory with the printer's page
// and resolution, which measures text as the printer does. The printer itself
// is only opened once the layout is known, so a table that cannot be fitted
// sends nothing to the printer and leaves no file.
void CBtTablePrintout::printTable(bool toPdf, const QString& pdfName, const QVector<double>& fractions,
                                  const QString& pdfFolder)
{
    // Set first, because rowHeight, placeColumns and paintPage all draw only this many columns.
    m_visibleColumns = fractions.size();
    if (!setupTableOutput(toPdf, pdfName, pdfFolder)) {
        abortPrinting(nullptr);
        return;
    }

    // fitColumns may lower the body font. Every exit below restores this size, so the next print
    // starts from the configured one.
    const int rememberedSize = bodyFont.pointSize();
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter measure(&sink);
    measure.setResolution(printer->resolution());
    measure.setPageLayout(printer->pageLayout());
    QPainter measurePainter(&measure);
    preparePainter(measurePainter);
    beginLayout(&measurePainter);
    measurePainter.setFont(bodyFont);

    if (!fitColumns(&measurePainter, fractions)) {
        bodyFont.setPointSize(rememberedSize);
        measurePainter.end();
        abortPrinting(nullptr);
        MXVMessageBox::critical(nullptr, tr("Fehler"),
                                tr("Die Tabelle konnte nicht formatiert werden.\nBitte wählen Sie eine "
                                   "Schriftgröße kleiner als 6-Punktschrift."));
        return;
    }
    // cellUnit is derived once per object from the unit text at the fitted font. Index 0 is the
    // gap between rows, index 2 the gap between thumbnails, and indexes 1 and 3 are halves. A unit
    // extent of 30 × 40 gives 40, 20, 30, 15.
    if (cellUnit[0] == 0) {
        const QRect unit = textExtent(&measurePainter, TextUnit);
        cellUnit[0] = unit.height();
        cellUnit[1] = int(unit.height() * 0.5);
        cellUnit[2] = unit.width();
        cellUnit[3] = int(unit.width() * 0.5);
    }
    // Each column starts one width plus one gap after the previous one. With an example left
    // margin of 200, a gap of 50 and widths of 1000 and 800, the columns start at 200, 1250 and
    // 2100.
    m_columnX[0] = leftMarginPx;
    for (int c = 1; c < 4; ++c)
        m_columnX[c] = m_columnX[c - 1] + columnWidths[c - 1] + ColumnGap;

    pageCount = 0;
    currentPage = 0;
    TableCursor cursor;
    QList<QImage> pending;
    // In the measuring pass paintPage advances the cursor without drawing, so each iteration is
    // exactly one table page.
    while (cursor.row < rows.size()) {
        ++pageCount;
        paintPage(&measurePainter, cursor, true, pending);
    }
    // The annex pages follow the table. A table without rows still takes its
    // first page, which stays empty and out of the page numbering, so that
    // the annex pages count from 1.
    const int annexPages = m_visibleColumns == 4 ? annexTotalPages(&measurePainter) : 0;
    pageCount += annexPages;
    measurePainter.end();

    // A list without rows and annex is still printed: one page with the
    // list's title in its header and the footer, so that a chosen file or a
    // print job never ends up empty without a word.
    const bool emptyList = pageCount == 0;
    if (emptyList)
        pageCount = 1;

    QPainter painter;
    if (!painter.begin(printer)) {
        bodyFont.setPointSize(rememberedSize);
        abortPrinting(nullptr);
        return;
    }
    preparePainter(painter);
    // This records the size actually printed, which may be smaller than the configured one.
    paintedPointSize = bodyFont.pointSize();
    cursor = TableCursor();
    pending.clear();
    // The table part ends where the count ended. The painting loop stops there even if rows
    // remained, so the annex pages keep the numbers that were counted.
    const int tablePages = pageCount - annexPages;
    if (emptyList) {
        ++currentPage;
        drawHeader(&painter);
        drawFooter(&painter);
    }
    while (cursor.row < rows.size()) {
        ++currentPage;
        drawHeader(&painter);
        const bool more = paintPage(&painter, cursor, false, pending);
        drawFooter(&painter);
        if (!more || currentPage >= tablePages)
            break;
        newPage(&painter);
    }
    if (annexPages > 0) {
        lastRelationId = 0;
        photoNumber = 0;
        paintAnnexes(&painter);
    }
    bodyFont.setPointSize(rememberedSize);
    painter.end();
    finishPrinting();
}

// First lowers the font a point at a time down to 6 until every column's widest word fits. A
// warning appears once when the size was lowered. Otherwise it keeps the font and caps columns at
// their share.
bool CBtTablePrintout::fitColumns(QPainter* painter, const QVector<double>& fractions)
{
    const int columns = fractions.size();
    // The room to share is the printable width less one gap between each pair of columns.
    const int available = printableWidth - ColumnGap * (columns - 1);
    const auto minimumWidths = [&] {
        QVector<int> minimums;
        for (int c = 0; c < columns; ++c)
            minimums.append(columnMinWidth(painter, c));
        return minimums;
    };
    const auto fits = [available](const QVector<int>& minimums) {
        return available >= std::accumulate(minimums.cbegin(), minimums.cend(), 0);
    };
    const auto setWidths = [this](const QVector<int>& widths) {
        for (int c = 0; c < 4; ++c)
            columnWidths[c] = c < widths.size() ? widths.at(c) : 0;
    };
    const int configuredSize = bodyFont.pointSize();
    bool reduced = false;
    for (;;) {
        const QVector<int> minimums = minimumWidths();
        if (fits(minimums)) {
            if (reduced) {
                stopWaitCursor();
                MXVMessageBox::warning(nullptr, tr("Warnung"),
                                       tr("Die Tabelle konnte nicht formatiert werden.\n Die Schriftgröße "
                                          "wurde herabgesetzt."));
                startWaitCursor();
            }
            setWidths(distributeColumnWidths(available, minimums, fractions));
            return true;
        }
        const int size = bodyFont.pointSize() - 1;
        // With a configured size of 10 that never fits, the sizes tried are 10 down to 6. Size 5
        // ends the loop.
        if (size < 6)
            break;
        bodyFont.setPointSize(size);
        painter->setFont(bodyFont);
        reduced = true;
    }

    // No size down to 6 points holds the longest words: as in the daily report,
    // the table keeps its font and such a word breaks inside its column. While
    // the columns do not fit, the column whose longest word exceeds its share
    // of the room the most keeps just that share.
    bodyFont.setPointSize(configuredSize);
    painter->setFont(bodyFont);
    QVector<int> minimums = minimumWidths();
    // Each pass caps the column most over its share to exactly that share. A capped column is no
    // longer over, so the loop ends after at most one pass per column.
    while (!fits(minimums)) {
        int widest = -1;
        int excess = 0;
        for (int c = 0; c < columns; ++c) {
            const int over = minimums.at(c) - share(available, fractions.at(c));
            if (over > excess) {
                excess = over;
                widest = c;
            }
        }
        if (widest < 0)
            return false; // not even room for the columns' shares
        minimums[widest] = share(available, fractions.at(widest));
    }
    const QVector<int> widths = distributeColumnWidths(available, minimums, fractions);
    if (widths.isEmpty())
        return false;
    setWidths(widths);
    // Once the widths are final, words wider than their column are broken in the cell text itself.
    // Both passes then measure and draw the same text.
    for (QStringList& row : rows)
        for (int c = 0; c < columns && c < row.size(); ++c)
            row[c] = WordBreaking::wideWordsBroken(painter, row.at(c), columnWidths[c], BlockFlags);
    return true;
}

int CBtTablePrintout::columnMinWidth(QPainter* painter, int column) const
{
    // The width starts at 1 so that a column of empty cells still has a positive minimum. Each
    // non-empty cell is measured in a box as wide as the widest result so far.
    int width = 1;
    for (const QStringList& row : rows) {
        const QString text = row.value(column);
        if (text.isEmpty())
            continue;
        width = std::max(width, boundingRect(painter, QRect(0, 0, width, 0), text, BlockFlags).width());
    }
    return width;
}

QVector<int> CBtTablePrintout::distributeColumnWidths(int available, const QVector<int>& minimums,
                                                      const QVector<double>& fractions)
{
    // An empty result signals a mismatch between minimums and fractions, or too little room for
    // the minimums.
    const int count = minimums.size();
    if (count == 0 || fractions.size() != count ||
        available < std::accumulate(minimums.cbegin(), minimums.cend(), 0))
        return {};
    QVector<int> widths(count);
    if (count == 1) {
        widths[0] = available;
        return widths;
    }
    // A column whose share is below its minimum gets exactly the minimum. The other columns split
    // what is left by their fractions, scaled to sum to 1, through a recursive call. Example: 1000
    // px, fractions .5/.3/.2, minimums 100/400/100. The shares are 500/300/200, so column 1 gets
    // 400. The remaining 600 splits as .714/.286 into 428 and 171, giving 428/400/171.
    QVector<int> below;
    for (int c = 0; c < count; ++c) {
        widths[c] = share(available, fractions.at(c));
        if (widths.at(c) < minimums.at(c))
            below.append(c);
    }
    if (below.isEmpty())
        return widths;
    // When every share falls short, the minimums are used as they are. The caller has checked that
    // their sum fits.
    if (below.size() == count)
        return minimums;

    int left = available;
    QVector<int> restMinimums;
    QVector<double> restFractions;
    QVector<int> restColumns;
    double restSum = 0;
    for (int c = 0; c < count; ++c) {
        if (below.contains(c)) {
            widths[c] = minimums.at(c);
            left -= minimums.at(c);
        } else {
            restColumns.append(c);
            restMinimums.append(minimums.at(c));
            restFractions.append(fractions.at(c));
            restSum += fractions.at(c);
        }
    }
    // If the remaining fractions sum to 0, the remaining columns split the room evenly.
    for (double& f : restFractions)
        f = restSum > 0 ? f / restSum : 1.0 / restFractions.size();
    // Each call removes at least one column, so the recursion ends. The rest still covers its
    // minimums because the total did.
    const QVector<int> rest = distributeColumnWidths(left, restMinimums, restFractions);
    for (int i = 0; i < restColumns.size(); ++i)
        widths[restColumns.at(i)] = rest.value(i);
    return widths;
}

// --- page layout -------------------------------------------------------------------

int CBtTablePrintout::paragraphHeight(QPainter* painter, int column, const QString& text) const
{
    // This is the height of the text wrapped at the column's width. It is used both to decide fits
    // and to size the drawing rectangle.
    return boundingRect(painter, QRect(0, 0, columnWidths[column], 0), text, BlockFlags).height();
}

int CBtTablePrintout::rowHeight(QPainter* painter, int row) const
{
    // A row is as tall as its tallest visible cell.
    int height = 0;
    for (int c = 0; c < m_visibleColumns; ++c)
        height = std::max(height, paragraphHeight(painter, c, rows.at(row).value(c)));
    return height;
}

bool CBtTablePrintout::rowHasPhotos(int row) const
{
    // Photos need the list option and both photo columns set. The row then needs a relation id and
    // a count of at least 1.
    if (!photosInList || photoIdColumn == 0 || photoCountColumn == 0)
        return false;
    const QStringList& cells = rows.at(row);
    return cells.value(photoIdColumn).toInt() >= 1 && cells.value(photoCountColumn).toInt() >= 1;
}

// Places the rest of the cursor's row column by column from the used height:
// whole paragraphs while they fit, a paragraph taller than the page body line
// by line. True when every column is complete; the cursor then still holds the
// row's indexes, which the caller resets.
bool CBtTablePrintout::placeColumns(QPainter* painter, TableCursor& cursor, int y, int used, bool measuring,
                                    int* maxY, int* maxUsed) const
{
    const int bodyHeight = contentHeight;
    const QStringList& cells = rows.at(cursor.row);
    bool complete = true;
    *maxY = y;
    *maxUsed = used;
    // Every column starts at the same y and used height and advances on its own. maxY and maxUsed
    // take the tallest column.
    for (int c = 0; c < m_visibleColumns; ++c) {
        const QStringList paragraphs = cells.value(c).split(QLatin1Char('\n'));
        const int width = columnWidths[c];
        int columnUsed = used;
        int columnY = y;
        while (cursor.paragraph[c] < paragraphs.size() && columnUsed < bodyHeight) {
            const QString& text = paragraphs.at(cursor.paragraph[c]);
            const int height = paragraphHeight(painter, c, text);
            // A paragraph that starts fresh and fits in the remaining height is placed whole.
            if (cursor.line[c] == 0 && columnUsed + height <= bodyHeight) {
                if (!measuring)
                    drawTextClipped(painter, QRect(m_columnX[c], columnY, width, height), text, BlockFlags);
                columnUsed += height;
                columnY += height;
                ++cursor.paragraph[c];
                continue;
            }
            if (cursor.line[c] == 0 && height <= bodyHeight)
                break; // the paragraph goes whole to the next page
            // Taller than the page body: as many lines as fit, the rest on the next page.
            const QStringList lines = splitIntoLines(text, painter, width);
            // The lines are placed from the line the cursor remembered. A single line is always
            // taken at the top of the page, even if taller than the body, so the loop always makes
            // progress.
            const int first = cursor.line[c];
            int next = first;
            int linesHeight = 0;
            while (next < lines.size()) {
                const int lineHeight = paragraphHeight(painter, c, lines.at(next));
                const bool firstOnPage = next == first && columnUsed == 0;
                if (columnUsed + linesHeight + lineHeight > bodyHeight && !firstOnPage)
                    break;
                linesHeight += lineHeight;
                ++next;
            }
            if (next > first && !measuring) {
                const QString part = lines.mid(first, next - first).join(QLatin1Char('\n'));
                drawTextClipped(painter, QRect(m_columnX[c], columnY, width, linesHeight), part, BlockFlags);
            }
            columnUsed += linesHeight;
            columnY += linesHeight;
            // Finishing the last line moves to the next paragraph. Otherwise the next line is
            // remembered, and this column is done for this page.
            if (next >= lines.size()) {
                ++cursor.paragraph[c];
                cursor.line[c] = 0;
            } else {
                cursor.line[c] = next;
                break;
            }
        }
        if (cursor.paragraph[c] < paragraphs.size())
            complete = false;
        *maxY = std::max(*maxY, columnY);
        *maxUsed = std::max(*maxUsed, columnUsed);
    }
    return complete;
}

bool CBtTablePrintout::paintPage(QPainter* painter, TableCursor& cursor, bool measuring,
                                 QList<QImage>& pending)
{
    const int bodyHeight = contentHeight;
    const int unitH = cellUnit[0];
    int used = 0;
    painter->setFont(bodyFont);

    // Thumbnails of a row begun on the previous page come first.
    if (photosInList && !pending.isEmpty() && photoIdColumn != 0 && photoCountColumn != 0) {
        used = paintThumbnails(painter, cursor.row, 0, measuring, pending);
        if (!pending.isEmpty())
            return true;
        painter->setFont(bodyFont);
        cursor.nextRow();
    }

    while (cursor.row < rows.size() && used < bodyHeight) {
        const int height = rowHeight(painter, cursor.row);
        const bool photos = rowHasPhotos(cursor.row);
        // A row already split, or one that does not fit whole, goes through placeColumns. Other
        // rows are drawn cell by cell in one go.
        if (cursor.rowBegun() || used + height > bodyHeight) {
            // A row with photos is never split; on an empty page it is placed anyway.
            if (photos && used > 0 && !rowFitsWithPhotos(painter, cursor, used))
                return true;
            // On a page that already has content, the row moves to the next page when the first
            // paragraph of any column does not fit the remaining height.
            if (used > 0) {
                const QStringList& cells = rows.at(cursor.row);
                for (int c = 0; c < m_visibleColumns; ++c) {
                    const QString first = cells.value(c).section(QLatin1Char('\n'), 0, 0);
                    if (paragraphHeight(painter, c, first) > bodyHeight - used)
                        return true;
                }
            }
            int maxY = 0;
            int maxUsed = 0;
            // An incomplete row means the page is full. The cursor keeps the row's positions for
            // the next page.
            if (!placeColumns(painter, cursor, contentTop + used, used, measuring, &maxY, &maxUsed))
                return true;
            std::fill(std::begin(cursor.paragraph), std::end(cursor.paragraph), 0);
            std::fill(std::begin(cursor.line), std::end(cursor.line), 0);
            used = maxUsed + unitH;
        } else {
            // A whole row with photos stays on this page only if its text, one gap and its first
            // thumbnail row fit.
            if (photos && used > 0 && !thumbnailRowFits(cursor.row, used + height + unitH))
                return true;
            if (!measuring) {
                const QStringList& cells = rows.at(cursor.row);
                for (int c = 0; c < m_visibleColumns; ++c) {
                    const QString text = cells.value(c);
                    const int cellHeight = paragraphHeight(painter, c, text);
                    drawTextClipped(painter,
                                    QRect(m_columnX[c], contentTop + used, columnWidths[c], cellHeight), text,
                                    BlockFlags);
                }
            }
            // Each row is followed by a gap of one unit height. The separator line is drawn below
            // that gap and followed by one more gap. With a row height of 120 and a unit of 40,
            // the next row starts at 200.
            used += height + unitH;
        }
        if (photos) {
            used = paintThumbnails(painter, cursor.row, used, measuring, pending);
            painter->setFont(bodyFont);
            if (!pending.isEmpty())
                return true;
        }
        if (!measuring) {
            resetClip(painter);
            const int y = contentTop + used;
            painter->drawLine(leftMarginPx, y, leftMarginPx + printableWidth - 1, y);
        }
        used += unitH;
        cursor.nextRow();
    }
    return cursor.row < rows.size();
}

// --- thumbnails ----------------------------------------------------------------------

bool CBtTablePrintout::rowFitsWithPhotos(QPainter* painter, const TableCursor& cursor, int used)
{
    // The probe works on a copy, so the real cursor is left unchanged.
    TableCursor probe = cursor;
    const QStringList& cells = rows.at(cursor.row);
    for (int c = 0; c < m_visibleColumns; ++c) {
        const QString next = cells.value(c).split(QLatin1Char('\n')).value(cursor.paragraph[c]);
        if (used + paragraphHeight(painter, c, next) > contentHeight)
            return false;
    }
    int maxY = 0;
    int maxUsed = 0;
    // The rest of the row must complete on this page, and its first thumbnail row must fit after
    // one gap.
    if (!placeColumns(painter, probe, contentTop + used, used, true, &maxY, &maxUsed))
        return false;
    return thumbnailRowFits(cursor.row, maxUsed + cellUnit[0]);
}

bool CBtTablePrintout::thumbnailRowFits(int row, int used)
{
    // This loads the images from the database on every call, just to learn the first thumbnail
    // row's height. A row without images needs no extra height.
    const QList<QImage> images = loadThumbnails(row);
    int height = 0;
    thumbnailRow(images, &height);
    return used + height <= contentHeight;
}

// How many of the images, from the front, make one thumbnail row, and its height.
int CBtTablePrintout::thumbnailRow(const QList<QImage>& images, int* height) const
{
    const int right = leftMarginPx + printableWidth;
    int x = leftMarginPx;
    int taken = 0;
    *height = 0;
    for (const QImage& image : images) {
        // Images are taken greedily from left to right. The first one is always taken, even if
        // wider than the page. Example: a width of 2000, images 800 wide and a gap of 30 give two
        // images per row (the third would end at 2460).
        if (taken > 0 && x + image.width() > right)
            break;
        *height = std::max(*height, image.height());
        x += image.width() + cellUnit[2];
        ++taken;
    }
    return taken;
}

int CBtTablePrintout::paintThumbnails(QPainter* painter, int row, int used, bool measuring,
                                      QList<QImage>& pending)
{
    if (pending.isEmpty())
        pending = loadThumbnails(row);
    while (!pending.isEmpty()) {
        int height = 0;
        const int taken = thumbnailRow(pending, &height);
        // A thumbnail row that overflows a page with content stops here. The rest stays in pending
        // for the next page, and a fresh page always takes at least one row.
        if (used + height > contentHeight && used > 0)
            break;
        if (!measuring) {
            resetClip(painter);
            int x = leftMarginPx;
            const int bottom = contentTop + used + height;
            for (int i = 0; i < taken; ++i) {
                const QImage& image = pending.at(i);
                // Images in a row share a bottom edge, so shorter ones line up at the bottom.
                painter->drawImage(x, bottom - image.height(), image);
                x += image.width() + cellUnit[2];
            }
        }
        used += height + cellUnit[0];
        pending.erase(pending.begin(), pending.begin() + taken);
    }
    return used;
}

QList<QImage> CBtTablePrintout::loadThumbnails(int row)
{
    QList<QImage> images;
    QSqlDatabase* db = MXVDocument::getDatabase();
    // Without an open database or a printer, the row gets no thumbnails.
    if (!db || !db->isOpen() || !printer)
        return images;
    // The thumbnail box is given in inches and converted to device pixels at the printer's
    // resolution.
    const int boxWidth = int(printer->resolution() * thumbnailWidthInch);
    const int boxHeight = int(printer->resolution() * thumbnailHeightInch);
    QSqlQuery query(*db);
    query.prepare(QStringLiteral("SELECT image.thumbnail FROM entry_photo, image ON "
                                 "image.id=entry_photo.photo_image_id WHERE entry_photo.relation_id=:id "
                                 "ORDER BY entry_photo.pos ASC"));
    query.bindValue(QStringLiteral(":id"), rows.at(row).value(photoIdColumn).toInt());
    if (query.exec()) {
        while (query.next()) {
            const QImage image = MXVDocument::decodeStoredImage(query.value(0).toByteArray());
            // Images that fail to decode are skipped; the others keep their stored order.
            if (!image.isNull())
                images.append(scaleImage(image, boxWidth, boxHeight));
        }
    }
    showSqlError(query.lastError(), QStringLiteral("CBtPrintoutReport"), QStringLiteral("getDfcyImage"),
                 2868);
    return images;
}

// --- texts ---------------------------------------------------------------------------

QString CBtTablePrintout::timeText(const QString& isoTime)
{
    const QTime time = QTime::fromString(isoTime.trimmed(), Qt::ISODate);
    // Midnight counts as no time, so "00:00" prints nothing. "07:30:15" gives "07:30".
    if (!time.isValid() || (time.hour() == 0 && time.minute() == 0))
        return QString();
    return time.toString(QStringLiteral("hh:mm"));
}

QString CBtTablePrintout::prefixedDate(const QString& prefix, const QString& isoDate)
{
    // An empty date gives an empty cell with no prefix.
    if (isoDate.isEmpty())
        return QString();
    return prefix + dateWithDayName(isoDate);
}

void CBtTablePrintout::appendLine(QString& text, const QString& line)
{
    if (line.isEmpty())
        return;
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += line;
}

QString CBtTablePrintout::printText(int index, const QString& value)
{
    QString text = CBtTexts::text(index);
    // Every "%1" in the print text is replaced by the value.
    text.replace(QLatin1String("%1"), value);
    return text;
}

// --- sorting ---------------------------------------------------------------------------

void CBtTablePrintout::sortRows(const QBitArray& sortFlags)
{
    // Bit 0 chooses the date over the company, and bit 1 chooses ascending. Ties go to the company
    // ascending when sorting by date, and to the date ascending when sorting by company. The sort
    // is stable, so full ties keep their reading order.
    const bool byDate = bit(sortFlags, 0);
    const bool ascending = bit(sortFlags, 1);
    const int dateColumn = sortDateColumn;
    const int textColumn = sortTextColumn;
    struct Keyed
    {
        QDate date;
        QString company;
        QStringList row;
    };
    QVector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const QStringList& row : qAsConst(rows))
        keyed.append(
            {QDate::fromString(row.value(dateColumn), Qt::ISODate), row.value(textColumn).toLower(), row});

    // A text that is no date counts as earlier than every date.
    const auto dateLess = [](const QDate& a, const QDate& b) {
        if (!a.isValid() || !b.isValid())
            return !a.isValid() && b.isValid();
        return a < b;
    };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (byDate) {
            if (dateLess(a.date, b.date) || dateLess(b.date, a.date))
                return ascending ? dateLess(a.date, b.date) : dateLess(b.date, a.date);
            return a.company < b.company;
        }
        if (a.company != b.company)
            return ascending ? a.company < b.company : b.company < a.company;
        return dateLess(a.date, b.date);
    });
    rows.clear();
    for (Keyed& k : keyed)
        rows.append(std::move(k.row));
}

// --- reading -----------------------------------------------------------------------------

QString CBtTablePrintout::companyColumns()
{
    // This gives "company.type, company.firstname, …" in kCompanyColumns order, matching
    // companyMap.
    QStringList columns;
    for (const char* column : kCompanyColumns)
        columns << QStringLiteral("company.") + QLatin1String(column);
    return columns.join(QStringLiteral(", "));
}

CBtTablePrintout::ListStatements CBtTablePrintout::listStatements(const QString& table,
                                                                  const QStringList& columns,
                                                                  const QString& condition,
                                                                  int withCompanyLine, int withoutCompanyLine)
{
    QStringList selected;
    for (const QString& column : columns)
        selected << table + QLatin1Char('.') + column;
    selected << QStringLiteral("entry.inspection_date");
    // Every statement joins the entry so the report date can be selected and filtered.
    const QString from = QStringLiteral(" FROM %1 INNER JOIN entry ON entry.id=%1.entry_id").arg(table);
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition;

    ListStatements statements;
    statements.table = table;
    // The with-company statement joins the company table. "WHERE 1" lets the condition and the
    // later filters be appended, each starting with AND.
    statements.withCompany =
        QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(", ") +
        companyColumns() + from +
        QStringLiteral(" INNER JOIN company ON company.id=%1.company_id WHERE 1").arg(table) + where;
    // The second statement takes rows with no company id or with an id that no longer matches a
    // company, so that no row is read by both statements.
    statements.withoutCompany =
        QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + from +
        QStringLiteral(" WHERE (%1.company_id IS NULL OR NOT EXISTS (SELECT 1 FROM company WHERE "
                       "company.id=%1.company_id))")
            .arg(table) +
        where;
    statements.withCompanyLine = withCompanyLine;
    statements.withoutCompanyLine = withoutCompanyLine;
    return statements;
}

QMap<QString, QString> CBtTablePrintout::companyMap(const QSqlQuery& query)
{
    QMap<QString, QString> company;
    for (const char* column : kCompanyColumns)
        company.insert(QLatin1String(column), fieldText(query, column));
    return company;
}

QString CBtTablePrintout::fieldText(const QSqlQuery& query, const char* column)
{
    // Values are trimmed, and an absent or NULL column gives an empty string.
    return query.value(QLatin1String(column)).toString().trimmed();
}

bool CBtTablePrintout::readListRows(const ListStatements& statements, const QBitArray& filterFlags,
                                    bool dateFilter, QDate fromDate, QDate toDate,
                                    const QList<int>& companyIds, const RowBuilder& buildRow)
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    // Rows are appended to the existing list; nothing here clears it.
    if (!db)
        return false;
    // A reversed range is swapped, and BETWEEN includes both ends. The dates are bound as ISO
    // text.
    if (dateFilter && toDate < fromDate)
        std::swap(fromDate, toDate);
    const QString className = QLatin1String(metaObject()->className());
    // Filter bits: 0 limits the rows to the current entry, 1 adds rows without a company, and 2
    // limits the with-company rows to the chosen companies.
    const bool currentOnly = bit(filterFlags, 0);

    const auto conditions = [&](QString statement) {
        if (dateFilter)
            statement += QStringLiteral(" AND entry.inspection_date BETWEEN :fromDate AND :toDate");
        if (currentOnly)
            statement += QStringLiteral(" AND %1.entry_id=:id").arg(statements.table);
        return statement;
    };
    QSqlQuery query(*db);
    const auto run = [&](const QString& statement, bool withCompany) {
        if (!query.prepare(statement))
            return;
        if (currentOnly)
            query.bindValue(QStringLiteral(":id"), currentEntryId);
        if (dateFilter) {
            query.bindValue(QStringLiteral(":fromDate"), fromDate.toString(Qt::ISODate));
            query.bindValue(QStringLiteral(":toDate"), toDate.toString(Qt::ISODate));
        }
        if (!query.exec())
            return;
        while (query.next())
            rows.append(buildRow(query, withCompany));
    };

    QString first = conditions(statements.withCompany);
    if (bit(filterFlags, 2)) {
        bool ok = false;
        // The company filter applies only to the with-company statement. If the company ids cannot
        // be looked up, nothing is read.
        first += companyFilterClause(statements.table, companyIdsWithFrozenCopies(*db, companyIds, &ok));
        if (!ok)
            return false;
    }
    run(first, true);
    showSqlError(query.lastError(), className, QStringLiteral("read_data"), statements.withCompanyLine);
    // A failing first statement ends the read, so the second statement never runs after an error.
    if (query.lastError().type() != QSqlError::NoError)
        return false;
    if (!bit(filterFlags, 1))
        return true;

    run(conditions(statements.withoutCompany), false);
    showSqlError(query.lastError(), className, QStringLiteral("read_data"), statements.withoutCompanyLine);
    return query.lastError().type() == QSqlError::NoError;
}

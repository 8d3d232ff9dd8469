// The table sections of the daily report printout: two- and three-column
// tables with their row rules and page breaks, the wrapper that shrinks the
// body font until a three-column table fits, and the equipment and workforce
// tables whose columns are sized to their content.
#include "print/CBtPrintoutReport.h"

#include "common/MXVMessageBox.h"
#include "platform/WordBreaking.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <functional>

namespace {
// Returns the largest width that measure reports for any row of the column, or 0 when the column
// has no rows.
int widestRow(const std::function<QRect(const QList<PrintTextCell>&)>& measure, const ReportColumn& column)
{
    int widest = 0;
    for (const QList<PrintTextCell>& row : column)
        widest = std::max(widest, measure(row).width());
    return widest;
}

// The empty list is static, so its address stays valid after the call; printTableBody and
// printContentTable store it as a column's cells pointer when a column has fewer rows than the
// longest one.
const QList<PrintTextCell>& rowOf(const ReportColumn& column, int r)
{
    static const QList<PrintTextCell> none;
    return r < column.size() ? column.at(r) : none;
}

// Gives the row count of the longest column, which sets how many table rows are printed; 0 when
// data is empty.
int longest(const QList<const ReportColumn*>& data)
{
    int rows = 0;
    for (const ReportColumn* column : data)
        rows = std::max(rows, int(column->size()));
    return rows;
}

bool isBlank(const QList<PrintTextCell>& cells)
{
    // Also true for a row with no cells at all, since all_of over an empty range is true.
    return std::all_of(cells.begin(), cells.end(), [](const PrintTextCell& c) { return c.text.isEmpty(); });
}

constexpr int kPlainWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Width floor for the first workforce column, used only when its content is wider than the space
// left by the other five columns.
constexpr int kMinimumFirstWorkforceColumn = 150;
} // namespace

// --- words wider than their column ------------------------------------------------------

ReportColumn CBtPrintoutReport::breakWideWords(QPainter* painter, const QFont& font,
                                               const ReportColumn& column, int width, int flags)
{
    // Works on a copy so the caller's column is left as it was; with no positive width there is
    // nothing to break against and the copy comes back unchanged.
    ReportColumn fitted = column;
    if (width <= 0)
        return fitted;
    // The save/restore pair keeps the caller's painter font, because every cell below switches to
    // its own font or to the given one before measuring.
    painter->save();
    for (QList<PrintTextCell>& row : fitted) {
        for (PrintTextCell& cell : row) {
            painter->setFont(cell.useOwnFont ? cell.font : font);
            cell.text = WordBreaking::wideWordsBroken(painter, cell.text, width, flags);
        }
    }
    painter->restore();
    return fitted;
}

QList<ReportColumn> CBtPrintoutReport::wordsBrokenInColumns(QPainter* painter,
                                                            const QList<TableColumn>& columns,
                                                            const QList<const ReportColumn*>& data) const
{
    // Only columns that wrap get their too-long words broken at the column width; other columns
    // are copied as they are. data needs at least as many entries as columns, since data.at(c) is
    // read for each column.
    QList<ReportColumn> fitted;
    for (int c = 0; c < columns.size(); ++c) {
        const TableColumn& column = columns.at(c);
        fitted << ((column.flags & Qt::TextWordWrap)
                       ? breakWideWords(painter, bodyFont, *data.at(c), column.width, column.flags)
                       : *data.at(c));
    }
    return fitted;
}

// --- pure width rules ------------------------------------------------------------------

QPair<int, int> CBtPrintoutReport::twoColumnWidths(int avail0, int cellW, int widthMode, int content1,
                                                   int content2)
{
    // half is one column's share after one gutter. Mode 1 fits the first column to its content up
    // to half and gives the rest to the second; mode 2 does the same for the second. Example:
    // avail0 1000, cellW 20, content1 300 gives half 490 and widths 300 and 680. Any other mode
    // takes two gutters off and splits evenly: 480 and 480.
    const int half = (avail0 - cellW) / 2;
    if (widthMode == 1) {
        const int w1 = std::min(half, content1);
        return qMakePair(w1, avail0 - cellW - w1);
    }
    if (widthMode == 2) {
        const int w2 = std::min(half, content2);
        return qMakePair(avail0 - cellW - w2, w2);
    }
    const int w = (avail0 - 2 * cellW) / 2;
    return qMakePair(w, w);
}

bool CBtPrintoutReport::threeColumnWidths(int avail, const double (&f)[3], const int (&m)[3], int (&w)[3])
{
    // If the minimums alone need more than the space, no split can hold them.
    if (m[0] + m[1] + m[2] > avail)
        return false;
    for (int i = 0; i < 3; ++i)
        w[i] = int(avail * f[i]);
    // Each flag marks a column whose proportional share is below its minimum and must be widened
    // to that minimum.
    const bool s0 = m[0] > w[0];
    const bool s1 = m[1] > w[1];
    const bool s2 = m[2] > w[2];
    // With two columns short, both get their minimums and the third takes whatever is left, but
    // never less than its own minimum.
    if (s0 && s1) {
        w[0] = m[0];
        w[1] = m[1];
        w[2] = std::max(avail - m[0] - m[1], m[2]);
    } else if (s0 && s2) {
        w[0] = m[0];
        w[2] = m[2];
        w[1] = std::max(avail - m[0] - m[2], m[1]);
    } else if (s1 && s2) {
        w[1] = m[1];
        w[2] = m[2];
        w[0] = std::max(avail - m[1] - m[2], m[0]);
    } else if (s0 || s1 || s2) {
        // One column is widened to its minimum; the other two (i, j) share the rest.
        const int k = s0 ? 0 : (s1 ? 1 : 2);
        // i and j are the two indexes other than k, in ascending order.
        const int i = k == 0 ? 1 : 0;
        const int j = k == 2 ? 1 : 2;
        w[k] = m[k];
        const int rest = avail - m[k];
        // The remainder is split between i and j in the ratio of their fractions. Example: avail
        // 900, f 0.5/0.25/0.25, m 100/300/100 gives shares 450/225/225, so only column 1 is short;
        // it gets 300 and the other 600 splits into 400 and 200, which sum to 900.
        w[i] = int(rest * f[i] / (f[i] + f[j]));
        w[j] = int(rest * f[j] / (f[i] + f[j]));
        // If the ratio split starves one of the pair, that one is raised to its minimum and the
        // other gets the rest; failing when that rest is below the other's minimum.
        if (w[i] < m[i]) {
            w[i] = m[i];
            w[j] = avail - m[k] - m[i];
            if (w[j] < m[j])
                return false;
        } else if (w[j] < m[j]) {
            w[j] = m[j];
            w[i] = avail - m[k] - m[j];
            if (w[i] < m[i])
                return false;
        }
    }
    // Final guard that the chosen widths fit in the space.
    return w[0] + w[1] + w[2] <= avail;
}

bool CBtPrintoutReport::threeColumnWidthsBreakingWords(int avail, const double (&f)[3], int (&m)[3],
                                                       int (&w)[3])
{
    // Returns the widths through w and lowers entries of m in place; callers get the capped
    // minimums back.
    if (avail <= 0)
        return false;
    // Each failed pass caps the minimum that exceeds its proportional share by the most at that
    // share, which means words longer than the share will be broken. Once no minimum exceeds its
    // share no column is picked and the function returns false, so the loop ends.
    while (!threeColumnWidths(avail, f, m, w)) {
        int widest = -1;
        int excess = 0;
        for (int i = 0; i < 3; ++i) {
            const int share = int(avail * f[i]);
            if (m[i] - share > excess) {
                excess = m[i] - share;
                widest = i;
            }
        }
        if (widest < 0)
            return false;
        m[widest] = int(avail * f[widest]);
    }
    return true;
}

QList<int> CBtPrintoutReport::equipmentWidths(int avail0, int cellW, int mB, bool hasA, bool hasB, bool hasC,
                                              bool showEmpty)
{
    // inner is the space after the two gutters between the three columns; a width of 0 marks a
    // column that is not drawn. Example: avail0 1000, cellW 20, mB 200 with all three present
    // gives 380, 200 and 380.
    const int inner = avail0 - 2 * cellW;
    if (hasA && hasB)
        return hasC ? QList<int>{(inner - mB) / 2, mB, (inner - mB) / 2} : QList<int>{inner - mB, mB, 0};
    if (hasA)
        return hasC || showEmpty ? QList<int>{inner / 2, 0, inner / 2} : QList<int>{avail0, 0, 0};
    if (hasB)
        return hasC || showEmpty ? QList<int>{0, mB, inner - mB} : QList<int>{0, avail0, 0};
    if (showEmpty)
        return {inner / 2, 0, inner / 2};
    return {0, 0, avail0};
}

// --- row routines of the two- and three-column tables ------------------------------------

bool CBtPrintoutReport::firstParagraphOverflows(QPainter* painter, const QFont& font,
                                                const QList<TableColumn>& columns)
{
    // Lays out only the first cell of each non-empty column at the current y and reports whether
    // its first paragraph would cross the content bottom, so the caller can move the whole row to
    // a new page before drawing any of it.
    for (const TableColumn& column : columns) {
        if (column.cells->isEmpty())
            continue;
        const QList<Paragraph> paragraphs =
            cellParagraphs(painter, font, column.width, column.cells->first(), BlockFlags, false, false);
        if (!paragraphs.isEmpty() && currentY + paragraphs.first().height > contentBottom)
            return true;
    }
    return false;
}

bool CBtPrintoutReport::twoLinesOverflow(QPainter* painter, const QFont& font,
                                         const QList<TableColumn>& columns)
{
    // Walks the row's cells index by index from a shared top, summing lines per column. The answer
    // is true only when an overflow happens while no column has yet placed more than one line,
    // which would leave a single line above the break; as soon as some column holds two or more
    // lines the answer is false.
    int cellCount = 0;
    for (const TableColumn& column : columns)
        cellCount = std::max(cellCount, int(column.cells->size()));
    QVector<int> lines(columns.size(), 0);
    int top = currentY;
    for (int k = 0; k < cellCount; ++k) {
        bool overflow = false;
        int lowest = top;
        for (int c = 0; c < columns.size(); ++c) {
            const TableColumn& column = columns.at(c);
            if (k >= column.cells->size())
                continue;
            int y = top;
            for (const Paragraph& p :
                 cellParagraphs(painter, font, column.width, column.cells->at(k), BlockFlags, false, false)) {
                if (y + p.height > contentBottom) {
                    overflow = true;
                    break;
                }
                y += p.height;
                lines[c] += p.lines;
            }
            lowest = std::max(lowest, y);
        }
        const int most = *std::max_element(lines.begin(), lines.end());
        if (overflow || most > 1)
            return overflow && most < 2;
        top = lowest;
    }
    return false;
}

int CBtPrintoutReport::widowBreakLine(QPainter* painter, const QFont& font, const QList<TableColumn>& columns)
{
    // Empty paragraphs count as lines only in two-column tables; the same rule is passed to
    // drawRowColumns.
    const bool emptyTakesLine = columns.size() == 2;
    const int n = columns.size();
    QVector<QList<int>> linesLastFirst(n);
    QVector<int> total(n, 0), pageLines(n, 0), pageParagraphs(n, 0);
    int cellCount = 0;
    for (const TableColumn& column : columns)
        cellCount = std::max(cellCount, int(column.cells->size()));

    // A trial layout: painting is switched off, the row is run through any page breaks it needs,
    // and the saved state is put back afterwards so nothing of the trial remains.
    const LayoutState saved = saveLayoutState();
    paintPass = false;
    int top = currentY;
    for (int k = 0; k < cellCount; ++k) {
        QVector<QList<Paragraph>> pending(n);
        QVector<int> next(n, 0);
        for (int c = 0; c < n; ++c) {
            if (k < columns.at(c).cells->size())
                pending[c] = cellParagraphs(painter, font, columns.at(c).width, columns.at(c).cells->at(k),
                                            BlockFlags, false, emptyTakesLine);
        }
        for (;;) {
            // The y where content starts on a new page, below the report header and one gap.
            const int pageTop = contentTop + reportHeaderHeight + cellH;
            bool stopped = false;
            int lowest = top;
            for (int c = 0; c < n; ++c) {
                int y = top;
                while (next[c] < pending[c].size()) {
                    const Paragraph& p = pending[c].at(next[c]);
                    // A paragraph moves on to the next page only if it has content, crosses the
                    // bottom and the y is not already the page top; a paragraph taller than a page
                    // is therefore placed anyway instead of breaking forever.
                    if (!p.empty && y + p.height > contentBottom && y != pageTop) {
                        stopped = true;
                        break;
                    }
                    y += p.height;
                    total[c] += p.lines;
                    pageLines[c] += p.lines;
                    ++pageParagraphs[c];
                    // Line counts are stored newest first, so mid(pageParagraphs) below skips the
                    // paragraphs that landed on the last page.
                    linesLastFirst[c].prepend(p.lines);
                    ++next[c];
                }
                lowest = std::max(lowest, y);
            }
            if (!stopped) {
                top = lowest;
                break;
            }
            // The per-page counters restart on each break, so after the loop they hold only the
            // last page's lines and paragraphs.
            std::fill(pageLines.begin(), pageLines.end(), 0);
            std::fill(pageParagraphs.begin(), pageParagraphs.end(), 0);
            breakPageKeepingFont(painter);
            top = currentY;
        }
    }
    restoreLayoutState(saved);

    int result = -1;
    // widowRule is asked per column with the earlier paragraphs' lines, the last page's lines and
    // the total; the smallest non-negative answer wins, and -1 stays when no column asks for a
    // break. A 0 makes printTableBody start a new page before the row; a positive value becomes
    // breakAfterLines in drawRowColumns.
    for (int c = 0; c < n; ++c) {
        const int r = widowRule(linesLastFirst[c].mid(pageParagraphs[c]), pageLines[c], total[c], true);
        if (r >= 0 && (result < 0 || r < result))
            result = r;
    }
    return result;
}

int CBtPrintoutReport::drawRowColumns(QPainter* painter, const QFont& font, const QList<TableColumn>& columns,
                                      int breakAfterLines)
{
    // Cells of one index share a top; empty paragraphs take a line only in two-column tables.
    return placeRowColumns(painter, font, columns, breakAfterLines, columns.size() == 2, nullptr);
}

void CBtPrintoutReport::drawColumnRules(QPainter* painter, int bottom)
{
    // Vertical rules run from columnRuleTop to the given bottom at every x in columnRuleXs;
    // measuring passes draw nothing.
    if (!paintPass)
        return;
    resetClip(painter);
    for (int x : columnRuleXs)
        painter->drawLine(x, columnRuleTop, x, bottom);
}

// Places one row's columns side by side from the current y and continues them
// over pages. With columnEnds (the content tables) every column runs through
// all its cells on its own and its end y is reported; otherwise the columns'
// cells of one index start at a common top.
int CBtPrintoutReport::placeRowColumns(QPainter* painter, const QFont& font,
                                       const QList<TableColumn>& columns, int breakAfterLines,
                                       bool emptyTakesLine, QList<int>* columnEnds)
{
    const int n = columns.size();
    int cellCount = 0;
    for (const TableColumn& column : columns)
        cellCount = std::max(cellCount, int(column.cells->size()));
    // In content-table mode one pass handles the whole row, with each column's cells joined into
    // one paragraph list; with no cells at all the loop does not run and currentY is returned.
    if (columnEnds)
        cellCount = std::min(cellCount, 1);
    QVector<int> lines(n, 0);
    QVector<bool> marked(n, false);
    QVector<int> ends(n, currentY);
    int top = currentY;
    for (int k = 0; k < cellCount; ++k) {
        QVector<QList<Paragraph>> pending(n);
        QVector<int> next(n, 0);
        for (int c = 0; c < n; ++c) {
            const TableColumn& column = columns.at(c);
            if (columnEnds) {
                for (const PrintTextCell& cell : *column.cells)
                    pending[c] += cellParagraphs(painter, font, column.width, cell, column.flags,
                                                 column.measureInBaseFont, emptyTakesLine);
            } else if (k < column.cells->size()) {
                pending[c] = cellParagraphs(painter, font, column.width, column.cells->at(k), column.flags,
                                            column.measureInBaseFont, emptyTakesLine);
            }
        }
        for (;;) {
            const int pageTop = contentTop + reportHeaderHeight + cellH;
            bool stopped = false;
            int lowest = top;
            for (int c = 0; c < n; ++c) {
                const TableColumn& column = columns.at(c);
                int y = top;
                while (next[c] < pending[c].size()) {
                    const Paragraph& p = pending[c].at(next[c]);
                    // With emptyTakesLine an empty paragraph only advances y and the line count;
                    // it is never the reason for a page break.
                    if (p.empty && emptyTakesLine) {
                        y += p.height;
                        lines[c] += p.lines;
                        ++next[c];
                        continue;
                    }
                    if (y + p.height > contentBottom && y != pageTop) {
                        stopped = true;
                        break;
                    }
                    // Widow control: once a column has placed breakAfterLines lines, it stops once
                    // for a page break even if there is room left; marked keeps this to one forced
                    // break per column.
                    if (breakAfterLines > 0 && lines[c] >= breakAfterLines && !marked[c]) {
                        marked[c] = true;
                        stopped = true;
                        break;
                    }
                    if (paintPass && !p.empty) {
                        painter->setFont(p.font);
                        drawTextClipped(painter, QRect(column.x + p.left, y, p.width, p.height), p.text,
                                        p.flags);
                    }
                    y += p.height;
                    lines[c] += p.lines;
                    ++next[c];
                }
                // A column with nothing to place ends at the top, so its end never lies below the
                // row.
                ends[c] = pending[c].isEmpty() ? top : y;
                lowest = std::max(lowest, y);
            }
            if (!stopped) {
                top = lowest;
                break;
            }
            // Columns that already placed all their paragraphs have nothing left, so after the
            // break only the unfinished columns continue from the new page's top; the rules of the
            // page left behind run down to its bottom.
            drawColumnRules(painter, contentBottom);
            breakPageKeepingFont(painter);
            top = currentY;
            columnRuleTop = columnRuleBottom = currentY;
        }
    }
    // Paragraphs set their own fonts while drawing, so the caller's font is put back here.
    painter->setFont(font);
    if (columnEnds)
        *columnEnds = ends.toList();
    return top;
}

// --- two- and three-column tables -----------------------------------------------------------

int CBtPrintoutReport::printTableBody(QPainter* painter, const QList<PrintTextCell>& label,
                                      const QList<TableColumn>& columns,
                                      const QList<const ReportColumn*>& data, bool twoColumns)
{
    // Too-long words are broken before any measuring; row counts come from data, which has the
    // same number of rows per column as the broken copy.
    const QList<ReportColumn> fitted = wordsBrokenInColumns(painter, columns, data);
    const int rows = longest(data);
    const int avail0 = printableWidth - labelColumnWidth - cellW;
    const int x1 = leftMarginPx + labelColumnWidth + cellW;
    // The label's bottom is enforced at the end only while afterPageBreak is still false.
    afterPageBreak = false;
    columnRuleTop = columnRuleBottom = currentY;
    int labelBottom = currentY;
    // Three-column tables always draw their rules before a break; two-column tables only when the
    // rules span some height.
    const auto rulesBeforeBreak = [&] {
        if (!twoColumns || columnRuleTop < columnRuleBottom)
            drawColumnRules(painter, columnRuleBottom);
    };
    const auto pageBreak = [&] {
        newPage(painter);
        columnRuleTop = columnRuleBottom = currentY;
    };
    for (int r = 0; r < rows; ++r) {
        // Each row gets its own copy of the columns pointing at row r, or at an empty list for a
        // shorter column.
        QList<TableColumn> row = columns;
        for (int c = 0; c < row.size(); ++c)
            row[c].cells = &rowOf(fitted.at(c), r);
        int breakAfter = -1;
        if (r == 0) {
            const QRect labelRect = measureCells(painter, boldBodyFont, labelColumnWidth, label);
            bool brokeFirst = false;
            // For the first row the label and the row start together: if the label, the first
            // paragraph or a one-line start would not fit, the page breaks before the label is
            // drawn.
            if (currentY + labelRect.height() > contentBottom ||
                firstParagraphOverflows(painter, bodyFont, row) || twoLinesOverflow(painter, bodyFont, row)) {
                pageBreak();
                brokeFirst = true;
            } else {
                breakAfter = widowBreakLine(painter, bodyFont, row);
                if (breakAfter == 0)
                    pageBreak();
            }
            QPoint labelAt(leftMarginPx, currentY);
            labelBottom = currentY + labelRect.height() + cellH;
            drawCellLines(painter, boldBodyFont, &labelAt, labelColumnWidth, label, -1, BlockFlags, false);
            // After a break the widow trial runs again, because its answer depends on the new
            // starting y.
            if (brokeFirst)
                breakAfter = widowBreakLine(painter, bodyFont, row);
        } else if (firstParagraphOverflows(painter, bodyFont, row) ||
                   twoLinesOverflow(painter, bodyFont, row)) {
            // A row that cannot start here closes the rules of the current page before the new
            // page begins.
            rulesBeforeBreak();
            pageBreak();
            breakAfter = widowBreakLine(painter, bodyFont, row);
        } else {
            breakAfter = widowBreakLine(painter, bodyFont, row);
            if (breakAfter == 0) {
                if (columnRuleTop < columnRuleBottom)
                    drawColumnRules(painter, columnRuleBottom);
                pageBreak();
            }
        }
        currentY = drawRowColumns(painter, bodyFont, row, breakAfter);
        columnRuleBottom = currentY;
        // A horizontal rule sits halfway into the gap between rows, not after the last row, and
        // only if it lies above the content bottom.
        if (r + 1 < rows && paintPass && currentY + halfCellH < contentBottom) {
            resetClip(painter);
            painter->drawLine(x1, currentY + halfCellH, x1 + avail0 - 1, currentY + halfCellH);
        }
        currentY += cellH;
    }
    // Closes the rules of the last page part of the table.
    rulesBeforeBreak();
    if (!afterPageBreak && currentY < labelBottom)
        currentY = labelBottom;
    // Always 0; printThreeColumnSection returns this as its printed result.
    return 0;
}

bool CBtPrintoutReport::printTwoColumnSection(QPainter* painter, const QList<PrintTextCell>& label,
                                              const ReportColumn& a, const ReportColumn& b, int widthMode)
{
    // Clears the rule span so rules of an earlier section cannot be drawn for this one.
    columnRuleTop = columnRuleBottom = 0;
    const bool emptyA = isEmptySection(a);
    const bool emptyB = isEmptySection(b);
    // With both columns empty something is printed only when empty categories are shown; one empty
    // column turns the table into a one-column section.
    if (emptyA && emptyB)
        return displayEmptyCategories && printOneColumnSection(painter, label, b);
    if (emptyB)
        return printOneColumnSection(painter, label, a);
    if (emptyA)
        return printOneColumnSection(painter, label, b);

    const int avail0 = printableWidth - labelColumnWidth - cellW;
    const int half = (avail0 - cellW) / 2;
    // Rows are measured within half the width, and only the column that widthMode sizes to its
    // content is measured at all.
    const auto measure = [&](const QList<PrintTextCell>& row) {
        return measureCells(painter, bodyFont, half, row);
    };
    const int content1 = widthMode == 1 ? widestRow(measure, a) : 0;
    const int content2 = widthMode == 2 ? widestRow(measure, b) : 0;
    const QPair<int, int> widths = twoColumnWidths(avail0, cellW, widthMode, content1, content2);
    TableColumn first;
    first.x = leftMarginPx + labelColumnWidth + cellW;
    first.width = widths.first;
    TableColumn second;
    second.x = first.x + first.width + cellW;
    second.width = widths.second;
    // One vertical rule in the middle of the gutter between the two columns.
    columnRuleXs = {second.x - halfCellW};
    printTableBody(painter, label, {first, second}, {&a, &b}, true);
    return true;
}

int CBtPrintoutReport::printThreeColumnSection(QPainter* painter, const QList<PrintTextCell>& label,
                                               const ReportColumn& a, const ReportColumn& b,
                                               const ReportColumn& c, double fracA, double fracB,
                                               double fracC)
{
    columnRuleTop = columnRuleBottom = 0;
    const bool hasA = !isEmptySection(a);
    const bool hasB = !isEmptySection(b);
    const bool hasC = !isEmptySection(c);
    // Result codes for printFittedSection: 0 printed, -1 nothing printed, -2 the columns do not
    // fit.
    const auto done = [](bool printed) { return printed ? 0 : -1; };
    // With any column empty the table falls back to two or one columns; with all three empty, c is
    // printed as one column only when empty categories are shown.
    if (!(hasA && hasB && hasC)) {
        if (hasA && hasB)
            return done(printTwoColumnSection(painter, label, a, b, 0));
        if (hasA && hasC)
            return done(printTwoColumnSection(painter, label, a, c, 0));
        if (hasB && hasC)
            return done(printTwoColumnSection(painter, label, b, c, 0));
        if (hasA)
            return done(printOneColumnSection(painter, label, a));
        if (hasB)
            return done(printOneColumnSection(painter, label, b));
        if (hasC || displayEmptyCategories)
            return done(printOneColumnSection(painter, label, c));
        return -1;
    }

    // Three gutters are left out: one after the label and two between the columns.
    const int avail = printableWidth - labelColumnWidth - 3 * cellW;
    const double fractions[3] = {fracA, fracB, fracC};
    const auto measure = [&](const QList<PrintTextCell>& row) {
        // Rows are measured at a width of 1, so the minimums are the widths the rows need when
        // wrapped as narrowly as they allow.
        return measureCells(painter, bodyFont, 1, row);
    };
    int minimums[3] = {widestRow(measure, a), widestRow(measure, b), widestRow(measure, c)};
    int widths[3] = {0, 0, 0};
    // The word-breaking variant lowers the minimums in place until the fractions can hold them.
    const bool fits = breakLongWords ? threeColumnWidthsBreakingWords(avail, fractions, minimums, widths)
                                     : threeColumnWidths(avail, fractions, minimums, widths);
    if (!fits)
        return -2;
    QList<TableColumn> columns;
    // Each column starts one gutter after the end of the previous one.
    int x = leftMarginPx + labelColumnWidth + cellW;
    for (int w : widths) {
        TableColumn column;
        column.x = x;
        column.width = w;
        columns << column;
        x += w + cellW;
    }
    columnRuleXs = {columns.at(1).x - halfCellW, columns.at(2).x - halfCellW};
    return printTableBody(painter, label, columns, {&a, &b, &c}, false);
}

int CBtPrintoutReport::printFittedSection(QPainter* painter, QString title, QString subtitle,
                                          const ReportColumn& a, const ReportColumn& b, const ReportColumn& c,
                                          double fracA, double fracB, double fracC)
{
    // The subtitle, if any, is a second label cell in the small body font.
    QList<PrintTextCell> label{PrintTextCell(title)};
    if (!subtitle.isEmpty())
        label << PrintTextCell(subtitle, smallBodyFont, true);
    // Whatever happens below, the next section and the next printout get the
    // body font as it was.
    const QFont remembered = bodyFont;
    const auto restoreFont = qScopeGuard([&] { bodyFont = remembered; });
    bool reduced = false;
    // Each -2 tries again one point smaller; reaching 5 stops the loop before 5 is tried, so 6
    // points is the smallest size used. Example: from 10 points the sizes 9, 8, 7 and 6 are tried.
    int size = remembered.pointSize();
    int result = printThreeColumnSection(painter, label, a, b, c, fracA, fracB, fracC);
    while (result == -2) {
        reduced = true;
        --size;
        if (size <= 5)
            break;
        bodyFont.setPointSize(size);
        result = printThreeColumnSection(painter, label, a, b, c, fracA, fracB, fracC);
    }
    if (result == -2) {
        // No size down to 6 points holds the longest words: the table keeps
        // the body font and such a word breaks inside its column.
        bodyFont = remembered;
        reduced = false;
        breakLongWords = true;
        result = printThreeColumnSection(painter, label, a, b, c, fracA, fracB, fracC);
        // Only this one retry breaks long words; the flag is cleared again so other sections are
        // unaffected.
        breakLongWords = false;
    }
    if (result == -2) {
        // Not even room for the columns' shares.
        if (paintPass)
            MXVMessageBox::critical(
                nullptr, tr("Fehler"),
                tr("Der Bereich %1 konnte nicht formatiert werden.\nBitte wählen Sie eine "
                   "Schriftgröße kleiner als 6-Punktschrift.")
                    .arg(title));
        return FitFailed;
    }
    if (result == -1)
        return FitNothing;
    // Set whenever the section printed something, at full or reduced size.
    groupPrinted = true;
    if (!reduced)
        return FitPrinted;
    if (paintPass)
        MXVMessageBox::warning(nullptr, tr("Warnung"),
                               tr("Der Bereich %1 konnte nicht formatiert werden.\n Die Schriftgröße wurde "
                                  "herabgesetzt.")
                                   .arg(title));
    return FitReduced;
}

// --- equipment and workforce tables ----------------------------------------------------------

bool CBtPrintoutReport::printContentTable(QPainter* painter, const QList<PrintTextCell>& label,
                                          QList<TableColumn> columns, const QList<const ReportColumn*>& data,
                                          bool workforce)
{
    // The label is drawn first, on a new page if it would not fit; the rows then start beside it.
    const QRect labelRect = measureCells(painter, boldBodyFont, labelColumnWidth, label);
    if (currentY + labelRect.height() > contentBottom)
        newPage(painter);
    QPoint labelAt(leftMarginPx, currentY);
    const int labelBottom = currentY + labelRect.height() + cellH;
    drawCellLines(painter, boldBodyFont, &labelAt, labelColumnWidth, label, -1, BlockFlags, false);
    // Reset after the label so a break while placing the label does not count; only breaks while
    // placing the rows stop the label bottom from being enforced.
    afterPageBreak = false;

    const QList<ReportColumn> fitted = wordsBrokenInColumns(painter, columns, data);
    const int rows = longest(data);
    const int xA = leftMarginPx + labelColumnWidth + cellW;
    const int avail0 = printableWidth - labelColumnWidth - cellW;
    painter->setFont(bodyFont);
    // h is the body font's extent of TextUnit; the workforce marks below measure column heights in
    // units of it.
    const int h = textExtent(painter, TextUnit).height();
    columnRuleTop = columnRuleBottom = currentY;
    for (int r = 0; r < rows; ++r) {
        int rowHeight = 0;
        // The row's height is its tallest cell at the column widths and flags.
        for (int c = 0; c < columns.size(); ++c) {
            columns[c].cells = &rowOf(fitted.at(c), r);
            rowHeight = std::max(rowHeight, measureCellLines(painter, bodyFont, columns.at(c).width,
                                                             *columns.at(c).cells, columns.at(c).flags)
                                                .height());
        }
        // The row goes to a new page if it would cross the bottom, unless it already starts at the
        // page top, where moving it would not help.
        if (currentY - 1 + rowHeight > contentBottom && currentY != contentTop + reportHeaderHeight + cellH) {
            newPage(painter);
            columnRuleTop = columnRuleBottom = currentY;
        }
        QList<int> ends;
        // Each column runs through its cells independently and reports its own end; there is no
        // widow break here.
        const int bottom = placeRowColumns(painter, bodyFont, columns, -1, true, &ends);
        // The row's top on the page where it ends.
        const int rowTop =
            bottom == currentY ? currentY : std::min(currentY, *std::min_element(ends.begin(), ends.end()));
        if (workforce && paintPass) {
            const auto tall = [&](int c) {
                // A column counts as tall when it has text and ends more than 1.5 line heights
                // below the row top. Example: with h 20, a column ending 50 below rowTop is tall
                // and its mark sits 30 above its end.
                return !isBlank(*columns.at(c).cells) && ends.at(c) - rowTop > 1.5 * h;
            };
            const bool markB = tall(1);
            // Column 2 is marked only when column 1 has text; the shared mark spans columns 1 and
            // 2 with a 5-unit inset and sits relative to column 1's end.
            const bool markC = !isBlank(*columns.at(1).cells) && tall(2);
            const bool markF = tall(5);
            resetClip(painter);
            if (markB || markC) {
                const int y = int(ends.at(1) - 1.5 * h);
                painter->drawLine(columns.at(1).x + 5, y, columns.at(2).x + columns.at(2).width - 5, y);
            }
            if (markF) {
                const int y = int(ends.at(5) - 1.5 * h);
                painter->drawLine(columns.at(5).x + 5, y, columns.at(5).x + columns.at(5).width - 5, y);
            }
        }
        // The row ends at the lowest column end, and rules are drawn after every row down to that
        // end.
        currentY = std::max(currentY, *std::max_element(ends.begin(), ends.end()));
        columnRuleBottom = currentY;
        if (r + 1 < rows && paintPass && currentY + halfCellH < contentBottom) {
            resetClip(painter);
            painter->drawLine(xA, currentY + halfCellH, xA + avail0 - 1, currentY + halfCellH);
        }
        currentY += cellH;
        drawColumnRules(painter, columnRuleBottom);
    }
    if (!afterPageBreak && currentY < labelBottom)
        currentY = labelBottom;
    return true;
}

bool CBtPrintoutReport::printEquipmentSection(QPainter* painter, const QList<PrintTextCell>& label,
                                              const ReportColumn& a, const ReportColumn& b,
                                              const ReportColumn& c)
{
    const bool hasA = !isEmptySection(a);
    const bool hasB = !isEmptySection(b);
    const bool hasC = !isEmptySection(c);
    if (!hasA && !hasB && !hasC && !displayEmptyCategories)
        return false;
    const int avail0 = printableWidth - labelColumnWidth - cellW;
    const int inner = avail0 - 2 * cellW;
    const auto measure = [&](const QList<PrintTextCell>& row) {
        return measureCells(painter, bodyFont, inner, row);
    };
    // The middle column is sized to its widest row, capped at the inner width.
    const int mB = std::min(inner, widestRow(measure, b));
    const QList<int> w = equipmentWidths(avail0, cellW, mB, hasA, hasB, hasC, displayEmptyCategories);
    const int xA = leftMarginPx + labelColumnWidth + cellW;
    // An absent A or B takes no space, so the next column starts where it would have.
    const int xB = hasA ? xA + w.at(0) + cellW : xA;
    const int xC = hasB ? xB + w.at(1) + cellW : xB;
    QList<TableColumn> columns{TableColumn(), TableColumn(), TableColumn()};
    columns[0].x = xA;
    columns[1].x = xB;
    columns[2].x = xC;
    for (int i = 0; i < 3; ++i)
        columns[i].width = w.at(i);
    columns[0].flags = columns[2].flags = kPlainWrapFlags;
    // The middle column does not wrap, so wordsBrokenInColumns leaves its words whole.
    columns[1].flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    columnRuleXs.clear();
    // A rule is drawn only between columns that are both present.
    if (hasA && (hasB || hasC))
        columnRuleXs << xB - halfCellW;
    if (hasB && hasC)
        columnRuleXs << xC - halfCellW;
    return printContentTable(painter, label, columns, {&a, &b, &c}, false);
}

bool CBtPrintoutReport::printWorkforceSection(QPainter* painter, const QList<PrintTextCell>& label,
                                              const ReportColumn& a, const ReportColumn& b,
                                              const ReportColumn& c, const ReportColumn& d,
                                              const ReportColumn& e, const ReportColumn& f)
{
    const QList<const ReportColumn*> data{&a, &b, &c, &d, &e, &f};
    // With every column empty the section is skipped unless empty categories are shown.
    if (std::all_of(data.begin(), data.end(), [](const ReportColumn* col) { return isEmptySection(*col); }) &&
        !displayEmptyCategories)
        return false;
    const int avail0 = printableWidth - labelColumnWidth - cellW;
    QList<int> w{0, 0, 0, 0, 0, 0};
    // Columns 1 to 5 are measured in a rect as wide as the whole table area, so they take their
    // natural widths.
    for (int i = 1; i < 6; ++i) {
        w[i] = widestRow(
            [&](const QList<PrintTextCell>& row) {
                return measureCellsInRect(painter, bodyFont, QRect(0, 0, avail0, contentBottom), row);
            },
            *data.at(i));
    }
    const int rest = avail0 - (w[1] + w[2] + w[3] + w[4] + w[5]);
    // 3.2 gutters are the sum of the five gaps set below: 1, 0.5, 1, 0.2 and 0.5 of cellW.
    const int space = int(rest - 3.2 * cellW);
    const int nA = widestRow(
        [&](const QList<PrintTextCell>& row) { return measureCells(painter, bodyFont, space, row); }, a);
    const int slack = space - nA;
    // When the first column's content fits, nA + slack equals space, so it takes the whole rest;
    // otherwise it gets space but at least the fixed minimum. Example: avail0 1200, columns 1 to 5
    // at 500 and cellW 20 give rest 700 and space 636.
    w[0] = slack >= 0 ? nA + slack : std::max(space, kMinimumFirstWorkforceColumn);

    QList<TableColumn> columns;
    for (int i = 0; i < 6; ++i)
        columns << TableColumn();
    columns[0].x = leftMarginPx + labelColumnWidth + cellW;
    columns[1].x = columns[0].x + w[0] + cellW;
    columns[2].x = int(columns[1].x + w[1] + 0.5 * cellW);
    columns[3].x = columns[2].x + w[2] + cellW;
    columns[4].x = int(columns[3].x + w[3] + 0.2 * cellW);
    columns[5].x = int(columns[4].x + w[4] + 0.5 * cellW);
    const int flags[6] = {
        BlockFlags,
        Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
        Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
        Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
        Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
    };
    for (int i = 0; i < 6; ++i) {
        columns[i].width = w[i];
        columns[i].flags = flags[i];
        // Columns 3 and 4 are measured in the base font.
        columns[i].measureInBaseFont = i == 3 || i == 4;
    }
    // Rules sit before column 1 and before column 3, grouping columns 1 and 2.
    columnRuleXs = {columns[1].x - halfCellW, columns[3].x - halfCellW};
    return printContentTable(painter, label, columns, data, true);
}

// The text layout of the daily report printout: measuring and drawing text
// cells paragraph by paragraph with page breaks, the rules that keep two lines
// of a row together and avoid a single line at the top of a page, the
// one-column and rich-text sections and the separator between section groups.
#include "print/CBtPrintoutReport.h"

#include "platform/WordBreaking.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {
// The height of one line of the painter's current font, measured with the printout's text unit. It
// is at least 1 because cellParagraphs divides a paragraph's height by it to count lines.
int unitHeight(QPainter* painter)
{
    return std::max(1, CBtPrintout::textExtent(painter, CBtPrintout::TextUnit).height());
}

// A text document that loads nothing a stored text names: report texts come
// from other computers too and must not pull local files into a printout.
class PrintTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // Every resource that a stored text names, such as an image, resolves to an empty value, so
    // such references draw nothing.
    QVariant loadResource(int type, const QUrl& name) override
    {
        Q_UNUSED(type)
        Q_UNUSED(name)
        return QVariant();
    }
};

// The lines of a paragraph as the painter would wrap it in the width.
QStringList wrappedLines(QPainter* painter, const QString& text, int width, int flags)
{
    // Maps the painter's wrap flags to a text option mode. TextWrapAnywhere wins when both flags
    // are set, and neither flag gives one unwrapped line.
    QTextOption::WrapMode mode = QTextOption::NoWrap;
    if (flags & Qt::TextWrapAnywhere)
        mode = QTextOption::WrapAnywhere;
    else if (flags & Qt::TextWordWrap)
        mode = QTextOption::WordWrap;
    return WordBreaking::layoutLines(painter, text, width, mode);
}
} // namespace

// The paragraphs of a cell, measured. A paragraph taller than a whole page's
// content area is cut into its lines, so it continues over as many pages as
// it needs instead of running past the content bottom.
QList<CBtPrintoutReport::Paragraph> CBtPrintoutReport::cellParagraphs(QPainter* painter, const QFont& font,
                                                                      int width, const PrintTextCell& cell,
                                                                      int flags, bool measureInBaseFont,
                                                                      bool emptyTakesLine)
{
    // The text is drawn in the cell's own font when it has one. With measureInBaseFont, wrapping
    // and line height come from the base font instead, so cells in different fonts count lines in
    // one unit.
    const QFont drawFont = cell.useOwnFont ? cell.font : font;
    const QFont measureFont = measureInBaseFont ? font : drawFont;
    // The font is switched several times below. save and restore hand the caller's font back
    // unchanged.
    painter->save();
    painter->setFont(measureInBaseFont ? font : drawFont);
    const int baseLine = [&] {
        painter->setFont(font);
        return unitHeight(painter);
    }();
    painter->setFont(drawFont);
    const int lineHeight = measureInBaseFont ? baseLine : unitHeight(painter);
    painter->setFont(measureFont);
    // The room of a page below the report header and one cell of spacing, and at least one line.
    // For example, contentTop 100, header 60, cellH 20 and contentBottom 1500 give 1320.
    const int pageRoom = std::max(lineHeight, contentBottom - (contentTop + reportHeaderHeight + cellH));

    QList<Paragraph> result;
    const auto add = [&](const QString& text) {
        Paragraph p;
        p.text = text;
        p.font = drawFont;
        p.flags = flags;
        p.lineHeight = lineHeight;
        // An empty paragraph draws nothing. With emptyTakesLine it still advances one line and
        // counts as one line; otherwise it counts as zero height and zero lines.
        if (text.isEmpty()) {
            p.empty = true;
            p.height = emptyTakesLine ? lineHeight : 0;
            p.lines = emptyTakesLine ? 1 : 0;
        } else {
            // Drawn in the column's width, the text wraps where it was measured;
            // a narrower rectangle (the measured text's) can wrap once more and
            // push the last line out of the row. Only a text wider than the
            // column (a word that cannot wrap) keeps its own rectangle.
            const QRect r = painter->boundingRect(QRect(0, 0, width, 0), flags, text);
            const bool overhangs = r.width() > width;
            p.left = overhangs ? r.left() : 0;
            p.width = overhangs ? r.width() : width;
            p.height = r.height();
            // The line count comes from the measured height: 45 px at a 15 px line gives 3. A
            // remainder is dropped, and at least one line is counted.
            p.lines = std::max(1, r.height() / lineHeight);
        }
        result << p;
    };
    // Each newline starts a paragraph, so two newlines in a row give an empty paragraph between
    // them.
    for (const QString& paragraph : cell.text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            add(paragraph);
            continue;
        }
        const QRect whole = painter->boundingRect(QRect(0, 0, width, 0), flags, paragraph);
        // A paragraph that fits a whole page stays one unit, so it is drawn and moved to a new
        // page as a block.
        if (whole.height() <= pageRoom) {
            add(paragraph);
            continue;
        }
        // An empty wrapped line becomes a single space. It then keeps a line's height and, unlike
        // an empty paragraph, takes part in the page-break checks.
        for (const QString& line : wrappedLines(painter, paragraph, width, flags))
            add(line.isEmpty() ? QStringLiteral(" ") : line);
    }
    painter->restore();
    return result;
}

// Captures every member the layout methods move during a trial run, so a measuring run may break
// pages and then be undone by restoreLayoutState.
CBtPrintoutReport::LayoutState CBtPrintoutReport::saveLayoutState() const
{
    return {currentY,         currentPage,    reportHeaderHeight, columnRuleTop,
            columnRuleBottom, afterPageBreak, paintPass,          groupPrinted};
}

void CBtPrintoutReport::restoreLayoutState(const LayoutState& state)
{
    currentY = state.currentY;
    currentPage = state.currentPage;
    reportHeaderHeight = state.reportHeaderHeight;
    columnRuleTop = state.columnRuleTop;
    columnRuleBottom = state.columnRuleBottom;
    afterPageBreak = state.afterPageBreak;
    paintPass = state.paintPass;
    groupPrinted = state.groupPrinted;
}

// newPage may leave a different font on the painter. The current font is put back so the text
// being laid out continues in it.
void CBtPrintoutReport::breakPageKeepingFont(QPainter* painter)
{
    const QFont font = painter->font();
    newPage(painter);
    painter->setFont(font);
}

// --- measuring -----------------------------------------------------------------------

QRect CBtPrintoutReport::measureCellLines(QPainter* painter, const QFont& font, int width,
                                          const QList<PrintTextCell>& cells, int alignFlags)
{
    // Stacks each paragraph's bounding rectangle below the previous one and returns their union:
    // the total height, and the width of the widest paragraph. An empty paragraph counts as one
    // line of the cell's font, 1 px wide.
    painter->setFont(font);
    QRect result;
    int y = 0;
    for (const PrintTextCell& cell : cells) {
        if (cell.useOwnFont) {
            painter->save();
            painter->setFont(cell.font);
        }
        const int lineHeight = unitHeight(painter);
        for (const QString& paragraph : cell.text.split(QLatin1Char('\n'))) {
            QRect r;
            if (paragraph.isEmpty())
                r = QRect(0, y, 1, lineHeight);
            else
                r = painter->boundingRect(QRect(0, 0, width, 0), alignFlags, paragraph).translated(0, y);
            // Alignment flags may place a line away from the left edge. Moving every line to 0
            // makes the union's width that of the widest line, not the spread of the alignments.
            r.moveLeft(0);
            result = result.isNull() ? r : result.united(r);
            y += r.height();
        }
        if (cell.useOwnFont)
            painter->restore();
    }
    return result;
}

QRect CBtPrintoutReport::measureCells(QPainter* painter, const QFont& font, int width,
                                      const QList<PrintTextCell>& cells)
{
    // Unlike measureCellLines, this skips empty cells entirely and measures each cell's whole text
    // at once with the block flags, stacking cell below cell.
    painter->setFont(font);
    QRect result;
    int y = 0;
    for (const PrintTextCell& cell : cells) {
        if (cell.text.isEmpty())
            continue;
        if (cell.useOwnFont) {
            painter->save();
            painter->setFont(cell.font);
        }
        QRect r = painter->boundingRect(QRect(0, 0, width, 0), BlockFlags, cell.text);
        r.moveTo(0, y);
        result = result.isNull() ? r : result.united(r);
        y += r.height();
        if (cell.useOwnFont)
            painter->restore();
    }
    return result;
}

QRect CBtPrintoutReport::measureCellsInRect(QPainter* painter, const QFont& font, QRect rect,
                                            const QList<PrintTextCell>& cells)
{
    painter->setFont(font);
    QRect result;
    int y = 0;
    for (const PrintTextCell& cell : cells) {
        if (cell.useOwnFont) {
            painter->save();
            painter->setFont(cell.font);
        }
        QRect r = painter->boundingRect(rect, BlockFlags, cell.text);
        r.moveTo(0, y);
        result = result.isNull() ? r : result.united(r);
        // Each cell is placed one full rect height below the previous one, whatever its own text
        // measures, so the cells sit in equal slots.
        y += rect.height();
        if (cell.useOwnFont)
            painter->restore();
    }
    return result;
}

// --- drawing -------------------------------------------------------------------------

int CBtPrintoutReport::drawCellLines(QPainter* painter, const QFont& font, QPoint* origin, int width,
                                     const QList<PrintTextCell>& cells, int breakAfterLines, int alignFlags,
                                     bool measureInBaseFont)
{
    // Paragraphs stack from origin's y and the y below the last one is returned. Drawing happens
    // only on the paint pass, but the measuring pass makes the same page breaks, so both passes
    // end on the same page and y.
    int y = origin->y();
    int lines = 0;
    for (const PrintTextCell& cell : cells) {
        const QList<Paragraph> paragraphs =
            cellParagraphs(painter, font, width, cell, alignFlags, measureInBaseFont, true);
        for (const Paragraph& p : paragraphs) {
            // Empty paragraphs advance without a page-break check, so a blank line at the page end
            // may run past contentBottom.
            if (p.empty) {
                y += p.height;
            } else {
                // A non-empty paragraph that would pass contentBottom starts a new page and is
                // placed at its top.
                if (y + p.height > contentBottom) {
                    breakPageKeepingFont(painter);
                    y = currentY;
                }
                if (paintPass) {
                    painter->setFont(p.font);
                    drawTextClipped(painter, QRect(origin->x() + p.left, y, p.width, p.height), p.text,
                                    p.flags);
                }
                y += p.height;
            }
            // breakAfterLines counts across all cells of the call. When the running count reaches
            // it, the page breaks after that paragraph. The count only grows from 0, so -1 never
            // matches.
            lines += p.lines;
            if (lines == breakAfterLines) {
                breakPageKeepingFont(painter);
                y = currentY;
            }
        }
    }
    // Each paragraph sets its own font while painting, so the base font is put back for the
    // caller.
    painter->setFont(font);
    return y;
}

// --- the two rules of a one-column row -------------------------------------------------

bool CBtPrintoutReport::twoLinesOverflow(QPainter* painter, const QFont& font, QPoint* origin, int width,
                                         const QList<PrintTextCell>& cells)
{
    // True when a non-empty paragraph among those holding the first two lines would pass
    // contentBottom from origin's y. Once more than one line has been counted, the answer is
    // false. A first paragraph of three lines is judged as a whole.
    int y = origin->y();
    int lines = 0;
    for (const PrintTextCell& cell : cells) {
        for (const Paragraph& p : cellParagraphs(painter, font, width, cell, BlockFlags, false, true)) {
            if (!p.empty && y + p.height > contentBottom)
                return true;
            y += p.height;
            lines += p.lines;
            if (lines > 1)
                return false;
        }
    }
    return false;
}

int CBtPrintoutReport::widowRule(QList<int> linesLastFirst, int linesOnLastPage, int totalLines,
                                 bool multiColumn)
{
    // Returns how many lines come before a forced break, so that the last page gets at least two
    // lines, or -1 for no forced break. Example: 10 lines with 1 on the last page and [3, 2]
    // before it: before is 9, the 3-line paragraph moves, so 6 is returned and 4 lines end on the
    // last page.
    if (linesOnLastPage >= 2)
        return -1;
    const int before = totalLines - linesOnLastPage;
    // With several columns, a last page without lines, or with nothing before it, is left as it
    // is.
    if (multiColumn && (linesOnLastPage == 0 || linesLastFirst.isEmpty()))
        return -1;
    int result = before;
    // linesLastFirst holds the line counts of the paragraphs before the last page, nearest first.
    // Whole paragraphs move over until two lines stand there.
    while (linesOnLastPage < 2 && !linesLastFirst.isEmpty()) {
        const int d = linesLastFirst.takeFirst();
        // A paragraph of 12 or more lines is never moved. One column breaks after the lines
        // counted so far; several columns keep the natural break.
        if (d >= 12)
            return multiColumn ? -1 : result;
        result -= d;
        linesOnLastPage += d;
    }
    // With several columns, a result that moves nothing gives -1.
    if (multiColumn && result >= before)
        return -1;
    return result;
}

int CBtPrintoutReport::widowBreakLine(QPainter* painter, const QFont& font, QPoint* origin, int width,
                                      const QList<PrintTextCell>& cells)
{
    // The trial below breaks pages for real. Switching off painting and restoring the saved state
    // afterwards keeps it invisible and leaves the layout where it was.
    const LayoutState saved = saveLayoutState();
    paintPass = false;
    int y = origin->y();
    QList<int> linesLastFirst;
    int total = 0;
    int pageLines = 0;
    int pageParagraphs = 0;
    for (const PrintTextCell& cell : cells) {
        for (const Paragraph& p : cellParagraphs(painter, font, width, cell, BlockFlags, false, true)) {
            // This is the same break rule as drawCellLines, so the trial finds the page where the
            // last lines land. The page counters restart at each break and so end up describing
            // that last page.
            if (!p.empty && y + p.height > contentBottom) {
                breakPageKeepingFont(painter);
                y = currentY;
                pageLines = 0;
                pageParagraphs = 0;
            }
            y += p.height;
            total += p.lines;
            pageLines += p.lines;
            ++pageParagraphs;
            linesLastFirst.prepend(p.lines);
        }
    }
    restoreLayoutState(saved);
    // Dropping the last page's paragraphs leaves those before it, nearest first, as widowRule
    // expects. Without any break the list is empty and pageLines equals total.
    linesLastFirst = linesLastFirst.mid(pageParagraphs);
    return widowRule(linesLastFirst, pageLines, total, false);
}

// --- sections ------------------------------------------------------------------------

bool CBtPrintoutReport::printOneColumnSection(QPainter* painter, const QList<PrintTextCell>& label,
                                              const ReportColumn& rows)
{
    // An empty section prints nothing unless empty categories are shown. false tells the caller
    // that nothing was printed.
    if (isEmptySection(rows) && !displayEmptyCategories)
        return false;
    // The text column starts after the label column and one cell width of gap, and fills the rest
    // of the printable width.
    const int textX = leftMarginPx + labelColumnWidth + cellW;
    const int textWidth = printableWidth - cellW - labelColumnWidth;
    const ReportColumn fitted = breakWideWords(painter, bodyFont, rows, textWidth, BlockFlags);
    bool overflow = false;
    if (!fitted.isEmpty()) {
        QPoint at(textX, currentY);
        overflow = twoLinesOverflow(painter, bodyFont, &at, textWidth, fitted.first());
    }
    const QRect labelRect = measureCells(painter, boldBodyFont, labelColumnWidth, label);
    // A label that does not fit, or a first row whose first two lines would cross contentBottom,
    // moves the whole section to a new page. A label is never left alone at the foot of a page.
    if (overflow || currentY + labelRect.height() > contentBottom)
        newPage(painter);
    QPoint labelAt(leftMarginPx, currentY);
    const int labelTop = currentY;
    drawCellLines(painter, boldBodyFont, &labelAt, labelColumnWidth, label, -1, BlockFlags, false);
    // The y the section must reach so the next one starts below the label, plus one cell of
    // spacing.
    const int labelBottom = labelTop + labelRect.height() + cellH;
    // Cleared so the check after the rows can tell whether any row broke a page, since newPage
    // sets it.
    afterPageBreak = false;
    for (const QList<PrintTextCell>& row : fitted) {
        QPoint at(textX, currentY);
        // Each row first runs a trial to find the break that leaves no single line on a page, then
        // is drawn with that break from the same currentY.
        const int breakAfter = widowBreakLine(painter, bodyFont, &at, textWidth, row);
        at = QPoint(textX, currentY);
        currentY =
            drawCellLines(painter, bodyFont, &at, textWidth, row, breakAfter, BlockFlags, false) + cellH;
    }
    // After a page break the label stands on an earlier page, so its bottom no longer applies.
    if (!afterPageBreak && currentY < labelBottom)
        currentY = labelBottom;
    return true;
}

QString CBtPrintoutReport::adaptHtmlToPrintFont(const QString& html) const
{
    return adaptHtmlToPrintFont(html, bodyFont);
}

namespace {
// The numeric weight of a font in the scale of style sheets (400 normal, 700 bold).
int cssWeight(int qtWeight)
{
    // Picks the nearest entry of the table, and a tie goes to the lower entry. The position gives
    // the hundreds: 50 is nearest the fourth entry and gives 400, 75 gives 700 and 63 gives 600.
    static const int qt[] = {0, 12, 25, 50, 57, 63, 75, 81, 87};
    int best = 0;
    for (int i = 0; i < 9; ++i) {
        if (std::abs(qt[i] - qtWeight) < std::abs(qt[best] - qtWeight))
            best = i;
    }
    return (best + 1) * 100;
}

// Replaces the value after every occurrence of key, up to the next ";", by value.
QString replaceValues(QString text, const QString& key, const QString& value)
{
    // Example: with key "font-size:" and value "9pt", "font-size:12pt;" becomes "font-size:9pt;".
    int from = 0;
    while ((from = text.indexOf(key, from)) >= 0) {
        const int start = from + key.size();
        const int end = text.indexOf(QLatin1Char(';'), start);
        // A key with no ';' after it is left as it stands, together with any later occurrences.
        if (end < 0)
            break;
        text.replace(start, end - start, value);
        // Searching resumes after the inserted value, so a value that contains the key is not
        // replaced again.
        from = start + value.size();
    }
    return text;
}
} // namespace

QString CBtPrintoutReport::adaptHtmlToPrintFont(const QString& html, const QFont& font)
{
    // QFontInfo gives the font as actually resolved, so the family, weight and style are the ones
    // the printer will use.
    const QFontInfo info(font);
    const QString family = info.family();
    // The size the font asks for, not the one the font info reports: the
    // info comes from a font engine shared by every font of the same pixel
    // size, and a smaller font at the printer's resolution may have made it.
    const QString size = QString::number(font.pointSizeF() > 0 ? font.pointSizeF() : info.pointSizeF());
    QString style = QStringLiteral("normal");
    if (info.style() == QFont::StyleItalic)
        style = QStringLiteral("italic");
    else if (info.style() == QFont::StyleOblique)
        style = QStringLiteral("oblique");

    QString text = html;
    const QString bodyStyle = QStringLiteral("body style");
    const int i = text.indexOf(bodyStyle);
    if (i >= 0) {
        // Everything from "body style" to the tag's '>' is replaced by one style attribute
        // carrying the print font. The search starts 10 characters on, the length of "body style".
        const int close = text.indexOf(QLatin1Char('>'), i + 10);
        if (close >= 0) {
            text = text.left(i + bodyStyle.size()) + QStringLiteral("=\"font-family:'") + family +
                   QStringLiteral("'; font-size:") + size + QStringLiteral("pt; font-weight:") +
                   QString::number(cssWeight(info.weight())) + QStringLiteral("; font-style:") + style +
                   QStringLiteral(";\"") + text.mid(close);
        }
    }
    // Inline families and sizes elsewhere are overwritten too, so every span prints in the
    // report's family and size. Span weights and styles stay as written.
    text =
        replaceValues(text, QStringLiteral("font-family:"), QLatin1Char('\'') + family + QLatin1Char('\''));
    text = replaceValues(text, QStringLiteral("font-size:"), size + QStringLiteral("pt"));
    int from = 0;
    const QString lineHeight = QStringLiteral("line-height:");
    // Each line height is removed together with its ';', so the default line spacing applies. The
    // search resumes at the same index because the text has shifted left.
    while ((from = text.indexOf(lineHeight, from)) >= 0) {
        const int end = text.indexOf(QLatin1Char(';'), from);
        if (end < 0)
            break;
        text.remove(from, end - from + 1);
    }
    return text;
}

namespace {
// Holds one HTML text laid out at a given width for the printer, with the body font as its
// default.
struct RichDocument
{
    PrintTextDocument document;
    RichDocument(QPainter* painter, const QFont& body, const QString& html, int width)
    {
        document.setDefaultFont(body);
        document.setHtml(html);
        // With the printer as paint device, the layout measures in the printer's resolution, the
        // same one the painter draws in.
        document.documentLayout()->setPaintDevice(painter->device());
        QTextOption option = document.defaultTextOption();
        // Tab stops fall every twelve spaces' width of the body font, measured on the device.
        option.setTabStopDistance(QFontMetrics(body, painter->device()).horizontalAdvance(QString(12, ' ')));
        document.setDefaultTextOption(option);
        // Without a margin, the first line starts exactly at the slice's y and the layout width is
        // the text column's width.
        document.setDocumentMargin(0);
        document.setTextWidth(width);
    }
};
} // namespace

bool CBtPrintoutReport::firstRichParagraphFits(QPainter* painter, const ReportColumn& rows)
{
    // Only the first cell of the first row is looked at; no rows give an empty text.
    const QString html = rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().text;
    RichDocument rich(painter, bodyFont, adaptHtmlToPrintFont(html),
                      printableWidth - labelColumnWidth - cellW);
    const QTextBlock first = rich.document.begin();
    // A document without a valid first block counts as fitting.
    if (!first.isValid())
        return true;
    return rich.document.documentLayout()->blockBoundingRect(first).height() <= contentBottom - currentY;
}

// A slice shows the lines between two cuts and is clipped at them, so no line
// is drawn in two slices; a text shown whole is not clipped at all, so accents
// above its first line and descenders below its last keep their ink.
void CBtPrintoutReport::drawRichSlice(QPainter* painter, QTextDocument& document, QPoint at, qreal from,
                                      qreal to)
{
    // Rounded up so that a slice ending at the document's height counts as the whole text.
    const qreal height = std::ceil(document.documentLayout()->documentSize().height());
    painter->save();
    // Shifting by -from puts document y from at at.y(): with at.y() 500 and from 300, document y
    // 300 lands at page y 500.
    painter->translate(at.x(), at.y() - from);
    if (from <= 0 && to >= height) {
        painter->setClipping(false);
        document.drawContents(painter);
    } else {
        // The clip rectangle limits drawing to the lines between the two cuts.
        document.drawContents(painter, QRectF(0, from, document.textWidth(), to - from));
    }
    painter->restore();
}

bool CBtPrintoutReport::printRichTextSection(QPainter* painter, const QList<PrintTextCell>& label,
                                             const ReportColumn& rows)
{
    if (isEmptySection(rows) && !displayEmptyCategories)
        return false;
    // Unless empty categories are shown, a section whose first row's HTML holds no plain text
    // prints nothing.
    if (!rows.isEmpty() && !displayEmptyCategories) {
        const QString first = rows.first().isEmpty() ? QString() : rows.first().first().text;
        if (QTextDocumentFragment::fromHtml(first).toPlainText().isEmpty())
            return false;
    }
    const QRect labelRect = measureCells(painter, boldBodyFont, labelColumnWidth, label);
    const bool fits = rows.isEmpty() || firstRichParagraphFits(painter, rows);
    // As in printOneColumnSection, the section moves to a new page when the label does not fit, or
    // when the first paragraph of the first text does not fit the room left.
    if (!fits || currentY + labelRect.height() > contentBottom)
        newPage(painter);
    QPoint labelAt(leftMarginPx, currentY);
    const int labelTop = currentY;
    drawCellLines(painter, boldBodyFont, &labelAt, labelColumnWidth, label, -1, BlockFlags, false);
    const int labelBottom = labelTop + labelRect.height() + cellH;
    afterPageBreak = false;

    const int textWidth = printableWidth - labelColumnWidth - cellW;
    const int sliceX = leftMarginPx + labelColumnWidth + cellW;
    for (const QList<PrintTextCell>& row : rows) {
        const QString html = row.isEmpty() ? QString() : row.first().text;
        RichDocument rich(painter, bodyFont, adaptHtmlToPrintFont(html), textWidth);
        QAbstractTextDocumentLayout* layout = rich.document.documentLayout();
        const int docHeight = int(std::ceil(layout->documentSize().height()));
        const int pageRoom = contentBottom - (contentTop + reportHeaderHeight + cellH);

        // Where a slice may end: below every block, and inside a block taller
        // than a page below each of its lines.
        QList<qreal> cuts;
        // A block's bottom is always a cut. A block taller than pageRoom also gets a cut at each
        // of its lines, so it can be split across pages.
        for (QTextBlock block = rich.document.begin(); block.isValid(); block = block.next()) {
            const QRectF rect = layout->blockBoundingRect(block);
            if (rect.height() > pageRoom && block.layout()) {
                for (int l = 0; l < block.layout()->lineCount(); ++l)
                    cuts << rect.top() + block.layout()->lineAt(l).rect().bottom();
            }
            cuts << rect.bottom();
        }
        // The loop below keeps the last cut that fits. Sorting makes that the largest one.
        std::sort(cuts.begin(), cuts.end());

        qreal offset = 0;
        // Each round draws the largest slice that fits the room left: the whole rest if it fits,
        // otherwise up to the farthest cut in reach. Example: height 900, room 400 and cuts 150,
        // 380, 520, 900 give 0–380, then a new page, then 380–900 if 520 px fit there.
        while (offset < docHeight) {
            const bool freshPage = currentY == contentTop + reportHeaderHeight + cellH;
            const int room = contentBottom - currentY;
            qreal cut = offset;
            if (docHeight - offset <= room) {
                cut = docHeight;
            } else {
                for (qreal c : cuts) {
                    if (c > offset && c - offset <= room)
                        cut = c;
                }
                // When no cut is in reach on a page that is still empty, the slice is cut at the
                // room anyway so the loop advances. On a page that is partly used, nothing is
                // drawn and the next page is tried.
                if (cut == offset && freshPage)
                    cut = offset + std::max(1, room);
            }
            if (cut > offset) {
                if (paintPass)
                    drawRichSlice(painter, rich.document, QPoint(sliceX, currentY), offset, cut);
                // currentY advances by the rounded-up slice height on both passes, so they break
                // at the same places.
                currentY += int(std::ceil(cut - offset));
                offset = cut;
            }
            if (offset >= docHeight)
                break;
            newPage(painter);
        }
        currentY += cellH;
    }
    if (!afterPageBreak && currentY < labelBottom)
        currentY = labelBottom;
    return true;
}

void CBtPrintoutReport::drawGroupSeparator(QPainter* painter)
{
    // The separator is drawn half a cell above currentY, only on the paint pass and only inside
    // the content area. The clip is reset first, and the line ends on the last pixel of the
    // printable width.
    const int y = currentY - halfCellH;
    if (!paintPass || y < contentTop || y > contentBottom)
        return;
    resetClip(painter);
    painter->drawLine(leftMarginPx, y, leftMarginPx + printableWidth - 1, y);
}

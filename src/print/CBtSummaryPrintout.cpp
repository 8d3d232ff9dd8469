#include "print/CBtSummaryPrintout.h"

#include "document/CompanyFilter.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <limits>

namespace {
// A very tall rectangle: lines are measured for their wrapped height.
constexpr int kMeasureHeight = 1000000;

// Whether two blocks hold the same texts in the same fonts (and so measure alike).
bool sameCells(const QList<PrintTextCell>& a, const QList<PrintTextCell>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).text != b.at(i).text || a.at(i).useOwnFont != b.at(i).useOwnFont ||
            (a.at(i).useOwnFont && a.at(i).font != b.at(i).font))
            return false;
    return true;
}

int measureFlags(int flags)
{
    return (flags & ~int(Qt::AlignVertical_Mask)) | Qt::AlignTop;
}
} // namespace

CBtSummaryPrintout::CBtSummaryPrintout(QObject* parent, int currentId, const QList<int>& ids)
    : CBtPrintoutReport(parent, ids)
{
    currentEntryId = currentId;
}

bool CBtSummaryPrintout::companyFilterIds(const QBitArray& filterFlags, const QList<int>& companyIds,
                                          QList<int>* filterIds)
{
    *filterIds = companyIds;
    if (filterFlags.size() < 3 || !filterFlags.testBit(2))
        return true;
    // A chosen company stands for the frozen copies that locked reports made of it.
    QSqlDatabase* db = MXVDocument::getDatabase();
    bool ok = false;
    *filterIds = companyIdsWithFrozenCopies(db ? *db : QSqlDatabase(), companyIds, &ok);
    return ok;
}

QString CBtSummaryPrintout::companyFilterClause(const QList<int>& companyIds, const QString& joiner,
                                                const QString& table)
{
    return ::companyFilterClause(table, companyIds, joiner);
}

void CBtSummaryPrintout::bindDateRange(QSqlQuery& query, QDate fromDate, QDate toDate)
{
    if (fromDate > toDate)
        std::swap(fromDate, toDate);
    query.bindValue(QStringLiteral(":fromDate"), fromDate.toString(Qt::ISODate));
    query.bindValue(QStringLiteral(":toDate"), toDate.toString(Qt::ISODate));
}

QString CBtSummaryPrintout::dateRangeText(const QDate& first, const QDate& last)
{
    const QString firstText = dateWithDayName(first.toString(Qt::ISODate));
    if (first == last)
        return CBtTexts::text(54).replace(QStringLiteral("%2"), firstText);
    return CBtTexts::text(55)
        .replace(QStringLiteral("%2"), firstText)
        .replace(QStringLiteral("%3"), dateWithDayName(last.toString(Qt::ISODate)));
}

bool CBtSummaryPrintout::beginRun(QPainter& painter, int mode, const QString& fileName, const QString& pdfDir)
{
    if (!startOutput(mode != 0 ? OutputPdf : OutputPrinter, pdfDir, fileName, true, PdfKindList))
        return false;
    if (!painter.begin(printer)) {
        abortPrinting(&painter);
        tellPdfNotWritten(nullptr);
        return false;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, 2));
    beginLayout(&painter);
    painter.save();
    painter.setFont(bodyFont);
    const QRect unit = textExtent(&painter, TextUnit);
    painter.restore();
    cellW = unit.width();
    halfCellW = cellW / 2;
    cellH = unit.height();
    halfCellH = cellH / 2;
    indent = 0;
    return true;
}

int CBtSummaryPrintout::drawTitle(QPainter* painter, int y)
{
    painter->save();
    painter->setFont(headingsFont);
    QRect extent = repeatedTextExtent(painter, title);
    extent.moveTopLeft(QPoint(leftMarginPx, y));
    if (paintPass)
        drawTextLine(painter, extent, title);
    painter->restore();
    titleBlockHeight = extent.height() + halfCellH + 1;
    return titleBlockHeight;
}

void CBtSummaryPrintout::newPage(QPainter* painter)
{
    if (paintPass) {
        drawFooter(painter);
        CBtPrintout::newPage(painter);
    }
    ++currentPage;
    if (paintPass)
        drawHeader(painter);
    pageBroken = true;
    currentY = contentTop + drawTitle(painter, contentTop) + cellH;
}

namespace {
// Whether a paragraph is one line of its font's height as long as it does not
// wrap: its characters belong to the common and Latin scripts, which the font's
// own engine draws (fallback glyphs do not change a line's height), and none of
// them breaks, expands or hides a line.
bool isPlainLine(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7f)
            continue;
        if (u < 0xa0 || u == 0xad || u == 0x2028 || u == 0x2029 || c.isSurrogate())
            return false;
        const QChar::Script script = c.script();
        if (script != QChar::Script_Common && script != QChar::Script_Latin &&
            script != QChar::Script_Inherited)
            return false;
    }
    return true;
}

// Whether every character is a printable Latin-1 one (the characters whose
// spacing next to a blank is known per font).
bool isLatin1Text(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u > 0xff)
            return false;
    }
    return true;
}
} // namespace

CBtSummaryPrintout::FontMetricsCache& CBtSummaryPrintout::metricsOf(QPainter* painter,
                                                                    const QFont& font) const
{
    FontMetricsCache& metrics = m_fontMetrics[fontKey(font)];
    if (metrics.emptyHeight >= 0)
        return metrics;
    painter->save();
    painter->setFont(font);
    metrics.emptyHeight = QFontMetrics(font, painter->device()).height();
    metrics.lineHeight =
        painter
            ->boundingRect(QRect(0, 0, 1, kMeasureHeight), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("X"))
            .height();
    // A line's width differs from the sum of its words and blanks only by the
    // kerning between a blank and its neighbours; a glyph reaching out to the
    // right can make a line wrap although its advances fit.
    const QFontMetricsF measure(painter->font(), painter->device());
    painter->restore();
    metrics.ascent = measure.ascent();
    metrics.spaceAdvance = measure.horizontalAdvance(QLatin1Char(' '));
    const QString blank(QLatin1Char(' '));
    for (ushort u = 0x20; u <= 0xff; ++u) {
        if (u >= 0x7f && u < 0xa0)
            continue;
        const QString c(QChar{u});
        const qreal advance = measure.horizontalAdvance(c);
        metrics.blankKerning =
            std::max({metrics.blankKerning,
                      std::abs(measure.horizontalAdvance(c + blank) - advance - metrics.spaceAdvance),
                      std::abs(measure.horizontalAdvance(blank + c) - advance - metrics.spaceAdvance)});
        metrics.overhang = std::max(metrics.overhang, -measure.rightBearing(QChar{u}));
    }
    return metrics;
}

qreal CBtSummaryPrintout::advanceOf(QPainter* painter, const QFont& font, FontMetricsCache& metrics,
                                    const QString& word) const
{
    const auto known = metrics.known.words.constFind(word);
    if (known != metrics.known.words.constEnd())
        return known.value();
    painter->save();
    painter->setFont(font);
    const qreal advance = QFontMetricsF(painter->font(), painter->device()).horizontalAdvance(word);
    painter->restore();
    metrics.known.words.insert(QString(word.constData(), word.size()), advance);
    return advance;
}

bool CBtSummaryPrintout::plainAdvance(QPainter* painter, const QFont& font, FontMetricsCache& metrics,
                                      const QString& text, qreal* advance, qreal* slack) const
{
    if (!isLatin1Text(text))
        return false;
    qreal sum = 0;
    int blanks = 0;
    int start = 0;
    for (;;) {
        const int end = text.indexOf(QLatin1Char(' '), start);
        const int length = (end < 0 ? text.size() : end) - start;
        // The word is looked up in place; advanceOf copies it when it keeps it.
        if (length > 0)
            sum += advanceOf(painter, font, metrics, QString::fromRawData(text.constData() + start, length));
        if (end < 0)
            break;
        ++blanks;
        start = end + 1;
    }
    *advance = sum + blanks * metrics.spaceAdvance;
    *slack = 2 * blanks * metrics.blankKerning + 2;
    return true;
}

int CBtSummaryPrintout::plainLineCount(QPainter* painter, const QFont& font, FontMetricsCache& metrics,
                                       const QString& text, int width) const
{
    qreal advance = 0;
    qreal slack = 0;
    if (!plainAdvance(painter, font, metrics, text, &advance, &slack))
        return 0;
    if (advance + slack + metrics.overhang < width)
        return 1;
    // Wider than the line without its trailing blanks and free to break at an
    // inner blank: it wraps.
    int trailing = 0;
    while (trailing < text.size() && text.at(text.size() - 1 - trailing) == QLatin1Char(' '))
        ++trailing;
    if (text.trimmed().contains(QLatin1Char(' ')) &&
        advance - trailing * metrics.spaceAdvance - slack > width)
        return 2;
    return 0;
}

int CBtSummaryPrintout::widthBound(QPainter* painter, const QFont& font,
                                   const QList<PrintTextCell>& cells) const
{
    // A line laid out, wrapped or not, is never wider than the text on one line.
    qreal widest = 0;
    for (const PrintTextCell& cell : cells) {
        const QFont& cellFont = cell.useOwnFont ? cell.font : font;
        FontMetricsCache& metrics = metricsOf(painter, cellFont);
        const QStringList lines = cell.text.contains(QLatin1Char('\n')) ? cell.text.split(QLatin1Char('\n'))
                                                                        : QStringList{cell.text};
        for (const QString& line : lines) {
            qreal advance = 0;
            qreal slack = 0;
            if (!plainAdvance(painter, cellFont, metrics, line, &advance, &slack))
                return std::numeric_limits<int>::max();
            widest = std::max(widest, advance + slack);
        }
    }
    return int(widest) + 1;
}

QList<CBtSummaryPrintout::LaidLine> CBtSummaryPrintout::layLines(QPainter* painter, const QFont& font,
                                                                 int width, const QList<PrintTextCell>& cells,
                                                                 int flags, bool baseLineHeight) const
{
    QList<LaidLine> lines;
    int y = 0;
    const int wrapFlags = measureFlags(flags);
    const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const bool mnemonics = flags & Qt::TextShowMnemonic;
    for (const PrintTextCell& cell : cells) {
        const QFont drawFont = cell.useOwnFont ? cell.font : font;
        const QFont measureFont = baseLineHeight ? font : drawFont;
        FontMetricsCache& metrics = metricsOf(painter, measureFont);
        const QRect measureRect(0, 0, std::max(width, 1), kMeasureHeight);
        const int emptyHeight = metrics.emptyHeight;
        // One line of plain text is as high as the font's line; two or more
        // lines are higher than one and a half.
        const bool linesKnown = !mnemonics && 2 * metrics.lineHeight < 3 * emptyHeight &&
                                4 * (metrics.lineHeight - 1) >= 3 * emptyHeight;
        // Measured heights are kept: rows repeat their texts.
        const auto measuredHeight = [&](const QString& text) {
            QString key = QString::number(wrapFlags);
            key += QLatin1Char('|');
            key += QString::number(measureRect.width());
            key += QLatin1Char('|');
            key += text;
            const auto known = metrics.heights.constFind(key);
            if (known != metrics.heights.constEnd())
                return known.value();
            painter->setFont(measureFont);
            const int height = painter->boundingRect(measureRect, wrapFlags, text).height();
            metrics.heights.insert(key, height);
            return height;
        };
        const qreal drawAscent = metricsOf(painter, drawFont).ascent;
        const auto addLine = [&](const QString& text, int height) {
            lines << LaidLine{text, drawFont, y, height, drawAscent};
            y += height;
        };
        for (const QString& part : cell.text.split(QLatin1Char('\n'))) {
            if (part.isEmpty()) {
                addLine(part, emptyHeight);
                continue;
            }
            const bool plain = linesKnown && isPlainLine(part);
            if (!wraps && plain) {
                addLine(part, metrics.lineHeight);
                continue;
            }
            const int count = plain ? plainLineCount(painter, measureFont, metrics, part, width) : 0;
            // A paragraph on one line is its own visual line; a wrapped one becomes
            // its visual lines, so that a page can break between them.
            if (count == 1) {
                addLine(part, metrics.lineHeight);
                continue;
            }
            if (count == 0) {
                const int height = measuredHeight(part);
                if (!wraps || 2 * height < 3 * emptyHeight) {
                    addLine(part, height);
                    continue;
                }
            }
            FontMetricsCache& drawMetrics = metricsOf(painter, drawFont);
            painter->setFont(drawFont);
            // A text surely wider than the line needs no measuring whole.
            const QStringList wrapped =
                count == 2 && &drawMetrics == &metrics
                    ? CBtPrintout::splitWords(part, painter, width, &drawMetrics.known)
                    : CBtPrintout::splitIntoLines(part, painter, width, &drawMetrics.known);
            if (wrapped.isEmpty())
                addLine(QString(), emptyHeight);
            for (const QString& visual : wrapped) {
                if (visual.isEmpty())
                    addLine(visual, emptyHeight);
                else if (plain && plainLineCount(painter, measureFont, metrics, visual, width) == 1)
                    addLine(visual, metrics.lineHeight);
                else
                    addLine(visual, measuredHeight(visual));
            }
        }
    }
    return lines;
}

QList<CBtSummaryPrintout::LaidLine> CBtSummaryPrintout::cachedLines(QPainter* painter, const QFont& font,
                                                                    int width,
                                                                    const QList<PrintTextCell>& cells,
                                                                    int flags, bool baseLineHeight) const
{
    // Both passes lay out the same blocks, and many blocks repeat (names, dates).
    int length = 16;
    for (const PrintTextCell& cell : cells)
        length += cell.text.size() + 6;
    QString key;
    key.reserve(length);
    key += fontKey(font);
    key += QLatin1Char('|');
    key += QString::number(width);
    key += QLatin1Char('|');
    key += QString::number(flags);
    key += baseLineHeight ? QLatin1Char('b') : QLatin1Char('f');
    for (const PrintTextCell& cell : cells) {
        key += QLatin1Char('\x1f');
        if (cell.useOwnFont)
            key += fontKey(cell.font);
        key += QLatin1Char('\x1e');
        key += cell.text;
    }
    const auto found = m_layoutCache.constFind(key);
    if (found != m_layoutCache.constEnd())
        return found.value();
    const QList<LaidLine> lines = layLines(painter, font, width, cells, flags, baseLineHeight);
    m_layoutCache.insert(key, lines);
    return lines;
}

// A printout uses a handful of fonts; comparing them is cheaper than spelling
// out their keys for every block.
QString CBtSummaryPrintout::fontKey(const QFont& font) const
{
    for (const auto& known : qAsConst(m_fontKeys))
        if (known.first == font)
            return known.second;
    m_fontKeys.append({font, QString::number(m_fontKeys.size())});
    return m_fontKeys.last().second;
}

int CBtSummaryPrintout::measureCellLines(QPainter* painter, const QFont& font, int width,
                                         const QList<PrintTextCell>& cells, int flags,
                                         bool baseLineHeight) const
{
    painter->save();
    const QList<LaidLine> lines = cachedLines(painter, font, width, cells, flags, baseLineHeight);
    painter->restore();
    return lines.isEmpty() ? 0 : lines.last().top + lines.last().height;
}

void CBtSummaryPrintout::drawLaidLine(QPainter* painter, const QRect& box, int flags, const QString& text,
                                      qreal ascent)
{
    // A laid-out line is one line already: a left and top aligned one is put on
    // its base line directly, which spares the painter laying it out again.
    const int alignment = flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
    if (alignment == (Qt::AlignLeft | Qt::AlignTop) && !text.contains(QLatin1Char('\t'))) {
        painter->drawText(QPointF(box.left(), box.top() + ascent), text);
        return;
    }
    painter->drawText(box, flags, text);
}

int CBtSummaryPrintout::drawRow(QPainter* painter, const QFont& font, const QList<RowBlock>& blocks,
                                QVector<int>* bottoms)
{
    // Only the font goes back to the caller's: restoring the whole painter
    // would make a PDF page restate its clip before every row. Whoever draws
    // after a row sets the clip it needs.
    const QFont callerFont = painter->font();
    QList<QList<LaidLine>> laid;
    int height = 0;
    for (const RowBlock& block : blocks) {
        laid << cachedLines(painter, font, block.width, block.cells, block.flags, block.baseLineHeight);
        if (!laid.last().isEmpty())
            height = std::max(height, laid.last().last().top + laid.last().last().height);
    }
    const int pageStart = contentTop + titleBlockHeight + cellH;
    if (currentY + height - 1 > contentBottom && currentY > pageStart) {
        newPage(painter);
        tableTop = rowBottom = currentY;
    }

    if (paintPass)
        resetClip(painter);              // the rows are drawn unclipped
    QVector<int> next(blocks.size(), 0); // first line of each block not yet laid out
    QVector<int> blockBottom(blocks.size(), currentY);
    int sliceStart = 0;
    for (;;) {
        const int available = contentBottom - currentY + 1;
        bool placed = false;
        for (int b = 0; b < blocks.size(); ++b) {
            blockBottom[b] = currentY;
            while (next[b] < laid[b].size()) {
                const LaidLine& line = laid[b][next[b]];
                if (line.top + line.height - sliceStart > available)
                    break;
                const QRect box(blocks[b].x, currentY + line.top - sliceStart, blocks[b].width, line.height);
                if (paintPass && !line.text.isEmpty()) {
                    if (painter->font() != line.font)
                        painter->setFont(line.font);
                    drawLaidLine(painter, box, blocks[b].flags, line.text, line.ascent);
                }
                blockBottom[b] = box.bottom() + 1;
                ++next[b];
                placed = true;
            }
        }
        int rest = -1;
        for (int b = 0; b < blocks.size(); ++b)
            if (next[b] < laid[b].size())
                rest = rest < 0 ? laid[b][next[b]].top : std::min(rest, laid[b][next[b]].top);
        if (rest < 0)
            break;
        if (!placed && currentY <= pageStart) {
            // A single line taller than a page: place it anyway, cut by the page.
            for (int b = 0; b < blocks.size(); ++b) {
                if (next[b] < laid[b].size() && laid[b][next[b]].top == rest) {
                    const LaidLine& line = laid[b][next[b]];
                    const QRect box(blocks[b].x, currentY, blocks[b].width, line.height);
                    if (paintPass && !line.text.isEmpty()) {
                        painter->setFont(line.font);
                        painter->drawText(box, blocks[b].flags, line.text);
                    }
                    ++next[b];
                    break;
                }
            }
        }
        newPage(painter);
        if (paintPass)
            resetClip(painter);
        tableTop = rowBottom = currentY;
        sliceStart = rest;
        for (int b = 0; b < blocks.size(); ++b)
            if (next[b] < laid[b].size())
                sliceStart = std::min(sliceStart, laid[b][next[b]].top);
    }
    if (painter->font() != callerFont)
        painter->setFont(callerFont);
    if (bottoms)
        *bottoms = blockBottom;
    int lowest = currentY;
    for (int bottom : qAsConst(blockBottom))
        lowest = std::max(lowest, bottom);
    return lowest;
}

void CBtSummaryPrintout::drawCompanyTable(QPainter* painter, const ReportColumn& column1,
                                          const ReportColumn& column2, const ReportColumn& column3)
{
    if (isEmptySection(column1) && isEmptySection(column2) && isEmptySection(column3))
        return;
    const int leftFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const int rightFlags = Qt::AlignRight | Qt::AlignTop;
    // Both passes print the same table: the widths found while counting serve the painting.
    if (!paintPass || !m_companyTableFitted) {
        painter->save();
        const QRect natural(0, 0, 2000, 1000);
        // The widest block, or the first one that reaches limit (the rest then
        // cannot change the outcome).
        const auto widest = [&](const ReportColumn& column,
                                const std::function<QRect(const QList<PrintTextCell>&)>& measure, int limit) {
            int w = 0;
            for (int b = 0; b < column.size() && w < limit; ++b)
                if ((b == 0 || !sameCells(column.at(b), column.at(b - 1))) &&
                    widthBound(painter, bodyFont, column.at(b)) > w)
                    w = std::max(w, measure(column.at(b)).width());
            return w;
        };
        const auto inNatural = [&](const QList<PrintTextCell>& block) {
            return measureCellsInRect(painter, bodyFont, natural, block);
        };
        constexpr int unlimited = std::numeric_limits<int>::max();
        m_companyWidths[1] = widest(column2, inNatural, unlimited);
        m_companyWidths[2] = widest(column3, inNatural, unlimited);
        // Column 1 gets what the others leave once it is as wide as that.
        const int w1 = printableWidth - 2 * cellW - m_companyWidths[1] - m_companyWidths[2];
        m_companyWidths[0] = widest(column1, inNatural, w1);
        m_companyBreakWords = false;
        if (m_companyWidths[0] >= w1) {
            m_companyWidths[0] = w1;
            const auto wrapped = [&](const QList<PrintTextCell>& block) {
                return measureCells(painter, bodyFont, std::max(w1, 1), block);
            };
            m_companyBreakWords = widest(column1, wrapped, w1) >= w1;
        }
        m_companyTableFitted = true;
        painter->restore();
    }
    const int w1 = m_companyWidths[0];
    const int w2 = m_companyWidths[1];
    const int w3 = m_companyWidths[2];
    // A word wider than column 1 (a long company name) breaks inside it
    // instead of running over the next columns and the page's edge.
    const ReportColumn names =
        m_companyBreakWords ? breakWideWords(painter, bodyFont, column1, w1, leftFlags) : column1;
    const int x1 = leftMarginPx;
    const int x2 = x1 + w1 + cellW;
    const int x3 = x2 + w2 + cellW;
    tableTop = rowBottom = currentY;
    const int rows = std::max({column1.size(), column2.size(), column3.size()});
    for (int r = 0; r < rows; ++r) {
        const QList<RowBlock> blocks{{x1, w1, names.value(r), leftFlags, false},
                                     {x2, w2, column2.value(r), rightFlags, false},
                                     {x3, w3, column3.value(r), rightFlags, false}};
        rowBottom = drawRow(painter, bodyFont, blocks);
        currentY = rowBottom + cellH;
    }
}

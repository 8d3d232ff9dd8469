// Page furniture (header texts, logos, title, footer texts, page line) and the
// drawing helpers all printouts share.
#include "print/CBtPrintout.h"

#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "platform/WordBreaking.h"
#include "print/CBtTexts.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
// Leaves the font set on the painter, so after several calls the last font measured is current;
// layoutPage ends with smallFooterFont set.
int unitHeight(QPainter* painter, const QFont& font)
{
    painter->setFont(font);
    return CBtPrintout::textExtent(painter, CBtPrintout::TextUnit).height();
}

// Measures each call; used for texts that differ from page to page, such as the page line.
int textWidth(QPainter* painter, const QString& text)
{
    return CBtPrintout::textExtent(painter, text).width();
}

// The width of a text every page repeats (footer texts, title, the clip margin).
int pageTextWidth(QPainter* painter, const QString& text)
{
    return CBtPrintout::repeatedTextExtent(painter, text).width();
}

// textWidth, taken from known when measured before.
int lineWidth(QPainter* painter, const QString& text, CBtPrintout::TextWidths* known)
{
    // Without a cache every call measures; with one, each distinct line is measured once for the
    // lifetime of that TextWidths.
    if (!known)
        return textWidth(painter, text);
    const auto measured = known->lines.constFind(text);
    if (measured != known->lines.constEnd())
        return measured.value();
    const int width = textWidth(painter, text);
    known->lines.insert(text, width);
    return width;
}

QString cellText(const QList<PrintTextCell>& cells, int i)
{
    // QList::at needs a valid index; dfcyCaptionText and compactCaptionText check for at least
    // five cells before reading indexes 0 to 4.
    return cells.at(i).text;
}
} // namespace

// --- page information ---------------------------------------------------------

void CBtPrintout::read_page_info()
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen())
        return; // no diary: a page without furniture
    QSqlQuery query(*db);
    // Only the first row of mxv is used; with no row, texts, logos and alignments keep the values
    // they had.
    query.exec(QStringLiteral("SELECT * FROM mxv"));
    if (query.next()) {
        const int logo1Id = query.value(QStringLiteral("logo_image_id")).toInt();
        const int logo2Id = query.value(QStringLiteral("logo2_image_id")).toInt();
        logo1Align = query.value(QStringLiteral("logo_align")).toInt();
        logo2Align = query.value(QStringLiteral("logo2_align")).toInt();
        const char* headerColumns[3] = {"headline_left", "headline_center", "headline_right"};
        const char* footerColumns[3] = {"footer_left", "footer_center", "footer_right"};
        // The three columns fill the left, centre and right slots in that order; each header
        // text's layout is cleared so layoutHeaderTexts starts from zero.
        for (int i = 0; i < 3; ++i) {
            headerTexts[i] = HeaderText();
            headerTexts[i].text = query.value(QLatin1String(headerColumns[i])).toString();
            footerTexts[i] = query.value(QLatin1String(footerColumns[i])).toString();
        }
        displayEmptyCategories = query.value(QStringLiteral("display_empty_categories")).toBool();
        // An id of 0 means no logo, and the image is then left as it was.
        if (logo1Id != 0)
            read_image(logo1Id, logo1);
        if (logo2Id != 0)
            read_image(logo2Id, logo2);
        // Two logos never share a place: the second moves on to the next one.
        if (logo2Align != 0 && logo2Align == logo1Align)
            logo2Align = logo2Align % 3 + 1;
    }
    // Called whether or not the query succeeded.
    showSqlError(query.lastError(), QStringLiteral("CBtPrintout"), QStringLiteral("read_page_info"), -1);
}

void CBtPrintout::read_image(int id, QImage& image)
{
    // Cleared first, so a failed query or a missing row leaves a null image, which drawLogo skips.
    image = QImage();
    // The database is not checked here; read_page_info calls this only after it has found the
    // database open.
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("SELECT image FROM image WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (query.exec() && query.next()) {
        const QByteArray bytes = query.value(QStringLiteral("image")).toByteArray();
        image = MXVDocument::decodeStoredImage(bytes);
    }
    showSqlError(query.lastError(), QStringLiteral("CBtPrintout"), QStringLiteral("read_image"), -1);
}

// --- layout -------------------------------------------------------------------

int CBtPrintout::layoutHeaderTexts(QPainter* painter)
{
    painter->setFont(headerFont);
    // Two widths of TextUnit are kept free between the three texts.
    const int gap = 2 * textWidth(painter, TextUnit);
    HeaderText& left = headerTexts[0];
    HeaderText& centre = headerTexts[1];
    HeaderText& right = headerTexts[2];
    for (HeaderText& t : headerTexts)
        t.width = t.height = t.x = 0;

    // A word wider than its text's room breaks inside it, so that it runs
    // neither over the text beside it nor past the margins.
    if (!centre.text.isEmpty()) {
        // The centre text gets a third of the width left after the gap, and the side texts share
        // what it actually uses. Example: printableWidth 1800 and gap 60 give a 580 px column; a
        // centre 400 px wide leaves (1800 − 60 − 400)/2 = 670 px for each side.
        const int column = (printableWidth - gap) / 3;
        // The text is replaced by its broken form, so drawHeaderTexts draws exactly what was
        // measured here.
        centre.text = WordBreaking::wideWordsBroken(painter, centre.text, column, BlockFlags);
        const QRect r = boundingRect(painter, QRect(0, 0, column, 0), centre.text, BlockFlags);
        centre.width = std::min(r.width(), column);
        centre.height = r.height();
        centre.x = leftMarginPx + (printableWidth - centre.width) / 2;
    }
    const int side = (printableWidth - gap - centre.width) / 2;
    if (!left.text.isEmpty()) {
        left.text = WordBreaking::wideWordsBroken(painter, left.text, side, BlockFlags);
        const QRect r = boundingRect(painter, QRect(0, 0, side, 0), left.text, BlockFlags);
        left.width = r.width();
        left.height = r.height();
        left.x = leftMarginPx;
    }
    if (!right.text.isEmpty()) {
        right.text = WordBreaking::wideWordsBroken(painter, right.text, side, BlockFlags);
        const QRect r = boundingRect(painter, QRect(0, 0, side, 0), right.text, BlockFlags);
        right.width = r.width();
        right.height = r.height();
        // The right text ends at the right margin.
        right.x = leftMarginPx + printableWidth - right.width;
    }
    // The tallest of the three texts sets the band height; it is 0 when all three are empty.
    return std::max({left.height, centre.height, right.height});
}

void CBtPrintout::layoutPage(QPainter* painter)
{
    const QSize page = pageSize();
    printableWidth = page.width() - leftMarginPx - rightMarginPx;
    const int headerUnit = unitHeight(painter, headerFont);

    headerTextsHeight = layoutHeaderTexts(painter);
    const bool anyLogo = !logo1.isNull() || !logo2.isNull();
    if (headerTextsHeight > 0 && anyLogo && printLogosUnderHeader)
        headerTextsHeight += int(0.75 * headerUnit);

    // The logos are replaced by copies fitted into the printable width and logoHeightPx, keeping
    // their aspect; a logo height of 0 makes them null, so they disappear.
    logo1 = scaleImage(logo1, printableWidth, logoHeightPx);
    logo2 = scaleImage(logo2, printableWidth, logoHeightPx);
    logosHeight = std::max(logo1.isNull() ? 0 : logo1.height(), logo2.isNull() ? 0 : logo2.height());
    if (headerTextsHeight > 0 && logosHeight > 0 && !printLogosUnderHeader)
        logosHeight += int(0.75 * headerUnit);

    // The title takes one headings line plus a gap of one more line above it; both are 0 without a
    // title.
    titleHeight = titleGap = title.isEmpty() ? 0 : unitHeight(painter, headingsFont);
    footerLineHeight = unitHeight(painter, footerFont);
    smallFooterLineHeight = unitHeight(painter, smallFooterFont);

    // Preview runs also have a printer, so this is normally the printer's resolution.
    const int resolution = printer ? printer->resolution() : painter->device()->logicalDpiY();
    // The header block starts with a quarter inch of space, 75 px at 300 dpi, before title, header
    // texts and logos.
    const int headerBlock = int(resolution * 0.25 + titleHeight + headerTextsHeight + logosHeight + titleGap);
    contentTop = topMarginPx + headerBlock - 1;
    // The footer reserve is a fortieth of an inch plus one footer line and one small footer line;
    // with contentTop one less than the header block end, the content area covers contentTop to
    // contentBottom inclusive.
    contentHeight = page.height() - bottomMarginPx - topMarginPx -
                    int(resolution * 0.025 + smallFooterLineHeight + footerLineHeight) - headerBlock;
    contentBottom = contentTop + contentHeight - 1;
}

// --- header -------------------------------------------------------------------

void CBtPrintout::drawHeader(QPainter* painter)
{
    // When logos go above the texts, the texts start below logosHeight, which already contains the
    // gap.
    drawHeaderTexts(painter, headerFont, headerTexts,
                    printLogosUnderHeader ? topMarginPx : topMarginPx + logosHeight);
    drawLogo(painter, logo1, logo1Align);
    drawLogo(painter, logo2, logo2Align);
    drawTitle(painter);
}

void CBtPrintout::drawHeaderTexts(QPainter* painter, const QFont& font, const HeaderText texts[3], int y)
{
    painter->setFont(font);
    for (int i = 0; i < 3; ++i) {
        const HeaderText& t = texts[i];
        if (!t.text.isEmpty())
            drawTextClipped(painter, QRect(t.x, y, t.width, t.height), t.text, BlockFlags);
    }
}

void CBtPrintout::drawLogo(QPainter* painter, const QImage& logo, int alignment)
{
    if (logo.isNull())
        return;
    const int y = printLogosUnderHeader ? topMarginPx + headerTextsHeight : topMarginPx;
    int x = 0;
    // Alignment 1 is left, 2 centred, 3 right; any other value, including 0, draws nothing.
    switch (alignment) {
    case 1:
        x = leftMarginPx;
        break;
    case 2:
        x = leftMarginPx + (printableWidth - logo.width()) / 2;
        break;
    case 3:
        x = leftMarginPx + printableWidth - logo.width();
        break;
    default:
        return;
    }
    const QRect target(QPoint(x, y), logo.size());
    // The clip stays set afterwards; the text helpers set their own clip and resetClip restores
    // the whole page.
    painter->setClipRect(target);
    painter->drawImage(target.topLeft(), logo);
}

void CBtPrintout::drawTitle(QPainter* painter)
{
    if (title.isEmpty() || titleHeight < 1)
        return;
    painter->setFont(headingsFont);
    // Measured through the cache because the same title is drawn on every page.
    const int width = pageTextWidth(painter, title);
    drawTextLine(
        painter,
        QRect(leftMarginPx, topMarginPx + titleGap + logosHeight + headerTextsHeight, width, titleHeight),
        title);
}

// --- footer -------------------------------------------------------------------

void CBtPrintout::drawFooter(QPainter* painter)
{
    drawFooterTexts(painter);
    drawSmallFooterLine(painter);
}

void CBtPrintout::drawFooterTexts(QPainter* painter)
{
    painter->setFont(footerFont);
    const int centreWidth = pageTextWidth(painter, footerTexts[1]);
    // Side texts are cut to the room beside the centred text less an "XX" width. Example:
    // printableWidth 1800, centre 600 and "XX" 40 give (1800 − 600)/2 − 40 = 560 px.
    const int side = (printableWidth - centreWidth) / 2 - pageTextWidth(painter, QStringLiteral("XX"));
    const int leftWidth = std::min(pageTextWidth(painter, footerTexts[0]), side);
    const int rightWidth = std::min(pageTextWidth(painter, footerTexts[2]), side);
    const int y = pageSize().height() - bottomMarginPx - smallFooterLineHeight - footerLineHeight;
    if (!footerTexts[0].isEmpty())
        drawTextLine(painter, QRect(leftMarginPx, y, leftWidth, footerLineHeight), footerTexts[0]);
    if (!footerTexts[1].isEmpty())
        drawTextLine(
            painter,
            QRect(leftMarginPx + (printableWidth - centreWidth) / 2, y, centreWidth, footerLineHeight),
            footerTexts[1]);
    if (!footerTexts[2].isEmpty())
        drawTextLine(painter,
                     QRect(leftMarginPx + printableWidth - rightWidth, y, rightWidth, footerLineHeight),
                     footerTexts[2]);
}

void CBtPrintout::drawSmallFooterLine(QPainter* painter)
{
    painter->setFont(smallFooterFont);
    const int y = pageSize().height() - bottomMarginPx - smallFooterLineHeight;
    const int height = smallFooterLineHeight;

    QString pageText = CBtTexts::text(40);
    // The text may hold the placeholders ${page.cur} and ${page.count}, which take the page number
    // and page count.
    pageText.replace(QLatin1String("${page.cur}"), QString::number(currentPage));
    pageText.replace(QLatin1String("${page.count}"), QString::number(pageCount));
    // Measured without the cache because the text changes from page to page and would add one
    // cache entry per page.
    const int centreWidth = textWidth(painter, pageText);
    const int centreX = leftMarginPx + (printableWidth - centreWidth) / 2;
    const int gap = pageTextWidth(painter, QStringLiteral("XX"));
    const int side = (printableWidth - centreWidth) / 2 - gap;

    const QString copyright = CBtTexts::text(38);
    if (!copyright.isEmpty())
        drawTextLine(painter,
                     QRect(leftMarginPx, y, std::min(pageTextWidth(painter, copyright), side), height),
                     copyright);
    if (!pageText.isEmpty())
        drawTextLine(painter, QRect(centreX, y, centreWidth, height), pageText);
    if (printSignatureLine) {
        const QString signature = CBtTexts::text(45);
        const int width = pageTextWidth(painter, signature);
        const int limited = std::min(width, side);
        // When the signature is narrower than side it is pushed right by side − width; with side =
        // (printableWidth − centreWidth)/2 − gap this places its end at the right margin.
        const int x = centreX + centreWidth + gap + (width < side ? side - width : 0);
        if (!signature.isEmpty())
            drawTextLine(painter, QRect(x, y, limited, height), signature);
    }
}

// --- drawing helpers -------------------------------------------------------------

QRect CBtPrintout::textExtent(QPainter* painter, const QString& text)
{
    // A zero-size rectangle with single-line flags gives the text's natural extent.
    return painter->boundingRect(QRect(0, 0, 0, 0), SingleLineFlags, text);
}

QRect CBtPrintout::repeatedTextExtent(QPainter* painter, const QString& text)
{
    // Kept per font and device (the same font may measure otherwise on another
    // device); the font is kept as text, so nothing of the font system outlives
    // the application.
    struct Known
    {
        QString font;
        QHash<QString, QRect> extents;
    };
    static QList<Known> known;
    const QFont& font = painter->font();
    const QPaintDevice* device = painter->device();
    // The key holds the font description, several font properties and the device type and DPI, so
    // the same font on another device gets its own entry.
    const QString key =
        font.toString() + QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8|%9")
                              .arg(font.styleName())
                              .arg(font.letterSpacing())
                              .arg(font.wordSpacing())
                              .arg(font.stretch())
                              .arg(int(font.capitalization()) + 8 * int(font.kerning()) +
                                   16 * int(font.hintingPreference()) + 64 * int(font.letterSpacingType()))
                              .arg(int(font.styleStrategy()))
                              .arg(device ? device->devType() : 0)
                              .arg(device ? device->logicalDpiX() : 0)
                              .arg(device ? device->logicalDpiY() : 0);
    auto slot = std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.font == key; });
    if (slot == known.end()) {
        // After 32 font and device keys the whole cache is dropped and starts again; each key
        // keeps at most 256 texts, and texts beyond that are measured on every call.
        if (known.size() >= 32)
            known.clear();
        known.append({key, {}});
        slot = known.end() - 1;
    }
    const auto found = slot->extents.constFind(text);
    if (found != slot->extents.constEnd())
        return found.value();
    const QRect extent = textExtent(painter, text);
    if (slot->extents.size() < 256)
        slot->extents.insert(text, extent);
    return extent;
}

QRect CBtPrintout::boundingRect(QPainter* painter, const QRect& rect, const QString& text, int flags)
{
    return painter->boundingRect(rect, flags, text);
}

void CBtPrintout::drawTextClipped(QPainter* painter, const QRect& rect, const QString& text, int flags)
{
    // The clip extends half an "X" width past the right edge, so a glyph overhanging its box by
    // that much is still drawn.
    const int halfX = pageTextWidth(painter, QStringLiteral("X")) / 2;
    painter->setClipRect(rect.adjusted(0, 0, halfX, 0));
    painter->drawText(rect, flags, text);
}

void CBtPrintout::drawTextLine(QPainter* painter, const QRect& rect, const QString& text)
{
    drawTextClipped(painter, rect, text, SingleLineFlags);
}

QStringList CBtPrintout::splitIntoLines(const QString& text, QPainter* painter, int width, TextWidths* known)
{
    // Most texts fit whole: one measurement instead of one per word and line.
    // (A leading blank is dropped by the word walk below.)
    if (text.isEmpty())
        return {};
    if (!text.startsWith(QLatin1Char(' ')) && lineWidth(painter, text, known) <= width)
        return {text};
    return splitWords(text, painter, width, known);
}

QStringList CBtPrintout::splitWords(const QString& text, QPainter* painter, int width, TextWidths* known)
{
    // The words' advances add up to the width of a line; only a line that
    // comes near the limit is measured as a whole, so that a long paragraph
    // costs one measurement per word rather than one per word and line.
    const QFontMetricsF metrics(painter->font(), painter->device());
    const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
    const auto wider = [&](const QString& candidate, qreal advance) {
        // Summed advances are trusted unless they lie within 2 px of the width. Example with width
        // 500: 480 fits unmeasured, 510 is too wide, and 499 is measured as a whole line.
        constexpr qreal margin = 2.0;
        if (candidate.endsWith(QLatin1Char(' '))) // how a trailing blank counts is left to the measure
            return lineWidth(painter, candidate, known) > width;
        if (advance < width - margin)
            return false;
        if (advance > width + margin)
            return true;
        return lineWidth(painter, candidate, known) > width;
    };
    QStringList lines;
    QString line;
    qreal lineAdvance = 0;
    // Splitting on single blanks makes consecutive blanks empty words, which keep double blanks
    // inside a line; a leading blank gives an empty first word that leaves the line empty.
    for (const QString& word : text.split(QLatin1Char(' '))) {
        qreal wordAdvance = 0;
        const auto measured = known ? known->words.constFind(word) : QHash<QString, qreal>::const_iterator();
        if (known && measured != known->words.constEnd()) {
            wordAdvance = measured.value();
        } else {
            wordAdvance = metrics.horizontalAdvance(word);
            if (known)
                known->words.insert(word, wordAdvance);
        }
        // A word wider than the width alone is not broken here; it becomes a line of its own, and
        // captionLines breaks it further.
        if (wider(word, wordAdvance)) {
            if (!line.isEmpty())
                lines << line;
            lines << word; // wider than the width: a line of its own
            line.clear();
            lineAdvance = 0;
            continue;
        }
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        const qreal candidateAdvance = line.isEmpty() ? wordAdvance : lineAdvance + space + wordAdvance;
        if (wider(candidate, candidateAdvance)) {
            lines << line;
            line = word;
            lineAdvance = wordAdvance;
        } else {
            line = candidate;
            lineAdvance = candidateAdvance;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QStringList CBtPrintout::captionLines(QPainter* painter, const QString& text, int width)
{
    QStringList lines;
    // Each newline starts a new paragraph; an empty paragraph gives an empty line, and the breaks
    // wideWordsBroken inserts into a wrapped line become separate lines.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        const QStringList wrapped = splitIntoLines(paragraph, painter, width);
        if (wrapped.isEmpty())
            lines << QString();
        for (const QString& line : wrapped)
            lines += WordBreaking::wideWordsBroken(painter, line, width, BlockFlags).split(QLatin1Char('\n'));
    }
    return lines;
}

QString CBtPrintout::joinLines(const QList<PrintTextCell>& cells)
{
    QStringList texts;
    for (const PrintTextCell& cell : cells)
        texts << cell.text;
    // Leading and trailing blanks and newlines of the joined text are removed, so empty first or
    // last cells leave no blank lines.
    return texts.join(QLatin1Char('\n')).trimmed();
}

QString CBtPrintout::dfcyCaptionText(const QList<PrintTextCell>& cells, bool colon)
{
    if (cells.size() < 5)
        return joinLines(cells);
    // Example: cells "A", "B", "", "D", "E" with colon give "A: B\n$D, E"; fewer than five cells
    // are just joined line by line.
    QString text = cellText(cells, 0);
    if (!cellText(cells, 1).isEmpty() && !text.isEmpty())
        text += colon ? QStringLiteral(": ") : QStringLiteral(" ");
    text += cellText(cells, 1) + QLatin1Char('\n');
    // Where the description part begins.
    text += QLatin1Char('$');
    if (!cellText(cells, 2).isEmpty())
        text += cellText(cells, 2) + QLatin1Char('\n');
    text += cellText(cells, 3);
    if (!cellText(cells, 4).isEmpty())
        text += QStringLiteral(", ") + cellText(cells, 4);
    return text.trimmed();
}

QString CBtPrintout::compactCaptionText(const QList<PrintTextCell>& cells)
{
    if (cells.size() < 5)
        return joinLines(cells);
    // Example: cells "A", "", "C", "D", "E" give "A\nC, D\nE".
    QString text = cellText(cells, 0);
    if (!cellText(cells, 1).isEmpty())
        text += QStringLiteral(", ") + cellText(cells, 1);
    text += QLatin1Char('\n') + cellText(cells, 2);
    if (!cellText(cells, 3).isEmpty())
        text += QStringLiteral(", ") + cellText(cells, 3);
    text += QLatin1Char('\n') + cellText(cells, 4);
    return text.trimmed();
}

QString CBtPrintout::localeDate(const QDate& date)
{
    const QLocale locale;
    // Spanish, German, French, Ukrainian and Chinese get fixed numeric day, month and year
    // patterns; every other language uses the locale's short format.
    switch (locale.language()) {
    case QLocale::Spanish:
        return locale.toString(date, QStringLiteral("dd/MM/yyyy"));
    case QLocale::German:
    case QLocale::French:
    case QLocale::Ukrainian:
        return locale.toString(date, QStringLiteral("dd.MM.yyyy"));
    case QLocale::Chinese:
        return locale.toString(date, QStringLiteral("yyyy-MM-dd"));
    default:
        return locale.toString(date, QLocale::ShortFormat);
    }
}

QString CBtPrintout::dateWithDayName(const QString& isoDate)
{
    // An empty or non-ISO date string gives an empty string, not a day name.
    if (isoDate.isEmpty())
        return QString();
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    if (!date.isValid())
        return QString();
    return QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") + localeDate(date);
}

QImage CBtPrintout::scaleImage(const QImage& image, int width, int height)
{
    // A null image comes back null, and a non-null image with a non-positive bound becomes a null
    // image.
    if (image.isNull() || width <= 0 || height <= 0)
        return image.isNull() ? image : QImage();
    return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage CBtPrintout::cropPortrait(const QImage& image)
{
    if (image.width() > image.height() || image.width() <= 0)
        return image;
    // Landscape images, and images of zero width, are returned unchanged; a portrait more than
    // 1.34 times as tall as wide is cut to a 4:3 height around its middle. Example: 300×600 gives
    // a target of 400 rows, copied from row 100.
    if (double(image.height()) / image.width() > 1.34) {
        const int target = int(image.width() / 3.0 * 4);
        if (image.height() >= target)
            return image.copy(0, (image.height() - target) / 2, image.width(), target);
    }
    return image;
}

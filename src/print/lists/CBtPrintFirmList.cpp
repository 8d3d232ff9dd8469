/*
 * Prints the two company categories as address cards. read_data appends one row of eleven
 * whitespace-simplified texts per company, in the configured sort order. Before painting, print
 * counts the pages so that pageCount holds the total, then reads the rows again and paints them.
 * computeColumnWidths must run before layoutCard and paginate, because both break texts to the
 * current column widths. paginate then packs the measured cards onto pages, and paintCards draws
 * each card's band, rule and body lines.
 */
#include "print/lists/CBtPrintFirmList.h"

#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "platform/WordBreaking.h"

#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {
const QString kClassName = QStringLiteral("CBtPrintFirmList");
const QString kReader = QStringLiteral("read_data");
// The names follow the order of the Field enum; readCategory looks each one up by name, and a
// column that is missing gives an empty text.
const char* const kFields[CBtPrintFirmList::FieldCount] = {"type",    "firstname", "lastname", "company",
                                                           "street",  "plz",       "city",     "telephone",
                                                           "telefax", "mobile",    "email"};
const QColor kBandColor(235, 235, 235);

// The sort column of a company table, only ever one of the table's own columns.
QString sortColumn(const QString& field)
{
    static const QStringList columns{
        QStringLiteral("id"),        QStringLiteral("category"), QStringLiteral("type"),
        QStringLiteral("firstname"), QStringLiteral("lastname"), QStringLiteral("company"),
        QStringLiteral("street"),    QStringLiteral("plz"),      QStringLiteral("city"),
        QStringLiteral("telephone"), QStringLiteral("telefax"),  QStringLiteral("mobile"),
        QStringLiteral("email"),     QStringLiteral("pos")};
    // The field is pasted into ORDER BY, so any other value, including an empty one, falls back to
    // "pos".
    return columns.contains(field) ? field : QStringLiteral("pos");
}

int textWidth(QPainter* painter, const QString& text)
{
    return CBtPrintout::textExtent(painter, text).width();
}

int textHeight(QPainter* painter, const QString& text)
{
    return CBtPrintout::textExtent(painter, text).height();
}

// Keeps the label even when the value is empty, so a number line always shows what it is for.
QString labelled(const QString& label, const QString& value)
{
    return label + QLatin1Char(' ') + value;
}
} // namespace

CBtPrintFirmList::CBtPrintFirmList(QObject* parent) : CBtPrintout(parent, tr("Firmenliste"))
{
    cardBoldFont = bodyFont;
    // Weight 75 is bold on Qt's 0–99 weight scale; both card fonts start as copies of bodyFont.
    cardBoldFont.setWeight(75);
    cardFont = bodyFont;
}

QString CBtPrintFirmList::personName(const QStringList& row)
{
    const QString first = row.value(Firstname);
    return first.isEmpty() ? row.value(Lastname) : first + QLatin1Char(' ') + row.value(Lastname);
}

QString CBtPrintFirmList::placeLine(const QStringList& row)
{
    const QString plz = row.value(Plz);
    return plz.isEmpty() ? row.value(City) : plz + QLatin1Char(' ') + row.value(City);
}

// Example: a content height of 1000 and a card height of 300 give 3 cards.
int CBtPrintFirmList::cardsPerPage() const
{
    // A card taller than the content area still gets a page of its own (drawn clipped).
    return cardHeight > 0 ? std::max(1, contentHeight / cardHeight) : 1;
}

bool CBtPrintFirmList::readCategory(int category)
{
    // Category 1 uses the first list's sort field and order slot 0; any other category uses the
    // second list's field and slot 1.
    const QString field = sortColumn(category == 1 ? g_companyList1SortField : g_companyList2SortField);
    const bool descending = g_companyListSortOrders[category == 1 ? 0 : 1] == Qt::DescendingOrder;
    QSqlQuery query(*MXVDocument::getDatabase());
    // The category is an int, and the field has already passed sortColumn, so only known column
    // names reach the statement.
    const QString sql = QStringLiteral("SELECT * FROM company WHERE category==%1 ORDER BY %2 %3")
                            .arg(category)
                            .arg(field, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    if (query.prepare(sql) && query.exec()) {
        const QSqlRecord record = query.record();
        // Each column position is looked up once per query, not once per row; -1 marks a field
        // missing from the table.
        int positions[FieldCount];
        for (int i = 0; i < FieldCount; ++i)
            positions[i] = record.indexOf(QLatin1String(kFields[i]));
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < FieldCount; ++i)
                row << (positions[i] < 0 ? QString() : query.value(positions[i]).toString().simplified());
            rows << row;
        }
    }
    // Reports the last error after every read; the return value is true only when it is NoError.
    const QSqlError error = query.lastError();
    showSqlError(error, kClassName, kReader, __LINE__);
    return error.type() == QSqlError::NoError;
}

// 2 reads only the trades; 0 reads the persons and then the trades; any other value reads only the
// persons. The trades are only read after the persons were read without error.
bool CBtPrintFirmList::read_data(int which)
{
    if (which == 2)
        return readCategory(2);
    if (!readCategory(1))
        return false;
    return which == 0 ? readCategory(2) : true;
}

// Creates the printer and then prepares either a PDF file of the company-list kind or plain
// printer output; false stops the print run.
bool CBtPrintFirmList::startOutput(bool toPdf, const QString& pdfFileName, const QString& pdfDir)
{
    setOutputMode(toPdf ? OutputPdf : OutputPrinter);
    if (!createPrinter())
        return false;
    if (toPdf)
        return setupPdfOutput(pdfFileName, true, PdfKindCompanyList, pdfDir);
    return setupOutput(QString(), false);
}

// Measures with TextUnit, so cardHeight is the height of a card whose every text takes one line;
// only cardsPerPage uses it.
void CBtPrintFirmList::computeRowHeight(QPainter* painter)
{
    // A card whose texts all take one line each.
    Card card;
    painter->save();
    painter->setFont(cardBoldFont);
    card.boldLine = textHeight(painter, TextUnit);
    card.ruleRoom = painter->fontMetrics().descent();
    painter->setFont(cardFont);
    card.bodyLine = textHeight(painter, TextUnit);
    painter->restore();
    cardHeight = card.height();
}

int CBtPrintFirmList::Card::headingLines() const
{
    // Is 1 even when all three heading texts are empty, so the band never collapses.
    return std::max({1, int(type.size()), int(company.size()), int(name.size())});
}

int CBtPrintFirmList::Card::bodyLines() const
{
    // An empty text still takes its line, so that the lines beside it keep their places.
    const auto lines = [](const QStringList& text) { return std::max(1, int(text.size())); };
    // Example: street 2 lines and place 1 give 3; the four number texts of 1, 1, 1 and 2 lines
    // give 5, so the body takes 5 lines.
    return std::max(lines(street) + lines(place),
                    lines(telephone) + lines(telefax) + lines(mobile) + lines(email));
}

int CBtPrintFirmList::Card::height() const
{
    // Example: 2 heading lines of 20, a ruleRoom of 4, and 5 body lines plus the empty one at 16
    // give 40 + 8 + 96 = 144.
    return headingLines() * boldLine + 2 * ruleRoom + (bodyLines() + 1) * bodyLine;
}

CBtPrintFirmList::Card CBtPrintFirmList::layoutCard(QPainter* painter, const QStringList& row) const
{
    Card card;
    painter->save();
    // The line height is at least that of TextUnit, and grows to fit any broken line that measures
    // taller in the current font.
    const auto lineHeight = [painter](const QList<const QStringList*>& texts) {
        int height = textHeight(painter, TextUnit);
        for (const QStringList* text : texts)
            for (const QString& line : *text)
                height = std::max(height, textHeight(painter, line));
        return height;
    };
    painter->setFont(cardBoldFont);
    card.type = WordBreaking::breakLines(painter, row.value(Type), column1);
    card.company = WordBreaking::breakLines(painter, row.value(Company), column2);
    card.name = WordBreaking::breakLines(painter, personName(row), column3);
    card.boldLine = lineHeight({&card.type, &card.company, &card.name});
    card.ruleRoom = painter->fontMetrics().descent();
    painter->setFont(cardFont);
    card.street = WordBreaking::breakLines(painter, row.value(Street), column2);
    card.place = WordBreaking::breakLines(painter, placeLine(row), column2);
    card.telephone =
        WordBreaking::breakLines(painter, labelled(tr("Telefon:"), row.value(Telephone)), column3);
    card.telefax = WordBreaking::breakLines(painter, labelled(tr("Telefax:"), row.value(Telefax)), column3);
    card.mobile = WordBreaking::breakLines(painter, labelled(tr("Handy:"), row.value(Mobile)), column3);
    card.email = WordBreaking::breakLines(painter, labelled(tr("E-mail:"), row.value(Email)), column3);
    card.bodyLine =
        lineHeight({&card.street, &card.place, &card.telephone, &card.telefax, &card.mobile, &card.email});
    painter->restore();
    return card;
}

QList<QPair<int, int>> CBtPrintFirmList::paginate(QPainter* painter) const
{
    // Example: with a content height of 1000 and cards of 400, 400 and 300, the third card would
    // reach 1100, so the result is (0,2),(2,1).
    QList<QPair<int, int>> pages;
    int used = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int height = layoutCard(painter, rows.at(i)).height();
        // A card taller than the content area still gets a page of its own.
        if (pages.isEmpty() || used + height > contentHeight) {
            pages.append({i, 0});
            used = 0;
        }
        ++pages.last().second;
        used += height;
    }
    return pages;
}

// pageCount is set to the total of all pages before the first page is painted.
void CBtPrintFirmList::print(bool separateLists, bool toPdf, QString pdfFileName, const QString& pdfDir)
{
    if (!startOutput(toPdf, pdfFileName, pdfDir))
        return;
    QPainter painter;
    if (!painter.begin(printer)) {
        abortPrinting(&painter);
        tellPdfNotWritten(nullptr);
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, 2));
    beginLayout(&painter);
    computeRowHeight(&painter);
    // The pages of the list in rows, with the list's own column widths.
    const auto pagesOf = [this, &painter]() {
        computeColumnWidths(&painter, printableWidth);
        return int(paginate(&painter).size());
    };

    if (separateLists) {
        // Each list is counted with its own column widths, as it will later be painted; rows are
        // cleared because read_data appends.
        read_data(1);
        const int pages1 = pagesOf();
        rows.clear();
        read_data(2);
        const int pages2 = pagesOf();
        rows.clear();
        pageCount = pages1 + pages2;

        // printed keeps an empty first list from leaving a blank page before the second list.
        bool printed = false;
        read_data(1);
        if (!rows.isEmpty()) {
            title = tr("Am Bau beteiligte Personen");
            paintList(&painter);
            // Cleared so that the trades are not appended after the persons still held in rows.
            rows.clear();
            printed = true;
        }
        read_data(2);
        if (!rows.isEmpty()) {
            if (printed)
                newPage(&painter);
            title = tr("Gewerke / Baufirmen");
            paintList(&painter);
        }
    } else {
        read_data(0);
        pageCount = pagesOf();
        title = tr("Firmenliste");
        paintList(&painter);
    }
    painter.end();
    finishPrinting();
}

// Starts from 20 % and 40 % of w, minus a gap, with the rest for column 3. Example: w = 1000 gives
// avail 940 and widths 200, 370 and 370, which stay when every widest text fits its column.
void CBtPrintFirmList::computeColumnWidths(QPainter* painter, int w)
{
    // The gaps come off the content width, so that the third column ends at its right edge.
    const int avail = w - 2 * ColumnGap;
    column1 = int(0.2 * w);
    column2 = int(0.4 * w) - ColumnGap;
    column3 = avail - column1 - column2;

    int m1 = 0;
    int m2 = 0;
    int m3 = 0;
    painter->save();
    for (const QStringList& row : qAsConst(rows)) {
        painter->setFont(cardBoldFont);
        m1 = std::max(m1, textWidth(painter, row.value(Type)));
        m2 = std::max(m2, textWidth(painter, row.value(Company)));
        m3 = std::max(m3, textWidth(painter, personName(row)));
        painter->setFont(cardFont);
        m2 = std::max({m2, textWidth(painter, row.value(Street)), textWidth(painter, placeLine(row))});
        m3 = std::max({m3, textWidth(painter, labelled(tr("Telefon:"), row.value(Telephone))),
                       textWidth(painter, labelled(tr("Telefax:"), row.value(Telefax))),
                       textWidth(painter, labelled(tr("Handy:"), row.value(Mobile))),
                       textWidth(painter, labelled(tr("E-mail:"), row.value(Email)))});
    }
    painter->restore();

    if (column1 >= m1 && column2 >= m2 && column3 >= m3)
        return;
    // Example: widest texts of 300, 200 and 200 within 940 leave a rest of 80, giving widths of
    // 380, 280 and 280.
    if (m1 + m2 + m3 <= avail) {
        // Each column gets its widest text and a third of the rest.
        const int rest = (avail - m1 - m2 - m3) / 3;
        column1 = m1 + rest;
        column2 = m2 + rest;
        column3 = m3 + rest;
        return;
    }
    // Too wide together: a column whose widest text is narrower than an even
    // share keeps it whole, the others share what is left and wrap their texts.
    int* const columns[3] = {&column1, &column2, &column3};
    const int widest[3] = {m1, m2, m3};
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&widest](int a, int b) { return widest[a] < widest[b]; });
    // Example: avail 940 and widest texts of 100, 500 and 600. The first column takes min(100,
    // 313) = 100, leaving 840. The second takes min(500, 420) = 420, leaving 420, which the last
    // column takes.
    int left = std::max(0, avail);
    for (int k = 0; k < 3; ++k) {
        const int share = left / (3 - k);
        const int width = k == 2 ? left : std::min(widest[order[k]], share);
        *columns[order[k]] = width;
        left -= width;
    }
}

// Recomputes the widths for the list now in rows before paginating. currentPage counts every page;
// newPage comes only between this list's own pages, and print adds the break between two lists.
void CBtPrintFirmList::paintList(QPainter* painter)
{
    computeColumnWidths(painter, printableWidth);
    const QList<QPair<int, int>> pages = paginate(painter);
    for (int i = 0; i < pages.size(); ++i) {
        ++currentPage;
        drawHeader(painter);
        paintCards(rows.mid(pages.at(i).first, pages.at(i).second), painter);
        drawFooter(painter);
        if (i + 1 < pages.size())
            newPage(painter);
    }
}

void CBtPrintFirmList::paintCards(const QList<QStringList>& pageRows, QPainter* painter)
{
    const int w = printableWidth;
    // The x positions repeat the gaps of computeColumnWidths, so each column starts ColumnGap
    // after the previous one ends.
    const int x1 = leftMarginPx;
    const int x2 = x1 + column1 + ColumnGap;
    const int x3 = x1 + column1 + column2 + 2 * ColumnGap;
    const int right = pageSize().width() - rightMarginPx;
    int y = contentTop;
    // The lines of one text one under the other from top; the next free y.
    const auto drawLines = [painter](int x, int top, int width, int lineHeight, const QStringList& lines) {
        for (const QString& line : lines) {
            drawTextLine(painter, QRect(x, top, width, lineHeight), line);
            top += lineHeight;
        }
        return top + (lines.isEmpty() ? lineHeight : 0);
    };

    for (const QStringList& row : pageRows) {
        const Card card = layoutCard(painter, row);
        const int b = card.boldLine;
        const int n = card.bodyLine;
        painter->setFont(cardBoldFont);
        resetClip(painter);
        // The band grows with the lines of the longest heading text.
        painter->fillRect(QRect(x1, y, w, card.headingLines() * b), kBandColor);
        drawLines(x1, y, column1, b, card.type);
        drawLines(x2, y, column2, b, card.company);
        drawLines(x3, y, column3, b, card.name);

        y += card.headingLines() * b;
        resetClip(painter);
        // The rule keeps a descent's room to the heading above and to the
        // address lines below, so that it strikes through neither.
        const int lineY = y + card.ruleRoom;
        painter->drawLine(x1, lineY, right, lineY);
        y += 2 * card.ruleRoom;

        painter->setFont(cardFont);
        // The place lines follow directly below the street lines in column 2.
        drawLines(x2, drawLines(x2, y, column2, n, card.street), column2, n, card.place);
        // The number texts in column 3 start at the same top as the address and are stacked
        // independently of column 2.
        int numbers = y;
        for (const QStringList* text : {&card.telephone, &card.telefax, &card.mobile, &card.email})
            numbers = drawLines(x3, numbers, column3, n, *text);
        // The next card starts one empty body line below.
        y += (card.bodyLines() + 1) * n;
    }
}

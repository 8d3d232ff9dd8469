#include "print/lists/CBtPrintFirmList.h"

#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"

#include <QDir>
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

QString labelled(const QString& label, const QString& value)
{
    return label + QLatin1Char(' ') + value;
}
} // namespace

CBtPrintFirmList::CBtPrintFirmList(QObject* parent) : CBtPrintout(parent, tr("Firmenliste"))
{
    cardBoldFont = bodyFont;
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

int CBtPrintFirmList::cardsPerPage() const
{
    // A card taller than the content area still gets a page of its own (drawn clipped).
    return cardHeight > 0 ? std::max(1, contentHeight / cardHeight) : 1;
}

bool CBtPrintFirmList::readCategory(int category)
{
    const QString field = sortColumn(category == 1 ? g_companyList1SortField : g_companyList2SortField);
    const bool descending = g_companyListSortOrders[category == 1 ? 0 : 1] == Qt::DescendingOrder;
    QSqlQuery query(*MXVDocument::getDatabase());
    const QString sql = QStringLiteral("SELECT * FROM company WHERE category==%1 ORDER BY %2 %3")
                            .arg(category)
                            .arg(field, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    if (query.prepare(sql) && query.exec()) {
        const QSqlRecord record = query.record();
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
    const QSqlError error = query.lastError();
    showSqlError(error, kClassName, kReader, __LINE__);
    return error.type() == QSqlError::NoError;
}

bool CBtPrintFirmList::read_data(int which)
{
    if (which == 2)
        return readCategory(2);
    if (!readCategory(1))
        return false;
    return which == 0 ? readCategory(2) : true;
}

bool CBtPrintFirmList::startOutput(bool toPdf, const QString& pdfFileName, const QString& pdfDir)
{
    setOutputMode(toPdf ? OutputPdf : OutputPrinter);
    if (!createPrinter())
        return false;
    if (toPdf)
        return setupPdfOutput(pdfFileName, true, PdfKindCompanyList, pdfDir);
    return setupOutput(QString(), false);
}

void CBtPrintFirmList::computeRowHeight(QPainter* painter)
{
    painter->save();
    painter->setFont(cardBoldFont);
    // The heading line, the room of the rule under it, five body lines.
    const int bold = textHeight(painter, TextUnit) + 2 * painter->fontMetrics().descent();
    painter->setFont(cardFont);
    cardHeight = bold + 5 * textHeight(painter, TextUnit);
    painter->restore();
}

void CBtPrintFirmList::print(bool separateLists, bool toPdf, QString pdfFileName, const QString& pdfDir)
{
    if (!startOutput(toPdf, pdfFileName, pdfDir))
        return;
    QPainter painter;
    if (!painter.begin(printer)) {
        const QString name = this->pdfFileName; // the file chosen
        abortPrinting(&painter);
        MXVMessageBox::critical(nullptr, CBtPrintout::tr("Dateifehler"),
                                tr("Die Datei\n%1\nkann nicht geschrieben werden.\nÜberprüfen "
                                   "Sie Ihre Schreibrechte für den Ordner.")
                                    .arg(QDir::toNativeSeparators(name)));
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, 2));
    beginLayout(&painter);
    computeRowHeight(&painter);
    const int perPage = cardsPerPage();
    const auto pagesOf = [perPage](int count) { return (count + perPage - 1) / perPage; };

    if (separateLists) {
        read_data(1);
        const int pages1 = pagesOf(rows.size());
        rows.clear();
        read_data(2);
        const int pages2 = pagesOf(rows.size());
        rows.clear();
        pageCount = pages1 + pages2;

        bool printed = false;
        read_data(1);
        if (!rows.isEmpty()) {
            title = tr("Am Bau beteiligte Personen");
            paintList(&painter);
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
        pageCount = pagesOf(rows.size());
        title = tr("Firmenliste");
        paintList(&painter);
    }
    painter.end();
    finishPrinting();
}

void CBtPrintFirmList::computeColumnWidths(QPainter* painter, int w)
{
    column1 = int(0.2 * w);
    column2 = int(0.4 * w) - ColumnGap;
    column3 = w - 2 * ColumnGap - column1 - column2;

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

    if (column1 < m1 || column2 < m2 || column3 < m3) {
        // Widened to the widest texts; the gaps are not taken off here.
        if (m1 + m2 + m3 < w) {
            const int rest = (w - m1 - m2 - m3) / 3;
            column1 = m1 + rest;
            column2 = m2 + rest;
            column3 = m3 + rest;
        } else {
            column1 = m1;
            column2 = m2;
            column3 = w - m1 - m2;
        }
    }
}

void CBtPrintFirmList::paintList(QPainter* painter)
{
    computeColumnWidths(painter, printableWidth);
    const int perPage = cardsPerPage();
    for (int first = 0; first < rows.size(); first += perPage) {
        ++currentPage;
        drawHeader(painter);
        paintCards(rows.mid(first, perPage), painter);
        drawFooter(painter);
        if (first + perPage < rows.size())
            newPage(painter);
    }
}

void CBtPrintFirmList::measureLineHeights(QPainter* painter, const QList<QStringList>& pageRows,
                                          int& boldHeight, int& bodyHeight, int& unusedA, int& unusedB)
{
    unusedA = 0;
    unusedB = 0;
    painter->save();
    // At least one line of each font, so that empty texts do not collapse the card's lines.
    painter->setFont(cardBoldFont);
    boldHeight = textHeight(painter, TextUnit);
    painter->setFont(cardFont);
    bodyHeight = textHeight(painter, TextUnit);
    for (const QStringList& row : pageRows) {
        painter->setFont(cardBoldFont);
        boldHeight = std::max(
            {boldHeight, textHeight(painter, row.value(Type)), textHeight(painter, row.value(Company))});
        painter->setFont(cardFont);
        bodyHeight = std::max(
            {bodyHeight, textHeight(painter, row.value(Street)), textHeight(painter, placeLine(row))});
    }
    painter->restore();
}

void CBtPrintFirmList::paintCards(const QList<QStringList>& pageRows, QPainter* painter)
{
    int b = 0;
    int n = 0;
    int unusedA = 0;
    int unusedB = 0;
    measureLineHeights(painter, pageRows, b, n, unusedA, unusedB);
    const int w = printableWidth;
    const int x1 = leftMarginPx;
    const int x2 = x1 + column1 + ColumnGap;
    const int x3 = x1 + column1 + column2 + 2 * ColumnGap;
    const int right = pageSize().width() - rightMarginPx;
    int y = contentTop;

    for (const QStringList& row : pageRows) {
        painter->setFont(cardBoldFont);
        resetClip(painter);
        painter->fillRect(QRect(x1, y, w, b), kBandColor);
        drawTextLine(painter, QRect(x1, y, column1, b), row.value(Type));
        drawTextLine(painter, QRect(x2, y, column2, b), row.value(Company));
        drawTextLine(painter, QRect(x3, y, column3, b), personName(row));

        y += b;
        resetClip(painter);
        // The rule keeps a descent's room to the heading above and to the
        // address lines below, so that it strikes through neither.
        const int ruleRoom = painter->fontMetrics().descent();
        const int lineY = y + ruleRoom;
        painter->drawLine(x1, lineY, right, lineY);
        y += 2 * ruleRoom;

        painter->setFont(cardFont);
        drawTextLine(painter, QRect(x2, y, column2, n), row.value(Street));
        drawTextLine(painter, QRect(x3, y, column3, b), labelled(tr("Telefon:"), row.value(Telephone)));
        y += n;
        drawTextLine(painter, QRect(x2, y, column2, n), placeLine(row));
        drawTextLine(painter, QRect(x3, y, column3, b), labelled(tr("Telefax:"), row.value(Telefax)));
        drawTextLine(painter, QRect(x3, y + n, column3, b), labelled(tr("Handy:"), row.value(Mobile)));
        y += 2 * n;
        const QString email = labelled(tr("E-mail:"), row.value(Email));
        const int emailWidth = textWidth(painter, email);
        if (emailWidth > w - column1 - column2)
            drawTextLine(painter, QRect(x1 + w + 60 - emailWidth, y, emailWidth, b), email);
        else
            drawTextLine(painter, QRect(x3, y, column3, b), email);
        y += 2 * n;
    }
}

/*
 * Prints the staffing and time-recording table of each chosen report, optionally followed by a
 * section summing hours per company. print() reads every report's rows with one statement, and
 * StaffingBuilder turns each report's rows into six parallel columns of cell blocks with per-row
 * subtotals. print() then sizes the columns and lays everything out twice: a counting pass that
 * only records the page total and a paint pass that draws. Both passes share the object's layout
 * state (currentY, currentPage, tableTop, rowBottom, widths, title, paintPass), so the layout
 * methods must run in the same order in each pass.
 */
#include "print/CBtPrintoutTimeRecording.h"

#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"
#include "print/ReportSectionRow.h"

#include <QLocale>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ReportText;

namespace {
// Passed to showSqlError as the name of the reporting class.
const QString kClassName = QStringLiteral("CBtPrintoutTimeRecording");
// Person types longer than kPersonTypeMax keep kPersonTypeCut characters plus "...", so a
// 30-character type prints as 22 + 3 = 25 characters.
constexpr int kPersonTypeMax = 25;
constexpr int kPersonTypeCut = 22;

// Starting widths for the six table columns; entry 0 is replaced after measuring by whatever width
// the other columns leave.
const int kInitialWidths[6] = {0, 30, 100, 100, 70, 150};
// The company column: company and comment, wrapped.
constexpr int kCompanyFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;
} // namespace

CBtPrintoutTimeRecording::CBtPrintoutTimeRecording(QObject* parent, int currentId, const QList<int>& ids)
    : CBtSummaryPrintout(parent, currentId, ids)
{
}

// True only when isEmptySection holds for all six columns.
bool CBtPrintoutTimeRecording::StaffingTable::isBlank() const
{
    for (const ReportColumn& column : columns)
        if (!isEmptySection(column))
            return false;
    return true;
}

QString CBtPrintoutTimeRecording::hoursText(double hours)
{
    if (hours <= 0)
        return QString();
    return QLocale().toString(hours, 'f', 2) + QLatin1Char(' ') + tr("Mannstunden");
}

// Order matters: filters and entries are checked before beginRun, so an empty selection opens no
// output. Widths are measured before either layout pass, and the counting pass runs before the
// paint pass.
bool CBtPrintoutTimeRecording::print(int mode, const QBitArray& filterFlags, const QBitArray& sortFlags,
                                     bool dateFilter, QDate fromDate, QDate toDate,
                                     const QList<int>& companyIds, const int* companyListOutput,
                                     QString fileName, QString pdfDir)
{
    QList<int> filterIds;
    // A failing company filter stops the run before any query for entries.
    if (!companyFilterIds(filterFlags, companyIds, &filterIds))
        return false;
    QList<PrintEntry> entries;
    getEntries2Print(filterFlags, sortFlags, dateFilter, fromDate, toDate, entries);
    // No matching reports: the user is told and false is returned before any painter or file is
    // opened.
    if (entries.isEmpty()) {
        MXVMessageBox::information(nullptr, tr("Baubesetzung drucken"),
                                   tr("Der ausgewählte Datumsbereich enthält keine Berichte!"),
                                   QMessageBox::Ok);
        return false;
    }

    QPainter painter;
    if (!beginRun(painter, mode, fileName, pdfDir))
        return false;

    // Every report's table is read once and serves the width pass and both layout passes.
    const QList<StaffingTable> tables =
        getTimeRecordingTables(entries, filterFlags, dateFilter, fromDate, toDate, filterIds);
    // Widths start from the initial values on every run, so a previous run's measured widths do
    // not carry over.
    std::copy(std::begin(kInitialWidths), std::end(kInitialWidths), std::begin(widths));
    const QRect measureRect(0, 0, printableWidth - cellW, contentBottom);
    // The painter state is saved around measuring and restored afterwards.
    painter.save();
    for (const StaffingTable& table : tables) {
        if (table.isBlank())
            continue;
        // Column 0 is skipped because it gets the leftover width. widthBound is checked first, and
        // the full measurement runs only when it exceeds the current width; a width only ever
        // grows.
        for (int col = 1; col < 6; ++col)
            for (const QList<PrintTextCell>& block : table.columns[col])
                if (widthBound(&painter, bodyFont, block) > widths[col])
                    widths[col] = std::max(
                        widths[col], measureCellsInRect(&painter, bodyFont, measureRect, block).width());
    }
    painter.restore();
    // The leftover after the five measured columns, one cellW, and the 3.2 cellW of gaps that
    // drawStaffingTable places between columns (1 + 0.5 + 1 + 0.2 + 0.5). Example: printableWidth
    // 1000, cellW 10 and the initial widths summing to 450 give 1000 − 10 − 450 − 32 = 508.
    widths[0] =
        int(printableWidth - cellW - widths[1] - widths[2] - widths[3] - widths[4] - widths[5] - 3.2 * cellW);
    // A word wider than the company column (a long company name) breaks inside
    // it instead of running over the next columns and the page's edge.
    QList<StaffingTable> fitted = tables;
    // The wide-word breaking uses the final company width, so it must follow the width calculation
    // above; the measured tables stay unchanged.
    for (StaffingTable& table : fitted)
        table.columns[0] = breakWideWords(&painter, bodyFont, table.columns[0], widths[0], kCompanyFlags);

    // A null pointer or a zero value means no company section.
    const bool companySection = companyListOutput && *companyListOutput != 0;
    QList<CompanyHours> companies;
    if (companySection)
        getTimeRecordingCompanyData(filterFlags, dateFilter, fromDate, toDate, filterIds, companies);

    // The title is reset on each pass because the company section replaces it. After the counting
    // pass, pageCount holds the last page reached, before anything is painted.
    for (const bool paint : {false, true}) {
        title = CBtTexts::text(51);
        paintPass = paint;
        layoutReports(&painter, entries, fitted);
        if (companySection)
            layoutCompanySection(&painter, companies);
        if (paint)
            drawFooter(&painter);
        else
            pageCount = currentPage;
    }
    painter.end();
    finishPrinting();
    return true;
}

void CBtPrintoutTimeRecording::layoutReports(QPainter* painter, const QList<PrintEntry>& entries,
                                             const QList<StaffingTable>& tables)
{
    // Pages are numbered from 1 in both passes, so the two passes break pages alike.
    currentPage = 1;
    if (paintPass)
        drawHeader(painter);
    // Reports start one cell below the title's height.
    currentY = contentTop + drawTitle(painter, contentTop) + cellH;
    // tables.at(i) belongs to entries.at(i), since getTimeRecordingTables builds its list in entry
    // order.
    for (int i = 0; i < entries.size(); ++i)
        drawReportBlock(painter, entries.at(i), tables.at(i));
}

void CBtPrintoutTimeRecording::drawReportBlock(QPainter* painter, const PrintEntry& entry,
                                               const StaffingTable& table)
{
    // A report whose columns are all empty is left out unless empty categories are to be shown.
    if (table.isBlank() && !displayEmptyCategories)
        return;
    QFont headingFont = bodyFont;
    // 75 is Qt's bold weight; the heading is also one point larger than the body.
    headingFont.setWeight(75);
    headingFont.setPointSize(bodyFont.pointSize() + 1);

    // The date text comes after two blank lines. Person count and hours are appended only when
    // positive.
    QList<PrintTextCell> heading{plain(QStringLiteral("\n\n") + CBtTexts::text(52).arg(entry.dateText))};
    if (table.persons > 0)
        heading << own(CBtTexts::text(8).arg(table.persons), smallBodyFont);
    if (table.hoursTotal > 0)
        heading << own(CBtTexts::text(50).arg(QLocale().toString(table.hoursTotal, 'f', 2)), smallBodyFont);

    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;
    // The whole heading is measured first, so it moves to a new page as one piece instead of being
    // split.
    const int height = measureCellLines(painter, headingFont, printableWidth, heading, flags);
    if (currentY + height > contentBottom)
        newPage(painter);
    drawRow(painter, headingFont, {{leftMarginPx, printableWidth, heading, flags, false}});
    currentY += cellH + height;

    // The sum lines are as high as a line of the heading.
    painter->setFont(headingFont);
    drawStaffingTable(painter, table);
    // Back to the body font for whatever follows the table.
    painter->setFont(bodyFont);
}

void CBtPrintoutTimeRecording::drawStaffingTable(QPainter* painter, const StaffingTable& table)
{
    if (table.isBlank() && !displayEmptyCategories)
        return;
    const int* w = widths;
    // Column x positions; the gaps here total the 3.2 cellW that print subtracts for column 0.
    const int x1 = leftMarginPx + indent + cellW;
    const int x2 = x1 + w[0] + cellW;
    const int x3 = int(x2 + w[1] + 0.5 * cellW);
    const int x4 = x3 + w[2] + cellW;
    const int x5 = int(x4 + w[3] + 0.2 * cellW);
    const int x6 = int(x5 + w[4] + 0.5 * cellW);
    const int right = x1 + printableWidth - cellW;
    // Vertical separators run from tableTop down to rowBottom, and both start at the current
    // position.
    tableTop = rowBottom = currentY;
    pageBroken = false;
    // Taken in the font the caller set, which is the heading font.
    const int lineHeight = repeatedTextExtent(painter, TextUnit).height();

    // The row count is the longest column; columns built by StaffingBuilder are not all equally
    // long.
    int rows = 0;
    for (const ReportColumn& column : table.columns)
        rows = std::max(rows, int(column.size()));
    // QList::value returns an empty block for any column shorter than r, so short columns print
    // nothing in later rows.
    if (rows == 0)
        rows = 1; // an empty report shown on request: one empty row with its lines
    const int top = Qt::AlignTop;
    for (int r = 0; r < rows; ++r) {
        const ReportColumn* c = table.columns;
        const QList<RowBlock> blocks{{x1, w[0], c[0].value(r), kCompanyFlags, false},
                                     {x2, w[1], c[1].value(r), Qt::AlignRight | top, false},
                                     {x3, w[2], c[2].value(r), Qt::AlignLeft | top, false},
                                     {x4, w[3], c[3].value(r), Qt::AlignLeft | Qt::AlignVCenter, true},
                                     {x5, w[4], c[4].value(r), Qt::AlignRight | Qt::AlignVCenter, true},
                                     {x6, w[5], c[5].value(r), Qt::AlignRight | top, false}};
        QVector<int> bottoms;
        const int startY = currentY;
        // drawRow returns the lowest bottom of all blocks and fills bottoms with each block's own
        // bottom.
        const int lowest = drawRow(painter, bodyFont, blocks, &bottoms);
        if (paintPass) {
            resetClip(painter);
            const auto holdsText = [](const QList<PrintTextCell>& block) {
                return !isEmptySection(ReportColumn{block});
            };
            // A block counts as tall when it reaches more than 1.5 lines below the row's start or
            // the table's top, whichever is further down.
            const auto tall = [&](int b) {
                return bottoms[b] - std::max(startY, tableTop) > 1.5 * lineHeight;
            };
            if ((holdsText(c[1].value(r)) && tall(1)) ||
                (holdsText(c[1].value(r)) && holdsText(c[2].value(r)) && tall(2))) {
                const int y = int(bottoms[1] - 1.5 * lineHeight);
                painter->drawLine(x2 + 5, y, x3 + w[2] - 5, y);
            }
            // The same sum line for the hours column.
            if (holdsText(c[5].value(r)) && tall(5)) {
                const int y = int(bottoms[5] - 1.5 * lineHeight);
                painter->drawLine(x6 + 5, y, x6 + w[5] - 5, y);
            }
        }
        currentY = rowBottom = lowest;
        if (paintPass)
            painter->drawLine(x1, currentY + halfCellH, right - 1, currentY + halfCellH);
        currentY += cellH;
        if (paintPass) {
            // Two separators, before columns 1 and 3, are redrawn on every row from tableTop, so
            // each row extends them down to the new bottom.
            painter->drawLine(x2 - halfCellW, tableTop, x2 - halfCellW, rowBottom + halfCellH);
            painter->drawLine(x4 - halfCellW, tableTop, x4 - halfCellW, rowBottom + halfCellH);
        }
    }
}

void CBtPrintoutTimeRecording::layoutCompanySection(QPainter* painter, const QList<CompanyHours>& lines)
{
    // The section title is set before its forced page break; print sets the report title again on
    // the next pass.
    title = CBtTexts::text(53);
    newPage(painter);
    ReportColumn names;
    ReportColumn dates;
    ReportColumn hours;
    for (const CompanyHours& line : lines) {
        // Company id 0 prints text 57 instead of a name, and zero hours print text 58 instead of a
        // number.
        names << QList<PrintTextCell>{plain(line.companyId == 0 ? CBtTexts::text(57) : line.company)};
        dates << QList<PrintTextCell>{plain(dateRangeText(line.firstDate, line.lastDate))};
        hours << QList<PrintTextCell>{
            plain(line.hours != 0 ? CBtTexts::text(56).arg(QLocale().toString(line.hours, 'f', 2))
                                  : CBtTexts::text(58))};
    }
    drawCompanyTable(painter, names, dates, hours);
}

// Filter bit 0 selects only the current report; otherwise dateFilter limits the range, and without
// it every report is read. Sort bit 1 orders by date ascending, otherwise descending.
void CBtPrintoutTimeRecording::getEntries2Print(const QBitArray& filterFlags, const QBitArray& sortFlags,
                                                bool dateFilter, QDate fromDate, QDate toDate,
                                                QList<PrintEntry>& out)
{
    QString statement = QStringLiteral("SELECT id, inspection_date FROM entry");
    if (filterFlags.testBit(0))
        statement += QStringLiteral(" WHERE id=:id");
    else if (dateFilter)
        statement += QStringLiteral(" WHERE entry.inspection_date BETWEEN :fromDate AND :toDate");
    statement += sortFlags.testBit(1) ? QStringLiteral(" ORDER BY inspection_date ASC")
                                      : QStringLiteral(" ORDER BY inspection_date DESC");
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(statement);
    if (filterFlags.testBit(0))
        query.bindValue(QStringLiteral(":id"), currentEntryId);
    else if (dateFilter)
        bindDateRange(query, fromDate, toDate);
    if (query.exec()) {
        while (query.next())
            out << PrintEntry{query.value(0).toInt(), dateWithDayName(query.value(1).toString().trimmed())};
    }
    // Called after exec whether or not it succeeded, with the query's last error.
    showSqlError(query.lastError(), kClassName, QStringLiteral("getEntries2Print"), __LINE__);
}

// Returns an invalid QDate when no row matches or the query fails.
QDate CBtPrintoutTimeRecording::getInspectionDate(int entryId)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("SELECT inspection_date FROM entry WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), entryId);
    QDate date;
    if (query.exec() && query.next())
        date = QDate::fromString(query.value(0).toString().trimmed(), Qt::ISODate);
    showSqlError(query.lastError(), kClassName, QStringLiteral("getInspectionDate"), __LINE__);
    return date;
}

namespace {
// LEFT JOINs keep staffing rows that have no time rows or no company; such rows carry nulls in the
// joined columns.
const QString kStaffingColumns = QStringLiteral(
    "SELECT entry_workforce.entry_id, entry_workforce.id, entry_workforce.comment, "
    "entry_workforce.person_count, entry_workforce.man_hours, entry_workforce.company_id AS "
    "workforceCompanyID, "
    "company.id AS companyCompanyID, company.type, company.firstname, company.lastname, company.company, "
    "company.street, company.plz, company.city, company.telephone, company.telefax, company.mobile, "
    "company.email, entry_time_recording.person_count AS tr_person_count, entry_time_recording.person_type, "
    "entry_time_recording.time_from, entry_time_recording.time_to, entry_time_recording.breaks, "
    "entry_time_recording.hours FROM entry_workforce LEFT JOIN entry_time_recording "
    "ON entry_time_recording.workforce_id=entry_workforce.id "
    "LEFT JOIN company ON company.id=entry_workforce.company_id");
// A report's table; a report without staffing rows gets one empty block in
// columns 2 to 6.
CBtPrintoutTimeRecording::StaffingTable
tableOf(const QHash<int, CBtPrintoutTimeRecording::StaffingTable>& tables, int entryId)
{
    // A report missing from the hash had no usable rows.
    const auto found = tables.constFind(entryId);
    if (found != tables.constEnd())
        return found.value();
    CBtPrintoutTimeRecording::StaffingTable table;
    for (int c = 1; c < 6; ++c)
        table.columns[c].append(QList<PrintTextCell>());
    return table;
}

// Rows come grouped by report, then staffing row, then time row; readStaffingRows and
// StaffingBuilder detect a new group only by comparing with the previous id.
const QString kStaffingOrder =
    QStringLiteral(" ORDER BY entry_workforce.entry_id, entry_workforce.id, entry_time_recording.id ASC");
} // namespace

// Builds one report's staffing table from its rows in statement order: per
// staffing row the company and comment, its time rows and their subtotal.
class CBtPrintoutTimeRecording::StaffingBuilder
{
public:
    // Keeps references only, so the table and font must outlive the builder.
    StaffingBuilder(StaffingTable& table, const QFont& smallFont) : m_table(table), m_small(smallFont) {}

    void add(const ReportSectionRow& row, bool withCompany)
    {
        const int id = row.integer(QStringLiteral("id"));
        const QString company =
            withCompany ? companyDisplayName1(row.companyFields(), true) : CBtTexts::text(57);
        const int persons = row.integer(QStringLiteral("tr_person_count"));
        const double hours = row.real(QStringLiteral("hours"));
        // Report totals include every time row, whatever its staffing row.
        m_table.persons += persons;
        m_table.hoursTotal += hours;

        // A staffing row's block is finished only when the next one begins: its subtotal is
        // appended, the new company block goes to column 0, and the previous row's pending cells
        // are moved to columns 1–5 at the same index as its company block.
        const bool newRow = !m_havePrevious || id != m_previousId;
        if (newRow && m_havePrevious)
            closeRow();
        if (newRow) {
            m_table.columns[0].append({plain(company), own(row.text(QStringLiteral("comment")), m_small)});
            if (m_havePrevious)
                flushPending();
        }

        // Pending slot c fills table column c + 1: persons, type, time span, breaks, hours.
        m_pending[0] << plain(persons > 0 ? QString::number(persons) : QString());
        QString type = row.text(QStringLiteral("person_type"));
        if (type.size() > kPersonTypeMax)
            type = type.left(kPersonTypeCut) + QStringLiteral("...");
        m_pending[1] << plain(type);
        const QString from = timeText(row.text(QStringLiteral("time_from")));
        const QString to = timeText(row.text(QStringLiteral("time_to")));
        // The span needs both times; a missing one leaves the cell empty.
        const QString span = !from.isEmpty() && !to.isEmpty()
                                 ? from + QLatin1Char('-') + to + QLatin1Char(' ') + CBtTexts::text(4)
                                 : QString();
        m_pending[2] << own(span, m_small);
        const int pause = row.integer(QStringLiteral("breaks"));
        // The break is shown only next to a span and when positive, for example "(- 30 min)".
        m_pending[3] << own(
            !span.isEmpty() && pause > 0 ? QStringLiteral("(- %1 %2)").arg(pause).arg(tr("min")) : QString(),
            m_small);
        m_pending[4] << plain(hoursText(hours));

        // Subtotals for the current staffing row; closeRow prints and clears them.
        m_subPersons += persons;
        m_subHours += hours;
        m_previousId = id;
        m_havePrevious = true;
    }

    // Must follow the last add, or the last staffing row's cells and subtotal never reach the
    // table.
    void finish()
    {
        if (m_havePrevious)
            closeRow();
        flushPending();
    }

private:
    void closeRow()
    {
        // Adds an empty cell and then the sum to the persons, type and hours columns only.
        // Example: time rows with 3 and 2 persons give "5" and "Personen". Rows with neither
        // persons nor hours get no subtotal.
        if (m_subPersons > 0 || m_subHours > 0) {
            m_pending[0] << plain(QString())
                         << plain(m_subPersons > 0 ? QString::number(m_subPersons) : QString());
            m_pending[1] << plain(QString())
                         << plain(m_subPersons == 0   ? QString()
                                  : m_subPersons == 1 ? tr("Person")
                                                      : tr("Personen"));
            m_pending[4] << plain(QString()) << plain(hoursText(m_subHours));
        }
        m_subPersons = 0;
        m_subHours = 0.0;
    }
    void flushPending()
    {
        // Column 0 is filled in add; this moves slots 0–4 into columns 1–5 and empties them for
        // the next staffing row.
        for (int c = 0; c < 5; ++c) {
            m_table.columns[c + 1].append(m_pending[c]);
            m_pending[c].clear();
        }
    }

    StaffingTable& m_table;
    const QFont& m_small;
    QList<PrintTextCell> m_pending[5];
    bool m_havePrevious = false;
    int m_previousId = 0;
    int m_subPersons = 0;
    double m_subHours = 0.0;
};

// Unless filter bit 1 is set, rows lacking either company id are skipped. A report whose rows are
// all skipped gets no hash entry. A new builder starts whenever the entry id changes, and the
// previous one is finished first.
void CBtPrintoutTimeRecording::readStaffingRows(QSqlQuery& query, const QBitArray& filterFlags,
                                                QHash<int, StaffingTable>& tables)
{
    const ReportSectionRow row(query);
    int entryId = 0;
    std::unique_ptr<StaffingBuilder> builder;
    while (query.next()) {
        if (!filterFlags.testBit(1) && (row.isNull(QStringLiteral("workforceCompanyID")) ||
                                        row.isNull(QStringLiteral("companyCompanyID"))))
            continue;
        const int id = row.integer(QStringLiteral("entry_id"));
        if (!builder || id != entryId) {
            if (builder)
                builder->finish();
            entryId = id;
            builder = std::make_unique<StaffingBuilder>(tables[id], smallBodyFont);
        }
        // The company is named only when both ids are non-zero; otherwise text 57 is used.
        builder->add(row, row.integer(QStringLiteral("workforceCompanyID")) != 0 &&
                              row.integer(QStringLiteral("companyCompanyID")) != 0);
    }
    if (builder)
        builder->finish();
}

// Single-report variant: appends that report's six columns to the caller's columns, stores its
// hour total in hoursTotal and returns its person count.
int CBtPrintoutTimeRecording::getTimeRecordingData(int entryId, ReportColumn& column1, ReportColumn& column2,
                                                   ReportColumn& column3, ReportColumn& column4,
                                                   ReportColumn& column5, ReportColumn& column6,
                                                   const QBitArray& filterFlags, const QList<int>& companyIds,
                                                   double& hoursTotal)
{
    QString statement = kStaffingColumns + QStringLiteral(" WHERE entry_workforce.entry_id=:entry_id");
    if (filterFlags.testBit(2))
        statement +=
            companyFilterClause(companyIds, QStringLiteral(" AND "), QStringLiteral("entry_workforce"));
    statement += kStaffingOrder;

    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(statement);
    query.bindValue(QStringLiteral(":entry_id"), entryId);
    QHash<int, StaffingTable> tables;
    if (query.exec())
        readStaffingRows(query, filterFlags, tables);
    showSqlError(query.lastError(), kClassName, QStringLiteral("getTimeRecordingData"), __LINE__);
    const StaffingTable table = tableOf(tables, entryId);
    ReportColumn* out[6] = {&column1, &column2, &column3, &column4, &column5, &column6};
    for (int c = 0; c < 6; ++c)
        out[c]->append(table.columns[c]);
    hoursTotal = table.hoursTotal;
    return table.persons;
}

// One statement for the staffing tables of all chosen reports: a statement per
// report would scan the staffing and time rows anew for every report.
QList<CBtPrintoutTimeRecording::StaffingTable>
CBtPrintoutTimeRecording::getTimeRecordingTables(const QList<PrintEntry>& entries,
                                                 const QBitArray& filterFlags, bool dateFilter,
                                                 QDate fromDate, QDate toDate, const QList<int>& companyIds)
{
    // "WHERE 1" lets the company clause always begin with AND; the date filter needs the join to
    // entry to reach inspection_date.
    QString statement = kStaffingColumns;
    if (filterFlags.testBit(0))
        statement += QStringLiteral(" WHERE entry_workforce.entry_id=:id");
    else if (dateFilter)
        statement += QStringLiteral(" INNER JOIN entry ON entry.id=entry_workforce.entry_id WHERE "
                                    "entry.inspection_date BETWEEN :fromDate AND :toDate");
    else
        statement += QStringLiteral(" WHERE 1");
    if (filterFlags.testBit(2))
        statement +=
            companyFilterClause(companyIds, QStringLiteral(" AND "), QStringLiteral("entry_workforce"));
    statement += kStaffingOrder;

    QSqlQuery query(*MXVDocument::getDatabase());
    // Rows are read once in order, so the query need not be scrollable.
    query.setForwardOnly(true);
    query.prepare(statement);
    if (filterFlags.testBit(0))
        query.bindValue(QStringLiteral(":id"), currentEntryId);
    else if (dateFilter)
        bindDateRange(query, fromDate, toDate);
    QHash<int, StaffingTable> tables;
    if (query.exec())
        readStaffingRows(query, filterFlags, tables);
    showSqlError(query.lastError(), kClassName, QStringLiteral("getTimeRecordingData"), __LINE__);

    // The result follows the order of entries; reports without rows get tableOf's default table.
    QList<StaffingTable> ordered;
    ordered.reserve(entries.size());
    for (const PrintEntry& entry : entries)
        ordered << tableOf(tables, entry.entryId);
    return ordered;
}

// Sums hours per company across the chosen reports and records the earliest and latest report date
// for each company.
void CBtPrintoutTimeRecording::getTimeRecordingCompanyData(const QBitArray& filterFlags, bool dateFilter,
                                                           QDate fromDate, QDate toDate,
                                                           const QList<int>& companyIds,
                                                           QList<CompanyHours>& out)
{
    // The report date comes with the rows instead of one look-up per row.
    QString statement = QStringLiteral(
        "SELECT entry_workforce.entry_id, company.id, company.company, entry_time_recording.hours, "
        "entry.inspection_date FROM entry INNER JOIN entry_workforce ON entry.id=entry_workforce.entry_id "
        "LEFT JOIN entry_time_recording ON entry_time_recording.workforce_id=entry_workforce.id "
        "LEFT JOIN company ON company.id=entry_workforce.company_id");
    // Records whether a WHERE already exists, so the company clause starts with AND or WHERE.
    bool condition = true;
    if (filterFlags.testBit(0))
        statement += QStringLiteral(" WHERE entry.id=:id");
    else if (dateFilter)
        statement += QStringLiteral(" WHERE entry.inspection_date BETWEEN :fromDate AND :toDate");
    else
        condition = false;
    if (filterFlags.testBit(2))
        statement +=
            companyFilterClause(companyIds, condition ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "),
                                QStringLiteral("entry_workforce"));
    // Ordering by name puts equal names next to each other, which the merge below relies on; it
    // compares only with the previous row.
    statement += QStringLiteral(" ORDER BY company.company ASC");

    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(statement);
    if (filterFlags.testBit(0))
        query.bindValue(QStringLiteral(":id"), currentEntryId);
    else if (dateFilter)
        bindDateRange(query, fromDate, toDate);
    if (query.exec()) {
        bool havePrevious = false;
        QString previousName;
        while (query.next()) {
            if (!filterFlags.testBit(1) && query.value(1).isNull())
                continue;
            const QString name = query.value(2).toString().trimmed();
            const double hours = query.value(3).toDouble();
            const QDate date = QDate::fromString(query.value(4).toString().trimmed(), Qt::ISODate);
            // Rows are merged by trimmed company name: hours are added, and the date range widens
            // only with valid dates.
            if (havePrevious && name == previousName) {
                CompanyHours& line = out.last();
                line.hours += hours;
                if (date.isValid()) {
                    if (!line.firstDate.isValid() || date < line.firstDate)
                        line.firstDate = date;
                    if (!line.lastDate.isValid() || date > line.lastDate)
                        line.lastDate = date;
                }
            } else {
                // A new line starts with its row's date as both ends; an invalid date is replaced
                // by the first valid one merged in later.
                out << CompanyHours{query.value(1).toInt(), name, hours, date, date};
            }
            previousName = name;
            havePrevious = true;
        }
    }
    showSqlError(query.lastError(), kClassName, QStringLiteral("getTimeRecordingCompanyData"), __LINE__);
}

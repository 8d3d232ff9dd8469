/*
 * Prints the equipment-use report. getEquipmentData reads the uses into three parallel columns of
 * cell blocks. It groups them by equipment and company and adds sums under each group with more
 * than one use. On request it also reads the uses without a company. print sizes the columns and
 * breaks over-wide words. It optionally reads the per-company totals through
 * getEquipmentCompanyData. It then lays everything out twice: a measuring pass that records the
 * page count, and a painting pass that draws headers and footers using that count. The row index r
 * in all three columns always describes the same table row, so every reading step appends to each
 * column in step.
 */
#include "print/lists/CBtPrintoutEquipment.h"

#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"
#include "print/ReportSectionRow.h"

#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdlib>

using namespace ReportText;

namespace {
// These names go to showSqlError together with the line number, to identify which reader failed.
const QString kClassName = QStringLiteral("CBtPrintoutEquipment");
const QString kDataReader = QStringLiteral("getEquipmentData");
const QString kCompanyReader = QStringLiteral("getEquipmentCompanyData");
// The columns of the table, all wrapped: equipment, company and zone; date and
// times; downtime reasons and note. The times wrap too: entry and exit on one
// line are wider than the column beside a wide first column, and would run
// over the note that stands on the same line of the column beside.
constexpr int kEquipmentFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;
constexpr int kTimesFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr int kReasonsFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The state of the group being read: consecutive uses of one equipment (and company).
struct Group
{
    // open stays false until the first row of a group has been appended. rows counts the uses and
    // feeds the rule that sums appear only for more than one use. zone is the previous use's zone,
    // so a zone is repeated only when it changes.
    bool open = false;
    QString equipment;
    QString company;
    QString zone;
    int rows = 0;
    int operating = 0;
    int downtime = 0;
};

bool blockHoldsText(const QList<PrintTextCell>& block)
{
    for (const PrintTextCell& cell : block)
        if (!cell.text.trimmed().isEmpty())
            return true;
    return false;
}
} // namespace

CBtPrintoutEquipment::CBtPrintoutEquipment(QObject* parent, int currentId, const QList<int>& ids)
    : CBtSummaryPrintout(parent, currentId, ids)
{
}

QString CBtPrintoutEquipment::formatMinutes(int minutes)
{
    // Works on the absolute value and prefixes the sign, so -75 gives "-1:15" and 605 gives
    // "10:05". Hours are not wrapped at 24.
    const int value = std::abs(minutes);
    const QString text = QStringLiteral("%1:%2").arg(value / 60).arg(value % 60, 2, 10, QLatin1Char('0'));
    return minutes < 0 ? QLatin1Char('-') + text : text;
}

QString CBtPrintoutEquipment::minutesLine(const QString& caption, int minutes) const
{
    return caption + formatMinutes(minutes) + QLatin1Char(' ') + tr("Stunden");
}

bool CBtPrintoutEquipment::print(int mode, const QBitArray& filterFlags, const QBitArray& sortFlags,
                                 bool dateFilter, QDate fromDate, QDate toDate, const QList<int>& companyIds,
                                 const int* companyListOutput, QString fileName, QString pdfDir)
{
    QList<int> filterIds;
    // A failing company filter stops before any output is set up, so nothing has to be aborted.
    if (!companyFilterIds(filterFlags, companyIds, &filterIds))
        return false;
    QPainter painter;
    if (!beginRun(painter, mode, fileName, pdfDir))
        return false;

    ReportColumn column1;
    ReportColumn column2;
    ReportColumn column3;
    getEquipmentData(column1, column2, column3, filterFlags, sortFlags, dateFilter, fromDate, toDate,
                     filterIds);
    // The return value of getEquipmentData is not checked here. A failed read shows up only as
    // empty columns.
    if (isEmptySection(column1) && isEmptySection(column2) && isEmptySection(column3)) {
        // Nothing to print: no blank sheet, no empty file, no wait cursor left behind.
        abortPrinting(&painter);
        MXVMessageBox::information(nullptr, tr("Geräteeinsatz drucken"),
                                   tr("Der ausgewählte Datumsbereich enthält keinen Geräteeinsatz!"),
                                   QMessageBox::Ok);
        return false;
    }

    // The widths have to exist before breakWideWords, which breaks words against w1, w2 and w3.
    computeColumnWidths(&painter, column1, column2);
    // A word wider than its column (a long company name) breaks inside it
    // instead of running over the next columns and the page's edge.
    column1 = breakWideWords(&painter, bodyFont, column1, w1, kEquipmentFlags);
    column2 = breakWideWords(&painter, bodyFont, column2, w2, kTimesFlags);
    column3 = breakWideWords(&painter, bodyFont, column3, w3, kReasonsFlags);
    // A null pointer means no company section, the same as a zero value.
    const bool companySection = companyListOutput && *companyListOutput != 0;
    // The company section is read and written out once; both passes lay it out.
    ReportColumn names;
    ReportColumn dates;
    ReportColumn times;
    if (companySection) {
        QList<EquipmentHours> lines;
        getEquipmentCompanyData(filterFlags, sortFlags, dateFilter, fromDate, toDate, filterIds, lines);
        companyColumns(lines, names, dates, times);
    }
    // The first pass only measures and stores the number of pages reached in pageCount. The second
    // pass paints, and its footer can then show the total. The title is set again at the start of
    // each pass because the company section replaces it.
    for (const bool paint : {false, true}) {
        title = CBtTexts::text(70);
        paintPass = paint;
        layoutTable(&painter, column1, column2, column3);
        if (companySection) {
            title = CBtTexts::text(71);
            // The company section always starts on a fresh page, after the last row of the main
            // table.
            newPage(&painter);
            drawCompanyTable(&painter, names, dates, times);
        }
        if (paint)
            drawFooter(&painter);
        else
            pageCount = currentPage;
    }
    painter.end();
    finishPrinting();
    return true;
}

void CBtPrintoutEquipment::computeColumnWidths(QPainter* painter, const ReportColumn& column1,
                                               const ReportColumn& column2)
{
    // widest returns the widest block of a column, capped at limit. An empty column gives 0.
    // std::max(limit, 1) keeps the wrap width positive when the page leaves no room.
    const auto widest = [&](const ReportColumn& column, int limit) {
        int w = 0;
        // A column that reaches its limit keeps it: the other blocks need no measuring.
        for (int b = 0; b < column.size() && w < limit; ++b)
            if (widthBound(painter, bodyFont, column.at(b)) > w)
                w = std::max(w, measureCells(painter, bodyFont, std::max(limit, 1), column.at(b)).width());
        return std::min(w, limit);
    };
    // Measuring may change the painter's state, so it is saved and restored around it.
    painter->save();
    const int available = printableWidth - cellW;
    // Column 1 may take a third of what is left after the gaps. Column 2 may take half of what
    // remains after column 1, and column 3 gets the rest. Example: available 1000 and cellW 20
    // give limit1 (1000-50)/3 = 316. With w1 = 200, limit2 is (1000-200-50)*0.5 = 375. With w2 =
    // 300, w3 is 1000-300-200-50 = 450.
    const int limit1 = int((available - 2.5 * cellW) / 3);
    w1 = widest(column1, limit1);
    const int limit2 = int((available - w1 - 2.5 * cellW) * 0.5);
    w2 = widest(column2, limit2);
    w3 = int(available - w2 - w1 - 2.5 * cellW);
    painter->restore();
}

void CBtPrintoutEquipment::layoutTable(QPainter* painter, const ReportColumn& column1,
                                       const ReportColumn& column2, const ReportColumn& column3)
{
    // Each pass starts from page 1, so the measuring pass and the painting pass count the same
    // pages.
    currentPage = 1;
    if (paintPass)
        drawHeader(painter);
    currentY = contentTop + drawTitle(painter, contentTop) + cellH;
    const int x1 = leftMarginPx + indent + cellW;
    const int x2 = x1 + w1 + cellW;
    const int x3 = int(x2 + w2 + 0.5 * cellW);
    tableTop = rowBottom = currentY;
    pageBroken = false;
    // value(r) gives an empty block past a column's end, so columns of different lengths still lay
    // out row by row.
    const int rows = std::max({column1.size(), column2.size(), column3.size()});
    for (int r = 0; r < rows; ++r) {
        const QList<PrintTextCell> b1 = column1.value(r);
        const QList<PrintTextCell> b2 = column2.value(r);
        const QList<PrintTextCell> b3 = column3.value(r);
        if (!blockHoldsText(b1) && !blockHoldsText(b2) && !blockHoldsText(b3)) {
            // The separator above a group's sums.
            if (paintPass) {
                resetClip(painter);
                // The separator is drawn 0.8 cellH above the current line. currentY is not
                // advanced, so the sums row that follows sits directly under it.
                const int y = int(currentY - 0.8 * cellH);
                painter->drawLine(x1 + 5, y, x3 + w3 - 5, y);
            }
            rowBottom = currentY;
            continue;
        }
        rowBottom = drawRow(painter, bodyFont,
                            {{x1, w1, b1, kEquipmentFlags, false},
                             {x2, w2, b2, kTimesFlags, false},
                             {x3, w3, b3, kReasonsFlags, false}});
        // Each row starts one cellH below the lowest column of the row before.
        currentY = rowBottom + cellH;
    }
}

void CBtPrintoutEquipment::companyColumns(const QList<EquipmentHours>& lines, ReportColumn& names,
                                          ReportColumn& dates, ReportColumn& times) const
{
    const QString downtime = tr("Stillstand: ");
    const QString operating = tr("Einsatzzeiten: ");
    const QString performance = tr("Leistungszeiten: ");
    for (const EquipmentHours& line : lines) {
        // Company 0 marks the lines read without a company, and these get an empty name cell.
        names << QList<PrintTextCell>{plain(line.companyId == 0 ? QString() : line.company),
                                      plain(line.equipment)};
        dates << QList<PrintTextCell>{plain(dateRangeText(line.firstDate, line.lastDate))};
        QList<PrintTextCell> block;
        // Performance is operating minus downtime, so this holds exactly when the summed downtime
        // is positive. Operating 480 and performance 420 give a downtime line of "1:00".
        if (line.operatingMinutes > line.performanceMinutes)
            block << plain(minutesLine(downtime, line.operatingMinutes - line.performanceMinutes));
        block << plain(minutesLine(operating, line.operatingMinutes))
              << plain(minutesLine(performance, line.performanceMinutes));
        times << block;
    }
}

QString CBtPrintoutEquipment::reportCondition(const QBitArray& filterFlags, bool dateFilter) const
{
    // Bit 0 (the current report only) wins over the date filter. bindReportCondition follows the
    // same order, so the placeholder it binds is always the one present in the text.
    if (filterFlags.testBit(0))
        return QStringLiteral(" AND entry_equipment.entry_id=:entry_id");
    if (dateFilter)
        return QStringLiteral(" AND entry.inspection_date BETWEEN :fromDate AND :toDate");
    return QString();
}

void CBtPrintoutEquipment::bindReportCondition(QSqlQuery& query, const QBitArray& filterFlags,
                                               bool dateFilter, QDate fromDate, QDate toDate) const
{
    if (filterFlags.testBit(0))
        query.bindValue(QStringLiteral(":entry_id"), currentEntryId);
    else if (dateFilter)
        bindDateRange(query, fromDate, toDate);
}

bool CBtPrintoutEquipment::getEquipmentData(ReportColumn& column1, ReportColumn& column2,
                                            ReportColumn& column3, const QBitArray& filterFlags,
                                            const QBitArray& sortFlags, bool dateFilter, QDate fromDate,
                                            QDate toDate, const QList<int>& companyIds)
{
    // The direction follows only the last ORDER BY key, inspection_date. Equipment and company are
    // always sorted ascending.
    const QString direction = sortFlags.testBit(1) ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    Group group;
    const auto closeGroup = [&]() {
        // Sums appear only for groups with more than one use and some recorded time. They come as
        // an all-blank row, which layoutTable draws as a line, followed by the sums row. Each of
        // the three columns gets both rows, so the columns stay aligned. Resetting the group makes
        // the next row open a new one.
        if (group.open && group.rows > 1 && (group.operating > 0 || group.downtime > 0)) {
            column1 << QList<PrintTextCell>();
            column2 << QList<PrintTextCell>();
            column3 << QList<PrintTextCell>();
            column1 << QList<PrintTextCell>{plain(CBtTexts::text(69))};
            column2 << QList<PrintTextCell>{
                plain(minutesLine(CBtTexts::text(62), group.downtime)),
                plain(minutesLine(CBtTexts::text(63), group.operating)),
                plain(minutesLine(CBtTexts::text(67), group.operating - group.downtime))};
            column3 << QList<PrintTextCell>();
        }
        group = Group();
    };
    // The columns 2 and 3 of one use; the first column is the caller's.
    const auto appendUse = [&](const ReportSectionRow& row) {
        const int operating = row.integer(QStringLiteral("operating_time"));
        const int downtime = row.integer(QStringLiteral("downtime"));
        const QString entryText = timeText(row.text(QStringLiteral("entry_time")));
        const QString exitText = timeText(row.text(QStringLiteral("exit_time")));
        QString times;
        if (!entryText.isEmpty())
            times += CBtTexts::text(60).arg(entryText);
        // The two spaces separate entry and exit only when an entry time was written first.
        if (!times.isEmpty())
            times += QStringLiteral("  ");
        if (!exitText.isEmpty())
            times += CBtTexts::text(61).arg(exitText);
        if (!entryText.isEmpty() || !exitText.isEmpty())
            times += QLatin1Char('\n');
        if (downtime > 0)
            times += minutesLine(CBtTexts::text(62), downtime) + QLatin1Char('\n');
        if (operating > 0 || downtime > 0)
            times += minutesLine(CBtTexts::text(63), operating) + QLatin1Char('\n') +
                     minutesLine(CBtTexts::text(67), operating - downtime);
        column2 << QList<PrintTextCell>{plain(dateWithDayName(row.text(QStringLiteral("inspection_date")))),
                                        plain(times)};

        QList<PrintTextCell> notes;
        const QString reasons = row.text(QStringLiteral("downtime_reasons"));
        const QString comment = row.text(QStringLiteral("comment"));
        const bool timed = operating > 0 || downtime > 0;
        // Blank cells push the reasons down toward the downtime line of column 2. There are two
        // blanks when an entry time takes a line, and one when only times are shown.
        if (!reasons.isEmpty()) {
            if (!entryText.isEmpty())
                notes << plain(QString()) << plain(QString());
            else if (timed)
                notes << plain(QString());
            notes << plain(CBtTexts::text(64).arg(reasons));
        }
        if (!comment.isEmpty()) {
            // When there are no reasons, one blank keeps the comment off the line of the times.
            if (reasons.isEmpty() && (!entryText.isEmpty() || timed))
                notes << plain(QString());
            notes << plain(CBtTexts::text(68) + comment);
        }
        column3 << notes;
        ++group.rows;
        group.operating += operating;
        group.downtime += downtime;
    };

    QSqlQuery withCompany(*MXVDocument::getDatabase());
    withCompany.setForwardOnly(true);
    withCompany.prepare(
        QStringLiteral(
            "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.operating_zone, "
            "entry_equipment.company_id, entry_equipment.entry_time, entry_equipment.exit_time, "
            "entry_equipment.operating_time, entry_equipment.downtime, entry_equipment.downtime_reasons, "
            "entry_equipment.comment, company.type, company.firstname, company.lastname, company.company, "
            "company.street, company.plz, company.city, company.telephone, company.telefax, company.mobile, "
            "company.email, entry.inspection_date FROM entry_equipment,entry,company "
            "ON entry.id=entry_equipment.entry_id WHERE company.id = entry_equipment.company_id") +
        (filterFlags.testBit(2)
             ? companyFilterClause(companyIds, QStringLiteral(" AND "), QStringLiteral("entry_equipment"))
             : QString()) +
        reportCondition(filterFlags, dateFilter) +
        QStringLiteral(" ORDER BY entry_equipment.equipment, company.company, entry.inspection_date") +
        direction);
    bindReportCondition(withCompany, filterFlags, dateFilter, fromDate, toDate);
    if (withCompany.exec()) {
        const ReportSectionRow row(withCompany);
        while (withCompany.next()) {
            const QString equipment = row.text(QStringLiteral("equipment"));
            const QString company = row.text(QStringLiteral("company"));
            const QString zone = row.text(QStringLiteral("operating_zone"));
            // A new group starts when either the equipment or the company name changes. Its first
            // row carries the equipment, the company and the zone. Later rows of the group show
            // the zone only when it differs from the previous use.
            if (!group.open || equipment != group.equipment || company != group.company) {
                closeGroup();
                group.open = true;
                group.equipment = equipment;
                group.company = company;
                column1 << QList<PrintTextCell>{own(equipment, boldBodyFont),
                                                plain(companyDisplayName1(row.companyFields(), true)),
                                                own(zone, smallBodyFont)};
            } else {
                column1 << (zone != group.zone ? QList<PrintTextCell>{own(zone, smallBodyFont)}
                                               : QList<PrintTextCell>());
            }
            // Updated on every row, so the zone is compared with the use just before, not with the
            // group's first use.
            group.zone = zone;
            appendUse(row);
        }
        // Closes the last group, so it gets its sums too. The reset leaves the group closed before
        // the query without a company starts.
        closeGroup();
    }
    showSqlError(withCompany.lastError(), kClassName, kDataReader, __LINE__);
    if (withCompany.lastError().type() != QSqlError::NoError)
        return false;
    // Bit 1 asks for the uses whose company is missing, either a null id or an id with no company
    // row.
    if (!filterFlags.testBit(1))
        return true;

    QSqlQuery without(*MXVDocument::getDatabase());
    without.setForwardOnly(true);
    without.prepare(
        QStringLiteral(
            "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.operating_zone, "
            "entry_equipment.entry_time, entry_equipment.exit_time, entry_equipment.operating_time, "
            "entry_equipment.downtime, entry_equipment.downtime_reasons, entry_equipment.comment, "
            "entry.inspection_date FROM entry_equipment,entry ON entry.id=entry_equipment.entry_id "
            "WHERE (entry_equipment.company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
            "company.id=entry_equipment.company_id))") +
        reportCondition(filterFlags, dateFilter) +
        QStringLiteral(" ORDER BY entry_equipment.equipment, entry.inspection_date") + direction);
    bindReportCondition(without, filterFlags, dateFilter, fromDate, toDate);
    if (without.exec()) {
        const ReportSectionRow row(without);
        while (without.next()) {
            const QString equipment = row.text(QStringLiteral("equipment"));
            const QString zone = row.text(QStringLiteral("operating_zone"));
            // Here groups are keyed by equipment alone, since these rows carry no company.
            if (!group.open || equipment != group.equipment) {
                closeGroup();
                group.open = true;
                group.equipment = equipment;
                column1 << QList<PrintTextCell>{own(equipment, boldBodyFont), own(zone, smallBodyFont)};
            } else {
                column1 << (zone != group.zone ? QList<PrintTextCell>{own(zone, smallBodyFont)}
                                               : QList<PrintTextCell>());
            }
            group.zone = zone;
            appendUse(row);
        }
        closeGroup();
    }
    showSqlError(without.lastError(), kClassName, kDataReader, __LINE__);
    return without.lastError().type() == QSqlError::NoError;
}

void CBtPrintoutEquipment::getEquipmentCompanyData(const QBitArray& filterFlags, const QBitArray& sortFlags,
                                                   bool dateFilter, QDate fromDate, QDate toDate,
                                                   const QList<int>& companyIds, QList<EquipmentHours>& out)
{
    const QString direction = sortFlags.testBit(1) ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // join merges a row into the last line. Callers pass true only after a row has been added, so
    // out.last() is never read on an empty list. The dates are kept as a minimum and a maximum
    // rather than as the first and last row, because rows may come newest first. An invalid date
    // is skipped, and a later valid one fills the gap.
    const auto addRow = [&out](bool join, int companyId, const QString& company, const QString& equipment,
                               int operating, int downtime, const QDate& date) {
        if (join) {
            EquipmentHours& line = out.last();
            line.operatingMinutes += operating;
            line.performanceMinutes += operating - downtime;
            if (date.isValid()) {
                if (!line.firstDate.isValid() || date < line.firstDate)
                    line.firstDate = date;
                if (!line.lastDate.isValid() || date > line.lastDate)
                    line.lastDate = date;
            }
        } else {
            // A new line starts with both range ends at its own date, and performance is operating
            // minus downtime.
            out << EquipmentHours{companyId, company, equipment, operating, operating - downtime, date, date};
        }
    };

    QSqlQuery withCompany(*MXVDocument::getDatabase());
    withCompany.setForwardOnly(true);
    withCompany.prepare(
        QStringLiteral("SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.company_id, "
                       "entry_equipment.operating_time, entry_equipment.downtime, company.company, "
                       "entry.inspection_date FROM entry_equipment,entry,company "
                       "ON entry.id=entry_equipment.entry_id WHERE company.id = entry_equipment.company_id") +
        (filterFlags.testBit(2)
             ? companyFilterClause(companyIds, QStringLiteral(" AND "), QStringLiteral("entry_equipment"))
             : QString()) +
        reportCondition(filterFlags, dateFilter) +
        QStringLiteral(" ORDER BY company.company, entry_equipment.equipment, entry.inspection_date") +
        direction);
    bindReportCondition(withCompany, filterFlags, dateFilter, fromDate, toDate);
    if (withCompany.exec()) {
        const ReportSectionRow row(withCompany);
        bool havePrevious = false;
        QString previousCompany;
        QString previousEquipment;
        while (withCompany.next()) {
            const QString company = row.text(QStringLiteral("company"));
            const QString equipment = row.text(QStringLiteral("equipment"));
            // Rows of one company and equipment arrive together because of the ORDER BY, so
            // comparing with the previous row is enough to merge them.
            addRow(havePrevious && company == previousCompany && equipment == previousEquipment,
                   row.integer(QStringLiteral("company_id")), company, equipment,
                   row.integer(QStringLiteral("operating_time")), row.integer(QStringLiteral("downtime")),
                   QDate::fromString(row.text(QStringLiteral("inspection_date")), Qt::ISODate));
            havePrevious = true;
            previousCompany = company;
            previousEquipment = equipment;
        }
    }
    showSqlError(withCompany.lastError(), kClassName, kCompanyReader, __LINE__);
    // The query without a company runs only after a successful first query, and only when bit 1
    // asks for it.
    if (withCompany.lastError().type() != QSqlError::NoError || !filterFlags.testBit(1))
        return;

    QSqlQuery without(*MXVDocument::getDatabase());
    without.setForwardOnly(true);
    without.prepare(
        QStringLiteral(
            "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.operating_time, "
            "entry_equipment.downtime, entry.inspection_date FROM entry_equipment,entry "
            "ON entry.id=entry_equipment.entry_id WHERE (entry_equipment.company_id IS NULL OR NOT "
            "EXISTS (SELECT * FROM company where company.id=entry_equipment.company_id))") +
        reportCondition(filterFlags, dateFilter) +
        QStringLiteral(" ORDER BY entry_equipment.equipment, entry.inspection_date") + direction);
    bindReportCondition(without, filterFlags, dateFilter, fromDate, toDate);
    if (without.exec()) {
        const ReportSectionRow row(without);
        // havePrevious starts false again, so the first row without a company never merges into
        // the last company line.
        bool havePrevious = false;
        QString previousEquipment;
        while (without.next()) {
            const QString equipment = row.text(QStringLiteral("equipment"));
            addRow(havePrevious && equipment == previousEquipment, 0, QString(), equipment,
                   row.integer(QStringLiteral("operating_time")), row.integer(QStringLiteral("downtime")),
                   QDate::fromString(row.text(QStringLiteral("inspection_date")), Qt::ISODate));
            havePrevious = true;
            previousEquipment = equipment;
        }
    }
    showSqlError(without.lastError(), kClassName, kCompanyReader, __LINE__);
}

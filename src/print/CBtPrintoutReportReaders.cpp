// The section readers of the daily report: the common frame of the readers
// that join a company, and the readers of acceptances, delays, attendees,
// concerns, deficiencies, plans and documents, equipment, special incidents,
// interventions and obstructions.
#include "print/CBtPrintoutReport.h"

#include "common/SqlErrorBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"
#include "print/ReportSectionRow.h"

#include <QDate>
#include <QPair>
#include <QSqlError>

using namespace ReportText;

namespace {
const QString kClassName = QStringLiteral("CBtPrintoutReport");

const char* const kCompanyColumns[] = {"type", "firstname", "lastname", "company", "street", "plz",
                                       "city", "telephone", "telefax",  "mobile",  "email"};
} // namespace

// Builds the map that the company display formatters receive. It holds one entry per name in
// kCompanyColumns, keyed by that name and filled with the row's text for the column of the same
// name. It is only called for rows of a statement that joins the company table.
QMap<QString, QString> ReportSectionRow::companyFields() const
{
    QMap<QString, QString> fields;
    for (const char* column : kCompanyColumns)
        fields.insert(QLatin1String(column), text(QLatin1String(column)));
    return fields;
}

// --- the frame -----------------------------------------------------------------------------

void CBtPrintoutReport::readJoinedSection(const JoinedSection& section, int reportId,
                                          const QList<ReportColumn*>& columns)
{
    // Rows of both statements by pos; rows of equal pos (merged in from another
    // device) are all kept, in the order of their ids.
    QMap<QPair<int, int>, QList<QList<PrintTextCell>>> rows;
    // One query object serves both statements. Each call of the lambda prepares it anew, so the
    // second statement's bindings and results replace the first's.
    QSqlQuery query(*MXVDocument::getDatabase());

    // Runs one statement and files its rows into the shared map. The bool tells whether the rows
    // carry company columns. readerName and line are passed on only for error reporting.
    const auto read = [&](const QString& statement, const QString& reportPlaceholder, bool withCompany,
                          const QString& readerName, int line) {
        query.prepare(statement);
        // Statement A always binds the report id to ":entry_id". Statement B binds it to
        // section.reportPlaceholderB, so a section whose second statement uses a different
        // placeholder must set that field, as get_documents does with ":id".
        query.bindValue(reportPlaceholder, reportId);
        // Extra named values from section.parameters are bound after the report id. One with the
        // same placeholder name would therefore replace the report id.
        for (auto it = section.parameters.cbegin(); it != section.parameters.cend(); ++it)
            query.bindValue(it.key(), it.value());
        // If exec fails, no rows are added for this statement, and the other statement is still
        // read.
        if (query.exec()) {
            // The row wrapper is built once per statement, before the loop, and is then read after
            // each next() call.
            const ReportSectionRow row(query);
            while (query.next()) {
                QString company;
                if (withCompany) {
                    const QMap<QString, QString> fields = row.companyFields();
                    // companyFormat 2 selects the second formatter and any other value the first.
                    // lineBreak is passed to either one unchanged.
                    company = section.companyFormat == 2 ? companyDisplayName2(fields, section.lineBreak)
                                                         : companyDisplayName1(fields, section.lineBreak);
                }
                // The key (pos, id) orders rows across both statements by position first and id
                // second. For example, rows at pos 1 id 7 from A, pos 1 id 3 from B and pos 0 id 9
                // come out as (0,9), (1,3), (1,7). Company text is passed only for rows with
                // company columns. Rows of the second statement get a null pointer, which the cell
                // builders turn into an empty company cell or no recipient line.
                rows.insert(qMakePair(row.integer(QStringLiteral("pos")), row.integer(QStringLiteral("id"))),
                            section.cells(row, withCompany ? &company : nullptr));
            }
        }
        // Called after each statement whether or not it failed, with whatever lastError() holds at
        // that point.
        showSqlError(query.lastError(), kClassName, readerName, line);
    };
    // The two statements are read one after the other, and their order does not affect the output
    // because the map sorts the rows.
    read(section.statementA, QStringLiteral(":entry_id"), true, section.nameA, __LINE__);
    read(section.statementB, section.reportPlaceholderB, false, section.nameB, __LINE__);

    // Every row appends exactly one entry to every column, which keeps the columns aligned row by
    // row. value(c) yields an empty list when a builder returned fewer cell lists than there are
    // columns.
    for (const QList<QList<PrintTextCell>>& cells : qAsConst(rows)) {
        for (int c = 0; c < columns.size(); ++c)
            columns.at(c)->append(cells.value(c));
    }
}

// Reads one text value of the report itself and appends it as a single plain cell.
void CBtPrintoutReport::readSingleValue(int reportId, const QString& statement, const QString& readerName,
                                        const std::function<QString(const QSqlQuery&)>& cellText,
                                        ReportColumn& column)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(statement);
    query.bindValue(QStringLiteral(":id"), reportId);
    // The column gains an entry only when the statement succeeds and returns at least one row.
    // cellText is applied to the first row only, so on failure or no match the column stays as it
    // was.
    if (query.exec() && query.next())
        column.append({plain(cellText(query))});
    showSqlError(query.lastError(), kClassName, readerName, __LINE__);
}

// --- helpers ------------------------------------------------------------------------------

QString CBtPrintoutReport::removalDateText(const QString& isoDate)
{
    // Expects an ISO date string in yyyy-MM-dd form. Both an empty string and a text that does not
    // parse give an empty result, so the date cell stays blank.
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    if (isoDate.isEmpty() || !date.isValid())
        return QString();
    return tr("Beseitigung bis: ") + localeDate(date);
}

QString CBtPrintoutReport::recoveryDateText(const QString& isoDate)
{
    // Same rule as removalDateText, but with a different label. get_advantage uses it for its date
    // column.
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    if (isoDate.isEmpty() || !date.isValid())
        return QString();
    return tr("Aufarbeitung bis: ") + localeDate(date);
}

// Formats signed minutes as hours:minutes, with the minutes always two digits. For example, 5
// gives "0:05", 130 gives "2:10" and -75 gives "-1:15". The sign is put in front separately, so
// the division and remainder work on the magnitude.
QString CBtPrintoutReport::durationText(int minutes)
{
    const int magnitude = minutes < 0 ? -minutes : minutes;
    // Each arg() call fills the lowest remaining placeholder in turn. When the sign is empty, %1
    // becomes nothing and the hours follow directly.
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 60)
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

// Turns the number of photos stored under one category into reference text. Zero photos give an
// empty string, one photo gives text 87, and more give text 88 with the count filled in. A
// category missing from the map counts as zero.
QString CBtPrintoutReport::photoReferenceText(const QMap<int, QList<PrintPhoto>>& photos, int category) const
{
    const int count = photos.value(category).size();
    if (count == 0)
        return QString();
    if (count == 1)
        return CBtTexts::text(87);
    return CBtTexts::text(88).arg(count);
}

// --- company and description readers ---------------------------------------------------------

namespace {
// Company and description, the row shape of several sections.
QList<QList<PrintTextCell>> companyAndDescription(const ReportSectionRow& row, const QString* company)
{
    // The first cell list is the company text, empty when none is given, and the second is the
    // row's description.
    return {{plain(company ? *company : QString())}, {plain(row.text(QStringLiteral("description")))}};
}
} // namespace

void CBtPrintoutReport::get_acceptance(int reportId, ReportColumn& companies, ReportColumn& descriptions)
{
    // Entries of type 3 in entry_progress. Statement A takes those whose company exists. Statement
    // B takes those with no company id, or with an id that matches no company row. Together they
    // cover each entry of the report once.
    JoinedSection section;
    // Both statements report errors under the same reader name.
    section.nameA = section.nameB = QStringLiteral("get_acceptance");
    section.statementA = QStringLiteral(
        "SELECT entry_progress.id, entry_progress.description, entry_progress.pos, company.type, "
        "company.firstname, company.lastname, company.company, company.street, company.plz, company.city, "
        "company.telephone, company.telefax, company.mobile, company.email FROM entry_progress,company ON "
        "company.id=entry_progress.company_id WHERE entry_progress.entry_id=:entry_id AND "
        "entry_progress.type=3 ORDER BY entry_progress.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, description FROM entry_progress WHERE entry_id=:entry_id AND (company_id IS NULL OR "
        "NOT EXISTS (SELECT * FROM company where company.id=entry_progress.company_id)) AND type=3 ORDER BY "
        "entry_progress.pos ASC");
    section.cells = companyAndDescription;
    readJoinedSection(section, reportId, {&companies, &descriptions});
}

// Same split as get_acceptance for entries of type 1, with a third column holding the date
// formatted by recoveryDateText.
void CBtPrintoutReport::get_advantage(int reportId, ReportColumn& companies, ReportColumn& descriptions,
                                      ReportColumn& dates)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_advantage");
    section.statementA = QStringLiteral(
        "SELECT entry_progress.id, entry_progress.description, entry_progress.pos, company.type, "
        "company.firstname, company.lastname, company.company, company.street, company.plz, company.city, "
        "company.telephone, company.telefax, company.mobile, company.email, entry_progress.date FROM "
        "entry_progress,company ON company.id=entry_progress.company_id WHERE "
        "entry_progress.entry_id=:entry_id AND entry_progress.type=1 ORDER BY entry_progress.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, description, date FROM entry_progress WHERE entry_id=:entry_id AND (company_id IS "
        "NULL OR NOT EXISTS (SELECT * FROM company where company.id=entry_progress.company_id)) AND type=1 "
        "ORDER BY entry_progress.pos ASC");
    section.cells = [](const ReportSectionRow& row, const QString* company) {
        QList<QList<PrintTextCell>> cells = companyAndDescription(row, company);
        // Statement B also selects the date, so rows without a company still fill the date column.
        cells.append({plain(recoveryDateText(row.text(QStringLiteral("date"))))});
        return cells;
    };
    readJoinedSection(section, reportId, {&companies, &descriptions, &dates});
}

// Attendees are split the same way into company-backed rows and rows without a usable company.
void CBtPrintoutReport::get_attendee(int reportId, ReportColumn& companies, ReportColumn& comments)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_attendee");
    section.statementA = QStringLiteral(
        "SELECT entry_attendee.id, entry_attendee.pos, entry_attendee.comment, company.type, "
        "company.firstname, company.lastname, company.company, company.street, company.plz, company.city, "
        "company.telephone, company.telefax, company.mobile, company.email FROM entry_attendee,company ON "
        "company.id=entry_attendee.company_id WHERE entry_attendee.entry_id=:entry_id ORDER BY "
        "entry_attendee.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, comment FROM entry_attendee WHERE entry_id=:entry_id AND (company_id IS NULL OR NOT "
        "EXISTS (SELECT * FROM company where company.id=entry_attendee.company_id)) ORDER BY "
        "entry_attendee.pos ASC");
    // Attendee companies use the second display format, while the other company readers of this
    // group keep the default one.
    section.companyFormat = 2;
    // The font is copied and captured by value, so the cell builder holds its own copy while
    // readJoinedSection runs.
    const QFont small = smallBodyFont;
    section.cells = [small](const ReportSectionRow& row, const QString* company) {
        return QList<QList<PrintTextCell>>{{plain(company ? *company : QString())},
                                           {own(row.text(QStringLiteral("comment")), small)}};
    };
    readJoinedSection(section, reportId, {&companies, &comments});
}

void CBtPrintoutReport::get_concerns(int reportId, ReportColumn& companies, ReportColumn& descriptions)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_concerns");
    section.statementA = QStringLiteral(
        "SELECT entry_concern.id, entry_concern.description, entry_concern.pos, company.type, "
        "company.firstname, company.lastname, company.company, company.street, company.plz, company.city, "
        "company.telephone, company.telefax, company.mobile, company.email FROM entry_concern,company ON "
        "company.id=entry_concern.company_id WHERE entry_concern.entry_id=:entry_id ORDER BY "
        "entry_concern.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, description FROM entry_concern WHERE entry_id=:entry_id AND (company_id IS NULL OR "
        "NOT EXISTS (SELECT * FROM company where company.id=entry_concern.company_id)) ORDER BY "
        "entry_concern.pos ASC");
    section.cells = companyAndDescription;
    readJoinedSection(section, reportId, {&companies, &descriptions});
}

// Entries of type 4 in entry_progress. Each statement has its own error name, so a failure shows
// which of the two it came from.
void CBtPrintoutReport::get_defects(int reportId, ReportColumn& companies, ReportColumn& descriptions,
                                    ReportColumn& dates)
{
    JoinedSection section;
    section.nameA = QStringLiteral("get_defects.1");
    section.nameB = QStringLiteral("get_defects.2");
    section.statementA = QStringLiteral(
        "SELECT entry_progress.id, entry_progress.roomname, entry_progress.roombook_number, "
        "entry_progress.description, entry_progress.pos, entry_progress.image_cnt, company.type, "
        "company.firstname, company.lastname, company.company, company.street, company.plz, company.city, "
        "company.telephone, company.telefax, company.mobile, company.email, entry_progress.date FROM "
        "entry_progress,company ON company.id=entry_progress.company_id WHERE "
        "entry_progress.entry_id=:entry_id AND entry_progress.type=4 ORDER BY entry_progress.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, roomname, roombook_number, description, pos, image_cnt, date FROM entry_progress WHERE "
        "entry_id=:entry_id AND (company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
        "company.id=entry_progress.company_id)) AND type=4 ORDER BY entry_progress.pos ASC");
    // Builds the description cell as a header line of room, room book number and photo note,
    // followed by a line break and the description. For example, room "Kitchen", number "12" and 2
    // images give "Kitchen (12) - " followed by text 83 with 2 filled in, then a new line and the
    // description.
    section.cells = [](const ReportSectionRow& row, const QString* company) {
        // Room, room book number and photo count above the description.
        QString text = row.text(QStringLiteral("roomname"));
        const QString roomNumber = row.text(QStringLiteral("roombook_number"));
        if (!roomNumber.isEmpty())
            text += text.isEmpty() ? roomNumber : QStringLiteral(" (") + roomNumber + QLatin1Char(')');
        const int images = row.integer(QStringLiteral("image_cnt"));
        if (images > 0) {
            if (!text.isEmpty())
                text += QStringLiteral(" - ");
            // One image uses text 82 as it is, and more use text 83 with the count filled in. Zero
            // or negative counts add nothing.
            text += images == 1 ? CBtTexts::text(82) : CBtTexts::text(83).arg(images);
        }
        const QString description = row.text(QStringLiteral("description"));
        // The line break is added only when there is both a header and a description, so neither
        // part leaves a stray empty line.
        if (!text.isEmpty() && !description.isEmpty())
            text += QLatin1Char('\n');
        text += description;
        return QList<QList<PrintTextCell>>{{plain(company ? *company : QString())},
                                           {plain(text)},
                                           {plain(removalDateText(row.text(QStringLiteral("date"))))}};
    };
    readJoinedSection(section, reportId, {&companies, &descriptions, &dates});
}

// Entries of type 2 in entry_progress, with a third column holding the removal date. This is the
// same date text that get_defects uses.
void CBtPrintoutReport::get_invalidities(int reportId, ReportColumn& companies, ReportColumn& descriptions,
                                         ReportColumn& dates)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_invalidities");
    section.statementA = QStringLiteral(
        "SELECT entry_progress.id, entry_progress.description, entry_progress.pos, company.type, "
        "company.firstname, company.lastname, company.company, company.street, company.plz, company.city, "
        "company.telephone, company.telefax, company.mobile, company.email, entry_progress.date FROM "
        "entry_progress,company ON company.id=entry_progress.company_id WHERE "
        "entry_progress.entry_id=:entry_id AND entry_progress.type=2 ORDER BY entry_progress.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, description, pos, date FROM entry_progress WHERE entry_id=:entry_id AND (company_id IS "
        "NULL OR NOT EXISTS (SELECT * FROM company where company.id=entry_progress.company_id)) AND "
        "entry_progress.type=2 ORDER BY entry_progress.pos ASC");
    section.cells = [](const ReportSectionRow& row, const QString* company) {
        QList<QList<PrintTextCell>> cells = companyAndDescription(row, company);
        cells.append({plain(removalDateText(row.text(QStringLiteral("date"))))});
        return cells;
    };
    readJoinedSection(section, reportId, {&companies, &descriptions, &dates});
}

// --- plans and documents, equipment -----------------------------------------------------------

void CBtPrintoutReport::get_documents(int reportId, ReportColumn& plans, ReportColumn& dates,
                                      ReportColumn& recipients)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_documents");
    section.statementA = QStringLiteral(
        "SELECT entry_scheduleddelivery.id, entry_scheduleddelivery.deliverynumber, "
        "entry_scheduleddelivery.deliveryindex, entry_scheduleddelivery.document, "
        "entry_scheduleddelivery.deliverydate, entry_scheduleddelivery.comment, entry_scheduleddelivery.pos, "
        "company.type, company.firstname, company.lastname, company.company, company.street, company.plz, "
        "company.city, company.telephone, company.telefax, company.mobile, company.email FROM "
        "entry_scheduleddelivery, company ON company.id=entry_scheduleddelivery.company_id WHERE "
        "entry_scheduleddelivery.entry_id=:entry_id ORDER BY entry_scheduleddelivery.pos ASC");
    // Unlike the other readers, this second statement names its placeholder ":id", which is why
    // reportPlaceholderB is set on the next line.
    section.statementB = QStringLiteral(
        "SELECT id, pos, deliverynumber, deliveryindex, document, deliverydate, comment FROM "
        "entry_scheduleddelivery WHERE entry_id=:id AND (company_id IS NULL OR NOT EXISTS (SELECT * FROM "
        "company where company.id=entry_scheduleddelivery.company_id)) ORDER BY entry_scheduleddelivery.pos "
        "ASC");
    section.reportPlaceholderB = QStringLiteral(":id");
    section.companyFormat = 2;
    // The company display name is built without line breaks, because it is inserted into text 33
    // inside a single recipient cell.
    section.lineBreak = false;
    // The plan column gets two cells per row, the plan number and the document. The date column
    // gets the delivery date with its day name. The recipient column gets the company line, only
    // for rows with a company, followed by the comment.
    section.cells = [](const ReportSectionRow& row, const QString* company) {
        // trimmed() removes the separating space when the index or the number is empty. For
        // example, a number "A-100" with no index gives just "A-100".
        const QString plan = (row.text(QStringLiteral("deliverynumber")) + QLatin1Char(' ') +
                              row.text(QStringLiteral("deliveryindex")))
                                 .trimmed();
        QList<PrintTextCell> recipient;
        if (company)
            recipient << plain(CBtTexts::text(33).arg(*company));
        recipient << plain(row.text(QStringLiteral("comment")));
        return QList<QList<PrintTextCell>>{{plain(plan), plain(row.text(QStringLiteral("document")))},
                                           {plain(dateWithDayName(row.text(QStringLiteral("deliverydate"))))},
                                           recipient};
    };
    readJoinedSection(section, reportId, {&plans, &dates, &recipients});
}

// The two totals are only added to here, never reset, so the caller must set them before the call.
// They sum the minutes of rows from both statements.
void CBtPrintoutReport::get_equipment(int reportId, ReportColumn& equipment, ReportColumn& times,
                                      ReportColumn& notes, int& operatingMinutesTotal,
                                      int& downtimeMinutesTotal)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_equipment");
    section.statementA = QStringLiteral(
        "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.operating_zone, "
        "entry_equipment.entry_time, entry_equipment.exit_time, entry_equipment.operating_time, "
        "entry_equipment.downtime, entry_equipment.downtime_reasons, entry_equipment.comment, "
        "entry_equipment.pos, company.type, company.firstname, company.lastname, company.company, "
        "company.street, company.plz, company.city, company.telephone, company.telefax, company.mobile, "
        "company.email FROM entry_equipment,company ON company.id=entry_equipment.company_id WHERE "
        "entry_equipment.entry_id=:entry_id ORDER BY entry_equipment.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, equipment, operating_zone, entry_time, exit_time, operating_time, downtime, "
        "downtime_reasons, comment FROM entry_equipment WHERE entry_id=:entry_id AND (company_id IS NULL OR "
        "NOT EXISTS (SELECT * FROM company where company.id=entry_equipment.company_id)) ORDER BY "
        "entry_equipment.pos ASC");
    const QFont bold = boldBodyFont;
    const QFont small = smallBodyFont;
    // The totals are captured by reference so that each row's minutes reach the caller. The
    // references stay valid because the builder runs only inside readJoinedSection below.
    section.cells = [&, bold, small](const ReportSectionRow& row, const QString* company) {
        // The machine cell list has the equipment name in bold, then the company for rows that
        // have one, then the operating zone in the small font when it is not empty.
        QList<PrintTextCell> machine{own(row.text(QStringLiteral("equipment")), bold)};
        if (company)
            machine << plain(*company);
        const QString zone = row.text(QStringLiteral("operating_zone"));
        if (!zone.isEmpty())
            machine << own(zone, small);

        const int operating = row.integer(QStringLiteral("operating_time"));
        const int downtime = row.integer(QStringLiteral("downtime"));
        operatingMinutesTotal += operating;
        downtimeMinutesTotal += downtime;
        const QString hours = QLatin1Char(' ') + tr("Stunden");
        QList<PrintTextCell> timeCells;
        QString arrival;
        // The arrival line joins entry and exit times. Two spaces follow the entry time whenever
        // it is present, even if no exit time comes after it.
        const QString entryTime = timeText(row.text(QStringLiteral("entry_time")));
        if (!entryTime.isEmpty())
            arrival += CBtTexts::text(60).arg(entryTime);
        if (!arrival.isEmpty())
            arrival += QStringLiteral("  ");
        const QString exitTime = timeText(row.text(QStringLiteral("exit_time")));
        if (!exitTime.isEmpty())
            arrival += CBtTexts::text(61).arg(exitTime);
        if (!arrival.isEmpty())
            timeCells << plain(arrival);
        // Downtime and operating time are each listed only when non-zero. A value of zero produces
        // no line at all.
        if (downtime != 0)
            timeCells << plain(CBtTexts::text(62) + durationText(downtime) + hours);
        if (operating != 0)
            timeCells << plain(CBtTexts::text(63) + durationText(operating) + hours);
        // The net time is operating minus downtime. It is shown only when the operating time is
        // positive and the result is non-zero, and it may be negative. For example, 480 operating
        // and 90 downtime give "8:00", "1:30" and a net "6:30". 60 operating and 90 downtime give
        // a net "-0:30".
        if (operating > 0 && operating - downtime != 0)
            timeCells << plain(CBtTexts::text(67) + durationText(operating - downtime) + hours);

        // Notes list the downtime reasons through text 64 and the comment after text 68. Either is
        // left out when it is empty.
        QList<PrintTextCell> noteCells;
        const QString reasons = row.text(QStringLiteral("downtime_reasons"));
        if (!reasons.isEmpty())
            noteCells << plain(CBtTexts::text(64).arg(reasons));
        const QString comment = row.text(QStringLiteral("comment"));
        if (!comment.isEmpty())
            noteCells << plain(CBtTexts::text(68) + comment);
        return QList<QList<PrintTextCell>>{machine, timeCells, noteCells};
    };
    readJoinedSection(section, reportId, {&equipment, &times, &notes});
}

// --- single values --------------------------------------------------------------------------

void CBtPrintoutReport::get_incidents(int reportId, ReportColumn& text)
{
    // The report's special incidents text, with surrounding whitespace removed, becomes a single
    // cell. Nothing is appended when the report row is missing or the query fails.
    readSingleValue(
        reportId, QStringLiteral("SELECT special_incidents FROM entry WHERE id=:id"),
        QStringLiteral("get_incidents"),
        [](const QSqlQuery& query) { return query.value(0).toString().trimmed(); }, text);
}

void CBtPrintoutReport::get_interventions(int reportId, ReportColumn& text)
{
    // Same as get_incidents, for the interventions text of the report.
    readSingleValue(
        reportId, QStringLiteral("SELECT interventions FROM entry WHERE id=:id"),
        QStringLiteral("get_interventions"),
        [](const QSqlQuery& query) { return query.value(0).toString().trimmed(); }, text);
}

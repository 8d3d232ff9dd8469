// The further section readers of the daily report: weather, workforce with
// its time recording, work progress, measures, directives and auxiliary
// services, tests, telephone notices, other notices, materials, samples, and
// the two flags that switch the notices on.
#include "print/CBtPrintoutReport.h"

#include "common/SqlErrorBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/QuantityText.h"
#include "print/CBtTexts.h"
#include "print/ReportSectionRow.h"

#include <QLocale>
#include <QSqlError>

using namespace ReportText;

namespace {
// Passed to showSqlError together with the reader's name and the line number, so an error message
// names where the query ran.
const QString kClassName = QStringLiteral("CBtPrintoutReport");
// Longer person types are cut to kPersonTypeCut characters and "...".
constexpr int kPersonTypeMax = 25;
// A type longer than kPersonTypeMax is cut to kPersonTypeCut characters plus "...". A 30-character
// type becomes 22 + 3 = 25 characters, exactly kPersonTypeMax, while a 25-character type is kept
// whole.
constexpr int kPersonTypeCut = 22;

QString valueText(const QSqlQuery& query, int column)
{
    // A NULL column gives an empty string here, so the callers' isEmpty checks cover missing
    // values as well as blank ones.
    return query.value(column).toString().trimmed();
}

QString decimalText(double value)
{
    // Two decimals in the current locale: 7.5 becomes "7,50" in a German locale and "7.50" in an
    // English one.
    return QLocale().toString(value, 'f', 2);
}
} // namespace

// --- single values and flags -------------------------------------------------------------------

void CBtPrintoutReport::get_weather(int reportId, ReportColumn& text)
{
    readSingleValue(
        reportId,
        QStringLiteral("SELECT env_time, env_weather1, env_weather2, env_weather3, env_temperature, "
                       "env_humidity FROM entry WHERE id=:id"),
        QStringLiteral("get_weather"),
        [](const QSqlQuery& query) {
            QString weather = valueText(query, 1);
            // The second and third weather columns are added only when they hold text, so an empty
            // column adds no separator.
            for (int column : {2, 3}) {
                const QString more = valueText(query, column);
                if (!more.isEmpty())
                    appendPart(weather, more);
            }
            const QString temperature = valueText(query, 4);
            if (!temperature.isEmpty())
                appendPart(weather, CBtTexts::text(1).arg(temperature));
            const QString humidity = valueText(query, 5);
            if (!humidity.isEmpty())
                appendPart(weather, CBtTexts::text(2).arg(humidity));
            const QString time = timeText(valueText(query, 0));
            // The time is added with a plain space instead of appendPart, and only when some
            // weather text exists. A time stored on its own therefore prints nothing.
            if (!time.isEmpty() && !weather.isEmpty())
                weather += QLatin1Char(' ') + CBtTexts::text(3).arg(time);
            return weather;
        },
        text);
}

void CBtPrintoutReport::get_progress(int reportId, ReportColumn& text)
{
    readSingleValue(
        reportId, QStringLiteral("SELECT progress FROM entry WHERE id=:id"), QStringLiteral("get_progress"),
        [](const QSqlQuery& query) { return valueText(query, 0); }, text);
}

void CBtPrintoutReport::get_tests(int reportId, ReportColumn& text)
{
    readSingleValue(
        reportId, QStringLiteral("SELECT tests FROM entry WHERE id=:id"), QStringLiteral("get_tests"),
        [](const QSqlQuery& query) { return valueText(query, 0); }, text);
}

void CBtPrintoutReport::get_notice(int reportId, ReportColumn& text)
{
    readSingleValue(
        reportId, QStringLiteral("SELECT notice FROM entry WHERE id=:id"), QStringLiteral("get_notice"),
        [](const QSqlQuery& query) { return valueText(query, 0); }, text);
}

void CBtPrintoutReport::get_sample(int reportId, ReportColumn& text)
{
    readSingleValue(
        reportId, QStringLiteral("SELECT construction_material_sample FROM entry WHERE id=:id"),
        QStringLiteral("get_sample"),
        [](const QSqlQuery& query) { return query.value(0).toBool() ? CBtTexts::text(31) : QString(); },
        text);
}

bool CBtPrintoutReport::readFlag(int reportId, const QString& statement, const QString& readerName)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(statement);
    query.bindValue(QStringLiteral(":id"), reportId);
    // Short-circuiting keeps the order: next() runs only after a successful exec, and value(0) is
    // read only on an existing row. A failed query, a missing entry and a false column all give
    // false.
    const bool flag = query.exec() && query.next() && query.value(0).toBool();
    // Called in every case once the flag is known, with whatever error the query last recorded.
    showSqlError(query.lastError(), kClassName, readerName, __LINE__);
    return flag;
}

bool CBtPrintoutReport::get_printStatus4TelephoneNotice(int reportId)
{
    return readFlag(reportId, QStringLiteral("SELECT print_telephone_notice FROM entry WHERE id=:id"),
                    QStringLiteral("get_printStatus4TelephoneNotice"));
}

bool CBtPrintoutReport::get_printStatus4Notice(int reportId)
{
    return readFlag(reportId, QStringLiteral("SELECT print_notice FROM entry WHERE id=:id"),
                    QStringLiteral("get_printStatus4Notice"));
}

// --- sections with companies ------------------------------------------------------------------

void CBtPrintoutReport::get_measures(int reportId, ReportColumn& measures, ReportColumn& times)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_measures");
    // Statement A takes the measure rows whose company exists, through the join. Statement B takes
    // those whose company_id is NULL or names no company row. Between them, each measure row of
    // the entry falls into exactly one of the two.
    section.statementA = QStringLiteral(
        "SELECT entry_constructionmeasure.id, entry_constructionmeasure.description, "
        "entry_constructionmeasure.timefrom, entry_constructionmeasure.timeto, "
        "entry_constructionmeasure.location, entry_constructionmeasure.kks, entry_constructionmeasure.pos, "
        "company.type, company.firstname, company.lastname, company.company, company.street, company.plz, "
        "company.city, company.telephone, company.telefax, company.mobile, company.email FROM "
        "entry_constructionmeasure,company ON company.id=entry_constructionmeasure.company_id WHERE "
        "entry_constructionmeasure.entry_id=:entry_id ORDER BY entry_constructionmeasure.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, description, timefrom, timeto, location, kks FROM entry_constructionmeasure WHERE "
        "entry_id=:entry_id AND (company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
        "company.id=entry_constructionmeasure.company_id)) ORDER BY entry_constructionmeasure.pos ASC");
    // The lambda captures a copy of the font instead of this.
    const QFont small = smallBodyFont;
    section.cells = [small](const ReportSectionRow& row, const QString* company) {
        // The first column starts with the company name, or an empty cell when the pointer is
        // null. The location and KKS cells follow only when they hold text, and the description
        // comes last, in the small font.
        QList<PrintTextCell> measure{plain(company ? *company : QString())};
        for (const QString& column : {QStringLiteral("location"), QStringLiteral("kks")}) {
            const QString text = row.text(column);
            if (!text.isEmpty())
                measure << plain(text);
        }
        measure << own(row.text(QStringLiteral("description")), small);

        // With both ends the span reads "from - to" plus text(4). With only one end it reads that
        // end plus text(4). With neither end the cell stays empty and has no unit text.
        QString span = timeText(row.text(QStringLiteral("timefrom")));
        const QString to = timeText(row.text(QStringLiteral("timeto")));
        if (!to.isEmpty()) {
            if (!span.isEmpty())
                span += QStringLiteral(" - ");
            span += to;
        }
        if (!span.isEmpty())
            span += QLatin1Char(' ') + CBtTexts::text(4);
        // One cell list per output column, in the same order as the {&measures, &times} passed
        // below.
        return QList<QList<PrintTextCell>>{measure, {plain(span)}};
    };
    readJoinedSection(section, reportId, {&measures, &times});
}

void CBtPrintoutReport::get_tasks(int reportId, int type, ReportColumn& companies, ReportColumn& descriptions)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_tasks");
    section.statementA = QStringLiteral(
        "SELECT entry_task.id, entry_task.description, entry_task.pos, company.type, company.firstname, "
        "company.lastname, company.company, company.street, company.plz, company.city, company.telephone, "
        "company.telefax, company.mobile, company.email FROM entry_task,company ON "
        "company.id=entry_task.company_id WHERE entry_task.entry_id=:entry_id AND entry_task.type=:type "
        "ORDER "
        "BY entry_task.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, description FROM entry_task WHERE entry_id=:entry_id AND (company_id IS NULL OR NOT "
        "EXISTS (SELECT * FROM company where company.id=entry_task.company_id)) AND type=:type ORDER BY "
        "entry_task.pos ASC");
    // Both statements use :type, so the parameter binds the same task kind in each.
    section.parameters.insert(QStringLiteral(":type"), type);
    section.companyFormat = 2;
    section.cells = [](const ReportSectionRow& row, const QString* company) {
        // A row without a company gets an empty first cell, so both columns keep one entry per
        // task row.
        return QList<QList<PrintTextCell>>{{plain(company ? *company : QString())},
                                           {plain(row.text(QStringLiteral("description")))}};
    };
    readJoinedSection(section, reportId, {&companies, &descriptions});
}

void CBtPrintoutReport::get_telephone_notice(int reportId, ReportColumn& companies,
                                             ReportColumn& descriptions, ReportColumn& times)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_telephone_notice");
    section.statementA = QStringLiteral(
        "SELECT entry_telephone_notice.id, entry_telephone_notice.description, entry_telephone_notice.pos, "
        "company.type, company.firstname, company.lastname, company.company, company.street, company.plz, "
        "company.city, company.telephone, company.telefax, company.mobile, company.email, "
        "entry_telephone_notice.time FROM entry_telephone_notice,company ON "
        "company.id=entry_telephone_notice.company_id WHERE entry_telephone_notice.entry_id=:entry_id ORDER "
        "BY entry_telephone_notice.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, description, pos, time FROM entry_telephone_notice WHERE entry_id=:entry_id AND "
        "(company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
        "company.id=entry_telephone_notice.company_id)) ORDER BY entry_telephone_notice.pos ASC");
    section.companyFormat = 2;
    section.lineBreak = false;
    section.cells = [](const ReportSectionRow& row, const QString* company) {
        QString time = timeText(row.text(QStringLiteral("time")));
        // The unit text follows the time only when a time is stored.
        if (!time.isEmpty())
            time += QLatin1Char(' ') + CBtTexts::text(4);
        return QList<QList<PrintTextCell>>{{plain(company ? *company : QString())},
                                           {plain(row.text(QStringLiteral("description")))},
                                           {plain(time)}};
    };
    // The three cell lists of the lambda fill companies, descriptions and times in this order.
    readJoinedSection(section, reportId, {&companies, &descriptions, &times});
}

void CBtPrintoutReport::get_materials(int reportId, ReportColumn& materials)
{
    JoinedSection section;
    section.nameA = section.nameB = QStringLiteral("get_materials");
    section.statementA = QStringLiteral(
        "SELECT entry_constructionmaterial.id, entry_constructionmaterial.material, "
        "entry_constructionmaterial.quantity, entry_constructionmaterial.unit, "
        "entry_constructionmaterial.process, entry_constructionmaterial.material_temperature, "
        "entry_constructionmaterial.conditions, entry_constructionmaterial.workflow, "
        "entry_constructionmaterial.note, entry_constructionmaterial.document, "
        "entry_constructionmaterial.pos, "
        "company.type, company.firstname, company.lastname, company.company, company.street, company.plz, "
        "company.city, company.telephone, company.telefax, company.mobile, company.email FROM "
        "entry_constructionmaterial,company ON company.id=entry_constructionmaterial.company_id WHERE "
        "entry_constructionmaterial.entry_id=:entry_id ORDER BY entry_constructionmaterial.pos ASC");
    section.statementB = QStringLiteral(
        "SELECT id, pos, material, quantity, unit, process, material_temperature, conditions, workflow, "
        "note, "
        "document FROM entry_constructionmaterial WHERE entry_id=:entry_id AND (company_id IS NULL OR NOT "
        "EXISTS (SELECT * FROM company where company.id=entry_constructionmaterial.company_id)) ORDER BY "
        "entry_constructionmaterial.pos ASC");
    section.lineBreak = false;
    section.cells = [](const ReportSectionRow& row, const QString* company) {
        QString text = row.text(QStringLiteral("material"));
        // As stored unless the whole text is a number: "ca. 5" is no 0,00.
        const QString quantity = quantityText(row.text(QStringLiteral("quantity")));
        const QString unit = row.text(QStringLiteral("unit"));
        // The quantity part is added when either the quantity or the unit holds text.
        if (!quantity.isEmpty() || !unit.isEmpty())
            appendPart(text, quantity + QLatin1Char(' ') + unit);
        const QString process = row.text(QStringLiteral("process"));
        if (!process.isEmpty())
            appendPart(text, process);
        // The company clause is added only when a company is joined and its name is non-empty.
        if (company && !company->isEmpty())
            appendPart(text, CBtTexts::text(26).arg(*company));
        // Frost temperatures count as much as warm ones; 0 is what every new row holds.
        const QString temperature = row.text(QStringLiteral("material_temperature"));
        bool whole = false;
        // The temperature must parse as a whole number. "-5" prints, while "12.5" fails toInt and
        // is left out, as is the 0 of a new row.
        const int degrees = temperature.toInt(&whole);
        if (whole && degrees != 0)
            appendPart(text, CBtTexts::text(27).arg(temperature));
        const QString conditions = row.text(QStringLiteral("conditions"));
        if (!conditions.isEmpty())
            appendPart(text, CBtTexts::text(28).arg(conditions));
        const QString workflow = row.text(QStringLiteral("workflow"));
        if (!workflow.isEmpty())
            appendPart(text, CBtTexts::text(29).arg(workflow));
        const QString note = row.text(QStringLiteral("note"));
        if (!note.isEmpty())
            appendPart(text, note);
        // The period is always added, even when every part above was empty.
        text += QLatin1Char('.');

        QList<PrintTextCell> cells{plain(text)};
        const QString document = row.text(QStringLiteral("document"));
        // The document reference is a second cell in the same single column, after the joined
        // text.
        if (!document.isEmpty())
            cells << plain(CBtTexts::text(46).arg(document));
        return QList<QList<PrintTextCell>>{cells};
    };
    readJoinedSection(section, reportId, {&materials});
}

// --- workforce ------------------------------------------------------------------------------------

int CBtPrintoutReport::get_workforce(int reportId, ReportColumn& workforce, ReportColumn& counts,
                                     ReportColumn& types, ReportColumn& times, ReportColumn& breaks,
                                     ReportColumn& hours, double& manHoursTotal)
{
    // The totals are reset first, so a query that fails returns 0 persons and 0.0 man-hours.
    manHoursTotal = 0.0;
    int totalPersons = 0;
    QSqlQuery query(*MXVDocument::getDatabase());
    // The LEFT JOINs keep a workforce row that has no time recording, or no company, as a single
    // row with NULL columns. A workforce row with n recordings comes back as n rows, ordered by
    // workforce pos and then recording pos.
    query.prepare(QStringLiteral(
        "SELECT entry_workforce.id, entry_workforce.comment, entry_workforce.person_count, "
        "entry_workforce.man_hours, company.type, company.firstname, company.lastname, company.company, "
        "company.street, company.plz, company.city, company.telephone, company.telefax, company.mobile, "
        "company.email, entry_time_recording.person_count AS tr_person_count, "
        "entry_time_recording.person_type, "
        "entry_time_recording.time_from, entry_time_recording.time_to, entry_time_recording.breaks, "
        "entry_time_recording.hours FROM entry_workforce LEFT JOIN entry_time_recording ON "
        "entry_time_recording.workforce_id=entry_workforce.id LEFT JOIN company ON "
        "company.id=entry_workforce.company_id WHERE entry_workforce.entry_id=:entry_id ORDER BY "
        "entry_workforce.pos, entry_time_recording.pos ASC"));
    query.bindValue(QStringLiteral(":entry_id"), reportId);
    if (query.exec()) {
        const ReportSectionRow row(query);
        // The cells of the group being read, one list per column after the first.
        QList<PrintTextCell> group[5];
        int groupPersons = 0;
        double groupHours = 0.0;
        bool inGroup = false;
        int previousId = 0;

        const auto closeGroup = [&]() {
            // The subtotal is an empty cell followed by the totals, in counts, types and hours
            // only; times and breaks get no extra cells. For example, recordings of 3 and 2
            // persons with 8.5 and 6 hours add "", "5" to counts, "", "Personen" to types, and "",
            // "14,50 Mannstunden" to hours (in a German locale). A group with zero persons and
            // zero hours gets no subtotal.
            if (groupPersons > 0 || groupHours > 0) {
                group[0] << plain(QString())
                         << plain(groupPersons > 0 ? QString::number(groupPersons) : QString());
                group[1] << plain(QString())
                         << plain(groupPersons == 0   ? QString()
                                  : groupPersons == 1 ? tr("Person")
                                                      : tr("Personen"));
                group[4] << plain(QString())
                         << plain(groupHours > 0
                                      ? decimalText(groupHours) + QLatin1Char(' ') + tr("Mannstunden")
                                      : QString());
            }
            groupPersons = 0;
            groupHours = 0.0;
        };
        const auto appendGroup = [&]() {
            // Each column receives the group's cells as one entry and the group is cleared, so the
            // n-th entry of every column belongs to the n-th workforce entry.
            ReportColumn* columns[5] = {&counts, &types, &times, &breaks, &hours};
            for (int c = 0; c < 5; ++c) {
                columns[c]->append(group[c]);
                group[c].clear();
            }
        };

        while (query.next()) {
            const int id = row.integer(QStringLiteral("id"));
            // The totals come from the time-recording columns. The person_count and man_hours of
            // entry_workforce are selected but not read here.
            const int persons = row.integer(QStringLiteral("tr_person_count"));
            const double rowHours = row.real(QStringLiteral("hours"));
            totalPersons += persons;
            manHoursTotal += rowHours;

            // A new group starts on the first row and at every change of workforce id. The
            // previous group gets its subtotal first, then the new workforce entry is added, then
            // the previous group's cells are appended. The counts stay matched because the last
            // group is flushed after the loop.
            if (!inGroup || id != previousId) {
                if (inGroup)
                    closeGroup();
                // The company columns are all null when the row has no company.
                const QString company = row.isNull(QStringLiteral("type"))
                                            ? QString()
                                            : companyDisplayName1(row.companyFields(), true);
                workforce.append({plain(company), own(row.text(QStringLiteral("comment")), smallBodyFont)});
                if (inGroup)
                    appendGroup();
                inGroup = true;
            }

            // A recording with no persons keeps an empty cell, so the five group lists grow in
            // step.
            group[0] << plain(persons > 0 ? QString::number(persons) : QString());
            QString type = row.text(QStringLiteral("person_type"));
            if (type.size() > kPersonTypeMax)
                type = type.left(kPersonTypeCut) + QStringLiteral("...");
            group[1] << plain(type);
            const QString from = timeText(row.text(QStringLiteral("time_from")));
            const QString to = timeText(row.text(QStringLiteral("time_to")));
            // The span needs both ends and uses '-' without spaces, unlike the " - " of the
            // measures.
            const QString span = !from.isEmpty() && !to.isEmpty()
                                     ? from + QLatin1Char('-') + to + QLatin1Char(' ') + CBtTexts::text(4)
                                     : QString();
            group[2] << own(span, smallBodyFont);
            const int pause = row.integer(QStringLiteral("breaks"));
            // A break shows only alongside a span and with a positive number of minutes: 30 gives
            // "(- 30 min)".
            group[3] << own(!span.isEmpty() && pause > 0
                                ? QStringLiteral("(- %1 %2)").arg(pause).arg(tr("min"))
                                : QString(),
                            smallBodyFont);
            group[4] << plain(rowHours > 0 ? decimalText(rowHours) + QLatin1Char(' ') + tr("Mannstunden")
                                           : QString());
            groupPersons += persons;
            groupHours += rowHours;
            previousId = id;
        }
        // The last group is closed and flushed here, because no change of id follows it. With no
        // rows at all, appendGroup still adds one empty entry to each of the five columns while
        // workforce stays empty.
        closeGroup();
        appendGroup();
    }
    showSqlError(query.lastError(), kClassName, QStringLiteral("get_workforce"), __LINE__);
    // composeReport shows this count in the section label only when it is above zero.
    return totalPersons;
}

/*
 * Describes the CSV export of five report sections: attendees, the two task types kept in
 * entry_task, concerns and telephone notices. Each table() fills an ExportTable with a first
 * statement that joins the company and a second that keeps the rows matched by the company-less
 * condition, plus cells, written order and titles. firstStatement and secondStatement build the
 * shared SQL shape. taskTable covers directives (type 1) and auxiliary services (type 2), which
 * differ only in type, class name and message.
 */
#include "export/MXVCDataExportSections.h"

namespace {

// "SELECT columns[, company columns] FROM section,entry[,company] ON …": the
// first statement joins the company, the second keeps the rows without one.
QString firstStatement(const QString& section, const QString& columns, const QString& companyColumns,
                       const QString& tail)
{
    // The multi-argument arg replaces every %3 with the section name. tail is appended as it is
    // and must begin with a space: ' AND company.id = entry_concern.company_id' extends the ON
    // clause, while ' WHERE …' adds a filter.
    return QStringLiteral("SELECT %1, %2 FROM %3,entry,company ON entry.id=%3.entry_id%4")
        .arg(columns, companyColumns, section, tail);
}

QString secondStatement(const QString& section, const QString& columns, const QString& condition)
{
    return QStringLiteral("SELECT %1 FROM %2,entry ON entry.id=%2.entry_id WHERE %3")
        .arg(columns, section, condition);
}

// Directives and auxiliary services: the task rows of one type.
MXVCDataExport::ExportTable taskTable(int type, const QString& className, const QString& messageTitle,
                                      const QStringList& titles, const QString& companyColumns,
                                      const QString& withoutCompany)
{
    using E = MXVCDataExport;
    const QString section = QStringLiteral("entry_task");
    const QString columns = QStringLiteral("entry_task.description, entry.inspection_date, entry.number");
    E::ExportTable table;
    table.className = className;
    table.messageTitle = messageTitle;
    table.sectionTable = section;
    // The tail both joins the company in ON and filters on the task type, which gives '... AND
    // company.id = entry_task.company_id WHERE entry_task.type=1' for directives.
    table.firstStatement = firstStatement(
        section, columns, companyColumns,
        QStringLiteral(" AND company.id = entry_task.company_id WHERE entry_task.type=%1").arg(type));
    // The same type filter has to be in both statements, or the second pass would mix directives
    // and auxiliary services.
    table.secondStatement = secondStatement(
        section, columns, QStringLiteral("entry_task.type=%1 AND %2").arg(type).arg(withoutCompany));
    table.cells = {{E::CellText, QStringLiteral("description")},
                   {E::CellCompanyFormat2, QString()},
                   {E::CellReportNumber, QStringLiteral("number")},
                   {E::CellDate, QStringLiteral("inspection_date")}};
    // The report number and inspection date are written first, then the description and company,
    // matching the four titles the callers pass.
    table.writtenOrder = {2, 3, 0, 1};
    table.titles = titles;
    return table;
}

} // namespace

MXVCDataExport::ExportTable MXVCDataExport4Attendees::table()
{
    const QString section = QStringLiteral("entry_attendee");
    const QString columns = QStringLiteral("entry_attendee.comment, entry.inspection_date, entry.number");
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Attendees");
    table.messageTitle = tr("Datenexport der Tabelle 'Anwesende Personen'");
    table.sectionTable = section;
    // Here the company join sits in WHERE rather than in ON as it does for the other sections, and
    // attendee rows get no type filter.
    table.firstStatement = firstStatement(section, columns, companySelectColumns(),
                                          QStringLiteral(" WHERE company.id = entry_attendee.company_id"));
    table.secondStatement = secondStatement(section, columns, withoutCompanyCondition(section));
    // The company cell comes first and is written under the title 'Anwesende Person', ahead of the
    // comment.
    table.cells = {{CellCompanyFormat2, QString()},
                   {CellText, QStringLiteral("comment")},
                   {CellReportNumber, QStringLiteral("number")},
                   {CellDate, QStringLiteral("inspection_date")}};
    table.writtenOrder = {2, 3, 0, 1};
    table.titles =
        QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Anwesende Person"), tr("Kommentar")};
    return table;
}

MXVCDataExport::ExportTable MXVCDataExport4Directives::table()
{
    return taskTable(1, QStringLiteral("MXVCDataExport4Directives"),
                     tr("Datenexport der Tabelle 'Weisungen'"),
                     QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Beschreibung"), tr("Firma")},
                     companySelectColumns(), withoutCompanyCondition(QStringLiteral("entry_task")));
}

MXVCDataExport::ExportTable MXVCDataExport4AuxiliaryServices::table()
{
    return taskTable(2, QStringLiteral("MXVCDataExport4AuxiliaryServices"),
                     tr("Datenexport der Tabelle 'Zusatzleistungen'"),
                     QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Beschreibung"), tr("Firma")},
                     companySelectColumns(), withoutCompanyCondition(QStringLiteral("entry_task")));
}

MXVCDataExport::ExportTable MXVCDataExport4Concerns::table()
{
    const QString section = QStringLiteral("entry_concern");
    const QString columns = QStringLiteral("entry_concern.description, entry.inspection_date, entry.number");
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Concerns");
    table.messageTitle = tr("Datenexport der Tabelle 'Bedenkenanmeldungen'");
    table.sectionTable = section;
    // Concerns, like telephone notices, take every row of the section; no type filter applies.
    table.firstStatement = firstStatement(section, columns, companySelectColumns(),
                                          QStringLiteral(" AND company.id = entry_concern.company_id"));
    table.secondStatement = secondStatement(section, columns, withoutCompanyCondition(section));
    table.cells = {{CellText, QStringLiteral("description")},
                   {CellCompanyFormat1, QString()},
                   {CellReportNumber, QStringLiteral("number")},
                   {CellDate, QStringLiteral("inspection_date")}};
    table.writtenOrder = {2, 3, 0, 1};
    table.titles = QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Beschreibung"), tr("Firma")};
    return table;
}

MXVCDataExport::ExportTable MXVCDataExport4TelephoneNotices::table()
{
    const QString section = QStringLiteral("entry_telephone_notice");
    // entry_telephone_notice.time feeds the CellTime cell, which is written last under Uhrzeit.
    const QString columns = QStringLiteral("entry_telephone_notice.description, entry_telephone_notice.time, "
                                           "entry.inspection_date, entry.number");
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4TelephoneNotices");
    table.messageTitle = tr("Datenexport der Tabelle 'Telefonnotizen'");
    table.sectionTable = section;
    table.firstStatement =
        firstStatement(section, columns, companySelectColumns(),
                       QStringLiteral(" AND company.id = entry_telephone_notice.company_id"));
    table.secondStatement = secondStatement(section, columns, withoutCompanyCondition(section));
    table.cells = {{CellText, QStringLiteral("description")},
                   {CellCompanyFormat2, QString()},
                   {CellTime, QStringLiteral("time")},
                   {CellReportNumber, QStringLiteral("number")},
                   {CellDate, QStringLiteral("inspection_date")}};
    // Written as report number, inspection date, description, company and time: five entries for
    // five titles.
    table.writtenOrder = {3, 4, 0, 1, 2};
    table.titles =
        QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Beschreibung"), tr("Firma"), tr("Uhrzeit")};
    return table;
}

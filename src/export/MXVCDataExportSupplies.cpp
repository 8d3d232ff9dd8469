/*
 * Describes the CSV export of four supply sections: scheduled deliveries, equipment, construction
 * material and construction measures. setStatements gives all four the same two statements, which
 * join each section row to its report, once with its company and once under the company-less
 * condition. Unlike the progress and section tables, it sets trimNumberWithoutCompany to false.
 * Each table() adds its own columns, cells, written order and titles. There are more cells than
 * section columns because the report number, inspection date and company come from the joins.
 */
#include "export/MXVCDataExportSupplies.h"

namespace {

// The two statements of a section joined to its report: the first with an
// existing company, the second with none; the report number stays as stored
// in both.
void setStatements(MXVCDataExport::ExportTable& table, const QString& section, const QString& columns,
                   const QString& companyColumns, const QString& withoutCompany)
{
    // entry.inspection_date and entry.number are appended after the section's columns, so each
    // caller passes only its own columns, with no trailing comma.
    const QString reportColumns = QStringLiteral("%1, entry.inspection_date, entry.number").arg(columns);
    table.sectionTable = section;
    // There is no WHERE and no type filter: every section row whose entry_id and company_id both
    // find a matching row is taken.
    table.firstStatement =
        QStringLiteral(
            "SELECT %1, %2 FROM %3,entry,company ON entry.id=%3.entry_id AND company.id = %3.company_id")
            .arg(reportColumns, companyColumns, section);
    table.secondStatement = QStringLiteral("SELECT %1 FROM %2,entry ON entry.id=%2.entry_id WHERE %3")
                                .arg(reportColumns, section, withoutCompany);
    table.trimNumberWithoutCompany = false;
}

} // namespace

MXVCDataExport::ExportTable MXVCDataExport4Deliveries::table()
{
    const QString section = QStringLiteral("entry_scheduleddelivery");
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Deliveries");
    table.messageTitle = tr("Datenexport der Tabelle 'Pläne und Dokumente'");
    setStatements(
        table, section,
        QStringLiteral("entry_scheduleddelivery.deliverynumber, entry_scheduleddelivery.deliveryindex, "
                       "entry_scheduleddelivery.deliverydate, entry_scheduleddelivery.comment, "
                       "entry_scheduleddelivery.document"),
        companySelectColumns(), withoutCompanyCondition(section));
    table.cells = {
        {CellText, QStringLiteral("deliverynumber")}, {CellCompanyFormat2, QString()},
        {CellReportNumber, QStringLiteral("number")}, {CellDate, QStringLiteral("inspection_date")},
        {CellText, QStringLiteral("deliveryindex")},  {CellDate, QStringLiteral("deliverydate")},
        {CellText, QStringLiteral("comment")},        {CellText, QStringLiteral("document")}};
    // Read against titles: report number, inspection date, deliverynumber under Nummer, index,
    // delivery date, then the company under 'Eingegangen bei', comment and document.
    table.writtenOrder = {2, 3, 0, 4, 5, 1, 6, 7};
    table.titles = QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Nummer"),    tr("Index"),
                               tr("Datum"),      tr("Eingegangen bei"), tr("Kommentar"), tr("Dokument")};
    return table;
}

MXVCDataExport::ExportTable MXVCDataExport4Equipment::table()
{
    const QString section = QStringLiteral("entry_equipment");
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Equipment");
    table.messageTitle = tr("Datenexport der Tabelle 'Geräte und Maschinen'");
    setStatements(table, section,
                  QStringLiteral("entry_equipment.equipment, entry_equipment.operating_zone, "
                                 "entry_equipment.entry_time, entry_equipment.exit_time, "
                                 "entry_equipment.operating_time, entry_equipment.downtime, "
                                 "entry_equipment.downtime_reasons, entry_equipment.comment"),
                  companySelectColumns(), withoutCompanyCondition(section));
    // operating_time and downtime go through CellMinutes, while entry_time and exit_time go
    // through CellTime.
    table.cells = {
        {CellText, QStringLiteral("equipment")},      {CellCompanyFormat1, QString()},
        {CellReportNumber, QStringLiteral("number")}, {CellDate, QStringLiteral("inspection_date")},
        {CellText, QStringLiteral("operating_zone")}, {CellTime, QStringLiteral("entry_time")},
        {CellTime, QStringLiteral("exit_time")},      {CellMinutes, QStringLiteral("operating_time")},
        {CellMinutes, QStringLiteral("downtime")},    {CellText, QStringLiteral("downtime_reasons")},
        {CellText, QStringLiteral("comment")}};
    // The company is written fifth, after operating_zone, under Firma; the remaining six cells
    // keep their listed order.
    table.writtenOrder = {2, 3, 0, 4, 1, 5, 6, 7, 8, 9, 10};
    table.titles = QStringList{tr("Baubericht"), tr("Erfassungsdatum"),
                               tr("Gerät"),      tr("Einsatzbereich"),
                               tr("Firma"),      tr("Zugang"),
                               tr("Abgang"),     tr("Einsatzzeit"),
                               tr("Stillstand"), tr("Stillstandsgründe"),
                               tr("Notiz")};
    return table;
}

MXVCDataExport::ExportTable MXVCDataExport4Material::table()
{
    const QString section = QStringLiteral("entry_constructionmaterial");
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Material");
    table.messageTitle = tr("Datenexport der Tabelle 'Baustoffe'");
    setStatements(
        table, section,
        QStringLiteral("entry_constructionmaterial.material, entry_constructionmaterial.quantity, "
                       "entry_constructionmaterial.unit, entry_constructionmaterial.process, "
                       "entry_constructionmaterial.material_temperature, "
                       "entry_constructionmaterial.conditions, entry_constructionmaterial.workflow, "
                       "entry_constructionmaterial.note, entry_constructionmaterial.document"),
        companySelectColumns(), withoutCompanyCondition(section));
    // quantity is the only CellQuantity cell; material_temperature stays text and is written under
    // the title '°C'.
    table.cells = {
        {CellText, QStringLiteral("material")},       {CellCompanyFormat1, QString()},
        {CellReportNumber, QStringLiteral("number")}, {CellDate, QStringLiteral("inspection_date")},
        {CellQuantity, QStringLiteral("quantity")},   {CellText, QStringLiteral("unit")},
        {CellText, QStringLiteral("process")},        {CellText, QStringLiteral("material_temperature")},
        {CellText, QStringLiteral("conditions")},     {CellText, QStringLiteral("workflow")},
        {CellText, QStringLiteral("note")},           {CellText, QStringLiteral("document")}};
    // The company moves after process, so conditions lands under Verarbeitung and note under Memo:
    // twelve entries for twelve titles.
    table.writtenOrder = {2, 3, 0, 4, 5, 6, 1, 7, 8, 9, 10, 11};
    table.titles = QStringList{tr("Baubericht"),   tr("Erfassungsdatum"), tr("Baustoff"), tr("Menge"),
                               tr("Einheit"),      tr("Vorgang"),         tr("Firma"),    tr("°C"),
                               tr("Verarbeitung"), tr("Arbeitsablauf"),   tr("Memo"),     tr("Dokument")};
    return table;
}

MXVCDataExport::ExportTable MXVCDataExport4Measures::table()
{
    const QString section = QStringLiteral("entry_constructionmeasure");
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Measures");
    table.messageTitle = tr("Datenexport der Tabelle 'Wichtige Baumaßnahmen'");
    setStatements(table, section,
                  QStringLiteral("entry_constructionmeasure.description, entry_constructionmeasure.timefrom, "
                                 "entry_constructionmeasure.timeto, entry_constructionmeasure.location, "
                                 "entry_constructionmeasure.kks"),
                  companySelectColumns(), withoutCompanyCondition(section));
    // Unlike the other tables here, the section cells come first, and the report number and
    // inspection date are cells 6 and 7.
    table.cells = {{CellText, QStringLiteral("description")},
                   {CellTime, QStringLiteral("timefrom")},
                   {CellTime, QStringLiteral("timeto")},
                   {CellText, QStringLiteral("location")},
                   {CellText, QStringLiteral("kks")},
                   {CellCompanyFormat1, QString()},
                   {CellReportNumber, QStringLiteral("number")},
                   {CellDate, QStringLiteral("inspection_date")}};
    // Written as report number, inspection date, description, the two times, company, location and
    // kks, the last under the title Notiz.
    table.writtenOrder = {6, 7, 0, 1, 2, 5, 3, 4};
    table.titles =
        QStringList{tr("Baubericht"),    tr("Erfassungsdatum"), tr("Beschreibung"), tr("Von (Uhrzeit)"),
                    tr("Bis (Uhrzeit)"), tr("Firma"),           tr("Ort"),          tr("Notiz")};
    return table;
}

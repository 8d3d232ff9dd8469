/*
 * Describes the CSV export of the four kinds of entry_progress rows, which the type column tells
 * apart: 1 delays, 2 obstructions, 3 acceptances, 4 deficiencies. Each table() returns an
 * ExportTable holding two SQL statements, one joined to the company and one for rows without a
 * company, plus the cells, the order they are written in and the column titles.
 * setProgressStatements builds both statements for every table, and datedProgressTable holds the
 * layout that delays and obstructions share.
 */
#include "export/MXVCDataExportProgress.h"

namespace {

const QString kProgress = QStringLiteral("entry_progress");

// The two statements of one progress type: firstColumns then the company
// columns then lastColumns, and the columns of the pass without a company.
void setProgressStatements(MXVCDataExport::ExportTable& table, int type, const QString& firstColumns,
                           const QString& lastColumns, const QString& secondColumns,
                           const QString& companyColumns, const QString& withoutCompany)
{
    table.sectionTable = kProgress;
    // The three-argument arg fills %1 to %3 in one pass, which leaves %4 as the lowest marker for
    // arg(type). lastColumns follows the company columns with no separator, so it must be empty or
    // start with a comma: it is empty for acceptances and ', entry_progress.date' for the others.
    table.firstStatement = QStringLiteral("SELECT %1, %2%3 FROM entry_progress,entry,company "
                                          "ON entry.id=entry_progress.entry_id "
                                          "AND company.id = entry_progress.company_id "
                                          "WHERE entry_progress.type=%4")
                               .arg(firstColumns, companyColumns, lastColumns)
                               .arg(type);
    // Each chained arg fills the lowest marker left, so type 2 with condition C ends in 'WHERE
    // entry_progress.type=2 AND C'. No company is joined here, so secondColumns may name no
    // company column.
    table.secondStatement = QStringLiteral("SELECT %1 FROM entry_progress,entry "
                                           "ON entry.id=entry_progress.entry_id "
                                           "WHERE entry_progress.type=%2 AND %3")
                                .arg(secondColumns)
                                .arg(type)
                                .arg(withoutCompany);
}

const QString kCommonColumns =
    QStringLiteral("entry_progress.description, entry.inspection_date, entry.number");

// Delays and obstructions differ only in type, title and message.
MXVCDataExport::ExportTable datedProgressTable(int type, const QString& className, const QString& lastTitle,
                                               const QString& messageTitle, const QStringList& titles,
                                               const QString& companyColumns, const QString& withoutCompany)
{
    using E = MXVCDataExport;
    E::ExportTable table;
    table.className = className;
    table.messageTitle = messageTitle;
    setProgressStatements(table, type, kCommonColumns, QStringLiteral(", entry_progress.date"),
                          kCommonColumns + QStringLiteral(", entry_progress.date"), companyColumns,
                          withoutCompany);
    table.cells = {{E::CellText, QStringLiteral("description")},
                   {E::CellCompanyFormat1, QString()},
                   {E::CellReportNumber, QStringLiteral("number")},
                   {E::CellDate, QStringLiteral("inspection_date")},
                   {E::CellDate, QStringLiteral("date")}};
    // Read against titles, {2, 3, 0, 1, 4} puts the report number under Baubericht and the
    // inspection date under Erfassungsdatum, then the description, the company, and the progress
    // date under lastTitle.
    table.writtenOrder = {2, 3, 0, 1, 4};
    table.titles = titles;
    // Callers pass the four shared titles and lastTitle makes the fifth, one for each writtenOrder
    // entry.
    table.titles.append(lastTitle);
    return table;
}

} // namespace

MXVCDataExport::ExportTable MXVCDataExport4Acceptances::table()
{
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Acceptances");
    table.messageTitle = tr("Datenexport der Tabelle 'Abnahmen'");
    // Type 3 selects no progress date: lastColumns is empty and the second statement takes only
    // kCommonColumns, so acceptances have four cells where delays have five.
    setProgressStatements(table, 3, kCommonColumns, QString(), kCommonColumns, companySelectColumns(),
                          withoutCompanyCondition(kProgress));
    table.cells = {{CellText, QStringLiteral("description")},
                   {CellCompanyFormat1, QString()},
                   {CellReportNumber, QStringLiteral("number")},
                   {CellDate, QStringLiteral("inspection_date")}};
    table.writtenOrder = {2, 3, 0, 1};
    table.titles = QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Beschreibung"), tr("Firma")};
    return table;
}

MXVCDataExport::ExportTable MXVCDataExport4Deficiencies::table()
{
    ExportTable table;
    table.className = QStringLiteral("MXVCDataExport4Deficiencies");
    table.messageTitle = tr("Datenexport der Tabelle 'Mängel'");
    // image_cnt comes before the report columns in the first statement but after
    // entry_progress.date in the second; the cells give column names, not positions.
    setProgressStatements(
        table, 4,
        QStringLiteral("entry_progress.description, entry_progress.roomname, entry_progress.roombook_number, "
                       "entry_progress.image_cnt, entry.inspection_date, entry.number"),
        QStringLiteral(", entry_progress.date"),
        kCommonColumns + QStringLiteral(", entry_progress.roomname, entry_progress.roombook_number, "
                                        "entry_progress.image_cnt, entry_progress.date"),
        companySelectColumns(), withoutCompanyCondition(kProgress));
    table.cells = {{CellText, QStringLiteral("description")},
                   {CellText, QStringLiteral("roomname")},
                   {CellText, QStringLiteral("roombook_number")},
                   {CellCompanyFormat2, QString()},
                   {CellReportNumber, QStringLiteral("number")},
                   {CellDate, QStringLiteral("inspection_date")},
                   {CellDate, QStringLiteral("date")},
                   {CellCount, QStringLiteral("image_cnt")}};
    // Written as report number, inspection date, description, room name, room book number,
    // company, the date under Beseitigung, and image_cnt under Bilderanzahl.
    table.writtenOrder = {4, 5, 0, 1, 2, 3, 6, 7};
    table.titles =
        QStringList{tr("Baubericht"),   tr("Erfassungsdatum"), tr("Beschreibung"), tr("Raumname"),
                    tr("Raumbuch-Nr."), tr("Firma"),           tr("Beseitigung"),  tr("Bilderanzahl")};
    return table;
}

MXVCDataExport::ExportTable MXVCDataExport4Delays::table()
{
    return datedProgressTable(
        1, QStringLiteral("MXVCDataExport4Delays"), tr("Aufarbeitung"),
        tr("Datenexport der Tabelle 'Verzüge'"),
        QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Beschreibung"), tr("Firma")},
        companySelectColumns(), withoutCompanyCondition(kProgress));
}

MXVCDataExport::ExportTable MXVCDataExport4Obstructions::table()
{
    return datedProgressTable(
        2, QStringLiteral("MXVCDataExport4Obstructions"), tr("Beseitigung"),
        tr("Datenexport der Tabelle 'Behinderungen'"),
        QStringList{tr("Baubericht"), tr("Erfassungsdatum"), tr("Beschreibung"), tr("Firma")},
        companySelectColumns(), withoutCompanyCondition(kProgress));
}

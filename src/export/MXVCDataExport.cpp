/*
 * Runs one CSV table export for a writer that describes its table with an ExportTable. exportTable
 * first widens the selection and orders the date range, then resolves the company filter ids. It
 * calls readPass once for rows joined to an existing company and, when asked, again for rows
 * without one, appending both into the rows member. sortRows then orders the rows with comparators
 * that read the static column indices set by the writer's constructor. The user picks a file, and
 * writeFile hands the titles, rows and written order to CsvFields. An SQL error goes to
 * showSqlError and ends the export with false.
 */
#include "export/MXVCDataExport.h"

#include "common/ChosenFile.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/CompanyFilter.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "export/CsvFields.h"

#include <QDir>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>

#include <algorithm>
#include <numeric>

// These are shared by all instances and overwritten by each writer's constructor, so they hold the
// columns of the writer constructed last.
int MXVCDataExport::dateColumn = 0;
int MXVCDataExport::removalDateColumn = 0;
int MXVCDataExport::companyColumn = 0;

namespace {

// The company fields in a fixed order. readPass looks them up by these names and
// companySelectColumns qualifies them, so both work from this one list.
const QStringList& companyColumns()
{
    static const QStringList columns{
        QStringLiteral("type"),    QStringLiteral("firstname"), QStringLiteral("lastname"),
        QStringLiteral("company"), QStringLiteral("street"),    QStringLiteral("plz"),
        QStringLiteral("city"),    QStringLiteral("telephone"), QStringLiteral("telefax"),
        QStringLiteral("mobile"),  QStringLiteral("email")};
    return columns;
}

} // namespace

MXVCDataExport::MXVCDataExport(QObject* parent, int currentEntryId)
    : QObject(parent), currentEntryId(currentEntryId)
{
}

QString MXVCDataExport::companySelectColumns()
{
    QStringList columns;
    for (const QString& column : companyColumns())
        columns.append(QStringLiteral("company.") + column);
    // The result starts with "company.type, company.firstname" and continues through the list in
    // the same order.
    return columns.join(QStringLiteral(", "));
}

QString MXVCDataExport::withoutCompanyCondition(const QString& sectionTable)
{
    // The NOT EXISTS branch also takes rows whose company_id points to a company that no longer
    // exists. With sectionTable "x", the condition tests x.company_id.
    return QStringLiteral("(%1.company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
                          "company.id=%1.company_id))")
        .arg(sectionTable);
}

QString MXVCDataExport::quoteCsvField(const QString& field, const QString& separator)
{
    return CsvFields::quoteCsvField(field, separator);
}

QString MXVCDataExport::timeFieldText(const QString& time)
{
    return CsvFields::timeFieldText(time);
}

// The six comparators are strict orders for std::sort. Each compares one key and falls through to
// the other key on a tie.
bool MXVCDataExport::lessByDateAsc(const SortKey& a, const SortKey& b)
{
    if (a.date != b.date)
        return a.date < b.date;
    return a.company < b.company;
}

// Only the date order is reversed here. Rows with equal dates still follow the company names in
// ascending order.
bool MXVCDataExport::lessByDateDesc(const SortKey& a, const SortKey& b)
{
    if (a.date != b.date)
        return b.date < a.date;
    return a.company < b.company;
}

bool MXVCDataExport::lessByCompanyAsc(const SortKey& a, const SortKey& b)
{
    if (a.company != b.company)
        return a.company < b.company;
    return a.date < b.date;
}

// Only the company order is reversed. Rows with equal company names keep their dates ascending.
bool MXVCDataExport::lessByCompanyDesc(const SortKey& a, const SortKey& b)
{
    if (a.company != b.company)
        return b.company < a.company;
    return a.date < b.date;
}

bool MXVCDataExport::lessByRemovalDateAsc(const SortKey& a, const SortKey& b)
{
    // Rows with a removal date come first in either direction.
    if (a.removalDate.isValid() != b.removalDate.isValid())
        return a.removalDate.isValid();
    // Here both dates are valid or both are invalid. Equal removal dates fall through to the
    // ordinary date and then the company.
    if (a.removalDate != b.removalDate)
        return a.removalDate < b.removalDate;
    return lessByDateAsc(a, b);
}

// Mirrors the ascending form, with the removal date order and the fallback reversed. Rows without
// a removal date still come last.
bool MXVCDataExport::lessByRemovalDateDesc(const SortKey& a, const SortKey& b)
{
    if (a.removalDate.isValid() != b.removalDate.isValid())
        return a.removalDate.isValid();
    if (a.removalDate != b.removalDate)
        return b.removalDate < a.removalDate;
    return lessByDateDesc(a, b);
}

void MXVCDataExport::sortRows(int criterion, const QBitArray& sortFlags)
{
    // A sortFlags array shorter than two bits counts as descending instead of being read out of
    // range.
    const bool ascending = sortFlags.size() > ExportSortAscending && sortFlags.testBit(ExportSortAscending);
    bool (*less)(const SortKey&, const SortKey&) = nullptr;
    switch (criterion) {
    case ExportSortByDate:
        less = ascending ? lessByDateAsc : lessByDateDesc;
        break;
    case ExportSortByRemovalDate:
        less = ascending ? lessByRemovalDateAsc : lessByRemovalDateDesc;
        break;
    case ExportSortByCompany:
        less = ascending ? lessByCompanyAsc : lessByCompanyDesc;
        break;
    // An unknown criterion returns before any key is built, leaving the rows in the order the
    // passes read them.
    default:
        return;
    }

    QVector<SortKey> keys;
    keys.reserve(rows.size());
    for (const QStringList& row : rows) {
        SortKey key;
        // row.value returns an empty string for a column past the row's end, so a bad index gives
        // an empty date text rather than an out-of-range access.
        key.date = CsvFields::parseDateText(row.value(dateColumn));
        if (criterion == ExportSortByRemovalDate)
            key.removalDate = CsvFields::parseDateText(row.value(removalDateColumn));
        // Lower-cased so that "abc" and "ABC" tie on company and fall through to the date.
        key.company = row.value(companyColumn).toLower();
        keys.append(key);
    }
    // Sorts indices rather than rows, so each key is computed once and no string list is copied
    // during the comparisons. std::sort is not stable, so rows equal on every key may come out in
    // any order.
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys, less](int a, int b) { return less(keys[a], keys[b]); });
    QVector<QStringList> sorted;
    sorted.reserve(rows.size());
    // Moving out of rows is harmless because rows is replaced by sorted on the next line.
    for (const int index : order)
        sorted.append(std::move(rows[index]));
    rows = std::move(sorted);
}

QString MXVCDataExport::passStatement(const ExportTable& table, bool withCompany,
                                      const ExportSelection& selection, bool dateFilterOn,
                                      const QList<int>& companyIds)
{
    // Every clause below is appended with " AND", so both statements must end inside a WHERE
    // condition.
    QString statement = withCompany ? table.firstStatement : table.secondStatement;
    if (dateFilterOn)
        statement += QStringLiteral(" AND entry.inspection_date BETWEEN :fromDate AND :toDate");
    if (selection.testBit(ExportCurrentReportOnly))
        statement += QStringLiteral(" AND %1.entry_id=:id").arg(table.sectionTable);
    // Only the pass with a company filters by company, since the rows of the other pass have no
    // company to match.
    if (withCompany && selection.testBit(ExportCompanyFilter))
        statement += companyFilterClause(table.sectionTable, companyIds);
    return statement;
}

bool MXVCDataExport::readPass(const ExportTable& table, bool withCompany, const ExportSelection& selection,
                              bool dateFilterOn, const QDate& fromDate, const QDate& toDate,
                              const QList<int>& companyIds)
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    QSqlQuery query(db ? *db : QSqlDatabase());
    query.setForwardOnly(true);
    const QString statement = passStatement(table, withCompany, selection, dateFilterOn, companyIds);
    if (query.prepare(statement)) {
        if (selection.testBit(ExportCurrentReportOnly))
            query.bindValue(QStringLiteral(":id"), currentEntryId);
        if (dateFilterOn) {
            query.bindValue(QStringLiteral(":fromDate"), fromDate);
            query.bindValue(QStringLiteral(":toDate"), toDate);
        }
        if (query.exec()) {
            const QSqlRecord record = query.record();
            // Maps each cell to its result column by name, once per pass. A name missing from the
            // result gives -1, and the cell then receives an invalid QVariant.
            QVector<int> sources(table.cells.size(), -1);
            for (int i = 0; i < table.cells.size(); ++i)
                sources[i] = record.indexOf(table.cells[i].column);
            // Positions of the company columns, in companyColumns order, with -1 for any column
            // the result lacks.
            QVector<int> company;
            for (const QString& column : companyColumns())
                company.append(record.indexOf(column));

            while (query.next()) {
                QStringList row;
                row.reserve(table.cells.size());
                for (int i = 0; i < table.cells.size(); ++i) {
                    const Cell& cell = table.cells[i];
                    const QVariant value = sources[i] >= 0 ? query.value(sources[i]) : QVariant();
                    switch (cell.form) {
                    case CellText:
                        row.append(CsvFields::plainText(value));
                        break;
                    case CellReportNumber:
                        // With trimNumberWithoutCompany set, " 12 " becomes "12" in the pass
                        // without a company but stays " 12 " in the first pass.
                        row.append(!withCompany && table.trimNumberWithoutCompany ? value.toString().trimmed()
                                                                                  : value.toString());
                        break;
                    case CellDate:
                        row.append(CsvFields::dateText(value));
                        break;
                    case CellTime:
                        row.append(CsvFields::timeFieldText(value.toString()));
                        break;
                    case CellMinutes:
                        row.append(CsvFields::formatMinutes(value));
                        break;
                    case CellQuantity:
                        row.append(CsvFields::quantityText(value));
                        break;
                    case CellCount:
                        row.append(CsvFields::countText(value));
                        break;
                    case CellCompanyFormat1:
                    case CellCompanyFormat2: {
                        // The pass without a company still appends an empty cell, so rows from
                        // both passes keep the same number of cells.
                        if (!withCompany) {
                            row.append(QString());
                            break;
                        }
                        // Rebuilt for each row and keyed by the companyColumns names. Values are
                        // trimmed, and a column the result lacks gives an empty string.
                        QMap<QString, QString> fields;
                        for (int c = 0; c < company.size(); ++c)
                            fields.insert(companyColumns().at(c),
                                          company[c] >= 0 ? query.value(company[c]).toString().trimmed()
                                                          : QString());
                        row.append(cell.form == CellCompanyFormat1 ? companyDisplayName1(fields, false)
                                                                   : companyDisplayName2(fields, false));
                        break;
                    }
                    }
                }
                // Rows from both passes go into the same list, with first-pass rows first, until
                // sortRows reorders them.
                rows.append(row);
            }
        }
    }
    // Reached even when prepare or exec failed before any row was read, so that error is shown as
    // well.
    const QSqlError error = query.lastError();
    showSqlError(error, table.className, QStringLiteral("writeData2File"), __LINE__);
    // True only when the query reports no error. Rows read before a failure stay in rows, and
    // exportTable clears them.
    return !error.isValid() || error.type() == QSqlError::NoError;
}

QWidget* MXVCDataExport::messageParent() const
{
    // Null when the parent is not a widget, in which case the message boxes get no parent.
    return qobject_cast<QWidget*>(parent());
}

bool MXVCDataExport::exportTable(const ExportTable& table, const ExportSelection& selection,
                                 bool dateFilterOn, QDate fromDate, QDate toDate,
                                 const QList<int>& companyIds, int sortCriterion, const QBitArray& sortFlags,
                                 const QString& defaultFileName)
{
    // Copied and widened to ExportSelectionSize bits so that testBit on any flag stays in range;
    // the added bits are false.
    ExportSelection flags = selection;
    if (flags.size() < ExportSelectionSize)
        flags.resize(ExportSelectionSize);
    // A reversed range is swapped, so the two dates may be given in either order.
    if (dateFilterOn && toDate < fromDate)
        std::swap(fromDate, toDate);

    rows.clear();
    QList<int> filterIds;
    // The chosen ids pass through companyIdsWithFrozenCopies before filtering. If it reports
    // failure, the export stops with false and nothing is read.
    if (flags.testBit(ExportCompanyFilter)) {
        QSqlDatabase* db = MXVDocument::getDatabase();
        bool ok = false;
        filterIds = companyIdsWithFrozenCopies(db ? *db : QSqlDatabase(), companyIds, &ok);
        if (!ok)
            return false;
    }
    // After a failed pass, rows is cleared so no partial result is left in the member.
    if (!readPass(table, true, flags, dateFilterOn, fromDate, toDate, filterIds)) {
        rows.clear();
        return false;
    }
    if (flags.testBit(ExportRowsWithoutCompany) &&
        !readPass(table, false, flags, dateFilterOn, fromDate, toDate, filterIds)) {
        rows.clear();
        return false;
    }

    // An empty result is not an error. The user is told, and the call returns true without asking
    // for a file.
    if (rows.isEmpty()) {
        MXVMessageBox::information(messageParent(), table.messageTitle,
                                   tr("Die Auswahl enthält keine Datensätze."), QMessageBox::Ok);
        return true;
    }

    sortRows(sortCriterion, sortFlags);

    const QString fileName = getSaveFileName4Purpose(nullptr, tr("Wählen Sie die Datei für den Datenexport"),
                                                     defaultFileName, tr("Export-Dateien (*csv)"), nullptr,
                                                     QFileDialog::Options(), FileDialogPurposeImportExport);
    // An empty name means the file dialog was cancelled, which also counts as success.
    if (fileName.isEmpty())
        return true;

    // The success message's count is taken from rows after sorting, so it covers both passes.
    if (!writeFile(table, fileName))
        return false;
    MXVMessageBox::information(messageParent(), table.messageTitle,
                               tr("Es wurden %1 Datensätze exportiert.").arg(rows.size()), QMessageBox::Ok);
    return true;
}

bool MXVCDataExport::writeFile(const ExportTable& table, const QString& fileName)
{
    // The CSV writer receives the titles, the rows and the order in which to write the stored
    // cells.
    const ChosenFile::Result result = ChosenFile::write(fileName, [&](QIODevice* device) {
        return CsvFields::writeCsv(device, table.titles, rows, table.writtenOrder);
    });
    // On failure a warning names the file with native separators, and the export returns false.
    if (!result.ok) {
        MXVMessageBox::warning(
            messageParent(), tr("Fehler"),
            result.message(
                tr("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName))),
            QMessageBox::Ok);
    }
    return result.ok;
}

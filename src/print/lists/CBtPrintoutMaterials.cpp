/*
 * Builds the construction materials list. Each database row becomes four cells: one combined
 * material text, the company, a "recorded on" text and the ISO report date. read_data hands the
 * table, its columns and a non-empty-material condition to listStatements, then lets readListRows
 * run the statements and call a row builder per record. The builder collects the named columns
 * into a map and composes the text with materialText. The last cell, the plain ISO date, is the
 * sort key the constructor points sortDateColumn at.
 */
#include "print/lists/CBtPrintoutMaterials.h"

#include "document/CompanyFormat.h"
#include "document/QuantityText.h"
#include "print/CBtTexts.h"

#include <QSqlQuery>

namespace {
// Appends a part: ", " before it unless the text is still empty.
void appendPart(QString& text, const QString& part)
{
    // Empty parts add nothing, so a missing value never leaves a stray ", " behind.
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += QStringLiteral(", ");
    text += part;
}

// Maps each requested column name to its trimmed text in the current record, so materialText can
// work by name without touching the query.
QMap<QString, QString> fields(const QSqlQuery& query, std::initializer_list<const char*> columns)
{
    QMap<QString, QString> values;
    for (const char* column : columns)
        values.insert(QLatin1String(column), CBtTablePrintout::fieldText(query, column));
    return values;
}
} // namespace

// --- materials -------------------------------------------------------------------------

CBtPrintoutMaterials::CBtPrintoutMaterials(QObject* parent, int currentEntryId)
    : CBtTablePrintout(parent, currentEntryId, CBtTexts::text(25))
{
    // Cells: 0 material text, 1 company, 2 recorded-on text, 3 ISO date. The date sort reads the
    // ISO cell, and the text sort reads the company.
    columnCount = 4;
    sortDateColumn = 3;
    sortTextColumn = 1;
}

QString CBtPrintoutMaterials::materialText(const QMap<QString, QString>& values, const QString& company)
{
    QString text = values.value(QStringLiteral("material"));
    const QString quantity = values.value(QStringLiteral("quantity"));
    const QString unit = values.value(QStringLiteral("unit"));
    // The quantity part appears when either quantity or unit is set. quantityText formats the
    // quantity, and a space separates it from the unit.
    if (!quantity.isEmpty() || !unit.isEmpty())
        appendPart(text, quantityText(quantity) + QLatin1Char(' ') + unit);
    appendPart(text, values.value(QStringLiteral("process")));
    if (!company.isEmpty())
        appendPart(text, printText(26, company));
    // Frost temperatures count: every whole number but 0, the value of a new row.
    bool whole = false;
    const QString temperature = values.value(QStringLiteral("material_temperature"));
    if (temperature.toInt(&whole) != 0 && whole)
        appendPart(text, printText(27, temperature));
    const QString conditions = values.value(QStringLiteral("conditions"));
    if (!conditions.isEmpty())
        appendPart(text, printText(28, conditions));
    const QString workflow = values.value(QStringLiteral("workflow"));
    if (!workflow.isEmpty())
        appendPart(text, printText(29, workflow));
    appendPart(text, values.value(QStringLiteral("note")));
    const QString document = values.value(QStringLiteral("document"));
    // The document reference goes on a line of its own, while every part before it is joined with
    // commas.
    if (!document.isEmpty())
        appendLine(text, printText(46, document));
    return text;
}

bool CBtPrintoutMaterials::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                     QDate toDate, const QList<int>& companyIds)
{
    // Only materials with a non-blank name are listed. The two numbers are passed on to the SQL
    // error report of the with-company and the without-company statement.
    const ListStatements statements = listStatements(
        QStringLiteral("entry_constructionmaterial"),
        {QStringLiteral("material"), QStringLiteral("quantity"), QStringLiteral("unit"),
         QStringLiteral("process"), QStringLiteral("material_temperature"), QStringLiteral("conditions"),
         QStringLiteral("workflow"), QStringLiteral("note"), QStringLiteral("document")},
        QStringLiteral("LENGTH(TRIM(entry_constructionmaterial.material))>0"), 193, 324);
    return readListRows(
        statements, filterFlags, dateFilter, fromDate, toDate, companyIds,
        [this](const QSqlQuery& query, bool withCompany) {
            // Rows read by the statement without a company get an empty company cell.
            const QString company = withCompany ? companyDisplayName1(companyMap(query), false) : QString();
            const QString date = fieldText(query, "inspection_date");
            const QMap<QString, QString> values =
                fields(query, {"material", "quantity", "unit", "process", "material_temperature",
                               "conditions", "workflow", "note", "document"});
            // The date appears twice: once formatted for reading, once as raw ISO text for
            // sorting.
            return QStringList{materialText(values, company), company, recordedOnText(date), date};
        });
}

QString CBtPrintoutMaterials::recordedOnText(const QString& isoDate) const
{
    // This returns an empty string for an empty date, because prefixedDate adds no prefix then.
    return prefixedDate(tr("Erfasst am: "), isoDate);
}

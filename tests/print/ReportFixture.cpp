/*
 * Writes test rows into the fixture diary through its insert and value calls. The add methods take
 * the next free id of their table, turn null text values into empty strings, and fill in the
 * columns a test leaves out. They answer the new id, or -1 when the insert fails; addRow answers
 * true or false. The free functions flatten the cells of a printed report column into plain
 * strings for comparisons. useSimpleCompanyFormats sets both company output formats to the company
 * name plus last name, with no brackets.
 */
#include "ReportFixture.h"

#include "document/CompanyFormat.h"

#include <QSqlQuery>

namespace {
// A null text stands for an empty one here; NULL is written with a null int.
QVariantMap withEmptyTexts(const QVariantMap& values)
{
    // Works on a copy, so the caller's map is left as it was.
    QVariantMap row = values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        // QVariant(QString()) has type String and is null, so it is written as ""; a null QVariant
        // of type Int is not a string and passes through unchanged, which is how a test writes SQL
        // NULL into a column.
        if (it.value().type() == QVariant::String && it.value().isNull())
            it.value() = QStringLiteral("");
    }
    return row;
}
} // namespace

int ReportFixture::nextId(const QString& table) const
{
    // COALESCE turns the MAX of an empty table (NULL) into 0, so the first id is 1; with ids 1 and
    // 5 present the next is 6. The table name is joined into the statement text, so it must be a
    // plain table name.
    return m_diary.value(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM ") + table).toInt();
}

int ReportFixture::addReport(const QVariantMap& values)
{
    const int id = nextId(QStringLiteral("entry"));
    QVariantMap row = withEmptyTexts(values);
    // Inserted after the values are copied, so an id given in values is replaced by the fresh one.
    row.insert(QStringLiteral("id"), id);
    // The default number is the id padded with zeros to three digits: id 7 gives "007"; id 1234
    // stays "1234", because arg's width is only a minimum.
    if (!row.contains(QStringLiteral("number")))
        row.insert(QStringLiteral("number"), QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')));
    if (!row.contains(QStringLiteral("inspection_date")))
        row.insert(QStringLiteral("inspection_date"), QStringLiteral("2018-03-05"));
    return m_diary.insert(QStringLiteral("entry"), row) ? id : -1;
}

int ReportFixture::addCompany(const QString& company, const QString& lastname)
{
    const int id = nextId(QStringLiteral("company"));
    // Category 2 and a position equal to the id; a null last name is written as "" rather than
    // NULL.
    const bool ok =
        m_diary.insert(QStringLiteral("company"),
                       {{QStringLiteral("id"), id},
                        {QStringLiteral("category"), 2},
                        {QStringLiteral("company"), company},
                        {QStringLiteral("lastname"), lastname.isNull() ? QStringLiteral("") : lastname},
                        {QStringLiteral("pos"), id}});
    return ok ? id : -1;
}

bool ReportFixture::addRow(const QString& table, int reportId, const QVariantMap& values)
{
    QVariantMap row = withEmptyTexts(values);
    // Unlike addReport, an id the caller gives is kept; the next free id is taken only when none
    // is given. The report id is always set from reportId, over any entry_id in values.
    if (!row.contains(QStringLiteral("id")))
        row.insert(QStringLiteral("id"), nextId(table));
    row.insert(QStringLiteral("entry_id"), reportId);
    return m_diary.insert(table, row);
}

void ReportFixture::removeCompany(int id)
{
    // The result of exec is not looked at; an id with no row deletes nothing.
    QSqlQuery query(m_diary.db());
    query.prepare(QStringLiteral("DELETE FROM company WHERE id=?"));
    query.addBindValue(id);
    query.exec();
}

QStringList cellTexts(const QList<PrintTextCell>& cells)
{
    QStringList texts;
    for (const PrintTextCell& cell : cells)
        texts << cell.text;
    return texts;
}

QStringList rowTexts(const ReportColumn& column)
{
    QStringList rows;
    for (const QList<PrintTextCell>& cells : column)
        rows << cellTexts(cells).join(QLatin1Char('|'));
    return rows;
}

void useSimpleCompanyFormats()
{
    // Format 1 has three fields and format 2 has four; every field between the company and the
    // last name is left empty.
    setCompanyOutputFormat1FieldIdx1(CompanyFieldCompany);
    setCompanyOutputFormat1FieldIdx2(CompanyFieldEmpty);
    setCompanyOutputFormat1FieldIdx3(CompanyFieldLastname);
    setCompanyOutputFormat1Field2InBrackets(false);
    setCompanyOutputFormat1Field3InBrackets(false);
    setCompanyOutputFormat2FieldIdx1(CompanyFieldCompany);
    setCompanyOutputFormat2FieldIdx2(CompanyFieldEmpty);
    setCompanyOutputFormat2FieldIdx3(CompanyFieldEmpty);
    setCompanyOutputFormat2FieldIdx4(CompanyFieldLastname);
    setCompanyOutputFormat2Field3InBrackets(false);
    setCompanyOutputFormat2Field4InBrackets(false);
}

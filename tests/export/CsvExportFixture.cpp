/*
 * Fills a diary database with a fixed set of entries, companies and report-section rows for CSV
 * export tests, sets both company output formats to a known layout, and parses exported CSV bytes
 * back into lines of fields. fill builds its rows with progress and section, which lay the
 * required keys over optional extra columns, and hands each table to insertAll. The data mixes
 * plain values with padded text, quotes, semicolons, line breaks, null company ids, a company id
 * with no company row inserted here, and malformed dates, times and counts, so one fill covers
 * many export cases. parseCsv reads semicolon-separated, CRLF-terminated text with double-quote
 * escaping.
 */
#include "CsvExportFixture.h"

#include "document/CompanyFormat.h"

#include <QTextCodec>
#include <QVariantMap>

namespace CsvExportFixture {

namespace {

using Row = QVariantMap;

// Inserts the rows in list order and returns false at the first failed insert, leaving rows
// already inserted in place. An empty list inserts nothing and returns true.
bool insertAll(QSqlDatabase diary, const QString& table, const QList<Row>& rows)
{
    for (const Row& row : rows) {
        if (!DiaryFixture::insertRow(diary, table, row))
            return false;
    }
    return true;
}

// Copies the extra columns in more first and then sets type, entry_id, company_id and description,
// so these four keys win over any same-named key in more.
Row progress(int type, int entry, const QVariant& company, const QString& description,
             const Row& more = Row())
{
    Row row = more;
    row.insert(QStringLiteral("type"), type);
    row.insert(QStringLiteral("entry_id"), entry);
    row.insert(QStringLiteral("company_id"), company);
    row.insert(QStringLiteral("description"), description);
    return row;
}

// Like progress, but only entry_id and company_id are set over the extras in more, because the
// section tables differ in their other columns.
Row section(int entry, const QVariant& company, const Row& more)
{
    Row row = more;
    row.insert(QStringLiteral("entry_id"), entry);
    row.insert(QStringLiteral("company_id"), company);
    return row;
}

// A null value of type int, passed as company_id so the key is present in the row but holds no
// value.
const QVariant Null = QVariant(QVariant::Int);

} // namespace

// Sets every field index and bracket flag of both company output formats, so the expected company
// strings in tests do not depend on whatever settings were active before. Format 1 uses three
// fields and format 2 uses four, and in each the last field is CompanyFieldEmpty with brackets
// off.
void useTestCompanyFormats()
{
    setCompanyOutputFormat1FieldIdx1(CompanyFieldCompany);
    setCompanyOutputFormat1FieldIdx2(CompanyFieldType);
    setCompanyOutputFormat1FieldIdx3(CompanyFieldEmpty);
    setCompanyOutputFormat1Field2InBrackets(true);
    setCompanyOutputFormat1Field3InBrackets(false);
    setCompanyOutputFormat2FieldIdx1(CompanyFieldLastname);
    setCompanyOutputFormat2FieldIdx2(CompanyFieldCompany);
    setCompanyOutputFormat2FieldIdx3(CompanyFieldType);
    setCompanyOutputFormat2FieldIdx4(CompanyFieldEmpty);
    setCompanyOutputFormat2Field3InBrackets(true);
    setCompanyOutputFormat2Field4InBrackets(false);
}

// Entry and company rows go in before the section rows that refer to their ids. The && chain
// short-circuits, so the first table that fails skips all later tables and fill returns false.
bool fill(QSqlDatabase diary)
{
    const bool ok =
        insertAll(diary, QStringLiteral("entry"),
                  {{{"id", FirstReport}, {"number", "0001"}, {"inspection_date", "2025-03-03"}},
                   {{"id", CurrentReport}, {"number", "0002 "}, {"inspection_date", "2025-03-10"}}}) &&
        insertAll(diary, QStringLiteral("company"),
                  {{{"id", MuellerId},
                    {"category", 2},
                    {"type", "Rohbau"},
                    {"lastname", " Müller "},
                    {"company", "Müller & Söhne"},
                    {"city", "Köln"}},
                   {{"id", ZetaId}, {"category", 2}, {"type", " Elektro"}, {"company", "zeta Strom"}},
                   {{"id", SchmidtId},
                    {"category", 1},
                    {"type", "Architektin"},
                    {"firstname", "Anna"},
                    {"lastname", "Schmidt"},
                    {"company", "Planungsbüro"}}}) &&
        insertAll(diary, QStringLiteral("entry_progress"),
                  {progress(3, FirstReport, MuellerId, "Rohbau abgenommen"),
                   progress(3, CurrentReport, ZetaId, "  Elektro; Teil 1  "),
                   progress(3, CurrentReport, DeletedCompanyId, "Dach \"fertig\""),
                   progress(3, FirstReport, Null, "Zeile 1\nZeile 2"),
                   progress(4, FirstReport, MuellerId, "Riss",
                            {{"roomname", "Keller"},
                             {"roombook_number", "K.01"},
                             {"date", "2025-03-20"},
                             {"image_cnt", 2}}),
                   progress(4, CurrentReport, ZetaId, "Kabel\rlose", {{"roomname", " Flur "}}),
                   progress(4, CurrentReport, Null, "Fenster", {{"date", "2025-03-15"}, {"image_cnt", 1}}),
                   progress(4, FirstReport, DeletedCompanyId, "Putz",
                            {{"date", "kein Datum"}, {"image_cnt", "viele"}}),
                   progress(1, FirstReport, MuellerId, "Verzug A", {{"date", "2025-03-12"}}),
                   progress(1, CurrentReport, Null, "Verzug B"),
                   progress(2, CurrentReport, ZetaId, "Behinderung A", {{"date", "2025-03-11"}}),
                   progress(2, FirstReport, DeletedCompanyId, "Behinderung B")}) &&
        insertAll(diary, QStringLiteral("entry_attendee"),
                  {section(FirstReport, SchmidtId, {{"comment", "anwesend"}}),
                   section(CurrentReport, MuellerId, {{"comment", " Bauleiter "}}),
                   section(CurrentReport, Null, {{"comment", "Gast"}}),
                   section(FirstReport, DeletedCompanyId, {{"comment", "ehemals"}})}) &&
        insertAll(diary, QStringLiteral("entry_task"),
                  {section(FirstReport, MuellerId, {{"type", 1}, {"description", "Weisung 1"}}),
                   section(CurrentReport, Null, {{"type", 1}, {"description", "Weisung ohne Firma"}}),
                   section(FirstReport, DeletedCompanyId, {{"type", 1}, {"description", "Weisung gelöscht"}}),
                   section(CurrentReport, ZetaId, {{"type", 2}, {"description", "Zusatz 1"}}),
                   section(FirstReport, Null, {{"type", 2}, {"description", "Zusatz 2"}})}) &&
        insertAll(diary, QStringLiteral("entry_concern"),
                  {section(FirstReport, ZetaId, {{"description", "Bedenken Statik"}}),
                   section(CurrentReport, Null, {{"description", "Bedenken ohne Firma"}})}) &&
        insertAll(diary, QStringLiteral("entry_telephone_notice"),
                  {section(FirstReport, SchmidtId, {{"description", "Anruf Architektin"}, {"time", "07:05"}}),
                   section(CurrentReport, MuellerId, {{"description", "Rückruf"}, {"time", "00:00"}}),
                   section(CurrentReport, Null, {{"description", "Anonym"}, {"time", "junk"}}),
                   section(FirstReport, DeletedCompanyId, {{"description", "Alt"}, {"time", "12:30:45"}})}) &&
        insertAll(diary, QStringLiteral("entry_scheduleddelivery"),
                  {section(FirstReport, MuellerId,
                           {{"deliverynumber", "P-1"},
                            {"deliveryindex", "a"},
                            {"deliverydate", "2025-02-28"},
                            {"comment", "Plan; Statik"}}),
                   section(CurrentReport, Null, {{"deliverynumber", "P-2"}, {"document", "plan.pdf"}})}) &&
        insertAll(diary, QStringLiteral("entry_equipment"),
                  {section(FirstReport, MuellerId,
                           {{"equipment", "Bagger"},
                            {"operating_zone", "Baugrube"},
                            {"entry_time", "07:05"},
                            {"operating_time", 90},
                            {"downtime", 5},
                            {"downtime_reasons", "Regen"}}),
                   section(CurrentReport, ZetaId,
                           {{"equipment", "Kran"}, {"entry_time", "00:00"}, {"exit_time", "16:30"}}),
                   section(CurrentReport, Null,
                           {{"equipment", "Rüttler"}, {"operating_time", 600}, {"downtime", 0}})}) &&
        insertAll(
            diary, QStringLiteral("entry_constructionmaterial"),
            {section(FirstReport, MuellerId,
                     {{"material", "Beton"}, {"quantity", 3}, {"unit", "m³"}, {"material_temperature", 12}}),
             section(CurrentReport, ZetaId, {{"material", "Kabel"}, {"quantity", 2.25}, {"unit", "m"}}),
             section(CurrentReport, MuellerId, {{"material", "Schotter"}, {"quantity", "ca. 12.5"}}),
             section(CurrentReport, Null, {{"material", "Sand"}, {"quantity", 0.1}}),
             section(FirstReport, DeletedCompanyId, {{"material", "Kies"}, {"process", "Einbau"}})}) &&
        insertAll(diary, QStringLiteral("entry_constructionmeasure"),
                  {section(FirstReport, ZetaId,
                           {{"description", "Fundament"},
                            {"timefrom", "07:05"},
                            {"timeto", "12:00"},
                            {"location", "Achse A"},
                            {"kks", "K1"}}),
                   section(CurrentReport, Null,
                           {{"description", "Abbruch"}, {"timefrom", "00:00"}, {"timeto", "16:45"}})});
    return ok;
}

QList<QStringList> parseCsv(const QByteArray& bytes)
{
    // As a spreadsheet program reads it: UTF-8 after a byte-order mark, else Windows-1252.
    const QByteArray mark("\xef\xbb\xbf");
    // mid drops the three mark bytes before decoding, so the first field does not start with a
    // U+FEFF character.
    const QString text = bytes.startsWith(mark) ? QString::fromUtf8(bytes.mid(mark.size()))
                                                : QTextCodec::codecForName("Windows-1252")->toUnicode(bytes);
    // Looks one character ahead and returns a null QChar past the end. This keeps the quote and
    // CRLF checks on the last character from reading out of range.
    const auto next = [&text](int i) { return i + 1 < text.size() ? text.at(i + 1) : QChar(); };
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote adds one literal quote and skips the second one. For
            // example, "Dach ""fertig""" yields Dach "fertig".
            if (c == QLatin1Char('"') && next(i) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                // A single quote ends quoting. Any characters after it, up to the next separator,
                // are still appended to the same field.
                quoted = false;
            } else {
                // Semicolons, CR and LF inside quotes are kept as text. This is how values such as
                // "Plan; Statik" and "Zeile 1\nZeile 2" come back as one field.
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote starts quoting wherever it appears, not only at the start of a field. The
            // quote itself is not added to the field.
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            // Closes the current field at each unquoted semicolon. A field between two adjacent
            // semicolons is added as an empty string.
            fields.append(field);
            field.clear();
        } else if (c == QLatin1Char('\r') && next(i) == QLatin1Char('\n')) {
            // The line takes the fields closed by semicolons so far. The extra ++i then steps past
            // the LF that follows the CR.
            lines.append(fields);
            fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Only lines ended by CRLF are returned, so text after the last CRLF is not included. Empty
    // input gives an empty list.
    return lines;
}

} // namespace CsvExportFixture

/*
 * Counts, for each report of the diary, how many searched fields in each group contain a search
 * term. SearchTermMatcher decides whether one text contains the term: plain case-insensitive terms
 * and literal whole-word terms take faster paths that give the same answers as QString::contains
 * and the \b expression. FullTextSearch runs a fixed set of statements: the companies into a hash,
 * then the entry table's own fields, then one pass per section table. Each value is turned into
 * the text the locale gives it and matched, and repeated values are matched once. Hits gather in a
 * HitTable sorted by report id, which run maps onto the rows of the all-entries model and
 * countHits turns into a hash.
 */
#include "app/FullTextSearch.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

QString translated(const char* text)
{
    // The MXVSearchWidget context lets these texts share their translations with the search
    // widget.
    return QCoreApplication::translate("MXVSearchWidget", text);
}

// --- what is searched ---------------------------------------------------------------------

enum FieldKind
{
    Plain,      // the value itself
    Company,    // a company id: its last name, firm name and type
    SampleFlag, // the test-specimen flag: "Probekörper" when set, else nothing
    // A deficiency photo's relation_id, followed by the linked deficiency's id
    // and description (both null when there is none)
    LinkedDeficiency
};

struct Field
{
    // May carry a table alias, as "p.caption" in the photo pass.
    const char* column;
    // The type the raw value is converted to through MXVSqlTableModel::convertForField before it
    // becomes text.
    QVariant::Type type;
    FieldKind kind;
};

// One pass over a table: the statement's first column is the report id, the
// fields follow in order. Table names and conditions are fixed here.
struct Pass
{
    // Every field of the pass counts into this one group.
    FullTextSearch::Group group;
    // Pasted after FROM as it stands, so it may hold an alias, a join and a WHERE condition.
    const char* from;
    QList<Field> fields;
};

constexpr QVariant::Type Str = QVariant::String;
constexpr QVariant::Type Int = QVariant::Int;
constexpr QVariant::Type Dbl = QVariant::Double;
constexpr QVariant::Type Date = QVariant::Date;
constexpr QVariant::Type Time = QVariant::Time;
constexpr QVariant::Type Bool = QVariant::Bool;

// Shared by most passes; a Company field is matched by the company's names, not by its id.
const Field company{"company_id", Int, Company};
const Field description{"description", Str, Plain};

// The report's own fields are read in one pass and fall into several groups.
struct ReportField
{
    // Needed because the entry table's columns fall into several groups, unlike a section pass.
    FullTextSearch::Group group;
    Field field;
};

const QList<ReportField>& reportFields()
{
    using S = FullTextSearch;
    // This order is the column order of reportStatement and the order of the groups array that
    // scan builds, so both follow from this one list.
    static const QList<ReportField> fields = {
        {S::GroupProgress, {"user_id", Str, Plain}},
        {S::GroupProgress, {"inspection_date", Date, Plain}},
        {S::GroupProgress, {"inspection_time_from", Time, Plain}},
        {S::GroupProgress, {"inspection_time_to", Time, Plain}},
        {S::GroupProgress, {"env_time", Time, Plain}},
        {S::GroupProgress, {"env_weather1", Str, Plain}},
        {S::GroupProgress, {"env_weather2", Str, Plain}},
        {S::GroupProgress, {"env_weather3", Str, Plain}},
        {S::GroupProgress, {"env_temperature", Str, Plain}},
        {S::GroupProgress, {"env_humidity", Str, Plain}},
        {S::GroupProgress, {"progress", Str, Plain}},
        {S::GroupProgress, {"special_incidents", Str, Plain}},
        {S::GroupDisturbances, {"deficiencies", Str, Plain}},
        {S::GroupNotes, {"tests", Str, Plain}},
        {S::GroupNotes, {"notice", Str, Plain}},
        {S::GroupWorkflow, {"interventions", Str, Plain}},
        {S::GroupMaterials, {"construction_material_sample", Bool, SampleFlag}},
    };
    return fields;
}

const QList<Pass>& sectionPasses()
{
    using S = FullTextSearch;
    // Each pass's field order is its statement's column order after the report id, and countFields
    // reads the columns in that order.
    static const QList<Pass> passes = {
        {S::GroupProgress, "entry_progress WHERE type = 3", {description, company}},
        {S::GroupAttendance, "entry_attendee", {company, {"comment", Str, Plain}}},
        {S::GroupAttendance,
         "entry_workforce",
         {company,
          {"comment", Str, Plain},
          {"person_count", Int, Plain},
          {"person_type", Str, Plain},
          {"man_hours", Dbl, Plain}}},
        {S::GroupDisturbances, "entry_progress WHERE type = 2", {description, company}},
        {S::GroupDisturbances,
         "entry_progress WHERE type = 4",
         {{"roomname", Str, Plain}, {"roombook_number", Str, Plain}, description, company}},
        {S::GroupDisturbances, "entry_progress WHERE type = 1", {description, company}},
        {S::GroupDisturbances, "entry_concern", {description, company}},
        {S::GroupNotes, "entry_task WHERE type = 2", {description, company}},
        {S::GroupNotes, "entry_telephone_notice", {description, company, {"time", Time, Plain}}},
        {S::GroupWorkflow,
         "entry_constructionmeasure",
         {description, {"timefrom", Time, Plain}, {"timeto", Time, Plain}, company}},
        {S::GroupWorkflow, "entry_task WHERE type = 1", {description, company}},
        {S::GroupMaterials,
         "entry_constructionmaterial",
         {{"material", Str, Plain},
          {"quantity", Dbl, Plain},
          {"unit", Str, Plain},
          {"process", Str, Plain},
          company,
          {"material_temperature", Int, Plain},
          {"conditions", Str, Plain},
          {"workflow", Str, Plain},
          {"note", Str, Plain}}},
        {S::GroupDeliveries,
         "entry_scheduleddelivery",
         {{"deliverynumber", Str, Plain},
          {"deliveryindex", Str, Plain},
          {"deliverydate", Date, Plain},
          company,
          {"comment", Str, Plain}}},
        {S::GroupEquipment,
         "entry_equipment",
         {{"equipment", Str, Plain},
          {"operating_zone", Str, Plain},
          company,
          {"entry_time", Time, Plain},
          {"exit_time", Time, Plain},
          {"operating_time", Int, Plain},
          {"downtime", Int, Plain},
          {"downtime_reasons", Str, Plain},
          {"comment", Str, Plain}}},
        // A deficiency photo also shows the description of its deficiency, when
        // that is one of the same report's deficiencies.
        {S::GroupPhotos,
         "entry_photo p LEFT JOIN entry_progress d ON p.type = 2 AND d.id = p.relation_id AND "
         "d.entry_id = p.entry_id AND d.type = 4 WHERE p.type BETWEEN 1 AND 5",
         {{"p.caption", Str, Plain},
          {"p.comment", Str, Plain},
          {"p.company_id", Int, Company},
          {"p.relation_id", Int, LinkedDeficiency}}},
    };
    return passes;
}

// A LinkedDeficiency field adds d.id and d.description right after its own column, so the photo
// pass reads "p.caption, p.comment, p.company_id, p.relation_id, d.id, d.description".
QString columnsOf(const QList<Field>& fields)
{
    QStringList columns;
    for (const Field& field : fields) {
        columns << QString::fromLatin1(field.column);
        if (field.kind == LinkedDeficiency)
            columns << QStringLiteral("d.id") << QStringLiteral("d.description");
    }
    return columns.join(QStringLiteral(", "));
}

QString reportStatement()
{
    QList<Field> fields;
    for (const ReportField& field : reportFields())
        fields << field.field;
    // Gives "SELECT id, user_id, inspection_date, … FROM entry"; the id leads, as the passes'
    // report id does.
    return QStringLiteral("SELECT id, %1 FROM entry").arg(columnsOf(fields));
}

QString passStatement(const Pass& pass)
{
    const QString from = QString::fromLatin1(pass.from);
    // The photo pass joins entry_progress d, which has an entry_id column too, so the report id
    // must be qualified with the alias p.
    const QString idColumn = from.startsWith(QLatin1String("entry_photo p")) ? QStringLiteral("p.entry_id")
                                                                             : QStringLiteral("entry_id");
    return QStringLiteral("SELECT %1, %2 FROM %3").arg(idColumn, columnsOf(pass.fields), from);
}

const char* const CompanyStatement =
    "SELECT id, lastname, company, type FROM company WHERE category IN (1, -1, 2, -2)";

bool runQuery(QSqlQuery& query, const QString& statement)
{
    // Rows are read once from start to end, so the query need not keep earlier rows.
    query.setForwardOnly(true);
    if (query.exec(statement))
        return true;
    // Logs the driver's error; every caller stops the scan on false.
    qWarning() << "search:" << query.lastError().text();
    return false;
}

} // namespace

// --- matching ------------------------------------------------------------------------------

namespace {

// Every UTF-16 unit case-folded on its own, as QString compares without regard
// to case.
const ushort* foldTable()
{
    // Built once on the first call, for all 65536 units (128 KiB); a function-local static is
    // initialised only once even with several threads.
    static const QVector<ushort> table = [] {
        QVector<ushort> folded(0x10000);
        for (uint unit = 0; unit < 0x10000; ++unit)
            folded[int(unit)] = ushort(QChar::toCaseFolded(unit));
        return folded;
    }();
    return table.constData();
}

bool isLiteralExpression(const QString& term)
{
    // Any of these characters makes the term an expression, and an empty term is not literal
    // either, so such terms go to the expression.
    static const QString special = QStringLiteral("\\^$.[]|()*+?{}");
    for (const QChar c : term)
        if (special.contains(c))
            return false;
    return !term.isEmpty();
}

// A word boundary as the expression's \b has it: a word character (letter,
// digit, mark or underscore) on one side only, the ends of the text counting
// as non-word.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool isWordBoundary(const QString& text, int pos)
{
    // Position 0 and position text.size() stand for the ends, which count as non-word.
    const bool before = pos != 0 && isWordCharacter(text.at(pos - 1));
    const bool after = pos != text.size() && isWordCharacter(text.at(pos));
    return before != after;
}

} // namespace

SearchTermMatcher::SearchTermMatcher(const QString& term, bool caseSensitive, bool wholeWord)
    : m_term(term), m_caseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
      m_wholeWord(wholeWord), m_literalWord(isLiteralExpression(term)),
      m_wordExpression(QStringLiteral("\\b") + term + QStringLiteral("\\b"), Qt::CaseSensitive,
                       QRegExp::RegExp),
      m_exactTerm(term, Qt::CaseSensitive)
{
    // The folded term is built only for case-insensitive substring search. When it stays empty,
    // matchesText uses the expression or QString::contains instead; whole-word matching is
    // case-sensitive in both of its paths.
    if (wholeWord || caseSensitive || term.isEmpty())
        return;
    const ushort* fold = foldTable();
    for (const QChar c : term) {
        // A term with a surrogate gets no folded form, so it is matched by QString::contains.
        if (c.isSurrogate()) {
            m_foldedTerm.clear();
            return;
        }
        m_foldedTerm << fold[c.unicode()];
    }
}

// The same answer as text.contains(term, Qt::CaseInsensitive) for a term
// without surrogates: a match is a run of units that equal the term's units
// once both are case-folded unit by unit (a surrogate folds to itself and so
// never equals a unit of such a term).
bool SearchTermMatcher::containsFolded(const QString& text) const
{
    const ushort* fold = foldTable();
    const ushort* term = m_foldedTerm.constData();
    const int length = m_foldedTerm.size();
    const ushort* units = text.utf16();
    // term[0] exists because matchesText calls this only when the folded term is not empty.
    const ushort first = term[0];
    // end is the last start that leaves room for the term: "Beton" (5) against "ton" (3) tries
    // positions 0 to 2. A text shorter than the term gives a negative end and no try.
    for (int pos = 0, end = text.size() - length; pos <= end; ++pos) {
        const ushort* at = units + pos;
        if (fold[*at] != first)
            continue;
        int i = 1;
        while (i < length && fold[at[i]] == term[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

// The same answer as the whole-word expression for a term without special
// characters.
bool SearchTermMatcher::containsWord(const QString& text) const
{
    const int length = m_term.size();
    // Searching again from pos + 1 also tries matches that begin inside an earlier one. "Bau" in
    // "Baustelle Bau" first matches at 0, where 's' follows, so there is no boundary; the match at
    // 10 has boundaries on both sides, so the result is true.
    for (int pos = m_exactTerm.indexIn(text); pos != -1; pos = m_exactTerm.indexIn(text, pos + 1)) {
        if (isWordBoundary(text, pos) && isWordBoundary(text, pos + length))
            return true;
    }
    return false;
}

bool SearchTermMatcher::matchesText(const QString& text) const
{
    if (m_wholeWord) {
        // A term that makes no valid expression, such as one with an unbalanced bracket, matches
        // no text in whole-word mode.
        if (!m_wordExpression.isValid())
            return false;
        if (m_literalWord)
            return containsWord(text);
        return m_wordExpression.indexIn(text) != -1;
    }
    // Checked before the case-sensitive path; it is only filled for case-insensitive terms.
    if (!m_foldedTerm.isEmpty())
        return containsFolded(text);
    if (m_caseSensitivity == Qt::CaseSensitive && !m_term.isEmpty())
        return m_exactTerm.indexIn(text) != -1;
    // Reached by an empty term, a term with a surrogate and a case-insensitive term that has no
    // folded form.
    return text.contains(m_term, m_caseSensitivity);
}

bool SearchTermMatcher::matchesValue(const QVariant& value) const
{
    return matchesText(valueText(value));
}

QString SearchTermMatcher::valueText(const QVariant& value)
{
    // Uses the default locale of the moment.
    return valueText(value, QLocale());
}

QString SearchTermMatcher::valueText(const QVariant& value, const QLocale& locale)
{
    // Booleans become the translated "Ja" or "Nein", and dates and times the locale's short form.
    // Any other type becomes QVariant's own text.
    switch (value.type()) {
    case QVariant::Bool:
        return value.toBool() ? translated("Ja") : translated("Nein");
    case QVariant::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QVariant::Time:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QVariant::DateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

// --- the search ----------------------------------------------------------------------------

int FullTextSearch::ReportHits::total() const
{
    // The sum over all groups of the report.
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

FullTextSearch::FullTextSearch(const SearchTermMatcher& matcher) : m_matcher(matcher) {}

QString FullTextSearch::groupLabel(int group)
{
    // Indexed by group, so the order must follow the Group enumeration.
    static const char* const labels[GroupCount] = {
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Bautenstand"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Anwesende"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Störungen"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Vermerke"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Bauablauf"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Baustoffe"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Planlieferung"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Geräte und Maschinen"),
        QT_TRANSLATE_NOOP("MXVSearchWidget", "Bilder"),
    };
    // A group outside the range gets an empty label.
    if (group < 0 || group >= GroupCount)
        return QString();
    return translated(labels[group]);
}

QStringList FullTextSearch::statements()
{
    // The same statements, in the same order, that scan runs.
    QStringList all{QString::fromLatin1(CompanyStatement), reportStatement()};
    for (const Pass& pass : sectionPasses())
        all << passStatement(pass);
    return all;
}

bool FullTextSearch::matchesCompanyId(int id, const QHash<int, CompanyNames>& companies,
                                      QHash<int, bool>& known) const
{
    // known caches the answer per id, so the names of each company are matched at most once per
    // search.
    auto it = known.constFind(id);
    if (it != known.constEnd())
        return *it;
    bool matches = false;
    auto names = companies.constFind(id);
    // An id that is not among the read companies, such as 0 or a deleted one, never matches, and
    // that answer is cached too.
    if (names != companies.constEnd())
        matches = m_matcher.matchesText(names->lastname) || m_matcher.matchesText(names->company) ||
                  m_matcher.matchesText(names->type);
    known.insert(id, matches);
    return matches;
}

// The counts while the passes run: one row per report of the entry table, in
// id order, that the section passes add to without allocating anything; a
// section row whose report is not in the entry table is counted apart.
struct FullTextSearch::HitTable
{
    // One row of the entry table, kept even without hits so that the section passes find their
    // report.
    struct Row
    {
        int entryId;
        Counts counts;
    };
    std::vector<Row> rows;
    // Section rows whose report id has no entry row; add puts counts here only when find fails, so
    // no id is in both places.
    QHash<int, Counts> others;
    // The index of the row found last. When a pass returns several rows of the same report one
    // after another, find skips the binary search.
    std::size_t last = 0;

    void sortRows()
    {
        const auto byId = [](const Row& a, const Row& b) { return a.entryId < b.entryId; };
        // The entry statement has no ORDER BY, so the rows are sorted only when they did not
        // already come in id order.
        if (!std::is_sorted(rows.begin(), rows.end(), byId))
            std::sort(rows.begin(), rows.end(), byId);
    }

    Counts* find(int entryId)
    {
        if (last < rows.size() && rows[last].entryId == entryId)
            return &rows[last].counts;
        // The binary search needs the rows sorted, so sortRows must run before any add or find.
        auto it = std::lower_bound(rows.begin(), rows.end(), entryId,
                                   [](const Row& row, int id) { return row.entryId < id; });
        if (it == rows.end() || it->entryId != entryId)
            return nullptr;
        last = std::size_t(it - rows.begin());
        return &it->counts;
    }

    void add(int entryId, int group, int count)
    {
        // A row without hits creates no entry in others.
        if (count == 0)
            return;
        Counts* counts = find(entryId);
        if (!counts)
            counts = &others[entryId]; // value-initialised: all zero
        (*counts)[std::size_t(group)] += count;
    }

    // The counts of a report; false when it has no hits.
    bool hitsOf(int entryId, Counts& counts)
    {
        // Looks in the rows first and in others second, the same order that add uses.
        const Counts* found = find(entryId);
        if (!found) {
            auto it = others.constFind(entryId);
            if (it == others.constEnd())
                return false;
            found = &*it;
        }
        counts = *found;
        // A report whose counts are all zero, as most entry rows without hits are, counts as
        // having no hits.
        return std::any_of(counts.cbegin(), counts.cend(), [](int n) { return n != 0; });
    }
};

bool FullTextSearch::countHits(QSqlDatabase db, QHash<int, Counts>& hits) const
{
    HitTable table;
    const bool ok = scan(db, table);
    // Taken first, since others never shares an id with rows; then only the rows with hits are
    // added.
    hits = table.others;
    for (const HitTable::Row& row : table.rows) {
        Counts counts;
        if (table.hitsOf(row.entryId, counts))
            hits.insert(row.entryId, counts);
    }
    // On a failed statement, hits still holds what the passes before it counted.
    return ok;
}

bool FullTextSearch::scan(QSqlDatabase db, HitTable& hits) const
{
    const QLocale locale;
    // Converts the raw value to the field's type and then to locale text, except for text read as
    // text, which stays as it is.
    const auto text = [&locale](const QVariant& raw, QVariant::Type type) {
        // Most values are texts read as texts: nothing to convert.
        if (type == QVariant::String && raw.type() == QVariant::String)
            return raw.toString();
        return SearchTermMatcher::valueText(MXVSqlTableModel::convertForField(raw, type), locale);
    };
    // Times, numbers and empty values repeat from row to row: each one is turned
    // into text and matched once per search. Dates hardly repeat and texts need
    // no conversion; both are matched as they come.
    QHash<QPair<int, QString>, bool> matchedTexts;
    QHash<QPair<int, qint64>, bool> matchedNumbers;
    const auto matches = [&](const QVariant& raw, QVariant::Type type) {
        const auto match = [&] { return m_matcher.matchesText(text(raw, type)); };
        const auto remembered = [&](auto& memo, const auto& key) {
            const auto it = memo.constFind(key);
            if (it != memo.constEnd())
                return *it;
            const bool matched = match();
            memo.insert(key, matched);
            return matched;
        };
        if (type == QVariant::Date)
            return match();
        // Multiplying by 8 leaves room for the offsets 0 to 3 of the raw kinds. For an Int field
        // (type 2), an Int 5 becomes the key {18, 5} and a null becomes {16, 0}.
        const int kind = int(type) * 8;
        QPair<int, qint64> number;
        if (raw.isNull()) {
            number = {kind, 0};
        } else {
            switch (raw.type()) {
            case QVariant::String: {
                // A text read for a text field needs no conversion and is not cached, so the memo
                // does not grow with every free text.
                if (type == QVariant::String)
                    return match();
                // A text read for a non-text field, such as a time stored as text, is cached by
                // its text.
                return remembered(matchedTexts, QPair<int, QString>{kind, raw.toString()});
            }
            case QVariant::LongLong:
                number = {kind + 1, raw.toLongLong()};
                break;
            case QVariant::Int:
                number = {kind + 2, raw.toInt()};
                break;
            case QVariant::Double: {
                const double value = raw.toDouble();
                qint64 bits;
                // The double's exact bits become the key, so equal doubles share one entry and
                // never mix with an integer of the same value.
                std::memcpy(&bits, &value, sizeof bits);
                number = {kind + 3, bits};
                break;
            }
            default:
                // Other raw kinds are matched each time, without a memo.
                return match();
            }
        }
        return remembered(matchedNumbers, number);
    };

    // Persons and firms with their frozen copies; an id is in one list at most.
    QHash<int, CompanyNames> companies;
    {
        QSqlQuery query(db);
        // Read before any pass, since Company fields in the report and the section rows look their
        // names up here.
        if (!runQuery(query, QString::fromLatin1(CompanyStatement)))
            return false;
        while (query.next())
            companies.insert(query.value(0).toInt(), {text(query.value(1), Str), text(query.value(2), Str),
                                                      text(query.value(3), Str)});
    }
    QHash<int, bool> companyMatches;

    // Matches the fields of the current row from the query's column 1 on.
    const auto countFields = [&](const QSqlQuery& query, const QList<Field>& fields, int* counts,
                                 const FullTextSearch::Group* groups) {
        // Column 0 is the report id, so the fields start at column 1.
        int column = 1;
        for (int i = 0; i < fields.size(); ++i) {
            const Field& field = fields.at(i);
            // Without groups, as in a section pass, every field counts into counts[0], the pass's
            // single count; the report pass gives each field its own group.
            int& count = counts[groups ? groups[i] : 0];
            const QVariant raw = query.value(column++);
            switch (field.kind) {
            case Plain:
                if (matches(raw, field.type))
                    ++count;
                break;
            case Company: {
                // A null or non-number id converts to 0, which is not among the companies read and
                // so does not match.
                const int id = MXVSqlTableModel::convertForField(raw, Int).toInt();
                if (matchesCompanyId(id, companies, companyMatches))
                    ++count;
                break;
            }
            case SampleFlag: {
                const bool set = MXVSqlTableModel::convertForField(raw, Bool).toBool();
                // An unset flag is matched as an empty text, so only the set flag gives the word
                // to find.
                if (m_matcher.matchesText(set ? translated("Probekörper") : QString()))
                    ++count;
                break;
            }
            case LinkedDeficiency: {
                const int relation = MXVSqlTableModel::convertForField(raw, Int).toInt();
                // Both extra columns are read here, so column stays in step with the fields that
                // follow.
                const bool linked = !query.value(column++).isNull();
                const QVariant linkedDescription = query.value(column++);
                // Counted only for a positive relation id whose join found a deficiency of the
                // same report.
                if (relation > 0 && linked && m_matcher.matchesText(text(linkedDescription, Str)))
                    ++count;
                break;
            }
            }
        }
    };

    {
        QList<Field> fields;
        QVector<Group> groups;
        for (const ReportField& field : reportFields()) {
            fields << field.field;
            groups << field.group;
        }
        QSqlQuery query(db);
        if (!runQuery(query, reportStatement()))
            return false;
        while (query.next()) {
            // The counts start at zero for every group.
            HitTable::Row row{query.value(0).toInt(), {}};
            countFields(query, fields, row.counts.data(), groups.constData());
            hits.rows.push_back(row);
        }
        // Must come before the section passes, whose add uses the binary search in find.
        hits.sortRows();
    }

    for (const Pass& pass : sectionPasses()) {
        QSqlQuery query(db);
        if (!runQuery(query, passStatement(pass)))
            return false;
        while (query.next()) {
            int count = 0;
            // One count per row, the number of its fields that matched; add leaves it out when it
            // is zero.
            countFields(query, pass.fields, &count, nullptr);
            hits.add(query.value(0).toInt(), pass.group, count);
        }
    }
    return true;
}

QVector<FullTextSearch::ReportHits> FullTextSearch::run(MXVDocument* document) const
{
    QVector<ReportHits> reports;
    MXVAllEntryTableModel* model = document ? document->modelEntryAll() : nullptr;
    QSqlDatabase* db = MXVDocument::getDatabase();
    // Without a model or a database connection, the result is empty.
    if (!model || !db)
        return reports;
    model->fetchAll();
    if (model->rowCount() == 0)
        return reports;

    HitTable hits;
    // The result of scan is not checked here; the counts of the passes run before a failing
    // statement are used.
    scan(*db, hits);
    const int idColumn = model->fieldIndex(QStringLiteral("id"));
    for (int row = 0; row < model->rowCount(); ++row) {
        // The model's order decides the order of the result, and each hit keeps its model row.
        const int entryId = model->data(model->index(row, idColumn), Qt::EditRole).toInt();
        Counts counts;
        // Hits of reports that are in others but not in the model are left out.
        if (hits.hitsOf(entryId, counts))
            reports.append({entryId, row, counts});
    }
    return reports;
}

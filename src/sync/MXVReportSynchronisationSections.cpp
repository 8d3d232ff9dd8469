// The section importers: one importer over a description of each table.
#include "sync/MXVReportSynchronisation.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "sync/ExchangeFileRules.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

namespace {

using Section = MXVDocument::EntrySection;

// Splits a comma list into names and drops empty parts, so "a,,b" gives {a, b} and "" gives an
// empty list. An importer that gives "" for a null rule therefore has no column under that rule.
QStringList names(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Column names that the importers and appendToSection test or fill by name.
const QString kEntryId = QStringLiteral("entry_id");
const QString kId = QStringLiteral("id");
const QString kType = QStringLiteral("type");
const QString kCompanyId = QStringLiteral("company_id");

} // namespace

// Returns what appendRecord returns, or -1 when the row is refused. Callers treat a negative
// result as failure and use any other result as the row of the new record in dataByRow.
int MXVReportSynchronisation::appendToSection(int section, int entryId,
                                              const QHash<QString, QVariant>& fields)
{
    // Taken at each append: the document may have dropped a report's models
    // that held nothing pending since the last call. Only the sections the
    // report writes are built.
    MXVSqlTableModel* model = m_document->modelEntrySectionOnly(static_cast<Section>(section), entryId);
    // No model for this section and entry: the row is refused and nothing is written.
    if (!model)
        return -1;
    // Read whole: a company the diary has no id for, or a number the section
    // keeps in 32 bits and would cut to its lower bits, refuses the row.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // company_id is always checked with namesDiaryId. Any other field is checked only when the
        // model stores its column as Int; then keepsItsValue must accept the value. Fields of
        // other column types pass without a check.
        const bool fits = it.key() == kCompanyId
                              ? ExchangeFile::namesDiaryId(it.value(), true)
                              : model->fieldType(model->fieldIndex(it.key())) != QVariant::Int ||
                                    ExchangeFile::keepsItsValue(it.value());
        // The first field that fails stops the whole row, so a row is never written in part. The
        // hash gives no fixed order, so when several fields fail, the field named in the warning
        // is not fixed.
        if (!fits) {
            qWarning() << "exchange import:" << model->tableName() << "row with" << it.key() << it.value()
                       << "refused";
            return -1;
        }
    }
    // Runs only after every field has passed the check above.
    return model->appendRecord(fields);
}

// Returns the rows of one id group as a pointer into the per-file cache. nullptr means "run the
// statement instead", and importRows then takes that path.
const QVector<QVector<QVariant>>* MXVReportSynchronisation::groupedRows(const SectionTable& table,
                                                                        const QHash<QString, QVariant>& binds,
                                                                        QSqlDatabase exchangeDb,
                                                                        QSqlRecord* layout)
{
    // The statements select "... FROM table WHERE entry_id = :entryId" (the
    // time recordings also by workforce id): one scan of the table per report.
    // A long file would be read over and over, so each table is read once per
    // file and its rows are grouped by those ids, in the order of the table.
    static const QString kEntryBind = QStringLiteral(":entryId");
    static const QString kWorkforceBind = QStringLiteral(":workforceId");
    // With a :workforceId bind, the group key is (entry_id, workforce_id); without one, it is
    // (entry_id, 0).
    const bool byWorkforce = binds.contains(kWorkforceBind);
    // Only the binds {:entryId} and {:entryId, :workforceId} can be grouped. Any other set of
    // binds is left to the statement.
    if (!binds.contains(kEntryBind) || binds.size() != (byWorkforce ? 2 : 1))
        return nullptr;
    // Created at the first grouped read and then kept in m_fileRows. Each table read afterwards is
    // stored here.
    if (!m_fileRows)
        m_fileRows = std::make_unique<FileRows>();
    // The cache is keyed by the table's statement, so each importer's table is looked up by its
    // own statement.
    auto found = m_fileRows->tables.find(table.statement);
    if (found == m_fileRows->tables.end()) {
        // The entry is stored before the table is checked or read. Only a complete read sets
        // grouped. Every failure path returns before that point, and later lookups of this
        // statement stop at the check after this block.
        found = m_fileRows->tables.insert(table.statement, FileRows::Table());
        FileRows::Table& grouped = *found;
        // Captures the column list, the table name and the WHERE condition. For the attendee
        // statement these are "id, company_id, comment, pos", "entry_attendee" and "entry_id  =
        // :entryId;". \s also matches the tabs inside several statements.
        static const QRegularExpression parts(
            QStringLiteral("^SELECT\\s+(.+)\\s+FROM\\s+(\\w+)\\s+WHERE\\s+(.+)$"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = parts.match(QString::fromLatin1(table.statement).trimmed());
        QString condition = match.captured(3);
        // Removing spaces, tabs and semicolons lets differently spaced statements compare equal.
        // "workforce_id  = :workforceId  AND entry_id = :entryId;" becomes
        // "workforce_id=:workforceIdANDentry_id=:entryId".
        condition.remove(QRegularExpression(QStringLiteral("[\\s;]")));
        const QString expected = byWorkforce ? QStringLiteral("workforce_id=:workforceIdANDentry_id=:entryId")
                                             : QStringLiteral("entry_id=:entryId");
        // captured() gives an empty string when there is no match, so the condition test is
        // harmless before hasMatch is checked. Any other condition falls back to the statement.
        if (!match.hasMatch() || condition != expected)
            return nullptr;
        // The ids to group by first, then the statement's own columns.
        const int keys = byWorkforce ? 2 : 1;
        QSqlQuery query(exchangeDb);
        query.setForwardOnly(true);
        // Drops the WHERE clause so that one pass reads the whole table. For the attendee table
        // this becomes "SELECT entry_id,  id, company_id, comment, pos FROM entry_attendee". If it
        // fails, the statement path runs and reports any error through showTableError.
        if (!query.exec(QStringLiteral("SELECT entry_id, %1 %2 FROM %3")
                            .arg(byWorkforce ? QStringLiteral("workforce_id,") : QString(), match.captured(1),
                                 match.captured(2))))
            return nullptr;
        // With the key columns removed, the layout has the same columns as the statement's own
        // result. Layout column i is query column keys + i.
        grouped.layout = query.record();
        for (int i = 0; i < keys; ++i)
            grouped.layout.remove(0);
        const int count = grouped.layout.count();
        while (query.next()) {
            // Only whole numbers are grouped: another kind of id compares
            // with the bound number as the database decides, so such a
            // table is left to its statement.
            qint64 key[2] = {0, 0};
            bool withoutId = false;
            for (int i = 0; i < keys; ++i) {
                const QVariant value = query.value(i);
                // A NULL id only marks the row to be skipped; the loop still checks the other key
                // column.
                if (value.isNull())
                    withoutId = true;
                else if (value.userType() == QMetaType::LongLong || value.userType() == QMetaType::Int)
                    key[i] = value.toLongLong();
                else {
                    // A key that is neither Int nor LongLong discards everything grouped so far.
                    // The whole table then goes back to its statement, now and at every later
                    // lookup.
                    grouped.rows.clear();
                    return nullptr;
                }
            }
            // A row without id matches no report, as NULL equals nothing in
            // the statement; every number, a negative one too, is an id.
            if (withoutId)
                continue;
            // Values are copied in the column order of the layout, so importRows can find them
            // through its name index.
            QVector<QVariant> values(count);
            for (int i = 0; i < count; ++i)
                values[i] = query.value(keys + i);
            // append keeps the table's scan order within each group, which is the order the
            // statement would return.
            grouped.rows[qMakePair(key[0], byWorkforce ? key[1] : 0)].append(values);
        }
        // An error partway through the scan also discards the partial groups, so no report gets an
        // incomplete set.
        if (query.lastError().isValid()) {
            grouped.rows.clear();
            return nullptr;
        }
        grouped.grouped = true;
    }
    if (!found->grouped)
        return nullptr;
    *layout = found->layout;
    // A grouped table with no rows for this id returns this empty list instead of nullptr. The
    // report then imports zero rows and the statement is not run.
    static const QVector<QVector<QVariant>> none;
    const auto rows = found->rows.constFind(qMakePair(
        binds.value(kEntryBind).toLongLong(), byWorkforce ? binds.value(kWorkforceBind).toLongLong() : 0));
    return rows == found->rows.constEnd() ? &none : &*rows;
}

int MXVReportSynchronisation::importRows(const SectionTable& table, const QHash<QString, QVariant>& binds,
                                         int targetEntryId, QSqlDatabase exchangeDb,
                                         const QString& exchangeFilePath, const RowSink& sink)
{
    // Columns to copy, then the columns whose nulls become empty text, a null time and a null
    // date.
    const QStringList columns = names(table.columns);
    const QStringList emptyWhenNull = names(table.emptyWhenNull);
    const QStringList nullTimes = names(table.nullTimes);
    const QStringList nullDates = names(table.nullDates);
    // One row: its value at each index of the layout, and the row as a record.
    auto importRow = [&](const QHash<QString, int>& index, const std::function<QVariant(int)>& valueAt,
                         const QSqlRecord& row) {
        // entry_id always takes the target entry's id. Statement columns never supply it.
        QHash<QString, QVariant> fields;
        fields.insert(kEntryId, targetEntryId);
        for (const QString& column : columns) {
            // The index holds -1 for a column the result lacks, so that column counts as null and
            // the null rules below still apply.
            const int i = index.value(column);
            QVariant value = i >= 0 ? valueAt(i) : QVariant();
            // Only the first list that names the column applies. A null column in none of the
            // lists stays an untyped null.
            if (value.isNull()) {
                if (emptyWhenNull.contains(column))
                    value = QString(QLatin1String(""));
                else if (nullTimes.contains(column))
                    value = QVariant(QVariant::Time);
                else if (nullDates.contains(column))
                    value = QVariant(QVariant::Date);
            }
            fields.insert(column, value);
        }
        // The sink may add to or overwrite fields before writing, as the workforce_id and document
        // cases do. A false result stops the import.
        return sink(fields, row);
    };
    // Columns by name, not by their place in the statement.
    auto indexOf = [&](const QSqlRecord& layout) {
        QHash<QString, int> index;
        for (const QString& column : columns)
            index.insert(column, layout.indexOf(column));
        return index;
    };

    // Filled by groupedRows only when it returns rows.
    QSqlRecord groupedLayout;
    // When grouping applies, the exchange statement is never run for this report.
    if (const QVector<QVector<QVariant>>* rows = groupedRows(table, binds, exchangeDb, &groupedLayout)) {
        const QHash<QString, int> index = indexOf(groupedLayout);
        int count = 0;
        for (const QVector<QVariant>& values : *rows) {
            // Rebuilds a record for each row so the sink sees the same column names as a statement
            // row; row.value(kId) is read from it.
            QSqlRecord row = groupedLayout;
            for (int i = 0; i < values.size(); ++i)
                row.setValue(i, values.at(i));
            // If the sink fails, the import stops with -1. Rows already written by earlier calls
            // stay in the section.
            if (!importRow(
                    index, [&](int i) { return values.at(i); }, row))
                return -1;
            ++count;
        }
        return count;
    }

    QSqlQuery query(exchangeDb);
    query.setForwardOnly(true);
    // Fallback: run the table's own statement with the given binds.
    bool ok = query.prepare(QString::fromLatin1(table.statement));
    if (ok) {
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            query.bindValue(it.key(), it.value());
        ok = query.exec();
    }
    // A prepare or exec failure is reported through showTableError with the table name and file,
    // and returns -1.
    if (!ok) {
        showTableError(QString::fromLatin1(table.table), exchangeFilePath, query.lastError().text());
        return -1;
    }
    // A query that ran but holds no result counts as zero rows.
    if (!query.isActive())
        return 0;

    const QHash<QString, int> index = indexOf(query.record());
    int count = 0;
    while (query.next()) {
        if (!importRow(
                index, [&](int i) { return query.value(i); }, query.record()))
            return -1;
        ++count;
    }
    return count;
}

// Importer for sections that bind only the source entry and write each row unchanged.
int MXVReportSynchronisation::importSection(const SectionTable& table, int section, int targetEntryId,
                                            qint64 sourceEntryId, QSqlDatabase exchangeDb,
                                            const QString& exchangeFilePath)
{
    // Returns the number of rows written, or -1 on the first row that is refused.
    return importRows(table, {{QStringLiteral(":entryId"), sourceEntryId}}, targetEntryId, exchangeDb,
                      exchangeFilePath, [&](QHash<QString, QVariant>& fields, const QSqlRecord&) {
                          return appendToSection(section, targetEntryId, fields) >= 0;
                      });
}

// --- the tables --------------------------------------------------------------

int MXVReportSynchronisation::importEntryAttendee(int targetEntryId, qint64 sourceEntryId,
                                                  QSqlDatabase exchangeDb, const QString& exchangeFilePath)
{
    static const SectionTable table{
        "entry_attendee",
        "SELECT id, company_id, comment, pos FROM entry_attendee WHERE entry_id  = :entryId;",
        "company_id,comment,pos",
        "comment",
        "",
        ""};
    // Null comments become empty text.
    return importSection(table, MXVDocument::SectionAttendee, targetEntryId, sourceEntryId, exchangeDb,
                         exchangeFilePath);
}

int MXVReportSynchronisation::importEntryWorkforce(int targetEntryId, qint64 sourceEntryId,
                                                   QSqlDatabase exchangeDb, const QString& exchangeFilePath,
                                                   QList<QPair<int, qint64>>& workforceIds)
{
    static const SectionTable table{
        "entry_workforce",
        "SELECT id, company_id, comment, person_count, person_type, man_hours, pos "
        "FROM entry_workforce WHERE entry_id = :entryId; ",
        "company_id,comment,person_count,person_type,man_hours,pos",
        "comment,person_type",
        "",
        ""};
    // Cleared first, then filled with one (new diary id, file id) pair for each written row whose
    // file id readId accepts. After a failure it holds the pairs up to that row.
    workforceIds.clear();
    return importRows(table, {{QStringLiteral(":entryId"), sourceEntryId}}, targetEntryId, exchangeDb,
                      exchangeFilePath, [&](QHash<QString, QVariant>& fields, const QSqlRecord& row) {
                          const int appended =
                              appendToSection(MXVDocument::SectionWorkforce, targetEntryId, fields);
                          if (appended < 0)
                              return false;
                          // The model is fetched again after the append so the new row's id can be
                          // read at the row index appendToSection returned.
                          const int newId =
                              m_document->modelEntrySectionOnly(MXVDocument::SectionWorkforce, targetEntryId)
                                  ->dataByRow(appended, kId, Qt::EditRole)
                                  .toInt();
                          qint64 fileId = 0;
                          if (ExchangeFile::readId(row.value(kId), &fileId))
                              workforceIds.append(qMakePair(newId, fileId));
                          return true;
                      });
}

int MXVReportSynchronisation::importEntryTimeRecording(int newWorkforceId, qint64 oldWorkforceId,
                                                       int targetEntryId, qint64 sourceEntryId,
                                                       QSqlDatabase exchangeDb,
                                                       const QString& exchangeFilePath)
{
    // Binds both ids. When grouped, the rows are keyed by (entry_id, workforce_id). Null time_from
    // and time_to become null times.
    static const SectionTable table{"entry_time_recording",
                                    "SELECT id, person_count, person_type, time_from, time_to, breaks, "
                                    "hours, pos FROM entry_time_recording "
                                    "WHERE workforce_id  = :workforceId  AND entry_id = :entryId;",
                                    "person_count,person_type,time_from,time_to,breaks,hours,pos",
                                    "person_type",
                                    "time_from,time_to",
                                    ""};
    return importRows(
        table,
        {{QStringLiteral(":workforceId"), oldWorkforceId}, {QStringLiteral(":entryId"), sourceEntryId}},
        targetEntryId, exchangeDb, exchangeFilePath,
        [&](QHash<QString, QVariant>& fields, const QSqlRecord&) {
            // Links each time row to the workforce row in the diary, not to the file's workforce
            // id used for the lookup.
            fields.insert(QStringLiteral("workforce_id"), newWorkforceId);
            return appendToSection(MXVDocument::SectionTimeRecording, targetEntryId, fields) >= 0;
        });
}

int MXVReportSynchronisation::importEntryProgress(int targetEntryId, qint64 sourceEntryId,
                                                  QSqlDatabase exchangeDb, const QString& exchangeFilePath,
                                                  int* delayCount, int* obstructionCount,
                                                  int* acceptanceCount, QHash<qint64, int>& deficiencyIds)
{
    // One file table feeds four sections. The type column decides where each row goes.
    static const SectionTable table{
        "entry_progress",
        "SELECT id, type, description, company_id, date, roomname, roombook_number, pos, image_cnt \t\t\t\t\t"
        "FROM entry_progress WHERE entry_id = :entryId; ",
        "type,roomname,roombook_number,description,company_id,date,pos,image_cnt",
        "description,roomname,roombook_number",
        "",
        ""};
    *delayCount = 0;
    *obstructionCount = 0;
    *acceptanceCount = 0;
    // The counters and the map are reset before any row is read. After a failure they hold only
    // the rows written so far.
    deficiencyIds.clear();
    const int rows = importRows(
        table, {{QStringLiteral(":entryId"), sourceEntryId}}, targetEntryId, exchangeDb, exchangeFilePath,
        [&](QHash<QString, QVariant>& fields, const QSqlRecord& row) {
            bool typeOk = false;
            // A non-numeric type gives typeOk false, and switch(0) then takes the default branch.
            const int type = fields.value(kType).toInt(&typeOk);
            int* count = nullptr;
            Section section = MXVDocument::SectionDelay;
            // Types 1 to 3 go to delays, obstructions and acceptances and are counted. Type 4 goes
            // to deficiencies and is not counted. Any other type refuses the row and the whole
            // import fails.
            switch (typeOk ? type : 0) {
            case 1:
                section = MXVDocument::SectionDelay;
                count = delayCount;
                break;
            case 2:
                section = MXVDocument::SectionObstruction;
                count = obstructionCount;
                break;
            case 3:
                section = MXVDocument::SectionAcceptance;
                count = acceptanceCount;
                break;
            case 4:
                section = MXVDocument::SectionDeficiency;
                break;
            default:
                return false;
            }
            const int appended = appendToSection(section, targetEntryId, fields);
            if (appended < 0)
                return false;
            qint64 fileId = 0;
            // Counted types only raise their counter. A deficiency instead maps its file id to the
            // new diary id, but only if readId accepts the file id.
            if (count)
                ++*count;
            else if (ExchangeFile::readId(row.value(kId), &fileId))
                deficiencyIds.insert(
                    fileId, m_document->modelEntrySectionOnly(MXVDocument::SectionDeficiency, targetEntryId)
                                ->dataByRow(appended, kId, Qt::EditRole)
                                .toInt());
            return true;
        });
    // Only success or failure is returned; the counts go out through the pointers.
    return rows < 0 ? -1 : 0;
}

int MXVReportSynchronisation::importEntryTask(int targetEntryId, qint64 sourceEntryId,
                                              QSqlDatabase exchangeDb, const QString& exchangeFilePath,
                                              int* directiveCount, int* auxiliaryServiceCount)
{
    static const SectionTable table{
        "entry_task",
        "SELECT id, type, description, company_id, pos FROM entry_task WHERE entry_id  = :entryId;",
        "type,description,company_id,pos",
        "description",
        "",
        ""};
    *directiveCount = 0;
    *auxiliaryServiceCount = 0;
    const int rows =
        importRows(table, {{QStringLiteral(":entryId"), sourceEntryId}}, targetEntryId, exchangeDb,
                   exchangeFilePath, [&](QHash<QString, QVariant>& fields, const QSqlRecord&) {
                       bool typeOk = false;
                       const int type = fields.value(kType).toInt(&typeOk);
                       // Only type 1, which goes to directives, and type 2, which goes to
                       // auxiliary services, are accepted. A type 3 row makes the whole import
                       // return -1.
                       if (!typeOk || (type != 1 && type != 2))
                           return false;
                       const Section section =
                           type == 1 ? MXVDocument::SectionDirective : MXVDocument::SectionAuxiliaryService;
                       if (appendToSection(section, targetEntryId, fields) < 0)
                           return false;
                       // The counter is raised only after the row has been written.
                       ++*(type == 1 ? directiveCount : auxiliaryServiceCount);
                       return true;
                   });
    return rows < 0 ? -1 : 0;
}

int MXVReportSynchronisation::importEntryConstructionmeasure(int targetEntryId, qint64 sourceEntryId,
                                                             QSqlDatabase exchangeDb,
                                                             const QString& exchangeFilePath)
{
    static const SectionTable table{
        "entry_constructionmeasure",
        "SELECT id, description, timefrom, timeto, company_id, location, kks, pos "
        "\t\t\t\t\t\tFROM entry_constructionmeasure WHERE entry_id  = :entryId;",
        "description,timefrom,timeto,location,kks,company_id,pos",
        "description",
        "timefrom,timeto",
        ""};
    // Null timefrom and timeto become null times.
    return importSection(table, MXVDocument::SectionConstructionMeasure, targetEntryId, sourceEntryId,
                         exchangeDb, exchangeFilePath);
}

namespace {

// A document name travels only with a report that replaces one of the diary:
// a new report has no stored document of that name.
void keepDocumentOnlyWhenReplacing(QHash<QString, QVariant>& fields, bool replace)
{
    // When not replacing, the document column copied from the file is overwritten with empty text
    // before the row is written.
    if (!replace)
        fields.insert(QStringLiteral("document"), QString(QLatin1String("")));
}

} // namespace

int MXVReportSynchronisation::importEntryConstructionmaterial(bool replace, int targetEntryId,
                                                              qint64 sourceEntryId, QSqlDatabase exchangeDb,
                                                              const QString& exchangeFilePath)
{
    // document is in the column list, so its value is copied unless keepDocumentOnlyWhenReplacing
    // clears it.
    static const SectionTable table{
        "entry_constructionmaterial",
        "SELECT id, material, quantity, unit, process, company_id, material_temperature, \t\t\t\t\t\t  "
        "conditions, workflow, note, document, pos \t\t\t\t\t\tFROM entry_constructionmaterial WHERE "
        "entry_id  = "
        ":entryId;",
        "material,quantity,unit,process,company_id,material_temperature,conditions,workflow,note,document,"
        "pos",
        "material,process,conditions,workflow,note",
        "",
        ""};
    return importRows(table, {{QStringLiteral(":entryId"), sourceEntryId}}, targetEntryId, exchangeDb,
                      exchangeFilePath, [&](QHash<QString, QVariant>& fields, const QSqlRecord&) {
                          keepDocumentOnlyWhenReplacing(fields, replace);
                          return appendToSection(MXVDocument::SectionConstructionMaterial, targetEntryId,
                                                 fields) >= 0;
                      });
}

int MXVReportSynchronisation::importEntryScheduleddelivery(bool replace, int targetEntryId,
                                                           qint64 sourceEntryId, QSqlDatabase exchangeDb,
                                                           const QString& exchangeFilePath)
{
    // A null deliverydate becomes a null date. Null delivery number, index and comment become
    // empty text.
    static const SectionTable table{
        "entry_scheduleddelivery",
        "SELECT id, deliverynumber, deliveryindex, deliverydate, company_id, comment, document, pos "
        "\t\t\t\t\t\tFROM entry_scheduleddelivery WHERE entry_id  = :entryId;",
        "deliverynumber,deliveryindex,deliverydate,company_id,comment,document,pos",
        "deliverynumber,deliveryindex,comment",
        "",
        "deliverydate"};
    return importRows(table, {{QStringLiteral(":entryId"), sourceEntryId}}, targetEntryId, exchangeDb,
                      exchangeFilePath, [&](QHash<QString, QVariant>& fields, const QSqlRecord&) {
                          keepDocumentOnlyWhenReplacing(fields, replace);
                          return appendToSection(MXVDocument::SectionScheduledDelivery, targetEntryId,
                                                 fields) >= 0;
                      });
}

int MXVReportSynchronisation::importEntryTelephoneNotice(int targetEntryId, qint64 sourceEntryId,
                                                         QSqlDatabase exchangeDb,
                                                         const QString& exchangeFilePath)
{
    // A null time becomes a null time value.
    static const SectionTable table{"entry_telephone_notice",
                                    "SELECT id, description, company_id, time, pos \t\t\t\t\t\t"
                                    "FROM entry_telephone_notice WHERE entry_id  = :entryId;",
                                    "description,company_id,time,pos",
                                    "description",
                                    "time",
                                    ""};
    return importSection(table, MXVDocument::SectionTelephoneNotice, targetEntryId, sourceEntryId, exchangeDb,
                         exchangeFilePath);
}

int MXVReportSynchronisation::importEntryConcern(int targetEntryId, qint64 sourceEntryId,
                                                 QSqlDatabase exchangeDb, const QString& exchangeFilePath)
{
    // Null descriptions become empty text.
    static const SectionTable table{
        "entry_concern",
        "SELECT id, description, company_id, pos \t\t\t\t\t\tFROM entry_concern WHERE entry_id  = :entryId;",
        "description,company_id,pos",
        "description",
        "",
        ""};
    return importSection(table, MXVDocument::SectionConcern, targetEntryId, sourceEntryId, exchangeDb,
                         exchangeFilePath);
}

int MXVReportSynchronisation::importEntryEquipment(int targetEntryId, qint64 sourceEntryId,
                                                   QSqlDatabase exchangeDb, const QString& exchangeFilePath)
{
    // Null entry_time and exit_time become null times. Null text columns become empty text.
    static const SectionTable table{"entry_equipment",
                                    "SELECT id, equipment, operating_zone, company_id, entry_time, "
                                    "exit_time, operating_time, \t\t\t\t\t\t  "
                                    "downtime, downtime_reasons, comment, pos \t\t\t\t\t\tFROM "
                                    "entry_equipment WHERE entry_id  = :entryId;",
                                    "equipment,operating_zone,company_id,entry_time,exit_time,operating_time,"
                                    "downtime,downtime_reasons,comment,"
                                    "pos",
                                    "equipment,operating_zone,downtime_reasons,comment",
                                    "entry_time,exit_time",
                                    ""};
    return importSection(table, MXVDocument::SectionEquipment, targetEntryId, sourceEntryId, exchangeDb,
                         exchangeFilePath);
}

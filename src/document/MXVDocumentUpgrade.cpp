// Schema upgrade on open: brings a diary written by an earlier program version
// to the current structure. There is no version chain; every step tests whether
// its table or column is present and changes the diary only when it is not.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/TransactionGuard.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Which flags a step sets when it runs.
enum StepGroup
{
    GroupA, // structure upgraded
    GroupB, // structure upgraded, extension notice, photo relations added
    GroupC, // extension notice
    // GroupD steps change the diary but set no flag, so they bring neither the upgrade notice nor
    // the structure-upgraded state.
    GroupD  // nothing
};

// A step that runs its statements when the column (or, without a column, the table) is absent.
struct SimpleStep
{
    // Table name looked up in the schema map; the statements name it again.
    const char* table;
    // Null makes the step test for the table itself instead of a column.
    const char* column;
    StepGroup group;
    // Up to three SQL texts, run in order; slots left out in an initializer stay null, and runStep
    // skips them.
    const char* statements[3];
};

// True when the query ended without error. Otherwise the error text is shown in a warning box
// without parent and false is returned, so each failing statement is reported where it fails.
bool reportSqlError(const QSqlQuery& query)
{
    if (query.lastError().type() == QSqlError::NoError)
        return true;
    MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
    return false;
}

// Runs one statement on the document's database. The query ends with this function, so only its
// success or failure is kept.
bool execStatement(const QString& sql)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.exec(sql);
    return reportSqlError(query);
}

// A non-null text: columns declared NOT NULL must not receive a null string.
QString textValue(const QVariant& value)
{
    const QString text = value.toString();
    // A null string, as toString gives for an invalid QVariant, becomes an empty one; a missing
    // comment column thus yields '' rather than NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

// A negative index, which QSqlRecord::indexOf returns for an absent column, gives an invalid
// QVariant without touching the query. Old tables lacking, say, count3 still convert: toInt gives
// 0 and toString a null string.
QVariant fieldValue(const QSqlQuery& query, int index)
{
    return index < 0 ? QVariant() : query.value(index);
}

// Run first and in array order, each adding one GroupA column. Existing rows take the defaults: 0
// for the show_ and logo2 columns, -1 for address1 to address3.
const SimpleStep kStepsBeforeMaterial[] = {
    {"entry_photo", "company_id", GroupA, {"ALTER TABLE entry_photo ADD company_id INTEGER"}},
    {"entry_scheduleddelivery",
     "document",
     GroupA,
     {"ALTER TABLE entry_scheduleddelivery ADD document TEXT"}},
    {"mxv", "projectnumber", GroupA, {"ALTER TABLE mxv ADD projectnumber TEXT"}},
    {"mxv", "projectaddress", GroupA, {"ALTER TABLE mxv ADD projectaddress TEXT"}},
    {"mxv", "projectdescription", GroupA, {"ALTER TABLE mxv ADD projectdescription TEXT"}},
    {"mxv", "show_projectname", GroupA, {"ALTER TABLE mxv ADD show_projectname INTEGER NOT NULL DEFAULT 0"}},
    {"mxv",
     "show_projectnumber",
     GroupA,
     {"ALTER TABLE mxv ADD show_projectnumber INTEGER NOT NULL DEFAULT 0"}},
    {"mxv", "show_headleft", GroupA, {"ALTER TABLE mxv ADD show_headleft INTEGER NOT NULL DEFAULT 0"}},
    {"mxv", "show_headcenter", GroupA, {"ALTER TABLE mxv ADD show_headcenter INTEGER NOT NULL DEFAULT 0"}},
    {"mxv", "show_headright", GroupA, {"ALTER TABLE mxv ADD show_headright INTEGER NOT NULL DEFAULT 0"}},
    {"mxv", "show_footerleft", GroupA, {"ALTER TABLE mxv ADD show_footerleft INTEGER NOT NULL DEFAULT 0"}},
    {"mxv",
     "show_footercenter",
     GroupA,
     {"ALTER TABLE mxv ADD show_footercenter INTEGER NOT NULL DEFAULT 0"}},
    {"mxv", "show_footerright", GroupA, {"ALTER TABLE mxv ADD show_footerright INTEGER NOT NULL DEFAULT 0"}},
    {"mxv",
     "show_projectaddress",
     GroupA,
     {"ALTER TABLE mxv ADD show_projectaddress INTEGER NOT NULL DEFAULT 0"}},
    {"mxv",
     "show_projectdescription",
     GroupA,
     {"ALTER TABLE mxv ADD show_projectdescription INTEGER NOT NULL DEFAULT 0"}},
    {"mxv", "show_address1", GroupA, {"ALTER TABLE mxv ADD show_address1 INTEGER DEFAULT 0"}},
    {"mxv", "show_address2", GroupA, {"ALTER TABLE mxv ADD show_address2 INTEGER DEFAULT 0"}},
    {"mxv", "show_address3", GroupA, {"ALTER TABLE mxv ADD show_address3 INTEGER DEFAULT 0"}},
    {"mxv", "address1", GroupA, {"ALTER TABLE mxv ADD address1 INTEGER DEFAULT -1"}},
    {"mxv", "address2", GroupA, {"ALTER TABLE mxv ADD address2 INTEGER DEFAULT -1"}},
    {"mxv", "address3", GroupA, {"ALTER TABLE mxv ADD address3 INTEGER DEFAULT -1"}},
    {"mxv",
     "logo2_image_id",
     GroupA,
     {"ALTER TABLE mxv ADD COLUMN logo2_image_id INTEGER NOT NULL DEFAULT 0;"}},
    {"mxv", "logo2_align", GroupA, {"ALTER TABLE mxv ADD COLUMN logo2_align INTEGER NOT NULL DEFAULT 0;"}},
};

// Run after the progress date handling: one number table, three entry columns whose print flags
// default to 1, and the telephone notice and concern tables. These two are created without pos;
// kStepsFromRoomname adds it later.
const SimpleStep kStepsAfterProgressDate[] = {
    {"external_entry_number",
     nullptr,
     GroupA,
     {"CREATE TABLE external_entry_number(number TEXT NOT NULL,filepath TEXT NOT NULL);"}},
    {"entry", "notice", GroupA, {"ALTER TABLE entry ADD notice TEXT"}},
    {"entry", "print_notice", GroupA, {"ALTER TABLE entry ADD print_notice INTEGER NOT NULL DEFAULT 1;"}},
    {"entry",
     "print_telephone_notice",
     GroupA,
     {"ALTER TABLE entry ADD print_telephone_notice INTEGER NOT NULL DEFAULT 1;"}},
    {"entry_telephone_notice",
     nullptr,
     GroupA,
     {"CREATE TABLE entry_telephone_notice(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
      "NULL,description TEXT NOT NULL,company_id INTEGER,time TIME NOT NULL);"}},
    {"entry_concern",
     nullptr,
     GroupA,
     {"CREATE TABLE entry_concern(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,description TEXT "
      "NOT NULL,company_id INTEGER);"}},
};

// Adds pos to entry_workforce and sets it to each row's id, so existing rows keep their order by
// id. The workforce rebuild creates the table without pos, and the refreshed map then makes this
// step run.
const SimpleStep kStepWorkforcePos = {
    "entry_workforce",
    "pos",
    GroupA,
    {"ALTER TABLE entry_workforce ADD COLUMN pos INTEGER NOT NULL DEFAULT 0;",
     "UPDATE entry_workforce SET pos=id;"}};

// Creates entry_equipment without pos; the pos step for it in kStepsFromRoomname depends on this
// step running first.
const SimpleStep kStepEquipment = {
    "entry_equipment",
    nullptr,
    GroupA,
    {"CREATE TABLE entry_equipment(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,equipment TEXT "
     "NOT "
     "NULL,operating_zone TEXT NOT NULL,company_id INTEGER,entry_time TIME,exit_time TIME,operating_time "
     "INTEGER,downtime INTEGER,downtime_reasons TEXT NOT NULL,comment TEXT NOT NULL);"}};

// Builds a GroupC step that adds pos to table t and sets it to id for existing rows. t must be a
// string literal because it is joined to the SQL by literal concatenation, e.g.
// RVZ_POS_STEP("company") gives "ALTER TABLE company ADD COLUMN pos ..." and "UPDATE company SET
// pos=id;".
#define RVZ_POS_STEP(t)                                                                                      \
    {                                                                                                        \
        t, "pos", GroupC,                                                                                    \
        {                                                                                                    \
            "ALTER TABLE " t " ADD COLUMN pos INTEGER NOT NULL DEFAULT 0;", "UPDATE " t " SET pos=id;"       \
        }                                                                                                    \
    }

// Last steps, run once entry_progress is known to exist. Tables created during this run are absent
// from the map, so their pos steps find no column and run. GroupB and GroupC steps raise the
// extension notice. The user_id step adds three columns but tests only user_id.
const SimpleStep kStepsFromRoomname[] = {
    {"entry_progress",
     "roomname",
     GroupC,
     {"ALTER TABLE entry_progress ADD COLUMN roomname TEXT NOT NULL DEFAULT \"\";"}},
    {"entry_progress",
     "roombook_number",
     GroupC,
     {"ALTER TABLE entry_progress ADD COLUMN roombook_number TEXT NOT NULL DEFAULT \"\";"}},
    RVZ_POS_STEP("company"),
    RVZ_POS_STEP("entry_attendee"),
    RVZ_POS_STEP("entry_progress"),
    RVZ_POS_STEP("entry_task"),
    RVZ_POS_STEP("entry_constructionmeasure"),
    RVZ_POS_STEP("entry_constructionmaterial"),
    RVZ_POS_STEP("entry_scheduleddelivery"),
    RVZ_POS_STEP("entry_telephone_notice"),
    RVZ_POS_STEP("entry_concern"),
    RVZ_POS_STEP("entry_equipment"),
    RVZ_POS_STEP("entry_time_recording"),
    {"entry_photo", "relation_id", GroupB, {"ALTER TABLE entry_photo ADD relation_id INTEGER"}},
    {"entry_progress", "image_cnt", GroupB, {"ALTER TABLE entry_progress ADD image_cnt INTEGER"}},
    {"entry", "progress_audio_id", GroupD, {"ALTER TABLE entry ADD COLUMN progress_audio_id INTEGER;"}},
    {"audio",
     nullptr,
     GroupD,
     {"CREATE TABLE audio(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,recording BLOB NOT "
      "NULL,recording_date "
      "DATE NOT NULL,recording_time TIME NOT NULL,recording_status INTEGER NOT NULL DEFAULT 0);"}},
    {"entry",
     "user_id",
     GroupD,
     {"ALTER TABLE entry ADD COLUMN user_id TEXT;", "ALTER TABLE entry ADD COLUMN creation_date DATETIME;",
      "ALTER TABLE entry ADD COLUMN exported_by_app INTEGER DEFAULT 0;"}},
    {"entry", "import_version", GroupD, {"ALTER TABLE entry ADD COLUMN import_version DATETIME;"}},
};

#undef RVZ_POS_STEP

} // namespace

// Maps each table name in sqlite_master to its parsed column definitions. A failing query gives an
// empty map, and every required table then counts as missing.
MXVDocument::SchemaMap MXVDocument::readTableColumns()
{
    SchemaMap schema;
    QSqlQuery query(*getDatabase());
    query.prepare(QStringLiteral("SELECT name,sql FROM sqlite_master WHERE type=:type"));
    query.bindValue(QStringLiteral(":type"), QStringLiteral("table"));
    if (!query.exec())
        return schema;
    while (query.next())
        schema.insert(query.value(0).toString(), parseColumnDefinitions(query.value(1).toString()));
    return schema;
}

// Splits the text between the first '(' and the last ')' at commas, taking each part's first word
// as the column name and the rest as its declaration. For example, "CREATE TABLE t(id INTEGER NOT
// NULL,date DATE NOT NULL)" gives id -> "INTEGER NOT NULL" and date -> "DATE NOT NULL". simplified
// collapses runs of whitespace into single blanks, and parts without a blank are dropped.
MXVDocument::ColumnMap MXVDocument::parseColumnDefinitions(const QString& createSql)
{
    ColumnMap columns;
    const int open = createSql.indexOf(QLatin1Char('('));
    const int close = createSql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return columns;
    const QString body = createSql.mid(open + 1, close - open - 1).simplified();
    const QStringList parts = body.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& rawPart : parts) {
        const QString part = rawPart.trimmed();
        const int blank = part.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        columns.insert(part.left(blank).trimmed(), part.mid(blank + 1).trimmed());
    }
    return columns;
}

// Returns false at the first failure. Missing required tables, a transaction that cannot begin or
// commit, and SQL errors are shown in a warning box; a missing material, measure or progress table
// ends the run without a message. Only after a commit are the flags and photoRelationsAdded set
// and the notice shown.
bool MXVDocument::upgradeStructure(bool& photoRelationsAdded)
{
    // Cleared first, so every early return leaves the outputs false.
    photoRelationsAdded = false;
    m_structureUpgraded = false;
    SchemaMap schema = readTableColumns();

    // Checked before the transaction begins; without any one of these tables nothing is changed.
    static const char* const required[] = {"mxv", "entry_photo", "entry_scheduleddelivery"};
    for (const char* table : required) {
        if (!schema.contains(QLatin1String(table))) {
            MXVMessageBox::warning(nullptr, tr("Datenbankfehler"),
                                   tr("Tabelle %1 fehlt").arg(QLatin1String(table)));
            return false;
        }
    }

    bool upgraded = false;
    bool extended = false;
    bool relations = false;
    // For example, GroupB sets all three flags, GroupC only extended, GroupD none.
    auto mark = [&](StepGroup group) {
        if (group == GroupA || group == GroupB)
            upgraded = true;
        if (group == GroupB) {
            relations = true;
            extended = true;
        }
        if (group == GroupC)
            extended = true;
    };
    auto hasTable = [&](const char* table) { return schema.contains(QLatin1String(table)); };
    // An unlisted table gives an empty column map, so its columns count as absent.
    auto hasColumn = [&](const char* table, const char* column) {
        return schema.value(QLatin1String(table)).contains(QLatin1String(column));
    };
    // Skips the step when its column, or without a column its table, is listed. Otherwise it runs
    // the non-null statements in order, returns false at the first failure and marks the group on
    // success. The map is not updated here, so later tests still see the layout read earlier.
    auto runStep = [&](const SimpleStep& step) {
        const bool present = step.column ? hasColumn(step.table, step.column) : hasTable(step.table);
        if (present)
            return true;
        for (const char* sql : step.statements) {
            if (sql && !execStatement(QString::fromLatin1(sql)))
                return false;
        }
        mark(step.group);
        return true;
    };
    // A rebuilt table loses columns the map still lists; take its new layout.
    auto refresh = [&](const char* table) {
        // The whole schema is read again, but only this table's entry is replaced; the others stay
        // as they were read earlier.
        schema.insert(QLatin1String(table), readTableColumns().value(QLatin1String(table)));
    };

    // The whole upgrade is one transaction: a failing step leaves the diary as it was.
    TransactionGuard guard(this);
    // When began fails, the warning is shown and nothing has been changed yet.
    if (!guard.began()) {
        MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"),
                               tr("Die Transaktion konnte nicht beginnen."));
        return false;
    }

    for (const SimpleStep& step : kStepsBeforeMaterial) {
        if (!runStep(step))
            return false;
    }
    // The material and measure column steps need their tables; a diary without them ends the
    // upgrade with false and no message.
    if (!hasTable("entry_constructionmaterial"))
        return false;
    if (!runStep({"entry_constructionmaterial",
                  "document",
                  GroupA,
                  {"ALTER TABLE entry_constructionmaterial ADD COLUMN document TEXT;"}}))
        return false;
    if (!hasTable("entry_constructionmeasure"))
        return false;
    if (!runStep({"entry_constructionmeasure",
                  "location",
                  GroupA,
                  {"ALTER TABLE entry_constructionmeasure ADD COLUMN location TEXT;"}}) ||
        !runStep({"entry_constructionmeasure",
                  "kks",
                  GroupA,
                  {"ALTER TABLE entry_constructionmeasure ADD COLUMN kks TEXT;"}}))
        return false;

    // Report dates of the progress rows: added when missing, made nullable when declared NOT NULL.
    if (hasTable("entry_progress")) {
        // A missing date column is simply added as a nullable DATE.
        if (!hasColumn("entry_progress", "date")) {
            if (!execStatement(QStringLiteral("ALTER TABLE entry_progress ADD COLUMN date DATE;")))
                return false;
            mark(GroupA);
        } else {
            // Rereads the whole map, so from here on it also lists the columns the earlier steps
            // added.
            schema = readTableColumns();
            // Only the declaration "DATE NOT NULL" triggers the rebuild. Because the parser
            // collapses whitespace, spacing does not matter, but any other wording does not match.
            if (schema.value(QStringLiteral("entry_progress")).value(QStringLiteral("date")) ==
                QLatin1String("DATE NOT NULL")) {
                // The rebuilt table keeps only six columns. The refresh makes any other progress
                // columns count as absent, so the later steps add them again.
                if (!rebuildEntryProgress())
                    return false;
                refresh("entry_progress");
                mark(GroupA);
            }
        }
    }

    for (const SimpleStep& step : kStepsAfterProgressDate) {
        if (!runStep(step))
            return false;
    }
    // A diary without entry_time_recording still has workforce rows with count1 to count3 and
    // type1 to type3. upgradeTimeRecording must read them before rebuildWorkforce drops those
    // columns.
    if (!hasTable("entry_time_recording")) {
        if (!upgradeTimeRecording() || !rebuildWorkforce())
            return false;
        refresh("entry_workforce");
        mark(GroupA);
    }
    if (!runStep(kStepWorkforcePos))
        return false;
    // A material table without quantity is rebuilt to the current layout; the map entry is then
    // refreshed to that layout.
    if (!hasColumn("entry_constructionmaterial", "quantity")) {
        if (!rebuildConstructionMaterial())
            return false;
        refresh("entry_constructionmaterial");
        mark(GroupA);
    }
    if (!runStep(kStepEquipment))
        return false;
    // Checked again because the roomname and pos steps alter entry_progress; a diary without it
    // ends with false and no message.
    if (!hasTable("entry_progress"))
        return false;
    for (const SimpleStep& step : kStepsFromRoomname) {
        if (!runStep(step))
            return false;
    }

    // A failed commit shows the database's last error. The flags below are set only after a
    // commit.
    if (!guard.commit()) {
        MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), getDatabase()->lastError().text());
        return false;
    }
    m_structureUpgraded = upgraded;
    photoRelationsAdded = relations;

    // m_structureExtended is only ever set here, never reset at the start, so it stays true once
    // any GroupB or GroupC step has run.
    if (extended) {
        m_structureExtended = true;
        // g_mainWindow is null until the application sets it; then the text without the sync
        // sentence is chosen.
        const bool autoSync = g_mainWindow && g_mainWindow->isAutoSyncFile(m_filepath);
        const QString intro =
            tr("Sie öffnen ein Dokument, das mit einer früheren Programmversion erstellt "
               "wurde.\nDie Struktur des Dokuments wird jetzt erweitert.\n\nWenn Sie das "
               "Dokument speichern, wird es im aktuellen Dateiformat gespeichert.\nSie können "
               "das Dokument dann nicht mehr mit früheren Programmversionen bearbeiten.\n\n");
        const QString text =
            autoSync
                ? intro + tr("Für dieses Dokument ist die Synchronisation mit einem mobilen Endgerät "
                             "eingeschaltet.\nUm eine fehlerfreie Synchronisation zu gewährleisten, müssen "
                             "Sie auf dem mobilen Endgerät die neueste Version der Rivuvoroziz-App "
                             "installieren!\n")
                : intro + tr("Wenn Sie das Dokument mit einem mobilen Endgerät synchronisieren wollen, "
                             "müssen Sie auf dem mobilen Endgerät die neueste Version der Rivuvoroziz-App "
                             "installieren!\n");
        // g_mainWindowWidget may still be null, and the box then has no parent.
        MXVMessageBox::warning(g_mainWindowWidget, tr("Datei-Warnung"), text);
    }
    return true;
}

// Makes entry_progress.date nullable. The six columns are copied into a temporary table, the table
// is dropped and recreated with date DATE, and the rows are copied back with their ids. Columns
// beyond these six are not carried over.
bool MXVDocument::rebuildEntryProgress()
{
    TransactionGuard guard(this);
    static const char* const statements[] = {
        "CREATE TEMPORARY TABLE entry_progress_backup(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
        "NULL,type INTEGER NOT NULL,description TEXT NOT NULL,company_id INTEGER,date DATE);",
        "INSERT INTO entry_progress_backup SELECT id,entry_id,type,description,company_id,date FROM "
        "entry_progress;",
        "DROP TABLE entry_progress;",
        "CREATE TABLE entry_progress(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,type INTEGER "
        "NOT "
        "NULL,description TEXT NOT NULL,company_id INTEGER,date DATE);",
        "INSERT INTO entry_progress SELECT id,entry_id,type,description,company_id,date FROM "
        "entry_progress_backup;",
        "DROP TABLE entry_progress_backup;"};
    // Stops at the first failing statement; each one needs the one before, for example the copy
    // back needs the backup to be filled.
    for (const char* sql : statements) {
        if (!execStatement(QString::fromLatin1(sql)))
            return false;
    }
    return guard.commit();
}

// Creates entry_time_recording and turns each workforce row's up to three count/type pairs into
// one row per pair. Ids are numbered from 1 across the whole table. For example, workforce rows id
// 5 (2 'A', 0 '', 0 '') and id 6 (0 '', 1 'B', 3 'C') give ids 1 to 3 with workforce_id 5, 6, 6.
// The last id is stored in id_generator, or 0 when no pair counted.
bool MXVDocument::upgradeTimeRecording()
{
    if (!execStatement(QStringLiteral(
            "CREATE TABLE entry_time_recording(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
            "NULL,workforce_id INTEGER NOT NULL,person_count INTEGER,person_type TEXT NOT NULL,time_from "
            "TIME,time_to TIME,breaks INTEGER,hours REAL);")))
        return false;

    QSqlQuery select(*getDatabase());
    select.exec(QStringLiteral(
        "SELECT id, entry_id, count1, type1, count2, type2, count3, type3 FROM entry_workforce"));
    if (!reportSqlError(select))
        return false;
    const QSqlRecord record = select.record();
    const int idCol = record.indexOf(QStringLiteral("id"));
    const int entryCol = record.indexOf(QStringLiteral("entry_id"));
    // Both the next row id and, after the loop, the count stored in id_generator.
    int counter = 0;
    QSqlQuery insert(*getDatabase());
    insert.prepare(
        QStringLiteral("INSERT INTO entry_time_recording (id, entry_id, workforce_id, person_count, "
                       "person_type) VALUES (:id, :entry_id, :workforce_id, :count, :type)"));
    while (select.next()) {
        for (int k = 1; k <= 3; ++k) {
            const QVariant count = fieldValue(select, record.indexOf(QStringLiteral("count%1").arg(k)));
            const QVariant type = fieldValue(select, record.indexOf(QStringLiteral("type%1").arg(k)));
            // A pair is skipped only when its count is 0 or less and its type is empty; a type
            // without a count still makes a row.
            if (count.toInt() <= 0 && type.toString().isEmpty())
                continue;
            ++counter;
            insert.bindValue(QStringLiteral(":id"), counter);
            insert.bindValue(QStringLiteral(":entry_id"), fieldValue(select, entryCol));
            insert.bindValue(QStringLiteral(":workforce_id"), fieldValue(select, idCol));
            // A missing count column binds an invalid QVariant, stored as a null person_count,
            // which that column accepts.
            insert.bindValue(QStringLiteral(":count"), count);
            // person_type is NOT NULL, so a null type is turned into an empty string.
            insert.bindValue(QStringLiteral(":type"), textValue(type));
            insert.exec();
            if (!reportSqlError(insert))
                return false;
        }
    }
    // Releases the select statement before the id_generator insert runs.
    select.finish();

    // Stores counter, the highest id inserted, under the table's name.
    QSqlQuery generator(*getDatabase());
    generator.prepare(
        QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, :id)"));
    generator.bindValue(QStringLiteral(":tablename"), QStringLiteral("entry_time_recording"));
    generator.bindValue(QStringLiteral(":id"), counter);
    generator.exec();
    return reportSqlError(generator);
}

// Rebuilds entry_workforce from three count/type pairs into one person_count and one person_type
// per row, keeping id, entry_id, company_id and comment. man_hours starts null and pos is not
// carried over. For example, types 'A', 'A', 'B' with counts 2, 1, 3 give person_type "A, B" and
// person_count 6.
bool MXVDocument::rebuildWorkforce()
{
    TransactionGuard guard(this);
    if (!execStatement(QStringLiteral("CREATE TEMPORARY TABLE entry_workforce_backup(id INTEGER NOT NULL "
                                      "PRIMARY KEY,entry_id INTEGER NOT "
                                      "NULL,company_id INTEGER,comment TEXT NOT NULL,person_count INTEGER "
                                      "NOT NULL,person_type  TEXT NOT "
                                      "NULL,man_hours REAL);")))
        return false;
    {
        QSqlQuery select(*getDatabase());
        select.exec(QStringLiteral("SELECT * FROM entry_workforce"));
        if (!reportSqlError(select))
            return false;
        const QSqlRecord record = select.record();
        // -1 for an absent column, which fieldValue turns into an invalid value.
        auto col = [&](const char* name) { return record.indexOf(QLatin1String(name)); };
        const int idCol = col("id"), entryCol = col("entry_id"), companyCol = col("company_id"),
                  commentCol = col("comment");
        const int countCols[] = {col("count1"), col("count2"), col("count3")};
        const int typeCols[] = {col("type1"), col("type2"), col("type3")};
        QSqlQuery insert(*getDatabase());
        insert.prepare(
            QStringLiteral("INSERT INTO entry_workforce_backup (id, entry_id, company_id, comment, "
                           "person_count, person_type) VALUES (:id, :entry_id, :company_id, "
                           ":comment, :count, :type);"));
        while (select.next()) {
            const QString type1 = fieldValue(select, typeCols[0]).toString();
            const QString type2 = fieldValue(select, typeCols[1]).toString();
            const QString type3 = fieldValue(select, typeCols[2]).toString();
            QString type = type1;
            // A type is appended only when it is non-empty and unlike the ones before it, joined
            // with ", ".
            if (!type2.isEmpty() && type2 != type1) {
                if (!type.isEmpty())
                    type += QStringLiteral(", ");
                type += type2;
            }
            if (!type3.isEmpty() && type3 != type1 && type3 != type2) {
                if (!type.isEmpty())
                    type += QStringLiteral(", ");
                type += type3;
            }
            // Absent or null counts add 0, because toInt of an invalid or null value is 0.
            int count = 0;
            for (int c : countCols)
                count += fieldValue(select, c).toInt();
            insert.bindValue(QStringLiteral(":id"), fieldValue(select, idCol));
            insert.bindValue(QStringLiteral(":entry_id"), fieldValue(select, entryCol));
            // toInt stores a null company_id as 0.
            insert.bindValue(QStringLiteral(":company_id"), fieldValue(select, companyCol).toInt());
            insert.bindValue(QStringLiteral(":comment"), textValue(fieldValue(select, commentCol)));
            insert.bindValue(QStringLiteral(":count"), count);
            insert.bindValue(QStringLiteral(":type"), textValue(type));
            insert.exec();
            if (!reportSqlError(insert))
                return false;
        }
    }
    // INSERT ... SELECT * relies on the backup and the new table listing the same columns in the
    // same order.
    static const char* const statements[] = {
        "DROP TABLE entry_workforce;",
        "CREATE TABLE entry_workforce(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,company_id "
        "INTEGER,comment TEXT NOT NULL,person_count INTEGER NOT NULL,person_type  TEXT NOT NULL,man_hours "
        "REAL);",
        "INSERT INTO entry_workforce SELECT * FROM entry_workforce_backup;",
        "DROP TABLE entry_workforce_backup;"};
    for (const char* sql : statements) {
        if (!execStatement(QString::fromLatin1(sql)))
            return false;
    }
    return guard.commit();
}

// Rebuilds entry_constructionmaterial with quantity and unit, both starting null. Each ok flag
// becomes an "OK, " prefix on its text: conditions "dry" with conditions_ok 1 becomes "OK, dry",
// and a null conditions with the flag set becomes "OK, ". Columns other than the ones bound below
// are not carried over.
bool MXVDocument::rebuildConstructionMaterial()
{
    TransactionGuard guard(this);
    if (!execStatement(QStringLiteral("CREATE TEMPORARY TABLE entry_constructionmaterial_backup(id INTEGER "
                                      "NOT NULL PRIMARY KEY,entry_id "
                                      "INTEGER NOT NULL,material TEXT NOT NULL,quantity REAL,unit "
                                      "TEXT,process TEXT NOT NULL,company_id "
                                      "INTEGER,material_temperature INTEGER NOT NULL,conditions TEXT NOT "
                                      "NULL,workflow TEXT NOT NULL,note "
                                      "TEXT NOT NULL,document TEXT);")))
        return false;
    {
        QSqlQuery select(*getDatabase());
        select.exec(QStringLiteral("SELECT * FROM entry_constructionmaterial"));
        if (!reportSqlError(select))
            return false;
        const QSqlRecord record = select.record();
        // Reads a column by name and gives an invalid value when the old table lacks it, as with
        // the ok flags.
        auto value = [&](const char* name) {
            return fieldValue(select, record.indexOf(QLatin1String(name)));
        };
        QSqlQuery insert(*getDatabase());
        insert.prepare(QStringLiteral(
            "INSERT INTO entry_constructionmaterial_backup (id, entry_id, material, process, company_id, "
            "material_temperature, conditions, workflow, note, document) VALUES (:id, :entry_id, :material, "
            ":process, :company_id, :material_temperature, :conditions, :workflow, :note, :document);"));
        while (select.next()) {
            QString conditions = textValue(value("conditions"));
            if (value("conditions_ok").toBool())
                conditions.prepend(QStringLiteral("OK, "));
            QString workflow = textValue(value("workflow"));
            if (value("workflow_ok").toBool())
                workflow.prepend(QStringLiteral("OK, "));
            insert.bindValue(QStringLiteral(":id"), value("id"));
            insert.bindValue(QStringLiteral(":entry_id"), value("entry_id"));
            insert.bindValue(QStringLiteral(":material"), textValue(value("material")));
            insert.bindValue(QStringLiteral(":process"), textValue(value("process")));
            // toInt stores a null company_id as 0 and gives the NOT NULL material_temperature 0
            // when it is null.
            insert.bindValue(QStringLiteral(":company_id"), value("company_id").toInt());
            insert.bindValue(QStringLiteral(":material_temperature"), value("material_temperature").toInt());
            insert.bindValue(QStringLiteral(":conditions"), conditions);
            insert.bindValue(QStringLiteral(":workflow"), workflow);
            insert.bindValue(QStringLiteral(":note"), textValue(value("note")));
            // document is nullable, so it is bound as read; an absent column stores NULL.
            insert.bindValue(QStringLiteral(":document"), value("document"));
            insert.exec();
            if (!reportSqlError(insert))
                return false;
        }
    }
    // INSERT ... SELECT * relies on the backup and the new table having identical column order.
    static const char* const statements[] = {
        "DROP TABLE entry_constructionmaterial;",
        "CREATE TABLE entry_constructionmaterial(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
        "NULL,material TEXT NOT NULL,quantity REAL,unit TEXT,process TEXT NOT NULL,company_id "
        "INTEGER,material_temperature INTEGER NOT NULL,conditions TEXT NOT NULL,workflow TEXT NOT NULL,note "
        "TEXT "
        "NOT NULL,document TEXT);",
        "INSERT INTO entry_constructionmaterial SELECT * FROM entry_constructionmaterial_backup;",
        "DROP TABLE entry_constructionmaterial_backup;"};
    for (const char* sql : statements) {
        if (!execStatement(QString::fromLatin1(sql)))
            return false;
    }
    return guard.commit();
}

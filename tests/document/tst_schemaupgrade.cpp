/*
 * Checks MXVDocument's schema upgrade on diaries that a DiaryFixture builds in today's layout and
 * that each test then rewrites into an older layout by running lists of SQL statements. After
 * upgradeStructure, the tests compare the result column by column with kDiaryColumns. They also
 * check the upgraded, extended and photo-relations flags, the message boxes a MessageBoxRecorder
 * captured, the transaction depth and the converted row values. A failing upgrade must leave the
 * database dump unchanged, and a second upgrade must find nothing to do.
 */
#include "DiaryFixture.h"
#include "DiaryLayout.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVMainWindowInterface.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Executes the statements in order, each on a fresh query, and stops at the first one that fails,
// printing its SQL and the driver's error text. An empty list runs nothing and returns true, which
// the "current" row of upgradeLayouts relies on.
bool run(QSqlDatabase db, const QStringList& statements)
{
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
    }
    return true;
}

// Workforce rows still holding three count/type pairs, with no time-recording table. The rows
// cover a zero count with an empty type, a zero count with a type (Helfer) and a row with nothing
// at all; workforceCountsMoveIntoTimeRecords expects only pairs with a count or a type to become
// time records.
const QStringList kWorkforceBeforeTimeRecording = {
    "DROP TABLE entry_time_recording",
    "DROP TABLE entry_workforce",
    "CREATE TABLE entry_workforce(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,company_id "
    "INTEGER,comment TEXT NOT NULL,count1 INTEGER,type1 TEXT,count2 INTEGER,type2 TEXT,count3 INTEGER,type3 "
    "TEXT)",
    "INSERT INTO entry_workforce VALUES (1, 1, 3, 'Rohbau', 3, 'Maurer', 0, '', 2, 'Maurer')",
    "INSERT INTO entry_workforce VALUES (2, 1, NULL, '', 1, 'Maurer', 0, 'Helfer', 0, '')",
    "INSERT INTO entry_workforce VALUES (3, 2, 4, 'leer', 0, '', 0, '', 0, '')"};

// Material table without quantity, unit and pos, whose checks still sit in conditions_ok and
// workflow_ok. Row 2 has empty texts with both flags set, to show that a set flag prefixes "OK, "
// even to an empty text.
const QStringList kMaterialBeforeQuantities = {
    "DROP TABLE entry_constructionmaterial",
    "CREATE TABLE entry_constructionmaterial(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
    "NULL,material "
    "TEXT NOT NULL,process TEXT NOT NULL,company_id INTEGER,material_temperature INTEGER NOT NULL,conditions "
    "TEXT NOT NULL,conditions_ok INTEGER,workflow TEXT NOT NULL,workflow_ok INTEGER,note TEXT NOT "
    "NULL,document "
    "TEXT)",
    "INSERT INTO entry_constructionmaterial VALUES (1, 1, 'Beton', 'gießen', NULL, 12, 'trocken', 1, "
    "'zügig', 0, "
    "'Notiz', 'Plan_00001.pdf')",
    "INSERT INTO entry_constructionmaterial VALUES (2, 1, 'Kies', 'schütten', 4, 8, '', 1, '', 1, '', NULL)"};

// Progress table with date declared NOT NULL and without roomname, roombook_number, pos and
// image_cnt; after the upgrade date must accept NULL and row 7 must keep its values.
const QStringList kProgressDateNotNull = {
    "DROP TABLE entry_progress",
    "CREATE TABLE entry_progress(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,type INTEGER NOT "
    "NULL,description TEXT NOT NULL,company_id INTEGER,date DATE NOT NULL)",
    "INSERT INTO entry_progress VALUES (7, 1, 4, 'Riss in der Wand', 2, '2026-01-02')"};

// The oldest layout the upgrade lifts: every table and column the upgrade adds is missing.
QStringList oldestLayout()
{
    // All drops come first so no CREATE clashes with a current table. external_entry_number,
    // entry_telephone_notice, entry_concern, entry_equipment and audio are dropped without being
    // recreated, so the upgrade has to create them.
    QStringList sql = {
        "DROP TABLE mxv",
        "DROP TABLE company",
        "DROP TABLE entry",
        "DROP TABLE entry_attendee",
        "DROP TABLE entry_photo",
        "DROP TABLE entry_task",
        "DROP TABLE entry_constructionmeasure",
        "DROP TABLE entry_scheduleddelivery",
        "DROP TABLE external_entry_number",
        "DROP TABLE entry_telephone_notice",
        "DROP TABLE entry_concern",
        "DROP TABLE entry_equipment",
        "DROP TABLE audio",
        "CREATE TABLE mxv(id INTEGER NOT NULL PRIMARY KEY,name VARCHAR (64) NOT NULL,logo_image_id "
        "INTEGER,logo_align INTEGER NOT NULL,headline_left TEXT NOT NULL,headline_center TEXT NOT "
        "NULL,headline_right TEXT NOT NULL,footer_left TEXT NOT NULL,footer_center TEXT NOT "
        "NULL,footer_right "
        "TEXT NOT NULL,createdate DATETIME NOT NULL,entrycounter INTEGER NOT NULL,email_subject TEXT NOT "
        "NULL,email_body TEXT NOT NULL,display_empty_categories INTEGER NOT NULL)",
        "CREATE TABLE company(id INTEGER NOT NULL PRIMARY KEY,category INTEGER NOT NULL,type VARCHAR (64) "
        "NOT "
        "NULL,firstname VARCHAR (64) NOT NULL,lastname VARCHAR (64) NOT NULL,company VARCHAR (128) NOT "
        "NULL,street VARCHAR (128) NOT NULL,plz VARCHAR (16) NOT NULL,city VARCHAR (64) NOT NULL,telephone "
        "VARCHAR (64) NOT NULL,telefax VARCHAR (64) NOT NULL,mobile VARCHAR (64) NOT NULL,email VARCHAR "
        "(128) NOT "
        "NULL)",
        "CREATE TABLE entry(id INTEGER NOT NULL PRIMARY KEY,locked INTEGER NOT NULL,persistent_document "
        "BLOB,persistent_document_ct TEXT,number TEXT NOT NULL,inspection_date DATE NOT "
        "NULL,inspection_time_from "
        "TIME NOT NULL,inspection_time_to TIME NOT NULL,env_time TIME NOT NULL,env_weather1 TEXT NOT "
        "NULL,env_weather2 TEXT NOT NULL,env_weather3 TEXT NOT NULL,env_temperature TEXT NOT "
        "NULL,env_humidity "
        "TEXT NOT NULL,progress TEXT NOT NULL,deficiencies TEXT NOT NULL,tests TEXT,interventions "
        "TEXT,special_incidents TEXT,construction_material_sample INTEGER NOT NULL)",
        "CREATE TABLE entry_attendee(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,company_id "
        "INTEGER,comment TEXT NOT NULL)",
        "CREATE TABLE entry_photo(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,pos INTEGER NOT "
        "NULL,type INTEGER NOT NULL,photo_image_id INTEGER,caption TEXT NOT NULL,comment TEXT NOT NULL,date "
        "DATE "
        "NOT NULL)",
        "CREATE TABLE entry_task(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,type INTEGER NOT "
        "NULL,description TEXT NOT NULL,company_id INTEGER)",
        "CREATE TABLE entry_constructionmeasure(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
        "NULL,description TEXT NOT NULL,timefrom TIME NOT NULL,timeto TIME NOT NULL,company_id INTEGER)",
        "CREATE TABLE entry_scheduleddelivery(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
        "NULL,deliverynumber TEXT NOT NULL,deliveryindex TEXT NOT NULL,deliverydate DATE NOT NULL,company_id "
        "INTEGER,comment TEXT NOT NULL)",
        "DROP TABLE entry_constructionmaterial",
        "CREATE TABLE entry_constructionmaterial(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
        "NULL,material TEXT NOT NULL,process TEXT NOT NULL,company_id INTEGER,material_temperature INTEGER "
        "NOT "
        "NULL,conditions TEXT NOT NULL,conditions_ok INTEGER,workflow TEXT NOT NULL,workflow_ok INTEGER,note "
        "TEXT "
        "NOT NULL)",
        "INSERT INTO "
        "mxv(id,name,logo_align,headline_left,headline_center,headline_right,footer_left,footer_center,"
        "footer_right,createdate,entrycounter,email_subject,email_body,display_empty_categories) VALUES (1, "
        "'Baustelle Süd', 0, '', '', '', '', '', '', '2010-01-01', 1, '', '', 0)",
        "INSERT INTO company VALUES (3, 2, '', '', '', 'Beton GmbH', '', '', '', '', '', '', '')",
        "INSERT INTO entry(id,locked,number,inspection_date,inspection_time_from,inspection_time_to,env_time,"
        "env_weather1,env_weather2,env_weather3,env_temperature,env_humidity,progress,deficiencies,"
        "construction_"
        "material_sample) VALUES (1, 0, '001', '2010-02-03', '07:00', '16:00', '08:00', '', '', '', '', '', "
        "'', "
        "'Putz fehlt', 0)",
        "INSERT INTO entry_photo VALUES (5, 1, 1, 2, NULL, 'Bild', 'Riss', '2010-02-03')",
        "INSERT INTO entry_task VALUES (9, 1, 1, 'Aufgabe', 3)",
        "INSERT INTO entry_constructionmaterial VALUES (1, 1, 'Beton', 'gießen', 3, 12, 'nass', 0, 'gut', 1, "
        "'')"};
    // The appended lists drop the fixture's current workforce, time-recording and progress tables
    // themselves before recreating them in old form; the material table here is older still, with
    // no document column.
    sql += kWorkforceBeforeTimeRecording;
    sql += kProgressDateNotNull;
    return sql;
}

struct ColumnInfo
{
    QString type;
    bool notNull = false;
};

QMap<QString, ColumnInfo> tableColumns(QSqlDatabase db, const QString& table)
{
    QMap<QString, ColumnInfo> columns;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        columns.insert(q.value(1).toString(), {q.value(2).toString(), q.value(3).toBool()});
    return columns;
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

    // Today's layout, column by column; where the upgrade's own statements declare
    // a column differently (NOT NULL), the upgraded diary may differ.
    static void verifyCurrentLayout(QSqlDatabase db)
    {
        // kDiaryColumns is a flat list of table/column entries; grouping it by table gives the
        // expected table set and each table's column set in name order.
        QMap<QString, QMap<QString, ColumnInfo>> expected;
        for (const auto& c : kDiaryColumns)
            expected[QLatin1String(c.table)].insert(QLatin1String(c.column),
                                                    {QLatin1String(c.type), c.notNull});
        QSqlQuery q(db);
        // Only user tables are listed; SQLite's internal tables such as sqlite_sequence are left
        // out here, although readTableColumns counts it.
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                      "'sqlite_%'")));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        tables.sort();
        QStringList expectedTables = expected.keys();
        expectedTables.sort();
        // The table sets must match exactly, so any extra table left behind or any table the
        // upgrade did not create fails here.
        QCOMPARE(tables, expectedTables);
        for (auto t = expected.cbegin(); t != expected.cend(); ++t) {
            const auto actual = tableColumns(db, t.key());
            // Both key lists come from QMaps and are sorted, so only the set of column names
            // matters, not their order in the table.
            QCOMPARE(QStringList(actual.keys()), QStringList(t.value().keys()));
            for (auto c = t.value().cbegin(); c != t.value().cend(); ++c) {
                const QString where = t.key() + QLatin1Char('.') + c.key();
                QVERIFY2(actual.value(c.key()).type == c.value().type, qPrintable(where));
                // entry_time_recording.person_count is the one column whose NOT NULL flag is not
                // compared; its type still is.
                if (where != QLatin1String("entry_time_recording.person_count"))
                    QVERIFY2(actual.value(c.key()).notNull == c.value().notNull, qPrintable(where));
            }
        }
        QSqlQuery temp(db);
        // sqlite_temp_master must be empty: the upgrade may leave no temporary table, index, view
        // or trigger on this connection.
        QVERIFY(temp.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master")));
        QVERIFY(temp.next());
        QCOMPARE(temp.value(0).toInt(), 0);
    }

private slots:
    // The input mixes newlines, tabs, a blank before a comma, an empty item from ",,", a bare name
    // x and a second id. Three entries result: x has no type and is dropped, the later "id TEXT"
    // replaces the first id, trailing blanks are trimmed and "(64)" stays with its type.
    void parseColumnDefinitions()
    {
        const auto columns = MXVDocument::parseColumnDefinitions(
            "CREATE TABLE t (\n  id INTEGER NOT NULL PRIMARY KEY,\n\tdate   DATE NOT NULL ,, name VARCHAR "
            "(64),x, id TEXT)");
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.value("id"), QStringLiteral("TEXT"));
        QCOMPARE(columns.value("date"), QStringLiteral("DATE NOT NULL"));
        QCOMPARE(columns.value("name"), QStringLiteral("VARCHAR (64)"));
        QVERIFY(MXVDocument::parseColumnDefinitions("no brackets").isEmpty());
    }

    // The map runs from table to column to the declaration after the name, constraints included,
    // as image.id shows.
    void readTableColumns()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        const auto schema = f.document()->readTableColumns();
        // The 22 tables and SQLite's own sqlite_sequence.
        QCOMPARE(schema.size(), 23);
        QCOMPARE(schema.value("entry_progress").value("date"), QStringLiteral("DATE"));
        QCOMPARE(schema.value("image").value("id"),
                 QStringLiteral("INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"));
    }

    // The three flags are the expected isStructureUpgraded, isStructureExtended and photoRelations
    // results. Dropping only entry.import_version must still be put right, since
    // verifyCurrentLayout demands the column, yet no flag is set and no box appears.
    void upgradeLayouts_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<bool>("upgraded");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("relations");

        QTest::newRow("current") << QStringList() << false << false << false;
        QTest::newRow("before time recording") << kWorkforceBeforeTimeRecording << true << true << false;
        QTest::newRow("before material quantities") << kMaterialBeforeQuantities << true << true << false;
        QTest::newRow("progress date not null") << kProgressDateNotNull << true << true << true;
        QTest::newRow("import version only")
            << QStringList{"ALTER TABLE entry DROP COLUMN import_version"} << false << false << false;
        QTest::newRow("oldest") << oldestLayout() << true << true << true;
    }

    void upgradeLayouts()
    {
        QFETCH(QStringList, layout);
        QFETCH(bool, upgraded);
        QFETCH(bool, extended);
        QFETCH(bool, relations);

        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), layout));
        MXVDocument* doc = f.document();
        const QString before = f.dump();

        MessageBoxRecorder boxes;
        // photoRelations starts true, so rows expecting false prove the upgrade writes false
        // instead of leaving the value alone.
        bool photoRelations = true;
        QVERIFY(doc->upgradeStructure(photoRelations));
        QCOMPARE(doc->isStructureUpgraded(), upgraded);
        QCOMPARE(doc->isStructureExtended(), extended);
        QCOMPARE(photoRelations, relations);
        // Every transaction the upgrade opened must be closed again.
        QCOMPARE(doc->transactionDepth(), 0);
        // An extended structure brings exactly one warning, about using the document on a mobile
        // device; any other outcome shows no box.
        if (extended) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Datei-Warnung"));
            QVERIFY(boxes.last().text.contains("Wenn Sie das Dokument mit einem mobilen Endgerät"));
        } else {
            QVERIFY(boxes.isEmpty());
        }
        // Only the untouched layout can be compared with the baseline, since every other row has
        // just changed the diary.
        if (layout.isEmpty())
            QCOMPARE(f.dump(), before);
        verifyCurrentLayout(f.db());

        // A second run finds nothing to do.
        const QString after = f.dump();
        boxes.clear();
        // The second run must clear photoRelations, which the first may have set, and must not
        // change a single row.
        QVERIFY(doc->upgradeStructure(photoRelations));
        QVERIFY(!doc->isStructureUpgraded());
        QVERIFY(!photoRelations);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(f.dump(), after);
    }

    // Each filled pair becomes one time record, numbered from 1 in row order. Row 1 (3 Maurer, 0
    // '', 2 Maurer) gives records 1 and 2, row 2 (1 Maurer, 0 Helfer, 0 '') gives 3 and 4,
    // zero-count Helfer included, and row 3 gives none. The id_generator counter ends at 4, the
    // highest id handed out.
    void workforceCountsMoveIntoTimeRecords()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), kWorkforceBeforeTimeRecording));
        MessageBoxRecorder boxes;
        bool relations = false;
        QVERIFY(f.document()->upgradeStructure(relations));

        QSqlQuery q(f.db());
        QVERIFY(q.exec("SELECT id, entry_id, workforce_id, person_count, person_type, pos FROM "
                       "entry_time_recording ORDER BY id"));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4/%5/%6")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toInt())
                        .arg(q.value(3).toInt())
                        .arg(q.value(4).toString())
                        .arg(q.value(5).toInt());
        QCOMPARE(rows, QStringList(
                           {"1/1/1/3/Maurer/1", "2/1/1/2/Maurer/2", "3/1/2/1/Maurer/3", "4/1/2/0/Helfer/4"}));
        QCOMPARE(
            f.value("SELECT id_counter FROM id_generator WHERE id_table = 'entry_time_recording'").toInt(),
            4);

        // Counts are summed and the distinct types joined. Row 1 becomes 3 + 2 = 5 Maurer, and row
        // 2 becomes 1 + 0 = 1 with "Maurer, Helfer", its 0 company being NULL read through toInt.
        // Row 3 keeps 0 with no type, man_hours stays NULL and pos follows the id.
        QVERIFY(q.exec("SELECT id, company_id, comment, person_count, person_type, man_hours, pos FROM "
                       "entry_workforce ORDER BY id"));
        rows.clear();
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toString())
                        .arg(q.value(3).toInt())
                        .arg(q.value(4).toString())
                        .arg(q.isNull(5) ? "NULL" : "set")
                        .arg(q.value(6).toInt());
        QCOMPARE(rows, QStringList({"1/3/Rohbau/5/Maurer/NULL/1", "2/0//1/Maurer, Helfer/NULL/2",
                                    "3/4/leer/0//NULL/3"}));
    }

    // A set ok flag turns into an "OK, " prefix. Row 1 has only conditions_ok set, so "trocken"
    // becomes "OK, trocken" while "zügig" stays. quantity and unit are added as NULL, the NULL
    // company_id becomes 0 and the NULL document stays NULL.
    void materialChecksMoveIntoTexts()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), kMaterialBeforeQuantities));
        MessageBoxRecorder boxes;
        bool relations = false;
        QVERIFY(f.document()->upgradeStructure(relations));
        QSqlQuery q(f.db());
        QVERIFY(
            q.exec("SELECT id, material, quantity, unit, process, company_id, material_temperature, "
                   "conditions, workflow, note, document, pos FROM entry_constructionmaterial ORDER BY id"));
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 12; ++i)
                values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            rows << values.join('|');
        }
        QCOMPARE(rows, QStringList({"1|Beton|NULL|NULL|gießen|0|12|OK, trocken|zügig|Notiz|Plan_00001.pdf|1",
                                    "2|Kies|NULL|NULL|schütten|4|8|OK, |OK, ||NULL|2"}));
    }

    // The added roomname and roombook_number are empty, pos is 7 like the row's id, and image_cnt
    // is NULL. IFNULL shows this, since concatenating a NULL would blank the whole string. The
    // last insert with a NULL date proves NOT NULL is gone.
    void progressDateBecomesNullable()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), kProgressDateNotNull));
        MessageBoxRecorder boxes;
        bool relations = false;
        QVERIFY(f.document()->upgradeStructure(relations));
        QCOMPARE(
            f.value("SELECT description || '|' || company_id || '|' || date || '|' || roomname || '|' || "
                    "roombook_number || '|' || pos || '|' || IFNULL(image_cnt, 'NULL') FROM entry_progress "
                    "WHERE id = 7")
                .toString(),
            QStringLiteral("Riss in der Wand|2|2026-01-02|||7|NULL"));
        QVERIFY(f.insert("entry_progress", {{"id", 8}, {"entry_id", 1}, {"type", 4}, {"date", QVariant()}}));
    }

    // Here only image_cnt is missing and date is already nullable, so the table keeps the schema
    // script's own text, indentation included. photoRelations still comes back true.
    void dateDeclaredPlainIsLeftAlone()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), {"ALTER TABLE entry_progress DROP COLUMN image_cnt"}));
        MessageBoxRecorder boxes;
        bool relations = false;
        QVERIFY(f.document()->upgradeStructure(relations));
        QVERIFY(relations);
        // Not rebuilt: the table keeps the script's own text; only the image count was added.
        const QString sql = f.value("SELECT sql FROM sqlite_master WHERE name = 'entry_progress'").toString();
        QVERIFY2(sql.contains("    date DATE,\n    roomname TEXT NOT NULL,\n"), qPrintable(sql));
        QVERIFY(sql.contains("image_cnt INTEGER"));
    }

    // With company.pos missing and the diary's path listed for automatic sync, the single notice
    // says that sync with a mobile device is switched on, while isStructureUpgraded stays false.
    // g_mainWindow is reset right after the call, before any check can leave the test early.
    void noticeNamesTheMobileAppForAutoSyncedDiaries()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), {"ALTER TABLE company DROP COLUMN pos"}));
        FakeMainWindow window;
        window.autoSync << f.path();
        f.document()->setFilepath(f.path());
        MessageBoxRecorder boxes;
        bool relations = false;
        const bool ok = f.document()->upgradeStructure(relations);
        g_mainWindow = nullptr;
        QVERIFY(ok);
        QVERIFY(!f.document()->isStructureUpgraded());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains("Für dieses Dokument ist die Synchronisation mit einem mobilen "
                                           "Endgerät eingeschaltet."));
        QCOMPARE(f.value("SELECT COUNT(*) FROM company").toInt(), 0);
    }

    // A missing mxv, entry_photo or entry_scheduleddelivery gives a named "table missing" database
    // error; a missing entry_progress or entry_constructionmaterial also stops the upgrade but
    // shows no box.
    void missingRequiredTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("mxv") << "mxv"
                             << "Tabelle mxv fehlt";
        QTest::newRow("entry_photo") << "entry_photo"
                                     << "Tabelle entry_photo fehlt";
        QTest::newRow("entry_scheduleddelivery") << "entry_scheduleddelivery"
                                                 << "Tabelle entry_scheduleddelivery fehlt";
        QTest::newRow("entry_progress") << "entry_progress" << QString();
        QTest::newRow("entry_constructionmaterial") << "entry_constructionmaterial" << QString();
    }

    // With import_version dropped too, the diary differs from today's layout in a further way. A
    // missing table must still stop the upgrade with false, touch nothing and leave no transaction
    // open.
    void missingRequiredTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, message);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), {"DROP TABLE " + table, "ALTER TABLE entry DROP COLUMN import_version"}));
        const QString before = f.dump();
        MessageBoxRecorder boxes;
        bool relations = false;
        QVERIFY(!f.document()->upgradeStructure(relations));
        if (message.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
            QCOMPARE(boxes.last().text, message);
        }
        QCOMPARE(f.dump(), before);
        QCOMPARE(f.document()->transactionDepth(), 0);
    }

    // A step that fails takes every step before it back with it.
    void failingStepRollsBackTheWholeUpgrade()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(run(f.db(), oldestLayout()));
        // The counter row the time-recording step wants to create exists already.
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_time_recording"}, {"id_counter", 9}}));
        const QString before = f.dump();
        MessageBoxRecorder boxes;
        bool relations = true;
        // The duplicate counter row makes the time-recording step fail with a UNIQUE error, shown
        // as an SQL Error box. Afterwards the dump equals the oldest layout exactly, and
        // photoRelations is false although it started true.
        QVERIFY(!f.document()->upgradeStructure(relations));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("SQL Error"));
        QVERIFY(boxes.last().text.contains("UNIQUE"));
        QVERIFY(!f.document()->isStructureUpgraded());
        QVERIFY(!relations);
        QCOMPARE(f.document()->transactionDepth(), 0);
        QCOMPARE(f.dump(), before);
    }
};

RVZ_TEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"

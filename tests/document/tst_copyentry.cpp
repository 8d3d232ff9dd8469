/*
 * Tests MXVDocument::copyEntry, which duplicates a report of a diary together with its section
 * rows. sourceReport fills a DiaryFixture with report 1, which has rows in every section table,
 * time records tied to its workforce rows, a photo and documents, next to a draft report 2 and id
 * counters for all tables. rows renders each row as one text of quote() literals joined by '|',
 * leaving out named columns, so a copy is compared with its source column by column and type by
 * type. Further tests cover a report with an id above the counter, a copy a trigger aborts
 * part-way, and copies stopped by the number check or a declined question.
 */
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QSettings>
#include <QSqlQuery>

// Values are written the way the table models write them (times with
// milliseconds, ISO dates), so copies can be compared with the source as text.
class TestCopyEntry : public QObject
{
    Q_OBJECT

    static const QStringList& sectionTables()
    {
        // The ten section tables compared one to one; time records and photos are checked on their
        // own because their links change.
        static const QStringList tables{"entry_attendee",
                                        "entry_progress",
                                        "entry_task",
                                        "entry_constructionmeasure",
                                        "entry_constructionmaterial",
                                        "entry_scheduleddelivery",
                                        "entry_telephone_notice",
                                        "entry_concern",
                                        "entry_equipment",
                                        "entry_workforce"};
        return tables;
    }

    static QStringList columns(const DiaryFixture& f, const QString& table)
    {
        QStringList result;
        QSqlQuery q(f.db());
        q.exec(QString("PRAGMA table_info(%1)").arg(table));
        while (q.next())
            result << q.value(1).toString();
        return result;
    }

    // Rows as exact SQL literals (type included), without the excluded columns.
    static QStringList rows(const DiaryFixture& f, const QString& table, const QString& where,
                            const QStringList& excluded = {}, const QString& order = "rowid")
    {
        // Each kept column becomes quote(column), and the pieces are joined with '|' into a single
        // text per row.
        QStringList quoted;
        for (const QString& c : columns(f, table)) {
            if (!excluded.contains(c))
                quoted << QString("quote(%1)").arg(c);
        }
        QSqlQuery q(f.db());
        if (!q.exec(QString("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                        .arg(quoted.join(" || '|' || "), table, where, order)))
            return {"<failed>"};
        QStringList result;
        while (q.next())
            result << q.value(0).toString();
        return result;
    }

    // Everything the diary holds.
    static QStringList dump(const DiaryFixture& f)
    {
        QStringList tables;
        QSqlQuery q(f.db());
        // Sorted by name so two dumps list the tables in the same order.
        q.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (q.next())
            tables << q.value(0).toString();
        QStringList result;
        for (const QString& t : tables)
            result << t << rows(f, t, "1");
        return result;
    }

    // A plain report with the values every report has.
    static QVariantMap report(int id, const QString& number, int locked = 0)
    {
        // Only the values every report is given here; locked defaults to 0.
        return {{"id", id},
                {"number", number},
                {"locked", locked},
                {"inspection_date", "2025-04-01"},
                {"inspection_time_from", "07:00:00.000"},
                {"inspection_time_to", "17:00:00.000"},
                {"env_time", "12:00:00.000"},
                {"progress", "<p></p>"}};
    }

    static bool sourceReport(DiaryFixture& f)
    {
        const QString t0700 = "07:00:00.000";
        const QString t1500 = "15:00:00.000";
        // The counters decide the copy's ids: entry stands at 2, so the copy becomes report 3, and
        // every section table at 50, so copied rows must get ids above 50 while the source rows
        // use 10 to 31.
        bool ok = f.insert("mxv", {{"id", 1}, {"entrycounter", 2}});
        for (const char* table :
             {"entry", "entry_attendee", "entry_progress", "entry_task", "entry_constructionmeasure",
              "entry_constructionmaterial", "entry_scheduleddelivery", "entry_telephone_notice",
              "entry_concern", "entry_equipment", "entry_workforce", "entry_time_recording", "entry_photo"})
            ok = ok && f.insert("id_generator",
                                {{"id_table", table}, {"id_counter", qstrcmp(table, "entry") == 0 ? 2 : 50}});
        // Report 1 is locked and carries a stored PDF, a user, creation and import data and an
        // audio id, the columns copyEqualsSource expects the copy not to take over.
        ok = ok && f.insert("entry", {{"id", 1},
                                      {"locked", 1},
                                      {"persistent_document", QByteArray("PDFDATA")},
                                      {"persistent_document_ct", "application/pdf"},
                                      {"number", "001"},
                                      {"inspection_date", "2025-03-01"},
                                      {"inspection_time_from", "07:30:00.000"},
                                      {"inspection_time_to", "16:00:00.000"},
                                      {"env_time", "12:00:00.000"},
                                      {"env_weather1", "sonnig"},
                                      {"env_weather2", "windig"},
                                      {"env_weather3", "trocken"},
                                      {"env_temperature", "12"},
                                      {"env_humidity", "40"},
                                      {"progress", "<p>Fortschritt</p>"},
                                      {"deficiencies", "Mängeltext"},
                                      {"tests", "<p>t</p>"},
                                      {"interventions", "<p>i</p>"},
                                      {"special_incidents", "<p>s</p>"},
                                      {"construction_material_sample", 1},
                                      {"notice", "<p>n</p>"},
                                      {"print_notice", 0},
                                      {"print_telephone_notice", 1},
                                      {"progress_audio_id", 5},
                                      {"user_id", "MK"},
                                      {"creation_date", "2025-03-01T10:00:00.000"},
                                      {"exported_by_app", 1},
                                      {"import_version", "2025-03-02T10:00:00.000"}});
        // A second report with a draft number, so the copy continues the numbering at 003.
        ok = ok && f.insert("entry", report(2, "002 (Entwurf)"));
        const QVariant null;
        // entry_progress rows 12 to 15 have types 1 to 4 with image_cnt NULL, 0, 3 and absent, and
        // photo 30 refers to row 14. Time records 26 and 27 belong to workforce row 24, record 28
        // to row 25. Concern 31 belongs to report 2 and must not be copied.
        const QList<QPair<const char*, QVariantMap>> sections{
            {"entry_attendee",
             {{"id", 10}, {"entry_id", 1}, {"company_id", 1}, {"comment", "da"}, {"pos", 3}}},
            {"entry_attendee",
             {{"id", 11}, {"entry_id", 1}, {"company_id", null}, {"comment", "auch"}, {"pos", 9}}},
            {"entry_progress",
             {{"id", 12},
              {"entry_id", 1},
              {"type", 1},
              {"description", "Verzug"},
              {"company_id", 2},
              {"date", "2025-03-05"},
              {"pos", 1},
              {"image_cnt", null}}},
            {"entry_progress",
             {{"id", 13},
              {"entry_id", 1},
              {"type", 2},
              {"description", "Behinderung"},
              {"pos", 1},
              {"image_cnt", 0}}},
            {"entry_progress",
             {{"id", 14},
              {"entry_id", 1},
              {"type", 4},
              {"description", "Riss"},
              {"company_id", 2},
              {"roomname", "Büro"},
              {"roombook_number", "EG-001"},
              {"date", "2025-03-05"},
              {"pos", 2},
              {"image_cnt", 3}}},
            {"entry_progress",
             {{"id", 15}, {"entry_id", 1}, {"type", 3}, {"description", "Abnahme"}, {"pos", 1}}},
            {"entry_task",
             {{"id", 16},
              {"entry_id", 1},
              {"type", 1},
              {"description", "Weisung"},
              {"company_id", 2},
              {"pos", 1}}},
            {"entry_task", {{"id", 17}, {"entry_id", 1}, {"type", 2}, {"description", "Zusatz"}, {"pos", 4}}},
            {"entry_constructionmeasure",
             {{"id", 18},
              {"entry_id", 1},
              {"description", "Aushub"},
              {"timefrom", "08:00:00.000"},
              {"timeto", "09:30:00.000"},
              {"company_id", 2},
              {"location", "Achse A"},
              {"kks", "K1"},
              {"pos", 1}}},
            {"entry_constructionmaterial",
             {{"id", 19},
              {"entry_id", 1},
              {"material", "Beton"},
              {"quantity", 2.5},
              {"unit", "m³"},
              {"process", "geliefert"},
              {"company_id", 2},
              {"material_temperature", 12},
              {"conditions", "c"},
              {"workflow", "w"},
              {"note", "n"},
              {"document", "Lieferschein.pdf"},
              {"pos", 1}}},
            {"entry_scheduleddelivery",
             {{"id", 20},
              {"entry_id", 1},
              {"deliverynumber", "L-1"},
              {"deliveryindex", "a"},
              {"deliverydate", "2025-03-01"},
              {"company_id", 1},
              {"comment", "k"},
              {"document", "Plan.pdf"},
              {"pos", 1}}},
            {"entry_telephone_notice",
             {{"id", 21},
              {"entry_id", 1},
              {"description", "Anruf"},
              {"company_id", 1},
              {"time", "10:15:00.000"},
              {"pos", 1}}},
            {"entry_concern",
             {{"id", 22}, {"entry_id", 1}, {"description", "Bedenken"}, {"company_id", 2}, {"pos", 1}}},
            {"entry_equipment",
             {{"id", 23},
              {"entry_id", 1},
              {"equipment", "Kran"},
              {"operating_zone", "Nord"},
              {"company_id", 2},
              {"entry_time", t0700},
              {"exit_time", "17:00:00.000"},
              {"operating_time", 480},
              {"downtime", 30},
              {"downtime_reasons", "Wind"},
              {"comment", "x"},
              {"pos", 1}}},
            {"entry_workforce",
             {{"id", 24},
              {"entry_id", 1},
              {"company_id", 2},
              {"comment", "Schalung"},
              {"person_count", 3},
              {"person_type", "Maurer"},
              {"man_hours", 24.5},
              {"pos", 1}}},
            {"entry_workforce",
             {{"id", 25},
              {"entry_id", 1},
              {"company_id", 2},
              {"comment", "Bewehrung"},
              {"person_count", 1},
              {"person_type", "Helfer"},
              {"man_hours", 8.0},
              {"pos", 2}}},
            {"entry_time_recording",
             {{"id", 26},
              {"entry_id", 1},
              {"workforce_id", 24},
              {"person_count", 2},
              {"person_type", "Maurer"},
              {"time_from", t0700},
              {"time_to", t1500},
              {"breaks", 30},
              {"hours", 15.0},
              {"pos", 1}}},
            {"entry_time_recording",
             {{"id", 27},
              {"entry_id", 1},
              {"workforce_id", 24},
              {"person_count", 1},
              {"person_type", "Polier"},
              {"time_from", t0700},
              {"time_to", null},
              {"pos", 2}}},
            {"entry_time_recording",
             {{"id", 28},
              {"entry_id", 1},
              {"workforce_id", 25},
              {"person_count", 1},
              {"person_type", "Helfer"},
              {"time_from", t0700},
              {"time_to", t1500},
              {"breaks", 0},
              {"hours", 7.5},
              {"pos", 3}}},
            // Names no workforce row of the report: not copied.
            {"entry_time_recording",
             {{"id", 29},
              {"entry_id", 1},
              {"workforce_id", 99},
              {"person_count", 1},
              {"person_type", "x"},
              {"pos", 4}}},
            {"entry_photo",
             {{"id", 30},
              {"entry_id", 1},
              {"type", 2},
              {"caption", "Riss"},
              {"date", "2025-03-01"},
              {"relation_id", 14},
              {"pos", 1}}},
            {"entry_concern", {{"id", 31}, {"entry_id", 2}, {"description", "anderer Bericht"}, {"pos", 1}}}};
        // && stops at the first failed insert, and the result stays false.
        for (const auto& s : sections)
            ok = ok && f.insert(QString::fromLatin1(s.first), s.second);
        return ok;
    }

private slots:
    // The copy's user_id comes out as this value, AB, as copyEqualsSource checks.
    void init() { QSettings().setValue("entry/UID", "AB"); }

    void copyEqualsSource()
    {
        DiaryFixture f;
        QVERIFY(sourceReport(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVAllEntryTableModel* entries = doc->modelEntryAll();
        // Taken before the copy to show that the source report is left unchanged.
        const QStringList sourceBefore = rows(f, "entry", "id = 1");

        MessageBoxRecorder boxes;
        const int row = doc->copyEntry(entries->rowById(1));
        QVERIFY(boxes.isEmpty());
        // Depth 0 after the return: every transaction the copy began has been ended.
        QCOMPARE(doc->transactionDepth(), 0);
        // The copy lands in model row 2 with id 3 from the entry counter at 2, number 003
        // (Entwurf) after 002, and mxv's entrycounter moves from 2 to 3.
        QCOMPARE(row, 2);
        QCOMPARE(entries->dataByRow(row, "id", Qt::EditRole).toInt(), 3);
        QCOMPARE(entries->dataByRow(row, "number", Qt::EditRole).toString(), QString("003 (Entwurf)"));
        QCOMPARE(f.value("SELECT entrycounter FROM mxv").toInt(), 3);

        // The report: the source's fields, the values of a new report in the rest.
        const QStringList own{"id",
                              "number",
                              "locked",
                              "user_id",
                              "creation_date",
                              "exported_by_app",
                              "import_version",
                              "progress_audio_id"};
        QCOMPARE(rows(f, "entry", "id = 3", own), rows(f, "entry", "id = 1", own));
        // Read left to right: number 003 (Entwurf), locked 0, user AB from the setting,
        // creation_date NULL (1), exported_by_app 0, import_version NULL (1) and progress_audio_id
        // 0, where the source had 1, MK, a date, 1, a date and 5.
        QCOMPARE(
            f.value(
                 "SELECT number || '|' || locked || '|' || user_id || '|' || (creation_date IS NULL) || '|' "
                 "|| exported_by_app || '|' || (import_version IS NULL) || '|' || progress_audio_id "
                 "FROM entry WHERE id = 3")
                .toString(),
            QString("003 (Entwurf)|0|AB|1|0|1|0"));
        // The source row is compared in full, its own columns included.
        QCOMPARE(rows(f, "entry", "id = 1"), sourceBefore);

        // Every section row, in its order, with new ids.
        const QStringList skipped{"id", "entry_id", "document", "image_cnt"};
        // id and entry_id differ by design, and document and image_cnt are checked on their own
        // below.
        for (const QString& table : sectionTables()) {
            // Where a table has type, pos repeats across types (entry_progress has pos 1 three
            // times), so type comes first in the order.
            const QString order = columns(f, table).contains("type") ? "type, pos" : "pos";
            const QStringList copied = rows(f, table, "entry_id = 3", skipped, order);
            QCOMPARE(copied, rows(f, table, "entry_id = 1", skipped, order));
            QVERIFY(!copied.isEmpty());
            // No copied id is at or below 50: the ids come from id_generator, above every source
            // row.
            QCOMPARE(f.count(table, "entry_id = 3 AND id <= 50"), 0);
        }
        // Attached documents and deficiency photos stay with the source.
        QCOMPARE(
            f.value("SELECT quote(document) FROM entry_constructionmaterial WHERE entry_id = 3").toString(),
            QString("''"));
        QCOMPARE(f.value("SELECT quote(document) FROM entry_scheduleddelivery WHERE entry_id = 3").toString(),
                 QString("''"));
        // Ordered by type: types 1 and 3 stay NULL, type 2 stays 0, and the 3 of type 4 becomes 0.
        QCOMPARE(
            f.value("SELECT group_concat(quote(image_cnt), ',') FROM (SELECT image_cnt FROM entry_progress "
                    "WHERE entry_id = 3 ORDER BY type)")
                .toString(),
            QString("NULL,0,NULL,0"));
        // Photo 30 stays with report 1 only.
        QCOMPARE(f.count("entry_photo", "entry_id = 3"), 0);

        // Time records point at the copies of their own workforce rows.
        const QStringList timeSkipped{"id", "entry_id", "workforce_id"};
        // Records 26 to 28 are copied in pos order; 29, whose workforce row 99 is not in the
        // report, is not.
        QCOMPARE(rows(f, "entry_time_recording", "entry_id = 3", timeSkipped, "pos"),
                 rows(f, "entry_time_recording", "entry_id = 1 AND workforce_id <> 99", timeSkipped, "pos"));
        QSqlQuery q(f.db());
        // Each line is record pos, workforce pos and workforce report: records 1 and 2 reach the
        // copy of workforce row 24 (pos 1), record 3 the copy of row 25 (pos 2), all in report 3
        // and none back in report 1.
        QVERIFY(
            q.exec("SELECT t.pos || ':' || w.pos || ':' || w.entry_id FROM entry_time_recording t "
                   "JOIN entry_workforce w ON w.id = t.workforce_id WHERE t.entry_id = 3 ORDER BY t.pos"));
        QStringList links;
        while (q.next())
            links << q.value(0).toString();
        QCOMPARE(links, (QStringList{"1:1:3", "2:1:3", "3:2:3"}));

        // The models show the copy as the file holds it.
        QCOMPARE(doc->modelEntryWorkforce(3)->rowCount(), 2);
        QCOMPARE(doc->modelEntryTimeRecording(3)->rowCount(), 3);
        QCOMPARE(doc->modelEntryDfcy(3)->dataByRow(0, "image_cnt", Qt::EditRole).toInt(), 0);
    }

    // A report imported with an id above the counter keeps its own sections.
    void presetIdAboveTheCounter()
    {
        DiaryFixture f;
        QVERIFY(f.insert("mxv", {{"id", 1}}));
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(f.insert("entry", report(500, "002 (Entwurf)")));
        // Report 500 sits above an entry counter of 1, so the next id from the counter is 2, which
        // is free.
        QVERIFY(f.insert("id_generator", {{"id_table", "entry"}, {"id_counter", 1}}));
        QVERIFY(
            f.insert("entry_concern", {{"id", 1}, {"entry_id", 1}, {"description", "Bedenken"}, {"pos", 1}}));
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_concern"}, {"id_counter", 1}}));
        MXVDocument* doc = f.document();
        doc->createModels();

        // Copies report 1 (row 0); the copy takes id 2 and, after 002 (Entwurf), the number 003
        // (Entwurf).
        const int row = doc->copyEntry(0);
        QCOMPARE(row, doc->modelEntryAll()->rowById(2));
        QCOMPARE(doc->modelEntryAll()->dataByRow(row, "number", Qt::EditRole).toString(),
                 QString("003 (Entwurf)"));
        QCOMPARE(f.count("entry_concern", "entry_id = 2 AND description = 'Bedenken'"), 1);
        // Nothing is attached to report 500, whose id the counter has not reached.
        QCOMPARE(f.count("entry_concern", "entry_id = 500"), 0);
    }

    // A copy that fails half-way leaves nothing of itself, in the file or in the models.
    void failedCopyLeavesNothing()
    {
        DiaryFixture f;
        QVERIFY(sourceReport(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        QSqlQuery q(f.db());
        // The trigger aborts every insert into entry_concern, so the copy fails once it reaches
        // that table.
        QVERIFY(q.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON entry_concern BEGIN SELECT RAISE(ABORT, 'refused'); "
            "END"));
        // Every table and row of the file, taken before the attempt.
        const QStringList before = dump(f);

        QCOMPARE(doc->copyEntry(0), -1);
        QCOMPARE(doc->transactionDepth(), 0);
        QCOMPARE(dump(f), before);
        // The models still show two reports and the counter at 2, as the file does.
        QCOMPARE(doc->modelEntryAll()->rowCount(), 2);
        QCOMPARE(doc->modelMxv()->dataByRow(0, "entrycounter", Qt::EditRole).toInt(), 2);
        // Any model the document already holds for report 3 stays empty.
        for (MXVSqlTableModel* model : doc->existingEntryModels(3))
            QCOMPARE(model->rowCount(), 0);

        // The next copy takes the same id and carries nothing of the failed one.
        QVERIFY(q.exec("DROP TRIGGER refuse"));
        // With the trigger gone, id 3 is free again because the failed attempt left the counter at
        // 2; the copy brings two attendees and one concern, and three reports in all.
        const int row = doc->copyEntry(0);
        QCOMPARE(doc->modelEntryAll()->dataByRow(row, "id", Qt::EditRole).toInt(), 3);
        QCOMPARE(f.count("entry_attendee", "entry_id = 3"), 2);
        QCOMPARE(f.count("entry_concern", "entry_id = 3"), 1);
        QCOMPARE(f.count("entry", ""), 3);
    }

    // A refusal or a "No" makes no copy; a widening that came first stays.
    void declinedCopy_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("external");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("after");
        // 99999 has no larger number to follow it and is refused without a change; 999 would be
        // followed by 1000, which is registered as an external number of another file, so a
        // warning comes up and the No leaves the number widened to 0999.
        QTest::newRow("highest 99999") << "99999" << QString() << "Bauberichtnummer ungültig "
                                       << "99999";
        QTest::newRow("no to a used number") << "999"
                                             << "1000"
                                             << "Warnung"
                                             << "0999";
    }

    void declinedCopy()
    {
        QFETCH(QString, number);
        QFETCH(QString, external);
        QFETCH(QString, title);
        QFETCH(QString, after);

        DiaryFixture f;
        QVERIFY(f.insert("mxv", {{"id", 1}, {"entrycounter", 9}}));
        QVERIFY(f.insert("entry", report(1, number, 1)));
        QVERIFY(
            f.insert("entry_concern", {{"id", 1}, {"entry_id", 1}, {"description", "Bedenken"}, {"pos", 1}}));
        if (!external.isEmpty())
            QVERIFY(f.insert("external_entry_number", {{"number", external}, {"filepath", "/alt.bb2"}}));
        MXVDocument* doc = f.document();
        doc->createModels();

        MessageBoxRecorder boxes;
        // The queued No answers the warning of the second row.
        boxes.enqueue(QMessageBox::No);
        QCOMPARE(doc->copyEntry(0), -1);
        // The title is matched exactly, trailing blank included.
        QVERIFY(boxes.hasTitle(title));
        QCOMPARE(doc->transactionDepth(), 0);
        // Only the one report's number remains: 99999 unchanged, or 0999 after the widening.
        QCOMPARE(f.value("SELECT group_concat(number) FROM entry").toString(), after);
        QCOMPARE(f.count("entry_concern"), 1);
        // entrycounter is not advanced by a copy that was not made.
        QCOMPARE(f.value("SELECT entrycounter FROM mxv").toInt(), 9);
        QCOMPARE(doc->modelEntryAll()->rowCount(), 1);
    }
};

RVZ_TEST_MAIN(TestCopyEntry)
#include "tst_copyentry.moc"

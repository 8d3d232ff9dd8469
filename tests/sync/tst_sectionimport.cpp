/*
 * Tests that MXVReportSynchronisation copies each section of a report from an exchange file into a
 * diary, and that it copies media (images, photos, audio) as well. Each test builds a Setup with
 * the diary's report kTarget and an exchange file holding report kSource. It then calls one or
 * more import methods, flushes the diary's entry models with submitAll and reads the stored rows
 * back with plain SQL. A MessageBoxRecorder lives for the whole test, so every error box the
 * engine raises is captured and can be checked. The tests cover how NULL text is turned into empty
 * strings, that the diary gives its own ids, how types are routed and counted, what happens on -1
 * and 0 results, and which messages are shown.
 */
#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "sync/MXVReportSynchronisation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <functional>

using Importer = std::function<int(MXVReportSynchronisation&, int target, int source, QSqlDatabase, QString)>;
// Registers the callable type so QTest::addColumn and QFETCH can carry one importer per data row.
Q_DECLARE_METATYPE(Importer)

namespace {

// The diary's report that receives the rows, and the file's report they come from.
constexpr int kTarget = 1;
constexpr int kSource = 5;

// A default QVariant is null. In file rows it writes SQL NULL, and in expected maps it demands
// that the diary column stays NULL.
const QVariant kNull;

// A diary with one report and an exchange file beside it.
struct Setup
{
    // Members are destroyed in reverse order of declaration, so engine and file go before dir
    // removes the file's directory, and the diary outlives everything that points into its
    // document.
    DiaryFixture diary;
    QTemporaryDir dir;
    // Held by pointer so it can be built in the constructor, after the diary rows exist, at a path
    // inside dir.
    std::unique_ptr<ExchangeFileWriter> file;
    std::unique_ptr<MXVReportSynchronisation> engine;

    Setup()
    {
        // The mxv row and the report row are inserted before createModels, so the models are built
        // over a diary that already holds report kTarget.
        diary.insert("mxv", {{"id", 1}});
        diary.insert("entry", {{"id", kTarget}, {"number", "001 (Entwurf)"}});
        diary.document()->createModels();
        file = std::make_unique<ExchangeFileWriter>(dir.filePath("fixture.0123456789abcdefghi.bed"),
                                                    "fixture.bb2");
        file->addReport({{"id", kSource}});
        // The engine works on the diary's document, so the rows it imports go into that document's
        // models and reach the database only through submitAll.
        engine = std::make_unique<MXVReportSynchronisation>(diary.document());
    }

    // Writes every existing entry model of kTarget back to the diary and reports whether all of
    // them succeeded.
    bool submitAll()
    {
        bool ok = true;
        for (MXVSqlTableModel* model : diary.document()->existingEntryModels(kTarget))
            ok = model->submitAllAndFetch() && ok;
        return ok;
    }

    // The diary's rows of the report in a table, each as column -> value.
    QList<QVariantMap> rows(const QString& table, const QString& order = "id") const
    {
        QList<QVariantMap> result;
        QSqlQuery q(diary.db());
        // Table and order are spliced in as text because placeholders cannot name identifiers.
        // Ordering by id by default makes rows[0] the earliest inserted row, which the index
        // checks below rely on.
        q.prepare(QString("SELECT * FROM %1 WHERE entry_id = :e ORDER BY %2").arg(table, order));
        q.bindValue(":e", kTarget);
        // If the query fails, next() returns false and the result is simply an empty list.
        q.exec();
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                row.insert(r.fieldName(i), r.value(i));
            result << row;
        }
        return result;
    }
};

// importEntryAttendee already has the Importer signature, so a plain function serves. The other
// data rows use lambdas that supply the extra arguments and out-parameters and then drop them.
int attendees(MXVReportSynchronisation& e, int t, int s, QSqlDatabase db, QString p)
{
    return e.importEntryAttendee(t, s, db, p);
}

} // namespace

class TestSectionImport : public QObject
{
    Q_OBJECT

private slots:
    // Each importer: the row as the file holds it (NULLs where the diary wants
    // a text or a null), and the values that must arrive.
    void nullRules_data()
    {
        // Each data row names the importer, the diary table, the row as the file holds it, and the
        // values that must arrive in the diary.
        QTest::addColumn<Importer>("importer");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("fileRow");
        QTest::addColumn<QVariantMap>("expected");

        QTest::newRow("attendee") << Importer(attendees) << "entry_attendee"
                                  << QVariantMap{{"company_id", 12}, {"comment", kNull}, {"pos", 3}}
                                  << QVariantMap{{"company_id", 12}, {"comment", ""}, {"pos", 3}};
        // The id pairs the workforce import fills are not needed here, so the lambda gives it a
        // local list.
        QTest::newRow("workforce") << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db,
                                                  QString p) {
            QList<QPair<int, qint64>> pairs;
            return e.importEntryWorkforce(t, s, db, p, pairs);
        }) << "entry_workforce" << QVariantMap{{"company_id", 4},   {"comment", kNull},
                                               {"person_count", 3}, {"person_type", kNull},
                                               {"man_hours", 7.5},  {"pos", 1}}
                                   << QVariantMap{{"company_id", 4},   {"comment", ""},
                                                  {"person_count", 3}, {"person_type", ""},
                                                  {"man_hours", 7.5},  {"pos", 1}};
        QTest::newRow("time recording")
            << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db, QString p) {
                   // Called with diary workforce id 77 and file workforce id 40. The expected row
                   // shows workforce_id rewritten from 40 to 77, while the time columns stay NULL
                   // instead of turning into "".
                   return e.importEntryTimeRecording(77, 40, t, s, db, p);
               })
            << "entry_time_recording"
            << QVariantMap{{"workforce_id", 40}, {"person_count", 2}, {"person_type", kNull},
                           {"time_from", kNull}, {"time_to", kNull},  {"breaks", 30},
                           {"hours", 8.0},       {"pos", 2}}
            << QVariantMap{{"workforce_id", 77}, {"person_count", 2}, {"person_type", ""},
                           {"time_from", kNull}, {"time_to", kNull},  {"breaks", 30},
                           {"hours", 8.0},       {"pos", 2}};
        QTest::newRow("progress") << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db,
                                                 QString p) {
            int a, b, c;
            QHash<qint64, int> map;
            // The three counters and the id map are only there to satisfy the signature. This test
            // does not read them.
            return e.importEntryProgress(t, s, db, p, &a, &b, &c, map);
        }) << "entry_progress" << QVariantMap{{"type", 1},         {"description", kNull},
                                              {"company_id", 5},   {"date", "2015-03-09"},
                                              {"roomname", kNull}, {"roombook_number", kNull},
                                              {"pos", 1},          {"image_cnt", 0}}
                                  << QVariantMap{{"type", 1},       {"description", ""},
                                                 {"company_id", 5}, {"date", "2015-03-09"},
                                                 {"roomname", ""},  {"roombook_number", ""},
                                                 {"pos", 1},        {"image_cnt", 0}};
        QTest::newRow("task") << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db,
                                             QString p) {
            int a, b;
            return e.importEntryTask(t, s, db, p, &a, &b);
        }) << "entry_task" << QVariantMap{{"type", 2}, {"description", kNull}, {"company_id", 6}, {"pos", 4}}
                              << QVariantMap{{"type", 2}, {"description", ""}, {"company_id", 6}, {"pos", 4}};
        QTest::newRow("measure") << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db,
                                                QString p) {
            return e.importEntryConstructionmeasure(t, s, db, p);
        }) << "entry_constructionmeasure"
                                 << QVariantMap{{"description", kNull},
                                                {"timefrom", "07:00:00"},
                                                {"timeto", "09:30:00"},
                                                {"company_id", 2},
                                                {"location", "Achse 4"},
                                                {"kks", "K1"},
                                                {"pos", 1}}
                                 << QVariantMap{
                                        {"description", ""}, {"timefrom", "07:00:00"}, {"timeto", "09:30:00"},
                                        {"company_id", 2},   {"location", "Achse 4"},  {"kks", "K1"},
                                        {"pos", 1}};
        QTest::newRow("material")
            << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db, QString p) {
                   // Passing true keeps the document column. documentOnlyWhenReplacing shows that
                   // false clears it.
                   return e.importEntryConstructionmaterial(true, t, s, db, p);
               })
            << "entry_constructionmaterial"
            << QVariantMap{{"material", kNull},      {"quantity", 2.5},   {"unit", "m3"},
                           {"process", kNull},       {"company_id", 3},   {"material_temperature", 12},
                           {"conditions", kNull},    {"workflow", kNull}, {"note", kNull},
                           {"document", "plan.pdf"}, {"pos", 1}}
            << QVariantMap{{"material", ""},         {"quantity", 2.5}, {"unit", "m3"},
                           {"process", ""},          {"company_id", 3}, {"material_temperature", 12},
                           {"conditions", ""},       {"workflow", ""},  {"note", ""},
                           {"document", "plan.pdf"}, {"pos", 1}};
        QTest::newRow("delivery") << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db,
                                                 QString p) {
            return e.importEntryScheduleddelivery(true, t, s, db, p);
        }) << "entry_scheduleddelivery"
                                  << QVariantMap{{"deliverynumber", kNull},
                                                 {"deliveryindex", kNull},
                                                 {"deliverydate", "2015-03-12"},
                                                 {"company_id", 8},
                                                 {"comment", kNull},
                                                 {"document", "liste.pdf"},
                                                 {"pos", 2}}
                                  << QVariantMap{{"deliverynumber", ""},
                                                 {"deliveryindex", ""},
                                                 {"deliverydate", "2015-03-12"},
                                                 {"company_id", 8},
                                                 {"comment", ""},
                                                 {"document", "liste.pdf"},
                                                 {"pos", 2}};
        QTest::newRow("telephone notice")
            << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db, QString p) {
                   return e.importEntryTelephoneNotice(t, s, db, p);
               })
            << "entry_telephone_notice"
            << QVariantMap{{"description", kNull}, {"company_id", 9}, {"time", "11:15:00"}, {"pos", 1}}
            << QVariantMap{{"description", ""}, {"company_id", 9}, {"time", "11:15:00"}, {"pos", 1}};
        QTest::newRow("concern") << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db,
                                                QString p) { return e.importEntryConcern(t, s, db, p); })
                                 << "entry_concern"
                                 << QVariantMap{{"description", kNull}, {"company_id", kNull}, {"pos", 1}}
                                 << QVariantMap{{"description", ""}, {"company_id", kNull}, {"pos", 1}};
        QTest::newRow("equipment") << Importer([](MXVReportSynchronisation& e, int t, int s, QSqlDatabase db,
                                                  QString p) { return e.importEntryEquipment(t, s, db, p); })
                                   << "entry_equipment"
                                   << QVariantMap{{"equipment", kNull}, {"operating_zone", kNull},
                                                  {"company_id", 1},    {"entry_time", kNull},
                                                  {"exit_time", kNull}, {"operating_time", 120},
                                                  {"downtime", 15},     {"downtime_reasons", kNull},
                                                  {"comment", kNull},   {"pos", 1}}
                                   << QVariantMap{{"equipment", ""},    {"operating_zone", ""},
                                                  {"company_id", 1},    {"entry_time", kNull},
                                                  {"exit_time", kNull}, {"operating_time", 120},
                                                  {"downtime", 15},     {"downtime_reasons", ""},
                                                  {"comment", ""},      {"pos", 1}};
    }
    void nullRules()
    {
        QFETCH(Importer, importer);
        QFETCH(QString, table);
        QFETCH(QVariantMap, fileRow);
        QFETCH(QVariantMap, expected);

        // A fresh diary and file for every data row, so rows from one importer never meet another.
        Setup s;
        QVERIFY(s.diary.isValid() && s.file->isValid());
        MessageBoxRecorder boxes;
        // File ids that are free in the diary: they must not be taken over.
        QVariantMap row = fileRow;
        // Id 500 is not used in the diary, so a diary id different from 500 shows the engine does
        // not copy the file's id even when it would fit.
        row.insert("id", 500);
        row.insert("entry_id", kSource);
        // insert returns the id the file row received. Comparing it with 500 confirms the row was
        // stored as written.
        QCOMPARE(s.file->insert(table, row), 500);
        // A row of another report of the file stays behind.
        row.insert("id", 501);
        row.insert("entry_id", kSource + 1);
        // This copy belongs to report kSource + 1 and must not be imported. That is checked by
        // rows.size() being 1 below.
        QCOMPARE(s.file->insert(table, row), 501);

        const int result = importer(*s.engine, kTarget, kSource, s.file->db(), s.file->path());
        // One imported row makes every importer return 1, except the progress and task imports,
        // which return 0 here.
        QVERIFY(result == 1 || (result == 0 && (table == "entry_progress" || table == "entry_task")));
        QVERIFY(boxes.isEmpty());
        // The import only fills the models, so nothing is in the diary's tables until they are
        // submitted.
        QVERIFY(s.submitAll());

        const QList<QVariantMap> rows = s.rows(table);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0].value("id").toInt() != 500);
        QVERIFY(rows[0].value("id").toInt() != 501);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant actual = rows[0].value(it.key());
            // NULL-ness is compared first. A NULL and "" both give an empty toString, so the text
            // compare alone could not tell them apart.
            QVERIFY2(actual.isNull() == it.value().isNull(), qPrintable(it.key()));
            // Times go through the model as QTime, which the driver writes with milliseconds.
            QString text = actual.toString();
            // For example "07:00:00.000" is cut to "07:00:00" so that it matches the file value.
            if (text.endsWith(".000"))
                text.chop(4);
            if (!it.value().isNull())
                QVERIFY2(text == it.value().toString(), qPrintable(it.key() + ": " + actual.toString()));
        }
    }

    void workforceWithTimeRecordings()
    {
        Setup s;
        MessageBoxRecorder boxes;
        // Two workforce rows whose file ids are 31 and 32. company_id repeats the file id, so each
        // diary row can later be told apart.
        for (int w : {31, 32}) {
            s.file->insert("entry_workforce", {{"id", w},
                                               {"entry_id", kSource},
                                               {"company_id", w},
                                               {"comment", "Trupp"},
                                               {"person_count", 3},
                                               {"person_type", "Maurer"},
                                               {"pos", w}});
            // Three time recordings per workforce row, so each later import of recordings should
            // return 3.
            for (int t = 0; t < 3; ++t)
                s.file->insert("entry_time_recording", {{"entry_id", kSource},
                                                        {"workforce_id", w},
                                                        {"person_count", 1},
                                                        {"person_type", "Maurer"},
                                                        {"time_from", "07:00:00"},
                                                        {"time_to", "12:00:00"},
                                                        {"breaks", 0},
                                                        {"hours", 5.0},
                                                        {"pos", t}});
        }
        // A recording of a workforce row the report does not have.
        s.file->insert("entry_time_recording", {{"entry_id", kSource},
                                                {"workforce_id", 99},
                                                {"person_count", 1},
                                                {"person_type", "X"},
                                                {"pos", 9}});

        // The list starts with a stale pair. Its size of 2 afterwards shows the import leaves only
        // the pairs of the rows it imported.
        QList<QPair<int, qint64>> pairs{{1, 1}};
        QCOMPARE(s.engine->importEntryWorkforce(kTarget, kSource, s.file->db(), s.file->path(), pairs), 2);
        QCOMPARE(pairs.size(), 2);
        // Each pair holds the new diary id first and the file id second, in file order: 31, then
        // 32.
        QCOMPARE(pairs[0].second, qint64(31));
        QCOMPARE(pairs[1].second, qint64(32));
        QVERIFY(pairs[0].first != pairs[1].first);
        // The recordings are imported per workforce row, with the new and old ids from the pairs.
        // This is the order the caller must follow: first workforce, then time recordings.
        for (const auto& pair : pairs)
            QCOMPARE(s.engine->importEntryTimeRecording(pair.first, pair.second, kTarget, kSource,
                                                        s.file->db(), s.file->path()),
                     3);
        QVERIFY(s.submitAll());

        const QList<QVariantMap> workforce = s.rows("entry_workforce");
        QCOMPARE(workforce.size(), 2);
        const QList<QVariantMap> recordings = s.rows("entry_time_recording");
        // 2 × 3 = 6. The recording of workforce 99 is absent.
        QCOMPARE(recordings.size(), 6);
        QMap<int, int> perWorkforce;
        for (const QVariantMap& r : recordings)
            ++perWorkforce[r.value("workforce_id").toInt()];
        // Every recording now points at a diary workforce id, not at 31 or 32.
        QCOMPARE(perWorkforce.value(pairs[0].first), 3);
        QCOMPARE(perWorkforce.value(pairs[1].first), 3);
        // The new ids are those the workforce rows received in the diary.
        QCOMPARE(workforce[0].value("company_id").toInt(), 31);
        QCOMPARE(workforce[0].value("id").toInt(), pairs[0].first);
        QCOMPARE(workforce[1].value("id").toInt(), pairs[1].first);
        QVERIFY(boxes.isEmpty());
    }

    void progressRouting()
    {
        Setup s;
        // Types 1, 2, 2 and 3 get ids 100 to 103. The type 4 row gets id 17.
        int id = 100;
        for (int type : {1, 2, 2, 3, 4})
            s.file->insert("entry_progress", {{"id", type == 4 ? 17 : id++},
                                              {"entry_id", kSource},
                                              {"type", type},
                                              {"description", "d"},
                                              {"pos", 1}});
        // The -1 starting values show the import writes every counter.
        int delays = -1, obstructions = -1, acceptances = -1;
        // The map starts with a stale entry. Its size of 1 afterwards shows it ends up holding
        // only the imported type 4 row, keyed by its file id 17.
        QHash<qint64, int> deficiencies{{1, 1}};
        QCOMPARE(s.engine->importEntryProgress(kTarget, kSource, s.file->db(), s.file->path(), &delays,
                                               &obstructions, &acceptances, deficiencies),
                 0);
        // The counters count file rows by type: one of type 1, two of type 2, one of type 3. The
        // type 4 row goes into the map instead.
        QCOMPARE(delays, 1);
        QCOMPARE(obstructions, 2);
        QCOMPARE(acceptances, 1);
        QCOMPARE(deficiencies.size(), 1);
        QVERIFY(deficiencies.contains(17));
        QVERIFY(s.submitAll());
        // The value stored under key 17 is the diary id of the copied row, and that row still has
        // type 4.
        QCOMPARE(
            s.diary
                .value(QString("SELECT type FROM entry_progress WHERE id = %1").arg(deficiencies.value(17)))
                .toInt(),
            4);
        // All five rows arrive, whatever their type. The routing only decides where each one is
        // counted.
        QCOMPARE(s.diary.count("entry_progress"), 5);
    }

    void wrongTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("type");
        // Judging by progressRouting, progress accepts types 1 to 4. These rows hold types outside
        // that range, or text.
        QTest::newRow("progress 5") << "entry_progress" << QVariant(5);
        QTest::newRow("progress 0") << "entry_progress" << QVariant(0);
        QTest::newRow("progress text") << "entry_progress" << QVariant("vier");
        QTest::newRow("task 3") << "entry_task" << QVariant(3);
        QTest::newRow("task null") << "entry_task" << QVariant();
        QTest::newRow("photo 6") << "entry_photo" << QVariant(6);
        QTest::newRow("photo 0") << "entry_photo" << QVariant(0);
    }
    void wrongTypes()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, type);
        Setup s;
        MessageBoxRecorder boxes;
        // A valid first row comes before the invalid one, so the import must still give -1 after
        // it has already handled a good row.
        s.file->insert(table, {{"entry_id", kSource}, {"type", 1}, {"pos", 1}});
        s.file->insert(table, {{"entry_id", kSource}, {"type", type}, {"pos", 2}});
        // Out-parameters for the three importers. Each call uses only as many as its signature
        // needs.
        int a, b, c, d, e;
        QHash<qint64, int> map;
        int result = 0;
        if (table == "entry_progress")
            result = s.engine->importEntryProgress(kTarget, kSource, s.file->db(), s.file->path(), &a, &b, &c,
                                                   map);
        else if (table == "entry_task")
            result = s.engine->importEntryTask(kTarget, kSource, s.file->db(), s.file->path(), &a, &b);
        else
            result = s.engine->importEntryPhoto(kTarget, kSource, s.file->db(), s.file->path(), {}, {}, &a,
                                                &b, &c, &d, &e);
        // An invalid type ends the import with -1, and no box is shown for it.
        QCOMPARE(result, -1);
        QVERIFY(boxes.isEmpty());
    }

    void documentOnlyWhenReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replacing") << true << "plan.pdf";
        // When not replacing, the document column arrives as "" even though the file names one.
        QTest::newRow("new report") << false << "";
    }
    void documentOnlyWhenReplacing()
    {
        QFETCH(bool, replace);
        QFETCH(QString, expected);
        Setup s;
        s.file->insert("entry_constructionmaterial", {{"entry_id", kSource},
                                                      {"material", "Beton"},
                                                      {"material_temperature", 0},
                                                      {"document", "plan.pdf"},
                                                      {"pos", 1}});
        s.file->insert("entry_scheduleddelivery", {{"entry_id", kSource},
                                                   {"deliverynumber", "1"},
                                                   {"deliverydate", "2015-03-10"},
                                                   {"document", "plan.pdf"},
                                                   {"pos", 1}});
        // Both importers take the same replace flag as their first argument, and each returns 1
        // for its one row.
        QCOMPARE(s.engine->importEntryConstructionmaterial(replace, kTarget, kSource, s.file->db(),
                                                           s.file->path()),
                 1);
        QCOMPARE(
            s.engine->importEntryScheduleddelivery(replace, kTarget, kSource, s.file->db(), s.file->path()),
            1);
        QVERIFY(s.submitAll());
        QCOMPARE(s.rows("entry_constructionmaterial").value(0).value("document").toString(), expected);
        QCOMPARE(s.rows("entry_scheduleddelivery").value(0).value("document").toString(), expected);
    }

    void emptyReportAppendsNothing()
    {
        Setup s;
        MessageBoxRecorder boxes;
        // The file has no equipment or concern rows for kSource, so both imports return 0 and no
        // error is shown.
        QCOMPARE(s.engine->importEntryEquipment(kTarget, kSource, s.file->db(), s.file->path()), 0);
        QCOMPARE(s.engine->importEntryConcern(kTarget, kSource, s.file->db(), s.file->path()), 0);
        QVERIFY(boxes.isEmpty());
        // Nothing was appended to the equipment model of report kTarget.
        QCOMPARE(s.diary.document()->modelEntryEquipment(kTarget)->rowCount(), 0);
    }

    void failedQueryShowsTheTable()
    {
        Setup s;
        MessageBoxRecorder boxes;
        // Without the table in the file, the engine's query on it fails.
        QVERIFY(s.file->exec("DROP TABLE entry_concern"));
        // A failed query gives -1 and exactly one critical box. Its text starts with the table
        // name and the file path.
        QCOMPARE(s.engine->importEntryConcern(kTarget, kSource, s.file->db(), s.file->path()), -1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Die Tabelle 'entry_concern' der Datei\n") +
                                             s.file->path() +
                                             QStringLiteral("\n konnte nicht importiert werden.\n")));
        QVERIFY(boxes.last().text.contains("entry_concern", Qt::CaseInsensitive));
    }

    void failedAppendEndsTheImport()
    {
        Setup s;
        MessageBoxRecorder boxes;
        // A value the diary's model cannot take: the column is missing in the diary.
        QVERIFY(s.diary.document()->modelEntryAttendee(kTarget));
        s.file->insert("entry_attendee", {{"entry_id", kSource}, {"comment", "a"}, {"pos", 1}});
        // The models are removed before the column is renamed and are built again afterwards, so
        // the attendee model is based on a table that has no pos column.
        s.diary.document()->deleteModels();
        QSqlQuery q(s.diary.db());
        QVERIFY(q.exec("ALTER TABLE entry_attendee RENAME COLUMN pos TO position"));
        s.diary.document()->createModels();
        // Appending to the model fails, and this ends the import with -1 without a message box,
        // unlike a failed query.
        QCOMPARE(s.engine->importEntryAttendee(kTarget, kSource, s.file->db(), s.file->path()), -1);
        QVERIFY(boxes.isEmpty());
    }

    // --- media -----------------------------------------------------------------

    void photos()
    {
        Setup s;
        MessageBoxRecorder boxes;
        // Three pictures in the file, but the photos name only 40 and 41. Picture 42 must not be
        // copied.
        const int shared = s.file->addImage(40);
        const int single = s.file->addImage(41);
        s.file->addImage(42); // named by no photo of the report
        // Two photos of type 1 share picture 40. The first has relation 17 and NULL caption and
        // comment, and the second has relation -1.
        s.file->addPhoto(kSource, 1, shared, {{"relation_id", 17}, {"caption", kNull}, {"comment", kNull}});
        s.file->addPhoto(kSource, 1, shared, {{"relation_id", -1}});
        s.file->addPhoto(kSource, 5, single, {{"pos", 2}});
        // Picture 99 is not in the file. This is not an error: the photo arrives with picture id
        // 0.
        s.file->addPhoto(kSource, 5, 99, {{"pos", 3}}); // a picture the file lacks
        const int imagesBefore = s.diary.count("image");

        // The map starts with a stale entry. It ends with 2 entries, keyed by the file picture ids
        // 40 and 41.
        QHash<qint64, int> images{{1, 1}};
        QCOMPARE(
            MXVReportSynchronisation::importImages(kTarget, kSource, s.file->db(), s.file->path(), images),
            0);
        // Two pictures named by photos were copied. 42 was skipped, and 99 could not be found.
        QCOMPARE(images.size(), 2);
        // Two photos sharing one picture share one new image row.
        QCOMPARE(s.diary.count("image"), imagesBefore + 2);
        // The copied bytes must be exactly the JPEG the file holds for picture 40.
        QCOMPARE(s.diary.value(QString("SELECT image FROM image WHERE id = %1").arg(images.value(40)))
                     .toByteArray(),
                 ExchangeFileWriter::jpeg());

        // The -1 starting values show the photo import writes all five counters.
        int counts[5] = {-1, -1, -1, -1, -1};
        // The photo import gets the new picture ids and a relation map from file id 17 to diary id
        // 240.
        QCOMPARE(s.engine->importEntryPhoto(kTarget, kSource, s.file->db(), s.file->path(), images,
                                            {{17, 240}}, &counts[0], &counts[1], &counts[2], &counts[3],
                                            &counts[4]),
                 0);
        // Two photos of type 1 and two of type 5 give 2 in the first and fifth counters and 0 in
        // the others.
        QCOMPARE(QList<int>(std::begin(counts), std::end(counts)), QList<int>({2, 0, 0, 0, 2}));
        QVERIFY(s.submitAll());
        const QList<QVariantMap> rows = s.rows("entry_photo");
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].value("photo_image_id").toInt(), images.value(40));
        // Relation 17 is mapped to 240, and the -1 relation of the next row becomes 0.
        QCOMPARE(rows[0].value("relation_id").toInt(), 240);
        QCOMPARE(rows[0].value("caption").toString(), QString(""));
        // A NULL caption arrives as an empty string, not as NULL.
        QVERIFY(!rows[0].value("caption").isNull());
        QCOMPARE(rows[1].value("photo_image_id").toInt(), images.value(40));
        QCOMPARE(rows[1].value("relation_id").toInt(), 0);
        QCOMPARE(rows[2].value("photo_image_id").toInt(), images.value(41));
        // The photo whose picture was missing gets picture id 0.
        QCOMPARE(rows[3].value("photo_image_id").toInt(), 0);
        QVERIFY(boxes.isEmpty());
    }

    void imageInsertFails()
    {
        Setup s;
        MessageBoxRecorder boxes;
        s.file->addPhoto(kSource, 1, s.file->addImage(40));
        s.file->addPhoto(kSource, 1, s.file->addImage(41));
        QSqlQuery q(s.diary.db());
        // The trigger lets the first picture in and aborts every later insert, so the second copy
        // fails with the trigger's message.
        QVERIFY(q.exec(
            "CREATE TRIGGER second_image BEFORE INSERT ON image WHEN (SELECT count(*) FROM image) >= 1 "
            "BEGIN SELECT RAISE(ABORT, 'kein Platz'); END"));
        QHash<qint64, int> images;
        QCOMPARE(
            MXVReportSynchronisation::importImages(kTarget, kSource, s.file->db(), s.file->path(), images),
            -1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        QVERIFY(boxes.last().text.startsWith("Die Tabelle 'image' der Datei\n"));
        QVERIFY(boxes.last().text.contains("kein Platz"));
        // The first new picture stays for the caller to delete, and is named.
        QCOMPARE(s.diary.count("image"), 1);
        QCOMPARE(images.size(), 1);
        QCOMPARE(s.diary.count("image", QString("id = %1").arg(images.value(40))), 1);
    }

    void audio_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<int>("askFor");
        QTest::addColumn<int>("expected"); // 1: a new id
        QTest::addColumn<QString>("message");
        // "copied" asks for the file's row 3. "missing row" asks for id 4, which the file lacks,
        // and gets 0 with no box. "null date" gets -1 and a box mentioning NOT NULL.
        QTest::newRow("copied") << QVariantMap{{"id", 3}} << 3 << 1 << "";
        QTest::newRow("missing row") << QVariantMap{{"id", 3}} << 4 << 0 << "";
        QTest::newRow("null date") << QVariantMap{{"id", 3}, {"recording_date", kNull}} << 3 << -1
                                   << "NOT NULL";
    }
    void audio()
    {
        QFETCH(QVariantMap, row);
        QFETCH(int, askFor);
        QFETCH(int, expected);
        QFETCH(QString, message);
        Setup s;
        MessageBoxRecorder boxes;
        // Ids of the file are not those of the diary.
        s.diary.insert("audio", {{"recording", QByteArray("x")},
                                 {"recording_date", "2015-01-01"},
                                 {"recording_time", "10:00:00"},
                                 {"recording_status", 0}});
        s.file->addAudio(row);
        const int result = MXVReportSynchronisation::importAudio(askFor, s.file->db(), s.file->path());
        if (expected == 1) {
            // A copy returns the new diary id, and the row keeps the file's recording bytes and
            // date.
            QVERIFY(result > 1);
            QCOMPARE(
                s.diary.value(QString("SELECT recording FROM audio WHERE id = %1").arg(result)).toByteArray(),
                QByteArray("RIFF-dictation"));
            QCOMPARE(s.diary.value(QString("SELECT recording_date FROM audio WHERE id = %1").arg(result))
                         .toString(),
                     QString("2015-03-10"));
        } else {
            QCOMPARE(result, expected);
        }
        if (message.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
            QVERIFY(boxes.last().text.startsWith("Die Tabelle 'audio' der Datei\n"));
            QVERIFY2(boxes.last().text.contains(message), qPrintable(boxes.last().text));
        }
        // Only a successful copy adds a row. A missing row or a failed insert leaves just the
        // pre-existing one.
        QCOMPARE(s.diary.count("audio"), expected == 1 ? 2 : 1);
    }
};

RVZ_TEST_MAIN(TestSectionImport)
#include "tst_sectionimport.moc"

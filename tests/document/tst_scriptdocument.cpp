/*
 * Exercises MXVDocument's script side in a real QScriptEngine. registerScriptDocument publishes a
 * "document" object through which scripts reach per-report table models, append rows, read and
 * write by row or id, submit or revert, nest transactions and call small helper services. Most
 * tests fill a diary with fillDiary and call createModels before registering, then run scripts and
 * read the database back through the fixture. Value conversion is checked directly on
 * variantToScriptValue, and cleanup restores the locale that number2Locale sets.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVScriptDocument.h"
#include "document/MXVScriptSqlTableModel.h"
#include "document/MXVSqlTableModel.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QScriptEngine>

// Scripts run in a real script engine over a diary made from the schema script.
class TestScriptDocument : public QObject
{
    Q_OBJECT

    // Report 1 with one workforce row; no other rows.
    static bool fillDiary(DiaryFixture& f)
    {
        // The inserts are chained with &&, so the first failing one stops the rest and the result
        // is false. The id_generator counters match the ids used here, and headCounts relies on
        // the workforce row having id 30.
        return f.insert("mxv", {{"id", 1}, {"entrycounter", 1}}) &&
               f.insert("id_generator", {{"id_table", "entry"}, {"id_counter", 1}}) &&
               f.insert("id_generator", {{"id_table", "entry_workforce"}, {"id_counter", 30}}) &&
               f.insert("entry",
                        {{"id", 1}, {"number", "001 (Entwurf)"}, {"progress", "<p>Gut <b>voran</b></p>"}}) &&
               f.insert("entry_workforce", {{"id", 30},
                                            {"entry_id", 1},
                                            {"comment", ""},
                                            {"person_count", 0},
                                            {"person_type", ""},
                                            {"pos", 1}});
    }

    // Evaluates a script; a thrown error fails the calling test through the returned text.
    static QScriptValue run(QScriptEngine& engine, const QString& script)
    {
        // The result comes back even after an uncaught exception, then holding the error; callers
        // compare it with an expected value, so a script error shows up as a mismatch with its
        // text in the warning.
        const QScriptValue result = engine.evaluate(script);
        if (engine.hasUncaughtException())
            qWarning() << "script error:" << result.toString();
        return result;
    }

private slots:
    // Runs after every test, so a locale set by number2Locale does not carry into later tests.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void scriptsReadAndWriteTheDiary()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        QScriptEngine engine;
        doc->registerScriptDocument(&engine);

        // A script that reads one section of many reports (an album reads the
        // photos) builds that section of each report, not every section.
        QCOMPARE(run(engine,
                     "document.modelEntryPhoto3(1).rowCount() + document.modelEntryWorkforce(1).rowCount()")
                     .toInt32(),
                 1);
        // existingEntryModels lists only the models already built for report 1: after the script,
        // just the two section-only ones it asked for.
        const QList<MXVSqlTableModel*> built = doc->existingEntryModels(1);
        QCOMPARE(built.size(), 2);
        QVERIFY(built.contains(doc->modelEntrySectionOnly(MXVDocument::SectionPhoto3, 1)));
        QVERIFY(built.contains(doc->modelEntrySectionOnly(MXVDocument::SectionWorkforce, 1)));
        // The document's own accessors still build the rest.
        QCOMPARE(doc->modelEntryWorkforce(1)->rowCount(), 1);
        // Once the document's full accessor has run, report 1 has a model for every section,
        // EntrySectionCount of them.
        QCOMPARE(doc->existingEntryModels(1).size(), int(MXVDocument::EntrySectionCount));

        // A new report with an attendee, written and read back through a second wrapper.
        const QScriptValue id = run(engine, R"(
            var entries = document.modelEntryAll();
            var row = document.appendEntry();
            entries.submitAll();
            var id = entries.data(row, "id");
            var a = document.appendEntryAttendee(id);
            var attendees = document.modelEntryAttendee(id);
            attendees.setData(a, "comment", "Polier");
            attendees.setData(a, "company_id", 7);
            attendees.submitAll();
            id;
        )");
        QVERIFY(!engine.hasUncaughtException());
        QVERIFY(id.isNumber());
        const int entryId = id.toInt32();
        // Two reports now: fillDiary's report 1 and the new one.
        QCOMPARE(f.count("entry"), 2);
        QCOMPARE(
            f.value(QString("SELECT comment || '|' || company_id FROM entry_attendee WHERE entry_id = %1")
                        .arg(entryId))
                .toString(),
            QString("Polier|7"));
        // A second wrapper reads the committed row. fieldIndex gives 3 for comment and -1 for an
        // unknown name, and rowById gives -1 for an unknown id. An out-of-range row or unknown
        // column yields a value that join prints as empty, hence the two empty fields.
        QCOMPARE(run(engine, QString(R"(
            var again = document.modelEntryAttendee(%1);
            [again.rowCount(), again.data(0, "comment"), again.fieldIndex("comment"), again.fieldIndex("nix"),
             again.data(5, "comment"), again.data(0, "nix"), again.rowById(-3)].join("/");
        )")
                                 .arg(entryId))
                     .toString(),
                 QString("1/Polier/3/-1///-1"));

        // Edit by id, then throw the edit away; edit again and write it.
        const int attendeeId = f.value("SELECT id FROM entry_attendee").toInt();
        // Results in order: the edit by id succeeds and reads back before saving; revertAll drops
        // it, so Polier returns; a second revertAll with nothing pending still answers true; id
        // 999 gives false and an empty read; the last edit is submitted with true and reaches the
        // database.
        QCOMPARE(run(engine, QString(R"(
            var m = document.modelEntryAttendee(%1);
            var results = [m.setDataById(%2, "comment", "Bauleiter"), m.dataById(%2, "comment"), m.revertAll(),
                           m.dataById(%2, "comment"), m.revertAll(), m.setDataById(999, "comment", "x"),
                           m.dataById(999, "comment")];
            m.setDataById(%2, "comment", "Vorarbeiter");
            results.push(m.submitAll());
            results.join("/");
        )")
                                 .arg(entryId)
                                 .arg(attendeeId))
                     .toString(),
                 QString("true/Bauleiter/true/Polier/true/false//true"));
        QCOMPARE(f.value("SELECT comment FROM entry_attendee").toString(), QString("Vorarbeiter"));

        // Rich report texts reach the script as plain text; a photo appended by a script is dated today.
        QCOMPARE(run(engine, "document.modelEntryAll().data(0, 'progress')").toString(),
                 QString("Gut voran"));
        // appendEntryPhoto1 returns the new row, 0 as report 1 had no photos; the stored row
        // carries the caption and today's date.
        QCOMPARE(run(engine, R"(
            var p = document.appendEntryPhoto1(1, "Kran", 0);
            document.modelEntryPhoto1(1).submitAll();
            p;
        )")
                     .toInt32(),
                 0);
        QCOMPARE(f.value("SELECT date FROM entry_photo").toDate(), QDate::currentDate());
        QCOMPARE(f.value("SELECT caption FROM entry_photo").toString(), QString("Kran"));
    }

    // An invalid or null QVariant, whether text, int or date, becomes script null. Dates and times
    // become ISO strings. Numbers of each tested width become script numbers, and 5000000001
    // prints exactly. Rich text loses its tags and decodes &amp;, and a byte array becomes a
    // string.
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid") << QVariant() << "null"
                                 << "null";
        QTest::newRow("null text") << QVariant(QVariant::String) << "null"
                                   << "null";
        QTest::newRow("null int") << QVariant(QVariant::Int) << "null"
                                  << "null";
        QTest::newRow("null date") << QVariant(QVariant::Date) << "null"
                                   << "null";
        QTest::newRow("empty text") << QVariant(QString("")) << "string"
                                    << "";
        QTest::newRow("rich text") << QVariant("<p>Beton <b>C25/30</b> &amp; Stahl</p>") << "string"
                                   << "Beton C25/30 & Stahl";
        QTest::newRow("plain text") << QVariant("Mängel") << "string"
                                    << "Mängel";
        QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << "string"
                              << "2026-03-05";
        QTest::newRow("time") << QVariant(QTime(7, 30, 5)) << "string"
                              << "07:30:05";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(7, 30))) << "string"
                                   << "2026-03-05T07:30:00";
        QTest::newRow("int") << QVariant(-42) << "number"
                             << "-42";
        QTest::newRow("long long") << QVariant(qlonglong(5000000001)) << "number"
                                   << "5000000001";
        QTest::newRow("unsigned") << QVariant(4000000000u) << "number"
                                  << "4000000000";
        QTest::newRow("double") << QVariant(2.5) << "number"
                                << "2.5";
        QTest::newRow("bool") << QVariant(true) << "boolean"
                              << "true";
        QTest::newRow("byte array") << QVariant(QByteArray("abc")) << "string"
                                    << "abc";
    }

    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QScriptEngine engine;
        const QScriptValue v = MXVScriptSqlTableModel::variantToScriptValue(&engine, value);
        // isNull is tested first, so a null value never counts as another kind.
        const QString actual = v.isNull()     ? "null"
                               : v.isNumber() ? "number"
                               : v.isBool()   ? "boolean"
                               : v.isString() ? "string"
                                              : "other";
        QCOMPARE(actual, kind);
        engine.globalObject().setProperty("v", v);
        // The text form comes from the engine's own String(), the way a script would see the
        // value.
        QCOMPARE(engine.evaluate("String(v)").toString(), text);
    }

    // Values read from the diary's own columns.
    void modelValues()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        // A progress row of type 1 is read back through modelEntryDelay, so that model shows it;
        // company_id is left unset on purpose.
        QVERIFY(f.insert("entry_progress", {{"id", 5},
                                            {"entry_id", 1},
                                            {"type", 1},
                                            {"description", "Verzug"},
                                            {"date", "2026-02-03"},
                                            {"pos", 1}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        QScriptEngine engine;
        doc->registerScriptDocument(&engine);
        // The unset company reads as script null, the date as an ISO string and pos as a number.
        QCOMPARE(run(engine, R"(
            var m = document.modelEntryDelay(1);
            [m.data(0, "company_id") === null, typeof m.data(0, "date"), m.data(0, "date"),
             typeof m.data(0, "pos"), m.dataById(5, "description")].join("/");
        )")
                     .toString(),
                 QString("true/string/2026-02-03/number/Verzug"));
    }

    // Two decimals with the default locale's separators: 3.14159 gives 3,14 in German and 1234.5
    // gives 1.234,50. Text that is not a number gives 0, while the text '2.5' is read as 2.5 and
    // gives 2,50.
    void number2Locale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de pi") << german << "3.14159"
                               << "3,14";
        QTest::newRow("de thousands") << german << "1234.5"
                                      << "1.234,50";
        QTest::newRow("de text") << german << "'abc'"
                                 << "0,00";
        QTest::newRow("de numeric text") << german << "'2.5'"
                                         << "2,50";
        QTest::newRow("en pi") << english << "3.14159"
                               << "3.14";
        QTest::newRow("en thousands") << english << "1234.5"
                                      << "1,234.50";
        QTest::newRow("en text") << english << "'abc'"
                                 << "0.00";
    }

    // A bare MXVDocument without a diary is enough here; cleanup restores the locale set just
    // before.
    void number2Locale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        MXVDocument doc;
        QScriptEngine engine;
        doc.registerScriptDocument(&engine);
        QCOMPARE(run(engine, "document.number2Locale(" + argument + ")").toString(), expected);
    }

    // getTranslation returns empty strings for 0 and 23 and texts for 1, 8 and 22, some with %1
    // placeholders. checkPhotoAlbumEntryId returns the number 1 for an id set through
    // setPhotoAlbumEntryIds and 0 for others.
    void smallServices()
    {
        MXVDocument doc;
        doc.setPhotoAlbumEntryIds({4, 9});
        doc.setPhotoAlbumPhotosPerPage(6);
        QScriptEngine engine;
        doc.registerScriptDocument(&engine);
        QCOMPARE(run(engine, R"(
            [document.getTranslation(0) === "", document.getTranslation(23) === "", document.getTranslation(8),
             document.getTranslation(1), document.getTranslation(22), typeof document.checkPhotoAlbumEntryId(9),
             document.checkPhotoAlbumEntryId(9), document.checkPhotoAlbumEntryId(5), document.isWindows(),
             document.getPhotoAlbumPhotosPerPage()].join("/");
        )")
                     .toString(),
                 QString("true/true/Arbeitsabläufe: %1/zur&uumlck/Bild %1 von %2 von Wichtige Baumaßnahmen/"
                         "number/1/0/1/6"));
        // A page count set by the script is seen by the C++ getter.
        run(engine, "document.setPhotoAlbumPageCnt(3)");
        QCOMPARE(doc.getPhotoAlbumPageCnt(), 3);

        // Two calls give different paths with the requested suffix, neither file exists yet, and
        // the document remembers the later one as lastScriptTempFile.
        const QStringList paths =
            run(engine, "[document.getFreeTempFile('.pdf'), document.getFreeTempFile('.pdf')]")
                .toVariant()
                .toStringList();
        QCOMPARE(paths.size(), 2);
        QVERIFY(paths.at(0) != paths.at(1));
        QVERIFY(paths.at(0).endsWith(".pdf"));
        QVERIFY(!QFileInfo::exists(paths.at(0)) && !QFileInfo::exists(paths.at(1)));
        QCOMPARE(doc.lastScriptTempFile(), paths.at(1));
    }

    // Head counts of an imported workforce row: counts spread over time recording
    // rows, their sum and the distinct types on the workforce row.
    void headCounts_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("timeRows");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("types");
        // 2 Maurer, 0 Polier, 3 Maurer give time rows only for the nonzero counts, a total of 2 +
        // 0 + 3 = 5, and the distinct types in first-seen order, zero-count Polier included. With
        // 0 '', 2 B, 0 '' only B remains.
        QTest::newRow("repeated type, zero count")
            << "2, 'Maurer', 0, 'Polier', 3, 'Maurer'" << QStringList{"2 Maurer", "3 Maurer"} << 5
            << "Maurer, Polier";
        QTest::newRow("three types") << "1, 'A', 1, 'B', 1, 'C'" << QStringList{"1 A", "1 B", "1 C"} << 3
                                     << "A, B, C";
        QTest::newRow("empty first type") << "0, '', 2, 'B', 0, ''" << QStringList{"2 B"} << 2 << "B";
    }

    void headCounts()
    {
        QFETCH(QString, arguments);
        QFETCH(QStringList, timeRows);
        QFETCH(int, total);
        QFETCH(QString, types);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        QScriptEngine engine;
        doc->registerScriptDocument(&engine);
        run(engine, "document.setTimeRecordingData4PocketPcImport(1, 0, " + arguments + ");");
        QVERIFY(!engine.hasUncaughtException());

        // Nothing is written until the script submits.
        QCOMPARE(f.count("entry_time_recording"), 0);
        MXVSqlTableModel* times = doc->modelEntryTimeRecording(1);
        QStringList rows;
        for (int row = 0; row < times->rowCount(); ++row) {
            // Every new time row points at workforce row 30, the one fillDiary made.
            QCOMPARE(times->dataByRow(row, "workforce_id", Qt::EditRole).toInt(), 30);
            rows << times->dataByRow(row, "person_count", Qt::EditRole).toString() + " " +
                        times->dataByRow(row, "person_type", Qt::EditRole).toString();
        }
        QCOMPARE(rows, timeRows);
        // Once the script submits both models, the workforce row holds the total and the joined
        // types, and the stored time rows match the model's rows in number.
        run(engine,
            "document.modelEntryWorkforce(1).submitAll(); document.modelEntryTimeRecording(1).submitAll();");
        QCOMPARE(f.value("SELECT person_count || '|' || person_type FROM entry_workforce WHERE id = 30")
                     .toString(),
                 QString("%1|%2").arg(total).arg(types));
        QCOMPARE(f.count("entry_time_recording", "workforce_id = 30"), timeRows.size());
    }

    void transactions()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        QScriptEngine engine;
        doc->registerScriptDocument(&engine);

        // An end without its begin is the script's error, and changes nothing.
        const QScriptValue error = engine.evaluate("document.endTransaction(); 'after';");
        QVERIFY(engine.hasUncaughtException());
        QVERIFY(error.isError());
        QCOMPARE(doc->transactionDepth(), 0);
        engine.clearExceptions();

        run(engine, R"(
            document.beginTransaction();
            document.beginTransaction();
            var r = document.appendEntryConcern(1);
            document.modelEntryConcern(1).setData(r, "description", "Statik");
            document.modelEntryConcern(1).submitAll();
            document.endTransaction();
        )");
        // Two begins and one end leave depth 1; the second end below closes it, after which the
        // concern is in the database and a further end raises an error again.
        QCOMPARE(doc->transactionDepth(), 1);
        run(engine, "document.endTransaction();");
        QVERIFY(!engine.hasUncaughtException());
        QCOMPARE(doc->transactionDepth(), 0);
        QCOMPARE(f.value("SELECT description FROM entry_concern").toString(), QString("Statik"));
        engine.evaluate("document.endTransaction();");
        QVERIFY(engine.hasUncaughtException());
        QCOMPARE(doc->transactionDepth(), 0);
    }

    // The engine owns the script document; each registration makes a new one,
    // and a wrapper kept past the models' end reads nothing.
    void ownership()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        // QPointers turn null when their objects are deleted, which shows below who owned them.
        QPointer<QObject> first, second;
        {
            QScriptEngine engine;
            doc->registerScriptDocument(&engine);
            first = engine.globalObject().property("document").toQObject();
            QVERIFY(qobject_cast<MXVScriptDocument*>(first));
            run(engine, "var kept = document.modelEntryWorkforce(1);");
            QCOMPARE(run(engine, "kept.rowCount()").toInt32(), 1);
            // Registering again replaces the global document with a new object.
            doc->registerScriptDocument(&engine);
            second = engine.globalObject().property("document").toQObject();
            QVERIFY(second && second != first);

            // After deleteModels the kept wrapper reports no rows, an empty value and a failed
            // submit.
            doc->deleteModels();
            QCOMPARE(
                run(engine, "[kept.rowCount(), kept.data(0, 'id'), kept.submitAll()].join('/')").toString(),
                QString("0//false"));
        }
        // Both script documents, the replaced one included, were deleted with the engine at the
        // end of the block.
        QVERIFY(!first);
        QVERIFY(!second);
        QCOMPARE(doc->transactionDepth(), 0);
    }
};

RVZ_TEST_MAIN(TestScriptDocument)
#include "tst_scriptdocument.moc"

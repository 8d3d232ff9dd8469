/*
 * Checks that locking a diary report, or freezing its companies, replaces each company named in
 * its section rows with a copy under the negated category. It also checks that those rows are
 * re-pointed at the copy while the original stays editable. Each test builds a fresh DiaryFixture,
 * fills it with fill(), calls createModels() on its document, then locks or freezes through
 * MXVDocument and reads the results back with plain SQL through companyRow and companyOf. The
 * scenarios cover copy order and ids from id_generator, one copy shared by repeated references, a
 * model still fetching rows, the last usable id, and rollback when a trigger aborts a write
 * part-way.
 */
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QSqlQuery>
#include <QSqlRecord>

// One private slot per scenario; the static helpers build and read rows so every slot starts from
// the same filled diary.
class TestFrozenCompanies : public QObject
{
    Q_OBJECT

    static QVariantMap report(int id, const QString& number)
    {
        // Builds one entry row; the id fills the last digit of inspection_date, so it only gives a
        // well-formed value for ids 1 to 9, enough for the three reports fill() inserts. The
        // number carries a " (Entwurf)" suffix that locking is expected to strip.
        return {{"id", id},
                {"number", number},
                {"locked", 0},
                {"inspection_date", QStringLiteral("2026-03-0%1").arg(id)},
                {"progress", QStringLiteral("<p>ok</p>")},
                {"tests", QStringLiteral("<p>ok</p>")},
                {"interventions", QStringLiteral("<p>ok</p>")},
                {"special_incidents", QStringLiteral("<p>ok</p>")},
                {"notice", QStringLiteral("<p>ok</p>")}};
    }

    static QVariantMap company(int id, int category, int pos, const QString& name)
    {
        // Builds one company row whose columns other than id, category, company and pos are the
        // same for every company, so a copy can be compared column by column with companyRow; the
        // non-ASCII text checks that copying keeps such characters intact.
        return {{"id", id},
                {"category", category},
                {"type", "Bauleitung"},
                {"firstname", "Jörg"},
                {"lastname", "Müller"},
                {"company", name},
                {"street", "Hauptstraße 1"},
                {"plz", "12345"},
                {"city", "Köln"},
                {"telephone", "0221 1"},
                {"telefax", "0221 2"},
                {"mobile", "0170 3"},
                {"email", "info@example.test"},
                {"pos", pos}};
    }

    // Report 1 names person 7 and firm 12 (twice), an already frozen firm 20,
    // and company ids 0, NULL and 999 (in neither list); report 2 names firm
    // 12; report 3 names nobody.
    static bool fill(DiaryFixture& f)
    {
        // Categories 1 and 2 are the two lists and -2 marks a frozen copy in list 2; the counter
        // of 20 makes the first copies 21 and 22. The time-recording row points at 12 through
        // workforce_id, not company_id, and is expected to stay untouched.
        return f.insert("company", company(7, 1, 1, "Planungsbüro Süd")) &&
               f.insert("company", company(8, 1, 2, "Ingenieurbüro")) &&
               f.insert("company", company(12, 2, 1, "Beton Bau GmbH")) &&
               f.insert("company", company(20, -2, 2, "Dach & Fach")) &&
               f.insert("id_generator", {{"id_table", "company"}, {"id_counter", 20}}) &&
               f.insert("entry", report(1, "001 (Entwurf)")) &&
               f.insert("entry", report(2, "002 (Entwurf)")) &&
               f.insert("entry", report(3, "003 (Entwurf)")) &&
               f.insert("entry_attendee", {{"id", 1}, {"entry_id", 1}, {"company_id", 7}}) &&
               f.insert("entry_workforce", {{"id", 1}, {"entry_id", 1}, {"company_id", 12}}) &&
               f.insert("entry_workforce", {{"id", 2}, {"entry_id", 1}, {"company_id", 12}}) &&
               f.insert("entry_time_recording", {{"id", 1}, {"entry_id", 1}, {"workforce_id", 12}}) &&
               f.insert("entry_progress", {{"id", 1}, {"entry_id", 1}, {"type", 1}, {"company_id", 0}}) &&
               f.insert("entry_concern", {{"id", 1}, {"entry_id", 1}, {"company_id", QVariant()}}) &&
               f.insert("entry_equipment", {{"id", 1}, {"entry_id", 1}, {"company_id", 999}}) &&
               f.insert("entry_photo", {{"id", 1}, {"entry_id", 1}, {"type", 1}, {"company_id", 20}}) &&
               f.insert("entry_task", {{"id", 1}, {"entry_id", 2}, {"type", 1}, {"company_id", 12}}) &&
               f.insert("entry_progress", {{"id", 2}, {"entry_id", 3}, {"type", 4}, {"company_id", 0}});
    }

    // setEntryLocked and freezeEntryCompanies take a model row rather than an entry id, so the row
    // is looked up in the entry model at each call.
    static int rowOfReport(MXVDocument* doc, int id) { return doc->modelEntryAll()->rowById(id); }

    static QVariantList companyRow(DiaryFixture& f, int id)
    {
        QSqlQuery q(f.db());
        // Reads every column but id as strings, so a copy can be compared with its original after
        // overwriting index 0 (category) and index 12 (pos); an id with no row gives an empty
        // list.
        q.exec(QStringLiteral("SELECT category, type, firstname, lastname, company, street, plz, city, "
                              "telephone, telefax, mobile, email, pos FROM company WHERE id = %1")
                   .arg(id));
        QVariantList values;
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
        }
        return values;
    }

    static QString companyOf(DiaryFixture& f, const char* table, int id)
    {
        const QVariant v = f.value(
            QStringLiteral("SELECT company_id FROM %1 WHERE id = %2").arg(QLatin1String(table)).arg(id));
        // Maps SQL NULL to the text NULL so a cleared reference cannot be mistaken for company id
        // 0.
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }

private slots:
    void lockingFreezesTheNamedCompanies()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(fill(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        // Snapshots of the originals, used later to show that locking leaves them unchanged.
        const QVariantList person7 = companyRow(f, 7);
        const QVariantList firm12 = companyRow(f, 12);

        // Locking report 1 makes one copy per distinct company its rows name, 7 and 12;
        // transactionDepth 0 shows no transaction stays open afterwards.
        QVERIFY(doc->setEntryLocked(rowOfReport(doc, 1), true));
        QCOMPARE(doc->transactionDepth(), 0);

        // List 2 is copied first, then list 1; ids come from the generator.
        QCOMPARE(f.count("company"), 6);
        // The firm copy differs from firm 12 only in category, negated from 2 to -2, and in pos,
        // which takes the next place in list 2.
        QVariantList expectedFirm = firm12;
        expectedFirm[0] = "-2";
        expectedFirm[12] = "3"; // after the frozen firm 20 at pos 2
        QCOMPARE(companyRow(f, 21), expectedFirm);
        // The person copy likewise gets category -1 and pos 3, one past company 8 at pos 2 in list
        // 1.
        QVariantList expectedPerson = person7;
        expectedPerson[0] = "-1";
        expectedPerson[12] = "3";
        QCOMPARE(companyRow(f, 22), expectedPerson);
        QCOMPARE(companyRow(f, 7), person7);
        QCOMPARE(companyRow(f, 12), firm12);

        QCOMPARE(companyOf(f, "entry_attendee", 1), QStringLiteral("22"));
        // Both workforce rows named firm 12 and now share the single copy 21.
        QCOMPARE(companyOf(f, "entry_workforce", 1), QStringLiteral("21"));
        QCOMPARE(companyOf(f, "entry_workforce", 2), QStringLiteral("21"));
        // Id 0, NULL, the unknown id 999 and the already frozen firm 20 are left as they were.
        QCOMPARE(companyOf(f, "entry_progress", 1), QStringLiteral("0"));
        QCOMPARE(companyOf(f, "entry_concern", 1), QStringLiteral("NULL"));
        QCOMPARE(companyOf(f, "entry_equipment", 1), QStringLiteral("999"));
        QCOMPARE(companyOf(f, "entry_photo", 1), QStringLiteral("20"));
        // Only company_id columns are re-pointed; workforce_id keeps 12 even though it equals a
        // copied company's id.
        QCOMPARE(f.value("SELECT workforce_id FROM entry_time_recording WHERE id = 1").toInt(), 12);

        // Locking writes the flag and strips the " (Entwurf)" suffix from the number.
        QCOMPARE(f.value("SELECT locked FROM entry WHERE id = 1").toInt(), 1);
        QCOMPARE(f.value("SELECT number FROM entry WHERE id = 1").toString(), QStringLiteral("001"));
        QVERIFY(doc->isLockedReportsChanged());

        // The lists show the copies beside their originals.
        QCOMPARE(doc->modelCompany1()->rowCount(), 3);
        QCOMPARE(doc->modelCompany2()->rowCount(), 3);

        // Editing the firm afterwards leaves the locked report's copy alone.
        QVERIFY(doc->modelCompany2()->setDataById(12, "company", QStringLiteral("Neuer Name")));
        QVERIFY(doc->modelCompany2()->submitAllAndFetch());
        QCOMPARE(companyRow(f, 21), expectedFirm);

        // A second locked report gets a copy of its own.
        QVERIFY(doc->setEntryLocked(rowOfReport(doc, 2), true));
        QCOMPARE(f.count("company", "category = -2"), 3);
        QCOMPARE(companyOf(f, "entry_task", 1), QStringLiteral("23"));
        QCOMPARE(f.value("SELECT company FROM company WHERE id = 23").toString(),
                 QStringLiteral("Neuer Name"));

        // Running again over rows that name copies only makes no copies.
        doc->clearMasterDataChanged();
        QVERIFY(doc->freezeEntryCompanies(rowOfReport(doc, 1)));
        QCOMPARE(f.count("company"), 7);
        QCOMPARE(companyOf(f, "entry_attendee", 1), QStringLiteral("22"));
        QVERIFY(doc->isLockedReportsChanged());
    }

    // A company list longer than its model reads at once keeps a statement of
    // the diary open between the freezes, as in a long diary locked a few
    // reports at a time.
    void freezingAgainWhileAListIsStillBeingRead()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(fill(f));
        // Ids 100 to 399 in list 2 make it longer than the model fetches at once, as canFetchMore
        // confirms; id 350 is "Firma 250" because the ids start at 100.
        for (int i = 0; i < 300; ++i)
            QVERIFY(f.insert("company", company(100 + i, 2, 10 + i, QStringLiteral("Firma %1").arg(i))));
        QVERIFY(f.insert("entry_workforce", {{"id", 3}, {"entry_id", 2}, {"company_id", 350}}));
        // Counter 400 puts the copies at 401 and up, past the added companies.
        QVERIFY(QSqlQuery(f.db()).exec(
            QStringLiteral("UPDATE id_generator SET id_counter = 400 WHERE id_table = 'company'")));
        MXVDocument* doc = f.document();
        doc->createModels();
        QVERIFY(doc->modelCompany2()->canFetchMore());

        // The first freeze must not finish reading list 2, so a statement is still open during the
        // second freeze, which must still commit and leave no transaction open.
        QVERIFY(doc->freezeCompaniesOfEntries({1}));
        QVERIFY(doc->modelCompany2()->canFetchMore());
        QVERIFY(doc->freezeCompaniesOfEntries({2}));
        QCOMPARE(doc->transactionDepth(), 0);

        // Report 1: firm 12, then person 7; report 2: firm 12, then firm 350.
        QCOMPARE(companyOf(f, "entry_workforce", 1), QStringLiteral("401"));
        QCOMPARE(companyOf(f, "entry_attendee", 1), QStringLiteral("402"));
        QCOMPARE(companyOf(f, "entry_task", 1), QStringLiteral("403"));
        QCOMPARE(companyOf(f, "entry_workforce", 3), QStringLiteral("404"));
        QCOMPARE(f.value("SELECT company FROM company WHERE id = 404").toString(),
                 QStringLiteral("Firma 250"));
        // Firm 20 plus the four new copies.
        QCOMPARE(f.count("company", "category < 0"), 5);
    }

    void reportWithoutCompanies()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(fill(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        // Report 3 names only company 0, so locking it makes no copy and leaves the locked-reports
        // flag unset, while the lock itself is still written.
        QVERIFY(doc->setEntryLocked(rowOfReport(doc, 3), true));
        QCOMPARE(f.count("company"), 4);
        QVERIFY(!doc->isLockedReportsChanged());
        QCOMPARE(f.value("SELECT locked FROM entry WHERE id = 3").toInt(), 1);
        // Row -1 and row 3, one past the three report rows, are refused.
        QVERIFY(!doc->setEntryLocked(-1, true));
        QVERIFY(!doc->setEntryLocked(3, true));
    }

    void copyCompanyRowRefusesWhatItCannotCopy()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(fill(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        // Both calls return -1 as a refusal, and no company row is added.
        QCOMPARE(doc->copyCompanyRow(0, 3), -1);
        QCOMPARE(doc->copyCompanyRow(99, 1), -1);
        QCOMPARE(f.count("company"), 4);
    }

    // Report 1 needs two copies, firm 12 first, then person 7. Locking it or
    // freezing it on open takes their ids up to the diary's last id; one id
    // short, nothing changes and the user is told.
    void copiesUpToTheLastId_data()
    {
        // lock chooses setEntryLocked over freezeCompaniesOfEntries; counter is the id counter
        // stored before the call.
        QTest::addColumn<bool>("lock");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<bool>("refused");
        // The largest 32-bit signed integer; a counter of last - 2 leaves exactly the two ids the
        // copies need, while last - 1 leaves only one.
        const qint64 last = 2147483647;
        QTest::newRow("locking, up to the last id") << true << last - 2 << false;
        QTest::newRow("locking, one id short") << true << last - 1 << true;
        QTest::newRow("freezing, up to the last id") << false << last - 2 << false;
        QTest::newRow("freezing, one id short") << false << last - 1 << true;
    }
    void copiesUpToTheLastId()
    {
        QFETCH(bool, lock);
        QFETCH(qint64, counter);
        QFETCH(bool, refused);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(fill(f));
        QVERIFY(f.setIdCounter("company", counter));
        MXVDocument* doc = f.document();
        doc->createModels();
        // Collects the message boxes raised during the call so a refusal can be checked by count
        // and title.
        MessageBoxRecorder boxes;
        const bool done =
            lock ? doc->setEntryLocked(rowOfReport(doc, 1), true) : doc->freezeCompaniesOfEntries({1});
        QCOMPARE(done, !refused);
        QCOMPARE(doc->transactionDepth(), 0);
        // No copy may get an id below 1, so running out of ids must never wrap around.
        QCOMPARE(f.count("company", "id < 1"), 0);
        const qint64 stored = f.idCounter("company");
        if (!refused) {
            QVERIFY(boxes.isEmpty());
            // Firm 12 is copied first into last - 1, person 7 into last, and the counter ends at
            // last.
            QCOMPARE(companyOf(f, "entry_workforce", 1), QStringLiteral("2147483646"));
            QCOMPARE(companyOf(f, "entry_attendee", 1), QStringLiteral("2147483647"));
            QCOMPARE(f.value("SELECT category FROM company WHERE id = 2147483647").toInt(), -1);
            QCOMPARE(stored, Q_INT64_C(2147483647));
            return;
        }
        // One id short, a single error box appears, no copy stays, the counter keeps its old value
        // and the report stays unlocked with its rows on the originals.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        QCOMPARE(f.count("company"), 4);
        QCOMPARE(stored, counter);
        QCOMPARE(companyOf(f, "entry_attendee", 1), QStringLiteral("7"));
        QCOMPARE(companyOf(f, "entry_workforce", 1), QStringLiteral("12"));
        QCOMPARE(f.value("SELECT locked FROM entry WHERE id = 1").toInt(), 0);
    }

    // A write that fails part-way leaves the diary and the models as they were.
    void failedLockLeavesNothingBehind_data()
    {
        // Each row installs an SQLite trigger that aborts one kind of write, stopping the lock at
        // a different stage.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("re-pointing a section row")
            << "CREATE TRIGGER refuse BEFORE UPDATE ON entry_workforce BEGIN SELECT RAISE(ABORT, 'no'); END";
        QTest::newRow("writing the report list")
            << "CREATE TRIGGER refuse BEFORE UPDATE ON entry BEGIN SELECT RAISE(ABORT, 'no'); END";
        // The person's copy is made after the firm's, so this aborts after one copy has already
        // been inserted.
        QTest::newRow("making the person's copy")
            << "CREATE TRIGGER refuse BEFORE INSERT ON company WHEN NEW.category = -1 BEGIN "
               "SELECT RAISE(ABORT, 'no'); END";
    }
    void failedLockLeavesNothingBehind()
    {
        QFETCH(QString, trigger);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(fill(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        QSqlQuery q(f.db());
        QVERIFY(q.exec(trigger));

        const int row = rowOfReport(doc, 1);
        // Locking fails and leaves no transaction open.
        QVERIFY(!doc->setEntryLocked(row, true));
        QCOMPARE(doc->transactionDepth(), 0);

        // The counter is back at 20 and every row points at its original, so whatever was written
        // before the abort was rolled back.
        QCOMPARE(f.count("company"), 4);
        QCOMPARE(f.value("SELECT id_counter FROM id_generator WHERE id_table = 'company'").toInt(), 20);
        QCOMPARE(companyOf(f, "entry_attendee", 1), QStringLiteral("7"));
        QCOMPARE(companyOf(f, "entry_workforce", 1), QStringLiteral("12"));
        QCOMPARE(f.value("SELECT locked FROM entry WHERE id = 1").toInt(), 0);
        QVERIFY(!doc->isLockedReportsChanged());

        // The models show the file again, with nothing pending.
        for (MXVSqlTableModel* model :
             {static_cast<MXVSqlTableModel*>(doc->modelEntryAll()), doc->modelCompany1(),
              doc->modelCompany2(), doc->modelEntryAttendee(1), doc->modelEntryWorkforce(1)})
            QVERIFY2(!model->isDirty(), qPrintable(model->tableName()));
        // The models match the file again: two companies per list, the attendee on 7, report 1
        // unlocked with its original number.
        QCOMPARE(doc->modelCompany1()->rowCount(), 2);
        QCOMPARE(doc->modelCompany2()->rowCount(), 2);
        QCOMPARE(doc->modelEntryAttendee(1)->dataByRow(0, "company_id", Qt::EditRole).toInt(), 7);
        QCOMPARE(doc->modelEntryAll()->dataById(1, "locked", Qt::EditRole).toInt(), 0);
        QCOMPARE(doc->modelEntryAll()->dataById(1, "number", Qt::EditRole).toString(),
                 QStringLiteral("001 (Entwurf)"));

        // Once the obstacle is gone, locking works.
        QVERIFY(q.exec("DROP TRIGGER refuse"));
        // The attendee gets id 22 as in the first test, so the failed attempt used up no ids.
        QVERIFY(doc->setEntryLocked(rowOfReport(doc, 1), true));
        QCOMPARE(companyOf(f, "entry_attendee", 1), QStringLiteral("22"));
    }
};

// The test class is declared in this .cpp file, so its moc output is included at the end.
RVZ_TEST_MAIN(TestFrozenCompanies)
#include "tst_frozencompanies.moc"

/*
 * Checks the MXVDocument append methods against a diary built row by row through DiaryFixture.
 * Each append adds a row with its default values to the matching model and returns its row index,
 * and nothing reaches the file until the test submits that model. Most tests first insert rows at
 * chosen positions, then call createModels, append, submit, and read the columns back with SQL to
 * see which position the new row took. sectionRows is data driven: each data row carries the
 * append call as a std::function, the section whose model to read, the table and the expected
 * column values.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

using Append = std::function<int(MXVDocument*)>;
// Registering the std::function and the section enum lets QTest::addColumn and QFETCH carry them
// as test data.
Q_DECLARE_METATYPE(Append)
Q_DECLARE_METATYPE(MXVDocument::EntrySection)

// Markers for values that depend on the clock; an invalid QVariant stands for NULL.
static const QString kToday = QStringLiteral("@today");
static const QString kNow = QStringLiteral("@now");

class TestAppends : public QObject
{
    Q_OBJECT

    // Report 1 and 2, each section of report 1 holding one row at position 5.
    static bool fillDiary(DiaryFixture& f)
    {
        // Report 2 gets no section rows, so its models must stay empty after any append to report
        // 1.
        bool ok = f.insert("mxv", {{"id", 1}}) &&
                  f.insert("entry", {{"id", 1}, {"number", "001 (Entwurf)"}}) &&
                  f.insert("entry", {{"id", 2}, {"number", "002 (Entwurf)"}});
        // entry_progress and entry_task each hold several sections told apart by type; a type of 0
        // means the row sets no type column at all.
        const struct
        {
            const char* table;
            int type;
        } rows[] = {{"entry_attendee", 0},
                    {"entry_workforce", 0},
                    {"entry_time_recording", 0},
                    {"entry_progress", 1},
                    {"entry_progress", 2},
                    {"entry_progress", 3},
                    {"entry_progress", 4},
                    {"entry_task", 1},
                    {"entry_task", 2},
                    {"entry_constructionmeasure", 0},
                    {"entry_constructionmaterial", 0},
                    {"entry_scheduleddelivery", 0},
                    {"entry_telephone_notice", 0},
                    {"entry_concern", 0},
                    {"entry_equipment", 0}};
        // Ids run from 100 to 114 in table order, so the workforce row gets 101, the id that the
        // time recording append refers to.
        int id = 100;
        for (const auto& r : rows) {
            // Every row sits at pos 5, so an append after the section's last position must store
            // pos 6.
            QVariantMap values{{"id", id++}, {"entry_id", 1}, {"pos", 5}};
            if (r.type)
                values.insert("type", r.type);
            // Once an insert fails, ok stays false and the remaining inserts are skipped.
            ok = ok && f.insert(QString::fromLatin1(r.table), values);
        }
        return ok;
    }

private slots:
    // In the expected maps an invalid QVariant means the column must be NULL, while an empty
    // string or 0 means a stored value; kToday and kNow stand for the current date and time.
    void sectionRows_data()
    {
        QTest::addColumn<Append>("append");
        QTest::addColumn<MXVDocument::EntrySection>("section");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("expected");

        const QVariant null;
        // Delay, obstruction, acceptance and deficiency share entry_progress and these defaults,
        // differing only in type 1 to 4.
        const QVariantMap progress{{"roomname", ""},     {"roombook_number", ""}, {"description", ""},
                                   {"company_id", null}, {"date", null},          {"image_cnt", 0}};
        // The map is taken by value, so each data row gets its own copy with its type added.
        auto withType = [](QVariantMap m, int type) {
            m.insert("type", type);
            return m;
        };
        QTest::newRow("attendee") << Append([](MXVDocument* d) { return d->appendEntryAttendee(1); })
                                  << MXVDocument::SectionAttendee << "entry_attendee"
                                  << QVariantMap{{"company_id", null}, {"comment", ""}};
        QTest::newRow("workforce") << Append([](MXVDocument* d) { return d->appendEntryWorkforce(1); })
                                   << MXVDocument::SectionWorkforce << "entry_workforce"
                                   << QVariantMap{{"company_id", null},
                                                  {"comment", ""},
                                                  {"person_count", 0},
                                                  {"person_type", ""},
                                                  {"man_hours", null}};
        // Workforce id 101 is the workforce row of report 1 inserted by fillDiary.
        QTest::newRow("time recording")
            << Append([](MXVDocument* d) { return d->appendEntryTimeRecording(1, 101); })
            << MXVDocument::SectionTimeRecording << "entry_time_recording"
            << QVariantMap{{"workforce_id", 101}, {"person_count", 0}, {"person_type", ""}, {"breaks", null},
                           {"time_from", null},   {"time_to", null},   {"hours", null}};
        QTest::newRow("delay") << Append([](MXVDocument* d) { return d->appendEntryDelay(1); })
                               << MXVDocument::SectionDelay << "entry_progress" << withType(progress, 1);
        QTest::newRow("obstruction") << Append([](MXVDocument* d) { return d->appendEntryObstruction(1); })
                                     << MXVDocument::SectionObstruction << "entry_progress"
                                     << withType(progress, 2);
        QTest::newRow("acceptance") << Append([](MXVDocument* d) { return d->appendEntryAcceptance(1); })
                                    << MXVDocument::SectionAcceptance << "entry_progress"
                                    << withType(progress, 3);
        QTest::newRow("deficiency") << Append([](MXVDocument* d) { return d->appendEntryDfcy(1); })
                                    << MXVDocument::SectionDeficiency << "entry_progress"
                                    << withType(progress, 4);
        QTest::newRow("directive") << Append([](MXVDocument* d) { return d->appendEntryDirective(1); })
                                   << MXVDocument::SectionDirective << "entry_task"
                                   << QVariantMap{{"type", 1}, {"description", ""}, {"company_id", null}};
        QTest::newRow("auxiliary service")
            << Append([](MXVDocument* d) { return d->appendEntryAuxiliaryservice(1); })
            << MXVDocument::SectionAuxiliaryService << "entry_task"
            << QVariantMap{{"type", 2}, {"description", ""}, {"company_id", null}};
        // Both times are expected to be the current time, within the tolerance that sectionRows
        // allows.
        QTest::newRow("construction measure")
            << Append([](MXVDocument* d) { return d->appendEntryConstructionmeasure(1); })
            << MXVDocument::SectionConstructionMeasure << "entry_constructionmeasure"
            << QVariantMap{{"description", ""}, {"timefrom", kNow}, {"timeto", kNow},
                           {"location", null},  {"kks", null},      {"company_id", null}};
        QTest::newRow("construction material")
            << Append([](MXVDocument* d) { return d->appendEntryConstructionmaterial(1); })
            << MXVDocument::SectionConstructionMaterial << "entry_constructionmaterial"
            << QVariantMap{{"company_id", null}, {"material", ""},
                           {"quantity", null},   {"unit", ""},
                           {"process", ""},      {"note", ""},
                           {"conditions", ""},   {"workflow", ""},
                           {"document", ""},     {"material_temperature", 0}};
        // The delivery date must equal today's date in ISO form.
        QTest::newRow("scheduled delivery")
            << Append([](MXVDocument* d) { return d->appendEntryScheduleddelivery(1); })
            << MXVDocument::SectionScheduledDelivery << "entry_scheduleddelivery"
            << QVariantMap{{"deliverynumber", ""}, {"deliveryindex", ""}, {"deliverydate", kToday},
                           {"company_id", null},   {"comment", ""},       {"document", ""}};
        QTest::newRow("telephone notice")
            << Append([](MXVDocument* d) { return d->appendEntryTelephoneNotice(1); })
            << MXVDocument::SectionTelephoneNotice << "entry_telephone_notice"
            << QVariantMap{{"description", ""}, {"company_id", null}, {"time", kNow}};
        QTest::newRow("concern") << Append([](MXVDocument* d) { return d->appendEntryConcern(1); })
                                 << MXVDocument::SectionConcern << "entry_concern"
                                 << QVariantMap{{"description", ""}, {"company_id", null}};
        QTest::newRow("equipment") << Append([](MXVDocument* d) { return d->appendEntryEquipment(1); })
                                   << MXVDocument::SectionEquipment << "entry_equipment"
                                   << QVariantMap{{"equipment", ""},    {"operating_zone", ""},
                                                  {"company_id", null}, {"entry_time", null},
                                                  {"exit_time", null},  {"operating_time", null},
                                                  {"downtime", null},   {"downtime_reasons", ""},
                                                  {"comment", ""}};
    }

    // Each section row starts with its values, after the section's last position,
    // in the report's own model, and reaches the file with the caller's submit.
    void sectionRows()
    {
        QFETCH(Append, append);
        QFETCH(MXVDocument::EntrySection, section);
        QFETCH(QString, table);
        QFETCH(QVariantMap, expected);

        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        // Counted before the append, so the later comparison shows that the append left the file
        // untouched.
        const int rowsBefore = f.count(table);

        const int row = append(doc);
        // Report 1's model already holds fillDiary's row at index 0, so the new row is index 1 and
        // the model has two rows.
        QCOMPARE(row, 1);
        MXVSqlTableModel* model = doc->modelEntrySection(section, 1);
        QCOMPARE(model->rowCount(), 2);
        // Only the model of the entry passed to the append grows.
        QCOMPARE(doc->modelEntrySection(section, 2)->rowCount(), 0);
        QCOMPARE(f.count(table), rowsBefore);
        // The id is read from the model before any submit, so the append must already have drawn
        // it.
        const int id = model->dataByRow(row, "id", Qt::EditRole).toInt();
        QVERIFY(id > 0);
        QVERIFY(model->submitAllAndFetch());

        QSqlQuery q(f.db());
        q.prepare(QString("SELECT * FROM %1 WHERE id = ?").arg(table));
        q.addBindValue(id);
        QVERIFY(q.exec() && q.next());
        const QSqlRecord r = q.record();
        QCOMPARE(r.value("entry_id").toInt(), 1);
        // The existing row sits at pos 5, so the new one must follow at 6.
        QCOMPARE(r.value("pos").toInt(), 6);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant actual = r.value(it.key());
            // For kNow the first eight characters are parsed as hh:mm:ss and must be less than
            // five seconds off. Any other value must be non-NULL and equal as text, so a NULL
            // where an empty string or 0 is expected fails.
            if (!it.value().isValid())
                QVERIFY2(actual.isNull(), qPrintable(it.key()));
            else if (it.value() == kToday)
                QCOMPARE(actual.toString(), QDate::currentDate().toString(Qt::ISODate));
            else if (it.value() == kNow)
                QVERIFY2(qAbs(QTime::fromString(actual.toString().left(8), "hh:mm:ss")
                                  .secsTo(QTime::currentTime())) < 5,
                         qPrintable(actual.toString()));
            else
                QVERIFY2(!actual.isNull() && actual.toString() == it.value().toString(),
                         qPrintable(it.key() + " = " + actual.toString()));
        }
    }

    // Photos go after the count of photos of their category, whatever the positions.
    void photos()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        // Three category 2 photos sit at pos 7 to 9 and one category 1 photo at pos 1, so the new
        // photos' positions show whether they follow the count or the highest pos.
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.insert("entry_photo", {{"id", 200 + i}, {"entry_id", 1}, {"type", 2}, {"pos", 7 + i}}));
        QVERIFY(f.insert("entry_photo", {{"id", 210}, {"entry_id", 1}, {"type", 1}, {"pos", 1}}));
        // With the counter at 210 the new photos get ids above 210, which the query below selects.
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_photo"}, {"id_counter", 210}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        const QDate date(2026, 3, 4);

        // Three category 2 photos already exist, so the first new one is row 3 and stores pos 4,
        // not 10. As the first expected row shows, an image id of 0 is stored as NULL.
        QCOMPARE(doc->appendEntryPhoto2(1, date, "Riss", 0), 3);
        QCOMPARE(doc->appendEntryPhoto2(1, date, "Fuge", 12), 4);
        // No category 5 photo exists yet, so this one is row 0 at pos 1.
        QCOMPARE(doc->appendEntryPhoto5(1, date, QString(), 13), 0);
        QVERIFY(doc->modelEntryPhoto2(1)->submitAllAndFetch());
        QVERIFY(doc->modelEntryPhoto5(1)->submitAllAndFetch());

        QSqlQuery q(f.db());
        QVERIFY(
            q.exec("SELECT type, pos, photo_image_id IS NULL, ifnull(photo_image_id, ''), caption, comment, "
                   "date, relation_id, company_id IS NULL FROM entry_photo WHERE id > 210 ORDER BY id"));
        QStringList rows;
        while (q.next()) {
            QStringList values;
            // Nine values, one per selected column, joined with '|' in select order.
            for (int i = 0; i < 9; ++i)
                values << q.value(i).toString();
            rows << values.join('|');
        }
        QCOMPARE(rows, (QStringList{"2|4|1||Riss||2026-03-04|-1|1", "2|5|0|12|Fuge||2026-03-04|-1|1",
                                    "5|1|0|13|||2026-03-04|-1|1"}));
    }

    // The frozen copies in each list count for the position.
    void companies()
    {
        DiaryFixture f;
        // Company 2 has category -1 yet belongs to the first list: appendCompany1 returning 2
        // shows that list's model already held two rows.
        QVERIFY(f.insert("company", {{"id", 1}, {"category", 1}, {"pos", 2}}));
        QVERIFY(f.insert("company", {{"id", 2}, {"category", -1}, {"pos", 7}}));
        QVERIFY(f.insert("company", {{"id", 3}, {"category", 2}, {"pos", 1}}));
        QVERIFY(f.insert("id_generator", {{"id_table", "company"}, {"id_counter", 3}}));
        MXVDocument* doc = f.document();
        doc->createModels();

        // The new first-list rows take pos 8 and 9, after the pos 7 of the category -1 row, and
        // the string passed is stored as type.
        QCOMPARE(doc->appendCompany1("Bauherr"), 2);
        QCOMPARE(doc->appendCompany1(QString()), 3);
        // The second list holds only company 3 at pos 1, so its new row is index 1 with pos 2.
        QCOMPARE(doc->appendCompany2(), 1);
        QVERIFY(doc->modelCompany1()->submitAllAndFetch());
        QVERIFY(doc->modelCompany2()->submitAllAndFetch());

        QSqlQuery q(f.db());
        // The last column joins ten text columns with ||, so for a new company it must read as
        // empty.
        QVERIFY(q.exec(
            "SELECT id, category, type, pos, firstname || lastname || company || street || plz || city || "
            "telephone || telefax || mobile || email FROM company WHERE id > 3 ORDER BY id"));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}
                        .join('|');
        QCOMPARE(rows, (QStringList{"4|1|Bauherr|8|", "5|1||9|", "6|2||2|"}));
    }

    void addressLists()
    {
        DiaryFixture f;
        MXVDocument* doc = f.document();
        doc->createModels();
        // The first list in an empty diary is row 0 and gets the default name checked below.
        QCOMPARE(doc->appendAddresslist(), 0);
        QVERIFY(doc->modelAddresslist()->submitAllAndFetch());
        // The id is read after the submit, once the list row is in the file; the items below refer
        // to it.
        const int listId = doc->modelAddresslist()->dataByRow(0, "id", Qt::EditRole).toInt();
        QCOMPARE(f.value("SELECT name FROM addresslist").toString(), QString("Neue Adressliste"));

        // The expected rows show the two flags stored as active and bcc: 1 and 0 here, 0 and 1 for
        // the next item.
        QCOMPARE(doc->appendAddresslistItem(listId, true, false), 0);
        QCOMPARE(doc->appendAddresslistItem(listId, false, true), 1);
        QVERIFY(doc->modelAddresslistItem(listId)->submitAllAndFetch());
        QSqlQuery q(f.db());
        QVERIFY(q.exec("SELECT addresslist_id, active, bcc, type || lastname || company || email FROM "
                       "addresslist_item ORDER BY id"));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join('|');
        const QString id = QString::number(listId);
        QCOMPARE(rows, (QStringList{id + "|1|0|", id + "|0|1|"}));
    }

    // An append inside the caller's transaction only nests; when that
    // transaction fails, the row and its id counter go with it.
    void appendsShareTheCallersTransaction()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        {
            // The guard opens the outer transaction; a depth of 1 after the append shows that the
            // append opened no level of its own.
            TransactionGuard guard(doc);
            QVERIFY(doc->appendEntryConcern(1) >= 0);
            QCOMPARE(doc->transactionDepth(), 1);
            // The submit happens inside the guard, whose scope ends with no commit call.
            QVERIFY(doc->modelEntryConcern(1)->submitAllAndFetch());
        }
        // Only fillDiary's concern is left, and the id_generator table, empty before, is empty
        // again, so the rollback took the new row and its counter with it.
        QCOMPARE(f.count("entry_concern"), 1);
        QCOMPARE(f.count("id_generator"), 0);
        // The model again shows just the one row the file holds.
        QCOMPARE(doc->modelEntryConcern(1)->rowCount(), 1);
    }

    // Without an open diary's models nothing is appended.
    void noModelNoRow()
    {
        DiaryFixture f;
        MXVDocument* doc = f.document();
        // createModels is never called here, so each append returns -1 and, as the depth check
        // shows, leaves no transaction open.
        QCOMPARE(doc->appendEntry(), -1);
        QCOMPARE(doc->appendCompany1("x"), -1);
        QCOMPARE(doc->appendAddresslist(), -1);
        QCOMPARE(doc->transactionDepth(), 0);
    }
};

RVZ_TEST_MAIN(TestAppends)
#include "tst_appends.moc"

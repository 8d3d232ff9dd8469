/*
 * Tests the repairs a diary's data goes through after opening, on a fixture database filled row by
 * row. Row builders make reports, photos and deficiencies. open() writes the file version into
 * meta, creates the models and reads the version; only then does each test call
 * repairDataAfterOpen and check the rows, either against explicit values or against a dump
 * recorded in the test data folder. init() clears the global change flag before every test so each
 * one can check whether its repairs marked the diary as changed by the user.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

class TestDataRepairs : public QObject
{
    Q_OBJECT

    static QVariantMap report(int id, int locked = 0, const QString& deficiencies = QStringLiteral(""))
    {
        // A report row whose number and day come from the id, e.g. id 3 gives number '003' and day
        // 03. Every text column holds HTML except deficiencies, which is the given plain text.
        return {{"id", id},
                {"number", QStringLiteral("00%1").arg(id)},
                {"locked", locked},
                {"inspection_date", QStringLiteral("2026-03-0%1").arg(id)},
                {"progress", "<p>ok</p>"},
                {"deficiencies", deficiencies},
                {"tests", "<p>ok</p>"},
                {"interventions", "<p>ok</p>"},
                {"special_incidents", "<p>ok</p>"},
                {"notice", "<p>ok</p>"}};
    }

    static QVariantMap photo(int id, int entry, int category, int pos, const QVariant& company = QVariant(),
                             const QVariant& relation = QVariant(),
                             const QString& comment = QStringLiteral(""))
    {
        // A photo row: type is the photo category, and company and relation stay NULL unless
        // given.
        return {
            {"id", id},           {"entry_id", entry},     {"type", category},        {"pos", pos},
            {"comment", comment}, {"company_id", company}, {"relation_id", relation}, {"date", "2026-03-01"}};
    }

    static QVariantMap deficiency(int id, int entry, const QString& description, const QVariant& company,
                                  int pos, int images = 0)
    {
        // Deficiencies are entry_progress rows of type 4; image_cnt counts the photos linked to
        // them, as the comment tests below show.
        return {{"id", id},
                {"entry_id", entry},
                {"type", 4},
                {"description", description},
                {"company_id", company},
                {"pos", pos},
                {"image_cnt", images}};
    }

    static void open(DiaryFixture& f, const QString& fileVersion)
    {
        // The version row is written first so readFileVersion finds it. All data rows are inserted
        // before this call, so the freshly created models see them.
        QVERIFY(f.insert("meta", {{"key", "fileversion"}, {"value", fileVersion}}));
        f.document()->createModels();
        f.document()->readFileVersion();
    }

    // The diary's dump against the one recorded in the test data folder; on a
    // difference the dump is written to the temporary folder to look at.
    static void compareWithRecorded(DiaryFixture& f, const QString& name)
    {
        // The recorded file is looked up under RVZ_SOURCE_DIR. A missing variable or file counts
        // as a difference, so the current dump still lands in the temporary folder.
        QFile recorded(QString::fromLocal8Bit(qgetenv("RVZ_SOURCE_DIR")) +
                       QStringLiteral("/tests/document/data/") + name);
        // The HTML of converted texts names the default font, which differs between machines.
        const QRegularExpression font(QStringLiteral("font-family:'[^']*'; font-size:[0-9.]+pt;"));
        const QString actual = f.dump();
        // The same replacement runs on both sides, so a font name and size never cause a
        // difference while everything else must match exactly.
        if (!recorded.open(QIODevice::ReadOnly) ||
            QString::fromUtf8(recorded.readAll()).replace(font, "font") !=
                QString(actual).replace(font, "font")) {
            QFile out(QDir::temp().filePath(name));
            if (out.open(QIODevice::WriteOnly))
                out.write(actual.toUtf8());
            QFAIL(qPrintable(QStringLiteral("rows differ from %1; the rows are in %2")
                                 .arg(recorded.fileName(), out.fileName())));
        }
    }

    static QStringList rows(DiaryFixture& f, const QString& sql)
    {
        // Each result row becomes its columns joined by '|', with NULL spelled out. An empty text
        // shows as nothing between two bars and stays distinguishable from NULL. A failing query
        // gives an empty list.
        QSqlQuery q(f.db());
        q.exec(sql);
        QStringList result;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            result << values.join('|');
        }
        return result;
    }

private slots:
    // The repairs set this global when they change data; clearing it before each test keeps one
    // test's result out of the next.
    void init() { g_changedByUser = false; }

    void lockedReportsOfFirstVersionsAreFrozen_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("frozen");
        // Only file versions 0.1 and 0.0 freeze locked reports; later versions and an empty
        // version leave them alone.
        QTest::newRow("0.1") << "0.1" << true;
        QTest::newRow("0.0") << "0.0" << true;
        QTest::newRow("0.2") << "0.2" << false;
        QTest::newRow("0.4") << "0.4" << false;
        QTest::newRow("empty") << "" << false;
    }

    void lockedReportsOfFirstVersionsAreFrozen()
    {
        QFETCH(QString, version);
        QFETCH(bool, frozen);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("company", {{"id", 7}, {"category", 2}, {"company", "Beton GmbH"}, {"pos", 1}}));
        QVERIFY(f.insert("id_generator", {{"id_table", "company"}, {"id_counter", 7}}));
        // Reports 1 and 2 are locked and report 3 is not; each has one workforce row naming
        // company 7.
        QVERIFY(f.insert("entry", report(1, 1)));
        QVERIFY(f.insert("entry", report(2, 1)));
        QVERIFY(f.insert("entry", report(3, 0)));
        for (int entry = 1; entry <= 3; ++entry)
            QVERIFY(f.insert("entry_workforce", {{"id", entry}, {"entry_id", entry}, {"company_id", 7}}));
        open(f, version);
        f.document()->repairDataAfterOpen(false);
        // Frozen means each locked report gets its own copy of company 7 with category -2, two in
        // all, and its row is re-pointed, so only report 3 still names 7.
        QCOMPARE(f.count("company", "category = -2"), frozen ? 2 : 0);
        QCOMPARE(f.count("entry_workforce", "company_id = 7"), frozen ? 1 : 3);
        // The diary counts as changed only when copies were made.
        QCOMPARE(g_changedByUser, frozen);
    }

    // Locked reports of the first file versions naming companies of both
    // lists in many sections: the copies, their ids and positions, the
    // re-pointed rows and the id counter, recorded from copying report by
    // report. A copy the diary refuses leaves everything as it was.
    void lockedReportsFreezeTheirCompaniesAsRecorded_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("frozen") << false;
        QTest::newRow("copy refused") << true;
    }

    void lockedReportsFreezeTheirCompaniesAsRecorded()
    {
        QFETCH(bool, refused);
        DiaryFixture f;
        QVERIFY(f.isValid());
        // Categories 2 and -2 fill one company list and 1 and -1 the other, as the row counts at
        // the end check. Category 0 is in neither, and id 11 is already a frozen copy.
        const QList<QVariantMap> companies = {
            {{"id", 7}, {"category", 2}, {"company", "Beton GmbH"}, {"plz", "80331"}, {"pos", 1}},
            {{"id", 8}, {"category", 1}, {"lastname", "Huber"}, {"company", "Beton GmbH"}, {"pos", 1}},
            {{"id", 9}, {"category", 2}, {"company", "Kran AG"}, {"type", "Kran"}, {"pos", 5}},
            {{"id", 10},
             {"category", 2},
             {"company", "Stahl KG"},
             {"email", "info@stahl.example"},
             {"pos", 2}},
            {{"id", 11}, {"category", -2}, {"company", "Stahl KG"}, {"pos", 6}},
            {{"id", 12}, {"category", 1}, {"firstname", "Eva"}, {"lastname", "Maier"}, {"pos", 3}},
            {{"id", 13}, {"category", 0}, {"company", "Sonstige"}, {"pos", 1}},
            {{"id", 14}, {"category", 1}, {"lastname", "Ungenannt"}, {"pos", 2}},
        };
        for (const QVariantMap& c : companies)
            QVERIFY(f.insert("company", c));
        // The id counter starts at 20, above the highest company id 14.
        QVERIFY(f.insert("id_generator", {{"id_table", "company"}, {"id_counter", 20}}));
        for (int id = 1; id <= 5; ++id)
            QVERIFY(f.insert("entry", report(id, id == 2 ? 0 : 1)));
        auto row = [](int id, int entry, const QVariant& company, int type = 0) {
            QVariantMap values = {{"id", id}, {"entry_id", entry}, {"company_id", company}};
            if (type != 0)
                values.insert("type", type);
            return values;
        };
        // Report 1: both lists, a company twice, a copy frozen before, one of
        // neither list and one that is gone.
        QVERIFY(f.insert("entry_workforce", row(1, 1, 7)));
        QVERIFY(f.insert("entry_attendee", row(1, 1, 8)));
        QVERIFY(f.insert("entry_progress", row(1, 1, 9, 4)));
        QVERIFY(f.insert("entry_progress", row(2, 1, 7, 1)));
        QVERIFY(f.insert("entry_photo", photo(1, 1, 2, 1, 10)));
        QVERIFY(f.insert("entry_task", row(1, 1, 7, 1)));
        QVERIFY(f.insert("entry_equipment", row(1, 1, 11)));
        QVERIFY(f.insert("entry_constructionmaterial", row(1, 1, 13)));
        // Company 99 does not exist.
        QVERIFY(f.insert("entry_scheduleddelivery", row(1, 1, 99)));
        // Report 2 is not locked.
        QVERIFY(f.insert("entry_workforce", row(2, 2, 7)));
        QVERIFY(f.insert("entry_photo", photo(2, 2, 5, 1, 9)));
        // Report 3: the same companies again, and a time recording, which keeps its company.
        QVERIFY(f.insert("entry_workforce", row(3, 3, 10)));
        QVERIFY(f.insert("entry_attendee", row(2, 3, 12)));
        QVERIFY(f.insert("entry_attendee", row(3, 3, 8)));
        QVERIFY(f.insert("entry_time_recording", row(1, 3, 7)));
        QVERIFY(f.insert("entry_telephone_notice", row(1, 3, 8)));
        QVERIFY(f.insert("entry_concern", row(1, 3, 9)));
        QVERIFY(f.insert("entry_constructionmeasure", row(1, 3, 7)));
        QVERIFY(f.insert("entry_task", row(2, 3, 10, 2)));
        QVERIFY(f.insert("entry_photo", photo(3, 3, 4, 1, 12)));
        // Report 4 names no company; report 5 only empty ones.
        QVERIFY(f.insert("entry_workforce", row(4, 5, 0)));
        QVERIFY(f.insert("entry_workforce", row(5, 5, QVariant())));
        if (refused)
            QVERIFY(f.db()
                        .exec("CREATE TRIGGER refuse BEFORE INSERT ON company BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END")
                        .lastError()
                        .type() == QSqlError::NoError);
        open(f, "0.1");
        const QString before = f.dump();
        f.document()->repairDataAfterOpen(false);

        if (refused) {
            QCOMPARE(f.dump(), before);
            return;
        }
        compareWithRecorded(f, QStringLiteral("frozencompanies-first-version.txt"));
        // After a dump mismatch the model checks are skipped, since the recorded comparison
        // already reports the failure.
        if (QTest::currentTestFailed())
            return;
        // The lists show the copies.
        QCOMPARE(f.document()->modelCompany2()->rowCount(), f.count("company", "category IN (2, -2)"));
        QCOMPARE(f.document()->modelCompany1()->rowCount(), f.count("company", "category IN (1, -1)"));
    }

    void photoPositionsAreRenumbered()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry", report(1)));
        // Type 1 photos of report 1 have positions 7, 3, 1, 3: a gap and a double.
        QVERIFY(f.insert("entry_photo", photo(1, 1, 1, 7)));
        QVERIFY(f.insert("entry_photo", photo(2, 1, 1, 3)));
        QVERIFY(f.insert("entry_photo", photo(3, 1, 1, 1)));
        QVERIFY(f.insert("entry_photo", photo(4, 1, 1, 3)));
        QVERIFY(f.insert("entry_photo", photo(5, 1, 5, 2)));
        // Positions as the photo models read them: a fraction rounded, text
        // that is no number 0.
        auto photoAt = [](int id, int category, const QVariant& pos) {
            QVariantMap row = photo(id, 1, category, 0);
            row.insert(QStringLiteral("pos"), pos);
            return row;
        };
        // Types 2 to 4 hold positions stored as a fraction, a real 1.0, numeric text and other
        // text.
        QVERIFY(f.insert("entry_photo", photoAt(6, 2, 1.6)));
        QVERIFY(f.insert("entry_photo", photoAt(7, 3, 1.0)));
        QVERIFY(f.insert("entry_photo", photoAt(8, 3, QStringLiteral("2"))));
        QVERIFY(f.insert("entry_photo", photoAt(9, 4, QStringLiteral("zwei"))));
        QVERIFY(f.insert("entry_photo", photoAt(10, 4, 2.4)));
        open(f, "0.4");
        f.document()->repairDataAfterOpen(false);
        // Equal positions keep the order the photo models show them in.
        QCOMPARE(rows(f, "SELECT id, pos FROM entry_photo WHERE type = 1 ORDER BY pos"),
                 QStringList({"3|1", "2|2", "4|3", "1|4"}));
        // In type 4, photo 10 (2.4) comes first and photo 9 (text) second. typeof checks that
        // every new position is stored as an integer rather than a real or text.
        QCOMPARE(rows(f, "SELECT id, pos, typeof(pos) FROM entry_photo WHERE type > 1 AND type < 5 ORDER BY id"),
                 QStringList({"6|1|integer", "7|1|integer", "8|2|integer", "9|2|integer", "10|1|integer"}));
        QCOMPARE(f.value("SELECT group_concat(pos) FROM (SELECT pos FROM entry_photo WHERE type = 1 ORDER BY "
                         "pos)")
                     .toString(),
                 QStringLiteral("1,2,3,4"));
        // Photo 5 is alone in type 5, so its position 2 becomes 1.
        QCOMPARE(f.value("SELECT pos FROM entry_photo WHERE id = 5").toInt(), 1);
        // Renumbering alone does not count as a change by the user.
        QVERIFY(!g_changedByUser);
    }

    void deficiencyPhotosTakeTheirDeficiencysCompany()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry", report(1)));
        // Deficiency 10 belongs to company 5. The photos, all type 2 with company 3, link to it,
        // to 0, to -1 and to the missing id 99.
        QVERIFY(f.insert("entry_progress", deficiency(10, 1, "Riss", 5, 1)));
        QVERIFY(f.insert("entry_photo", photo(1, 1, 2, 1, 3, 10)));
        QVERIFY(f.insert("entry_photo", photo(2, 1, 2, 2, 3, 0)));
        QVERIFY(f.insert("entry_photo", photo(3, 1, 2, 3, 3, -1)));
        QVERIFY(f.insert("entry_photo", photo(4, 1, 2, 4, 3, 99)));
        open(f, "0.4");
        f.document()->repairDataAfterOpen(false);
        // A photo linked to a deficiency takes its company (5). Relations 0 and -1 keep company 3,
        // and a link to a missing deficiency sets company 0.
        QCOMPARE(rows(f, "SELECT id, company_id FROM entry_photo ORDER BY id"),
                 QStringList({"1|5", "2|3", "3|3", "4|0"}));
    }

    void deficiencyPhotoCommentsBecomeDeficiencies()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry", report(1)));
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_progress"}, {"id_counter", 10}}));
        // Deficiency 10 with text 'Riss' and company 4 exists; the counter at 10 makes the next
        // new deficiency id 11.
        QVERIFY(f.insert("entry_progress", deficiency(10, 1, "Riss", 4, 1)));
        QVERIFY(f.insert("entry_photo", photo(1, 1, 2, 1, 3, QVariant(), "Riss")));
        QVERIFY(f.insert("entry_photo", photo(2, 1, 2, 2, 3, QVariant(), "Riss")));
        QVERIFY(f.insert("entry_photo", photo(3, 1, 2, 3, 4, QVariant(), "Riss")));
        QVERIFY(f.insert("entry_photo", photo(4, 1, 2, 4, 3, QVariant(), "")));
        open(f, "0.4");
        f.document()->repairDataAfterOpen(true);
        // Photos 1 and 2 share the comment and company 3 and get one new deficiency 11 counting
        // both, at position 2 after deficiency 10. Photo 3 matches deficiency 10 by comment and
        // company 4 and raises its count to 1. All photos end with an empty comment, and photo 4,
        // whose comment was empty, gets no relation.
        QCOMPARE(
            rows(f,
                 "SELECT id, entry_id, type, roomname, roombook_number, description, company_id, date, pos, "
                 "image_cnt FROM entry_progress ORDER BY id"),
            QStringList({"10|1|4|||Riss|4|NULL|1|1", "11|1|4|||Riss|3|NULL|2|2"}));
        QCOMPARE(rows(f, "SELECT id, relation_id, comment, company_id FROM entry_photo ORDER BY id"),
                 QStringList({"1|11||3", "2|11||3", "3|10||4", "4|NULL||3"}));
    }

    void photoCommentsStayWithoutNewRelations()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry", report(1)));
        QVERIFY(f.insert("entry_photo", photo(1, 1, 2, 1, 3, QVariant(), "Riss")));
        open(f, "0.4");
        const QString before = f.dump();
        // Without the relations argument set, a photo comment stays a comment and nothing in the
        // diary changes.
        f.document()->repairDataAfterOpen(false);
        QCOMPARE(f.dump(), before);
    }

    void freeDeficiencyTextBecomesADeficiency()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        // Report 1 has free deficiency text and report 2 none; deficiency 3 of report 1 sits at
        // position 6.
        QVERIFY(f.insert("entry", report(1, 0, "Putz fehlt")));
        QVERIFY(f.insert("entry", report(2, 0, "")));
        QVERIFY(f.insert("entry_progress", deficiency(3, 1, "Riss", 4, 6, 2)));
        open(f, "0.4");
        f.document()->repairDataAfterOpen(false);
        // The text becomes a type 4 row with no company, date or photos, at position 7, one after
        // the report's last deficiency. Both reports end with an empty deficiencies column.
        QCOMPARE(rows(f,
                      "SELECT entry_id, type, roomname, roombook_number, description, company_id, date, pos, "
                      "image_cnt FROM entry_progress WHERE id <> 3"),
                 QStringList({"1|4|||Putz fehlt|NULL|NULL|7|0"}));
        QCOMPARE(rows(f, "SELECT id, deficiencies FROM entry ORDER BY id"), QStringList({"1|", "2|"}));
        // Moving the text is not counted as a change by the user.
        QVERIFY(!g_changedByUser);
    }

    // A diary as older versions wrote it: plain report texts, numbers without
    // draft suffixes, photo positions with gaps and doubles, deficiency photos
    // with the wrong company or a comment, a free deficiency text. The rows
    // after opening were recorded from the model-by-model passes and repairs.
    void olderDiaryOpensToTheRecordedRows_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("relationsAdded");
        QTest::addColumn<bool>("changed");
        // The first file version runs with relations added and must end marked as changed; the
        // later one does neither.
        QTest::newRow("first-version") << "0.1" << true << true;
        QTest::newRow("later-version") << "0.3" << false << false;
    }

    void olderDiaryOpensToTheRecordedRows()
    {
        QFETCH(QString, version);
        QFETCH(bool, relationsAdded);
        QFETCH(bool, changed);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("company", {{"id", 7}, {"category", 2}, {"company", "Beton GmbH"}, {"pos", 1}}));
        QVERIFY(f.insert("company", {{"id", 8}, {"category", 1}, {"lastname", "Huber"}, {"pos", 1}}));
        QVERIFY(f.insert("id_generator", {{"id_table", "company"}, {"id_counter", 8}}));
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_progress"}, {"id_counter", 11}}));
        // The reports cover plain text with a line break and an ampersand, text already in HTML, a
        // NULL text, runs of spaces, a number with a letter, numbers already ending in '
        // (Entwurf)' and a report with no date.
        const QList<QVariantMap> reports = {
            {{"id", 1},
             {"number", "001"},
             {"locked", 1},
             {"inspection_date", "2026-03-02"},
             {"progress", "Erdarbeiten\nAchse B & C"},
             {"tests", QVariant()},
             {"deficiencies", "Putz fehlt"}},
            {{"id", 2},
             {"number", "002 (Entwurf)"},
             {"locked", 1},
             {"inspection_date", "2026-03-03"},
             {"progress", "<p>schon <b>HTML</b></p>"},
             {"interventions", "Keine"}},
            {{"id", 3},
             {"number", "003a"},
             {"locked", 0},
             {"inspection_date", "2026-03-04"},
             {"progress", "Beton  C25/30   eingebaut"},
             {"special_incidents", "Regen ab 14 Uhr"}},
            {{"id", 4}, {"number", "X1"}, {"locked", 0}, {"notice", "Notiz\n\nzweiter Absatz"}},
            {{"id", 5}, {"number", "005 (Entwurf)"}, {"locked", 0}, {"progress", "Erdarbeiten\nAchse B & C"}},
        };
        for (const QVariantMap& r : reports)
            QVERIFY(f.insert("entry", r));
        QVERIFY(f.insert("entry_attendee", {{"id", 1}, {"entry_id", 1}, {"company_id", 8}}));
        QVERIFY(f.insert("entry_workforce", {{"id", 1}, {"entry_id", 1}, {"company_id", 7}}));
        QVERIFY(f.insert("entry_workforce", {{"id", 2}, {"entry_id", 3}, {"company_id", 7}}));
        QVERIFY(f.insert("entry_progress", deficiency(10, 1, "Riss", 5, 1)));
        QVERIFY(f.insert("entry_progress", deficiency(11, 3, "Fuge", 7, 2)));
        // Photo positions have gaps, doubles and a 0. Photos of type 2 link to an existing
        // deficiency, to a missing one, to nothing at all, or carry a comment.
        const QList<QVariantMap> photos = {
            photo(1, 1, 1, 1),
            photo(2, 1, 1, 3),
            photo(3, 1, 1, 3),
            photo(4, 1, 1, 7),
            photo(5, 1, 2, 2, 3, 10),
            photo(6, 1, 2, 4, 5, QVariant(), "Riss"),
            photo(7, 3, 5, 0),
            photo(8, 3, 5, 5),
            photo(9, 2, 3, 1),
            photo(10, 2, 3, 2),
            photo(11, 3, 2, 1, QVariant(), 11),
            photo(12, 4, 2, 1, 4, 99),
            photo(13, 4, 2, 2, 4, QVariant(), "Kante"),
        };
        for (const QVariantMap& p : photos)
            QVERIFY(f.insert("entry_photo", p));
        open(f, version);
        f.document()->repairDataAfterOpen(relationsAdded);

        // The data tag names the recorded file, so each row of the data table has its own expected
        // dump.
        compareWithRecorded(f, QStringLiteral("olderdiary-%1.txt").arg(QTest::currentDataTag()));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(g_changedByUser, changed);
        // The models show what was written, with nothing left pending.
        MXVSqlTableModel* entries = f.document()->modelEntryAll();
        // The entry model must have nothing pending, so its values come from the table.
        QVERIFY(!entries->isDirty());
        // Row 2 is report 3, unlocked, whose number gains ' (Entwurf)'. Row 0's plain progress
        // text is now a full HTML document.
        QCOMPARE(entries->dataByRow(2, "number", Qt::EditRole).toString(), QStringLiteral("003a (Entwurf)"));
        QVERIFY(entries->dataByRow(0, "progress", Qt::EditRole).toString().startsWith("<!DOCTYPE"));
    }

    // The report texts and numbers of a long diary are converted a few hundred
    // rows at a time: every row is converted once, on both sides of each step
    // and with gaps in the ids.
    void everyReportOfALongDiaryIsConverted_data()
    {
        QTest::addColumn<int>("count");
        // The counts sit around one step of 256 rows: a single row, exactly one step, one row past
        // it, and several steps.
        QTest::newRow("one") << 1;
        QTest::newRow("one step") << 256;
        QTest::newRow("one more") << 257;
        QTest::newRow("several steps") << 700;
    }

    void everyReportOfALongDiaryIsConverted()
    {
        QFETCH(int, count);
        DiaryFixture f;
        QVERIFY(f.isValid());
        // All rows go in within one transaction, which keeps the 700-row case quick.
        QVERIFY(f.db().transaction());
        for (int n = 0; n < count; ++n) {
            // Ids 3n+2 leave gaps (2, 5, 8, ...), and every second report is locked.
            QVERIFY(f.insert("entry", {{"id", 3 * n + 2},
                                       {"number", QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'))},
                                       {"locked", n % 2},
                                       {"inspection_date", "2026-03-02"},
                                       {"progress", QStringLiteral("Bericht %1").arg(n)},
                                       {"tests", ""},
                                       {"notice", "<p>schon HTML</p>"}}));
        }
        QVERIFY(f.db().commit());
        // No repair call follows: the conversion checked below happens within open's model
        // creation and version read.
        open(f, "0.3");
        QSqlQuery q(f.db());
        QVERIFY(q.exec("SELECT id, number, locked, progress, tests, notice FROM entry ORDER BY id"));
        int n = 0;
        for (; q.next(); ++n) {
            QCOMPARE(q.value(0).toInt(), 3 * n + 2);
            const QString number = QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
            // Unlocked reports get ' (Entwurf)' appended, while locked ones keep their number.
            QCOMPARE(q.value(1).toString(),
                     q.value(2).toBool() ? number : number + QStringLiteral(" (Entwurf)"));
            QCOMPARE(q.value(3).toString(), MXVDocument::text2Html(QStringLiteral("Bericht %1").arg(n)));
            // An empty text is converted like any other, while text already in HTML is left as it
            // is.
            QCOMPARE(q.value(4).toString(), MXVDocument::text2Html(QString()));
            QCOMPARE(q.value(5).toString(), QStringLiteral("<p>schon HTML</p>"));
        }
        // The loop ends with n equal to count, so every report came back, each compared against a
        // single conversion.
        QCOMPARE(n, count);
    }

    // A deficiency row that cannot be written leaves its text where it was.
    void textStaysWhenItsDeficiencyCannotBeWritten_data()
    {
        QTest::addColumn<bool>("photoComment");
        QTest::newRow("photo comment") << true;
        QTest::newRow("free report text") << false;
    }

    void textStaysWhenItsDeficiencyCannotBeWritten()
    {
        QFETCH(bool, photoComment);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry",
                         report(1, 0, photoComment ? QStringLiteral("") : QStringLiteral("Putz fehlt"))));
        if (photoComment)
            QVERIFY(f.insert("entry_photo", photo(1, 1, 2, 1, 3, QVariant(), "Riss")));
        QSqlQuery trigger(f.db());
        // The trigger aborts every insert into entry_progress, so the deficiency row can never be
        // written.
        QVERIFY(trigger.exec("CREATE TRIGGER refused BEFORE INSERT ON entry_progress BEGIN SELECT "
                             "RAISE(ABORT, 'voll'); END"));
        open(f, "0.4");
        f.document()->repairDataAfterOpen(photoComment);
        // No deficiency exists afterwards. The photo keeps its comment without a relation, or the
        // report keeps its text.
        QCOMPARE(rows(f, "SELECT COUNT(*) FROM entry_progress"), QStringList({"0"}));
        if (photoComment)
            QCOMPARE(rows(f, "SELECT comment, relation_id FROM entry_photo"), QStringList({"Riss|NULL"}));
        else
            QCOMPARE(rows(f, "SELECT deficiencies FROM entry"), QStringList({"Putz fehlt"}));
    }

    // Once the repaired diary is saved (file version 0.4 then), the next open finds nothing to do.
    void secondOpenAfterSaveChangesNothing()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("company", {{"id", 7}, {"category", 2}, {"company", "Beton GmbH"}, {"pos", 1}}));
        QVERIFY(f.insert("entry", report(1, 1, "Putz fehlt")));
        QVERIFY(f.insert("entry_workforce", {{"id", 1}, {"entry_id", 1}, {"company_id", 7}}));
        QVERIFY(f.insert("entry_progress", deficiency(10, 1, "Riss", 5, 1)));
        QVERIFY(f.insert("entry_photo", photo(1, 1, 2, 4, 3, 10)));
        QVERIFY(f.insert("entry_photo", photo(2, 1, 2, 9, 3, QVariant(), "Riss")));
        // The first open runs the repairs for version 0.1 with relations added; the free text must
        // still appear somewhere in the dump.
        open(f, "0.1");
        f.document()->repairDataAfterOpen(true);
        const QString repaired = f.dump();
        QVERIFY(repaired.contains("Putz fehlt"));

        // Models are deleted before meta is edited and rebuilt after it, then the version is read
        // again, so the second repair sees version 0.4.
        f.document()->deleteModels();
        QSqlQuery q(f.db());
        QVERIFY(q.exec("UPDATE meta SET value = '0.4' WHERE key = 'fileversion'"));
        const QString saved = f.dump();
        f.document()->createModels();
        f.document()->readFileVersion();
        // The first repair set the flag, so it is cleared before the second.
        g_changedByUser = false;
        f.document()->repairDataAfterOpen(false);
        // The second repair must leave the dump taken after the version change untouched and must
        // not mark the diary as changed.
        QCOMPARE(f.dump(), saved);
        QVERIFY(!g_changedByUser);
    }
};

RVZ_TEST_MAIN(TestDataRepairs)
#include "tst_datarepairs.moc"

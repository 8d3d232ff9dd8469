/*
 * Tests the cell value helpers in two layers. Data-driven rows check the pure functions:
 * collapsing blanks, reading and writing minutes, locale-dependent quantities, and operating time
 * from entry and exit. Two tests then seed a small diary through DiaryFixture before createModels,
 * so the models load those rows. One keeps an equipment row's entry, exit and operating times
 * consistent. The other links photos to deficiencies through DeficiencyLinks, and verifyCounts
 * re-checks every stored image count after each step.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVCellValues.h"

using namespace MXVCellValues;

// Registers Parse with the meta-type system so it can be a QTest column type for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(MXVCellValues::Parse)

namespace {

// A report row whose number and inspection day are built from the id, e.g. 1 gives "001
// (Entwurf)"; ids above 9 would give a three-digit day.
QVariantMap report(int id)
{
    return {{"id", id},
            {"number", QStringLiteral("00%1 (Entwurf)").arg(id)},
            {"inspection_date", QStringLiteral("2026-03-0%1").arg(id)},
            {"progress", "<p/>"},
            {"tests", "<p/>"},
            {"interventions", "<p/>"},
            {"special_incidents", "<p/>"},
            {"notice", "<p/>"}};
}

// A deficiency of report 1 whose pos follows its id; company 0 is how the tests give a deficiency
// no firm, and images is the stored image_cnt that verifyCounts compares with the linked photos.
QVariantMap deficiency(int id, const QString& description, int company, int images)
{
    return {{"id", id},  {"entry_id", 1},         {"type", 4},          {"description", description},
            {"pos", id}, {"company_id", company}, {"image_cnt", images}};
}

// A photo of report 1; relation is the id of the deficiency it belongs to, and -1 means it is
// linked to none.
QVariantMap photo(int id, int company, int relation)
{
    return {{"id", id},
            {"entry_id", 1},
            {"type", 2},
            {"pos", id},
            {"company_id", company},
            {"relation_id", relation},
            {"date", "2026-03-01"}};
}

} // namespace

class TestCellValues : public QObject
{
    Q_OBJECT

    // Every deficiency's image count equals the number of photos that name it.
    static void verifyCounts(MXVSqlTableModel* deficiencies, MXVSqlTableModel* photos)
    {
        // Both models are fetched in full so that rowCount and the loops below see every row, not
        // only those loaded so far.
        deficiencies->fetchAll();
        photos->fetchAll();
        for (int row = 0; row < deficiencies->rowCount(); ++row) {
            const int id = deficiencies->dataByRow(row, "id", Qt::EditRole).toInt();
            int linked = 0;
            for (int p = 0; p < photos->rowCount(); ++p)
                linked += photos->dataByRow(p, "relation_id", Qt::EditRole).toInt() == id ? 1 : 0;
            QCOMPARE(deficiencies->dataByRow(row, "image_cnt", Qt::EditRole).toInt(), linked);
        }
    }

private slots:
    void collapsesBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The rows show that only runs of spaces shrink: empty text becomes one blank, edge runs
        // keep one space, and newlines and tabs are left as they are.
        QTest::newRow("empty becomes one blank") << ""
                                                 << " ";
        QTest::newRow("runs") << "a   b  c"
                              << "a b c";
        QTest::newRow("edges keep one") << "  a  "
                                        << " a ";
        QTest::newRow("lines and tabs stay") << "a\n\n  b\t\tc"
                                             << "a\n\n b\t\tc";
    }
    void collapsesBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(collapseBlanks(text), expected);
    }

    void minutes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MXVCellValues::Parse>("parse");
        QTest::addColumn<int>("minutes");
        // Hours times 60 plus minutes: 1:05 gives 65, and 30:00 gives 1800 because hours are not
        // capped at a day.
        QTest::newRow("1:05") << "1:05" << Parse::Valid << 65;
        QTest::newRow("hours beyond a day") << "30:00" << Parse::Valid << 1800;
        QTest::newRow("empty") << "" << Parse::Empty << 0;
        // Exactly two non-empty parts are needed, so a bare hour, a missing hour and a third part
        // all fail.
        QTest::newRow("hours only") << "7" << Parse::Invalid << 0;
        QTest::newRow("empty parts skipped") << ":7" << Parse::Invalid << 0;
        QTest::newRow("three parts") << "1:2:3" << Parse::Invalid << 0;
    }
    void minutes()
    {
        QFETCH(QString, text);
        QFETCH(MXVCellValues::Parse, parse);
        QFETCH(int, minutes);
        int value = 0;
        QCOMPARE(parseMinutes(text, &value), parse);
        // On Invalid the test makes no claim about what was written to value.
        if (parse != Parse::Invalid)
            QCOMPARE(value, minutes);
    }

    void minutesShown_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("painted");
        // minutesText gives the editor's text and signedMinutesText the painted one; both keep the
        // sign (-65 gives -1:05) and both give empty text for zero.
        QTest::newRow("65") << QVariant(65) << "1:05"
                            << "1:05";
        QTest::newRow("negative") << QVariant(-65) << "-1:05"
                                  << "-1:05";
        QTest::newRow("long") << QVariant(6000) << "100:00"
                              << "100:00";
        QTest::newRow("zero") << QVariant(0) << ""
                              << "";
        QTest::newRow("null") << QVariant(QVariant::Int) << ""
                              << "";
    }
    void minutesShown()
    {
        QFETCH(QVariant, minutes);
        QFETCH(QString, editor);
        QFETCH(QString, painted);
        QCOMPARE(minutesText(minutes), editor);
        // The painted form takes minutes.toInt(), so the null row reaches it as 0 and is empty for
        // that reason.
        QCOMPARE(signedMinutesText(minutes.toInt()), painted);
    }

    void quantities_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MXVCellValues::Parse>("parse");
        QTest::addColumn<double>("value");
        QTest::newRow("German comma") << "de_DE"
                                      << "1,5" << Parse::Valid << 1.5;
        // German reads the point as grouping and the comma as decimal mark, so "1.234,25" gives
        // 1234.25.
        QTest::newRow("German grouping") << "de_DE"
                                         << "1.234,25" << Parse::Valid << 1234.25;
        QTest::newRow("English point") << "en_US"
                                       << "1.5" << Parse::Valid << 1.5;
        QTest::newRow("letters") << "de_DE"
                                 << "abc" << Parse::Invalid << 0.0;
        QTest::newRow("empty") << "de_DE"
                               << "" << Parse::Empty << 0.0;
    }
    void quantities()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(MXVCellValues::Parse, parse);
        QFETCH(double, value);
        double read = 0;
        QCOMPARE(parseQuantity(text, &read, QLocale(locale)), parse);
        // The parsed number is only compared on Valid; Empty and Invalid make no claim about it.
        if (parse == Parse::Valid)
            QCOMPARE(read, value);
    }

    void quantityText()
    {
        // Quantities are shown with two decimals in the locale's mark, and both a null double and
        // an invalid variant give empty text.
        QCOMPARE(MXVCellValues::quantityText(1.5, QLocale("de_DE")), QStringLiteral("1,50"));
        QCOMPARE(MXVCellValues::quantityText(1.5, QLocale("en_US")), QStringLiteral("1.50"));
        QCOMPARE(MXVCellValues::quantityText(QVariant(QVariant::Double), QLocale("de_DE")), QString());
        QCOMPARE(MXVCellValues::quantityText(QVariant(), QLocale("de_DE")), QString());
    }

    void operatingMinutes_data()
    {
        QTest::addColumn<QTime>("entry");
        QTest::addColumn<QTime>("exit");
        QTest::addColumn<int>("minutes");
        // 7:00 to 16:30 is 570 minutes; an exit before the entry wraps past midnight, 22:00 to
        // 6:00 giving 120 + 360 = 480; equal times give 0, not a full day.
        QTest::newRow("same day") << QTime(7, 0) << QTime(16, 30) << 570;
        QTest::newRow("over midnight") << QTime(22, 0) << QTime(6, 0) << 480;
        QTest::newRow("equal") << QTime(8, 0) << QTime(8, 0) << 0;
    }
    void operatingMinutes()
    {
        QFETCH(QTime, entry);
        QFETCH(QTime, exit);
        QFETCH(int, minutes);
        QCOMPARE(MXVCellValues::operatingMinutes(entry, exit), minutes);
    }

    void equipmentTimesStayInStep()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1)));
        QVERIFY(f.insert("entry_equipment",
                         {{"id", 1}, {"entry_id", 1}, {"pos", 1}, {"entry_time", "22:00:00"}}));
        f.document()->createModels();
        MXVSqlTableModel* m = f.document()->modelEntryEquipment(1);
        auto value = [m](const char* field) { return m->dataByRow(0, field, Qt::EditRole); };

        // The false flag sets the exit time (the fixture set entry 22:00); the operating time
        // follows, 22:00 to 6:00 being 480.
        QVERIFY(setEquipmentTime(m, 0, false, QTime(6, 0)));
        QCOMPARE(value("operating_time").toInt(), 480);
        // The call returns false when the value it would write is already there.
        QVERIFY(!setEquipmentTime(m, 0, false, QTime(6, 0))); // unchanged: nothing

        // Typing an operating time gives up the times it no longer matches.
        QVERIFY(setEquipmentMinutes(m, 0, "operating_time", 65, true));
        QCOMPARE(value("operating_time").toInt(), 65);
        QVERIFY(value("entry_time").isNull());
        QVERIFY(value("exit_time").isNull());
        // Zero minutes is stored as null, matching the empty text shown for zero.
        QVERIFY(setEquipmentMinutes(m, 0, "operating_time", 0, true));
        QVERIFY(value("operating_time").isNull());

        // Clearing the entry time clears the exit time and the operating time.
        QVERIFY(setEquipmentTime(m, 0, true, QTime(7, 0)));
        // With the true flag setting the entry time, 7:00 to 8:15 gives 75.
        QVERIFY(setEquipmentTime(m, 0, false, QTime(8, 15)));
        QCOMPARE(value("operating_time").toInt(), 75);
        QVERIFY(setEquipmentTime(m, 0, true, QTime()));
        QVERIFY(value("entry_time").isNull());
        QVERIFY(value("exit_time").isNull());
        QVERIFY(value("operating_time").isNull());

        // The downtime leaves the times alone.
        QVERIFY(setEquipmentTime(m, 0, true, QTime(7, 0)));
        QVERIFY(setEquipmentMinutes(m, 0, "downtime", 30, false));
        QCOMPARE(value("downtime").toInt(), 30);
        QCOMPARE(value("entry_time").toTime(), QTime(7, 0));
        // Writes the model to the file so f.value reads back; the operating time stays null there
        // because setting only the entry time at 413 did not recompute it.
        QVERIFY(m->submitAllAndFetch());
        QCOMPARE(f.value("SELECT downtime FROM entry_equipment").toInt(), 30);
        QVERIFY(f.value("SELECT operating_time FROM entry_equipment").isNull());
    }

    void deficiencyLinkSequences()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1)));
        QVERIFY(f.insert("company", {{"id", 21}, {"category", 2}, {"company", "Beton AG"}, {"pos", 1}}));
        QVERIFY(f.insert("company", {{"id", 22}, {"category", 2}, {"company", "Dach KG"}, {"pos", 2}}));
        QVERIFY(f.insert("entry_progress", deficiency(1, "Riss", 21, 1)));
        QVERIFY(f.insert("entry_progress", deficiency(2, "Fleck", 0, 0)));
        QVERIFY(f.insert("entry_photo", photo(1, 21, 1)));
        QVERIFY(f.insert("entry_photo", photo(2, 22, -1)));
        QVERIFY(f.insert("entry_photo", photo(3, 22, -1)));
        // The counter makes the next deficiency created for this table get an id above 2.
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_progress"}, {"id_counter", 2}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* d = doc->modelEntryDfcy(1);
        MXVSqlTableModel* p = doc->modelEntryPhoto2(1);
        // Loads every photo so rowById finds rows 2 and 3 in the calls below.
        p->fetchAll();
        auto photoValue = [p](int id, const char* field) {
            return p->dataById(id, field, Qt::EditRole).toInt();
        };
        auto dfcyValue = [d](int id, const char* field) {
            return d->dataById(id, field, Qt::EditRole).toInt();
        };
        verifyCounts(d, p);

        // Assign photo 2 to "Riss": the photo takes the deficiency's firm.
        QCOMPARE(DeficiencyLinks::assignPhoto(doc, 1, d, p, p->rowById(2), 1, "Riss"), 1);
        verifyCounts(d, p);
        QCOMPARE(photoValue(2, "company_id"), 21);

        // Re-assign photo 1 to "Fleck", which has no firm: the deficiency takes the photo's.
        QCOMPARE(DeficiencyLinks::assignPhoto(doc, 1, d, p, p->rowById(1), 2, "Fleck"), 2);
        verifyCounts(d, p);
        QCOMPARE(dfcyValue(2, "company_id"), 21);

        // Choosing the same deficiency with an edited text renames it and counts nothing twice.
        QCOMPARE(DeficiencyLinks::assignPhoto(doc, 1, d, p, p->rowById(1), 2, "Fleck an der Wand"), 2);
        verifyCounts(d, p);
        QCOMPARE(d->dataById(2, "description", Qt::EditRole).toString(), QStringLiteral("Fleck an der Wand"));

        // Unassign photo 2.
        QCOMPARE(DeficiencyLinks::assignPhoto(doc, 1, d, p, p->rowById(2), 1, QString()), -1);
        verifyCounts(d, p);

        // A new deficiency typed in the picker for photo 3 (already linked elsewhere first).
        QCOMPARE(DeficiencyLinks::assignPhoto(doc, 1, d, p, p->rowById(3), 1, "Riss"), 1);
        // The id -1 with new text creates a deficiency, which takes its id from the counter and so
        // lies above 2.
        const int created = DeficiencyLinks::assignPhoto(doc, 1, d, p, p->rowById(3), -1, "Abplatzung");
        QVERIFY(created > 2);
        verifyCounts(d, p);
        QCOMPARE(dfcyValue(created, "company_id"), 21); // photo 3 took the firm of "Riss" before
        QCOMPARE(d->dataById(created, "description", Qt::EditRole).toString(), QStringLiteral("Abplatzung"));

        // A firm changed on a photo goes to its deficiency and that deficiency's other photos.
        QCOMPARE(DeficiencyLinks::assignPhoto(doc, 1, d, p, p->rowById(2), created, "Abplatzung"), created);
        verifyCounts(d, p);
        // Photo 3 belongs to the new deficiency, so the firm reaches the deficiency and through it
        // photo 2.
        DeficiencyLinks::photoCompanyChanged(d, p, p->rowById(3), 22);
        QCOMPARE(dfcyValue(created, "company_id"), 22);
        QCOMPARE(photoValue(2, "company_id"), 22);

        // A firm changed on the deficiency goes to all its photos.
        DeficiencyLinks::deficiencyCompanyChanged(p, created, 21);
        QCOMPARE(photoValue(2, "company_id"), 21);
        QCOMPARE(photoValue(3, "company_id"), 21);

        // Erasing a description unlinks its photos.
        DeficiencyLinks::deficiencyErased(d, d->rowById(created), p);
        verifyCounts(d, p);
        QCOMPARE(photoValue(2, "relation_id"), -1);

        QVERIFY(d->submitAllAndFetch());
        QVERIFY(p->submitAllAndFetch());
        // Fleck still holds photo 1 from the rename step, so the file keeps its count of 1.
        QCOMPARE(f.value("SELECT image_cnt FROM entry_progress WHERE id = 2").toInt(), 1);
    }
};

RVZ_TEST_MAIN(TestCellValues)
#include "tst_cellvalues.moc"

/*
 * Checks FollowUpDiary::create, which builds a new diary file from an open one. Each test fills a
 * DiaryFixture, lets a FollowUp object run create into a file of its own, and then reads that file
 * through read-only connections while MessageBoxRecorder collects every message shown. The cases
 * cover the single draft report with its number and id, the master data carried over while reports
 * and photos stay behind, the exportedFrom and exportedTo links between the two files, and the
 * refusals when the next id runs out or a table's layout differs.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/NamedConnection.h"
#include "resources/RvzResources.h"
#include "sync/FollowUpDiary.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The follow-up diary of a fixture, built into a file of its own.
struct FollowUp
{
    // Owns the folder of the new file, so the file goes away with the FollowUp.
    QTemporaryDir dir;
    QString file;
    // The result of create; false when the build was refused.
    bool ok = false;
    // Set by create to whether it added an exportedTo entry to the open diary.
    bool exportedToAdded = false;

    // The document gets the fixture's path and its models before create receives it. The EXPORTDOC
    // connection to the new file lives only for the call.
    explicit FollowUp(DiaryFixture& diary)
    {
        file = dir.filePath(QStringLiteral("Nord-2.bb2"));
        diary.document()->setFilepath(diary.path());
        diary.document()->createModels();
        NamedConnection connection(QStringLiteral("EXPORTDOC"), file);
        ok = FollowUpDiary::create(diary.document(), connection.db(), file, &exportedToAdded);
    }
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or finds no row. The CHECK connection is asked to open read-only and ends on return, so the
    // checks do not write to the file.
    QVariant value(const QString& sql) const
    {
        NamedConnection connection(QStringLiteral("CHECK"), file, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(connection.db());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    // Returns the first column of every row as text; a failing statement gives an empty list, the
    // same as an empty table.
    QStringList column(const QString& sql) const
    {
        NamedConnection connection(QStringLiteral("CHECK"), file, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(connection.db());
        QStringList values;
        if (query.exec(sql))
            while (query.next())
                values << query.value(0).toString();
        return values;
    }
};

} // namespace

class TestFollowUpDiary : public QObject
{
    Q_OBJECT

    FakeMainWindow m_window;

private slots:
    // Runs once, before the first test.
    void initTestCase() { RvzResources::init(); }

    // A counter of -1 leaves the entry counter out entirely. The draft takes the numeric part of
    // the highest number plus one and keeps three digits: 040 and 041a (Entwurf) give 042
    // (Entwurf), while 998 and 999 give 1000. The draft's id is the counter plus one, or 1 when
    // there is no counter.
    void draftReportAfterTheHighestNumber_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("counter"); // -1: no "entry" counter
        QTest::addColumn<QString>("draft");
        QTest::addColumn<int>("id");
        QTest::newRow("no reports, no counter") << QStringList() << -1 << "001 (Entwurf)" << 1;
        QTest::newRow("index letter") << QStringList{"040", "041a (Entwurf)"} << 57 << "042 (Entwurf)" << 58;
        QTest::newRow("past 999") << QStringList{"998", "999"} << 2 << "1000 (Entwurf)" << 3;
        // Counted on past the last number a 32-bit count holds.
        QTest::newRow("past 2^31 - 1") << QStringList{"2147483647"} << 1 << "2147483648 (Entwurf)" << 2;
    }
    void draftReportAfterTheHighestNumber()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, counter);
        QFETCH(QString, draft);
        QFETCH(int, id);
        DiaryFixture diary;
        QVERIFY(diary.isValid());
        // The fixture's own entry counter goes first, so the rows with -1 really have none and the
        // other rows have exactly one.
        QSqlQuery(diary.db()).exec("DELETE FROM id_generator WHERE id_table = 'entry'");
        if (counter >= 0)
            QVERIFY(diary.insert("id_generator", {{"id_table", "entry"}, {"id_counter", counter}}));
        for (int i = 0; i < numbers.size(); ++i)
            QVERIFY(diary.insert("entry", {{"id", i + 1}, {"number", numbers.at(i)}, {"locked", 0}}));
        MessageBoxRecorder boxes;
        FollowUp followUp(diary);
        QVERIFY(followUp.ok);
        // Only the draft is in the new file; none of the diary's reports is copied.
        QCOMPARE(followUp.column("SELECT number FROM entry"), QStringList{draft});
        QCOMPARE(followUp.value("SELECT id FROM entry").toInt(), id);
        // The new counter is left at the draft's id, so the next report there takes the id after
        // it.
        QCOMPARE(followUp.value("SELECT id_counter FROM id_generator WHERE id_table = 'entry'").toInt(), id);
        QCOMPARE(followUp.value("SELECT inspection_date FROM entry").toString(),
                 QDate::currentDate().toString(Qt::ISODate));
        QStringList used;
        for (const QString& n : numbers)
            used << MXVDocument::numberWithDraftSuffix(n, false) + "|" + diary.path(); // as stored
        // Every report number used in the diary is recorded with the diary's path, in the order
        // the reports were inserted.
        QCOMPARE(
            followUp.column("SELECT number || '|' || filepath FROM external_entry_number ORDER BY rowid"),
            used);
        QVERIFY(boxes.isEmpty());
    }

    // The draft takes the diary's next report id; with none left the
    // follow-up diary is refused with a message and holds no report.
    void draftReportPastTheLastIdIsRefused_data()
    {
        // The counter is 64 bits wide so that the second row can hold 2^32.
        QTest::addColumn<qint64>("counter");
        QTest::newRow("a counter at the last id") << Q_INT64_C(2147483647);
        QTest::newRow("a counter of 2^32") << (Q_INT64_C(1) << 32);
    }
    void draftReportPastTheLastIdIsRefused()
    {
        QFETCH(qint64, counter);
        DiaryFixture diary;
        QVERIFY(diary.isValid());
        QVERIFY(diary.setIdCounter("entry", counter));
        QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "001"}, {"locked", 0}}));
        MessageBoxRecorder boxes;
        FollowUp followUp(diary);
        QVERIFY(!followUp.ok);
        // Exactly one message, titled Datenbankfehler, naming the table 'entry' and the last id in
        // German digit grouping.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        QVERIFY2(boxes.last().text.contains(QStringLiteral("'entry'")) &&
                     boxes.last().text.contains(QStringLiteral("2.147.483.647")),
                 qPrintable(boxes.last().text));
        // The refused file holds no report.
        QCOMPARE(followUp.value("SELECT COUNT(*) FROM entry").toInt(), 0);
    }

    // The diary carries an older fileversion, an apostrophe in a meta value, its own exportedFrom,
    // a picture (id 4) used only as a report photo beside two logos (ids 3 and 9), companies with
    // negative categories and an external number from an earlier diary.
    void carriesMasterDataButNoReportsOrPhotos()
    {
        DiaryFixture diary;
        QVERIFY(diary.isValid());
        QSqlQuery(diary.db()).exec("DELETE FROM meta");
        QVERIFY(diary.insert("meta", {{"key", "fileversion"}, {"value", "0.3"}}));
        QVERIFY(diary.insert("meta", {{"key", "synchronisationMailRecipients"}, {"value", "o'neil@bau.de"}}));
        QVERIFY(diary.insert("meta", {{"key", "exportedFrom"}, {"value", "/alt/Vorgänger.bb2"}}));
        QVERIFY(diary.insert("image",
                             {{"id", 3}, {"image", QByteArray("logo")}, {"thumbnail", QByteArray("l")}}));
        QVERIFY(diary.insert("image", {{"id", 4}, {"image", QByteArray("foto")}}));
        QVERIFY(diary.insert("image", {{"id", 9}, {"image", QByteArray("logo2")}, {"image_width", 40}}));
        QVERIFY(diary.insert(
            "mxv", {{"id", 1}, {"name", "Nord's Bau"}, {"logo_image_id", 3}, {"logo2_image_id", 9}}));
        QVERIFY(diary.insert("company", {{"id", 5}, {"category", 1}, {"company", "Bauherr"}}));
        QVERIFY(diary.insert("company", {{"id", 6}, {"category", 2}, {"company", "Müller's Dach"}}));
        QVERIFY(diary.insert("company", {{"id", 7}, {"category", -1}, {"company", "eingefroren"}}));
        QVERIFY(diary.insert("company", {{"id", 8}, {"category", -2}, {"company", "eingefroren"}}));
        QVERIFY(
            diary.insert("external_entry_number", {{"number", "001"}, {"filepath", "/alt/Vorgänger.bb2"}}));
        QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "002"}, {"locked", 1}}));
        QVERIFY(diary.insert("entry_photo", {{"entry_id", 1}, {"image_id", 4}, {"type", 1}}));
        MessageBoxRecorder boxes;
        FollowUp followUp(diary);
        QVERIFY(followUp.ok);
        QVERIFY(followUp.exportedToAdded);
        // The follow-up writes its own fileversion, 0.4, instead of the diary's 0.3.
        QCOMPARE(followUp.value("SELECT value FROM meta WHERE key = 'fileversion'").toString(),
                 QStringLiteral("0.4"));
        QCOMPARE(
            followUp.value("SELECT value FROM meta WHERE key = 'synchronisationMailRecipients'").toString(),
            QStringLiteral("o'neil@bau.de"));
        // exportedFrom now names the diary the follow-up came from, replacing the entry the diary
        // had.
        QCOMPARE(followUp.value("SELECT value FROM meta WHERE key = 'exportedFrom'").toString(),
                 diary.path());
        // The new file gets no exportedTo; the open diary gets one that names the new file.
        QVERIFY(followUp.value("SELECT COUNT(*) FROM meta WHERE key = 'exportedTo'").toInt() == 0);
        QCOMPARE(diary.value("SELECT value FROM meta WHERE key = 'exportedTo'").toString(), followUp.file);
        QCOMPARE(followUp.value("SELECT name FROM mxv").toString(), QStringLiteral("Nord's Bau"));
        // Companies with a negative category stay behind, and the others keep their ids.
        QCOMPARE(followUp.column("SELECT id || ':' || company FROM company ORDER BY id"),
                 (QStringList{"5:Bauherr", "6:Müller's Dach"}));
        // Only the images the project uses as logos are copied, the second one together with its
        // width; photo 4 stays behind.
        QCOMPARE(followUp.column("SELECT id FROM image ORDER BY id"), (QStringList{"3", "9"}));
        QCOMPARE(followUp.value("SELECT image FROM image WHERE id = 9").toByteArray(), QByteArray("logo2"));
        QCOMPARE(followUp.value("SELECT image_width FROM image WHERE id = 9").toInt(), 40);
        // The earlier diary's external number is kept, and the diary's own report 002 is added
        // with the diary's path.
        QCOMPARE(
            followUp.column("SELECT number || '|' || filepath FROM external_entry_number ORDER BY rowid"),
            (QStringList{"001|/alt/Vorgänger.bb2", "002|" + diary.path()}));
        QCOMPARE(followUp.value("SELECT COUNT(*) FROM entry_photo").toInt(), 0);
        // The draft follows the highest number, 002, so it becomes 003 (Entwurf).
        QCOMPARE(followUp.column("SELECT number FROM entry"), QStringList{"003 (Entwurf)"});

        // A second follow-up leaves the open diary naming the first one.
        FollowUp second(diary);
        QVERIFY(second.ok);
        // An existing exportedTo is left as it is, so exportedToAdded stays false.
        QVERIFY(!second.exportedToAdded);
        QCOMPARE(diary.value("SELECT value FROM meta WHERE key = 'exportedTo'").toString(), followUp.file);
    }

    // Logo id 0 refers to no image, so not even the diary's only picture is copied.
    void logoOfIdZeroCopiesNoPicture()
    {
        DiaryFixture diary;
        QVERIFY(diary.isValid());
        QVERIFY(diary.insert("image", {{"id", 1}, {"image", QByteArray("foto")}}));
        QVERIFY(diary.insert("mxv", {{"id", 1}, {"name", "Nord"}, {"logo_image_id", 0}}));
        MessageBoxRecorder boxes;
        FollowUp followUp(diary);
        QVERIFY(followUp.ok);
        QCOMPARE(followUp.value("SELECT COUNT(*) FROM image").toInt(), 0);
    }

    // An extra column in the diary's addresslist makes the copy into the new file fail: create
    // returns false, an SQL Error message is shown, and the last message is the fixed text checked
    // below.
    void tableOfAnotherLayoutFailsTheBuild()
    {
        DiaryFixture diary;
        QVERIFY(diary.isValid());
        QVERIFY(QSqlQuery(diary.db()).exec("ALTER TABLE addresslist ADD COLUMN extra TEXT"));
        QVERIFY(diary.insert("addresslist", {{"id", 1}, {"name", "Liste"}, {"extra", "x"}}));
        MessageBoxRecorder boxes;
        FollowUp followUp(diary);
        QVERIFY(!followUp.ok);
        QVERIFY(!followUp.exportedToAdded);
        QVERIFY(boxes.hasTitle("SQL Error"));
        QCOMPARE(boxes.last().text, QStringLiteral("Export-Datenbank konnte nicht erstellt werden!"));
        // The open diary gets no exportedTo when the build fails.
        QCOMPARE(diary.count("meta", "key = 'exportedTo'"), 0);
    }
};

RVZ_TEST_MAIN(TestFollowUpDiary)
#include "tst_followupdiary.moc"

/*
 * Runs MXVReportSynchronisation::importReports against a fresh diary database and a generated
 * exchange file, then checks the status each file report gets and what the diary holds afterwards.
 * The Merge fixture owns both sides. Its constructor seeds the project row, points the document at
 * the diary path and opens the first exchange file, and its helpers add diary reports, set the id
 * counter and dump rows for comparison. Each test fills the diary and the file, queues message box
 * answers through MessageBoxRecorder where a question is expected, calls run() and then inspects
 * results(), the diary's tables and the documents database. run() and dump() both build the
 * document's models first, so a snapshot taken with dump() can be compared with the diary after an
 * import.
 */
#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/DocumentsConnection.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "sync/MXVReportSynchronisation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

// Time given to every exchange file and the default import version passed by run(). Imported
// reports store it as import_version "2015-03-10T10:00:00", and lockedOrOutdated passes one second
// less to act as an older file.
const QDateTime kFileTime(QDate(2015, 3, 10), QTime(10, 0));
// Creation date that, together with user "A", gives a report its identity. A file report carrying
// both is matched to the diary report with the same pair, whatever its id or number.
const QString kCreated = QStringLiteral("2015-03-01T08:00:00");

// Members are initialised in declaration order, so diary must stay above engine, which is built
// from diary.document(). They are destroyed in reverse order, so file is closed before dir removes
// its folder.
struct Merge
{
    DiaryFixture diary;
    QTemporaryDir dir;
    // Held by pointer so newFile() can put a fresh writer in place of the current one.
    std::unique_ptr<ExchangeFileWriter> file;
    MXVReportSynchronisation engine{diary.document()};
    // Running number for file names. It is incremented before use, so the first file is
    // "fixture.0000000000000000001.bed" (19 digits, zero padded).
    int fileCount = 0;

    Merge()
    {
        // Project row whose entrycounter starts at 0. deletedInDiary and replacingKeepsIdAndNumber
        // read it back to see whether the import moved it.
        diary.insert("mxv", {{"id", 1}, {"entrycounter", 0}});
        // Gives the document the diary's path, which documentsDatabasePath also derives from in
        // the document tests.
        diary.document()->setFilepath(diary.path());
        newFile();
    }

    void newFile()
    {
        // Every writer gets the same source name and kFileTime, so only the path differs between
        // files.
        file = std::make_unique<ExchangeFileWriter>(
            dir.filePath(QString("fixture.%1.bed").arg(++fileCount, 19, 10, QLatin1Char('0'))), "fixture.bb2",
            kFileTime);
    }

    // Diary reports 001..count, one a day up to 2015-03-10, each at 08:00.
    void numberedReports(int count)
    {
        // Each date counts back from 10 March. For count 12, report 1 is dated 2015-02-27 and
        // report 12 is dated 2015-03-10, numbered "001 (Entwurf)" to "012 (Entwurf)".
        for (int i = 1; i <= count; ++i)
            diaryReport(i, QString("%1 (Entwurf)").arg(i, 3, 10, QLatin1Char('0')),
                        QDate(2015, 3, 10).addDays(i - count), {});
        // Keeps id_generator at the highest id, so the next new report gets id count + 1, as
        // deletedInDiary checks with max(id).
        setCounter("entry", count);
    }

    // Returns whether the insert succeeded. Keys in more override the defaults, for example
    // "locked" in lockedOrOutdated or "user_id" where a report needs an identity.
    bool diaryReport(int id, const QString& number, const QDate& date, const QVariantMap& more)
    {
        QVariantMap values{{"id", id},
                           {"number", number},
                           {"inspection_date", date.toString(Qt::ISODate)},
                           {"inspection_time_from", "08:00:00"},
                           {"locked", 0}};
        // QVariantMap::insert replaces a key that is already present, so more wins over the
        // defaults.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            values.insert(it.key(), it.value());
        return diary.insert("entry", values);
    }

    // Gives the diary's report the identity the file's reports carry (user "A", kCreated).
    bool identify(int id)
    {
        QSqlQuery q(diary.db());
        // An UPDATE that matches no row still executes, so true only shows that the statement ran,
        // not that report id exists.
        return q.exec(QString("UPDATE entry SET user_id = 'A', creation_date = '%1' WHERE id = %2")
                          .arg(kCreated)
                          .arg(id));
    }

    void setCounter(const QString& table, int counter)
    {
        QSqlQuery q(diary.db());
        // One counter row per table name. Calling it again for "entry" replaces the value rather
        // than adding a row.
        q.prepare("INSERT OR REPLACE INTO id_generator (id_table, id_counter) VALUES (:t, :c)");
        q.bindValue(":t", table);
        q.bindValue(":c", counter);
        // QVERIFY in a void helper returns only from the helper. A failure is recorded, but the
        // calling test carries on.
        QVERIFY(q.exec());
    }

    // The diary as its models leave it once built (they write the report texts as rich text).
    QString dump()
    {
        // Builds the models before dumping so this snapshot already carries the rich text they
        // write, which run() would otherwise add and break the comparison.
        diary.document()->createModels();
        return diary.dump();
    }

    int run(const QDateTime& importVersion = kFileTime)
    {
        // The models must exist before the import, since the rollBack test reads them back
        // afterwards.
        diary.document()->createModels();
        int done = 0;
        // The 10 and 0 feed the progress texts in the way progressTexts shows, and done receives
        // the engine's count. Tests compare the return value with 0 for a normal run.
        return engine.importReports(file->db(), file->path(), 10, 0, &done, importVersion);
    }

    QList<int> statuses() const
    {
        QList<int> list;
        // One status per result, in the engine's order. A locked file report yields no result, so
        // the list can be shorter than the file's report count.
        for (auto* r : engine.results())
            list << r->status();
        return list;
    }

    // The report row and every row that names the report, as text.
    QString reportDump(int entryId) const
    {
        QString text;
        // The report row itself is matched by id. Every other table listed is matched by entry_id.
        for (const char* table :
             {"entry", "entry_attendee", "entry_workforce", "entry_time_recording", "entry_progress",
              "entry_photo", "entry_task", "entry_constructionmeasure", "entry_constructionmaterial",
              "entry_scheduleddelivery", "entry_telephone_notice", "entry_concern", "entry_equipment"}) {
            QSqlQuery q(diary.db());
            // Rows are ordered by id so that two dumps of unchanged tables compare equal.
            q.exec(QString("SELECT * FROM %1 WHERE %2 = %3 ORDER BY id")
                       .arg(table, QString(table) == "entry" ? "id" : "entry_id")
                       .arg(entryId));
            while (q.next()) {
                QStringList values;
                // Null values print as the word NULL, so a null column and an empty string give
                // different dumps.
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.isNull(i) ? "NULL" : q.value(i).toString());
                // Each row is prefixed with its table, so a row moving from one table to another
                // still changes the dump.
                text += QString(table) + ":" + values.join('|') + "\n";
            }
        }
        return text;
    }

    // Returns the stored number with any suffix, for example "005 (Entwurf)".
    QString numberOf(int id) const
    {
        return diary.value(QString("SELECT number FROM entry WHERE id = %1").arg(id)).toString();
    }
};

} // namespace

// Each private slot is one QtTest case, and a slot ending in _data supplies the rows for the case
// of the same name.
class TestReportMerge : public QObject
{
    Q_OBJECT

private slots:
    void lockedOrOutdated_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QDateTime>("fileTime");
        QTest::addColumn<int>("status");
        // An older file gives OutdatedVersion whether or not the diary report is locked. Locking
        // only decides the status when the file is as new as the diary's import version.
        QTest::newRow("locked, file older") << true << kFileTime.addSecs(-1) << int(OutdatedVersion);
        QTest::newRow("open, file older") << false << kFileTime.addSecs(-1) << int(OutdatedVersion);
        QTest::newRow("locked, current") << true << kFileTime << int(LockedInDiary);
    }
    // The file report 9, numbered "077", carries the identity of diary report 4. It is judged
    // against that report, and nothing may change.
    void lockedOrOutdated()
    {
        QFETCH(bool, locked);
        QFETCH(QDateTime, fileTime);
        QFETCH(int, status);
        Merge m;
        MessageBoxRecorder boxes;
        // The diary's import_version equals kFileTime, so run(fileTime) with kFileTime minus one
        // second is the older file.
        m.diaryReport(4, "004", QDate(2015, 3, 4),
                      {{"locked", locked ? 1 : 0},
                       {"user_id", "A"},
                       {"creation_date", kCreated},
                       {"import_version", "2015-03-10T10:00:00"}});
        m.setCounter("entry", 4);
        m.file->addReport({{"id", 9}, {"number", "077"}, {"user_id", "A"}, {"creation_date", kCreated}});
        const QString before = m.dump();
        QCOMPARE(m.run(fileTime), 0);
        QCOMPARE(m.statuses(), QList<int>{status});
        // The result names the diary's number "004" and user, not the file's "077".
        QCOMPARE(MXVReportSynchronisation::displayNumber(m.engine.results()[0]->number()),
                 QStringLiteral("004"));
        QCOMPARE(m.engine.results()[0]->userId(), QStringLiteral("A"));
        // Compared with the snapshot taken after the models were built, so any written row would
        // show up here.
        QCOMPARE(m.diary.dump(), before);
        QVERIFY(boxes.isEmpty());
    }

    void deletedInDiary_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("status");
        // Counter 9 means id 7 was handed out before and is now gone from the diary, so the file
        // report 7 without identity is taken as deleted there.
        QTest::newRow("id handed out before") << 9 << int(DeletedInDiary);
        // Counter 6 means id 7 never existed, so the report is new: it gets id 7 (counter + 1) and
        // the project's entrycounter moves from 0 to 7.
        QTest::newRow("id never handed out") << 6 << int(Imported);
    }
    void deletedInDiary()
    {
        QFETCH(int, counter);
        QFETCH(int, status);
        Merge m;
        MessageBoxRecorder boxes;
        m.diaryReport(3, "003", QDate(2015, 3, 3), {});
        m.setCounter("entry", counter);
        // No user_id or creation_date, so the report can only be matched by its id.
        m.file->addReport({{"id", 7}, {"number", "007"}});
        m.run();
        QCOMPARE(m.statuses(), QList<int>{status});
        // One diary report plus the import, or the diary report alone.
        QCOMPARE(m.diary.count("entry"), status == Imported ? 2 : 1);
        if (status == Imported) {
            // A new id from the counter, and the project's counter follows it.
            QCOMPARE(m.diary.value("SELECT max(id) FROM entry").toInt(), counter + 1);
            QCOMPARE(m.diary.value("SELECT entrycounter FROM mxv").toInt(), counter + 1);
        }
    }

    // A report without identity is the diary's report of its id only when
    // the whole id agrees: one that agrees in its lower 32 bits alone names
    // no report the diary can hold (its ids run from 1 to 2^31 - 1) and is
    // refused, and the diary's report 5 stays as it was.
    void withoutIdentityByTheWholeId_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reports");
        // high is 2^32 = 4294967296. 2^32 + 5, 2^33 + 5 and -2^32 + 5 (= -4294967291) all share
        // their lower 32 bits with 5.
        const qint64 high = Q_INT64_C(1) << 32;
        // Id 5 replaces diary report 5, so the count stays at 6 and its attendee and progress come
        // from the file.
        QTest::newRow("5") << Q_INT64_C(5) << int(Imported) << 6;
        QTest::newRow("2^32 + 5") << high + 5 << int(DatabaseError) << 6;
        QTest::newRow("2^33 + 5") << 2 * high + 5 << int(DatabaseError) << 6;
        QTest::newRow("-2^32 + 5") << -high + 5 << int(DatabaseError) << 6;
    }
    void withoutIdentityByTheWholeId()
    {
        QFETCH(qint64, id);
        QFETCH(int, status);
        QFETCH(int, reports);
        Merge m;
        MessageBoxRecorder boxes;
        m.numberedReports(6);
        // An old attendee row on report 5 shows whether that report was replaced or left alone.
        m.diary.insert("entry_attendee", {{"id", 900}, {"entry_id", 5}, {"comment", "alt"}, {"pos", 1}});
        m.file->addReport(
            {{"id", id}, {"number", "005"}, {"inspection_date", "2015-03-01"}, {"progress", "neu"}});
        // The file's attendee is keyed by the whole file id, so it follows the report it belongs
        // to.
        m.file->insert("entry_attendee", {{"entry_id", id}, {"comment", "neu"}, {"pos", 1}});
        // Models are built before the snapshot so their rich text is part of it.
        m.diary.document()->createModels();
        const QString before = m.reportDump(5);
        m.run();
        QCOMPARE(m.statuses(), QList<int>{status});
        QCOMPARE(m.diary.count("entry"), reports);
        if (id == 5) {
            // Contains rather than equals, since the progress text is stored as rich text.
            QVERIFY(m.diary.value("SELECT progress FROM entry WHERE id = 5").toString().contains("neu"));
            QCOMPARE(m.diary.value("SELECT comment FROM entry_attendee WHERE entry_id = 5").toString(),
                     QString("neu"));
            return;
        }
        // For the refused ids, report 5 and every row naming it stay exactly as before.
        QCOMPARE(m.reportDump(5), before);
        if (status == Imported) {
            QCOMPARE(m.diary.value("SELECT comment FROM entry_attendee WHERE entry_id = 7").toString(),
                     QString("neu"));
            QVERIFY(m.diary.value("SELECT progress FROM entry WHERE id = 7").toString().contains("neu"));
        }
    }

    // Report 5 gets the file report's identity, so the file report 40 replaces it even though it
    // is dated after the highest report.
    void replacingKeepsIdAndNumber()
    {
        Merge m;
        MessageBoxRecorder boxes;
        // Twelve reports with ids 1 to 12 and the entry counter at 12.
        m.numberedReports(12);
        QVERIFY(m.identify(5));
        // This old attendee must be gone afterwards, leaving only the file's "neu" row.
        m.diary.insert("entry_attendee", {{"id", 900}, {"entry_id", 5}, {"comment", "alt"}, {"pos", 1}});
        // Dated after the highest report: a new report would be asked about.
        m.file->addReport({{"id", 40},
                           {"number", "099"},
                           {"inspection_date", "2015-03-20"},
                           {"user_id", "A"},
                           {"creation_date", kCreated},
                           {"progress", "neu"}});
        m.file->insert("entry_attendee", {{"entry_id", 40}, {"comment", "neu"}, {"pos", 1}});
        // No answer is queued; boxes.isEmpty() below shows that replacing asks nothing.
        m.run();
        QCOMPARE(m.statuses(), QList<int>{Imported});
        QVERIFY(boxes.isEmpty());
        // Still 12 reports: the file report takes report 5's place instead of adding one.
        QCOMPARE(m.diary.count("entry"), 12);
        // The diary's id and number are kept, while the date and the import version come from the
        // file and kFileTime.
        QCOMPARE(m.numberOf(5), QStringLiteral("005 (Entwurf)"));
        QCOMPARE(m.diary.value("SELECT inspection_date FROM entry WHERE id = 5").toString(),
                 QString("2015-03-20"));
        QCOMPARE(m.diary.value("SELECT import_version FROM entry WHERE id = 5").toString(),
                 QString("2015-03-10T10:00:00"));
        QCOMPARE(m.diary.count("entry_attendee", "entry_id = 5"), 1);
        QCOMPARE(m.diary.value("SELECT comment FROM entry_attendee WHERE entry_id = 5").toString(),
                 QString("neu"));
        // newNumber() reports the kept diary number, not the file's "099".
        QCOMPARE(m.engine.results()[0]->newNumber(), QStringLiteral("005 (Entwurf)"));
        // The project's counter is left to new reports.
        QCOMPARE(m.diary.value("SELECT entrycounter FROM mxv").toInt(), 0);
    }

    // The diary's highest report is 012, dated 2015-03-10 08:00, and the file report is stored
    // under the next id, 13.
    void renumbering_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("asked");
        QTest::newRow("next day") << "005"
                                  << "2015-03-11"
                                  << "07:00:00" << true;
        QTest::newRow("same day later") << "005"
                                        << "2015-03-10"
                                        << "09:00:00" << true;
        // Same day at the same time still counts as newer, so the question is asked.
        QTest::newRow("same day, same time") << "005"
                                             << "2015-03-10"
                                             << "08:00:00" << true;
        // Dated before the highest report, so the file's number is kept without a question.
        QTest::newRow("day before") << "005"
                                    << "2015-03-09"
                                    << "09:00:00" << false;
        // "013" already follows 012, so there is nothing to ask.
        QTest::newRow("next number") << "013"
                                     << "2015-03-11"
                                     << "07:00:00" << false;
        // "012a" counts as coming after the highest number and is kept as it is.
        QTest::newRow("index letter after highest") << "012a"
                                                    << "2015-03-11"
                                                    << "07:00:00" << false;
    }
    void renumbering()
    {
        QFETCH(QString, number);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(bool, asked);
        Merge m;
        MessageBoxRecorder boxes;
        m.numberedReports(12);
        m.file->addReport(
            {{"id", 50}, {"number", number}, {"inspection_date", date}, {"inspection_time_from", time}});
        // A Yes answer is queued for every row. Where no box appears it is simply never used.
        boxes.enqueue(QMessageBox::Yes);
        m.run();
        QCOMPARE(m.statuses(), QList<int>{Imported});
        QCOMPARE(boxes.count(), asked ? 1 : 0);
        const QString stored = m.numberOf(13);
        // On Yes the report is renumbered 013 and gets the same suffix as the diary's numbers.
        if (asked) {
            QCOMPARE(boxes.last().title, QStringLiteral("Baubericht-Synchronisation"));
            QCOMPARE(
                boxes.last().text,
                QString(
                    "Der importierte Baubericht %1 ist neuer als der Baubericht mit der höchsten "
                    "Bauberichts-Nummer: 012.\nSoll er fortlaufend nummeriert und in 013 umbenannt werden?")
                    .arg(number));
            QCOMPARE(boxes.last().checkBoxText, QStringLiteral("Alle weiteren genauso behandeln"));
            QCOMPARE(stored, QStringLiteral("013 (Entwurf)"));
            QCOMPARE(m.engine.results()[0]->newNumber(), QStringLiteral("013 (Entwurf)"));
        } else {
            // Not asked: the stored number, without its suffix, is the file's own.
            QCOMPARE(MXVDocument::numberWithoutSuffix(stored), number);
        }
    }

    void rememberedAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("numbers");
        // Three file reports, 005 to 007, dated 11 to 13 March, are all newer than 012. One answer
        // with the check box set applies to all three.
        QTest::newRow("rename all") << int(QMessageBox::Yes) << QStringList{"013", "014", "015"};
        // No keeps the file's numbers for every report, as the remembered answer is reused without
        // asking again.
        QTest::newRow("keep all") << int(QMessageBox::No) << QStringList{"005", "006", "007"};
    }
    void rememberedAnswer()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, numbers);
        Merge m;
        MessageBoxRecorder boxes;
        m.numberedReports(12);
        // Ids 50 to 52 are new to the diary, so they are stored as ids 13 to 15 in file order.
        for (int i = 0; i < 3; ++i)
            m.file->addReport({{"id", 50 + i},
                               {"number", QString("%1").arg(5 + i, 3, 10, QLatin1Char('0'))},
                               {"inspection_date", QDate(2015, 3, 11 + i).toString(Qt::ISODate)}});
        boxes.enqueue(QMessageBox::StandardButton(answer));
        // Ticking the check box is what makes the first answer stick, so exactly one box is
        // counted below.
        boxes.setCheckBoxAnswer(true);
        m.run();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(m.statuses(), (QList<int>{Imported, Imported, Imported}));
        QStringList stored;
        for (int id = 13; id <= 15; ++id)
            stored << MXVDocument::numberWithoutSuffix(m.numberOf(id));
        QCOMPARE(stored, numbers);
    }

    // A report that fails at any step leaves nothing behind, new or replacing,
    // and the next report is still merged.
    void rollBack_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("replace");
        // Every step runs twice: as a new report (no identity) and as a replacement of diary
        // report 2.
        for (const char* step : {"dictation", "attendees", "workforce", "time recordings", "progress",
                                 "pictures", "photos", "tasks", "equipment", "report row"}) {
            QTest::newRow(qPrintable(QString("%1, new").arg(step))) << QString(step) << false;
            QTest::newRow(qPrintable(QString("%1, replacing").arg(step))) << QString(step) << true;
        }
    }
    void rollBack()
    {
        QFETCH(QString, step);
        QFETCH(bool, replace);
        Merge m;
        MessageBoxRecorder boxes;
        m.numberedReports(3);
        // The diary's report 2 with rows in its sections, a photo and a dictation.
        QVERIFY(m.identify(2));
        // Report 2 gets an attendee, a workforce row, a photo on image 1 and dictation audio 1.
        // Each must survive a failed replacement.
        QSqlQuery q(m.diary.db());
        m.diary.insert("entry_attendee", {{"id", 900}, {"entry_id", 2}, {"comment", "alt"}, {"pos", 1}});
        m.diary.insert("entry_workforce", {{"id", 901}, {"entry_id", 2}, {"comment", "alt"}, {"pos", 1}});
        m.diary.insert("image", {{"image", QByteArray("x")},
                                 {"image_ct", "image/jpeg"},
                                 {"thumbnail", QByteArray("x")},
                                 {"thumbnail_ct", "image/jpeg"}});
        m.diary.insert("entry_photo", {{"id", 902},
                                       {"entry_id", 2},
                                       {"type", 1},
                                       {"pos", 1},
                                       {"photo_image_id", 1},
                                       {"date", "2015-03-02"}});
        m.diary.insert("audio", {{"recording", QByteArray("a")},
                                 {"recording_date", "2015-03-02"},
                                 {"recording_time", "10:00:00"},
                                 {"recording_status", 0}});
        QVERIFY(q.exec("UPDATE entry SET progress_audio_id = 1 WHERE id = 2"));

        // File report 60 with number "002". Only the replacing rows give it report 2's identity.
        QVariantMap report{{"id", 60}, {"number", "002"}, {"inspection_date", "2015-03-02"}};
        if (replace) {
            report.insert("user_id", "A");
            report.insert("creation_date", kCreated);
        }
        // The returned audio id becomes the report's progress_audio_id in the file.
        report.insert("progress_audio_id", m.file->addAudio({{"id", 5}}));
        m.file->addReport(report);
        m.file->insert("entry_attendee", {{"entry_id", 60}, {"comment", "neu"}, {"pos", 1}});
        // Workforce id 70 is named by the time recording below, so both must arrive or neither.
        m.file->insert("entry_workforce", {{"id", 70},
                                           {"entry_id", 60},
                                           {"comment", "neu"},
                                           {"person_count", 2},
                                           {"person_type", "Maurer"},
                                           {"pos", 1}});
        m.file->insert("entry_time_recording", {{"entry_id", 60},
                                                {"workforce_id", 70},
                                                {"person_count", 2},
                                                {"person_type", "Maurer"},
                                                {"pos", 1}});
        m.file->insert("entry_progress",
                       {{"entry_id", 60}, {"type", 4}, {"description", "Riss"}, {"pos", 1}});
        // Adds a photo of report 60 with a picture of its own, which the "pictures" step makes
        // fail.
        m.file->addPhoto(60, 2, m.file->addImage(80));
        m.file->insert("entry_task", {{"entry_id", 60}, {"type", 1}, {"description", "Weisung"}, {"pos", 1}});
        m.file->insert("entry_equipment", {{"entry_id", 60},
                                           {"equipment", "Bagger"},
                                           {"operating_zone", ""},
                                           {"downtime_reasons", ""},
                                           {"comment", "neu"},
                                           {"pos", 1}});
        // The next report, new and sound.
        m.file->addReport({{"id", 61}, {"number", "004"}, {"inspection_date", "2015-03-04"}});

        // Adds a trigger to the diary that aborts any insert into table matching when, so that
        // step of the import fails. QVERIFY here returns only from the lambda.
        auto trigger = [&](const QString& table, const QString& when) {
            QVERIFY(q.exec(QString("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1 WHEN %2 BEGIN "
                                   "SELECT RAISE(ABORT, 'abgelehnt'); END")
                               .arg(table, when)));
        };
        // Each step fails either through a diary trigger or by changing the file's rows. Deleting
        // the file's audio leaves the dictation id naming nothing, and the type values set here
        // are refused by the import, as the DatabaseError result shows.
        if (step == "dictation")
            m.file->exec("DELETE FROM audio");
        else if (step == "attendees")
            trigger("entry_attendee", "NEW.comment = 'neu'");
        else if (step == "workforce")
            trigger("entry_workforce", "NEW.comment = 'neu'");
        else if (step == "time recordings")
            trigger("entry_time_recording", "NEW.person_type = 'Maurer'");
        else if (step == "progress")
            m.file->exec("UPDATE entry_progress SET type = 5");
        else if (step == "pictures")
            trigger("image", "NEW.image_ct = 'image/jpeg' AND (SELECT count(*) FROM image) > 0");
        else if (step == "photos")
            m.file->exec("UPDATE entry_photo SET type = 6");
        else if (step == "tasks")
            m.file->exec("UPDATE entry_task SET type = 3");
        else if (step == "equipment")
            trigger("entry_equipment", "NEW.comment = 'neu'");
        else if (step == "report row")
            trigger("entry", "NEW.number = '002' OR NEW.id = 2 AND NEW.import_version IS NOT NULL");

        // Builds the models and their rich text before the snapshots, so only the import can
        // change the dumps.
        m.dump();
        const QString replacedBefore = m.reportDump(2);
        const int images = m.diary.count("image");
        const int audios = m.diary.count("audio");
        m.run();
        // The failed report is refused and the next one, 004, is still imported.
        QCOMPARE(m.statuses(), (QList<int>{DatabaseError, Imported}));
        QCOMPARE(m.engine.results()[0]->replaced(), replace);
        // Report 2 and all its rows are as before, whether the failed report was new or replacing.
        QCOMPARE(m.reportDump(2), replacedBefore);
        // Three diary reports plus 004; nothing of report 60 remains.
        QCOMPARE(m.diary.count("entry"), 4);
        QCOMPARE(m.diary.count("entry", "number LIKE '004%'"), 1);
        // Neither pictures nor dictation of the failed report are left behind.
        QCOMPARE(m.diary.count("image"), images);
        QCOMPARE(m.diary.count("audio"), audios);
        // The counter reaches 4 only through report 004, so a failed new report takes no id.
        QCOMPARE(m.diary.value("SELECT id_counter FROM id_generator WHERE id_table = 'entry'").toInt(), 4);
        // The models show what the file holds.
        MXVDocument* doc = m.diary.document();
        // The models agree with the tables after the rollback: four reports, one attendee and one
        // photo for report 2.
        QCOMPARE(doc->modelEntryAll()->rowCount(), 4);
        QCOMPARE(doc->modelEntryAttendee(2)->rowCount(), 1);
        QCOMPARE(doc->modelEntryPhoto1(2)->rowCount(), 1);
    }

    void widening_data()
    {
        QTest::addColumn<int>("highest");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");
        // With a diary report numbered 999, the import widens it to four digits: "0999 (Entwurf)".
        QTest::newRow("999") << 999 << false << "0999 (Entwurf)";
        QTest::newRow("1000") << 1000 << false << "1000 (Entwurf)";
        // When the imported report fails, the widening is undone as well and the diary keeps "999
        // (Entwurf)".
        QTest::newRow("999, report fails") << 999 << true << "999 (Entwurf)";
    }
    void widening()
    {
        QFETCH(int, highest);
        QFETCH(bool, fails);
        QFETCH(QString, expected);
        Merge m;
        MessageBoxRecorder boxes;
        m.diaryReport(1, QString("%1 (Entwurf)").arg(highest), QDate(2015, 3, 1), {});
        m.setCounter("entry", 1);
        // Dated before the diary's report, so no renumbering question comes up.
        m.file->addReport({{"id", 9}, {"number", "002"}, {"inspection_date", "2015-02-01"}});
        // A task of type 3 makes the report fail, as in rollBack's "tasks" step.
        if (fails)
            m.file->insert("entry_task", {{"entry_id", 9}, {"type", 3}, {"pos", 1}});
        m.run();
        QCOMPARE(m.statuses(), QList<int>{fails ? DatabaseError : Imported});
        QCOMPARE(m.numberOf(1), expected);
    }

    void refusedAboveLastNumber_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("new") << false;
        QTest::newRow("replacing") << true;
    }
    void refusedAboveLastNumber()
    {
        QFETCH(bool, replace);
        Merge m;
        MessageBoxRecorder boxes;
        // A diary number of 99999 makes every import fail here, whether new or replacing.
        m.diaryReport(1, "99999", QDate(2015, 3, 1), {{"user_id", "A"}, {"creation_date", kCreated}});
        m.setCounter("entry", 1);
        QVariantMap report{{"id", 9}, {"number", "002"}};
        if (replace)
            report.insert("user_id", "A"), report.insert("creation_date", kCreated);
        m.file->addReport(report);
        const QString before = m.dump();
        m.run();
        QCOMPARE(m.statuses(), QList<int>{DatabaseError});
        // hasTitle is given the title with its trailing space.
        QVERIFY(boxes.hasTitle("Bauberichtnummer ungültig "));
        // Nothing is written, so the diary equals the snapshot taken after the models were built.
        QCOMPARE(m.diary.dump(), before);
    }

    void photoPositionsAndTexts()
    {
        Merge m;
        MessageBoxRecorder boxes;
        m.file->addReport({{"id", 9}, {"progress", "Beton gegossen"}, {"deficiencies", "Riss"}});
        // Photos are added with positions 7, 3 and 9 in that order of ids.
        for (int pos : {7, 3, 9})
            m.file->addPhoto(9, 1, m.file->addImage(), {{"pos", pos}});
        m.run();
        QCOMPARE(m.statuses(), QList<int>{Imported});
        QSqlQuery q(m.diary.db());
        q.exec("SELECT pos FROM entry_photo ORDER BY id");
        QList<int> positions;
        while (q.next())
            positions << q.value(0).toInt();
        // In the order of their positions, numbered from 1.
        QCOMPARE(positions, (QList<int>{2, 1, 3}));
        const QString progress = m.diary.value("SELECT progress FROM entry").toString();
        // Progress is stored as rich text that still contains the file's words, while deficiencies
        // stay plain text.
        QVERIFY(Qt::mightBeRichText(progress));
        QVERIFY(progress.contains("Beton gegossen"));
        QCOMPARE(m.diary.value("SELECT deficiencies FROM entry").toString(), QString("Riss"));
        // An imported report is open, not marked as exported by the app, and carries kFileTime as
        // its import version.
        QCOMPARE(m.diary.value("SELECT locked FROM entry").toInt(), 0);
        QCOMPARE(m.diary.value("SELECT exported_by_app FROM entry").toInt(), 0);
        QCOMPARE(m.diary.value("SELECT import_version FROM entry").toString(),
                 QString("2015-03-10T10:00:00"));
        QCOMPARE(m.diary.count("image"), 3);
    }

    void replacedPicturesAndDictationGo()
    {
        Merge m;
        MessageBoxRecorder boxes;
        // Diary report 1 has the file report's identity and dictation audio 1.
        m.diaryReport(1, "001", QDate(2015, 3, 1),
                      {{"user_id", "A"}, {"creation_date", kCreated}, {"progress_audio_id", 1}});
        m.setCounter("entry", 1);
        const QVariantMap picture{{"image", QByteArray("x")},
                                  {"image_ct", "image/jpeg"},
                                  {"thumbnail", QByteArray("x")},
                                  {"thumbnail_ct", "image/jpeg"}};
        m.diary.insert("image", picture); // 1: this report's only
        m.diary.insert("image", picture); // 2: shared with report 7
        m.diary.insert("entry_photo", {{"id", 900}, {"entry_id", 1}, {"type", 1}, {"photo_image_id", 1}});
        m.diary.insert("entry_photo", {{"id", 901}, {"entry_id", 1}, {"type", 2}, {"photo_image_id", 2}});
        // Image 2 is also named by a photo of entry 7, so it must outlive the replacement.
        m.diary.insert("entry_photo", {{"id", 902}, {"entry_id", 7}, {"type", 2}, {"photo_image_id", 2}});
        m.diary.insert("audio", {{"recording", QByteArray("a")},
                                 {"recording_date", "2015-03-02"},
                                 {"recording_time", "10:00:00"},
                                 {"recording_status", 0}});
        // The replacing report brings no photos and no dictation.
        m.file->addReport({{"id", 9}, {"user_id", "A"}, {"creation_date", kCreated}});
        m.run();
        QCOMPARE(m.statuses(), QList<int>{Imported});
        // The report's own picture and its dictation are deleted, the shared picture stays, and
        // report 1 has no photos left.
        QCOMPARE(m.diary.count("image", "id = 1"), 0);
        QCOMPARE(m.diary.count("image", "id = 2"), 1);
        QCOMPARE(m.diary.count("audio"), 0);
        QCOMPARE(m.diary.count("entry_photo", "entry_id = 1"), 0);
    }

    // One row in every table of the diary that belongs to a report, read from
    // the file itself: the replaced report keeps only the file's rows.
    void replacementLeavesNoOldRow()
    {
        Merge m;
        MessageBoxRecorder boxes;
        m.numberedReports(3);
        QVERIFY(m.identify(2));
        QSqlQuery q(m.diary.db());
        QStringList tables;
        // Finds the diary's tables from the database itself, so a table added to the schema is
        // covered without changing the test.
        QVERIFY(q.exec("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next())
            tables << q.value(0).toString();
        QStringList dependent;
        for (const QString& table : qAsConst(tables)) {
            QSqlQuery columns(m.diary.db());
            QVERIFY(columns.exec(QString("PRAGMA table_info(%1)").arg(table)));
            bool typed = false;
            bool owned = false;
            while (columns.next()) {
                owned = owned || columns.value(1).toString() == "entry_id";
                typed = typed || columns.value(1).toString() == "type";
            }
            if (!owned)
                continue;
            dependent << table;
            // A table with a type column gets type 1 as well, so its insert can succeed. QVERIFY2
            // names the table that refused.
            QVERIFY2(m.diary.insert(table, typed ? QVariantMap{{"entry_id", 2}, {"type", 1}}
                                                 : QVariantMap{{"entry_id", 2}}),
                     qPrintable(table));
            // The neighbours' rows stay.
            QVERIFY(m.diary.insert(table, typed ? QVariantMap{{"entry_id", 3}, {"type", 1}}
                                                : QVariantMap{{"entry_id", 3}}));
        }
        // Guards the discovery: if fewer than 11 tables were found, the check below would prove
        // little.
        QVERIFY(dependent.size() > 10);
        // Replaces report 2, bringing only an attendee of its own.
        m.file->addReport({{"id", 40}, {"number", "002"}, {"user_id", "A"}, {"creation_date", kCreated}});
        m.file->insert("entry_attendee", {{"entry_id", 40}, {"comment", "neu"}, {"pos", 1}});
        m.run();
        QCOMPARE(m.statuses(), QList<int>{Imported});
        QStringList rows;
        for (const QString& table : qAsConst(dependent)) {
            for (int entryId : {2, 3}) {
                // Only tables and reports that still hold rows are listed, as "table of id:
                // count".
                const int count = m.diary.count(table, QString("entry_id = %1").arg(entryId));
                if (count != 0)
                    rows << QString("%1 of %2: %3").arg(table).arg(entryId).arg(count);
            }
        }
        QStringList expected;
        for (const QString& table : qAsConst(dependent))
            expected << QString("%1 of 3: 1").arg(table);
        // Every table keeps report 3's row, and report 2 keeps only the file's attendee. The loop
        // lists report 2 before 3, so that line goes just before report 3's attendee.
        expected.insert(expected.indexOf("entry_attendee of 3: 1"), "entry_attendee of 2: 1");
        QCOMPARE(rows, expected);
        QCOMPARE(m.diary.value("SELECT comment FROM entry_attendee WHERE entry_id = 2").toString(),
                 QString("neu"));
    }

    // Every whole number is a report's id, a negative one and one beyond 32
    // bits too: its dictation, pictures, photos and every section row arrive
    // together, matched by the whole id; rows of other reports and rows
    // without a report id stay out. An id that is no number is no report: it
    // fails as a database error and nothing of it arrives.
    void reportIdsOfEveryKind_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("imported");
        // Whole numbers import, including negatives, zero and values beyond 32 bits. Text and
        // reals are refused.
        QTest::newRow("negative") << QVariant(-1) << true;
        QTest::newRow("zero") << QVariant(0) << true;
        QTest::newRow("large") << QVariant(2000000000) << true;
        QTest::newRow("2^31 - 1") << QVariant(Q_INT64_C(2147483647)) << true;
        QTest::newRow("2^31") << QVariant(Q_INT64_C(2147483648)) << true;
        QTest::newRow("3,000,000,000") << QVariant(Q_INT64_C(3000000000)) << true;
        QTest::newRow("2^32 + 5") << QVariant(Q_INT64_C(4294967301)) << true;
        QTest::newRow("-2^31 - 1") << QVariant(Q_INT64_C(-2147483649)) << true;
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << false;
        // A real number is no id, even one a whole number lies next to.
        QTest::newRow("real 7.5") << QVariant(7.5) << false;
        QTest::newRow("real -2.5") << QVariant(-2.5) << false;
        QTest::newRow("real 2^32 + 0.5") << QVariant(4294967296.5) << false;
    }
    void reportIdsOfEveryKind()
    {
        QFETCH(QVariant, id);
        QFETCH(bool, imported);
        Merge m;
        MessageBoxRecorder boxes;
        // CREATE TABLE AS copies the columns but not their constraints, so the rebuilt id column
        // can hold text or a real as typeof confirms below.
        if (id.type() != QVariant::Int && id.type() != QVariant::LongLong) {
            // A file whose report table takes any kind of id.
            QVERIFY(m.file->exec("CREATE TABLE loose AS SELECT * FROM entry"));
            QVERIFY(m.file->exec("DROP TABLE entry"));
            QVERIFY(m.file->exec("ALTER TABLE loose RENAME TO entry"));
        }
        // Ids of the file's rows beyond 32 bits, each also naming a row of the
        // report in its lower 32 bits.
        const qint64 high = Q_INT64_C(1) << 32;
        // Audio 2^32 + 11 shares its lower 32 bits with audio 11 added below, which must not be
        // taken in its place.
        const qint64 audio = high + 11;
        m.file->addAudio({{"id", audio}});
        m.file->addReport(
            {{"id", id}, {"user_id", "A"}, {"creation_date", kCreated}, {"progress_audio_id", audio}});
        // The file holds the id as the kind of value the row names.
        const char* const kinds[] = {"integer", "text", "real"};
        // Picks the SQLite storage class expected for this row's id: text, real or integer.
        const char* kind = id.type() == QVariant::String   ? kinds[1]
                           : id.type() == QVariant::Double ? kinds[2]
                                                           : kinds[0];
        QSqlQuery stored(m.file->db());
        QVERIFY(stored.exec("SELECT typeof(id) FROM entry") && stored.next());
        QCOMPARE(stored.value(0).toString(), QString(kind));
        // Releases the statement before the file is written again.
        stored.finish();
        m.file->addAudio({{"id", 11}, {"recording", QByteArray("andere")}});
        const qint64 workforce = high + 7;
        const qint64 deficiency = high + 9;
        m.file->insert("entry_attendee", {{"entry_id", id}, {"comment", "dabei"}, {"pos", 1}});
        m.file->insert("entry_workforce", {{"id", workforce},
                                           {"entry_id", id},
                                           {"comment", "Kolonne"},
                                           {"person_count", 2},
                                           {"person_type", "Maurer"},
                                           {"pos", 1}});
        // Workforce 7 belongs to report -7 and shares its lower 32 bits with workforce 2^32 + 7,
        // so the recording naming 7 below must not arrive.
        m.file->insert("entry_workforce", {{"id", 7},
                                           {"entry_id", -7},
                                           {"comment", "fremd"},
                                           {"person_count", 1},
                                           {"person_type", ""},
                                           {"pos", 1}});
        m.file->insert("entry_time_recording", {{"entry_id", id},
                                                {"workforce_id", workforce},
                                                {"person_count", 2},
                                                {"person_type", "Maurer"},
                                                {"pos", 1}});
        // This recording of the report names the other report's workforce, so only the one with
        // person_count 2 is expected.
        m.file->insert(
            "entry_time_recording",
            {{"entry_id", id}, {"workforce_id", 7}, {"person_count", 3}, {"person_type", ""}, {"pos", 2}});
        for (int type = 1; type <= 4; ++type) {
            QVariantMap row{{"entry_id", id}, {"type", type}, {"description", "Fortschritt"}, {"pos", type}};
            // The deficiency (type 4) gets id 2^32 + 9, which the photo's relation_id names.
            // Progress row 9 of report -9 shares its lower 32 bits.
            if (type == 4)
                row.insert("id", deficiency);
            m.file->insert("entry_progress", row);
        }
        m.file->insert("entry_progress",
                       {{"id", 9}, {"entry_id", -9}, {"type", 4}, {"description", ""}, {"pos", 1}});
        m.file->insert("entry_task", {{"entry_id", id}, {"type", 1}, {"description", "Weisung"}, {"pos", 1}});
        m.file->insert("entry_task", {{"entry_id", id}, {"type", 2}, {"description", "Hilfe"}, {"pos", 2}});
        m.file->insert("entry_constructionmeasure", {{"entry_id", id},
                                                     {"description", "Massnahme"},
                                                     {"timefrom", "07:00:00"},
                                                     {"timeto", "08:00:00"},
                                                     {"pos", 1}});
        m.file->insert("entry_constructionmaterial",
                       {{"entry_id", id}, {"material", "Beton"}, {"material_temperature", 12}, {"pos", 1}});
        m.file->insert(
            "entry_scheduleddelivery",
            {{"entry_id", id}, {"deliverynumber", "L1"}, {"deliverydate", "2015-03-10"}, {"pos", 1}});
        m.file->insert("entry_telephone_notice",
                       {{"entry_id", id}, {"description", "Anruf"}, {"time", "09:00:00"}, {"pos", 1}});
        m.file->insert("entry_concern", {{"entry_id", id}, {"description", "Bedenken"}, {"pos", 1}});
        m.file->insert("entry_equipment", {{"entry_id", id},
                                           {"equipment", "Bagger"},
                                           {"operating_zone", ""},
                                           {"downtime_reasons", ""},
                                           {"comment", ""},
                                           {"pos", 1}});
        // The first picture's id is moved beyond 32 bits so the photo must find it by the whole
        // id.
        const int firstImage = m.file->addImage();
        QVERIFY(
            m.file->exec(QString("UPDATE image SET id = %1 WHERE id = %2").arg(high + 3).arg(firstImage)));
        // The map supplies entry_id, photo_image_id and relation_id for this photo.
        m.file->addPhoto(0, 1, 0,
                         {{"entry_id", id}, {"photo_image_id", high + 3}, {"relation_id", deficiency}});
        m.file->addPhoto(0, 3, 0, {{"entry_id", id}, {"photo_image_id", m.file->addImage(3)}});
        // Rows of no report, or of a report whose id only agrees in its lower 32 bits.
        m.file->insert("entry_attendee", {{"entry_id", QVariant()}, {"comment", "ohne"}, {"pos", 2}});
        // Rows of other reports and their pictures. The one whose id equals the imported report is
        // skipped, so each row here truly belongs elsewhere.
        for (const qint64 other :
             {Q_INT64_C(1), Q_INT64_C(5), Q_INT64_C(-1), Q_INT64_C(8), Q_INT64_C(2147483647)}) {
            if (QVariant(other) != id) {
                m.file->insert("entry_attendee", {{"entry_id", other}, {"comment", "fremd"}, {"pos", 3}});
                m.file->addPhoto(0, 1, m.file->addImage(), {{"entry_id", other}});
            }
        }
        m.run();
        // A refused id leaves every listed table empty, pictures and audio included.
        if (!imported) {
            QCOMPARE(m.statuses(), QList<int>{DatabaseError});
            QCOMPARE(m.diary.count("entry"), 0);
            for (const char* table : {"entry_attendee", "entry_progress", "entry_photo", "image", "audio"})
                QCOMPARE(m.diary.count(table), 0);
            return;
        }
        QCOMPARE(m.statuses(), QList<int>{Imported});
        QCOMPARE(m.diary.count("entry"), 1);
        // The diary's own id for the report, which every imported row must name.
        const int report = m.diary.value("SELECT id FROM entry").toInt();
        const QString ofReport = QString("entry_id = %1").arg(report);
        const struct
        {
            const char* table;
            int rows;
        } expected[] = {{"entry_attendee", 1},
                        {"entry_workforce", 1},
                        {"entry_time_recording", 1},
                        {"entry_progress", 4},
                        {"entry_photo", 2},
                        {"entry_task", 2},
                        {"entry_constructionmeasure", 1},
                        {"entry_constructionmaterial", 1},
                        {"entry_scheduleddelivery", 1},
                        {"entry_telephone_notice", 1},
                        {"entry_concern", 1},
                        {"entry_equipment", 1}};
        // Each table's rows for the report and its total must both match, so no row of another
        // report came in.
        for (const auto& table : expected) {
            QVERIFY2(m.diary.count(table.table, ofReport) == table.rows, table.table);
            QVERIFY2(m.diary.count(table.table) == table.rows, table.table);
        }
        QCOMPARE(m.diary.value("SELECT comment FROM entry_attendee").toString(), QString("dabei"));
        QCOMPARE(m.diary.value("SELECT person_count FROM entry_time_recording").toInt(), 2);
        // The time recording that arrived names a workforce row that arrived with it.
        QCOMPARE(m.diary.count("entry_time_recording", "workforce_id IN (SELECT id FROM entry_workforce)"),
                 1);
        // The photo of the deficiency names the deficiency's new row, and each photo its picture.
        QCOMPARE(m.diary.count("entry_photo",
                               "type = 1 AND relation_id IN (SELECT id FROM entry_progress WHERE "
                               "type = 4)"),
                 1);
        QCOMPARE(m.diary.count("image"), 2);
        // Two pictures arrive and each is used by a photo; the pictures of other reports stay out.
        QCOMPARE(m.diary.count("image", "id NOT IN (SELECT photo_image_id FROM entry_photo)"), 0);
        QCOMPARE(m.diary.count("audio"), 1);
        // The dictation is the audio named by the whole id, not audio 11 with the recording
        // "andere".
        QCOMPARE(m.diary.value("SELECT recording FROM audio WHERE id = (SELECT progress_audio_id FROM entry)")
                     .toByteArray(),
                 QByteArray("RIFF-dictation"));
    }

    // A report whose photos share one picture, replaced again and again,
    // leaves no picture behind.
    void sharedPictureOfAReplacedReport()
    {
        Merge m;
        MessageBoxRecorder boxes;
        // The report has an identity, so the second and third runs replace what the first one
        // imported.
        m.file->addReport({{"id", 9}, {"user_id", "A"}, {"creation_date", kCreated}});
        const int image = m.file->addImage();
        // Two photos of different types share one picture.
        m.file->addPhoto(9, 1, image, {{"pos", 1}});
        m.file->addPhoto(9, 2, image, {{"pos", 1}});
        QList<int> images;
        for (int i = 0; i < 3; ++i) {
            m.run();
            // Checks the latest result after each run.
            QCOMPARE(m.statuses().last(), int(Imported));
            images << m.diary.count("image");
        }
        // Each run leaves exactly one picture, so replacing the report neither doubles nor loses
        // the shared picture.
        QCOMPARE(images, (QList<int>{1, 1, 1}));
        QCOMPARE(m.diary.count("entry"), 1);
        QCOMPARE(m.diary.count("entry_photo"), 2);
        QCOMPARE(m.diary.count("entry_photo", "photo_image_id NOT IN (SELECT id FROM image)"), 0);
    }

    void attachedDocuments_data()
    {
        QTest::addColumn<QString>("fileDocument");
        QTest::addColumn<int>("storedStatus");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("rowDocument");
        // The documents row names material 50 of report 3. Replacing gives that material a new id,
        // and the cases differ in whether the file still names the document and in its stored
        // status.
        QTest::newRow("still named") << "plan.pdf" << 0 << 0 << true << "plan.pdf";
        // No longer named: the row keeps record 50, its status becomes 2, and the material's
        // document is cleared.
        QTest::newRow("no longer named") << "" << 0 << 2 << false << "";
        // With a stored status of 1, the status becomes 3 instead.
        QTest::newRow("no longer named, added") << "" << 1 << 3 << false << "";
        // A document name the documents database does not hold is dropped, and the row stays on
        // record 50 with status 2.
        QTest::newRow("named, not stored") << "liste.pdf" << 0 << 2 << false << "";
    }
    void attachedDocuments()
    {
        QFETCH(QString, fileDocument);
        QFETCH(int, storedStatus);
        QFETCH(int, expectedStatus);
        QFETCH(bool, moved);
        QFETCH(QString, rowDocument);
        Merge m;
        MessageBoxRecorder boxes;
        m.diaryReport(3, "003", QDate(2015, 3, 3), {{"user_id", "A"}, {"creation_date", kCreated}});
        m.setCounter("entry", 3);
        m.diary.insert(
            "entry_constructionmaterial",
            {{"id", 50}, {"entry_id", 3}, {"material", "Beton"}, {"document", "plan.pdf"}, {"pos", 1}});
        // Creates the documents database next to the diary; documentsWithoutDatabase runs without
        // one.
        const QString documentsPath = MXVDocument::documentsDatabasePath(m.diary.path());
        QCOMPARE(MXVDocument::createDocumentsDatabase(documentsPath), int(MXVDocument::CreateDocumentsDone));
        {
            DocumentsConnection documents(documentsPath);
            QVERIFY(DiaryFixture::insertRow(documents.db(), "documents",
                                            {{"id", 1},
                                             {"entry_id", 3},
                                             {"tablename", "entry_constructionmaterial"},
                                             {"documentname", "plan.pdf"},
                                             {"record_id", 50},
                                             {"status", storedStatus}}));
        }
        m.file->addReport({{"id", 9}, {"user_id", "A"}, {"creation_date", kCreated}});
        m.file->insert("entry_constructionmaterial", {{"entry_id", 9},
                                                      {"material", "Beton"},
                                                      {"material_temperature", 0},
                                                      {"document", fileDocument},
                                                      {"pos", 1}});
        m.run();
        QCOMPARE(m.statuses(), QList<int>{Imported});
        // Replacing gives the material a new id, which a moved documents row must follow.
        const int newRecord =
            m.diary.value("SELECT id FROM entry_constructionmaterial WHERE entry_id = 3").toInt();
        QVERIFY(newRecord != 50);
        DocumentsConnection documents(documentsPath);
        QSqlQuery q(documents.db());
        QVERIFY(q.exec("SELECT record_id, entry_id, status, orig_record_id, orig_entry_id FROM documents"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), moved ? newRecord : 50);
        QCOMPARE(q.value(1).toInt(), 3);
        QCOMPARE(q.value(2).toInt(), expectedStatus);
        // orig_record_id and orig_entry_id keep 50 and 3 in every case.
        QCOMPARE(q.value(3).toInt(), 50);
        QCOMPARE(q.value(4).toInt(), 3);
        QCOMPARE(
            m.diary.value("SELECT document FROM entry_constructionmaterial WHERE entry_id = 3").toString(),
            rowDocument);
    }

    void documentsWithoutDatabase_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replacing, no documents database") << true;
        QTest::newRow("new report") << false;
    }
    void documentsWithoutDatabase()
    {
        QFETCH(bool, replace);
        Merge m;
        MessageBoxRecorder boxes;
        m.diaryReport(3, "003", QDate(2015, 3, 3), {{"user_id", "A"}, {"creation_date", kCreated}});
        m.setCounter("entry", 3);
        // Dated 2015-03-01, before the diary's 003 of 2015-03-03, so a new report raises no
        // renumbering question.
        QVariantMap report{{"id", 9}, {"inspection_date", "2015-03-01"}};
        if (replace)
            report.insert("user_id", "A"), report.insert("creation_date", kCreated);
        m.file->addReport(report);
        m.file->insert("entry_constructionmaterial", {{"entry_id", 9},
                                                      {"material", "Beton"},
                                                      {"material_temperature", 0},
                                                      {"document", "plan.pdf"},
                                                      {"pos", 1}});
        const QString documentsPath = MXVDocument::documentsDatabasePath(m.diary.path());
        m.run();
        QCOMPARE(m.statuses(), QList<int>{Imported});
        // The import creates no documents database and shows no box.
        QVERIFY(!QFileInfo::exists(documentsPath));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(m.diary.count("entry_constructionmaterial"), 1);
        // Kept as named when replacing (there is nothing to check it against), empty for a new report.
        QCOMPARE(m.diary.value("SELECT document FROM entry_constructionmaterial").toString(),
                 replace ? QString("plan.pdf") : QString(""));
    }

    void unreadableReports()
    {
        Merge m;
        MessageBoxRecorder boxes;
        // Without exported_by_app the file's report table cannot be read as reports.
        m.file->exec("ALTER TABLE entry DROP COLUMN exported_by_app");
        // Starts at -1 to show the engine really writes done.
        int done = -1;
        m.diary.document()->createModels();
        // Returns 1 for an unreadable file and leaves done at 0.
        QCOMPARE(m.engine.importReports(m.file->db(), m.file->path(), 0, 0, &done, kFileTime), 1);
        QCOMPARE(done, 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        // The message names the file's path on its own line.
        QVERIFY(boxes.last().text.startsWith("Die Datei\n" + m.file->path() +
                                             "\n enthält keinen gültigen Bericht.\n"));
    }

    void progressTexts()
    {
        Merge m;
        MessageBoxRecorder boxes;
        m.file->addReport({{"id", 1}, {"locked", 1}});
        m.file->addReport({{"id", 2}});
        int done = 0;
        m.diary.document()->createModels();
        // With 5 and 3 the texts count from 4 up to 5, one per file report.
        QCOMPARE(m.engine.importReports(m.file->db(), m.file->path(), 5, 3, &done, kFileTime), 0);
        // done counts both file reports, including the locked one.
        QCOMPARE(done, 2);
        QCOMPARE(m.engine.progressTexts(), (QStringList{"Baubericht 4 von 5 wird importiert ...",
                                                        "Baubericht 5 von 5 wird importiert ..."}));
        // A locked report of the file gives no result.
        QCOMPARE(m.statuses(), QList<int>{Imported});
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output is included at the end of the
// file.
RVZ_TEST_MAIN(TestReportMerge)
#include "tst_reportmerge.moc"

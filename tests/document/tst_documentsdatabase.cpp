/*
 * Tests the documents database that sits beside a diary: its creation and schema, the status each
 * attachment row passes through as it is added, removed, saved, discarded or has its report
 * deleted, the renumbering that revert undoes and commit keeps, removal of rows whose material or
 * delivery row is gone, and the size check with compaction. Each test builds a diary through
 * DiaryFixture and derives the documents path from it with documentsDatabasePath. It opens
 * DocumentsConnection objects only for short scopes, and several tests check afterwards that no
 * connection under DocumentsConnection::Name is left. MessageBoxRecorder collects the boxes raised
 * meanwhile, so a test can assert there were none or inspect title, text and buttons.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/DocumentsConnection.h"
#include "document/MXVDocument.h"
#include "document/MXVMainWindowInterface.h"
#include "document/SyncFileVersion.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

// Size unit of 1,024,000 bytes, used both to size the blobs in makeSizedDatabase and to turn file
// sizes into the MB figures the size messages carry; 28.0 units of content, for example, is a blob
// of 28,672,000 bytes.
constexpr qint64 kUnit = 1024000;

// Report 1 holds material rows 1 and 2, report 2 holds material row 3.
int entryOfRecord(int record)
{
    // Any record other than 3, including 0 or a negative one, falls to report 1.
    return record == 3 ? 2 : 1;
}

} // namespace

class TestDocumentsDatabase : public QObject
{
    Q_OBJECT

    // Attaches a file to a material row the way the report editor's document field does.
    static bool attach(const QString& documentsPath, int record)
    {
        // The connection lives only for this call, so no attachment keeps the database open
        // between the steps of a test.
        DocumentsConnection c(documentsPath);
        // Any earlier document of this material row is cleared first, so attaching twice replaces
        // rather than adds: the "replaced, saved" row expects only the second attachment, id 2.
        if (!c.isOpen() ||
            !MXVDocument::deleteStoredDocuments(c.db(), QStringLiteral("entry_constructionmaterial"), record))
            return false;
        // The id comes from the id generator; because setIdCounter below stores it, the next
        // attach gets the following id, which is why "a1 a3" yields ids 1 and 2.
        const int id = MXVDocument::getNextId(c.db(), QStringLiteral("documents"));
        QSqlQuery q(c.db());
        // A new attachment starts at status 1, the state the "added" row expects; table and file
        // name are fixed and only the record and its report vary.
        q.prepare(
            "INSERT INTO documents (id, entry_id, tablename, documentname, document_content, record_id, "
            "status) VALUES (?, ?, 'entry_constructionmaterial', 'Plan.pdf', 'pdf', ?, 1)");
        q.addBindValue(id);
        q.addBindValue(entryOfRecord(record));
        q.addBindValue(record);
        if (!q.exec())
            return false;
        // The counter is stored only after the insert succeeded, so a failed insert does not use
        // up an id.
        MXVDocument::setIdCounter(c.db(), QStringLiteral("documents"), id);
        return true;
    }

    // Returns every documents row ordered by id as its column values joined by ':', for example
    // "1:1:0" for id 1, record 1, status 0; the list is empty when the table is.
    static QStringList rows(const QString& documentsPath, const QString& columns = "id, record_id, status")
    {
        DocumentsConnection c(documentsPath);
        QSqlQuery q(c.db());
        q.exec("SELECT " + columns + " FROM documents ORDER BY id");
        QStringList result;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            result << values.join(':');
        }
        return result;
    }

    // A documents database whose documents fill contentUnits and that has freeUnits of free pages.
    static bool makeSizedDatabase(const QString& path, double contentUnits, double freeUnits)
    {
        // A non-zero result from createDocumentsDatabase means failure; createInMissingFolderFails
        // sees 1.
        if (MXVDocument::createDocumentsDatabase(path) != 0)
            return false;
        DocumentsConnection c(path);
        QSqlQuery q(c.db());
        // Row 1 keeps contentUnits of zero bytes, while row 2 is written and then deleted so that
        // its pages stay in the file as free pages; 28 and 2 give a file of about 30 units with 2
        // of them free.
        return q.exec(QStringLiteral("INSERT INTO documents (id, entry_id, documentname, document_content, "
                                     "status) VALUES (1, 1, 'a', zeroblob(%1), 0)")
                          .arg(qint64(contentUnits * kUnit))) &&
               q.exec(QStringLiteral("INSERT INTO documents (id, entry_id, documentname, document_content, "
                                     "status) VALUES (2, 1, 'b', zeroblob(%1), 0)")
                          .arg(qint64(freeUnits * kUnit))) &&
               q.exec("DELETE FROM documents WHERE id = 2");
    }

private slots:
    // A new database gets file name fixture.bdd for this diary, raises no box, stores file version
    // 0.1 in meta and has the orig_ columns; inserting only id_table shows that id_counter
    // defaults to 0.
    void createDocumentsDatabase()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        const QString path = MXVDocument::documentsDatabasePath(f.path());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("fixture.bdd"));
        MessageBoxRecorder boxes;
        QCOMPARE(MXVDocument::createDocumentsDatabase(path), 0);
        QVERIFY(boxes.isEmpty());
        DocumentsConnection c(path);
        QSqlQuery q(c.db());
        QVERIFY(q.exec("SELECT value FROM meta WHERE key = 'fileversion'") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0.1"));
        QVERIFY(q.exec("SELECT orig_record_id, orig_entry_id FROM documents"));
        QVERIFY(q.exec("INSERT INTO id_generator (id_table) VALUES ('documents')"));
        QVERIFY(q.exec("SELECT id_counter FROM id_generator") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // Failure returns 1, shows exactly one database error box, and leaves no connection registered
    // under DocumentsConnection::Name.
    void createInMissingFolderFails()
    {
        MessageBoxRecorder boxes;
        QCOMPARE(MXVDocument::createDocumentsDatabase("/nonexistent-folder/x.bdd"), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler Dokumente-DB"));
        QVERIFY(!QSqlDatabase::contains(DocumentsConnection::Name));
    }

    // A fresh file has no tables, so writing the file version must fail and report it in one box
    // whose text is not empty.
    void writeFileVersionReportsErrors()
    {
        QTemporaryDir dir;
        DocumentsConnection c(dir.filePath("empty.db"));
        MessageBoxRecorder boxes;
        QVERIFY(!writeFileVersion(c.db()));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        QVERIFY(!boxes.last().text.isEmpty());
    }

    // a<n>: attach to material row n, r<n>: remove it, s: save, c: close without
    // saving, d<n>: delete report n. Result: id:record:status of every row.
    void statusLifeCycle_data()
    {
        // Status values as the rows trace them: 1 added, 0 saved, 3 removed before any save, 2
        // removed after a save; saving turns 1 into 0 and deletes 2 and 3, closing deletes 1 and 3
        // and turns 2 back into 0.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("added") << "a1" << QStringList{"1:1:1"};
        QTest::newRow("added, saved") << "a1 s" << QStringList{"1:1:0"};
        QTest::newRow("added, closed") << "a1 c" << QStringList();
        QTest::newRow("added, removed") << "a1 r1" << QStringList{"1:1:3"};
        QTest::newRow("added, removed, saved") << "a1 r1 s" << QStringList();
        QTest::newRow("added, removed, closed") << "a1 r1 c" << QStringList();
        QTest::newRow("saved, removed") << "a1 s r1" << QStringList{"1:1:2"};
        QTest::newRow("saved, removed, closed") << "a1 s r1 c" << QStringList{"1:1:0"};
        QTest::newRow("saved, removed, saved") << "a1 s r1 s" << QStringList();
        // Trace: a1 gives id 1 and a3 id 2, both at status 1; s saves both to 0; a2 adds id 3 at
        // status 1; d1 touches only report 1, so the saved id 1 becomes 2 and the unsaved id 3
        // becomes 3, while id 2 of report 2 stays at 0.
        QTest::newRow("report deleted") << "a1 a3 s a2 d1" << QStringList{"1:1:2", "2:3:0", "3:2:3"};
        QTest::newRow("report deleted, closed") << "a1 a3 s a2 d1 c" << QStringList{"1:1:0", "2:3:0"};
        QTest::newRow("report deleted, saved") << "a1 a3 s a2 d1 s" << QStringList{"2:3:0"};
        // The second attach deletes the saved row for record 1 outright, so closing has nothing to
        // restore and also drops the unsaved replacement.
        QTest::newRow("replaced after save, closed") << "a1 s a1 c" << QStringList();
        QTest::newRow("replaced, saved") << "a1 a1 s" << QStringList{"2:1:0"};
    }

    void statusLifeCycle()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, expected);
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        doc->setFilepath(f.path());
        const QString path = MXVDocument::documentsDatabasePath(f.path());
        QCOMPARE(MXVDocument::createDocumentsDatabase(path), 0);
        MessageBoxRecorder boxes;
        // Each step is its first letter plus a number, which is 0 when absent, as for s and c; a
        // letter outside the switch does nothing.
        for (const QString& step : steps.split(' ')) {
            const int n = step.mid(1).toInt();
            switch (step.at(0).toLatin1()) {
            case 'a':
                QVERIFY(attach(path, n));
                break;
            case 'r': {
                // Scoped to this case, so the connection is closed before the next step runs.
                DocumentsConnection c(path);
                QCOMPARE(MXVDocument::setDocumentStatus(c.db(), "entry_constructionmaterial", n,
                                                        MXVDocument::DocumentRemoved),
                         0);
                break;
            }
            case 's':
                doc->commitDocumentsDatabase();
                break;
            case 'c':
                // Revert is static and takes the diary path, not the documents path.
                MXVDocument::revertDocumentsDatabase(f.path());
                break;
            case 'd':
                doc->markEntryDocumentsDeleted(n);
                break;
            }
        }
        QVERIFY(boxes.isEmpty());
        QCOMPARE(rows(path), expected);
        // Every connection opened by the steps, the commits and the reverts must be gone by now.
        QVERIFY(!QSqlDatabase::contains(DocumentsConnection::Name));
    }

    void revertRestoresRenumberedRows()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        f.document()->setFilepath(f.path());
        const QString path = MXVDocument::documentsDatabasePath(f.path());
        QCOMPARE(MXVDocument::createDocumentsDatabase(path), 0);
        {
            DocumentsConnection c(path);
            QSqlQuery q(c.db());
            // Positional values fill all nine columns, the last two being orig_record_id and
            // orig_entry_id: revert writes 5 and 2 back into record_id and entry_id, and the
            // originals become -1.
            QVERIFY(q.exec(
                "INSERT INTO documents VALUES (1, 20, 'entry_constructionmaterial', 'a', 'x', 50, 0, 5, 2)"));
            QVERIFY(q.exec(
                "INSERT INTO documents VALUES (2, 21, 'entry_constructionmaterial', 'b', 'x', 51, 0, 6, 3)"));
        }
        const QString columns = "id, entry_id, record_id, orig_entry_id, orig_record_id";
        MXVDocument::revertDocumentsDatabase(f.path());
        QCOMPARE(rows(path, columns), QStringList({"1:2:5:-1:-1", "2:3:6:-1:-1"}));

        {
            DocumentsConnection c(path);
            QSqlQuery q(c.db());
            QVERIFY(q.exec(
                "UPDATE documents SET record_id = 60, orig_record_id = 5, orig_entry_id = 2 WHERE id = 1"));
        }
        // Commit keeps the new record_id 60 and only resets the originals to -1.
        f.document()->commitDocumentsDatabase();
        QCOMPARE(rows(path, columns), QStringList({"1:2:60:-1:-1", "2:3:6:-1:-1"}));
    }

    // Without a .bdd file each documents operation returns without a box, and none of them creates
    // the file.
    void missingDatabaseIsLeftAlone()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        f.document()->setFilepath(f.path());
        MessageBoxRecorder boxes;
        f.document()->commitDocumentsDatabase();
        MXVDocument::revertDocumentsDatabase(f.path());
        f.document()->markEntryDocumentsDeleted(1);
        f.document()->checkDocumentsDatabaseSize(true);
        f.document()->compressDocumentsDatabase(false, true);
        QVERIFY(boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(MXVDocument::documentsDatabasePath(f.path())));
    }

    void failingStatementIsShown()
    {
        QTemporaryDir dir;
        DocumentsConnection c(dir.filePath("empty.db"));
        MessageBoxRecorder boxes;
        // The fresh file has no documents table: both calls fail, each with one SQL error box,
        // setDocumentStatus returning 1 and deleteStoredDocuments false.
        QCOMPARE(MXVDocument::setDocumentStatus(c.db(), "entry_constructionmaterial", 1, 0), 1);
        QVERIFY(!MXVDocument::deleteStoredDocuments(c.db(), "entry_constructionmaterial", 1));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().title, QStringLiteral("SQL Error"));
    }

    void usageFlags_data()
    {
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<QString>("material");
        QTest::addColumn<int>("flags");
        // Bit 1 is set when a scheduled delivery names a document and bit 2 when a construction
        // material does; names made only of blanks count as no document.
        QTest::newRow("none") << QString() << QString() << 0;
        QTest::newRow("blank names") << "  "
                                     << " " << 0;
        QTest::newRow("deliveries") << "Plan.pdf" << QString() << 1;
        QTest::newRow("materials") << QString() << "Zertifikat.pdf" << 2;
        QTest::newRow("both") << "Plan.pdf"
                              << "Zertifikat.pdf" << 3;
    }

    void usageFlags()
    {
        QFETCH(QString, delivery);
        QFETCH(QString, material);
        QFETCH(int, flags);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry_scheduleddelivery", {{"id", 1}, {"entry_id", 1}, {"document", delivery}}));
        QVERIFY(f.insert("entry_constructionmaterial", {{"id", 1}, {"entry_id", 1}, {"document", material}}));
        QCOMPARE(f.document()->getDocumentUsageFlags(), flags);
    }

    void orphanRemoval()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry", {{"id", 1}, {"number", "001"}}));
        QVERIFY(f.insert("entry_constructionmaterial", {{"id", 1}, {"entry_id", 1}}));
        QVERIFY(f.insert("entry_scheduleddelivery", {{"id", 4}, {"entry_id", 1}}));
        f.document()->createModels();
        const QString path = MXVDocument::documentsDatabasePath(f.path());
        QCOMPARE(MXVDocument::createDocumentsDatabase(path), 0);
        {
            DocumentsConnection c(path);
            QSqlQuery q(c.db());
            // Rows 2 and 4 point at material row 2 and delivery row 1, neither inserted above, so
            // they are removed whatever their status; row 5 names another table and is kept.
            QVERIFY(q.exec(
                "INSERT INTO documents (id, entry_id, tablename, documentname, record_id, status) VALUES "
                "(1, 1, 'entry_constructionmaterial', 'a', 1, 0), "
                "(2, 1, 'entry_constructionmaterial', 'b', 2, 0), "
                "(3, 1, 'entry_scheduleddelivery', 'c', 4, 1), "
                "(4, 1, 'entry_scheduleddelivery', 'd', 1, 3), "
                "(5, 1, 'entry_other', 'e', 99, 0)"));
            MessageBoxRecorder boxes;
            f.document()->removeOrphanDocuments(c.db());
            QVERIFY(boxes.isEmpty());
        }
        QCOMPARE(rows(path, "id"), QStringList({"1", "3", "5"}));
    }

    // Units of 1,024,000 bytes: the file, the documents in it, and what may be offered.
    void sizeCheck_data()
    {
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("free");
        QTest::addColumn<int>("offeredMb");
        // Content plus free space gives roughly the file size: under 30 units nothing is offered,
        // at 30 units with 1 free still nothing, and with 2 or 5 free the offer names those 2 or 5
        // MB.
        QTest::newRow("below 30 units") << 20.0 << 9.5 << -1;
        QTest::newRow("1 of 30 free") << 29.0 << 1.0 << -1;
        QTest::newRow("2 of 30 free") << 28.0 << 2.0 << 2;
        QTest::newRow("5 of 30 free") << 25.0 << 5.0 << 5;
    }

    void sizeCheck()
    {
        QFETCH(double, content);
        QFETCH(double, free);
        QFETCH(int, offeredMb);
        DiaryFixture f;
        QVERIFY(f.isValid());
        f.document()->setFilepath(f.path());
        const QString path = MXVDocument::documentsDatabasePath(f.path());
        QVERIFY(makeSizedDatabase(path, content, free));
        const qint64 sizeBefore = QFileInfo(path).size();

        MessageBoxRecorder boxes;
        // The queued Cancel answers the offer, so the first pass must leave the file size
        // unchanged.
        boxes.enqueue(QMessageBox::Cancel);
        f.document()->checkDocumentsDatabaseSize(false);
        if (offeredMb < 0) {
            QVERIFY(boxes.isEmpty());
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dokumente-Datenbank bereinigen"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Sie können jetzt die Dokumente-Datenbank komprimieren, um "
                                "Speicherplatz zu sparen.\nDadurch werden ca. %1 MB "
                                "freigegeben.")
                     .arg(offeredMb));
        QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Ok), QStringLiteral("Datenbank komprimieren"));
        QCOMPARE(QFileInfo(path).size(), sizeBefore);

        // Accepted: compacted with its notice, then the result.
        FakeMainWindow window;
        boxes.clear();
        // The second pass has no queued answer; it must show offer, compaction notice and result,
        // and clear the documents-changed flag set here.
        f.document()->setDocumentsChanged(true);
        f.document()->checkDocumentsDatabaseSize(false);
        // Cleared right after the call, so nothing later reaches the local window through the
        // global.
        g_mainWindow = nullptr;
        QCOMPARE(window.sleeps, QList<int>{5000});
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.requests().at(1).title, QStringLiteral("Dokumente-Datenbank komprimieren"));
        // Offer, notice and result all wear the database icon.
        for (const MXVMessageBox::Request& box : boxes.requests())
            QCOMPARE(box.windowIcon,
                     QStringLiteral(":/MXVMainWindow/Resources/1 Datei/08-datei-datenbank.ico"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Dokumente-Datenbank wurde erfolgreich bereinigt.\nDie "
                                "Dateigröße wurde von %1 MB auf %2 MB reduziert.")
                     .arg(sizeBefore / kUnit)
                     .arg(QFileInfo(path).size() / kUnit));
        // Compared in whole units, the same integer division the result text uses.
        QVERIFY(QFileInfo(path).size() / kUnit < sizeBefore / kUnit);
        QVERIFY(!f.document()->isDocumentsChanged());
    }

    void compactionOfSmallFileAndMissingFile()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        f.document()->setFilepath(f.path());
        const QString path = MXVDocument::documentsDatabasePath(f.path());
        MessageBoxRecorder boxes;
        // For a missing file these arguments still give two boxes, the last naming the path.
        f.document()->compressDocumentsDatabase(true, false);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QStringLiteral("Die Dokumente-Datenbank %1 existiert nicht.").arg(path));

        QVERIFY(makeSizedDatabase(path, 0.1, 0.2));
        boxes.clear();
        // A file under one unit reports success without the size sentence, and its 0.2 units of
        // free pages are gone from the file.
        f.document()->compressDocumentsDatabase(true, false);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QStringLiteral("Die Datenbank wurde erfolgreich bereinigt.\n"));
        QVERIFY(QFileInfo(path).size() < qint64(0.2 * kUnit));
    }
};

RVZ_TEST_MAIN(TestDocumentsDatabase)
#include "tst_documentsdatabase.moc"

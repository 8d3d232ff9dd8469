/*
 * Checks that deleting a report removes its section rows, the pictures no other report uses and
 * its attached documents, and that a failed delete changes nothing at all. Each test starts from
 * init, which saves a new diary into a temporary folder and adds a second report. It then gives
 * the first report nine section rows, four of them photos over three pictures, gives the second
 * report one photo of the shared picture, and writes three rows into the attached-documents
 * database. The helpers read everything back with plain SQL, so the checks see the stored rows.
 */
#include "DiaryFiles.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/DocumentsConnection.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QDate>
#include <QPixmap>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace DiaryFiles;

// Deleting a report with its sections, pictures and attached documents.
class TestDeleteEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Collects the message boxes the document raises during a test.
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<MXVDocument> m_doc;
    // Ids of the reports in rows 0 and 1 of the report list; deleteEntry(0) removes m_first.
    int m_first = 0;
    int m_second = 0;
    // One picture used by a single photo of the first report, one shared with the second report,
    // and one used by two photos of the first report.
    int m_imageAlone = 0;
    int m_imageShared = 0;
    int m_imageTwice = 0;

    // Returns -1 when the query fails or yields no row, so a broken query can never pass as a
    // count of 0.
    static int count(const QString& sql)
    {
        QSqlQuery query(*MXVDocument::getDatabase());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }

    // The attached-documents database path is derived from the saved diary's path.
    QString documentsPath() const { return MXVDocument::documentsDatabasePath(m_doc->filepath()); }

    // Statuses in id order, which is the order init inserted them; an empty list if the table
    // can't be read.
    QList<int> documentStatuses()
    {
        DocumentsConnection connection(documentsPath());
        QSqlQuery query(connection.db());
        QList<int> statuses;
        if (query.exec(QStringLiteral("SELECT status FROM documents ORDER BY id")))
            while (query.next())
                statuses << query.value(0).toInt();
        return statuses;
    }

    // Stores an 8×8 red pixmap as a new picture; init expects a positive id back.
    int picture()
    {
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        return m_doc->insertImage(pixmap);
    }

    // Stops at the first section model whose submit fails and reports false.
    bool submitSections(int entryId)
    {
        for (MXVSqlTableModel* model : m_doc->existingEntryModels(entryId))
            if (!model->submitAllAndFetch())
                return false;
        return true;
    }

    // Rows of the first report's sections in every section table.
    int firstReportRows()
    {
        // The three tables hold the rows init appends to the first report, so this is 9 before a
        // delete and 0 after.
        int rows = 0;
        for (const char* table : {"entry_workforce", "entry_progress", "entry_photo"})
            rows += count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE entry_id = %2")
                              .arg(QLatin1String(table))
                              .arg(m_first));
        return rows;
    }

private slots:
    // Every test works on a saved file, Bau.bb2 in a fresh temporary folder; save reports success
    // as 0.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_doc = std::make_unique<MXVDocument>();
        QVERIFY(m_doc->newDocument(true));
        QCOMPARE(m_doc->save(m_dir->filePath(QStringLiteral("Bau.bb2"))), 0);

        MXVAllEntryTableModel* entries = m_doc->modelEntryAll();
        // After one append the list must hold exactly two reports, so row 0 is the one deleted and
        // row 1 the one that must survive.
        QVERIFY(m_doc->appendEntry() >= 0);
        QVERIFY(entries->submitAllAndFetch());
        QCOMPARE(entries->rowCount(), 2);
        m_first = entries->dataByRow(0, QStringLiteral("id"), Qt::EditRole).toInt();
        m_second = entries->dataByRow(1, QStringLiteral("id"), Qt::EditRole).toInt();

        m_imageAlone = picture();
        m_imageShared = picture();
        m_imageTwice = picture();
        QVERIFY(m_imageAlone > 0 && m_imageShared > 0 && m_imageTwice > 0);
        const QDate today = QDate::currentDate();
        for (int n = 0; n < 3; ++n)
            QVERIFY(m_doc->appendEntryWorkforce(m_first) >= 0);
        for (int n = 0; n < 2; ++n)
            QVERIFY(m_doc->appendEntryDfcy(m_first) >= 0);
        // The third picture is used twice within the first report, so deleting that report must
        // free it even though more than one row points to it.
        QVERIFY(m_doc->appendEntryPhoto1(m_first, today, QStringLiteral("allein"), m_imageAlone) >= 0);
        QVERIFY(m_doc->appendEntryPhoto2(m_first, today, QStringLiteral("geteilt"), m_imageShared) >= 0);
        QVERIFY(m_doc->appendEntryPhoto1(m_first, today, QStringLiteral("zweimal"), m_imageTwice) >= 0);
        QVERIFY(m_doc->appendEntryPhoto3(m_first, today, QStringLiteral("zweimal"), m_imageTwice) >= 0);
        // This photo keeps the shared picture in use after the first report is gone.
        QVERIFY(m_doc->appendEntryPhoto1(m_second, today, QStringLiteral("geteilt"), m_imageShared) >= 0);
        // firstReportRows reads the file, so the rows must be submitted before the count.
        QVERIFY(submitSections(m_first) && submitSections(m_second));
        QCOMPARE(firstReportRows(), 9);

        // Attached documents: one added since the last save, one saved, one of the other report.
        QCOMPARE(MXVDocument::createDocumentsDatabase(documentsPath()), 0);
        DocumentsConnection connection(documentsPath());
        QSqlQuery query(connection.db());
        // Report id and status per row: the first report gets 1 and 0, the second 0.
        for (const auto& row :
             {std::make_pair(m_first, 1), std::make_pair(m_first, 0), std::make_pair(m_second, 0)}) {
            query.prepare(
                QStringLiteral("INSERT INTO documents (entry_id, tablename, documentname, record_id, "
                               "status) VALUES (:entry, 'entry_scheduleddelivery', 'plan.pdf', 1, :status)"));
            query.bindValue(QStringLiteral(":entry"), row.first);
            query.bindValue(QStringLiteral(":status"), row.second);
            QVERIFY(query.exec());
        }
    }

    // Closes only a document that is valid, then destroys it before the recorder and the temporary
    // folder, so the folder still exists while the document lets go of its files.
    void cleanup()
    {
        if (m_doc->isValid())
            m_doc->close();
        m_doc.reset();
        m_boxes.reset();
        m_dir.reset();
    }

    void deletesTheReportWhole()
    {
        // Compared as a difference, so pictures deleted before the test don't count.
        const int deletedBefore = m_doc->deletedImageCount();
        QVERIFY(m_doc->deleteEntry(0));
        QCOMPARE(firstReportRows(), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry WHERE id = %1").arg(m_first)), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry WHERE id = %1").arg(m_second)), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry_photo WHERE entry_id = %1").arg(m_second)),
                 1);
        // Pictures no other photo row uses are gone; the shared one stays.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM image WHERE id = %1").arg(m_imageAlone)), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM image WHERE id = %1").arg(m_imageTwice)), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM image WHERE id = %1").arg(m_imageShared)), 1);
        // Two pictures are freed: the lone one, and the one whose two photo rows both belonged to
        // the first report.
        QCOMPARE(m_doc->deletedImageCount(), deletedBefore + 2);
        QCOMPARE(m_doc->modelEntryWorkforce(m_first)->rowCount(), 0);
        // The first report's documents go from 1 to 3 and from 0 to 2; the second report's
        // document keeps 0.
        QCOMPARE(documentStatuses(), QList<int>({3, 2, 0}));
        // The report list model shows only the second report afterwards.
        QCOMPARE(m_doc->modelEntryAll()->rowCount(), 1);
    }

    // One row in every table of the diary that belongs to a report, read from
    // the file itself, so a table added later is covered too.
    void deletesEveryDependentRow()
    {
        QStringList tables;
        {
            QSqlQuery query(*MXVDocument::getDatabase());
            QVERIFY(query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")));
            while (query.next())
                tables << query.value(0).toString();
        }
        QStringList dependent;
        QStringList typed; // tables whose rows belong to a section by their type
        for (const QString& table : qAsConst(tables)) {
            QSqlQuery columns(*MXVDocument::getDatabase());
            QVERIFY(columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
            while (columns.next()) {
                if (columns.value(1).toString() == QLatin1String("entry_id"))
                    dependent << table;
                if (columns.value(1).toString() == QLatin1String("type"))
                    typed << table;
            }
        }
        // A lower bound, so a failed table scan can't pass with nothing to check.
        QVERIFY(dependent.size() > 10);
        // Tables with a type column also get type 1, so the row belongs to a section; a failed
        // insert names the table.
        for (const QString& table : qAsConst(dependent))
            QVERIFY2(DiaryFixture::insertRow(*MXVDocument::getDatabase(), table,
                                             typed.contains(table)
                                                 ? QVariantMap{{"entry_id", m_first}, {"type", 1}}
                                                 : QVariantMap{{"entry_id", m_first}}),
                     qPrintable(table));
        // The first report's models are reselected so they know the rows inserted behind them
        // before the delete runs.
        for (MXVSqlTableModel* model : m_doc->existingEntryModels(m_first))
            model->select();

        QVERIFY(m_doc->deleteEntry(0));
        QStringList left;
        // Each table still holding rows of the deleted report is listed with its count, and that
        // list becomes the failure message.
        for (const QString& table : qAsConst(dependent)) {
            const int rows =
                count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE entry_id = %2").arg(table).arg(m_first));
            if (rows != 0)
                left << QStringLiteral("%1: %2").arg(table).arg(rows);
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    }

    void aFailedWriteDeletesNothing()
    {
        {
            // The trigger aborts every delete on entry, so removing the report row itself fails;
            // the checks below show nothing else the delete touched stays changed.
            QSqlQuery query(*MXVDocument::getDatabase());
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TRIGGER keep BEFORE DELETE ON entry BEGIN SELECT RAISE(ABORT, 'nein'); END")));
        }
        const int deletedBefore = m_doc->deletedImageCount();
        QVERIFY(!m_doc->deleteEntry(0));
        // All nine section rows, all three pictures and both reports remain.
        QCOMPARE(firstReportRows(), 9);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM image")), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry")), 2);
        QCOMPARE(m_doc->deletedImageCount(), deletedBefore);
        // The attached-document statuses keep their values from init.
        QCOMPARE(documentStatuses(), QList<int>({1, 0, 0}));
        // No transaction level is left open after the failure.
        QCOMPARE(m_doc->transactionDepth(), 0);
    }
};

RVZ_TEST_MAIN(TestDeleteEntry)
#include "tst_deleteentry.moc"

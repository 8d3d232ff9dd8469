/*
 * Tests the diary document's connection, its nested transactions, id generation and range checks,
 * temporary file names and change flags. Most tests call openFixture, which opens the diary
 * connection on a file in a fresh temporary folder and builds the schema from the resource script.
 * cleanup closes that connection if it is still open and drops the document and the folder.
 * Helpers read and write the meta and id_generator tables with plain SQL on the same connection.
 * StatementTrace counts the statements sent, showing how nesting levels map onto real BEGIN,
 * COMMIT and ROLLBACK.
 */
#include "MessageBoxRecorder.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlScript.h"
#include "document/NamedConnection.h"
#include "document/TransactionGuard.h"
#include "platform/SystemClock.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <cstdlib>
#include <limits>
#include <memory>

class TestDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MXVDocument> m_doc;

    // Every helper runs on the document's static diary connection, so they share its transactions.
    QSqlDatabase db() const { return *MXVDocument::getDatabase(); }

    // A document with "VADURO" open on a diary made from the schema script.
    void openFixture()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_doc = std::make_unique<MXVDocument>();
        QVERIFY(m_doc->openDiaryConnection(m_dir->filePath(QStringLiteral("fixture.bb2")), nullptr, true));
        // The schema comes from the resource script, which must run to Done.
        QCOMPARE(MXVSqlScript::execute(db(), QStringLiteral(":/MXVDatabase/Resources/database_create.sql")),
                 MXVSqlScript::Done);
    }

    // The argument follows FROM, so callers may append a WHERE clause; -1 if the query fails.
    int count(const QString& table) const
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return q.next() ? q.value(0).toInt() : -1;
    }

    // The tests use meta rows to see whether a transaction kept or dropped its writes.
    bool insertMeta(const QString& key)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (:k, 'v')"));
        q.bindValue(QStringLiteral(":k"), key);
        return q.exec();
    }

    // The counter as stored, whole; -1 without a counter row.
    qint64 storedCounter(const QString& table) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = :t"));
        q.bindValue(QStringLiteral(":t"), table);
        q.exec();
        // Read as 64-bit, so counters outside the int range come back unchanged.
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    // Takes a QVariant so a test can store counters such as 2^32 or negatives; INSERT OR REPLACE
    // overwrites an existing counter row.
    bool setCounter(const QString& table, const QVariant& value)
    {
        QSqlQuery q(db());
        q.prepare(
            QStringLiteral("INSERT OR REPLACE INTO id_generator (id_table, id_counter) VALUES (:t, :c)"));
        q.bindValue(QStringLiteral(":t"), table);
        q.bindValue(QStringLiteral(":c"), value);
        return q.exec();
    }

private slots:
    void cleanup()
    {
        // Some tests close the connection themselves, so it is only closed when still open.
        if (m_doc && MXVDocument::getDatabase()->isOpen())
            m_doc->closeDiaryConnection();
        m_doc.reset();
        m_dir.reset();
    }

    // A newly constructed document registers itself as MXVDocument::instance and has no connection
    // yet; the state_* properties mirror the getters.
    void freshDocumentState()
    {
        MXVDocument doc;
        QCOMPARE(MXVDocument::instance, &doc);
        QVERIFY(!doc.isValid());
        QVERIFY(doc.isNew());
        QVERIFY(!doc.isSaved());
        QVERIFY(doc.isModified());
        QVERIFY(doc.filepath().isEmpty());
        QVERIFY(doc.lockFilePath().isEmpty());
        QCOMPARE(doc.transactionDepth(), 0);
        QVERIFY(!MXVDocument::getDatabase()->isValid());
        QCOMPARE(doc.property("state_modified").toBool(), true);
        QCOMPARE(doc.property("state_valid").toBool(), false);
        QCOMPARE(doc.property("state_new").toBool(), true);
        QCOMPARE(doc.property("state_saved").toBool(), false);
    }

    // Closing removes the VADURO connection from Qt's connection list instead of only closing it.
    void connectionIsNamedAndRemoved()
    {
        openFixture();
        QVERIFY(QSqlDatabase::contains(QStringLiteral("VADURO")));
        QCOMPARE(db().connectionName(), QStringLiteral("VADURO"));
        m_doc->closeDiaryConnection();
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("VADURO")));
        QVERIFY(!MXVDocument::getDatabase()->isValid());
    }

    // Two begins and two ends give one real transaction: the inner end only lowers the depth to 1
    // and leaves the transaction open.
    void nestedLevelsRunOneBeginAndOneCommit()
    {
        openFixture();
        StatementTrace trace(db());
        QVERIFY(m_doc->beginTransaction());
        QVERIFY(m_doc->beginTransaction());
        QVERIFY(insertMeta(QStringLiteral("a")));
        QVERIFY(m_doc->endTransaction());
        QCOMPARE(m_doc->transactionDepth(), 1);
        QVERIFY(StatementTrace::inTransaction(db()));
        QVERIFY(m_doc->endTransaction());
        QVERIFY(!StatementTrace::inTransaction(db()));
        QCOMPARE(trace.count(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")), 1);
        QCOMPARE(trace.count(QStringLiteral("COMMIT TRANSACTION")), 1);
        QCOMPARE(trace.count(QStringLiteral("ROLLBACK TRANSACTION")), 0);
        QCOMPARE(count(QStringLiteral("meta")), 1);
    }

    // A failure marked at the inner level makes both ends return false and undoes everything since
    // the outer begin, with one ROLLBACK and one signal.
    void innerFailureRollsBackTheWholeTransaction()
    {
        openFixture();
        QVERIFY(insertMeta(QStringLiteral("before")));
        QSignalSpy rolledBack(m_doc.get(), &MXVDocument::transactionRolledBack);
        StatementTrace trace(db());

        QVERIFY(m_doc->beginTransaction());
        QVERIFY(insertMeta(QStringLiteral("outer")));
        QVERIFY(m_doc->beginTransaction());
        QVERIFY(insertMeta(QStringLiteral("inner")));
        m_doc->failTransaction();
        QVERIFY(!m_doc->endTransaction());
        QVERIFY(!m_doc->endTransaction());

        QCOMPARE(trace.count(QStringLiteral("COMMIT TRANSACTION")), 0);
        QCOMPARE(trace.count(QStringLiteral("ROLLBACK TRANSACTION")), 1);
        QCOMPARE(rolledBack.count(), 1);
        // Only the row written before the transaction is left.
        QCOMPARE(count(QStringLiteral("meta")), 1);
        // The failed mark is reset once the outermost level ends.
        QVERIFY(!m_doc->isTransactionFailed());

        // The next transaction starts clean.
        QVERIFY(m_doc->beginTransaction());
        QVERIFY(insertMeta(QStringLiteral("after")));
        QVERIFY(m_doc->endTransaction());
        QCOMPARE(count(QStringLiteral("meta")), 2);
    }

    // A TransactionGuard destroyed without commit counts as a failure, so the outer commit reports
    // false and both inserts are rolled back.
    void guardLeftActiveCountsAsFailure()
    {
        openFixture();
        {
            TransactionGuard outer(m_doc.get());
            QVERIFY(outer.began());
            QVERIFY(insertMeta(QStringLiteral("x")));
            {
                TransactionGuard inner(m_doc.get());
                QVERIFY(insertMeta(QStringLiteral("y")));
                // early return: inner goes out of scope still active
            }
            QVERIFY(!outer.commit());
        }
        QCOMPARE(m_doc->transactionDepth(), 0);
        QCOMPARE(count(QStringLiteral("meta")), 0);

        {
            TransactionGuard guard(m_doc.get());
            QVERIFY(insertMeta(QStringLiteral("z")));
            QVERIFY(guard.commit());
        }
        QCOMPARE(count(QStringLiteral("meta")), 1);
    }

    // A BEGIN sent on the same connection outside the document makes beginTransaction fail. The
    // level is still counted, so the caller must still call endTransaction, which returns false
    // and leaves no transaction open, the foreign one included.
    void failedBeginIsReported()
    {
        openFixture();
        QSqlQuery foreign(db());
        QVERIFY(foreign.exec(QStringLiteral("BEGIN"))); // someone else's transaction is open
        QVERIFY(!m_doc->beginTransaction());
        QCOMPARE(m_doc->transactionDepth(), 1);
        QVERIFY(!m_doc->endTransaction());
        QCOMPARE(m_doc->transactionDepth(), 0);
        QVERIFY(!StatementTrace::inTransaction(db()));
    }

    // With a deferred foreign key the child row pointing to a missing parent is accepted, and only
    // COMMIT fails; endTransaction must then roll back, report false and emit one signal.
    void failedCommitIsReportedAndRolledBack()
    {
        openFixture();
        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE child (pid INTEGER REFERENCES parent(id) "
                                      "DEFERRABLE INITIALLY DEFERRED)")));
        QSignalSpy rolledBack(m_doc.get(), &MXVDocument::transactionRolledBack);
        QVERIFY(m_doc->beginTransaction());
        QVERIFY(insertMeta(QStringLiteral("lost")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO child (pid) VALUES (42)"))); // fails only at COMMIT
        QVERIFY(!m_doc->endTransaction());
        QCOMPARE(rolledBack.count(), 1);
        QVERIFY(!StatementTrace::inTransaction(db()));
        // The meta row written in the same transaction is gone too.
        QCOMPARE(count(QStringLiteral("meta")), 0);
        QCOMPARE(count(QStringLiteral("child")), 0);
    }

#ifdef QT_NO_DEBUG
    // An end without a begin warns, returns false and keeps the depth at 0 rather than -1, so the
    // next begin still sends a real BEGIN.
    void unmatchedEndKeepsDepthAtZero()
    {
        openFixture();
        QTest::ignoreMessage(QtWarningMsg, "endTransaction() without a matching beginTransaction()");
        QVERIFY(!m_doc->endTransaction());
        QCOMPARE(m_doc->transactionDepth(), 0);
        StatementTrace trace(db());
        QVERIFY(m_doc->beginTransaction());
        QCOMPARE(trace.count(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")), 1);
        QVERIFY(m_doc->endTransaction());
    }
#endif

    // Rows inserted without an id get ids from the id_generator counter: 1, 2 and 3 on an empty
    // table, leaving the counter at 3.
    void modelRowsGetGeneratedIds()
    {
        openFixture();
        QSqlTableModel model(nullptr, db());
        model.setTable(QStringLiteral("addresslist"));
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.select();
        // The program's models put preset values into the record they prime, before the id generator sees it.
        QVariant presetId;
        // Connected before attachIdGenerator, so Qt calls this slot first and the generator sees
        // the preset; without a preset the id is marked as not generated.
        connect(&model, &QSqlTableModel::primeInsert, this, [&presetId](int, QSqlRecord& r) {
            r.setValue(QStringLiteral("id"), presetId);
            r.setGenerated(QStringLiteral("id"), presetId.isValid());
        });
        m_doc->attachIdGenerator(&model);

        for (int i = 0; i < 3; ++i) {
            QSqlRecord rec = model.record();
            rec.setValue(QStringLiteral("name"), QStringLiteral("Liste %1").arg(i));
            QVERIFY(model.insertRecord(-1, rec));
        }
        QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
        QSqlQuery q(db());
        QVERIFY(q.exec(QStringLiteral("SELECT id FROM addresslist ORDER BY id")));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        QCOMPARE(ids, (QList<int>{1, 2, 3}));
        QCOMPARE(storedCounter(QStringLiteral("addresslist")), qint64(3));

        // A preset id is kept and does not move the counter.
        presetId = 77;
        QVERIFY(model.insertRows(model.rowCount(), 1));
        QVERIFY(model.setData(model.index(model.rowCount() - 1, model.fieldIndex(QStringLiteral("name"))),
                              QStringLiteral("vorgegeben")));
        QVERIFY(model.submitAll());
        // Cleared so later inserts get generated ids again.
        presetId = QVariant();
        QCOMPARE(storedCounter(QStringLiteral("addresslist")), qint64(3));
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM addresslist WHERE id = 77")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);

        // Deleting rows never lowers the counter: ids are not reused.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM addresslist WHERE id = 3")));
        model.select();
        QSqlRecord next = model.record();
        next.setValue(QStringLiteral("name"), QStringLiteral("neu"));
        QVERIFY(model.insertRecord(-1, next));
        QVERIFY(model.submitAll());
        // After id 3 is deleted, the next generated id is 4, not 3.
        QCOMPARE(storedCounter(QStringLiteral("addresslist")), qint64(4));
    }

    // An id drawn while the document already has a transaction open only nests inside it: one
    // BEGIN and one COMMIT in all, and the depth is still 1 after the submit.
    void idInsideOuterTransactionOnlyNests()
    {
        openFixture();
        QSqlTableModel model(nullptr, db());
        model.setTable(QStringLiteral("addresslist"));
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.select();
        m_doc->attachIdGenerator(&model);

        StatementTrace trace(db());
        QVERIFY(m_doc->beginTransaction());
        QSqlRecord rec = model.record();
        rec.setValue(QStringLiteral("name"), QStringLiteral("A"));
        QVERIFY(model.insertRecord(-1, rec));
        QVERIFY(model.submitAll());
        QCOMPARE(m_doc->transactionDepth(), 1);
        QVERIFY(m_doc->endTransaction());
        QCOMPARE(trace.count(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")), 1);
        QCOMPARE(trace.count(QStringLiteral("COMMIT TRANSACTION")), 1);
        QCOMPARE(storedCounter(QStringLiteral("addresslist")), qint64(1));
    }

    // The diary's ids run from 1 to 2^31 - 1. A reservation whose range would
    // leave them is refused as a whole, with a message, before any id is
    // handed out; the counter stays as it was.
    void idReservationsStayInsideTheDiaryIds_data()
    {
        // The data rows cover a missing counter row, plain counters, exact fits and overflows.
        QTest::addColumn<QVariant>("counter"); // invalid: no counter row yet
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("firstId"); // 0: refused
        // last is 2^31 - 1 = 2147483647; count ids start at counter + 1 and must all stay at or
        // below it.
        const qint64 last = std::numeric_limits<int>::max();
        const qint64 high = Q_INT64_C(1) << 32;
        QTest::newRow("no counter yet") << QVariant() << 3 << Q_INT64_C(1);
        QTest::newRow("counter 12") << QVariant(12) << 1 << Q_INT64_C(13);
        QTest::newRow("the last id") << QVariant(last - 1) << 1 << last;
        // Counter 2147483644 with count 3 gives ids 2147483645 to 2147483647, ending exactly on
        // the last id.
        QTest::newRow("a range up to the last id") << QVariant(last - 3) << 3 << last - 2;
        QTest::newRow("one past the last id") << QVariant(last) << 1 << Q_INT64_C(0);
        // Counter 2147483645 with count 3 would need ids up to 2147483648, so the whole range is
        // refused.
        QTest::newRow("a range one past the last id") << QVariant(last - 2) << 3 << Q_INT64_C(0);
        QTest::newRow("a counter of 2^32") << QVariant(high) << 1 << Q_INT64_C(0);
        QTest::newRow("a counter of 2^32 - 1") << QVariant(high - 1) << 1 << Q_INT64_C(0);
        // Counters at or past the last id, and negative counters, are refused even for one id.
        QTest::newRow("a negative counter") << QVariant(-5) << 1 << Q_INT64_C(0);
    }
    void idReservationsStayInsideTheDiaryIds()
    {
        QFETCH(QVariant, counter);
        QFETCH(int, count);
        QFETCH(qint64, firstId);
        openFixture();
        // Without a counter row the first reservation starts at 1.
        if (counter.isValid())
            QVERIFY(setCounter(QStringLiteral("company"), counter));
        MessageBoxRecorder boxes;
        // reserveIds returns the first id of the range, or 0 when refused, and leaves no
        // transaction open either way.
        QCOMPARE(qint64(m_doc->reserveIds(QStringLiteral("company"), count)), firstId);
        QCOMPARE(m_doc->transactionDepth(), 0);
        QVERIFY(!StatementTrace::inTransaction(db()));
        if (firstId > 0) {
            QVERIFY(boxes.isEmpty());
            // On success the stored counter is the last id handed out, firstId + count - 1.
            QCOMPARE(storedCounter(QStringLiteral("company")), firstId + count - 1);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        // The message names the table and the highest id, 2147483647, written with dots as group
        // separators.
        QVERIFY2(boxes.last().text.contains(QStringLiteral("'company'")) &&
                     boxes.last().text.contains(QStringLiteral("2.147.483.647")),
                 qPrintable(boxes.last().text));
        // A refused reservation leaves the stored counter as it was.
        QCOMPARE(storedCounter(QStringLiteral("company")), counter.toLongLong());
    }

    // Inside a larger change a refused reservation undoes the whole change,
    // and the user is told once.
    void refusedReservationUndoesTheChange()
    {
        // The counter starts at the last id, so every reservation here is refused.
        openFixture();
        QVERIFY(setCounter(QStringLiteral("company"), std::numeric_limits<int>::max()));
        MessageBoxRecorder boxes;
        QVERIFY(m_doc->beginTransaction());
        QVERIFY(insertMeta(QStringLiteral("davor")));
        QCOMPARE(m_doc->reserveIds(QStringLiteral("company"), 1), 0);
        // The second refusal within the same change raises no further message.
        QCOMPARE(m_doc->reserveIds(QStringLiteral("company"), 2), 0);
        // The refusal marked the transaction failed, so ending it rolls back the meta row.
        QVERIFY(!m_doc->endTransaction());
        QCOMPARE(count(QStringLiteral("meta WHERE key = 'davor'")), 0);
        QCOMPARE(boxes.count(), 1);
        // Nothing was reserved; the counter keeps its value.
        QCOMPARE(storedCounter(QStringLiteral("company")), qint64(std::numeric_limits<int>::max()));
        // The next change is told again.
        QCOMPARE(m_doc->reserveIds(QStringLiteral("company"), 1), 0);
        QCOMPARE(boxes.count(), 2);
    }

    // getNextId and setIdCounter work on any connection with an id_generator table, here a
    // separate DOCS database. getNextId only reads, returning counter + 1, or 1 without a row, so
    // two calls give the same id. setIdCounter writes the value, lowering it too.
    void staticIdPair()
    {
        openFixture();
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("DOCS"));
        other.setDatabaseName(m_dir->filePath(QStringLiteral("docs.bdd")));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE id_generator (id_table TEXT PRIMARY KEY, id_counter INTEGER NOT NULL DEFAULT 0)")));

        QCOMPARE(MXVDocument::getNextId(other, QStringLiteral("documents")), 1);
        QCOMPARE(MXVDocument::getNextId(other, QStringLiteral("documents")), 1);
        MXVDocument::setIdCounter(other, QStringLiteral("documents"), 1);
        QCOMPARE(MXVDocument::getNextId(other, QStringLiteral("documents")), 2);
        MXVDocument::setIdCounter(other, QStringLiteral("documents"), 9);
        QCOMPARE(MXVDocument::getNextId(other, QStringLiteral("documents")), 10);
        MXVDocument::setIdCounter(other, QStringLiteral("documents"), 4); // lowering is allowed
        QCOMPARE(MXVDocument::getNextId(other, QStringLiteral("documents")), 5);
        // Neither call leaves a transaction open on that connection.
        QVERIFY(!StatementTrace::inTransaction(other));
        // The query is finished, the connection closed and the last handle dropped before
        // removeDatabase, which Qt expects when no handle to the connection is left.
        q.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("DOCS"));
    }

    // The static pair of another database never hands out an id past the
    // last one either: no next id is there (0), and nothing is counted.
    void staticNextIdStaysInsideTheIds_data()
    {
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<int>("nextId");
        const qint64 last = std::numeric_limits<int>::max();
        // Counter 2147483646 gives 2147483647, the last id; a counter of 2147483647 or more, or
        // below 0, gives 0.
        QTest::newRow("the last id") << last - 1 << int(last);
        QTest::newRow("past the last id") << last << 0;
        QTest::newRow("a counter of 2^32") << (Q_INT64_C(1) << 32) << 0;
        QTest::newRow("a negative counter") << Q_INT64_C(-3) << 0;
    }
    void staticNextIdStaysInsideTheIds()
    {
        QFETCH(qint64, counter);
        QFETCH(int, nextId);
        openFixture();
        QVERIFY(setCounter(QStringLiteral("documents"), counter));
        // The diary connection is closed, so the fixture file is then read only through a second,
        // separately named connection.
        m_doc->closeDiaryConnection();
        NamedConnection other(QStringLiteral("DOCS"), m_dir->filePath(QStringLiteral("fixture.bb2")));
        QVERIFY(other.isOpen());
        QCOMPARE(MXVDocument::getNextId(other.db(), QStringLiteral("documents")), nextId);
        QVERIFY(!StatementTrace::inTransaction(other.db()));
    }

    void tempNamesLiveInAPrivateFolder()
    {
        // The private folder sits under the system temp path and grants no read or write to group
        // or others.
        const QString folder = MXVDocument::privateTempPath();
        QVERIFY(!folder.isEmpty());
        QVERIFY(folder.startsWith(QDir::tempPath() + QLatin1Char('/')));
        QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
        // Names start with zez_temp. inside that folder, end with the given extension and don't
        // exist yet; without an extension no trailing dot is added.
        const QString name = MXVDocument::makeTempFileName(QStringLiteral("mdd"));
        QVERIFY(name.startsWith(folder + QStringLiteral("/zez_temp.")));
        QVERIFY(name.endsWith(QStringLiteral(".mdd")));
        QVERIFY(!QFileInfo::exists(name));
        QVERIFY(!MXVDocument::makeTempFileName().endsWith(QLatin1Char('.')));
    }

    void existingTempNameIsNeverReused()
    {
        // With the tick fixed at 4711 and rand seeded the same way, both calls start from the same
        // inputs; since the first name then exists, the second call must come up with another
        // name.
        SystemClock::setTickSource([] { return 4711u; });
        std::srand(3);
        const QString first = MXVDocument::makeTempFileName();
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        std::srand(3); // the same tick and the same random number again
        const QString second = MXVDocument::makeTempFileName();
        // The tick source is reset before the checks, since a failing QVERIFY returns early.
        SystemClock::setTickSource({});
        QVERIFY(second != first);
        QVERIFY(!QFileInfo::exists(second));
        QFile::remove(first);
    }

    // Files registered with addTempFile and names handed out by getFreeTempFile are deleted when
    // the document is destroyed, and destruction clears MXVDocument::instance.
    void tempFileLifetimes()
    {
        QString registered, handedOut;
        {
            MXVDocument doc;
            registered = MXVDocument::makeTempFileName(QStringLiteral("pdf"));
            QFile a(registered);
            QVERIFY(a.open(QIODevice::WriteOnly));
            a.close();
            doc.addTempFile(registered);
            doc.addTempFile(registered); // listed twice: the second deletion fails silently

            // getFreeTempFile returns a name that doesn't exist yet and records it in
            // scriptTempFiles; the test creates the file afterwards.
            handedOut = doc.getFreeTempFile(QStringLiteral("html"));
            QVERIFY(!QFileInfo::exists(handedOut));
            QCOMPARE(doc.scriptTempFiles(), QStringList{handedOut});
            QFile b(handedOut);
            QVERIFY(b.open(QIODevice::WriteOnly));
            b.close();
        }
        QVERIFY(!QFileInfo::exists(registered));
        QVERIFY(!QFileInfo::exists(handedOut));
        QVERIFY(MXVDocument::instance == nullptr);
    }

    // clearMasterDataChanged resets all four change flags at once, not only the master data flag.
    void masterDataFlagsClearTogether()
    {
        MXVDocument doc;
        doc.setMasterDataChanged(true);
        doc.setCompanyListsEdited(true);
        doc.setCompanyOrderChanged(true);
        doc.setLockedReportsChanged(true);
        doc.clearMasterDataChanged();
        QVERIFY(!doc.isMasterDataChanged());
        QVERIFY(!doc.isCompanyListsEdited());
        QVERIFY(!doc.isCompanyOrderChanged());
        QVERIFY(!doc.isLockedReportsChanged());
    }
};

RVZ_TEST_MAIN(TestDocument)
#include "tst_document.moc"

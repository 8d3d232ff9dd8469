/*
 * Builds a fresh SQLite database in a temporary directory by running the schema script once in
 * initTestCase. It then checks what SQLite reports against kDiaryColumns: the order of the tables,
 * that they are empty, each column's position, type, NOT NULL flag, default and primary-key flag,
 * and that no table has extra columns. Every slot shares the one connection named SCHEMATEST. The
 * autoincrement test deletes its rows at the end so the tables are empty again.
 */
#include "DiaryLayout.h"
#include "TestMain.h"

#include "document/MXVSqlScript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

// The schema script against the diary layout, read back through SQLite itself.
class TestSchema : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QSqlDatabase m_db;

    static QString scriptPath() { return QStringLiteral(":/MXVDatabase/Resources/database_create.sql"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A named connection keeps this test apart from the default connection, and
        // cleanupTestCase removes it by the same name.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("SCHEMATEST"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("schema.bb2")));
        QVERIFY(m_db.open());
        QString error;
        QCOMPARE(MXVSqlScript::execute(m_db, scriptPath(), &error), MXVSqlScript::Done);
    }

    void cleanupTestCase()
    {
        m_db.close();
        // The handle is released before removeDatabase, because Qt complains about a connection
        // that is still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("SCHEMATEST"));
    }

    void scriptHasOneSemicolonPerStatement()
    {
        QFile file(scriptPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Both counts must be 22, so each CREATE TABLE has exactly one semicolon. A semicolon
        // inside a comment or string, or an extra statement, breaks the first count.
        QCOMPARE(text.count(';'), 22);
        QCOMPARE(text.count("CREATE TABLE"), 22);
    }

    void tablesInOrderAndEmpty()
    {
        QStringList expected;
        // A table name is added only when it differs from the previous row. If one table's rows
        // were split apart in kDiaryColumns, it would appear twice and the comparison would fail.
        for (const auto& c : kDiaryColumns)
            if (expected.isEmpty() || expected.last() != QLatin1String(c.table))
                expected << QLatin1String(c.table);
        QCOMPARE(expected.size(), 22);

        QSqlQuery q(m_db);
        // rowid in sqlite_master follows creation order. sqlite_sequence is skipped because SQLite
        // creates it itself for AUTOINCREMENT tables.
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                                      "'sqlite_sequence' ORDER BY rowid")));
        QStringList actual;
        while (q.next())
            actual << q.value(0).toString();
        QCOMPARE(actual, expected);

        for (const QString& table : expected) {
            QSqlQuery count(m_db);
            QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table));
            QVERIFY(count.next());
            QCOMPARE(count.value(0).toInt(), 0);
        }
    }

    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<bool>("primaryKey");

        QString table;
        int index = 0;
        for (const auto& c : kDiaryColumns) {
            if (table != QLatin1String(c.table)) {
                table = QLatin1String(c.table);
                index = 0;
            }
            // A null defaultValue becomes an invalid QVariant, which makes columns() require a
            // NULL dflt_value.
            const QVariant def = c.defaultValue ? QVariant(QString::fromLatin1(c.defaultValue)) : QVariant();
            QTest::addRow("%s.%s", c.table, c.column)
                << table << index++ << QString::fromLatin1(c.column) << QString::fromLatin1(c.type)
                << c.notNull << def << c.primaryKey;
        }
    }

    void columns()
    {
        QFETCH(QString, table);
        QFETCH(int, index);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, notNull);
        QFETCH(QVariant, defaultValue);
        QFETCH(bool, primaryKey);

        QSqlQuery q(m_db);
        // table_info returns one row per column with cid, name, type, notnull, dflt_value and pk
        // in result positions 0 to 5.
        QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
        bool found = false;
        while (q.next()) {
            if (q.value(1).toString() != column)
                continue;
            found = true;
            QCOMPARE(q.value(0).toInt(), index);
            QCOMPARE(q.value(2).toString(), type);
            QCOMPARE(q.value(3).toBool(), notNull);
            // dflt_value is the default's text as written in the script, so the expected string
            // must match it exactly, quotes included.
            if (defaultValue.isValid())
                QCOMPARE(q.value(4).toString(), defaultValue.toString());
            else
                QVERIFY2(q.value(4).isNull(), qPrintable(q.value(4).toString()));
            // pk is the column's position within the primary key, and 0 when the column is not
            // part of it.
            QCOMPARE(q.value(5).toInt() > 0, primaryKey);
        }
        QVERIFY2(found, qPrintable(column));
    }

    void noExtraColumns()
    {
        // QMap counts how many kDiaryColumns rows each table has, and each table must report
        // exactly that many columns.
        QMap<QString, int> expected;
        for (const auto& c : kDiaryColumns)
            ++expected[QLatin1String(c.table)];
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QSqlQuery q(m_db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(it.key())));
            int n = 0;
            while (q.next())
                ++n;
            QCOMPARE(n, it.value());
        }
    }

    // image and audio count up with AUTOINCREMENT: a deleted highest id is never handed out again.
    void autoincrementNeverReuses_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("table");
        QTest::newRow("image")
            << QStringLiteral(
                   "INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
                   "thumbnail_width, thumbnail_height) VALUES (x'00', 'image/jpeg', 1, 1, x'00', "
                   "'image/jpeg', 1, 1)")
            << QStringLiteral("image");
        QTest::newRow("audio") << QStringLiteral(
                                      "INSERT INTO audio (recording, recording_date, recording_time, "
                                      "recording_status) VALUES (x'00', '2026-01-01', '10:00', 1)")
                               << QStringLiteral("audio");
    }

    void autoincrementNeverReuses()
    {
        QFETCH(QString, insert);
        QFETCH(QString, table);
        QSqlQuery q(m_db);
        QVERIFY2(q.exec(insert), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(insert));
        // For example, if the two inserts get ids 1 and 2, second is 2. After id 2 is deleted, the
        // next insert must get 3, whereas plain rowid reuse would give 2 again.
        const qlonglong second = q.lastInsertId().toLongLong();
        QVERIFY(q.exec(QStringLiteral("DELETE FROM %1 WHERE id = %2").arg(table).arg(second)));
        QVERIFY(q.exec(insert));
        QCOMPARE(q.lastInsertId().toLongLong(), second + 1);
        // This removes all remaining rows, including the first insert's, so the table is left
        // empty.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM ") + table));
    }
};

RVZ_TEST_MAIN(TestSchema)
#include "tst_schema.moc"

/*
 * Tests the export of master data into a separate .mdd file. The first group drives
 * TableRowCopy::copyRows directly between two plain SQLite files held by Database. The rest builds
 * a Nord diary, lets MXVReportSynchronisation write the file for a cloud folder, for USB, for a
 * memory card or for mail, and reads it back with MasterDataFileReader. HookGuard installs a hook
 * that is called at steps of the write, which failLockedReports uses to make the write fail part
 * way, while RevealRecorder and the dialog and message recorders capture what a user would see.
 * Several cases check that a failed or killed write leaves the previous file whole and nothing
 * beside it.
 */
#include "../export/MailFixture.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MasterDataFileReader.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "document/MXVDocument.h"
#include "platform/FileManagerReveal.h"
#include "sync/MXVReportSynchronisation.h"
#include "sync/MXVSynchronisationMailDialog.h"
#include "sync/TableRowCopy.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// A missing or unreadable file reads as an empty array.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists every entry of the folder, hidden and system files and subfolders included, sorted by
// name, so any temporary or backup file left beside an export shows up.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A plain SQLite database in a file, on its own connection.
class Database
{
public:
    // Each object gets a connection name made from a fresh UUID, so several can be open at once.
    explicit Database(const QString& path)
        : m_name(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // The handle from database() is a temporary that dies with its statement, so no copy of the
    // connection is left when removeDatabase runs.
    ~Database()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // false: hands back the connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Logs the statement together with the driver's error text before returning false, so a failed
    // setup explains itself.
    bool exec(const QString& sql) const
    {
        QSqlQuery query(db());
        if (!query.exec(sql)) {
            qWarning() << sql << query.lastError().text();
            return false;
        }
        return true;
    }
    // Each row becomes its values joined by '|', with NULL written as <null> so it differs from
    // empty text: a row (7, NULL) reads 7|<null>. A failing statement yields an empty list.
    QStringList rows(const QString& sql) const
    {
        QSqlQuery query(db());
        query.exec(sql);
        QStringList list;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            list << values.join(QLatin1Char('|'));
        }
        return list;
    }

private:
    QString m_name;
};

// Installs a hook for the writing of master-data files while it lives.
struct HookGuard
{
    // The destructor sets an empty hook, so writes after the guard ends run unhooked.
    explicit HookGuard(MXVReportSynchronisation::MasterDataHook hook)
    {
        MXVReportSynchronisation::setMasterDataHook(std::move(hook));
    }
    ~HookGuard() { MXVReportSynchronisation::setMasterDataHook({}); }
};

// Makes the insert of a locked report fail inside the file being written.
HookGuard failLockedReports()
{
    // At the SchemaCreated step the target gets a trigger that aborts every insert into
    // locked_reports, so the write fails after its tables exist but before the locked reports are
    // in. Every other step is left alone.
    return HookGuard([](MXVReportSynchronisation::MasterDataStep step, QSqlDatabase target) {
        if (step == MXVReportSynchronisation::MasterDataStep::SchemaCreated)
            QSqlQuery(target).exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON locked_reports "
                                                  "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    });
}

// Records the files shown in the file manager while it lives.
struct RevealRecorder
{
    RevealRecorder()
    {
        // The handler captures this, so the destructor must clear it before the recorder is gone;
        // returning true reports the file as shown.
        FileManagerReveal::setHandler([this](const QString& path) {
            paths << path;
            return true;
        });
    }
    ~RevealRecorder() { FileManagerReveal::setHandler({}); }
    QStringList paths;
};

// A diary "Nord.bb2" (or the name given) with a project, persons, firms, two
// frozen copies and reports of which `locked` are locked.
struct Nord
{
    // The diary's data stays in the fixture's database; only the document's path points into dir,
    // so every file named after the diary lands there.
    DiaryFixture diary;
    QTemporaryDir dir;
    MessageBoxRecorder boxes;

    // Reports get ids 10 to 14 and numbers 1 to 5, each with its own user id and creation date,
    // and the first `locked` of them are locked. Companies 1 and 3 have positive categories; 20
    // and 21 repeat them with categories -1 and -2.
    explicit Nord(int locked = 1, const QString& name = QStringLiteral("Nord.bb2"))
    {
        diary.document()->setFilepath(dir.filePath(name));
        diary.insert("mxv", {{"id", 4},
                             {"name", "Nordflügel"},
                             {"headline_left", "HL"},
                             {"headline_center", "HC"},
                             {"headline_right", "HR"},
                             {"footer_left", "FL"},
                             {"footer_center", "FC"},
                             {"footer_right", "FR"},
                             {"createdate", "2015-03-10T10:00:00"},
                             {"email_subject", "nicht mit"}});
        diary.insert("company", {{"id", 1}, {"category", 1}, {"lastname", "Maier"}, {"pos", 1}});
        diary.insert("company", {{"id", 3}, {"category", 2}, {"company", "O'Brien Bau"}, {"pos", 1}});
        diary.insert("company", {{"id", 20}, {"category", -1}, {"lastname", "Maier"}, {"pos", 2}});
        diary.insert("company", {{"id", 21}, {"category", -2}, {"company", "O'Brien Bau"}, {"pos", 2}});
        for (int i = 0; i < 5; ++i)
            diary.insert("entry", {{"id", 10 + i},
                                   {"locked", i < locked ? 1 : 0},
                                   {"number", QString::number(i + 1)},
                                   {"user_id", QStringLiteral("geraet-%1").arg(i)},
                                   {"creation_date", QStringLiteral("2015-03-1%1T08:30:00").arg(i)}});
    }
    MXVDocument* document() const { return diary.document(); }
    // Sets or clears all four change flags of the document; anyFlag tells whether any of them is
    // still set, and a successful cloud write must clear them all.
    void setAllFlags(bool on)
    {
        document()->setMasterDataChanged(on);
        document()->setCompanyOrderChanged(on);
        document()->setLockedReportsChanged(on);
        document()->setCompanyListsEdited(on);
    }
    bool anyFlag() const
    {
        return document()->isMasterDataChanged() || document()->isCompanyOrderChanged() ||
               document()->isLockedReportsChanged() || document()->isCompanyListsEdited();
    }
    // The connection and the engine live in the inner block so that nothing holds the connection
    // when removeDatabase runs. The connection is handed over unopened.
    bool exportTo(const QString& path)
    {
        bool ok = false;
        const QString name = QStringLiteral("mdd-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            MXVReportSynchronisation engine(document());
            ok = engine.exportMasterData(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }
};

} // namespace

class TestMasterDataFile : public QObject
{
    Q_OBJECT

private slots:
    // --- row copy ------------------------------------------------------------
    void quotesArriveInEveryColumn_data()
    {
        // The column that gets the apostrophe, so quoting is tried in the first, middle and last
        // position.
        QTest::addColumn<int>("column");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }
    void quotesArriveInEveryColumn()
    {
        QFETCH(int, column);
        QTemporaryDir dir;
        Database source(dir.filePath("a.db")), target(dir.filePath("b.db"));
        for (const Database* db : {&source, &target})
            QVERIFY(db->exec("CREATE TABLE t (a TEXT, b TEXT, c TEXT)"));
        QStringList values{"x", "y", "z"};
        values[column] = QStringLiteral("O'Brien");
        QSqlQuery insert(source.db());
        // Bound values put the apostrophe into the source without quoting it in SQL.
        insert.prepare("INSERT INTO t VALUES (?, ?, ?)");
        for (const QString& v : values)
            insert.addBindValue(v);
        QVERIFY(insert.exec());
        MessageBoxRecorder boxes;
        // The empty last argument adds nothing to the select.
        QVERIFY(TableRowCopy::copyRows(source.db(), target.db(), "t", QString()));
        QCOMPARE(target.rows("SELECT * FROM t"), QStringList{values.join('|')});
        QVERIFY(boxes.isEmpty());
    }

    void nullArrivesAsEmptyTextAndEmptyTablesCopy()
    {
        QTemporaryDir dir;
        Database source(dir.filePath("a.db")), target(dir.filePath("b.db"));
        for (const Database* db : {&source, &target})
            QVERIFY(db->exec("CREATE TABLE t (a INTEGER, b TEXT)") && db->exec("CREATE TABLE leer (a TEXT)"));
        QVERIFY(source.exec("INSERT INTO t VALUES (7, NULL)"));
        MessageBoxRecorder boxes;
        QVERIFY(TableRowCopy::copyRows(source.db(), target.db(), "t", QString()));
        // The INTEGER stays an integer, while NULL in the text column arrives as empty text of
        // type text: 7|integer||text.
        QCOMPARE(target.rows("SELECT a, typeof(a), b, typeof(b) FROM t"), QStringList{"7|integer||text"});
        // A table with no rows copies without error and leaves the target empty.
        QVERIFY(TableRowCopy::copyRows(source.db(), target.db(), "leer", QString()));
        QCOMPARE(target.rows("SELECT * FROM leer"), QStringList());
        QVERIFY(boxes.isEmpty());
    }

    // Texts arrive byte for byte as stored, byte order marks included.
    void textsArriveAsStored_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("leading byte order mark") << "EFBBBF4D6169";
        QTest::newRow("two leading marks") << "EFBBBFEFBBBF4D";
        QTest::newRow("the mark alone") << "EFBBBF";
        QTest::newRow("mark inside") << "4DEFBBBF61";
        QTest::newRow("umlauts") << "C3A4C3B6C39F";
    }
    void textsArriveAsStored()
    {
        QFETCH(QString, hex);
        QTemporaryDir dir;
        Database source(dir.filePath("a.db")), target(dir.filePath("b.db"));
        for (const Database* db : {&source, &target})
            QVERIFY(db->exec("CREATE TABLE t (a TEXT, b BLOB)"));
        // The CAST stores exactly the bytes of the hex literal as TEXT, and the BLOB column holds
        // bytes of its own.
        QVERIFY(source.exec(QString("INSERT INTO t VALUES (CAST(X'%1' AS TEXT), X'EFBBBF00')").arg(hex)));
        // Proves that the source holds the bytes as text before the copy, so any change can only
        // come from copyRows.
        QCOMPARE(source.rows("SELECT hex(a), typeof(a) FROM t"), QStringList{hex + "|text"});
        MessageBoxRecorder boxes;
        QVERIFY(TableRowCopy::copyRows(source.db(), target.db(), "t", QString()));
        // Both columns must keep their bytes and their storage type.
        QCOMPARE(target.rows("SELECT hex(a), typeof(a), hex(b), typeof(b) FROM t"),
                 QStringList{hex + "|text|EFBBBF00|blob"});
        QVERIFY(boxes.isEmpty());
    }

    // Names that are not tables of the source: empty, unknown, another letter case, and a name
    // with a statement appended.
    void unknownTablesCopyNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("gibtsnicht");
        QTest::newRow("other case") << QStringLiteral("T");
        QTest::newRow("pasted statement") << QStringLiteral("t; DROP TABLE t");
    }
    void unknownTablesCopyNothing()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        Database source(dir.filePath("a.db")), target(dir.filePath("b.db"));
        for (const Database* db : {&source, &target})
            QVERIFY(db->exec("CREATE TABLE t (a TEXT)"));
        QVERIFY(source.exec("INSERT INTO t VALUES ('x')"));
        MessageBoxRecorder boxes;
        // The copy refuses each with false and shows no message; the source row stays, the target
        // stays empty, and columnCount reports -1.
        QVERIFY(!TableRowCopy::copyRows(source.db(), target.db(), table, QString()));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(target.rows("SELECT * FROM t"), QStringList());
        QCOMPARE(source.rows("SELECT * FROM t"), QStringList{"x"});
        QCOMPARE(TableRowCopy::columnCount(source.db(), table), -1);
    }

    void failingSelectShowsItsOwnError()
    {
        QTemporaryDir dir;
        Database source(dir.filePath("a.db")), target(dir.filePath("b.db"));
        for (const Database* db : {&source, &target})
            QVERIFY(db->exec("CREATE TABLE t (a TEXT)"));
        MessageBoxRecorder boxes;
        // The last argument is appended to the select, so a clause naming a missing column makes
        // the select fail.
        QVERIFY(!TableRowCopy::copyRows(source.db(), target.db(), "t", "WHERE keinespalte = 1"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("SQL Error"));
        // Exactly one SQL Error message, and its text names the missing column.
        QVERIFY2(boxes.last().text.contains("keinespalte"), qPrintable(boxes.last().text));
    }

    // A text holding a NUL character travels whole; pasted into the statement
    // it would end it.
    void companyNameWithNulArrivesWhole()
    {
        DiaryFixture diary;
        const QString name = QStringLiteral("Bau") + QChar(0) + QStringLiteral("Nord");
        QVERIFY(diary.insert("company", {{"id", 5}, {"category", 2}, {"company", name}, {"pos", 1}}));
        QTemporaryDir dir;
        Database target(dir.filePath("b.db"));
        QSqlQuery create(target.db());
        // The target table is made from the diary's own CREATE statement taken from sqlite_master,
        // so both layouts agree.
        QVERIFY(create.exec(diary.value("SELECT sql FROM sqlite_master WHERE name = 'company'").toString()));
        MessageBoxRecorder boxes;
        QVERIFY(TableRowCopy::copyRows(diary.db(), target.db(), "company", QString()));
        QSqlQuery read(target.db());
        QVERIFY(read.exec("SELECT company, length(CAST(company AS BLOB)) FROM company WHERE id = 5") &&
                read.next());
        // The NUL and the text after it survive the copy.
        QCOMPARE(read.value(0).toString(), name);
        QVERIFY(boxes.isEmpty());
    }

    // --- the file --------------------------------------------------------------
    void fileCarriesTheMasterData_data()
    {
        // Two rows: no locked report with one dot in the diary name, and three locked reports with
        // two dots.
        QTest::addColumn<int>("locked");
        QTest::addColumn<QString>("diaryName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("none locked") << 0 << "Nord.bb2"
                                     << "Nord.mdd";
        QTest::newRow("three locked, two dots") << 3 << "Nord.alt.bb2"
                                                << "Nord.alt.mdd";
    }
    void fileCarriesTheMasterData()
    {
        QFETCH(int, locked);
        QFETCH(QString, diaryName);
        QFETCH(QString, fileName);
        Nord nord(locked, diaryName);
        // masterDataFileName replaces only the last extension: Nord.alt.bb2 gives Nord.alt.mdd.
        QCOMPARE(MXVReportSynchronisation::masterDataFileName(nord.document()->filepath()), fileName);
        const QString path = nord.dir.filePath(fileName);
        QVERIFY(nord.exportTo(path));
        QVERIFY(nord.boxes.isEmpty());

        MasterDataFileReader file(path);
        QVERIFY2(file.isValid(), qPrintable(file.error()));
        // The file holds exactly these four tables, and its meta table holds only the diary's file
        // name and the file version.
        QCOMPARE(file.tables(), (QStringList{"company", "locked_reports", "meta", "mxv"}));
        QCOMPARE(file.meta(), (QMap<QString, QString>{{"database", diaryName}, {"fileversion", "0.1"}}));

        const QList<QVariantMap> project = file.rows("mxv");
        QCOMPARE(project.size(), 1);
        // Only these columns of the project are written; email_subject stays behind.
        QCOMPARE(file.columns("mxv"),
                 (QStringList{"id", "name", "createdate", "headline_left", "headline_center",
                              "headline_right", "footer_left", "footer_center", "footer_right"}));
        QCOMPARE(project[0]["id"].toInt(), 4);
        QCOMPARE(project[0]["name"].toString(), QStringLiteral("Nordflügel"));
        QCOMPARE(project[0]["createdate"].toString(), QStringLiteral("2015-03-10T10:00:00"));
        QCOMPARE(project[0]["footer_right"].toString(), QStringLiteral("FR"));

        // Exactly the diary's companies, frozen copies and apostrophes included.
        QStringList diaryCompanies;
        // The diary's companies, read as text in their column order, are compared with the file's
        // rows read in the file's column order.
        QSqlQuery q(nord.diary.db());
        q.exec("SELECT * FROM company ORDER BY id");
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            diaryCompanies << values.join('|');
        }
        QStringList fileCompanies;
        for (const QVariantMap& row : file.rows("company")) {
            QStringList values;
            for (const QString& column : file.columns("company"))
                values << row.value(column).toString();
            fileCompanies << values.join('|');
        }
        QCOMPARE(fileCompanies, diaryCompanies);
        QCOMPARE(file.rows("company").at(1)["company"].toString(), QStringLiteral("O'Brien Bau"));
        // The rows keep the order of ids 1, 3, 20 and 21, so index 3 is company 21 with category
        // -2.
        QCOMPARE(file.rows("company").at(3)["category"].toInt(), -2);

        // Only locked reports appear, the first `locked` of them from id 10 on, each with its id,
        // user id and creation date.
        const QList<QVariantMap> lockedRows = file.rows("locked_reports");
        QCOMPARE(lockedRows.size(), locked);
        for (int i = 0; i < locked; ++i) {
            QCOMPARE(lockedRows[i]["id"].toInt(), 10 + i);
            QCOMPARE(lockedRows[i]["user_id"].toString(), QStringLiteral("geraet-%1").arg(i));
            QCOMPARE(lockedRows[i]["creation_date"].toString(),
                     QStringLiteral("2015-03-1%1T08:30:00").arg(i));
        }
    }

    // --- cloud folder -----------------------------------------------------------
    void cloudFileIsReplacedWholeOrNotAtAll()
    {
        // The previous file holds plain text, so any change to it shows.
        Nord nord(3);
        QTemporaryDir cloud;
        const QString path = cloud.filePath("Nord.mdd");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("die vorige Datei") > 0);
        old.close();
        // All flags are set so the test can see which of them survive the failed write.
        nord.setAllFlags(true);
        {
            // The guard lives only in this block, so the second write runs without the trigger.
            HookGuard guard = failLockedReports();
            MXVReportSynchronisation engine(nord.document());
            QVERIFY(!engine.writeMasterDataToCloud(cloud.path()));
        }
        // After the failure the old content is unchanged and nothing else lies beside it.
        QCOMPARE(readAll(path), QByteArray("die vorige Datei"));
        QCOMPARE(entries(cloud.path()), QStringList{"Nord.mdd"});
        QVERIFY(nord.boxes.hasTitle("SQL Error"));
        // A failed write leaves the change flags set, so the data still counts as changed.
        QVERIFY(nord.document()->isMasterDataChanged() && nord.document()->isCompanyOrderChanged() &&
                nord.document()->isLockedReportsChanged());

        nord.boxes.clear();
        MXVReportSynchronisation engine(nord.document());
        // Without the hook the write succeeds, replaces the file with one that holds the three
        // locked reports, and clears all flags.
        QVERIFY(engine.writeMasterDataToCloud(cloud.path()));
        QVERIFY(nord.boxes.isEmpty());
        QCOMPARE(entries(cloud.path()), QStringList{"Nord.mdd"});
        QCOMPARE(MasterDataFileReader(path).rows("locked_reports").size(), 3);
        QVERIFY(!nord.anyFlag());
    }

    // A backup an older version or another computer left beside the file goes
    // with the next write; another diary's stays.
    void staleBackupGoesWithTheWrite()
    {
        Nord nord;
        QTemporaryDir cloud;
        // One backup carries the diary's own file name plus .bck, the other belongs to a different
        // diary.
        for (const char* name : {"Nord.mdd.bck", "Sued.mdd.bck"}) {
            QFile stale(cloud.filePath(name));
            QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("alt") > 0);
        }
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(engine.writeMasterDataToCloud(cloud.path()));
        QVERIFY(nord.boxes.isEmpty());
        QCOMPARE(entries(cloud.path()), (QStringList{"Nord.mdd", "Sued.mdd.bck"}));
        QVERIFY(MasterDataFileReader(cloud.filePath("Nord.mdd")).isValid());
    }

    // A diary whose name takes (nearly) all the bytes a file system allows
    // for a name gets its file as any other: nothing written beside the
    // file on the way takes a name longer than that.
    void longDiaryNamesReachTheCloud_data()
    {
        QTest::addColumn<QString>("diaryName");
        // 251 N plus .bb2 make 255 bytes; 125 ü at two bytes each plus N.bb2 also make 255, as the
        // row name states; the last row leaves 15 bytes spare. .mdd is as long as .bb2, so the
        // exported file's name takes the same number of bytes.
        QTest::newRow("255 bytes") << QString(251, QLatin1Char('N')) + ".bb2";
        QTest::newRow("255 bytes with umlauts") << QString(125, QChar(0xfc)) + "N.bb2";
        QTest::newRow("240 bytes") << QString(236, QLatin1Char('N')) + ".bb2";
    }
    void longDiaryNamesReachTheCloud()
    {
        QFETCH(QString, diaryName);
        // Guards the row itself: in the local file name encoding it must not exceed 255 bytes.
        QCOMPARE(QFile::encodeName(diaryName).size() <= 255, true);
        Nord nord(1, diaryName);
        QTemporaryDir cloud;
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(engine.writeMasterDataToCloud(cloud.path()));
        QVERIFY(nord.boxes.isEmpty());
        const QString fileName = MXVReportSynchronisation::masterDataFileName(diaryName);
        // Only the file remains, with no temporary entry beside it.
        QCOMPARE(entries(cloud.path()), QStringList{fileName});
        MasterDataFileReader file(cloud.filePath(fileName));
        QVERIFY2(file.isValid(), qPrintable(file.error()));
        QCOMPARE(file.rows("locked_reports").size(), 1);
    }

    // A writer killed anywhere inside leaves the previous file or the new one,
    // never a part of one.
    void killedWritersLeaveAWholeFile()
    {
        QTemporaryDir cloud;
        const QString path = cloud.filePath("Bau.mdd");
        // A killed child never removes its own temporary diary: it makes it in
        // a folder this test removes.
        QTemporaryDir childTemp;
        // TMPDIR sends every child's temporary files into childTemp.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), childTemp.path());
        // run starts the child writer with the cloud folder, a version and a pause point. With
        // pause -1 the child must finish within 60 seconds and exit 0; otherwise it must report
        // paused at that point, and it is then killed.
        auto run = [&](int version, int pause) {
            QProcess child;
            child.setProcessEnvironment(environment);
            child.start(QStringLiteral(RVZ_MDDWRITE_CHILD),
                        {cloud.path(), QString::number(version), QString::number(pause)});
            if (!child.waitForStarted(30000))
                return false;
            if (pause < 0)
                return child.waitForFinished(60000) && child.exitCode() == 0;
            // The child stops at the pause point and says so.
            if (!child.waitForReadyRead(60000) || !child.readAll().contains("paused"))
                return false;
            child.kill();
            return child.waitForFinished(30000);
        };
        // version reads the file and returns -1 when the file is missing, invalid or fails the
        // quick check, -2 when its count of company rows does not fit its version, and otherwise
        // the version itself.
        auto version = [&] {
            MasterDataFileReader file(path);
            if (!file.isValid() || file.quickCheck() != QLatin1String("ok"))
                return -1;
            const QList<QVariantMap> rows = file.rows("company");
            // Every complete file holds its version as often as its number says.
            const int v = rows.isEmpty() ? -1 : rows.first()["company"].toString().mid(8).toInt();
            // Version 3 needs four company rows whose text from the ninth character on reads 3;
            // any other count of rows yields -2.
            return rows.size() == v + 1 ? v : -2;
        };
        QVERIFY(run(0, -1));
        QCOMPARE(version(), 0);
        int expected = 0;
        // Fifty kills at pause points 0 to 3 in turn, and after each kill the file must still hold
        // the last completed version. Every fifth kill (kill 4, 9, ...) is followed by a full run
        // with the same version, which becomes the expected one: kill 4 leaves version 0, and the
        // full run then makes it 5.
        for (int kill = 0; kill < 50; ++kill) {
            const int step = kill % 4;
            QVERIFY(run(kill + 1, step));
            QCOMPARE(version(), expected);
            if (kill % 5 == 4) {
                QVERIFY(run(kill + 1, -1));
                expected = kill + 1;
                QCOMPARE(version(), expected);
            }
        }
        // What the killed writers left beside it is gone with the next write.
        QVERIFY(run(99, -1));
        QCOMPARE(version(), 99);
        QCOMPARE(entries(cloud.path()), QStringList{"Bau.mdd"});
    }

    // --- USB ----------------------------------------------------------------------
    void usbShowsTheHintAndTheFile()
    {
        // The file goes beside the diary, exactly one message names it, and the file manager is
        // asked to show it.
        Nord nord;
        RevealRecorder reveal;
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(engine.writeMasterDataForUsb());
        const QString path = nord.dir.filePath("Nord.mdd");
        QVERIFY(MasterDataFileReader(path).isValid());
        QCOMPARE(nord.boxes.count(), 1);
        QCOMPARE(nord.boxes.last().title, QStringLiteral("Datenbank-Export"));
        QVERIFY(nord.boxes.last().text.contains("die Datei Nord.mdd auf das Gerät"));
        QCOMPARE(reveal.paths, QStringList{path});
    }

    void failedUsbExportKeepsThePreviousFile()
    {
        Nord nord;
        RevealRecorder reveal;
        const QString path = nord.dir.filePath("Nord.mdd");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("vorher") > 0);
        old.close();
        // The guard stays until the end of the test, so the write fails.
        HookGuard guard = failLockedReports();
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(!engine.writeMasterDataForUsb());
        QCOMPARE(readAll(path), QByteArray("vorher"));
        QCOMPARE(nord.boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(nord.boxes.last().text,
                 QStringLiteral("Der Stammdaten-Export konnte nicht durchgeführt werden!"));
        QVERIFY(reveal.paths.isEmpty());
        // No entry with rvz-tmp in its name stays beside the diary, hidden entries included.
        QVERIFY(!QDir(nord.dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').contains("rvz-tmp"));
    }

    // --- memory card -----------------------------------------------------------------
    void cancelledCardDialogDoesNothing()
    {
        Nord nord;
        FileDialogRecorder dialogs;
        // The next file dialog is answered with Cancel.
        dialogs.enqueueCancel();
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(!engine.writeMasterDataToSdCard());
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Export-Ordner wählen"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Austauschdatei (*.mdd)"));
        QVERIFY(nord.boxes.isEmpty());
        // A cancelled dialog stores no folder.
        QVERIFY(!CBtSettings().contains("manualSynch/sdCardExportDir"));
    }

    void cardExportRemembersItsFolder()
    {
        Nord nord;
        QTemporaryDir card;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        {
            // A remembered folder that is gone: the dialog starts in the documents folder.
            QTemporaryDir gone;
            // The remembered folder is deleted when gone leaves the block, so it no longer exists
            // when the dialog opens.
            CBtSettings().setValue("manualSynch/sdCardExportDir", gone.path());
        }
        FileDialogRecorder dialogs;
        dialogs.enqueue(card.filePath("Karte.mdd"));
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(engine.writeMasterDataToSdCard());
        // With the remembered folder gone, the dialog proposes Nord.mdd in the documents folder.
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(documents + "/Nord.mdd"));
        // The folder of the chosen file is remembered, not the file itself.
        QCOMPARE(CBtSettings().value("manualSynch/sdCardExportDir").toString(), card.path());
        QVERIFY(MasterDataFileReader(card.filePath("Karte.mdd")).isValid());
        QCOMPARE(nord.boxes.last().title, QStringLiteral("Stammdaten-Export"));
        QCOMPARE(nord.boxes.last().text,
                 QStringLiteral("Der Stammdaten-Export wurde erfolgreich durchgeführt."));

        // The next export starts where this one went.
        dialogs.enqueueCancel();
        QVERIFY(!engine.writeMasterDataToSdCard());
        // The next dialog starts in the remembered card folder.
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(card.path() + "/Nord.mdd"));
    }

    // --- e-mail --------------------------------------------------------------------
    void unremovableMailFileStopsTheExport()
    {
        Nord nord;
        // A folder with content sits where the mail file goes, so it cannot be removed the way an
        // old file would be, and the export has to stop.
        const QString path = QDir::toNativeSeparators(MXVDocument::privateTempPath() + "/Nord.mdd");
        QVERIFY(QDir().mkpath(path + "/inhalt"));
        FakeMailProgram mail;
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(!engine.writeMasterDataForMail(nord.document()->filepath()));
        QCOMPARE(nord.boxes.count(), 1);
        QCOMPARE(nord.boxes.last().title, QStringLiteral("Stammdaten Export"));
        // The message shows the path on a line of its own, and the mail program is never started.
        QVERIFY(nord.boxes.last().text.contains("\n" + path + "\n"));
        QVERIFY(!mail.wasStarted());
        // Removes the folder so that later tests find the path free.
        QVERIFY(QDir(path).removeRecursively());
    }

    void mailExportOpensTheDialogWithTheFile()
    {
        Nord nord;
        FakeMailProgram mail;
        const QString path = QDir::toNativeSeparators(MXVDocument::privateTempPath() + "/Nord.mdd");
        QString attachment;
        int kind = 0;
        // When the mail dialog becomes modal, the handler notes its attachment and kind and then
        // clicks pbSend.
        ModalDriver::whenModal<MXVSynchronisationMailDialog>([&](MXVSynchronisationMailDialog* dialog) {
            attachment = dialog->attachment();
            kind = dialog->kind();
            ModalDriver::click(*dialog, "pbSend");
        });
        MXVReportSynchronisation engine(nord.document());
        QVERIFY(engine.writeMasterDataForMail(nord.document()->filepath()));
        QCOMPARE(attachment, path);
        QCOMPARE(kind, 2);
        // The document keeps the file among its temporary files.
        QVERIFY(nord.document()->tempFiles().contains(path));
        QVERIFY(MasterDataFileReader(path).isValid());
        const QStringList args = mail.arguments();
        // The mail program receives the file right after --attach.
        QCOMPARE(args.at(args.indexOf("--attach") + 1), path);
        QVERIFY(QFile::remove(path));
    }
};

RVZ_TEST_MAIN(TestMasterDataFile)
#include "tst_masterdatafile.moc"

#include "DiaryFiles.h"
#include "FileLook.h"
#include "KernelCopyRefused.h"
#include "RollbackJournal.h"
#include "SpecialFiles.h"
#include "TestMain.h"
#include "TmpfsMounts.h"

#include "document/LockInfoFile.h"
#include "document/MXVDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>

using namespace DiaryFiles;

// Diaries that another SQLite tool has changed: triggers of its own, the
// write-ahead log, a log left beside a file it does not belong to. Opened,
// saved and read back through the real files.
class TestForeignDiary : public QObject, protected Fixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_scratch;

    // One value read from a file by the sqlite3 shell, as another tool reads it.
    static QString shellValue(const QString& path, const QString& sql)
    {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, sql});
        if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
            return QStringLiteral("<shell failed: %1>").arg(QString::fromUtf8(shell.readAllStandardError()));
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    }

    // The two file format bytes of the header: 1 1 for the rollback journal, 2 2 for the log.
    static QByteArray formatBytes(const QString& path) { return readAll(path).mid(18, 2); }

    static QStringList hiddenFiles(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegExp("^\\."));
    }

    static bool run(QSqlDatabase db, const QString& sql)
    {
        QSqlQuery query(db);
        if (query.exec(sql))
            return true;
        qWarning() << sql << query.lastError().text();
        return false;
    }

    // Sets to write-ahead mode a copy of the closed diary at from, runs
    // statements on it and, while it is still open (so that the log holds
    // the changes), copies it with its log (and the log's index file, when
    // asked) to the given paths.
    bool writeAheadCopy(const QString& from, const QStringList& statements, const QString& to,
                        const QString& logTo, const QString& indexTo = QString())
    {
        const QString scratch = m_scratch->filePath(QStringLiteral("tool.bb2"));
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(scratch + suffix);
        if (!QFile::copy(from, scratch))
            return false;
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tool"));
            db.setDatabaseName(scratch);
            done = db.open() && run(db, QStringLiteral("PRAGMA journal_mode = WAL")) &&
                   run(db, QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            for (const QString& sql : statements)
                done = done && run(db, sql);
            for (const QString& target : {to, logTo, indexTo})
                if (!target.isEmpty())
                    QFile::remove(target);
            done = done && QFile::copy(scratch, to) && QFile::copy(scratch + QStringLiteral("-wal"), logTo) &&
                   (indexTo.isEmpty() || QFile::copy(scratch + QStringLiteral("-shm"), indexTo));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tool"));
        return done;
    }

    // Another tool's transaction on a copy of the closed diary at from,
    // interrupted after it wrote its pages: to receives the file with the
    // changed pages, journalTo the rollback journal that holds the originals.
    bool hotJournalCopy(const QString& from, const QStringList& statements, const QString& to,
                        const QString& journalTo)
    {
        return RollbackJournal::interruptedTransaction(from, statements, to, journalTo, m_scratch->path());
    }

    // A diary "alt" at path, beside it the hot journal of another tool's
    // transaction that renamed it "halb" and broke off.
    bool diaryWithHotJournal(const QString& path)
    {
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QFile::remove(original);
        return makeDiary(path, QStringLiteral("alt")) && QFile::copy(path, original) &&
               hotJournalCopy(original, {QStringLiteral("UPDATE mxv SET name = 'halb' WHERE id = 1")}, path,
                              path + QStringLiteral("-journal"));
    }

    // What the sqlite3 shell reads from a copy of path and its journal (it
    // rolls the journal back, so the originals are not given to it).
    QString shellValueWithJournal(const QString& path, const QString& sql)
    {
        const QString copy = m_scratch->filePath(QStringLiteral("shell.bb2"));
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        if (!QFile::copy(path, copy) ||
            !QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")))
            return QStringLiteral("<not copied>");
        return shellValue(copy, sql);
    }

    QStringList errorCopies() const
    {
        return QDir(m_dir->path()).entryList({QStringLiteral("*ERROR*.bb2")}, QDir::Files | QDir::Hidden);
    }

private slots:
    void init()
    {
        setUp();
        m_scratch = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        tearDown();
        m_scratch.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Triggers that empty the diary when the program writes: the open
    // removes them from the working copy before its first write and says
    // which; the reports and companies stay, also in the saved file.
    void triggersAreRemoved_data()
    {
        QTest::addColumn<QStringList>("triggers");
        QTest::addColumn<QStringList>("names");
        const QString onMeta = QStringLiteral(
            "CREATE TRIGGER \"leer \"\"meta\"\"\" AFTER INSERT ON meta BEGIN DELETE FROM entry; "
            "DELETE FROM company; END");
        const QString onProgress =
            QStringLiteral("CREATE TRIGGER leer_progress AFTER INSERT ON entry_progress "
                           "BEGIN DELETE FROM company; END");
        const QString metaName = QStringLiteral("leer \"meta\"");
        const QString progressName = QStringLiteral("leer_progress");
        QTest::newRow("on the write probe") << QStringList{onMeta} << QStringList{metaName};
        QTest::newRow("on the repairs") << QStringList{onProgress} << QStringList{progressName};
        QTest::newRow("both") << QStringList{onMeta, onProgress} << QStringList{metaName, progressName};
    }

    void triggersAreRemoved()
    {
        QFETCH(QStringList, triggers);
        QFETCH(QStringList, names);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("Bau")));
        const QString addReport = QStringLiteral(
            "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, "
            "inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, "
            "env_temperature, env_humidity, progress, deficiencies, construction_material_sample, "
            "print_notice, print_telephone_notice) VALUES (%1, 0, '%1', '2026-03-01', '08:00', "
            "'16:00', '08:00', '', '', '', '', '', '', '%2', 0, 0, 0)");
        const QString addCompany = QStringLiteral(
            "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, "
            "city, telephone, telefax, mobile, email, pos) VALUES (%1, 2, '', '', '', 'Firma %1', "
            "'', '', '', '', '', '', '', %1)");
        for (int id = 101; id <= 103; ++id) {
            // The free deficiency text of one report becomes a deficiency row on opening.
            const QString text = id == 102 ? QStringLiteral("Riss in der Wand") : QString();
            QCOMPARE(shellValue(path, addReport.arg(id).arg(text)), QString());
            QCOMPARE(shellValue(path, addCompany.arg(id)), QString());
        }
        const QString countReports = QStringLiteral("SELECT count(*) FROM entry");
        const QString listCompanies = QStringLiteral("SELECT group_concat(company, ',') FROM company");
        const QString listDeficiencies =
            QStringLiteral("SELECT group_concat(description, ',') FROM entry_progress WHERE type = 4");
        const QString reports = shellValue(path, countReports);
        const QString companies = shellValue(path, listCompanies);
        QVERIFY2(reports.toInt() >= 3, qPrintable(reports));
        QVERIFY2(companies.contains(QStringLiteral("Firma 101,Firma 102,Firma 103")), qPrintable(companies));
        for (const QString& trigger : triggers)
            QVERIFY(execOn(path, trigger));
        const QString countTriggers =
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'");
        QCOMPARE(shellValue(path, countTriggers), QString::number(triggers.size()));

        QVERIFY(openDiary(path));
        {
            QSqlQuery query(*MXVDocument::getDatabase());
            for (const auto& expected :
                 {qMakePair(countReports, reports), qMakePair(listCompanies, companies),
                  qMakePair(listDeficiencies, QStringLiteral("Riss in der Wand"))}) {
                QVERIFY(query.exec(expected.first) && query.next());
                QCOMPARE(query.value(0).toString(), expected.second);
            }
        }
        // One notice, naming each trigger removed.
        QList<MXVMessageBox::Request> notices;
        for (const auto& request : m_boxes->requests())
            if (request.text.contains(QStringLiteral("Trigger")))
                notices << request;
        QCOMPARE(notices.size(), 1);
        for (const QString& name : names)
            QVERIFY2(notices.first().text.contains(name), qPrintable(notices.first().text));

        QCOMPARE(m_doc->save(), 0);
        QVERIFY(m_doc->close());
        QCOMPARE(shellValue(path, countTriggers), QStringLiteral("0"));
        QCOMPARE(shellValue(path, countReports), reports);
        QCOMPARE(shellValue(path, listCompanies), companies);
        QCOMPARE(shellValue(path, listDeficiencies), QStringLiteral("Riss in der Wand"));

        // Opened again: nothing left to remove, nothing said.
        m_boxes->clear();
        QVERIFY(openDiary(path));
        for (const auto& request : m_boxes->requests())
            QVERIFY2(!request.text.contains(QStringLiteral("Trigger")), qPrintable(request.text));
    }

    // A trigger in the documents database, which is written in place: the
    // open removes it before the import of an older diary's documents, which
    // it would empty otherwise, and names it with the diary's.
    void documentsTriggersAreRemoved()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString documents = MXVDocument::documentsDatabasePath(path);
        QVERIFY(makeDiary(path, QStringLiteral("Bau")));
        QCOMPARE(MXVDocument::createDocumentsDatabase(documents), int(MXVDocument::CreateDocumentsDone));
        QCOMPARE(shellValue(documents,
                            QStringLiteral("INSERT INTO documents (id, entry_id, tablename, documentname, "
                                           "document_content, record_id, status) VALUES (7, 1, "
                                           "'entry_scheduleddelivery', 'Alt.pdf', 'ALT', 1, 0); "
                                           "CREATE TRIGGER leeren AFTER INSERT ON documents BEGIN DELETE "
                                           "FROM documents WHERE id <> NEW.id; END;")),
                 QString());
        // An older diary: a report names a file of its document folder.
        QVERIFY(QDir().mkpath(file(QStringLiteral("Bau_files"))));
        QVERIFY(writeText(file(QStringLiteral("Bau_files/Plan_00012.pdf")), "NEU"));
        QCOMPARE(
            shellValue(path, QStringLiteral("DELETE FROM meta WHERE key = 'documentImport'; INSERT INTO "
                                            "entry_constructionmaterial (id, entry_id, material, process, "
                                            "material_temperature, conditions, workflow, note, document, "
                                            "pos) SELECT 1, MIN(id), 'Beton', '', 0, '', '', '', "
                                            "'Plan_00012.pdf', 0 FROM entry;")),
            QString());

        QVERIFY(openDiary(path));
        const QString rows = QStringLiteral("SELECT group_concat(documentname, ',') FROM (SELECT "
                                            "documentname FROM documents ORDER BY documentname)");
        const QString countTriggers =
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'");
        QCOMPARE(shellValue(documents, rows), QStringLiteral("Alt.pdf,Plan_00012.pdf"));
        QCOMPARE(shellValue(documents, countTriggers), QStringLiteral("0"));
        int notices = 0;
        for (const auto& request : m_boxes->requests()) {
            if (request.text.contains(QStringLiteral("Trigger"))) {
                ++notices;
                QVERIFY2(request.text.contains(QStringLiteral("leeren (in Bau.bdd)")),
                         qPrintable(request.text));
            }
        }
        QCOMPARE(notices, 1);
    }

    // A trigger whose stored name differs in letter case from the name in
    // its statement: SQLite's drop leaves its row, and the next schema load
    // brings it back. The open says so and ends; the files stay as they were.
    void triggerThatStaysEndsTheOpen_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("in the diary") << "diary";
        QTest::newRow("in the documents database") << "documents";
    }

    void triggerThatStaysEndsTheOpen()
    {
        QFETCH(QString, where);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString documents = MXVDocument::documentsDatabasePath(path);
        QVERIFY(makeDiary(path, QStringLiteral("Bau")));
        QCOMPARE(MXVDocument::createDocumentsDatabase(documents), int(MXVDocument::CreateDocumentsDone));
        const QString target = where == QLatin1String("diary") ? path : documents;
        const QString table =
            where == QLatin1String("diary") ? QStringLiteral("meta") : QStringLiteral("documents");
        QCOMPARE(shellValue(target, QStringLiteral("CREATE TRIGGER leeren AFTER UPDATE ON %1 BEGIN SELECT 1; "
                                                   "END; PRAGMA writable_schema = ON; UPDATE sqlite_master "
                                                   "SET name = 'Leeren' WHERE name = 'leeren';")
                                        .arg(table)),
                 QString());
        QCOMPARE(shellValue(target, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")),
                 QStringLiteral("Leeren"));
        const QByteArray diaryBefore = readAll(path);
        const QByteArray documentsBefore = readAll(documents);
        // A lock-info file that another session left: the failed open did not write it and leaves it.
        const QByteArray foreignLockInfo("jemand\nanderswo\n01.03.2026\n08:00\n");
        QVERIFY(writeText(LockInfoFile::pathFor(path), foreignLockInfo));

        QVERIFY(!openDiary(path));
        QVERIFY(!m_doc->isValid());
        int named = 0;
        for (const auto& request : m_boxes->requests()) {
            QVERIFY2(!request.text.contains(QStringLiteral("wurden entfernt")), qPrintable(request.text));
            if (request.text.contains(QStringLiteral("nicht entfernt werden konnten")) &&
                request.text.contains(QStringLiteral("Leeren")))
                ++named;
        }
        QCOMPARE(named, 1);
        QCOMPARE(readAll(path), diaryBefore);
        if (where == QLatin1String("diary"))
            QCOMPARE(readAll(documents), documentsBefore);
        QVERIFY(!QFileInfo::exists(MXVDocument::workingCopyPath(path)));
        QCOMPARE(readAll(LockInfoFile::pathFor(path)), foreignLockInfo);
    }

    // Many triggers: the notice names the first twenty and counts the rest.
    void manyTriggersAreCounted()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("Bau")));
        QString sql;
        for (int n = 1; n <= 25; ++n)
            sql += QStringLiteral("CREATE TRIGGER t%1 AFTER UPDATE ON meta BEGIN SELECT 1; END;")
                       .arg(n, 2, 10, QLatin1Char('0'));
        QCOMPARE(shellValue(path, sql), QString());

        QVERIFY(openDiary(path));
        QStringList texts;
        for (const auto& request : m_boxes->requests())
            if (request.text.contains(QStringLiteral("Trigger")))
                texts << request.text;
        QCOMPARE(texts.size(), 1);
        const QString text = texts.first();
        for (int n = 1; n <= 20; ++n)
            QVERIFY2(text.contains(QStringLiteral("\nt%1\n").arg(n, 2, 10, QLatin1Char('0'))),
                     qPrintable(text));
        for (int n = 21; n <= 25; ++n)
            QVERIFY2(!text.contains(QStringLiteral("t%1").arg(n)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\n… und 5 weitere\n")), qPrintable(text));
        QSqlQuery query(*MXVDocument::getDatabase());
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")) &&
                query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }

    // A diary that another tool left in write-ahead mode is read whole, with
    // what its log holds, without touching its files; the save writes it in
    // the rollback mode and leaves no log or index beside it.
    void writeAheadDiary_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::newRow("its log") << "log";
        QTest::newRow("its log and the log's index") << "log index";
        QTest::newRow("nothing, the log taken in") << "none";
    }

    void writeAheadDiary()
    {
        QFETCH(QString, beside);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString log = path + QStringLiteral("-wal");
        const QString index = path + QStringLiteral("-shm");
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(path, original));
        QVERIFY(writeAheadCopy(original, {QStringLiteral("UPDATE mxv SET name = 'neu' WHERE id = 1")}, path,
                               log, beside.contains(QStringLiteral("index")) ? index : QString()));
        QCOMPARE(formatBytes(path), QByteArray("\x02\x02"));
        if (beside == QLatin1String("none")) {
            // The tool closed the file: the log went into it, the mode stays.
            QVERIFY(execOn(path, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
            QVERIFY(!QFileInfo::exists(log));
            QCOMPARE(formatBytes(path), QByteArray("\x02\x02"));
        } else {
            // The change is in the log only.
            const QString alone = m_scratch->filePath(QStringLiteral("alone.bb2"));
            QVERIFY(QFile::copy(path, alone));
            QCOMPARE(marker(alone), QStringLiteral("alt"));
        }
        QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        QByteArray before = readAll(path) + readAll(log) + readAll(index);

        bool reportError = true;
        QVERIFY(m_doc->open(path, &reportError));
        QVERIFY(!box(QStringLiteral("Beschädigte Datenbank-Datei")));
        QCOMPARE(openMarker(), QStringLiteral("neu"));
        // The diary's own files are not touched while it is open.
        QCOMPARE(readAll(path) + readAll(log) + readAll(index), before);
        files << QFileInfo(m_doc->filepathWorkingCopy()).fileName() << QStringLiteral("Bau.udf");
        files.sort();
        // (The working copy's journal is kept while the diary is open, as for any diary.)
        const QStringList present = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(present.filter(QRegExp("^(?!.*workingcopy-journal$)")).join(' '), files.join(' '));

        QCOMPARE(m_doc->save(), 0);
        QVERIFY(m_doc->close());
        QVERIFY(!QFileInfo::exists(log));
        QVERIFY(!QFileInfo::exists(index));
        QCOMPARE(hiddenFiles(m_dir->path()), QStringList());
        QCOMPARE(formatBytes(path), QByteArray("\x01\x01"));
        // The backup holds the version before the save whole, in the rollback mode too.
        const QString slot = MXVDocument::backupSlotPath(path, 0);
        QCOMPARE(formatBytes(slot), QByteArray("\x01\x01"));
        QVERIFY(!QFileInfo::exists(slot + QStringLiteral("-wal")));
        QCOMPARE(shellValue(slot, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("neu"));
        QCOMPARE(shellValue(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shellValue(path, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("neu"));
        QCOMPARE(
            QDir(m_dir->path())
                .entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // A diary that another tool left in the middle of a transaction (its
    // changed pages in the file, the originals in the journal beside it) is
    // read as SQLite reads it, rolled back, without touching its files; the
    // save keeps the rolled-back version in slot 0 and removes the stale
    // journal, which would spoil the new file.
    void hotJournalBesideTheDiary()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString journal = path + QStringLiteral("-journal");
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(path, original));
        QVERIFY(hotJournalCopy(
            original,
            {QStringLiteral("UPDATE mxv SET name = 'halb' WHERE id = 1"), QStringLiteral("DELETE FROM meta"),
             QStringLiteral("CREATE TABLE ballast AS WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                            "ALL SELECT i + 1 FROM n WHERE i < 500) SELECT i, "
                            "hex(randomblob(200)) AS b FROM n")},
            path, journal));
        // The file alone holds the half-written rows; SQLite rolls them back.
        QCOMPARE(shellValue(original, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("alt"));
        QCOMPARE(shellValueWithJournal(path, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("alt"));
        QCOMPARE(shellValueWithJournal(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        const QByteArray before = readAll(path) + readAll(journal);

        bool reportError = true;
        QVERIFY(m_doc->open(path, &reportError));
        QVERIFY(!box(QStringLiteral("Beschädigte Datenbank-Datei")));
        QCOMPARE(openMarker(), QStringLiteral("alt"));
        {
            QSqlQuery query(*MXVDocument::getDatabase());
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ballast'")) &&
                    query.next());
            QCOMPARE(query.value(0).toInt(), 0);
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM meta")) && query.next());
            QVERIFY(query.value(0).toInt() > 0);
        }
        // The diary's own files are not touched while it is open.
        QCOMPARE(readAll(path) + readAll(journal), before);

        QVERIFY(setMarker(QStringLiteral("neu")));
        QCOMPARE(m_doc->save(), 0);
        QVERIFY(m_doc->close());
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(hiddenFiles(m_dir->path()), QStringList());
        QCOMPARE(shellValue(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shellValue(path, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("neu"));
        // Slot 0 holds the version before the save, rolled back, on its own.
        const QString slot = MXVDocument::backupSlotPath(path, 0);
        QVERIFY(!QFileInfo::exists(slot + QStringLiteral("-journal")));
        QCOMPARE(shellValue(slot, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shellValue(slot, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("alt"));
        QCOMPARE(
            shellValue(slot, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ballast'")),
            QStringLiteral("0"));
    }

    // Backup slot 0 made from the private copy of a diary read with its log
    // or journal keeps the diary's permission bits, as a second name for the
    // diary would.
    void copiedSlotKeepsTheDiarysMode_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<int>("mode");
        for (const char* beside : {"log", "journal"})
            for (int mode : {0644, 0640, 0664})
                QTest::addRow("%s, %o", beside, mode) << QString::fromLatin1(beside) << mode;
    }

    void copiedSlotKeepsTheDiarysMode()
    {
        QFETCH(QString, beside);
        QFETCH(int, mode);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(path, original));
        const QString change = QStringLiteral("UPDATE mxv SET name = 'mitte' WHERE id = 1");
        if (beside == QLatin1String("log"))
            QVERIFY(writeAheadCopy(original, {change}, path, path + QStringLiteral("-wal")));
        else
            QVERIFY(hotJournalCopy(original, {change}, path, path + QStringLiteral("-journal")));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("neu")));
        QCOMPARE(m_doc->save(), 0);
        QVERIFY(m_doc->close());
        const QString slot = MXVDocument::backupSlotPath(path, 0);
        struct stat slotStat;
        struct stat diaryStat;
        QCOMPARE(::stat(QFile::encodeName(slot).constData(), &slotStat), 0);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &diaryStat), 0);
        QCOMPARE(QString::number(slotStat.st_mode & 07777, 8), QString::number(mode, 8));
        QCOMPARE(QString::number(diaryStat.st_mode & 07777, 8), QString::number(mode, 8));
        QCOMPARE(shellValue(slot, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 beside == QLatin1String("log") ? QStringLiteral("mitte") : QStringLiteral("alt"));
    }

    // The private copy of a diary read with its log needs room: without it the
    // open says so and changes nothing (no working copy, the diary and its log
    // as they were), and so does a save that would keep it in slot 0. A log
    // whose header SQLite ignores is not copied at all.
    void roomForThePrivateCopy_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("seen");
        QTest::newRow("a sound log, no room") << "sound" << false << "neu";
        QTest::newRow("2 GB of zeros as the log") << "zeros" << true << "alt";
        QTest::newRow("a log with a broken header") << "broken header" << true << "alt";
    }

    void roomForThePrivateCopy()
    {
        QFETCH(QString, log);
        QFETCH(bool, opens);
        QFETCH(QString, seen);
        const QString privateFolder = MXVDocument::privateTempPath();
        QVERIFY(!privateFolder.isEmpty());
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString logPath = path + QStringLiteral("-wal");
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(path, original));
        if (log == QLatin1String("zeros")) {
            QFile zeros(logPath);
            QVERIFY(zeros.open(QIODevice::WriteOnly) && zeros.resize(qint64(2) << 30));
        } else {
            QVERIFY(writeAheadCopy(original, {QStringLiteral("UPDATE mxv SET name = 'neu' WHERE id = 1")},
                                   m_scratch->filePath(QStringLiteral("unused.bb2")), logPath));
            if (log == QLatin1String("broken header")) {
                // One byte of the first salt: the header's checksum no longer fits.
                QFile broken(logPath);
                QVERIFY(broken.open(QIODevice::ReadWrite) && broken.seek(17));
                QVERIFY(broken.putChar(char(broken.peek(1).at(0) ^ 0x5a)));
            }
        }
        const QString shellSees = log == QLatin1String("zeros") ? QStringLiteral("alt") : [&] {
            const QString copy = m_scratch->filePath(QStringLiteral("shell.bb2"));
            QFile::copy(path, copy);
            QFile::copy(logPath, copy + QStringLiteral("-wal"));
            return shellValue(copy, QStringLiteral("SELECT name FROM mxv WHERE id = 1"));
        }();
        QCOMPARE(shellSees, seen);

        // The private folder on a small file system, nearly full: room for
        // the diary alone where the log is not to be copied, else less.
        TmpfsMounts mounts;
        if (mounts.mount(privateFolder, QStringLiteral("1m")).isEmpty())
            QSKIP("mounting a small file system is not allowed here");
        const QString filler = privateFolder + QStringLiteral("/filler");
        const qint64 room = (opens ? QFileInfo(path).size() : 0) + 8192;
        QVERIFY(writeText(filler, QByteArray(int(QStorageInfo(privateFolder).bytesAvailable() - room), 'f')));
        QVERIFY(QFileInfo(path).size() + 2 * QFileInfo(logPath).size() >
                QStorageInfo(privateFolder).bytesAvailable());
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray before = readAll(path) + readHead(logPath);

        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        QVERIFY(!box(QStringLiteral("Beschädigte Datenbank-Datei")));
        QCOMPARE(opened, opens);
        QCOMPARE(QDir(privateFolder).entryList({QStringLiteral("diary-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
        if (opens) {
            QCOMPARE(openMarker(), seen);
            QVERIFY(m_doc->close());
            return;
        }
        const auto* noRoom = box(QStringLiteral("Speicherplatz nicht ausreichend"));
        QVERIFY(noRoom);
        QVERIFY2(noRoom->text.contains(QDir::toNativeSeparators(privateFolder)), qPrintable(noRoom->text));
        QVERIFY(!m_doc->isValid());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(readAll(path) + readHead(logPath), before);

        // With room the diary opens; a save without room again changes nothing.
        QVERIFY(QFile::remove(filler));
        QVERIFY(openDiary(path));
        QCOMPARE(openMarker(), seen);
        QVERIFY(setMarker(QStringLiteral("neuer")));
        QVERIFY(writeText(filler, QByteArray(int(QStorageInfo(privateFolder).bytesAvailable() - 8192), 'f')));
        m_boxes->clear();
        QCOMPARE(m_doc->save(), 2);
        QVERIFY(box(QStringLiteral("Speicherplatz nicht ausreichend")));
        QCOMPARE(readAll(path) + readHead(logPath), before);
        QVERIFY(!QFileInfo::exists(MXVDocument::backupSlotPath(path, 0)));
        QVERIFY(QFile::remove(filler));
        QCOMPARE(m_doc->save(), 0);
        QVERIFY(m_doc->close());
        QVERIFY(!QFileInfo::exists(logPath));
        QCOMPARE(shellValue(path, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("neuer"));
        QCOMPARE(shellValue(MXVDocument::backupSlotPath(path, 0),
                            QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 seen);
    }

    // A working copy that an earlier session left in write-ahead mode, its
    // last changes in its log: recovered whole, and saved in the rollback
    // journal mode without temporaries beside the diary.
    void writeAheadWorkingCopyRecovered()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QVERIFY(writeAheadCopy(path, {QStringLiteral("UPDATE mxv SET name = 'bearbeitet' WHERE id = 1")},
                               workingCopy, workingCopy + QStringLiteral("-wal")));
        QVERIFY(LockInfoFile::write(LockInfoFile::pathFor(path)));

        QVERIFY(openDiary(path));
        QVERIFY(box(QStringLiteral("Datei öffnen")));
        QCOMPARE(openMarker(), QStringLiteral("bearbeitet"));
        QCOMPARE(m_doc->save(), 0);
        QVERIFY(m_doc->close());
        QCOMPARE(hiddenFiles(m_dir->path()), QStringList());
        QCOMPARE(formatBytes(path), QByteArray("\x01\x01"));
        QCOMPARE(shellValue(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shellValue(path, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("bearbeitet"));
        QCOMPARE(
            QDir(m_dir->path())
                .entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // Saving as a file that another tool left with its log beside it: the
    // log of the file replaced goes with it.
    void saveAsOverWriteAheadDiary()
    {
        const QString target = file(QStringLiteral("Ziel.bb2"));
        const QString log = target + QStringLiteral("-wal");
        QVERIFY(makeDiary(target, QStringLiteral("alt")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(target, original));
        QVERIFY(writeAheadCopy(original, {QStringLiteral("UPDATE mxv SET name = 'Ziel' WHERE id = 1")},
                               target, log));

        QVERIFY(m_doc->newDocument(true));
        QVERIFY(setMarker(QStringLiteral("gespeichert")));
        QCOMPARE(m_doc->save(target), 0);
        QVERIFY(m_doc->close());
        QVERIFY(!QFileInfo::exists(log));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("-shm")));
        QCOMPARE(hiddenFiles(m_dir->path()), QStringList());
        QCOMPARE(shellValue(target, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shellValue(target, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                 QStringLiteral("gespeichert"));
    }

    // A damaged diary restored from its backup is opened at most once more:
    // a log beside it goes with the damaged file to its error name; a
    // restored file that is damaged again (before it opens) ends the open
    // with a message.
    void restoreEndsAfterOneRound_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a log beside the diary that is not its own") << "foreign log" << true;
        QTest::newRow("a restored backup damaged again") << "backup" << false;
        QTest::newRow("a journal beside the damaged diary") << "journal" << true;
    }

    void restoreEndsAfterOneRound()
    {
        QFETCH(QString, damage);
        QFETCH(bool, opens);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString slot = MXVDocument::backupSlotPath(path, 0);
        QVERIFY(makeDiary(path, QStringLiteral("gut")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(path, original));
        QByteArray damagedBytes;
        QByteArray damagedLog;
        QString companion = QStringLiteral("-wal");
        if (damage == QLatin1String("journal")) {
            // Another tool's transaction broke off; the file is damaged apart from it.
            QVERIFY(QFile::copy(path, slot));
            companion = QStringLiteral("-journal");
            QVERIFY(DiaryFiles::damage(path));
            QVERIFY(hotJournalCopy(original, {QStringLiteral("UPDATE mxv SET name = 'halb' WHERE id = 1")},
                                   m_scratch->filePath(QStringLiteral("unused.bb2")), path + companion));
            damagedLog = readAll(path + companion);
            QVERIFY(shellValueWithJournal(path, QStringLiteral("PRAGMA quick_check")) != QLatin1String("ok"));
        } else if (damage == QLatin1String("foreign log")) {
            // The diary grows by many pages; beside it lies the log of a
            // tool that had the diary open before: read with it, the diary
            // ends before its last pages.
            QVERIFY(QFile::copy(path, slot));
            QVERIFY(
                execOn(path, QStringLiteral("CREATE TABLE ballast AS WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                                            "ALL SELECT i + 1 FROM n WHERE i < 2000) SELECT i, "
                                            "hex(randomblob(200)) AS b FROM n")));
            QVERIFY(writeAheadCopy(original, {QStringLiteral("UPDATE mxv SET name = 'alt' WHERE id = 1")},
                                   m_scratch->filePath(QStringLiteral("unused.bb2")),
                                   path + QStringLiteral("-wal")));
            damagedLog = readAll(path + QStringLiteral("-wal"));
        } else {
            // A sound backup; the restored file is damaged again while the
            // user reads that it was restored (a failing disk, say).
            QVERIFY(QFile::copy(path, slot));
            QVERIFY(DiaryFiles::damage(path));
        }
        QVERIFY(quickCheck(path) != QLatin1String("ok"));
        damagedBytes = readAll(path);

        // Without an end the restore would go on for ever: the third
        // question opens the damaged file instead.
        int questions = 0;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title == QStringLiteral("Beschädigte Datenbank-Datei") &&
                request.buttonTexts.value(QMessageBox::Ok) == QStringLiteral("Backup wiederherstellen") &&
                ++questions >= 3)
                m_boxes->enqueue(QMessageBox::Cancel);
            if (damage == QLatin1String("backup") &&
                request.title == QStringLiteral("Backup wiederherstellen"))
                QVERIFY(DiaryFiles::damage(path));
        });
        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        m_boxes->setObserver({});
        QCOMPARE(questions, 1);
        QCOMPARE(errorCopies(), QStringList{QStringLiteral("Bau.ERROR.bb2")});
        const QString errorCopy = file(QStringLiteral("Bau.ERROR.bb2"));
        QCOMPARE(readAll(errorCopy), damagedBytes);
        QCOMPARE(opened, opens);
        if (!damagedLog.isEmpty()) {
            // The log goes with the file it was found beside.
            QCOMPARE(readAll(errorCopy + companion), damagedLog);
        }
        if (opens) {
            QCOMPARE(openMarker(), QStringLiteral("gut"));
            QVERIFY(!QFileInfo::exists(path + companion));
            return;
        }
        QVERIFY(!reportError);
        const MXVMessageBox::Request last = m_boxes->last();
        QCOMPARE(last.title, QStringLiteral("Beschädigte Datenbank-Datei"));
        QVERIFY2(last.text.contains(QDir::toNativeSeparators(errorCopy)), qPrintable(last.text));
        QVERIFY(!QFileInfo::exists(m_doc->workingCopyPath(path)));
        QVERIFY(!m_doc->isValid());
    }

    // A journal beside the diary is read as SQLite reads it: one whose first
    // byte is zero (an empty one too) is no journal; of any other SQLite
    // rolls back what its header holds, which a header not SQLite's does not.
    // None makes a sound diary damaged, and the diary's files stay as they were.
    void journalsReadAsSQLiteReadsThem_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("seen");
        QTest::newRow("a hot journal") << "hot"
                                       << "alt";
        QTest::newRow("a journal whose first byte is zero") << "first byte zero"
                                                            << "halb";
        QTest::newRow("a journal whose header is not SQLite's") << "foreign header"
                                                                << "halb";
        QTest::newRow("a text as the journal") << "text"
                                               << "halb";
        QTest::newRow("an empty journal") << "empty"
                                          << "halb";
    }

    void journalsReadAsSQLiteReadsThem()
    {
        QFETCH(QString, journal);
        QFETCH(QString, seen);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString journalPath = path + QStringLiteral("-journal");
        QVERIFY(diaryWithHotJournal(path));
        if (journal == QLatin1String("text"))
            QVERIFY(writeText(journalPath, "Protokoll der Sicherung\n"));
        else if (journal == QLatin1String("empty"))
            QVERIFY(writeText(journalPath, QByteArray()));
        else
            QVERIFY(RollbackJournal::reshape(journalPath, journal));
        QCOMPARE(shellValueWithJournal(path, QStringLiteral("SELECT name FROM mxv WHERE id = 1")), seen);
        QCOMPARE(shellValueWithJournal(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray before = readAll(path) + readAll(journalPath);

        bool reportError = true;
        QVERIFY(m_doc->open(path, &reportError));
        QVERIFY(!box(QStringLiteral("Beschädigte Datenbank-Datei")));
        QCOMPARE(openMarker(), seen);
        QCOMPARE(readAll(path) + readAll(journalPath), before);
        QVERIFY(m_doc->close());
        QCOMPARE(errorCopies(), QStringList());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(QDir(MXVDocument::privateTempPath())
                     .entryList({QStringLiteral("diary-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // A hot journal whose header claims a database of terabytes has SQLite
    // set the rolled-back copy to that size: the open says there is no room
    // for it and copies nothing on. Gigabytes of holes in a journal take no
    // more room in the private folder than beside the diary.
    void roomForTheRolledBackCopy_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a header claiming 8 TiB") << "claims" << false;
        QTest::newRow("2 GiB of holes after a sound header") << "holes" << true;
    }

    void roomForTheRolledBackCopy()
    {
        QFETCH(QString, journal);
        QFETCH(bool, opens);
        const QString privateFolder = MXVDocument::privateTempPath();
        QVERIFY(!privateFolder.isEmpty());
        // Both folders on small file systems of their own: nothing grows past them.
        TmpfsMounts mounts;
        const QString folder = file(QStringLiteral("klein"));
        if (mounts.mount(folder, QStringLiteral("64m")).isEmpty() ||
            mounts.mount(privateFolder, QStringLiteral("16m")).isEmpty())
            QSKIP("mounting a small file system is not allowed here");
        const QString path = folder + QStringLiteral("/Bau.bb2");
        const QString journalPath = path + QStringLiteral("-journal");
        QVERIFY(diaryWithHotJournal(path));
        if (journal == QLatin1String("claims")) {
            QVERIFY(RollbackJournal::setOriginalPageCount(journalPath, 0x80000000u));
        } else {
            QFile grown(journalPath);
            QVERIFY(grown.open(QIODevice::ReadWrite) && grown.resize(qint64(2) << 30));
        }
        QVERIFY(FileLook::storedBytes(journalPath) < (1 << 20));
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        const QByteArray before = readAll(path) + readHead(journalPath);

        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        QVERIFY(!box(QStringLiteral("Beschädigte Datenbank-Datei")));
        QCOMPARE(opened, opens);
        QCOMPARE(QDir(privateFolder).entryList({QStringLiteral("diary-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QCOMPARE(readAll(path) + readHead(journalPath), before);
        if (opens) {
            QCOMPARE(openMarker(), QStringLiteral("alt"));
            QVERIFY(m_doc->close());
            return;
        }
        const auto* noRoom = box(QStringLiteral("Speicherplatz nicht ausreichend"));
        QVERIFY(noRoom);
        QVERIFY2(noRoom->text.contains(QDir::toNativeSeparators(path)), qPrintable(noRoom->text));
        QVERIFY(!m_doc->isValid());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
    }

    // A documents database that SQLite cannot read (zeros, a text, a header
    // an interrupted copy overwrote) or whose journal is no regular file
    // does not keep the user from a sound diary: the open passes over it,
    // opens no named pipe beside it, and leaves it as it is.
    void unreadableDocumentsDatabaseIsPassedOver_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("zeros") << "zeros";
        QTest::newRow("a text") << "text";
        QTest::newRow("an overwritten header") << "header";
        for (const char* kind : {"named pipe", "folder", "link to /dev/zero"})
            QTest::addRow("a %s as its journal", kind) << QString::fromLatin1(kind);
    }

    void unreadableDocumentsDatabaseIsPassedOver()
    {
        QFETCH(QString, damage);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString documents = MXVDocument::documentsDatabasePath(path);
        const QString journal = documents + QStringLiteral("-journal");
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QCOMPARE(MXVDocument::createDocumentsDatabase(documents), int(MXVDocument::CreateDocumentsDone));
        std::optional<SpecialFiles::Placed> special;
        if (damage == QLatin1String("zeros")) {
            QVERIFY(writeText(documents, QByteArray(1 << 16, '\0')));
        } else if (damage == QLatin1String("text")) {
            QVERIFY(writeText(documents, "Liste der Pläne\n"));
        } else if (damage == QLatin1String("header")) {
            QFile overwritten(documents);
            QVERIFY(overwritten.open(QIODevice::ReadWrite));
            QVERIFY(overwritten.write("Kopie abgebrochen") > 0);
        } else {
            special.emplace(damage, journal);
            QVERIFY(special->isValid());
        }
        const QByteArray before = readAll(documents);

        const bool opened = openDiary(path);
        QVERIFY2(opened, qPrintable(boxTexts()));
        QCOMPARE(openMarker(), QStringLiteral("alt"));
        for (const auto& request : m_boxes->requests())
            QVERIFY2(!request.title.contains(QStringLiteral("fehler")) &&
                         request.title != QLatin1String("SQL Error"),
                     qPrintable(request.title + QLatin1Char(':') + request.text));
        QCOMPARE(readAll(documents), before);
        QVERIFY(m_doc->close());
        if (special)
            QVERIFY2(!special->pipeOpened(), "the named pipe was opened");
        QCOMPARE(readAll(documents), before);
    }

    // A journal or log beside a backup slot that is no regular file is never
    // opened: the open of a damaged diary passes over that slot and restores
    // the next sound one.
    void slotBesideAFileThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("companion");
        QTest::addColumn<QString>("kind");
        QTest::newRow("a named pipe as its journal") << "-journal"
                                                     << "named pipe";
        QTest::newRow("a named pipe as its log") << "-wal"
                                                 << "named pipe";
        QTest::newRow("a folder as its journal") << "-journal"
                                                 << "folder";
    }

    void slotBesideAFileThatIsNoRegularFile()
    {
        QFETCH(QString, companion);
        QFETCH(QString, kind);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("neu")));
        for (int slot : {0, 1}) {
            const QString slotPath = MXVDocument::backupSlotPath(path, slot);
            QVERIFY(QFile::copy(path, slotPath));
            QVERIFY(
                execOn(slotPath, QStringLiteral("UPDATE mxv SET name = 'slot%1' WHERE id = 1").arg(slot)));
        }
        QVERIFY(DiaryFiles::damage(path));
        QVERIFY(quickCheck(path) != QLatin1String("ok"));
        const QString beside = MXVDocument::backupSlotPath(path, 0) + companion;
        SpecialFiles::Placed special(kind, beside);
        QVERIFY(special.isValid());

        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        QVERIFY2(!special.pipeOpened(), "the named pipe was opened");
        QVERIFY(opened);
        QVERIFY(box(QStringLiteral("Backup wiederherstellen")));
        QCOMPARE(openMarker(), QStringLiteral("slot1"));
    }

    // A backup slot is judged as SQLite reads it, in a private copy with its
    // journal or log, and the restore puts in place what was judged: a slot
    // beside a hot journal comes back rolled back, one beside a journal
    // that SQLite reads as none (a text, a header not SQLite's, a first byte
    // zero) as it is, one in write-ahead mode with what its log holds, each
    // in the rollback mode. No older slot is taken in its stead, and the
    // slot's own files stay as they are.
    void backupSlotsReadAsSQLiteReadsThem_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QString>("restored");
        QTest::newRow("a hot journal beside a damaged file") << "hot"
                                                             << "slot0";
        QTest::newRow("a text as its journal") << "text"
                                               << "halb";
        QTest::newRow("a journal whose header is not SQLite's") << "foreign header"
                                                                << "halb";
        QTest::newRow("a journal whose first byte is zero") << "first byte zero"
                                                            << "halb";
        QTest::newRow("its write-ahead log") << "log"
                                             << "wal";
    }

    void backupSlotsReadAsSQLiteReadsThem()
    {
        QFETCH(QString, beside);
        QFETCH(QString, restored);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString slot0 = MXVDocument::backupSlotPath(path, 0);
        const QString slot1 = MXVDocument::backupSlotPath(path, 1);
        QVERIFY(makeDiary(path, QStringLiteral("slot0")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(path, original));
        QVERIFY(QFile::copy(path, slot1));
        QVERIFY(execOn(slot1, QStringLiteral("UPDATE mxv SET name = 'slot1' WHERE id = 1")));
        QString companion;
        if (beside == QLatin1String("log")) {
            companion = slot0 + QStringLiteral("-wal");
            QVERIFY(writeAheadCopy(original, {QStringLiteral("UPDATE mxv SET name = 'wal' WHERE id = 1")},
                                   slot0, companion));
            // The change is in the log only.
            const QString alone = m_scratch->filePath(QStringLiteral("alone.bb2"));
            QVERIFY(QFile::copy(slot0, alone));
            QCOMPARE(marker(alone), QStringLiteral("slot0"));
        } else {
            companion = slot0 + QStringLiteral("-journal");
            const QString journal = m_scratch->filePath(QStringLiteral("slot.bb2-journal"));
            QVERIFY(hotJournalCopy(
                original,
                {QStringLiteral("UPDATE mxv SET name = 'halb' WHERE id = 1"),
                 QStringLiteral("CREATE TABLE ballast AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                "i + 1 FROM n WHERE i < 500) SELECT i, hex(randomblob(200)) AS b FROM n")},
                slot0, journal));
            if (beside == QLatin1String("hot")) {
                // The file alone is damaged in a page that the rollback cuts off.
                QVERIFY(DiaryFiles::damage(slot0));
                QVERIFY(quickCheck(slot0) != QLatin1String("ok"));
            }
            QVERIFY(QFile::copy(journal, companion));
            if (beside == QLatin1String("text"))
                QVERIFY(writeText(companion, "Protokoll der Sicherung\n"));
            else
                QVERIFY(RollbackJournal::reshape(companion, beside));
            QCOMPARE(shellValueWithJournal(slot0, QStringLiteral("PRAGMA integrity_check")),
                     QStringLiteral("ok"));
            QCOMPARE(shellValueWithJournal(slot0, QStringLiteral("SELECT name FROM mxv WHERE id = 1")),
                     restored);
        }
        const QByteArray slotFiles = readAll(slot0) + readAll(companion);
        QVERIFY(DiaryFiles::damage(path));
        QVERIFY(quickCheck(path) != QLatin1String("ok"));

        bool reportError = true;
        QVERIFY(m_doc->open(path, &reportError));
        const auto* question = box(QStringLiteral("Beschädigte Datenbank-Datei"));
        QVERIFY(question);
        QVERIFY2(question->text.contains(QStringLiteral("Das neueste unbeschädigte Backup")),
                 qPrintable(question->text));
        QVERIFY(box(QStringLiteral("Backup wiederherstellen")));
        QCOMPARE(openMarker(), restored);
        QVERIFY(m_doc->close());

        // The restored diary read back on its own.
        QCOMPARE(errorCopies(), QStringList{QStringLiteral("Bau.ERROR.bb2")});
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(path + QLatin1String(suffix)), suffix);
        QCOMPARE(formatBytes(path), QByteArray("\x01\x01"));
        QCOMPARE(shellValue(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shellValue(path, QStringLiteral("SELECT name FROM mxv WHERE id = 1")), restored);
        QCOMPARE(readAll(slot0) + readAll(companion), slotFiles);
        QCOMPARE(QDir(MXVDocument::privateTempPath())
                     .entryList({QStringLiteral("backup-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // On a stick or a share the kernel will not copy a file to another file
    // system: a diary of megabytes with a log of megabytes that another tool
    // left beside it is copied piece by piece (into the private copy and
    // the working copy at the open, into the new file at a save under
    // another name) and comes out whole, the log's changes in it.
    void copiesAcrossFileSystems_data()
    {
        QTest::addColumn<QString>("across");
        QTest::newRow("the open") << "open";
        QTest::newRow("the save under another name") << "save as";
    }

    void copiesAcrossFileSystems()
    {
        QFETCH(QString, across);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString log = path + QStringLiteral("-wal");
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        const QString original = m_scratch->filePath(QStringLiteral("original.bb2"));
        QVERIFY(QFile::copy(path, original));
        const QString megabytes = QStringLiteral(
            "CREATE TABLE %1 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            "3000) SELECT i, randomblob(1000) AS b FROM n");
        QVERIFY(execOn(original, megabytes.arg(QStringLiteral("ballast"))));
        QVERIFY(writeAheadCopy(original,
                               {QStringLiteral("UPDATE mxv SET name = 'neu' WHERE id = 1"),
                                megabytes.arg(QStringLiteral("nachtrag"))},
                               path, log));
        QVERIFY(QFileInfo(path).size() > (2 << 20));
        QVERIFY(QFileInfo(log).size() > (2 << 20));
        // What the diary holds as SQLite reads it, with its log.
        const QString read = m_scratch->filePath(QStringLiteral("read.bb2"));
        QVERIFY(QFile::copy(path, read) && QFile::copy(log, read + QStringLiteral("-wal")));
        // (The open's own repairs write to the reports, so the project row
        // and the tables of megabytes are compared.)
        const QString digest = QStringLiteral(
            "SELECT hex(sha3_query('SELECT * FROM mxv; SELECT * FROM ballast; SELECT * FROM nachtrag'))");
        const QString contents = shellValue(read, digest);
        QVERIFY2(contents.size() == 64, qPrintable(contents));

        const QString stick = file(QStringLiteral("Stick"));
        QVERIFY(QDir().mkpath(stick));
        const QString saved = stick + QStringLiteral("/Neu.bb2");
        std::optional<KernelCopyRefused> otherFileSystem;
        if (across == QLatin1String("open"))
            otherFileSystem.emplace();
        QVERIFY(openDiary(path));
        QVERIFY(!box(QStringLiteral("Beschädigte Datenbank-Datei")));
        QCOMPARE(openMarker(), QStringLiteral("neu"));
        if (across == QLatin1String("save as"))
            otherFileSystem.emplace();
        QCOMPARE(m_doc->save(saved), 0);
        QVERIFY(otherFileSystem->refused() > 0);
        otherFileSystem.reset();
        QVERIFY(m_doc->close());
        QCOMPARE(shellValue(saved, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shellValue(saved, digest), contents);
    }
};

RVZ_TEST_MAIN(TestForeignDiary)
#include "tst_foreigndiary.moc"

#include "DiaryFiles.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "RollbackJournal.h"
#include "SpecialFiles.h"
#include "StepWatchdog.h"
#include "TestMain.h"
#include "TmpfsMounts.h"

#include "common/SettingsKeys.h"
#include "document/LockInfoFile.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "platform/DurableFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace DiaryFiles;

// Plays a second file system for one folder while it lives: a rename or link
// between that folder and any other fails with EXDEV, as the kernel's would.
class OtherDrive : public DurableFile::Operations
{
public:
    explicit OtherDrive(const QString& folder) : m_folder(QDir(folder).absolutePath() + QLatin1Char('/'))
    {
        DurableFile::setOperations(this);
    }
    ~OtherDrive() override { DurableFile::setOperations(nullptr); }
    OtherDrive(const OtherDrive&) = delete;
    OtherDrive& operator=(const OtherDrive&) = delete;

    int rename(const QString& from, const QString& to) override
    {
        return crosses(from, to) ? EXDEV : Operations::rename(from, to);
    }
    int link(const QString& existing, const QString& newName) override
    {
        return crosses(existing, newName) ? EXDEV : Operations::link(existing, newName);
    }

private:
    QString m_folder;

    bool onDrive(const QString& path) const
    {
        return QFileInfo(path).absoluteFilePath().startsWith(m_folder);
    }
    bool crosses(const QString& a, const QString& b) const { return onDrive(a) != onDrive(b); }
};

// Refuses every rename onto one path while it lives, as a file system
// would that the path's folder cannot be written to any more.
class RenameRefused : public DurableFile::Operations
{
public:
    explicit RenameRefused(const QString& target) : m_target(QFileInfo(target).absoluteFilePath())
    {
        DurableFile::setOperations(this);
    }
    ~RenameRefused() override { DurableFile::setOperations(nullptr); }
    RenameRefused(const RenameRefused&) = delete;
    RenameRefused& operator=(const RenameRefused&) = delete;

    int rename(const QString& from, const QString& to) override
    {
        return QFileInfo(to).absoluteFilePath() == m_target ? EACCES : Operations::rename(from, to);
    }

private:
    QString m_target;
};

// Opening, saving and closing diaries through the real files.
class TestOpenSave : public QObject, protected Fixture
{
    Q_OBJECT

    TmpfsMounts m_tmpfs;

    // Files in the folder that no one asked for: temporary names of the saves.
    static QStringList hiddenFiles(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegExp("^\\."));
    }

    // Backup slots 0 to count - 1 of a diary holding the texts prefix0, prefix1, ...
    static bool fillSlots(const QString& path, const QByteArray& prefix, int count)
    {
        for (int slot = 0; slot < count; ++slot)
            if (!writeText(MXVDocument::backupSlotPath(path, slot), prefix + QByteArray::number(slot)))
                return false;
        return true;
    }

    // The markers of a diary's backup slots 0 to count, one past the slots kept.
    static QString slotMarkers(const QString& path, int count)
    {
        QStringList markers;
        for (int slot = 0; slot <= count; ++slot)
            markers << marker(MXVDocument::backupSlotPath(path, slot));
        return markers.join(QLatin1Char(' '));
    }

    // Damages the first page of a table so that SQLite reads none of its
    // rows: every statement on it fails as a malformed database image.
    static bool damageTable(const QString& path, const QString& table)
    {
        int pageSize = 0;
        int root = 0;
        {
            Reader reader(path);
            pageSize = reader.value(QStringLiteral("PRAGMA page_size")).toInt();
            QSqlQuery query(reader.db());
            query.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = :name"));
            query.bindValue(QStringLiteral(":name"), table);
            if (query.exec() && query.next())
                root = query.value(0).toInt();
        }
        if (pageSize <= 0 || root < 2)
            return false;
        QFile file(path);
        // The page's type byte: no type SQLite knows.
        return file.open(QIODevice::ReadWrite) && file.seek(qint64(root - 1) * pageSize) &&
               file.write(QByteArray(1, '\x7f')) == 1;
    }

    // A lock-info file that names another user, placed as a row says: behind
    // a link, followed by more than a lock-info file holds, or as a sparse
    // file of 3 GiB without a line end.
    bool placeLockInfo(const QString& kind, const QString& lockInfo)
    {
        const QByteArray otherUser = "jemand\nanderswo\n01.01.26\n";
        if (kind == QLatin1String("link")) {
            const QString target = file(QStringLiteral("Notiz.txt"));
            return writeText(target, otherUser) && QFile::link(target, lockInfo);
        }
        if (kind == QLatin1String("long"))
            return writeText(lockInfo, otherUser + "10:00\n" + QByteArray(2000, ' '));
        QFile huge(lockInfo);
        return huge.open(QIODevice::WriteOnly) && huge.write("jemand") == 6 && huge.resize(qint64(3) << 30);
    }

private slots:
    void init() { setUp(); }

    void cleanup()
    {
        closeDocument();
        m_tmpfs.unmountAll();
        tearDown();
        // Whatever the way out of an open, save or close, its wait cursor is gone.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void roundTripThroughTheFile()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(m_doc->newDocument(true));
        QVERIFY(m_doc->lockFilePath().isEmpty());
        QVERIFY(setMarker(QStringLiteral("eins")));
        QCOMPARE(m_doc->save(path), 0);
        QCOMPARE(m_doc->filepath(), path);
        QCOMPARE(m_doc->filepathWorkingCopy(), path + QStringLiteral(".workingcopy"));
        QVERIFY(QFileInfo::exists(m_doc->filepathWorkingCopy()));
        QCOMPARE(m_doc->lockFilePath(), file(QStringLiteral("Bau.udf")));
        QStringList lines;
        QVERIFY(LockInfoFile::read(m_doc->lockFilePath(), &lines));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), LockInfoFile::currentUser());
        QCOMPARE(lines.at(1), LockInfoFile::currentComputer());
        QVERIFY(m_doc->isValid() && m_doc->isSaved() && !m_doc->isNew());
        QCOMPARE(marker(path), QStringLiteral("eins"));

        QVERIFY(setMarker(QStringLiteral("zwei")));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("zwei"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 0)), QStringLiteral("eins"));
        QCOMPARE(openMarker(), QStringLiteral("zwei"));

        QVERIFY(m_doc->close());
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".workingcopy")));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("Bau.udf"))));
        QCOMPARE(marker(path), QStringLiteral("zwei"));

        m_boxes->clear();
        QVERIFY(openDiary(path));
        QCOMPARE(openMarker(), QStringLiteral("zwei"));
        QVERIFY(m_boxes->isEmpty());
        QVERIFY(!m_doc->isSaved() && !m_doc->isNew());
        {
            // Once open, the diary is read page by page again, not through a
            // memory map: a medium that goes away gives an error, not a crash.
            QSqlQuery mapped(*MXVDocument::getDatabase());
            QVERIFY(mapped.exec(QStringLiteral("PRAGMA mmap_size")) && mapped.next());
            QCOMPARE(mapped.value(0).toLongLong(), 0);
        }
        QCOMPARE(m_window->syncButton, QList<bool>({false, false}));

        // Save as: working copy and lock-info file follow the new name.
        const QString other = file(QStringLiteral("Neu.bb2"));
        QVERIFY(setMarker(QStringLiteral("drei")));
        QCOMPARE(m_doc->save(other), 0);
        QCOMPARE(m_doc->filepath(), other);
        QCOMPARE(m_doc->filepathWorkingCopy(), other + QStringLiteral(".workingcopy"));
        QCOMPARE(m_doc->lockFilePath(), file(QStringLiteral("Neu.udf")));
        QVERIFY(QFileInfo::exists(other + QStringLiteral(".workingcopy")));
        QVERIFY(QFileInfo::exists(file(QStringLiteral("Neu.udf"))));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".workingcopy")));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("Bau.udf"))));
        QCOMPARE(marker(path), QStringLiteral("zwei"));
        QCOMPARE(marker(other), QStringLiteral("drei"));
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());

        // The working copy is still held: another connection cannot write it.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            db.setDatabaseName(m_doc->filepathWorkingCopy());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(!query.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('x', 'y')")));
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    }

    // A save as to another drive takes the working copy along: the old diary
    // keeps no working copy, lock-info file or temporary, and it opens again
    // afterwards as a plain diary, not as a crash leftover.
    void saveAsToAnotherDrive()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("eins")));
        QVERIFY(openDiary(path));
        const QString drive = file(QStringLiteral("Laufwerk"));
        QVERIFY(QDir().mkpath(drive));
        const QString other = drive + QStringLiteral("/Neu.bb2");
        m_boxes->clear();
        {
            const OtherDrive second(drive);
            QVERIFY(setMarker(QStringLiteral("zwei")));
            QCOMPARE(m_doc->save(other), 0);
        }
        QVERIFY(m_boxes->isEmpty());
        QCOMPARE(m_doc->filepathWorkingCopy(), other + QStringLiteral(".workingcopy"));
        QVERIFY(QFileInfo::exists(other + QStringLiteral(".workingcopy")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".workingcopy")));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("Bau.udf"))));
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());
        QVERIFY(hiddenFiles(drive).isEmpty());
        QCOMPARE(marker(path), QStringLiteral("eins"));
        QCOMPARE(marker(other), QStringLiteral("zwei"));

        QVERIFY(m_doc->close());
        QVERIFY(!QFileInfo::exists(other + QStringLiteral(".workingcopy")));
        QVERIFY(openDiary(path));
        QVERIFY(m_boxes->isEmpty());
        QCOMPARE(openMarker(), QStringLiteral("eins"));
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*leftover*")}, QDir::Files).isEmpty());
    }

    void saveAsOwnPathIsSaveInPlace()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QCOMPARE(MXVDocument::createDocumentsDatabase(MXVDocument::documentsDatabasePath(path)), 0);
        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("neu")));
        QCOMPARE(m_doc->save(file(QStringLiteral("./Bau.bb2"))), 0);
        QCOMPARE(m_doc->filepath(), path);
        QCOMPARE(marker(path), QStringLiteral("neu"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 0)), QStringLiteral("alt"));
        QVERIFY(QFileInfo::exists(MXVDocument::documentsDatabasePath(path)));
    }

    void backupRotation_data()
    {
        QTest::addColumn<int>("backups");
        QTest::addColumn<int>("saves");
        for (int backups : {0, 1, 3, 12})
            for (int saves : {1, 2})
                QTest::addRow("%d backups, %s", backups, saves == 1 ? "first save" : "second save")
                    << backups << saves;
    }

    void backupRotation()
    {
        QFETCH(int, backups);
        QFETCH(int, saves);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("v0")));
        QVERIFY(fillSlots(path, "slot", 14));
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), backups);

        QVERIFY(openDiary(path));
        for (int save = 1; save <= saves; ++save) {
            QVERIFY(setMarker(QStringLiteral("v%1").arg(save)));
            QCOMPARE(m_doc->save(), 0);
        }
        QCOMPARE(marker(path), QStringLiteral("v%1").arg(saves));

        for (int slot = 0; slot < 14; ++slot) {
            QString expected = QStringLiteral("slot%1").arg(slot);
            if (slot < backups) {
                if (slot == 0)
                    expected = QStringLiteral("v%1").arg(saves - 1);
                else
                    expected = QStringLiteral("slot%1").arg(slot - 1);
            }
            QCOMPARE(marker(MXVDocument::backupSlotPath(path, slot)), expected);
        }
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());
    }

    void backupRotationCarriesGaps()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("v0")));
        QVERIFY(writeText(MXVDocument::backupSlotPath(path, 0), "slot0"));
        QVERIFY(writeText(MXVDocument::backupSlotPath(path, 2), "slot2"));
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), 4);
        QVERIFY(openDiary(path));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 0)), QStringLiteral("v0"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 1)), QStringLiteral("slot0"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 2)), QStringLiteral("<none>"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 3)), QStringLiteral("slot2"));
    }

    // The first save since opening cannot move slot 0 up (slot 1, the oldest, is a
    // folder that neither goes nor takes it): the backup from before the opening
    // stays, and the save says it failed.
    void firstSaveKeepsASlotZeroItCannotMoveUp()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("v0")));
        const QString slotZero = MXVDocument::backupSlotPath(path, 0);
        const QString slotOne = MXVDocument::backupSlotPath(path, 1);
        QVERIFY(writeText(slotZero, "slot0"));
        QVERIFY(QDir().mkpath(slotOne + QStringLiteral("/inhalt")));
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), 2);
        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("v1")));

        m_boxes->clear();
        QCOMPARE(m_doc->save(), 2);
        QCOMPARE(marker(slotZero), QStringLiteral("slot0"));
        QCOMPARE(marker(path), QStringLiteral("v0"));
        QVERIFY(QFileInfo(slotOne).isDir());
        QStringList texts;
        for (const auto& request : m_boxes->requests())
            texts << request.title + QLatin1Char(':') + request.text;
        QVERIFY2(
            texts.contains(QStringLiteral("Dateifehler:Umbenennen der Backup-Datei\n%1\n fehlgeschlagen.")
                               .arg(QDir::toNativeSeparators(slotZero))),
            qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());
        QVERIFY(m_doc->isValid());
        QCOMPARE(openMarker(), QStringLiteral("v1"));

        // With the way clear the next save goes through.
        QVERIFY(QDir(slotOne).removeRecursively());
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("v1"));
        QCOMPARE(marker(slotZero), QStringLiteral("v0"));
        QCOMPARE(marker(slotOne), QStringLiteral("slot0"));
    }

    // Failed saves while the diary stays open (a log folder beside the diary
    // that cannot be removed, a final rename that fails) rotate the backups at
    // most once: after the obstacle has gone, one save leaves every older
    // version in its slot and the diary whole.
    void failedSavesKeepTheBackups_data()
    {
        QTest::addColumn<QString>("obstacle");
        // What the slots hold after the failed attempts: an obstacle that is
        // seen before the rotation leaves them as they were.
        QTest::addColumn<QString>("afterFailures");
        QTest::newRow("a log folder beside the diary") << "log folder"
                                                       << "slot0 slot1 slot2 slot3 slot4 <none>";
        QTest::newRow("the final rename fails") << "rename"
                                                << "v0 slot0 slot1 slot2 slot3 <none>";
    }

    void failedSavesKeepTheBackups()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, afterFailures);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("v0")));
        const int slotCount = 5;
        QVERIFY(fillSlots(path, "slot", slotCount));
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), slotCount);
        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("neu")));

        const QByteArray onDisk = readAll(path);
        const QString logFolder = path + QStringLiteral("-wal");
        std::unique_ptr<RenameRefused> refused;
        if (obstacle == QLatin1String("log folder"))
            QVERIFY(QDir().mkpath(logFolder + QStringLiteral("/inhalt")));
        else
            refused = std::make_unique<RenameRefused>(path);
        for (int attempt = 1; attempt <= 5; ++attempt) {
            m_boxes->clear();
            QCOMPARE(m_doc->save(), 2);
            QVERIFY(box(QStringLiteral("Dateifehler")));
            QVERIFY(m_doc->isValid());
            QCOMPARE(readAll(path), onDisk);
        }
        refused.reset();
        QCOMPARE(slotMarkers(path, slotCount), afterFailures);
        QVERIFY(!QFileInfo::exists(logFolder) || QDir(logFolder).removeRecursively());

        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("neu"));
        QCOMPARE(quickCheck(path), QStringLiteral("ok"));
        QCOMPARE(slotMarkers(path, slotCount), QStringLiteral("v0 slot0 slot1 slot2 slot3 <none>"));
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());
    }

    // A failed save that moved one diary's backups up leaves its mark with
    // that diary: closed without saving, another diary opened and saved
    // moves its own backups up one slot, every older version kept.
    void failedSaveOfAnotherDiaryLeavesTheBackups()
    {
        const int slotCount = 5;
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), slotCount);
        const QString first = file(QStringLiteral("A.bb2"));
        const QString second = file(QStringLiteral("B.bb2"));
        QVERIFY(makeDiary(first, QStringLiteral("a0")));
        QVERIFY(makeDiary(second, QStringLiteral("b0")));
        QVERIFY(fillSlots(first, "a-slot", slotCount - 1));
        QVERIFY(fillSlots(second, "b-slot", slotCount - 1));

        QVERIFY(openDiary(first));
        QVERIFY(setMarker(QStringLiteral("a1")));
        {
            // The backups move up, then the new version cannot take the diary's name.
            RenameRefused refused(first);
            QCOMPARE(m_doc->save(), 2);
        }
        QCOMPARE(marker(first), QStringLiteral("a0"));
        QCOMPARE(slotMarkers(first, slotCount), QStringLiteral("a0 a-slot0 a-slot1 a-slot2 a-slot3 <none>"));
        QVERIFY(m_doc->close());

        QVERIFY(openDiary(second));
        QVERIFY(setMarker(QStringLiteral("b1")));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(second), QStringLiteral("b1"));
        QCOMPARE(slotMarkers(second, slotCount), QStringLiteral("b0 b-slot0 b-slot1 b-slot2 b-slot3 <none>"));
        QCOMPARE(slotMarkers(first, slotCount), QStringLiteral("a0 a-slot0 a-slot1 a-slot2 a-slot3 <none>"));
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());
    }

    void leftoverWorkingCopy_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addRow("none") << "none";
        QTest::addRow("this user") << "this user";
        QTest::addRow("this user, sample diary") << "this user, sample";
        QTest::addRow("another user") << "another user";
        QTest::addRow("no lock-info file") << "no lock-info";
        QTest::addRow("damaged") << "damaged";
        // What a kill leaves while a damaged diary is opened: its working copy,
        // so damaged that its first write fails, and this user's lock-info file.
        QTest::addRow("damaged, its first write fails") << "damaged write";
        QTest::addRow("not a database") << "not a database";
        // SQLite files that are no diary of this program.
        for (const char* kind : {"another program's database", "another program's database with a meta table",
                                 "meta with other columns", "meta as a view"})
            QTest::addRow("%s", kind) << QString::fromLatin1(kind);
        for (const char* kind : {"named pipe", "folder", "link to a diary", "dangling link"})
            QTest::addRow("a %s", kind) << QString::fromLatin1(kind);
        QTest::addRow("held by another instance") << "held";
    }

    void leftoverWorkingCopy()
    {
        QFETCH(QString, situation);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = path + QStringLiteral(".workingcopy");
        const QString lockInfo = file(QStringLiteral("Bau.udf"));
        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        const bool sample = situation == QLatin1String("this user, sample");
        if (sample) {
            QVERIFY(execOn(path, QStringLiteral("INSERT INTO meta (key, value) VALUES ('isdp', '42')")));
            situation = QStringLiteral("this user");
        }

        // A working copy with an edit the diary file does not have; or no
        // regular file at all under its name.
        const QString elsewhere = file(QStringLiteral("Fremd.bb2"));
        const bool special =
            QStringList{"named pipe", "folder", "link to a diary", "dangling link"}.contains(situation);
        if (situation == QLatin1String("link to a diary")) {
            QVERIFY(QFile::copy(path, elsewhere));
            QVERIFY(execOn(elsewhere, QStringLiteral("UPDATE mxv SET name = 'fremd' WHERE id = 1")));
            QVERIFY(QFile::link(elsewhere, workingCopy));
        } else if (situation == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(elsewhere, workingCopy));
        } else if (special) {
            QVERIFY(SpecialFiles::make(situation, workingCopy));
        } else if (situation != QLatin1String("none") && situation != QLatin1String("held")) {
            QVERIFY(QFile::copy(path, workingCopy));
            QVERIFY(execOn(workingCopy, QStringLiteral("UPDATE mxv SET name = 'arbeit' WHERE id = 1")));
        }
        if (situation != QLatin1String("none") && situation != QLatin1String("held") &&
            situation != QLatin1String("no lock-info"))
            QVERIFY(LockInfoFile::write(lockInfo));
        const QByteArray elsewhereBytes = readAll(elsewhere);
        if (situation == QLatin1String("another user"))
            QVERIFY(writeText(lockInfo, "jemand\nanderswo\n01.01.26\n10:00\n"));
        if (situation == QLatin1String("damaged"))
            QVERIFY(damage(workingCopy));
        if (situation == QLatin1String("damaged write"))
            QVERIFY(damageTable(workingCopy, QStringLiteral("meta")));
        if (situation == QLatin1String("not a database"))
            QVERIFY(writeText(workingCopy, "kein SQLite"));
        const QStringList foreign = {"another program's database",
                                     "another program's database with a meta table",
                                     "meta with other columns", "meta as a view"};
        if (situation == QLatin1String("another program's database")) {
            QVERIFY(QFile::remove(workingCopy));
            QVERIFY(execOn(workingCopy,
                           QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)")));
        } else if (situation == QLatin1String("another program's database with a meta table")) {
            QVERIFY(QFile::remove(workingCopy));
            QVERIFY(execOn(workingCopy, QStringLiteral("CREATE TABLE meta (key TEXT, value TEXT)")));
        } else if (situation == QLatin1String("meta with other columns")) {
            QVERIFY(execOn(workingCopy, QStringLiteral("DROP TABLE meta")));
            QVERIFY(execOn(workingCopy, QStringLiteral("CREATE TABLE meta (name TEXT, data TEXT)")));
        } else if (situation == QLatin1String("meta as a view")) {
            QVERIFY(execOn(workingCopy, QStringLiteral("ALTER TABLE meta RENAME TO meta_before")));
            QVERIFY(execOn(workingCopy, QStringLiteral("CREATE VIEW meta AS SELECT * FROM meta_before")));
        }
        const QByteArray leftoverBytes = special ? QByteArray() : readAll(workingCopy);
        const QString schemaOfFile = QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master");
        const QVariant leftoverSchema =
            foreign.contains(situation) ? Reader(workingCopy).value(schemaOfFile) : QVariant();

        QProcess holder;
        if (situation == QLatin1String("held")) {
            holder.start(helperPath(), {QStringLiteral("hold"), path});
            QVERIFY(holder.waitForStarted());
            QVERIFY(holder.waitForReadyRead(20000));
            QVERIFY(holder.readAllStandardOutput().contains("ready"));
        }

        bool reportError = true;
        bool opened = false;
        {
            StepWatchdog watchdog(QStringLiteral("Opening beside a leftover working copy"));
            opened = m_doc->open(path, &reportError);
        }

        if (situation == QLatin1String("held")) {
            QVERIFY(!opened);
            QVERIFY(!reportError);
            const auto* held = box(QStringLiteral("Datenbank in Bearbeitung"));
            QVERIFY(held);
            QCOMPARE(held->textFormat, Qt::PlainText);
            QVERIFY2(held->text.contains(QStringLiteral("User: ") + LockInfoFile::currentUser() +
                                         QStringLiteral("\nComputer: ") + LockInfoFile::currentComputer()),
                     qPrintable(held->text));
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(20000));
            QCOMPARE(holder.exitCode(), 0);
            QVERIFY(!QFileInfo::exists(workingCopy));
            QVERIFY(!QFileInfo::exists(lockInfo));
            return;
        }
        QVERIFY2(opened, qPrintable(boxTexts()));
        QCOMPARE(marker(path), QStringLiteral("datei"));
        // What a link points to is no one's working copy: it stays as it is.
        QCOMPARE(readAll(elsewhere), elsewhereBytes);
        QCOMPARE(QFileInfo::exists(elsewhere), situation == QLatin1String("link to a diary"));

        const QStringList aside = QDir(m_dir->path())
                                      .entryList({QStringLiteral("Bau.bb2.leftover-workingcopy-*")},
                                                 QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        if (situation == QLatin1String("this user")) {
            const auto* notice = box(QStringLiteral("Datei öffnen"));
            QVERIFY(notice && notice->text.contains(QStringLiteral("nicht ordnungsgemäß")));
            // The sample diary refuses every save, under its own name and
            // under another: its notice invites none.
            QCOMPARE(m_doc->isSampleProject(), sample);
            QCOMPARE(notice->text.contains(
                         QStringLiteral("Speichern Sie die Datei, wenn Sie diesen Stand behalten "
                                        "wollen.")),
                     !sample);
            QCOMPARE(notice->text.contains(
                         QStringLiteral("Das Musterprojekt kann jedoch weder gespeichert noch mit "
                                        "'Speichern unter'")),
                     sample);
            if (sample) {
                m_boxes->clear();
                QCOMPARE(m_doc->save(file(QStringLiteral("Kopie.bb2"))), int(MXVDocument::SaveNotSaved));
                QCOMPARE(m_boxes->last().text,
                         QStringLiteral("Das Musterprojekt kann nicht gespeichert werden."));
            }
            QCOMPARE(openMarker(), QStringLiteral("arbeit"));
            QVERIFY(aside.isEmpty());
        } else if (situation == QLatin1String("none")) {
            QVERIFY(m_boxes->isEmpty());
            QCOMPARE(openMarker(), QStringLiteral("datei"));
            QVERIFY(aside.isEmpty());
        } else {
            // Put aside under its own name, the user told where; the diary file is opened.
            QCOMPARE(openMarker(), QStringLiteral("datei"));
            QCOMPARE(aside.size(), 1);
            const QString kept = file(aside.first());
            if (special) {
                // Put aside as it is, whatever it is.
                const QFileInfo keptInfo(kept);
                if (situation == QLatin1String("folder"))
                    QVERIFY(keptInfo.isDir() && !keptInfo.isSymLink());
                else if (situation == QLatin1String("named pipe"))
                    QVERIFY(!keptInfo.isFile() && !keptInfo.isDir() && !keptInfo.isSymLink());
                else
                    QCOMPARE(keptInfo.symLinkTarget(), elsewhere);
            } else if (situation == QLatin1String("not a database")) {
                QCOMPARE(readAll(kept), leftoverBytes);
            } else if (foreign.contains(situation)) {
                // The write probe may have counted one change in its header.
                QCOMPARE(QFileInfo(kept).size(), qint64(leftoverBytes.size()));
                QCOMPARE(Reader(kept).value(schemaOfFile), leftoverSchema);
            } else {
                QCOMPARE(QFileInfo(kept).size(), qint64(leftoverBytes.size()));
                QCOMPARE(marker(kept), QStringLiteral("arbeit"));
            }
            const auto* notice = box(QStringLiteral("Datei öffnen"));
            QVERIFY(notice);
            QVERIFY2(notice->text.contains(QDir::toNativeSeparators(kept)), qPrintable(notice->text));
            QVERIFY(!notice->text.contains(QStringLiteral("nicht ordnungsgemäß")));
            QStringList lines;
            QVERIFY(LockInfoFile::read(lockInfo, &lines));
            QCOMPARE(lines.value(0), LockInfoFile::currentUser());
            // The kept copy matches none of the names the program deletes or reuses.
            QVERIFY(!kept.endsWith(QStringLiteral(".workingcopy")) &&
                    !kept.endsWith(QStringLiteral(".bak")) && !kept.contains(QStringLiteral("ERROR")));
        }
    }

    void damagedDiary_data()
    {
        QTest::addColumn<QString>("backups");
        QTest::addColumn<QString>("textPart");
        QTest::addRow("no backups") << "none"
                                    << "Es existieren keine Backup-Dateien";
        QTest::addRow("damaged backups") << "damaged"
                                         << "ebenfalls beschädigt";
        QTest::addRow("sound backup") << "sound"
                                      << "Das neueste unbeschädigte Backup stammt vom";
        QTest::addRow("opened as it is") << "opened"
                                         << "Es existieren keine Backup-Dateien";
        // An empty newest backup (a copy a cloud client never filled) is passed over.
        QTest::addRow("empty newest backup") << "empty newest"
                                             << "Das neueste unbeschädigte Backup stammt vom";
        // An open of the damaged diary was killed once its working copy had
        // its name: the working copy of the damaged diary and this user's
        // lock-info file are left. They are put aside, and the restore is
        // offered as for the first open.
        QTest::addRow("sound backup, after a killed open") << "killed open"
                                                           << "Das neueste unbeschädigte Backup stammt vom";
    }

    void damagedDiary()
    {
        QFETCH(QString, backups);
        QFETCH(QString, textPart);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("gut")));
        const bool killedOpen = backups == QLatin1String("killed open");
        if (killedOpen)
            backups = QStringLiteral("sound");
        if (backups == QLatin1String("sound")) {
            // Slot 0 damaged, slot 1 sound: slot 1 is restored.
            QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 0)));
            QVERIFY(damage(MXVDocument::backupSlotPath(path, 0)));
            QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 1)));
        } else if (backups == QLatin1String("empty newest")) {
            QVERIFY(writeText(MXVDocument::backupSlotPath(path, 0), QByteArray()));
            QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 1)));
        } else if (backups == QLatin1String("damaged")) {
            QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 3)));
            QVERIFY(damage(MXVDocument::backupSlotPath(path, 3)));
        }
        QVERIFY(killedOpen ? damageTable(path, QStringLiteral("meta")) : damage(path));
        const QByteArray damagedBytes = readAll(path);
        const QString workingCopy = path + QStringLiteral(".workingcopy");
        if (killedOpen) {
            QVERIFY(QFile::copy(path, workingCopy));
            QVERIFY(LockInfoFile::write(file(QStringLiteral("Bau.udf"))));
        }

        // While the user decides, nothing of the attempt is beside the diary.
        auto filesInFolder = [this]() { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); };
        QStringList before = filesInFolder();
        QStringList atTheQuestion;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title == QStringLiteral("Beschädigte Datenbank-Datei"))
                atTheQuestion = filesInFolder();
        });
        if (backups == QLatin1String("opened"))
            m_boxes->enqueue(QMessageBox::Cancel); // "Beschädigte Datei öffnen"
        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        m_boxes->setObserver({});
        const auto* question = box(QStringLiteral("Beschädigte Datenbank-Datei"));
        QVERIFY(question);
        QVERIFY2(question->text.contains(textPart), qPrintable(question->text));
        if (killedOpen) {
            // The leftover is put aside, not deleted, before the question.
            const QStringList aside =
                QDir(m_dir->path()).entryList({QStringLiteral("Bau.bb2.leftover-workingcopy-*")});
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readAll(file(aside.first())), damagedBytes);
            before.removeOne(QStringLiteral("Bau.bb2.workingcopy"));
            before.removeOne(QStringLiteral("Bau.udf"));
            before << aside.first();
            before.sort();
            atTheQuestion.sort();
        }
        QCOMPARE(atTheQuestion, before);
        if (backups == QLatin1String("opened")) {
            // The user's choice: the damaged file is opened, under the usual lock.
            QVERIFY(opened);
            QVERIFY(QFileInfo::exists(path + QStringLiteral(".workingcopy")));
            QVERIFY(MXVDocument::isWorkingCopyHeld(path + QStringLiteral(".workingcopy")));
            QCOMPARE(readAll(path), damagedBytes);
            return;
        }
        if (backups != QLatin1String("sound") && backups != QLatin1String("empty newest")) {
            // The first button, "Abbrechen", stops.
            QVERIFY(!opened);
            QVERIFY(!reportError);
            QCOMPARE(readAll(path), damagedBytes);
            return;
        }
        QVERIFY(opened);
        QCOMPARE(openMarker(), QStringLiteral("gut"));
        const QString errorCopy = file(QStringLiteral("Bau.ERROR.bb2"));
        QCOMPARE(readAll(errorCopy), damagedBytes);
        const auto* restored = box(QStringLiteral("Backup wiederherstellen"));
        QVERIFY(restored && restored->text.contains(QDir::toNativeSeparators(errorCopy)));
        QCOMPARE(quickCheck(path), QStringLiteral("ok"));
    }

    void openGuards()
    {
        bool reportError = false;
        const QString missing = file(QStringLiteral("fehlt.bb2"));
        QVERIFY(!m_doc->open(missing, &reportError));
        QVERIFY(!reportError);
        QVERIFY(box(QStringLiteral("Dateifehler")));
        QCOMPARE(m_window->removedRecentFiles, QStringList{missing});

        // Newer program version.
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("x")));
        for (const char* version : {"0.5", "1.0"}) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery query(db);
                QVERIFY(query.exec(QStringLiteral("UPDATE meta SET value = '%1' WHERE key = 'fileversion'")
                                       .arg(QLatin1String(version))));
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("v"));
            m_boxes->clear();
            reportError = true;
            QVERIFY(!m_doc->open(path, &reportError));
            QVERIFY(!reportError);
            QVERIFY(m_boxes->last().text.contains(QStringLiteral("neueren Programmversion")));
            QVERIFY(!QFileInfo::exists(path + QStringLiteral(".workingcopy")));
        }

        // While a diary is open: refused at once, nothing shown.
        QVERIFY(m_doc->newDocument(true));
        m_boxes->clear();
        reportError = false;
        QVERIFY(!m_doc->open(path, &reportError));
        QVERIFY(reportError);
        QVERIFY(m_boxes->isEmpty());
    }

    void readOnlyDiaryOpens()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("nur lesen")));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        QVERIFY(openDiary(path));
        QCOMPARE(openMarker(), QStringLiteral("nur lesen"));
        QVERIFY(setMarker(QStringLiteral("bearbeitet")));
        const QFileDevice::Permissions bits = QFile::permissions(m_doc->filepathWorkingCopy());
        // The working copy keeps the read bits of the diary (write bits are added, not put in their place).
        QVERIFY(bits & QFileDevice::ReadGroup);
        QVERIFY(bits & QFileDevice::ReadOther);
        if (::geteuid() != 0) {
            QVERIFY(bits & QFileDevice::WriteOwner);
            QVERIFY(box(QStringLiteral("Datei-Warnung")));
            QCOMPARE(m_doc->save(), 1);
            QCOMPARE(marker(path), QStringLiteral("nur lesen"));
        }
    }

    void sampleProjectIsNotSaved()
    {
        const QString path = file(QStringLiteral("Muster.bb2"));
        QVERIFY(m_doc->newDocument(true));
        {
            QSqlQuery query(*MXVDocument::getDatabase());
            QVERIFY(query.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('isdp', '42')")));
        }
        QCOMPARE(m_doc->save(path), 0);
        QVERIFY(m_doc->close());
        QVERIFY(openDiary(path));
        QVERIFY(m_doc->isSampleProject());
        m_boxes->clear();
        QCOMPARE(m_doc->save(), 1);
        QCOMPARE(m_boxes->last().title, QStringLiteral("Speichern"));
    }

    void closeRemovesOnlyItsOwnFiles()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("x")));
        QVERIFY(openDiary(path));
        const QString tempFolder = m_doc->tempFolder();
        QVERIFY(QFileInfo(tempFolder).isDir());
        const QString parent = QFileInfo(tempFolder).absolutePath();
        const QString registered = file(QStringLiteral("viewer.tmp"));
        QVERIFY(writeText(registered, "x"));
        m_doc->addTempFile(registered);
        QVERIFY(m_doc->close());
        QVERIFY(!m_doc->close());
        QVERIFY(!QFileInfo::exists(tempFolder));
        QVERIFY(QFileInfo(parent).isDir());
        QVERIFY(!QFileInfo::exists(registered));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".workingcopy")));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("Bau.udf"))));
        QCOMPARE(marker(path), QStringLiteral("x"));

        // A folder that still holds files of other parts stays.
        QVERIFY(openDiary(path));
        const QString busyFolder = m_doc->tempFolder();
        QVERIFY(writeText(busyFolder + QStringLiteral("/album.jpg"), "x"));
        QVERIFY(m_doc->close());
        QVERIFY(QFileInfo::exists(busyFolder + QStringLiteral("/album.jpg")));
    }

    // Every name the program makes beside a diary whose own name is long
    // fits the file system's limit of 255 bytes: the diary's part is cut at a
    // character boundary, and what tells the names apart is kept whole. The
    // diary is saved (temporaries, backups), opened beside a damaged leftover
    // (put aside) and restored from a backup (error copy).
    void namesBesideALongDiaryName_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("size");
        QTest::newRow("219 bytes") << "a" << 219;
        QTest::newRow("231 bytes, two bytes a letter") << QStringLiteral("ü") << 231;
        QTest::newRow("243 bytes, three bytes a letter") << QStringLiteral("€") << 243;
        QTest::newRow("250 bytes, four bytes a letter") << QStringLiteral("\U0001F3D7") << 250;
        QTest::newRow("250 bytes, a letter and its accent") << QStringLiteral("e\u0301") << 250;
    }

    void namesBesideALongDiaryName()
    {
        QFETCH(QString, letter);
        QFETCH(int, size);
        // The letters, then plain ones up to the size, then ".bb2".
        QString name;
        while (name.toUtf8().size() + letter.toUtf8().size() + 4 <= size)
            name += letter;
        while (name.toUtf8().size() + 4 < size)
            name += QLatin1Char('x');
        const QString alike = name.left(name.size() - 1) + QStringLiteral("y.bb2");
        name += QStringLiteral(".bb2");
        QCOMPARE(name.toUtf8().size(), size);
        const QString path = file(name);
        auto fits = [this]() {
            QStringList tooLong;
            for (const QString& entry :
                 QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
                if (entry.toUtf8().size() > 255 || entry.contains(QChar::ReplacementCharacter))
                    tooLong << entry;
            return tooLong.join(QLatin1Char('|'));
        };

        // Saved twice over the first save: temporaries and two backups.
        QVERIFY2(makeDiary(path, QStringLiteral("eins")), qPrintable(boxTexts()));
        for (const char* marker : {"zwei", "drei"}) {
            QVERIFY2(openDiary(path), qPrintable(boxTexts()));
            QVERIFY(setMarker(QString::fromLatin1(marker)));
            QCOMPARE(m_doc->save(), 0);
            QVERIFY(m_doc->close());
        }
        QCOMPARE(marker(path), QStringLiteral("drei"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 0)), QStringLiteral("zwei"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 1)), QStringLiteral("eins"));
        QVERIFY(MXVDocument::backupSlotPath(path, 0).endsWith(QStringLiteral(".bak")));
        QVERIFY(MXVDocument::backupSlotPath(path, 1).endsWith(QStringLiteral(".01.bak")));
        QCOMPARE(fits(), QString());

        // A diary whose name begins alike gets names of its own.
        const QString other = file(alike);
        QVERIFY(MXVDocument::workingCopyPath(other) != MXVDocument::workingCopyPath(path));
        QVERIFY(MXVDocument::backupSlotPath(other, 1) != MXVDocument::backupSlotPath(path, 1));
        // Temporaries, and temporaries of temporaries, fit and are known as the diary's.
        const QString temporary = DurableFile::uniqueSiblingName(path, QStringLiteral("rvz-slot"));
        const QString ofTemporary = DurableFile::uniqueSiblingName(temporary, QStringLiteral("rvz-tmp"));
        for (const QString& made : {temporary, ofTemporary}) {
            const QString made_name = QFileInfo(made).fileName();
            QVERIFY2(made_name.toUtf8().size() <= 255, qPrintable(made_name));
            QVERIFY2(DurableFile::isTemporaryOf(made_name, name), qPrintable(made_name));
            QVERIFY2(!DurableFile::isTemporaryOf(made_name, alike), qPrintable(made_name));
        }

        // Twice a damaged leftover beside it: each put aside under a name of its own.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(QFile::copy(path, MXVDocument::workingCopyPath(path)));
            QVERIFY(damage(MXVDocument::workingCopyPath(path)));
            m_boxes->clear();
            QVERIFY2(openDiary(path), qPrintable(boxTexts()));
            QCOMPARE(openMarker(), QStringLiteral("drei"));
            QVERIFY(m_doc->close());
        }
        const QStringList aside =
            QDir(m_dir->path()).entryList({QStringLiteral("*.leftover-workingcopy-*")}, QDir::Files);
        QCOMPARE(aside.size(), 2);
        QCOMPARE(fits(), QString());

        // Damaged: restored from the newest backup, the damaged file kept.
        QVERIFY(damage(path));
        const QByteArray damagedBytes = readAll(path);
        m_boxes->enqueue(QMessageBox::Ok); // "Backup wiederherstellen"
        QVERIFY2(openDiary(path), qPrintable(boxTexts()));
        QCOMPARE(openMarker(), QStringLiteral("zwei"));
        const QStringList errorCopies =
            QDir(m_dir->path()).entryList({QStringLiteral("*.ERROR.bb2")}, QDir::Files);
        QCOMPARE(errorCopies.size(), 1);
        QCOMPARE(readAll(file(errorCopies.first())), damagedBytes);
        QCOMPARE(fits(), QString());
    }

    // A diary beside a hot journal is read from a private copy. While the
    // user reads the warning that space is short, the diary is saved anew
    // (a new file renamed over it, the journal gone): the open checks again
    // and opens the diary as it is now, not the private copy of the old one.
    void diarySavedWhileTheSpaceWarningShows()
    {
        const QString gut = file(QStringLiteral("gut.bb2"));
        const QString neu = file(QStringLiteral("neu.bb2"));
        QVERIFY(makeDiary(gut, QStringLiteral("gut")));
        QVERIFY(makeDiary(neu, QStringLiteral("neu")));
        const QTemporaryDir scratch;
        const QString halb = file(QStringLiteral("halb.bb2"));
        const QString journal = file(QStringLiteral("halb.bb2-journal"));
        QVERIFY(RollbackJournal::interruptedTransaction(gut, {QStringLiteral("UPDATE mxv SET name = 'halb'")},
                                                        halb, journal, scratch.path()));
        // Room for the diary twice more, not three times: the warning.
        const qint64 size = QFileInfo(halb).size();
        const qint64 room = 3 * size + QFileInfo(journal).size();
        const QString where =
            m_tmpfs.mount(file(QStringLiteral("knapp")), QStringLiteral("%1k").arg((room + 4095) / 4096 * 4));
        if (where.isEmpty())
            QSKIP("mounting a small file system is not allowed here");
        const QString path = where + QStringLiteral("/Bau.bb2");
        QVERIFY(QFile::copy(halb, path));
        QVERIFY(QFile::copy(journal, path + QStringLiteral("-journal")));

        bool saved = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != QStringLiteral("Speicherplatz") || saved)
                return;
            const QString pending = where + QStringLiteral("/neu.tmp");
            saved =
                QFile::copy(neu, pending) &&
                ::rename(QFile::encodeName(pending).constData(), QFile::encodeName(path).constData()) == 0 &&
                QFile::remove(path + QStringLiteral("-journal"));
        });
        const bool opened = openDiary(path);
        m_boxes->setObserver({});

        QVERIFY2(saved, qPrintable(boxTexts()));
        QVERIFY2(opened, qPrintable(boxTexts()));
        QCOMPARE(openMarker(), QStringLiteral("neu"));
    }

    // Beside this user's crash leftover, a lock-info file that cannot be read
    // decides nothing: the leftover is recovered. A link is never followed,
    // whatever its target says, and a file past the few lines of one is not
    // read at all (nor waited on, nor held in memory whole).
    void lockInfoFileThatDecidesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to another user's user, computer and date") << "link";
        QTest::newRow("another user's lines, then more than a lock-info file holds") << "long";
        QTest::newRow("3 GiB without line ends") << "huge";
    }

    void lockInfoFileThatDecidesNothing()
    {
        QFETCH(QString, kind);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = path + QStringLiteral(".workingcopy");
        const QString lockInfo = file(QStringLiteral("Bau.udf"));
        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        QVERIFY(QFile::copy(path, workingCopy));
        QVERIFY(execOn(workingCopy, QStringLiteral("UPDATE mxv SET name = 'arbeit' WHERE id = 1")));
        QVERIFY(placeLockInfo(kind, lockInfo));

        bool opened = false;
        {
            StepWatchdog watchdog(QStringLiteral("Opening beside a lock-info file that decides nothing"));
            opened = openDiary(path);
        }
        QVERIFY2(opened, qPrintable(boxTexts()));
        const auto* notice = box(QStringLiteral("Datei öffnen"));
        QVERIFY2(notice && notice->text.contains(QStringLiteral("nicht ordnungsgemäß")),
                 qPrintable(boxTexts()));
        QCOMPARE(openMarker(), QStringLiteral("arbeit"));
        QCOMPARE(
            QDir(m_dir->path()).entryList({QStringLiteral("*leftover*")}, QDir::AllEntries | QDir::System),
            QStringList());
    }

    // The same lock-info files beside a diary another instance holds: the box
    // names no one rather than quote what is no lock-info file.
    void inUseBesideALockInfoFileThatIsNone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another user's lines, then more than a lock-info file holds") << "long";
        QTest::newRow("3 GiB without line ends") << "huge";
    }

    void inUseBesideALockInfoFileThatIsNone()
    {
        QFETCH(QString, kind);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString lockInfo = file(QStringLiteral("Bau.udf"));
        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        QProcess holder;
        const auto ended = qScopeGuard([&] {
            holder.closeWriteChannel();
            holder.waitForFinished(20000);
        });
        holder.start(helperPath(), {QStringLiteral("hold"), path});
        QVERIFY(holder.waitForStarted());
        QByteArray said;
        while (!said.contains("ready") && !said.contains("open failed") && holder.waitForReadyRead(20000))
            said += holder.readAllStandardOutput();
        QVERIFY2(said.contains("ready"), said.constData());
        QVERIFY(QFile::remove(lockInfo));
        QVERIFY(placeLockInfo(kind, lockInfo));

        bool reportError = true;
        bool opened = false;
        {
            StepWatchdog watchdog(
                QStringLiteral("Opening a held diary beside a lock-info file that is none"));
            opened = m_doc->open(path, &reportError);
        }
        QVERIFY(!opened);
        QVERIFY(!reportError);
        const auto* held = box(QStringLiteral("Datenbank in Bearbeitung"));
        QVERIFY2(held, qPrintable(boxTexts()));
        QCOMPARE(held->text,
                 QStringLiteral("Die Datei konnte nicht geöffnet werden, da sie in Bearbeitung ist."));
    }

    // Whatever lies at the name of the lock-info file (a link, a named pipe,
    // a folder) is never written or read through, and nothing waits on it:
    // the open and "Speichern unter" put their own file in the place of a link
    // or pipe, its target untouched; a folder, which no file can replace, is
    // refused by name; the close leaves alone what is not its file.
    void lockInfoFileThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("leftover");
        for (const char* kind : {"link to a letter", "dangling link", "named pipe", "folder"}) {
            QTest::addRow("%s", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s beside a leftover working copy", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void lockInfoFileThatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, leftover);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = path + QStringLiteral(".workingcopy");
        const QString lockInfo = file(QStringLiteral("Bau.udf"));
        const QString letter = file(QStringLiteral("Brief.txt"));
        const QString nowhere = file(QStringLiteral("nirgends.txt"));
        const QByteArray letterText = "Sehr geehrte Damen und Herren,\n";
        QVERIFY(writeText(letter, letterText));
        auto place = [&](const QString& at) {
            if (kind == QLatin1String("link to a letter"))
                return QFile::link(letter, at);
            if (kind == QLatin1String("dangling link"))
                return QFile::link(nowhere, at);
            return SpecialFiles::make(kind, at);
        };
        auto takeAway = [](const QString& at) {
            return QFileInfo(at).isDir() && !QFileInfo(at).isSymLink() ? QDir().rmdir(at) : QFile::remove(at);
        };
        auto isOwnLockInfo = [](const QString& at) {
            QStringList lines;
            return !QFileInfo(at).isSymLink() && QFileInfo(at).isFile() && LockInfoFile::read(at, &lines) &&
                   lines.size() == 4 && lines.at(0) == LockInfoFile::currentUser();
        };
        auto stillThere = [&](const QString& at) {
            const QFileInfo info(at);
            if (kind == QLatin1String("folder"))
                return info.isDir() && !info.isSymLink();
            if (kind == QLatin1String("named pipe"))
                return info.exists() && !info.isFile() && !info.isDir() && !info.isSymLink();
            return info.isSymLink();
        };
        auto targetUntouched = [&]() { return readAll(letter) == letterText && !QFileInfo::exists(nowhere); };

        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        if (leftover) {
            QVERIFY(QFile::copy(path, workingCopy));
            QVERIFY(execOn(workingCopy, QStringLiteral("UPDATE mxv SET name = 'arbeit' WHERE id = 1")));
        }
        const QByteArray leftoverBytes = readAll(workingCopy);
        QVERIFY(place(lockInfo));

        // The open.
        bool opened = false;
        {
            StepWatchdog watchdog(QStringLiteral("Opening beside a lock-info file that is no regular file"));
            opened = openDiary(path);
        }
        QVERIFY(targetUntouched());
        if (kind == QLatin1String("folder")) {
            QVERIFY(!opened);
            const auto* refused = box(QStringLiteral("Dateifehler"));
            QVERIFY(refused);
            QVERIFY2(refused->text.contains(QStringLiteral("keine gewöhnliche Datei")) &&
                         refused->text.contains(QDir::toNativeSeparators(lockInfo)),
                     qPrintable(refused->text));
            QVERIFY(stillThere(lockInfo));
            QCOMPARE(readAll(workingCopy), leftoverBytes);
            QCOMPARE(QFileInfo::exists(workingCopy), leftover);
            QVERIFY(takeAway(lockInfo));
            QVERIFY(openDiary(path));
        } else {
            QVERIFY2(opened, qPrintable(boxTexts()));
            // Its content cannot be read: a leftover is kept for the user to decide.
            QCOMPARE(openMarker(), leftover ? QStringLiteral("arbeit") : QStringLiteral("datei"));
            QVERIFY(isOwnLockInfo(lockInfo));
        }

        // The close, when what lies there is not its file.
        QVERIFY(takeAway(lockInfo));
        QVERIFY(place(lockInfo));
        {
            StepWatchdog watchdog(QStringLiteral("Closing beside a lock-info file that is no regular file"));
            QVERIFY(m_doc->close());
        }
        QVERIFY(stillThere(lockInfo));
        QVERIFY(targetUntouched());
        QVERIFY(takeAway(lockInfo));

        // "Speichern unter" to a diary whose lock-info file is no regular file.
        QVERIFY(openDiary(path));
        const QString target = file(QStringLiteral("Ziel.bb2"));
        const QString targetLockInfo = file(QStringLiteral("Ziel.udf"));
        QVERIFY(place(targetLockInfo));
        m_boxes->clear();
        int saved = -1;
        {
            StepWatchdog watchdog(QStringLiteral("Saving beside a lock-info file that is no regular file"));
            saved = m_doc->save(target);
        }
        QVERIFY(targetUntouched());
        if (kind == QLatin1String("folder")) {
            QCOMPARE(saved, int(MXVDocument::SaveFailed));
            QVERIFY(m_boxes->last().text.contains(QStringLiteral("keine gewöhnliche Datei")));
            QVERIFY(m_boxes->last().text.contains(QDir::toNativeSeparators(targetLockInfo)));
            QVERIFY(stillThere(targetLockInfo));
            QVERIFY(!QFileInfo::exists(target));
            QCOMPARE(m_doc->filepath(), path);
            QVERIFY(isOwnLockInfo(lockInfo));
        } else {
            QCOMPARE(saved, 0);
            QCOMPARE(m_doc->filepath(), target);
            QVERIFY(isOwnLockInfo(targetLockInfo));
            QVERIFY(!QFileInfo::exists(lockInfo) && !QFileInfo(lockInfo).isSymLink());
            QVERIFY(m_doc->close());
            QVERIFY(!QFileInfo::exists(targetLockInfo) && !QFileInfo(targetLockInfo).isSymLink());
        }
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());
    }

    void compactionHint_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("dictations");
        QTest::addColumn<QString>("text");
        QTest::addRow("5 images") << 5 << 0 << "Es wurden mehrere Bilder gelöscht.";
        QTest::addRow("4 images, 3 dictations") << 4 << 3 << "Es wurden mehrere Diktate gelöscht.";
        QTest::addRow("4 images, 2 dictations") << 4 << 2 << "";
    }

    void compactionHint()
    {
        QFETCH(int, images);
        QFETCH(int, dictations);
        QFETCH(QString, text);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("x")));
        QVERIFY(openDiary(path));
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::blue);
        for (int n = 0; n < images; ++n)
            QVERIFY(m_doc->deleteImage(m_doc->insertImage(pixmap)));
        for (int n = 0; n < dictations; ++n)
            QVERIFY(m_doc->deleteAudio(n + 1));
        m_boxes->clear();
        m_boxes->enqueue(QMessageBox::Ok); // "Datenbank bereinigen"
        QCOMPARE(m_doc->save(), 0);
        if (text.isEmpty()) {
            QVERIFY(!box(QStringLiteral("Speichern")));
            QCOMPARE(m_doc->deletedImageCount(), images);
            QCOMPARE(m_doc->deletedDictationCount(), dictations);
            QVERIFY(m_window->compactions.isEmpty());
            return;
        }
        const auto* hint = box(QStringLiteral("Speichern"));
        QVERIFY(hint && hint->text.startsWith(text));
        QCOMPARE(m_doc->deletedImageCount(), 0);
        QCOMPARE(m_doc->deletedDictationCount(), 0);
        QCOMPARE(m_window->compactions, QList<bool>{false});
    }

    void missingDocumentsNotice()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(m_doc->newDocument(true));
        {
            const int entryId =
                m_doc->modelEntryAll()->dataByRow(0, QStringLiteral("id"), Qt::EditRole).toInt();
            const int row = m_doc->appendEntryScheduleddelivery(entryId);
            QVERIFY(row >= 0);
            MXVSqlTableModel* deliveries = m_doc->modelEntryScheduleddelivery(entryId);
            QVERIFY(deliveries->setDataByRow(row, QStringLiteral("document"),
                                             QStringLiteral("lieferschein.pdf")));
            QVERIFY(deliveries->submitAllAndFetch());
        }
        QCOMPARE(m_doc->save(path), 0);
        QVERIFY(m_doc->close());

        m_boxes->setCheckBoxAnswer(true);
        QVERIFY(openDiary(path));
        const auto* notice = box(QStringLiteral("Dokumente Datei"));
        QVERIFY(notice);
        QVERIFY(notice->text.contains(QStringLiteral("Bau.bdd")));
        QCOMPARE(notice->textFormat, Qt::RichText);
        QCOMPARE(m_doc->save(), 0);
        QVERIFY(m_doc->close());

        m_boxes->clear();
        QVERIFY(openDiary(path));
        QVERIFY(!box(QStringLiteral("Dokumente Datei")));
    }

    // A documents database that SQLite cannot read does not fail a save. A
    // save without a document change is a plain save of the diary, in
    // silence; one whose attached document cannot be stored any more tells
    // once what is not stored, in which file and why, promises nothing, and
    // the diary counts as saved.
    void unreadableDocumentsDatabaseAtSave_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("documentChanged");
        for (const char* damage :
             {"zeros", "text", "cut in half", "folder", "link to a folder", "link to a text"})
            for (bool changed : {false, true})
                QTest::addRow("%s, %s", damage, changed ? "a document attached" : "no document change")
                    << QString::fromLatin1(damage) << changed;
    }

    void unreadableDocumentsDatabaseAtSave()
    {
        QFETCH(QString, damage);
        QFETCH(bool, documentChanged);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString documents = MXVDocument::documentsDatabasePath(path);
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        // A saved document of many pages: a file cut in half ends inside its row.
        QCOMPARE(MXVDocument::createDocumentsDatabase(documents), int(MXVDocument::CreateDocumentsDone));
        QVERIFY(
            execOn(documents, QStringLiteral("INSERT INTO documents (id, entry_id, tablename, documentname, "
                                             "document_content, record_id, status) VALUES (1, 1, "
                                             "'entry_constructionmaterial', 'Plan.pdf', randomblob(300000), "
                                             "1, 0)")));
        auto spoil = [&]() {
            if (damage == QLatin1String("zeros"))
                return writeText(documents, QByteArray(1 << 16, '\0'));
            if (damage == QLatin1String("text"))
                return writeText(documents, "Liste der Pläne\n");
            if (damage == QLatin1String("cut in half")) {
                QFile cut(documents);
                return cut.resize(cut.size() / 2);
            }
            if (!QFile::remove(documents))
                return false;
            if (damage == QLatin1String("folder"))
                return QDir().mkpath(documents);
            if (damage == QLatin1String("link to a folder"))
                return QDir().mkpath(file(QStringLiteral("Ordner"))) &&
                       QFile::link(file(QStringLiteral("Ordner")), documents);
            return writeText(file(QStringLiteral("Liste.txt")), "Liste der Pläne\n") &&
                   QFile::link(file(QStringLiteral("Liste.txt")), documents);
        };
        if (!documentChanged)
            QVERIFY(spoil());
        QVERIFY(openDiary(path));
        if (documentChanged) {
            // Attached as the report editor's document field attaches a file;
            // then the documents database is spoilt behind the program's back.
            QVERIFY(execOn(documents, QStringLiteral("INSERT INTO documents (id, entry_id, tablename, "
                                                     "documentname, document_content, record_id, status) "
                                                     "VALUES (2, 1, 'entry_constructionmaterial', "
                                                     "'Lieferschein.pdf', 'pdf', 2, 1)")));
            m_doc->setDocumentsChanged(true);
            QVERIFY(spoil());
        }
        const QByteArray spoilt = readAll(documents);
        QVERIFY(setMarker(QStringLiteral("neu")));
        m_boxes->clear();

        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(m_doc->isValid());
        QCOMPARE(marker(path), QStringLiteral("neu"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 0)), QStringLiteral("alt"));
        QStringList shown;
        for (const auto& request : m_boxes->requests())
            shown << request.title + QLatin1Char(':') + request.text;
        if (!documentChanged) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
        } else {
            QCOMPARE(shown.size(), 1);
            const QString text = m_boxes->last().text;
            QVERIFY2(text.contains(QDir::toNativeSeparators(documents)), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("nächsten Speichern")), qPrintable(text));
            // And why, after the name.
            QVERIFY2(!text.section(QDir::toNativeSeparators(documents), -1).trimmed().isEmpty(),
                     qPrintable(text));
            // Told once: the next save without a new change is silent.
            m_boxes->clear();
            QVERIFY(setMarker(QStringLiteral("neuer")));
            QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
            QVERIFY2(m_boxes->isEmpty(), qPrintable(m_boxes->isEmpty() ? QString() : m_boxes->last().text));
            QCOMPARE(marker(path), QStringLiteral("neuer"));
        }
        // The spoilt file is left as it is.
        QCOMPARE(readAll(documents), spoilt);
        QCOMPARE(QFileInfo(documents).isDir(), damage.contains(QLatin1String("folder")));
        QVERIFY(m_doc->close());
    }

    // A named pipe where the documents database belongs would block
    // SQLite's first read of it for good. The open of the sound diary beside
    // it ends at once: the diary opens, the pipe is never opened, and the
    // documents part tells of it where it is reached (at the close). The
    // open runs in a second process, so that a hang fails in bounded time
    // instead of stalling the run.
    void documentsDatabaseThatIsANamedPipe()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString documents = MXVDocument::documentsDatabasePath(path);
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        SpecialFiles::WatchedPipe pipe(documents);
        QVERIFY(pipe.isValid());

        QProcess holder;
        holder.start(helperPath(), {QStringLiteral("hold"), path});
        QVERIFY(holder.waitForStarted());
        // Far above what an open takes, also under the sanitizers on a busy machine.
        QDeadlineTimer deadline(180000);
        QByteArray output;
        while (!output.contains("ready\n") && !output.contains("open failed") &&
               holder.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            output += holder.readAllStandardOutput();
        if (!output.contains("ready\n")) {
            holder.kill();
            holder.waitForFinished();
        }
        QVERIFY2(output.contains("ready\n"), output.constData());
        // Nothing to tell at the open.
        QVERIFY2(!output.contains("box "), output.constData());
        holder.closeWriteChannel();
        if (!holder.waitForFinished(180000))
            holder.kill();
        output += holder.readAllStandardOutput();
        QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(holder.exitCode(), 0);
        QVERIFY2(!pipe.stopAndTellWhetherOpened(), "the named pipe was opened");
        QVERIFY2(output.contains("box Datenbankfehler Dokumente-Datenbank: ") &&
                     output.contains("keine gewöhnliche Datei"),
                 output.constData());
        QVERIFY(!QFileInfo(documents).isFile());
    }

    void failedSaveAsKeepsTheOldFile()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("neu")));

        // A folder where the new diary should go.
        const QString folder = file(QStringLiteral("Ordner.bb2"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(m_doc->save(folder), 2);
        QVERIFY(m_doc->isValid());
        QCOMPARE(m_doc->filepath(), path);
        QCOMPARE(m_doc->filepathWorkingCopy(), path + QStringLiteral(".workingcopy"));
        QCOMPARE(m_doc->lockFilePath(), file(QStringLiteral("Bau.udf")));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(openMarker(), QStringLiteral("neu"));

        // A target that another instance holds (its working copy exists).
        const QString held = file(QStringLiteral("Anderer.bb2"));
        QVERIFY(writeText(held, "fremd"));
        QVERIFY(writeText(held + QStringLiteral(".workingcopy"), "fremd"));
        QCOMPARE(m_doc->save(held), 2);
        QCOMPARE(DiaryFiles::readAll(held), QByteArray("fremd"));
        QCOMPARE(m_doc->filepath(), path);

        QCOMPARE(marker(path), QStringLiteral("alt"));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("neu"));
        QVERIFY(hiddenFiles(m_dir->path()).isEmpty());
    }

    void readOnlyFileSystem()
    {
        const QString where = m_tmpfs.mount(file(QStringLiteral("ro")), QStringLiteral("4m"));
        if (where.isEmpty())
            QSKIP("mounting a small file system is not allowed here");
        const QString onReadOnly = where + QStringLiteral("/Bau.bb2");
        QVERIFY(makeDiary(onReadOnly, QStringLiteral("dort")));
        QVERIFY(TmpfsMounts::remount(where, true));

        // No working copy can be made beside it.
        bool reportError = false;
        QVERIFY(!m_doc->open(onReadOnly, &reportError));
        QVERIFY(reportError);
        QVERIFY(box(QStringLiteral("Dateifehler")));
        QVERIFY(!m_doc->isValid());
        QCOMPARE(marker(onReadOnly), QStringLiteral("dort"));

        // Saving into it fails and leaves the document on its file.
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("neu")));
        m_boxes->clear();
        QCOMPARE(m_doc->save(where + QStringLiteral("/Neu.bb2")), 2);
        QVERIFY(box(QStringLiteral("Dateifehler")));
        QCOMPARE(m_doc->filepath(), path);
        QVERIFY(m_doc->isValid());
        QVERIFY(!QFileInfo::exists(where + QStringLiteral("/Neu.bb2")));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("neu"));
    }

    // A save that fits only in the room of the backup it drops (the oldest on the
    // first save since opening, slot 0 on a later one) goes through; the other
    // slot's room does not count. Backup sizes in percent of the working copy,
    // -1 for none written.
    void fullFileSystem_data()
    {
        QTest::addColumn<int>("backups");
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<int>("newestSize");
        QTest::addColumn<int>("oldestSize");
        QTest::addColumn<bool>("fits");
        QTest::addRow("no backups") << 0 << false << -1 << -1 << false;
        QTest::addRow("five backups") << 5 << false << -1 << -1 << false;
        QTest::addRow("five backups, the newest large") << 5 << false << 100 << 0 << false;
        QTest::addRow("five backups, the oldest large") << 5 << false << 0 << 100 << true;
        // Slot 0 holds the version of the save before, as large as the diary.
        QTest::addRow("five backups, saved since opening") << 5 << true << -1 << 0 << true;
    }

    void fullFileSystem()
    {
        QFETCH(int, backups);
        QFETCH(bool, savedBefore);
        QFETCH(int, newestSize);
        QFETCH(int, oldestSize);
        QFETCH(bool, fits);
        const QString where = m_tmpfs.mount(file(QStringLiteral("full")), QStringLiteral("2m"));
        if (where.isEmpty())
            QSKIP("mounting a small file system is not allowed here");
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), backups);
        const QString path = where + QStringLiteral("/Bau.bb2");
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QVERIFY(openDiary(path));
        const QString before = savedBefore ? QStringLiteral("zwischen") : QStringLiteral("alt");
        if (savedBefore) {
            QVERIFY(setMarker(before));
            QCOMPARE(m_doc->save(), 0);
        }
        QVERIFY(setMarker(QStringLiteral("neu")));

        const qint64 workingSize = QFileInfo(m_doc->filepathWorkingCopy()).size();
        const QString newest = backups > 0 ? MXVDocument::backupSlotPath(path, 0) : QString();
        const QString oldest = backups > 0 ? MXVDocument::backupSlotPath(path, backups - 1) : QString();
        if (newestSize >= 0)
            QVERIFY(writeText(newest, QByteArray(int(workingSize * newestSize / 100), 'n')));
        if (oldestSize >= 0)
            QVERIFY(writeText(oldest, QByteArray(int(workingSize * oldestSize / 100), 'o')));
        const qint64 newestBefore = newest.isEmpty() ? -1 : QFileInfo(newest).size();

        // Fill the file system up to half the working copy.
        const qint64 room = QStorageInfo(where).bytesAvailable();
        QVERIFY(room > workingSize);
        QVERIFY(writeText(where + QStringLiteral("/filler"), QByteArray(int(room - workingSize / 2), 'f')));

        m_boxes->clear();
        if (fits) {
            QCOMPARE(m_doc->save(), 0);
            QVERIFY(m_boxes->requests().isEmpty());
            QCOMPARE(marker(path), QStringLiteral("neu"));
            QCOMPARE(quickCheck(path), QStringLiteral("ok"));
            QCOMPARE(marker(newest), before);
            if (savedBefore) {
                QVERIFY(QFileInfo::exists(oldest));
            } else {
                // The newest old backup moved up one slot; the oldest went.
                QCOMPARE(QFileInfo(MXVDocument::backupSlotPath(path, 1)).size(), newestBefore);
                QVERIFY(!QFileInfo::exists(oldest));
            }
            QVERIFY(hiddenFiles(where).isEmpty());
            return;
        }
        QCOMPARE(m_doc->save(), 2);
        QVERIFY(box(QStringLiteral("Speicherplatz nicht ausreichend")));
        QVERIFY(m_doc->isValid());
        QCOMPARE(m_doc->filepath(), path);
        QCOMPARE(marker(path), QStringLiteral("alt"));
        QCOMPARE(quickCheck(path), QStringLiteral("ok"));
        QCOMPARE(openMarker(), QStringLiteral("neu"));
        QVERIFY(hiddenFiles(where).isEmpty());
        // Nothing was dropped for it.
        if (newestSize >= 0)
            QCOMPARE(QFileInfo(newest).size(), newestBefore);
        if (oldestSize >= 0)
            QCOMPARE(QFileInfo(oldest).size(), workingSize * oldestSize / 100);

        QVERIFY(QFile::remove(where + QStringLiteral("/filler")));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("neu"));
    }
};

RVZ_TEST_MAIN(TestOpenSave)
#include "tst_opensave.moc"

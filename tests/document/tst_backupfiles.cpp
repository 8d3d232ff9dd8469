/*
 * Exercises the backup side of MXVDocument: the names of numbered backup slots and error copies,
 * the search for the newest sound backup among the slots, restoring a damaged diary from a backup,
 * the rotation of settings backups, and the DurableFile copy, move and link operations. init gives
 * every test a new temporary folder, cleared QSettings and no settings backup writer, so slot
 * files, the NumberOfBackups value and a writer never carry over from one test to the next.
 * soundDiary produces a valid marked diary once per test. The slot tests copy it into slot paths,
 * then damage or replace slots to see how findNewestSoundBackup judges each one.
 */
#include "DiaryFiles.h"
#include "MessageBoxRecorder.h"
#include "SpecialFiles.h"
#include "TestMain.h"

#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "platform/DurableFile.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace DiaryFiles;

// Backup slotStates, the newest sound backup, restoring it, the settings backups,
// and the file operations they rest on.
class TestBackupFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Every path of a test lies in the folder made by init, so this may only be called after init
    // has run.
    QString file(const QString& name) const { return m_dir->filePath(name); }

    // A sound diary file made from the schema script, marked with the text.
    QString soundDiary(const QString& name, const QString& text)
    {
        const QString path = file(name);
        MessageBoxRecorder boxes;
        MXVDocument document;
        // The chain stops at the first failing step, and save counts as success only when it
        // returns 0; any failure yields an empty path, which callers check with isEmpty.
        if (!document.newDocument(true) || !setMarker(text) || document.save(path) != 0 || !document.close())
            return QString();
        return path;
    }

private slots:
    // Runs before each test. Replacing m_dir drops the previous folder with its slot and error
    // files, clearing the settings removes a NumberOfBackups left by newestSoundBackup, and the
    // empty writer is what the first check of settingsBackups expects.
    void init()
    {
        QSettings().clear();
        m_dir = std::make_unique<QTemporaryDir>();
        MXVDocument::setSettingsBackupWriter({});
    }

    // Slot 0 is the diary path plus .bak, slots 1 to 9 get a two-digit number (01, 09) and slots
    // from 10 on their plain number. The error copy puts ERROR before the suffix and takes the
    // first free name: ERROR, then ERROR.01 once that exists.
    void slotAndErrorNames()
    {
        const QString p = QStringLiteral("/bau/Bau.bb2");
        QCOMPARE(MXVDocument::backupSlotPath(p, 0), QStringLiteral("/bau/Bau.bb2.bak"));
        QCOMPARE(MXVDocument::backupSlotPath(p, 1), QStringLiteral("/bau/Bau.bb2.01.bak"));
        QCOMPARE(MXVDocument::backupSlotPath(p, 9), QStringLiteral("/bau/Bau.bb2.09.bak"));
        QCOMPARE(MXVDocument::backupSlotPath(p, 10), QStringLiteral("/bau/Bau.bb2.10.bak"));
        QCOMPARE(MXVDocument::backupSlotPath(p, 11), QStringLiteral("/bau/Bau.bb2.11.bak"));

        const QString damaged = file(QStringLiteral("Bau.bb2"));
        QCOMPARE(MXVDocument::errorCopyName(damaged), file(QStringLiteral("Bau.ERROR.bb2")));
        QVERIFY(writeText(file(QStringLiteral("Bau.ERROR.bb2")), "x"));
        QCOMPARE(MXVDocument::errorCopyName(damaged), file(QStringLiteral("Bau.ERROR.01.bb2")));
        // With ERROR.01 to ERROR.09 taken, the next free name is ERROR.10, so the counting goes
        // past nine.
        for (int n = 1; n <= 9; ++n)
            QVERIFY(writeText(file(QStringLiteral("Bau.ERROR.0%1.bb2").arg(n)), "x"));
        QCOMPARE(MXVDocument::errorCopyName(damaged), file(QStringLiteral("Bau.ERROR.10.bb2")));
    }

    // Placeholders of Qt's arg() in a path are plain characters of the name.
    void slotAndErrorNamesKeepThePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("%1 in the name") << QStringLiteral("bau") << QStringLiteral("Bau %1.bb2");
        QTest::newRow("%2 in the name") << QStringLiteral("bau") << QStringLiteral("Bau %2.bb2");
        QTest::newRow("%3 in the name") << QStringLiteral("bau") << QStringLiteral("Bau %3.bb2");
        QTest::newRow("%% in the name") << QStringLiteral("bau") << QStringLiteral("Bau %%.bb2");
        QTest::newRow("%1 in the folder") << QStringLiteral("50%1 Rabatt") << QStringLiteral("Bau.bb2");
        QTest::newRow("%2 in the folder") << QStringLiteral("50%2 Rabatt") << QStringLiteral("Bau.bb2");
        QTest::newRow("%3 in the folder") << QStringLiteral("50%3 Rabatt") << QStringLiteral("Bau.bb2");
        QTest::newRow("%% in the folder") << QStringLiteral("50%% Rabatt") << QStringLiteral("Bau.bb2");
        // Every placeholder at once, in a different order in the folder and in the name, so a
        // substitution into either part would show in the result.
        QTest::newRow("all of them") << QStringLiteral("%1 %2 %3 %%") << QStringLiteral("%2 %1 %% %3.bb2");
    }
    void slotAndErrorNamesKeepThePath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        // The folder, placeholders and all, has to exist because the error-copy half of the test
        // writes files into it.
        QVERIFY(QDir().mkpath(file(folder)));
        const QString diary = file(folder + QLatin1Char('/') + name);
        QCOMPARE(MXVDocument::backupSlotPath(diary, 0), diary + QStringLiteral(".bak"));
        for (int slot = 1; slot <= 9; ++slot)
            QCOMPARE(MXVDocument::backupSlotPath(diary, slot), diary + QStringLiteral(".0%1.bak").arg(slot));
        QCOMPARE(MXVDocument::backupSlotPath(diary, 10), diary + QStringLiteral(".10.bak"));
        QCOMPARE(MXVDocument::backupSlotPath(diary, 11), diary + QStringLiteral(".11.bak"));

        // Drops only the letters bb2 and keeps the dot: for …/bau/Bau %1.bb2 the base is …/bau/Bau
        // %1., and the first error copy is …/bau/Bau %1.ERROR.bb2.
        const QString base = diary.left(diary.length() - 3);
        QCOMPARE(MXVDocument::errorCopyName(diary), base + QStringLiteral("ERROR.bb2"));
        QVERIFY(writeText(base + QStringLiteral("ERROR.bb2"), "x"));
        QCOMPARE(MXVDocument::errorCopyName(diary), base + QStringLiteral("ERROR.01.bb2"));
        for (int n = 1; n <= 9; ++n)
            QVERIFY(writeText(base + QStringLiteral("ERROR.0%1.bb2").arg(n), "x"));
        QCOMPARE(MXVDocument::errorCopyName(diary), base + QStringLiteral("ERROR.10.bb2"));
    }

    void newestSoundBackup_data()
    {
        // setting is stored as NumberOfBackups before the search; expectedSlot -1 means no sound
        // backup is found, and expectedCount is what the search writes to its count argument.
        QTest::addColumn<int>("setting");
        // per slot: s sound, d damaged, - missing, e empty, z a link to /dev/zero,
        // f a sound database of another program
        QTest::addColumn<QString>("slotStates");
        QTest::addColumn<int>("expectedSlot");
        QTest::addColumn<int>("expectedCount");
        // With no slot present the count is 0: it counts the slots that exist and were looked at,
        // not the slots searched.
        QTest::addRow("none") << 5 << "" << -1 << 0;
        QTest::addRow("slot 0 sound, older damaged") << 5 << "sdd" << 0 << 1;
        QTest::addRow("slot 0 damaged, slot 1 sound") << 5 << "ds" << 1 << 2;
        // The missing slot 2 is passed without ending the search, so slot 3 is still looked at,
        // and the three existing damaged slots give the count 3.
        QTest::addRow("all damaged") << 5 << "dd-d" << -1 << 3;
        // A small setting still searches slots 0 to 7, as this row and the next show: slot 7 is
        // found, while slot 8 is not even counted.
        QTest::addRow("setting 3 still looks at slot 7") << 3 << "-------s" << 7 << 1;
        QTest::addRow("setting 3 does not look at slot 8") << 3 << "--------s" << -1 << 0;
        // Eighteen damaged slots, a missing slot 18 and a sound slot 19: the count is the 18
        // damaged plus the found one, 19, and the gap adds nothing.
        QTest::addRow("setting 20 looks at slot 19") << 20 << "dddddddddddddddddd-s" << 19 << 19;
        // Only a diary counts: an empty file, a device and another program's
        // database all pass the integrity check.
        QTest::addRow("slot 0 empty, slot 1 sound") << 5 << "es" << 1 << 2;
        QTest::addRow("slot 0 a link to /dev/zero, slot 1 sound") << 5 << "zs" << 1 << 2;
        QTest::addRow("slot 0 another program's database, slot 1 sound") << 5 << "fs" << 1 << 2;
        QTest::addRow("only empty files and links") << 5 << "eze" << -1 << 3;
    }

    void newestSoundBackup()
    {
        QFETCH(int, setting);
        QFETCH(QString, slotStates);
        QFETCH(int, expectedSlot);
        QFETCH(int, expectedCount);
        // One sound template per test; the s and d slots start as byte copies of it.
        const QString sound = soundDiary(QStringLiteral("Vorlage.bb2"), QStringLiteral("v"));
        QVERIFY(!sound.isEmpty());
        const QString path = file(QStringLiteral("Bau.bb2"));
        for (int slot = 0; slot < slotStates.size(); ++slot) {
            const QString slotPath = MXVDocument::backupSlotPath(path, slot);
            const QChar state = slotStates.at(slot);
            if (state == QLatin1Char('-'))
                continue;
            if (state == QLatin1Char('e')) {
                QVERIFY(writeText(slotPath, QByteArray()));
                continue;
            }
            if (state == QLatin1Char('z')) {
                // A symbolic link to the zero device, which reads as an endless run of zero bytes.
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), slotPath));
                continue;
            }
            if (state == QLatin1Char('f')) {
                QVERIFY(execOn(slotPath, QStringLiteral("CREATE TABLE notizen (text TEXT)")));
                // Asserting ok here makes the row depend on the diary check alone, not on a
                // failing integrity check.
                QCOMPARE(quickCheck(slotPath), QStringLiteral("ok"));
                continue;
            }
            QVERIFY(QFile::copy(sound, slotPath));
            // d slots are damaged only after the copy, so s and d slots differ by the damage
            // alone.
            if (slotStates.at(slot) == QLatin1Char('d'))
                QVERIFY(damage(slotPath));
        }
        // Written after the slots are laid out and before the search, which reads it.
        QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), setting);
        // With expectedSlot -1 the snapshot is taken of slot 0, whatever that slot holds.
        const QByteArray before = readAll(MXVDocument::backupSlotPath(path, std::max(0, expectedSlot)));
        int count = -1;
        // Preset to -1, a value no row expects, so a search that leaves count unset fails the
        // comparison.
        const QString found = MXVDocument::findNewestSoundBackup(path, &count);
        QCOMPARE(found, expectedSlot < 0 ? QString() : MXVDocument::backupSlotPath(path, expectedSlot));
        QCOMPARE(count, expectedCount);
        // Looking at a backup does not change it.
        QCOMPARE(readAll(MXVDocument::backupSlotPath(path, std::max(0, expectedSlot))), before);
        // Checked after the search has returned: no connection of this name may stay registered.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("BCKTEST")));
    }

    // A slot that is no regular file is passed over, never opened: a named
    // pipe would block the check for good. The next slot is looked at.
    void slotThatIsNoRegularFileIsPassedOver_data()
    {
        QTest::addColumn<QString>("kind");
        // A pipe, a folder and a symbolic link, each created by its name through
        // SpecialFiles::Placed.
        for (const char* kind : {"named pipe", "folder", "link to /dev/zero"})
            QTest::newRow(kind) << kind;
    }

    void slotThatIsNoRegularFileIsPassedOver()
    {
        QFETCH(QString, kind);
        const QString sound = soundDiary(QStringLiteral("Vorlage.bb2"), QStringLiteral("v"));
        QVERIFY(!sound.isEmpty());
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString slotZero = MXVDocument::backupSlotPath(path, 0);
        SpecialFiles::Placed special(kind, slotZero);
        // isValid confirms the special object was placed at slot 0 before the search runs.
        QVERIFY(special.isValid());
        // Slot 1 holds the only sound backup, the result expected once slot 0 is passed over.
        QVERIFY(QFile::copy(sound, MXVDocument::backupSlotPath(path, 1)));
        int count = -1;
        QCOMPARE(MXVDocument::findNewestSoundBackup(path, &count), MXVDocument::backupSlotPath(path, 1));
        // Passed over, but there: a damaged backup, not a missing one.
        QCOMPARE(count, 2);
        QVERIFY2(!special.pipeOpened(), "the named pipe was opened");
    }

    // restoreFromBackup reports through its return value: 1 when the diary path is empty, 2 when
    // the diary does not exist, 4 when the backup cannot be copied and 0 on success; errorCopy and
    // message are filled along the way.
    void restore()
    {
        QString errorCopy;
        QString message;
        QCOMPARE(MXVDocument::restoreFromBackup(QString(), QString(), errorCopy, message), 1);
        QCOMPARE(
            MXVDocument::restoreFromBackup(file(QStringLiteral("fehlt.bb2")), QString(), errorCopy, message),
            2);

        const QString backup = soundDiary(QStringLiteral("Sicherung.bb2"), QStringLiteral("gut"));
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(writeText(path, "kaputt"));
        // An older error copy already holds the plain error name, so both restores below must pick
        // numbered names and leave it alone, as the last check shows.
        QVERIFY(writeText(file(QStringLiteral("Bau.ERROR.bb2")), "älter"));

        // The backup cannot be read: the damaged file stays where it is, a copy under its error name.
        QCOMPARE(MXVDocument::restoreFromBackup(path, file(QStringLiteral("weg.bak")), errorCopy, message),
                 4);
        // The copy under the error name is made even though the restore fails, and it takes .01
        // since the plain name is taken.
        QCOMPARE(errorCopy, file(QStringLiteral("Bau.ERROR.01.bb2")));
        QCOMPARE(message, QStringLiteral("Fehler beim Kopieren der Backup-Datei weg.bak."));
        QCOMPARE(readAll(path), QByteArray("kaputt"));
        QCOMPARE(readAll(errorCopy), QByteArray("kaputt"));

        // The second restore of the same damaged file finds .01 taken and uses .02.
        QCOMPARE(MXVDocument::restoreFromBackup(path, backup, errorCopy, message), 0);
        QCOMPARE(errorCopy, file(QStringLiteral("Bau.ERROR.02.bb2")));
        QVERIFY(message.isEmpty());
        // marker reads back the text soundDiary wrote into the backup, so the diary now holds the
        // backup's contents.
        QCOMPARE(marker(path), QStringLiteral("gut"));
        QCOMPARE(readAll(errorCopy), QByteArray("kaputt"));
        QCOMPARE(readAll(file(QStringLiteral("Bau.ERROR.bb2"))), QByteArray("älter"));
    }

    void settingsBackups()
    {
        QVERIFY(!MXVDocument().backupSettings()); // no writer yet: nothing written, nothing moved
        int generation = 0;
        bool failNext = false;
        // The writer numbers every successful write; it captures generation and failNext by
        // reference, so the test can make the next write fail.
        MXVDocument::setSettingsBackupWriter([&](const QString& path) {
            if (failNext)
                return false;
            return writeText(path, "generation " + QByteArray::number(++generation));
        });
        MXVDocument document;
        // Thirteen writes keep twelve files: slot n holds generation 14 − n, so slot 1 has 13,
        // slot 10 has 4 and slot 12 has 2, and generation 1 has been dropped.
        for (int n = 0; n < 13; ++n)
            QVERIFY(document.backupSettings());
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        // Counts the numbered settings backups in the application's local data folder.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("ZEZ-Settings.*.sxf")}, QDir::Files).size(), 12);
        QCOMPARE(MXVDocument::settingsBackupPath(1), folder + QStringLiteral("/ZEZ-Settings.01.sxf"));
        QCOMPARE(readAll(MXVDocument::settingsBackupPath(1)), QByteArray("generation 13"));
        QCOMPARE(readAll(MXVDocument::settingsBackupPath(10)), QByteArray("generation 4"));
        QCOMPARE(readAll(MXVDocument::settingsBackupPath(12)), QByteArray("generation 2"));

        // A failed write leaves every generation where it was.
        failNext = true;
        QVERIFY(!document.backupSettings());
        QCOMPARE(readAll(MXVDocument::settingsBackupPath(1)), QByteArray("generation 13"));
        QCOMPARE(readAll(MXVDocument::settingsBackupPath(12)), QByteArray("generation 2"));
        // Counting hidden files as well shows that the failed write left no further file,
        // temporary or renamed, in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 12);
        // The writer refers to this function's locals, so it is removed here, before they go out
        // of scope, and not only by the next init.
        MXVDocument::setSettingsBackupWriter({});
    }

    void durableFileOperations()
    {
        const QString source = file(QStringLiteral("quelle"));
        const QString target = file(QStringLiteral("ziel"));
        QVERIFY(writeText(source, "neu"));
        QVERIFY(writeText(target, "alt"));
        // Readable for owner and group only, so the copy has distinct permission bits to carry
        // over.
        QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        // A copy replaces the target as a whole and keeps the source's permission bits.
        QVERIFY(DurableFile::copy(source, target).ok);
        QCOMPARE(readAll(target), QByteArray("neu"));
        QCOMPARE(QFile::permissions(target) & 0x0fff, QFile::permissions(source) & 0x0fff);
        // Only source and target remain, hidden files counted, so the copy left no temporary file
        // beside the target.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // A missing source leaves the target alone.
        QVERIFY(!DurableFile::copy(file(QStringLiteral("fehlt")), target).ok);
        QCOMPARE(readAll(target), QByteArray("neu"));

        // Moving never replaces.
        const QString other = file(QStringLiteral("anderes"));
        QVERIFY(writeText(other, "anderes"));
        QVERIFY(!DurableFile::move(other, target).ok);
        QCOMPARE(readAll(target), QByteArray("neu"));
        // To a free name the move succeeds, and the old name is gone afterwards.
        QVERIFY(DurableFile::move(other, file(QStringLiteral("frei"))).ok);
        QVERIFY(!QFileInfo::exists(other));
        QCOMPARE(readAll(file(QStringLiteral("frei"))), QByteArray("anderes"));

        // A second name for a file: a hard link here.
        bool linked = false;
        QVERIFY(DurableFile::linkOrCopy(target, file(QStringLiteral("zweiter")), &linked).ok);
        QVERIFY(linked);
        // The second name frei already exists, so linkOrCopy fails and frei keeps its contents.
        QVERIFY(!DurableFile::linkOrCopy(target, file(QStringLiteral("frei")), &linked).ok);
        QCOMPARE(readAll(file(QStringLiteral("frei"))), QByteArray("anderes"));

        // A prepared copy that is not committed leaves nothing.
        {
            // Prepared in an inner scope so the PendingCopy is destroyed without a commit before
            // the check below.
            DurableFile::PendingCopy pending;
            QVERIFY(pending.prepare(source, target).ok);
            QVERIFY(QFileInfo::exists(pending.temporaryPath()));
        }
        // Only names starting with a dot are counted, so quelle, ziel and the other files of this
        // test do not count.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).filter(QRegExp("^\\.")).size(), 0);
    }
};

RVZ_TEST_MAIN(TestBackupFiles)
#include "tst_backupfiles.moc"

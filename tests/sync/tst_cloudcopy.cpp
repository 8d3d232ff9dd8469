/*
 * Tests CloudCopy's copies between a local folder and a cloud folder, both made new under a
 * temporary directory by init and removed by cleanup. Each test writes its files with set
 * modification times and calls copyToCloud or copyFromCloud. It then checks contents, times,
 * backup slots, leftover files and the message boxes a MessageBoxRecorder catches. FailingCopies
 * replaces DurableFile's operations for as long as it lives, so a test can make the write or the
 * rename fail a chosen number of times with a chosen errno. The last test kills a child copying
 * process at random moments and checks what the target holds after each kill.
 */
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "platform/DurableFile.h"
#include "sync/CloudCopy.h"

#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "PermissionsEnforced.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace {

// Truncates any earlier file, and sets the modification time only after the flush so that no
// buffered write lands later and overwrites it. QVERIFY here returns only from this helper, so a
// caller that must stop on a failed write checks QTest::currentTestFailed itself.
void writeFile(const QString& path, const QByteArray& content, const QDateTime& time = QDateTime())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
    QVERIFY(file.flush());
    if (time.isValid())
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Returns the marker <missing> rather than an empty array for a file that cannot be opened, so a
// comparison can tell an absent file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A sparse file of that many bytes.
void sparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // resize extends the file without writing data, so sizes near 200 MB cost little space on file
    // systems that keep sparse files.
    QVERIFY(file.resize(size));
}

// The copies' file system: the first failures attempts fail at one step with
// the error the system gives there: writing the copy (a full disk, by
// default, after half the file) or renaming it over the target (a target
// that is busy, or a refused permission).
class FailingCopies : public DurableFile::Operations
{
public:
    enum Step
    {
        Write,
        Rename
    };
    // Installs itself as DurableFile's operations for its whole lifetime and removes them in the
    // destructor. An instance therefore belongs on the stack of a single test. Copying is deleted
    // so that a second destructor cannot clear the hook early.
    explicit FailingCopies(int failures, Step step = Write, int error = ENOSPC)
        : m_failures(failures), m_step(step), m_error(error)
    {
        DurableFile::setOperations(this);
    }
    ~FailingCopies() override { DurableFile::setOperations(nullptr); }
    FailingCopies(const FailingCopies&) = delete;
    FailingCopies& operator=(const FailingCopies&) = delete;

    // Counts calls only at the chosen step. A failing call first really copies half of size, so a
    // partly written file is left behind as a full disk would leave it, and it then returns
    // m_error in place of the base result.
    int copy(int in, int out, qint64 size) override
    {
        if (m_step != Write)
            return Operations::copy(in, out, size);
        ++calls;
        if (calls <= m_failures) {
            Operations::copy(in, out, size / 2);
            return m_error;
        }
        return Operations::copy(in, out, size);
    }
    // A failing rename leaves both files as they are, as a busy or refusing target would, and
    // returns m_error.
    int rename(const QString& from, const QString& to) override
    {
        if (m_step != Rename)
            return Operations::rename(from, to);
        ++calls;
        if (calls <= m_failures)
            return m_error;
        return Operations::rename(from, to);
    }
    // Calls made at the chosen step, failing or not; tests compare it with the number of attempts
    // CloudCopy is expected to make.
    int calls = 0;

private:
    int m_failures;
    Step m_step;
    int m_error;
};

// Names in the folder that are not one of the given files.
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    // Hidden entries are listed too, so hidden leftovers of a copy count as stray.
    QStringList stray = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : expected)
        stray.removeAll(name);
    return stray;
}

// Whole-second times, so comparisons with lastModifiedInSeconds are exact; NewTime is the later of
// the two.
const QDateTime OldTime(QDate(2024, 5, 1), QTime(8, 0, 0));
const QDateTime NewTime(QDate(2024, 6, 2), QTime(17, 45, 12));

} // namespace

class TestCloudCopy : public QObject
{
    Q_OBJECT

private:
    // Recreated for every test in init, so no file carries over from one test to the next; m_local
    // and m_cloud are its two subfolders.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_local;
    QString m_cloud;
    // Created in init and deleted in cleanup; tests read its sleeps list to see the pauses made
    // between retries.
    FakeMainWindow* m_window = nullptr;
    QString local(const QString& name) const { return m_local + QLatin1Char('/') + name; }
    QString cloud(const QString& name) const { return m_cloud + QLatin1Char('/') + name; }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_local = m_dir->filePath(QStringLiteral("local"));
        m_cloud = m_dir->filePath(QStringLiteral("cloud"));
        QVERIFY(QDir().mkpath(m_local));
        QVERIFY(QDir().mkpath(m_cloud));
        m_window = new FakeMainWindow;
        // Clears the stored number of backups, so a test that does not set its own starts from the
        // default.
        CBtSettings().remove(QLatin1String(SettingsKeys::NumberOfBackups));
    }
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        m_dir.reset();
    }

    // Times of 9:00:00.120 and 9:00:00.980 must compare equal. Rounding would put them a second
    // apart, so lastModifiedInSeconds has to drop the milliseconds. A missing file must give an
    // invalid time.
    void timesCompareInWholeSeconds()
    {
        writeFile(local(QStringLiteral("a")), "a", QDateTime(QDate(2024, 1, 1), QTime(9, 0, 0, 120)));
        writeFile(local(QStringLiteral("b")), "b", QDateTime(QDate(2024, 1, 1), QTime(9, 0, 0, 980)));
        QCOMPARE(CloudCopy::lastModifiedInSeconds(local(QStringLiteral("a"))),
                 CloudCopy::lastModifiedInSeconds(local(QStringLiteral("b"))));
        QVERIFY(!CloudCopy::lastModifiedInSeconds(local(QStringLiteral("none"))).isValid());
    }

    void copiesKeepTheSourceTime_data()
    {
        QTest::addColumn<bool>("toCloud");
        QTest::newRow("into the cloud") << true;
        QTest::newRow("from the cloud") << false;
    }
    // The source side carries NewTime in both directions. After the copy, both files must hold the
    // source content and the source time, and the hook must be called exactly once with the local
    // diary's path. No temporary file may remain in the cloud folder.
    void copiesKeepTheSourceTime()
    {
        QFETCH(bool, toCloud);
        const QString diary = local(QStringLiteral("Bau.bb2"));
        const QString copy = cloud(QStringLiteral("Bau.bb2"));
        writeFile(diary, "local", toCloud ? NewTime : OldTime);
        writeFile(copy, "cloud", toCloud ? OldTime : NewTime);
        QStringList synced;
        auto hook = [&](const QString& path) { synced << path; };
        MessageBoxRecorder boxes;
        const int result = toCloud ? CloudCopy::copyToCloud(diary, copy, false, hook)
                                   : CloudCopy::copyFromCloud(copy, diary, false, hook);
        QCOMPARE(result, 0);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(readFile(diary), readFile(copy));
        QCOMPARE(readFile(diary), toCloud ? QByteArray("local") : QByteArray("cloud"));
        QCOMPARE(synced, QStringList{diary});
        QCOMPARE(CloudCopy::lastModifiedInSeconds(diary), NewTime);
        QCOMPARE(CloudCopy::lastModifiedInSeconds(copy), NewTime);
        QCOMPARE(strayFiles(m_cloud, {QStringLiteral("Bau.bb2")}), QStringList());
    }

    void rotationBeforeACopyFromTheCloud_data()
    {
        QTest::addColumn<int>("slotCount");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("five") << 5;
        QTest::newRow("eleven") << 11;
    }
    // Before the cloud copy replaces the diary, the diary is expected to move to slot 0 and each
    // slot below the setting to move up one. With a setting of 5, slot 0 gets replaced, slots 1 to
    // 4 get the old slots 0 to 3, old slot 4 is overwritten, and slot 5 stays.
    void rotationBeforeACopyFromTheCloud()
    {
        QFETCH(int, slotCount);
        CBtSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), slotCount);
        const QString diary = local(QStringLiteral("Bau.bb2"));
        writeFile(diary, "replaced", OldTime);
        // Every slot the setting keeps is taken, and one more beyond.
        const int present = qMax(slotCount, 1) + 1;
        for (int slot = 0; slot < present; ++slot)
            writeFile(MXVDocument::backupSlotPath(diary, slot), "slot " + QByteArray::number(slot));
        writeFile(cloud(QStringLiteral("Bau.bb2")), "cloud", NewTime);
        MessageBoxRecorder boxes;
        QCOMPARE(CloudCopy::copyFromCloud(cloud(QStringLiteral("Bau.bb2")), diary, false, {}), 0);
        QCOMPARE(readFile(diary), QByteArray("cloud"));
        // A setting of 0 keeps no backups, so every slot must still hold what was written into it.
        if (slotCount == 0) {
            for (int slot = 0; slot < present; ++slot)
                QCOMPARE(readFile(MXVDocument::backupSlotPath(diary, slot)),
                         "slot " + QByteArray::number(slot));
            return;
        }
        QCOMPARE(readFile(MXVDocument::backupSlotPath(diary, 0)), QByteArray("replaced"));
        for (int slot = 1; slot < slotCount; ++slot)
            QCOMPARE(readFile(MXVDocument::backupSlotPath(diary, slot)),
                     "slot " + QByteArray::number(slot - 1));
        // The slot beyond the setting is left alone.
        QCOMPARE(readFile(MXVDocument::backupSlotPath(diary, slotCount)),
                 "slot " + QByteArray::number(slotCount));
        // The slot at index 10 is named .10.bak, padded to two digits and not three, and it holds
        // the old slot 9.
        if (slotCount == 11) {
            QCOMPARE(MXVDocument::backupSlotPath(diary, 10), diary + QStringLiteral(".10.bak"));
            QCOMPARE(readFile(diary + QStringLiteral(".10.bak")), QByteArray("slot 9"));
            QVERIFY(!QFileInfo::exists(diary + QStringLiteral(".010.bak")));
        }
    }

    // The first backup name has no number. With it and .01 to .09 already taken, the next name
    // must be .10, so the search goes past every taken name. The result is given with native
    // separators.
    void cloudBackupNameSkipsTakenNames()
    {
        QCOMPARE(CloudCopy::cloudBackupFileName(m_local, QStringLiteral("Bau.bb2")),
                 QDir::toNativeSeparators(local(QStringLiteral("Bau.cloud_backup.bb2"))));
        writeFile(local(QStringLiteral("Bau.cloud_backup.bb2")), "x");
        for (int i = 1; i <= 9; ++i)
            writeFile(local(QStringLiteral("Bau.cloud_backup.0%1.bb2").arg(i)), "x");
        QCOMPARE(CloudCopy::cloudBackupFileName(m_local, QStringLiteral("Bau.bb2")),
                 QDir::toNativeSeparators(local(QStringLiteral("Bau.cloud_backup.10.bb2"))));
    }

    // A diary whose name takes all the bytes a file system allows for a name
    // still gets its backups beside it, each under a name of its own.
    void cloudBackupNamesOfTheLongestNamesFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("255 bytes") << QString(251, QLatin1Char('B')) + ".bb2";
        QTest::newRow("255 bytes with umlauts") << QString(125, QChar(0xfc)) + "B.bb2";
    }
    // Both names are 255 bytes in UTF-8: 251 letters plus .bb2, or 125 two-byte umlauts plus B.bb2
    // (250 + 5). The whole base plus .cloud_backup would pass that limit. Each of three successive
    // backups must still sit in the same folder, end in the expected tail and differ from the
    // earlier ones, and writeFile proves the system accepts it.
    void cloudBackupNamesOfTheLongestNamesFit()
    {
        QFETCH(QString, name);
        QStringList made;
        for (const QString tail : {".cloud_backup.bb2", ".cloud_backup.01.bb2", ".cloud_backup.02.bb2"}) {
            const QString backup = QDir::fromNativeSeparators(CloudCopy::cloudBackupFileName(m_local, name));
            QVERIFY2(backup.startsWith(m_local + "/") && backup.endsWith(tail), qPrintable(backup));
            QVERIFY2(!made.contains(backup), qPrintable(backup));
            writeFile(backup, "x");
            // The failed QVERIFY inside writeFile returned only from the helper, so the test is
            // stopped here.
            if (QTest::currentTestFailed())
                return;
            made << backup;
        }
        QCOMPARE(readFile(made.first()), QByteArray("x"));
    }

    // Placeholders of Qt's arg() in a path are plain characters of the name.
    void cloudBackupNameKeepsThePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("%1 in the name") << "bau"
                                        << "Bau %1.bb2"
                                        << "Bau %1.cloud_backup";
        QTest::newRow("%2 in the name") << "bau"
                                        << "Bau %2.bb2"
                                        << "Bau %2.cloud_backup";
        QTest::newRow("%3 in the name") << "bau"
                                        << "Bau %3.bb2"
                                        << "Bau %3.cloud_backup";
        QTest::newRow("%% in the name") << "bau"
                                        << "Bau %%.bb2"
                                        << "Bau %%.cloud_backup";
        QTest::newRow("%1 in the folder") << "50%1 Rabatt"
                                          << "Bau.bb2"
                                          << "Bau.cloud_backup";
        QTest::newRow("%2 in the folder") << "50%2 Rabatt"
                                          << "Bau.bb2"
                                          << "Bau.cloud_backup";
        QTest::newRow("%3 in the folder") << "50%3 Rabatt"
                                          << "Bau.bb2"
                                          << "Bau.cloud_backup";
        QTest::newRow("%% in the folder") << "50%% Rabatt"
                                          << "Bau.bb2"
                                          << "Bau.cloud_backup";
    }
    void cloudBackupNameKeepsThePath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, base);
        const QString where = local(folder);
        QVERIFY(QDir().mkpath(where));
        // The first backup has no number. After each name is written, the next call must give the
        // following number padded to two digits, from .01 up to .10. The % sequences in the folder
        // and the name must stay as typed.
        const QString first = where + QLatin1Char('/') + base + QStringLiteral(".bb2");
        QCOMPARE(CloudCopy::cloudBackupFileName(where, name), QDir::toNativeSeparators(first));
        writeFile(first, "x");
        for (int i = 1; i <= 10; ++i) {
            const QString expected = where + QLatin1Char('/') + base + QLatin1Char('.') +
                                     QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) +
                                     QStringLiteral(".bb2");
            QCOMPARE(CloudCopy::cloudBackupFileName(where, name), QDir::toNativeSeparators(expected));
            writeFile(expected, "x");
        }
    }

    // Diaries whose names differ only in placeholders, in a folder with one:
    // each rotation keeps to the diary's own slots.
    void diariesInOneFolderKeepTheirOwnBackups()
    {
        CBtSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), 3);
        const QString folder = local(QStringLiteral("50%1 Rabatt %2"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList names{QStringLiteral("Bau %1.bb2"), QStringLiteral("Bau %2.bb2"),
                                QStringLiteral("Bau 1.bb2"), QStringLiteral("Bau %%.bb2")};
        // Each diary's content starts with its own name, so a backup that went to the wrong diary
        // shows up in the comparisons below.
        for (const QString& name : names)
            writeFile(folder + QLatin1Char('/') + name, name.toUtf8() + " 0", OldTime);
        MessageBoxRecorder boxes;
        // Four rounds with a limit of three backups. After round 4 the diary holds round 4, and
        // .bak, .01.bak and .02.bak hold rounds 3, 2 and 1. Round 0 was pushed out of .02.bak in
        // the last rotation.
        for (int round = 1; round <= 4; ++round) {
            for (const QString& name : names) {
                writeFile(cloud(name), name.toUtf8() + ' ' + QByteArray::number(round),
                          NewTime.addSecs(round));
                QCOMPARE(CloudCopy::copyFromCloud(cloud(name), folder + QLatin1Char('/') + name, false, {}),
                         0);
            }
        }
        QVERIFY(boxes.isEmpty());
        QStringList expected;
        for (const QString& name : names) {
            const QString diary = folder + QLatin1Char('/') + name;
            QCOMPARE(readFile(diary), name.toUtf8() + " 4");
            QCOMPARE(readFile(diary + QStringLiteral(".bak")), name.toUtf8() + " 3");
            QCOMPARE(readFile(diary + QStringLiteral(".01.bak")), name.toUtf8() + " 2");
            QCOMPARE(readFile(diary + QStringLiteral(".02.bak")), name.toUtf8() + " 1");
            expected << name << name + QStringLiteral(".bak") << name + QStringLiteral(".01.bak")
                     << name + QStringLiteral(".02.bak");
        }
        // Only the four diaries and their three backups each may exist, and the local folder may
        // hold nothing but the one subfolder.
        QCOMPARE(strayFiles(folder, expected), QStringList());
        QCOMPARE(QDir(m_local).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("50%1 Rabatt %2")});
    }

    void noticeAboveTwoHundredMegabytes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("notice");
        QTest::newRow("200 999 999") << qint64(200999999) << false;
        QTest::newRow("201 000 000") << qint64(201000000) << true;
    }
    // Sizes one byte below and at 201,000,000 bytes. Only the larger one must show a box titled
    // Cloud Synchronisation, in either direction, and a silent copy must show none at either size.
    void noticeAboveTwoHundredMegabytes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, notice);
        sparseFile(local(QStringLiteral("Bau.bb2")), size);
        for (bool toCloud : {true, false}) {
            MessageBoxRecorder boxes;
            const int result = toCloud
                                   ? CloudCopy::copyToCloud(local(QStringLiteral("Bau.bb2")),
                                                            cloud(QStringLiteral("Bau.bb2")), false, {})
                                   : CloudCopy::copyFromCloud(local(QStringLiteral("Bau.bb2")),
                                                              cloud(QStringLiteral("Bau.bb2")), false, {});
            QCOMPARE(result, 0);
            QCOMPARE(boxes.hasTitle(QStringLiteral("Cloud Synchronisation")), notice);
            // Silent copies never show it.
            MessageBoxRecorder silentBoxes;
            QCOMPARE(CloudCopy::copyToCloud(local(QStringLiteral("Bau.bb2")),
                                            cloud(QStringLiteral("Bau.bb2")), true, {}),
                     0);
            QVERIFY(silentBoxes.isEmpty());
        }
    }

    // Only a target that another process holds for a moment is waited for.
    void copyIntoTheCloudRetries_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("result");
        QTest::newRow("busy target frees itself on the 150th attempt")
            << 149 << int(FailingCopies::Rename) << EBUSY << 150 << 0;
        QTest::newRow("locked target frees itself on the 3rd attempt")
            << 2 << int(FailingCopies::Write) << EAGAIN << 3 << 0;
        QTest::newRow("target busy for good") << 1000 << int(FailingCopies::Rename) << EBUSY << 201 << 1;
        QTest::newRow("full disk") << 1000 << int(FailingCopies::Write) << ENOSPC << 1 << 2;
        QTest::newRow("quota exceeded") << 1000 << int(FailingCopies::Write) << EDQUOT << 1 << 2;
        QTest::newRow("input/output error") << 1000 << int(FailingCopies::Write) << EIO << 1 << 2;
        QTest::newRow("permission refused") << 1000 << int(FailingCopies::Rename) << EACCES << 1 << 1;
        QTest::newRow("operation not permitted") << 1000 << int(FailingCopies::Rename) << EPERM << 1 << 1;
        QTest::newRow("read-only file system") << 1000 << int(FailingCopies::Rename) << EROFS << 1 << 1;
    }
    // Waiting is expected only for EBUSY at the rename and EAGAIN at the write. A target that
    // stays busy gives up after 201 attempts, which is 200 pauses, with result 1. ENOSPC, EDQUOT
    // and EIO at the write give 2 at once. EACCES, EPERM and EROFS at the rename give 1 at once.
    void copyIntoTheCloudRetries()
    {
        QFETCH(int, failures);
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(int, attempts);
        QFETCH(int, result);
        writeFile(local(QStringLiteral("Bau.bb2")), "new", NewTime);
        writeFile(cloud(QStringLiteral("Bau.bb2")), "old", OldTime);
        QStringList synced;
        MessageBoxRecorder boxes;
        // Installed just before the copy and removed when the test ends, so only this copy meets
        // the failures.
        FailingCopies disk(failures, FailingCopies::Step(step), error);
        QCOMPARE(CloudCopy::copyToCloud(local(QStringLiteral("Bau.bb2")), cloud(QStringLiteral("Bau.bb2")),
                                        false, [&](const QString& path) { synced << path; }),
                 result);
        QCOMPARE(disk.calls, attempts);
        // One pause of 300 before each retry: 150 attempts give 149 pauses, and a single attempt
        // gives none.
        QList<int> pauses;
        for (int i = 1; i < attempts; ++i)
            pauses << 300;
        QCOMPARE(m_window->sleeps, pauses);
        // No partial copy may remain in the cloud folder, whether the copy succeeded or not.
        QCOMPARE(strayFiles(m_cloud, {QStringLiteral("Bau.bb2")}), QStringList());
        if (result == 0) {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(readFile(cloud(QStringLiteral("Bau.bb2"))), QByteArray("new"));
            QCOMPARE(synced.size(), 1);
        } else {
            // The old cloud copy stays whole; the failure is told once.
            QCOMPARE(readFile(cloud(QStringLiteral("Bau.bb2"))), QByteArray("old"));
            QVERIFY(synced.isEmpty());
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
            QVERIFY(boxes.last().text.startsWith(
                QStringLiteral("Kopieren des Dokuments Bau.bb2 in den Ordner\n")));
            QVERIFY(boxes.last().text.contains(QStringLiteral("Fehler ")));
            // The box must carry the system's own text for the errno, as strerror gives it in the
            // local encoding.
            QVERIFY(boxes.last().text.contains(QString::fromLocal8Bit(std::strerror(error))));
        }
    }

    // Real folders that refuse the copy: it fails at once with the box.
    void copyIntoAFolderThatRefuses_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("folder is a file") << "file";
    }
    // A read-only cloud folder, a missing subfolder and a path that runs through a plain file must
    // each fail at once. Each gives ToCloudCopyFailed, one box titled Dateifehler and no pauses,
    // and the source is left unchanged.
    void copyIntoAFolderThatRefuses()
    {
        QFETCH(QString, refusal);
        writeFile(local(QStringLiteral("Bau.bb2")), "new", NewTime);
        QString target = cloud(QStringLiteral("Bau.bb2"));
        if (refusal == QLatin1String("missing")) {
            target = cloud(QStringLiteral("weg/Bau.bb2"));
        } else if (refusal == QLatin1String("file")) {
            writeFile(cloud(QStringLiteral("datei")), "x");
            target = cloud(QStringLiteral("datei/Bau.bb2"));
        } else {
            writeFile(target, "old", OldTime);
            QVERIFY(QFile::setPermissions(m_cloud, QFile::ReadOwner | QFile::ExeOwner));
        }
        MessageBoxRecorder boxes;
        int result = -1;
        {
            PermissionsEnforced permissions;
            QVERIFY(permissions.isActive());
            result = CloudCopy::copyToCloud(local(QStringLiteral("Bau.bb2")), target, false, {});
        }
        // Write access is restored before the first check, so that a failing QCOMPARE does not
        // leave a folder that the temporary directory cannot clear.
        QVERIFY(QFile::setPermissions(m_cloud, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(result, int(CloudCopy::ToCloudCopyFailed));
        QCOMPARE(m_window->sleeps, QList<int>());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        QCOMPARE(readFile(local(QStringLiteral("Bau.bb2"))), QByteArray("new"));
        // Only in this case did the target exist beforehand. It must keep its old content, with no
        // temporary file beside it.
        if (refusal == QLatin1String("read-only")) {
            QCOMPARE(readFile(target), QByteArray("old"));
            QCOMPARE(strayFiles(m_cloud, {QStringLiteral("Bau.bb2")}), QStringList());
        }
    }

    void failedCopyFromTheCloudKeepsTheDiary()
    {
        CBtSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), 0);
        writeFile(local(QStringLiteral("Bau.bb2")), "local", OldTime);
        writeFile(cloud(QStringLiteral("Bau.bb2")), "cloud", NewTime);
        MessageBoxRecorder boxes;
        // With no backups kept, the first write from the cloud fails as a full disk would.
        // copyFromCloud must then return 4, keep the local diary, leave no other file and show one
        // box.
        FailingCopies disk(1);
        QCOMPARE(CloudCopy::copyFromCloud(cloud(QStringLiteral("Bau.bb2")), local(QStringLiteral("Bau.bb2")),
                                          false, {}),
                 4);
        QCOMPARE(readFile(local(QStringLiteral("Bau.bb2"))), QByteArray("local"));
        QCOMPARE(strayFiles(m_local, {QStringLiteral("Bau.bb2")}), QStringList());
        QCOMPARE(boxes.count(), 1);
    }

    void workingCopyHeldByARunningProgramStopsTheCopy()
    {
        const QString diary = local(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(diary);
        writeFile(diary, "local", OldTime);
        writeFile(cloud(QStringLiteral("Bau.bb2")), "cloud", NewTime);
        QProcess holder;
        // The child opens the diary's working copy with an exclusive SQLite lock, holds it while
        // waiting on its standard input, and prints ready once the lock is taken.
        holder.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "c.execute('CREATE TABLE IF NOT EXISTS meta (key TEXT, value TEXT)')\n"
                                     "c.execute('PRAGMA locking_mode = EXCLUSIVE')\n"
                                     "c.execute('BEGIN EXCLUSIVE')\n"
                                     "print('ready', flush=True)\n"
                                     "sys.stdin.read()\n"),
                      workingCopy});
        // ready comes only after BEGIN EXCLUSIVE, so from here on the working copy is locked.
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("ready"));
        const QByteArray before = readFile(workingCopy);

        MessageBoxRecorder boxes;
        // A working copy locked by another process must stop the copy with 1 and one box about the
        // open target. Neither the diary nor the working copy may change.
        QCOMPARE(CloudCopy::copyFromCloud(cloud(QStringLiteral("Bau.bb2")), diary, false, {}), 1);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.endsWith(
            QStringLiteral("Die Zieldatei ist momentan zur Bearbeitung geöffnet.")));
        QCOMPARE(readFile(diary), QByteArray("local"));
        QCOMPARE(readFile(workingCopy), before);

        // Closing stdin ends sys.stdin.read(), so the child exits and releases its lock.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
    }

    void leftoverWorkingCopyIsPutAside()
    {
        const QString diary = local(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(diary);
        writeFile(diary, "local", OldTime);
        writeFile(cloud(QStringLiteral("Bau.bb2")), "cloud", NewTime);
        {
            // The connection lives in this scope so that db is destroyed before removeDatabase,
            // which Qt expects when it drops a connection.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("leftover"));
            db.setDatabaseName(workingCopy);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE meta (key TEXT, value TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("leftover"));
        const QByteArray leftover = readFile(workingCopy);

        MessageBoxRecorder boxes;
        // An unlocked working copy must not stop a silent copy. The diary takes the cloud content,
        // and the working copy is moved aside under exactly one name matching
        // Bau.bb2.leftover-workingcopy-*.
        QCOMPARE(CloudCopy::copyFromCloud(cloud(QStringLiteral("Bau.bb2")), diary, true, {}), 0);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(readFile(diary), QByteArray("cloud"));
        QVERIFY(!QFileInfo::exists(workingCopy));
        const QStringList aside =
            QDir(m_local).entryList({QStringLiteral("Bau.bb2.leftover-workingcopy-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The write probe leaves the file's content as it was, apart from its change counter.
        QCOMPARE(readFile(local(aside.first())).size(), leftover.size());
    }

    void killedCopiesLeaveTheOldOrTheNewFile()
    {
        // A diary of 50 MB copied into the cloud by a child process that is
        // killed at a random moment, again and again.
        const QString source = local(QStringLiteral("Bau.bb2"));
        const QString target = cloud(QStringLiteral("Bau.bb2"));
        // The new and old contents are 50 MB and 20 MB, so the size alone tells which one the
        // target holds.
        QByteArray newContent(50 * 1000 * 1000, 'n');
        QByteArray oldContent(20 * 1000 * 1000, 'o');
        writeFile(source, newContent, NewTime);
        // A fixed seed makes the kill moments the same in every run.
        QRandomGenerator random(4711);
        for (int round = 0; round < 200; ++round) {
            // Every 20 rounds the target is reset to the old content, so kills also hit copies
            // that replace old content and not only new.
            if (round % 20 == 0)
                writeFile(target, oldContent, OldTime);
            QProcess child;
            child.start(QStringLiteral(RVZ_CLOUDCOPY_CHILD), {source, target});
            QVERIFY(child.waitForReadyRead(30000));
            // The child has started its copy; it is killed somewhere inside it.
            QThread::usleep(random.bounded(150000));
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            const QFileInfo info(target);
            QVERIFY2(info.exists(), qPrintable(QStringLiteral("round %1: target missing").arg(round)));
            // Any other size would mean that a killed copy left a partial file in place of the
            // target.
            QVERIFY(info.size() == newContent.size() || info.size() == oldContent.size());
        }
        // The next copy clears what the killed ones left.
        MessageBoxRecorder boxes;
        QCOMPARE(CloudCopy::copyToCloud(source, target, true, {}), 0);
        QCOMPARE(strayFiles(m_cloud, {QStringLiteral("Bau.bb2")}), QStringList());
        QCOMPARE(readFile(target).size(), newContent.size());
    }
};

RVZ_TEST_MAIN(TestCloudCopy)
#include "tst_cloudcopy.moc"

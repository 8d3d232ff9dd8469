/*
 * Tests a registry-key emulation that keeps its keys and values in a store file next to the
 * QSettings file. init deletes that file before every test, so each test starts with an empty
 * store and must create the keys it needs. Values written through one WinRegKey object are read
 * back through another, which checks that they persist in the file. The free helpers
 * readRegistryDword and writeRegistryDword are also covered, including the case where the store
 * cannot be written.
 */
#include "TestMain.h"

#include "platform/WinRegKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kKestrow = QStringLiteral("Software\\Harventis\\Kestrow");
}

class TestWinRegKey : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(WinRegKey::storeFileName());
        // The directory is recreated because a test may need it before the first write, for
        // example to place a folder at the store path.
        QDir().mkpath(QFileInfo(WinRegKey::storeFileName()).absolutePath());
    }

    void storeLiesBesideSettings()
    {
        QCOMPARE(QFileInfo(WinRegKey::storeFileName()).absolutePath(),
                 QFileInfo(QSettings().fileName()).absolutePath());
    }

    void missingKeyAndValues()
    {
        WinRegKey key;
        // A failed open still keeps the requested path, as the next check shows, but leaves no
        // usable handle.
        QCOMPARE(key.open(HKEY_LOCAL_MACHINE, kKestrow), long(ERROR_FILE_NOT_FOUND));
        QCOMPARE(key.path(), kKestrow);
        // Nothing open: reads and writes fail in the call.
        QCOMPARE(key.readString(QStringLiteral("InstallDir")), QString());
        QCOMPARE(key.readDword(QStringLiteral("Build")), DWORD(0));
        QCOMPARE(key.writeString(QStringLiteral("InstallDir"), QStringLiteral("/opt")),
                 long(ERROR_INVALID_HANDLE));

        QCOMPARE(key.create(HKEY_LOCAL_MACHINE, kKestrow), long(ERROR_SUCCESS));
        QVERIFY(!key.hasValue(QStringLiteral("InstallDir")));
        QString value = QStringLiteral("untouched");
        // On failure the two-argument read leaves the caller's string unchanged instead of
        // clearing it.
        QCOMPARE(key.readString(QStringLiteral("InstallDir"), value), long(ERROR_FILE_NOT_FOUND));
        QCOMPARE(value, QStringLiteral("untouched"));
        QCOMPARE(key.readString(QStringLiteral("InstallDir")), QString());
        QCOMPARE(key.readDword(QStringLiteral("Build")), DWORD(0));
    }

    void writeAndReadBack()
    {
        {
            WinRegKey key;
            QCOMPARE(key.create(HKEY_CURRENT_USER, kKestrow), long(ERROR_SUCCESS));
            // A slash in a value name is kept as part of a single name, not treated as a key
            // separator.
            QCOMPARE(key.writeString(QStringLiteral("Install/Dir"), QStringLiteral("/opt/Kestrow Mängel")),
                     long(ERROR_SUCCESS));
            // 4294967295 is the largest DWORD, so any truncation or sign problem in storage would
            // show on the read-back.
            QCOMPARE(key.writeDword(QStringLiteral("Build"), DWORD(4294967295u)), long(ERROR_SUCCESS));
        }
        WinRegKey key;
        QCOMPARE(key.open(HKEY_CURRENT_USER, kKestrow), long(ERROR_SUCCESS));
        QVERIFY(key.hasValue(QStringLiteral("Install/Dir")));
        QCOMPARE(key.readString(QStringLiteral("Install/Dir")), QStringLiteral("/opt/Kestrow Mängel"));
        QCOMPARE(key.readDword(QStringLiteral("Build")), DWORD(4294967295u));
        // The parent key exists too; the same path under another root does not.
        QCOMPARE(key.open(HKEY_CURRENT_USER, QStringLiteral("Software\\Harventis")), long(ERROR_SUCCESS));
        // Creating the child key made the parent exist, but the child's values do not appear on
        // the parent.
        QVERIFY(!key.hasValue(QStringLiteral("Build")));
        QCOMPARE(key.open(HKEY_LOCAL_MACHINE, kKestrow), long(ERROR_FILE_NOT_FOUND));
    }

    void longStringDoesNotFit()
    {
        WinRegKey key;
        QCOMPARE(key.create(HKEY_CURRENT_USER, kKestrow), long(ERROR_SUCCESS));
        // Writing accepts both lengths, but reading back works for 199 characters and fails for
        // 200 with ERROR_MORE_DATA.
        const QString fits(199, QLatin1Char('a'));
        const QString tooLong(200, QLatin1Char('a'));
        QCOMPARE(key.writeString(QStringLiteral("fits"), fits), long(ERROR_SUCCESS));
        QCOMPARE(key.writeString(QStringLiteral("long"), tooLong), long(ERROR_SUCCESS));
        QCOMPARE(key.readString(QStringLiteral("fits")), fits);
        QString value = QStringLiteral("untouched");
        QCOMPARE(key.readString(QStringLiteral("long"), value), long(ERROR_MORE_DATA));
        QCOMPARE(value, QStringLiteral("untouched"));
        QCOMPARE(key.readString(QStringLiteral("long")), QString());
        // hasValue also reports false for a value that is stored but too long to read.
        QVERIFY(!key.hasValue(QStringLiteral("long")));
    }

    void oneCallNumbers()
    {
        const QString path = QStringLiteral("Software\\Harventis\\Rivuvoroziz\\Version");
        WinRegKey probe;
        QCOMPARE(probe.open(HKEY_CURRENT_USER, path), long(ERROR_FILE_NOT_FOUND));
        // Reading creates the missing key and gives 0.
        QCOMPARE(readRegistryDword(HKEY_CURRENT_USER, path, QStringLiteral("CurrentBuild")), DWORD(0));
        QCOMPARE(probe.open(HKEY_CURRENT_USER, path), long(ERROR_SUCCESS));
        QVERIFY(writeRegistryDword(HKEY_CURRENT_USER, path, QStringLiteral("CurrentBuild"), 19045));
        QCOMPARE(readRegistryDword(HKEY_CURRENT_USER, path, QStringLiteral("CurrentBuild")), DWORD(19045));
    }

    // A folder in place of the store file makes every write fail (also for root).
    void unwritableStore()
    {
        const QString file = WinRegKey::storeFileName();
        QVERIFY(QDir().mkpath(file));
        WinRegKey key;
        const long created = key.create(HKEY_CURRENT_USER, kKestrow);
        const bool written = writeRegistryDword(HKEY_CURRENT_USER, kKestrow, QStringLiteral("Build"), 1);
        QVERIFY(QDir(file).removeRecursively());
        QVERIFY(created != ERROR_SUCCESS);
        QVERIFY(!written);
    }
};

RVZ_TEST_MAIN(TestWinRegKey)
#include "tst_winregkey.moc"

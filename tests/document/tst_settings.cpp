/*
 * Checks the CBtSettings read and write helpers against the application's QSettings store, which
 * every test empties first. A read must report a missing key and reset the value, a write must
 * reach any QSettings object, and a write that cannot reach the store file must return false.
 */
#include "TestMain.h"

#include "document/CBtSettings.h"

#include <QDir>
#include <QFileInfo>

class TestSettings : public QObject
{
    Q_OBJECT

    static QString storePath() { return QSettings().fileName(); }

private slots:
    void init()
    {
        // Emptying and syncing the store before each test keeps keys from earlier tests out of the
        // file.
        QSettings().clear();
        QSettings().sync();
    }

    void readMissingAndPresent()
    {
        // The value starts at 5, so the next check proves that a failed read resets it to invalid
        // rather than leaving it.
        QVariant value = 5;
        QVERIFY(!CBtSettings::readValue(QStringLiteral("test/missing"), value));
        QVERIFY(!value.isValid());

        QVERIFY(CBtSettings::writeValue(QStringLiteral("test/number"), 17));
        QVERIFY(CBtSettings::readValue(QStringLiteral("test/number"), value));
        QCOMPARE(value.toInt(), 17);

        // Written through the store, readable by any settings object.
        QCOMPARE(QSettings().value(QStringLiteral("test/number")).toInt(), 17);
        QVERIFY(CBtSettings::writeValue(QStringLiteral("test/text"), QStringLiteral("Mängel")));
        QVERIFY(CBtSettings::readValue(QStringLiteral("test/text"), value));
        QCOMPARE(value.toString(), QStringLiteral("Mängel"));
    }

    // A folder where the settings file belongs makes every write fail, also for
    // root, who ignores file permissions.
    void failedWriteReportedAsFailed()
    {
        // The store file is deleted and a directory of the same path is made in its place, so the
        // next write cannot open its file.
        const QString path = storePath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        const bool written = CBtSettings::writeValue(QStringLiteral("test/lost"), 1);
        // The folder is removed before `written` is checked, so a failing check cannot leave it
        // behind for later tests.
        QVERIFY(QDir(path).removeRecursively());

        QVERIFY(!written);
        QVERIFY(CBtSettings::writeValue(QStringLiteral("test/kept"), 2));
        QVERIFY(QFileInfo(path).isFile());
    }
};

RVZ_TEST_MAIN(TestSettings)
#include "tst_settings.moc"

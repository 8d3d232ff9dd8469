#include "sync/SyncLists.h"

#include "StepWatchdog.h"
#include "TestMain.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class TestSyncLists : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

private slots:
    void init() { QFile::remove(iniPath()); }

    void automaticListRoundTripsAndKeepsDuplicatePathsTogether()
    {
        const QDateTime first(QDate(2024, 3, 1), QTime(10, 0, 5));
        const QDateTime second(QDate(2024, 3, 2), QTime(11, 30, 0));
        QList<SyncFileEntry> entries;
        SyncLists::addEntry(entries, QStringLiteral("/p/Other.bb2"), first);
        SyncLists::addEntry(entries, QStringLiteral("/p/Bau.bb2"), first);
        SyncLists::addEntry(entries, QStringLiteral("/p/Bau.bb2"), second);
        // The same path and time again only moves it to the front.
        SyncLists::addEntry(entries, QStringLiteral("/p/Bau.bb2"), second);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.first().lastSync, second);
        {
            QSettings settings(iniPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("syncFileList/stray"), 1);
            SyncLists::saveAuto(settings, entries);
        }
        QSettings settings(iniPath(), QSettings::IniFormat);
        QVERIFY(!settings.contains(QStringLiteral("syncFileList/stray")));
        QCOMPARE(settings.value(QStringLiteral("syncFileList/syncFiles/size")).toInt(), 3);
        QCOMPARE(settings.value(QStringLiteral("syncFileList/syncFiles/1/filePath")).toString(),
                 QStringLiteral("/p/Bau.bb2"));
        QList<SyncFileEntry> loaded = SyncLists::loadAuto(settings);
        QCOMPARE(loaded, entries);

        // The last matching entry gives the time.
        QCOMPARE(SyncLists::lastSync(loaded, QStringLiteral("/p/Bau.bb2")), first);
        QVERIFY(!SyncLists::lastSync(loaded, QStringLiteral("/p/None.bb2")).isValid());

        QVERIFY(SyncLists::removeEntries(loaded, QStringLiteral("/p/Bau.bb2")));
        QCOMPARE(SyncLists::paths(loaded), QStringList{QStringLiteral("/p/Other.bb2")});
        QVERIFY(!SyncLists::removeEntries(loaded, QStringLiteral("/p/Bau.bb2")));
    }

    void lastSyncIsCutToWholeSeconds()
    {
        QList<SyncFileEntry> entries;
        SyncLists::addEntry(entries, QStringLiteral("/p/Bau.bb2"),
                            QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5, 789)));
        QCOMPARE(SyncLists::lastSync(entries, QStringLiteral("/p/Bau.bb2")),
                 QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5)));
    }

    void manualListKeepsTheGroupsOtherKeys()
    {
        {
            QSettings settings(iniPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("manualSynch/exportFolder"), QStringLiteral("/media/usb"));
            SyncLists::saveManual(
                settings, {QStringLiteral("/a.bb2"), QStringLiteral("/b.bb2"), QStringLiteral("/c.bb2")});
            SyncLists::saveManual(settings, {QStringLiteral("/b.bb2")});
        }
        QSettings settings(iniPath(), QSettings::IniFormat);
        QCOMPARE(SyncLists::loadManual(settings), QStringList{QStringLiteral("/b.bb2")});
        QCOMPARE(settings.value(QStringLiteral("manualSynch/exportFolder")).toString(),
                 QStringLiteral("/media/usb"));
        QVERIFY(!settings.contains(QStringLiteral("manualSynch/syncFiles/2/filePath")));
    }

    // A store written elsewhere whose lists claim far more entries than they
    // hold: the start reads the entries there.
    void listsClaimingBillions()
    {
        {
            QSettings settings(iniPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("syncFileList/syncFiles/1/filePath"),
                              QStringLiteral("/p/Bau.bb2"));
            settings.setValue(QStringLiteral("syncFileList/syncFiles/size"), 2147483647);
            settings.setValue(QStringLiteral("manualSynch/syncFiles/1/filePath"),
                              QStringLiteral("/p/Hof.bb2"));
            settings.setValue(QStringLiteral("manualSynch/syncFiles/size"), 2147483647);
        }
        QSettings settings(iniPath(), QSettings::IniFormat);
        StepWatchdog watchdog(QStringLiteral("Reading the synchronisation lists"));
        QCOMPARE(SyncLists::paths(SyncLists::loadAuto(settings)), QStringList{QStringLiteral("/p/Bau.bb2")});
        QCOMPARE(SyncLists::loadManual(settings), QStringList{QStringLiteral("/p/Hof.bb2")});
    }

    void lookups()
    {
        const QStringList paths{QStringLiteral("/p/AltNord.bb2"), QStringLiteral("/p/Nord.bb2")};
        QCOMPARE(SyncLists::findContaining(paths, QStringLiteral("Nord.bb2")),
                 QStringLiteral("/p/AltNord.bb2"));
        QCOMPARE(SyncLists::findByFileName(paths, QStringLiteral("Nord.bb2")), QStringLiteral("/p/Nord.bb2"));
        QCOMPARE(SyncLists::findContaining(paths, QStringLiteral("nord")), QString());
        QCOMPARE(SyncLists::findByFileName(paths, QStringLiteral("Süd.bb2")), QString());
    }

    void missingPathsGoEvenWhenAdjacent()
    {
        const QString kept = m_dir.filePath(QStringLiteral("kept.bb2"));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList paths{m_dir.filePath(QStringLiteral("gone1.bb2")),
                          m_dir.filePath(QStringLiteral("gone2.bb2")), kept};
        QVERIFY(SyncLists::removeMissing(paths));
        QCOMPARE(paths, QStringList{kept});
        QVERIFY(!SyncLists::removeMissing(paths));
    }
};

RVZ_TEST_MAIN(TestSyncLists)
#include "tst_synclists.moc"

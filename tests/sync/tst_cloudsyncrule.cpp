/*
 * Checks CloudSyncRule::decide, which compares the last synchronisation time with the local and
 * cloud file times and returns an Action and a Reason. decide_data gives each case as second
 * offsets from one base time, and decide builds the three QDateTimes from them and compares both
 * fields of the returned Decision.
 */
#include "TestMain.h"

#include "sync/CloudSyncRule.h"

using namespace CloudSyncRule;

// The enums must be registered as metatypes so they can serve as QTest columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(CloudSyncRule::Action)
Q_DECLARE_METATYPE(CloudSyncRule::Reason)

class TestCloudSyncRule : public QObject
{
    Q_OBJECT

private slots:
    // (last synchronisation, local, cloud) as seconds after 10:00:00; -1 no time.
    void decide_data()
    {
        QTest::addColumn<int>("lastSync");
        QTest::addColumn<int>("local");
        QTest::addColumn<int>("cloud");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<Action>("action");
        QTest::addColumn<Reason>("reason");
        QTest::newRow("all equal") << 0 << 0 << 0 << 0 << Nothing << NoReason;
        QTest::newRow("local changed") << 0 << 300 << 0 << 0 << LocalToCloud << NoReason;
        QTest::newRow("cloud changed") << 0 << 0 << 420 << 0 << CloudToLocal << NoReason;
        QTest::newRow("both changed") << 0 << 300 << 420 << 0 << Conflict << BothChanged;
        QTest::newRow("both changed, same time") << 0 << 300 << 300 << 0 << Conflict << BothChanged;
        // Last sync at 300 and local at 0: the local file is older than the last sync, which is a
        // conflict even though the cloud time equals the last sync.
        QTest::newRow("local restored from a backup")
            << 300 << 0 << 300 << 0 << Conflict << LocalOlderThanLastSync;
        QTest::newRow("local older, cloud newer")
            << 300 << 0 << 600 << 0 << Conflict << LocalOlderThanLastSync;
        // Mirror case: cloud at 0 is older than the sync at 300, while local matches the sync.
        QTest::newRow("old cloud version uploaded")
            << 300 << 300 << 0 << 0 << Conflict << CloudOlderThanLastSync;
        // -1 becomes an invalid QDateTime in decide(), which must give NoLastSync whatever the two
        // file times are.
        QTest::newRow("no last time") << -1 << 0 << 300 << 0 << NoLastSync << NoReason;
        // Local gets 900 ms and cloud 300 ms, both inside the second of the sync at 0, so no side
        // counts as changed.
        QTest::newRow("milliseconds ignored") << 0 << 0 << 0 << 900 << Nothing << NoReason;
    }
    void decide()
    {
        QFETCH(int, lastSync);
        QFETCH(int, local);
        QFETCH(int, cloud);
        QFETCH(int, milliseconds);
        QFETCH(Action, action);
        QFETCH(Reason, reason);
        // A fixed base keeps every row independent of the clock.
        const QDateTime base(QDate(2025, 5, 6), QTime(10, 0));
        const QDateTime sync = lastSync < 0 ? QDateTime() : base.addSecs(lastSync);
        // Milliseconds on one side only: the other file of the same second is no newer.
        const Decision decision = CloudSyncRule::decide(sync, base.addSecs(local).addMSecs(milliseconds),
                                                        base.addSecs(cloud).addMSecs(milliseconds / 3));
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.reason, reason);
    }
};

RVZ_TEST_MAIN(TestCloudSyncRule)
#include "tst_cloudsyncrule.moc"

#include "ExchangeFuzzer.h"
#include "TestMain.h"

// Damaged and hostile exchange files: no crash, no hang, nothing half done.
// bench/fuzz_exchange runs the same with many more seeds.
class TestExchangeFuzz : public QObject
{
    Q_OBJECT

    // Seeds per kind of damage: enough to reach every kind often, few
    // enough for a quick run under the sanitizers.
    static constexpr quint32 Runs = 150;

private slots:
    void structured()
    {
        ExchangeFuzzer fuzzer;
        QVERIFY(fuzzer.isValid());
        for (quint32 seed = 1; seed <= Runs; ++seed) {
            const QString broken = fuzzer.run(seed, false);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(broken)));
        }
    }

    void byteLevel()
    {
        ExchangeFuzzer fuzzer;
        QVERIFY(fuzzer.isValid());
        for (quint32 seed = 1; seed <= Runs; ++seed) {
            const QString broken = fuzzer.run(seed, true);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(broken)));
        }
    }
};

RVZ_TEST_MAIN(TestExchangeFuzz)
#include "tst_exchangefuzz.moc"

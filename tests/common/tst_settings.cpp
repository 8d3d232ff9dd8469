#include "TestMain.h"

#include "common/CBtSettings.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace {
// Caps the size of files this process writes, so a larger write fails while
// reading still works; root is bound by it too. The signal a failed write
// raises is ignored, so the write just reports its error.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    static QString storePath() { return QSettings().fileName(); }

private slots:
    void init()
    {
        QSettings().clear();
        QSettings().sync();
    }

    void readMissingAndPresent()
    {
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

    // The store reads fine but cannot write the file: only writing it out tells.
    void failedFileWriteReportedAsFailed()
    {
        QVERIFY(CBtSettings::writeValue(QStringLiteral("test/before"), 1));
        const qint64 size = QFileInfo(storePath()).size();
        QVERIFY(size > 0);
        bool written = true;
        {
            FileSizeLimit limit(rlim_t(size + 64));
            QVERIFY(limit.isActive());
            written = CBtSettings::writeValue(QStringLiteral("test/large"), QString(4096, QLatin1Char('x')));
        }
        QVERIFY(!written);
        QVERIFY(CBtSettings::writeValue(QStringLiteral("test/after"), 2));
        QVariant value;
        QVERIFY(CBtSettings::readValue(QStringLiteral("test/before"), value));
        QCOMPARE(value.toInt(), 1);
    }

    // A folder where the settings file belongs makes every write fail, also for
    // root, who ignores file permissions.
    void failedWriteReportedAsFailed()
    {
        const QString path = storePath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        const bool written = CBtSettings::writeValue(QStringLiteral("test/lost"), 1);
        QVERIFY(QDir(path).removeRecursively());

        QVERIFY(!written);
        QVERIFY(CBtSettings::writeValue(QStringLiteral("test/kept"), 2));
        QVERIFY(QFileInfo(path).isFile());
    }
};

RVZ_TEST_MAIN(TestSettings)
#include "tst_settings.moc"

#include "platform/DurableFile.h"
#include "sync/CloudCopy.h"
#include "sync/SyncFileMove.h"

#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

const QDateTime Older(QDate(2024, 5, 1), QTime(8, 0, 0));
const QDateTime Newer(QDate(2024, 6, 2), QTime(17, 45, 12));

void writeFile(const QString& path, const QByteArray& content, const QDateTime& time, qint64 size = -1)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    if (size >= 0)
        QVERIFY(file.resize(size));
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.read(64);
}

// Copies of files whose name holds the text run out of space.
class FailingCopies : public DurableFile::Operations
{
public:
    FailingCopies() { DurableFile::setOperations(this); }
    ~FailingCopies() override { DurableFile::setOperations(nullptr); }
    FailingCopies(const FailingCopies&) = delete;
    FailingCopies& operator=(const FailingCopies&) = delete;
    int copy(int, int, qint64) override { return ENOSPC; }
};

const QString Stamp = QStringLiteral("2024-06-02T17-45-12"); // 19 characters

} // namespace

class TestSyncFileMove : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_old;
    QString m_new;
    QString oldFile(const QString& name) const { return m_old + QLatin1Char('/') + name; }
    QString newFile(const QString& name) const { return m_new + QLatin1Char('/') + name; }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_old = m_dir->filePath(QStringLiteral("old"));
        m_new = m_dir->filePath(QStringLiteral("new"));
        QVERIFY(QDir().mkpath(m_old));
        QVERIFY(QDir().mkpath(m_new));
    }

    void filesOfListedDiariesMove()
    {
        QCOMPARE(Stamp.size(), 19);
        const QString exchange = QStringLiteral("Bau.") + Stamp + QStringLiteral(".bed");
        for (const QString& name :
             {QStringLiteral("Bau.bb2"), QStringLiteral("Bau.mdd"), exchange, QStringLiteral("Fremd.bb2"),
              QStringLiteral("Bau.bed"), QStringLiteral("notes.txt")})
            writeFile(oldFile(name), name.toUtf8(), Older);
        MessageBoxRecorder boxes;
        SyncFileMove::moveSyncFiles(nullptr, m_old, m_new, {QStringLiteral("Bau.bb2")});
        QVERIFY(boxes.isEmpty());
        for (const QString& name : {QStringLiteral("Bau.bb2"), QStringLiteral("Bau.mdd"), exchange}) {
            QVERIFY2(!QFileInfo::exists(oldFile(name)), qPrintable(name));
            QCOMPARE(readFile(newFile(name)), name.toUtf8());
            QCOMPARE(CloudCopy::lastModifiedInSeconds(newFile(name)), Older);
        }
        for (const QString& name :
             {QStringLiteral("Fremd.bb2"), QStringLiteral("Bau.bed"), QStringLiteral("notes.txt")}) {
            QVERIFY2(QFileInfo::exists(oldFile(name)), qPrintable(name));
            QVERIFY(!QFileInfo::exists(newFile(name)));
        }
    }

    void newerCopyInTheNewFolderWins()
    {
        writeFile(oldFile(QStringLiteral("Bau.bb2")), "old", Older);
        writeFile(newFile(QStringLiteral("Bau.bb2")), "new", Newer);
        writeFile(oldFile(QStringLiteral("Nord.bb2")), "old", Newer);
        writeFile(newFile(QStringLiteral("Nord.bb2")), "new", Older);
        SyncFileMove::moveSyncFiles(nullptr, m_old, m_new,
                                    {QStringLiteral("Bau.bb2"), QStringLiteral("Nord.bb2")});
        QVERIFY(!QFileInfo::exists(oldFile(QStringLiteral("Bau.bb2"))));
        QCOMPARE(readFile(newFile(QStringLiteral("Bau.bb2"))), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(oldFile(QStringLiteral("Nord.bb2"))));
        QCOMPARE(readFile(newFile(QStringLiteral("Nord.bb2"))), QByteArray("old"));
        QCOMPARE(CloudCopy::lastModifiedInSeconds(newFile(QStringLiteral("Nord.bb2"))), Newer);
    }

    void completerFileIsCopiedWhenNewer_data()
    {
        QTest::addColumn<bool>("inNewFolder");
        QTest::addColumn<QDateTime>("newTime");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("none in the new folder") << false << QDateTime() << QByteArray("old");
        QTest::newRow("older in the new folder") << true << Older << QByteArray("old");
        QTest::newRow("as new in the new folder") << true << Newer << QByteArray("new");
    }
    void completerFileIsCopiedWhenNewer()
    {
        QFETCH(bool, inNewFolder);
        QFETCH(QDateTime, newTime);
        QFETCH(QByteArray, result);
        writeFile(oldFile(QStringLiteral("Completer.xml")), "old", Newer);
        if (inNewFolder)
            writeFile(newFile(QStringLiteral("Completer.xml")), "new", newTime);
        // An empty list moves nothing else.
        writeFile(oldFile(QStringLiteral("Bau.bb2")), "bau", Newer);
        SyncFileMove::moveSyncFiles(nullptr, m_old, m_new, {});
        QCOMPARE(readFile(newFile(QStringLiteral("Completer.xml"))), result);
        QCOMPARE(readFile(oldFile(QStringLiteral("Completer.xml"))), QByteArray("old"));
        QVERIFY(QFileInfo::exists(oldFile(QStringLiteral("Bau.bb2"))));
        QVERIFY(!QFileInfo::exists(newFile(QStringLiteral("Bau.bb2"))));
    }

    void progressBoxAboveTwoHundredMegabytes_data()
    {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<bool>("shown");
        QTest::newRow("150 + 60") << qint64(60000000) << true;
        QTest::newRow("150 + 50") << qint64(50000000) << false;
    }
    void progressBoxAboveTwoHundredMegabytes()
    {
        QFETCH(qint64, second);
        QFETCH(bool, shown);
        writeFile(oldFile(QStringLiteral("Bau.bb2")), QByteArray(), Older, 150000000);
        writeFile(oldFile(QStringLiteral("Bau.mdd")), QByteArray(), Older, second);
        MessageBoxRecorder boxes;
        SyncFileMove::moveSyncFiles(nullptr, m_old, m_new, {QStringLiteral("Bau.bb2")});
        QCOMPARE(boxes.hasTitle(QStringLiteral("Dateien verschieben")), shown);
        QCOMPARE(QFileInfo(newFile(QStringLiteral("Bau.mdd"))).size(), second);
    }

    void failedMovesAreToldOnce()
    {
        writeFile(oldFile(QStringLiteral("Bau.bb2")), "bau", Older);
        writeFile(oldFile(QStringLiteral("Bau.mdd")), "mdd", Older);
        writeFile(newFile(QStringLiteral("Bau.bb2")), "kept", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        MessageBoxRecorder boxes;
        {
            FailingCopies disk;
            SyncFileMove::moveSyncFiles(nullptr, m_old, m_new, {QStringLiteral("Bau.bb2")});
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Cloud ändern"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral(
                     "Es konnten nicht alle Dateien aus %1 in den neuen Cloud-Ordner %2 verschoben werden.\n"
                     "Verschieben Sie diese Dateien manuell.")
                     .arg(m_old, m_new));
        // Nothing is lost: the old files stay, the new folder's copy is whole.
        QCOMPARE(readFile(oldFile(QStringLiteral("Bau.bb2"))), QByteArray("bau"));
        QCOMPARE(readFile(oldFile(QStringLiteral("Bau.mdd"))), QByteArray("mdd"));
        QCOMPARE(readFile(newFile(QStringLiteral("Bau.bb2"))), QByteArray("kept"));
        QCOMPARE(QDir(m_new).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Bau.bb2")});
    }
};

RVZ_TEST_MAIN(TestSyncFileMove)
#include "tst_syncfilemove.moc"

// The writer of files at chosen names on its own: what it leaves at the name
// and beside it when a write is refused or fails.
#include "FolderFiles.h"
#include "TestMain.h"

#include "common/ChosenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace FolderFiles;

class TestChosenFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString file(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        ChosenFile::setOwnFileCheck({});
        m_dir.reset();
    }

    // A new file only where nothing lies: an old file, a link (even one
    // that leads nowhere) and a folder stay as they are.
    void writeNewTakesNoName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        QTest::newRow("link") << "link";
        QTest::newRow("dangling link") << "dangling link";
        QTest::newRow("folder") << "folder";
    }

    void writeNewTakesNoName()
    {
        QFETCH(QString, kind);
        const QString path = file(QStringLiteral("Beleg.txt"));
        const QString target = file(QStringLiteral("Ziel.txt"));
        if (kind == QLatin1String("file"))
            QVERIFY(put(path, "alt"));
        if (kind == QLatin1String("link") || kind == QLatin1String("dangling link"))
            QVERIFY(QFile::link(target, path));
        if (kind == QLatin1String("link"))
            QVERIFY(put(target, "alt"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        const QStringList before = entriesOf(m_dir->path());
        const ChosenFile::Result result = ChosenFile::writeNew(path, "neu");
        QVERIFY(!result.ok);
        QCOMPARE(entriesOf(m_dir->path()), before);
        if (kind != QLatin1String("folder"))
            QVERIFY(bytesOf(kind == QLatin1String("file") ? path : target) != "neu");
        if (kind == QLatin1String("folder"))
            QVERIFY(!result.refusal.isEmpty());

        const QString free = file(QStringLiteral("Frei.txt"));
        QVERIFY(ChosenFile::writeNew(free, "neu").ok);
        QCOMPARE(bytesOf(free), QByteArray("neu"));
    }

    // A writer that fails leaves the old file whole and nothing beside it.
    void failedWriterLeavesTheOldFile()
    {
        const QString path = file(QStringLiteral("Liste.csv"));
        QVERIFY(put(path, "alt"));
        const ChosenFile::Result result = ChosenFile::write(path, [](QIODevice* device) {
            device->write("halb");
            return false;
        });
        QVERIFY(!result.ok);
        QVERIFY(result.refusal.isEmpty());
        QCOMPARE(bytesOf(path), QByteArray("alt"));
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Liste.csv"});
    }

    // A file that is replaced keeps who may read it.
    void replacedFileKeepsItsPermissions()
    {
        const QString path = file(QStringLiteral("Geheim.csv"));
        QVERIFY(put(path, "alt"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(ChosenFile::write(path, QByteArray("neu")).ok);
        QCOMPARE(bytesOf(path), QByteArray("neu"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // The check installed from above refuses its files, named in the message.
    void ownFilesAreRefused()
    {
        const QString own = file(QStringLiteral("Bau.bb2"));
        QVERIFY(put(own, "Tagebuch"));
        ChosenFile::setOwnFileCheck([own](const QString& path) { return QFileInfo(path) == QFileInfo(own); });
        const ChosenFile::Result result = ChosenFile::write(own, QByteArray("CSV"));
        QVERIFY(!result.ok);
        QVERIFY2(result.refusal.contains(QDir::toNativeSeparators(own)), qPrintable(result.refusal));
        QCOMPARE(bytesOf(own), QByteArray("Tagebuch"));
        ChosenFile::Pending pending;
        QVERIFY(!pending.begin(own).ok);
        QVERIFY(!pending.isActive());
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Bau.bb2"});
    }

    // A pending file not committed goes; committed, it takes the name.
    void pendingFile()
    {
        const QString path = file(QStringLiteral("Bericht.pdf"));
        QVERIFY(put(path, "alt"));
        {
            ChosenFile::Pending pending;
            QVERIFY(pending.begin(path).ok);
            QVERIFY(put(pending.temporaryPath(), "abgebrochen"));
            QCOMPARE(QFileInfo(pending.temporaryPath()).absolutePath(), m_dir->path());
        }
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Bericht.pdf"});
        QCOMPARE(bytesOf(path), QByteArray("alt"));
        ChosenFile::Pending pending;
        QVERIFY(pending.begin(path).ok);
        QVERIFY(put(pending.temporaryPath(), "%PDF"));
        QVERIFY(pending.commit().ok);
        QCOMPARE(bytesOf(path), QByteArray("%PDF"));
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Bericht.pdf"});
    }
};

RVZ_TEST_MAIN(TestChosenFile)
#include "tst_chosenfile.moc"

// The writer of files at chosen names on its own: what it leaves at the name
// and beside it when a write is refused or fails.
#include "TestMain.h"

#include "common/ChosenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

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
            QVERIFY(writeFile(path, "alt"));
        if (kind == QLatin1String("link") || kind == QLatin1String("dangling link"))
            QVERIFY(QFile::link(target, path));
        if (kind == QLatin1String("link"))
            QVERIFY(writeFile(target, "alt"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        const QStringList before = entriesOf(m_dir->path());
        const ChosenFile::Result result = ChosenFile::writeNew(path, "neu");
        QVERIFY(!result.ok);
        QCOMPARE(entriesOf(m_dir->path()), before);
        if (kind != QLatin1String("folder"))
            QVERIFY(readAll(kind == QLatin1String("file") ? path : target) != "neu");
        if (kind == QLatin1String("folder"))
            QVERIFY(!result.refusal.isEmpty());

        const QString free = file(QStringLiteral("Frei.txt"));
        QVERIFY(ChosenFile::writeNew(free, "neu").ok);
        QCOMPARE(readAll(free), QByteArray("neu"));
    }

    // A writer that fails leaves the old file whole and nothing beside it.
    void failedWriterLeavesTheOldFile()
    {
        const QString path = file(QStringLiteral("Liste.csv"));
        QVERIFY(writeFile(path, "alt"));
        const ChosenFile::Result result = ChosenFile::write(path, [](QIODevice* device) {
            device->write("halb");
            return false;
        });
        QVERIFY(!result.ok);
        QVERIFY(result.refusal.isEmpty());
        QCOMPARE(readAll(path), QByteArray("alt"));
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Liste.csv"});
    }

    // A file that is replaced keeps who may read it.
    void replacedFileKeepsItsPermissions()
    {
        const QString path = file(QStringLiteral("Geheim.csv"));
        QVERIFY(writeFile(path, "alt"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(ChosenFile::write(path, QByteArray("neu")).ok);
        QCOMPARE(readAll(path), QByteArray("neu"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // The check installed from above refuses its files, named in the message.
    void ownFilesAreRefused()
    {
        const QString own = file(QStringLiteral("Bau.bb2"));
        QVERIFY(writeFile(own, "Tagebuch"));
        ChosenFile::setOwnFileCheck([own](const QString& path) { return QFileInfo(path) == QFileInfo(own); });
        const ChosenFile::Result result = ChosenFile::write(own, QByteArray("CSV"));
        QVERIFY(!result.ok);
        QVERIFY2(result.refusal.contains(QDir::toNativeSeparators(own)), qPrintable(result.refusal));
        QCOMPARE(readAll(own), QByteArray("Tagebuch"));
        ChosenFile::Pending pending;
        QVERIFY(!pending.begin(own).ok);
        QVERIFY(!pending.isActive());
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Bau.bb2"});
    }

    // A pending file not committed goes; committed, it takes the name.
    void pendingFile()
    {
        const QString path = file(QStringLiteral("Bericht.pdf"));
        QVERIFY(writeFile(path, "alt"));
        {
            ChosenFile::Pending pending;
            QVERIFY(pending.begin(path).ok);
            QVERIFY(writeFile(pending.temporaryPath(), "abgebrochen"));
            QCOMPARE(QFileInfo(pending.temporaryPath()).absolutePath(), m_dir->path());
        }
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Bericht.pdf"});
        QCOMPARE(readAll(path), QByteArray("alt"));
        ChosenFile::Pending pending;
        QVERIFY(pending.begin(path).ok);
        QVERIFY(writeFile(pending.temporaryPath(), "%PDF"));
        QVERIFY(pending.commit().ok);
        QCOMPARE(readAll(path), QByteArray("%PDF"));
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"Bericht.pdf"});
    }
};

RVZ_TEST_MAIN(TestChosenFile)
#include "tst_chosenfile.moc"

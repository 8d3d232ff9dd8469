/*
 * Checks the static helpers of FirstImport that decide whether an exchange file belongs to a
 * diary, where the root of a cloud folder lies, and which database name an exchange file carries.
 * Each case runs once for every row of its _data slot through QFETCH. The file-system cases share
 * one temporary folder, m_dir, for the whole object, so folders and links that one row makes stay
 * for the later rows, and files must be removed before they are written again. The probe cases
 * also prove that reading the database name changes neither the file nor its folder and leaves no
 * named connection behind.
 */
#include "sync/FirstImport.h"

#include "ExchangeFileWriter.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

// Hashes the whole content with SHA-256 so the probe tests can tell whether even one byte changed;
// a file that cannot be opened gives an empty array.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestFirstImport : public QObject
{
    Q_OBJECT

private:
    // Made once for the test object and removed with it, so every row of every slot works in the
    // same folder.
    QTemporaryDir m_dir;
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // QDir::mkpath also makes missing parent folders and returns true for a folder that already
    // exists, so rows may ask for the same folders again.
    bool makeDir(const QString& relative) const { return QDir().mkpath(path(relative)); }

private slots:
    // A file follows the rule when its name is the diary's name without its last extension, a dot,
    // a stamp laid out as YYYY-MM-DDTHH-MM-SS with hyphens in the time, and the suffix .bed, all
    // compared with letter case.
    void namingRule_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("follows");
        const QString nord = QStringLiteral("Nord.bb2");
        QTest::newRow("plain") << nord << "Nord.2024-05-01T08-30-00.bed" << true;
        QTest::newRow("colons") << nord << "Nord.2024-05-01T08:30:00.bed" << false;
        QTest::newRow("letter case of the base") << nord << "nord.2024-05-01T08-30-00.bed" << false;
        QTest::newRow("letter case of the suffix") << nord << "Nord.2024-05-01T08-30-00.BED" << false;
        // Month 19 and hour 29 pass while month 20 and minute 60 fail, so each digit is checked
        // against a range of its own rather than the field as a number: a 2 is refused as the
        // first digit of the month and a 6 as the first digit of the minute, whatever follows.
        QTest::newRow("month 19: digit ranges only") << nord << "Nord.2024-19-01T08-30-00.bed" << true;
        QTest::newRow("month 20") << nord << "Nord.2024-20-01T08-30-00.bed" << false;
        QTest::newRow("hour 29") << nord << "Nord.2024-05-01T29-30-00.bed" << true;
        QTest::newRow("minute 60") << nord << "Nord.2024-05-01T08-60-00.bed" << false;
        QTest::newRow("space for T") << nord << "Nord.2024-05-01 08-30-00.bed" << false;
        // The stamp has a fixed length, so one digit fewer or one more in the seconds fails.
        QTest::newRow("stamp one short") << nord << "Nord.2024-05-01T08-30-0.bed" << false;
        QTest::newRow("stamp one long") << nord << "Nord.2024-05-01T08-30-000.bed" << false;
        QTest::newRow("other diary") << nord << "Sued.2024-05-01T08-30-00.bed" << false;
        QTest::newRow("longer base") << nord << "AltNord.2024-05-01T08-30-00.bed" << false;
        QTest::newRow("diary file") << nord << "Nord.bb2" << false;
        // Only the last extension of the diary is cut off: Nord.alt.bb2 gives the base Nord.alt,
        // so Nord.alt.<stamp>.bed follows the rule and Nord.<stamp>.bed does not.
        QTest::newRow("last extension only") << "Nord.alt.bb2"
                                             << "Nord.alt.2024-05-01T08-30-00.bed" << true;
        QTest::newRow("first extension is not enough") << "Nord.alt.bb2"
                                                       << "Nord.2024-05-01T08-30-00.bed" << false;
        QTest::newRow("folder in the value") << "../Nord.bb2"
                                             << "Nord.2024-05-01T08-30-00.bed" << false;
        // A slash behind the last dot is refused even though the file name repeats it character
        // for character.
        QTest::newRow("folder behind the last dot") << "Nord.a/b.bb2"
                                                    << "Nord.a/b.2024-05-01T08-30-00.bed" << false;
        // A diary not ending in .bb2 has no exchange files at all, and an empty value matches
        // nothing, not even a name that starts with the dot.
        QTest::newRow("no diary file") << "Nord.txt"
                                       << "Nord.2024-05-01T08-30-00.bed" << false;
        QTest::newRow("empty value") << ""
                                     << ".2024-05-01T08-30-00.bed" << false;
    }
    void namingRule()
    {
        QFETCH(QString, database);
        QFETCH(QString, fileName);
        QFETCH(bool, follows);
        QCOMPARE(FirstImport::followsNamingRule(database, fileName), follows);
    }

    // exchangeBaseName cuts at the last dot only; a name without a dot comes back unchanged.
    void baseName_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("base");
        QTest::newRow("one extension") << "Nord.bb2"
                                       << "Nord";
        QTest::newRow("two extensions") << "Nord.alt.bb2"
                                        << "Nord.alt";
        QTest::newRow("none") << "Nord"
                              << "Nord";
        // The folder part stays, so such a base never matches a file name.
        QTest::newRow("folder") << "../Nord.bb2"
                                << "../Nord";
    }
    void baseName()
    {
        QFETCH(QString, database);
        QFETCH(QString, base);
        QCOMPARE(FirstImport::exchangeBaseName(database), base);
    }

    // liesDirectlyIn is true only when the file's own folder is the given folder. A trailing slash
    // on the folder, a link to it and a .. step in the file's path still count; a subfolder, a
    // sibling whose name starts the same and a folder that differs only in letter case do not.
    void fileInCloudFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("directly in it") << "cloud/Bau.bb2"
                                        << "cloud" << true;
        QTest::newRow("folder given with a slash") << "cloud/Bau.bb2"
                                                   << "cloud/" << true;
        QTest::newRow("subfolder") << "cloud/sub/Bau.bb2"
                                   << "cloud" << false;
        QTest::newRow("elsewhere") << "local/Bau.bb2"
                                   << "cloud" << false;
        QTest::newRow("name starting like it") << "cloud2/Bau.bb2"
                                               << "cloud" << false;
        QTest::newRow("other letter case") << "Cloud/Bau.bb2"
                                           << "cloud" << false;
        QTest::newRow("through a link to it") << "link/Bau.bb2"
                                              << "cloud" << true;
        QTest::newRow("dot dot") << "cloud/sub/../Bau.bb2"
                                 << "cloud" << true;
    }
    void fileInCloudFolder()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        // Every row makes the same folders, so the link and the .. step lead through folders that
        // exist; mkpath succeeds for the ones an earlier row already made.
        for (const char* made : {"cloud/sub", "cloud2", "Cloud", "local"})
            QVERIFY(makeDir(QLatin1String(made)));
        // The result is not checked: from the second row on the link already exists, QFile::link
        // fails and the first link stays.
        QFile::link(path(QStringLiteral("cloud")), path(QStringLiteral("link")));
        // Bau.bb2 itself is never made; only its folders exist.
        QCOMPARE(FirstImport::liesDirectlyIn(path(file), path(folder)), inside);
    }

    // cloudRoot removes every occurrence of the segment /Apps/ plus the application folder,
    // compared with letter case, so the row with two occurrences shrinks to /a/b. A localised
    // folder name or apps in small letters leaves the path as it is.
    void cloudRoot_data()
    {
        QTest::addColumn<QString>("syncDir");
        QTest::addColumn<QString>("root");
        QTest::newRow("Dropbox") << "/home/u/Dropbox/Apps/Harventis"
                                 << "/home/u/Dropbox";
        QTest::newRow("Google Drive") << "/home/u/Drive/Apps/Harventis"
                                      << "/home/u/Drive";
        QTest::newRow("Spanish application folder") << "/home/u/Dropbox/Aplicaciones/Harventis"
                                                    << "/home/u/Dropbox/Aplicaciones/Harventis";
        QTest::newRow("letter case") << "/home/u/Dropbox/apps/Harventis"
                                     << "/home/u/Dropbox/apps/Harventis";
        QTest::newRow("every occurrence") << "/a/Apps/Harventis/b/Apps/Harventis"
                                          << "/a/b";
        QTest::newRow("none") << ""
                              << "";
    }
    void cloudRoot()
    {
        QFETCH(QString, syncDir);
        QFETCH(QString, root);
        QCOMPARE(FirstImport::cloudRoot(syncDir), root);
    }

    // isInsideCloudRoot follows links, here dropboxlink to Dropbox, and compares with letter case;
    // an empty root counts every folder as inside.
    void localFolderInsideCloud_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("inside");
        QTest::newRow("the root") << "Dropbox"
                                  << "Dropbox" << true;
        QTest::newRow("below it") << "Dropbox/Projekte"
                                  << "Dropbox" << true;
        // By characters, not by folders.
        QTest::newRow("name starting like it") << "Dropbox2"
                                               << "Dropbox" << true;
        QTest::newRow("outside") << "Projekte"
                                 << "Dropbox" << false;
        QTest::newRow("other letter case") << "dropbox"
                                           << "Dropbox" << false;
        QTest::newRow("through a link") << "dropboxlink/Projekte"
                                        << "Dropbox" << true;
        QTest::newRow("no root") << "Projekte"
                                 << "" << true;
    }
    void localFolderInsideCloud()
    {
        QFETCH(QString, folder);
        QFETCH(QString, root);
        QFETCH(bool, inside);
        for (const char* made : {"Dropbox/Projekte", "Dropbox2", "dropbox", "Projekte"})
            QVERIFY(makeDir(QLatin1String(made)));
        QFile::link(path(QStringLiteral("Dropbox")), path(QStringLiteral("dropboxlink")));
        // An empty root stays a null string rather than becoming path(""), which would be m_dir
        // itself and would hold every folder of the test.
        QCOMPARE(FirstImport::isInsideCloudRoot(path(folder), root.isEmpty() ? QString() : path(root)),
                 inside);
    }

    // breakage is SQL run on a freshly written exchange file to damage it; an empty breakage
    // leaves the file sound. A sound file yields Read with the database name Nord.bb2, while a
    // missing database row, an empty value or a missing meta table all yield Invalid with an empty
    // name.
    void probe_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("database");
        QTest::newRow("sound") << "" << int(FirstImport::Probe::Read) << "Nord.bb2";
        QTest::newRow("no database row")
            << "DELETE FROM meta WHERE key = 'database'" << int(FirstImport::Probe::Invalid) << "";
        QTest::newRow("empty value") << "UPDATE meta SET value = '' WHERE key = 'database'"
                                     << int(FirstImport::Probe::Invalid) << "";
        QTest::newRow("no meta table") << "DROP TABLE meta" << int(FirstImport::Probe::Invalid) << "";
    }
    void probe()
    {
        QFETCH(QString, breakage);
        QFETCH(int, result);
        QFETCH(QString, database);
        const QString file = path(QStringLiteral("Nord.2024-05-01T08-30-00.bed"));
        // Every row uses the same name in the shared folder, so the previous row's file is removed
        // before the writer makes a fresh one.
        QFile::remove(file);
        {
            ExchangeFileWriter writer(file, QStringLiteral("Nord.bb2"));
            QVERIFY(writer.isValid());
            if (!breakage.isEmpty())
                QVERIFY(writer.exec(breakage));
        }
        const QByteArray before = digestOf(file);
        // The folder listing is kept as well, so any file the probe leaves beside the database
        // shows up.
        const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
        const FirstImport::Probe probe = FirstImport::readDatabaseName(file);
        QCOMPARE(int(probe.result), result);
        QCOMPARE(probe.databaseName, database);
        // Read only: the file and its folder are as they were, the connection gone.
        QCOMPARE(digestOf(file), before);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);
        // The probe's named connection REPORT_EXCHANGE_DB must be gone again, whatever the result.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("REPORT_EXCHANGE_DB")));
    }

    // A missing file yields NotOpened with an error text; 4096 bytes of text and a zero-byte file
    // both yield Invalid.
    void probeOfANonDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("result");
        QTest::newRow("missing") << QByteArray() << false << int(FirstImport::Probe::NotOpened);
        QTest::newRow("text") << QByteArray(4096, 'x') << true << int(FirstImport::Probe::Invalid);
        QTest::newRow("empty") << QByteArray() << true << int(FirstImport::Probe::Invalid);
    }
    void probeOfANonDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(int, result);
        const QString file = path(QStringLiteral("x/Nord.2024-05-01T08-30-00.bed"));
        QVERIFY(makeDir(QStringLiteral("x")));
        // Removes the file an earlier row left in the shared folder, so the missing row really
        // finds nothing.
        QFile::remove(file);
        if (exists) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        const FirstImport::Probe probe = FirstImport::readDatabaseName(file);
        QCOMPARE(int(probe.result), result);
        // The probe must not create a missing file, and an existing file must keep its size, so
        // even a zero-byte file is not turned into a database.
        QCOMPARE(QFileInfo::exists(file), exists);
        if (exists)
            QCOMPARE(QFileInfo(file).size(), qint64(content.size()));
        if (result == FirstImport::Probe::NotOpened)
            QVERIFY(!probe.errorText.isEmpty());
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("REPORT_EXCHANGE_DB")));
    }
};

RVZ_TEST_MAIN(TestFirstImport)
#include "tst_firstimport.moc"

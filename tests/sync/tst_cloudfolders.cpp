/*
 * Tests CloudFolders in several areas: locating the Dropbox folder from the files under the home
 * folder, finding or making the application subfolder, Google Drive folders from a stored setting,
 * trimming a picked Google Drive path, and a base64 decoder. init points HOME at a fresh temporary
 * directory and clears the stored Google Drive folder, and cleanup restores the real HOME, so each
 * test sees only the files it writes itself. Several tests call a function once silently,
 * expecting no box, and then once aloud, expecting one box for each failing result.
 */
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "sync/CloudFolders.h"

#include "DesktopRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the parent folders first, so paths such as .dropbox/host.db can be written into an empty
// home.
void writeFile(const QString& path, const QByteArray& content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestCloudFolders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    // HOME as it was when the test case started; cleanup puts it back after each test.
    QByteArray m_realHome;
    QString home(const QString& relative) const { return m_home->filePath(relative); }

private slots:
    void initTestCase() { m_realHome = qgetenv("HOME"); }
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // Every file a test writes lies under this home, so the functions under test must find
        // them through HOME.
        qputenv("HOME", QFile::encodeName(m_home->path()));
        CBtSettings settings;
        settings.remove(QLatin1String(SettingsKeys::ActiveGDriveFolder));
    }
    void cleanup()
    {
        qputenv("HOME", m_realHome);
        m_home.reset();
    }

    void decodeBase64_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("whole group") << QByteArray("TWFu") << 100 << QByteArray("Man");
        QTest::newRow("padding") << QByteArray("TWE=") << 100 << QByteArray("Ma");
        QTest::newRow("target of four, five letters") << QByteArray("TWFuT") << 4 << QByteArray("Man");
        QTest::newRow("target of three") << QByteArray("TWFu") << 3 << QByteArray("Ma");
        QTest::newRow("incomplete last group dropped") << QByteArray("TWFuTW") << 100 << QByteArray("Man");
        QTest::newRow("line breaks skipped")
            << QByteArray("L2hvbWUv\ndXNlci9E\r\ncm9wYm94\n") << 4096 << QByteArray("/home/user/Dropbox");
        QTest::newRow("equals sign ends") << QByteArray("TWE=TWFu") << 100 << QByteArray("Ma");
    }
    // The rows show that at most size - 1 bytes come out: a limit of 4 gives Man and a limit of 3
    // gives Ma. An incomplete last group is dropped, line breaks are skipped, and decoding stops
    // at the first equals sign even when a whole group follows it.
    void decodeBase64()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, size);
        QFETCH(QByteArray, decoded);
        QCOMPARE(CloudFolders::decodeBase64(source, size), decoded);
    }

    void dropboxFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("folder");
        QTest::newRow("host.db") << "hostdb" << 0 << "Box";
        QTest::newRow("host.db with a break in its line") << "hostdb-broken" << 0 << "Box";
        QTest::newRow("host.db naming a missing folder") << "hostdb-missing" << 2 << "/home/user/Dropbox";
        QTest::newRow("info.json only") << "info" << 0 << "Box";
        QTest::newRow("info.json business only") << "info-business" << 0 << "Business";
        QTest::newRow("info.json naming a file") << "info-file" << 2 << "File";
        QTest::newRow("the standard folder") << "standard" << 0 << "Dropbox";
        QTest::newRow("nothing") << "" << 1 << "";
    }
    // Each row writes one kind of file. host.db has its base64 path on the second line, even when
    // that line is split in two. info.json has a personal path, or only a business one. Otherwise
    // a Dropbox folder sits in home. A path that is missing or is a file gives 2 and is still
    // returned; nothing found gives 1 and an empty path.
    void dropboxFolder()
    {
        QFETCH(QString, setup);
        QFETCH(int, result);
        QFETCH(QString, folder);
        QVERIFY(QDir().mkpath(home(QStringLiteral("Box"))));
        QVERIFY(QDir().mkpath(home(QStringLiteral("Business"))));
        writeFile(home(QStringLiteral("File")), "x");
        const QByteArray box = home(QStringLiteral("Box")).toUtf8().toBase64();
        if (setup == QLatin1String("hostdb"))
            writeFile(home(QStringLiteral(".dropbox/host.db")), "0123abcd\n" + box + "\n");
        if (setup == QLatin1String("hostdb-broken"))
            writeFile(home(QStringLiteral(".dropbox/host.db")),
                      "0123abcd\n" + box.left(7) + "\n" + box.mid(7) + "\n");
        if (setup == QLatin1String("hostdb-missing"))
            writeFile(home(QStringLiteral(".dropbox/host.db")), "x\nL2hvbWUvdXNlci9Ecm9wYm94\n");
        if (setup == QLatin1String("info"))
            writeFile(home(QStringLiteral(".dropbox/info.json")), "{\"personal\": {\"path\": \"" +
                                                                      home(QStringLiteral("Box")).toUtf8() +
                                                                      "\", \"host\": 1}}");
        if (setup == QLatin1String("info-business"))
            writeFile(home(QStringLiteral(".dropbox/info.json")),
                      "{\"business\": {\"path\": \"" + home(QStringLiteral("Business")).toUtf8() + "\"}}");
        if (setup == QLatin1String("info-file"))
            writeFile(home(QStringLiteral(".dropbox/info.json")),
                      "{\"personal\": {\"path\": \"" + home(QStringLiteral("File")).toUtf8() + "\"}}");
        if (setup == QLatin1String("standard"))
            QVERIFY(QDir().mkpath(home(QStringLiteral("Dropbox"))));

        // Folders in the rows are relative to the temporary home, except absolute and empty ones,
        // which are compared as they are.
        const QString expected =
            folder.startsWith(QLatin1Char('/')) || folder.isEmpty() ? folder : home(folder);
        QString found;
        {
            MessageBoxRecorder boxes;
            QCOMPARE(CloudFolders::checkDropboxFolder(found, true), result);
            QVERIFY(boxes.isEmpty());
        }
        QCOMPARE(found, expected);

        // Told to the user unless silent.
        MessageBoxRecorder boxes;
        // The queued Yes answers the box. With result 1 the box must mention registering with
        // Dropbox, and the test expects exactly one URL to be opened through the desktop.
        boxes.enqueue(QMessageBox::Yes);
        DesktopRecorder desktop;
        QString again;
        QCOMPARE(CloudFolders::checkDropboxFolder(again, false), result);
        QCOMPARE(boxes.count(), result == 0 ? 0 : 1);
        if (result != 0)
            QCOMPARE(boxes.last().title, QStringLiteral("Dropbox Fehler"));
        if (result == 1) {
            QVERIFY(boxes.last().text.contains(QStringLiteral("www.dropbox.com registrieren")));
            QCOMPARE(desktop.urls.size(), 1);
        }
    }

    // With neither subfolder present the result is empty. The subfolder under Aplicaciones is
    // found while it is the only one, and the one under Apps wins once both exist.
    void dropboxAppFolder()
    {
        const QString box = home(QStringLiteral("Box"));
        QVERIFY(QDir().mkpath(box));
        QCOMPARE(CloudFolders::getDropboxAppFolder(box), QString());
        QVERIFY(QDir().mkpath(box + QStringLiteral("/Aplicaciones/Harventis")));
        QCOMPARE(CloudFolders::getDropboxAppFolder(box), box + QStringLiteral("/Aplicaciones/Harventis"));
        QVERIFY(QDir().mkpath(box + QStringLiteral("/Apps/Harventis")));
        QCOMPARE(CloudFolders::getDropboxAppFolder(box), box + QStringLiteral("/Apps/Harventis"));
    }

    void dropboxCloudFolderWithoutAppFolder()
    {
        const QString box = home(QStringLiteral("Dropbox"));
        QVERIFY(QDir().mkpath(box));
        QString folder;
        MessageBoxRecorder boxes;
        // Without leave to authorise the folder stays empty.
        QCOMPARE(CloudFolders::getCloudFolder(1, folder, true, false, {}), 0);
        QCOMPARE(folder, QString());
        QStringList asked;
        auto refuse = [&](const QString& dropbox) {
            asked << dropbox;
            return false;
        };
        // A callback that refuses gives 4 and is asked exactly once, with the Dropbox folder that
        // was found.
        QCOMPARE(CloudFolders::getCloudFolder(1, folder, true, true, refuse), 4);
        QCOMPARE(asked, QStringList{box});
        // The user lets the program make the folder.
        boxes.enqueue(QMessageBox::Yes);
        // askToCreateDropboxAppFolder, answered Yes, must make the subfolder under Apps and return
        // 0. Its single box labels the Yes button Ordner anlegen.
        QCOMPARE(
            CloudFolders::getCloudFolder(1, folder, false, true, CloudFolders::askToCreateDropboxAppFolder),
            0);
        QCOMPARE(folder, box + QStringLiteral("/Apps/Harventis"));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Yes), QStringLiteral("Ordner anlegen"));
    }

    void pickedGoogleDriveFolder_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("stored");
        QTest::newRow("application folder") << "/home/u/gdrive/Apps/Harventis"
                                            << "/home/u/gdrive";
        QTest::newRow("apps at the end") << "/home/u/gdrive/apps"
                                         << "/home/u/gdrive";
        QTest::newRow("other subfolder") << "/home/u/Apps/Data"
                                         << "/home/u/Apps/Data";
        QTest::newRow("application folder in lower case") << "/g/apps/harventis/x"
                                                          << "/g/x";
    }
    // Rows show an Apps/application part or a trailing apps being cut from the picked path,
    // matched without regard to case, while any other subfolder is kept. The last row loses both
    // middle parts and keeps x.
    void pickedGoogleDriveFolder()
    {
        QFETCH(QString, picked);
        QFETCH(QString, stored);
        QCOMPARE(CloudFolders::trimPickedGoogleDriveFolder(picked), stored);
    }

    void googleDriveCloudFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("result");
        QTest::newRow("not set") << "" << 5;
        QTest::newRow("missing") << "missing" << 6;
        QTest::newRow("Apps is a file") << "blocked" << 7;
        QTest::newRow("made") << "drive" << 0;
    }
    // Cloud 2 reads its folder from the ActiveGDriveFolder setting. No setting gives 5, a missing
    // folder 6, and a folder whose Apps entry is a plain file 7. An existing folder gives 0, and
    // the application subfolder is made under Apps. Each failure shows one box titled Google Drive
    // Fehler unless the call is silent.
    void googleDriveCloudFolder()
    {
        QFETCH(QString, setting);
        QFETCH(int, result);
        QVERIFY(QDir().mkpath(home(QStringLiteral("drive"))));
        QVERIFY(QDir().mkpath(home(QStringLiteral("blocked"))));
        writeFile(home(QStringLiteral("blocked/Apps")), "not a folder");
        if (!setting.isEmpty())
            CBtSettings().setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), home(setting));
        QString folder;
        {
            MessageBoxRecorder boxes;
            QCOMPARE(CloudFolders::getCloudFolder(2, folder, true, true, {}), result);
            QVERIFY(boxes.isEmpty());
        }
        MessageBoxRecorder boxes;
        QCOMPARE(CloudFolders::getCloudFolder(2, folder, false, true, {}), result);
        if (result == 0) {
            QCOMPARE(folder, home(QStringLiteral("drive/Apps/Harventis")));
            QVERIFY(QFileInfo(folder).isDir());
            QVERIFY(boxes.isEmpty());
            // Once the subfolder exists, getCloudSyncDir must return the same folder.
            QCOMPARE(CloudFolders::getCloudSyncDir(2, false, {}), folder);
            return;
        }
        QCOMPARE(folder, QString());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Google Drive Fehler"));
        if (result == 7) {
            QCOMPARE(
                boxes.last().text,
                QStringLiteral("Der Google Drive Unterordner Apps/Harventis konnte nicht angelegt werden. "
                               "Überprüfen Sie Ihre Schreibrechte auf den Ordner %1.\nDie automatische "
                               "Synchronisation ist nicht möglich.")
                    .arg(home(setting)));
        }
    }

    // Cloud 0 gives 1 and clears the folder passed in, even one that held text before.
    // getCloudSyncDir then gives an empty path, with no box when silent and one box otherwise.
    void noCloudChosen()
    {
        QString folder = QStringLiteral("x");
        QCOMPARE(CloudFolders::getCloudFolder(0, folder, false, true, {}), 1);
        QCOMPARE(folder, QString());
        MessageBoxRecorder boxes;
        QCOMPARE(CloudFolders::getCloudSyncDir(0, true, {}), QString());
        QVERIFY(boxes.isEmpty());
        QCOMPARE(CloudFolders::getCloudSyncDir(0, false, {}), QString());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Automatische Synchronisation"));
    }
};

RVZ_TEST_MAIN(TestCloudFolders)
#include "tst_cloudfolders.moc"

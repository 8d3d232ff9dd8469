/*
 * Tests the photo album upload dialog with Qt Test: its built form, how stored settings and the
 * server data file decide its first choices, where the password is kept, how the form follows the
 * user, the photo count, reading and unscrambling the server access file, and the installation's
 * folder id. A temporary dir is set as the program folder, where the server data file is written
 * before a dialog is built and removed after it. initTestCase fills one diary with three reports
 * and their photos. init empties the settings before every test function. Each dialog is built
 * while a FakeSecretStore is in scope to take the password. scramble writes server lines in the
 * form the dialog unscrambles, with the key stored in the settings.
 */
#include "FakeSecretStore.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "platform/SystemClock.h"
#include "resources/RvzResources.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"
#include "script/album/PhotoAlbumServerAccess.h"

#include "DiaryFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Key used by scramble and written to the settings under PhotoAlbumServerKey before a dialog reads
// a server file, so writing and reading use the same key.
constexpr int SchemeKey = 23;

// Writes each UTF-16 code unit as its value plus key in hex, zero-padded to four digits: 'A'
// (0x41) with key 23 gives 0x58, written "0058". A sum above 0xffff is not cut and gives five
// digits.
QString scramble(const QString& text, int key = SchemeKey)
{
    QString line;
    for (const QChar c : text)
        line += QStringLiteral("%1").arg(c.unicode() + key, 4, 16, QLatin1Char('0'));
    return line;
}

// A server data file: 15 lines, the host, user and password scrambled in
// lines 4, 10 and 15, every other line the filler given for it.
QByteArray serverFile(const QString& host, const QString& user, const QString& password,
                      const QMap<int, QByteArray>& fillers = {})
{
    QByteArray data;
    for (int line = 1; line <= 15; ++line) {
        if (line == 4)
            data += scramble(host).toLatin1();
        else if (line == 10)
            data += scramble(user).toLatin1();
        else if (line == 15)
            data += scramble(password).toLatin1();
        else
            data += fillers.value(line, QByteArray("f") + QByteArray::number(line * 7919, 16));
        // Every line ends in a newline, the last one too, so the data holds exactly 15 lines.
        data += '\n';
    }
    return data;
}

} // namespace

// The upload dialog: its form, its settings, the photo count, the maker's
// server access data and the installation's folder id.
class TestPhotoAlbumUploadDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> m_diary;
    // Program folder for the whole run: the dialog looks for its server data file here. The script
    // folder is set to its sibling ../Scripts, outside this dir.
    QTemporaryDir m_program;

    MXVDocument* doc() const { return m_diary->document(); }

    // Finds a child widget by object name. A missing name gives null and a warning, so a renamed
    // widget shows up by name in the test log.
    template <class T> static T* get(QWidget& dialog, const char* name)
    {
        auto* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }

    // Clears and syncs the settings so each test function starts from none stored.
    static void clearSettings()
    {
        QSettings settings;
        settings.clear();
        settings.sync();
    }

    void writeServerFile(const QByteArray& data)
    {
        const QString path = m_program.filePath(QStringLiteral("Qt5Ssd.dll"));
        // A folder left at this path by serverData's folder row would stop the file from opening,
        // so it is removed first.
        QDir(path).removeRecursively();
        // The QFile closes when it leaves scope, so the data is on disk before the caller builds a
        // dialog.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

private slots:
    // Runs once before all test functions. The program and script folders must be set before any
    // dialog is built.
    void initTestCase()
    {
        RvzResources::init();
        QVERIFY(m_program.isValid());
        // settingsRead and formFollowsTheUser expect the cleaned form of this path as the folder
        // of the shipped layout scripts.
        MXVScriptEnv::setScriptFolder(m_program.filePath(QStringLiteral("../Scripts")));
        MXVPhotoAlbumUploadDialog::setProgramFolder(m_program.path());
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(m_diary->isValid());
        // Three reports; photos of all five categories, also in the report not chosen.
        for (int id : {10, 11, 12})
            QVERIFY(m_diary->insert(QStringLiteral("entry"), {{"id", id}, {"number", QString::number(id)}}));
        // Photo ids count up from 1. Report 10 has types 1, 2, 5, 5 and 6, report 11 has types 3
        // and 4, and report 12 has types 1, 2 and 3.
        int photo = 1;
        const QList<QPair<int, int>> photos = {{10, 1}, {10, 2}, {10, 5}, {10, 5}, {11, 3},
                                               {11, 4}, {12, 1}, {12, 2}, {12, 3}, {10, 6}};
        for (const auto& [entry, type] : photos)
            QVERIFY(m_diary->insert(QStringLiteral("entry_photo"),
                                    {{"id", photo++}, {"entry_id", entry}, {"type", type}, {"pos", photo}}));
        // Rebuilds the document's models after the rows were inserted directly into the tables.
        doc()->deleteModels();
        doc()->createModels();
    }

    // Resets the statics set above and the clock, so nothing leaks into later test objects.
    void cleanupTestCase()
    {
        m_diary.reset();
        MXVScriptEnv::setScriptFolder(QString());
        MXVPhotoAlbumUploadDialog::setProgramFolder(QString());
        SystemClock::setNowSource({});
    }

    // Runs before every test function.
    void init() { clearSettings(); }

    // Builds a dialog for reports 10 and 11 and checks its titles, texts, ranges and the state
    // before any upload.
    void formAsBuilt()
    {
        FakeSecretStore store;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {10, 11});
        // At least the form's size; more where its texts need it.
        QVERIFY(dialog.width() >= 444 && dialog.height() >= 461);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Fotoalbum hochladen"));
        QVERIFY(!dialog.windowIcon().availableSizes().isEmpty());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* layouts = get<QComboBox>(dialog, "fotoLayout_");
        QStringList texts;
        for (int i = 0; i < layouts->count(); ++i)
            texts << layouts->itemText(i);
        QCOMPARE(texts, QStringList({"Foto-Tabelle mit Texten", "Foto-Spalte mit Texten",
                                     "Foto-Spalte nur mit Foto-Kommentaren", "Eigenes Layout wählen"}));
        QCOMPARE(get<QLabel>(dialog, "lblFotoLayout_")->text(), QStringLiteral("Fotoalbum-Layout:"));
        // Report 10 gives 4 photos (types 1, 2, 5, 5) and report 11 gives 2. The type 6 photo is
        // not counted, so the total is 6, not 7.
        QCOMPARE(get<QLabel>(dialog, "lblPhotoCnt")->text(),
                 QStringLiteral("Das Fotoalbum umfasst 6 Fotos."));
        QCOMPARE(get<QLabel>(dialog, "lblPhotosPerPage")->text(), QStringLiteral("Fotos pro Seite:"));
        auto* spin = get<QSpinBox>(dialog, "spinBoxPhotosPerPage");
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 9999);
        // The spin box starts at the photo count, 6 here.
        QCOMPARE(spin->value(), 6);
        QCOMPARE(spin->minimumSize(), QSize(50, 20));
        QCOMPARE(spin->maximumSize(), QSize(50, 20));
        QCOMPARE(get<QRadioButton>(dialog, "rbtHarventisServer_")->text(),
                 QStringLiteral("Harventis Server"));
        QCOMPARE(get<QRadioButton>(dialog, "rbtCustomServer_")->text(), QStringLiteral("Eigener Server"));
        QVERIFY(get<QFrame>(dialog, "frame")->minimumWidth() >= 400);
        QCOMPARE(get<QLabel>(dialog, "lblHost")->text(), QStringLiteral("Host"));
        QCOMPARE(get<QLabel>(dialog, "lblFilename_3")->text(), QStringLiteral("z.B.: ftp.example.com"));
        QCOMPARE(get<QLabel>(dialog, "lblUserID")->text(), QStringLiteral("User-ID"));
        QCOMPARE(get<QLabel>(dialog, "lblPassword")->text(), QStringLiteral("Passwort"));
        QCOMPARE(get<QLineEdit>(dialog, "password_")->echoMode(), QLineEdit::Password);
        QCOMPARE(get<QLabel>(dialog, "lblFilename")->text(), QStringLiteral("Ziel-Dateiname \n(inkl. Pfad)"));
        QCOMPARE(get<QLabel>(dialog, "lblFilename_2")->text(),
                 QStringLiteral("z.B.: projekte/projekt-1/fotos.html"));
        QCOMPARE(get<QCheckBox>(dialog, "rememberPassword_")->text(), QStringLiteral("Passwort speichern"));
        auto* bar = get<QProgressBar>(dialog, "progressBar_");
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->maximum(), 100);
        QVERIFY(!bar->isTextVisible());
        auto* status = get<QLabel>(dialog, "lblProgressBar_");
        QVERIFY(status->text().isEmpty());
        QCOMPARE(status->alignment(), Qt::AlignCenter);
        QVERIFY(status->font().bold());
        auto* upload = get<QPushButton>(dialog, "upload_");
        auto* close = get<QPushButton>(dialog, "closeDialog_");
        QCOMPARE(upload->text(), QStringLiteral("Hochladen"));
        QCOMPARE(close->text(), QStringLiteral("Beenden"));
        QVERIFY(upload->isEnabled());
        QVERIFY(!upload->icon().isNull() && !close->icon().isNull());
        // Nothing runs: "Beenden" closes at once.
        close->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Each row gives the settings stored before the dialog is built, what it should then show, and
    // whether a good server data file lies in the program folder.
    void settingsRead_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ownServer");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("serverData"); // a good server data file beside the program
        // Shipped layout scripts are photoalbum plus a suffix: "-tab" for index 0, "-ot" for index
        // 2, and arg("") gives photoalbum.upload.js for index 1.
        const QString shipped = QStringLiteral("{scripts}/photoalbum%1.upload.js");
        QTest::newRow("nothing stored")
            << QVariantMap() << 0 << shipped.arg("-tab") << false << QString() << false << true;
        // Only 1 picks the maker's server here. The other stored value, 7, checks the own server,
        // while writeSettings writes 2 for it.
        QTest::newRow("serverSelection 7: own server")
            << QVariantMap{{"PhotoAlbumUploadDialog/serverSelection", 7},
                           {"PhotoAlbumUploadDialog/Host", "ftp.example.org"},
                           {"PhotoAlbumUploadDialog/remember", true}}
            << 0 << shipped.arg("-tab") << true << "ftp.example.org" << true << true;
        QTest::newRow("serverSelection 1") << QVariantMap{{"PhotoAlbumUploadDialog/serverSelection", 1}} << 0
                                           << shipped.arg("-tab") << false << QString() << false << true;
        QTest::newRow("own layout with index 3")
            << QVariantMap{{"PhotoAlbumUploadDialog/Layout-Index", 3},
                           {"PhotoAlbumUploadDialog/Layout", "/srv/eigen/layout.js"}}
            << 3 << "/srv/eigen/layout.js" << false << QString() << false << true;
        // A stored layout path is used only with index 3. With index 1 the shipped script wins.
        QTest::newRow("stored layout ignored with index 1")
            << QVariantMap{{"PhotoAlbumUploadDialog/Layout-Index", 1},
                           {"PhotoAlbumUploadDialog/Layout", "/srv/eigen/layout.js"}}
            << 1 << shipped.arg("") << false << QString() << false << true;
        QTest::newRow("index 2") << QVariantMap{{"PhotoAlbumUploadDialog/Layout-Index", 2}} << 2
                                 << shipped.arg("-ot") << false << QString() << false << true;
        // Without server data the maker's server cannot be reached: the own server is chosen.
        QTest::newRow("no server data")
            << QVariantMap() << 0 << shipped.arg("-tab") << true << QString() << false << false;
        QTest::newRow("no server data, serverSelection 1")
            << QVariantMap{{"PhotoAlbumUploadDialog/serverSelection", 1}} << 0 << shipped.arg("-tab") << true
            << QString() << false << false;
    }

    // Stores the row's settings, places or removes the server file, then compares the new dialog's
    // choices.
    void settingsRead()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, layout);
        QFETCH(QString, path);
        QFETCH(bool, ownServer);
        QFETCH(QString, host);
        QFETCH(bool, remember);
        QFETCH(bool, serverData);
        {
            QSettings settings;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                settings.setValue(it.key(), it.value());
            settings.setValue(QLatin1String(SettingsKeys::PhotoAlbumServerKey), SchemeKey);
        }
        const QString serverPath = m_program.filePath(QStringLiteral("Qt5Ssd.dll"));
        if (serverData)
            writeServerFile(serverFile(QStringLiteral("ftp.fotos.test"), QStringLiteral("album"),
                                       QStringLiteral("kennwort")));
        else
            QFile::remove(serverPath);
        FakeSecretStore store;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {10});
        // The file is removed right after the dialog is built, so anything checked below comes
        // from what the dialog read while it was built.
        QFile::remove(serverPath);
        auto* maker = get<QRadioButton>(dialog, "rbtHarventisServer_");
        auto* note = get<QLabel>(dialog, "lblServerData");
        QVERIFY(note);
        QCOMPARE(maker->isEnabled(), serverData);
        QCOMPARE(note->isHidden(), serverData);
        if (!serverData) {
            QCOMPARE(note->text(), QStringLiteral("Für den Harventis-Server sind keine Zugangsdaten "
                                                  "hinterlegt. Das Fotoalbum kann nur auf einen eigenen "
                                                  "Server hochgeladen werden."));
            // A click on the disabled choice changes nothing.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTest::mouseClick(maker, Qt::LeftButton);
            QVERIFY(!maker->isChecked());
        }
        QCOMPARE(get<QComboBox>(dialog, "fotoLayout_")->currentIndex(), layout);
        // The expected path puts the cleaned script folder in place of {scripts}.
        const QString expected = QString(path).replace(
            QLatin1String("{scripts}"), QDir::cleanPath(m_program.filePath(QStringLiteral("../Scripts"))));
        QCOMPARE(dialog.layoutScriptPath(), expected);
        QCOMPARE(get<QRadioButton>(dialog, "rbtCustomServer_")->isChecked(), ownServer);
        QCOMPARE(get<QRadioButton>(dialog, "rbtHarventisServer_")->isChecked(), !ownServer);
        QCOMPARE(get<QFrame>(dialog, "frame")->isEnabled(), ownServer);
        QCOMPARE(get<QLineEdit>(dialog, "host_")->text(), host);
        QVERIFY(get<QLineEdit>(dialog, "userID_")->text().isEmpty());
        QVERIFY(get<QLineEdit>(dialog, "filename_")->text().isEmpty());
        QCOMPARE(get<QCheckBox>(dialog, "rememberPassword_")->isChecked(), remember);
    }

    // Covers a remembered and a forgotten password with a keyring, and a remembered one without a
    // keyring.
    void passwordStaysOutOfTheSettings_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("keyring");
        QTest::newRow("remembered") << true << true;
        QTest::newRow("not remembered") << false << true;
        QTest::newRow("remembered without a keyring") << true << false;
    }

    // Fills the own server form, writes the settings and checks the password only in the secret
    // store, never in the settings or their file.
    void passwordStaysOutOfTheSettings()
    {
        QFETCH(bool, remember);
        QFETCH(bool, keyring);
        const QString key = QStringLiteral("PhotoAlbumUploadDialog/LIP");
        FakeSecretStore store;
        store.unavailable = !keyring;
        // An old secret under the same key checks that writing replaces it, or empties it when the
        // password is not remembered.
        store.secrets.insert(key, QStringLiteral("alt"));
        {
            MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {10});
            get<QRadioButton>(dialog, "rbtCustomServer_")->setChecked(true);
            get<QLineEdit>(dialog, "host_")->setText(QStringLiteral("ftp.example.org"));
            get<QLineEdit>(dialog, "userID_")->setText(QStringLiteral("bauleiter"));
            get<QLineEdit>(dialog, "password_")->setText(QStringLiteral("Geheim 1"));
            get<QLineEdit>(dialog, "filename_")->setText(QStringLiteral("projekte/fotos.html"));
            get<QCheckBox>(dialog, "rememberPassword_")->setChecked(remember);
            // The inner scope ends this dialog before the settings are read and the next dialog is
            // built.
            dialog.writeSettings();
        }
        QSettings settings;
        QCOMPARE(settings.value(key).toString(), QString());
        QCOMPARE(settings.value("PhotoAlbumUploadDialog/serverSelection").toInt(), 2);
        QCOMPARE(settings.value("PhotoAlbumUploadDialog/Host").toString(), QStringLiteral("ftp.example.org"));
        QCOMPARE(settings.value("PhotoAlbumUploadDialog/remember").toBool(), remember);
        // sync writes the settings to disk before the raw file is opened, so the search for
        // "Geheim" sees what was written.
        QFile file(settings.fileName());
        settings.sync();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Geheim"));
        if (keyring)
            QCOMPARE(store.secrets.value(key), remember ? QStringLiteral("Geheim 1") : QString());
        // The next dialog shows it only when it was remembered (for the run without a keyring).
        MXVPhotoAlbumUploadDialog again(nullptr, doc(), {10});
        QCOMPARE(get<QLineEdit>(again, "password_")->text(),
                 remember ? QStringLiteral("Geheim 1") : QString());
        QCOMPARE(get<QRadioButton>(again, "rbtCustomServer_")->isChecked(), true);
        // The maker's server is written as 1.
        get<QRadioButton>(again, "rbtHarventisServer_")->setChecked(true);
        again.writeSettings();
        QCOMPARE(QSettings().value("PhotoAlbumUploadDialog/serverSelection").toInt(), 1);
    }

    // A plain-text password left in the settings from before is shown by the dialog, moved into
    // the secret store and removed from the settings.
    void clearPasswordMovesIntoTheKeyring()
    {
        const QString key = QStringLiteral("PhotoAlbumUploadDialog/LIP");
        {
            QSettings settings;
            settings.setValue(key, QStringLiteral("klartext"));
            settings.setValue("PhotoAlbumUploadDialog/remember", true);
        }
        FakeSecretStore store;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {10});
        QCOMPARE(get<QLineEdit>(dialog, "password_")->text(), QStringLiteral("klartext"));
        QCOMPARE(store.secrets.value(key), QStringLiteral("klartext"));
        QCOMPARE(QSettings().value(key).toString(), QString());
    }

    // Checks that the form reacts to the user's choices: the server frame, the photos per page and
    // the layout file dialog.
    void formFollowsTheUser()
    {
        FakeSecretStore store;
        FileDialogRecorder files;
        // With server data both servers are offered.
        QSettings().setValue(QLatin1String(SettingsKeys::PhotoAlbumServerKey), SchemeKey);
        writeServerFile(serverFile(QStringLiteral("ftp.fotos.test"), QStringLiteral("album"),
                                   QStringLiteral("kennwort")));
        {
            MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {10, 12});
            QFile::remove(m_program.filePath(QStringLiteral("Qt5Ssd.dll")));
            // Reports 10 and 12 give 4 + 3 = 7 photos. Building the dialog also writes 7 to the
            // document as photos per page.
            QCOMPARE(dialog.photoCount(), 7);
            QCOMPARE(doc()->getPhotoAlbumPhotosPerPage(), 7);
            auto* frame = get<QFrame>(dialog, "frame");
            QVERIFY(!frame->isEnabled());
            get<QRadioButton>(dialog, "rbtCustomServer_")->setChecked(true);
            QVERIFY(frame->isEnabled());
            get<QRadioButton>(dialog, "rbtHarventisServer_")->setChecked(true);
            QVERIFY(!frame->isEnabled());

            // Each change of the spin box goes straight into the document.
            get<QSpinBox>(dialog, "spinBoxPhotosPerPage")->setValue(3);
            QCOMPARE(doc()->getPhotoAlbumPhotosPerPage(), 3);

            auto* layouts = get<QComboBox>(dialog, "fotoLayout_");
            // The own layout chosen in its file dialog, then cancelled.
            files.enqueue(QStringLiteral("/srv/eigen/meins.js"));
            // setCurrentIndex does not emit activated, since Qt emits it only for user choices, so
            // the signal is emitted by hand to open the file dialog.
            layouts->setCurrentIndex(3);
            emit layouts->activated(3);
            QCOMPARE(dialog.layoutScriptPath(), QStringLiteral("/srv/eigen/meins.js"));
            QCOMPARE(files.last().caption, QStringLiteral("Layout-Datei auswählen"));
            QCOMPARE(files.last().filter, QStringLiteral("Fotoalbum Layout Dateien (*.js)"));
            QCOMPARE(QDir::fromNativeSeparators(files.last().directory),
                     QDir::cleanPath(m_program.filePath(QStringLiteral("../Scripts"))) + QLatin1Char('/'));
            // A cancelled file dialog leaves the layout path empty; it does not keep the earlier
            // path.
            files.enqueueCancel();
            emit layouts->activated(3);
            QCOMPARE(dialog.layoutScriptPath(), QString());
            emit layouts->activated(1);
            QVERIFY(dialog.layoutScriptPath().endsWith(QLatin1String("/Scripts/photoalbum.upload.js")));
        }
        // Opened again: the count again, whatever was chosen before.
        MXVPhotoAlbumUploadDialog again(nullptr, doc(), {10, 12});
        QCOMPARE(get<QSpinBox>(again, "spinBoxPhotosPerPage")->value(), 7);
        QCOMPARE(doc()->getPhotoAlbumPhotosPerPage(), 7);
    }

    // The count of the chosen reports' photos is what their five photo
    // lists hold.
    void photoCountMatchesThePhotoLists_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("one") << QList<int>{10};
        QTest::newRow("two") << QList<int>{11, 12};
        QTest::newRow("all") << QList<int>{10, 11, 12};
        QTest::newRow("none") << QList<int>{};
    }

    // Adds the row counts of each chosen report's five photo lists and compares the sum with the
    // static count and with a dialog's count. No reports gives 0 on both sides.
    void photoCountMatchesThePhotoLists()
    {
        QFETCH(QList<int>, ids);
        int fromLists = 0;
        for (int id : ids) {
            for (MXVSqlTableModel* model :
                 {doc()->modelEntryPhoto1(id), doc()->modelEntryPhoto2(id), doc()->modelEntryPhoto3(id),
                  doc()->modelEntryPhoto4(id), doc()->modelEntryPhoto5(id)}) {
                // Every row is fetched before rowCount, so each list's full size is added.
                model->fetchAll();
                fromLists += model->rowCount();
            }
        }
        QCOMPARE(MXVPhotoAlbumUploadDialog::countPhotos(ids), fromLists);
        FakeSecretStore store;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), ids);
        QCOMPARE(dialog.countAlbumPhotos(), fromLists);
    }

    void serverData_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("15 good lines") << serverFile(QStringLiteral("ftp.fotos.test"),
                                                     QStringLiteral("album"), QStringLiteral("kennwort"))
                                       << false << 0 << QStringList{"ftp.fotos.test", "album", "kennwort"};
        QTest::newRow("values trimmed")
            << serverFile(QStringLiteral(" ftp.fotos.test "), QStringLiteral("album\t"), QStringLiteral("k"))
            << false << 0 << QStringList{"ftp.fotos.test", "album", "k"};
        QTest::newRow("empty third line")
            << serverFile(QStringLiteral("ftp.fotos.test"), QStringLiteral("album"),
                          QStringLiteral("kennwort"), {{3, QByteArray()}})
            << false << 3 << QStringList();
        QTest::newRow("host of blanks")
            << serverFile(QStringLiteral("   "), QStringLiteral("album"), QStringLiteral("kennwort")) << false
            << 3 << QStringList();
        QTest::newRow("too short") << QByteArray("a\nb\nc\n") << false << 3 << QStringList();
        QTest::newRow("no file") << QByteArray() << false << 1 << QStringList();
        QTest::newRow("a folder of that name") << QByteArray() << true << 2 << QStringList();
    }

    // Reads the server access data from each row's file and checks the status and, only on
    // success, the three trimmed values.
    void serverData()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, folder);
        QFETCH(int, status);
        QFETCH(QStringList, values);
        QSettings().setValue(QLatin1String(SettingsKeys::PhotoAlbumServerKey), SchemeKey);
        const QString path = m_program.filePath(QStringLiteral("Qt5Ssd.dll"));
        // Clears both a file and a folder left by an earlier row before this row's case is set up.
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (folder)
            QVERIFY(QDir().mkpath(path));
        else if (!file.isEmpty())
            writeServerFile(file);
        FakeSecretStore store;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {10});
        // The server data path is the fixed file name in the program folder.
        QCOMPARE(MXVPhotoAlbumUploadDialog::serverDataPath(), path);
        QString host, user, password;
        dialog.readServerAccess(&host, &user, &password);
        QCOMPARE(dialog.serverDataStatus(), status);
        if (status == 0)
            QCOMPARE((QStringList{host, user, password}), values);
        // From here on only failed rows: a good file written afterwards must not be read, and the
        // status and the empty values must stay as they were.
        if (status == 0)
            return;
        // A failed reading stays failed: a good file now is not read.
        writeServerFile(serverFile(QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")));
        QString host2, user2, password2;
        dialog.readServerAccess(&host2, &user2, &password2);
        QCOMPARE(dialog.serverDataStatus(), status);
        QVERIFY(host2.isEmpty() && user2.isEmpty() && password2.isEmpty());
        // Leaves the path empty so later tests start without server data.
        QFile::remove(path);
        QDir(path).removeRecursively();
    }

    // Rows cover groups that are not hex numbers, a short last group, values below the key, an
    // empty line and a round trip through scramble with non-ASCII text.
    void unscramble_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("no number, then one") << "zz9!0058" << 23 << "A";
        QTest::newRow("three groups") << "0041004200ff" << 0 << QStringLiteral("AB\u00ff");
        QTest::newRow("short last group") << "00580fa" << 23 << QStringLiteral("A\u00e3");
        QTest::newRow("below the key") << "0041000a" << 23 << "*";
        QTest::newRow("empty") << "" << 5 << "";
        QTest::newRow("round trip") << scramble(QStringLiteral("Straße 5")) << SchemeKey
                                    << QStringLiteral("Straße 5");
    }

    // The static reader takes the key as an argument; the dialog's reader takes it from the
    // settings, so the key is stored first and both must agree.
    void unscramble()
    {
        QFETCH(QString, line);
        QFETCH(int, key);
        QFETCH(QString, text);
        QCOMPARE(PhotoAlbumServerAccess::unscrambleLine(line, key), text);
        QSettings().setValue(QLatin1String(SettingsKeys::PhotoAlbumServerKey), key);
        QCOMPARE(MXVPhotoAlbumUploadDialog::unscrambleLine(line), text);
    }

    // The id is the last eight decimal digits of the current seconds since the epoch, so
    // 1765432109 gives "65432109". A time with only seven digits gives a seven-digit id.
    void folderId_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("id");
        QTest::newRow("1,700,000,000") << qint64(1700000000) << "00000000";
        QTest::newRow("1,765,432,109") << qint64(1765432109) << "65432109";
        QTest::newRow("only 7 digits") << qint64(1234567) << "1234567";
    }

    void folderId()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, id);
        // The 999 extra milliseconds check that the id uses whole seconds and is not rounded up.
        SystemClock::setNowSource([seconds] { return QDateTime::fromSecsSinceEpoch(seconds).addMSecs(999); });
        QCOMPARE(MXVPhotoAlbumUploadDialog::newUserFolderId(), id);
        FakeSecretStore store;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {10});
        bool created = false;
        const QString made = dialog.userFolderId(&created);
        QVERIFY(created);
        const QString key = QLatin1String(SettingsKeys::PhotoAlbumUploadUserFolder);
        // Only an eight-digit id is kept in the settings. A shorter one makes userFolderId return
        // empty and store nothing, though it still reports one as created.
        if (id.size() == 8) {
            QCOMPARE(made, id);
            QCOMPARE(QSettings().value(key).toString(), id);
            // Kept: the next call finds it.
            SystemClock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(1899999999); });
            QCOMPARE(dialog.userFolderId(&created), id);
            QVERIFY(!created);
        } else {
            QVERIFY(made.isEmpty());
            QVERIFY(!QSettings().contains(key));
        }
        // Restores the real clock for the next row.
        SystemClock::setNowSource({});
    }
};

// The moc output included below holds the meta-object code that Q_OBJECT needs, through which Qt
// Test finds the private slots it runs as test functions.
RVZ_TEST_MAIN(TestPhotoAlbumUploadDialog)
#include "tst_photoalbumuploaddialog.moc"

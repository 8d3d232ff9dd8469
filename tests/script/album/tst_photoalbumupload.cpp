/*
 * Drives the photo album upload dialog end to end against a local FTP test server. Each test
 * checks the server's file tree, its command log, the message boxes recorded instead of shown, and
 * the settings written. initTestCase builds one document that every test shares: three reports and
 * their photos. init clears the settings, removes the server data file and starts a fresh server,
 * and cleanup stops it. Helpers fill the own-server or maker-server form, click "Hochladen",
 * answer the success dialog through ModalDriver and wait for the handler's ftpDone signal when an
 * upload chain actually started.
 */
#include "AlbumBrowserCheck.h"
#include "DesktopRecorder.h"
#include "FakeSecretStore.h"
#include "FileDialogRecorder.h"
#include "FtpTestServer.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "platform/SystemClock.h"
#include "resources/RvzResources.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVFtpHandler.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"
#include "script/album/MXVPhotoAlbumUploadSuccessDialog.h"
#include "script/album/PhotoAlbumUploadRules.h"

#include "DiaryFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The FTP commands the server received, "CWD projekte" and so on, without logins.
QStringList commands(const QString& log)
{
    QStringList found;
    // A line counts when it holds "<- " and an upper-case verb. The argument group is optional, so
    // a bare "LIST" matches with an empty second capture. MultilineOption lets $ end each log
    // line, not only the whole log.
    static const QRegularExpression line(QStringLiteral("<- ([A-Z]+)(?: (.*))?$"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(log);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString verb = m.captured(1);
        // Login, transfer-mode and session chatter is dropped, so the expected lists stay the same
        // whichever of these steps the client sends.
        if (verb == QLatin1String("USER") || verb == QLatin1String("PASS") || verb == QLatin1String("TYPE") ||
            verb == QLatin1String("PASV") || verb == QLatin1String("EPSV") || verb == QLatin1String("QUIT") ||
            verb == QLatin1String("FEAT") || verb == QLatin1String("OPTS") || verb == QLatin1String("PWD") ||
            verb == QLatin1String("SYST"))
            continue;
        // Listings are named by what they ask for, whichever command the client chose.
        const QString name =
            verb == QLatin1String("MLSD") || verb == QLatin1String("NLST") ? QStringLiteral("LIST") : verb;
        // Arguments are trimmed, and a verb without one stands alone. For example "<- CWD
        // projekte " gives "CWD projekte", and "<- MLSD" gives "LIST".
        found << (m.captured(2).trimmed().isEmpty() ? name
                                                    : name + QLatin1Char(' ') + m.captured(2).trimmed());
    }
    return found;
}

// Lists every entry below root, hidden ones included, as sorted relative paths with a trailing
// slash on folders. A folder projekte holding fotos.html gives "projekte/" and
// "projekte/fotos.html". An empty root gives an empty list.
QStringList tree(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << QDir(root).relativeFilePath(path) +
                       (QFileInfo(path).isDir() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

// Creates the parent folders first. Returns true only when the file opened and every byte was
// written; the file closes when it goes out of scope.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Each character becomes four zero-padded hex digits of its code plus key. For example, "A" (0x41)
// with key 31 (0x1F) gives "0060", so the result is four times as long as the text.
QString scramble(const QString& text, int key)
{
    QString line;
    for (const QChar c : text)
        line += QStringLiteral("%1").arg(c.unicode() + key, 4, 16, QLatin1Char('0'));
    return line;
}

} // namespace

// "Hochladen": the album built by an upload layout and sent to a real FTP
// server, with its folders, clashes, clean-up, progress and cancelling.
class TestPhotoAlbumUpload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    // One document for the whole run, created in initTestCase and destroyed in cleanupTestCase.
    std::unique_ptr<MXVDocument> m_document;
    // Replaced in every init and reset in cleanup, so server files and command logs never carry
    // over between tests; refusedPage swaps in its own before starting it.
    std::unique_ptr<FtpTestServer> m_server;
    FakeSecretStore m_secrets;
    // The two reports most uploads cover: 1000 with three photos and 1001 with two.
    const QList<int> m_reports{1000, 1001};
    // Report with 101 photo rows, used for the photo limit of the maker's server.
    static constexpr int ManyPhotosReport = 2000;

    MXVDocument* doc() const { return m_document.get(); }
    QString root() const { return m_server->root(); }

    // Looks a child up by object name. When the name is missing it logs a warning naming the
    // widget and returns null.
    template <class T> static T* get(QWidget& dialog, const char* name)
    {
        auto* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }

    // Adds a row through the fixture helper to the document's own database.
    static bool insert(const QString& table, const QVariantMap& values)
    {
        return DiaryFixture::insertRow(*MXVDocument::getDatabase(), table, values);
    }

    // Stores a plain 80×60 picture in the document and links an entry_photo row to it. pos equals
    // id, so photos sort by id, and caption and comment carry the id. Returns false when the image
    // gets no id or the row fails.
    bool photo(int id, int entryId, int type, const QColor& color)
    {
        QPixmap picture(80, 60);
        picture.fill(color);
        const int imageId = doc()->insertImage(picture);
        return imageId >= 0 &&
               insert("entry_photo", {{"id", id},
                                      {"entry_id", entryId},
                                      {"pos", id},
                                      {"type", type},
                                      {"photo_image_id", imageId},
                                      {"caption", QStringLiteral("Foto %1").arg(id)},
                                      {"comment", QStringLiteral("Größe prüfen %1").arg(id)}});
    }

    // The own-server form filled for the test server.
    void ownServer(MXVPhotoAlbumUploadDialog& dialog, const QString& target, int perPage = 3)
    {
        // The handler is pointed at the test server's port before anything else, since the form
        // itself carries only the host.
        dialog.ftpHandler()->setPort(m_server->port());
        get<QRadioButton>(dialog, "rbtCustomServer_")->setChecked(true);
        get<QLineEdit>(dialog, "host_")->setText(QStringLiteral("127.0.0.1"));
        get<QLineEdit>(dialog, "userID_")->setText(QStringLiteral("tester"));
        get<QLineEdit>(dialog, "password_")->setText(QStringLiteral("secret"));
        get<QLineEdit>(dialog, "filename_")->setText(target);
        // Photos per page set the page count. With five photos and three per page,
        // ownServerTwoPages expects fotos.html and fotos_1.html.
        get<QSpinBox>(dialog, "spinBoxPhotosPerPage")->setValue(perPage);
    }

    // Only the port and the radio button are set; host and login come from the file written by
    // serverDataFile.
    void makerServer(MXVPhotoAlbumUploadDialog& dialog)
    {
        dialog.ftpHandler()->setPort(m_server->port());
        get<QRadioButton>(dialog, "rbtHarventisServer_")->setChecked(true);
    }

    // Clicks "Hochladen" and, when the chain started, waits for its end.
    // successButton: what the success dialog is left with, empty when none may come.
    static void upload(MXVPhotoAlbumUploadDialog& dialog, const char* successButton = nullptr,
                       QString* url = nullptr)
    {
        // The spy is connected before the click, so an ftpDone from the chain started by that
        // click is seen.
        QSignalSpy done(dialog.ftpHandler(), &MXVFtpHandler::ftpDone);
        if (successButton) {
            // The success dialog is modal and opens inside the chain, so its handler must be
            // registered before the click. It copies the URL field before pressing the button.
            ModalDriver::whenModal<MXVPhotoAlbumUploadSuccessDialog>(
                [successButton, url](MXVPhotoAlbumUploadSuccessDialog* success) {
                    if (url)
                        *url = success->findChild<QLineEdit*>(QStringLiteral("url_"))->text();
                    ModalDriver::click(*success, successButton);
                });
        }
        get<QPushButton>(dialog, "upload_")->click();
        // A click that stops at once, by refused input, a cancelled question or a clash, leaves
        // the button enabled and nothing is waited for. Otherwise the wait runs up to 60 s for
        // ftpDone.
        if (!get<QPushButton>(dialog, "upload_")->isEnabled())
            QVERIFY(done.wait(60000));
    }

    void serverDataFile(const QString& host)
    {
        const int key = 31;
        QSettings().setValue(QLatin1String(SettingsKeys::PhotoAlbumServerKey), key);
        QByteArray data;
        for (int line = 1; line <= 15; ++line) {
            if (line == 4)
                data += scramble(host, key).toLatin1();
            else if (line == 10)
                data += scramble(QStringLiteral("tester"), key).toLatin1();
            else if (line == 15)
                data += scramble(QStringLiteral("secret"), key).toLatin1();
            else
                data += "x" + QByteArray::number(line);
            data += '\n';
        }
        QVERIFY(writeFile(m_temp.filePath(QStringLiteral("program/Qt5Ssd.dll")), data));
    }

    // File names of the images the document prepared for its latest upload, sorted so they can be
    // added to an expected tree.
    QStringList uploadImageNames() const
    {
        QStringList names;
        for (const QString& path : doc()->getImageFiles4Upload())
            names << QFileInfo(path).fileName();
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        RvzResources::init();
        const QString tmp = m_temp.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        // Temporary pages built by the layouts go below the test's own folder instead of the
        // system one.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        MXVScriptEnv::setScriptFolder(qEnvironmentVariable("RVZ_SOURCE_DIR") +
                                      QStringLiteral("/src/script/scripts"));
        QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("program"))));
        MXVPhotoAlbumUploadDialog::setProgramFolder(m_temp.filePath(QStringLiteral("program")));

        m_document = std::make_unique<MXVDocument>();
        {
            // The recorder is scoped so that boxes raised while creating the document are
            // swallowed and never reach the tests' recorders.
            MessageBoxRecorder boxes;
            QVERIFY(doc()->newDocument(false));
        }
        QSqlQuery query(*MXVDocument::getDatabase());
        // Entries left by the new document are removed, so exactly the three reports below exist.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM entry")));
        QVERIFY(insert("entry", {{"id", 1000}, {"number", "001"}, {"inspection_date", "2026-11-02"}}));
        QVERIFY(insert("entry", {{"id", 1001}, {"number", "002"}, {"inspection_date", "2026-11-03"}}));
        QVERIFY(insert("entry",
                       {{"id", ManyPhotosReport}, {"number", "003"}, {"inspection_date", "2026-11-04"}}));
        // Report 1000 gets photos 1 to 3 and report 1001 gets 4 and 5, each with its own type and
        // colour: five pictures in m_reports.
        QVERIFY(photo(1, 1000, 1, Qt::red));
        QVERIFY(photo(2, 1000, 2, Qt::green));
        QVERIFY(photo(3, 1000, 5, Qt::blue));
        QVERIFY(photo(4, 1001, 3, Qt::cyan));
        QVERIFY(photo(5, 1001, 4, Qt::magenta));
        // 101 rows without pictures, ids 100 to 200, for the limit check in
        // makerServerLimitAndMissingData.
        for (int i = 0; i < 101; ++i)
            QVERIFY(insert("entry_photo",
                           {{"id", 100 + i}, {"entry_id", ManyPhotosReport}, {"pos", i}, {"type", 1}}));
        // Models are rebuilt after the direct inserts, so the document sees the new rows.
        doc()->deleteModels();
        doc()->createModels();
        QVERIFY(doc()->isValid());
    }

    void cleanupTestCase()
    {
        // The server goes first, then models, connection and document. The global script folder,
        // program folder and clock source are reset so they do not outlive this class.
        m_server.reset();
        doc()->deleteModels();
        doc()->closeDiaryConnection();
        m_document.reset();
        MXVScriptEnv::setScriptFolder(QString());
        MXVPhotoAlbumUploadDialog::setProgramFolder(QString());
        SystemClock::setNowSource({});
    }

    void init()
    {
        QSettings settings;
        // Cleared and synced, so no remembered host, layout, server selection or folder id leaks
        // from an earlier test.
        settings.clear();
        settings.sync();
        // Without this file the maker's server has no data; tests that need it write it again.
        QFile::remove(m_temp.filePath(QStringLiteral("program/Qt5Ssd.dll")));
        m_server = std::make_unique<FtpTestServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
    }

    void cleanup() { m_server.reset(); }

    void targets_data()
    {
        QTest::addColumn<QString>("typed");
        // The fetched list is compared in this order against the fields of the parsed target.
        QTest::addColumn<QStringList>("names"); // first page, base, suffix, folder, image folder
        QTest::newRow("example") << "projekte/projekt-1/fotos.html"
                                 << QStringList{"fotos.html", "fotos", "html", "projekte/projekt-1",
                                                "fotos_images"};
        // With no suffix, ".htm" is added and the folder is ".".
        QTest::newRow("no suffix") << "fotos"
                                   << QStringList{"fotos.htm", "fotos", "htm", ".", "fotos_images"};
        // An upper-case ".HTML" is not taken as the suffix: the page becomes "fotos.HTML.htm",
        // while base and image folder differ as listed.
        QTest::newRow("suffix in capitals")
            << "fotos.HTML" << QStringList{"fotos.HTML.htm", "fotos", "htm", ".", "fotos.HTML_images"};
        // A path ending in a slash keeps the folder and gets the default page name.
        QTest::newRow("folder only") << "projekte/"
                                     << QStringList{"harventis-fotoalbum.htm", "harventis-fotoalbum", "htm",
                                                    "projekte", "harventis-fotoalbum_images"};
        // A backslash separates folder and file just as a slash does.
        QTest::newRow("htm") << "a\\b.htm" << QStringList{"b.htm", "b", "htm", "a", "b_images"};
    }

    void targets()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        const PhotoAlbumUploadRules::Target t = PhotoAlbumUploadRules::target(typed);
        QCOMPARE((QStringList{t.firstPageName, t.baseName, t.suffix, t.folderPath, t.imageFolderName}),
                 names);
    }

    void hosts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ftp");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "example.org"
                               << "ftp://example.org"
                               << "http://example.org/fotos.htm";
        QTest::newRow("with scheme") << "ftp://example.org"
                                     << "ftp://example.org"
                                     << "http://example.org/fotos.htm";
        QTest::newRow("ftp host name") << "ftp.example.org"
                                       << "ftp://ftp.example.org"
                                       << "http://ftp.example.org/fotos.htm";
        QTest::newRow("blanks") << "  ftp://example.org  "
                                << "ftp://example.org"
                                << "http://example.org/fotos.htm";
        QTest::newRow("scheme in capitals") << "FTP://example.org"
                                            << "FTP://example.org"
                                            << "http://example.org/fotos.htm";
    }

    void hosts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ftp);
        QFETCH(QString, address);
        QCOMPARE(PhotoAlbumUploadRules::ftpHost(typed), ftp);
        // The address is built from the FTP form with folder "." and the page name, so no folder
        // appears in the expected URL.
        QCOMPARE(
            PhotoAlbumUploadRules::ownServerAddress(ftp, QStringLiteral("."), QStringLiteral("fotos.htm")),
            address);
        // The handler gets the host as made.
        MessageBoxRecorder boxes;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        get<QRadioButton>(dialog, "rbtCustomServer_")->setChecked(true);
        get<QLineEdit>(dialog, "host_")->setText(typed);
        get<QLineEdit>(dialog, "userID_")->setText(QStringLiteral("tester"));
        get<QLineEdit>(dialog, "password_")->setText(QStringLiteral("secret"));
        get<QLineEdit>(dialog, "filename_")->setText(QStringLiteral("fotos"));
        // Nothing listens there: the chain fails at connecting, and is not waited for.
        dialog.ftpHandler()->setPort(1);
        get<QPushButton>(dialog, "upload_")->click();
        QCOMPARE(dialog.ftpHandler()->host, ftp);
    }

    void ownServerTwoPages()
    {
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        // Two reports at three photos per page give two pages below two folders that do not exist
        // yet.
        ownServer(dialog, QStringLiteral("projekte/projekt-1/fotos.html"), 3);
        QList<int> progress;
        // Every value the bar takes is collected for the order check at the end.
        connect(get<QProgressBar>(dialog, "progressBar_"), &QProgressBar::valueChanged,
                [&progress](int value) { progress << value; });
        // "startBrowser_" makes the success dialog open the album's address, which DesktopRecorder
        // catches.
        upload(dialog, "startBrowser_");

        // The one box is the question about the missing path, and the two folders are made after
        // it.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Warnung"));
        QCOMPARE(boxes.last().text, QStringLiteral("Der Pfad \n projekte/projekt-1 \nexistiert nicht auf dem "
                                                   "Server!\nSollen die nötigen Ordner angelegt werden?"));
        QStringList expected{"projekte/", "projekte/projekt-1/", "projekte/projekt-1/fotos.html",
                             "projekte/projekt-1/fotos_1.html", "projekte/projekt-1/fotos_images/"};
        const QStringList images = uploadImageNames();
        // Ten image files for the five photos, each expected in the image folder.
        QCOMPARE(images.size(), 10);
        for (const QString& image : images)
            expected << QStringLiteral("projekte/projekt-1/fotos_images/") + image;
        expected.sort();
        QCOMPARE(tree(root()), expected);
        // The uploaded pages link to each other and to the pictures by their remote names.
        QFile first(root() + QStringLiteral("/projekte/projekt-1/fotos.html"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(first.readAll());
        QVERIFY(html.contains(QLatin1String("href=\"fotos_1.html\"")));
        QVERIFY(html.contains(QLatin1String("src=\"fotos_images/")));
        // The uploaded album works in a browser.
        if (!AlbumBrowserCheck::chromium().isEmpty()) {
            const QStringList findings =
                AlbumBrowserCheck::browse(root() + QStringLiteral("/projekte/projekt-1/fotos.html"),
                                          m_temp.filePath(QStringLiteral("profile")));
            QVERIFY2(findings.contains(QStringLiteral("DONE")), qPrintable(findings.join(QLatin1Char('\n'))));
            for (const QString& finding : findings)
                QVERIFY2(!finding.startsWith(QLatin1String("FAIL")), qPrintable(finding));
            QVERIFY(findings.contains(QStringLiteral("PAGES 2")));
        }
        // The local pages are gone.
        QVERIFY(!QFileInfo::exists(doc()->lastScriptTempFile()));
        // chopped(5) removes ".html" from the first temporary page, so this names the second page;
        // both local pages must be deleted after the upload.
        QVERIFY(!QFileInfo::exists(doc()->lastScriptTempFile().chopped(5) + QStringLiteral("_1.html")));
        QCOMPARE(desktop.urls,
                 QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/projekte/projekt-1/fotos.html"))});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(get<QLabel>(dialog, "lblProgressBar_")->text(), QStringLiteral("Hochladen beendet."));
        // Progress over the whole album, never back, up to the end.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
        // A value may drop back to 0 when the bar is reset, but otherwise it never falls.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY2(progress.at(i) >= progress.at(i - 1) || progress.at(i) == 0,
                     qPrintable(QString::number(i)));

        // The command order: into the folders (made once asked), list, pages, image folder, pictures.
        QStringList order = commands(m_server->log());
        // Each folder is tried with CWD, made with MKD after that fails, and entered again. The
        // listing follows, then both pages before the image folder.
        QStringList head = order.mid(0, 10);
        QCOMPARE(head, (QStringList{"CWD projekte", "MKD projekte", "CWD projekte", "CWD projekt-1",
                                    "MKD projekt-1", "CWD projekt-1", "LIST", "STOR fotos.html",
                                    "STOR fotos_1.html", "CWD fotos_images"}));
        // The image folder goes the same way, and the ten pictures are stored after it.
        QCOMPARE(order.mid(10, 2), (QStringList{"MKD fotos_images", "CWD fotos_images"}));
        QCOMPARE(order.mid(12).filter(QStringLiteral("STOR")).size(), 10);
        // Settings were written, the password not among them.
        QSettings settings;
        QCOMPARE(settings.value("PhotoAlbumUploadDialog/Host").toString(), QStringLiteral("127.0.0.1"));
        // 2 is the value kept for the own server here, and "LIP" stays empty although a password
        // was typed.
        QCOMPARE(settings.value("PhotoAlbumUploadDialog/serverSelection").toInt(), 2);
        QCOMPARE(settings.value("PhotoAlbumUploadDialog/LIP").toString(), QString());
    }

    // A page the server does not store ends the upload; the album stays here.
    void refusedPage_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("452") << "452 Insufficient storage space";
        QTest::newRow("451") << "451 Requested action aborted: local error in processing";
    }

    void refusedPage()
    {
        QFETCH(QString, reply);
        // A fresh server is needed because the refusal must be set before start, and init's server
        // is already running.
        m_server = std::make_unique<FtpTestServer>();
        m_server->refuseUpload(QStringLiteral("fotos_1.html"), reply);
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        MessageBoxRecorder boxes;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        ownServer(dialog, QStringLiteral("fotos.html"), 3);
        // A success dialog would count the album as uploaded.
        bool succeeded = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &dialog, [&succeeded] {
            if (auto* success =
                    qobject_cast<MXVPhotoAlbumUploadSuccessDialog*>(QApplication::activeModalWidget())) {
                succeeded = true;
                success->reject();
            }
        });
        watch.start(20);
        // No success button is given, since a success dialog must not come.
        upload(dialog);
        watch.stop();

        QVERIFY(!succeeded);
        QStringList texts;
        for (const auto& box : boxes.requests())
            texts << box.title + QLatin1String(": ") + box.text;
        // Exactly two boxes: the FTP error carrying the server's reply, then the failure notice.
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.first().startsWith(QLatin1String("FTP-Fehler: ")) && texts.first().contains(reply),
                 qPrintable(texts.join(QLatin1Char('\n'))));
        QCOMPARE(texts.last(), QStringLiteral("Fotoalbum hochladen: Hochladen fehlgeschlagen."));
        QCOMPARE(get<QLabel>(dialog, "lblProgressBar_")->text(), QStringLiteral("Hochladen fehlgeschlagen."));
        QVERIFY(get<QPushButton>(dialog, "upload_")->isEnabled());
        QVERIFY(dialog.result() != QDialog::Accepted);
        // The refused page is missing, and so is the image folder, since pages go up before it.
        QVERIFY(!tree(root()).contains(QStringLiteral("fotos_1.html")));
        QVERIFY(!tree(root()).contains(QStringLiteral("fotos_images/")));
        // The pictures stay on this computer; the pages, temporary either way, are built anew.
        QCOMPARE(uploadImageNames().size(), 10);
        for (const QString& image : doc()->getImageFiles4Upload())
            QVERIFY2(QFileInfo::exists(image), qPrintable(image));
    }

    void intoTheLoginFolder()
    {
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        // An image folder that exists already is entered and filled.
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/fotos_images")));
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {1001});
        // Report 1001 alone at ten per page gives one page. "fotos" without a suffix becomes
        // fotos.htm in the login folder, so no folder question is asked.
        ownServer(dialog, QStringLiteral("fotos"), 10);
        QString url;
        upload(dialog, "closeDialog_", &url);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(url, QStringLiteral("http://127.0.0.1/fotos.htm"));
        // "closeDialog_" leaves the browser unopened; the URL comes from the success dialog's
        // field.
        QVERIFY(desktop.urls.isEmpty());
        QStringList expected{"fotos.htm", "fotos_images/"};
        for (const QString& image : uploadImageNames())
            expected << QStringLiteral("fotos_images/") + image;
        expected.sort();
        QCOMPARE(tree(root()), expected);
        // The existing image folder is not made again.
        QVERIFY(!commands(m_server->log()).contains(QStringLiteral("MKD fotos_images")));
    }

    void clashes_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("warning");
        // Each row puts one clashing entry on the server: a folder with the first page's name, or
        // a file with the image folder's name.
        QTest::newRow("folder named like the first page")
            << "fotos.html" << QString()
            << "Hochladen nicht möglich, da ein Verzeichnis mit dem Namen fotos.html existiert!";
        QTest::newRow("file named like the image folder")
            << QString() << "fotos_images"
            << "Hochladen nicht möglich, da eine Datei mit dem Namen fotos_images existiert!";
    }

    void clashes()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, warning);
        if (!folder.isEmpty())
            QVERIFY(QDir().mkpath(root() + QLatin1Char('/') + folder));
        if (!file.isEmpty())
            QVERIFY(writeFile(root() + QLatin1Char('/') + file, "schon da"));
        // The tree is taken before, since a clash must leave the server untouched.
        const QStringList before = tree(root());
        MessageBoxRecorder boxes;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        ownServer(dialog, QStringLiteral("fotos.html"));
        upload(dialog);
        QCOMPARE(tree(root()), before);
        // Nothing is stored, and the box texts show an error followed by the cancel notice.
        QVERIFY(!m_server->log().contains(QLatin1String("STOR")));
        QStringList texts;
        for (const auto& box : boxes.requests())
            texts << box.title + QLatin1String(": ") + box.text;
        QCOMPARE(texts, (QStringList{QStringLiteral("Fehler: ") + warning,
                                     QStringLiteral("Fotoalbum hochladen: Hochladen abgebrochen.")}));
        QCOMPARE(get<QLabel>(dialog, "lblProgressBar_")->text(), QStringLiteral("Hochladen abgebrochen."));
        QVERIFY(get<QPushButton>(dialog, "upload_")->isEnabled());
        // The dialog stays open and unaccepted, with the button ready for another try.
        QCOMPARE(dialog.result(), 0);
    }

    void noToTheFolderQuestion()
    {
        MessageBoxRecorder boxes;
        // "Nein" to the folder question for "neu" must stop before anything is made.
        boxes.enqueue(QMessageBox::No);
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        ownServer(dialog, QStringLiteral("neu/fotos.html"));
        upload(dialog);
        // No folder is made and no file stored, so the server root stays empty.
        QCOMPARE(tree(root()), QStringList());
        QVERIFY(!m_server->log().contains(QLatin1String("MKD")));
        QCOMPARE(boxes.last().title, QStringLiteral("Fotoalbum hochladen"));
        QCOMPARE(boxes.last().text, QStringLiteral("Hochladen fehlgeschlagen."));
        QCOMPARE(get<QLabel>(dialog, "lblProgressBar_")->text(), QStringLiteral("Hochladen fehlgeschlagen."));
        QVERIFY(get<QPushButton>(dialog, "upload_")->isEnabled());
    }

    void makerServerKeepsItsFolder()
    {
        // Server data for the local host, and a web host used only for the address shown after
        // success.
        serverDataFile(QStringLiteral("127.0.0.1"));
        QSettings().setValue(QStringLiteral("PhotoAlbumServer/WebHost"), QStringLiteral("fotos.example.com"));
        // A fixed clock makes the folder id that the upload keeps predictable; it is expected as
        // 65432109.
        SystemClock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(1765432109); });
        const QString id = QStringLiteral("65432109");
        const QString key = QLatin1String(SettingsKeys::PhotoAlbumUploadUserFolder);

        // The server is away: no folder id is kept.
        m_server->stop();
        {
            MessageBoxRecorder boxes;
            MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
            makerServer(dialog);
            upload(dialog);
            QCOMPARE(boxes.last().text, QStringLiteral("Hochladen fehlgeschlagen."));
            QVERIFY(!QSettings().contains(key));
        }
        QVERIFY(m_server->start());
        QString url;
        {
            MessageBoxRecorder boxes;
            MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
            makerServer(dialog);
            upload(dialog, "closeDialog_", &url);
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        }
        QCOMPARE(QSettings().value(key).toString(), id);
        // The address is built from the web host setting and the kept id.
        QCOMPARE(url, QStringLiteral("https://fotos.example.com/rivuvoroziz/fotos/65432109/index.html"));
        // The album goes to www/<id>/ with index.html as its first page.
        QStringList expected{"www/", "www/" + id + "/", "www/" + id + "/index.html",
                             "www/" + id + "/index_images/"};
        const QStringList images = uploadImageNames();
        for (const QString& image : images)
            expected << "www/" + id + "/index_images/" + image;
        expected.sort();
        QCOMPARE(tree(root()), expected);
        // A first upload into a new folder deletes nothing.
        QVERIFY(!commands(m_server->log()).contains(QStringLiteral("DELE")));

        // The second upload empties the folder and its image folder first.
        QVERIFY(writeFile(root() + "/www/" + id + "/alt.html", "alt"));
        // The log length is noted, so only the second upload's commands are read.
        const int before = m_server->log().size();
        {
            MessageBoxRecorder boxes;
            MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {1000});
            makerServer(dialog);
            upload(dialog, "closeDialog_");
        }
        const QStringList second = commands(m_server->log().mid(before));
        QStringList dele = second.filter(QRegularExpression(QStringLiteral("^DELE ")));
        // Two deletions, the stray file and the old index.html, plus one for each picture of the
        // first album.
        QCOMPARE(dele.size(), 2 + images.size());
        // The second upload starts by listing the kept folder.
        QCOMPARE(second.first(), QStringLiteral("LIST www/") + id);
        const int cdWww = second.indexOf(QStringLiteral("CWD www"));
        // Entering www for the upload comes only after the last deletion; the image folder is
        // listed too, later on.
        QVERIFY(cdWww > second.lastIndexOf(QRegularExpression(QStringLiteral("^DELE "))));
        QVERIFY(second.indexOf(QStringLiteral("LIST www/%1/index_images").arg(id)) > 0);
        QVERIFY(!tree(root()).contains("www/" + id + "/alt.html"));
        QVERIFY(tree(root()).contains("www/" + id + "/index.html"));
    }

    void makerServerLimitAndMissingData()
    {
        // 101 photos: "Abbrechen" ends before anything is built, sent or written.
        serverDataFile(QStringLiteral("127.0.0.1"));
        {
            MessageBoxRecorder boxes;
            // "Abbrechen" to the 101-photo notice must end before any page is built.
            boxes.enqueue(QMessageBox::Cancel);
            MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {ManyPhotosReport});
            makerServer(dialog);
            const QString before = doc()->lastScriptTempFile();
            upload(dialog);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Fotoalbum hochladen"));
            QCOMPARE(boxes.last().text,
                     QStringLiteral("Ihr Fotoalbum enthält 101 Fotos\nAuf den Harventis-Server "
                                    "können maximal 100 Fotos hochgeladen werden.\nEs werden "
                                    "also nicht alle Fotos hochgeladen."));
            QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Ok), QStringLiteral("Fotoalbum hochladen"));
            QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Cancel), QStringLiteral("Abbrechen"));
            // An unchanged temporary page name shows no layout ran, and no settings were written.
            QCOMPARE(doc()->lastScriptTempFile(), before);
            QVERIFY(!QSettings().contains(QStringLiteral("PhotoAlbumUploadDialog/serverSelection")));
            QVERIFY(get<QPushButton>(dialog, "upload_")->isEnabled());
        }
        // No command reached the server.
        QVERIFY(commands(m_server->log()).isEmpty());
        // No server data file: the empty fallback host is refused.
        QFile::remove(m_temp.filePath(QStringLiteral("program/Qt5Ssd.dll")));
        MessageBoxRecorder boxes;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        makerServer(dialog);
        upload(dialog);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehlende Eingabe"));
        QCOMPARE(boxes.last().text, QStringLiteral("Sie müssen einen Hostnamen eingeben!"));
        // The dialog reports status 1 here.
        QCOMPARE(dialog.serverDataStatus(), 1);
    }

    // A wrong password on one's own server: the server's refusal and the
    // failed upload, and nothing about the maker's server data (missing
    // here), neither when the dialog offered only the own server nor after a
    // try on the maker's server.
    void ownServerWrongPassword_data()
    {
        QTest::addColumn<bool>("makerServerTried");
        QTest::newRow("maker's server not offered") << false;
        QTest::newRow("after a try on the maker's server") << true;
    }

    void ownServerWrongPassword()
    {
        QFETCH(bool, makerServerTried);
        MessageBoxRecorder boxes;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {1001});
        // init removed the server data file, so the dialog starts with status 1.
        QCOMPARE(dialog.serverDataStatus(), 1);
        if (makerServerTried) {
            makerServer(dialog);
            // A try on the maker's server is refused for the missing host before any connection,
            // and its box is cleared.
            upload(dialog);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("Sie müssen einen Hostnamen eingeben!"));
            boxes.clear();
        }
        ownServer(dialog, QStringLiteral("fotos.html"));
        // The wrong password must fail at login, after PASS and before any STOR.
        get<QLineEdit>(dialog, "password_")->setText(QStringLiteral("falsch"));
        upload(dialog);
        QStringList titles;
        for (const auto& box : boxes.requests())
            titles << box.title;
        // Exactly two boxes, with no third about the maker's server data.
        QCOMPARE(titles, (QStringList{"FTP-Fehler", "Fotoalbum hochladen"}));
        QVERIFY2(boxes.requests().at(0).text.contains(QLatin1String("Anmeldung abgelehnt: 530")),
                 qPrintable(boxes.requests().at(0).text));
        // The error shows the 530 refusal but not the typed password.
        QVERIFY(!boxes.requests().at(0).text.contains(QLatin1String("falsch")));
        QCOMPARE(boxes.last().text, QStringLiteral("Hochladen fehlgeschlagen."));
        QCOMPARE(get<QLabel>(dialog, "lblProgressBar_")->text(), QStringLiteral("Hochladen fehlgeschlagen."));
        QVERIFY(m_server->log().contains(QLatin1String("PASS")));
        QVERIFY(!m_server->log().contains(QLatin1String("STOR")));
        QVERIFY(get<QPushButton>(dialog, "upload_")->isEnabled());
    }

    // A clean-up listing that failed never turns a later listing into a clean-up.
    void failedCleanupDeletesNothingLater()
    {
        serverDataFile(QStringLiteral("127.0.0.1"));
        // A kept folder id with no folder on the server, so the clean-up listing fails and the
        // upload fails.
        QSettings().setValue(QLatin1String(SettingsKeys::PhotoAlbumUploadUserFolder),
                             QStringLiteral("11112222"));
        QVERIFY(writeFile(root() + QStringLiteral("/ablage/plan.pdf"), "plan"));
        QVERIFY(writeFile(root() + QStringLiteral("/ablage/notiz.txt"), "notiz"));
        MessageBoxRecorder boxes;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), {1001});
        makerServer(dialog);
        upload(dialog);
        QCOMPARE(boxes.last().text, QStringLiteral("Hochladen fehlgeschlagen."));
        boxes.clear();
        // The same dialog then uploads into a folder that already holds two foreign files.
        ownServer(dialog, QStringLiteral("ablage/fotos.html"));
        upload(dialog, "closeDialog_");
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/ablage/plan.pdf")));
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/ablage/notiz.txt")));
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/ablage/fotos.html")));
        // All foreign files survive, and no DELE was sent at all.
        QVERIFY(!m_server->log().contains(QLatin1String("DELE")));
    }

    // A layout that never reports its page count after one that reported several.
    void pageCountOfALayoutThatTellsNothing()
    {
        const QString own = m_temp.filePath(QStringLiteral("eigen/still.upload.js"));
        // Writes one page through the script API without reporting a page count.
        QVERIFY(writeFile(own, "var f = document.getFreeTempFile('html');\n"
                               "Rvz.writeTextFile(f, '<!DOCTYPE html><p>eine Seite</p>');\n"));
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        ownServer(dialog, QStringLiteral("a/fotos.html"), 1);
        // "Ja" answers the question about the missing folder "a".
        boxes.enqueue(QMessageBox::Yes);
        upload(dialog, "closeDialog_");
        // The built-in layout at one photo per page reported five pages.
        QCOMPARE(doc()->getPhotoAlbumPageCnt(), 5);
        // The dialog closed after its success; a new one for the second album.
        MXVPhotoAlbumUploadDialog second(nullptr, doc(), m_reports);
        ownServer(second, QStringLiteral("b/fotos.html"), 1);
        auto* secondLayouts = get<QComboBox>(second, "fotoLayout_");
        files.enqueue(own);
        // Index 3 plus activated opens the file dialog, which returns the own script.
        secondLayouts->setCurrentIndex(3);
        emit secondLayouts->activated(3);
        boxes.enqueue(QMessageBox::Yes);
        upload(second, "closeDialog_");
        QStringList b = tree(root() + QStringLiteral("/b"));
        // Only the single page is uploaded; the earlier count of five is not reused for this
        // layout.
        QCOMPARE(b, (QStringList{"fotos.html", "fotos_images/"}));
    }

    void ownLayoutFromTheSettingsIsConfirmed()
    {
        const QString own = m_temp.filePath(QStringLiteral("eigen/gemerkt.upload.js"));
        QVERIFY(writeFile(own, "Rvz.album.buildUpload('column');\n"));
        {
            QSettings settings;
            // Settings remember an own layout at index 3 and an earlier host.
            settings.setValue("PhotoAlbumUploadDialog/Layout-Index", 3);
            settings.setValue("PhotoAlbumUploadDialog/Layout", own);
            settings.setValue("PhotoAlbumUploadDialog/Host", "alt.example.org");
        }
        MessageBoxRecorder boxes;
        // "Nein" to the confirmation of the remembered script must stop the upload.
        boxes.enqueue(QMessageBox::No);
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        ownServer(dialog, QStringLiteral("fotos.html"));
        const QString before = doc()->lastScriptTempFile();
        upload(dialog);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fotoalbum hochladen"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Das eigene Layout-Script\n%1\nwird ausgeführt. Fortsetzen?").arg(own));
        // No page was built and the remembered host was not overwritten.
        QCOMPARE(doc()->lastScriptTempFile(), before);
        QCOMPARE(QSettings().value("PhotoAlbumUploadDialog/Host").toString(),
                 QStringLiteral("alt.example.org"));
        // Nothing reached the server.
        QVERIFY(commands(m_server->log()).isEmpty());

        // Chosen in this dialog: no question.
        FileDialogRecorder files;
        files.enqueue(own);
        // Choosing the script anew in this dialog needs no confirmation.
        emit get<QComboBox>(dialog, "fotoLayout_")->activated(3);
        boxes.clear();
        upload(dialog, "closeDialog_");
        QVERIFY(boxes.isEmpty());
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/fotos.html")));
    }

    void cancelledWhileSending()
    {
        MessageBoxRecorder boxes;
        MXVPhotoAlbumUploadDialog dialog(nullptr, doc(), m_reports);
        ownServer(dialog, QStringLiteral("fotos.html"));
        QSignalSpy done(dialog.ftpHandler(), &MXVFtpHandler::ftpDone);
        bool closed = false;
        // The user closes while the first page goes up.
        connect(dialog.ftpHandler(), &MXVFtpHandler::ftpPutStarted, &dialog, [&] {
            if (closed)
                return;
            closed = true;
            // "Ja" is queued for the cancel question the close button raises.
            boxes.enqueue(QMessageBox::Yes);
            get<QPushButton>(dialog, "closeDialog_")->click();
        });
        get<QPushButton>(dialog, "upload_")->click();
        QVERIFY(done.wait(60000));
        QVERIFY(closed);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Wollen Sie das Hochladen des Fotoalbums wirklich abbrechen?"));
        // The cancelled dialog is rejected, and the image folder was never reached.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(get<QLabel>(dialog, "lblProgressBar_")->text(), QStringLiteral("Hochladen abgebrochen."));
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/fotos_images")));

        // "Nein" leaves the chain running; the close button asks nothing.
        MXVPhotoAlbumUploadDialog other(nullptr, doc(), m_reports);
        ownServer(other, QStringLiteral("zwei/fotos.html"));
        boxes.clear();
        // "Ja" answers the folder question for "zwei" raised by the upload click.
        boxes.enqueue(QMessageBox::Yes);
        QSignalSpy otherDone(other.ftpHandler(), &MXVFtpHandler::ftpDone);
        get<QPushButton>(other, "upload_")->click();
        // "Nein" to the cancel question keeps the chain running, as the disabled upload button
        // shows.
        boxes.enqueue(QMessageBox::No);
        get<QPushButton>(other, "closeDialog_")->click();
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Wollen Sie das Hochladen des Fotoalbums wirklich abbrechen?"));
        QVERIFY(!get<QPushButton>(other, "upload_")->isEnabled());
        boxes.clear();
        other.show();
        // Closing the window asks nothing more, and the dialog ends rejected.
        other.close();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(other.result(), int(QDialog::Rejected));
    }
};

RVZ_TEST_MAIN(TestPhotoAlbumUpload)
#include "tst_photoalbumupload.moc"

/*
 * Tests the main window's help menu, its welcome and tips dialogs, the sample project, the help
 * pages, the build-date version and about box, the update check and the image export, all on one
 * window opened in initTestCase. Qt runs the test slots in the order they are declared, and some
 * of them rely on that order. welcomePageOpensTheSampleProject creates the Projekte folder that
 * sampleProjectMissing reuses. photoDiary builds Neubau.bb2 once and caches its report ids in
 * m_photoIds for every export test. Settings are cleared at start, and the update tests remove
 * their key again before they return.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/MXVTipsWidget.h"
#include "common/MXVFileExistsDialog.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "media/MXVImageExportSelectorDialog.h"
#include "resources/RvzResources.h"

#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "FileExistsAnswerer.h"
#include "FolderFiles.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "ProgressQuestion.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace {

// Made the default locale before every test by init(), so every message text checked below is the
// German one.
const QLocale German(QLocale::German, QLocale::Germany);

// Resolves a path against the parent of the executable's folder; for a program in /opt/p/bin,
// "Help/de/index.htm" gives /opt/p/Help/de/index.htm once cleanPath has removed "bin/..".
QString programSibling(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative);
}

// A web server on 127.0.0.1 that answers every request with one status line
// and counts the requests.
class StatusServer : public QTcpServer
{
public:
    // extraHeaders is inserted verbatim ahead of Content-Type, so each header in it must end with
    // "\r\n"; the status number is sent with the fixed reason "Status" whatever its value.
    explicit StatusServer(int status, const QByteArray& extraHeaders = QByteArray())
        : m_status(status), m_extraHeaders(extraHeaders)
    {
        // One newConnection signal may stand for several sockets, so the loop drains every pending
        // connection.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // The socket is the context object, so this handler goes away together with the
                // socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces; bytes are collected until the blank line
                    // that ends the headers, and no request body is waited for.
                    m_received += socket->readAll();
                    if (!m_received.contains("\r\n\r\n"))
                        return;
                    m_received.clear();
                    // Only a complete header block counts, so a refused connection leaves requests
                    // at zero and a single check counts exactly one.
                    ++requests;
                    const QByteArray body = "<html>Rivuvoroziz</html>";
                    // The Content-Length is taken from the body itself, and "Connection: close"
                    // matches the disconnect that follows.
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\n" +
                                  m_extraHeaders + "Content-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                // Frees each socket once the peer or the server has closed it.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString address(const QString& page) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(page);
    }

    // Public so that the tests can read how many complete requests came in.
    int requests = 0;

private:
    int m_status;
    QByteArray m_extraHeaders;
    QByteArray m_received;
};

} // namespace

// Exercises help, update and image export of one shared MXVMainWindow; the temporary folder and
// the cached report ids carry state from one test slot to the next.
class TestMainWindowHelp : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    // Holds every diary and export folder made during the run; it is removed together with the
    // test object.
    QTemporaryDir m_dir;
    // Report ids of the photo diary, in ascending order; empty until photoDiary has succeeded, and
    // cleared again whenever it rebuilds.
    QList<int> m_photoIds;

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        // Looks the editor up by object name; a nullptr here would make the callers crash rather
        // than fail.
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    // Returns nullptr when no action has that object name.
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }

    // A saved diary at path with the given number of reports.
    bool savedDiary(const QString& path, int reports)
    {
        // Lives for the whole function, like the recorders around other calls that may raise
        // message boxes; its entries are never checked.
        MessageBoxRecorder quiet;
        // The open document is closed only when one is valid, so a fresh window goes straight to
        // newDocument.
        if (doc()->isValid())
            doc()->close();
        if (!doc()->newDocument(false))
            return false;
        // Adds reports through the editor until the count is reached; a count of zero or below
        // leaves the new document empty.
        while (doc()->modelEntryAll()->rowCount() < reports)
            editor()->actionNew();
        if (doc()->save(path) != MXVDocument::SaveDone)
            return false;
        // The shared change flag is reset after saving; success then still depends on the document
        // reporting exactly the path it was given.
        g_changedByUser = false;
        return doc()->filepath() == path;
    }

    QList<int> reportIds() const
    {
        QList<int> ids;
        QSqlQuery q(*MXVDocument::getDatabase());
        // Ordered by id, so ids[0] is the report that was created first.
        q.exec(QStringLiteral("SELECT id FROM entry ORDER BY id"));
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    // True only when exactly one row changed, so an unknown id gives false; the bind order follows
    // the three placeholders.
    static bool setReport(int id, const QString& number, const QString& userId)
    {
        QSqlQuery q(*MXVDocument::getDatabase());
        q.prepare(QStringLiteral("UPDATE entry SET number = ?, user_id = ? WHERE id = ?"));
        q.addBindValue(number);
        q.addBindValue(userId);
        q.addBindValue(id);
        return q.exec() && q.numRowsAffected() == 1;
    }

    // A photo row of a report with a picture of its own colour.
    bool addPhoto(int photoId, int entryId, int category)
    {
        // Each photo gets a 40 by 30 picture whose hue is photoId*37 mod 360, e.g. 7 gives 259 and
        // 20 gives 20; the exports later check this size.
        QPixmap picture(40, 30);
        picture.fill(QColor::fromHsv((photoId * 37) % 360, 200, 200));
        // insertImage has to return a positive id, otherwise no photo row is written.
        const int imageId = doc()->insertImage(picture);
        // pos is set to the photo id and type holds the category number 1 to 5 that the export
        // filters on.
        return imageId > 0 &&
               DiaryFixture::insertRow(*MXVDocument::getDatabase(), QStringLiteral("entry_photo"),
                                       {{"id", photoId},
                                        {"entry_id", entryId},
                                        {"pos", photoId},
                                        {"type", category},
                                        {"photo_image_id", imageId},
                                        {"date", QStringLiteral("2025-03-03")}});
    }

    // Neubau.bb2 with the reports 012, 013a by K1 and 014 by "../x", and photos
    // of several categories in each. Exports leave it as it is, so it is made once.
    QList<int> photoDiary()
    {
        const QString path = m_dir.filePath(QStringLiteral("Neubau.bb2"));
        // The cache counts only when the same file is still open and all three ids are cached; any
        // other open diary triggers a rebuild.
        if (doc()->isValid() && doc()->filepath() == path && m_photoIds.size() == 3)
            return m_photoIds;
        // Cleared before rebuilding, so a failure anywhere below leaves the cache empty and the
        // next call starts over.
        m_photoIds.clear();
        if (!savedDiary(path, 3))
            return {};
        const QList<int> ids = reportIds();
        // The numbers carry the " (Entwurf)" suffix; the first report has no author id and the
        // third a path-like one.
        if (ids.size() != 3 || !setReport(ids[0], QStringLiteral("012 (Entwurf)"), QString()) ||
            !setReport(ids[1], QStringLiteral("013a (Entwurf)"), QStringLiteral("K1")) ||
            !setReport(ids[2], QStringLiteral("014 (Entwurf)"), QStringLiteral("../x")))
            return {};
        // Each row is {photo id, index into ids, category}. Report 0 gets photos 7, 8 and 9 in
        // categories 1, 2 and 3, report 1 gets photo 20 in category 3 and photo 21 in category 5,
        // and report 2 gets photo 30 in category 1. Exporting reports 0 and 1 with categories 1
        // and 3 therefore picks 7, 9 and 20.
        const int photos[][3] = {{7, 0, 1}, {8, 0, 2}, {9, 0, 3}, {20, 1, 3}, {21, 1, 5}, {30, 2, 1}};
        for (const auto& p : photos)
            if (!addPhoto(p[0], ids[p[1]], p[2]))
                return {};
        // Cached only once every step above has succeeded.
        m_photoIds = ids;
        return ids;
    }

    // Category n sets bit n-1 of a five-bit array, e.g. {1, 3} sets bits 0 and 2; numbers must lie
    // between 1 and 5 for setBit.
    static QBitArray categories(std::initializer_list<int> numbers)
    {
        QBitArray bits(5);
        for (int n : numbers)
            bits.setBit(n - 1);
        return bits;
    }

    static QStringList filesIn(const QString& folder)
    {
        // Returns sorted names of files only, hidden ones included, so comparisons do not depend
        // on the order of writing and subfolders are never listed.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Removes settings left by earlier runs, including the update page address, before the
        // window reads them.
        QSettings().clear();
        QVERIFY(m_dir.isValid());
        // Set before the window opens, so the window is built under the German locale.
        QLocale::setDefault(German);
        m_window = AppTestWindow::open();
    }

    void cleanupTestCase()
    {
        // An empty folder restores the default beside the program, as
        // sampleProjectFolderBesideTheProgram checks.
        MXVMainWindow::setSampleProjectFolder(QString());
        AppTestWindow::close(m_window);
    }

    // Several tests change the default locale; this puts German back before each one.
    void init() { QLocale::setDefault(German); }

    void windowKeepsBothDialogs()
    {
        // The window keeps two tips widgets, one in plain mode and one in welcome mode, both
        // parented to it.
        QVERIFY(m_window->tipsWidget());
        QVERIFY(!m_window->tipsWidget()->isWelcomeMode());
        QCOMPARE(m_window->tipsWidget()->parentWidget(), m_window.get());
        QVERIFY(m_window->welcomeWidget());
        QVERIFY(m_window->welcomeWidget()->isWelcomeMode());
        QCOMPARE(m_window->welcomeWidget()->parentWidget(), m_window.get());
    }

    // "Tips und Tricks" and "Starthilfe" run the window's two dialogs.
    void helpMenuRunsTheDialogs_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<bool>("welcome");
        // Each row gives an action's object name and whether the welcome instance, not the tips
        // instance, must come up.
        QTest::newRow("tips") << "actionHelpHints" << false;
        QTest::newRow("welcome page") << "actionShowWelcomePage" << true;
    }

    void helpMenuRunsTheDialogs()
    {
        QFETCH(QString, actionName);
        QFETCH(bool, welcome);
        MXVTipsWidget* shown = nullptr;
        // Accepting the dialog lets the triggered action return; shown records which instance was
        // shown.
        ModalDriver::whenModal<MXVTipsWidget>([&](MXVTipsWidget* dialog) {
            shown = dialog;
            dialog->accept();
        });
        QVERIFY(action(qPrintable(actionName))->isEnabled());
        action(qPrintable(actionName))->trigger();
        // shown stays nullptr if no dialog appeared, and then the comparison fails.
        QCOMPARE(shown, welcome ? m_window->welcomeWidget() : m_window->tipsWidget());
    }

    // "Tipps anzeigen" closes the welcome page and shows the tip the tips dialog is at.
    void welcomePageShowsTheTips()
    {
        // Read beforehand, so that the comparison at the end proves the tips dialog did not
        // advance.
        const int tip = m_window->tipsWidget()->currentIndex();
        bool welcomeClosed = false;
        QString tipShown;
        ModalDriver::whenModal<MXVTipsWidget>([&](MXVTipsWidget* dialog) {
            if (!dialog->isWelcomeMode()) {
                QFAIL("the welcome page should come first");
            }
            // The handler for the tips dialog has to be registered before the click, because the
            // click opens that dialog while the welcome page's handler is still running.
            ModalDriver::whenModal<MXVTipsWidget>([&](MXVTipsWidget* tips) {
                // Read while the tips dialog is up: the welcome page must already be hidden at
                // that point.
                welcomeClosed = !m_window->welcomeWidget()->isVisible();
                tipShown = tips->findChild<QTextBrowser*>()->toPlainText();
                tips->accept();
            });
            ModalDriver::click(*dialog, "pushButtonNext");
        });
        m_window->displayWelcomePage();
        QVERIFY(welcomeClosed);
        // The shown tip is numbered from one, e.g. index 0 must start with "Nr. 1:".
        QVERIFY2(tipShown.startsWith(QStringLiteral("Nr. %1:").arg(tip + 1)), qPrintable(tipShown));
        QCOMPARE(m_window->tipsWidget()->currentIndex(), tip);
    }

    void sampleProjectFileNames_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("file");
        // Only German and Spanish have names of their own; every other language, French included,
        // falls back to Sampleproject.bb2.
        QTest::newRow("German") << German << "Musterprojekt.bb2";
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << "Ejemplo.bb2";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "Sampleproject.bb2";
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                    << "Sampleproject.bb2";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "Sampleproject.bb2";
    }

    void sampleProjectFileNames()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, file);
        // Only the language is passed, so the United Kingdom and United States rows give the same
        // name.
        QCOMPARE(MXVMainWindow::sampleProjectFileName(locale.language()), file);
    }

    void sampleProjectFolderBesideTheProgram()
    {
        MXVMainWindow::setSampleProjectFolder(QString());
        QCOMPARE(MXVMainWindow::sampleProjectFolder(), programSibling(QStringLiteral("Projekte")));
    }

    // The welcome page's link opens the sample diary without adding it to the
    // recent files, then the page closes.
    void welcomePageOpensTheSampleProject()
    {
        // The German sample with two reports is made here; sampleProjectMissing later relies on
        // this folder holding only that file.
        const QString folder = m_dir.filePath(QStringLiteral("Projekte"));
        QVERIFY(QDir().mkpath(folder));
        const QString sample = folder + QStringLiteral("/Musterprojekt.bb2");
        QVERIFY(savedDiary(sample, 2));
        // Empties the recent list; after other.bb2 is saved the list is captured, so any entry
        // added for the sample would show up in the comparison.
        for (const QString& file : m_window->recentFiles())
            m_window->removeRecentFile(file);
        QVERIFY(savedDiary(m_dir.filePath(QStringLiteral("other.bb2")), 1));
        const QStringList recent = m_window->recentFiles();
        // Set in an uncleaned form with "/../"; the check below expects the document's path in
        // clean form.
        MXVMainWindow::setSampleProjectFolder(folder + QStringLiteral("/../Projekte"));

        MessageBoxRecorder boxes;
        ModalDriver::whenModal<MXVTipsWidget>([&](MXVTipsWidget* welcome) {
            // Emitting the browser's signal with the link name stands for a click on that link.
            emit welcome->findChild<QTextBrowser*>()->anchorClicked(QUrl(QStringLiteral("openDemoProject")));
        });
        m_window->displayWelcomePage();
        QVERIFY(!m_window->welcomeWidget()->isVisible());
        QCOMPARE(doc()->filepath(), sample);
        QCOMPARE(doc()->modelEntryAll()->rowCount(), 2);
        QCOMPARE(m_window->recentFiles(), recent);
        // No box at all, so switching away from the saved other.bb2 raised no question.
        QVERIFY(boxes.isEmpty());

        // The menu entry does the same.
        QVERIFY(savedDiary(m_dir.filePath(QStringLiteral("other.bb2")), 1));
        action("actionOpenDemoProject")->trigger();
        QCOMPARE(doc()->filepath(), sample);
        QVERIFY(boxes.isEmpty());
    }

    void sampleProjectMissing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QLocale>("locale");
        // The first row names a folder that does not exist; the second finds the folder from
        // welcomePageOpensTheSampleProject, where the Spanish Ejemplo.bb2 is missing.
        QTest::newRow("no folder") << "nowhere" << German;
        // The folder holds only the German sample.
        QTest::newRow("no file of the language") << "Projekte" << QLocale(QLocale::Spanish, QLocale::Spain);
    }

    void sampleProjectMissing()
    {
        QFETCH(QString, folder);
        QFETCH(QLocale, locale);
        QVERIFY(savedDiary(m_dir.filePath(QStringLiteral("other.bb2")), 1));
        MXVMainWindow::setSampleProjectFolder(m_dir.filePath(folder));
        QLocale::setDefault(locale);
        MessageBoxRecorder boxes;
        m_window->openSampleProject();
        // Exactly one warning with German texts even for the Spanish row, and the open diary stays
        // other.bb2.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Musterprojekt öffnen"));
        QCOMPARE(boxes.last().text, QStringLiteral("Das Musterprojekt konnte nicht geöffnet werden."));
        QCOMPARE(doc()->filepath(), m_dir.filePath(QStringLiteral("other.bb2")));
    }

    // The report editor's help request opens the page of its section; the
    // program language decides the folder looked in, German pages stand in.
    void sectionHelp_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("page");
        // Sections 1, 2, 5 and 8 have their own pages, while 0 and 9 fall back to index.htm; an
        // English program language still opens the German page.
        QTest::newRow("1") << 1 << German << "Help/de/Tagesdaten.htm";
        QTest::newRow("2") << 2 << German << "Help/de/Anwesende.htm";
        QTest::newRow("5") << 5 << German << "Help/de/Ausfhrung.htm";
        QTest::newRow("8") << 8 << German << "Help/de/Maschinen.htm";
        QTest::newRow("9: start page") << 9 << German << "Help/de/index.htm";
        QTest::newRow("0: start page") << 0 << German << "Help/de/index.htm";
        QTest::newRow("English") << 1 << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                 << "Help/de/Tagesdaten.htm";
    }

    void sectionHelp()
    {
        QFETCH(int, section);
        QFETCH(QLocale, locale);
        QFETCH(QString, page);
        QLocale::setDefault(locale);
        DesktopRecorder desktop;
        emit editor()->doOpenHelp(section);
        // Exactly one URL is expected: a local file beside the program.
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(programSibling(page))});
    }

    void helpEntryAndWelcomeCourse()
    {
        DesktopRecorder desktop;
        // Called directly rather than through the action; it must open the index page before the
        // welcome page is shown.
        m_window->on_actionHelpShowHelp_triggered();
        bool stayedOpen = false;
        ModalDriver::whenModal<MXVTipsWidget>([&](MXVTipsWidget* welcome) {
            // The "startHelp" link opens the course page and the welcome page stays up; the two
            // URLs must appear in this order.
            welcome->slot_anchorClicked(QUrl(QStringLiteral("startHelp")));
            stayedOpen = welcome->isVisible();
            welcome->accept();
        });
        m_window->displayWelcomePage();
        QVERIFY(stayedOpen);
        QCOMPARE(
            desktop.urls,
            (QList<QUrl>{QUrl::fromLocalFile(programSibling(QStringLiteral("Help/de/index.htm"))),
                         QUrl::fromLocalFile(programSibling(QStringLiteral("Help/de/Kurzlehrgang.htm")))}));
    }

    // The install lays out every page the help opens, and every link between
    // the pages leads to a page that is there; the build tree has the same.
    void helpPagesAreInstalled()
    {
        QTemporaryDir prefix;
        QProcess install;
        // Installs only the help component of the build into a temporary prefix and allows 60
        // seconds for it.
        install.start(QStringLiteral(RVZ_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(RVZ_BINARY_DIR),
                       QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--component"),
                       QStringLiteral("help")});
        QVERIFY(install.waitForFinished(60000));
        // The installer's error output becomes the failure message.
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        // The names begin with "/" because they are appended to a root folder, so
        // helpPageOfSection must return them in the same form for sections 1 to 8.
        QStringList pages = {QStringLiteral("/index.htm"), QStringLiteral("/Kurzlehrgang.htm")};
        for (int section = 1; section <= 8; ++section)
            pages << MXVMainWindow::helpPageOfSection(section);
        // The same checks run on the installed copy and on the build tree beside the program.
        for (const QString& root : {prefix.path() + QStringLiteral("/Help/de"), programSibling("Help/de")}) {
            for (const QString& page : pages)
                QVERIFY2(QFileInfo(root + page).isFile(), qPrintable(root + page));
            const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
            // Not recursive, so only pages directly in the root are read.
            QDirIterator it(root, {QStringLiteral("*.htm")});
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString html = QString::fromUtf8(file.readAll());
                // Every page must declare its encoding as UTF-8.
                QVERIFY2(html.contains(QStringLiteral("<meta charset=\"utf-8\">")),
                         qPrintable(file.fileName()));
                for (auto match = link.globalMatch(html); match.hasNext();) {
                    const QString target = match.next().captured(1);
                    // Targets are resolved against the root, and each one must be an existing
                    // file.
                    QVERIFY2(QFileInfo(root + QLatin1Char('/') + target).isFile(),
                             qPrintable(file.fileName() + QStringLiteral(" -> ") + target));
                }
            }
        }
    }

    void versionFromBuildDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("version");
        // Input has the layout of the standard __DATE__ macro: English month abbreviation, day
        // padded with a space, then the year. One-digit days come out zero-padded, and unknown or
        // lower-case months or empty input give "unknown".
        QTest::newRow("day below 10") << "Mar  3 2025"
                                      << "2025-03-03";
        QTest::newRow("two-digit day") << "Dec 24 2026"
                                       << "2026-12-24";
        QTest::newRow("January") << "Jan 10 2024"
                                 << "2024-01-10";
        QTest::newRow("unknown month") << "Mrz  3 2025"
                                       << "unknown";
        QTest::newRow("lower case") << "mar  3 2025"
                                    << "unknown";
        QTest::newRow("empty") << ""
                               << "unknown";
    }

    void versionFromBuildDate()
    {
        QFETCH(QString, date);
        QFETCH(QString, version);
        QCOMPARE(MXVMainWindow::versionFromBuildDate(date), version);
    }

    void aboutBox()
    {
        MessageBoxRecorder boxes;
        action("actionHelpInfoDialog")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Rivuvoroziz"));
        // The program's own build date: this test may have been compiled on another day.
        const QString version = MXVMainWindow::programVersion();
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(version).hasMatch());
        QVERIFY2(boxes.last().text.contains(QStringLiteral("Version ") + version),
                 qPrintable(boxes.last().text));
        QVERIFY(boxes.last().text.contains(QStringLiteral("Rivuvoroziz")));
    }

    void updatePageByLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("language");
        // German, Spanish and English get their own path segment; French falls back to "/en/".
        QTest::newRow("German") << German << "/de/";
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << "/es/";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "/en/";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "/en/";
    }

    void updatePageByLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, language);
        // With the key removed the address is the https default for the locale; a stored value
        // then replaces it entirely, even with plain http.
        QSettings().remove(QLatin1String(SettingsKeys::UpdatePageAddress));
        QLocale::setDefault(locale);
        const QString page = MXVMainWindow::updatePageAddress();
        QVERIFY2(page.startsWith(QStringLiteral("https://")) && page.contains(language), qPrintable(page));
        QSettings().setValue(QLatin1String(SettingsKeys::UpdatePageAddress),
                             QStringLiteral("http://x.test/u"));
        QCOMPARE(MXVMainWindow::updatePageAddress(), QStringLiteral("http://x.test/u"));
        QSettings().remove(QLatin1String(SettingsKeys::UpdatePageAddress));
    }

    // One request per check, answered by a server on this machine.
    void updateCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        // The same offline text is expected for status 500 and for a refused connection; a 302
        // gets the "not reachable" text instead.
        const QString offline = QStringLiteral(
            "Die Prüfung auf Updates ist eine Internetverbindung erforderlich.\nBitte stellen Sie die "
            "Verbindung her und versuchen Sie es anschließend erneut.");
        QTest::newRow("200") << 200 << int(MXVMessageBox::Information)
                             << QStringLiteral("Der Updateserver ist erreichbar.");
        QTest::newRow("302 not followed")
            << 302 << int(MXVMessageBox::Critical)
            << QStringLiteral(
                   "Der Updateserver ist nicht erreichbar.\nBitte versuchen sie es später erneut.");
        QTest::newRow("500") << 500 << int(MXVMessageBox::Critical) << offline;
        QTest::newRow("connection refused") << 0 << int(MXVMessageBox::Critical) << offline;
    }

    void updateCheck()
    {
        QFETCH(int, status);
        QFETCH(int, icon);
        QFETCH(QString, text);
        // Every row sends a Location header, but only the 302 row can use it; the single counted
        // request shows that it is not followed.
        StatusServer server(status, "Location: /elsewhere.html\r\n");
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString page = server.address(QStringLiteral("update.html"));
        // The server is closed after reading its port, so the address stays valid while the
        // connection is refused.
        if (status == 0)
            server.close(); // nothing listens on the port any more
        QSettings().setValue(QLatin1String(SettingsKeys::UpdatePageAddress), page);

        MessageBoxRecorder boxes;
        action("actionUpdateTest")->trigger();
        // The check runs in the background.
        QVERIFY(boxes.isEmpty());
        // Waits up to ten seconds for exactly one box.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        QCOMPARE(boxes.last().title, QStringLiteral("Update Test"));
        QCOMPARE(int(boxes.last().icon), icon);
        QVERIFY2(boxes.last().text.startsWith(text), qPrintable(boxes.last().text));
        // A successful check must end its message with a newline followed by the page address.
        if (status == 200)
            QVERIFY2(boxes.last().text.endsWith(QLatin1Char('\n') + page), qPrintable(boxes.last().text));
        QCOMPARE(server.requests, status == 0 ? 0 : 1);
        // A short extra wait must bring neither a second box nor a second request.
        QTest::qWait(50);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(server.requests, status == 0 ? 0 : 1);
        QSettings().remove(QLatin1String(SettingsKeys::UpdatePageAddress));
    }

    // Two reports with the categories 1 and 3: exactly their photos, one file
    // each, named after diary, report, author, category and photo.
    void exportPhotos()
    {
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        const QString folder = m_dir.filePath(QStringLiteral("export"));
        QVERIFY(QDir().mkpath(folder));
        MessageBoxRecorder boxes;
        // Reports 0 and 1, categories 1 and 3, format 2, which is JPEG as exportFormats shows.
        // Names take the diary's base name, "Bericht", the number without " (Entwurf)", "-author"
        // when there is one, the category and the photo id padded to four digits. For example
        // photo 20 of 013a by K1 in category 3 gives
        // Neubau_Bericht_013a-K1_Behinderungen_0020.jpg; photos 8 and 21 are left out.
        m_window->exportImages({{ids[0], ids[1]}, categories({1, 3}), folder, 2});
        QCOMPARE(filesIn(folder), (QStringList{"Neubau_Bericht_012_Behinderungen_0009.jpg",
                                               "Neubau_Bericht_012_Leistungsstand_0007.jpg",
                                               "Neubau_Bericht_013a-K1_Behinderungen_0020.jpg"}));
        for (const QString& file : filesIn(folder)) {
            const QImage picture(folder + QLatin1Char('/') + file);
            // The pictures keep their 40 by 30 size.
            QCOMPARE(picture.size(), QSize(40, 30));
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Bilder Export"));
        QCOMPARE(boxes.last().text, QStringLiteral("3 Bilder wurden exportiert."));
    }

    // The menu entry runs the selection dialog and exports what it chose:
    // the reports numbered 12 to 13 with the categories 1 and 3, as JPEG.
    void exportThroughTheMenu()
    {
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        // The report list shows the numbers the diary now holds.
        QVERIFY(doc()->modelEntryAll()->select());
        QAction* exportAction = action("actionImagesExport");
        QVERIFY(exportAction->isEnabled());
        QCOMPARE(m_window->getCurrentEntryRow(), editor()->currentRow());
        QTemporaryDir folder;
        FileDialogRecorder dialogs;
        // The one answer in the queue is the temporary folder; exactly one file dialog must be
        // asked.
        dialogs.enqueue(folder.path());
        MessageBoxRecorder boxes;
        ModalDriver::whenModal<MXVImageExportSelectorDialog>([](MXVImageExportSelectorDialog* dialog) {
            // The selection dialog has to be parented to the main window.
            QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(g_mainWindowWidget));
            // The range 12 to 13 picks the reports numbered 012 and 013a but not 014, as the
            // expected file names show.
            dialog->findChild<QRadioButton*>(QStringLiteral("rbEntriesByRange"))->setChecked(true);
            dialog->findChild<QLineEdit*>(QStringLiteral("leFromEntry"))->setText(QStringLiteral("12"));
            dialog->findChild<QLineEdit*>(QStringLiteral("leToEntry"))->setText(QStringLiteral("13"));
            // Clearing these three boxes leaves the two categories whose photos appear in the
            // expected names.
            for (const char* name : {"cbxDeficiencies", "cbxConstructionMeasures", "cbxConstructionMaterial"})
                dialog->findChild<QCheckBox*>(QLatin1String(name))->setChecked(false);
            dialog->findChild<QRadioButton*>(QStringLiteral("rbFormatJPG"))->setChecked(true);
            ModalDriver::click(*dialog, "pbOk");
        });
        exportAction->trigger();
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(filesIn(folder.path()), (QStringList{"Neubau_Bericht_012_Behinderungen_0009.jpg",
                                                      "Neubau_Bericht_012_Leistungsstand_0007.jpg",
                                                      "Neubau_Bericht_013a-K1_Behinderungen_0020.jpg"}));
        for (const QString& file : filesIn(folder.path())) {
            QImageReader reader(folder.filePath(file));
            // Checks the written content, not only the extension.
            QCOMPARE(reader.format(), QByteArray("jpeg"));
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("3 Bilder wurden exportiert."));
    }

    // Cancelling the selection exports nothing.
    void exportThroughTheMenuCancelled()
    {
        QCOMPARE(photoDiary().size(), 3);
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        ModalDriver::whenModal<MXVImageExportSelectorDialog>(
            [](MXVImageExportSelectorDialog* dialog) { ModalDriver::click(*dialog, "pbCancel"); });
        action("actionImagesExport")->trigger();
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(boxes.count(), 0);
    }

    void exportFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("written");
        // Format 1 is PNG, 2 JPEG, 3 TIFF and 4 BMP; 0 falls back to PNG. The written column is
        // what QImageReader detects from the content.
        QTest::newRow("PNG") << 1 << ".png" << QByteArray("png");
        QTest::newRow("JPEG") << 2 << ".jpg" << QByteArray("jpeg");
        QTest::newRow("TIFF") << 3 << ".tif" << QByteArray("tiff");
        QTest::newRow("BMP") << 4 << ".bmp" << QByteArray("bmp");
        QTest::newRow("no format") << 0 << ".png" << QByteArray("png");
    }

    void exportFormats()
    {
        QFETCH(int, format);
        QFETCH(QString, extension);
        QFETCH(QByteArray, written);
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        QTemporaryDir folder;
        MessageBoxRecorder boxes;
        // Report 1 with category 5 holds only photo 21, so exactly one file, named with
        // Baustoffe_0021, is expected.
        m_window->exportImages({{ids[1]}, categories({5}), folder.path(), format});
        QCOMPARE(filesIn(folder.path()),
                 QStringList{QStringLiteral("Neubau_Bericht_013a-K1_Baustoffe_0021") + extension});
        QImageReader reader(folder.filePath(filesIn(folder.path()).value(0)));
        QCOMPARE(reader.format(), written);
    }

    // "Abbrechen" stops after the photo being written; that one still counts.
    void exportCancelled()
    {
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        QTemporaryDir folder;
        MessageBoxRecorder boxes;
        QTimer cancel;
        // Polls on every pass of the event loop until the progress dialog exists; its maximum of 3
        // is the number of selected photos. It cancels once and then stops polling.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (auto* progress = m_window->findChild<QProgressDialog*>()) {
                QCOMPARE(progress->windowTitle(), QStringLiteral("Bilder Export"));
                QCOMPARE(progress->labelText(), QStringLiteral("Bilder werden exportiert..."));
                QCOMPARE(progress->maximum(), 3);
                progress->cancel();
                cancel.stop();
            }
        });
        cancel.start(0);
        m_window->exportImages({{ids[0], ids[1]}, categories({1, 3}), folder.path(), 1});
        // A timer that has stopped proves the progress dialog was found and cancelled.
        QVERIFY(!cancel.isActive());
        // The photo being written when cancel came is still written and counted.
        QCOMPARE(filesIn(folder.path()).size(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("1 Bilder wurden exportiert."));
    }

    // An author id that looks like a path gives a file inside the folder.
    void exportNameStaysInTheFolder()
    {
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        const QString parent = m_dir.filePath(QStringLiteral("climb"));
        const QString folder = parent + QStringLiteral("/export");
        QVERIFY(QDir().mkpath(folder));
        MessageBoxRecorder boxes;
        // Report 2 has author "../x" and one photo in category 1; format 4 writes BMP.
        m_window->exportImages({{ids[2]}, categories({1}), folder, 4});
        const QStringList files = filesIn(folder);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files[0].startsWith(QStringLiteral("Neubau_Bericht_014-")) &&
                     files[0].endsWith(QStringLiteral("_Leistungsstand_0030.bmp")) &&
                     !files[0].contains(QStringLiteral("..")),
                 qPrintable(files[0]));
        // The parent holds only the export folder, and filesIn lists no folders, so any file here
        // escaped the export folder.
        QCOMPARE(filesIn(parent), QStringList());
        QCOMPARE(boxes.last().text, QStringLiteral("1 Bilder wurden exportiert."));
    }

    void exportFileNames_data()
    {
        QTest::addColumn<QString>("diary");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("photoId");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        // The rows show that " (Entwurf)" is dropped, that ids are padded to four digits (12345
        // stays whole) and that types 1 to 5 map to Leistungsstand, Mängel, Behinderungen,
        // Baumaßnahmen and Baustoffe. An unknown type drops the category part, and a number
        // without leading digits leaves the number part empty.
        QTest::newRow("draft") << "C:/Bau/Neubau.bb2"
                               << "12 (Entwurf)"
                               << "" << 7 << 2 << "Neubau_Bericht_12_Mängel_0007";
        QTest::newRow("index and author") << "/bau/Neubau.bb2"
                                          << "3a"
                                          << "K1" << 12345 << 5 << "Neubau_Bericht_3a-K1_Baustoffe_12345";
        QTest::newRow("draft with index") << "/bau/Neubau.bb2"
                                          << "12a (Entwurf)"
                                          << "" << 1 << 4 << "Neubau_Bericht_12a_Baumaßnahmen_0001";
        QTest::newRow("short rest stays") << "/bau/Neubau.bb2"
                                          << "7b"
                                          << "" << 1 << 1 << "Neubau_Bericht_7b_Leistungsstand_0001";
        QTest::newRow("no leading digits") << "/bau/Neubau.bb2"
                                           << "abc"
                                           << "K1" << 3 << 1 << "Neubau_Bericht_-K1_Leistungsstand_0003";
        // Without a diary path the name starts at "Bericht".
        QTest::newRow("no diary name") << ""
                                       << "001"
                                       << "" << 10 << 3 << "Bericht_001_Behinderungen_0010";
        QTest::newRow("unknown type") << "/bau/Neubau.bb2"
                                      << "001"
                                      << "" << 10 << 9 << "Neubau_Bericht_001_0010";
        // Only the last suffix of the diary file is removed.
        QTest::newRow("last suffix only") << "/bau/Bau.2025.bb2"
                                          << "001"
                                          << "" << 1 << 1 << "Bau.2025_Bericht_001_Leistungsstand_0001";
        // In the author id "/" and "\" become "_", "../x" becomes "__x" and a tab becomes "_".
        QTest::newRow("separators in author")
            << "/bau/Neubau.bb2"
            << "001"
            << "a/b\\c" << 1 << 1 << "Neubau_Bericht_001-a_b_c_Leistungsstand_0001";
        QTest::newRow("climbing author") << "/bau/Neubau.bb2"
                                         << "001"
                                         << "../x" << 1 << 1 << "Neubau_Bericht_001-__x_Leistungsstand_0001";
        QTest::newRow("control character")
            << "/bau/Neubau.bb2"
            << "001" << QStringLiteral("a\tb") << 1 << 1 << "Neubau_Bericht_001-a_b_Leistungsstand_0001";
    }

    void exportFileNames()
    {
        QFETCH(QString, diary);
        QFETCH(QString, number);
        QFETCH(QString, userId);
        QFETCH(int, photoId);
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(MXVMainWindow::buildImageExportFileName(diary, number, userId, photoId, type), name);
    }

    // A second export into the same folder asks for existing files; "Für
    // alle" answers the rest the same way; only files written are counted.
    void exportOverExistingFiles_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("replaced");
        QTest::addColumn<QString>("message");
        // The first export writes three files; one is deleted and rewritten without a question.
        // Keeping leaves the count at 1, replacing gives 3, and answering "for all" cuts the two
        // questions down to one.
        QTest::newRow("keep all") << "pushButtonKeepFile" << true << 1 << 0 << "1 Bilder wurden exportiert.";
        QTest::newRow("keep each") << "pushButtonKeepFile" << false << 2 << 0
                                   << "1 Bilder wurden exportiert.";
        QTest::newRow("replace all") << "pushButtonReplaceFile" << true << 1 << 2
                                     << "3 Bilder wurden exportiert.";
        QTest::newRow("replace each")
            << "pushButtonReplaceFile" << false << 2 << 2 << "3 Bilder wurden exportiert.";
    }

    void exportOverExistingFiles()
    {
        QFETCH(QString, button);
        QFETCH(bool, forAll);
        QFETCH(int, questions);
        QFETCH(int, replaced);
        QFETCH(QString, message);
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        QTemporaryDir folder;
        // Fields in order: report ids, category bits, target folder, format.
        const MXVMainWindow::ImageExportSelection selection{
            {ids[0], ids[1]}, categories({1, 3}), folder.path(), 1};
        {
            MessageBoxRecorder quiet;
            m_window->exportImages(selection);
        }
        QStringList files = filesIn(folder.path());
        QCOMPARE(files.size(), 3);
        // One file is gone, two are the user's own by now.
        QVERIFY(QFile::remove(folder.filePath(files.takeFirst())));
        for (const QString& file : files) {
            QFile own(folder.filePath(file));
            QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
            own.write("mine");
        }

        MessageBoxRecorder boxes;
        FileExistsAnswerer answerer(button, forAll);
        m_window->exportImages(selection);
        QCOMPARE(answerer.questions, questions);
        // The question names the file between fixed lines; the name ends in ".png" because format
        // 1 is used.
        QVERIFY2(answerer.texts.value(0).startsWith(
                     QStringLiteral("Es existiert bereits eine Datei\nNeubau_Bericht_")),
                 qPrintable(answerer.texts.value(0)));
        QVERIFY(answerer.texts.value(0).endsWith(
            QStringLiteral(".png\nim Zielordner.\nMöchten Sie die Datei ersetzen?")));
        QCOMPARE(filesIn(folder.path()).size(), 3);
        int mine = 0;
        for (const QString& file : files) {
            QFile own(folder.filePath(file));
            QVERIFY(own.open(QIODevice::ReadOnly));
            if (own.readAll() == "mine")
                ++mine;
        }
        // Every replaced file has lost its "mine" content.
        QCOMPARE(mine, 2 - replaced);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
    }

    // The question about an existing file takes its answer also once the
    // export has run long enough for its progress box: the box steps aside
    // while the question is up and is back when the export goes on.
    void exportQuestionTakesItsAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Enter replaces") << "Return" << true;
        QTest::newRow("Escape keeps") << "Escape" << false;
        QTest::newRow("click on Datei behalten") << "pushButtonKeepFile" << false;
        QTest::newRow("click on Datei ersetzen") << "pushButtonReplaceFile" << true;
    }

    void exportQuestionTakesItsAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        // Report 0 with categories 1 and 3 yields photos 7 and 9; the folder is filled in per
        // export.
        const MXVMainWindow::ImageExportSelection chosen{{ids[0]}, categories({1, 3}), QString(), 1};
        QTemporaryDir written;
        QTemporaryDir folder;
        MXVMainWindow::ImageExportSelection selection = chosen;
        selection.exportFolder = written.path();
        {
            MessageBoxRecorder quiet;
            // The first export writes reference copies whose bytes are compared below.
            m_window->exportImages(selection);
        }
        const QStringList names = filesIn(written.path());
        // Sorted by name, Behinderungen_0009 comes before Leistungsstand_0007, so only the second
        // file exists in the target beforehand and one question is asked.
        QCOMPARE(names, (QStringList{"Neubau_Bericht_012_Behinderungen_0009.png",
                                     "Neubau_Bericht_012_Leistungsstand_0007.png"}));
        const QString own = folder.filePath(names[1]);
        QVERIFY(FolderFiles::put(own, "the user's own picture"));

        // Shown at a fixed position so that the progress box and the question are real windows on
        // screen.
        m_window->move(180, 120);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        MessageBoxRecorder boxes;
        std::unique_ptr<ProgressQuestion::ProgressShows> shownAfterwards;
        QPointer<QProgressDialog> progress;
        QString asked;
        // The predicate picks out the file-exists question; the handler checks that the progress
        // box has hidden itself and that the question is the active modal widget, then answers.
        ModalDriver::whenShown(
            [](QWidget* window) { return qobject_cast<MXVFileExistsDialog*>(window) != nullptr; },
            [&](QWidget* question) {
                asked = question->findChild<QLabel*>(QStringLiteral("labelMessage"))->text();
                progress = m_window->findChild<QProgressDialog*>();
                QVERIFY(progress);
                // The user reads the question longer than the box waits.
                ProgressQuestion::letDelayPass(progress);
                QVERIFY2(!progress->isVisible(), "the progress box stands over the question");
                QCOMPARE(QApplication::activeModalWidget(), question);
                // Created only after the checks, so it counts the progress box showing again after
                // the answer.
                shownAfterwards = std::make_unique<ProgressQuestion::ProgressShows>();
                if (answer == QLatin1String("Return"))
                    ProgressQuestion::answerByKey(question, Qt::Key_Return);
                else if (answer == QLatin1String("Escape"))
                    ProgressQuestion::answerByKey(question, Qt::Key_Escape);
                else
                    ProgressQuestion::answerByClick(question, qPrintable(answer));
            });
        selection.exportFolder = folder.path();
        m_window->exportImages(selection);
        // Hidden again for the following tests; exitClosesTheWindow shows the window once more.
        m_window->hide();

        QCOMPARE(asked, QStringLiteral("Es existiert bereits eine Datei\n%1\nim Zielordner.\nMöchten Sie die "
                                       "Datei ersetzen?")
                            .arg(names[1]));
        QVERIFY(shownAfterwards);
        QVERIFY2(shownAfterwards->count > 0, "the progress box did not come back after the question");
        QCOMPARE(filesIn(folder.path()), names);
        // The file without a conflict is a plain copy of the reference; the other keeps the user's
        // bytes unless it was replaced.
        QCOMPARE(FolderFiles::bytesOf(folder.filePath(names[0])),
                 FolderFiles::bytesOf(written.filePath(names[0])));
        QCOMPARE(FolderFiles::bytesOf(own), replaced ? FolderFiles::bytesOf(written.filePath(names[1]))
                                                     : QByteArray("the user's own picture"));
        QCOMPARE(boxes.count(), 1);
        // The count covers only files written: 2 when replaced, 1 when kept.
        QCOMPARE(boxes.last().text, replaced ? QStringLiteral("2 Bilder wurden exportiert.")
                                             : QStringLiteral("1 Bilder wurden exportiert."));
    }

    void exportWithoutPhotos_data()
    {
        QTest::addColumn<bool>("withReports");
        QTest::addColumn<QString>("message");
        // Report 2 has no photo in category 4, which gives a message; no report at all gives no
        // box.
        QTest::newRow("no photo of the category") << true << "Die Auswahl enthielt keine Bilder.";
        QTest::newRow("no report chosen") << false << "";
    }

    void exportWithoutPhotos()
    {
        QFETCH(bool, withReports);
        QFETCH(QString, message);
        const QList<int> ids = photoDiary();
        QCOMPARE(ids.size(), 3);
        QTemporaryDir folder;
        MessageBoxRecorder boxes;
        m_window->exportImages(
            {withReports ? QList<int>{ids[2]} : QList<int>{}, categories({4}), folder.path(), 1});
        QCOMPARE(filesIn(folder.path()), QStringList());
        QCOMPARE(boxes.count(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(boxes.last().text, message);
    }

    // "Beenden" closes the window like its close button.
    void exitClosesTheWindow()
    {
        // The diary is saved first, so that leaving raises no question about changes.
        QVERIFY(savedDiary(m_dir.filePath(QStringLiteral("last.bb2")), 1));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        MessageBoxRecorder boxes;
        action("actionFileExit")->trigger();
        // The window object still exists afterwards, and cleanupTestCase closes it.
        QVERIFY(!m_window->isVisible());
    }
};

RVZ_TEST_MAIN(TestMainWindowHelp)
#include "tst_mainwindowhelp.moc"

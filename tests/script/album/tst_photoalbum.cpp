/*
 * Tests photo album generation on a small diary that initTestCase builds: three reports with seven
 * photos stored out of album order, among them a comment with markup and one with umlauts. Dialog
 * tests catch message boxes, file dialogs and opened URLs with recorder objects. Layout and upload
 * tests walk the generated pages, check each page's rules and compare the pictures shown with
 * m_albumOrder. Browser tests load the albums in headless chromium through AlbumBrowserCheck and
 * save screenshots. All tests share one document, and uploadKeepsToServerLimit adds a fourth
 * report to it.
 */
#include "AlbumBrowserCheck.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "resources/RvzResources.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVPhotoAlbumDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// The local photo album dialog, the shipped album layouts and their upload
// forms on a small diary, and the albums looked at in a headless browser.
class TestPhotoAlbum : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    // Created in initTestCase and reset in cleanupTestCase; every test function uses this same
    // diary.
    std::unique_ptr<MXVDocument> m_document;
    // Image ids of the photos, in the order an album shows them, and the
    // report of each.
    QList<int> m_albumOrder;
    QMap<int, int> m_entryOfImage;

    MXVDocument* doc() const { return m_document.get(); }

    // Rows are written straight into the database, so the document's models must be rebuilt before
    // they show them, as initTestCase and uploadKeepsToServerLimit do with deleteModels and
    // createModels.
    static bool insert(const QString& table, const QVariantMap& values)
    {
        return DiaryFixture::insertRow(*MXVDocument::getDatabase(), table, values);
    }

    // An unreadable file gives an empty string, which the page checks treat as a failure.
    static QString readText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The width varies with id, 64 plus 8 times (id mod 5), so id 3 gives 88 by 48. Returns the
    // image id, or -1 if either insert fails; type orders photos before pos within a report.
    int photo(int id, int entryId, int type, int pos, const QString& comment, const QColor& color)
    {
        QPixmap picture(64 + id % 5 * 8, 48);
        picture.fill(color);
        const int imageId = doc()->insertImage(picture);
        if (imageId < 0)
            return -1;
        const bool ok = insert("entry_photo", {{"id", id},
                                               {"entry_id", entryId},
                                               {"pos", pos},
                                               {"type", type},
                                               {"photo_image_id", imageId},
                                               {"caption", QStringLiteral("Foto %1").arg(id)},
                                               {"comment", comment},
                                               {"date", "2026-11-02"}});
        m_entryOfImage.insert(imageId, entryId);
        return ok ? imageId : -1;
    }

    // The ids of the images a page shows, in page order ("image-7.jpg" and
    // "image-7-thumbnail.jpg" both give 7), each picture checked to exist.
    static QList<int> imagesOfPage(const QString& pagePath, const QString& html)
    {
        QList<int> ids;
        static const QRegularExpression src(QStringLiteral("<img src=\"([^\"]+)\""));
        static const QRegularExpression id(QStringLiteral("image-(\\d+)(-thumbnail)?\\.jpg$"));
        auto it = src.globalMatch(html);
        while (it.hasNext()) {
            // Links are percent-decoded before being resolved against the page's folder.
            const QString link = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
            const QString file = QFileInfo(pagePath).dir().filePath(link);
            // A missing picture makes the result just {-1}, which can never equal a list of real
            // image ids.
            if (!QFileInfo::exists(file))
                return {-1};
            ids.append(id.match(link).captured(1).toInt());
        }
        return ids;
    }

    // Every href value in page order, still percent-encoded.
    static QStringList links(const QString& html)
    {
        QStringList found;
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        auto it = href.globalMatch(html);
        while (it.hasNext())
            found << it.next().captured(1);
        return found;
    }

    // What every album page must be: UTF-8 with its charset, the hostile
    // comment as text, no script, relative links only, a way to the first page.
    static void checkPage(const QString& html, bool single)
    {
        QVERIFY(html.startsWith(QLatin1String("<!DOCTYPE html>")));
        QVERIFY(html.contains(QLatin1String("<meta charset=\"utf-8\">")));
        QVERIFY(!html.contains(QLatin1String("<script"), Qt::CaseInsensitive));
        for (const QString& link : links(html)) {
            // A colon rules out any scheme such as http: or javascript:, and a leading slash rules
            // out absolute paths.
            QVERIFY2(!link.contains(QLatin1Char(':')) && !link.startsWith(QLatin1Char('/')),
                     qPrintable(link));
        }
        // All three navigation texts must be on every page, the first and last included.
        QVERIFY(html.contains(QLatin1String("Erste Seite")));
        QVERIFY(html.contains(QLatin1String("Vorherige Seite")));
        QVERIFY(html.contains(QStringLiteral("Nächste Seite")));
        Q_UNUSED(single);
    }

    // The decoded target of the next-page link; it is empty on the last page, which ends the walk
    // in localLayouts.
    static QString nextPage(const QString& html)
    {
        static const QRegularExpression next(QStringLiteral("<a href=\"([^\"]+)\">Nächste Seite</a>"));
        return QUrl::fromPercentEncoding(next.match(html).captured(1).toUtf8());
    }

    // Sets the names and page size that the upload scripts read: pages fotos.html, fotos_1.html
    // and so on, pictures under fotos_images. The image list from an earlier run is cleared, and
    // the server image limit is 0 with its flag off.
    void setUploadState(const QList<int>& entries, int perPage)
    {
        doc()->clearUploadImagePaths();
        doc()->setPhotoAlbumFileName(QStringLiteral("fotos"));
        doc()->setPhotoAlbumFileSuffix(QStringLiteral("html"));
        doc()->setPhotoAlbumDir(QStringLiteral("fotos_images"));
        doc()->setPhotoAlbumPhotosPerPage(perPage);
        doc()->setPhotoAlbumEntryIds(entries);
        doc()->setUpload2HarventisServer(false);
        doc()->setMaxHarventisServerImageCount(0);
        doc()->setPhotoAlbumPageCnt(0);
    }

    static QString chromium() { return AlbumBrowserCheck::chromium(); }

    // The check page's findings for the album whose first page is at path.
    QStringList browse(const QString& firstPage)
    {
        // All browser runs share one profile folder inside this test's temporary folder.
        return AlbumBrowserCheck::browse(firstPage, m_temp.filePath(QStringLiteral("profile")));
    }

    // Saves a 1200 by 900 screenshot into an artifacts folder next to the test binary's folder;
    // the check is only that the file is not empty.
    void screenshot(const QString& page, const QString& name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../artifacts");
        QDir().mkpath(folder);
        QProcess browser;
        browser.start(chromium(),
                      {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                       QStringLiteral("--disable-gpu"),
                       QStringLiteral("--user-data-dir=") + m_temp.filePath(QStringLiteral("profile")),
                       QStringLiteral("--window-size=1200,900"),
                       QStringLiteral("--screenshot=") + folder + QLatin1Char('/') + name,
                       QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded)});
        QVERIFY(browser.waitForFinished(120000));
        QVERIFY(QFileInfo(folder + QLatin1Char('/') + name).size() > 0);
    }

    // Findings must hold DONE, no FAIL line, the expected page count, only UTF-8 charsets, no
    // scripts, and both special comments as shown text; the markup comment showing literally means
    // the pages escaped it.
    static void checkFindings(const QStringList& findings, int pages)
    {
        QVERIFY2(findings.contains(QStringLiteral("DONE")), qPrintable(findings.join(QLatin1Char('\n'))));
        for (const QString& line : findings)
            QVERIFY2(!line.startsWith(QLatin1String("FAIL")), qPrintable(line));
        QVERIFY(findings.contains(QStringLiteral("PAGES %1").arg(pages)));
        // removeDuplicates leaves one line per distinct value, so the compare requires every
        // CHARSET line to say UTF-8; the SCRIPTS lines work the same way.
        QStringList charsets = findings.filter(QRegularExpression(QStringLiteral("^CHARSET ")));
        charsets.removeDuplicates();
        QCOMPARE(charsets, QStringList{QStringLiteral("CHARSET UTF-8")});
        QStringList scripts = findings.filter(QRegularExpression(QStringLiteral("^SCRIPTS ")));
        scripts.removeDuplicates();
        QCOMPARE(scripts, QStringList{QStringLiteral("SCRIPTS 0")});
        const QString texts =
            findings.filter(QRegularExpression(QStringLiteral("^TEXT "))).join(QLatin1Char('\n'));
        QVERIFY2(texts.contains(QLatin1String("<script>alert(1)</script> & Co")), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("Größe prüfen – Übergabe")), qPrintable(texts));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        RvzResources::init();
        // Album pages and pictures go into the temporary folder: this test's own.
        const QString tmp = m_temp.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        // localLayouts checks that the page it opens lies under this folder.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // Layout scripts run from the source tree; cleanupTestCase sets the folder back to empty.
        MXVScriptEnv::setScriptFolder(qEnvironmentVariable("RVZ_SOURCE_DIR") +
                                      QStringLiteral("/src/script/scripts"));

        // An open diary, as the program makes a new one, holding three reports.
        m_document = std::make_unique<MXVDocument>();
        {
            // The recorder catches any message box newDocument shows, so none blocks the test.
            MessageBoxRecorder boxes;
            QVERIFY(doc()->newDocument(false));
        }
        QSqlQuery query(*MXVDocument::getDatabase());
        // Every report is removed, so only the three inserted below exist.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM entry")));
        QVERIFY(query.exec(QStringLiteral("UPDATE mxv SET name = 'Neubau Müller & Söhne' WHERE id = 1")));
        QVERIFY(insert("entry", {{"id", 1000}, {"number", "001"}, {"inspection_date", "2026-11-02"}}));
        QVERIFY(insert("entry", {{"id", 1001}, {"number", "002"}, {"inspection_date", "2026-11-03"}}));
        QVERIFY(insert("entry", {{"id", 1002}, {"number", "003"}, {"inspection_date", "2026-11-04"}}));
        // Stored out of album order: category before position within a report.
        const int p1 = photo(1, 1000, 2, 1, QStringLiteral("Riss in der Wand"), Qt::red);
        const int p2 = photo(2, 1000, 1, 2, QStringLiteral("<script>alert(1)</script> & Co"), Qt::green);
        const int p3 = photo(3, 1000, 1, 1, QStringLiteral("Größe prüfen – Übergabe"), Qt::blue);
        const int p4 = photo(4, 1001, 5, 1, QStringLiteral("Baustoffe geliefert"), Qt::cyan);
        const int p5 = photo(5, 1001, 3, 1, QStringLiteral("Zufahrt gesperrt"), Qt::magenta);
        const int p6 = photo(6, 1002, 4, 2, QStringLiteral("Fundament \"B\" 'West'"), Qt::yellow);
        const int p7 = photo(7, 1002, 4, 1, QStringLiteral("Bewehrung"), Qt::gray);
        // Album order goes by report, then type, then pos: report 1000 gives p3 (type 1, pos 1),
        // p2 (type 1, pos 2), p1 (type 2); 1001 gives p5 (type 3) before p4 (type 5); 1002 gives
        // p7 (pos 1) before p6 (pos 2).
        m_albumOrder = {p3, p2, p1, p5, p4, p7, p6};
        QVERIFY(!m_albumOrder.contains(-1));
        // Models are rebuilt so that the rows inserted directly are seen.
        doc()->deleteModels();
        doc()->createModels();
        QVERIFY(doc()->isValid());
    }

    void cleanupTestCase()
    {
        doc()->deleteModels();
        doc()->closeDiaryConnection();
        m_document.reset();
        MXVScriptEnv::setScriptFolder(QString());
    }

    void dialogAsBuilt()
    {
        MXVPhotoAlbumDialog dialog(nullptr, doc());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Fotoalbum öffnen"));
        // The window and both buttons must carry an icon, checked through their available sizes.
        QVERIFY(!dialog.windowIcon().availableSizes().isEmpty());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* layouts = dialog.findChild<QComboBox*>(QStringLiteral("cbxLayout"));
        QVERIFY(layouts);
        QStringList texts;
        for (int i = 0; i < layouts->count(); ++i)
            texts << layouts->itemText(i);
        QCOMPARE(texts, QStringList({QStringLiteral("Foto-Tabelle mit Texten"),
                                     QStringLiteral("Foto-Spalte mit Texten"),
                                     QStringLiteral("Foto-Spalte nur mit Foto-Kommentaren"),
                                     QStringLiteral("Eigenes Layout wählen")}));
        QCOMPARE(layouts->currentIndex(), 0);
        auto* row = dialog.findChild<QHBoxLayout*>(QStringLiteral("choiceRow"));
        QVERIFY(row);
        QCOMPARE(row->contentsMargins(), QMargins(4, 20, 4, 10));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("pbOk"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("pbCancel"));
        QVERIFY(ok && cancel);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
        QVERIFY(!ok->icon().availableSizes().isEmpty());
        QVERIFY(!cancel->icon().availableSizes().isEmpty());

        // A choice is not kept: a new dialog starts with the first layout again.
        layouts->setCurrentIndex(2);
        cancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        MXVPhotoAlbumDialog again(nullptr, doc());
        QCOMPARE(again.findChild<QComboBox*>(QStringLiteral("cbxLayout"))->currentText(),
                 QStringLiteral("Foto-Tabelle mit Texten"));
    }

    // Own layout with nothing queued in the file dialog recorder: one file dialog opens, no box
    // appears, nothing is opened and no album is written, yet the dialog still closes as accepted.
    void ownLayoutCancelledRunsNothing()
    {
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        DesktopRecorder desktop;
        MXVPhotoAlbumDialog dialog(nullptr, doc());
        dialog.findChild<QComboBox*>(QStringLiteral("cbxLayout"))->setCurrentIndex(3);
        // An unchanged lastScriptTempFile shows that no script wrote an album.
        const QString before = doc()->lastScriptTempFile();
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(files.count(), 1);
        QVERIFY(boxes.isEmpty());
        QVERIFY(desktop.urls.isEmpty());
        QCOMPARE(doc()->lastScriptTempFile(), before);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void ownLayoutErrorShowsOneBox()
    {
        const QString path = m_temp.filePath(QStringLiteral("mein layout.js"));
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "// an own layout\nvar a = 1;\nvar b = 2;\nvar c = a + b;\nnotThere(c);\nvar after = 1;\n");
        script.close();

        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        // The queued path is what the next file dialog returns.
        files.enqueue(path);
        MXVPhotoAlbumDialog dialog(nullptr, doc());
        dialog.findChild<QComboBox*>(QStringLiteral("cbxLayout"))->setCurrentIndex(3);
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(boxes.requests().size(), 1);
        const MXVMessageBox::Request box = boxes.last();
        QCOMPARE(box.icon, MXVMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Fehler"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Fehler in Datei %1 Zeile 5!\n\nNachricht:\n").arg(path)),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QLatin1String("notThere")));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // With no document, OK closes the dialog without a file dialog, even when the own layout is
    // chosen.
    void withoutOpenDiaryOkOnlyCloses()
    {
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        DesktopRecorder desktop;
        MXVPhotoAlbumDialog dialog(nullptr, nullptr);
        dialog.findChild<QComboBox*>(QStringLiteral("cbxLayout"))->setCurrentIndex(3);
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(files.count(), 0);
        QVERIFY(boxes.isEmpty());
        QVERIFY(desktop.urls.isEmpty());
    }

    void localLayouts_data()
    {
        // thumbnails is the suffix the first picture's file must carry, so only the table layout
        // uses thumbnails; withTexts says whether report texts appear.
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("thumbnails");
        QTest::addColumn<bool>("withTexts");
        QTest::newRow("Foto-Tabelle mit Texten") << 0 << QStringLiteral("-thumbnail") << true;
        QTest::newRow("Foto-Spalte mit Texten") << 1 << QString() << true;
        QTest::newRow("Foto-Spalte nur mit Foto-Kommentaren") << 2 << QString() << false;
    }

    void localLayouts()
    {
        QFETCH(int, layout);
        QFETCH(QString, thumbnails);
        QFETCH(bool, withTexts);
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        MXVPhotoAlbumDialog dialog(nullptr, doc());
        dialog.findChild<QComboBox*>(QStringLiteral("cbxLayout"))->setCurrentIndex(layout);
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        QCOMPARE(desktop.urls.size(), 1);
        QVERIFY(desktop.urls.first().isLocalFile());
        const QString first = desktop.urls.first().toLocalFile();
        // The opened page must lie in the tmp folder that initTestCase set through TMPDIR.
        QVERIFY(first.startsWith(m_temp.filePath(QStringLiteral("tmp"))));

        QList<int> shown;
        QString all;
        QStringList visited;
        // Follows next links until a page has none; a page seen twice fails, so a loop of links
        // cannot go on forever.
        for (QString page = first; !page.isEmpty();) {
            QVERIFY2(!visited.contains(page), qPrintable(page));
            visited << page;
            const QString html = readText(page);
            QVERIFY2(!html.isEmpty(), qPrintable(page));
            checkPage(html, false);
            shown += imagesOfPage(page, html);
            all += html;
            const QString next = nextPage(html);
            page = next.isEmpty() ? QString() : QFileInfo(page).dir().filePath(next);
        }
        // Every photo appears exactly once across all pages, in album order.
        QCOMPARE(shown, m_albumOrder);
        // The markup comment is HTML-escaped, and quotes become &quot; and &#39;.
        QVERIFY(all.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt; &amp; Co")));
        QVERIFY(all.contains(QStringLiteral("Größe prüfen – Übergabe")));
        QVERIFY(all.contains(QLatin1String("Fundament &quot;B&quot; &#39;West&#39;")));
        QVERIFY(all.contains(QStringLiteral("<title>Fotoalbum Neubau Müller &amp; Söhne</title>")));
        // Report headings and the Behinderungen text appear only in the layouts with texts.
        QCOMPARE(
            all.contains(QRegularExpression(QStringLiteral("Bautagesbericht 002[^<]* vom 03\\.11\\.2026"))),
            withTexts);
        QCOMPARE(all.contains(QLatin1String("Behinderungen")), withTexts);
        QVERIFY(all.contains(QStringLiteral("image-%1%2.jpg\"").arg(m_albumOrder.first()).arg(thumbnails)));
        if (layout == 0) {
            // Each thumbnail leads to its picture.
            QVERIFY(all.contains(QRegularExpression(
                QStringLiteral("<a href=\"[^\"]*image-%1\\.jpg\"><img src=\"[^\"]*image-%1-thumbnail\\.jpg\"")
                    .arg(m_albumOrder.first()))));
        }
    }

    void uploadForms_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("table") << QStringLiteral("photoalbum-tab.upload.js");
        QTest::newRow("column") << QStringLiteral("photoalbum.upload.js");
        QTest::newRow("comments") << QStringLiteral("photoalbum-ot.upload.js");
    }

    void uploadForms()
    {
        QFETCH(QString, script);
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        // Reports 1000 and 1002 at three photos per page give five photos on two pages, fotos.html
        // and fotos_1.html, which link to each other.
        setUploadState({1000, 1002}, 3);
        MXVScriptEnv env;
        QStringList errors;
        connect(&env, &MXVScriptEnv::scriptErrorOccured, this,
                [&errors](QString file, int line, QString message) {
                    errors << QStringLiteral("%1:%2 %3").arg(file).arg(line).arg(message);
                });
        // An empty return means success; errors collects any script error as file:line text.
        QCOMPARE(env.runUploadScript(doc(), script, QString()), QString());
        QCOMPARE(errors, QStringList());
        QVERIFY(boxes.isEmpty());
        QVERIFY(desktop.urls.isEmpty());

        // Report 1001 is not chosen: its two photos are left out.
        QList<int> chosen;
        for (int imageId : m_albumOrder)
            if (m_entryOfImage.value(imageId) != 1001)
                chosen << imageId;
        // Seven photos minus the two of report 1001 leave five.
        QCOMPARE(chosen.size(), 5);

        const QString first = doc()->lastScriptTempFile();
        QVERIFY(first.endsWith(QLatin1String(".html")));
        // stem drops ".html", five characters, so the later pages are stem_1.html and so on.
        const QString stem = first.left(first.size() - 5);
        // Five photos at three per page give two pages, so _1 exists and _2 does not.
        QCOMPARE(doc()->getPhotoAlbumPageCnt(), 2);
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(stem + QStringLiteral("_1.html")));
        QVERIFY(!QFileInfo::exists(stem + QStringLiteral("_2.html")));

        const QString page1 = readText(first);
        const QString page2 = readText(stem + QStringLiteral("_1.html"));
        checkPage(page1, false);
        checkPage(page2, false);
        QVERIFY(page1.contains(QLatin1String("href=\"fotos_1.html\"")));
        QVERIFY(page2.contains(QLatin1String("href=\"fotos.html\"")));

        // The pictures as the pages name them, in album order, three to a page.
        QList<int> shown;
        // Unlike imagesOfPage, this needs the fotos_images/ prefix, the folder the pictures sit in
        // beside the pages on the server.
        static const QRegularExpression src(
            QStringLiteral("<img src=\"fotos_images/image-(\\d+)(-thumbnail)?\\.jpg\""));
        for (const QString& html : {page1, page2}) {
            int onPage = 0;
            auto it = src.globalMatch(html);
            while (it.hasNext()) {
                shown << it.next().captured(1).toInt();
                ++onPage;
            }
            QVERIFY(onPage <= 3);
        }
        QCOMPARE(shown, chosen);
        QVERIFY(page1.contains(QStringLiteral("fotos_images/image-%1.jpg").arg(chosen.first())));

        // The upload list must hold each chosen picture and its thumbnail once, ten files in all,
        // as absolute paths to non-empty files; both lists are sorted, so order does not matter.
        QStringList expected;
        for (int imageId : chosen)
            expected << QStringLiteral("image-%1.jpg").arg(imageId);
        for (int imageId : chosen)
            expected << QStringLiteral("image-%1-thumbnail.jpg").arg(imageId);
        QStringList listed;
        for (const QString& path : doc()->getImageFiles4Upload()) {
            QVERIFY2(QFileInfo(path).isAbsolute() && QFileInfo(path).size() > 0, qPrintable(path));
            listed << QFileInfo(path).fileName();
        }
        expected.sort();
        listed.sort();
        QCOMPARE(listed, expected);
    }

    void browserSeesLocalAlbum()
    {
        // Skipped without chromium. Layout 0 opens one local album of one page, and the finding
        // counts 14 pictures, twice the seven photos.
        if (chromium().isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        MXVScriptEnv env;
        QVERIFY(env.runPhotoAlbumScript(doc(), 0));
        QCOMPARE(desktop.urls.size(), 1);
        const QString first = desktop.urls.first().toLocalFile();
        const QStringList findings = browse(first);
        checkFindings(findings, 1);
        QVERIFY(findings.contains(QStringLiteral("PICTURES %1").arg(2 * m_albumOrder.size())));
        screenshot(first, QStringLiteral("photoalbum-local.png"));
    }

    void browserSeesUploadAlbum()
    {
        if (chromium().isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        // All three reports, seven photos at three per page, give three pages.
        setUploadState({1000, 1001, 1002}, 3);
        MXVScriptEnv env;
        QCOMPARE(env.runUploadScript(doc(), QStringLiteral("photoalbum.upload.js"), QString()), QString());
        const int pages = doc()->getPhotoAlbumPageCnt();
        QCOMPARE(pages, 3);

        // Laid out as on the server: the pages under their remote names, the
        // pictures in the album's image folder.
        const QString site = m_temp.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(site + QStringLiteral("/fotos_images")));
        const QString first = doc()->lastScriptTempFile();
        const QString stem = first.left(first.size() - 5);
        // The first page becomes fotos.html and stem_i.html becomes fotos_i.html, the names the
        // pages link to.
        QVERIFY(QFile::copy(first, site + QStringLiteral("/fotos.html")));
        for (int i = 1; i < pages; ++i)
            QVERIFY(QFile::copy(stem + QStringLiteral("_%1.html").arg(i),
                                site + QStringLiteral("/fotos_%1.html").arg(i)));
        for (const QString& path : doc()->getImageFiles4Upload())
            QVERIFY(QFile::copy(path, site + QStringLiteral("/fotos_images/") + QFileInfo(path).fileName()));

        const QStringList findings = browse(site + QStringLiteral("/fotos.html"));
        checkFindings(findings, pages);
        screenshot(site + QStringLiteral("/fotos.html"), QStringLiteral("photoalbum-upload.png"));
    }

    void uploadKeepsToServerLimit()
    {
        // A fourth report with 101 photos; the album is made of it alone.
        QVERIFY(insert("entry", {{"id", 1003}, {"number", "004"}, {"inspection_date", "2026-11-05"}}));
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        // All 101 rows share one image, so the count is of img tags, not of distinct files.
        const int imageId = doc()->insertImage(picture);
        QVERIFY(imageId >= 0);
        for (int i = 0; i < 101; ++i) {
            QVERIFY(insert("entry_photo", {{"id", 5000 + i},
                                           {"entry_id", 1003},
                                           {"pos", i + 1},
                                           {"type", 1 + i % 5},
                                           {"photo_image_id", imageId},
                                           {"caption", QStringLiteral("Foto %1").arg(i)},
                                           {"comment", ""},
                                           {"date", "2026-11-02"}}));
        }
        MXVDocument* d = doc();
        d->deleteModels();
        d->createModels();
        d->setPhotoAlbumFileName(QStringLiteral("index"));
        d->setPhotoAlbumFileSuffix(QStringLiteral("htm"));
        d->setPhotoAlbumDir(QStringLiteral("index_images"));
        // Zero photos per page puts every photo on one page, as the page count of 1 checks.
        d->setPhotoAlbumPhotosPerPage(0);
        d->setPhotoAlbumEntryIds({1003});
        // The limit of 100 applies only while the flag the loop sets is on: then 100 of the 101
        // pictures appear, otherwise all 101.
        d->setMaxHarventisServerImageCount(100);

        for (const bool maker : {true, false}) {
            d->setUpload2HarventisServer(maker);
            MXVScriptEnv env;
            QCOMPARE(env.runUploadScript(d, QStringLiteral("photoalbum-ot.upload.js"), QString()), QString());
            QCOMPARE(d->getPhotoAlbumPageCnt(), 1);
            const QString html = readText(d->lastScriptTempFile());
            QCOMPARE(html.count(QLatin1String("<img ")), maker ? 100 : 101);
            QVERIFY(html.contains(QLatin1String("src=\"index_images/image-")));
        }
    }
};

RVZ_TEST_MAIN(TestPhotoAlbum)
#include "tst_photoalbum.moc"

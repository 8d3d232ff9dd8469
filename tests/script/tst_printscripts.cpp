// The shipped print scripts, run by the script host on a small diary: what a
// printed report, the form sheet and the company list show, read back from a
// real PDF file, and the search term marked on the preview pictures.

#include "DiaryFixture.h"
#include "ScriptErrorLog.h"
#include "TestMain.h"

#include "../print/PrintTestSupport.h"

#include "document/MXVDocument.h"
#include "script/MXVScriptEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// The term once in each group of the full-text search.
const char* const Hits[] = {
    "Bodenplatte aus Beton gegossen",        // progress of the works
    "Betonbauer",                            // workforce
    "Risse im Beton an der Ostwand",         // deficiencies
    "Betonlieferung auf Freitag verschoben", // telephone notice
    "Beton nachverdichten",                  // directive
    "Beton C25/30",                          // construction material
    "Schalplan Beton Treppenhaus",           // scheduled delivery
    "Betonpumpe",                            // equipment
    "Beton der Bodenplatte",                 // photo caption
};

// Texts without the term that the report shows too.
const char* const OtherTexts[] = {
    "Abnahme der Bewehrung erfolgt",
    "Lieferung der Fenster",
    "Zimmerei Holz",
    "Kran 1",
    "Rohbau ostseitig",
    "Keine Vorkommnisse",
};

// Copies every .js file from the source tree's script folder, found through RVZ_SOURCE_DIR, into
// folder, then writes an edited fonts.txt beside them. It returns false when no script is found,
// when any copy fails or when fonts.txt cannot be read or fully written. QFile::copy does not
// overwrite an existing target, so folder must not already hold these names; initTestCase passes a
// fresh temporary folder.
bool copyShippedScripts(const QString& folder)
{
    const QDir shipped(qEnvironmentVariable("RVZ_SOURCE_DIR") + QStringLiteral("/src/script/scripts"));
    const QStringList scripts = shipped.entryList({QStringLiteral("*.js")}, QDir::Files);
    if (scripts.isEmpty())
        return false;
    for (const QString& name : scripts)
        if (!QFile::copy(shipped.filePath(name), folder + QLatin1Char('/') + name))
            return false;
    // The shipped font list with the test machine's font in place of its family.
    QFile fonts(shipped.filePath(QStringLiteral("fonts.txt")));
    // fonts.txt is read from the shipped folder, not from the copy, so the file in folder is
    // written only once, with the edited list.
    if (!fonts.open(QIODevice::ReadOnly))
        return false;
    QByteArray list = fonts.readAll();
    // Only an Arial enclosed by commas on both sides is swapped; an Arial without a comma on
    // either side stays as shipped.
    list.replace(",Arial,", ",DejaVu Sans,");
    QFile out(folder + QStringLiteral("/fonts.txt"));
    // The write must report the full length, so a short write counts as failure just like a failed
    // open.
    return out.open(QIODevice::WriteOnly) && out.write(list) == list.size();
}

// The yellow marker boxes of a page picture drawn on an A4 image, as
// separate areas of marker pixels.
int markerBoxes(const QString& pictureFile)
{
    // The page picture is drawn into an image and scanned for groups of yellow pixels. A null
    // image gives -1, kept apart from 0 so that the caller can fail on it instead of counting a
    // page without boxes.
    const QImage image = renderPagePicture(pictureFile, 1050);
    if (image.isNull())
        return -1;
    // Yellow means strong red and green with little blue: (255, 230, 40) passes, white (255, 255,
    // 255) fails on blue and mid grey (128, 128, 128) fails on red.
    auto isMarker = [&image](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100;
    };
    // One flag per pixel at index y * width + x, so each marker pixel starts at most one box and
    // is pushed at most once.
    QVector<bool> seen(image.width() * image.height(), false);
    int boxes = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[y * image.width() + x] || !isMarker(x, y))
                continue;
            // An unseen marker pixel starts a new box; the fill below marks every marker pixel
            // reachable from it, so the outer scan skips all of them afterwards.
            ++boxes;
            QVector<QPoint> stack{QPoint(x, y)};
            seen[y * image.width() + x] = true;
            // Depth-first fill with an explicit stack, so a large box does not need one call frame
            // per pixel.
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                // Letters drawn over the box split it; neighbours two pixels away join it again.
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        // dx and dy run from -3 to 3, so from a pixel at x = 10 the marker pixel
                        // at x = 13 still joins the box while one at x = 14 does not.
                        const int nx = p.x() + dx;
                        const int ny = p.y() + dy;
                        // Neighbours beyond an edge are skipped rather than wrapped, so a box at
                        // the right border never joins pixels at the left border of the next row
                        // through the flat index.
                        if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height())
                            continue;
                        if (seen[ny * image.width() + nx] || !isMarker(nx, ny))
                            continue;
                        // Marked when pushed rather than when popped, so a pixel that several
                        // others reach enters the stack only once.
                        seen[ny * image.width() + nx] = true;
                        stack.append(QPoint(nx, ny));
                    }
            }
        }
    }
    // The count of separate yellow areas; two areas closer than the window's reach count as one.
    return boxes;
}

// The page pictures of a preview as the pages of a PDF file, so that
// pdftotext reads back what the preview shows.
bool picturesToPdf(const QStringList& pictureFiles, const QString& pdfFile)
{
    // At the screen resolution the pictures were made for: QPicture scales by
    // the ratio of the resolutions.
    QPrinter printer(QPrinter::ScreenResolution);
    // PDF output with full page, so the painter's origin is the paper corner rather than the
    // corner of the printable area.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A picture that fails to load ends the function with false at once; the pictures after it are
    // not drawn.
    for (int i = 0; i < pictureFiles.size(); ++i) {
        QPicture picture;
        if (!picture.load(pictureFiles[i]))
            return false;
        // A new page only between pictures, so n picture files give n PDF pages in list order.
        if (i > 0 && !printer.newPage())
            return false;
        // The window of 21000 by 29700 keeps A4's 210 by 297 proportion, so one logical unit has
        // the same length across and down the page; it is set again for every page before drawing.
        painter.setWindow(0, 0, 21000, 29700);
        painter.drawPicture(0, 0, picture);
    }
    // end() finishes the PDF file; its result is the function's result.
    return painter.end();
}

// The number of pictures on each page of a PDF file, by pdfimages.
QMap<int, int> picturesPerPage(const QString& pdfFile)
{
    // Keyed by page number from 1; a page without pictures has no key.
    QMap<int, int> pages;
    const QStringList lines =
        QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfFile}))
            .split(QLatin1Char('\n'));
    // Two header lines, then one line per picture starting with its page.
    for (const QString& line : lines.mid(2)) {
        bool ok = false;
        // The first blank-separated field is the page; a line whose first field is no number, such
        // as the empty line after the last newline, leaves ok false and is skipped.
        const int page = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toInt(&ok);
        if (ok)
            ++pages[page];
    }
    // value() on a missing page yields 0, which the caller compares with the captions it found
    // there.
    return pages;
}

// The lines of a text without their surrounding blanks.
QStringList trimmedLines(const QString& text)
{
    // Split on newline only; a carriage return before it and blanks around the text are removed by
    // trimmed(), and a trailing newline adds one empty entry.
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << line.trimmed();
    return lines;
}

} // namespace

// The shipped print scripts are copied once into m_scripts; every test then gets a new diary from
// init, filled by fillDiary with report 1000, runs a script through run and fails on any error
// collected in m_errors.
class TestPrintScripts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scripts;
    // Output folder for the photo files and PDF files of all tests; its names, such as liste.pdf,
    // are reused between data rows.
    QTemporaryDir m_out;
    // Created in init and dropped in cleanup, so rows a test adds never reach the next test.
    std::unique_ptr<DiaryFixture> m_diary;
    // Filled by the connection made in run and cleared in init.
    QList<ScriptError> m_errors;

    MXVDocument* doc() const { return m_diary->document(); }

    // Builds report 1000 with each Hits text once, in the group its comment names, and the
    // OtherTexts beside them, plus two companies that rows refer to by company_id. Inserts chain
    // with &&, so after the first failure the rest are skipped and false is returned. The tests
    // expect the filled report to print on at least two pages.
    bool fillDiary()
    {
        DiaryFixture& d = *m_diary;
        bool ok = d.insert("mxv", {{"id", 1}, {"name", "Neubau Grundschule"}});
        ok = ok && d.insert("company", {{"id", 1},
                                        {"category", 2},
                                        {"company", "Zimmerei Holz"},
                                        {"lastname", "Krause"},
                                        {"type", "Zimmerer"}});
        ok = ok && d.insert("company", {{"id", 2},
                                        {"category", 1},
                                        {"company", "Planungsbüro Stein"},
                                        {"firstname", "Eva"},
                                        {"lastname", "Stein"},
                                        {"type", "Architektin"},
                                        {"city", "Kassel"}});
        // Seventy numbered sentences; the report test looks for the last, "Satz 70.", so a long
        // text must print whole across page ends.
        QString incidents;
        for (int i = 0; i < 70; ++i)
            incidents += QStringLiteral("Die Arbeiten am Rohbau gehen planmäßig voran, Satz %1. ").arg(i + 1);
        // progress is stored as HTML while the report test expects only the plain words of
        // Hits[0], so the script must print rich text as its text.
        ok = ok &&
             d.insert("entry",
                      {{"id", 1000},
                       {"number", "012"},
                       {"inspection_date", "2026-03-02"},
                       {"inspection_time_from", "07:30:00"},
                       {"inspection_time_to", "16:00:00"},
                       {"env_time", "08:00:00"},
                       {"env_weather1", "sonnig"},
                       {"env_temperature", "12"},
                       {"progress",
                        QStringLiteral("<html><body><p>%1</p></body></html>").arg(QLatin1String(Hits[0]))},
                       {"special_incidents", incidents},
                       {"notice", OtherTexts[5]},
                       {"user_id", "MK"}});
        ok = ok && d.insert("entry_workforce", {{"id", 1},
                                                {"entry_id", 1000},
                                                {"company_id", 1},
                                                {"person_count", 3},
                                                {"person_type", Hits[1]}});
        ok = ok && d.insert("entry_progress", {{"id", 1},
                                               {"entry_id", 1000},
                                               {"type", 4},
                                               {"description", Hits[2]},
                                               {"roomname", "Treppenhaus"}});
        ok = ok && d.insert("entry_progress", {{"id", 2},
                                               {"entry_id", 1000},
                                               {"type", 3},
                                               {"description", OtherTexts[0]},
                                               {"company_id", 2}});
        ok = ok && d.insert("entry_telephone_notice",
                            {{"id", 1}, {"entry_id", 1000}, {"description", Hits[3]}, {"time", "10:15:00"}});
        ok = ok &&
             d.insert("entry_task", {{"id", 1}, {"entry_id", 1000}, {"type", 1}, {"description", Hits[4]}});
        ok = ok && d.insert("entry_task",
                            {{"id", 2}, {"entry_id", 1000}, {"type", 2}, {"description", OtherTexts[1]}});
        ok = ok && d.insert("entry_constructionmaterial", {{"id", 1},
                                                           {"entry_id", 1000},
                                                           {"material", Hits[5]},
                                                           {"quantity", 12.5},
                                                           {"unit", "m³"},
                                                           {"process", "Einbau"}});
        ok = ok && d.insert("entry_scheduleddelivery", {{"id", 1},
                                                        {"entry_id", 1000},
                                                        {"deliverynumber", "P-17"},
                                                        {"deliverydate", "2026-03-05"},
                                                        {"comment", Hits[6]}});
        ok = ok && d.insert("entry_equipment", {{"id", 1},
                                                {"entry_id", 1000},
                                                {"equipment", Hits[7]},
                                                {"operating_zone", OtherTexts[4]},
                                                {"comment", OtherTexts[3]}});
        // The photo needs an image id from the document, so the rows so far are checked before the
        // image is made.
        if (!ok)
            return false;

        // The models are built before createImage is called; the photo row then refers to the id
        // it returned, and an id of 0 or less counts as failure.
        doc()->createModels();
        QImage photo(320, 240, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 160));
        const QString photoPath = m_out.filePath(QStringLiteral("foto.png"));
        if (!photo.save(photoPath))
            return false;
        const int imageId = doc()->createImage(photoPath);
        if (imageId <= 0)
            return false;
        ok = d.insert("entry_photo", {{"id", 1},
                                      {"entry_id", 1000},
                                      {"type", 1},
                                      {"pos", 0},
                                      {"photo_image_id", imageId},
                                      {"caption", Hits[8]},
                                      {"date", "2026-03-02"}});
        // Rebuilt after the photo row was inserted directly, so the models are created over the
        // finished set of rows before any script runs.
        doc()->deleteModels();
        doc()->createModels();
        return ok;
    }

    // Runs one print script of mode and kind on report 1000 in a fresh MXVScriptEnv. The printing
    // tests pass a PDF path with mode 1; the preview tests pass a page list with mode 3, which
    // receives one picture file per page. The result tells whether the run succeeded; script
    // errors go to m_errors.
    bool run(int mode, int kind, const QString& pdf, QStringList* pages, const QString& term)
    {
        MXVScriptEnv env;
        // The lambda captures this, which outlives env, so errors reported during the run are kept
        // after env is gone.
        connect(&env, &MXVScriptEnv::scriptErrorOccured, [this](QString file, int line, QString message) {
            m_errors.append({file, line, message});
        });
        return env.runPrintScript(mode, kind, doc(), {1000}, pdf, pages, term, false, false);
    }

    // One "file:line:message" line per error, shown as the failure text when m_errors is not
    // empty.
    QString errors() const
    {
        QStringList out;
        for (const ScriptError& e : m_errors)
            out << e.file + QLatin1Char(':') + QString::number(e.line) + QLatin1Char(':') + e.message;
        return out.join(QLatin1Char('\n'));
    }

private slots:
    // setScriptFolder is static, so all tests use the copied scripts, and cleanupTestCase sets it
    // back to empty afterwards.
    void initTestCase()
    {
        QVERIFY(copyShippedScripts(m_scripts.path()));
        MXVScriptEnv::setScriptFolder(m_scripts.path());
    }

    // Errors are cleared first, so each test sees only those of its own runs.
    void init()
    {
        m_errors.clear();
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(m_diary->isValid());
        QVERIFY(fillDiary());
    }

    void cleanup() { m_diary.reset(); }

    void cleanupTestCase() { MXVScriptEnv::setScriptFolder(QString()); }

    // Prints report 1000 to a PDF and reads back the text of each page with pdfPageTexts.
    void reportShowsEverySearchedText()
    {
        const QString pdf = m_out.filePath(QStringLiteral("bericht.pdf"));
        QVERIFY(run(1, 0, pdf, nullptr, QString()));
        QVERIFY2(m_errors.isEmpty(), qPrintable(errors()));
        const QStringList pages = pdfPageTexts(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(pages.join("\f")));
        // Page numbers are checked against the real count: with three pages the second must read
        // "Seite 2 von 3".
        const int count = pages.size();
        for (int i = 0; i < count; ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(count)),
                     qPrintable(pages[i]));
            // The header on every page.
            QVERIFY2(pages[i].contains(QLatin1String("Neubau Grundschule")), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains(QLatin1String("Bautagesbericht Nr. 012")), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains(QLatin1String("02.03.2026")), qPrintable(pages[i]));
        }
        // pdftotext breaks lines where the layout does; words are compared.
        const QString all =
            pages.join(QLatin1Char(' ')).normalized(QString::NormalizationForm_KC).simplified();
        // The joined text went through KC normalization, which turns compatibility forms such as
        // ligatures into plain letters, and simplified(), which folds line breaks and runs of
        // blanks into single spaces, so texts of several words match across lines.
        QStringList expected;
        for (const char* heading : {"Bautenstand", "Anwesende", "Störungen", "Vermerke", "Bauablauf",
                                    "Baustoffe", "Planlieferung", "Geräte und Maschinen", "Bilder"})
            expected << QString::fromUtf8(heading);
        for (const char* text : Hits)
            expected << QString::fromUtf8(text);
        for (const char* text : OtherTexts)
            expected << QString::fromUtf8(text);
        expected << QStringLiteral("Satz 70.") << QStringLiteral("Planungsbüro Stein")
                 << QStringLiteral("sonnig");
        for (const QString& text : expected)
            QVERIFY2(all.contains(text), qPrintable(text + QLatin1String(" missing in: ") + all.mid(2500)));
        // The sections in the order of the search's groups.
        int last = -1;
        for (const char* heading : {"Anwesende", "Störungen", "Vermerke", "Bauablauf", "Planlieferung",
                                    "Geräte und Maschinen", "Bilder"}) {
            // Each heading is searched from just after the previous one, so at > last holds only
            // if the headings come in this order; a missing heading gives -1 and fails.
            const int at = all.indexOf(QString::fromUtf8(heading), last + 1);
            QVERIFY2(at > last, heading);
            last = at;
        }
    }

    void previewMarksEveryOccurrence()
    {
        QStringList pages;
        // The lower-case term "beton" must mark each Hits text, which holds it once as "Beton", so
        // a preview that matched only exact case would find none.
        QVERIFY(run(3, 0, QString(), &pages, QStringLiteral("beton")));
        QVERIFY2(m_errors.isEmpty(), qPrintable(errors()));
        QVERIFY(pages.size() >= 2);
        int boxes = 0;
        for (const QString& page : pages) {
            const int onPage = markerBoxes(page);
            QVERIFY(onPage >= 0);
            boxes += onPage;
        }
        // The sizeof ratio gives nine boxes, one per Hits text, summed over all pages wherever
        // each hit lands.
        QCOMPARE(boxes, int(sizeof(Hits) / sizeof(Hits[0])));

        // Without a term nothing is marked.
        QStringList plain;
        // A run without a term must give the same number of pages and not one yellow area on any
        // of them.
        QVERIFY(run(3, 0, QString(), &plain, QString()));
        QCOMPARE(plain.size(), pages.size());
        for (const QString& page : plain)
            QCOMPARE(markerBoxes(page), 0);
    }

    // Plain texts print as stored, "<" and ">" and line breaks included;
    // rich text prints as its plain text. Read back from the preview of a
    // search hit in those texts.
    void textsPrintWholeInThePreview()
    {
        // The texts are written with SQL straight into the tables, so they reach the script
        // exactly as given.
        DiaryFixture& d = *m_diary;
        QSqlQuery update(d.db());
        update.prepare(QStringLiteral("UPDATE entry SET deficiencies = ?, tests = ? WHERE id = 1000"));
        update.addBindValue(
            QStringLiteral("Abstand a<b und c>d geprüft\nFuge < 5 mm, Versatz > 2 mm an Achse "
                           "B\n<Achse C> & \"D\""));
        update.addBindValue(
            QStringLiteral("<html><body><p>Prüfung Achse &lt;A&gt;</p><p>zweiter Absatz</p></body></html>"));
        QVERIFY2(update.exec(), qPrintable(update.lastError().text()));
        // A plain text with a stored line break, so its two parts are expected as two separate
        // printed lines.
        QVERIFY(d.insert("entry_progress", {{"id", 3},
                                            {"entry_id", 1000},
                                            {"type", 4},
                                            {"description", "Riss a<b\nNaht c>d Achse"},
                                            {"roomname", "Keller <2>"}}));
        QSqlQuery photo(d.db());
        photo.prepare(QStringLiteral("UPDATE entry_photo SET comment = ? WHERE id = 1"));
        photo.addBindValue(QStringLiteral("Blick <Nord> zur Achse\nzweite Zeile"));
        QVERIFY(photo.exec());
        // Rebuilt after the direct SQL changes, so the script reads the new texts.
        doc()->deleteModels();
        doc()->createModels();

        QStringList pages;
        // The term "Achse" occurs in each changed text, so all of them are search hits in the
        // preview.
        QVERIFY(run(3, 0, QString(), &pages, QStringLiteral("Achse")));
        QVERIFY2(m_errors.isEmpty(), qPrintable(errors()));
        const QString pdf = m_out.filePath(QStringLiteral("vorschau.pdf"));
        QVERIFY(picturesToPdf(pages, pdf));
        const QString all =
            pdfPageTexts(pdf).join(QLatin1Char('\n')).normalized(QString::NormalizationForm_KC);
        // Whole lines are compared: "Riss a<b" and "Naht c>d Achse" must each be a line of its
        // own, and the rich text's &lt;A&gt; must read back as "<A>".
        const QStringList lines = trimmedLines(all);
        for (const char* line :
             {"Abstand a<b und c>d geprüft", "Fuge < 5 mm, Versatz > 2 mm an Achse B", "<Achse C> & \"D\"",
              "Riss a<b", "Naht c>d Achse", "Keller <2>", "Prüfung Achse <A>", "zweiter Absatz",
              "Blick <Nord> zur Achse", "zweite Zeile"})
            QVERIFY2(lines.contains(QString::fromUtf8(line)),
                     qPrintable(QString::fromUtf8(line) + QLatin1String(" missing as a line in:\n") + all));
    }

    // Two rows: no text before the photos, and 24 sentences that move the page ends across the
    // photo rows.
    void photoStaysWithItsCaption_data()
    {
        QTest::addColumn<int>("sentences"); // of the text before the photos
        // Different page ends across the photo rows.
        for (int sentences : {0, 24})
            QTest::newRow(qPrintable(QStringLiteral("%1 sentences").arg(sentences))) << sentences;
    }

    // A photo row does not split at a page end: picture, caption and comment
    // are printed on one page.
    void photoStaysWithItsCaption()
    {
        // The sentences replace fillDiary's special_incidents, so the row with 0 leaves that text
        // empty.
        QFETCH(int, sentences);
        DiaryFixture& d = *m_diary;
        QString before;
        for (int i = 0; i < sentences; ++i)
            before += QStringLiteral("Die Bewehrung der Decke ist abgenommen, Abschnitt %1. ").arg(i + 1);
        QSqlQuery update(d.db());
        update.prepare(QStringLiteral("UPDATE entry SET special_incidents = ? WHERE id = 1000"));
        update.addBindValue(before);
        QVERIFY(update.exec());
        QImage photo(320, 240, QImage::Format_RGB32);
        photo.fill(QColor(160, 90, 40));
        const QString photoPath = m_out.filePath(QStringLiteral("reihe.png"));
        QVERIFY(photo.save(photoPath));
        // Fourteen photos at pos 1 to 14 after the fixture's photo at pos 0; each reuses the same
        // file but gets an image id of its own.
        const int photos = 14;
        for (int i = 0; i < photos; ++i) {
            const int imageId = doc()->createImage(photoPath);
            QVERIFY(imageId > 0);
            // Numbers are padded to two digits, so 1 gives "Aufnahme 01" and a search for photo 1
            // cannot match inside "Aufnahme 10".
            QVERIFY(d.insert(
                "entry_photo",
                {{"id", 10 + i},
                 {"entry_id", 1000},
                 {"type", 1},
                 {"pos", 1 + i},
                 {"photo_image_id", imageId},
                 {"caption", QStringLiteral("Aufnahme %1").arg(i + 1, 2, 10, QChar('0'))},
                 {"comment",
                  QStringLiteral("Hinweis %1\nzweite Zeile\ndritte Zeile").arg(i + 1, 2, 10, QChar('0'))},
                 {"date", "2026-03-02"}}));
        }
        doc()->deleteModels();
        doc()->createModels();

        const QString pdf = m_out.filePath(QStringLiteral("fotos.pdf"));
        QVERIFY(run(1, 0, pdf, nullptr, QString()));
        QVERIFY2(m_errors.isEmpty(), qPrintable(errors()));
        // Texts are indexed from 0, while pdfimages numbers pages from 1, hence p + 1 below.
        const QStringList pages = pdfPageTexts(pdf);
        const QMap<int, int> pictures = picturesPerPage(pdf);
        int captions = 0;
        int pictureCount = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QString text = pages[p].normalized(QString::NormalizationForm_KC);
            // The fixture's first photo counts with its caption.
            int onPage = text.contains(QLatin1String("Beton der Bodenplatte")) ? 1 : 0;
            for (int i = 1; i <= photos; ++i) {
                const QString number = QStringLiteral("%1").arg(i, 2, 10, QChar('0'));
                const bool caption = text.contains(QStringLiteral("Aufnahme ") + number);
                // A comment on another page than its caption means the row was split.
                QCOMPARE(text.contains(QStringLiteral("Hinweis ") + number), caption);
                if (caption)
                    ++onPage;
            }
            // Pictures on a page must equal the captions there, so any other picture on the page
            // fails this check too.
            QVERIFY2(pictures.value(p + 1) == onPage,
                     qPrintable(QStringLiteral("page %1: %2 pictures, %3 captions")
                                    .arg(p + 1)
                                    .arg(pictures.value(p + 1))
                                    .arg(onPage)));
            captions += onPage;
            pictureCount += pictures.value(p + 1);
        }
        // Fifteen in all, the fixture's photo and the 14 added, so no photo is dropped or printed
        // twice.
        QCOMPARE(captions, photos + 1);
        QCOMPARE(pictureCount, photos + 1);
    }

    // Kind 2 and kind 3 with the texts each must show; the company list must end on its first
    // page, while "Seite 1 von" accepts a form sheet of any length.
    void formSheetAndCompanyList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("form sheet")
            << 2 << QStringList{"Bautagesbericht",         "Anwesende",  "Mängel", "Geräte und Maschinen",
                                "Unterschrift Bauleitung", "Seite 1 von"};
        QTest::newRow("company list")
            << 3 << QStringList{"Firmenliste",        "Baubeteiligte", "Gewerke / Baufirmen",
                                "Planungsbüro Stein", "Eva Stein",     "Kassel",
                                "Zimmerei Holz",      "Zimmerer",      "Seite 1 von 1"};
    }

    void formSheetAndCompanyList()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, texts);
        const QString pdf = m_out.filePath(QStringLiteral("liste.pdf"));
        // Mode 1 again; only the kind changes between the rows.
        QVERIFY(run(1, kind, pdf, nullptr, QString()));
        QVERIFY2(m_errors.isEmpty(), qPrintable(errors()));
        // Ligatures ("ﬁ") read back as their letters.
        const QString all =
            pdfPageTexts(pdf).join(QLatin1Char(' ')).normalized(QString::NormalizationForm_KC).simplified();
        // Each text is searched in the joined, normalized text of all pages.
        for (const QString& text : texts)
            QVERIFY2(all.contains(text), qPrintable(text + QLatin1String(" missing in: ") + all));
    }
};

RVZ_TEST_MAIN(TestPrintScripts)
#include "tst_printscripts.moc"

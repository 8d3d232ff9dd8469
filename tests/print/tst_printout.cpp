/*
 * Drives the furniture printout from end to end: PDF naming and the save dialog, page geometry at
 * 150 dpi, header, footer and logo painting from the diary's mxv row, the preview window, and the
 * static text and image helpers. The recorders placed on the stack capture the message boxes, file
 * dialogs and desktop openings the printout makes, so each test can count and inspect them. init
 * resets the shared configuration margins, the print texts and the page row before every test,
 * while a test that changes the store or the locale puts it back itself. PDF output is checked by
 * reading back page counts, texts, word positions and a rendered first page.
 */
#include "TestMain.h"

#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "StepWatchdog.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "print/CBtConfig.h"
#include "print/CBtPrintPreview.h"
#include "print/CBtTexts.h"
#include "print/PDFReaderTimer.h"
#include "print/PrintSettingsKeys.h"

#include <QBuffer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {
// One page's furniture as setPage stores it: headers and footers run left, centre, right; an
// invalid colour means no logo; the align values go into logo_align and logo2_align.
struct Page
{
    QString headers[3];
    QString footers[3];
    QColor logo1;
    int align1 = 0;
    QColor logo2;
    int align2 = 0;
};

// A plain 200 by 100 PNG of one colour, so a logo's position can later be found in a rendered page
// by looking for that colour.
QByteArray pngOf(const QColor& colour)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Allows a difference of up to 39 per channel, so pixels slightly changed by scaling and PDF
// rendering still count as the logo's colour.
bool isColour(QRgb pixel, const QColor& colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40 &&
           qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// A gray level below 160 counts as printed ink; white paper and light antialiasing pixels do not.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

} // namespace

class TestPrintout : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Receives every PDF the tests write; QTemporaryDir removes it with the test object.
    QTemporaryDir out;

    // Replaces the single mxv row with id 1 and all images, so each test sees only the page it
    // sets. QVERIFY inside this void helper returns from the helper only, so a failure is recorded
    // while the calling test goes on.
    void setPage(const Page& page)
    {
        QSqlQuery q(diary->db());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM mxv")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM image")));
        // Returns 0 for no logo, -1 when the image could not be inserted, otherwise the id of the
        // image just inserted, taken as the highest id.
        const auto logoId = [&](const QColor& colour) -> int {
            if (!colour.isValid())
                return 0;
            if (!diary->insert(QStringLiteral("image"), {{QStringLiteral("image"), pngOf(colour)}}))
                return -1;
            return diary->value(QStringLiteral("SELECT max(id) FROM image")).toInt();
        };
        // Turns an unset header or footer into an empty string before it is stored.
        const auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
        const int logo1 = logoId(page.logo1);
        const int logo2 = logoId(page.logo2);
        QVERIFY(
            diary->insert(QStringLiteral("mxv"), {{QStringLiteral("id"), 1},
                                                  {QStringLiteral("name"), QStringLiteral("Neubau")},
                                                  {QStringLiteral("logo_image_id"), logo1},
                                                  {QStringLiteral("logo_align"), page.align1},
                                                  {QStringLiteral("logo2_image_id"), logo2},
                                                  {QStringLiteral("logo2_align"), page.align2},
                                                  {QStringLiteral("headline_left"), text(page.headers[0])},
                                                  {QStringLiteral("headline_center"), text(page.headers[1])},
                                                  {QStringLiteral("headline_right"), text(page.headers[2])},
                                                  {QStringLiteral("footer_left"), text(page.footers[0])},
                                                  {QStringLiteral("footer_center"), text(page.footers[1])},
                                                  {QStringLiteral("footer_right"), text(page.footers[2])},
                                                  {QStringLiteral("display_empty_categories"), 1}}));
    }

    QString outPath(const QString& name) const { return out.filePath(name); }

private slots:
    void initTestCase()
    {
        // Texts the tests compare, such as "Seite 1/3", dialog captions and dates, assume the
        // German locale; dates() switches it and restores this one.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
    }

    void init()
    {
        // The configuration is a singleton shared by all tests, so margins changed by one test are
        // put back to 15 and 10 mm here.
        CBtConfig* config = CBtConfig::instance();
        config->leftMargin = config->rightMargin = 15;
        config->topMargin = config->bottomMargin = 10;
        CBtTexts::instance()->reset();
        setPage(Page());
    }

    // Releases the diary while the application still exists.
    void cleanupTestCase() { diary.reset(); }

    // --- PDF file names ---------------------------------------------------------------

    void pdfNameWithoutDialog_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::addColumn<int>("boxes");
        // "b.PDF" keeps its suffix, so the check ignores case; "c.pdf.bak" does not end in .pdf
        // and gets one appended.
        QTest::newRow("no suffix") << "a"
                                   << "a.pdf" << 0;
        QTest::newRow("capital suffix") << "b.PDF"
                                        << "b.PDF" << 0;
        QTest::newRow("other suffix") << "c.pdf.bak"
                                      << "c.pdf.bak.pdf" << 0;
        QTest::newRow("existing file replaced") << "old.pdf"
                                                << "old.pdf" << 0;
        // A folder standing where the file would go makes the name unusable: one "Dateifehler" box
        // that names the path, and no output.
        QTest::newRow("folder in the file's place") << "folder.pdf"
                                                    << "" << 1;
        // An empty name is refused without any box or dialog.
        QTest::newRow("empty") << ""
                               << "" << 0;
    }
    void pdfNameWithoutDialog()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QFETCH(int, boxes);
        // Recreated for every row so the "existing file replaced" row has a file to replace and
        // the folder row has its folder.
        QFile old(outPath(QStringLiteral("old.pdf")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QDir().mkpath(outPath(QStringLiteral("folder.pdf")));

        for (int kind : {int(PdfKindEntry), 0}) { // with and without a remembered folder
            MessageBoxRecorder boxRecorder;
            FileDialogRecorder dialogs;
            DesktopRecorder desktop;
            FurniturePrintout printout(nullptr, QString());
            printout.setOutputMode(OutputPdf);
            QVERIFY(printout.createPrinter());
            const QString name = given.isEmpty() ? QString() : outPath(given);
            // Records whether the target already existed, so the check after setup can confirm it
            // was not touched before painting.
            const bool heldBefore = !written.isEmpty() && QFileInfo::exists(outPath(written));
            // false asks for no dialog; out.path() is the folder used when none is remembered.
            const bool ok = printout.setupPdfOutput(name, false, kind, out.path());
            QCOMPARE(ok, !written.isEmpty());
            QCOMPARE(boxRecorder.count(), boxes);
            QCOMPARE(dialogs.count(), 0);
            if (boxes) {
                QCOMPARE(boxRecorder.last().title, QStringLiteral("Dateifehler"));
                QVERIFY(boxRecorder.last().text.contains(QDir::toNativeSeparators(name)));
            }
            if (!ok)
                continue;
            QCOMPARE(printout.pdfFileName, outPath(written));
            // The printer writes beside the name, which keeps what it held
            // until the PDF is complete.
            const QString beside = printout.printer->outputFileName();
            QCOMPARE(QFileInfo(beside).absolutePath(), out.path());
            QVERIFY(beside != outPath(written));
            QCOMPARE(printout.pdfDirectory, out.path());
            QCOMPARE(QFileInfo::exists(outPath(written)), heldBefore);
            // Painting completes the PDF: the target now holds one page and the file the printer
            // wrote beside it is gone.
            printout.paintReports({1});
            QCOMPARE(pdfPageCount(outPath(written)), 1);
            QVERIFY(!QFileInfo::exists(beside));
            QVERIFY(desktop.urls.isEmpty()); // a name given by the caller is never opened
            QFile::remove(outPath(written));
        }
        // A name given by the caller leaves no PdfExportGroup entry in the store, so no folder is
        // remembered for it.
        QVERIFY(!QSettings().childGroups().contains(QLatin1String(PrintSettingsKeys::PdfExportGroup)));
    }

    void setupOutputPdfModeAddsSuffix()
    {
        FurniturePrintout printout(nullptr, QString());
        // With ask false, "form" gains ".pdf" and the PDF is not set to be opened when finished.
        QVERIFY(printout.startOutput(OutputPdf, outPath(QStringLiteral("form")), false));
        QCOMPARE(printout.pdfFileName, outPath(QStringLiteral("form.pdf")));
        QVERIFY(!printout.openPdfWhenFinished);
        printout.paintReports({1});
        QCOMPARE(pdfPageCount(outPath(QStringLiteral("form.pdf"))), 1);
    }

    // The chosen folder is proposed again for the same kind only; the written
    // file is opened; a name that cannot be used asks again from that name.
    void pdfDialogRemembersFolderPerKind()
    {
        // Clears every remembered folder so the first dialog has to propose the fallback folder.
        QSettings().remove(QLatin1String(PrintSettingsKeys::PdfExportGroup));
        const QString reports = outPath(QStringLiteral("reports"));
        const QString fallback = outPath(QStringLiteral("fallback"));
        QDir().mkpath(reports);
        QDir().mkpath(fallback);
        // A folder named busy.pdf makes the first dialog answer unusable.
        QDir().mkpath(reports + QStringLiteral("/busy.pdf"));

        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            DesktopRecorder desktop;
            // The first answer "busy" becomes busy.pdf, which is refused with one box; the dialog
            // then opens again at that name, and the second answer gives "Bericht 7.pdf".
            dialogs.enqueue(reports + QStringLiteral("/busy"));
            dialogs.enqueue(reports + QStringLiteral("/Bericht 7"));
            FurniturePrintout printout(nullptr, QString());
            printout.setOutputMode(OutputPdf);
            QVERIFY(printout.createPrinter());
            QVERIFY(printout.setupPdfOutput(QStringLiteral("/nowhere/Bericht.pdf"), true, PdfKindEntry,
                                            fallback));
            QCOMPARE(dialogs.count(), 2);
            QCOMPARE(dialogs.requests().at(0).caption, QStringLiteral("Speichern als PDF-Dokument"));
            QCOMPARE(dialogs.requests().at(0).filter, QStringLiteral("Pdf files (*.pdf)"));
            // The folder of "/nowhere/Bericht.pdf" is not proposed; only its file name is placed
            // in the fallback folder, because no folder is remembered yet.
            QCOMPARE(dialogs.requests().at(0).directory, QDir::toNativeSeparators(fallback + "/Bericht.pdf"));
            QCOMPARE(dialogs.requests().at(1).directory, QDir::toNativeSeparators(reports + "/busy.pdf"));
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(printout.pdfFileName, reports + QStringLiteral("/Bericht 7.pdf"));
            printout.paintReports({1});
            // A name chosen in the dialog is opened once painting ends, unlike a name given by the
            // caller.
            QCOMPARE(desktop.urls.size(), 1);
            QCOMPARE(desktop.urls.first().toLocalFile(), reports + QStringLiteral("/Bericht 7.pdf"));
        }
        {
            FileDialogRecorder dialogs;
            dialogs.enqueueCancel();
            FurniturePrintout printout(nullptr, QString());
            printout.setOutputMode(OutputPdf);
            QVERIFY(printout.createPrinter());
            QVERIFY(!printout.setupPdfOutput(QStringLiteral("Bericht 8.pdf"), true, PdfKindEntry, fallback));
            // The same kind now proposes the reports folder chosen in the first block; cancelling
            // makes setup return false.
            QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(reports + "/Bericht 8.pdf"));
        }
        {
            FileDialogRecorder dialogs;
            dialogs.enqueueCancel();
            FurniturePrintout printout(nullptr, QString());
            printout.setOutputMode(OutputPdf);
            QVERIFY(printout.createPrinter());
            QVERIFY(
                !printout.setupPdfOutput(QStringLiteral("Firmen.pdf"), true, PdfKindCompanyList, fallback));
            // Another kind has nothing remembered, so it still gets the fallback folder.
            QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(fallback + "/Firmen.pdf"));
        }
    }

    // The printout hands its PDF folder back to the configuration, which is saved.
    void destructionSavesConfiguration()
    {
        {
            FurniturePrintout printout(nullptr, QString());
            printout.pdfDirectory = outPath(QStringLiteral("elsewhere"));
            // LeftMargin is removed while the printout lives; finding 15 afterwards shows that the
            // save writes all configuration fields, not just the folder.
            QSettings().remove(QLatin1String(PrintSettingsKeys::LeftMargin));
        }
        QCOMPARE(CBtConfig::instance()->pdfDirectory, outPath(QStringLiteral("elsewhere")));
        const QSettings settings;
        QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::PdfDirectory)).toString(),
                 outPath(QStringLiteral("elsewhere")));
        QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::LeftMargin)).toInt(), 15);
    }

    // --- devices and geometry -----------------------------------------------------------

    void pageGeometry_data()
    {
        QTest::addColumn<int>("mm");
        QTest::addColumn<int>("pixels");
        // 150 dpi, a 42-pixel unprintable border: half of it (21 px) is taken off.
        QTest::newRow("15 mm") << 15 << 67;
        QTest::newRow("10 mm") << 10 << 38;
        QTest::newRow("20 mm") << 20 << 97;
        // 4 mm is 23.6 px, which leaves 2.6 and so 2 once the 21 px come off.
        QTest::newRow("4 mm") << 4 << 2;
        // 1 mm is only 5.9 px, less than the 21 px taken off, so the margin is held at 0 rather
        // than going negative.
        QTest::newRow("1 mm is less than the border") << 1 << 0;
        QTest::newRow("0 mm") << 0 << 0;
    }
    void pageGeometry()
    {
        QFETCH(int, mm);
        QFETCH(int, pixels);
        CBtConfig* config = CBtConfig::instance();
        config->leftMargin = config->rightMargin = config->topMargin = config->bottomMargin = mm;
        FurniturePrintout printout(nullptr, QString());
        QVERIFY(printout.startOutput(OutputPdf, outPath(QStringLiteral("geometry.pdf")), false));
        // A4 at 150 dpi: 210 mm and 297 mm give 1240 × 1754 px; the printable rectangle starts 21
        // px in on each side, leaving 1198 × 1712.
        QCOMPARE(printout.printer->paperRect(QPrinter::DevicePixel).toRect(), QRect(0, 0, 1240, 1754));
        QCOMPARE(printout.printer->pageRect(QPrinter::DevicePixel).toRect(), QRect(21, 21, 1198, 1712));
        QCOMPARE(printout.pageSize(), QSize(1198, 1712));
        QCOMPARE(printout.leftMarginPx, pixels);
        QCOMPARE(printout.rightMarginPx, pixels);
        QCOMPARE(printout.topMarginPx, pixels);
        QCOMPARE(printout.bottomMarginPx, pixels);
        // The logo band is 25 mm high: 25 × 150 / 25.4 = 147.6, truncated to 147 px.
        QCOMPARE(printout.logoHeightPx, int(25 * 150 / 25.4));
    }

    // A PDF run that ends before its painting is done leaves the file at
    // the name as it was, nothing beside it, and opens and asks nothing.
    void unfinishedPdfRunLeavesTheName()
    {
        const QString pdf = outPath(QStringLiteral("unfertig/bericht.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(pdf).absolutePath()));
        const QByteArray old("%PDF-1.4 alter Bericht\n%%EOF\n");
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        DesktopRecorder desktop;
        // ask is true below, so the dialog is consulted and answers with the same path.
        dialogs.enqueue(pdf);
        {
            // The printout is destroyed without paintReports ever being called.
            FurniturePrintout printout(nullptr, QString());
            QVERIFY(printout.startOutput(OutputPdf, pdf, true));
            QVERIFY(printout.openPdfWhenFinished);
        }
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Hidden files are listed too, so a leftover hidden file beside the name would make this
        // fail.
        QCOMPARE(QDir(QFileInfo(pdf).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("bericht.pdf")});
        QVERIFY(boxes.isEmpty());
        QVERIFY(desktop.urls.isEmpty());
    }

    void printerModeGoesThroughThePrintDialog()
    {
        QList<int> seenResolutions;
        bool accept = false;
        // Stands in for the print dialog: it records the printer's resolution and returns accept,
        // where false means cancelled.
        CBtPrintout::setPrintDialogRunner([&](QPrinter* printer) {
            seenResolutions << printer->resolution();
            return accept;
        });
        {
            FurniturePrintout printout(nullptr, QString());
            QVERIFY(!printout.startOutput(OutputPrinter, QString(), false));
            QCOMPARE(printout.leftMarginPx, 0); // no geometry for a cancelled dialog
        }
        accept = true;
        {
            FurniturePrintout printout(nullptr, QString());
            QVERIFY(printout.startOutput(OutputPrinter, QString(), false));
            QVERIFY(printout.leftMarginPx > 0);
        }
        // Restores the default runner so later tests are not answered by this lambda.
        CBtPrintout::setPrintDialogRunner({});
        // Both runs saw 300 dpi, so the printer is set up before the dialog is shown, whatever the
        // outcome.
        QCOMPARE(seenResolutions, (QList<int>{300, 300}));
    }

    // --- page furniture ------------------------------------------------------------------

    void pageLine_data()
    {
        QTest::addColumn<QString>("text40");
        QTest::addColumn<QString>("page2");
        // An empty text keeps the default page line, which reads "Seite 2/3" on the second of
        // three pages.
        QTest::newRow("default") << QString() << QStringLiteral("Seite 2/3");
        QTest::newRow("own wording") << QStringLiteral("${page.cur} von ${page.count}")
                                     << QStringLiteral("2 von 3");
        // Placeholders are matched case-sensitively: ${Page.cur} stays as written while
        // ${page.cur} becomes 2.
        QTest::newRow("case matters")
            << QStringLiteral("${Page.cur} / ${page.cur}") << QStringLiteral("${Page.cur} / 2");
        QTest::newRow("no count") << QStringLiteral("Blatt ${page.cur}") << QStringLiteral("Blatt 2");
    }
    void pageLine()
    {
        QFETCH(QString, text40);
        QFETCH(QString, page2);
        // Print text cell 40 holds the wording of the page line.
        if (!text40.isEmpty())
            QVERIFY(CBtTexts::instance()->model->setData(printTextCell(40), text40));
        Page page;
        page.headers[0] = QStringLiteral("Bauherr Müller");
        page.headers[1] = QStringLiteral("Neubau Kita");
        page.headers[2] = QStringLiteral("Los 3");
        page.footers[0] = QStringLiteral("Architekturbüro Süd");
        page.footers[2] = QStringLiteral("Tel. 0711 12345");
        // Red logo on the left and blue logo on the right, so both logo slots and all header and
        // footer texts are painted.
        page.logo1 = Qt::red;
        page.align1 = 1;
        page.logo2 = Qt::blue;
        page.align2 = 3;
        setPage(page);

        const QString pdf = outPath(QStringLiteral("three.pdf"));
        FurniturePrintout printout(nullptr, QStringLiteral("Mängelliste"));
        QVERIFY(printout.startOutput(OutputPdf, pdf, false));
        printout.paintReports({3});
        QCOMPARE(pdfPageCount(pdf), 3);
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString& text = pages.at(i);
            // Every page repeats the headers, the footers and the printout title.
            for (const char* expected : {"Bauherr Müller", "Neubau Kita", "Los 3", "Architekturbüro Süd",
                                         "Tel. 0711 12345", "Mängelliste"})
                QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
            // "Inhalt n" is the body text of page n.
            QVERIFY(text.contains(QStringLiteral("Inhalt %1").arg(i + 1)));
        }
        QVERIFY2(pages.at(1).contains(page2), qPrintable(pages.at(1)));
        if (text40.isEmpty()) {
            QVERIFY(pages.at(0).contains(QStringLiteral("Seite 1/3")));
            QVERIFY(pages.at(2).contains(QStringLiteral("Seite 3/3")));
        }
        // The body starts below the header block.
        QVERIFY(printout.contentTop >
                printout.topMarginPx + printout.logosHeight + printout.headerTextsHeight);
        // The body also ends above the bottom margin.
        QVERIFY(printout.contentBottom < printout.paintedPageSize.height() - printout.bottomMarginPx);
    }

    // A store written elsewhere whose print text list claims far more entries
    // than it holds: the texts are read as the first printout reads them, the
    // entry present is used and the printout finishes.
    void printTextsClaimingBillions()
    {
        QSettings settings;
        // The language value 42 matches the group name printTexts_42 written next.
        settings.setValue(QLatin1String(SettingsKeys::Language), 42);
        settings.setValue(QStringLiteral("printTexts_42/version"), 3);
        settings.setValue(QStringLiteral("printTexts_42/values/1/centry"),
                          QStringLiteral("Seite ${page.cur}/${page.count}"));
        settings.setValue(QStringLiteral("printTexts_42/values/1/transEntry"),
                          QStringLiteral("Blatt ${page.cur} von ${page.count}"));
        // The list claims 2147483647 entries, the largest 32-bit int, while only entry 1 exists.
        settings.setValue(QStringLiteral("printTexts_42/values/size"), 2147483647);
        settings.sync();
        const QString pdf = outPath(QStringLiteral("claims.pdf"));
        {
            StepWatchdog watchdog(QStringLiteral("The printout"));
            // The texts are read the same way the first printout reads them.
            QVERIFY(CBtTexts::instance()->model->loadTexts());
            FurniturePrintout printout(nullptr, QStringLiteral("Mängelliste"));
            QVERIFY(printout.startOutput(OutputPdf, pdf, false));
            printout.paintReports({2});
        }
        // The group is removed so later tests read default texts.
        settings.remove(QStringLiteral("printTexts_42"));
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 2);
        // The page line uses the transEntry wording of the entry that exists, not the centry one.
        QVERIFY2(pages.at(1).contains(QStringLiteral("Blatt 2 von 2")), qPrintable(pages.at(1)));
    }

    // Margins a store written elsewhere holds past what the settings offer
    // (past 32 bits too): held to the settings' range, the printout runs.
    void marginsOfAnySize_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("margin");
        // Values above the offered range, even ones that overflow 32 or 64 bits, are held at 70.
        QTest::newRow("2^31 - 1") << QStringLiteral("2147483647") << 70;
        QTest::newRow("past 32 bits") << QStringLiteral("4294967303") << 70;
        QTest::newRow("past 64 bits") << QStringLiteral("99999999999999999999") << 70;
        // Negative values and text that is no number come out as 0.
        QTest::newRow("negative past 32 bits") << QStringLiteral("-4294967303") << 0;
        QTest::newRow("negative") << QStringLiteral("-5") << 0;
        QTest::newRow("no number") << QStringLiteral("breit") << 0;
        QTest::newRow("offered") << QStringLiteral("25") << 25;
    }
    void marginsOfAnySize()
    {
        QFETCH(QString, stored);
        QFETCH(int, margin);
        QSettings settings;
        // Stored as strings on purpose, so load() has to convert them itself.
        for (const char* key : {PrintSettingsKeys::LeftMargin, PrintSettingsKeys::RightMargin,
                                PrintSettingsKeys::TopMargin, PrintSettingsKeys::BottomMargin})
            settings.setValue(QLatin1String(key), stored);
        settings.sync();
        CBtConfig* config = CBtConfig::instance();
        config->load();
        QCOMPARE(config->leftMargin, margin);
        QCOMPARE(config->rightMargin, margin);
        QCOMPARE(config->topMargin, margin);
        QCOMPARE(config->bottomMargin, margin);

        const QString pdf = outPath(QStringLiteral("margins.pdf"));
        {
            FurniturePrintout printout(nullptr, QStringLiteral("Mängelliste"));
            QVERIFY(printout.startOutput(OutputPdf, pdf, false));
            printout.paintReports({1});
            // Even with 70 mm on every side the body keeps a positive height.
            QVERIFY(printout.contentTop < printout.contentBottom);
        }
        // init resets only the configuration fields, not the store, so these keys are removed here
        // before another load could pick them up.
        for (const char* key : {PrintSettingsKeys::LeftMargin, PrintSettingsKeys::RightMargin,
                                PrintSettingsKeys::TopMargin, PrintSettingsKeys::BottomMargin})
            settings.remove(QLatin1String(key));
        const QString text = pdfPageTexts(pdf).value(0);
        QVERIFY2(text.contains(QStringLiteral("Inhalt 1")), qPrintable(text));
        // The default page line still appears, so the printout ran to the end.
        QVERIFY2(text.contains(QStringLiteral("Seite 1/1")), qPrintable(text));
    }

    void signatureLineOnlyWhenAsked()
    {
        for (bool signature : {false, true}) {
            const QString pdf = outPath(QStringLiteral("signature.pdf"));
            FurniturePrintout printout(nullptr, QString());
            // The signature line text "Unterschrift Bauleitung" must appear only when this flag is
            // set.
            printout.printSignatureLine = signature;
            QVERIFY(printout.startOutput(OutputPdf, pdf, false));
            printout.paintReports({1});
            const QString text = pdfPageTexts(pdf).value(0);
            QCOMPARE(text.contains(QStringLiteral("Unterschrift Bauleitung")), signature);
        }
    }

    void logos_data()
    {
        QTest::addColumn<int>("align1");
        QTest::addColumn<int>("align2");
        QTest::addColumn<int>("printed2");
        // Alignments as centreX below reads them: 1 left, 2 centre, any other value right. When
        // both logos share a place the second moves: centre to right, right to left, left to
        // centre; 0 leaves it unprinted.
        QTest::newRow("both centred") << 2 << 2 << 3;
        QTest::newRow("both right") << 3 << 3 << 1;
        QTest::newRow("both left") << 1 << 1 << 2;
        QTest::newRow("second without place") << 1 << 0 << 0;
        QTest::newRow("apart") << 3 << 1 << 1;
    }
    void logos()
    {
        QFETCH(int, align1);
        QFETCH(int, align2);
        QFETCH(int, printed2);
        Page page;
        page.headers[1] = QStringLiteral("Kopf");
        page.logo1 = Qt::red;
        page.align1 = align1;
        page.logo2 = Qt::blue;
        page.align2 = align2;
        setPage(page);

        const QString pdf = outPath(QStringLiteral("logos.pdf"));
        FurniturePrintout printout(nullptr, QString());
        // The alignments are settled when the printout is built, before output starts.
        QCOMPARE(printout.logo1Align, align1);
        QCOMPARE(printout.logo2Align, printed2);
        QVERIFY(printout.startOutput(OutputPdf, pdf, false));
        printout.paintReports({1});
        const QImage image = renderFirstPage(pdf);
        QCOMPARE(image.width(), 1240);

        // Logos are scaled to the band height and sit below the header texts.
        QCOMPARE(printout.logo1.height(), printout.logoHeightPx);
        // y is the middle of the logo band, which lies directly under the header texts.
        const int y = printout.pageOrigin.y() + printout.topMarginPx + printout.headerTextsHeight +
                      printout.logoHeightPx / 2;
        const auto centreX = [&](int alignment, int width) {
            const int left = printout.pageOrigin.x() + printout.leftMarginPx;
            switch (alignment) {
            case 1:
                return left + width / 2;
            case 2:
                return left + printout.printableWidth / 2;
            default:
                return left + printout.printableWidth - width / 2;
            }
        };
        QVERIFY(isColour(image.pixel(centreX(align1, printout.logo1.width()), y), Qt::red));
        int bluePixels = 0;
        // Samples every fourth pixel across that row; with no second logo not one may be blue.
        for (int x = 0; x < image.width(); x += 4)
            bluePixels += isColour(image.pixel(x, y), Qt::blue) ? 1 : 0;
        if (printed2 == 0) {
            QCOMPARE(bluePixels, 0);
        } else {
            QVERIFY(isColour(image.pixel(centreX(printed2, printout.logo2.width()), y), Qt::blue));
        }
    }

    // Logos under or above the header texts, three quarters of a header line apart.
    void logosAndHeaderTextsStack_data()
    {
        QTest::addColumn<bool>("logosUnderHeader");
        QTest::newRow("logos under the texts") << true;
        QTest::newRow("logos above the texts") << false;
    }
    void logosAndHeaderTextsStack()
    {
        QFETCH(bool, logosUnderHeader);
        // The printout reads this setting; it is removed again right after painting.
        QSettings().setValue(QLatin1String(PrintSettingsKeys::PrintLogosUnderHeader), logosUnderHeader);
        Page page;
        page.headers[0] = QStringLiteral("Links");
        // Wider than a third of the line: wraps within its column.
        page.headers[1] = QStringLiteral("Neubau einer Kindertagesstätte mit drei Gruppen, Turnhalle und "
                                         "Außenanlagen im Baugebiet Am Mühlbach, zweiter Bauabschnitt");
        // Red logo on the left, so its column can be scanned for the logo's rows.
        page.logo1 = Qt::red;
        page.align1 = 1;
        setPage(page);

        const QString pdf = outPath(QStringLiteral("stack.pdf"));
        FurniturePrintout printout(nullptr, QString());
        QVERIFY(printout.startOutput(OutputPdf, pdf, false));
        printout.paintReports({1});
        QSettings().remove(QLatin1String(PrintSettingsKeys::PrintLogosUnderHeader));

        const HeaderText& left = printout.headerTexts[0];
        const HeaderText& centre = printout.headerTexts[1];
        // The centre text stays within a third of the printable width, wraps to three or more
        // lines and is centred in the line.
        QVERIFY(centre.width <= printout.printableWidth / 3);
        QVERIFY(centre.height >= 3 * left.height);
        QCOMPARE(centre.x, printout.leftMarginPx + (printout.printableWidth - centre.width) / 2);
        QCOMPARE(left.x, printout.leftMarginPx);

        // Texts and logos do not overlap, in the chosen order.
        const QImage image = renderFirstPage(pdf);
        const QPoint origin = printout.pageOrigin;
        const int logoX = origin.x() + printout.leftMarginPx + printout.logo1.width() / 2;
        int logoTop = -1;
        int logoBottom = -1;
        // Walks down the logo's middle column through the header area; the first and last red rows
        // give its top and bottom, whose height must match the logo's within 1 px.
        for (int y = origin.y(); y < origin.y() + printout.contentTop; ++y) {
            if (isColour(image.pixel(logoX, y), Qt::red)) {
                if (logoTop < 0)
                    logoTop = y;
                logoBottom = y;
            }
        }
        QVERIFY(logoTop >= 0);
        QVERIFY(qAbs(logoBottom - logoTop + 1 - printout.logo1.height()) <= 1);
        int textTop = -1;
        int textBottom = -1;
        for (int y = origin.y(); y < origin.y() + printout.contentTop; ++y) {
            // In each row the first dark pixel that is not red marks text; break stops at one hit
            // per row, since only the rows matter.
            for (int x = origin.x() + centre.x; x < origin.x() + centre.x + centre.width; ++x) {
                if (isInk(image.pixel(x, y)) && !isColour(image.pixel(x, y), Qt::red)) {
                    if (textTop < 0)
                        textTop = y;
                    textBottom = y;
                    break;
                }
            }
        }
        QVERIFY(textTop >= 0);
        if (logosUnderHeader) {
            // Logos under: text starts within 15 px of the top margin and ends above the logo.
            QVERIFY(qAbs(textTop - (origin.y() + printout.topMarginPx)) < 15);
            QVERIFY2(textBottom < logoTop, qPrintable(QStringLiteral("%1 %2").arg(textBottom).arg(logoTop)));
        } else {
            // Logos above: the logo starts at the top margin within 1 px and ends above the text.
            QVERIFY(qAbs(logoTop - (origin.y() + printout.topMarginPx)) <= 1);
            QVERIFY2(logoBottom < textTop, qPrintable(QStringLiteral("%1 %2").arg(logoBottom).arg(textTop)));
        }
    }

    // A header text that is one word of 200 characters breaks inside its
    // room: nothing past the margins, nothing over the texts beside it, and
    // every such word printed whole.
    void longWordInHeaderTexts_data()
    {
        QTest::addColumn<int>("which"); // the header text that holds the word, or 3 for all three
        QTest::newRow("left") << 0;
        QTest::newRow("centre") << 1;
        QTest::newRow("right") << 2;
        QTest::newRow("all three") << 3;
    }
    void longWordInHeaderTexts()
    {
        QFETCH(int, which);
        // unbrokenCompanyName(201) without its hyphens is the 200-character word the test needs.
        const QString word = unbrokenCompanyName(201).remove(QLatin1Char('-'));
        QCOMPARE(word.size(), 200);
        Page page;
        const QString names[3] = {QStringLiteral("Links"), QStringLiteral("Mitte"), QStringLiteral("Rechts")};
        QStringList words;
        for (int i = 0; i < 3; ++i) {
            // The word's first letter becomes L, M or R, so that each of the three long words is
            // distinct and can be found on its own.
            page.headers[i] = which == i || which == 3 ? QLatin1Char("LMR"[i]) + word.mid(1) : names[i];
            words << page.headers[i];
        }
        setPage(page);
        const QString pdf = outPath(QStringLiteral("longheader.pdf"));
        FurniturePrintout printout(nullptr, QString());
        QVERIFY(printout.startOutput(OutputPdf, pdf, false));
        printout.paintReports({1});

        const QList<PdfWord> found = pdfWords(pdf);
        // No word may reach past the page margins, and no two words may overlap.
        const QStringList past = wordsPastMargins(found);
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        const QStringList overlaps = overlappingWords(found);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
        const QString joined = pdfJoinedText(pdf);
        // Each long word must appear whole in the text read back, so breaking it loses no
        // character.
        for (const QString& text : qAsConst(words))
            QVERIFY2(joined.contains(text), qPrintable(text.left(1) + QStringLiteral("... missing")));
    }

    // A left footer text longer than its half of the line is cut there.
    void longFooterTextIsCut()
    {
        Page page;
        // 300 letters W, far wider than half of the line.
        page.footers[0] = QString(300, QLatin1Char('W'));
        setPage(page);
        const QString pdf = outPath(QStringLiteral("footer.pdf"));
        FurniturePrintout printout(nullptr, QString());
        QVERIFY(printout.startOutput(OutputPdf, pdf, false));
        printout.paintReports({1});
        const QImage image = renderFirstPage(pdf);
        // The footer line sits above the small footer line, which sits on the bottom margin.
        const int top = printout.pageOrigin.y() + printout.paintedPageSize.height() -
                        printout.bottomMarginPx - printout.smallFooterLineHeight - printout.footerLineHeight;
        const int middle = printout.pageOrigin.x() + printout.leftMarginPx + printout.printableWidth / 2;
        int inkLeft = 0;
        int inkRight = 0;
        for (int y = top; y < top + printout.footerLineHeight; ++y) {
            for (int x = printout.pageOrigin.x(); x < image.width(); ++x) {
                if (isInk(image.pixel(x, y)))
                    (x < middle ? inkLeft : inkRight)++;
            }
        }
        // Plenty of ink on the left half and none at or past the middle of the printable width.
        QVERIFY(inkLeft > 100);
        QCOMPARE(inkRight, 0);
    }

    void noDiaryPrintsBarePages()
    {
        // With the diary closed the printout finds no page data.
        diary->document()->closeDiaryConnection();
        MessageBoxRecorder boxes;
        const QString pdf = outPath(QStringLiteral("bare.pdf"));
        {
            FurniturePrintout printout(nullptr, QStringLiteral("Firmenliste"));
            QVERIFY(printout.startOutput(OutputPdf, pdf, false));
            printout.paintReports({2});
            // No header texts or logos are painted, yet both pages and the page line are printed,
            // without any message box.
            QCOMPARE(printout.headerTextsHeight, 0);
            QCOMPARE(printout.logosHeight, 0);
        }
        QVERIFY(boxes.isEmpty());
        QCOMPARE(pdfPageCount(pdf), 2);
        QVERIFY(pdfPageTexts(pdf).value(1).contains(QStringLiteral("Seite 2/2")));
        QString error;
        // Reopened so later tests have a diary again.
        QVERIFY(diary->document()->openDiaryConnection(diary->path(), &error));
    }

    // --- preview ----------------------------------------------------------------------------

    void previewKeepsEveryPageOfSeveralReports()
    {
        QStringList seenFiles;
        QList<QSize> sizes;
        QStringList labels;
        bool privateFolder = false;
        bool cornersWhite = true;
        int viewWidth = -1;
        int areaWidth = -1;
        // The callback runs while the preview is open, records what it shows and ends by clicking
        // OK.
        whenPreviewShows(this, [&](CBtPrintPreview* preview) {
            seenFiles = preview->pageFiles();
            const QString base = MXVDocument::privateTempPath();
            privateFolder = !base.isEmpty();
            for (const QString& file : seenFiles) {
                // Every page file must lie inside the private temp path, in a folder that only its
                // owner may read, write and enter.
                privateFolder = privateFolder && file.startsWith(base + QLatin1Char('/')) &&
                                QFileInfo(QFileInfo(file).absolutePath()).permissions() ==
                                    (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
                const QImage image(file);
                sizes << image.size();
                // Both corners must be pure white, so the added border is painted white.
                cornersWhite = cornersWhite && image.pixel(0, 0) == qRgb(255, 255, 255) &&
                               image.pixel(image.width() - 1, image.height() - 1) == qRgb(255, 255, 255);
            }
            auto* label = preview->findChild<QLabel*>(QStringLiteral("lblPage"));
            labels << label->text();
            // Paging starts at 1; previous wraps to 3, next wraps back to 1, and next again gives
            // 2.
            preview->previous();
            labels << label->text();
            preview->next();
            labels << label->text();
            preview->next();
            labels << label->text();
            auto* view = preview->findChild<QLabel*>(QStringLiteral("pageView"));
            auto* area = preview->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
            viewWidth = view->pixmap(Qt::ReturnByValue).width();
            areaWidth = area->width();
            preview->findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        });

        FurniturePrintout printout(nullptr, QString());
        QVERIFY(printout.startOutput(OutputPreview, QString(), false));
        QCOMPARE(printout.pageSize(), QSize(1198, 1712));
        // Two reports of 2 and 1 pages give 3 page files, the third named picture_0003.jpeg.
        printout.paintReports({2, 1});

        QCOMPARE(seenFiles.size(), 3);
        QCOMPARE(QFileInfo(seenFiles.at(2)).fileName(), QStringLiteral("picture_0003.jpeg"));
        QVERIFY(privateFolder);
        QVERIFY(cornersWhite);
        // 1024 pixels of page plus the unprintable border scaled alike.
        const int border = int(42 * (1024.0 / 1198));
        // The page is scaled to 1024 px wide; the border is 42 × 1024 / 1198 = 35.9, truncated to
        // 35 px, and is added to both sides.
        const QSize page =
            QImage(1198, 1712, QImage::Format_RGB32).scaledToWidth(1024, Qt::SmoothTransformation).size();
        for (const QSize& size : sizes)
            QCOMPARE(size, page + QSize(border, border));
        QCOMPARE(labels, (QStringList{QStringLiteral("Seite 1/3"), QStringLiteral("Seite 3/3"),
                                      QStringLiteral("Seite 1/3"), QStringLiteral("Seite 2/3")}));
        // The page image is 32 px narrower than its scroll area.
        QCOMPARE(viewWidth, areaWidth - 32);
        // After OK the page files and their folder are removed and the printout's list is emptied.
        for (const QString& file : seenFiles)
            QVERIFY(!QFile::exists(file));
        QVERIFY(!QFileInfo::exists(QFileInfo(seenFiles.first()).absolutePath()));
        QVERIFY(printout.pageFiles.isEmpty());
    }

    void previewWithoutPages()
    {
        // A preview with no pages shows "Seite 0/0", and paging does not move it off page 0.
        CBtPrintPreview preview(nullptr, {});
        auto* label = preview.findChild<QLabel*>(QStringLiteral("lblPage"));
        QCOMPARE(label->text(), QStringLiteral("Seite 0/0"));
        preview.next();
        preview.previous();
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(label->text(), QStringLiteral("Seite 0/0"));
    }

    // --- helpers ------------------------------------------------------------------------------

    void splitIntoLines()
    {
        QImage canvas(400, 100, QImage::Format_RGB32);
        QPainter painter(&canvas);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        // The limit is the width of "aaaa": "WWWWWWWW" is wider, but it still forms one whole line
        // rather than being broken.
        const int narrow = CBtPrintout::textExtent(&painter, QStringLiteral("aaaa")).width();
        QCOMPARE(CBtPrintout::splitIntoLines(QStringLiteral("aa WWWWWWWW bb"), &painter, narrow),
                 (QStringList{QStringLiteral("aa"), QStringLiteral("WWWWWWWW"), QStringLiteral("bb")}));
        // The limit is exactly the width of "aa bb cc", so those three words fit on one line and
        // "dd" wraps.
        const int wide = CBtPrintout::textExtent(&painter, QStringLiteral("aa bb cc")).width();
        QCOMPARE(CBtPrintout::splitIntoLines(QStringLiteral("aa bb cc dd"), &painter, wide),
                 (QStringList{QStringLiteral("aa bb cc"), QStringLiteral("dd")}));
        // An empty text gives no lines at all.
        QCOMPARE(CBtPrintout::splitIntoLines(QString(), &painter, wide), QStringList());
    }

    void cropPortrait_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("cropped");
        QTest::addColumn<int>("top");
        // 300 × 500 is taller than 3:4, so it is cut to 300 × 400 and (500 − 400) / 2 = 50 rows
        // come off the top; the other shapes stay unchanged.
        QTest::newRow("tall portrait") << QSize(300, 500) << QSize(300, 400) << 50;
        QTest::newRow("3:4 portrait") << QSize(300, 400) << QSize(300, 400) << 0;
        QTest::newRow("landscape") << QSize(500, 300) << QSize(500, 300) << 0;
        QTest::newRow("square") << QSize(300, 300) << QSize(300, 300) << 0;
    }
    void cropPortrait()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, cropped);
        QFETCH(int, top);
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(y % 256, y / 256, 0));
        const QImage result = CBtPrintout::cropPortrait(image);
        QCOMPARE(result.size(), cropped);
        QCOMPARE(result.pixel(0, 0), image.pixel(0, top));
    }

    void captions_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("deficiency");
        QTest::addColumn<QString>("deficiencyNoColon");
        QTest::addColumn<QString>("compact");
        // The expected texts as given for each row; the rows cover all cells filled, empty cells
        // in the middle, an empty first cell, and fewer than five cells, where the leading blank
        // of " Bild 3" is dropped.
        QTest::newRow("all five") << QStringList{"Bild 1", "Riss", "Wand", "Firma A", "12.03.2018"}
                                  << "Bild 1: Riss\n$Wand\nFirma A, 12.03.2018"
                                  << "Bild 1 Riss\n$Wand\nFirma A, 12.03.2018"
                                  << "Bild 1, Riss\nWand, Firma A\n12.03.2018";
        QTest::newRow("empty middle cells")
            << QStringList{"Bild 2", "", "", "Firma B", ""} << "Bild 2\n$Firma B"
            << "Bild 2\n$Firma B"
            << "Bild 2\n, Firma B";
        QTest::newRow("first empty") << QStringList{"", "Riss", "", "", ""} << "Riss\n$"
                                     << "Riss\n$"
                                     << ", Riss";
        QTest::newRow("fewer than five") << QStringList{" Bild 3", "Riss", ""} << "Bild 3\nRiss"
                                         << "Bild 3\nRiss"
                                         << "Bild 3\nRiss";
    }
    void captions()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, deficiency);
        QFETCH(QString, deficiencyNoColon);
        QFETCH(QString, compact);
        QList<PrintTextCell> list;
        for (const QString& c : cells)
            list << PrintTextCell(c);
        QCOMPARE(CBtPrintout::dfcyCaptionText(list, true), deficiency);
        QCOMPARE(CBtPrintout::dfcyCaptionText(list, false), deficiencyNoColon);
        QCOMPARE(CBtPrintout::compactCaptionText(list), compact);
    }

    void dates_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("withDayName");
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("de") << de << "2018-03-05" << QStringLiteral("Montag, 05.03.2018");
        QTest::newRow("es") << QLocale(QLocale::Spanish, QLocale::Spain) << "2018-03-05"
                            << QStringLiteral("lunes, 05/03/2018");
        QTest::newRow("zh") << QLocale(QLocale::Chinese, QLocale::China) << "2018-03-05"
                            << QStringLiteral("星期一, 2018-03-05");
        QTest::newRow("no such day") << de << "2018-02-30" << QString();
        QTest::newRow("empty") << de << "" << QString();
        QTest::newRow("not a date") << de << "05.03.2018" << QString();
    }
    void dates()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, iso);
        QFETCH(QString, withDayName);
        QLocale::setDefault(locale);
        const QString result = CBtPrintout::dateWithDayName(iso);
        // Restored before comparing, so a failed compare cannot leave another locale behind for
        // later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(result, withDayName);
        QCOMPARE(result.isNull(), withDayName.isNull());
    }

    void scaleImageKeepsAspect()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        // 200 × 100 in a 1000 × 147 box is limited by height: 294 × 147. In 100 × 147 the width
        // limits it: 100 × 50. A null image stays null.
        QCOMPARE(CBtPrintout::scaleImage(image, 1000, 147).size(), QSize(294, 147));
        QCOMPARE(CBtPrintout::scaleImage(image, 100, 147).size(), QSize(100, 50));
        QVERIFY(CBtPrintout::scaleImage(QImage(), 100, 100).isNull());
    }

    // --- opening the PDF --------------------------------------------------------------------

    void readerTimerOpensTheFileLater()
    {
        DesktopRecorder desktop;
        // The blank and the # check that the URL handed to the desktop maps back to exactly this
        // local path.
        const QString path = QDir::tempPath() + QStringLiteral("/a b#c.pdf");
        // The QPointer becomes null once the timer deletes itself after opening the file.
        QPointer<PDFReaderTimer> timer = new PDFReaderTimer(path);
        QTimer::singleShot(100, timer.data(), &PDFReaderTimer::sl_openPDF);
        QVERIFY(desktop.urls.isEmpty());
        QTRY_COMPARE(desktop.urls.size(), 1);
        QCOMPARE(desktop.urls.first().toLocalFile(), path);
        QTRY_VERIFY(timer.isNull());

        // openLater schedules the same opening after 10 ms.
        PDFReaderTimer::openLater(path, 10);
        QTRY_COMPARE(desktop.urls.size(), 2);
    }
};

RVZ_TEST_MAIN(TestPrintout)
#include "tst_printout.moc"

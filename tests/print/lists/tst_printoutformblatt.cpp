#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "print/CBtConfig.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtPrintoutFormblatt.h"

#include <QPrinter>
#include <QTemporaryDir>

namespace {

// What one print of the form to the printer left behind.
struct FormRun
{
    int computedPages = 0;
    QStringList pages;
    int columnX = 0;
    int columnWidth = 0;
    bool asked = false;
};

// Prints the form "to the printer", which the print dialog sends into a PDF file.
FormRun printForm(const QString& pdf)
{
    FormRun run;
    QFile::remove(pdf);
    CBtPrintout::setPrintDialogRunner([&](QPrinter* printer) {
        run.asked = true;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    {
        FileDialogRecorder files;
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        CBtPrintoutFormblatt form(nullptr);
        form.print(false);
        run.computedPages = form.pageCount;
        run.columnX = form.rightColumnX;
        run.columnWidth = form.columnWidth;
        if (files.count() != 0 || !desktop.urls.isEmpty() || !boxes.isEmpty())
            qWarning("the form asked or opened something");
    }
    CBtPrintout::setPrintDialogRunner({});
    // Ligatures ("ﬀ") back to their letters.
    for (const QString& page : pdfPageTexts(pdf))
        run.pages << page.normalized(QString::NormalizationForm_KC);
    return run;
}

// Runs of rows of grey rule pixels at x on the rendered first page.
int ruleCount(const QImage& page, int x)
{
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < page.height(); ++y) {
        const QColor c = page.pixelColor(x, y);
        const bool grey = c.red() < 220 && qAbs(c.red() - c.green()) < 8 && qAbs(c.red() - c.blue()) < 8;
        if (grey && !inRun)
            ++runs;
        inRun = grey;
    }
    return runs;
}

} // namespace

class TestPrintoutFormblatt : public QObject
{
    Q_OBJECT

    QTemporaryDir out;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        QVERIFY(out.isValid());
    }

    void init() { CBtTexts::instance()->reset(); }

    void titlesAndLabels()
    {
        CBtPrintoutFormblatt form(nullptr);
        QCOMPARE(form.reportNumberLabel, QStringLiteral("Baubericht-Nr.:"));
        QCOMPARE(form.pageLabel, QStringLiteral("Seite ${page.cur}/${page.count}"));
        QCOMPARE(form.inspectionDateLabel, QStringLiteral("Baubegehung vom:"));
        QCOMPARE(form.sectionTitles.size(), 21);
        QCOMPARE(form.sectionTitles.first(), QStringLiteral("Wetter:"));
        QCOMPARE(form.sectionTitles.at(6), QStringLiteral("Mängel:"));
        QCOMPARE(form.sectionTitles.last(), QStringLiteral("Geräte und Maschinen:"));
    }

    // The pages counted in advance are the pages printed; each repeats the
    // label line with its own page number, which agrees with the footer's.
    void pagesAndLabelLines()
    {
        const FormRun run = printForm(out.filePath(QStringLiteral("form.pdf")));
        QVERIFY(run.asked);
        QVERIFY2(run.computedPages > 1, "the blocks should need more than one page");
        QCOMPARE(pdfPageCount(out.filePath(QStringLiteral("form.pdf"))), run.computedPages);
        QCOMPARE(run.pages.size(), run.computedPages);
        QStringList titles = CBtPrintoutFormblatt(nullptr).sectionTitles;
        for (int i = 0; i < run.pages.size(); ++i) {
            const QString& page = run.pages.at(i);
            const QString pageLine = QStringLiteral("Seite %1/%2").arg(i + 1).arg(run.computedPages);
            QCOMPARE(page.count(pageLine), 2); // the label line and the footer
            QVERIFY(page.contains(QStringLiteral("Baubericht-Nr.:")));
            QVERIFY(page.contains(QStringLiteral("Baubegehung vom:")));
            // The titles follow in print order; none is split from its page.
            while (!titles.isEmpty() && page.contains(titles.first()))
                titles.removeFirst();
        }
        QVERIFY2(titles.isEmpty(), qPrintable(titles.join(QLatin1Char(','))));
    }

    void renamedTitle()
    {
        QVERIFY(CBtTexts::instance()->model->setData(printTextCell(15), QStringLiteral("Offene Punkte:")));
        const FormRun run = printForm(out.filePath(QStringLiteral("renamed.pdf")));
        const QString text = run.pages.join(QLatin1Char('\f'));
        QVERIFY(text.contains(QStringLiteral("Offene Punkte:")));
        QVERIFY(!text.contains(QStringLiteral("Mängel:")));
    }

    // An emptied title still takes its block with its four ruled lines.
    void emptiedTitle()
    {
        const FormRun before = printForm(out.filePath(QStringLiteral("before.pdf")));
        const QImage first = renderFirstPage(out.filePath(QStringLiteral("before.pdf")));
        QVERIFY(CBtTexts::instance()->model->setData(printTextCell(0), QString()));
        QCOMPARE(CBtTexts::text(0), QString());
        const FormRun after = printForm(out.filePath(QStringLiteral("after.pdf")));
        const QImage emptied = renderFirstPage(out.filePath(QStringLiteral("after.pdf")));
        QVERIFY(!after.pages.first().contains(QStringLiteral("Wetter:")));
        QCOMPARE(after.computedPages, before.computedPages);
        // Sample the middle of the right column, which holds no text below its
        // label (printer pixels at 300 dpi, the page rendered at 150 dpi).
        const int x = (before.columnX + before.columnWidth / 2) / 2;
        const int rules = ruleCount(first, x);
        QVERIFY2(rules >= 8 && rules % 4 == 0, qPrintable(QString::number(rules)));
        QCOMPARE(ruleCount(emptied, x), rules);
    }

    // A page too small for one block prints the computed pages, label lines only, and stops.
    void pageTooSmall()
    {
        CBtConfig* config = CBtConfig::instance();
        const int top = config->topMargin;
        const int bottom = config->bottomMargin;
        config->topMargin = 130;
        config->bottomMargin = 130;
        const FormRun run = printForm(out.filePath(QStringLiteral("small.pdf")));
        config->topMargin = top;
        config->bottomMargin = bottom;
        config->save();
        QCOMPARE(run.computedPages, 22);
        QCOMPARE(run.pages.size(), 22);
        QCOMPARE(pdfPageCount(out.filePath(QStringLiteral("small.pdf"))), 22);
        for (const QString& page : run.pages) {
            QVERIFY(page.contains(QStringLiteral("Baubericht-Nr.:")));
            QVERIFY(!page.contains(QStringLiteral("Wetter:")));
        }
    }
};

RVZ_TEST_MAIN(TestPrintoutFormblatt)
#include "tst_printoutformblatt.moc"

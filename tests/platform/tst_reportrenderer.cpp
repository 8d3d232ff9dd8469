/*
 * Checks that ReportRenderer turns an XML report template and record data into pages, PDF files,
 * printer output and a scrollable preview, and that every faulty template or unwritable target
 * ends in an error message and no output. An in-memory MapData stands in for the report's data;
 * the Poppler tools pdftotext, pdftoppm and pdfimages read the written PDFs back as text, word
 * boxes, pixels and an image count. Each test loads a template written into the shared temporary
 * folder, passes m_data to setData, runs the report and then inspects the pages. The print-dialog
 * runner is a static hook shared by all renderers, so cleanup clears it after every test.
 */
#include "platform/ReportData.h"
#include "platform/ReportPreviewWindow.h"
#include "platform/ReportRenderer.h"

#include "PermissionRows.h"
#include "TestMain.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRectF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Record sets held in memory: source -> rows of field -> text.
class MapData : public ReportData
{
public:
    // Each source maps to a list of rows, and each row maps field names to their text; tests
    // replace whole sources between runs because m_data lives as long as the test object.
    QMap<QString, QList<QMap<QString, QString>>> sets;
    QMap<QString, QImage> pictures; // "source.field"

    // An unknown source gives -1 rather than 0, so the renderer can tell a missing source from an
    // empty one; the "unknown source" fault row relies on this.
    int rowCount(const QString& source) const override
    {
        return sets.contains(source) ? sets.value(source).size() : -1;
    }
    bool text(const QString& source, int row, const QString& field, QString& value) const override
    {
        // value(row) gives an empty map for a row out of range or an unknown source, so both cases
        // fall through to the false return below.
        const QMap<QString, QString> fields = sets.value(source).value(row);
        if (!fields.contains(field))
            return false;
        value = fields.value(field);
        return true;
    }
    // The row is ignored: a picture is looked up only by source and field, so every row of a
    // source would get the same picture.
    bool image(const QString& source, int, const QString& field, QImage& picture) const override
    {
        const QString key = source + QLatin1Char('.') + field;
        if (!pictures.contains(key))
            return false;
        picture = pictures.value(key);
        return true;
    }
};

// On failure or after 20 seconds a fixed marker text comes back instead of an empty string, so a
// failed contains() check prints that marker as its message.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages of a PDF as pdftotext splits them (form feeds).
QStringList pdfPages(const QString& path)
{
    // pdftotext ends every page with a form feed, so the split leaves an empty or blank piece
    // after the last page.
    QStringList pages = pdfText(path).split(QChar('\f'));
    // Dropping that trailing piece makes pages.size() equal the page count, for example 2 for the
    // two-page report in pageBreaks.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Where each word stands on page 1 of a PDF: the box around all its places,
// in points from the page's top left, as pdftotext -bbox finds the words.
QMap<QString, QRectF> pdfWordSpans(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), path, QStringLiteral("-")});
    QMap<QString, QRectF> spans;
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return spans;
    // The five groups are xMin, yMin, xMax, yMax and the word itself, read from pdftotext's -bbox
    // XHTML output with coordinates in points.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" "
                       "yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(QString::fromUtf8(process.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        // The first occurrence of a word finds a null rectangle and takes its box as it is; each
        // later occurrence widens the span, so a word repeated over many lines spans all of them.
        QRectF& span = spans[m.captured(5)];
        span = span.isNull() ? box : span.united(box);
    }
    return spans;
}

// The first page of a PDF as pdftoppm draws it, at dpi.
QImage pdfFirstPage(const QString& path, int dpi)
{
    // The folder and the PNG in it are removed when dir goes out of scope, so the image has to be
    // loaded before the function returns, as the return expression does.
    QTemporaryDir dir;
    // With -singlefile pdftoppm adds no page number to the name, so the picture lands at prefix
    // plus ".png".
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                   QStringLiteral("-singlefile"), path, prefix});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

int pdfImageCount(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return -1;
    // Two heading lines, then one line per image.
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size() - 2;
}

// German texts with an English translation, a language-only pair at the same place and the page
// placeholders let one template serve the text, language, page-break and picture tests; the
// picture file is resolved next to the template, where initTestCase saves red.png.
const char* const kProjectTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Datenblatt" pageSize="A4" left="20" top="15" right="15" bottom="15">
  <pageHeader height="20">
    <text x="0" y="0" width="120" height="10" size="16" bold="true">Projektdatenblatt<tr lang="en">Project sheet</tr></text>
    <image x="140" y="0" width="20" height="20" file="red.png"/>
  </pageHeader>
  <pageFooter height="8">
    <text x="0" y="2" width="175" height="5" size="8" align="right">Seite {page} von {pages}</text>
  </pageFooter>
  <band height="20">
    <text x="0" y="2" width="175" height="8">Projekt: {project.name}</text>
    <text x="0" y="10" width="175" height="8" lang="de">Nur deutsch</text>
    <text x="0" y="10" width="175" height="8" lang="en">English only</text>
    <line x1="0" y1="19" x2="175" y2="19" width="1"/>
  </band>
  <band height="7" source="companies">
    <text x="0" y="1" width="80" height="5">{companies.company}</text>
    <text x="90" y="1" width="80" height="5">{{{companies.city}}}</text>
  </band>
</report>
)";

} // namespace

class TestReportRenderer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    MapData m_data;

    // Returns the full path on success and an empty string if the file cannot be opened or is
    // written short, so callers can check the result with isEmpty().
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // Replaces the whole companies source, so a test never sees rows left over from an earlier
    // test; the non-ASCII names check that UTF-8 text reaches the PDF unchanged.
    void setCompanies(int count)
    {
        QList<QMap<QString, QString>> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({{QStringLiteral("company"), QStringLiteral("Firma %1 Müller").arg(i)},
                         {QStringLiteral("city"), QStringLiteral("Köln")}});
        m_data.sets[QStringLiteral("companies")] = rows;
    }

private slots:
    // Runs once before all tests: it makes the red picture the templates name, the one-row project
    // source and project.xml, which every later test reads.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(m_dir.filePath(QStringLiteral("red.png"))));
        m_data.sets[QStringLiteral("project")] = {
            {{QStringLiteral("name"), QStringLiteral("Neubau Halle 3")}}};
        QVERIFY(!write(QStringLiteral("project.xml"), kProjectTemplate).isEmpty());
    }

    // Runs after every test, so a runner lambda that holds references to a finished test's locals,
    // as in printer, is never called again.
    void cleanup() { ReportRenderer::setPrintDialogRunner({}); }

    // Text, a line and a picture reach the PDF; bound fields read the data.
    void templateToPdf()
    {
        setCompanies(2);
        ReportRenderer report;
        report.setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report.setCurrentLanguage(QStringLiteral("de"));
        report.setData(&m_data);
        QVERIFY2(report.runReportToPreview(), qPrintable(report.lastErrorMsg()));
        QVERIFY(!report.hasError());
        // With two companies the 20 mm project band and two 7 mm rows fit easily on one page,
        // which the footer check "Seite 1 von 1" relies on.
        QCOMPARE(report.pageCount(), 1);
        QCOMPARE(report.reportName(), QStringLiteral("Datenblatt"));

        const QString pdf = m_dir.filePath(QStringLiteral("project.pdf"));
        QVERIFY2(report.runReportToPDF(pdf), qPrintable(report.lastErrorMsg()));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Projektdatenblatt")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Projekt: Neubau Halle 3")));
        QVERIFY(text.contains(QStringLiteral("Firma 1 Müller")));
        QVERIFY(text.contains(QStringLiteral("Firma 2 Müller")));
        // The template's "{{{companies.city}}}" shows the escape rule: "{{" gives a literal "{",
        // "{companies.city}" gives Köln and "}}" gives "}", so "{Köln}" appears.
        QVERIFY2(text.contains(QStringLiteral("{Köln}")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Nur deutsch")));
        QVERIFY(!text.contains(QStringLiteral("English only")));
        QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
        // A single page draws the header picture once, so the PDF holds exactly one image.
        QCOMPARE(pdfImageCount(pdf), 1);

        // The line and the picture on the drawn page: 1 mm is 4 pixels at 101.6 dpi.
        const QImage page = report.pageImage(0, 102);
        // At 102 dpi, pxPerMm is about 4.016, and millimetres on the page are the left margin of
        // 20 and the top margin of 15 plus the element's position.
        const double pxPerMm = 102 / 25.4;
        // The line runs 19 mm into the band below the 20 mm header: y = 15 + 20 + 19 = 54 mm,
        // about pixel 216; x = 100 mm, about pixel 401, lies inside its 175 mm length.
        const QColor onLine = page.pixelColor(int((20 + 80) * pxPerMm), int((15 + 20 + 19) * pxPerMm));
        QVERIFY2(onLine.value() < 80, qPrintable(onLine.name()));
        // The 20 mm picture starts at x = 20 + 140 mm and y = 15 mm, so 170 mm by 25 mm, about
        // pixel (682, 100), lies inside it.
        QCOMPARE(page.pixelColor(int((20 + 150) * pxPerMm), int((15 + 10) * pxPerMm)), QColor(Qt::red));
        // 5 mm from the corner lies inside the margins, where nothing is drawn.
        QCOMPARE(page.pixelColor(int(5 * pxPerMm), int(5 * pxPerMm)), QColor(Qt::white));
    }

    // The template's language picks translated texts and language-only elements.
    void language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("only");
        // Each row gives the language set on the renderer, the title expected in the header and
        // the one language-only text expected, if any.
        QTest::newRow("de") << "de"
                            << "Projektdatenblatt"
                            << "Nur deutsch";
        QTest::newRow("en") << "en"
                            << "Project sheet"
                            << "English only";
        // French has no translation, so the German title is kept, and the empty "only" expects
        // neither language-only text to appear.
        QTest::newRow("fr, no translation") << "fr"
                                            << "Projektdatenblatt" << QString();
    }

    void language()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, only);
        setCompanies(1);
        ReportRenderer report;
        report.setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report.setCurrentLanguage(language);
        report.setData(&m_data);
        const QString pdf = m_dir.filePath(QStringLiteral("lang-%1.pdf").arg(language));
        QVERIFY2(report.runReportToPDF(pdf), qPrintable(report.lastErrorMsg()));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(title), qPrintable(text));
        // other == only is true for at most one of the two texts, so this expects exactly the
        // matching language-only text and never the other.
        for (const QString& other : {QStringLiteral("Nur deutsch"), QStringLiteral("English only")})
            QCOMPARE(text.contains(other), other == only);
    }

    // Rows that do not fit go on to further pages, under the page header, and
    // the footer counts the pages.
    void pageBreaks()
    {
        setCompanies(60);
        ReportRenderer report;
        report.setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report.setData(&m_data);
        const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY2(report.runReportToPDF(pdf), qPrintable(report.lastErrorMsg()));
        // 297 - 30 margins - 28 header and footer = 239 mm: 20 + 31 rows of 7 mm on page 1.
        QCOMPARE(report.pageCount(), 2);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(QStringLiteral("Firma 31 Müller")));
        QVERIFY(!pages.at(0).contains(QStringLiteral("Firma 32 Müller")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Firma 32 Müller")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Firma 60 Müller")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Projektdatenblatt")));
        QVERIFY(pages.at(0).contains(QStringLiteral("Seite 1 von 2")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Seite 2 von 2")));
    }

    // A wrapped text that needs more room grows its band, so the next band
    // starts below it instead of over it.
    void wrappedTextGrowsItsBand()
    {
        m_data.sets[QStringLiteral("notes")] = {
            {{QStringLiteral("text"), QStringLiteral("Wort ").repeated(120).trimmed()}}};
        // The template sets no left margin; the probe column below uses 20 mm, as in
        // templateToPdf.
        const QString path = write(QStringLiteral("wrap.xml"), R"(<report top="10" bottom="10">
  <band height="5"><text x="0" y="0" width="60" height="5" wrap="true">{notes.text}</text></band>
  <band height="5"><line x1="0" y1="1" x2="100" y2="1" width="1"/></band>
</report>)");
        ReportRenderer report;
        report.setReportFile(path);
        report.setData(&m_data);
        QVERIFY2(report.runReportToPreview(), qPrintable(report.lastErrorMsg()));
        const QImage page = report.pageImage(0, 102);
        const double pxPerMm = 102 / 25.4;
        // Scans down one column from the top and stops at the first dark pixel, which is the line
        // of the second band because the wrapped text ends at 60 mm, left of the column at 80 mm.
        int lineY = -1;
        for (int y = 0; y < page.height() && lineY < 0; ++y)
            if (page.pixelColor(int((20 + 80) * pxPerMm), y).value() < 80)
                lineY = y;
        // 120 words in a 60 mm column need far more than the 5 mm the band asks for.
        QVERIFY2(lineY > int((10 + 30) * pxPerMm), qPrintable(QString::number(lineY / pxPerMm)));
    }

    // Two wrapped texts stacked in one band both grow: the lower one moves
    // down by the first one's growth, and the line below them by the growth
    // of both, so that it runs under the second text, not through it.
    void stackedWrappedTextsMoveWhatLiesBelow()
    {
        // Each word appears only in its own text, so the span of "Aushub" covers the whole first
        // text and the span of "Mauerwerk" the whole second.
        m_data.sets[QStringLiteral("notes")] = {
            {{QStringLiteral("text"), QStringLiteral("Aushub ").repeated(40).trimmed()},
             {QStringLiteral("more"), QStringLiteral("Mauerwerk ").repeated(40).trimmed()}}};
        const QString path = write(QStringLiteral("stacked.xml"), R"(<report top="10" bottom="10">
  <band height="12">
    <text x="0" y="0" width="60" height="5" wrap="true">{notes.text}</text>
    <text x="0" y="5" width="60" height="5" wrap="true">{notes.more}</text>
    <line x1="0" y1="11" x2="100" y2="11" width="1"/>
  </band>
</report>)");
        ReportRenderer report;
        report.setReportFile(path);
        report.setData(&m_data);
        const QString pdf = m_dir.filePath(QStringLiteral("stacked.pdf"));
        QVERIFY2(report.runReportToPDF(pdf), qPrintable(report.lastErrorMsg()));
        QCOMPARE(report.pageCount(), 1);

        // The spans are in points from the top left of page 1, the same unit as lineAt below.
        const QMap<QString, QRectF> spans = pdfWordSpans(pdf);
        const QRectF first = spans.value(QStringLiteral("Aushub"));
        const QRectF second = spans.value(QStringLiteral("Mauerwerk"));
        QVERIFY2(!first.isNull() && !second.isNull(),
                 qPrintable(QStringList(spans.keys()).join(QLatin1Char(' '))));
        // 40 words in a 60 mm column take several lines each, far more than 5 mm.
        QVERIFY2(first.height() > 10 * 72 / 25.4 && second.height() > 10 * 72 / 25.4,
                 qPrintable(QStringLiteral("%1 and %2 pt high").arg(first.height()).arg(second.height())));
        // If the second text were not moved down by the first one's growth, the two spans would
        // overlap and second.top() would lie above first.bottom().
        QVERIFY2(second.top() > first.bottom(),
                 qPrintable(QStringLiteral("the second text from %1 pt, the first down to %2 pt")
                                .arg(second.top())
                                .arg(first.bottom())));
        // The line alone reaches past the texts' 60 mm: its first ink at 80 mm
        // from the left margin is where it runs.
        const int dpi = 150;
        const QImage page = pdfFirstPage(pdf, dpi);
        QVERIFY(!page.isNull());
        // At 150 dpi the column at 100 mm from the page edge is qRound(590.55) = 591 pixels.
        const int x = qRound((20 + 80) / 25.4 * dpi);
        int lineY = -1;
        for (int y = 0; y < page.height() && lineY < 0; ++y)
            if (page.pixelColor(x, y).value() < 128)
                lineY = y;
        QVERIFY(lineY >= 0);
        // Converts the found pixel row back to points, 72 per inch, so it can be compared with the
        // word spans from pdftotext.
        const double lineAt = lineY * 72.0 / dpi;
        QVERIFY2(lineAt > second.bottom(),
                 qPrintable(QStringLiteral("the line at %1 pt, the second text from %2 down to %3 pt")
                                .arg(lineAt)
                                .arg(second.top())
                                .arg(second.bottom())));
    }

    // Every fault of a template is found by the trial run and named with its line.
    void templateFaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Each row gives a template and a piece of the expected error text; the message also has
        // to contain the template path, which templateFaults checks.
        QTest::newRow("not XML") << QByteArray("<report><band>") << "(Zeile 1)";
        QTest::newRow("other root") << QByteArray("<html/>") << "<report>";
        QTest::newRow("unknown element") << QByteArray("<report>\n<band>\n<circle/></band></report>")
                                         << "(Zeile 3): unbekanntes Element <circle>";
        QTest::newRow("bad number") << QByteArray("<report><band height=\"zwei\"/></report>")
                                    << "ungültiger Wert \"zwei\" für height";
        QTest::newRow("bad page size") << QByteArray("<report pageSize=\"B7\"/>") << "pageSize";
        QTest::newRow("unknown field")
            << QByteArray("<report>\n<band>\n<text>{project.budget}</text></band></report>")
            << "(Zeile 3): unbekanntes Feld {project.budget}";
        QTest::newRow("field without source")
            << QByteArray("<report><band><text>{budget}</text></band></report>")
            << "unbekanntes Feld {budget}";
        QTest::newRow("unknown source")
            << QByteArray("<report><band source=\"invoices\"><text>x</text></band></report>")
            << "unbekannte Datenquelle \"invoices\"";
        QTest::newRow("unclosed brace")
            << QByteArray("<report><band><text>{project.name</text></band></report>")
            << "nicht geschlossene Klammer";
        QTest::newRow("missing picture")
            << QByteArray("<report><band><image x=\"0\" y=\"0\" width=\"5\" height=\"5\" file=\"none.png\"/>"
                          "</band></report>")
            << "none.png";
        // A template needs no document type: its entities could make
        // gigabytes of text of a file of 600 KB.
        QByteArray references;
        // 200000 references of three bytes each make the 600 KB body; each would expand to 4000
        // characters, 800 million in all.
        for (int i = 0; i < 200000; ++i)
            references += "&k;";
        const QString noDocumentType =
            QStringLiteral("(Zeile 1): Die Datei enthält eine Dokumenttyp-Deklaration");
        // All four rows with a document type expect the same message whether or not an entity is
        // defined or used, so rejection comes from the declaration alone.
        QTest::newRow("entity of 4000 characters 200000 times")
            << "<!DOCTYPE report [<!ENTITY k \"" + QByteArray(4000, 'K') + "\">]><report><band><text>" +
                   references + "</text></band></report>"
            << noDocumentType;
        QTest::newRow("one small entity")
            << QByteArray(
                   "<!DOCTYPE report [<!ENTITY k \"Kies\">]><report><band><text>&k;</text></band></report>")
            << noDocumentType;
        QTest::newRow("document type alone")
            << QByteArray("<!DOCTYPE report><report><band><text>Kies</text></band></report>")
            << noDocumentType;
        QTest::newRow("external document type")
            << QByteArray(
                   "<!DOCTYPE report SYSTEM \"report.dtd\"><report><band><text>&k;</text></band></report>")
            << noDocumentType;
        // A picture bound to a field is checked like a text field: a missing field is named in the
        // same braces form as {project.photo}.
        QTest::newRow("picture field unknown")
            << QByteArray(
                   "<report><band><image width=\"5\" height=\"5\" field=\"project.photo\"/></band></report>")
            << "unbekanntes Feld {project.photo}";
    }

    // Every row writes to the same fault.xml, overwriting the previous row's content.
    void templateFaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = write(QStringLiteral("fault.xml"), content);
        ReportRenderer report;
        report.setReportFile(path);
        report.setData(&m_data);
        // runReportToPreview is the trial run: a fault stops it with no pages, and hasError and
        // lastErrorMsg report it.
        QVERIFY(!report.runReportToPreview());
        QVERIFY(report.hasError());
        QVERIFY2(report.lastErrorMsg().contains(message), qPrintable(report.lastErrorMsg()));
        QVERIFY(report.lastErrorMsg().contains(path));
        QCOMPARE(report.pageCount(), 0);
        // No PDF comes of a faulty template.
        const QString pdf = m_dir.filePath(QStringLiteral("fault.pdf"));
        // The PDF run checks the template again and must stop before it creates the file.
        QVERIFY(!report.runReportToPDF(pdf));
        QVERIFY(!QFile::exists(pdf));
    }

    void missingTemplate()
    {
        ReportRenderer report;
        report.setReportFile(m_dir.filePath(QStringLiteral("missing.xml")));
        QVERIFY(!report.runReportToPreview());
        QVERIFY(report.lastErrorMsg().contains(QStringLiteral("kann nicht geöffnet werden")));
        // A renderer that never got a report file also fails with an error rather than yielding an
        // empty report.
        ReportRenderer none;
        QVERIFY(!none.runReportToPreview());
        QVERIFY(none.hasError());
    }

    // A PDF that cannot be written is a failure with a message, not a success.
    void unwritablePdf_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("asRoot");
        // The first two rows fail for any user, since the folder is missing or "red.png" is a
        // file; asRoot true marks rows that run without the permission check.
        QTest::newRow("folder missing") << "nowhere/x.pdf" << true;
        QTest::newRow("under a file") << "red.png/x.pdf" << true;
        // Only this row, with asRoot false, calls RVZ_ROW_NEEDS_FILE_PERMISSIONS before it goes
        // on.
        QTest::newRow("read-only folder") << "readonly/x.pdf" << false;
    }

    void unwritablePdf()
    {
        QFETCH(QString, target);
        QFETCH(bool, asRoot);
        if (!asRoot)
            RVZ_ROW_NEEDS_FILE_PERMISSIONS();
        // The folder is made on every row and a second mkdir simply fails; permissions leave the
        // owner read and enter rights but no write right.
        QDir(m_dir.path()).mkdir(QStringLiteral("readonly"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("readonly")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        setCompanies(1);
        ReportRenderer report;
        report.setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report.setData(&m_data);
        const QString pdf = m_dir.filePath(target);
        QVERIFY(!report.runReportToPDF(pdf));
        QVERIFY2(report.lastErrorMsg().contains(QStringLiteral("kann nicht geschrieben werden")),
                 qPrintable(report.lastErrorMsg()));
        QVERIFY(!QFile::exists(pdf));
    }

    // Printing asks the print dialog with one copy at the print resolution;
    // a cancelled dialog prints nothing and is no fault.
    void printer()
    {
        setCompanies(3);
        ReportRenderer report;
        report.setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report.setData(&m_data);
        report.setPrintResolution(300);
        const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
        int asked = 0;
        // The static runner takes the place of the real print dialog: it gets the prepared printer
        // and returns whether to print.
        ReportRenderer::setPrintDialogRunner([&](QPrinter* printer, QWidget*) {
            ++asked;
            // QCOMPARE leaves its enclosing function with a plain return on failure, which a
            // lambda returning bool cannot do, so the checks sit in an inner void lambda and the
            // runner still returns true.
            [&] {
                QCOMPARE(printer->resolution(), 300);
                QCOMPARE(printer->copyCount(), 1);
            }();
            // Sending the printer's output to a PDF file lets pdftotext check what was printed.
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            return true;
        });
        QVERIFY2(report.runReportToPrinter(1, true), qPrintable(report.lastErrorMsg()));
        QCOMPARE(asked, 1);
        const QString text = pdfText(out);
        QVERIFY2(text.contains(QStringLiteral("Firma 3 Müller")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Projekt: Neubau Halle 3")));

        QFile::remove(out);
        // Returning false acts as a cancelled dialog: the run returns false, yet hasError stays
        // false and no file is written.
        ReportRenderer::setPrintDialogRunner([&](QPrinter*, QWidget*) { return false; });
        QVERIFY(!report.runReportToPrinter(1, true));
        QVERIFY(!report.hasError());
        QVERIFY(!QFile::exists(out));
    }

    void previewWindow()
    {
        setCompanies(60);
        // Allocated without a parent because setReport makes the window its parent, which the next
        // check confirms, so the window deletes it.
        auto* report = new ReportRenderer;
        report->setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report->setData(&m_data);
        QVERIFY(report->runReportToPreview());
        ReportPreviewWindow window;
        window.setReport(report);
        QCOMPARE(report->parent(), &window);
        QCOMPARE(window.shownPageCount(), 2);
        window.zoomIn();
        // Zooming changes only the scale: the preview still shows both pages of the 60-row report.
        QCOMPARE(window.shownPageCount(), 2);
        QSignalSpy failed(&window, &ReportPreviewWindow::printFailed);
        ReportRenderer::setPrintDialogRunner([](QPrinter*, QWidget*) { return false; });
        // With a runner that cancels, the print button must not emit printFailed, matching the
        // no-fault rule for a cancelled dialog in printer.
        window.findChild<QPushButton*>(QStringLiteral("pbPrint"))->click();
        QCOMPARE(failed.count(), 0);
    }

    // A long report is drawn page by page as it comes into view: the window
    // holds a few drawn pages, not all of them, and the page at the end shows
    // exactly what the renderer draws for it.
    void previewDrawsPagesInView()
    {
        // At 34 rows of 7 mm, 238 of the 239 mm, on each later page, 6000 rows come to about 177
        // pages, well above the 150 checked.
        setCompanies(6000);
        auto* report = new ReportRenderer;
        report->setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report->setData(&m_data);
        QVERIFY(report->runReportToPreview());
        const int pages = report->pageCount();
        QVERIFY2(pages >= 150, qPrintable(QString::number(pages)));
        ReportPreviewWindow window;
        window.setReport(report);
        window.resize(900, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.shownPageCount(), pages);

        QWidget* viewport = window.pageView()->viewport();
        // The check runs once at the starting zoom and once after zoomIn, so pages drawn at the
        // new scale are held and shown the same way.
        for (int zoom = 0; zoom < 2; ++zoom) {
            QScrollBar* bar = window.pageView()->verticalScrollBar();
            bar->setValue(bar->maximum());
            const QImage shown = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Even after jumping to the last of some 177 pages, the window may hold only a few
            // drawn pages, between 1 and 20.
            QVERIFY2(window.heldPageImages() >= 1 && window.heldPageImages() <= 20,
                     qPrintable(QString::number(window.heldPageImages())));
            // The last page, where the scrolled view shows it.
            const QRect last = window.pageRect(pages - 1).translated(
                -window.pageView()->horizontalScrollBar()->value(), -bar->value());
            const QRect visible = last.intersected(shown.rect());
            QVERIFY(visible.height() > 100);
            const QImage drawn = report->pageImage(pages - 1, window.resolution());
            // The visible part of the last page, moved into page coordinates by subtracting its
            // top left, must match pixel for pixel the renderer's own image at the window's
            // resolution.
            QCOMPARE(shown.copy(visible), drawn.copy(visible.translated(-last.topLeft())));
            window.zoomIn();
        }
    }

    // Made smaller, the preview still scrolls to the bottom of the last page
    // and to the right edge of a page wider than the window.
    void previewScrollsToTheEndAfterAResize()
    {
        setCompanies(60);
        auto* report = new ReportRenderer;
        report->setReportFile(m_dir.filePath(QStringLiteral("project.xml")));
        report->setData(&m_data);
        QVERIFY(report->runReportToPreview());
        const int pages = report->pageCount();
        QVERIFY(pages >= 2);
        ReportPreviewWindow window;
        window.setReport(report);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* viewport = window.pageView()->viewport();
        const QSize before = viewport->size();
        window.resize(400, 300);
        // processEvents lets the resize reach the layout, so the viewport is smaller and the
        // scroll ranges are recomputed before the checks.
        QCoreApplication::processEvents();
        QVERIFY2(viewport->width() < before.width() && viewport->height() < before.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(viewport->width()).arg(viewport->height())));

        QScrollBar* down = window.pageView()->verticalScrollBar();
        QScrollBar* across = window.pageView()->horizontalScrollBar();
        down->setValue(down->maximum());
        across->setValue(across->maximum());
        // pageRect is in content coordinates; subtracting both scroll values gives where the page
        // lies in the viewport.
        const QRect last = window.pageRect(pages - 1).translated(-across->value(), -down->value());
        QVERIFY2(viewport->rect().contains(last.bottomRight()),
                 qPrintable(QStringLiteral("page corner (%1, %2) in a view of %3 x %4")
                                .arg(last.right())
                                .arg(last.bottom())
                                .arg(viewport->width())
                                .arg(viewport->height())));
    }

    // A picture that many elements name is decoded once; a picture larger than
    // the decode bound is named as one that cannot be loaded.
    void picturesDecodedOnce()
    {
        QByteArray bands;
        // 400 bands each name red.png twice, once as "red.png" and once as "./sub/../red.png", and
        // the page header names it again.
        for (int i = 0; i < 400; ++i)
            bands += "<band height=\"6\"><image x=\"0\" y=\"0\" width=\"5\" height=\"5\" file=\"red.png\"/>"
                     "<image x=\"10\" y=\"0\" width=\"5\" height=\"5\" file=\"./sub/../red.png\"/></band>\n";
        const QString path =
            write(QStringLiteral("pictures.xml"), "<report><pageHeader height=\"10\"><image x=\"0\" y=\"0\" "
                                                  "width=\"5\" height=\"5\" file=\"red.png\"/></pageHeader>" +
                                                      bands + "</report>");
        // The sub folder has to exist so that "./sub/../red.png" is a real path to the same file
        // as red.png.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        ReportRenderer report;
        report.setReportFile(path);
        QVERIFY2(report.runReportToPreview(), qPrintable(report.lastErrorMsg()));
        // Over 800 elements and two spellings of the path come to one decoded file.
        QCOMPARE(report.pictureFilesDecoded(), 1);
        QVERIFY(report.pageCount() > 5);
        // Every page shows the picture in its bands.
        const QImage page = report.pageImage(report.pageCount() - 1, 96);
        // At 96 dpi the centre of the first band's picture, at 22.5 mm across and 15 + 10 + 2.5 =
        // 27.5 mm down below the 10 mm header, is about pixel (85, 104).
        QCOMPARE(page.pixelColor(qRound((20 + 2.5) * 96 / 25.4), qRound((15 + 10 + 2.5) * 96 / 25.4)),
                 QColor(Qt::red));
    }

    void pictureOverTheDecodeBound()
    {
        // 10,001 × 10,001 pixels: a small file that would decode to more
        // pixels than the program decodes from one picture.
        QImage huge(10001, 10001, QImage::Format_Mono);
        QVERIFY(!huge.isNull());
        huge.fill(0);
        const QString picture = m_dir.filePath(QStringLiteral("huge.png"));
        QVERIFY(huge.save(picture));
        // Releasing the image frees its roughly 12.5 MB before the renderer loads the same file.
        huge = QImage();
        const QString path =
            write(QStringLiteral("huge.xml"), "<report><band><image x=\"0\" y=\"0\" width=\"5\" height=\"5\" "
                                              "file=\"huge.png\"/></band></report>");
        ReportRenderer report;
        report.setReportFile(path);
        QVERIFY(!report.runReportToPreview());
        // The message names the picture in native separators, the form the renderer uses for
        // paths.
        QVERIFY2(report.lastErrorMsg().contains(QStringLiteral("das Bild %1 kann nicht geladen werden")
                                                    .arg(QDir::toNativeSeparators(picture))),
                 qPrintable(report.lastErrorMsg()));
        QCOMPARE(report.pageCount(), 0);
    }
};

// RVZ_TEST_MAIN runs the test class; the moc include supplies the meta-object code that Q_OBJECT
// in this file needs.
RVZ_TEST_MAIN(TestReportRenderer)
#include "tst_reportrenderer.moc"

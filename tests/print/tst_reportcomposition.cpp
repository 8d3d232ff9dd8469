/*
 * Prints reports of a test database into PDFs through the whole report composition. The results
 * are checked with pdftotext (text in layout, word boxes) and with rendered pages. The checks
 * cover section order and labels, empty sections, group separator lines, page numbering across
 * several reports, long names kept inside their columns, printed quantities, and that a font
 * shrunk in one printout does not carry into the next. One DiaryFixture and one ReportFixture last
 * for the whole test case, with one project row. Each test adds reports of its own, and PDF file
 * names count up in one temporary folder. init resets the print texts and hides empty sections
 * before every test.
 */
#include "TestMain.h"

#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "ReportFixture.h"
#include "document/MXVDocument.h"
#include "print/CBtConfig.h"
#include "print/CBtPrintPreview.h"
#include "print/CBtPrintoutReport.h"
#include "print/CBtTexts.h"

#include <QDir>
#include <QFontInfo>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtMath>

#include <memory>

namespace {
// The last word of every section label, in the order of the printout; the
// label column may wrap a label between its words.
const QStringList kLabelEnds{QStringLiteral("Wetter:"),           QStringLiteral("Anwesende:"),
                             QStringLiteral("Bau-Besetzung:"),    QStringLiteral("Leistungsstand:"),
                             QStringLiteral("Vorkommnisse:"),     QStringLiteral("Abnahmen:"),
                             QStringLiteral("Mängel:"),           QStringLiteral("Verzüge:"),
                             QStringLiteral("Behinderungen:"),    QStringLiteral("Baumaßnahmen:"),
                             QStringLiteral("Weisungen:"),        QStringLiteral("Tragwerke:"),
                             QStringLiteral("Zusatzleistungen:"), QStringLiteral("Bedenkenanmeldungen:"),
                             QStringLiteral("Messungen:"),        QStringLiteral("Telefonnotizen:"),
                             QStringLiteral("Notizen:"),          QStringLiteral("Baustoffe:"),
                             QStringLiteral("Probekörper:"),      QStringLiteral("Dokumente:"),
                             QStringLiteral("Maschinen:")};

// Where each text first occurs after the previous one; "" when all are there
// in order, else the first one missing.
QString missingInOrder(const QString& text, const QStringList& expected)
{
    int from = 0;
    for (const QString& part : expected) {
        const int at = text.indexOf(part, from);
        if (at < 0)
            return part;
        // The search goes on after the end of the last match, which checks order. Example: for
        // {"b", "a"} in "a b", "b" is found at 2, from becomes 3, and "a" is returned as missing.
        from = at + part.size();
    }
    return QString();
}

// The pages of a PDF as pdftotext -layout lays them out.
QStringList layoutPages(const QString& pdfFile)
{
    const QString text = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")}));
    // Ligatures ("ff") as their letters.
    QStringList pages = text.normalized(QString::NormalizationForm_KC).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, which leaves an empty last piece.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Index of the first page that holds the text, counted from 0, or -1 when no page holds it.
int pageOf(const QStringList& pages, const QString& text)
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).contains(text))
            return i;
    }
    return -1;
}

// Horizontal lines across most of the page: runs of neighbouring pixel rows
// with a dark stretch longer than 60 % of the page width.
int fullWidthLines(const QImage& page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    // For example, a page 1240 pixels wide needs a run of 744 dark pixels.
    const int needed = rgb.width() * 6 / 10;
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int run = 0;
        int longest = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            // Dark means a gray value below 128, and any lighter pixel ends the run.
            run = qGray(row[x]) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool line = longest >= needed;
        // A rule several pixel rows thick counts once, because only the row where a line begins
        // adds to the count.
        if (line && !inLine)
            ++lines;
        inLine = line;
    }
    return lines;
}

// The top of a word on page 1, in points, by pdftotext -bbox; -1 when absent.
double wordTop(const QString& pdfFile, const QString& word)
{
    const QString html =
        QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                   QStringLiteral("-l"), QStringLiteral("1"), pdfFile, QStringLiteral("-")}));
    // With -bbox, every word is written as a word element with xMin and yMin first. The word is
    // escaped, so characters such as ":" match literally.
    const QRegularExpression box(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                     .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = box.match(html);
    // The first match on page 1 wins. The result is in points from the top of the page.
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The report's pages without any section: header, report header and footer.
class BareReport : public CBtPrintoutReport
{
public:
    using CBtPrintoutReport::CBtPrintoutReport;

protected:
    // Composing nothing leaves only the page furniture, whose full-width lines groupSeparators
    // subtracts.
    void composeReport(QPainter*) override {}
};

// One section row of the fixture: its table and values.
struct SectionRow
{
    QString table;
    QVariantMap values;
};
} // namespace

class TestReportComposition : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    std::unique_ptr<ReportFixture> reports;
    QTemporaryDir out;
    int fileNumber = 0;

    void setShowEmptySections(bool show)
    {
        QSqlQuery query(diary->db());
        query.prepare(QStringLiteral("UPDATE mxv SET display_empty_categories=? WHERE id=1"));
        query.addBindValue(show ? 1 : 0);
        QVERIFY(query.exec());
    }

    // The report printed into a PDF through the whole composition; its path.
    template <typename Printout = CBtPrintoutReport> QString printToPdf(int reportId)
    {
        // The pre-increment gives report1.pdf, report2.pdf and so on, so no test overwrites a file
        // that another one still reads.
        const QString path = out.filePath(QStringLiteral("report%1.pdf").arg(++fileNumber));
        // The template lets BareReport go through the same printing path as a real report.
        Printout report(nullptr, {reportId});
        report.print(1, path, 0, out.path());
        return path;
    }

    // Stores a solid picture through the document and returns its id, for photo rows to point at.
    int addImage(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return diary->document()->insertImage(QPixmap::fromImage(image));
    }

    bool addPhoto(int reportId, int type, int pos, int imageId)
    {
        // type picks the photo category and pos the order inside it. Caption and comment are
        // empty, so only the photo itself and its references print.
        return reports->addRow(QStringLiteral("entry_photo"), reportId,
                               {{QStringLiteral("type"), type},
                                {QStringLiteral("pos"), pos},
                                {QStringLiteral("photo_image_id"), imageId},
                                {QStringLiteral("date"), QStringLiteral("2018-03-05")},
                                {QStringLiteral("caption"), QStringLiteral("")},
                                {QStringLiteral("comment"), QStringLiteral("")}});
    }

    // A report with the named parts filled: "weather", "attendee",
    // "acceptance", "wideDefect" (a word no font size can fit).
    int reportWith(const QStringList& parts)
    {
        QVariantMap values;
        if (parts.contains(QStringLiteral("weather")))
            values.insert(QStringLiteral("env_weather1"), QStringLiteral("sonnig"));
        const int report = reports->addReport(values);
        if (parts.contains(QStringLiteral("attendee")))
            reports->addRow(
                QStringLiteral("entry_attendee"), report,
                {{QStringLiteral("pos"), 1}, {QStringLiteral("comment"), QStringLiteral("Gast")}});
        if (parts.contains(QStringLiteral("acceptance")))
            reports->addRow(QStringLiteral("entry_progress"), report,
                            {{QStringLiteral("type"), 3},
                             {QStringLiteral("pos"), 1},
                             {QStringLiteral("description"), QStringLiteral("Abnahme")}});
        if (parts.contains(QStringLiteral("wideDefect"))) {
            // All three columns filled, so the section is fitted.
            reports->addRow(
                QStringLiteral("entry_progress"), report,
                {{QStringLiteral("type"), 4},
                 {QStringLiteral("pos"), 1},
                 {QStringLiteral("company_id"), reports->addCompany(QStringLiteral("Bau"))},
                 {QStringLiteral("date"), QStringLiteral("2018-03-06")},
                 {QStringLiteral("description"), QStringLiteral("Riss") + QString(300, QChar(0x0416))}});
        }
        return report;
    }

private slots:
    void initTestCase()
    {
        // German locale, so numbers print with a decimal comma, as "24,50 Mannstunden" below
        // expects.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        useSimpleCompanyFormats();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        // Fewer disk syncs for the many inserts of these tests.
        QSqlQuery(diary->db()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        reports = std::make_unique<ReportFixture>(*diary);
        QVERIFY(out.isValid());
        // The single project row, id 1, which setShowEmptySections updates.
        QVERIFY(diary->insert(QStringLiteral("mxv"), {{QStringLiteral("id"), 1},
                                                      {QStringLiteral("name"), QStringLiteral("Neubau")},
                                                      {QStringLiteral("display_empty_categories"), 0}}));
    }

    void init()
    {
        // A test may change texts, so labels are reset to the defaults the tests search for.
        CBtTexts::instance()->reset();
        setShowEmptySections(false);
    }

    void cleanupTestCase()
    {
        // reports was built on *diary, so it is released first.
        reports.reset();
        diary.reset();
    }

    void equipmentHoursSummary_data()
    {
        QTest::addColumn<int>("operating");
        QTest::addColumn<int>("downtime");
        QTest::addColumn<QString>("summary");
        // Minutes print as hours:minutes: 95 gives 1:35 and 125 gives 2:05. A zero time leaves out
        // its two lines, and two zeros give an empty text.
        QTest::newRow("operating only") << 95 << 0 << "Einsatzzeiten:\n1:35 Stunden";
        QTest::newRow("downtime only") << 0 << 30 << "Stillstandszeiten:\n0:30 Stunden";
        QTest::newRow("both") << 125 << 5 << "Einsatzzeiten:\n2:05 Stunden\nStillstandszeiten:\n0:05 Stunden";
        QTest::newRow("neither") << 0 << 0 << "";
    }

    void equipmentHoursSummary()
    {
        QFETCH(int, operating);
        QFETCH(int, downtime);
        QFETCH(QString, summary);
        QCOMPARE(CBtPrintoutReport::equipmentHoursSummary(operating, downtime), summary);
    }

    // Every section filled, photos of categories 1 (two) and 2 (one): the
    // sections in their order with their labels and label lines, then the
    // photo pages of these two categories.
    void wholeReport()
    {
        const int report =
            reports->addReport({{QStringLiteral("env_weather1"), QStringLiteral("Text01")},
                                {QStringLiteral("progress"), QStringLiteral("Text04")},
                                {QStringLiteral("special_incidents"), QStringLiteral("Text05")},
                                {QStringLiteral("interventions"), QStringLiteral("Text12")},
                                {QStringLiteral("tests"), QStringLiteral("Text15")},
                                {QStringLiteral("notice"), QStringLiteral("Text17")},
                                {QStringLiteral("print_notice"), 1},
                                {QStringLiteral("print_telephone_notice"), 1},
                                {QStringLiteral("construction_material_sample"), 1}});
        const auto described = [](int type, const QString& text) {
            return QVariantMap{{QStringLiteral("type"), type},
                               {QStringLiteral("pos"), 1},
                               {QStringLiteral("description"), text}};
        };
        const QList<SectionRow> rows{
            {QStringLiteral("entry_attendee"),
             {{QStringLiteral("pos"), 1}, {QStringLiteral("comment"), "Text02"}}},
            {QStringLiteral("entry_workforce"),
             {{QStringLiteral("id"), 9001},
              {QStringLiteral("pos"), 1},
              {QStringLiteral("comment"), "Text03"}}},
            {QStringLiteral("entry_time_recording"),
             {{QStringLiteral("workforce_id"), 9001},
              {QStringLiteral("pos"), 1},
              {QStringLiteral("person_count"), 3},
              {QStringLiteral("person_type"), QStringLiteral("Maurer")},
              {QStringLiteral("hours"), 24.5}}},
            {QStringLiteral("entry_progress"), described(3, QStringLiteral("Text06"))},
            {QStringLiteral("entry_progress"), described(4, QStringLiteral("Text07"))},
            {QStringLiteral("entry_progress"), described(1, QStringLiteral("Text08"))},
            {QStringLiteral("entry_progress"), described(2, QStringLiteral("Text09"))},
            {QStringLiteral("entry_constructionmeasure"),
             {{QStringLiteral("pos"), 1}, {QStringLiteral("description"), QStringLiteral("Text10")}}},
            {QStringLiteral("entry_task"), described(1, QStringLiteral("Text11"))},
            {QStringLiteral("entry_task"), described(2, QStringLiteral("Text13"))},
            {QStringLiteral("entry_concern"),
             {{QStringLiteral("pos"), 1}, {QStringLiteral("description"), QStringLiteral("Text14")}}},
            {QStringLiteral("entry_telephone_notice"),
             {{QStringLiteral("pos"), 1}, {QStringLiteral("description"), QStringLiteral("Text16")}}},
            {QStringLiteral("entry_constructionmaterial"),
             {{QStringLiteral("pos"), 1}, {QStringLiteral("material"), QStringLiteral("Text18")}}},
            {QStringLiteral("entry_scheduleddelivery"),
             {{QStringLiteral("pos"), 1}, {QStringLiteral("document"), QStringLiteral("Text20")}}},
            {QStringLiteral("entry_equipment"),
             {{QStringLiteral("pos"), 1},
              {QStringLiteral("equipment"), QStringLiteral("Text21")},
              {QStringLiteral("operating_time"), 95},
              {QStringLiteral("downtime"), 30}}},
        };
        for (const SectionRow& row : rows)
            QVERIFY2(reports->addRow(row.table, report, row.values), qPrintable(row.table));
        // One 40×30 landscape picture serves all three photos.
        const int landscape = addImage(40, 30);
        QVERIFY(addPhoto(report, 1, 1, landscape));
        QVERIFY(addPhoto(report, 1, 2, landscape));
        QVERIFY(addPhoto(report, 2, 1, landscape));

        MessageBoxRecorder boxes;
        const QString pdf = printToPdf(report);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        const QStringList pages = layoutPages(pdf);
        // The pages are joined, so the order is also checked across page breaks.
        const QString all = pages.join(QString());

        QVERIFY2(missingInOrder(all, kLabelEnds).isEmpty(), qPrintable(all));
        QStringList texts;
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
            texts << QStringLiteral("Text%1").arg(i, 2, 10, QLatin1Char('0'));
        // Place 19 has no TextNN: the sample flag on the report prints "Probekörper hergestellt"
        // there.
        texts << QStringLiteral("Probekörper hergestellt") << QStringLiteral("Text20")
              << QStringLiteral("Text21");
        QCOMPARE(missingInOrder(all, texts), QString());

        // The label lines (at the line start, where the label column is):
        // persons and man-hours under the workforce title,
        // photo references under the progress title and the deficiency
        // title, the hours summary under the equipment title.
        static const QRegularExpression persons(QStringLiteral("(^|\\n) {0,3}3 Personen"));
        static const QRegularExpression manHours(QStringLiteral("(^|\\n) {0,3}24,50 Mannstunden"));
        const int workforceAt = all.indexOf(QLatin1String("Bau-Besetzung:"));
        const int progressAt = all.indexOf(QLatin1String("Leistungsstand:"));
        const int personsAt = all.indexOf(persons);
        const int manHoursAt = all.indexOf(manHours);
        // Persons and man-hours sit between the workforce label and the next label, at a line
        // start.
        QVERIFY2(workforceAt < personsAt && personsAt < manHoursAt && manHoursAt < progressAt,
                 qPrintable(all));
        QCOMPARE(missingInOrder(all, {QStringLiteral("Leistungsstand:"), QStringLiteral("(siehe 2 Fotos)"),
                                      QStringLiteral("Mängel:"), QStringLiteral("(siehe Foto)"),
                                      QStringLiteral("Verzüge:"), QStringLiteral("Maschinen:"),
                                      QStringLiteral("Einsatzzeiten:"), QStringLiteral("1:35 Stunden"),
                                      QStringLiteral("Stillstandszeiten:"), QStringLiteral("0:30 Stunden")}),
                 QString());
        // Two progress photos read "(siehe 2 Fotos)", so the singular appears once, for the single
        // deficiency photo.
        QCOMPARE(all.count(QStringLiteral("(siehe Foto)")), 1);

        // The photo pages follow the equipment section, category by category.
        const int equipmentPage = pageOf(pages, QStringLiteral("Text21"));
        const int progressPhotos = pageOf(pages, QStringLiteral("Bilder zum Leistungsstand"));
        const int deficiencyPhotos = pageOf(pages, QStringLiteral("Bilder zur Mängelerfassung"));
        QVERIFY(equipmentPage >= 0);
        QVERIFY2(progressPhotos > equipmentPage, qPrintable(QString::number(progressPhotos)));
        QVERIFY2(deficiencyPhotos > progressPhotos, qPrintable(QString::number(deficiencyPhotos)));
        // Categories without photos get no photo page.
        for (const char* absent : {"Bilder zu Behinderungen", "Bilder zu Wichtige", "Bilder zu Baustoffen"})
            QVERIFY2(!all.contains(QLatin1String(absent)), absent);

        const int count = pdfPageCount(pdf);
        QCOMPARE(pages.size(), count);
        // Every page is numbered "Seite i/n", with n the page count of the PDF.
        for (int i = 0; i < count; ++i)
            QVERIFY2(pages.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(count)),
                     qPrintable(pages.at(i)));
    }

    // A report without content: no label at all, or every label when empty
    // sections are shown, the two notices only when the report asks for them.
    void emptyReport_data()
    {
        QTest::addColumn<bool>("showEmpty");
        QTest::addColumn<bool>("noticeFlags");
        QTest::newRow("empty sections hidden") << false << true;
        QTest::newRow("empty sections shown, notices off") << true << false;
        QTest::newRow("empty sections shown, notices on") << true << true;
    }

    void emptyReport()
    {
        QFETCH(bool, showEmpty);
        QFETCH(bool, noticeFlags);
        setShowEmptySections(showEmpty);
        const int report =
            reports->addReport({{QStringLiteral("print_notice"), noticeFlags ? 1 : 0},
                                {QStringLiteral("print_telephone_notice"), noticeFlags ? 1 : 0}});
        const QStringList pages = layoutPages(printToPdf(report));
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        QVERIFY(page.contains(QLatin1String("Baubericht-Nr.:")));
        QVERIFY(page.contains(QLatin1String("Seite 1/1")));
        for (const QString& label : kLabelEnds) {
            // The two notice sections follow the report's flags, not only the project's setting.
            const bool notice =
                label == QLatin1String("Telefonnotizen:") || label == QLatin1String("Notizen:");
            // A label must be present exactly when empty sections are shown and, for the two
            // notices, when the flags ask for them.
            QVERIFY2(page.contains(label) == (showEmpty && (!notice || noticeFlags)),
                     qPrintable(label + page));
        }
    }

    // A separator line follows each group that printed something, a fitted
    // section with a word too wide for any font size included (the word
    // breaks inside its column).
    void groupSeparators_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<int>("separators");
        QTest::addColumn<QString>("box");
        QTest::newRow("nothing") << QStringList() << 0 << "";
        QTest::newRow("weather") << QStringList{"weather"} << 1 << "";
        QTest::newRow("weather and acceptance") << QStringList{"weather", "acceptance"} << 2 << "";
        QTest::newRow("attendees, acceptance") << QStringList{"attendee", "acceptance"} << 2 << "";
        QTest::newRow("deficiency too wide") << QStringList{"wideDefect"} << 1 << "";
    }

    void groupSeparators()
    {
        QFETCH(QStringList, parts);
        QFETCH(int, separators);
        QFETCH(QString, box);
        // static, so the bare report's lines are counted once in the process for all data rows.
        // The difference leaves only the separators.
        static int furniture = -1;
        if (furniture < 0)
            furniture = fullWidthLines(renderFirstPage(printToPdf<BareReport>(reportWith({}))));
        MessageBoxRecorder boxes;
        const QString pdf = printToPdf(reportWith(parts));
        QCOMPARE(pdfPageCount(pdf), 1);
        QCOMPARE(fullWidthLines(renderFirstPage(pdf)) - furniture, separators);
        // The box column is empty in every row, so no message is expected.
        if (box.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, box);
        }
        // The over-wide word still prints, at least its start "Riss".
        if (parts.contains(QStringLiteral("wideDefect")))
            QVERIFY(pdfPageTexts(pdf).join(QString()).contains(QLatin1String("Riss")));
    }

    // Reports one after the other, each on pages of its own with its own page
    // count; the preview shows the pages the PDF has.
    void severalReports()
    {
        const int first = reportWith({QStringLiteral("weather")});
        // A photo of type 3 adds a page "Bilder zu Behinderungen" to the first report only, which
        // gives that report two pages.
        QVERIFY(addPhoto(first, 3, 1, addImage(30, 40)));
        const int second = reportWith({QStringLiteral("acceptance")});
        const QString pdf = out.filePath(QStringLiteral("several.pdf"));
        CBtPrintoutReport(nullptr, {first, second}).print(1, pdf, 0, out.path());
        const QStringList pages = layoutPages(pdf);
        // 2 + 1 pages, with page numbers restarting for each report.
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages.at(0).contains(QLatin1String("sonnig")) &&
                pages.at(0).contains(QLatin1String("Seite 1/2")));
        QVERIFY(pages.at(1).contains(QLatin1String("Bilder zu Behinderungen")) &&
                pages.at(1).contains(QLatin1String("Seite 2/2")));
        QVERIFY(pages.at(2).contains(QLatin1String("Abnahme")) &&
                pages.at(2).contains(QLatin1String("Seite 1/1")));
        QVERIFY(!pages.at(2).contains(QLatin1String("sonnig")));

        int previewPages = -1;
        // The callback runs when the preview appears. Accepting closes the preview so that print
        // returns.
        whenPreviewShows(this, [&](CBtPrintPreview* preview) {
            previewPages = preview->pageFiles().size();
            preview->accept();
        });
        // Mode 2 without a file goes to the preview instead of a PDF.
        CBtPrintoutReport(nullptr, {first, second}).print(2, QString(), 0, QString());
        QCOMPARE(previewPages, 3);
    }

    // A group without printed sections takes no room: the next group starts
    // where it would have started.
    void emptyGroupTakesNoRoom()
    {
        const double attendees =
            wordTop(printToPdf(reportWith({QStringLiteral("attendee")})), QStringLiteral("Anwesende:"));
        const double acceptance =
            wordTop(printToPdf(reportWith({QStringLiteral("acceptance")})), QStringLiteral("Abnahmen:"));
        QVERIFY(attendees > 0);
        // Attendees and acceptances lie in groups around the empty one, so equal tops show it took
        // no room. QCOMPARE compares the doubles fuzzily.
        QCOMPARE(acceptance, attendees);
    }

    // A quantity prints as stored unless its whole text reads as a number,
    // which is then written with two decimals.
    void quantityPrintedAsStored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("printed");
        // A text that mixes a number with words, or uses a comma, prints unchanged. "0.1" reads as
        // a number and prints as 0,10, while an int 3 prints as "3".
        QTest::newRow("text with a point") << QVariant(QStringLiteral("ca. 5")) << "ca. 5";
        QTest::newRow("range") << QVariant(QStringLiteral("1.5-2")) << "1.5-2";
        QTest::newRow("number after a word") << QVariant(QStringLiteral("Rest 3.5")) << "Rest 3.5";
        QTest::newRow("decimal comma") << QVariant(QStringLiteral("2,5")) << "2,5";
        QTest::newRow("decimal number") << QVariant(2.25) << "2,25";
        QTest::newRow("decimal text") << QVariant(QStringLiteral("0.1")) << "0,10";
        QTest::newRow("whole number") << QVariant(3) << "3";
    }
    void quantityPrintedAsStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, printed);
        const int report = reports->addReport();
        QVERIFY(reports->addRow(QStringLiteral("entry_constructionmaterial"), report,
                                {{QStringLiteral("pos"), 1},
                                 {QStringLiteral("material"), QStringLiteral("Beton")},
                                 {QStringLiteral("quantity"), stored},
                                 {QStringLiteral("unit"), QStringLiteral("t")},
                                 {QStringLiteral("process"), QStringLiteral("Einbau")}}));
        MessageBoxRecorder boxes;
        const QString pdf = printToPdf(report);
        QVERIFY(boxes.isEmpty());
        const QString text =
            pdfPageTexts(pdf).join(QLatin1Char('\n')).normalized(QString::NormalizationForm_KC);
        QVERIFY2(text.contains(QStringLiteral("Baustoffe:")), qPrintable(text));
        // No row may print 0,00 in place of its quantity.
        QVERIFY2(!text.contains(QStringLiteral("0,00")), qPrintable(text));
        // The texts without white space, as pdftotext may space the words of a line apart.
        const QString material = QStringLiteral("Beton, %1 t, Einbau.").arg(printed).remove(QLatin1Char(' '));
        QVERIFY2(pdfJoinedText(pdf).contains(material), qPrintable(pdfJoinedText(pdf)));
    }

    // A long company name in the staffing table wraps, or breaks inside a
    // word too long for the column, and stays left of the rule after its
    // column; every character of it is printed.
    void longCompanyInStaffingTable_data()
    {
        QTest::addColumn<QString>("name");
        const QString words = longCompanyWords();
        // The rows use prefixes of this 201-character text of words, plus one name with no blank.
        QCOMPARE(words.size(), 201);
        QTest::newRow("20 characters") << QStringLiteral("Huber Hochbau Gmbh A");
        QTest::newRow("77 characters") << words.left(77);
        QTest::newRow("128 characters") << words.left(128);
        QTest::newRow("201 characters") << words;
        QTest::newRow("201 characters, no blank") << unbrokenCompanyName(201);
    }
    void longCompanyInStaffingTable()
    {
        QFETCH(QString, name);
        const int report = reports->addReport();
        // 9100 plus the report id gives each data row its own workforce id, because rows of
        // earlier data rows stay in the database.
        const int workforce = 9100 + report;
        QVERIFY(reports->addRow(QStringLiteral("entry_workforce"), report,
                                {{QStringLiteral("id"), workforce},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("company_id"), reports->addCompany(name)}}));
        QVERIFY(reports->addRow(QStringLiteral("entry_time_recording"), report,
                                {{QStringLiteral("workforce_id"), workforce},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("person_count"), 3},
                                 {QStringLiteral("person_type"), QStringLiteral("Maurer")},
                                 {QStringLiteral("time_from"), QStringLiteral("07:00:00")},
                                 {QStringLiteral("time_to"), QStringLiteral("16:00:00")},
                                 {QStringLiteral("breaks"), 30},
                                 {QStringLiteral("hours"), 24.5}}));
        MessageBoxRecorder boxes;
        const QString pdf = printToPdf(report);
        QVERIFY(boxes.isEmpty());
        const QString raw = pdfJoinedText(pdf);
        QVERIFY2(raw.contains(QString(name).remove(QLatin1Char(' '))), qPrintable(raw.left(800)));
        QVERIFY(raw.contains(QLatin1String("Maurer")));

        // The name's words on page 1, in pixels of the page rendered at 150 dpi.
        const double toPixels = 150.0 / 72;
        const QList<PdfWord> words = pdfWords(pdf);
        double rowTop = -1;
        double footerTop = 0;
        for (const PdfWord& word : words) {
            // "Maurer" marks the row's top. The lowest "Seite" marks the footer.
            if (word.page == 1 && word.text == QLatin1String("Maurer"))
                rowTop = word.box.top();
            if (word.page == 1 && word.text == QLatin1String("Seite"))
                footerTop = std::max(footerTop, word.box.top());
        }
        QVERIFY(rowTop > 0 && footerTop > rowTop);
        QList<QRect> nameBoxes;
        for (const PdfWord& word : words) {
            // The name starts on the row of its first person type, below the
            // page header; the footer's words are not the name's.
            if (word.page == 1 && word.box.top() > rowTop - 1 && word.box.top() < footerTop - 1 &&
                word.text.size() >= 4 && name.contains(word.text))
                nameBoxes << QRect(
                    QPoint(qFloor(word.box.left() * toPixels), qFloor(word.box.top() * toPixels)),
                    QPoint(qCeil(word.box.right() * toPixels), qCeil(word.box.bottom() * toPixels)));
        }
        QVERIFY(!nameBoxes.isEmpty());
        // The union of all name boxes: the top, the bottom and the leftmost start.
        int top = nameBoxes.first().top();
        int bottom = nameBoxes.first().bottom();
        int left = nameBoxes.first().left();
        for (const QRect& box : nameBoxes) {
            top = std::min(top, box.top());
            bottom = std::max(bottom, box.bottom());
            left = std::min(left, box.left());
        }
        // The rule after the company column: the first pixel column right of
        // the name's start that is dark all along the name's lines.
        const QImage page = renderFirstPage(pdf).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!page.isNull());
        int rule = -1;
        // Scans rightwards from just past the name's start, and stops at the first column found.
        for (int x = left + 1; x < page.width() && rule < 0; ++x) {
            bool dark = true;
            // Two pixels are left out at the top and bottom, so the rounded edges of the boxes do
            // not decide the test.
            for (int y = top + 2; y <= bottom - 2 && dark; ++y)
                dark = qGray(page.pixel(x, y)) < 160;
            if (dark)
                rule = x;
        }
        QVERIFY2(rule > 0,
                 qPrintable(
                     QStringLiteral("no rule right of %1 between %2 and %3").arg(left).arg(top).arg(bottom)));
        // Every piece of the name must end left of the rule.
        for (const QRect& box : qAsConst(nameBoxes))
            QVERIFY2(box.right() < rule,
                     qPrintable(QStringLiteral("a word of the name ends at %1, the rule is at %2")
                                    .arg(box.right())
                                    .arg(rule)));
    }

    // An unbroken company name or text of 201 characters in every section
    // that prints one in a column: it breaks inside its column, ends before
    // the column to its right (or the printable width's right edge), prints
    // whole, at the body font's size and without a message.
    void longNameInsideItsColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values"); // "$name" stands for the name, company_id -1 for its company
        QTest::addColumn<QVariantMap>("report");
        QTest::addColumn<QString>("rowWord"); // a word on the name's first line
        QTest::addColumn<bool>("lastColumn"); // else rowWord is the column right of the name
        // A company_id of -1 marks the fields that withName gives a company of the name.
        const QVariant company(-1);
        const QVariantMap none;
        const auto progress = [&](int type, const QString& text) {
            return QVariantMap{{QStringLiteral("type"), type},
                               {QStringLiteral("company_id"), company},
                               {QStringLiteral("date"), QStringLiteral("2018-03-06")},
                               {QStringLiteral("description"), text}};
        };
        const auto described = [&](const QString& text) {
            return QVariantMap{{QStringLiteral("company_id"), company},
                               {QStringLiteral("description"), text}};
        };
        // In every row but those with lastColumn, rowWord lies in the column right of the name and
        // gives both the row's top and the bound.
        QTest::newRow("attendees") << "entry_attendee"
                                   << QVariantMap{{QStringLiteral("company_id"), company},
                                                  {QStringLiteral("comment"), QStringLiteral("Gast")}}
                                   << none << "Gast" << false;
        QTest::newRow("acceptances") << "entry_progress" << progress(3, QStringLiteral("Abnahme")) << none
                                     << "Abnahme" << false;
        QTest::newRow("deficiencies")
            << "entry_progress" << progress(4, QStringLiteral("Riss")) << none << "Riss" << false;
        QTest::newRow("delays") << "entry_progress" << progress(1, QStringLiteral("Verzug")) << none
                                << "Verzug" << false;
        QTest::newRow("obstructions")
            << "entry_progress" << progress(2, QStringLiteral("Stau")) << none << "Stau" << false;
        QTest::newRow("directives") << "entry_task"
                                    << QVariantMap{{QStringLiteral("type"), 1},
                                                   {QStringLiteral("company_id"), company},
                                                   {QStringLiteral("description"), QStringLiteral("Weisung")}}
                                    << none << "Weisung" << false;
        QTest::newRow("auxiliary services")
            << "entry_task"
            << QVariantMap{{QStringLiteral("type"), 2},
                           {QStringLiteral("company_id"), company},
                           {QStringLiteral("description"), QStringLiteral("Zusatz")}}
            << none << "Zusatz" << false;
        QTest::newRow("concerns") << "entry_concern" << described(QStringLiteral("Bedenken")) << none
                                  << "Bedenken" << false;
        QTest::newRow("telephone notices")
            << "entry_telephone_notice" << described(QStringLiteral("Anruf"))
            << QVariantMap{{QStringLiteral("print_telephone_notice"), 1}} << "Anruf" << false;
        QTest::newRow("measures") << "entry_constructionmeasure"
                                  << QVariantMap{{QStringLiteral("company_id"), company},
                                                 {QStringLiteral("timefrom"), QStringLiteral("07:00:00")}}
                                  << none << "07:00" << false;
        QTest::newRow("plans and documents")
            << "entry_scheduleddelivery"
            << QVariantMap{{QStringLiteral("deliverynumber"), QStringLiteral("$name")},
                           {QStringLiteral("deliverydate"), QStringLiteral("2018-03-06")},
                           {QStringLiteral("comment"), QStringLiteral("Bauherr")}}
            << none << "Dienstag," << false;
        QTest::newRow("plans and documents, recipient")
            << "entry_scheduleddelivery"
            << QVariantMap{{QStringLiteral("deliverynumber"), QStringLiteral("P7")},
                           {QStringLiteral("deliverydate"), QStringLiteral("2018-03-06")},
                           {QStringLiteral("comment"), QStringLiteral("$name")}}
            << none << "P7" << true;
        QTest::newRow("equipment, company")
            << "entry_equipment"
            << QVariantMap{{QStringLiteral("equipment"), QStringLiteral("Bagger")},
                           {QStringLiteral("company_id"), company},
                           {QStringLiteral("operating_time"), 480}}
            << none << "Einsatzzeit:" << false;
        QTest::newRow("equipment, name")
            << "entry_equipment"
            << QVariantMap{{QStringLiteral("equipment"), QStringLiteral("$name")},
                           {QStringLiteral("operating_time"), 480}}
            << none << "Einsatzzeit:" << false;
        QTest::newRow("equipment, notes")
            << "entry_equipment"
            << QVariantMap{{QStringLiteral("equipment"), QStringLiteral("Bagger")},
                           {QStringLiteral("operating_time"), 480},
                           {QStringLiteral("comment"), QStringLiteral("$name")}}
            << none << "Bagger" << true;
        // Weather has no table: the name goes on the report row itself and may run to the
        // printable right edge.
        QTest::newRow("weather") << QString() << none
                                 << QVariantMap{{QStringLiteral("env_weather1"), QStringLiteral("$name")}}
                                 << "Wetter:" << true;
        QTest::newRow("construction materials")
            << "entry_constructionmaterial"
            << QVariantMap{{QStringLiteral("material"), QStringLiteral("$name")}} << none
            << "Baustoffe:" << true;
    }

    void longNameInsideItsColumn()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        QFETCH(QVariantMap, report);
        QFETCH(QString, rowWord);
        QFETCH(bool, lastColumn);
        // 201 characters without a blank, so the name can break only inside itself.
        const QString name = unbrokenCompanyName(201);
        // Replaces "$name" values with the name, and gives each company_id a new company of that
        // name.
        const auto withName = [&](QVariantMap map) {
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (it.value() == QLatin1String("$name"))
                    it.value() = name;
                else if (it.key() == QLatin1String("company_id"))
                    it.value() = reports->addCompany(name);
            }
            return map;
        };
        const int id = reports->addReport(withName(report));
        if (!table.isEmpty()) {
            // Every entry row gets position 1.
            values.insert(QStringLiteral("pos"), 1);
            QVERIFY(reports->addRow(table, id, withName(values)));
        }
        MessageBoxRecorder boxes;
        const QString pdf = printToPdf(id);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        const QString raw = pdfJoinedText(pdf);
        // NFKC turns ligatures from pdftotext back into their letters.
        QVERIFY2(raw.normalized(QString::NormalizationForm_KC).contains(name), qPrintable(raw.left(600)));

        const QList<PdfWord> words = pdfWords(pdf);
        QRectF row;
        // Without an "Unterschrift" word, every word down to the page bottom counts.
        double footerTop = words.first().pageSize.height();
        for (const PdfWord& word : words) {
            if (word.page == 1 && word.text.normalized(QString::NormalizationForm_KC) == rowWord)
                row = word.box;
            // The signature line of the page footer.
            if (word.page == 1 && word.text == QLatin1String("Unterschrift"))
                footerTop = word.box.top();
        }
        QVERIFY2(!row.isNull(), qPrintable(rowWord));
        // In points from the page's left edge.
        const double rightEdge =
            words.first().pageSize.width() - CBtConfig::instance()->rightMargin * 72.0 / 25.4;
        const double bound = lastColumn ? rightEdge : row.left();
        int pieces = 0;
        for (const PdfWord& word : words) {
            // Counts words from the row's top down to the footer that have at least 3 characters
            // and occur in the name.
            if (word.page != 1 || word.box.top() < row.top() - 1 || word.box.top() >= footerTop - 1 ||
                word.text.size() < 3 || !name.contains(word.text))
                continue;
            ++pieces;
            // 0.5 pt of tolerance for rounding in the word boxes.
            QVERIFY2(word.box.right() <= bound + 0.5,
                     qPrintable(QStringLiteral("\"%1\" ends at %2 pt, its column at %3 pt")
                                    .arg(word.text)
                                    .arg(word.box.right())
                                    .arg(bound)));
            // At the body font's size, not shrunk: about as high as the word
            // on the row's first line.
            QVERIFY2(word.box.height() > 0.9 * row.height(),
                     qPrintable(QStringLiteral("\"%1\" is %2 pt high, \"%3\" %4 pt")
                                    .arg(word.text)
                                    .arg(word.box.height())
                                    .arg(rowWord)
                                    .arg(row.height())));
        }
        // More than one piece means the name broke into lines instead of running on.
        QVERIFY(pieces > 1);
    }

    // A fitted section that had to shrink the body font leaves no trace in
    // later printouts: the work progress and special incidents of the second
    // printout in this process are as high as those of a fresh process. The
    // body font is the default family (Arial, or the font that stands in for
    // it) at 10 points: on the screen it takes the pixel size that 6 points
    // take at the PDF's resolution, so the two share a font engine.
    void laterPrintoutsKeepTheBodyFont_data()
    {
        QTest::addColumn<int>("length"); // of the company name without blanks
        QTest::addColumn<QString>("box");
        // 88 characters make the section shrink to 6 points with a "Warnung" box. 201 characters
        // fit no size and print without a box.
        QTest::newRow("shrunk to 6 points") << 88 << "Warnung";
        QTest::newRow("too long for any size") << 201 << "";
    }

    void laterPrintoutsKeepTheBodyFont()
    {
        QFETCH(int, length);
        QFETCH(QString, box);
        CBtConfig* config = CBtConfig::instance();
        const QFont body = config->bodyFont;
        const QFont smallFooter = config->smallFooterFont;
        // The guard puts back the saved fonts when the test ends, however it ends, so later tests
        // keep them.
        const auto restore = qScopeGuard([&] {
            config->bodyFont = body;
            config->smallFooterFont = smallFooter;
        });
        const QFont arial(QStringLiteral("Arial"), 10);
        // The name lengths below are measured in Arial's metric twin.
        QVERIFY2(QFontInfo(arial).family() == QLatin1String("Liberation Sans"),
                 "Arial is not Liberation Sans here (fonts-liberation2, scripts/setup)");
        config->setBodyFont(arial);

        // Two rich-text fields stored as HTML, printed in the body font whose height is compared.
        const auto richTexts = [&] {
            QTextDocument progress;
            progress.setPlainText(QStringLiteral("Betonarbeiten Decke"));
            QTextDocument incidents;
            incidents.setPlainText(QStringLiteral("Kranausfall Mittag"));
            return reports->addReport({{QStringLiteral("progress"), progress.toHtml()},
                                       {QStringLiteral("special_incidents"), incidents.toHtml()}});
        };
        const auto heights = [&](const QString& pdf) {
            QMap<QString, double> found;
            for (const PdfWord& word : pdfWords(pdf)) {
                if (word.text == QLatin1String("Betonarbeiten") || word.text == QLatin1String("Kranausfall"))
                    found.insert(word.text, std::round(word.box.height() * 100) / 100);
            }
            return found;
        };

        // Set only in the child process that this test starts.
        const QString freshFile = qEnvironmentVariable("RVZ_FRESH_PRINTOUT");
        if (!freshFile.isEmpty()) {
            // The fresh process: the texts alone, nothing printed before.
            CBtPrintoutReport(nullptr, {richTexts()}).print(1, freshFile, 0, out.path());
            return;
        }
        // The child writes its PDF into the parent's temporary folder, which the parent then
        // reads.
        const QString fresh = out.filePath(QStringLiteral("fresh%1.pdf").arg(++fileNumber));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child sees this variable and takes the branch above. setBodyFont ran before that
        // branch, so both processes use the same body font.
        environment.insert(QStringLiteral("RVZ_FRESH_PRINTOUT"), fresh);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // "function:tag" makes the child run only this data row.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                                 QLatin1String(QTest::currentDataTag()))});
        // Waits up to 120 s for the child.
        QVERIFY(child.waitForFinished(120000));
        // The child's merged output is shown if it fails.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
        const QMap<QString, double> expected = heights(fresh);
        // Both words must be found in the fresh printout.
        QCOMPARE(expected.size(), 2);

        const int report = richTexts();
        const QString name = unbrokenCompanyName(length);
        QVERIFY(reports->addRow(QStringLiteral("entry_progress"), report,
                                {{QStringLiteral("type"), 1},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("company_id"), reports->addCompany(name)},
                                 {QStringLiteral("date"), QStringLiteral("2018-03-06")},
                                 {QStringLiteral("description"), QStringLiteral("Verzug")}}));
        MessageBoxRecorder boxes;
        // This printout holds the long name, which shrinks the section or fails to fit at any
        // size.
        const QString first = printToPdf(report);
        if (box.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, box);
        }
        // A later printout, and the text sections of the shrinking printout itself, must match the
        // fresh heights.
        QCOMPARE(heights(printToPdf(report)), expected);
        QCOMPARE(heights(first), expected);
    }
};

RVZ_TEST_MAIN(TestReportComposition)
#include "tst_reportcomposition.moc"

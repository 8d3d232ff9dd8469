/*
 * Qt Test suite for CBtPrintoutTimeRecording, which prints staffing rows (entry_workforce) and
 * their time rows (entry_time_recording) per report. initTestCase builds one shared database
 * through DiaryFixture and ReportFixture: three companies, four dated reports and their rows. The
 * ids it stores are then read by every test. The tests check the six table columns from
 * getTimeRecordingData, report selection by getEntries2Print, and print() to PDF through a
 * recorded save dialog or to a printer through an injected print dialog. A last test checks the
 * cell heights from measureCellLines against a line-by-line measurement.
 */
#include "TestMain.h"

#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "ReportFixture.h"
#include "print/CBtPrintoutTimeRecording.h"
#include "print/CBtTexts.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

// Test object whose private slots Qt Test runs in declaration order, so each slot sees all rows
// added by initTestCase.
class TestPrintoutTimeRecording : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Built on *diary, so it must be released before diary, as cleanupTestCase does.
    std::unique_ptr<ReportFixture> fixture;
    // Target folder for every PDF written by the tests; printPdf also passes its path to print().
    QTemporaryDir out;
    int alpha = 0;
    // Same name as alpha with a second argument set; the printed company section must still show
    // "Alpha Bau" only once.
    int alphaTwin = 0;
    int gone = 0;
    int staffed = 0;  // 2026-03-02: Alpha with 2 and 3 persons
    int single = 0;   // 2026-03-03: one person, midnight start, long types
    int empty = 0;    // 2026-03-04: no staffing rows
    int orphaned = 0; // 2026-03-05: a row whose company was deleted, a row without time rows

    // Inserts a staffing row with an explicit id and returns that id, so time rows can point at it
    // through workforce_id. The row's own person_count and person_type stay 0 and empty, so any
    // counts in the tests come from the time rows. company may be a null QVariant, stored as a row
    // without company.
    int addWorkforce(int report, const QVariant& company, const QString& comment)
    {
        // Next free id is the largest one plus one, and 1 when the table is empty.
        const int id =
            diary->value(QStringLiteral("SELECT COALESCE(MAX(id),0)+1 FROM entry_workforce")).toInt();
        fixture->addRow(QStringLiteral("entry_workforce"), report,
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("company_id"), company},
                         {QStringLiteral("comment"), comment},
                         {QStringLiteral("person_count"), 0},
                         {QStringLiteral("person_type"), QString()}});
        return id;
    }
    // Adds one time row to a staffing row. hours is given rather than derived: for example, 07:00
    // to 16:00 with 60 minutes of breaks is passed as 8. A failing QVERIFY returns only from this
    // helper, and the test is still marked failed.
    void addTime(int report, int workforce, int persons, const QString& type, const QString& from,
                 const QString& to, int breaks, double hours)
    {
        QVERIFY(fixture->addRow(QStringLiteral("entry_time_recording"), report,
                                {{QStringLiteral("workforce_id"), workforce},
                                 {QStringLiteral("person_count"), persons},
                                 {QStringLiteral("person_type"), type},
                                 {QStringLiteral("time_from"), from},
                                 {QStringLiteral("time_to"), to},
                                 {QStringLiteral("breaks"), breaks},
                                 {QStringLiteral("hours"), hours}}));
    }

    // Prints into a PDF through the save dialog; the page texts, empty when nothing was printed.
    QStringList printPdf(const char* filter, bool dateFilter, QDate from, QDate to,
                         const QList<int>& companies, int companySection, int current, const QString& name,
                         bool* printed = nullptr)
    {
        // Answers the save dialog with the chosen file, so no real dialog opens.
        FileDialogRecorder dialogs;
        const QString file = out.filePath(name);
        dialogs.enqueue(file);
        // Catches the attempt to open the written file, so the test opens nothing.
        DesktopRecorder desktop;
        CBtPrintoutTimeRecording printout(nullptr, current, {});
        // The first argument 1 takes the PDF path through the save dialog; printerOutput uses 0
        // for the print dialog.
        const bool ok = printout.print(1, bits(filter), bits("01"), dateFilter, from, to, companies,
                                       &companySection, QStringLiteral("Staffing.pdf"), out.path());
        if (printed)
            *printed = ok;
        // On failure no file is read, so the caller gets an empty list instead of stale pages.
        return ok ? pdfPageTexts(file) : QStringList();
    }

private slots:
    void initTestCase()
    {
        // German locale, which the expected texts rely on, such as "8,00" with a decimal comma and
        // weekday names.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        // Checked before the ReportFixture is built on it, because every later row goes through
        // this database.
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
        fixture = std::make_unique<ReportFixture>(*diary);
        useSimpleCompanyFormats();
        CBtTexts::instance()->reset();

        alpha = fixture->addCompany(QStringLiteral("Alpha Bau"));
        alphaTwin = fixture->addCompany(QStringLiteral("Alpha Bau"), QStringLiteral("Zweig"));
        gone = fixture->addCompany(QStringLiteral("Gelöscht GmbH"));
        staffed = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-03-02")}});
        single = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-03-03")}});
        empty = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-03-04")}});
        orphaned = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-03-05")}});

        // Two time rows under one staffing row: 2 + 3 = 5 persons and 8 + 7.5 = 15.5 hours, as
        // staffingTable expects.
        const int w1 = addWorkforce(staffed, alpha, QStringLiteral("Rohbau"));
        addTime(staffed, w1, 2, QStringLiteral("Maurer"), QStringLiteral("07:00:00"),
                QStringLiteral("16:00:00"), 60, 8);
        addTime(staffed, w1, 3, QStringLiteral("Helfer"), QStringLiteral("07:30:00"),
                QStringLiteral("16:00:00"), 30, 7.5);
        // Two staffing rows of alphaTwin without a comment. The first has one person, a
        // 26-character type and a 00:00 start.
        const int w2 = addWorkforce(single, alphaTwin, QString());
        addTime(single, w2, 1, QStringLiteral("Abcdefghijklmnopqrstuvwxyz"), QStringLiteral("00:00:00"),
                QStringLiteral("16:00:00"), 30, 0);
        // Zero persons, a 25-character type and no times, so it adds nothing to the person count.
        const int w3 = addWorkforce(single, alphaTwin, QString());
        addTime(single, w3, 0, QStringLiteral("Abcdefghijklmnopqrstuvwxy"), QString(), QString(), 0, 0);
        // The company is removed after the row points at it, leaving a staffing row whose company
        // no longer exists.
        addWorkforce(orphaned, gone, QStringLiteral("Abbruch"));
        fixture->removeCompany(gone);
        // A null company and no time rows.
        addWorkforce(orphaned, QVariant(QVariant::Int), QStringLiteral("Ohne Zeiten"));
    }
    void cleanupTestCase()
    {
        // Fixture first, then diary, the reverse of how they were built.
        fixture.reset();
        diary.reset();
    }

    void staffingTable()
    {
        // getTimeRecordingData fills six columns: company and comment, persons, type, time span,
        // breaks and man-hours. It returns the person count and writes the hours through its last
        // argument. In rowTexts each cell's lines are joined by '|', and an empty part such as
        // "3||5" is the blank line before a subtotal.
        CBtPrintoutTimeRecording printout(nullptr, staffed, {});
        ReportColumn c[6];
        double hours = 0;
        const int persons = printout.getTimeRecordingData(staffed, c[0], c[1], c[2], c[3], c[4], c[5],
                                                          bits("000"), {}, hours);
        QCOMPARE(persons, 5);
        QCOMPARE(hours, 15.5);
        QCOMPARE(rowTexts(c[0]), QStringList{QStringLiteral("Alpha Bau|Rohbau")});
        QCOMPARE(rowTexts(c[1]), QStringList{QStringLiteral("2|3||5")});
        QCOMPARE(rowTexts(c[2]), QStringList{QStringLiteral("Maurer|Helfer||Personen")});
        QCOMPARE(rowTexts(c[3]), QStringList{QStringLiteral("07:00-16:00 Uhr|07:30-16:00 Uhr")});
        QCOMPARE(rowTexts(c[4]), QStringList{QStringLiteral("(- 60 min)|(- 30 min)")});
        QCOMPARE(rowTexts(c[5]),
                 QStringList{QStringLiteral("8,00 Mannstunden|7,50 Mannstunden||15,50 Mannstunden")});
    }

    // One person, a midnight start, person types of 26 and 25 characters, a row without company.
    void staffingRowCases()
    {
        // Returns 1 because the zero-person row adds nothing. Its persons cell stays empty.
        CBtPrintoutTimeRecording printout(nullptr, single, {});
        ReportColumn c[6];
        double hours = 0;
        QCOMPARE(
            printout.getTimeRecordingData(single, c[0], c[1], c[2], c[3], c[4], c[5], bits("000"), {}, hours),
            1);
        QCOMPARE(rowTexts(c[1]), (QStringList{QStringLiteral("1||1"), QStringLiteral("")}));
        // A 26-character type is cut to its first 22 characters plus "...", while one of 25 stays
        // whole. A subtotal of 1 uses the singular label.
        QCOMPARE(rowTexts(c[2]), (QStringList{QStringLiteral("Abcdefghijklmnopqrstuv...||Person"),
                                              QStringLiteral("Abcdefghijklmnopqrstuvwxy")}));
        // With a 00:00 start, no time span and no break text are printed, even though the row has
        // 30 minutes of breaks.
        QCOMPARE(rowTexts(c[3]), (QStringList{QString(), QString()}));
        QCOMPARE(rowTexts(c[4]), (QStringList{QString(), QString()}));

        ReportColumn d[6];
        // Under filter "000" both rows of this report are dropped, because neither has an existing
        // company. The count is 0, no company lines remain and the persons column holds a single
        // empty line.
        QCOMPARE(printout.getTimeRecordingData(orphaned, d[0], d[1], d[2], d[3], d[4], d[5], bits("000"), {},
                                               hours),
                 0);
        QVERIFY(d[0].isEmpty());
        QCOMPARE(d[1].size(), 1);
        QVERIFY(d[1].first().isEmpty());

        ReportColumn e[6];
        // The middle filter character brings back rows without company. The deleted company's row
        // is labelled like the null one.
        printout.getTimeRecordingData(orphaned, e[0], e[1], e[2], e[3], e[4], e[5], bits("010"), {}, hours);
        QCOMPARE(rowTexts(e[0]), (QStringList{QStringLiteral("- ohne Firmenzuordnung -|Abbruch"),
                                              QStringLiteral("- ohne Firmenzuordnung -|Ohne Zeiten")}));
        // A staffing row without time rows: one empty line, no subtotal.
        QCOMPARE(rowTexts(e[1]), (QStringList{QString(), QString()}));
        // With no time rows the hours column gets an empty line and no subtotal.
        QCOMPARE(rowTexts(e[5]), (QStringList{QString(), QString()}));
    }

    // Qt Test calls this after initTestCase, so the report ids read here are already set.
    void reportChoice_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("forward") << "000" << QDate(2026, 3, 2) << QDate(2026, 3, 3)
                                 << QList<int>{staffed, single};
        // The same two reports as "forward", so the order of the two range ends does not matter.
        QTest::newRow("reversed") << "000" << QDate(2026, 3, 3) << QDate(2026, 3, 2)
                                  << QList<int>{staffed, single};
        // Filter "100" takes the current report given to the constructor and ignores the reversed
        // range.
        QTest::newRow("current") << "100" << QDate(2026, 3, 3) << QDate(2026, 3, 2) << QList<int>{empty};
        // A range with no reports yields an empty list.
        QTest::newRow("nothing") << "000" << QDate(2020, 1, 1) << QDate(2020, 1, 2) << QList<int>{};
    }
    void reportChoice()
    {
        QFETCH(QString, filter);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, ids);
        // The report passed here is the "current" one that the "100" row expects.
        CBtPrintoutTimeRecording printout(nullptr, empty, {});
        QList<CBtPrintoutTimeRecording::PrintEntry> entries;
        printout.getEntries2Print(bits(filter.toLatin1().constData()), bits("01"), true, from, to, entries);
        QList<int> got;
        // Only the ids are compared, in the order getEntries2Print gives them.
        for (const auto& entry : entries)
            got << entry.entryId;
        QCOMPARE(got, ids);
    }

    // With no report in the range, print() fails before asking for a file. It shows one message
    // box and leaves no override cursor set.
    void emptyRangeAsksForNoFile()
    {
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        CBtPrintoutTimeRecording printout(nullptr, staffed, {});
        const int section = 1;
        QVERIFY(!printout.print(1, bits("000"), bits("01"), true, QDate(2020, 1, 1), QDate(2020, 1, 1), {},
                                &section, QStringLiteral("x.pdf"), out.path()));
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.hasTitle(QStringLiteral("Baubesetzung drucken")));
        QVERIFY(!QApplication::overrideCursor());
    }

    void printedStaffing()
    {
        bool printed = false;
        // The range covers all four reports, but only the two with staffing rows under filter
        // "000" get a "Baustellenbesetzung am" heading.
        const QStringList pages = printPdf("000", true, QDate(2026, 3, 2), QDate(2026, 3, 5), {}, 1, staffed,
                                           QStringLiteral("all.pdf"), &printed);
        QVERIFY(printed);
        QVERIFY(!QApplication::overrideCursor());
        // Pages are joined with form feeds so that one search covers every page.
        const QString all = pages.join(QLatin1Char('\f'));
        QVERIFY2(all.contains(QStringLiteral("Baubesetzung und Stundenlisten:")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("5 Personen")));
        QVERIFY(all.contains(QStringLiteral("15,50 Mannstunden")));
        // Reports without staffing rows are left out; the deleted company's row too.
        QVERIFY(!all.contains(QStringLiteral("Abbruch")));
        QCOMPARE(all.count(QStringLiteral("Baustellenbesetzung am")), 2);
        // The company section on a page of its own; twins of one name on one line.
        QVERIFY(pages.size() >= 2);
        QVERIFY(!pages.first().contains(QStringLiteral("Gesamtstunden nach Firmen:")));
        QVERIFY(pages.last().contains(QStringLiteral("Gesamtstunden nach Firmen:")));
        // alpha and alphaTwin share one line in the company section.
        QCOMPARE(pages.last().count(QStringLiteral("Alpha Bau")), 1);
        QVERIFY(pages.last().contains(QStringLiteral("vom ")));
        QVERIFY(pages.last().contains(QStringLiteral("15,50 Mannstunden")));
        // Pages counted in the PDF must equal the pages of extracted text.
        QCOMPARE(pdfPageCount(out.filePath(QStringLiteral("all.pdf"))), pages.size());
        // The last page shows "Seite N/N", so the total was known while the pages were drawn.
        QVERIFY(pages.last().contains(QStringLiteral("Seite %1/%1").arg(pages.size())));
    }

    void printedFilters()
    {
        // Rows without company with bit 1, and the section's line for them.
        QString all =
            printPdf("010", false, {}, {}, {}, 1, staffed, QStringLiteral("without.pdf")).join('\f');
        QVERIFY2(all.contains(QStringLiteral("Abbruch")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("ohne Firmenzuordnung")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("keine Stunden erfasst")));

        // Chosen companies: in the reports and in the section.
        all =
            printPdf("001", false, {}, {}, {alphaTwin}, 1, staffed, QStringLiteral("chosen.pdf")).join('\f');
        QCOMPARE(all.count(QStringLiteral("Baustellenbesetzung am")), 1);
        QVERIFY(!all.contains(QStringLiteral("Rohbau")));
        QVERIFY(all.contains(QStringLiteral("am Dienstag, 03.03.2026")));
        QVERIFY(all.contains(QStringLiteral("keine Stunden erfasst")));

        // The current report without rows: header and title only.
        const QStringList pages = printPdf("100", false, {}, {}, {}, 0, empty, QStringLiteral("empty.pdf"));
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(QStringLiteral("Baubesetzung und Stundenlisten:")));
        QVERIFY(!pages.first().contains(QStringLiteral("Baustellenbesetzung am")));
    }

    // To the printer: the print dialog instead of the save dialog, the same
    // pages, nothing opened; a cancelled dialog prints nothing.
    void printerOutput()
    {
        // Reference pages printed to PDF, which the printer output must match in count.
        const QStringList asPdf = printPdf("000", true, QDate(2026, 3, 2), QDate(2026, 3, 5), {}, 1, staffed,
                                           QStringLiteral("pdf.pdf"));
        QVERIFY(!asPdf.isEmpty());
        const QString printed = out.filePath(QStringLiteral("printer.pdf"));
        // Runs once with the print dialog accepted and once with it cancelled.
        for (const bool accept : {true, false}) {
            QFile::remove(printed);
            int asked = 0;
            // Replaces the print dialog: the printer is set to write a PDF file so the printer
            // output can be read back, and accept decides the dialog's answer.
            CBtPrintout::setPrintDialogRunner([&](QPrinter* printer) {
                ++asked;
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(printed);
                return accept;
            });
            FileDialogRecorder dialogs;
            DesktopRecorder desktop;
            MessageBoxRecorder boxes;
            bool ok = false;
            {
                CBtPrintoutTimeRecording printout(nullptr, staffed, {});
                const int section = 1;
                ok = printout.print(0, bits("000"), bits("01"), true, QDate(2026, 3, 2), QDate(2026, 3, 5),
                                    {}, &section, QStringLiteral("x.pdf"), out.path());
            }
            // Restores the default print dialog for the tests that follow.
            CBtPrintout::setPrintDialogRunner({});
            QCOMPARE(ok, accept);
            QCOMPARE(asked, 1);
            QCOMPARE(dialogs.count(), 0);
            QVERIFY(desktop.urls.isEmpty());
            QVERIFY(boxes.isEmpty());
            QVERIFY(!QApplication::overrideCursor());
            // A cancelled dialog must leave no file behind.
            QCOMPARE(QFile::exists(printed), accept);
            if (!accept)
                continue;
            const QStringList pages = pdfPageTexts(printed);
            QCOMPARE(pages.size(), asPdf.size());
            QCOMPARE(pages.join(QLatin1Char('\f')).count(QStringLiteral("Baustellenbesetzung am")), 2);
            QVERIFY(pages.last().contains(QStringLiteral("Gesamtstunden nach Firmen:")));
            QVERIFY(pages.last().contains(QStringLiteral("Seite %1/%1").arg(pages.size())));
        }
    }

    void longCommentFinishesOnce()
    {
        // A new report, added only here, after the tests that print date ranges.
        const int report =
            fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2027-01-01")}});
        QStringList words;
        for (int i = 0; i < 1500; ++i)
            words << QStringLiteral("wort%1").arg(i);
        // A comment of 1500 words, long enough to run over at least three pages.
        const int w = addWorkforce(report, alpha, words.join(QLatin1Char(' ')));
        addTime(report, w, 2, QStringLiteral("Maurer"), QStringLiteral("07:00:00"),
                QStringLiteral("15:00:00"), 0, 8);
        const QStringList pages = printPdf("100", false, {}, {}, {}, 0, report, QStringLiteral("long.pdf"));
        QVERIFY(pages.size() >= 3);
        const QString all = pages.join(QLatin1Char(' '));
        // The first and last words each appear exactly once, so no part of the comment is lost or
        // printed twice across the page breaks.
        QCOMPARE(all.count(QStringLiteral("wort1499")), 1);
        QCOMPARE(all.count(QStringLiteral("wort0 ")) + all.count(QStringLiteral("wort0\n")), 1);
    }

    // The heights of laid-out cells, however they were found, are those that
    // measuring every paragraph and every visual line gives: near and far from
    // the column width, with blanks, wide words and characters of other scripts.
    void cellHeightsAsMeasured_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("wrapping name")
            << QStringLiteral("equipment 12/1: Arbeiten im Erdgeschoss, Achse B-C, Betonage der Decke");
        QTest::newRow("blanks") << QStringLiteral("  Rohbau  und   Ausbau der Halle   ");
        QTest::newRow("umlauts") << QStringLiteral("Größenänderung über Außenwände, Überstände");
        QTest::newRow("no-break space") << QStringLiteral("Achse\u00a0B-C Betonage\u00a0der Decke");
        QTest::newRow("long word") << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän fährt");
        QTest::newRow("other scripts")
            << QStringLiteral("Straße \u2013 \u0160koda \u65e5\u672c \u03a9 Rohbau");
        QTest::newRow("tab and lines") << QStringLiteral("Rohbau\tAusbau\n\nzweite Zeile mit Text");
    }
    // For each text, font (body and bold), flag set and width from 30 to 699 in steps of 3 (224
    // widths), measureCellLines must equal the sum built here. That makes 2 × 4 × 224 = 1792
    // comparisons per data row.
    void cellHeightsAsMeasured()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        // Sizes are measured on a 150 dpi printer device, matching what the printout draws on.
        QPrinter printer(QPrinter::PrinterResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("m.pdf")));
        printer.setResolution(150);
        QPainter painter(&printer);
        CBtPrintoutTimeRecording printout(nullptr, 0, {});
        QFont bold = printout.bodyFont;
        bold.setBold(true);
        const int wrapFlags[] = {int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                                 int(Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap),
                                 int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere),
                                 int(Qt::AlignRight | Qt::AlignVCenter)};
        for (const QFont& font : {printout.bodyFont, bold}) {
            painter.setFont(font);
            const int emptyHeight = QFontMetrics(font, &printer).height();
            for (const int flags : wrapFlags) {
                // The vertical alignment is replaced by AlignTop, so AlignVCenter does not change
                // where the measured text sits in the tall rectangle.
                const int measureFlags = (flags & ~int(Qt::AlignVertical_Mask)) | Qt::AlignTop;
                const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
                for (int width = 30; width < 700; width += 3) {
                    // A very tall rectangle, so the text is never cut off vertically.
                    const QRect rect(0, 0, width, 1000000);
                    int expected = 0;
                    // Each paragraph is measured on its own. An empty paragraph counts as one font
                    // line height.
                    for (const QString& part : text.split(QLatin1Char('\n'))) {
                        const int height = part.isEmpty()
                                               ? emptyHeight
                                               : painter.boundingRect(rect, measureFlags, part).height();
                        // A paragraph without wrapping, or shorter than 1.5 lines (2 × height < 3
                        // × line height), is taken directly from its bounding height.
                        if (part.isEmpty() || !wraps || 2 * height < 3 * emptyHeight) {
                            expected += height;
                            continue;
                        }
                        // A taller paragraph is split into visual lines at this width, and each
                        // line's own bounding height is added.
                        const QStringList visuals = CBtPrintout::splitIntoLines(part, &painter, width);
                        // A paragraph that splits into no lines still counts as one line height.
                        if (visuals.isEmpty())
                            expected += emptyHeight;
                        for (const QString& visual : visuals)
                            expected += visual.isEmpty()
                                            ? emptyHeight
                                            : painter.boundingRect(rect, measureFlags, visual).height();
                    }
                    QCOMPARE(printout.measureCellLines(&painter, font, width, {PrintTextCell(text)}, flags),
                             expected);
                }
            }
        }
    }
};

RVZ_TEST_MAIN(TestPrintoutTimeRecording)
#include "tst_printouttimerecording.moc"

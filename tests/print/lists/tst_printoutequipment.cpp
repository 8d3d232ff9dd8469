/*
 * Exercises CBtPrintoutEquipment against a diary fixture that initTestCase fills once with four
 * companies, four reports and eight equipment uses, and whose ids the later slots share. The table
 * slots call getEquipmentData or getEquipmentCompanyData directly and compare cell texts. They
 * show how uses group by equipment, company name and zone, how durations and sums are written, and
 * how the filter and sort flags pick and order rows. The print slots drive print() through
 * recorders that answer the save dialog, message boxes and desktop openings, or through a replaced
 * print dialog, and then read the produced PDF back. Qt Test runs the slots in declaration order,
 * so the slots that read every report run before noTextsOverlap adds a report and a company for
 * each of its rows.
 */
#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "../ReportFixture.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtPrintoutEquipment.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

class TestPrintoutEquipment : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Built on the diary in initTestCase and reset before it in cleanupTestCase, because it is
    // constructed from *diary.
    std::unique_ptr<ReportFixture> fixture;
    // Receives every PDF the print slots write; its path is also passed as the last argument of
    // each print call.
    QTemporaryDir out;
    // alpha and alphaTwin share the name Alpha Bau, and the twin adds the second line Zweig; their
    // Bagger uses form one group and one company line.
    int alpha = 0;
    int alphaTwin = 0;
    int beta = 0;
    // Deleted after its Rüttler use was inserted, so that use refers to a company that no longer
    // exists and is listed like a use without company.
    int gone = 0;
    // Reports dated 1, 2 and 3 April 2026 hold all eight uses; day2 also serves as the current
    // report for the current-report flag.
    int day1 = 0;
    int day2 = 0;
    int day3 = 0;
    // Report with no uses, used as the current report wherever the printout must find nothing to
    // print.
    int bare = 0;

    // Inserts one entry_equipment row for the given report. Times are HH:MM:SS strings or empty,
    // the minutes are variants so that a null int can be passed, and reasons and comment default
    // to empty.
    void addUse(int report, const QString& equipment, const QVariant& company, const QString& zone,
                const QString& entry, const QString& exit, const QVariant& operating,
                const QVariant& downtime, const QString& reasons = QString(),
                const QString& comment = QString())
    {
        QVERIFY(fixture->addRow(QStringLiteral("entry_equipment"), report,
                                {{QStringLiteral("equipment"), equipment},
                                 {QStringLiteral("company_id"), company},
                                 {QStringLiteral("operating_zone"), zone},
                                 {QStringLiteral("entry_time"), entry},
                                 {QStringLiteral("exit_time"), exit},
                                 {QStringLiteral("operating_time"), operating},
                                 {QStringLiteral("downtime"), downtime},
                                 {QStringLiteral("downtime_reasons"), reasons},
                                 {QStringLiteral("comment"), comment}}));
    }

    // The three cell columns that getEquipmentData fills; row i of each column belongs to the same
    // printed line, so the columns must have equal lengths.
    struct Table
    {
        ReportColumn c1, c2, c3;
    };
    // Runs getEquipmentData on a fresh printout whose current report is current; filter and sort
    // are flag strings passed through bits.
    Table read(const char* filter, const char* sort, bool dateFilter = false, QDate from = {}, QDate to = {},
               const QList<int>& companies = {}, int current = 0)
    {
        Table table;
        CBtPrintoutEquipment printout(nullptr, current, {});
        printout.getEquipmentData(table.c1, table.c2, table.c3, bits(filter), bits(sort), dateFilter, from,
                                  to, companies);
        return table;
    }

private slots:
    void initTestCase()
    {
        // The expected texts carry German day names and dd.MM.yyyy dates, e.g. Mittwoch,
        // 01.04.2026, so the default locale is set before any printout is built.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
        fixture = std::make_unique<ReportFixture>(*diary);
        useSimpleCompanyFormats();
        CBtTexts::instance()->reset();

        alpha = fixture->addCompany(QStringLiteral("Alpha Bau"));
        alphaTwin = fixture->addCompany(QStringLiteral("Alpha Bau"), QStringLiteral("Zweig"));
        beta = fixture->addCompany(QStringLiteral("Beta"));
        gone = fixture->addCompany(QStringLiteral("Weg GmbH"));
        day1 = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-04-01")}});
        day2 = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-04-02")}});
        day3 = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-04-03")}});
        bare = fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-05-01")}});
        // A null QVariant of type Int. It is the company of the first Rüttler use and both
        // durations of the second Walze use, which the company lines count as 0.
        const QVariant none(QVariant::Int);
        // Bagger: Alpha and its twin of the same name form one group of three uses.
        addUse(day1, QStringLiteral("Bagger"), alpha, QStringLiteral("Nord"), QStringLiteral("07:00:00"),
               QStringLiteral("16:30:00"), 480, 30, QStringLiteral("Regen"));
        // An entry at 00:00:00 prints as no entry time: the cell starts with Abgang, and the
        // reasons move up by one line.
        addUse(day2, QStringLiteral("Bagger"), alphaTwin, QStringLiteral("Nord"), QStringLiteral("00:00:00"),
               QStringLiteral("12:00:00"), 240, 0, QStringLiteral("Wartung"));
        // No times, 0 operating and 30 downtime minutes give a performance time of -0:30 and raise
        // the group's downtime sum to 1:00.
        addUse(day3, QStringLiteral("Bagger"), alpha, QStringLiteral("Süd"), QString(), QString(), 0, 30);
        // Kran: one use only; Walze: two uses without times.
        addUse(day2, QStringLiteral("Kran"), beta, QStringLiteral("Mitte"), QString(), QString(), 60, 0,
               QString(), QStringLiteral("geliehen"));
        // Walze has no minutes in either use, so its group gets neither a spacer row nor a Summen
        // row.
        addUse(day1, QStringLiteral("Walze"), beta, QString(), QString(), QString(), 0, 0);
        addUse(day2, QStringLiteral("Walze"), beta, QString(), QString(), QString(), none, none);
        // Without company: none at all, and a deleted one.
        addUse(day1, QStringLiteral("Rüttler"), none, QStringLiteral("West"), QString(), QString(), 30, 0);
        addUse(day3, QStringLiteral("Rüttler"), gone, QStringLiteral("West"), QString(), QString(), 45, 0);
        // Runs after the use was inserted, so the use keeps a company id that no company matches
        // any more.
        fixture->removeCompany(gone);
    }
    void cleanupTestCase()
    {
        // The fixture goes first, since it was built from *diary.
        fixture.reset();
        diary.reset();
    }

    // Minutes become hours:minutes with two-digit minutes. Hours do not wrap at 24, so 6000 gives
    // 100:00, and the sign goes before the hours, so -30 gives -0:30.
    void formatMinutes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("125") << 125 << "2:05";
        QTest::newRow("0") << 0 << "0:00";
        QTest::newRow("59") << 59 << "0:59";
        QTest::newRow("60") << 60 << "1:00";
        QTest::newRow("-30") << -30 << "-0:30";
        QTest::newRow("6000") << 6000 << "100:00";
    }
    void formatMinutes()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(CBtPrintoutEquipment::formatMinutes(minutes), text);
    }

    void groupsAndCells()
    {
        // With flags 000 and ascending order, Bagger's three uses come first. Row 0 names
        // equipment, company and zone; row 1 is blank because all three repeat; row 2 shows only
        // the new zone Süd; row 3 is a spacer; row 4 holds the sums. Kran, with one use, and
        // Walze, without minutes, get no sums rows.
        const Table t = read("000", "01");
        QCOMPARE(rowTexts(t.c1),
                 (QStringList{QStringLiteral("Bagger|Alpha Bau|Nord"), QString(), QStringLiteral("Süd"),
                              QString(), QStringLiteral("Summen:"), QStringLiteral("Kran|Beta|Mitte"),
                              QStringLiteral("Walze|Beta|"), QString()}));
        QCOMPARE(rowTexts(t.c2).at(0),
                 QStringLiteral("Mittwoch, 01.04.2026|Zugang: 07:00 Uhr  Abgang: 16:30 Uhr\n"
                                "Stillstand: 0:30 Stunden\nEinsatzzeit: 8:00 Stunden\n"
                                "Leistungszeit: 7:30 Stunden"));
        // Midnight entry: the times line starts with the exit.
        QVERIFY(
            rowTexts(t.c2).at(1).contains(QStringLiteral("|Abgang: 12:00 Uhr\nEinsatzzeit: 4:00 Stunden")));
        // 30 downtime, 0 operating.
        QVERIFY(rowTexts(t.c2).at(2).endsWith(QStringLiteral("Stillstand: 0:30 Stunden\nEinsatzzeit: 0:00 "
                                                             "Stunden\nLeistungszeit: -0:30 Stunden")));
        // Group sums: downtime 30+0+30 = 60 gives 1:00, operating 480+240+0 = 720 gives 12:00, and
        // performance 720-60 = 660 gives 11:00.
        QCOMPARE(rowTexts(t.c2).at(4), QStringLiteral("Stillstand: 1:00 Stunden|Einsatzzeit: 12:00 Stunden|"
                                                      "Leistungszeit: 11:00 Stunden"));
        // Reasons after two empty lines, after one when the entry time is midnight.
        QCOMPARE(rowTexts(t.c3).at(0), QStringLiteral("||Stillstandsgründe: Regen"));
        QCOMPARE(rowTexts(t.c3).at(1), QStringLiteral("|Stillstandsgründe: Wartung"));
        // Row 5 is Kran's only use; its comment is printed as Notiz.
        QCOMPARE(rowTexts(t.c3).at(5), QStringLiteral("|Notiz: geliehen"));
        QCOMPARE(t.c1.size(), t.c2.size());
        QCOMPARE(t.c1.size(), t.c3.size());
    }

    void descendingKeepsGroups()
    {
        // Sort 00 orders descending. The Bagger uses come 3, 2, 1 April, yet they stay together as
        // one group at the top instead of being mixed with other equipment.
        const Table t = read("000", "00");
        QStringList dates;
        for (const QString& row : rowTexts(t.c2).mid(0, 3))
            dates << row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(dates,
                 (QStringList{QStringLiteral("Freitag, 03.04.2026"), QStringLiteral("Donnerstag, 02.04.2026"),
                              QStringLiteral("Mittwoch, 01.04.2026")}));
        QVERIFY(rowTexts(t.c1).at(0).startsWith(QStringLiteral("Bagger|")));
        QVERIFY(rowTexts(t.c1).contains(QStringLiteral("Kran|Beta|Mitte")));
    }

    void withoutCompany()
    {
        // Flag 010 adds uses without a valid company. The use with a null company and the use
        // whose company was deleted form one Rüttler group with no company part, and their 30+45
        // minutes earn a sums row.
        const Table t = read("010", "01");
        const QStringList c1 = rowTexts(t.c1);
        QCOMPARE(c1.mid(8), (QStringList{QStringLiteral("Rüttler|West"), QString(), QString(),
                                         QStringLiteral("Summen:")}));
        // Flag 001 with only beta chosen leaves out the Alpha Bau group, so Kran comes first.
        const Table chosen = read("001", "01", false, {}, {}, {beta});
        QCOMPARE(rowTexts(chosen.c1).first(), QStringLiteral("Kran|Beta|Mitte"));
        // A range given end first must yield the same rows as the same range given in order.
        const Table reversed = read("000", "01", true, QDate(2026, 4, 2), QDate(2026, 4, 1));
        const Table forward = read("000", "01", true, QDate(2026, 4, 1), QDate(2026, 4, 2));
        QCOMPARE(rowTexts(reversed.c2), rowTexts(forward.c2));
        // Flag 100 with day2 as the current report keeps only day2's uses, even though the 2020
        // range would match none. There the group shows the twin's name with its second line,
        // since the twin owns day2's Bagger use.
        QCOMPARE(rowTexts(read("100", "01", true, QDate(2020, 1, 1), QDate(2020, 1, 1), {}, day2).c1),
                 (QStringList{QStringLiteral("Bagger|Alpha Bau\nZweig|Nord"),
                              QStringLiteral("Kran|Beta|Mitte"), QStringLiteral("Walze|Beta|")}));
    }

    void companyLines()
    {
        CBtPrintoutEquipment printout(nullptr, 0, {});
        QList<CBtPrintoutEquipment::EquipmentHours> lines;
        // With flag 010 the twin merges into Alpha Bau, both Rüttler uses share an empty company,
        // and null durations count as 0. Bagger gives operating 720, performance 720-60 = 660 and
        // dates 1 to 3 April; Rüttler gives 30+45 = 75.
        printout.getEquipmentCompanyData(bits("010"), bits("01"), false, {}, {}, {}, lines);
        QStringList texts;
        for (const auto& line : lines)
            texts << QStringLiteral("%1/%2/%3/%4/%5/%6")
                         .arg(line.company, line.equipment)
                         .arg(line.operatingMinutes)
                         .arg(line.performanceMinutes)
                         .arg(line.firstDate.toString(Qt::ISODate), line.lastDate.toString(Qt::ISODate));
        QCOMPARE(texts, (QStringList{QStringLiteral("Alpha Bau/Bagger/720/660/2026-04-01/2026-04-03"),
                                     QStringLiteral("Beta/Kran/60/60/2026-04-02/2026-04-02"),
                                     QStringLiteral("Beta/Walze/0/0/2026-04-01/2026-04-02"),
                                     QStringLiteral("/Rüttler/75/75/2026-04-01/2026-04-03")}));
    }

    void printed()
    {
        FileDialogRecorder dialogs;
        const QString file = out.filePath(QStringLiteral("equipment.pdf"));
        // The save dialog is answered with this path; a first argument of 1 writes to a file,
        // while printerOutput passes 0 to print to the printer.
        dialogs.enqueue(file);
        DesktopRecorder desktop;
        CBtPrintoutEquipment printout(nullptr, 0, {});
        const int section = 1;
        QVERIFY(printout.print(1, bits("000"), bits("01"), false, {}, {}, {}, &section,
                               QStringLiteral("Geräte.pdf"), out.path()));
        QVERIFY(!QApplication::overrideCursor());
        // The finished PDF is handed to the desktop exactly once.
        QCOMPARE(desktop.urls.size(), 1);
        const QStringList pages = pdfPageTexts(file);
        QVERIFY(pages.size() >= 2);
        QCOMPARE(pdfPageCount(file), pages.size());
        // The summary with its sums opens the document, and the company section begins on a later
        // page.
        QVERIFY(pages.first().contains(QStringLiteral("Geräteeinsatz Zusammenfassung")));
        QVERIFY(pages.first().contains(QStringLiteral("Summen:")));
        QVERIFY(!pages.first().contains(QStringLiteral("Geräteeinsatz nach Firmen")));
        const QString& last = pages.last();
        QVERIFY2(last.contains(QStringLiteral("Geräteeinsatz nach Firmen")), qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("Stillstand: 1:00 Stunden")));
        // The 1:00 operating time matches Kran's 60 minutes, and 2 April is Kran's only date; the
        // 1:00 downtime is Bagger's sum of 60.
        QVERIFY(last.contains(QStringLiteral("Einsatzzeiten: 1:00 Stunden")));
        QCOMPARE(last.count(QStringLiteral("Stillstand:")), 1); // only where downtime was summed
        QVERIFY(last.contains(QStringLiteral("am Donnerstag, 02.04.2026")));
        QVERIFY(last.contains(QStringLiteral("Seite %1/%1").arg(pages.size())));
    }

    void nothingToPrint()
    {
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString file = out.filePath(QStringLiteral("none.pdf"));
        dialogs.enqueue(file);
        DesktopRecorder desktop;
        // With bare as the current report and flag 100 there is nothing to list. The save dialog
        // is still asked first; then one message box reports the empty list, and no file is
        // written or opened.
        CBtPrintoutEquipment printout(nullptr, bare, {});
        const int section = 1;
        QVERIFY(!printout.print(1, bits("100"), bits("01"), false, {}, {}, {}, &section,
                                QStringLiteral("Geräte.pdf"), out.path()));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.hasTitle(QStringLiteral("Geräteeinsatz drucken")));
        QVERIFY(!QFile::exists(file));
        QVERIFY(desktop.urls.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // To the printer: the print dialog instead of the save dialog, the same
    // pages, nothing opened; a cancelled dialog prints nothing; with no use to
    // print the job is dropped after the dialog.
    void printerOutput_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("uses");
        QTest::newRow("printed") << true << true;
        QTest::newRow("cancelled") << false << true;
        QTest::newRow("nothing to print") << true << false;
    }
    void printerOutput()
    {
        QFETCH(bool, accept);
        QFETCH(bool, uses);
        const QString printed = out.filePath(QStringLiteral("printer.pdf"));
        QFile::remove(printed);
        int asked = 0;
        // Replaces the print dialog. It counts its calls, points the printer at a PDF file so the
        // pages can be read back, and accepts or cancels as the data row says.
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
            // The printout lives only in this block, so it is destroyed before the result is
            // checked and the output file is read.
            CBtPrintoutEquipment printout(nullptr, bare, {});
            const int section = 1;
            ok = printout.print(0, bits(uses ? "000" : "100"), bits("01"), false, {}, {}, {}, &section,
                                QStringLiteral("x.pdf"), out.path());
        }
        // Restores the default dialog, because this lambda captures locals of this slot by
        // reference and must not answer a later slot.
        CBtPrintout::setPrintDialogRunner({});
        // Only an accepted dialog with uses to list prints. The dialog is asked once in every row,
        // and no save dialog appears.
        QCOMPARE(ok, accept && uses);
        QCOMPARE(asked, 1);
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(desktop.urls.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(boxes.count(), accept && !uses ? 1 : 0);
        if (!ok) {
            // After a cancel the file is not inspected; after an accepted dialog with nothing to
            // list, no page may hold the list title.
            QVERIFY(!accept ||
                    !pdfPageTexts(printed).join(QString()).contains(QStringLiteral("Geräteeinsatz")));
            return;
        }
        const QStringList pages = pdfPageTexts(printed);
        QVERIFY(pages.size() >= 2);
        QVERIFY(pages.first().contains(QStringLiteral("Summen:")));
        QVERIFY(pages.last().contains(QStringLiteral("Geräteeinsatz nach Firmen")));
        QVERIFY(pages.last().contains(QStringLiteral("Seite %1/%1").arg(pages.size())));
    }

    // No two texts of the printed list overlap, whichever of a use's optional
    // parts it has, beside a first column as wide as it gets (a long company
    // name); every part is printed whole.
    void noTextsOverlap_data()
    {
        QTest::addColumn<int>("parts");
        const char* const names[] = {"Zugang", "Abgang", "Einsatzzeit", "Stillstand", "Stillstandsgründe",
                                     "Notiz"};
        // Bits 0 to 5 of parts switch entry, exit, operating, downtime, reasons and note, so the
        // 64 rows cover every combination; for example, 5 gives Zugang+Einsatzzeit.
        for (int parts = 0; parts < 64; ++parts) {
            QStringList named;
            for (int p = 0; p < 6; ++p)
                if (parts & (1 << p))
                    named << QString::fromUtf8(names[p]);
            QTest::newRow(named.isEmpty() ? "none" : qPrintable(named.join(QLatin1Char('+')))) << parts;
        }
    }
    void noTextsOverlap()
    {
        QFETCH(int, parts);
        const bool entry = parts & 1;
        const bool exit = parts & 2;
        const bool operating = parts & 4;
        const bool downtime = parts & 8;
        const bool reasons = parts & 16;
        const bool note = parts & 32;
        // Each row adds its own report and a long-named company. Flag 100 with this report as
        // current keeps the uses of earlier rows out of the printout.
        const int report =
            fixture->addReport({{QStringLiteral("inspection_date"), QStringLiteral("2026-06-01")}});
        const int company = fixture->addCompany(longCompanyWords());
        // Two uses of one equipment, so that the group's sums are printed too.
        for (const char* zone : {"Baufeld Nord", "Baufeld Süd"})
            addUse(report, QStringLiteral("Raupenbagger"), company, QString::fromUtf8(zone),
                   entry ? QStringLiteral("07:30:00") : QString(),
                   exit ? QStringLiteral("12:00:00") : QString(), operating ? 480 : 0, downtime ? 30 : 0,
                   reasons ? QStringLiteral("Regen") : QString(),
                   note ? QStringLiteral("Tank leer") : QString());

        FileDialogRecorder dialogs;
        const QString file = out.filePath(QStringLiteral("parts%1.pdf").arg(parts));
        dialogs.enqueue(file);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        CBtPrintoutEquipment printout(nullptr, report, {});
        const int section = 1;
        QVERIFY(printout.print(1, bits("100"), bits("01"), false, {}, {}, {}, &section,
                               QStringLiteral("Geräte.pdf"), out.path()));
        QVERIFY(boxes.isEmpty());

        const QList<PdfWord> words = pdfWords(file);
        QVERIFY(!words.isEmpty());
        // Any pair of words whose boxes intersect is reported, and the failure message lists them.
        const QStringList overlaps = overlappingWords(words);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
        // Each part of both uses as words of their own: an overprint merges them.
        QMap<QString, int> counts;
        for (const PdfWord& word : words)
            ++counts[word.text];
        const int uses = 2;
        QCOMPARE(counts.value(QStringLiteral("Zugang:")), entry ? uses : 0);
        QCOMPARE(counts.value(QStringLiteral("07:30")), entry ? uses : 0);
        QCOMPARE(counts.value(QStringLiteral("Abgang:")), exit ? uses : 0);
        QCOMPARE(counts.value(QStringLiteral("12:00")), exit ? uses : 0);
        // Uhr follows each printed time, so entry and exit both set give (1+1)*2 = 4.
        QCOMPARE(counts.value(QStringLiteral("Uhr")), (int(entry) + int(exit)) * uses);
        QCOMPARE(counts.value(QStringLiteral("Regen")), reasons ? uses : 0);
        QCOMPARE(counts.value(QStringLiteral("Stillstandsgründe:")), reasons ? uses : 0);
        QCOMPARE(counts.value(QStringLiteral("Notiz:")), note ? uses : 0);
        QCOMPARE(counts.value(QStringLiteral("Tank")), note ? uses : 0);
        QCOMPARE(counts.value(QStringLiteral("leer")), note ? uses : 0);
        // Operating or downtime alone is enough to count a use as timed.
        const bool timed = operating || downtime;
        // Per use and in the group's sums; downtime also in the company section.
        QCOMPARE(counts.value(QStringLiteral("Einsatzzeit:")), timed ? uses + 1 : 0);
        QCOMPARE(counts.value(QStringLiteral("Leistungszeit:")), timed ? uses + 1 : 0);
        // Both durations set give 3+1 = 4; operating alone gives 0+1 = 1, because the company
        // section prints its Stillstand line whenever a use is timed.
        QCOMPARE(counts.value(QStringLiteral("Stillstand:")), (downtime ? uses + 1 : 0) + (timed ? 1 : 0));
    }

    void cancelledOutputReadsNothing()
    {
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // Cancels the save dialog; section is passed as nullptr here.
        dialogs.enqueueCancel();
        CBtPrintoutEquipment printout(nullptr, bare, {});
        // print returns false without any message box, unlike nothingToPrint, where the dialog was
        // answered and the list was empty.
        QVERIFY(!printout.print(1, bits("100"), bits("01"), false, {}, {}, {}, nullptr,
                                QStringLiteral("x.pdf"), out.path()));
        QVERIFY(boxes.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }
};

RVZ_TEST_MAIN(TestPrintoutEquipment)
#include "tst_printoutequipment.moc"

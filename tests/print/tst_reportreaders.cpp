/*
 * Tests the section readers of CBtPrintoutReport against a real diary database that ReportFixture
 * fills with rows. initTestCase builds the database, the fixture and one shared printout. Each
 * test adds its own report, or several, so rows left by earlier tests never reach a reader that is
 * called with the new id. A test inserts rows, calls a get_* reader and compares the texts of the
 * returned cells. The helpers equipmentRow and materialText wrap the one-row setups.
 * StatementTrace counts the SQL statements a reader runs, and MessageBoxRecorder catches the error
 * boxes it shows.
 */
#include "TestMain.h"

#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "ReportFixture.h"
#include "StatementTrace.h"
#include "print/CBtPrintoutReport.h"
#include "print/CBtTexts.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace {
// Table that holds several section kinds at once, told apart by its type column. In this file 1 is
// delays, 2 obstructions, 3 acceptances and 4 deficiencies.
const QString kProgress = QStringLiteral("entry_progress");

// Reads one section of a report; each row's cells of all columns as one text.
using SectionRead = std::function<QStringList(CBtPrintoutReport&, int reportId)>;

// Builds one string per row index from the row texts of each column, in column order, separated by
// '|'. For example, columns with rows {"A","B"} and {"x"} give {"A|x","B"}. If a later column has
// more rows, its extra rows open new entries without a separator: {"A"} and {"x","y"} give
// {"A|x","y"}. An empty list of columns gives an empty list.
QStringList joinColumns(const QList<ReportColumn>& columns)
{
    QStringList rows;
    for (const ReportColumn& column : columns) {
        const QStringList texts = rowTexts(column);
        for (int i = 0; i < texts.size(); ++i) {
            // Row i is seen for the first time, so it starts with this column's text and no
            // separator in front.
            if (rows.size() <= i)
                rows << texts.at(i);
            else
                rows[i] += QLatin1Char('|') + texts.at(i);
        }
    }
    return rows;
}

// Describes one section for the shared frame test: the table to insert into, the column that
// carries a marker text to find each row in the output, extra values for every row, and the call
// that reads the section back.
struct Reader
{
    // Table that the frame test inserts its rows into.
    QString table;
    // Column set to the marker text ("Alpha", "Bravo" and so on), so the order of the output rows
    // can be checked by substring.
    QString markerColumn;
    QVariantMap fixed; // further values of every row (the type of a progress row)
    // Runs the reader on the shared printout and flattens its columns with joinColumns, one string
    // per printed row.
    SectionRead read;
};
} // namespace

// Lets QTest::addColumn<Reader> and QFETCH carry a Reader inside the QVariant-based test data; the
// macro must stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Reader)

class TestReportReaders : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Holds a reference to *diary, so it must be destroyed before diary; cleanupTestCase resets
    // the pointers in that order.
    std::unique_ptr<ReportFixture> reports;
    // One printout serves every test; each reader takes the report id per call, so no state
    // between tests is needed beyond the database.
    std::unique_ptr<CBtPrintoutReport> printout;

    // Equipment rows: operating minutes, downtime minutes, entry and exit time.
    QList<QList<PrintTextCell>> equipmentRow(const QVariantMap& values, int* operating = nullptr,
                                             int* downtime = nullptr)
    {
        // A fresh report keeps this the only equipment row that get_equipment sees. The method
        // returns an empty list when the insert fails or the reader does not give exactly one
        // machine row; the callers then fail on the size check or on at(2).
        const int report = reports->addReport();
        QVariantMap row = values;
        // The reader orders by pos, so every row gets pos 1 even when the caller's map has none.
        row.insert(QStringLiteral("pos"), 1);
        if (!reports->addRow(QStringLiteral("entry_equipment"), report, row))
            return {};
        ReportColumn machines, times, notes;
        int operatingTotal = 0, downtimeTotal = 0;
        // The totals start at 0 because get_equipment adds to them rather than setting them
        // (equipmentTotals checks this).
        printout->get_equipment(report, machines, times, notes, operatingTotal, downtimeTotal);
        // The totals are optional outputs; callers that only need the texts pass nothing.
        if (operating)
            *operating = operatingTotal;
        if (downtime)
            *downtime = downtimeTotal;
        if (machines.size() != 1)
            return {};
        // The cell lists of the first and only row: machine cells, time lines, note lines.
        return {machines.first(), times.first(), notes.first()};
    }

    // Returns the single material row's cell texts joined with '|'. On a failed insert it returns
    // the marker "<insert failed>", and on a row count other than one it returns "<n rows>", so a
    // QCOMPARE shows the cause. A companyId of 0 leaves company_id unset.
    QString materialText(const QVariantMap& values, int companyId)
    {
        const int report = reports->addReport();
        QVariantMap row = values;
        row.insert(QStringLiteral("pos"), 1);
        // Zero means "no company", so the row then has no company_id value at all.
        if (companyId)
            row.insert(QStringLiteral("company_id"), companyId);
        if (!reports->addRow(QStringLiteral("entry_constructionmaterial"), report, row))
            return QStringLiteral("<insert failed>");
        ReportColumn materials;
        printout->get_materials(report, materials);
        // The '|' join lets one expected string cover several cells, for example "Stahl.|Dokument:
        // Lieferschein 4".
        return materials.size() == 1 ? cellTexts(materials.first()).join(QLatin1Char('|'))
                                     : QStringLiteral("<%1 rows>").arg(materials.size());
    }

    // Renames a column with ALTER TABLE so that a reader's statement fails, and renames it back
    // afterwards. The names go into the SQL unquoted, so they must be plain identifiers.
    void renameColumn(const QString& table, const QString& from, const QString& to)
    {
        QSqlQuery q(diary->db());
        // On failure QVERIFY2 prints the database error and returns from this helper.
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, from, to)),
                 qPrintable(q.lastError().text()));
    }

private slots:
    void initTestCase()
    {
        // German locale, so numbers and dates come out as "2,50" and "05.03.2018", as the expected
        // texts require.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        useSimpleCompanyFormats();
        // The diary database that every fixture and reader works on.
        diary = std::make_unique<DiaryFixture>();
        // Without a usable database no other test can run.
        QVERIFY(diary->isValid());
        // Hundreds of small inserts; the file's durability is not under test here.
        QSqlQuery(diary->db()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // The fixture keeps a reference to the diary, so it is made after the diary.
        reports = std::make_unique<ReportFixture>(*diary);
        // Built with a null first argument and an empty id list; the tests pass report ids to each
        // reader directly.
        printout = std::make_unique<CBtPrintoutReport>(nullptr, QList<int>());
        // Resets the shared CBtTexts instance before any reader runs.
        CBtTexts::instance()->reset();
    }

    void cleanupTestCase()
    {
        // Torn down in reverse order of creation, so nothing outlives the diary it refers to.
        printout.reset();
        reports.reset();
        diary.reset();
    }

    // --- the frame shared by every reader that joins a company ------------------------------

    void frameMergesRowsWithAndWithoutCompany_data()
    {
        // Each data row is one Reader, and the frame test runs once per section.
        QTest::addColumn<Reader>("reader");
        // Builds a Reader for entry_progress rows of one type, with the description as marker; the
        // type goes into every inserted row through the fixed values.
        const auto progress = [](int type, auto call) {
            return Reader{QStringLiteral("entry_progress"),
                          QStringLiteral("description"),
                          {{QStringLiteral("type"), type}},
                          call};
        };
        // Type 3 is read by get_acceptance into two columns.
        QTest::newRow("acceptances") << progress(3, [](CBtPrintoutReport& p, int id) {
            ReportColumn a, b;
            p.get_acceptance(id, a, b);
            return joinColumns({a, b});
        });
        // Type 1 is read by get_advantage, with the date text in the third column.
        QTest::newRow("delays") << progress(1, [](CBtPrintoutReport& p, int id) {
            ReportColumn a, b, c;
            p.get_advantage(id, a, b, c);
            return joinColumns({a, b, c});
        });
        // Type 2 is read by get_invalidities.
        QTest::newRow("obstructions") << progress(2, [](CBtPrintoutReport& p, int id) {
            ReportColumn a, b, c;
            p.get_invalidities(id, a, b, c);
            return joinColumns({a, b, c});
        });
        // Type 4 is read by get_defects, the same type that deficiencyText uses.
        QTest::newRow("deficiencies") << progress(4, [](CBtPrintoutReport& p, int id) {
            ReportColumn a, b, c;
            p.get_defects(id, a, b, c);
            return joinColumns({a, b, c});
        });
        // Attendees have no type column; the marker goes into the comment.
        QTest::newRow("attendees") << Reader{QStringLiteral("entry_attendee"),
                                             QStringLiteral("comment"),
                                             {},
                                             [](CBtPrintoutReport& p, int id) {
                                                 ReportColumn a, b;
                                                 p.get_attendee(id, a, b);
                                                 return joinColumns({a, b});
                                             }};
        QTest::newRow("concerns") << Reader{QStringLiteral("entry_concern"),
                                            QStringLiteral("description"),
                                            {},
                                            [](CBtPrintoutReport& p, int id) {
                                                ReportColumn a, b;
                                                p.get_concerns(id, a, b);
                                                return joinColumns({a, b});
                                            }};
        // Plans and documents use the comment column as marker.
        QTest::newRow("plans and documents") << Reader{QStringLiteral("entry_scheduleddelivery"),
                                                       QStringLiteral("comment"),
                                                       {},
                                                       [](CBtPrintoutReport& p, int id) {
                                                           ReportColumn a, b, c;
                                                           p.get_documents(id, a, b, c);
                                                           return joinColumns({a, b, c});
                                                       }};
        // The equipment name itself is the marker; the minute totals are read but not checked
        // here.
        QTest::newRow("equipment") << Reader{QStringLiteral("entry_equipment"),
                                             QStringLiteral("equipment"),
                                             {},
                                             [](CBtPrintoutReport& p, int id) {
                                                 ReportColumn a, b, c;
                                                 int operating = 0, downtime = 0;
                                                 // The totals must be initialised because the reader
                                                 // adds to them.
                                                 p.get_equipment(id, a, b, c, operating, downtime);
                                                 return joinColumns({a, b, c});
                                             }};
        QTest::newRow("measures") << Reader{QStringLiteral("entry_constructionmeasure"),
                                            QStringLiteral("description"),
                                            {},
                                            [](CBtPrintoutReport& p, int id) {
                                                ReportColumn a, b;
                                                p.get_measures(id, a, b);
                                                return joinColumns({a, b});
                                            }};
        // Tasks have types 1 and 2. The type is stored in the fixed values, so the rows carry it,
        // and it is captured by value so each lambda asks get_tasks for its own type.
        for (int type : {1, 2}) {
            QTest::addRow("tasks of type %d", type) << Reader{QStringLiteral("entry_task"),
                                                              QStringLiteral("description"),
                                                              {{QStringLiteral("type"), type}},
                                                              [type](CBtPrintoutReport& p, int id) {
                                                                  ReportColumn a, b;
                                                                  p.get_tasks(id, type, a, b);
                                                                  return joinColumns({a, b});
                                                              }};
        }
        QTest::newRow("telephone notices") << Reader{QStringLiteral("entry_telephone_notice"),
                                                     QStringLiteral("description"),
                                                     {},
                                                     [](CBtPrintoutReport& p, int id) {
                                                         ReportColumn a, b, c;
                                                         p.get_telephone_notice(id, a, b, c);
                                                         return joinColumns({a, b, c});
                                                     }};
        // Materials are read into a single column, so each output string is that column's row
        // text.
        QTest::newRow("materials") << Reader{QStringLiteral("entry_constructionmaterial"),
                                             QStringLiteral("material"),
                                             {},
                                             [](CBtPrintoutReport& p, int id) {
                                                 ReportColumn a;
                                                 p.get_materials(id, a);
                                                 return joinColumns({a});
                                             }};
    }

    // Rows with and without a company come out in pos order; a deleted company
    // is read once, without company; rows of equal pos are all printed, by id.
    void frameMergesRowsWithAndWithoutCompany()
    {
        QFETCH(Reader, reader);
        // A second report whose row ("Fremd") must never appear in the first report's output.
        const int report = reports->addReport();
        const int other = reports->addReport();
        const int first = reports->addCompany(QStringLiteral("Firma Eins"));
        const int second = reports->addCompany(QStringLiteral("Firma Zwei"));
        // A company that is removed right away, so the row pointing to it ("Delta") must come out
        // without any company text.
        const int gone = reports->addCompany(QStringLiteral("Firma Weg"));
        reports->removeCompany(gone);

        // Starts from the reader's fixed values, then sets pos, company and marker; the overrides
        // come last, so they can replace the fixed type. QVERIFY inside the lambda returns only
        // from the lambda, not from the test.
        const auto add = [&](int reportId, int pos, const QVariant& company, const QString& marker,
                             const QVariantMap& overrides = QVariantMap()) {
            QVariantMap row = reader.fixed;
            row.insert(QStringLiteral("pos"), pos);
            row.insert(QStringLiteral("company_id"), company);
            row.insert(reader.markerColumn, marker);
            for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
                row.insert(it.key(), it.value());
            QVERIFY(reports->addRow(reader.table, reportId, row));
        };
        // Inserted out of order; ids grow in insertion order.
        add(report, 3, second, QStringLiteral("Charlie"));
        // An invalid QVariant and, for Bravo and Echo, a null int QVariant: two forms of "no
        // company" that must both be read as rows without company.
        add(report, 5, QVariant(), QStringLiteral("Foxtrot"));
        add(report, 1, first, QStringLiteral("Alpha"));
        add(report, 2, QVariant(QVariant::Int), QStringLiteral("Bravo"));
        // Delta and Echo share pos 4. Delta is inserted first, so it has the lower id and must be
        // printed before Echo.
        add(report, 4, gone, QStringLiteral("Delta"));
        add(report, 4, QVariant(QVariant::Int), QStringLiteral("Echo"));
        add(other, 1, first, QStringLiteral("Fremd"));
        // For typed sections, a row of another type (type + 10) at pos 6 must be left out; the
        // exact row count below catches it if it is not.
        if (reader.fixed.contains(QStringLiteral("type")))
            add(report, 6, first, QStringLiteral("Anders"),
                {{QStringLiteral("type"), reader.fixed.value(QStringLiteral("type")).toInt() + 10}});

        // Expected order by pos, then id: Alpha 1, Bravo 2, Charlie 3, Delta 4, Echo 4, Foxtrot 5.
        const QStringList rows = reader.read(*printout, report);
        const QStringList markers{QStringLiteral("Alpha"),   QStringLiteral("Bravo"),
                                  QStringLiteral("Charlie"), QStringLiteral("Delta"),
                                  QStringLiteral("Echo"),    QStringLiteral("Foxtrot")};
        // Exactly six rows: the other report's row and the row of another type are both excluded.
        QCOMPARE(rows.size(), markers.size());
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(rows.at(i).contains(markers.at(i)), qPrintable(rows.join(QLatin1String(" / "))));
        // Only Alpha and Charlie have a live company. Bravo, Delta, Echo and Foxtrot (indices 1,
        // 3, 4 and 5) must carry no "Firma" text.
        QVERIFY(rows.at(0).contains(QLatin1String("Firma Eins")));
        QVERIFY(rows.at(2).contains(QLatin1String("Firma Zwei")));
        for (int i : {1, 3, 4, 5})
            QVERIFY2(!rows.at(i).contains(QLatin1String("Firma")), qPrintable(rows.at(i)));
    }

    // A company cell of a row without company is there, and empty.
    void companyCellOfARowWithoutCompanyIsEmpty()
    {
        const int report = reports->addReport();
        const int company = reports->addCompany(QStringLiteral("Bau GmbH"));
        // Type 3 rows are acceptances; the first has a company, the second has none.
        QVERIFY(reports->addRow(kProgress, report,
                                {{QStringLiteral("type"), 3},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("company_id"), company},
                                 {QStringLiteral("description"), QStringLiteral("eins")}}));
        QVERIFY(reports->addRow(kProgress, report,
                                {{QStringLiteral("type"), 3},
                                 {QStringLiteral("pos"), 2},
                                 {QStringLiteral("description"), QStringLiteral("zwei")}}));
        ReportColumn companies, descriptions;
        printout->get_acceptance(report, companies, descriptions);
        // The second row's company text compares equal to an empty string.
        QCOMPARE(rowTexts(companies), (QStringList{QStringLiteral("Bau GmbH"), QString()}));
        // The row without company still has exactly one company cell, so the columns stay aligned
        // row by row.
        QCOMPARE(companies.at(1).size(), 1);
        QCOMPARE(rowTexts(descriptions), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
    }

    // Format 2 with or without the line break before the last field, as each reader asks.
    void companyTextsFollowTheReadersFormat()
    {
        const int report = reports->addReport();
        // The second argument is a further company field. Attendees and concerns put it on a new
        // line, while telephone notices join it with a space.
        const int company = reports->addCompany(QStringLiteral("Bau GmbH"), QStringLiteral("Maier"));
        // The same company is used in three sections, so only the reader's format differs between
        // them.
        QVERIFY(reports->addRow(QStringLiteral("entry_attendee"), report,
                                {{QStringLiteral("pos"), 1}, {QStringLiteral("company_id"), company}}));
        QVERIFY(reports->addRow(QStringLiteral("entry_telephone_notice"), report,
                                {{QStringLiteral("pos"), 1}, {QStringLiteral("company_id"), company}}));
        QVERIFY(reports->addRow(QStringLiteral("entry_concern"), report,
                                {{QStringLiteral("pos"), 1}, {QStringLiteral("company_id"), company}}));
        ReportColumn attendees, comments, callers, notes, times, concerns, descriptions;
        printout->get_attendee(report, attendees, comments);
        printout->get_telephone_notice(report, callers, notes, times);
        printout->get_concerns(report, concerns, descriptions);
        QCOMPARE(rowTexts(attendees), QStringList{QStringLiteral("Bau GmbH\nMaier")});
        QCOMPARE(rowTexts(callers), QStringList{QStringLiteral("Bau GmbH Maier")});
        QCOMPARE(rowTexts(concerns), QStringList{QStringLiteral("Bau GmbH\nMaier")});
    }

    // A report without deficiency rows must give no entries at all in any of the three columns.
    void sectionWithoutRowsGivesNoEntries()
    {
        const int report = reports->addReport();
        ReportColumn companies, descriptions, dates;
        printout->get_defects(report, companies, descriptions, dates);
        QVERIFY(companies.isEmpty() && descriptions.isEmpty() && dates.isEmpty());
        // An empty column must count as an empty section for the layout.
        QVERIFY(CBtPrintoutReport::isEmptySection(companies));
    }

    void fontsOfBoldAndSmallCells()
    {
        const int report = reports->addReport();
        QVERIFY(reports->addRow(
            QStringLiteral("entry_attendee"), report,
            {{QStringLiteral("pos"), 1}, {QStringLiteral("comment"), QStringLiteral("Bauherr")}}));
        // No company_id, so the equipment row has no company cell.
        QVERIFY(reports->addRow(QStringLiteral("entry_equipment"), report,
                                {{QStringLiteral("pos"), 1},
                                 {QStringLiteral("equipment"), QStringLiteral("Bagger")},
                                 {QStringLiteral("operating_zone"), QStringLiteral("Baugrube")}}));
        ReportColumn companies, comments, machines, times, notes;
        int operating = 0, downtime = 0;
        printout->get_attendee(report, companies, comments);
        printout->get_equipment(report, machines, times, notes, operating, downtime);

        // The reference font that cells without their own font use.
        const QFont body = printout->bodyFont;
        // The attendee's company cell has no own font and so uses the body font.
        QVERIFY(!companies.at(0).at(0).useOwnFont);
        const PrintTextCell comment = comments.at(0).at(0);
        QVERIFY(comment.useOwnFont);
        // Comment cells are two points smaller than the body font, in the same family.
        QCOMPARE(comment.font.pointSize(), body.pointSize() - 2);
        QCOMPARE(comment.font.family(), body.family());
        // A row without company has no company cell: machine, then the zone.
        QCOMPARE(cellTexts(machines.at(0)),
                 (QStringList{QStringLiteral("Bagger"), QStringLiteral("Baugrube")}));
        QVERIFY(machines.at(0).at(0).useOwnFont);
        // The machine name is bold, and the operating zone below it uses the smaller font.
        QCOMPARE(machines.at(0).at(0).font.weight(), int(QFont::Bold));
        QCOMPARE(machines.at(0).at(1).font.pointSize(), body.pointSize() - 2);
    }

    // --- text of single sections ------------------------------------------------------------------

    void deficiencyText_data()
    {
        // Inputs for one deficiency row, and the expected text of its description cell.
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QVariant>("images");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        // Room, number in brackets and photo count form a first line, with " - " before the photo
        // part; the description follows after a line break.
        QTest::newRow("room, number, photos") << "Bad"
                                              << "R12" << QVariant(2) << "Fliesen lose"
                                              << "Bad (R12) - 2 Bilder im Anhang\nFliesen lose";
        // A number without room stands alone, without brackets.
        QTest::newRow("number alone") << ""
                                      << "R12" << QVariant() << "Fliesen lose"
                                      << "R12\nFliesen lose";
        // Zero photos, like a null count, adds no photo text, so only the description remains.
        QTest::newRow("description alone") << ""
                                           << "" << QVariant(0) << "Fliesen lose"
                                           << "Fliesen lose";
        // One photo uses the singular "Bild"; without description there is no second line.
        QTest::newRow("one photo, no description") << "Flur"
                                                   << "" << QVariant(1) << ""
                                                   << "Flur - 1 Bild im Anhang";
        // A photo count alone forms the first line by itself.
        QTest::newRow("photos alone") << ""
                                      << "" << QVariant(3) << "Riss"
                                      << "3 Bilder im Anhang\nRiss";
    }

    void deficiencyText()
    {
        QFETCH(QString, room);
        QFETCH(QString, number);
        QFETCH(QVariant, images);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        const int report = reports->addReport();
        // Type 4 is a deficiency. The date must show as a removal deadline in the third column.
        QVERIFY(reports->addRow(kProgress, report,
                                {{QStringLiteral("type"), 4},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("roomname"), room},
                                 {QStringLiteral("roombook_number"), number},
                                 {QStringLiteral("image_cnt"), images},
                                 {QStringLiteral("description"), description},
                                 {QStringLiteral("date"), QStringLiteral("2018-03-05")}}));
        ReportColumn companies, descriptions, dates;
        printout->get_defects(report, companies, descriptions, dates);
        QCOMPARE(rowTexts(descriptions), QStringList{expected});
        QCOMPARE(rowTexts(dates), QStringList{QStringLiteral("Beseitigung bis: 05.03.2018")});
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("recovery");
        // Empty text, an impossible day (30 February) and a non-date all give a null text rather
        // than a deadline.
        QTest::newRow("empty") << "" << QString() << QString();
        QTest::newRow("no such day") << "2018-02-30" << QString() << QString();
        QTest::newRow("no date") << "bald" << QString() << QString();
        QTest::newRow("a date") << "2018-03-05"
                                << "Beseitigung bis: 05.03.2018"
                                << "Aufarbeitung bis: 05.03.2018";
    }

    void dateTexts()
    {
        QFETCH(QString, date);
        QFETCH(QString, removal);
        QFETCH(QString, recovery);
        QCOMPARE(CBtPrintoutReport::removalDateText(date), removal);
        // QString comparison treats null and empty as equal, so this line checks nullness on its
        // own.
        QCOMPARE(CBtPrintoutReport::removalDateText(date).isNull(), removal.isNull());
        QCOMPARE(CBtPrintoutReport::recoveryDateText(date), recovery);
    }

    void delaysAndObstructionsDates()
    {
        const int report = reports->addReport();
        // One delay (type 1) and one obstruction (type 2) share pos 1; each reader must pick only
        // its own type.
        for (int type : {1, 2})
            QVERIFY(reports->addRow(kProgress, report,
                                    {{QStringLiteral("type"), type},
                                     {QStringLiteral("pos"), 1},
                                     {QStringLiteral("date"), QStringLiteral("2018-03-06")}}));
        // c and d are reused for both calls; only the date columns are checked.
        ReportColumn c, d, delayDates, obstructionDates;
        printout->get_advantage(report, c, d, delayDates);
        printout->get_invalidities(report, c, d, obstructionDates);
        // Delays get the recovery wording and obstructions the removal wording for the same date.
        QCOMPARE(rowTexts(delayDates), QStringList{QStringLiteral("Aufarbeitung bis: 06.03.2018")});
        QCOMPARE(rowTexts(obstructionDates), QStringList{QStringLiteral("Beseitigung bis: 06.03.2018")});
    }

    void equipmentTimes_data()
    {
        QTest::addColumn<QVariant>("operating");
        QTest::addColumn<QVariant>("downtime");
        QTest::addColumn<QString>("entryTime");
        QTest::addColumn<QString>("exitTime");
        // The expected lines of the times cell, in order: entry/exit, downtime, operating time,
        // and operating time minus downtime.
        QTest::addColumn<QStringList>("times");
        // 480 − 90 = 390 minutes, shown as the work time "6:30"; entry and exit share one line
        // with two spaces between them.
        QTest::newRow("full day") << QVariant(480) << QVariant(90) << "07:00"
                                  << "16:00"
                                  << QStringList{"Zugang: 07:00 Uhr  Abgang: 16:00 Uhr",
                                                 "Stillstand: 1:30 Stunden", "Einsatzzeit: 8:00 Stunden",
                                                 "Leistungszeit: 6:30 Stunden"};
        // 60 − 90 = −30 minutes, so the work time is printed negative as "-0:30".
        QTest::newRow("more standing than working")
            << QVariant(60) << QVariant(90) << ""
            << ""
            << QStringList{"Stillstand: 1:30 Stunden", "Einsatzzeit: 1:00 Stunden",
                           "Leistungszeit: -0:30 Stunden"};
        // With zero operating minutes, neither the operating line nor the work time line appears.
        QTest::newRow("no operating time") << QVariant(0) << QVariant(30) << ""
                                           << "" << QStringList{"Stillstand: 0:30 Stunden"};
        // 45 − 45 = 0, and a zero work time line is left out.
        QTest::newRow("operating equals downtime")
            << QVariant(45) << QVariant(45) << ""
            << "" << QStringList{"Stillstand: 0:45 Stunden", "Einsatzzeit: 0:45 Stunden"};
        // "00:00" counts as no time, so a row with nothing else gives no lines at all.
        QTest::newRow("nothing recorded") << QVariant() << QVariant() << "00:00"
                                          << "" << QStringList{};
        // An exit time alone gives a line with only "Abgang".
        QTest::newRow("exit only") << QVariant() << QVariant() << ""
                                   << "12:15" << QStringList{"Abgang: 12:15 Uhr"};
        // 605 minutes gives 10:05; hours are not limited to a single digit.
        QTest::newRow("long day") << QVariant(605) << QVariant(0) << ""
                                  << ""
                                  << QStringList{"Einsatzzeit: 10:05 Stunden",
                                                 "Leistungszeit: 10:05 Stunden"};
    }

    void equipmentTimes()
    {
        QFETCH(QVariant, operating);
        QFETCH(QVariant, downtime);
        QFETCH(QString, entryTime);
        QFETCH(QString, exitTime);
        QFETCH(QStringList, times);
        const auto cells = equipmentRow({{QStringLiteral("operating_time"), operating},
                                         {QStringLiteral("downtime"), downtime},
                                         {QStringLiteral("entry_time"), entryTime},
                                         {QStringLiteral("exit_time"), exitTime}});
        // Three cell lists means exactly one row was read; the times are the second list.
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cellTexts(cells.at(1)), times);
    }

    void equipmentNotes()
    {
        // Both note parts are present, in order: downtime reasons first, then the comment, each
        // with its label.
        const auto both = equipmentRow({{QStringLiteral("downtime_reasons"), QStringLiteral("Regen")},
                                        {QStringLiteral("comment"), QStringLiteral("geliehen")}});
        QCOMPARE(cellTexts(both.at(2)), (QStringList{QStringLiteral("Stillstandsgründe: Regen"),
                                                     QStringLiteral("Notiz: geliehen")}));
        const auto comment = equipmentRow({{QStringLiteral("comment"), QStringLiteral("geliehen")}});
        QCOMPARE(cellTexts(comment.at(2)), QStringList{QStringLiteral("Notiz: geliehen")});
        const auto none = equipmentRow({});
        // Without notes the row's notes cell list is empty.
        QVERIFY(none.at(2).isEmpty());
    }

    // The minute totals add up the rows of both statements.
    void equipmentTotals()
    {
        const int report = reports->addReport();
        const int company = reports->addCompany(QStringLiteral("Verleih AG"));
        // The row with company comes from one statement and the row without from the other; the
        // totals must cover both.
        QVERIFY(reports->addRow(QStringLiteral("entry_equipment"), report,
                                {{QStringLiteral("pos"), 1},
                                 {QStringLiteral("company_id"), company},
                                 {QStringLiteral("operating_time"), 120},
                                 {QStringLiteral("downtime"), 10}}));
        QVERIFY(reports->addRow(QStringLiteral("entry_equipment"), report,
                                {{QStringLiteral("pos"), 2},
                                 {QStringLiteral("operating_time"), 45},
                                 {QStringLiteral("downtime"), 20}}));
        ReportColumn machines, times, notes;
        int operating = 7, downtime = 3; // the reader only adds
        printout->get_equipment(report, machines, times, notes, operating, downtime);
        // 120 + 45 = 165 operating minutes and 10 + 20 = 30 downtime minutes, added to the
        // starting values 7 and 3.
        QCOMPARE(operating, 7 + 165);
        QCOMPARE(downtime, 3 + 30);
        // With no equipment name, the first cell is empty and the company text follows as the
        // second cell.
        QCOMPARE(cellTexts(machines.at(0)), (QStringList{QString(), QStringLiteral("Verleih AG")}));
    }

    void durations_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        // The format is H:MM, with minutes padded to two digits and hours not padded.
        QTest::newRow("minutes") << 5 << "0:05";
        QTest::newRow("hours") << 480 << "8:00";
        // The sign comes before the hours: −135 minutes gives "-2:15".
        QTest::newRow("negative") << -30 << "-0:30";
        QTest::newRow("negative hours") << -135 << "-2:15";
        // Hours do not wrap at a day: 6005 = 100 × 60 + 5.
        QTest::newRow("many hours") << 6005 << "100:05";
    }

    void durations()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(CBtPrintoutReport::durationText(minutes), text);
    }

    void photoReferenceText()
    {
        QMap<int, QList<PrintPhoto>> photos;
        // A missing key and an empty list both give no reference text.
        QCOMPARE(printout->photoReferenceText(photos, 2), QString());
        photos.insert(2, {});
        QCOMPARE(printout->photoReferenceText(photos, 2), QString());
        photos[2] << PrintPhoto();
        // One photo uses the singular wording; three photos show their count.
        QCOMPARE(printout->photoReferenceText(photos, 2), QStringLiteral("(siehe Foto)"));
        photos[2] << PrintPhoto() << PrintPhoto();
        QCOMPARE(printout->photoReferenceText(photos, 2), QStringLiteral("(siehe 3 Fotos)"));
        // Photos stored under another key do not count for key 3.
        QCOMPARE(printout->photoReferenceText(photos, 3), QString());
    }

    void documents()
    {
        const int report = reports->addReport();
        const int company = reports->addCompany(QStringLiteral("Statik Büro"));
        // An empty index must add no trailing space after the number; the delivery date and the
        // company go to their own columns.
        QVERIFY(reports->addRow(QStringLiteral("entry_scheduleddelivery"), report,
                                {{QStringLiteral("pos"), 1},
                                 {QStringLiteral("deliverynumber"), QStringLiteral("A-101")},
                                 {QStringLiteral("deliveryindex"), QString()},
                                 {QStringLiteral("document"), QStringLiteral("Grundriss EG")},
                                 {QStringLiteral("deliverydate"), QStringLiteral("2018-03-05")},
                                 {QStringLiteral("company_id"), company},
                                 {QStringLiteral("comment"), QStringLiteral("per Post")}}));
        // The second row has an index, no document, no date and no company.
        QVERIFY(reports->addRow(QStringLiteral("entry_scheduleddelivery"), report,
                                {{QStringLiteral("pos"), 2},
                                 {QStringLiteral("deliverynumber"), QStringLiteral("B-7")},
                                 {QStringLiteral("deliveryindex"), QStringLiteral("c")},
                                 {QStringLiteral("comment"), QStringLiteral("abgeholt")}}));
        ReportColumn plans, dates, recipients;
        printout->get_documents(report, plans, dates, recipients);
        QCOMPARE(plans.size(), 2);
        QCOMPARE(cellTexts(plans.at(0)),
                 (QStringList{QStringLiteral("A-101"), QStringLiteral("Grundriss EG")}));
        // Number and index are joined by a space; the missing document leaves an empty second
        // cell.
        QCOMPARE(cellTexts(plans.at(1)), (QStringList{QStringLiteral("B-7 c"), QString()}));
        // The date gets the long German weekday; a missing date gives an empty entry so the rows
        // stay aligned.
        QCOMPARE(rowTexts(dates), (QStringList{QStringLiteral("Montag, 05.03.2018"), QString()}));
        // The company is shown as the recipient, followed by the comment; without company only the
        // comment remains.
        QCOMPARE(cellTexts(recipients.at(0)),
                 (QStringList{QStringLiteral("Übergeben an: Statik Büro"), QStringLiteral("per Post")}));
        QCOMPARE(cellTexts(recipients.at(1)), QStringList{QStringLiteral("abgeholt")});
    }

    void singleValueReaders()
    {
        // One report row holds all the single-text fields, so each reader returns one entry.
        const int report =
            reports->addReport({{QStringLiteral("special_incidents"), QStringLiteral("  Sturm  ")},
                                {QStringLiteral("interventions"), QStringLiteral("Durchbruch")},
                                {QStringLiteral("progress"), QStringLiteral("Rohbau")},
                                {QStringLiteral("tests"), QString()},
                                {QStringLiteral("notice"), QStringLiteral("Notiz")},
                                {QStringLiteral("construction_material_sample"), 1}});
        // Calls any reader of the form (int, ReportColumn&) through a member pointer and returns
        // its row texts.
        const auto read = [&](void (CBtPrintoutReport::*reader)(int, ReportColumn&), int id) {
            ReportColumn column;
            (printout.get()->*reader)(id, column);
            return rowTexts(column);
        };
        // Surrounding spaces are trimmed.
        QCOMPARE(read(&CBtPrintoutReport::get_incidents, report), QStringList{QStringLiteral("Sturm")});
        QCOMPARE(read(&CBtPrintoutReport::get_interventions, report),
                 QStringList{QStringLiteral("Durchbruch")});
        QCOMPARE(read(&CBtPrintoutReport::get_progress, report), QStringList{QStringLiteral("Rohbau")});
        // An empty text still gives its one entry; the layout decides about empty sections.
        QCOMPARE(read(&CBtPrintoutReport::get_tests, report), QStringList{QString()});
        QCOMPARE(read(&CBtPrintoutReport::get_notice, report), QStringList{QStringLiteral("Notiz")});
        // A sample flag of 1 gives a fixed sentence; on a report without the flag the reader still
        // gives one empty entry.
        QCOMPARE(read(&CBtPrintoutReport::get_sample, report),
                 QStringList{QStringLiteral(
                     "Es wurden Probekörper hergestellt. Siehe hierzu anliegendes Protokoll.")});
        const int plain = reports->addReport();
        QCOMPARE(read(&CBtPrintoutReport::get_sample, plain), QStringList{QString()});
        // No report row, no entry.
        QCOMPARE(read(&CBtPrintoutReport::get_incidents, 99999), QStringList());
        QCOMPARE(read(&CBtPrintoutReport::get_weather, 99999), QStringList());
    }

    void printFlags()
    {
        // Both print flags set to 1 on one report; the other report keeps its defaults.
        const int both = reports->addReport(
            {{QStringLiteral("print_notice"), 1}, {QStringLiteral("print_telephone_notice"), 1}});
        const int none = reports->addReport();
        QVERIFY(printout->get_printStatus4Notice(both));
        QVERIFY(printout->get_printStatus4TelephoneNotice(both));
        QVERIFY(!printout->get_printStatus4Notice(none));
        QVERIFY(!printout->get_printStatus4TelephoneNotice(none));
        // Records message boxes while it exists; an unknown id must give false without showing any
        // box.
        MessageBoxRecorder boxes;
        QVERIFY(!printout->get_printStatus4Notice(99999));
        QVERIFY(boxes.isEmpty());
    }

    void weather_data()
    {
        // Five texts in order: three weather words, temperature and humidity.
        QTest::addColumn<QStringList>("weather"); // weather 1 to 3, temperature, humidity
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("expected");
        // Parts are joined by ", ". The time is appended after two spaces as "um HH:MM Uhr", and
        // "07:30:00" loses its seconds.
        QTest::newRow("all") << QStringList{"sonnig", "", "", "18", "60"} << "07:30:00"
                             << "sonnig, Temperatur: 18°C, Luftfeuchtigkeit: 60%  um 07:30 Uhr";
        // The time "00:00" counts as no time, and an empty humidity adds no part.
        QTest::newRow("midnight adds nothing") << QStringList{"sonnig", "", "", "18", ""} << "00:00"
                                               << "sonnig, Temperatur: 18°C";
        QTest::newRow("three weathers") << QStringList{"bewölkt", "windig", "kalt", "", ""} << ""
                                        << "bewölkt, windig, kalt";
        // An empty first weather word leaves no leading comma.
        QTest::newRow("second weather alone") << QStringList{"", "Regen", "", "", ""} << ""
                                              << "Regen";
        // A negative temperature keeps its sign.
        QTest::newRow("temperature alone") << QStringList{"", "", "", "-3", ""} << "08:00"
                                           << "Temperatur: -3°C  um 08:00 Uhr";
        // A time with no other part gives an empty text.
        QTest::newRow("a time alone") << QStringList{"", "", "", "", ""} << "07:30"
                                      << "";
    }

    void weather()
    {
        QFETCH(QStringList, weather);
        QFETCH(QString, time);
        QFETCH(QString, expected);
        const int report = reports->addReport({{QStringLiteral("env_weather1"), weather.at(0)},
                                               {QStringLiteral("env_weather2"), weather.at(1)},
                                               {QStringLiteral("env_weather3"), weather.at(2)},
                                               {QStringLiteral("env_temperature"), weather.at(3)},
                                               {QStringLiteral("env_humidity"), weather.at(4)},
                                               {QStringLiteral("env_time"), time}});
        ReportColumn text;
        printout->get_weather(report, text);
        QCOMPARE(rowTexts(text), QStringList{expected});
    }

    void measureTimes_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("span");
        // Both times give "from - to Uhr".
        QTest::newRow("both") << "07:00"
                              << "12:00"
                              << "07:00 - 12:00 Uhr";
        QTest::newRow("to only") << ""
                                 << "12:00"
                                 << "12:00 Uhr";
        // "00:00" as end time counts as missing, so only the start is shown.
        QTest::newRow("from only") << "07:00"
                                   << "00:00"
                                   << "07:00 Uhr";
        // Without times the entry is a null text.
        QTest::newRow("neither") << ""
                                 << "" << QString();
    }

    void measureTimes()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, span);
        const int report = reports->addReport();
        QVERIFY(reports->addRow(QStringLiteral("entry_constructionmeasure"), report,
                                {{QStringLiteral("pos"), 1},
                                 {QStringLiteral("timefrom"), from},
                                 {QStringLiteral("timeto"), to},
                                 {QStringLiteral("location"), QStringLiteral("Achse 3")},
                                 {QStringLiteral("description"), QStringLiteral("Betonage")}}));
        ReportColumn measures, times;
        printout->get_measures(report, measures, times);
        QCOMPARE(rowTexts(times), QStringList{span});
        // Company cell (empty here), location, no kks, description in the small font.
        QCOMPARE(cellTexts(measures.at(0)),
                 (QStringList{QString(), QStringLiteral("Achse 3"), QStringLiteral("Betonage")}));
        // The description cell uses its own (smaller) font.
        QVERIFY(measures.at(0).at(2).useOwnFont);
    }

    void telephoneNoticeTimes()
    {
        const int report = reports->addReport();
        QVERIFY(reports->addRow(QStringLiteral("entry_telephone_notice"), report,
                                {{QStringLiteral("pos"), 1},
                                 {QStringLiteral("time"), QStringLiteral("09:15")},
                                 {QStringLiteral("description"), QStringLiteral("Anruf")}}));
        // The second row has only "00:00", which counts as no time.
        QVERIFY(
            reports->addRow(QStringLiteral("entry_telephone_notice"), report,
                            {{QStringLiteral("pos"), 2}, {QStringLiteral("time"), QStringLiteral("00:00")}}));
        ReportColumn companies, descriptions, times;
        printout->get_telephone_notice(report, companies, descriptions, times);
        // Rows without company still give one company entry each, empty.
        QCOMPARE(rowTexts(companies), (QStringList{QString(), QString()}));
        // A time is shown with "Uhr", while "00:00" gives an empty entry.
        QCOMPARE(rowTexts(times), (QStringList{QStringLiteral("09:15 Uhr"), QString()}));
    }

    void materialText_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<bool>("withCompany");
        QTest::addColumn<QString>("expected");
        // Builds a QVariantMap from key/value pairs so the data rows stay short.
        const auto m = [](std::initializer_list<std::pair<const char*, QVariant>> values) {
            QVariantMap map;
            for (const auto& v : values)
                map.insert(QLatin1String(v.first), v.second);
            return map;
        };
        // Parts are joined by ", " and the text ends with "."; an empty row gives just the dot.
        QTest::newRow("empty row") << m({}) << false << ".";
        QTest::newRow("quantity without unit")
            << m({{"material", "Kies"}, {"quantity", 3}}) << false << "Kies, 3 .";
        QTest::newRow("decimal quantity")
            << m({{"material", "Kies"}, {"quantity", 2.5}, {"unit", "t"}}) << false << "Kies, 2,50 t.";
        QTest::newRow("quantity stored as text")
            << m({{"material", "Kies"}, {"quantity", "ca. 5"}, {"unit", "t"}}) << false << "Kies, ca. 5 t.";
        QTest::newRow("unit without quantity")
            << m({{"material", "Sand"}, {"unit", "m³"}}) << false << "Sand,  m³.";
        // A temperature of 0 or a non-number is left out; a negative temperature is shown.
        QTest::newRow("temperature 0")
            << m({{"material", "Beton"}, {"material_temperature", 0}}) << false << "Beton.";
        QTest::newRow("temperature no number")
            << m({{"material", "Beton"}, {"material_temperature", "warm"}}) << false << "Beton.";
        QTest::newRow("temperature 12") << m({{"material", "Beton"}, {"material_temperature", 12}}) << false
                                        << "Beton, Baustofftemperatur: 12°C.";
        QTest::newRow("frost temperature") << m({{"material", "Beton"}, {"material_temperature", -5}})
                                           << false << "Beton, Baustofftemperatur: -5°C.";
        // "von Firma:" is added only when the row has a company.
        QTest::newRow("company and process") << m({{"material", "Kies"}, {"process", "Einbau"}}) << true
                                             << "Kies, Einbau, von Firma: Muster GmbH.";
        QTest::newRow("without company")
            << m({{"material", "Kies"}, {"process", "Einbau"}}) << false << "Kies, Einbau.";
        // All parts in their fixed order: material, amount, process, temperature, conditions,
        // workflow, note.
        QTest::newRow("every part")
            << m({{"material", "Mörtel"},
                  {"quantity", 1.25},
                  {"unit", "m³"},
                  {"process", "Mauern"},
                  {"material_temperature", 8},
                  {"conditions", "trocken"},
                  {"workflow", "zügig"},
                  {"note", "Rest zurück"}})
            << false
            << "Mörtel, 1,25 m³, Mauern, Baustofftemperatur: 8°C, Verarbeitungsbedingungen: "
               "trocken, Arbeitsabläufe: zügig, Rest zurück.";
        // A document becomes a second cell, which materialText joins with '|'.
        QTest::newRow("with a document") << m({{"material", "Stahl"}, {"document", "Lieferschein 4"}})
                                         << false << "Stahl.|Dokument: Lieferschein 4";
    }

    void materialText()
    {
        QFETCH(QVariantMap, row);
        QFETCH(bool, withCompany);
        QFETCH(QString, expected);
        // 0 tells materialText to leave company_id unset.
        const int company = withCompany ? reports->addCompany(QStringLiteral("Muster GmbH")) : 0;
        QCOMPARE(materialText(row, company), expected);
    }

    void tasksOfOneType()
    {
        const int report = reports->addReport();
        // One task of each type, both on the same report.
        QVERIFY(reports->addRow(QStringLiteral("entry_task"), report,
                                {{QStringLiteral("type"), 1},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("description"), QStringLiteral("Weisung")}}));
        QVERIFY(reports->addRow(QStringLiteral("entry_task"), report,
                                {{QStringLiteral("type"), 2},
                                 {QStringLiteral("pos"), 2},
                                 {QStringLiteral("description"), QStringLiteral("Zusatz")}}));
        // The companies column is reused for both calls and is not checked.
        ReportColumn companies, directives, services;
        printout->get_tasks(report, 1, companies, directives);
        printout->get_tasks(report, 2, companies, services);
        // Each call returns only the tasks of the type it is given.
        QCOMPARE(rowTexts(directives), QStringList{QStringLiteral("Weisung")});
        QCOMPARE(rowTexts(services), QStringList{QStringLiteral("Zusatz")});
    }

    // --- workforce ----------------------------------------------------------------------------------

    void workforceGroupsWithSubtotals()
    {
        const int report = reports->addReport();
        const int company = reports->addCompany(QStringLiteral("Rohbau KG"));
        // An explicit id lets the time recording rows point to this group. The group's own
        // person_count and man_hours must be ignored, because the totals come from the time
        // recording rows only.
        QVERIFY(reports->addRow(QStringLiteral("entry_workforce"), report,
                                {{QStringLiteral("id"), 7001},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("company_id"), company},
                                 {QStringLiteral("comment"), QStringLiteral("Kolonne 1")},
                                 {QStringLiteral("person_count"), 99},
                                 {QStringLiteral("man_hours"), 999.0}}));
        QVERIFY(reports->addRow(QStringLiteral("entry_time_recording"), report,
                                {{QStringLiteral("workforce_id"), 7001},
                                 {QStringLiteral("pos"), 2},
                                 {QStringLiteral("person_count"), 2},
                                 {QStringLiteral("person_type"), QStringLiteral("Helfer")},
                                 {QStringLiteral("hours"), 6.0}}));
        // Inserted after the pos 2 row but with pos 1, so Maurer must come first.
        QVERIFY(reports->addRow(QStringLiteral("entry_time_recording"), report,
                                {{QStringLiteral("workforce_id"), 7001},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("person_count"), 3},
                                 {QStringLiteral("person_type"), QStringLiteral("Maurer")},
                                 {QStringLiteral("time_from"), QStringLiteral("07:00")},
                                 {QStringLiteral("time_to"), QStringLiteral("16:00")},
                                 {QStringLiteral("breaks"), 30},
                                 {QStringLiteral("hours"), 8.0}}));
        ReportColumn workforce, counts, types, times, breaks, hours;
        double manHours = -1;
        const int persons =
            printout->get_workforce(report, workforce, counts, types, times, breaks, hours, manHours);
        // Persons 3 + 2 = 5 and hours 8 + 6 = 14, taken from the recording rows alone.
        QCOMPARE(persons, 5);
        QCOMPARE(manHours, 14.0);
        QCOMPARE(workforce.size(), 1);
        QCOMPARE(cellTexts(workforce.at(0)),
                 (QStringList{QStringLiteral("Rohbau KG"), QStringLiteral("Kolonne 1")}));
        // The group comment uses its own font.
        QVERIFY(workforce.at(0).at(1).useOwnFont);
        // Per group: one cell per recording row, an empty spacer, then the subtotal. The subtotal
        // type is "Personen" for more than one person.
        QCOMPARE(cellTexts(counts.at(0)), (QStringList{"3", "2", "", "5"}));
        QCOMPARE(cellTexts(types.at(0)), (QStringList{"Maurer", "Helfer", "", "Personen"}));
        // Hours are shown with two decimals and the unit "Mannstunden".
        QCOMPARE(cellTexts(hours.at(0)),
                 (QStringList{"8,00 Mannstunden", "6,00 Mannstunden", "", "14,00 Mannstunden"}));
        // Times and breaks have one cell per recording row only, with no spacer or subtotal; the
        // row without times gives empty cells.
        QCOMPARE(cellTexts(times.at(0)), (QStringList{"07:00-16:00 Uhr", ""}));
        QCOMPARE(cellTexts(breaks.at(0)), (QStringList{"(- 30 min)", ""}));
        QVERIFY(times.at(0).at(0).useOwnFont && breaks.at(0).at(0).useOwnFont);
    }

    void workforceEdgeGroups()
    {
        const int report = reports->addReport();
        // Without time recording rows.
        QVERIFY(reports->addRow(QStringLiteral("entry_workforce"), report,
                                {{QStringLiteral("id"), 7101}, {QStringLiteral("pos"), 1}}));
        // One person, no hours, breaks without both times, a long person type.
        QVERIFY(reports->addRow(QStringLiteral("entry_workforce"), report,
                                {{QStringLiteral("id"), 7102}, {QStringLiteral("pos"), 2}}));
        // One person, no hours, a start time without end time, a break, and a long person type.
        QVERIFY(reports->addRow(
            QStringLiteral("entry_time_recording"), report,
            {{QStringLiteral("workforce_id"), 7102},
             {QStringLiteral("pos"), 1},
             {QStringLiteral("person_count"), 1},
             {QStringLiteral("person_type"), QStringLiteral("Facharbeiter Betonbau und Schalung")},
             {QStringLiteral("time_from"), QStringLiteral("07:00")},
             {QStringLiteral("breaks"), 15}}));
        ReportColumn workforce, counts, types, times, breaks, hours;
        double manHours = 0;
        // The returned person count covers all groups: 0 from the first group and 1 from the
        // second.
        QCOMPARE(printout->get_workforce(report, workforce, counts, types, times, breaks, hours, manHours),
                 1);
        QCOMPARE(manHours, 0.0);
        QCOMPARE(workforce.size(), 2);
        // A group without company or comment still has its two cells, both empty.
        QCOMPARE(cellTexts(workforce.at(0)), (QStringList{QString(), QString()}));
        // A group without recording rows gives one empty cell in every detail column.
        for (const ReportColumn* column : {&counts, &types, &times, &breaks, &hours}) {
            QCOMPARE(column->size(), 2);
            QCOMPARE(cellTexts(column->at(0)), QStringList{QString()});
        }
        // A recording row, a spacer and a subtotal, as in the full group.
        QCOMPARE(cellTexts(counts.at(1)), (QStringList{"1", "", "1"}));
        // The long type is shortened with " ..."; the subtotal uses the singular "Person".
        QCOMPARE(cellTexts(types.at(1)), (QStringList{"Facharbeiter Betonbau ...", "", "Person"}));
        // Without hours, every hours cell is empty, including the subtotal.
        QCOMPARE(cellTexts(hours.at(1)), (QStringList{"", "", ""}));
        // With only a start time, both the time and the break are left empty.
        QCOMPARE(cellTexts(times.at(1)), QStringList{QString()});
        QCOMPARE(cellTexts(breaks.at(1)), QStringList{QString()});
    }

    void workforceWithoutRows()
    {
        const int report = reports->addReport();
        ReportColumn workforce, counts, types, times, breaks, hours;
        // The man hours are set, not added: the starting 5 must become 0.
        double manHours = 5;
        QCOMPARE(printout->get_workforce(report, workforce, counts, types, times, breaks, hours, manHours),
                 0);
        QCOMPARE(manHours, 0.0);
        // Without groups there is no workforce entry, but each detail column holds one empty
        // entry.
        QVERIFY(workforce.isEmpty());
        for (const ReportColumn* column : {&counts, &types, &times, &breaks, &hours}) {
            QCOMPARE(column->size(), 1);
            QVERIFY(column->at(0).isEmpty());
        }
    }

    // --- statements -----------------------------------------------------------------------------------

    // Each reader runs at most two statements, whatever the number of rows.
    void readersRunAtMostTwoStatements()
    {
        const int report = reports->addReport();
        const int company = reports->addCompany(QStringLiteral("Viel AG"));
        // Odd positions get the company and even ones a null int, so both the with-company and the
        // without-company statements have rows to read.
        for (int pos = 1; pos <= 6; ++pos) {
            const QVariant companyId = pos % 2 ? QVariant(company) : QVariant(QVariant::Int);
            QVERIFY(reports->addRow(kProgress, report,
                                    {{QStringLiteral("type"), 4},
                                     {QStringLiteral("pos"), pos},
                                     {QStringLiteral("company_id"), companyId}}));
            QVERIFY(
                reports->addRow(QStringLiteral("entry_equipment"), report,
                                {{QStringLiteral("pos"), pos}, {QStringLiteral("company_id"), companyId}}));
            // Each group has one recording row, so the workforce reader joins two tables.
            QVERIFY(reports->addRow(QStringLiteral("entry_workforce"), report,
                                    {{QStringLiteral("id"), 7200 + pos}, {QStringLiteral("pos"), pos}}));
            QVERIFY(
                reports->addRow(QStringLiteral("entry_time_recording"), report,
                                {{QStringLiteral("workforce_id"), 7200 + pos}, {QStringLiteral("pos"), 1}}));
        }
        // Records the statements run on the database from here on; clear() starts a new count for
        // the next reader.
        StatementTrace trace(diary->db());
        ReportColumn a, b, c, d, e, f;
        printout->get_defects(report, a, b, c);
        QCOMPARE(a.size(), 6);
        // Six deficiency rows, yet only two statements.
        QCOMPARE(trace.statements().size(), 2);
        trace.clear();
        int operating = 0, downtime = 0;
        printout->get_equipment(report, a, b, c, operating, downtime);
        QCOMPARE(trace.statements().size(), 2);
        trace.clear();
        double hours = 0;
        printout->get_workforce(report, a, b, c, d, e, f, hours);
        // Workforce groups and their recording rows come from a single statement.
        QCOMPARE(trace.statements().size(), 1);
        trace.clear();
        printout->get_weather(report, a);
        // Weather is read from the report row with one statement.
        QCOMPARE(trace.statements().size(), 1);
    }

    // A failing statement shows one box naming the reader and gives no rows.
    void failingStatementsAreShownAndLeaveTheSectionEmpty()
    {
        const int report = reports->addReport();
        QVERIFY(reports->addRow(QStringLiteral("entry_workforce"), report,
                                {{QStringLiteral("id"), 7301}, {QStringLiteral("pos"), 1}}));
        QVERIFY(reports->addRow(QStringLiteral("entry_time_recording"), report,
                                {{QStringLiteral("workforce_id"), 7301},
                                 {QStringLiteral("pos"), 1},
                                 {QStringLiteral("person_count"), 4},
                                 {QStringLiteral("hours"), 2.0}}));
        QVERIFY(
            reports->addRow(kProgress, report, {{QStringLiteral("type"), 4}, {QStringLiteral("pos"), 1}}));

        // The workforce statement refers to the breaks column, so renaming it makes that statement
        // fail.
        renameColumn(QStringLiteral("entry_time_recording"), QStringLiteral("breaks"),
                     QStringLiteral("pauses"));
        {
            // Scoped so that only the boxes of this one reader are counted.
            MessageBoxRecorder boxes;
            ReportColumn workforce, counts, types, times, breaks, hours;
            double manHours = 0;
            // On failure the reader returns 0 and sets the man hours to 0.
            QCOMPARE(
                printout->get_workforce(report, workforce, counts, types, times, breaks, hours, manHours), 0);
            QCOMPARE(manHours, 0.0);
            // Unlike a report without groups, a failed read leaves the detail columns with no
            // entry at all.
            QVERIFY(workforce.isEmpty() && counts.isEmpty() && hours.isEmpty());
            QCOMPARE(boxes.count(), 1);
            // One critical box naming the class and the function.
            QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
            QVERIFY(boxes.last().text.contains(QLatin1String("Class name: CBtPrintoutReport")));
            QVERIFY(boxes.last().text.contains(QLatin1String("Function name: get_workforce")));
        }
        // Restores the column so that the workforce table is back in its usual shape.
        renameColumn(QStringLiteral("entry_time_recording"), QStringLiteral("pauses"),
                     QStringLiteral("breaks"));

        // Both deficiency statements refer to the roomname column, so both must fail.
        renameColumn(kProgress, QStringLiteral("roomname"), QStringLiteral("room"));
        {
            MessageBoxRecorder boxes;
            ReportColumn companies, descriptions, dates;
            printout->get_defects(report, companies, descriptions, dates);
            QVERIFY(companies.isEmpty());
            // Each failing statement shows its own box, numbered after the function name. The
            // trailing "\n" checks that the name ends there.
            QCOMPARE(boxes.count(), 2);
            QVERIFY(boxes.requests().at(0).text.contains(QLatin1String("Function name: get_defects.1\n")));
            QVERIFY(boxes.requests().at(1).text.contains(QLatin1String("Function name: get_defects.2\n")));
        }
        // Restores the column name.
        renameColumn(kProgress, QStringLiteral("room"), QStringLiteral("roomname"));
    }
};

// Defines the test program's main for this test class.
RVZ_TEST_MAIN(TestReportReaders)
#include "tst_reportreaders.moc"

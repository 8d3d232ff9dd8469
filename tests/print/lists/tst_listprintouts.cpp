/*
 * Runs the diary's list printouts (directives, auxiliary services, materials, measures,
 * deliveries) under Qt Test against a fixture database that initTestCase fills once. Read tests
 * call read_data with a filter bit string, an optional date range and company ids, then compare
 * the rows each list builds. Sort tests fill rows by hand and call sortRows, and text tests call
 * the static cell builders directly. The last test prints a PDF and reads it back with pdftotext.
 * Slots run in declaration order and share the fixture, so each test that renames a table or adds
 * rows undoes that before it ends.
 */
#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/CompanyFilter.h"
#include "print/CBtConfig.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtPrintoutDeliveries.h"
#include "print/lists/CBtPrintoutDirectives.h"
#include "print/lists/CBtPrintoutMaterials.h"
#include "print/lists/CBtPrintoutMeasures.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {
using Rows = QList<QStringList>;
using Fields = QMap<QString, QString>;

// Turns a string of '0' and '1' into a bit array of the same length, taking bit i from character
// i; any character other than '1' clears the bit, so "010" sets only bit 1.
QBitArray flags(const char* bits)
{
    QBitArray array(int(qstrlen(bits)));
    for (int i = 0; i < array.size(); ++i)
        array.setBit(i, bits[i] == '1');
    return array;
}

// Collects cell c of every row in row order; QStringList::value gives an empty string for a row
// shorter than c+1, so a short row adds "" instead of failing.
QStringList column(const Rows& rows, int c)
{
    QStringList texts;
    for (const QStringList& row : rows)
        texts << row.value(c);
    return texts;
}

// Builds the field map that materialText reads; keys are taken as Latin-1 and values as UTF-8, so
// values such as "Mörtel" or "m³" keep their characters.
QMap<QString, QString> material(std::initializer_list<std::pair<const char*, const char*>> values)
{
    QMap<QString, QString> map;
    for (const auto& v : values)
        map.insert(QLatin1String(v.first), QString::fromUtf8(v.second));
    return map;
}
} // namespace

// One diary fixture and one temporary directory live for the whole run and are shared by every
// slot.
class TestListPrintouts : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Holds the printed PDF; QTemporaryDir removes the directory when the object is destroyed.
    QTemporaryDir out;

    // Inserts a diary entry whose number is the id zero-padded to three digits, so 1 gives "001";
    // a failing QVERIFY here returns from this helper only, but the test is still marked failed.
    void addEntry(int id, const char* date)
    {
        QVERIFY(diary->insert(QStringLiteral("entry"),
                              {{QStringLiteral("id"), id},
                               {QStringLiteral("number"), QString::number(id).rightJustified(3, '0')},
                               {QStringLiteral("inspection_date"), QLatin1String(date)}}));
    }
    // Inserts a company with category 2 under the given id, which tasks reference through
    // company_id.
    void addCompany(int id, const QString& name)
    {
        QVERIFY(diary->insert(QStringLiteral("company"), {{QStringLiteral("id"), id},
                                                          {QStringLiteral("category"), 2},
                                                          {QStringLiteral("company"), name}}));
    }
    // Inserts an entry_task row; taskRows shows that type 1 rows feed the directive list and type
    // 2 rows the auxiliary services list, and a null QVariant leaves the task without a company.
    void addTask(int entry, int type, const QString& text, const QVariant& company)
    {
        QVERIFY(diary->insert(QStringLiteral("entry_task"), {{QStringLiteral("entry_id"), entry},
                                                             {QStringLiteral("type"), type},
                                                             {QStringLiteral("description"), text},
                                                             {QStringLiteral("company_id"), company}}));
    }

private slots:
    void initTestCase()
    {
        // The German locale makes weekdays and decimal separators German, and expected texts such
        // as "Freitag" and "12,50" depend on it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
        CBtTexts::instance()->reset();

        // Entries 1 to 3 lie in May 2026, including both ends of the month, while 4 and 5 fall
        // just outside it; this lets the May rows check that both bounds are inclusive.
        addEntry(1, "2026-05-01");
        addEntry(2, "2026-05-15");
        addEntry(3, "2026-05-31");
        addEntry(4, "2026-06-01");
        addEntry(5, "2026-04-30");
        addCompany(1, QStringLiteral("Alpha Bau"));
        addCompany(2, QStringLiteral("Beta GmbH"));
        // The null QVariant gives tasks with no company; the tasks whose text is only blanks are
        // expected never to appear in any list.
        const QVariant none;
        addTask(1, 1, QStringLiteral("D1 Alpha"), 1);
        addTask(1, 1, QStringLiteral("D2 ohne"), none);
        // Company 57 has no company row, so this task keeps an empty company cell when read, and
        // the with-a-company filter drops it.
        addTask(2, 1, QStringLiteral("D3 fehlt"), 57);
        addTask(2, 1, QStringLiteral("   "), 1);
        addTask(1, 1, QStringLiteral("  "), none);
        addTask(3, 1, QStringLiteral("D5 Beta"), 2);
        addTask(4, 1, QStringLiteral("D6 Juni"), 1);
        addTask(5, 1, QStringLiteral("D8 April"), none);
        // Type 2 tasks, which must appear only in the auxiliary services list.
        addTask(1, 2, QStringLiteral("Z1 Zusatz"), 1);
        addTask(3, 2, QStringLiteral("Z2 ohne"), none);
    }

    // Destroys the fixture after the last slot has run.
    void cleanupTestCase() { diary.reset(); }

    void companyClause_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("joiner");
        QTest::addColumn<QString>("clause");
        // An empty id list yields an empty clause, so a caller can append the result
        // unconditionally; otherwise the joiner is followed by an IN list in the given order,
        // negative ids included.
        QTest::newRow("none") << QList<int>{} << " AND "
                              << "";
        QTest::newRow("one") << QList<int>{7} << " AND "
                             << " AND entry_task.company_id IN (7)";
        QTest::newRow("list order kept") << QList<int>{12, -1, 3} << " WHERE "
                                         << " WHERE entry_task.company_id IN (12,-1,3)";
    }
    void companyClause()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, joiner);
        QFETCH(QString, clause);
        QCOMPARE(companyFilterClause(QStringLiteral("entry_task"), ids, joiner), clause);
    }

    // Which rows the directive list reads for each filter.
    void directiveFilters_data()
    {
        // The row names and expected texts show the filter bits: bit 0 limits reading to the
        // list's own report, bit 1 adds tasks without a company, and bit 2 limits reading to the
        // chosen companies.
        QTest::addColumn<QString>("bits");
        QTest::addColumn<bool>("dateFilter");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("companies");
        QTest::addColumn<QStringList>("texts");
        const QDate may1(2026, 5, 1);
        const QDate may31(2026, 5, 31);
        const QList<int> none;
        // Without bit 1, only tasks whose company exists are read: D2 and D8 (no company) and D3
        // (unknown company 57) are dropped, and blank texts never appear.
        QTest::newRow("with a company")
            << "000" << false << QDate() << QDate() << none << QStringList{"D1 Alpha", "D5 Beta", "D6 Juni"};
        // Bit 1 adds D2 and D8, which have no company, and D3, whose company is unknown, while the
        // blank rows are still left out.
        QTest::newRow("also without")
            << "010" << false << QDate() << QDate() << none
            << QStringList{"D1 Alpha", "D2 ohne", "D3 fehlt", "D5 Beta", "D6 Juni", "D8 April"};
        // The range 2026-05-01 to 2026-05-31 keeps entries 1 to 3 and drops entry 4 (June 1) and
        // entry 5 (April 30).
        QTest::newRow("May") << "010" << true << may1 << may31 << none
                             << QStringList{"D1 Alpha", "D2 ohne", "D3 fehlt", "D5 Beta"};
        // A reversed range gives the same rows, so the order in which the two dates are passed
        // does not matter.
        QTest::newRow("May, reversed") << "010" << true << may31 << may1 << none
                                       << QStringList{"D1 Alpha", "D2 ohne", "D3 fehlt", "D5 Beta"};
        // Bit 0 keeps only the tasks of report 1, the id the list is built with below.
        QTest::newRow("current report")
            << "110" << false << QDate() << QDate() << none << QStringList{"D1 Alpha", "D2 ohne"};
        QTest::newRow("current report, with a company")
            << "100" << false << QDate() << QDate() << none << QStringList{"D1 Alpha"};
        // Company 2 plus every task without a known company: D5 of Beta GmbH, then D2, D3 and D8.
        QTest::newRow("chosen company, also without")
            << "011" << false << QDate() << QDate() << QList<int>{2}
            << QStringList{"D2 ohne", "D3 fehlt", "D5 Beta", "D8 April"};
        QTest::newRow("chosen company")
            << "001" << false << QDate() << QDate() << QList<int>{2} << QStringList{"D5 Beta"};
        // An empty chosen list does not filter, so this row gives the same result as "000".
        QTest::newRow("no company chosen")
            << "001" << false << QDate() << QDate() << none << QStringList{"D1 Alpha", "D5 Beta", "D6 Juni"};
    }
    void directiveFilters()
    {
        QFETCH(QString, bits);
        QFETCH(bool, dateFilter);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, companies);
        QFETCH(QStringList, texts);
        // Records message boxes instead of showing them; a successful read must raise none.
        MessageBoxRecorder boxes;
        // The second argument is the report id that bit 0 restricts to; the current-report rows
        // expect only tasks of entry 1.
        CBtPrintoutDirectives list(nullptr, 1);
        QVERIFY(list.read_data(flags(bits.toLatin1().constData()), dateFilter, from, to, companies));
        // Read order is not under test, so the first cells are sorted before the comparison.
        QStringList read = column(list.rows, 0);
        read.sort();
        QCOMPARE(read, texts);
        QVERIFY(boxes.isEmpty());
        // Every row must have exactly columnCount cells, whichever filter built it.
        for (const QStringList& row : qAsConst(list.rows))
            QCOMPARE(row.size(), list.columnCount);
    }

    // The cells of a row, and the two lists never share a row.
    void taskRows()
    {
        CBtPrintoutDirectives directives(nullptr, 1);
        QCOMPARE(directives.title, QStringLiteral("Weisungen:"));
        QVERIFY(directives.read_data(flags("010"), false, QDate(), QDate(), {}));
        for (const QStringList& row : qAsConst(directives.rows)) {
            // The cells are the task text, the company name, the entry date as "Erfasst am:" with
            // its German weekday, and the ISO date used as the date sort key.
            if (row.at(0) == QLatin1String("D1 Alpha"))
                QCOMPARE(row, (QStringList{"D1 Alpha", "Alpha Bau", "Erfasst am: Freitag, 01.05.2026",
                                           "2026-05-01"}));
            // The unknown company 57 gives an empty company cell, and the row is still there.
            if (row.at(0) == QLatin1String("D3 fehlt"))
                QCOMPARE(row, (QStringList{"D3 fehlt", "", "Erfasst am: Freitag, 15.05.2026", "2026-05-15"}));
        }
        CBtPrintoutAuxiliaryServices services(nullptr, 1);
        QCOMPARE(services.title, QStringLiteral("Zusatzleistungen:"));
        QVERIFY(services.read_data(flags("010"), false, QDate(), QDate(), {}));
        QStringList read = column(services.rows, 0);
        read.sort();
        // Only the type 2 tasks are read; none of the type 1 texts appear.
        QCOMPARE(read, (QStringList{"Z1 Zusatz", "Z2 ohne"}));
        // Sort keys are static: column 3 holds the ISO date and column 1 the company, the same
        // layout the sortRows rows use.
        QCOMPARE(CBtTablePrintout::sortDateColumn, 3);
        QCOMPARE(CBtTablePrintout::sortTextColumn, 1);
    }

    // A failing statement: the SQL error box, false, and the second statement is not run.
    void failingStatement()
    {
        QSqlQuery q(diary->db());
        // Renaming the table makes the first statement of read_data fail.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE entry_task RENAME TO entry_task_gone")));
        {
            MessageBoxRecorder boxes;
            CBtPrintoutDirectives list(nullptr, 1);
            // read_data returns false and raises exactly one SQL error box naming the class and
            // the method; since only one box is raised, the second statement did not run.
            QVERIFY(!list.read_data(flags("010"), false, QDate(), QDate(), {}));
            QCOMPARE(boxes.count(), 1);
            QVERIFY(boxes.last().text.contains(QStringLiteral("CBtPrintoutDirectives")));
            QVERIFY(boxes.last().text.contains(QStringLiteral("read_data")));
            QVERIFY(boxes.last().text.contains(QStringLiteral("117")));
        }
        // Restores the table name, because later slots read entry_task again.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE entry_task_gone RENAME TO entry_task")));
    }

    void sortRows_data()
    {
        // Bit 0 picks the key (set sorts by date, clear by company), and bit 1 set means
        // ascending.
        QTest::addColumn<QString>("bits");
        QTest::addColumn<Rows>("rows"); // text, company, date
        QTest::addColumn<QStringList>("order");
        // Rows follow the list layout (text, company, an empty cell, ISO date), so the company
        // sits at sortTextColumn 1 and the date at sortDateColumn 3.
        const auto row = [](const char* text, const char* company, const char* date) {
            return QStringList{QString::fromUtf8(text), QString::fromUtf8(company), QString(),
                               QLatin1String(date)};
        };
        // The expected company order ignores case and puts "Ärzte GmbH" after "Zeta": ascending
        // gives the empty company, then "alpha", "Zeta", "Ärzte GmbH".
        const Rows companies{row("umlaut", "Ärzte GmbH", "2026-05-01"), row("zeta", "Zeta", "2026-05-02"),
                             row("none", "", "2026-05-03"), row("alpha", "alpha", "2026-05-04")};
        QTest::newRow("company ascending")
            << "01" << companies << QStringList{"none", "alpha", "zeta", "umlaut"};
        QTest::newRow("company descending")
            << "00" << companies << QStringList{"umlaut", "zeta", "alpha", "none"};
        // "Beta" and "beta" count as equal keys, and the earlier date wins the tie in both
        // directions.
        const Rows cases{row("later", "Beta", "2026-05-03"), row("earlier", "beta", "2026-05-01")};
        QTest::newRow("case-equal keys by date, ascending")
            << "01" << cases << QStringList{"earlier", "later"};
        QTest::newRow("case-equal keys by date, descending")
            << "00" << cases << QStringList{"earlier", "later"};
        // Descending by company still orders equal companies by ascending date: x1 before x3, then
        // a2.
        const Rows oneCompany{row("x3", "x", "2026-05-03"), row("a2", "a", "2026-05-02"),
                              row("x1", "x", "2026-05-01")};
        QTest::newRow("company descending keeps dates ascending")
            << "00" << oneCompany << QStringList{"x1", "x3", "a2"};
        // Equal dates fall back to the company, ascending; the empty date goes last when
        // descending and first when ascending.
        const Rows dates{row("b1", "b", "2026-05-01"), row("z2", "z", "2026-05-02"),
                         row("a2", "a", "2026-05-02"), row("nodate", "c", "")};
        QTest::newRow("date descending, equal dates by company")
            << "10" << dates << QStringList{"a2", "z2", "b1", "nodate"};
        QTest::newRow("date ascending, no date first")
            << "11" << dates << QStringList{"nodate", "b1", "a2", "z2"};
        // k, K and k are equal keys with equal dates, so the sort must be stable and keep their
        // insertion order.
        const Rows equal{row("first", "k", "2026-05-01"), row("second", "K", "2026-05-01"),
                         row("third", "k", "2026-05-01")};
        QTest::newRow("equal keys keep their order")
            << "00" << equal << QStringList{"first", "second", "third"};
    }
    void sortRows()
    {
        QFETCH(QString, bits);
        QFETCH(Rows, rows);
        QFETCH(QStringList, order);
        // No database read happens here: rows are set directly on a list with report id 0.
        CBtPrintoutDirectives list(nullptr, 0);
        list.rows = rows;
        list.sortRows(flags(bits.toLatin1().constData()));
        QCOMPARE(column(list.rows, 0), order);
    }

    // The plans list sorts by the whole hand-over text.
    void deliveriesSortByHandOver()
    {
        CBtPrintoutDeliveries list(nullptr, 0);
        const auto row = [](const QString& text, const QString& handOver) {
            // Delivery rows have six cells, with the hand-over text in column 2 and the ISO date
            // in column 4.
            return QStringList{text, QString(), handOver, QString(), QStringLiteral("2026-05-01"), QString()};
        };
        list.rows = {
            row("firm", CBtPrintoutDeliveries::handOverText(QStringLiteral("Alpha"), true, QString())),
            row("comment",
                CBtPrintoutDeliveries::handOverText(QString(), false, QStringLiteral("zur Prüfung")))};
        // The sort is ascending on the full text, so "zur Prüfung" comes before "Übergeben an:
        // Alpha"; the prefix takes part in the comparison, not only the firm name.
        list.sortRows(flags("01"));
        QCOMPARE(column(list.rows, 0), (QStringList{"comment", "firm"}));
    }

    void materialText_data()
    {
        QTest::addColumn<Fields>("values");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("text");
        // A fractional quantity prints with two decimals and a German comma (12.5 gives "12,50"),
        // while a whole number stays "12". Quantity and unit are joined by one space even when one
        // side is empty.
        QTest::newRow("decimal quantity")
            << material({{"material", "Beton"}, {"quantity", "12.5"}, {"unit", "m"}}) << ""
            << QString::fromUtf8("Beton, 12,50 m");
        QTest::newRow("whole quantity") << material({{"material", "Beton"}, {"quantity", "12"}}) << ""
                                        << "Beton, 12 ";
        QTest::newRow("unit alone") << material({{"material", "Beton"}, {"unit", "m"}}) << ""
                                    << "Beton,  m";
        // A nonzero whole-number temperature is added with its sign; 0 and non-numbers such as
        // "warm" leave that part out.
        QTest::newRow("temperature") << material({{"material", "Mörtel"}, {"material_temperature", "18"}})
                                     << "" << QString::fromUtf8("Mörtel, Baustofftemperatur: 18°C");
        QTest::newRow("frost temperature")
            << material({{"material", "Mörtel"}, {"material_temperature", "-3"}}) << ""
            << QString::fromUtf8("Mörtel, Baustofftemperatur: -3°C");
        QTest::newRow("temperature 0") << material({{"material", "Mörtel"}, {"material_temperature", "0"}})
                                       << "" << QString::fromUtf8("Mörtel");
        QTest::newRow("no whole number")
            << material({{"material", "Mörtel"}, {"material_temperature", "warm"}}) << ""
            << QString::fromUtf8("Mörtel");
        // The document goes on its own line, after "Dokument: ".
        QTest::newRow("document alone")
            << material({{"material", "Stahl"}, {"document", "Lieferschein.pdf"}}) << ""
            << "Stahl\nDokument: Lieferschein.pdf";
        // Parts come in a fixed order: material, quantity with unit, process, company as "von
        // Firma:", temperature, conditions, workflow, note, then the document line.
        QTest::newRow("every part")
            << material({{"material", "Beton"},
                         {"quantity", "3"},
                         {"unit", "m³"},
                         {"process", "gepumpt"},
                         {"material_temperature", "12"},
                         {"conditions", "trocken"},
                         {"workflow", "Decke"},
                         {"note", "ok"},
                         {"document", "LS 4"}})
            << "Alpha Bau"
            << QString::fromUtf8(
                   "Beton, 3 m³, gepumpt, von Firma: Alpha Bau, Baustofftemperatur: 12°C, "
                   "Verarbeitungsbedingungen: trocken, Arbeitsabläufe: Decke, ok\nDokument: LS 4");
        // Without a material, the remaining parts are joined with no leading separator.
        QTest::newRow("parts without a material") << material({{"process", "gepumpt"}, {"note", "ok"}}) << ""
                                                  << "gepumpt, ok";
    }
    void materialText()
    {
        QFETCH(Fields, values);
        QFETCH(QString, company);
        QFETCH(QString, text);
        QCOMPARE(CBtPrintoutMaterials::materialText(values, company), text);
    }

    void measureTexts_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("span");
        // Times arrive as HH:mm:ss and print as HH:mm. 00:00:00 counts as unset, so a single set
        // end prints alone and two unset ends give an empty text.
        QTest::newRow("span") << "07:30:00"
                              << "16:00:00"
                              << "07:30 - 16:00 Uhr";
        QTest::newRow("start only") << "07:30:00"
                                    << "00:00:00"
                                    << "07:30 Uhr";
        QTest::newRow("end only") << "00:00:00"
                                  << "16:00:00"
                                  << "16:00 Uhr";
        QTest::newRow("two midnights") << "00:00:00"
                                       << "00:00:00"
                                       << "";
    }
    void measureTexts()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, span);
        QCOMPARE(CBtPrintoutMeasures::timeSpanText(from, to), span);
        // Description, location and the third part are joined by newlines, and empty parts are
        // skipped.
        QCOMPARE(CBtPrintoutMeasures::descriptionText("Aushub", "Achse 3", "KKS-7"),
                 QStringLiteral("Aushub\nAchse 3\nKKS-7"));
        QCOMPARE(CBtPrintoutMeasures::descriptionText("Aushub", "", "KKS-7"),
                 QStringLiteral("Aushub\nKKS-7"));
    }

    void deliveryTexts()
    {
        // Plan number and index are joined by a space, and the document follows on a new line;
        // with all three empty the result is a null QString.
        QCOMPARE(CBtPrintoutDeliveries::planText("P-12", "b", ""), QStringLiteral("P-12 b"));
        QCOMPARE(CBtPrintoutDeliveries::planText("", "b", "Plan.pdf"),
                 QStringLiteral("b\nDokument: Plan.pdf"));
        QCOMPARE(CBtPrintoutDeliveries::planText("", "", "Plan.pdf"), QStringLiteral("Dokument: Plan.pdf"));
        QCOMPARE(CBtPrintoutDeliveries::planText("", "", ""), QString());
        // With the flag set and a company, the text starts with "Übergeben an:" and the comment
        // follows on the next line; with no company and the flag clear, only the comment appears.
        QCOMPARE(CBtPrintoutDeliveries::handOverText("", false, "Freigabe"), QStringLiteral("Freigabe"));
        QCOMPARE(CBtPrintoutDeliveries::handOverText("Alpha", true, ""),
                 QString::fromUtf8("Übergeben an: Alpha"));
        QCOMPARE(CBtPrintoutDeliveries::handOverText("Alpha", true, "Freigabe"),
                 QString::fromUtf8("Übergeben an: Alpha\nFreigabe"));
        CBtPrintoutDeliveries list(nullptr, 0);
        // Date cells: empty input gives an empty text, and an ISO date is formatted with its
        // German weekday and a prefix.
        QCOMPARE(list.plannedDateText(""), QString());
        QCOMPARE(list.plannedDateText("2026-04-20"), QStringLiteral("Plandatum: Montag, 20.04.2026"));
        QCOMPARE(list.handedOverOnText("2026-04-20"), QString::fromUtf8("Übergeben am: Montag, 20.04.2026"));
    }

    // The three section lists read from the diary: cells and hidden cells.
    void sectionListsFromDiary()
    {
        QSqlQuery q(diary->db());
        // A material of entry 2 with company 1; quantity 12.5 and temperature -3 check the
        // formatting through a real database read.
        QVERIFY(diary->insert(QStringLiteral("entry_constructionmaterial"),
                              {{QStringLiteral("entry_id"), 2},
                               {QStringLiteral("material"), QStringLiteral("Beton")},
                               {QStringLiteral("quantity"), 12.5},
                               {QStringLiteral("unit"), QStringLiteral("m")},
                               {QStringLiteral("material_temperature"), -3},
                               {QStringLiteral("company_id"), 1}}));
        // A material whose name is a single blank is expected to be dropped, so only one material
        // row is read.
        QVERIFY(diary->insert(
            QStringLiteral("entry_constructionmaterial"),
            {{QStringLiteral("entry_id"), 2}, {QStringLiteral("material"), QStringLiteral(" ")}}));
        QVERIFY(diary->insert(QStringLiteral("entry_constructionmeasure"),
                              {{QStringLiteral("entry_id"), 3},
                               {QStringLiteral("description"), QStringLiteral("Aushub")},
                               {QStringLiteral("timefrom"), QStringLiteral("07:30:00")},
                               {QStringLiteral("timeto"), QStringLiteral("16:00:00")},
                               {QStringLiteral("location"), QStringLiteral("Achse 3")}}));
        QVERIFY(diary->insert(QStringLiteral("entry_scheduleddelivery"),
                              {{QStringLiteral("entry_id"), 1},
                               {QStringLiteral("deliverynumber"), QStringLiteral("P-12")},
                               {QStringLiteral("deliveryindex"), QStringLiteral("b")},
                               {QStringLiteral("deliverydate"), QStringLiteral("2026-04-20")},
                               {QStringLiteral("comment"), QStringLiteral("Freigabe")},
                               {QStringLiteral("company_id"), 2}}));
        // A delivery with only an entry id is kept, as the second expected row shows, with its own
        // cells empty.
        QVERIFY(diary->insert(QStringLiteral("entry_scheduleddelivery"), {{QStringLiteral("entry_id"), 3}}));

        MessageBoxRecorder boxes;
        // Report id 2 with bit 0 set reads only the materials of entry 2.
        CBtPrintoutMaterials materials(nullptr, 2);
        QVERIFY(materials.read_data(flags("110"), false, QDate(), QDate(), {}));
        QCOMPARE(materials.rows,
                 (Rows{{QString::fromUtf8("Beton, 12,50 m, von Firma: Alpha Bau, Baustofftemperatur: -3°C"),
                        "Alpha Bau", "Erfasst am: Freitag, 15.05.2026", "2026-05-15"}}));

        CBtPrintoutMeasures measures(nullptr, 0);
        QCOMPARE(measures.title, QString::fromUtf8("Wichtige Baumaßnahmen:"));
        QVERIFY(measures.read_data(flags("010"), false, QDate(), QDate(), {}));
        // A measure row holds the description with its location, an empty company cell, the entry
        // date without prefix, the time span and the ISO date.
        QCOMPARE(measures.rows,
                 (Rows{{"Aushub\nAchse 3", "", "Sonntag, 31.05.2026", "07:30 - 16:00 Uhr", "2026-05-31"}}));

        CBtPrintoutDeliveries deliveries(nullptr, 0);
        QVERIFY(deliveries.read_data(flags("010"), false, QDate(), QDate(), {}));
        QCOMPARE(deliveries.rows.size(), 2);
        // A delivery row holds the plan text, the planned date, the hand-over text with company
        // 2's name, the entry date as hand-over date, then the entry and planned ISO dates.
        QCOMPARE(deliveries.rows.at(0), (QStringList{"P-12 b", "Plandatum: Montag, 20.04.2026",
                                                     QString::fromUtf8("Übergeben an: Beta GmbH\nFreigabe"),
                                                     QString::fromUtf8("Übergeben am: Freitag, 01.05.2026"),
                                                     "2026-05-01", "2026-04-20"}));
        QCOMPARE(deliveries.rows.at(1),
                 (QStringList{"", "", "", QString::fromUtf8("Übergeben am: Sonntag, 31.05.2026"),
                              "2026-05-31", ""}));
        // With a date range only reports inside it.
        CBtPrintoutDeliveries april(nullptr, 0);
        // The one-day range 2026-05-31 to 2026-05-31 keeps only the delivery of entry 3.
        QVERIFY(april.read_data(flags("010"), true, QDate(2026, 5, 31), QDate(2026, 5, 31), {}));
        QCOMPARE(april.rows.size(), 1);
        QVERIFY(boxes.isEmpty());

        // Removes the added rows so the PDF test starts with only its own materials.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM entry_constructionmaterial")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM entry_constructionmeasure")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM entry_scheduleddelivery")));
    }

    // A material list of three rows to PDF, sorted by date.
    void materialListToPdf()
    {
        // The materials are inserted out of date order (entries 3, 1, 2), so the printed order
        // shows the sort rather than the insertion order.
        for (const auto& m :
             {std::make_pair(3, "Kies"), std::make_pair(1, "Sand"), std::make_pair(2, "Zement")})
            QVERIFY(diary->insert(QStringLiteral("entry_constructionmaterial"),
                                  {{QStringLiteral("entry_id"), m.first},
                                   {QStringLiteral("material"), QLatin1String(m.second)},
                                   {QStringLiteral("company_id"), 1}}));
        const QString pdf = out.filePath(QStringLiteral("Neubau Baustoffe.pdf"));
        // The dialog recorder answers the save dialog with the queued path, and the desktop
        // recorder collects the URLs the print asks to open.
        FileDialogRecorder dialogs;
        dialogs.enqueue(pdf);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        {
            // The list lives only inside this block, so its destructor has run before the PDF is
            // checked.
            CBtPrintoutMaterials list(nullptr, 0);
            QVERIFY(list.read_data(flags("010"), false, QDate(), QDate(), {}));
            // Bits "11" sort by date, ascending.
            list.sortRows(flags("11"));
            list.print(true, QStringLiteral("Neubau - Baustoffe.pdf"), 0.4, 0.4, 0.2, out.path());
        }
        QVERIFY(boxes.isEmpty());
        // Printing must have shown exactly one save dialog and opened exactly one URL.
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(dialogs.count(), 1);
        // pdftotext with -layout writes the page text as UTF-8 to standard output ("-"), and the
        // checks below search that text.
        const QString text = QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                  QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
        QVERIFY(text.contains(QStringLiteral("Baustoffe:")));
        const int sand = text.indexOf(QStringLiteral("Sand"));
        const int cement = text.indexOf(QStringLiteral("Zement"));
        const int gravel = text.indexOf(QStringLiteral("Kies"));
        // Sand (May 1), Zement (May 15), Kies (May 31) must appear in ascending date order.
        QVERIFY(sand >= 0 && sand < cement && cement < gravel);
        // The date column is narrow: its cell wraps after the weekday.
        const QString flat = text.simplified();
        QVERIFY(flat.contains(QStringLiteral("Alpha Bau Erfasst am: Freitag, 01.05.2026")));
        QVERIFY(flat.contains(QStringLiteral("Erfasst am: Sonntag, 31.05.2026")));
        // The title comes straight before the first row: no column titles.
        QVERIFY(flat.startsWith(QStringLiteral("Baustoffe: Sand,")));
        // The footer must read page 1 of 1 for three rows.
        QVERIFY(text.contains(QStringLiteral("Seite 1/1")));
        QSqlQuery q(diary->db());
        // Removes the materials again so no rows are left for any later run against this fixture.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM entry_constructionmaterial")));
    }
};

RVZ_TEST_MAIN(TestListPrintouts)
#include "tst_listprintouts.moc"

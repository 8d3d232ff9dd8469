// The field forms and the sort of the CSV table exports.
#include "TestMain.h"

#include "export/CsvFields.h"
#include "export/MXVCDataExportProgress.h"

#include <QLocale>

class TestCsvFields : public QObject
{
    Q_OBJECT

private slots:
    // German is made the default locale for the whole run, so the expected quantity and date texts
    // below use the German forms, such as a decimal comma and a dot between thousands.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // A field gets quotes only when it holds a quote, a line feed or the separator, and inner
    // quotes are doubled. For example a";b becomes "a"";b". A carriage return on its own leaves
    // the field unquoted, and an empty field stays empty.
    void quoteField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain") << "Riss im Putz"
                               << "Riss im Putz";
        QTest::newRow("quote") << "Dach \"fertig\""
                               << "\"Dach \"\"fertig\"\"\"";
        QTest::newRow("line feed") << "Zeile 1\nZeile 2"
                                   << "\"Zeile 1\nZeile 2\"";
        QTest::newRow("separator") << "Plan; Statik"
                                   << "\"Plan; Statik\"";
        QTest::newRow("carriage return alone") << "Kabel\rlose"
                                               << "Kabel\rlose";
        QTest::newRow("quote and separator") << "a\";b"
                                             << "\"a\"\";b\"";
    }
    void quoteField()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        // The separator is ";", which is why "Plan; Statik" is quoted while "Riss im Putz" is not.
        QCOMPARE(CsvFields::quoteCsvField(field, QStringLiteral(";")), written);
    }

    // Stored times are cut to hours and minutes, so "07:05:30" gives "07:05". An exact "00:00" is
    // written as empty, like empty or unreadable text, while "00:15" is kept.
    void timeField_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("hours and minutes") << "07:05"
                                           << "07:05";
        QTest::newRow("with seconds") << "07:05:30"
                                      << "07:05";
        QTest::newRow("midnight") << "00:00"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("junk") << "junk"
                              << "";
        QTest::newRow("minutes after midnight") << "00:15"
                                                << "00:15";
    }
    void timeField()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QCOMPARE(CsvFields::timeFieldText(stored), written);
    }

    // Minutes become hours:minutes with the minutes padded to two digits and the hours not padded,
    // so 75 gives "1:15". The sign stands before the whole value, so -65 gives "-1:05". A null int
    // is written as "0:00", not as empty.
    void minutes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("0") << QVariant(0) << "0:00";
        QTest::newRow("5") << QVariant(5) << "0:05";
        QTest::newRow("75") << QVariant(75) << "1:15";
        QTest::newRow("90") << QVariant(90) << "1:30";
        QTest::newRow("600") << QVariant(600) << "10:00";
        QTest::newRow("-65") << QVariant(-65) << "-1:05";
        QTest::newRow("NULL") << QVariant(QVariant::Int) << "0:00";
    }
    void minutes()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, written);
        QCOMPARE(CsvFields::formatMinutes(stored), written);
    }

    // Whole numbers are written without decimals. Other numbers are rounded to two decimals in the
    // German form, so 0.125 gives "0,13" and 1234.5 gives "1.234,50". A null double gives an empty
    // text.
    void quantity_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << QVariant(3.0) << "3";
        QTest::newRow("2.25") << QVariant(2.25) << "2,25";
        QTest::newRow("0.1") << QVariant(0.1) << "0,10";
        QTest::newRow("0.125") << QVariant(0.125) << "0,13";
        QTest::newRow("1234.5") << QVariant(1234.5) << "1.234,50";
        QTest::newRow("NULL") << QVariant(QVariant::Double) << "";
        // Texts that are not a number as a whole stay as written.
        QTest::newRow("about") << QVariant(QStringLiteral(" ca. 12.5 ")) << "ca. 12.5";
        // The row above shows that blanks around such a text are trimmed. A text with a unit keeps
        // its dot and is not turned into the comma form.
        QTest::newRow("with unit") << QVariant(QStringLiteral("12.5 m")) << "12.5 m";
    }
    void quantity()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, written);
        QCOMPARE(CsvFields::quantityText(stored), written);
    }

    // An ISO date is written as day.month.two-digit year, so 2025-03-03 gives "03.03.25". A null
    // or unreadable date gives an empty text.
    void dates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("date") << QVariant(QStringLiteral("2025-03-03")) << "03.03.25";
        QTest::newRow("missing") << QVariant(QVariant::String) << "";
        QTest::newRow("unreadable") << QVariant(QStringLiteral("gestern")) << "";
    }
    void dates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, written);
        QCOMPARE(CsvFields::dateText(stored), written);
    }

    // Both line forms end every field, the last one too, with ";" and end the line with CRLF.
    // Header fields are written as given, even "A;B". Data fields are quoted as in quoteField and
    // are written in the order of the index list: {2, 1, 0} puts field 2 first. An empty field
    // leaves nothing between its separators.
    void lines()
    {
        QCOMPARE(CsvFields::headerLine({QStringLiteral("A;B"), QStringLiteral("\"C\"")}),
                 QStringLiteral("A;B;\"C\";\r\n"));
        QCOMPARE(CsvFields::dataLine({QStringLiteral("x"), QString(), QStringLiteral("y;z")}, {2, 1, 0}),
                 QStringLiteral("\"y;z\";;x;\r\n"));
    }

    // Rows of the deficiency writer: 0 description, 3 company, 5 report date, 6 removal date.
    void sort_data()
    {
        // Each row text is split at "|" into the four fields named here.
        QTest::addColumn<QStringList>("rows"); // description|company|report date|removal date
        QTest::addColumn<int>("criterion");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("order");
        // Criterion 0 sorts by report date and breaks ties by company, ignoring case, so "alpha"
        // comes before "Beta". When the date runs descending, the tie-break still runs ascending:
        // d, b, a, c.
        const QStringList byDate{"a|Beta|03.03.25|", "b|alpha|03.03.25|", "c||01.03.25|",
                                 "d|Gamma|05.03.25|"};
        QTest::newRow("date ascending") << byDate << 0 << true << QStringList{"c", "b", "a", "d"};
        QTest::newRow("date descending, company ascending")
            << byDate << 0 << false << QStringList{"d", "b", "a", "c"};
        // Criterion 1 sorts by removal date and puts rows without one last in both directions.
        // Those rows follow the report date in the chosen direction, with ties by company
        // ascending: descending gives a, then b (X) before e (Y).
        const QStringList byRemoval{"a|X|03.03.25|", "b|X|01.03.25|", "c|X|02.03.25|10.03.25",
                                    "d|X|02.03.25|12.03.25", "e|Y|01.03.25|"};
        QTest::newRow("removal ascending, rows without it last")
            << byRemoval << 1 << true << QStringList{"c", "d", "b", "e", "a"};
        QTest::newRow("removal descending, rows without it still last")
            << byRemoval << 1 << false << QStringList{"d", "c", "a", "b", "e"};
        // Criterion 2 compares companies without regard to case. Rows with an equal company keep
        // report-date ascending order whichever way the companies run.
        const QStringList caseOnly{"a|Bau GmbH|05.03.25|", "b|BAU GMBH|01.03.25|", "c|bau gmbh|03.03.25|",
                                   "d|Anker|09.03.25|"};
        QTest::newRow("company ascending, case ignored")
            << caseOnly << 2 << true << QStringList{"d", "b", "c", "a"};
        QTest::newRow("company descending, dates still ascending")
            << caseOnly << 2 << false << QStringList{"b", "c", "a", "d"};
        // A criterion outside 0 to 2, here 7, leaves the rows in the order they were added.
        QTest::newRow("no sort") << caseOnly << 7 << true << QStringList{"a", "b", "c", "d"};
        // Two-digit years read back within one century: "99" orders after "25".
        QTest::newRow("two-digit years")
            << QStringList{"a|X|01.01.99|", "b|X|01.01.25|"} << 0 << true << QStringList{"b", "a"};
    }
    void sort()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, criterion);
        QFETCH(bool, ascending);
        QFETCH(QStringList, order);
        // Each row gets eight fields with only description (0), company (3), report date (5) and
        // removal date (6) filled. The rows list is filled directly and sortRows is called
        // directly.
        MXVCDataExport4Deficiencies writer(nullptr, 0);
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char('|'));
            writer.rows.append(QStringList{parts[0], QString(), QString(), parts[1], QString(), parts[2],
                                           parts[3], QString()});
        }
        // Only the ascending bit of the flag array is set or cleared; every other flag stays
        // false.
        QBitArray flags(ExportSortFlagsSize);
        flags.setBit(ExportSortAscending, ascending);
        writer.sortRows(criterion, flags);
        QStringList sorted;
        for (const QStringList& row : qAsConst(writer.rows))
            sorted.append(row[0]);
        QCOMPARE(sorted, order);
    }
};

RVZ_TEST_MAIN(TestCsvFields)
#include "tst_csvfields.moc"

/*
 * Checks how a company's display name is assembled from configurable fields. Field indexes map to
 * column names of table company, and two output formats pick three (format 1) or four (format 2)
 * of them, with bracket flags for their last two fields. applyFormat writes a configuration
 * through the setter functions; the getters and every display-name function read it, so each row's
 * configuration holds until the next applyFormat. A name is built from a value map, from a row of
 * a QSqlTableModel on a SQLite database created from the schema resource, or from company,
 * lastname and type alone, and each way is compared on the same data.
 */
#include "TestMain.h"

#include "document/CompanyFormat.h"
#include "document/MXVSqlScript.h"

#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <memory>

namespace {
// Name of the Qt SQL connection opened in initTestCase and used by storeCompany and the model.
const QString kConnection = QStringLiteral("tst_companyformat");
}

class TestCompanyFormat : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by pointer so cleanupTestCase can destroy it before the connection it uses is removed.
    std::unique_ptr<QSqlTableModel> m_model;

    // Any format other than 1 configures format 2. fields.value gives 0 past the end of the list,
    // so a shorter list sets the missing field indexes to 0. firstBracket is field 2 of format 1
    // or field 3 of format 2, lastBracket field 3 or field 4.
    static void applyFormat(int format, const QList<int>& fields, bool firstBracket, bool lastBracket)
    {
        if (format == 1) {
            setCompanyOutputFormat1FieldIdx1(fields.value(0));
            setCompanyOutputFormat1FieldIdx2(fields.value(1));
            setCompanyOutputFormat1FieldIdx3(fields.value(2));
            setCompanyOutputFormat1Field2InBrackets(firstBracket);
            setCompanyOutputFormat1Field3InBrackets(lastBracket);
        } else {
            setCompanyOutputFormat2FieldIdx1(fields.value(0));
            setCompanyOutputFormat2FieldIdx2(fields.value(1));
            setCompanyOutputFormat2FieldIdx3(fields.value(2));
            setCompanyOutputFormat2FieldIdx4(fields.value(3));
            setCompanyOutputFormat2Field3InBrackets(firstBracket);
            setCompanyOutputFormat2Field4InBrackets(lastBracket);
        }
    }

    // Writes the company as the only row of table "company" and re-reads the model.
    void storeCompany(const QMap<QString, QString>& company)
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection);
        // Clearing first keeps the company as row 0 of the model.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM company")));
        QSqlQuery insert(db);
        // Columns not taken from the map get fixed values: empty texts for plz and the contact
        // fields, 1 for id and category, 0 for pos.
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
            "telephone, telefax, mobile, email, pos) VALUES (1, 1, :type, :firstname, :lastname, :company, "
            ":street, '', :city, '', '', '', '', 0)")));
        for (const char* name : {"type", "firstname", "lastname", "company", "street", "city"}) {
            // The columns are NOT NULL: a missing value is stored as an empty text.
            const QString value = company.value(QLatin1String(name));
            insert.bindValue(QLatin1Char(':') + QLatin1String(name),
                             value.isNull() ? QStringLiteral("") : value);
        }
        QVERIFY(insert.exec());
        // The model sees the new row only after select.
        QVERIFY(m_model->select());
        QCOMPARE(m_model->rowCount(), 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("companies.bb2")));
            QVERIFY(db.open());
            // Creates the schema, table company included, from the resource script; Done is its
            // success result.
            QCOMPARE(MXVSqlScript::execute(db, QStringLiteral(":/MXVDatabase/Resources/database_create.sql")),
                     MXVSqlScript::Done);
        }
        m_model = std::make_unique<QSqlTableModel>(nullptr, QSqlDatabase::database(kConnection));
        m_model->setTable(QStringLiteral("company"));
    }

    void cleanupTestCase()
    {
        // The model goes first since it uses the connection; the connection is closed before
        // removeDatabase drops it.
        m_model.reset();
        QSqlDatabase::database(kConnection).close();
        QSqlDatabase::removeDatabase(kConnection);
    }

    // Indexes 0 to 11 name columns, with 0 named empty, and any index outside them, as 12 or -1,
    // also gives empty. The lookup back is case-sensitive, so Email is unknown, and an unknown or
    // empty name gives 0.
    void fieldNamesAndIndexes()
    {
        QCOMPARE(companyFieldName(0), QStringLiteral("empty"));
        QCOMPARE(companyFieldName(4), QStringLiteral("company"));
        QCOMPARE(companyFieldName(11), QStringLiteral("email"));
        QCOMPARE(companyFieldName(12), QStringLiteral("empty"));
        QCOMPARE(companyFieldName(-1), QStringLiteral("empty"));
        QCOMPARE(companyFieldIndex(QStringLiteral("plz")), 6);
        QCOMPARE(companyFieldIndex(QStringLiteral("Email")), 0);
        QCOMPARE(companyFieldIndex(QString()), 0);
        // The round trip holds for every index, 0 included through the name empty.
        for (int field = 0; field <= 11; ++field)
            QCOMPARE(companyFieldIndex(companyFieldName(field)), field);
    }

    void configuredFieldNames()
    {
        // Index 0 comes back from the configured getter as an empty name, not as the text empty
        // that companyFieldName gives.
        applyFormat(1, {0, 3, 4}, false, false);
        QCOMPARE(getCompanyOutputFormat1FieldName1(), QString());
        QCOMPARE(getCompanyOutputFormat1FieldName2(), QStringLiteral("lastname"));
        QCOMPARE(getCompanyOutputFormat1FieldName3(), QStringLiteral("company"));
        // Format 2 set to city, nothing, type and email, with only field 3 bracketed.
        applyFormat(2, {7, 0, 1, 11}, true, false);
        QCOMPARE(getCompanyOutputFormat2FieldName1(), QStringLiteral("city"));
        QCOMPARE(getCompanyOutputFormat2FieldName2(), QString());
        QCOMPARE(getCompanyOutputFormat2FieldName3(), QStringLiteral("type"));
        QCOMPARE(getCompanyOutputFormat2FieldName4(), QStringLiteral("email"));
        QVERIFY(getCompanyOutputFormat2Field3InBrackets());
        QVERIFY(!getCompanyOutputFormat2Field4InBrackets());
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("format");
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<bool>("firstBracket"); // format 1: field 2, format 2: field 3
        QTest::addColumn<bool>("lastBracket");  // format 1: field 3, format 2: field 4
        QTest::addColumn<bool>("lineBreak");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("lastname");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");

        // Lastname, company and type: indexes 3, 4 and 1, as configuredFieldNames confirms.
        const QList<int> lct{3, 4, 1};
        const QString m = QStringLiteral("Meier"), b = QStringLiteral("Bau GmbH"),
                      t = QStringLiteral("Maurer");
        const QString two = QStringLiteral("  ");
        // Shorthand so each row reads as one chain of values.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

        // Map form, format 1.
        row("map1 plain") << "map" << 1 << lct << false << false << false << "" << m << b << t
                          << "Meier, Bau GmbH Maurer";
        // Format 1 joins fields 1 and 2 with a comma and a blank and fields 2 and 3 with a blank;
        // the line break replaces that last blank, putting Maurer on its own line.
        row("map1 line break") << "map" << 1 << lct << false << false << true << "" << m << b << t
                               << "Meier, Bau GmbH\nMaurer";
        row("map1 middle bracket") << "map" << 1 << lct << true << false << false << "" << m << b << t
                                   << "Meier, (Bau GmbH) Maurer";
        // When both last fields are bracketed they share one pair of brackets, joined by a comma,
        // and the line break is not used: Meier, (Bau GmbH, Maurer).
        row("map1 both brackets") << "map" << 1 << lct << true << true << true << "" << m << b << t
                                  << "Meier, (Bau GmbH, Maurer)";
        row("map1 last bracket") << "map" << 1 << lct << false << true << true << "" << m << b << t
                                 << "Meier, Bau GmbH\n(Maurer)";
        row("map1 both brackets, empty last closes")
            << "map" << 1 << lct << true << true << false << "" << m << b << ""
            << "Meier, (Bau GmbH)";
        // An empty field drops out together with its separator, so Meier is followed directly by
        // the bracketed Maurer.
        row("map1 empty middle skipped")
            << "map" << 1 << lct << true << true << false << "" << m << "" << t << "Meier (Maurer)";
        row("map1 only last") << "map" << 1 << lct << false << true << false << ""
                              << ""
                              << "" << t << "(Maurer)";
        row("map1 last field 0 leaves bracket open") << "map" << 1 << QList<int>{3, 4, 0} << true << true
                                                     << false << "" << m << b << t << "Meier, (Bau GmbH";
        row("map1 all fields 0") << "map" << 1 << QList<int>{0, 0, 0} << false << false << false << "" << m
                                 << b << t << "";
        // Field 1 set to 0 contributes nothing, and the name starts at field 2 without a comma.
        row("map1 default fields") << "map" << 1 << QList<int>{0, 4, 1} << false << false << false << "" << m
                                   << b << t << "Bau GmbH Maurer";

        // Map form, format 2: field 2 never bracketed.
        const QList<int> xlct{0, 3, 4, 1};
        // With field 1 at 0, format 2 gives the same names as format 1 on the remaining three
        // fields.
        row("map2 plain") << "map" << 2 << xlct << false << false << false << "" << m << b << t
                          << "Meier, Bau GmbH Maurer";
        row("map2 shared bracket") << "map" << 2 << xlct << true << true << true << "" << m << b << t
                                   << "Meier, (Bau GmbH, Maurer)";
        row("map2 first bracket only") << "map" << 2 << xlct << true << false << true << "" << m << b << t
                                       << "Meier, (Bau GmbH)\nMaurer";
        // With four fields the first three are joined by commas and the fourth follows after a
        // blank, here in brackets; the same field may be used twice.
        row("map2 four fields") << "map" << 2 << QList<int>{4, 3, 1, 4} << false << true << false << "" << m
                                << b << t << "Bau GmbH, Meier, Maurer (Bau GmbH)";
        row("map2 empty second") << "map" << 2 << xlct << false << false << false << ""
                                 << "" << b << t << "Bau GmbH Maurer";

        // Model form: the separator argument replaces ", " and the line break.
        row("model1 two blanks") << "model" << 1 << lct << false << false << false << two << m << b << t
                                 << "Meier  Bau GmbH  Maurer";
        // Inside shared brackets a blank separator is preceded by a comma, so two blanks give Bau
        // GmbH,  Maurer, while the slash row below joins with the separator alone.
        row("model1 two blanks in bracket") << "model" << 1 << lct << true << true << false << two << m << b
                                            << t << "Meier  (Bau GmbH,  Maurer)";
        row("model1 one blank in bracket") << "model" << 1 << lct << true << true << false << " " << m << b
                                           << t << "Meier (Bau GmbH, Maurer)";
        row("model1 slash in bracket") << "model" << 1 << lct << true << true << false << " / " << m << b << t
                                       << "Meier / (Bau GmbH / Maurer)";
        // Empty lastname and type drop out, leaving just the company, without brackets.
        row("model1 empty skipped") << "model" << 1 << lct << false << true << false << two << "" << b << ""
                                    << "Bau GmbH";
        row("model2 last bracket") << "model" << 2 << xlct << false << true << false << two << m << b << t
                                   << "Meier  Bau GmbH  (Maurer)";

        // Parts form: empty values still get their separators and brackets.
        row("parts1 plain") << "parts" << 1 << lct << false << false << false << two << m << b << t
                            << "Meier  Bau GmbH  Maurer";
        // Parts keep an empty company with both separators around it: Meier, two blanks, nothing,
        // two blanks, then (Maurer).
        row("parts1 empty middle kept")
            << "parts" << 1 << lct << false << true << false << two << m << "" << t << "Meier    (Maurer)";
        row("parts1 empty last bracket")
            << "parts" << 1 << lct << true << true << false << " " << m << b << ""
            << "Meier (Bau GmbH, )";
        // Field 7 is not one of the three parts, so it adds nothing, yet the shared bracket is
        // still closed after Bau GmbH.
        row("parts1 unknown last closes bracket") << "parts" << 1 << QList<int>{3, 4, 7} << true << true
                                                  << false << two << m << b << t << "Meier  (Bau GmbH)";
        // An unknown first field is dropped together with its separator.
        row("parts1 unknown first") << "parts" << 1 << QList<int>{2, 4, 1} << false << false << false << two
                                    << m << b << t << "Bau GmbH  Maurer";
        row("parts2 shared bracket") << "parts" << 2 << xlct << true << true << false << " " << m << b << t
                                     << "Meier (Bau GmbH, Maurer)";
    }

    void displayName()
    {
        QFETCH(QString, form);
        QFETCH(int, format);
        QFETCH(QList<int>, fields);
        QFETCH(bool, firstBracket);
        QFETCH(bool, lastBracket);
        QFETCH(bool, lineBreak);
        QFETCH(QString, separator);
        QFETCH(QString, lastname);
        QFETCH(QString, company);
        QFETCH(QString, type);
        QFETCH(QString, expected);

        // The configuration is set before any of the three forms reads it.
        applyFormat(format, fields, firstBracket, lastBracket);
        // A field no format above uses, so the map is never empty.
        const QMap<QString, QString> values{{QStringLiteral("lastname"), lastname},
                                            {QStringLiteral("company"), company},
                                            {QStringLiteral("type"), type},
                                            {QStringLiteral("street"), QStringLiteral("Hauptstr. 1")}};
        QString actual;
        if (form == QLatin1String("map")) {
            actual =
                format == 1 ? companyDisplayName1(values, lineBreak) : companyDisplayName2(values, lineBreak);
        } else if (form == QLatin1String("model")) {
            // The model form reads the same values back from a stored row, street included.
            storeCompany(values);
            actual = format == 1 ? companyDisplayName1FromModel(m_model.get(), 0, separator)
                                 : companyDisplayName2FromModel(m_model.get(), 0, separator);
        } else {
            // The parts form takes only company, lastname and type, in that argument order.
            actual = format == 1 ? companyDisplayName1FromParts(company, lastname, type, separator)
                                 : companyDisplayName2FromParts(company, lastname, type, separator);
        }
        QCOMPARE(actual, expected);
    }

    void emptyInputs()
    {
        applyFormat(1, {0, 3, 4}, false, false);
        // With field 1 at 0 and nothing else in the map the name is empty; below, a line break
        // with no values adds no newline either.
        QCOMPARE(companyDisplayName1({}, false), QString());
        applyFormat(1, {3, 4, 1}, false, false);
        QCOMPARE(companyDisplayName1({}, true), QString());
        // A null model or a negative row yields an empty name.
        QCOMPARE(companyDisplayName1FromModel(nullptr, 0, QStringLiteral(" ")), QString());
        QCOMPARE(companyDisplayName1FromModel(m_model.get(), -1, QStringLiteral(" ")), QString());
        QCOMPARE(companyDisplayName2FromModel(nullptr, 0, QStringLiteral(" ")), QString());
    }

    void joinWithBrackets_data()
    {
        QTest::addColumn<QString>("bracketed");
        QTest::addColumn<QString>("main");
        QTest::addColumn<bool>("lineBreak");
        QTest::addColumn<QString>("expected");
        // main comes first and bracketed follows in brackets, after a blank or on a new line; with
        // main empty, bracketed is returned bare, without brackets, and with bracketed empty, main
        // is returned alone.
        QTest::newRow("empty main") << "b"
                                    << "" << false << "b";
        QTest::newRow("empty main, line break") << "b"
                                                << "" << true << "b";
        QTest::newRow("line break") << "b"
                                    << "a" << true << "a\n(b)";
        QTest::newRow("same line") << "b"
                                   << "a" << false << "a (b)";
        QTest::newRow("nothing bracketed") << ""
                                           << "a" << true << "a";
        QTest::newRow("both empty") << ""
                                    << "" << false << "";
    }

    void joinWithBrackets()
    {
        QFETCH(QString, bracketed);
        QFETCH(QString, main);
        QFETCH(bool, lineBreak);
        QFETCH(QString, expected);
        // The leading :: reaches the free function, which the slot of the same name hides inside
        // the class.
        QCOMPARE(::joinWithBrackets(bracketed, main, lineBreak), expected);
    }
};

RVZ_TEST_MAIN(TestCompanyFormat)
#include "tst_companyformat.moc"

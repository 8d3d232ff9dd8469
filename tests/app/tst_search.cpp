/*
 * Tests the search widget and its term matcher against a diary with hits in known places. A
 * table-driven test checks single values against the term, case and whole-word options. Other
 * tests check the result tree's lines, matching of firms, the warning for an empty term, double
 * clicks and closing the diary. ModelSearch counts hits again through the document's table models,
 * report by report and group by group, so the widget's own queries can be compared with it over
 * many terms. init gives every test a new fixture and widget; fillDiary inserts rows directly and
 * only then creates the document's models.
 */
#include "app/FullTextSearch.h"
#include "app/MXVSearchWidget.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "resources/RvzResources.h"

#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {

// A rich-text value in the form stored for formatted fields. Its markup holds "font-size", which
// the markup tests search for.
const QString Html = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><body style=\" font-size:10pt;\">"
    "<p>Bodenplatte betoniert</p></body></html>");

// The result tree as lines "label: count", children indented.
QStringList treeLines(QTreeWidget* tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Column 0 holds the label and column 1 the count, giving lines such as "Bericht 002: 1".
        lines << item->text(0) + QStringLiteral(": ") + item->text(1);
        for (int c = 0; c < item->childCount(); ++c)
            lines << QStringLiteral("  ") + item->child(c)->text(0) + QStringLiteral(": ") +
                         item->child(c)->text(1);
    }
    return lines;
}

// The search as it reads the document's table models, report by report and
// field by field, built here only to check the program's search against it.
class ModelSearch
{
public:
    // Keeps the document pointer and its own copy of the matcher.
    ModelSearch(MXVDocument* document, const SearchTermMatcher& matcher) : m_doc(document), m_match(matcher)
    {
    }

    // Builds lines in the same form treeLines gives: a report line with the sum over all groups,
    // then one indented line for each group with hits. Reports and groups with zero hits are left
    // out.
    QStringList lines()
    {
        QStringList out;
        MXVAllEntryTableModel* reports = m_doc->modelEntryAll();
        reports->fetchAll();
        for (int row = 0; row < reports->rowCount(); ++row) {
            // The id selects the report's child tables, while the row index reads the entry
            // model's own fields.
            const int id = reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
            QStringList children;
            int total = 0;
            for (int group = 0; group < FullTextSearch::GroupCount; ++group) {
                const int count = countGroup(group, row, id);
                if (count == 0)
                    continue;
                total += count;
                children << QStringLiteral("  %1: %2").arg(FullTextSearch::groupLabel(group)).arg(count);
            }
            if (total == 0)
                continue;
            // entryNumberWithUserId gives, for example, "004-AB" for report 4 with user id AB, as
            // hitsPerGroupAndReport expects.
            out << QStringLiteral("Bericht %1: %2").arg(m_doc->entryNumberWithUserId(row)).arg(total);
            out << children;
        }
        return out;
    }

private:
    // Looks the id up in the first company model and then the second. The first model that holds
    // the id decides, by matching on last name, firm name or type. An id found in neither model,
    // such as 999, matches nothing.
    bool company(const QVariant& value)
    {
        for (MXVSqlTableModel* list : {m_doc->modelCompany1(), m_doc->modelCompany2()}) {
            const int row = list->rowById(value.toInt());
            if (row < 0)
                continue;
            for (const char* field : {"lastname", "company", "type"})
                if (m_match.matchesValue(list->dataByRow(row, QLatin1String(field), Qt::EditRole)))
                    return true;
            return false;
        }
        return false;
    }

    // Counts matching fields of one row, each field at most once. company_id is matched through
    // the firm's names rather than its number, so a firm whose last name and firm name both match
    // still adds only one.
    int fields(MXVSqlTableModel* model, int row, const QStringList& names)
    {
        int count = 0;
        for (const QString& name : names) {
            const QVariant value = model->dataByRow(row, name, Qt::EditRole);
            if (name == QLatin1String("company_id") ? company(value) : m_match.matchesValue(value))
                ++count;
        }
        return count;
    }

    // Sums the field hits over all rows of one child model, after loading every row.
    int section(MXVSqlTableModel* model, const QStringList& names)
    {
        model->fetchAll();
        int count = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            count += fields(model, row, names);
        return count;
    }

    // Counts one group's hits for one report. It combines fields of the entry row with sections of
    // the child models selected by the report id; any group value not handled below counts zero.
    int countGroup(int group, int row, int id)
    {
        MXVAllEntryTableModel* r = m_doc->modelEntryAll();
        // The description-and-firm pair that most child tables share.
        const QStringList dc{QStringLiteral("description"), QStringLiteral("company_id")};
        switch (group) {
        case FullTextSearch::GroupProgress:
            return fields(r, row,
                          {"user_id", "inspection_date", "inspection_time_from", "inspection_time_to",
                           "env_time", "env_weather1", "env_weather2", "env_weather3", "env_temperature",
                           "env_humidity", "progress", "special_incidents"}) +
                   section(m_doc->modelEntryAcceptance(id), dc);
        case FullTextSearch::GroupAttendance:
            return section(m_doc->modelEntryAttendee(id), {"company_id", "comment"}) +
                   section(m_doc->modelEntryWorkforce(id),
                           {"company_id", "comment", "person_count", "person_type", "man_hours"});
        case FullTextSearch::GroupDisturbances:
            return fields(r, row, {"deficiencies"}) + section(m_doc->modelEntryObstruction(id), dc) +
                   section(m_doc->modelEntryDfcy(id),
                           {"roomname", "roombook_number", "description", "company_id"}) +
                   section(m_doc->modelEntryDelay(id), dc) + section(m_doc->modelEntryConcern(id), dc);
        case FullTextSearch::GroupNotes:
            return fields(r, row, {"tests", "notice"}) + section(m_doc->modelEntryAuxiliaryservice(id), dc) +
                   section(m_doc->modelEntryTelephoneNotice(id), {"description", "company_id", "time"});
        case FullTextSearch::GroupWorkflow:
            return fields(r, row, {"interventions"}) +
                   section(m_doc->modelEntryConstructionmeasure(id),
                           {"description", "timefrom", "timeto", "company_id"}) +
                   section(m_doc->modelEntryDirective(id), dc);
        case FullTextSearch::GroupMaterials: {
            // The test-specimen flag is searched as the word "Probekörper" only while it is set;
            // int() of the result adds at most one hit.
            const bool sample = r->dataByRow(row, "construction_material_sample", Qt::EditRole).toBool();
            return int(m_match.matchesValue(sample ? QStringLiteral("Probekörper") : QString())) +
                   section(m_doc->modelEntryConstructionmaterial(id),
                           {"material", "quantity", "unit", "process", "company_id", "material_temperature",
                            "conditions", "workflow", "note"});
        }
        case FullTextSearch::GroupDeliveries:
            return section(m_doc->modelEntryScheduleddelivery(id),
                           {"deliverynumber", "deliveryindex", "deliverydate", "company_id", "comment"});
        case FullTextSearch::GroupEquipment:
            return section(m_doc->modelEntryEquipment(id),
                           {"equipment", "operating_zone", "company_id", "entry_time", "exit_time",
                            "operating_time", "downtime", "downtime_reasons", "comment"});
        // The five photo models are searched alike. For the second one, each photo linked through
        // relation_id to a deficiency also counts that deficiency's description.
        case FullTextSearch::GroupPhotos: {
            int count = 0;
            MXVSqlTableModel* photos[] = {m_doc->modelEntryPhoto1(id), m_doc->modelEntryPhoto2(id),
                                          m_doc->modelEntryPhoto3(id), m_doc->modelEntryPhoto4(id),
                                          m_doc->modelEntryPhoto5(id)};
            for (int c = 0; c < 5; ++c) {
                count += section(photos[c], {"caption", "comment", "company_id"});
                if (c != 1)
                    continue;
                MXVSqlTableModel* deficiencies = m_doc->modelEntryDfcy(id);
                for (int p = 0; p < photos[c]->rowCount(); ++p) {
                    const int relation = photos[c]->dataByRow(p, "relation_id", Qt::EditRole).toInt();
                    // A relation_id of 0 or less means no link. A link to a row missing from this
                    // report's deficiency model gives -1 and counts nothing, as report 5's photo
                    // linked to report 3's row shows.
                    const int d = relation > 0 ? deficiencies->rowById(relation) : -1;
                    if (d >= 0 &&
                        m_match.matchesValue(deficiencies->dataByRow(d, "description", Qt::EditRole)))
                        ++count;
                }
            }
            return count;
        }
        default:
            return 0;
        }
    }

    MXVDocument* m_doc;
    SearchTermMatcher m_match;
};

} // namespace

// Every test gets a fresh diary fixture and search widget; the helpers find the widget's controls
// by their object names.
class TestSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> m_fixture;
    std::unique_ptr<MXVSearchWidget> m_widget;

    QLineEdit* term() const { return m_widget->findChild<QLineEdit*>(QStringLiteral("lineEditSearchText")); }
    QCheckBox* caseBox() const
    {
        return m_widget->findChild<QCheckBox*>(QStringLiteral("checkBoxCaseSensitivity"));
    }
    QCheckBox* wordBox() const
    {
        return m_widget->findChild<QCheckBox*>(QStringLiteral("checkBoxWholeWord"));
    }
    QTreeWidget* tree() const
    {
        return m_widget->findChild<QTreeWidget*>(QStringLiteral("treeWidgetResult"));
    }

    // Whole word is cleared first and set last, since its state locks the case box, as
    // wholeWordLocksTheCaseOption shows.
    void setOptions(const QString& text, bool caseSensitive, bool wholeWord)
    {
        wordBox()->setChecked(false);
        term()->setText(text);
        caseBox()->setChecked(caseSensitive);
        wordBox()->setChecked(wholeWord);
    }

    // Sets the options, clicks the search button and returns the result tree as lines.
    QStringList search(const QString& text, bool caseSensitive = false, bool wholeWord = false)
    {
        setOptions(text, caseSensitive, wholeWord);
        m_widget->findChild<QPushButton*>(QStringLiteral("pushButtonSearch"))->click();
        return treeLines(tree());
    }

    bool insert(const QString& table, const QVariantMap& values) { return m_fixture->insert(table, values); }

    // Report n (id n, number "00n") with the given values.
    bool report(int n, QVariantMap values = {})
    {
        values.insert(QStringLiteral("id"), n);
        values.insert(QStringLiteral("number"), QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        if (!values.contains(QStringLiteral("inspection_date")))
            values.insert(QStringLiteral("inspection_date"),
                          QStringLiteral("2025-01-%1").arg(n, 2, 10, QLatin1Char('0')));
        values.insert(QStringLiteral("locked"), 1);
        return insert(QStringLiteral("entry"), values);
    }

    // Reports with hits of the term "Xylo" in known places, and a few values of
    // every kind (dates, times, numbers, rich text, companies) for other terms.
    bool fillDiary()
    {
        using M = QVariantMap;
        // Three firms: 101 matches "Xylo" by both its last name and its firm name; 102 is found by
        // firm name or type in companyMatching; 103 has "Xylo" only in its firm name and "Dach" as
        // its type.
        bool ok = insert("company", M{{"id", 101},
                                      {"category", 2},
                                      {"pos", 1},
                                      {"lastname", "Xylo"},
                                      {"company", "Xylo Bau GmbH"},
                                      {"type", "Rohbau"}}) &&
                  insert("company", M{{"id", 102},
                                      {"category", 1},
                                      {"pos", 1},
                                      {"lastname", "Maier"},
                                      {"company", "Planungsbüro"},
                                      {"type", "Bauleitung"}}) &&
                  insert("company", M{{"id", 103},
                                      {"category", -2},
                                      {"pos", 2},
                                      {"lastname", "Frost"},
                                      {"company", "Frost Xylo KG"},
                                      {"type", "Dach"}});
        // Report 1: one hit in each of the nine groups.
        ok = ok && report(1, {{"env_weather1", "Xylophon-Regen"}, {"progress", Html}}) &&
             insert("entry_attendee",
                    M{{"id", 201}, {"entry_id", 1}, {"company_id", 102}, {"comment", "xylo"}}) &&
             insert("entry_concern", M{{"id", 202}, {"entry_id", 1}, {"description", "Xylo fehlt"}}) &&
             insert("entry_telephone_notice",
                    M{{"id", 203}, {"entry_id", 1}, {"description", "Anruf Xylo"}, {"time", "14:30:00"}}) &&
             insert("entry_task", M{{"id", 204}, {"entry_id", 1}, {"type", 1}, {"description", "XYLO"}}) &&
             insert("entry_constructionmaterial",
                    M{{"id", 205}, {"entry_id", 1}, {"material", "Xylolith"}, {"quantity", 1.5}}) &&
             insert(
                 "entry_scheduleddelivery",
                 M{{"id", 206}, {"entry_id", 1}, {"comment", "Plan Xylo"}, {"deliverydate", "2025-03-03"}}) &&
             insert("entry_equipment",
                    M{{"id", 207}, {"entry_id", 1}, {"equipment", "Xylo-Bagger"}, {"operating_time", 8}}) &&
             insert("entry_photo", M{{"id", 208}, {"entry_id", 1}, {"type", 3}, {"comment", "am Xylo"}});
        // Report 2: its only hit is a photo caption.
        ok = ok && report(2, {{"inspection_date", "2025-03-03"}, {"inspection_time_from", "14:30:00"}}) &&
             insert("entry_photo", M{{"id", 210}, {"entry_id", 2}, {"type", 1}, {"caption", "Xylo-Decke"}});
        // Report 3: a firm whose last name and firm name both match counts once.
        ok = ok && report(3, {{"construction_material_sample", 1}}) &&
             insert("entry_progress", M{{"id", 220},
                                        {"entry_id", 3},
                                        {"type", 2},
                                        {"company_id", 101},
                                        {"description", "Zufahrt gesperrt"}});
        // Report 4: comment and kind of staff of one workforce row both match.
        ok = ok && report(4, {{"user_id", "AB"}}) &&
             insert("entry_workforce", M{{"id", 230},
                                         {"entry_id", 4},
                                         {"comment", "Xylo-Trupp"},
                                         {"person_type", "Xylo-Monteure"},
                                         {"person_count", 3},
                                         {"man_hours", 24.5}});
        // Report 5: a deficiency photo shows its deficiency's description; a
        // photo linked to another report's deficiency shows nothing of it.
        ok =
            ok && report(5) &&
            insert("entry_progress", M{{"id", 240},
                                       {"entry_id", 5},
                                       {"type", 4},
                                       {"description", "Riss Xylo"},
                                       {"roomname", "Keller"}}) &&
            insert("entry_photo",
                   M{{"id", 241}, {"entry_id", 5}, {"type", 2}, {"relation_id", 240}, {"company_id", 103}}) &&
            insert("entry_photo", M{{"id", 242}, {"entry_id", 5}, {"type", 2}, {"relation_id", 220}}) &&
            insert("entry_progress", M{{"id", 243},
                                       {"entry_id", 5},
                                       {"type", 3},
                                       {"description", "Abnahme"},
                                       {"company_id", 999}});
        // Report 6: nothing to find.
        ok = ok && report(6, {{"construction_material_sample", 0}, {"tests", Html}});
        // The && chain skips every insert after the first one that fails.
        if (!ok)
            return false;
        // The models are created only after all rows are in, so they read the filled tables.
        m_fixture->document()->createModels();
        return true;
    }

private slots:
    // German locale, since dates, times and labels are compared in their German forms.
    void initTestCase()
    {
        RvzResources::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // A new fixture for each test, so rows from one fillDiary never carry over into the next test.
    void init()
    {
        m_fixture = std::make_unique<DiaryFixture>();
        QVERIFY(m_fixture->isValid());
        m_widget = std::make_unique<MXVSearchWidget>();
    }

    // The widget is reset before the fixture, the reverse of the order in which they were created.
    void cleanup()
    {
        m_widget.reset();
        m_fixture.reset();
    }

    void matchesValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("hit");

        QTest::newRow("whole word") << QVariant("Beton, Stahl") << "Beton" << false << true << true;
        QTest::newRow("whole word: part of a word")
            << QVariant("Betonstahl") << "Beton" << false << true << false;
        // With whole word on, the case option is ignored and matching is case-sensitive: "Beton"
        // does not match "beton".
        QTest::newRow("whole word ignores the case option")
            << QVariant("beton, Stahl") << "Beton" << false << true << false;
        // Whole-word terms are regular expressions, so "a+b" matches "aab". "C++" is not a valid
        // expression and matches nothing as a whole word, while substring search takes it
        // literally.
        QTest::newRow("whole word: term is an expression")
            << QVariant("aab") << "a+b" << false << true << true;
        QTest::newRow("whole word: no valid expression")
            << QVariant("C++ Kurs") << "C++" << false << true << false;
        QTest::newRow("substring keeps C++") << QVariant("C++ Kurs") << "C++" << false << false << true;
        QTest::newRow("substring: case off") << QVariant("BETONSTAHL") << "beton" << false << false << true;
        QTest::newRow("substring: case on") << QVariant("BETONSTAHL") << "beton" << true << false << false;
        // Rich text is searched together with its markup.
        QTest::newRow("markup of rich text") << QVariant(Html) << "font-size" << false << false << true;
        // Dates match only in the short German form with a two-digit year, numbers only with a
        // decimal point, and flags as "Ja" or "Nein".
        QTest::newRow("date, short format")
            << QVariant(QDate(2025, 3, 3)) << "03.03.25" << false << false << true;
        QTest::newRow("date, long year")
            << QVariant(QDate(2025, 3, 3)) << "03.03.2025" << false << false << false;
        QTest::newRow("time, short format") << QVariant(QTime(14, 30)) << "14:30" << false << false << true;
        QTest::newRow("number, point") << QVariant(24.5) << "24.5" << false << false << true;
        QTest::newRow("number, no comma") << QVariant(24.5) << "24,5" << false << false << false;
        QTest::newRow("flag set") << QVariant(true) << "Ja" << false << false << true;
        QTest::newRow("flag clear") << QVariant(false) << "Ja" << false << false << false;
        QTest::newRow("flag clear, Nein") << QVariant(false) << "nein" << false << false << true;
    }

    // The widget and a matcher built directly from the same options must agree on every row.
    void matchesValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, term);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(bool, hit);
        setOptions(term, caseSensitive, wholeWord);
        QCOMPARE(m_widget->matchesValue(value), hit);
        QCOMPARE(SearchTermMatcher(term, caseSensitive, wholeWord).matchesValue(value), hit);
    }

    // isEnabledTo judges the case box relative to the widget, so the widget itself need not be
    // shown or enabled.
    void wholeWordLocksTheCaseOption()
    {
        QWidget* widget = m_widget.get();
        QVERIFY(caseBox()->isEnabledTo(widget));
        wordBox()->setChecked(true);
        QVERIFY(!caseBox()->isEnabledTo(widget));
        wordBox()->setChecked(false);
        QVERIFY(caseBox()->isEnabledTo(widget));
    }

    void hitsPerGroupAndReport()
    {
        QVERIFY(fillDiary());
        // The widget stays disabled until a document is opened.
        QVERIFY(!m_widget->isEnabled());
        m_widget->slotDocumentOpened(m_fixture->document());
        QVERIFY(m_widget->isEnabled());
        QCOMPARE(tree()->headerItem()->text(0), QStringLiteral("Ergebnis"));
        QCOMPARE(tree()->headerItem()->text(1), QStringLiteral("Anzahl"));
        QCOMPARE(tree()->columnWidth(0), 170);

        // Report 3 counts its firm once. Report 4 counts two hits in one workforce row (comment
        // and kind of staff). Report 5 counts the deficiency under Störungen, and under Bilder
        // both the photo's firm and the linked description.
        const QStringList expected = {
            "Bericht 001: 9", "  Bautenstand: 1",   "  Anwesende: 1",
            "  Störungen: 1", "  Vermerke: 1",      "  Bauablauf: 1",
            "  Baustoffe: 1", "  Planlieferung: 1", "  Geräte und Maschinen: 1",
            "  Bilder: 1",    "Bericht 002: 1",     "  Bilder: 1",
            "Bericht 003: 1", "  Störungen: 1",     "Bericht 004-AB: 2",
            "  Anwesende: 2", "Bericht 005: 3",     "  Störungen: 1",
            "  Bilder: 2",
        };
        QCOMPARE(search(QStringLiteral("xylo")), expected);

        // Every item carries its report's id.
        QTreeWidgetItem* fourth = tree()->topLevelItem(3);
        QCOMPARE(fourth->data(0, Qt::UserRole).toInt(), 4);
        QCOMPARE(fourth->child(0)->data(0, Qt::UserRole).toInt(), 4);
        QVERIFY(!fourth->icon(0).isNull());
        QVERIFY(!fourth->child(0)->icon(0).isNull());

        // The test-specimen flag counts only where it is set.
        QCOMPARE(search(QStringLiteral("probe")), (QStringList{"Bericht 003: 1", "  Baustoffe: 1"}));
        // Markup is searched: every report's rich-text fields are HTML documents
        // (empty ones too, once the diary is opened), so each of the five fields counts.
        QStringList everyReport;
        // Six reports with five HTML fields each: two fields under Bautenstand, two under Vermerke
        // and one under Bauablauf.
        for (const char* number : {"001", "002", "003", "004-AB", "005", "006"})
            everyReport << QStringLiteral("Bericht %1: 5").arg(QLatin1String(number))
                        << QStringLiteral("  Bautenstand: 2") << QStringLiteral("  Vermerke: 2")
                        << QStringLiteral("  Bauablauf: 1");
        QCOMPARE(search(QStringLiteral("font-size")), everyReport);
        // Dates and times as the German short format shows them.
        QCOMPARE(search(QStringLiteral("03.03.25")),
                 (QStringList{"Bericht 001: 1", "  Planlieferung: 1", "Bericht 002: 1", "  Bautenstand: 1"}));
        // The long-year form of the same date matches nowhere.
        QCOMPARE(search(QStringLiteral("03.03.2025")), QStringList());
    }

    // The program's search reads the diary with its own queries; the search as
    // the models show the values must give the same tree.
    void sameResultAsThroughTheModels_data()
    {
        // The rows cover substring, case and whole-word modes, a regular expression, dates, times,
        // numbers, zero, firm and flag texts, markup, a blank, and a user id searched
        // case-sensitively.
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::newRow("xylo") << "xylo" << false << false;
        QTest::newRow("Xylo, case") << "Xylo" << true << false;
        QTest::newRow("Xylo, word") << "Xylo" << false << true;
        QTest::newRow("expression") << "[A-Z]\\w+" << false << true;
        QTest::newRow("date") << "03.03.25" << false << false;
        QTest::newRow("time") << "14:30" << false << false;
        QTest::newRow("number") << "24.5" << false << false;
        QTest::newRow("integer") << "8" << false << false;
        QTest::newRow("zero") << "0" << false << false;
        QTest::newRow("frozen firm") << "Frost" << false << false;
        QTest::newRow("person") << "Bauleitung" << false << false;
        QTest::newRow("flag") << "körper" << false << false;
        QTest::newRow("markup") << "font-size" << false << false;
        QTest::newRow("blank") << " " << false << false;
        QTest::newRow("author") << "AB" << true << false;
    }

    // Both lists must agree line for line, including the order of reports and of groups.
    void sameResultAsThroughTheModels()
    {
        QFETCH(QString, term);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QVERIFY(fillDiary());
        m_widget->slotDocumentOpened(m_fixture->document());
        const QStringList found = search(term, caseSensitive, wholeWord);
        const QStringList reference =
            ModelSearch(m_fixture->document(), SearchTermMatcher(term, caseSensitive, wholeWord)).lines();
        QCOMPARE(found, reference);
    }

    void companyMatching()
    {
        QVERIFY(fillDiary());
        m_widget->slotDocumentOpened(m_fixture->document());
        setOptions(QStringLiteral("Planungsbüro"), false, false);
        // 102 matches by firm name and 101 does not; 0, an empty value and 999 match no firm.
        QVERIFY(m_widget->matchesCompany(102));
        QVERIFY(!m_widget->matchesCompany(101));
        QVERIFY(!m_widget->matchesCompany(0));
        QVERIFY(!m_widget->matchesCompany(QVariant()));
        QVERIFY(!m_widget->matchesCompany(999));
        // "Dach" matches 103 through its type.
        setOptions(QStringLiteral("Dach"), false, false);
        QVERIFY(m_widget->matchesCompany(103));
    }

    void emptyTermWarns()
    {
        QVERIFY(fillDiary());
        m_widget->slotDocumentOpened(m_fixture->document());
        search(QStringLiteral("xylo"));
        QVERIFY(tree()->topLevelItemCount() > 0);
        MessageBoxRecorder boxes;
        // An empty term clears the earlier results and shows one notice box instead of searching.
        QCOMPARE(search(QString()), QStringList());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Hinweis"));
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keinen Suchbegriff eingegeben!"));
    }

    void diaryWithoutReports()
    {
        // Models created on a diary without reports: the search finds nothing and shows no box.
        m_fixture->document()->createModels();
        m_widget->slotDocumentOpened(m_fixture->document());
        MessageBoxRecorder boxes;
        QCOMPARE(search(QStringLiteral("a")), QStringList());
        QVERIFY(boxes.isEmpty());
    }

    void doubleClickSendsTheTermShownNow()
    {
        QVERIFY(fillDiary());
        m_widget->slotDocumentOpened(m_fixture->document());
        search(QStringLiteral("xylo"));
        QSignalSpy clicked(m_widget.get(), &MXVSearchWidget::entryClicked);
        // The first child of the second report's item, which is the Bilder group of report 2.
        QTreeWidgetItem* group = tree()->topLevelItem(1)->child(0);
        // A single click emits nothing.
        m_widget->on_treeWidgetResult_itemClicked(group, 0);
        QCOMPARE(clicked.count(), 0);

        // The options change after the search, so the double click must send the term and options
        // shown now rather than those used for the search.
        term()->setText(QStringLiteral("Decke"));
        caseBox()->setChecked(true);
        wordBox()->setChecked(true);
        m_widget->on_treeWidgetResult_itemDoubleClicked(group, 0);
        // A negative column and a null item emit nothing, which leaves exactly one signal.
        m_widget->on_treeWidgetResult_itemDoubleClicked(group, -1);
        m_widget->on_treeWidgetResult_itemDoubleClicked(nullptr, 0);
        QCOMPARE(clicked.count(), 1);
        const QList<QVariant> args = clicked.takeFirst();
        // The arguments are the report id, the term, then the two option flags.
        QCOMPARE(args.at(0).toInt(), 2);
        QCOMPARE(args.at(1).toString(), QStringLiteral("Decke"));
        QCOMPARE(args.at(2).toBool(), true);
        QCOMPARE(args.at(3).toBool(), true);
    }

    void closingTheDiaryEmptiesTheResults()
    {
        QVERIFY(fillDiary());
        m_widget->slotDocumentOpened(m_fixture->document());
        QVERIFY(!search(QStringLiteral("xylo")).isEmpty());
        // Closing the diary empties the tree and disables the widget again.
        m_widget->slotDocumentClosed(m_fixture->document());
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QVERIFY(!m_widget->isEnabled());
    }
};

RVZ_TEST_MAIN(TestSearch)
#include "tst_search.moc"

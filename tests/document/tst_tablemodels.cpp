/*
 * Tests the table models MXVDocument builds over a fixture diary. Each section model filters one
 * data table by report and, for shared tables, by type; the section models are built together,
 * kept until deleteModels and hold edits until an explicit submit. Further cases cover display and
 * edit conversions, the company lists split by category, each field's delegate column kind, the
 * report list with its date signal, number lookup and the conversions run when models are built.
 * They also show how model writes fare under TransactionGuard transactions and savepoints. The
 * last case reads every NOT NULL text column from the diary's create script and checks that a null
 * text written through a model is stored as empty text.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/CompanyFormat.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVItemDelegateBase.h"
#include "document/MXVSqlScript.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QColor>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTextDocument>

#include <memory>

using Section = MXVDocument::EntrySection;
// Models of the kinds table that are no report section.
const int kCompanyList1 = -1;
// The values are negative so they cannot clash with a section value, which counts up from 0, in
// the shared int column of editorKindsByColumn_data.
const int kCompanyList2 = -2;
const int kReportList = -3;
Q_DECLARE_METATYPE(MXVDocument::EntrySection)

class TestTableModels : public QObject
{
    Q_OBJECT

    static QVariantMap report(int id, const QString& number, int locked = 0)
    {
        // Every rich-text column holds <p>ok</p>, so the conversion run when models are built
        // leaves these rows alone. The day of the inspection date is the id's last digit, so
        // report 3 falls on day 3. The report is unlocked unless the caller says otherwise.
        return {{"id", id},
                {"number", number},
                {"locked", locked},
                {"inspection_date", QStringLiteral("2026-03-0%1").arg(id % 10)},
                {"progress", QStringLiteral("<p>ok</p>")},
                {"tests", QStringLiteral("<p>ok</p>")},
                {"interventions", QStringLiteral("<p>ok</p>")},
                {"special_incidents", QStringLiteral("<p>ok</p>")},
                {"notice", QStringLiteral("<p>ok</p>")}};
    }

    // Built on the first data row of editorKindsByColumn and kept across its rows; init releases
    // it before every other test function.
    std::unique_ptr<DiaryFixture> m_kindsDiary;

private slots:
    void init()
    {
        // One diary connection at a time.
        if (qstrcmp(QTest::currentTestFunction(), "editorKindsByColumn") != 0)
            m_kindsDiary.reset();
    }

    void sectionRowsStayInTheirModel_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        const struct
        {
            Section section;
            const char* table;
            int type;
            const char* name;
        } rows[] = {
            {MXVDocument::SectionAttendee, "entry_attendee", 0, "Person"},
            {MXVDocument::SectionWorkforce, "entry_workforce", 0, "Bau-Besetzung"},
            {MXVDocument::SectionTimeRecording, "entry_time_recording", 0, "Zeiterfassung"},
            {MXVDocument::SectionDelay, "entry_progress", 1, "Verzüge"},
            {MXVDocument::SectionObstruction, "entry_progress", 2, "Behinderungen"},
            {MXVDocument::SectionDeficiency, "entry_progress", 4, "Mängel"},
            {MXVDocument::SectionAcceptance, "entry_progress", 3, "Abnahmen"},
            {MXVDocument::SectionPhoto1, "entry_photo", 1, "Bilder Leistungsstand"},
            {MXVDocument::SectionPhoto2, "entry_photo", 2, "Bilder Mängel"},
            {MXVDocument::SectionPhoto3, "entry_photo", 3, "Bilder Behinderungen"},
            {MXVDocument::SectionPhoto4, "entry_photo", 4, "Bilder Baumaßnahmen"},
            {MXVDocument::SectionPhoto5, "entry_photo", 5, "Bilder Baustoffe"},
            {MXVDocument::SectionDirective, "entry_task", 1, "Weisungen"},
            {MXVDocument::SectionAuxiliaryService, "entry_task", 2, "Zusatzleistungen"},
            {MXVDocument::SectionConstructionMeasure, "entry_constructionmeasure", 0, "Baumaßnahmen"},
            {MXVDocument::SectionConstructionMaterial, "entry_constructionmaterial", 0, "Baustoffe"},
            {MXVDocument::SectionScheduledDelivery, "entry_scheduleddelivery", 0, "Übergaben"},
            {MXVDocument::SectionTelephoneNotice, "entry_telephone_notice", 0, "Telefon-Notizen"},
            {MXVDocument::SectionConcern, "entry_concern", 0, "Bedenkenanmeldungen"},
            {MXVDocument::SectionEquipment, "entry_equipment", 0, "Geräte und Maschinen"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << r.section << QString::fromLatin1(r.table) << r.type
                                  << QString::fromUtf8(r.name);
    }

    // One data table holds a row of every section for report 1; each section
    // model of report 1 shows exactly its own row, and report 2 shows none.
    void sectionRowsStayInTheirModel()
    {
        QFETCH(Section, section);
        QFETCH(QString, name);

        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(f.insert("entry", report(2, "002 (Entwurf)")));
        const struct
        {
            const char* table;
            int type;
        } all[] = {{"entry_attendee", 0},
                   {"entry_workforce", 0},
                   {"entry_time_recording", 0},
                   {"entry_progress", 1},
                   {"entry_progress", 2},
                   {"entry_progress", 4},
                   {"entry_progress", 3},
                   {"entry_photo", 1},
                   {"entry_photo", 2},
                   {"entry_photo", 3},
                   {"entry_photo", 4},
                   {"entry_photo", 5},
                   {"entry_task", 1},
                   {"entry_task", 2},
                   {"entry_constructionmeasure", 0},
                   {"entry_constructionmaterial", 0},
                   {"entry_scheduleddelivery", 0},
                   {"entry_telephone_notice", 0},
                   {"entry_concern", 0},
                   {"entry_equipment", 0}};
        // all[i] must give section i's table and type in enum order, because the row made for
        // section s gets id 100 + s, which the test reads back.
        for (int i = 0; i < MXVDocument::EntrySectionCount; ++i) {
            QVariantMap row{{"id", 100 + i}, {"entry_id", 1}, {"pos", 1}};
            // Tables that serve a single section get no type value.
            if (all[i].type)
                row.insert("type", all[i].type);
            QVERIFY(f.insert(QString::fromLatin1(all[i].table), row));
        }
        MXVDocument* doc = f.document();
        doc->createModels();

        MXVSqlTableModel* model = doc->modelEntrySection(section, 1);
        QVERIFY(model);
        QCOMPARE(model->objectName(), name);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->dataByRow(0, "id").toInt(), 100 + int(section));
        // Report 2 has no rows, so its model of the same section is empty: the models filter by
        // report as well.
        QCOMPARE(doc->modelEntrySection(section, 2)->rowCount(), 0);
        // Section models hold their edits until an explicit submit.
        QCOMPARE(model->editStrategy(), QSqlTableModel::OnManualSubmit);
    }

    void sectionsWithRowsNameTheSectionAndBuildItAlone_data() { sectionRowsStayInTheirModel_data(); }

    void sectionsWithRowsNameTheSectionAndBuildItAlone()
    {
        QFETCH(Section, section);
        QFETCH(QString, table);
        QFETCH(int, type);

        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(f.insert("entry", report(2, "002 (Entwurf)")));
        QVariantMap row{{"id", 100}, {"entry_id", 1}, {"pos", 1}};
        if (type)
            row.insert("type", type);
        QVERIFY(f.insert(table, row));
        MXVDocument* doc = f.document();
        doc->createModels();

        bool ok = false;
        // ok comes back true in both cases, so the empty list for report 2 is a real answer and
        // not an error.
        QCOMPARE(doc->sectionsWithRows(1, &ok), QList<Section>{section});
        QVERIFY(ok);
        QVERIFY(doc->sectionsWithRows(2, &ok).isEmpty());
        QVERIFY(ok);

        // modelEntrySectionOnly builds just the section asked for, so existingEntryModels(1) lists
        // this one model alone.
        MXVSqlTableModel* model = doc->modelEntrySectionOnly(section, 1);
        QVERIFY(model);
        QCOMPARE(doc->existingEntryModels(1), QList<MXVSqlTableModel*>{model});
        QCOMPARE(doc->existingEntryModel(section, 1), model);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->dataByRow(0, "id").toInt(), 100);
        // Asked again, the same model; asked for all sections, the others join it.
        QCOMPARE(doc->modelEntrySectionOnly(section, 1), model);
        QCOMPARE(doc->modelEntrySection(section, 1), model);
        // After modelEntrySection the report holds all EntrySectionCount models, with the first
        // one among them unchanged.
        QCOMPARE(doc->existingEntryModels(1).size(), int(MXVDocument::EntrySectionCount));
    }

    // A section model that only got rows appended reads back just those rows,
    // and must then show what reading the whole table shows.
    void appendedRowsReadBackAsTheTableShowsThem_data()
    {
        QTest::addColumn<QList<int>>("stored");   // positions of the delays in the file
        QTest::addColumn<QList<int>>("appended"); // positions of the rows appended
        QTest::addColumn<QList<int>>("types");    // their types (1: delay)
        // Worked example for "before the rows read": the file holds a delay at pos 5 and the
        // appended row takes pos 1. A full read puts the appended row first, so the read-back must
        // place it there too. In "a row of another section" the second appended row has type 2,
        // and the delay model must not show it.
        QTest::newRow("after the rows read") << QList<int>{1} << QList<int>{2, 3} << QList<int>{1, 1};
        QTest::newRow("into an empty section") << QList<int>{} << QList<int>{1, 2} << QList<int>{1, 1};
        QTest::newRow("out of order") << QList<int>{1} << QList<int>{3, 2} << QList<int>{1, 1};
        QTest::newRow("same position as a row read") << QList<int>{2} << QList<int>{2} << QList<int>{1};
        QTest::newRow("before the rows read") << QList<int>{5} << QList<int>{1} << QList<int>{1};
        QTest::newRow("a row of another section") << QList<int>{1} << QList<int>{2, 3} << QList<int>{1, 2};
    }

    void appendedRowsReadBackAsTheTableShowsThem()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, appended);
        QFETCH(QList<int>, types);

        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        for (int i = 0; i < stored.size(); ++i)
            QVERIFY(f.insert("entry_progress", {{"id", 10 + i},
                                                {"entry_id", 1},
                                                {"type", 1},
                                                {"description", QString("alt %1").arg(i)},
                                                {"roomname", ""},
                                                {"roombook_number", ""},
                                                {"pos", stored.at(i)}}));
        // The id counter of entry_progress starts at 20, above the stored ids, which begin at 10.
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_progress"}, {"id_counter", 20}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* delays = doc->modelEntrySectionOnly(MXVDocument::SectionDelay, 1);
        // Each row's edit values are joined with | and followed by its vertical header, after
        // fetchAll so that no row stays unfetched. QSqlTableModel marks pending inserts and
        // removals in that header, so the marks must match too.
        auto shown = [&]() {
            delays->fetchAll();
            QStringList rows;
            for (int row = 0; row < delays->rowCount(); ++row) {
                QStringList values;
                for (int column = 0; column < delays->columnCount(); ++column)
                    values << delays->data(delays->index(row, column), Qt::EditRole).toString();
                rows << values.join('|') + "#" + delays->headerData(row, Qt::Vertical).toString();
            }
            return rows;
        };
        for (int i = 0; i < appended.size(); ++i)
            QVERIFY(delays->appendRecord({{"entry_id", 1},
                                          {"type", types.at(i)},
                                          {"description", QString("neu %1").arg(i)},
                                          {"roomname", ""},
                                          {"roombook_number", ""},
                                          {"pos", appended.at(i)}}) >= 0);
        // After the submit nothing is pending, and the file holds every stored and appended row,
        // including one of another type that the delay model must not show.
        QVERIFY(delays->submitAllAndFetchAppended());
        QVERIFY(!delays->isDirty());
        QCOMPARE(f.count("entry_progress"), stored.size() + appended.size());
        const QStringList afterSubmit = shown();
        // select() reads the whole table again, and what the model shows must equal what it showed
        // after the read-back.
        delays->select();
        QCOMPARE(afterSubmit, shown());

        // A row read back is a row of the file: removing it deletes it there.
        const int last = delays->rowCount() - 1;
        const int lastId = delays->dataByRow(last, "id", Qt::EditRole).toInt();
        QVERIFY(delays->submitAllAndFetchAppended());
        // Under OnManualSubmit the removal is only marked; the following submit deletes the row
        // from the file by its id.
        QVERIFY(delays->removeRows(last, 1));
        QVERIFY(delays->submitAllAndFetchAppended());
        QCOMPARE(f.count("entry_progress", QString("id = %1").arg(lastId)), 0);
    }

    void sectionModelsAreBuiltTogetherAndKept()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        MXVDocument* doc = f.document();
        doc->createModels();
        // createModels builds no section model for a report; the first request for one section
        // builds all of them at once.
        QVERIFY(doc->existingEntryModels(1).isEmpty());
        MXVSqlTableModel* dfcy = doc->modelEntryDfcy(1);
        QCOMPARE(doc->existingEntryModels(1).size(), int(MXVDocument::EntrySectionCount));
        QCOMPARE(doc->modelEntryDfcy(1), dfcy);
        QCOMPARE(dfcy->sectionCode(), int(MXVSqlTableModel::SectionDeficiencies));
        QCOMPARE(doc->modelEntryTimeRecording(1)->sectionCode(), 0);

        // Pending edits survive a second request: the loader never selects again.
        QVERIFY(dfcy->appendRecord({{"entry_id", 1}, {"type", 4}, {"description", "Riss"}, {"pos", 1}}) == 0);
        QCOMPARE(doc->modelEntryDfcy(1)->rowCount(), 1);
        QCOMPARE(f.count("entry_progress"), 0);

        // The teardown submits nothing.
        doc->deleteModels();
        QCOMPARE(f.count("entry_progress"), 0);
        // After deleteModels the document gives out no meta model and no section models until
        // createModels runs again.
        QVERIFY(!doc->modelMeta());
        QVERIFY(doc->existingEntryModels(1).isEmpty());
    }

    void columnTitlesAndDisplays()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(
            f.insert("company", {{"id", 5}, {"category", 1}, {"lastname", "Person"}, {"company", "Büro A"}}));
        QVERIFY(
            f.insert("company", {{"id", 5 + 1}, {"category", 2}, {"company", "Bau B"}, {"type", "Rohbau"}}));
        // id 7 exists in both lists? ids are unique in one table; use a second person with id 8 and firm 9
        QVERIFY(f.insert("company", {{"id", 9}, {"category", 2}, {"company", "Firma C"}}));
        QVERIFY(f.insert("entry_time_recording", {{"id", 1}, {"entry_id", 1}, {"breaks", 0}, {"pos", 1}}));
        QVERIFY(f.insert("entry_time_recording", {{"id", 2}, {"entry_id", 1}, {"breaks", 45}, {"pos", 2}}));
        QVERIFY(
            f.insert("entry_telephone_notice", {{"id", 1}, {"entry_id", 1}, {"company_id", 5}, {"pos", 1}}));
        QVERIFY(
            f.insert("entry_telephone_notice", {{"id", 2}, {"entry_id", 1}, {"company_id", 9}, {"pos", 2}}));
        // Company 77 is in neither list, so its call row shows an empty name.
        QVERIFY(
            f.insert("entry_telephone_notice", {{"id", 3}, {"entry_id", 1}, {"company_id", 77}, {"pos", 3}}));
        QVERIFY(f.insert("entry_workforce", {{"id", 1}, {"entry_id", 1}, {"company_id", 6}, {"pos", 1}}));
        MXVDocument* doc = f.document();
        doc->createModels();

        MXVSqlTableModel* times = doc->modelEntryTimeRecording(1);
        // A break of 0 shows no value at all; other values get a minutes suffix, so 45 shows as
        // "45 min".
        QVERIFY(!times->dataByRow(0, "breaks").isValid());
        QCOMPARE(times->dataByRow(1, "breaks").toString(), QStringLiteral("45 min"));
        QCOMPARE(times->headerData(times->fieldIndex("person_count"), Qt::Horizontal).toString(),
                 QString::fromUtf8("Σ"));
        QCOMPARE(times->headerData(times->fieldIndex("breaks"), Qt::Horizontal).toString(),
                 QStringLiteral("Pausen"));

        MXVSqlTableModel* calls = doc->modelEntryTelephoneNotice(1);
        MXVSqlTableModel* list1 = doc->modelCompany1();
        MXVSqlTableModel* list2 = doc->modelCompany2();
        const QString sep = QStringLiteral("  ");
        // A company id is shown as the display name from whichever list holds it: id 5 is in list
        // 1 (category 1) and id 9 in list 2 (category 2), both joined with two spaces. Call rows
        // use the second name form, and EditRole still gives the raw id.
        QCOMPARE(calls->dataByRow(0, "company_id").toString(),
                 companyDisplayName2FromModel(list1, list1->rowById(5), sep));
        QCOMPARE(calls->dataByRow(1, "company_id").toString(),
                 companyDisplayName2FromModel(list2, list2->rowById(9), sep));
        QCOMPARE(calls->dataByRow(2, "company_id").toString(), QString());
        QCOMPARE(calls->dataByRow(0, "company_id", Qt::EditRole).toInt(), 5);
        QVERIFY(!calls->dataByRow(0, "company_id").toString().isEmpty());

        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        // Workforce rows use the first name form of the same company lists.
        QCOMPARE(workforce->dataByRow(0, "company_id").toString(),
                 companyDisplayName1FromModel(list2, list2->rowById(6), sep));
        // Hour values are right-aligned.
        QCOMPARE(workforce->data(workforce->indexByField(0, "man_hours"), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight));

        // Section codes 22 and 27 give no section name, and the report list model has no object
        // name.
        QCOMPARE(MXVSqlTableModel::sectionName(22), QString());
        QCOMPARE(MXVSqlTableModel::sectionName(27), QString());
        QCOMPARE(doc->modelEntryAll()->objectName(), QString());
        // With no rows in the meta or address-list table, maxPos and maxId are 0.
        QCOMPARE(doc->modelMeta()->maxPos(), 0);
        QCOMPARE(doc->modelAddresslist()->maxId(), 0);
    }

    void companyLists_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("inList1");
        QTest::addColumn<bool>("inList2");
        // Categories 1 and -1 put a company in list 1, 2 and -2 put it in list 2, and 0 and 3 put
        // it in neither.
        QTest::newRow("1") << 1 << true << false;
        QTest::newRow("-1") << -1 << true << false;
        QTest::newRow("2") << 2 << false << true;
        QTest::newRow("-2") << -2 << false << true;
        QTest::newRow("0") << 0 << false << false;
        QTest::newRow("3") << 3 << false << false;
    }

    void companyLists()
    {
        QFETCH(int, category);
        QFETCH(bool, inList1);
        QFETCH(bool, inList2);
        DiaryFixture f;
        // Id 3 sits at pos 2 and id 4 at pos 1, so a list sorted by pos shows id 4 first.
        QVERIFY(f.insert("company", {{"id", 3}, {"category", category}, {"pos", 2}}));
        QVERIFY(f.insert("company", {{"id", 4}, {"category", category}, {"pos", 1}}));
        f.document()->createModels();
        QCOMPARE(f.document()->modelCompany1()->rowById(3) >= 0, inList1);
        QCOMPARE(f.document()->modelCompany2()->rowById(3) >= 0, inList2);
        if (inList1 || inList2) {
            MXVSqlTableModel* list = inList1 ? f.document()->modelCompany1() : f.document()->modelCompany2();
            QCOMPARE(list->dataByRow(0, "id").toInt(), 4); // sorted by pos
        }
    }

    void editsWaitForSubmit()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(f.insert("entry_concern", {{"id", 1}, {"entry_id", 1}, {"description", "alt"}, {"pos", 1}}));
        // The concern counter starts at 1, matching the one stored row.
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_concern"}, {"id_counter", 1}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* concerns = doc->modelEntryConcern(1);

        // setDataByRow changes what the model shows at once, but the file only at submit.
        QVERIFY(concerns->setDataByRow(0, "description", "neu"));
        QCOMPARE(concerns->dataByRow(0, "description").toString(), QStringLiteral("neu"));
        QCOMPARE(f.value("SELECT description FROM entry_concern").toString(), QStringLiteral("alt"));
        QVERIFY(concerns->submitAllAndFetch());
        QCOMPARE(f.value("SELECT description FROM entry_concern").toString(), QStringLiteral("neu"));

        // A row that the file refuses (NOT NULL) stays in the model with the driver's error.
        const int row = concerns->appendRecord({{"entry_id", 1}, {"pos", 2}});
        QCOMPARE(row, 1);
        // A pending inserted row has a green background.
        QCOMPARE(concerns->data(concerns->index(row, 0), Qt::BackgroundRole).value<QColor>(),
                 QColor(120, 255, 120));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SQL-Error: .*NOT NULL"));
        QString submitError;
        // The driver's error text comes back through the pointer and is also kept as the model's
        // lastError.
        QVERIFY(!concerns->submitAllAndFetch(&submitError));
        QVERIFY2(submitError.contains(QLatin1String("NOT NULL")), qPrintable(submitError));
        QVERIFY(concerns->lastError().text().contains(QLatin1String("NOT NULL")));
        QCOMPARE(concerns->rowCount(), 2);
        // The refused row has already been given an id above 0 and keeps it while it stays
        // pending.
        QVERIFY(concerns->dataByRow(1, "id").toInt() > 0);
        QCOMPARE(f.count("entry_concern"), 1);

        // Fixing the row lets the next submit write it.
        QVERIFY(concerns->setDataByRow(1, "description", "Bedenken"));
        QVERIFY(concerns->submitAllAndFetch());
        QCOMPARE(f.count("entry_concern"), 2);

        // A removed, unwritten row is red.
        QVERIFY(concerns->removeRow(0));
        QCOMPARE(concerns->data(concerns->index(0, 0), Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 120, 120));
        // revertAll takes back the marked removal, so nothing stays pending.
        concerns->revertAll();
    }

    void presetIdIsKeptAndCounterUntouched()
    {
        DiaryFixture f;
        MXVDocument* doc = f.document();
        doc->createModels();
        // A row given its own id keeps it and draws nothing from the generator, so no counter row
        // appears for mxv. A row given no id gets 1 from the generator, which then holds a counter
        // row for addresslist.
        QCOMPARE(doc->modelMxv()->appendRecord({{"id", 1}, {"name", "P"}}), 0);
        QCOMPARE(doc->modelAddresslist()->appendRecord({{"name", "L"}}), 0);
        QCOMPARE(doc->modelAddresslist()->dataByRow(0, "id").toInt(), 1);
        QCOMPARE(doc->modelMxv()->dataByRow(0, "id").toInt(), 1);
        QCOMPARE(f.count("id_generator", "id_table = 'mxv'"), 0);
        QCOMPARE(f.count("id_generator", "id_table = 'addresslist'"), 1);
    }

    void typeConversions()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(f.insert("entry_telephone_notice",
                         {{"id", 1}, {"entry_id", 1}, {"time", "10:30:00"}, {"pos", 1}}));
        QVERIFY(f.insert("entry_photo",
                         {{"id", 1}, {"entry_id", 1}, {"type", 1}, {"date", "2026-01-01"}, {"pos", 1}}));
        f.document()->createModels();
        MXVSqlTableModel* calls = f.document()->modelEntryTelephoneNotice(1);
        QCOMPARE(calls->dataByRow(0, "time", Qt::EditRole).toTime(), QTime(10, 30));
        // Text that is no time is accepted and stored as a null time rather than refused.
        QVERIFY(calls->setDataByRow(0, "time", "keine Zeit"));
        QVERIFY(calls->dataByRow(0, "time", Qt::EditRole).toTime().isNull());

        MXVSqlTableModel* photos = f.document()->modelEntryPhoto1(1);
        // A date-time written to a date column keeps only the date, and the file stores it as ISO
        // date text.
        QVERIFY(photos->setDataByRow(0, "date", QDateTime(QDate(2026, 5, 17), QTime(9, 15))));
        QCOMPARE(photos->dataByRow(0, "date", Qt::EditRole).toDate(), QDate(2026, 5, 17));
        QVERIFY(photos->submitAllAndFetch());
        QCOMPARE(f.value("SELECT date FROM entry_photo").toString(), QStringLiteral("2026-05-17"));
    }

    // Every column kind the delegate of a table gets, by table, section and field.
    void editorKindsByColumn_data()
    {
        // The model column holds a section value or one of the negative list constants, and kind
        // is the number columnKind must return for that field.
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::newRow("Attendee company_id") << int(MXVDocument::SectionAttendee) << "company_id" << 1;
        QTest::newRow("Attendee comment") << int(MXVDocument::SectionAttendee) << "comment" << 24;
        QTest::newRow("Workforce company_id") << int(MXVDocument::SectionWorkforce) << "company_id" << 2;
        QTest::newRow("Workforce comment") << int(MXVDocument::SectionWorkforce) << "comment" << 25;
        QTest::newRow("Workforce person_count") << int(MXVDocument::SectionWorkforce) << "person_count" << 38;
        QTest::newRow("Workforce person_type") << int(MXVDocument::SectionWorkforce) << "person_type" << 38;
        QTest::newRow("Workforce man_hours") << int(MXVDocument::SectionWorkforce) << "man_hours" << 38;
        QTest::newRow("TimeRecording person_count")
            << int(MXVDocument::SectionTimeRecording) << "person_count" << 15;
        QTest::newRow("TimeRecording person_type")
            << int(MXVDocument::SectionTimeRecording) << "person_type" << 5;
        QTest::newRow("TimeRecording time_from")
            << int(MXVDocument::SectionTimeRecording) << "time_from" << 44;
        QTest::newRow("TimeRecording time_to") << int(MXVDocument::SectionTimeRecording) << "time_to" << 44;
        QTest::newRow("TimeRecording breaks") << int(MXVDocument::SectionTimeRecording) << "breaks" << 42;
        QTest::newRow("TimeRecording hours") << int(MXVDocument::SectionTimeRecording) << "hours" << 43;
        QTest::newRow("Delay description") << int(MXVDocument::SectionDelay) << "description" << 20;
        QTest::newRow("Delay roomname") << int(MXVDocument::SectionDelay) << "roomname" << 20;
        QTest::newRow("Delay roombook_number") << int(MXVDocument::SectionDelay) << "roombook_number" << 20;
        QTest::newRow("Delay date") << int(MXVDocument::SectionDelay) << "date" << 35;
        QTest::newRow("Delay image_cnt") << int(MXVDocument::SectionDelay) << "image_cnt" << 51;
        QTest::newRow("Delay company_id") << int(MXVDocument::SectionDelay) << "company_id" << 2;
        QTest::newRow("Obstruction description")
            << int(MXVDocument::SectionObstruction) << "description" << 18;
        QTest::newRow("Obstruction roomname") << int(MXVDocument::SectionObstruction) << "roomname" << 18;
        QTest::newRow("Deficiency description") << int(MXVDocument::SectionDeficiency) << "description" << 54;
        QTest::newRow("Deficiency roomname") << int(MXVDocument::SectionDeficiency) << "roomname" << 19;
        QTest::newRow("Deficiency company_id") << int(MXVDocument::SectionDeficiency) << "company_id" << 55;
        QTest::newRow("Deficiency date") << int(MXVDocument::SectionDeficiency) << "date" << 35;
        QTest::newRow("Deficiency image_cnt") << int(MXVDocument::SectionDeficiency) << "image_cnt" << 51;
        QTest::newRow("Acceptance description") << int(MXVDocument::SectionAcceptance) << "description" << 21;
        QTest::newRow("Acceptance company_id") << int(MXVDocument::SectionAcceptance) << "company_id" << 2;
        QTest::newRow("Directive description") << int(MXVDocument::SectionDirective) << "description" << 23;
        QTest::newRow("Directive company_id") << int(MXVDocument::SectionDirective) << "company_id" << 3;
        QTest::newRow("AuxiliaryService description")
            << int(MXVDocument::SectionAuxiliaryService) << "description" << 22;
        QTest::newRow("AuxiliaryService company_id")
            << int(MXVDocument::SectionAuxiliaryService) << "company_id" << 3;
        QTest::newRow("ConstructionMeasure description")
            << int(MXVDocument::SectionConstructionMeasure) << "description" << 6;
        QTest::newRow("ConstructionMeasure location")
            << int(MXVDocument::SectionConstructionMeasure) << "location" << 33;
        QTest::newRow("ConstructionMeasure kks")
            << int(MXVDocument::SectionConstructionMeasure) << "kks" << 34;
        QTest::newRow("ConstructionMeasure timefrom")
            << int(MXVDocument::SectionConstructionMeasure) << "timefrom" << 14;
        QTest::newRow("ConstructionMeasure company_id")
            << int(MXVDocument::SectionConstructionMeasure) << "company_id" << 2;
        QTest::newRow("ConstructionMaterial material")
            << int(MXVDocument::SectionConstructionMaterial) << "material" << 7;
        QTest::newRow("ConstructionMaterial quantity")
            << int(MXVDocument::SectionConstructionMaterial) << "quantity" << 39;
        QTest::newRow("ConstructionMaterial unit")
            << int(MXVDocument::SectionConstructionMaterial) << "unit" << 45;
        QTest::newRow("ConstructionMaterial process")
            << int(MXVDocument::SectionConstructionMaterial) << "process" << 8;
        QTest::newRow("ConstructionMaterial note")
            << int(MXVDocument::SectionConstructionMaterial) << "note" << 9;
        QTest::newRow("ConstructionMaterial conditions")
            << int(MXVDocument::SectionConstructionMaterial) << "conditions" << 10;
        QTest::newRow("ConstructionMaterial workflow")
            << int(MXVDocument::SectionConstructionMaterial) << "workflow" << 11;
        QTest::newRow("ConstructionMaterial document")
            << int(MXVDocument::SectionConstructionMaterial) << "document" << 31;
        QTest::newRow("ConstructionMaterial company_id")
            << int(MXVDocument::SectionConstructionMaterial) << "company_id" << 2;
        QTest::newRow("ScheduledDelivery document")
            << int(MXVDocument::SectionScheduledDelivery) << "document" << 31;
        QTest::newRow("ScheduledDelivery deliverynumber")
            << int(MXVDocument::SectionScheduledDelivery) << "deliverynumber" << 26;
        QTest::newRow("ScheduledDelivery deliveryindex")
            << int(MXVDocument::SectionScheduledDelivery) << "deliveryindex" << 27;
        QTest::newRow("ScheduledDelivery comment")
            << int(MXVDocument::SectionScheduledDelivery) << "comment" << 28;
        QTest::newRow("ScheduledDelivery deliverydate")
            << int(MXVDocument::SectionScheduledDelivery) << "deliverydate" << 13;
        QTest::newRow("ScheduledDelivery company_id")
            << int(MXVDocument::SectionScheduledDelivery) << "company_id" << 17;
        QTest::newRow("Photo1 comment") << int(MXVDocument::SectionPhoto1) << "comment" << 30;
        QTest::newRow("Photo1 relation_id") << int(MXVDocument::SectionPhoto1) << "relation_id" << 52;
        QTest::newRow("Photo1 company_id") << int(MXVDocument::SectionPhoto1) << "company_id" << 2;
        QTest::newRow("Photo2 company_id") << int(MXVDocument::SectionPhoto2) << "company_id" << 53;
        QTest::newRow("TelephoneNotice description")
            << int(MXVDocument::SectionTelephoneNotice) << "description" << 36;
        QTest::newRow("TelephoneNotice time") << int(MXVDocument::SectionTelephoneNotice) << "time" << 14;
        QTest::newRow("TelephoneNotice company_id")
            << int(MXVDocument::SectionTelephoneNotice) << "company_id" << 17;
        QTest::newRow("Concern description") << int(MXVDocument::SectionConcern) << "description" << 37;
        QTest::newRow("Concern company_id") << int(MXVDocument::SectionConcern) << "company_id" << 2;
        QTest::newRow("Equipment equipment") << int(MXVDocument::SectionEquipment) << "equipment" << 46;
        QTest::newRow("Equipment operating_zone")
            << int(MXVDocument::SectionEquipment) << "operating_zone" << 46;
        QTest::newRow("Equipment entry_time") << int(MXVDocument::SectionEquipment) << "entry_time" << 47;
        QTest::newRow("Equipment exit_time") << int(MXVDocument::SectionEquipment) << "exit_time" << 48;
        QTest::newRow("Equipment operating_time")
            << int(MXVDocument::SectionEquipment) << "operating_time" << 49;
        QTest::newRow("Equipment downtime") << int(MXVDocument::SectionEquipment) << "downtime" << 50;
        QTest::newRow("Equipment downtime_reasons")
            << int(MXVDocument::SectionEquipment) << "downtime_reasons" << 46;
        QTest::newRow("Equipment comment") << int(MXVDocument::SectionEquipment) << "comment" << 46;
        QTest::newRow("Equipment company_id") << int(MXVDocument::SectionEquipment) << "company_id" << 2;
        QTest::newRow("company list 1 type") << kCompanyList1 << "type" << 56;
        QTest::newRow("company list 2 type") << kCompanyList2 << "type" << 56;
        QTest::newRow("company list 1 firstname") << kCompanyList1 << "firstname" << 56;
        QTest::newRow("company list 2 firstname") << kCompanyList2 << "firstname" << 56;
        QTest::newRow("company list 1 lastname") << kCompanyList1 << "lastname" << 56;
        QTest::newRow("company list 2 lastname") << kCompanyList2 << "lastname" << 56;
        QTest::newRow("company list 1 company") << kCompanyList1 << "company" << 56;
        QTest::newRow("company list 2 company") << kCompanyList2 << "company" << 56;
        QTest::newRow("company list 1 street") << kCompanyList1 << "street" << 56;
        QTest::newRow("company list 2 street") << kCompanyList2 << "street" << 56;
        QTest::newRow("company list 1 plz") << kCompanyList1 << "plz" << 56;
        QTest::newRow("company list 2 plz") << kCompanyList2 << "plz" << 56;
        QTest::newRow("company list 1 city") << kCompanyList1 << "city" << 56;
        QTest::newRow("company list 2 city") << kCompanyList2 << "city" << 56;
        QTest::newRow("company list 1 telephone") << kCompanyList1 << "telephone" << 56;
        QTest::newRow("company list 2 telephone") << kCompanyList2 << "telephone" << 56;
        QTest::newRow("company list 1 telefax") << kCompanyList1 << "telefax" << 56;
        QTest::newRow("company list 2 telefax") << kCompanyList2 << "telefax" << 56;
        QTest::newRow("company list 1 mobile") << kCompanyList1 << "mobile" << 56;
        QTest::newRow("company list 2 mobile") << kCompanyList2 << "mobile" << 56;
        QTest::newRow("company list 1 email") << kCompanyList1 << "email" << 56;
        QTest::newRow("company list 2 email") << kCompanyList2 << "email" << 56;
        QTest::newRow("report list inspection_date") << kReportList << "inspection_date" << 13;
        QTest::newRow("report list inspection_time_from") << kReportList << "inspection_time_from" << 14;
    }
    void editorKindsByColumn()
    {
        QFETCH(int, model);
        QFETCH(QString, field);
        QFETCH(int, kind);
        // The rows only read the models: they share one diary.
        if (!m_kindsDiary) {
            m_kindsDiary = std::make_unique<DiaryFixture>();
            QVERIFY(m_kindsDiary->insert("entry", report(1, "001 (Entwurf)")));
            m_kindsDiary->document()->createModels();
        }
        MXVDocument* doc = m_kindsDiary->document();
        // The negative constants pick a company list or the report list; any other value is cast
        // to a section of report 1.
        MXVSqlTableModel* m = model == kCompanyList1   ? doc->modelCompany1()
                              : model == kCompanyList2 ? doc->modelCompany2()
                              : model == kReportList   ? doc->modelEntryAll()
                                                       : doc->modelEntrySection(Section(model), 1);
        QVERIFY(m);
        QTableView view;
        // The delegate is made for a view, and its columnKind maps a model column to its editor
        // kind.
        MXVItemDelegateBase* delegate = m->createItemDelegate(&view, 0);
        const int column = m->fieldIndex(field);
        QVERIFY(column >= 0);
        QCOMPARE(delegate->columnKind(column), kind);
        // fieldNameAt must map the column back to the field it was looked up by.
        QCOMPARE(m->fieldNameAt(column), field);
    }

    void checkBoxesAndEditorKinds()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(f.insert("addresslist", {{"id", 1}, {"name", "Verteiler"}}));
        QVERIFY(f.insert("addresslist_item", {{"id", 1}, {"addresslist_id", 1}, {"active", 1}, {"bcc", 0}}));
        // This item belongs to address list 2, so the model of list 1 must not show it.
        QVERIFY(f.insert("addresslist_item", {{"id", 2}, {"addresslist_id", 2}, {"active", 1}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* items = doc->modelAddresslistItem(1);
        // Item models are kept per address list: list 1 gives the same model twice, and list 2
        // gives another one.
        QCOMPARE(doc->modelAddresslistItem(1), items);
        QVERIFY(doc->modelAddresslistItem(2) != items);
        QCOMPARE(items->rowCount(), 1);

        const QModelIndex active = items->indexByField(0, "active");
        // Before any delegate exists, the active cell is not user-checkable, yet it reports its
        // check state and shows no text. Creating a delegate makes it checkable.
        QVERIFY(!(items->flags(active) & Qt::ItemIsUserCheckable));
        QCOMPARE(items->data(active, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(items->data(active, Qt::DisplayRole).toString(), QString());
        QTableView view;
        MXVItemDelegateBase* delegate = items->createItemDelegate(&view, 0);
        QVERIFY(items->flags(active) & Qt::ItemIsUserCheckable);
        // The delegate is parented to the model and keeps its view.
        QCOMPARE(delegate->parent(), items);
        QCOMPARE(delegate->view(), &view);
        QCOMPARE(delegate->columnKind(active.column()), 16); // display type 4 replaces the Bool kind 4
        // Unchecking through CheckStateRole stores false in the field.
        QVERIFY(items->setData(active, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(items->dataByRow(0, "active", Qt::EditRole).toBool(), false);

        MXVSqlTableModel* dfcy = doc->modelEntryDfcy(1);
        // Built with 3 as the second argument, the deficiency delegate gives the same kinds that
        // editorKindsByColumn expects with 0.
        MXVItemDelegateBase* d2 = dfcy->createItemDelegate(&view, 3);
        QCOMPARE(d2->columnKind(dfcy->fieldIndex("description")), 54);
        QCOMPARE(d2->columnKind(dfcy->fieldIndex("roomname")), 19);
        QCOMPARE(d2->columnKind(dfcy->fieldIndex("date")), 35);
        QCOMPARE(d2->columnKind(dfcy->fieldIndex("company_id")), 55);
        MXVSqlTableModel* aux = doc->modelEntryAuxiliaryservice(1);
        QCOMPARE(aux->createItemDelegate(&view, 0)->columnKind(aux->fieldIndex("description")), 22);

        // The model relays what its delegate reports.
        QSignalSpy hours(dfcy, &MXVSqlTableModel::hoursChangedByUser);
        emit d2->hoursChangedByUser(dfcy->index(0, 0));
        QCOMPARE(hours.count(), 1);
    }

    void reportDatesFollowEdits()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        QVERIFY(f.insert("entry", report(2, "002 (Entwurf)")));
        QVERIFY(f.insert("entry", report(3, "003 (Entwurf)")));
        f.document()->createModels();
        MXVAllEntryTableModel* reports = f.document()->modelEntryAll();
        QSignalSpy dates(reports, &MXVAllEntryTableModel::reportDatesChanged);
        QVERIFY(reports->setDataByRow(0, "inspection_date", QDate(2026, 4, 1)));
        QVERIFY(reports->setDataByRow(1, "inspection_date", QDate(2026, 4, 1)));
        QCOMPARE(dates.count(), 0); // only after the event loop ran
        // Both changes of the pass are announced together.
        QTRY_COMPARE(dates.count(), 1);
        // The signal lists the date of the first report and of the last: report 1's new date, then
        // report 3's unchanged day-3 date. Report 2's edit changes neither entry, yet it is part
        // of the same single signal.
        const QList<QDate> expected{QDate(2026, 4, 1), QDate(2026, 3, 3)};
        QCOMPARE(dates.at(0).at(0).value<QList<QDate>>(), expected);
        // Editing report 3 changes the last date, so a second signal follows with both new values.
        QVERIFY(reports->setDataByRow(2, "inspection_date", QDate(2026, 4, 2)));
        QTRY_COMPARE(dates.count(), 2);
        QCOMPARE(dates.at(1).at(0).value<QList<QDate>>(),
                 (QList<QDate>{QDate(2026, 4, 1), QDate(2026, 4, 2)}));
    }

    void reportListPasses()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001")));
        // Report 2 is locked but carries the draft mark; report 1 is unlocked without it. Building
        // the models strips the mark from the locked report and adds it to the unlocked one, as
        // the checks below show.
        QVERIFY(f.insert("entry", report(2, "002 (Entwurf)", 1)));
        // Report 3 has plain text with a line break in progress, a null tests value and plain text
        // in deficiencies.
        QVariantMap plain = report(3, "003a (Entwurf)");
        plain.insert("progress", "Erdarbeiten\nBeton");
        plain.insert("tests", QVariant(QVariant::String));
        plain.insert("deficiencies", "nur Text");
        QVERIFY(f.insert("entry", plain));
        f.document()->createModels();

        QCOMPARE(f.value("SELECT number FROM entry WHERE id = 1").toString(),
                 QStringLiteral("001 (Entwurf)"));
        QCOMPARE(f.value("SELECT number FROM entry WHERE id = 2").toString(), QStringLiteral("002"));
        QCOMPARE(f.value("SELECT number FROM entry WHERE id = 3").toString(),
                 QStringLiteral("003a (Entwurf)"));
        // Plain progress text becomes rich text that keeps its words and carries margin styling. A
        // null tests value becomes rich text too, while deficiencies keeps its plain text, so only
        // some columns are converted.
        const QString progress = f.value("SELECT progress FROM entry WHERE id = 3").toString();
        QVERIFY(Qt::mightBeRichText(progress));
        QVERIFY(progress.contains(QLatin1String("Erdarbeiten")));
        QVERIFY(progress.contains(QLatin1String("margin-top:0px")));
        QVERIFY(Qt::mightBeRichText(f.value("SELECT tests FROM entry WHERE id = 3").toString()));
        QCOMPARE(f.value("SELECT deficiencies FROM entry WHERE id = 3").toString(),
                 QStringLiteral("nur Text"));
        // Text that is already rich stays exactly as stored.
        QCOMPARE(f.value("SELECT progress FROM entry WHERE id = 1").toString(), QStringLiteral("<p>ok</p>"));

        // A second build over the converted diary changes nothing.
        f.document()->deleteModels();
        f.document()->createModels();
        QCOMPARE(f.value("SELECT progress FROM entry WHERE id = 3").toString(), progress);
    }

    void lastEntryRow_data()
    {
        // Each list gives report numbers in id order. row is the expected row of the last report,
        // number and letter are its parsed parts, and max is the greatest number.
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("max");
        QTest::newRow("empty") << QStringList() << -1 << -1 << QString() << 0;
        // 012, 012b, 012a: the same number, so the greatest letter wins, giving row 1, number 12
        // and letter b.
        QTest::newRow("greatest letter")
            << QStringList{"012 (Entwurf)", "012b (Entwurf)", "012a (Entwurf)"} << 1 << 12 << "b" << 12;
        QTest::newRow("higher number wins")
            << QStringList{"012 (Entwurf)", "012b (Entwurf)", "012a (Entwurf)", "013 (Entwurf)"} << 3 << 13
            << QString() << 13;
        // 005, 005c, 005: a letter ranks above no letter, so row 1 wins.
        QTest::newRow("letter beats none") << QStringList{"005", "005c", "005"} << 1 << 5 << "c" << 5;
        // Two equal numbers with the same letter: the earlier row, 0, stays the last report.
        QTest::newRow("earlier stays") << QStringList{"007a", "007a (Entwurf)"} << 0 << 7 << "a" << 7;
        // Numbers are compared by value, not as text, so 1000 beats 0999 and 0998z even without a
        // letter.
        QTest::newRow("wide numbers")
            << QStringList{"0999", "1000 (Entwurf)", "0998z"} << 1 << 1000 << QString() << 1000;
    }

    void lastEntryRow()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, row);
        QFETCH(int, number);
        QFETCH(QString, letter);
        QFETCH(int, max);
        DiaryFixture f;
        for (int i = 0; i < numbers.size(); ++i)
            QVERIFY(f.insert("entry", report(i + 1, numbers.at(i), numbers.at(i).contains('(') ? 0 : 1)));
        f.document()->createModels();
        // The outputs start at 99 and 'x', so the checks prove that the call writes both, even for
        // an empty diary (-1 and a null letter).
        int n = 99;
        QChar l = QLatin1Char('x');
        QCOMPARE(f.document()->getLastEntryRow(&n, &l), row);
        QCOMPARE(n, number);
        QCOMPARE(l.isNull() ? QString() : QString(l), letter);
        QCOMPARE(f.document()->getMaxEntryNumber(), max);
    }

    // A model that wrote inside a transaction that is rolled back shows the file's state again.
    void rollbackRereadsModels()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* concerns = doc->modelEntryConcern(1);
        {
            TransactionGuard guard(doc);
            QVERIFY(concerns->appendRecord({{"entry_id", 1}, {"description", "x"}, {"pos", 1}}) >= 0);
            QVERIFY(concerns->submitAllAndFetch());
            QCOMPARE(concerns->rowCount(), 1);
            // leaves without commit: a failure
        }
        // The rollback removes the row and the counter row the insert created, and the model,
        // having written inside the transaction, drops its row as well.
        QCOMPARE(f.count("entry_concern"), 0);
        QCOMPARE(concerns->rowCount(), 0);
        QCOMPARE(f.count("id_generator", "id_table = 'entry_concern'"), 0);
    }

    // A savepoint level that fails rolls back what it wrote alone; the
    // levels before it and the enclosing transaction stay.
    void savepointLevelRollsBackItsOwnWrites()
    {
        DiaryFixture f;
        QVERIFY(f.insert("entry", report(1, "001 (Entwurf)")));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* concerns = doc->modelEntryConcern(1);
        // The outer guard opens the transaction, and each inner guard opens a savepoint within it.
        TransactionGuard outer(doc);
        {
            TransactionGuard level(doc, TransactionGuard::Savepoint);
            QVERIFY(level.began());
            QVERIFY(concerns->appendRecord({{"entry_id", 1}, {"description", "bleibt"}, {"pos", 1}}) >= 0);
            QVERIFY(concerns->submitAllAndFetch());
            // Committing the savepoint keeps its row inside the still-open outer transaction.
            QVERIFY(level.commit());
        }
        {
            TransactionGuard level(doc, TransactionGuard::Savepoint);
            QVERIFY(concerns->appendRecord({{"entry_id", 1}, {"description", "geht"}, {"pos", 2}}) >= 0);
            QVERIFY(concerns->submitAllAndFetch());
            QCOMPARE(concerns->rowCount(), 2);
            // leaves without commit: a failure
        }
        // An abandoned savepoint does not mark the whole transaction as failed, so the outer
        // commit still goes through.
        QVERIFY(!doc->isTransactionFailed());
        QCOMPARE(concerns->rowCount(), 1);
        QCOMPARE(concerns->dataByRow(0, "description", Qt::EditRole).toString(), QStringLiteral("bleibt"));
        QVERIFY(outer.commit());
        QCOMPARE(f.value("SELECT group_concat(description) FROM entry_concern").toString(),
                 QStringLiteral("bleibt"));
        // The counter stays at 1, because the second row's id draw was rolled back with its
        // savepoint.
        QCOMPARE(f.value("SELECT id_counter FROM id_generator WHERE id_table = 'entry_concern'").toInt(), 1);
    }

    // The report list written a row at a time shows what the table holds,
    // row for row, whether it read back the written rows alone or (after a
    // removal) the whole table.
    void reportListReadsBackTheRowsItWrote()
    {
        DiaryFixture f;
        for (int id = 1; id <= 3; ++id)
            QVERIFY(f.insert("entry", report(id, QStringLiteral("00%1 (Entwurf)").arg(id))));
        QVERIFY(f.insert("id_generator", {{"id_table", "entry"}, {"id_counter", 3}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* entries = doc->modelEntryAll();
        // Every row as the model shows it; then what it shows after reading
        // the whole table again must be the same.
        auto shown = [&]() {
            entries->fetchAll();
            QStringList rows;
            for (int row = 0; row < entries->rowCount(); ++row) {
                QStringList values;
                for (int column = 0; column < entries->columnCount(); ++column)
                    values << entries->data(entries->index(row, column), Qt::EditRole).toString();
                rows << values.join('|');
            }
            return rows;
        };
        auto sameAsTable = [&]() {
            const QStringList before = shown();
            entries->select();
            return before == shown();
        };
        // A copy of the first report with a number and date of its own.
        QHash<QString, QVariant> appended;
        // The copy takes every field of row 0 except id, so its id comes from the generator; with
        // the counter at 3 that is id 4, as rowById shows below.
        const QSqlRecord first = entries->record(0);
        for (int i = 0; i < first.count(); ++i)
            if (first.fieldName(i) != "id")
                appended.insert(first.fieldName(i), first.value(i));
        appended.insert("number", "004 (Entwurf)");
        appended.insert("inspection_date", QDate(2026, 3, 9));
        for (const char* time : {"inspection_time_from", "inspection_time_to", "env_time"})
            appended.insert(time, QTime(7, 30));
        const int row = entries->appendRecord(appended);
        QVERIFY(row >= 0);
        QVERIFY(entries->setDataByRow(1, "number", "002a (Entwurf)"));
        // One submit writes both the new row and the changed number of report 2.
        QVERIFY(entries->submitAllAndFetchChanged());
        // Written past the model after the submit: the row read back shows it.
        QVERIFY(f.db()
                    .exec("UPDATE entry SET import_version = '2016-01-01 12:00:00' WHERE id = 4")
                    .lastError()
                    .type() == QSqlError::NoError);
        QVERIFY(entries->setDataByRow(row, "notice", "<p>neu</p>"));
        QVERIFY(entries->submitAllAndFetchChanged());
        QVERIFY(!entries->isDirty());
        // Rows keep their ids: report 4 sits at the row appendRecord returned, and report 2 at row
        // 1.
        QCOMPARE(entries->rowById(4), row);
        QCOMPARE(entries->rowById(2), 1);
        QVERIFY(sameAsTable());

        // After report 1 is removed the rows move up, so id 1 is gone (-1) and report 4 is now row
        // 2.
        QVERIFY(entries->removeRows(0, 1));
        QVERIFY(entries->submitAllAndFetchChanged());
        QCOMPARE(entries->rowCount(), 3);
        QCOMPARE(entries->rowById(1), -1);
        QCOMPARE(entries->rowById(4), 2);
        QVERIFY(sameAsTable());
    }

    // A report row replaced by one with the same id: given new values where it
    // stands, or removed and appended anew. The file must end the same.
    void overwrittenRowIsStoredAsAppendedAnew_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("removed and appended") << false;
        QTest::newRow("overwritten in place") << true;
    }

    void overwrittenRowIsStoredAsAppendedAnew()
    {
        QFETCH(bool, overwrite);
        DiaryFixture f;
        for (int id = 1; id <= 3; ++id)
            QVERIFY(f.insert("entry", report(id, QStringLiteral("00%1").arg(id))));
        QVERIFY(f.insert("id_generator", {{"id_table", "entry"}, {"id_counter", 3}}));
        // Stored in another form than the model writes, and a field the new
        // values leave out.
        QVERIFY(f.db()
                    .exec("UPDATE entry SET creation_date = '2015-03-10T08:00:00', user_id = 'A', "
                          "progress_audio_id = 7 WHERE id = 2")
                    .lastError()
                    .type() == QSqlError::NoError);
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* entries = doc->modelEntryAll();
        QHash<QString, QVariant> values;
        // The values start from report 2 as the model reads it. progress_audio_id is left out, so
        // the write must clear it, and creation_date is given as a date-time instead of the stored
        // text. Both branches must end with the same stored row.
        const QSqlRecord old = entries->record(1);
        for (int i = 0; i < old.count(); ++i)
            values.insert(old.fieldName(i), old.value(i));
        values.remove("id");
        values.remove("progress_audio_id");
        values.insert("number", "002a");
        values.insert("creation_date", QDateTime(QDate(2015, 3, 10), QTime(8, 0)));
        values.insert("tests", QVariant(QVariant::String));
        for (const char* time : {"inspection_time_from", "inspection_time_to", "env_time"})
            values.insert(time, QTime(7, 30));

        QSignalSpy resets(entries, &QAbstractItemModel::modelReset);
        if (overwrite) {
            // One branch gives row 1 new values where it stands; the other removes the row and
            // appends one with the same id 2.
            QVERIFY(entries->overwriteRecord(1, values));
        } else {
            QVERIFY(entries->removeRows(1, 1));
            values.insert("id", 2);
            QVERIFY(entries->appendRecord(values) >= 0);
        }
        QVERIFY(entries->submitAllAndFetchChanged());
        QVERIFY(!entries->isDirty());
        QCOMPARE(entries->rowCount(), 3);
        QCOMPARE(entries->rowById(2), 1);
        QCOMPARE(entries->dataByRow(1, "number").toString(), QString("002a"));
        // In place, the row is read back alone.
        QCOMPARE(resets.count(), overwrite ? 0 : 1);
        QStringList columns;
        // quote() makes SQLite print each value in its stored form, so text, numbers and NULL can
        // be told apart in the comparison.
        for (int i = 0; i < old.count(); ++i)
            columns << QStringLiteral("quote(%1)").arg(old.fieldName(i));
        QSqlQuery stored = f.db().exec(QStringLiteral("SELECT %1 FROM entry WHERE id = 2")
                                           .arg(columns.join(QStringLiteral(" || '|' || "))));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(),
                 QString("2|0|NULL|NULL|'002a'|'2026-03-02'|'07:30:00.000'|'07:30:00.000'|'07:30:00.000'|"
                         "''|''|''|''|''|'<p>ok</p>'|''|NULL|'<p>ok</p>'|'<p>ok</p>'|0|'<p>ok</p>'|0|0|NULL|"
                         "'A'|'2015-03-10T08:00:00.000'|NULL|NULL"));

        // Given values that were taken back leave the next write a plain update.
        QVERIFY(entries->overwriteRecord(2, {{"number", "003b"}}));
        entries->revertAll();
        QVERIFY(entries->setDataByRow(2, "notice", "<p>neu</p>"));
        QVERIFY(entries->submitAllAndFetchChanged());
        QCOMPARE(f.value("SELECT number || progress FROM entry WHERE id = 3").toString(),
                 QString("003 (Entwurf)<p>ok</p>"));
    }

    // Every NOT NULL text column of the diary, read from the schema itself, so
    // that a column added later is covered too: a null text given through a
    // model, in a changed row and in a new one, is stored as an empty text.
    void nullTextsAreStoredEmpty_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariantMap>("required"); // the table's other NOT NULL columns, given values
        const QString name = QStringLiteral("schema");
        {
            // A separately named connection to an in-memory database, built from the same create
            // script, lets the schema be read without a fixture. The inner braces end every
            // QSqlDatabase copy before removeDatabase runs.
            QSqlDatabase schema = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            schema.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(schema.open());
            QString error;
            QCOMPARE(MXVSqlScript::execute(
                         schema, QStringLiteral(":/MXVDatabase/Resources/database_create.sql"), &error),
                     MXVSqlScript::Done);
            QStringList tables;
            QSqlQuery query(schema);
            QVERIFY(query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                              "NOT LIKE 'sqlite_%' ORDER BY name")));
            while (query.next())
                tables << query.value(0).toString();
            int rows = 0;
            for (const QString& table : qAsConst(tables)) {
                QStringList texts;
                QVariantMap required;
                QVERIFY(query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
                while (query.next()) {
                    if (!query.value(3).toBool() || query.value(5).toInt() != 0)
                        continue;
                    const QString column = query.value(1).toString();
                    const QString type = query.value(2).toString().toUpper();
                    // SQLite's rule for a column of text affinity.
                    if (!type.contains(QLatin1String("INT")) &&
                        (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
                         type.contains(QLatin1String("TEXT"))))
                        texts << column;
                    else if (!query.value(4).isNull())
                        continue;
                    else if (type.contains(QLatin1String("INT")) || type == QLatin1String("REAL"))
                        required.insert(column, 0);
                    else if (type == QLatin1String("BLOB"))
                        required.insert(column, QByteArray("x"));
                    else
                        required.insert(column, QStringLiteral("2026-12-14"));
                }
                // One data row per text column: the other text columns get "alt", so only the
                // tested one is null.
                for (const QString& column : qAsConst(texts)) {
                    QVariantMap others = required;
                    for (const QString& other : qAsConst(texts)) {
                        if (other != column)
                            others.insert(other, QStringLiteral("alt"));
                    }
                    QTest::addRow("%s.%s", qPrintable(table), qPrintable(column))
                        << table << column << others;
                    ++rows;
                }
            }
            // The lower bound makes sure the script actually loaded, instead of the data silently
            // shrinking to a few rows.
            QVERIFY(rows > 40);
        }
        QSqlDatabase::removeDatabase(name);
    }

    void nullTextsAreStoredEmpty()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariantMap, required);
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVariantMap stored = required;
        stored.insert(column, QStringLiteral("alt"));
        QVERIFY(f.insert(table, stored));

        // A bare TypeMeta model on the table, with no report or type filter, lets every table be
        // tested the same way.
        MXVSqlTableModel model(MXVSqlTableModel::TypeMeta, f.document(), f.db());
        model.setTable(table);
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 1);
        const QVariant nullText(QVariant::String);
        // Row 0's stored value is changed to a null text, and a second row is appended with a null
        // text in the same column.
        QVERIFY(model.setDataByRow(0, column, nullText));
        QHash<QString, QVariant> values;
        for (auto it = required.cbegin(); it != required.cend(); ++it)
            values.insert(it.key(), it.value());
        values.insert(column, nullText);
        QCOMPARE(model.appendRecord(values), 1);
        QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));

        // Both rows must have type text and an empty value, so each null was stored as empty text
        // and not as NULL.
        QCOMPARE(f.value(QStringLiteral("SELECT group_concat(typeof(%1) || ':' || %1, ',') FROM %2")
                             .arg(column, table))
                     .toString(),
                 QStringLiteral("text:,text:"));
    }
};

RVZ_TEST_MAIN(TestTableModels)
#include "tst_tablemodels.moc"

#include "DamagedPage.h"
#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "sync/MXVReportSynchronisation.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtDebug>

namespace {

struct MasterData
{
    DiaryFixture diary;
    QTemporaryDir dir;
    std::unique_ptr<ExchangeFileWriter> file;
    MessageBoxRecorder boxes;

    // The diary: project 1, persons 1 and 2, firms 3 and 12, company counter
    // at counter; with a category for company7, company 7 too.
    explicit MasterData(qint64 counter = 12, int frozen = 0, int company7 = 0)
    {
        if (company7 != 0)
            diary.insert("company", {{"id", 7}, {"category", company7}, {"company", "Wechsel"}, {"pos", 9}});
        diary.insert("mxv", {{"id", 1}, {"name", "Alt"}, {"email_subject", "bleibt"}});
        diary.insert("company", {{"id", 1}, {"category", 1}, {"lastname", "Maier"}, {"pos", 1}});
        diary.insert("company", {{"id", 2}, {"category", 1}, {"lastname", "Huber"}, {"pos", 2}});
        diary.insert("company", {{"id", 3}, {"category", 2}, {"company", "Bau AG"}, {"pos", 1}});
        diary.insert("company", {{"id", 12}, {"category", 2}, {"company", "Dach KG"}, {"pos", 2}});
        for (int i = 0; i < frozen; ++i)
            diary.insert("company",
                         {{"id", 20 + i}, {"category", -2}, {"company", "Bau AG"}, {"pos", 3 + i}});
        diary.insert("id_generator", {{"id_table", "company"}, {"id_counter", counter}});
        diary.document()->createModels();
        file = std::make_unique<ExchangeFileWriter>(dir.filePath("fixture.0000000000000000001.bed"),
                                                    "fixture.bb2");
    }

    void project(qint64 id = 1)
    {
        file->insert("mxv", {{"id", id},
                             {"name", " Neu "},
                             {"headline_left", QVariant()},
                             {"headline_center", "M"},
                             {"headline_right", "R"},
                             {"footer_left", "FL"},
                             {"footer_center", "FC"},
                             {"footer_right", "FR"},
                             {"createdate", "2015-01-01T00:00:00"}});
    }

    void company(qint64 id, qint64 category, const QString& name)
    {
        file->insert("company", {{"id", id},
                                 {"category", category},
                                 {"type", "Typ"},
                                 {"company", name},
                                 {"firstname", QVariant()},
                                 {"lastname", "  Nachname  "},
                                 {"pos", id}});
    }

    int merge(bool* imported)
    {
        MXVReportSynchronisation engine(diary.document());
        return engine.importMasterData(file->db(), file->path(), imported);
    }

    // A firm added to the diary's list as the company list's "+" does, with an
    // id from the counter: its id in the diary, or -1.
    qint64 addFirm()
    {
        MXVSqlTableModel* firms = diary.document()->modelCompany2();
        QHash<QString, QVariant> added{{"category", 2}, {"company", "Neu"}, {"pos", 3}};
        for (const char* text : {"type", "firstname", "lastname", "street", "plz", "city", "telephone",
                                 "telefax", "mobile", "email"})
            added.insert(text, QString(""));
        QString error;
        if (firms->appendRecord(added) < 0 || !firms->submitAllAndFetch(&error)) {
            qWarning() << "adding a firm:" << error;
            return -1;
        }
        return diary.value("SELECT id FROM company WHERE company = 'Neu'").toLongLong();
    }

    qint64 counter() const
    {
        return diary.value("SELECT id_counter FROM id_generator WHERE id_table = 'company'").toLongLong();
    }
    QString ids() const
    {
        QSqlQuery q(diary.db());
        q.exec("SELECT id FROM company ORDER BY id");
        QStringList list;
        while (q.next())
            list << q.value(0).toString();
        return list.join(',');
    }
};

} // namespace

class TestMasterDataMerge : public QObject
{
    Q_OBJECT

private slots:
    void merged()
    {
        MasterData m;
        m.project();
        m.company(5, 1, "Planer");
        m.company(7, 2, " Elektro ");
        m.company(8, -2, "Elektro alt");
        bool imported = false;
        QCOMPARE(m.merge(&imported), 0);
        QVERIFY(imported);
        QCOMPARE(m.ids(), QString("5,7,8"));
        QCOMPARE(m.diary.value("SELECT name FROM mxv").toString(), QString(" Neu "));
        QCOMPARE(m.diary.value("SELECT headline_left FROM mxv").toString(), QString(""));
        QCOMPARE(m.diary.value("SELECT email_subject FROM mxv").toString(), QString("bleibt"));
        QCOMPARE(m.diary.value("SELECT company FROM company WHERE id = 7").toString(), QString("Elektro"));
        QCOMPARE(m.diary.value("SELECT lastname FROM company WHERE id = 7").toString(), QString("Nachname"));
        QCOMPARE(m.diary.value("SELECT firstname FROM company WHERE id = 7").toString(), QString(""));
        // The counter never goes down: ids up to 12 were handed out here.
        QCOMPARE(m.counter(), Q_INT64_C(12));
        QCOMPARE(m.diary.document()->modelCompany2()->rowCount(), 2);
    }

    void counterTakesTheHigher_data()
    {
        QTest::addColumn<int>("diaryCounter");
        QTest::addColumn<int>("expected");
        QTest::newRow("file higher") << 30 << 50;
        QTest::newRow("diary higher") << 80 << 80;
    }
    void counterTakesTheHigher()
    {
        QFETCH(int, diaryCounter);
        QFETCH(int, expected);
        MasterData m(diaryCounter);
        m.project();
        m.company(5, 1, "Planer");
        m.company(50, 3, "Unbekannt");
        bool imported = false;
        QCOMPARE(m.merge(&imported), 0);
        QCOMPARE(m.ids(), QString("5"));
        QCOMPARE(m.counter(), qint64(expected));
    }

    void refused_data()
    {
        QTest::addColumn<int>("diaryFrozen");
        QTest::addColumn<int>("fileFrozen");
        QTest::addColumn<bool>("withProject");
        QTest::addColumn<qint64>("projectId");
        QTest::addColumn<int>("result");
        QTest::newRow("fewer frozen copies") << 2 << 1 << true << Q_INT64_C(1) << 1;
        QTest::newRow("companies without project") << 0 << 0 << false << Q_INT64_C(1) << 1;
        QTest::newRow("other project") << 0 << 0 << true << Q_INT64_C(2) << 3;
        // Compared whole, not by its lower 32 bits.
        QTest::newRow("other project, 2^32 + 1") << 0 << 0 << true << (Q_INT64_C(1) << 32) + 1 << 3;
        QTest::newRow("nothing in the file") << 0 << -1 << false << Q_INT64_C(1) << 0;
    }
    void refused()
    {
        QFETCH(int, diaryFrozen);
        QFETCH(int, fileFrozen);
        QFETCH(bool, withProject);
        QFETCH(qint64, projectId);
        QFETCH(int, result);
        MasterData m(12, diaryFrozen);
        if (withProject)
            m.project(projectId);
        if (fileFrozen >= 0) {
            m.company(5, 1, "Planer");
            for (int i = 0; i < fileFrozen; ++i)
                m.company(30 + i, -2, "Alt");
        }
        const QString before = m.diary.dump();
        bool imported = true;
        QCOMPARE(m.merge(&imported), result);
        QVERIFY(!imported);
        QCOMPARE(m.diary.dump(), before);
        if (result == 1) {
            QCOMPARE(m.boxes.last().title, QStringLiteral("Synchronisationsfehler"));
        }
    }

    // The diary takes over the file's company ids and counts them in 32
    // bits. A company id it cannot hold (of any category, as every id counts
    // for the counter), or a counter past its ids, refuses the file as a
    // database error does: nothing changes, and the next company added to a
    // list still finds a free id.
    void idsThatDoNotFit_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<qint64>("diaryCounter");
        const qint64 high = Q_INT64_C(1) << 32;
        QTest::newRow("2^32 + 7") << high + 7 << Q_INT64_C(2) << Q_INT64_C(12);
        QTest::newRow("2^31") << Q_INT64_C(2147483648) << Q_INT64_C(2) << Q_INT64_C(12);
        QTest::newRow("2^32") << high << Q_INT64_C(1) << Q_INT64_C(12);
        QTest::newRow("-2^31 - 1") << Q_INT64_C(-2147483649) << Q_INT64_C(-1) << Q_INT64_C(12);
        QTest::newRow("2^32 + 50, another category") << high + 50 << Q_INT64_C(3) << Q_INT64_C(12);
        QTest::newRow("a diary counter of 2^32 + 7") << Q_INT64_C(7) << Q_INT64_C(2) << high + 7;
        // No id would be left for the next company.
        QTest::newRow("2^31 - 1") << Q_INT64_C(2147483647) << Q_INT64_C(2) << Q_INT64_C(12);
        // The ids above the file's must leave room for the companies the user
        // and the imports add afterwards: an import adds up to 100,000.
        QTest::newRow("2^31 - 2, one id left") << Q_INT64_C(2147483646) << Q_INT64_C(2) << Q_INT64_C(12);
        QTest::newRow("99,999 ids left") << Q_INT64_C(2147383648) << Q_INT64_C(1) << Q_INT64_C(12);
        QTest::newRow("99,999 ids left, another category")
            << Q_INT64_C(2147383648) << Q_INT64_C(3) << Q_INT64_C(12);
    }
    void idsThatDoNotFit()
    {
        QFETCH(qint64, id);
        QFETCH(qint64, category);
        QFETCH(qint64, diaryCounter);
        MasterData m(diaryCounter);
        m.project();
        m.company(5, 1, "Planer");
        m.company(id, category, "Weit");
        m.company(6, 2, "Elektro");
        const QString before = m.diary.dump();
        bool imported = true;
        QCOMPARE(m.merge(&imported), 2);
        QVERIFY(!imported);
        QCOMPARE(m.diary.dump(), before);
        QCOMPARE(m.boxes.last().title, QStringLiteral("Datenbankfehler"));
        // The box names the number that does not fit.
        const qint64 named = diaryCounter > 12 ? diaryCounter : id;
        QVERIFY2(m.boxes.last().text.contains(QString::number(named)), qPrintable(m.boxes.last().text));
        QCOMPARE(m.diary.document()->modelCompany1()->rowCount(), 2);
        QCOMPARE(m.diary.document()->modelCompany2()->rowCount(), 2);
        if (diaryCounter > 12)
            return;
        // A company added to a list takes the next id of the counter.
        QCOMPARE(m.addFirm(), Q_INT64_C(13));
        QCOMPARE(m.counter(), Q_INT64_C(13));
    }

    // The highest company id a file may bring leaves 100,000 ids for what is
    // added afterwards. Only the file's ids are held to that: a diary whose
    // own counter is higher still takes the file, and its counter stays.
    void highestIdThatLeavesRoom_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("diaryCounter");
        QTest::addColumn<qint64>("counter");
        QTest::newRow("100,000 ids left") << Q_INT64_C(2147383647) << Q_INT64_C(12) << Q_INT64_C(2147383647);
        QTest::newRow("a diary counter above")
            << Q_INT64_C(7) << Q_INT64_C(2147483000) << Q_INT64_C(2147483000);
    }
    void highestIdThatLeavesRoom()
    {
        QFETCH(qint64, id);
        QFETCH(qint64, diaryCounter);
        QFETCH(qint64, counter);
        MasterData m(diaryCounter);
        m.project();
        m.company(id, 2, "Weit");
        bool imported = false;
        QCOMPARE(m.merge(&imported), 0);
        QVERIFY(imported);
        QCOMPARE(m.counter(), counter);
        QCOMPARE(m.addFirm(), counter + 1);
        QCOMPARE(m.diary.count("company", "id < 1"), 0);
    }

    // A category that agrees with 1 or 2 only in its lower 32 bits is
    // another category: not appended, though its id counts for the counter.
    // A position arrives whole.
    void categoriesAndPositionsWhole()
    {
        const qint64 high = Q_INT64_C(1) << 32;
        MasterData m;
        m.project();
        m.company(5, 1, "Planer");
        m.file->insert("company", {{"id", 20}, {"category", high + 1}, {"company", "Fremd"}, {"pos", 1}});
        m.file->insert("company", {{"id", 9}, {"category", high + 2}, {"company", "Fremd"}, {"pos", 2}});
        m.file->insert("company", {{"id", 11}, {"category", 2}, {"company", "Weit"}, {"pos", high + 3}});
        bool imported = false;
        QCOMPARE(m.merge(&imported), 0);
        QVERIFY(imported);
        QCOMPARE(m.ids(), QString("5,11"));
        QCOMPARE(m.diary.value("SELECT pos FROM company WHERE id = 11").toLongLong(), high + 3);
        QCOMPARE(m.counter(), Q_INT64_C(20));
    }

    void emptyCompanyList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("ids");
        QTest::newRow("keep") << int(QMessageBox::No) << "1,2,3,12";
        QTest::newRow("delete") << int(QMessageBox::Yes) << "";
    }
    void emptyCompanyList()
    {
        QFETCH(int, answer);
        QFETCH(QString, ids);
        MasterData m;
        m.project();
        m.boxes.enqueue(QMessageBox::StandardButton(answer));
        bool imported = false;
        QCOMPARE(m.merge(&imported), 0);
        QVERIFY(imported);
        QCOMPARE(m.boxes.requests().first().title, QStringLiteral("Stammdaten Synchronisation"));
        QCOMPARE(m.boxes.requests().first().buttonTexts.value(QMessageBox::Yes),
                 QStringLiteral("Firmenliste löschen"));
        QCOMPARE(m.ids(), ids);
        QCOMPARE(m.counter(), Q_INT64_C(12));
        QCOMPARE(m.diary.value("SELECT name FROM mxv").toString(), QString(" Neu "));
    }

    // A company the app moved to the other list, or an id both sides handed
    // out, one as a person and one as a firm.
    void companyMovedBetweenLists_data()
    {
        QTest::addColumn<int>("inDiary");
        QTest::addColumn<int>("inFile");
        QTest::newRow("firm becomes person") << 2 << 1;
        QTest::newRow("person becomes firm") << 1 << 2;
        QTest::newRow("frozen firm becomes frozen person") << -2 << -1;
    }
    void companyMovedBetweenLists()
    {
        QFETCH(int, inDiary);
        QFETCH(int, inFile);
        MasterData m(12, 0, inDiary);
        m.project();
        m.company(5, 1, "Planer");
        m.company(7, inFile, "Gewechselt");
        m.company(12, 2, "Dach KG");
        bool imported = false;
        QCOMPARE(m.merge(&imported), 0);
        QVERIFY(imported);
        QVERIFY(!m.boxes.hasTitle("Datenbankfehler"));
        QCOMPARE(m.ids(), QString("5,7,12"));
        QCOMPARE(m.diary.value("SELECT category FROM company WHERE id = 7").toInt(), inFile);
        QCOMPARE(m.diary.value("SELECT company FROM company WHERE id = 7").toString(), QString("Gewechselt"));
        QCOMPARE(m.diary.value("SELECT name FROM mxv").toString(), QString(" Neu "));
        QCOMPARE(m.diary.document()->modelCompany1()->rowCount(), inFile == 1 || inFile == -1 ? 2 : 1);
        QCOMPARE(m.diary.document()->modelCompany2()->rowCount(), inFile == 2 || inFile == -2 ? 2 : 1);
        // The next file merges as well.
        m.file = std::make_unique<ExchangeFileWriter>(m.dir.filePath("fixture.0000000000000000002.bed"),
                                                      "fixture.bb2");
        m.project();
        m.company(7, inDiary, "Zurück");
        QCOMPARE(m.merge(&imported), 0);
        QCOMPARE(m.ids(), QString("7"));
        QCOMPARE(m.diary.value("SELECT category FROM company WHERE id = 7").toInt(), inDiary);
    }

    // A read of the file that fails is neither an empty table nor the end
    // of one, nor a project row missing: a damaged page of a table (its
    // count fails) or of the chain of pages that holds the middle of one
    // row's long text (only the read of that row reaches it) merges nothing
    // and asks nothing;
    // the diary stays as it was, and the table that could not be read is
    // named.
    void readErrorLeavesTheDiaryAsBefore_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("table");
        QTest::newRow("a damaged company page") << "company"
                                                << "company";
        QTest::newRow("a damaged project page") << "mxv"
                                                << "mxv";
        QTest::newRow("a damaged page of the last company's street") << "Mitte der Straße"
                                                                     << "company";
        QTest::newRow("a damaged page of the project's footer") << "Mitte der Fußzeile"
                                                                << "mxv";
    }
    void readErrorLeavesTheDiaryAsBefore()
    {
        QFETCH(QString, damage);
        QFETCH(QString, table);
        MasterData m;
        QVERIFY(
            m.file->insert("mxv", {{"id", 1},
                                   {"name", "Neu"},
                                   {"footer_left", QString("Fußzeile ").repeated(500) + "Mitte der Fußzeile" +
                                                       QString("Fußzeile ").repeated(700)},
                                   {"createdate", "2015-01-01T00:00:00"}}) > 0);
        for (int id = 30; id < 130; ++id)
            m.company(id, 2, QString("Firma %1").arg(id));
        QVERIFY(m.file->insert("company", {{"id", 200},
                                           {"category", 2},
                                           {"company", "Lang"},
                                           {"street", QString("Straße ").repeated(625) + "Mitte der Straße" +
                                                          QString("Straße ").repeated(875)},
                                           {"pos", 200}}) > 0);
        m.file->close();
        if (damage == table)
            QVERIFY(DamagedPage::damageLastLeafOf(m.file->path(), table));
        else
            QVERIFY(DamagedPage::damagePageHolding(m.file->path(), damage.toUtf8()));
        const QString before = m.diary.dump();
        bool imported = true;
        int result = -1;
        {
            NamedConnection file(QStringLiteral("DAMAGED"), m.file->path(),
                                 QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(file.isOpen());
            MXVReportSynchronisation engine(m.diary.document());
            result = engine.importMasterData(file.db(), m.file->path(), &imported);
        }
        QCOMPARE(result, 2);
        QVERIFY(!imported);
        QCOMPARE(m.diary.dump(), before);
        QCOMPARE(m.boxes.count(), 1);
        QCOMPARE(m.boxes.last().title, QStringLiteral("Datenbankfehler"));
        QVERIFY2(m.boxes.last().text.startsWith("Die Tabelle '" + table + "' der Datei\n" + m.file->path()),
                 qPrintable(m.boxes.last().text));
        // The models show the diary's state.
        QCOMPARE(m.diary.document()->modelCompany2()->rowCount(), 2);
    }

    // A failure after the project row leaves the diary as it was: project
    // row, both lists and the counter.
    void failureLeavesTheDiaryAsBefore_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("removing a company")
            << "BEFORE DELETE ON company WHEN OLD.id = 12 BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END";
        QTest::newRow("writing a company") << "BEFORE INSERT ON company WHEN NEW.company = 'kaputt' BEGIN "
                                              "SELECT RAISE(ABORT, 'abgelehnt'); END";
        QTest::newRow("the counter")
            << "BEFORE UPDATE ON id_generator BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END";
    }
    void failureLeavesTheDiaryAsBefore()
    {
        QFETCH(QString, trigger);
        MasterData m(12, 0, 2);
        m.project();
        m.company(5, 1, "Planer");
        m.company(7, 1, "Gewechselt");
        m.company(60, 2, "kaputt");
        QSqlQuery q(m.diary.db());
        QVERIFY(q.exec("CREATE TRIGGER refuse " + trigger));
        const QString before = m.diary.dump();
        bool imported = true;
        QCOMPARE(m.merge(&imported), 2);
        QVERIFY(!imported);
        QCOMPARE(m.diary.dump(), before);
        QCOMPARE(m.diary.value("SELECT name FROM mxv").toString(), QString("Alt"));
        QVERIFY(m.boxes.hasTitle("Datenbankfehler") || m.boxes.hasTitle("Synchronisationsfehler"));
        // The models show the diary's state again.
        QCOMPARE(m.diary.document()->modelCompany1()->rowCount(), 2);
        QCOMPARE(m.diary.document()->modelCompany2()->rowCount(), 3);
        const int row = m.diary.document()->modelMxv()->rowById(1);
        QCOMPARE(m.diary.document()->modelMxv()->dataByRow(row, "name", Qt::EditRole).toString(),
                 QString("Alt"));
    }
};

RVZ_TEST_MAIN(TestMasterDataMerge)
#include "tst_masterdatamerge.moc"

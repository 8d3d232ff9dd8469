// A company filter takes the rows of locked reports too: locking points their
// rows to frozen copies of the companies, which a chosen company stands for.
#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/CompanyFilter.h"
#include "document/NamedConnection.h"
#include "print/lists/ListPrintJob.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

// Report ids: report 1 is written with locked 0 and report 2 with locked 1.
constexpr int OpenReport = 1;
constexpr int LockedReport = 2;
// Ids of the live companies. X and Y are firms (category 2). Person has category 1 but the same
// company name and type as X, so only the category and last name tell it apart.
constexpr int X = 1;
constexpr int Y = 2;
constexpr int Person = 3;

} // namespace

// Builds one diary with live companies, their frozen copies, and rows of an open and a locked
// report in three tables. It then checks both the id expansion done by companyIdsWithFrozenCopies
// and the list printouts that rely on it.
class TestFrozenCompanyFilter : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> m_diary;
    QTemporaryDir m_out;

    // Forwards to the fixture diary; false when the row could not be written.
    bool insert(const QString& table, const QVariantMap& values) { return m_diary->insert(table, values); }

    // The pages of the printout of a kind filtered to the companies, as text.
    QString printFiltered(int kind, const QList<int>& companies)
    {
        // The recorder stays alive for the whole run, so any message box the printout raises is
        // recorded.
        MessageBoxRecorder boxes;
        return pdfPageTexts(runFiltered(kind, companies)).join(QLatin1Char('\n'));
    }
    // Runs the printout of a kind filtered to the companies into a PDF; its path.
    QString runFiltered(int kind, const QList<int>& companies)
    {
        // The file name carries the kind and the first company id: kind 0 for X gives
        // "list0-1.pdf". An empty list gives value(0) = 0.
        const QString name = QStringLiteral("list%1-%2.pdf").arg(kind).arg(companies.value(0));
        const QString path = m_out.filePath(name);
        // The path is queued on the file dialog recorder as the answer to the printout's file
        // choice.
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        DesktopRecorder desktop;
        ListPrintJob job;
        job.kind = kind;
        // Output mode 1 is what the dialog's PDF button hands over; its print button hands over 0.
        job.outputMode = 1;
        // The same flags the dialog hands over for all reports with the company filter on and rows
        // without a company left out. "11" is the sort it hands over for the first criterion,
        // ascending.
        job.filterFlags = bits("001");
        job.sortFlags = bits("11");
        job.companyIds = companies;
        // The deficiency list's column fractions, as the dialog hands them over; they add up to 1.
        job.fractions = {0.28, 0.28, 0.2, 0.24};
        job.pdfName = name;
        job.pdfFolder = m_out.path();
        // Run with no parent object; the PDF lands at the path queued above.
        runListPrintout(nullptr, job);
        return path;
    }

private slots:
    void initTestCase()
    {
        // The printouts format dates and numbers by the default locale, and the printed texts the
        // tests look for are German.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(m_diary->isValid());
        QVERIFY(m_out.isValid());
        // Category -2 marks a frozen copy of a firm and -1 the person's copy. Copy 11 has extra
        // blanks around its name and type, and copiesOfTheChosen still expects it for X.
        const auto company = [](int id, int category, const char* name, const char* type, const char* last) {
            return QVariantMap{{"id", id},     {"category", category}, {"company", name},
                               {"type", type}, {"lastname", last},     {"firstname", ""}};
        };
        // X, Y and a person named like X, each with the frozen copy its locked report keeps.
        for (const QVariantMap& row :
             {company(X, 2, "Xaver Bau", "Rohbau", ""), company(Y, 2, "Ypsilon GmbH", "Trockenbau", ""),
              company(Person, 1, "Xaver Bau", "Rohbau", "Meier"),
              company(11, -2, " Xaver Bau", "Rohbau ", ""), company(12, -2, "Ypsilon GmbH", "Trockenbau", ""),
              company(13, -1, "Xaver Bau", "Rohbau", "Meier")})
            QVERIFY(insert(QStringLiteral("company"), row));
        // The open report, written with locked 0.
        QVERIFY(insert(
            QStringLiteral("entry"),
            {{"id", OpenReport}, {"number", "001"}, {"inspection_date", "2025-03-03"}, {"locked", 0}}));
        // The locked report, written with locked 1; its rows point at the frozen copies 11 and 12,
        // not at X and Y.
        QVERIFY(insert(
            QStringLiteral("entry"),
            {{"id", LockedReport}, {"number", "002"}, {"inspection_date", "2025-03-10"}, {"locked", 1}}));
        struct Row
        {
            int entry;
            int company;
            const char* text;
        };
        // X's live row in the open report, the frozen X and Y rows in the locked one, and a row of
        // the person's frozen copy in the open report. Each text suffix shows which row reached a
        // printout.
        const Row rows[] = {{OpenReport, X, "Xoben"},
                            {LockedReport, 11, "Xgesperrt"},
                            {LockedReport, 12, "Ygesperrt"},
                            {OpenReport, 13, "Personzeile"}};
        // Counts 1 to 4 over the rows; it serves as each row's position and as the staffing row's
        // person count.
        int pos = 0;
        for (const Row& row : rows) {
            ++pos;
            // Type 4 is the progress row type the deficiency list prints, the same type the dialog
            // tests use for their deficiency rows.
            QVERIFY(insert(QStringLiteral("entry_progress"),
                           {{"entry_id", row.entry},
                            {"company_id", row.company},
                            {"type", 4},
                            {"pos", pos},
                            {"description", QString("Riss %1").arg(row.text)}}));
            // The staffing rows; their comment carries the same suffix, so the staffing printout
            // can be checked the same way.
            QVERIFY(insert(QStringLiteral("entry_workforce"),
                           {{"entry_id", row.entry},
                            {"company_id", row.company},
                            {"pos", pos},
                            {"person_count", pos},
                            {"comment", QString("Kolonne %1").arg(row.text)}}));
            // The equipment rows, with the suffix joined to "Gerät" without a blank.
            QVERIFY(
                insert(QStringLiteral("entry_equipment"), {{"entry_id", row.entry},
                                                           {"company_id", row.company},
                                                           {"pos", pos},
                                                           {"operating_time", 60},
                                                           {"equipment", QString("Gerät%1").arg(row.text)}}));
        }
    }

    // Drops the diary before the application ends.
    void cleanupTestCase() { m_diary.reset(); }

    // The chosen ids come first, in the order given, then their copies: for {Y, X} the copies come
    // as 11 then 12, though Y was chosen first. The person gets copy 13, not X's copy 11, despite
    // the shared company name. No ids give no ids.
    void copiesOfTheChosen()
    {
        QCOMPARE(companyIdsWithFrozenCopies(m_diary->db(), {X}), (QList<int>{X, 11}));
        QCOMPARE(companyIdsWithFrozenCopies(m_diary->db(), {Y, X}), (QList<int>{Y, X, 11, 12}));
        QCOMPARE(companyIdsWithFrozenCopies(m_diary->db(), {Person}), (QList<int>{Person, 13}));
        QCOMPARE(companyIdsWithFrozenCopies(m_diary->db(), {}), QList<int>());
    }

    // When the companies cannot be read, the filter tells so and every
    // printout stops: a filter of the chosen companies alone would leave
    // out the rows of locked reports.
    void unreadableCompaniesStopThePrintout_data() { printouts_data(); }
    // Denies every read of company.category through an SQLite authorizer, so the query that looks
    // for frozen copies fails, while the printouts' own statements still run.
    void unreadableCompaniesStopThePrintout()
    {
        QFETCH(int, kind);
        // The printouts' own statements do not read the list a company is on; the filter does.
        sqlite3* handle = sqliteHandleOf(m_diary->db());
        QVERIFY(handle);
        sqlite3_set_authorizer(
            handle,
            [](void*, int action, const char* table, const char* column, const char*, const char*) {
                // Anything else, including other columns of company, is allowed.
                return action == SQLITE_READ && qstrcmp(table, "company") == 0 &&
                               qstrcmp(column, "category") == 0
                           ? SQLITE_DENY
                           : SQLITE_OK;
            },
            nullptr);
        // The guard removes the authorizer when the function returns, including when a QVERIFY or
        // QCOMPARE returns early, so later tests read the diary normally.
        const auto allow = qScopeGuard([handle] { sqlite3_set_authorizer(handle, nullptr, nullptr); });
        bool ok = true;
        {
            MessageBoxRecorder boxes;
            // On failure, the chosen ids alone are returned, ok is cleared, and exactly one
            // message box names the denied column.
            QCOMPARE(companyIdsWithFrozenCopies(m_diary->db(), {X}, &ok), QList<int>{X});
            QVERIFY(!ok);
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.last().text.contains("category"), qPrintable(boxes.last().text));
        }
        MessageBoxRecorder boxes;
        // The printout is expected to stop before writing a file: the first box names the failing
        // function, and no PDF exists at the queued path.
        const QString path = runFiltered(kind, {X});
        QVERIFY(!boxes.isEmpty());
        QVERIFY2(boxes.requests().first().text.contains("companyIdsWithFrozenCopies"),
                 qPrintable(boxes.requests().first().text));
        QVERIFY(!QFileInfo::exists(path));
    }

    // The prefix is what each printout shows before a row's suffix, matching the descriptions,
    // comments and equipment names written in initTestCase.
    void printouts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("deficiency list") << int(ListDeficiencies) << "Riss ";
        QTest::newRow("staffing") << int(ListTimeRecording) << "Kolonne ";
        QTest::newRow("equipment") << int(ListEquipment) << "Gerät";
    }
    void printouts()
    {
        QFETCH(int, kind);
        QFETCH(QString, prefix);
        // X's printout holds X's open row and the locked row of its frozen copy, but neither Y's
        // row nor the row of the person's copy, whose company name equals X's.
        const QString forX = printFiltered(kind, {X});
        QVERIFY2(forX.contains(prefix + QStringLiteral("Xoben")), qPrintable(forX));
        QVERIFY2(forX.contains(prefix + QStringLiteral("Xgesperrt")), qPrintable(forX));
        QVERIFY(!forX.contains(QStringLiteral("Ygesperrt")));
        QVERIFY(!forX.contains(QStringLiteral("Personzeile")));
        // Y's printout holds only its locked row, through copy 12; neither of X's rows appears.
        const QString forY = printFiltered(kind, {Y});
        QVERIFY2(forY.contains(prefix + QStringLiteral("Ygesperrt")), qPrintable(forY));
        QVERIFY(!forY.contains(QStringLiteral("Xoben")));
        QVERIFY(!forY.contains(QStringLiteral("Xgesperrt")));
    }
};

RVZ_TEST_MAIN(TestFrozenCompanyFilter)
#include "tst_frozencompanyfilter.moc"

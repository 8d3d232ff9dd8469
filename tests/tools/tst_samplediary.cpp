/*
 * Builds each language's sample diary in a temporary folder with SampleDiary::write, reopens it
 * with MXVDocument and checks its contents. Most checks count rows with SQL on the document's
 * shared database. Each data row gives the expected file name, project name, one person's last
 * name, and whether to write twice. Writing twice checks that a second write replaces the first
 * without leaving extra files. The steps run in order: write with no message boxes, open, inspect,
 * then try to save, which must be refused.
 */
#include "SampleDiary.h"

#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestSampleDiary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the first column of the first row, or -1 when the query fails or yields no row, so a
    // broken statement can never match an expected count such as 0.
    static int count(const QString& sql)
    {
        QSqlQuery query(*MXVDocument::getDatabase());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    // All paths lie in this folder, so an invalid folder stops every later check at once.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each language's diary is a filled project that opens as the sample and refuses to be saved.
    void sampleDiaries_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("person");
        QTest::addColumn<bool>("again"); // written a second time over the first, as a rebuild does
        QTest::newRow("German") << int(SampleDiary::Language::German) << "Musterprojekt.bb2"
                                << "Neubau Kindertagesstätte Lindenweg"
                                << "Schneider" << true;
        QTest::newRow("Spanish") << int(SampleDiary::Language::Spanish) << "Ejemplo.bb2"
                                 << "Construcción Guardería Calle del Tilo"
                                 << "García" << false;
        QTest::newRow("English") << int(SampleDiary::Language::English) << "Sampleproject.bb2"
                                 << "New Nursery School Linden Way"
                                 << "Thompson" << false;
    }
    void sampleDiaries()
    {
        QFETCH(int, language);
        QFETCH(QString, fileName);
        QFETCH(QString, project);
        QFETCH(QString, person);
        QFETCH(bool, again);
        const auto lang = SampleDiary::Language(language);
        QCOMPARE(SampleDiary::fileName(lang), fileName);
        const QString path = m_dir.filePath(fileName);
        QString error;
        // Records message boxes; writing a sample must raise none, and the refused save below must
        // raise one.
        MessageBoxRecorder boxes;
        QVERIFY2(SampleDiary::write(path, lang, &error), qPrintable(error));
        // Writing over the existing file must replace it without a failure.
        if (again)
            QVERIFY2(SampleDiary::write(path, lang, &error), qPrintable(error));
        QVERIFY(boxes.isEmpty());
        // No other file whose name starts with the diary's name may be left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({fileName + QLatin1Char('*')}, QDir::Files),
                 QStringList{fileName});

        MXVDocument doc;
        bool reportError = true;
        QVERIFY(doc.open(path, &reportError));
        // Closed also when a check fails, so the next language starts afresh.
        const auto closeDiary = qScopeGuard([&doc] {
            // Closes only a document that is still valid.
            if (doc.isValid())
                doc.close();
        });
        QVERIFY(doc.isSampleProject());
        QCOMPARE(doc.modelMxv()->dataByRow(0, QStringLiteral("name"), Qt::EditRole).toString(), project);
        // One report per day in the writer's tables.
        QCOMPARE(doc.modelEntryAll()->rowCount(), 6);
        // Three persons in category 1 and three trades in category 2, so the default persons of a
        // new diary are gone.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM company WHERE category = 1")), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM company WHERE category = 2")), 3);
        // The language's own person appears exactly once.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM company WHERE lastname = '%1'").arg(person)), 1);
        // Crews over the six days add up as 1+1+2+2+1+2 = 9.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry_workforce")), 9);
        // Every crew refers to a company id that exists.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry_workforce WHERE company_id NOT IN "
                                      "(SELECT id FROM company)")),
                 0);
        // Two days of the tables carry a photo caption.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry_photo")), 2);
        QCOMPARE(doc.modelMxv()->dataByRow(0, QStringLiteral("headline_left"), Qt::EditRole).toString(),
                 project);
        // Every crew has its time row with persons and man-hours.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry_time_recording")), 9);
        // Each time row matches its crew's person count and holds 8.5 hours per person (nine hours
        // less a 30-minute break), e.g. 6 persons give 51.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry_time_recording t JOIN entry_workforce w ON "
                                      "w.id = t.workforce_id WHERE t.person_count = w.person_count AND "
                                      "t.person_count > 0 AND t.hours = t.person_count * 8.5 AND "
                                      "t.breaks = 30 AND t.time_from IS NOT NULL AND t.time_to IS NOT NULL")),
                 9);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT inspection_date) FROM entry")), 6);
        // strftime %w yields 0 for Sunday and 6 for Saturday, so no report may fall on a weekend.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM entry WHERE strftime('%w', inspection_date) IN "
                                      "('0', '6')")),
                 0);

        // The sample mark makes saving refuse; the German message is expected for every language
        // row.
        QCOMPARE(doc.save(), int(MXVDocument::SaveNotSaved));
        QCOMPARE(boxes.last().text, QStringLiteral("Das Musterprojekt kann nicht gespeichert werden."));
    }
};

RVZ_TEST_MAIN(TestSampleDiary)
#include "tst_samplediary.moc"

/*
 * Tests that MXVDocument bounds how many reports keep their section models alive. A request for
 * any section model of a report, such as modelEntryDfcy or modelEntryWorkforce, builds all
 * EntrySectionCount models of that report as direct children of the document and moves the report
 * to the end of loadedEntryIds. Beyond RecentEntryModelCount reports the least recently used
 * report that nothing uses is dropped with all its models. A report with a pending edit or new
 * row, or one whose model sits in a view or proxy, is kept past the bound. deleteModels clears the
 * models and the list together.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>

// The document keeps the section models of the reports used last, not of every
// report ever asked for.
class TestEntryModelCache : public QObject
{
    Q_OBJECT

    static constexpr int Bound = MXVDocument::RecentEntryModelCount;

    static int liveModels(MXVDocument* document)
    {
        // Counts only models that are direct children, so the tests subtract the document-wide
        // models present after createModels.
        return document->findChildren<MXVSqlTableModel*>(QString(), Qt::FindDirectChildrenOnly).size();
    }

    // Reports 1 .. count, each with one deficiency.
    static void fill(DiaryFixture& f, int count)
    {
        for (int id = 1; id <= count; ++id) {
            QVERIFY(
                f.insert("entry", {{"id", id}, {"number", QStringLiteral("%1").arg(id, 3, 10, QChar('0'))}}));
            QVERIFY(f.insert("entry_progress", {{"id", 100 + id},
                                                {"entry_id", id},
                                                {"type", 4},
                                                {"description", QStringLiteral("Mangel %1").arg(id)},
                                                {"pos", 1}}));
        }
        // Models are created after the inserts, once per fill.
        f.document()->createModels();
    }

private slots:
    void walkingManyReportsKeepsTheBound()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        // Three times the bound, so each report past the first Bound pushes out the oldest one.
        const int reports = 3 * Bound;
        fill(f, reports);
        MXVDocument* document = f.document();
        const int documentWide = liveModels(document);
        // A QPointer turns null when its model is deleted, which lets the test see the eviction.
        const QPointer<MXVSqlTableModel> first = document->modelEntryDfcy(1);
        for (int id = 1; id <= reports; ++id) {
            MXVSqlTableModel* deficiencies = document->modelEntryDfcy(id);
            QVERIFY(deficiencies);
            QCOMPARE(deficiencies->dataByRow(0, "description", Qt::EditRole).toString(),
                     QStringLiteral("Mangel %1").arg(id));
            // The count grows by EntrySectionCount for each of the first Bound reports and then
            // stays at Bound times that.
            QCOMPARE(liveModels(document) - documentWide,
                     qMin(id, Bound) * int(MXVDocument::EntrySectionCount));
        }
        QCOMPARE(document->loadedEntryIds().size(), Bound);
        QCOMPARE(document->loadedEntryIds().last(), reports);
        // A dropped model is gone for whoever kept a guarded pointer, and the
        // next request builds it anew from the diary.
        QVERIFY(first.isNull());
        QVERIFY(document->existingEntryModels(1).isEmpty());
        QCOMPARE(document->modelEntryDfcy(1)->dataByRow(0, "description", Qt::EditRole).toString(),
                 QStringLiteral("Mangel 1"));
        // Asking again for a kept report returns the same objects without building any.
        MXVSqlTableModel* again = document->modelEntryDfcy(reports);
        // A kept report returns the same object and the model count does not grow.
        QCOMPARE(document->modelEntryDfcy(reports), again);
        QCOMPARE(liveModels(document) - documentWide, Bound * int(MXVDocument::EntrySectionCount));
    }

    void modelsInUseAreKept_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("kept");
        QTest::newRow("pending edit") << "edit" << true;
        QTest::newRow("pending new row") << "append" << true;
        QTest::newRow("shown in a view") << "view" << true;
        QTest::newRow("behind a proxy") << "proxy" << true;
        QTest::newRow("not used") << "none" << false;
    }

    void modelsInUseAreKept()
    {
        QFETCH(QString, use);
        QFETCH(bool, kept);
        DiaryFixture f;
        QVERIFY(f.isValid());
        // Two times the bound plus three, so report 1 would be pushed out several times over if
        // nothing used it.
        const int reports = 2 * Bound + 3;
        fill(f, reports);
        MXVDocument* document = f.document();
        const int documentWide = liveModels(document);

        QPointer<MXVSqlTableModel> deficiencies = document->modelEntryDfcy(1);
        const QPointer<MXVSqlTableModel> photos = document->modelEntryPhoto2(1);
        QTableView view;
        QSortFilterProxyModel proxy;
        if (use == QLatin1String("edit"))
            QVERIFY(deficiencies->setDataByRow(0, "description", QStringLiteral("geändert"), Qt::EditRole));
        else if (use == QLatin1String("append"))
            QVERIFY(document->appendEntryPhoto2(1, QDate(2026, 3, 2), QStringLiteral("Riss"), 0) >= 0);
        else if (use == QLatin1String("view"))
            view.setModel(deficiencies);
        else if (use == QLatin1String("proxy"))
            proxy.setSourceModel(deficiencies);

        // Any section request counts as use, so workforce models alone push out report 1.
        for (int id = 2; id <= reports; ++id)
            document->modelEntryWorkforce(id);

        QCOMPARE(!deficiencies.isNull(), kept);
        QCOMPARE(!photos.isNull(), kept); // a report's models stay together
        QCOMPARE(document->loadedEntryIds().contains(1), kept);
        // A report in use adds exactly one report's models above the bound.
        QCOMPARE(liveModels(document) - documentWide,
                 (Bound + (kept ? 1 : 0)) * int(MXVDocument::EntrySectionCount));
        if (!kept)
            return;
        QCOMPARE(document->modelEntryDfcy(1), deficiencies.data());
        if (use == QLatin1String("edit")) {
            QCOMPARE(deficiencies->dataByRow(0, "description", Qt::EditRole).toString(),
                     QStringLiteral("geändert"));
            // The kept edit is still pending, and submitting writes it to entry_progress row 101,
            // that is 100 plus report id 1.
            QVERIFY(deficiencies->submitAllAndFetch());
            QCOMPARE(f.value("SELECT description FROM entry_progress WHERE id = 101").toString(),
                     QStringLiteral("geändert"));
        } else if (use == QLatin1String("append")) {
            QCOMPARE(photos->rowCount(), 1);
            QVERIFY(photos->submitAllAndFetch());
            QCOMPARE(f.count("entry_photo", "entry_id = 1 AND type = 2"), 1);
        } else {
            // Once nothing uses it any more, it goes when newer reports push it out.
            view.setModel(nullptr);
            proxy.setSourceModel(nullptr);
            for (int id = 2; id <= reports; ++id)
                document->modelEntryWorkforce(id);
            QVERIFY(deficiencies.isNull());
        }
    }

    // Closing or saving tears everything down; the recently used list goes with it.
    void teardownForgetsTheReports()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        fill(f, 3);
        MXVDocument* document = f.document();
        document->modelEntryDfcy(1);
        document->modelEntryDfcy(2);
        QCOMPARE(document->loadedEntryIds(), QList<int>({1, 2}));
        // After deleteModels no direct child model remains, the document-wide ones included.
        document->deleteModels();
        QVERIFY(document->loadedEntryIds().isEmpty());
        QCOMPARE(liveModels(document), 0);
    }
};

RVZ_TEST_MAIN(TestEntryModelCache)
#include "tst_entrymodelcache.moc"

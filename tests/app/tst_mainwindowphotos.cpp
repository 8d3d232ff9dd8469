/*
 * Tests the main window's five photo panels: each is made with the window, carries its type and
 * title, and follows the entry shown by the report editor. Panels open modally from the editor's
 * displayPhotos signals and its photo buttons; ModalDriver handlers are registered before the
 * trigger and close the panel so the call returns. Each test starts from a fresh new document made
 * in init. Reports and photos are written straight into the database with SQL, and the affected
 * models are reselected so the window sees them.
 */
#include "AppTestWindow.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "app/MXVMainWindow.h"
#include "app/ProgramHooks.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVTableView.h"
#include "media/EntryPhotoType.h"
#include "media/MXVImageManagerWidget.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSqlQuery>

#include <memory>

// The main window's five photo panels: made with the window, following the
// report editor's report, and run from the editor's buttons and signals.
class TestMainWindowPhotos : public QObject
{
    Q_OBJECT
    std::unique_ptr<MXVMainWindow> m_window;

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const { return m_window->findChild<MXVEntryWidget*>(); }

    // Runs raw SQL on the document's database; on failure logs the driver's error and returns
    // false.
    bool exec(const QString& sql)
    {
        QSqlQuery query(*MXVDocument::getDatabase());
        if (!query.exec(sql)) {
            qWarning() << query.lastError().text();
            return false;
        }
        return true;
    }

    // A report besides the first one, shown by the editor; its id.
    int addReport(int id, bool locked = false)
    {
        // The report is written straight to the table, so the model is reselected before the
        // editor can go to its row. Its number is padded from the id: 2 gives "002". Returns -1 if
        // the insert fails.
        if (!DiaryFixture::insertRow(*MXVDocument::getDatabase(), QStringLiteral("entry"),
                                     {{"id", id},
                                      {"number", QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0'))},
                                      {"inspection_date", "2026-06-10"},
                                      {"locked", locked ? 1 : 0}}))
            return -1;
        doc()->modelEntryAll()->select();
        editor()->actionGoto(doc()->modelEntryAll()->rowById(id));
        return id;
    }

    void addPhotos(int entryId, int type, int count)
    {
        for (int pos = 1; pos <= count; ++pos) {
            // Each photo gets its own new 40 x 30 image; the returned image id links the photo row
            // to it.
            const int image = doc()->insertImage(QPixmap(QSize(40, 30)));
            // Ids come from entry, type and position: entry 1, type 3, position 5 gives 100 + 30 +
            // 5 = 135, distinct while positions stay below 10.
            QVERIFY(exec(QStringLiteral("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, "
                                        "caption, comment, date, relation_id) VALUES (%1, %2, %3, %4, %5, "
                                        "'Foto', '', '2026-06-01', -1)")
                             .arg(entryId * 100 + type * 10 + pos)
                             .arg(entryId)
                             .arg(pos)
                             .arg(type)
                             .arg(image)));
        }
    }

private slots:
    void initTestCase()
    {
        QSettings().clear();
        installProgramHooks();
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
    }
    void cleanupTestCase() { AppTestWindow::close(m_window); }

    // A new document per test, so reports and photos added by earlier tests do not carry over.
    void init()
    {
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        QVERIFY(doc()->newDocument(false));
    }

    void fivePanelsWithTheirTitles()
    {
        const QStringList titles = {"Bilder Leistungsstand", "Bilder Mängel", "Bilder Behinderungen",
                                    "Bilder Wichtige Baumaßnahmen", "Bilder Baustoffe"};
        // Titles are indexed by type - 1, so the panel types run 1 to 5; 0 and 6 yield no panel.
        for (int type = PhotoProgress; type <= PhotoConstructionMaterial; ++type) {
            MXVImageManagerWidget* panel = m_window->photoPanel(type);
            QVERIFY(panel);
            QCOMPARE(panel->photoType(), type);
            QCOMPARE(panel->windowTitle(), titles.at(type - 1));
            QCOMPARE(panel->parentWidget(), m_window.get());
            // Each follows the editor's report.
            QCOMPARE(panel->entryId(), editor()->currentEntryId());
        }
        QVERIFY(!m_window->photoPanel(0));
        QVERIFY(!m_window->photoPanel(6));
    }

    void deficiencyPanelFollowsTheEditor()
    {
        const int first = editor()->currentEntryId();
        // A new document already shows a report with a positive id.
        QVERIFY(first > 0);
        QCOMPARE(m_window->deficiencyPhotoPanelEntryId(), first);
        const int second = addReport(first + 1);
        QCOMPARE(editor()->currentEntryId(), second);
        QCOMPARE(m_window->deficiencyPhotoPanelEntryId(), second);
        MessageBoxRecorder boxes;
        // Closing the diary resets the panel's entry id to 0.
        doc()->close();
        QCOMPARE(m_window->deficiencyPhotoPanelEntryId(), 0);
    }

    void rowMinusOneShowsTheOrderHint()
    {
        bool hint = true;
        QString title;
        // Registered before the emit, since the panel runs modally and the emit only returns after
        // the OK click.
        ModalDriver::whenModal<MXVImageManagerWidget>([&](MXVImageManagerWidget* panel) {
            hint = panel->orderHint()->isVisible();
            title = panel->windowTitle();
            panel->findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        });
        // Row -1 opens the panel titled "Bilder Mängel" with its order hint shown.
        emit editor()->displayPhotos2(-1);
        QVERIFY(hint);
        QCOMPARE(title, QStringLiteral("Bilder Mängel"));
    }

    void aRowIsSelectedWhenShown()
    {
        const int entryId = editor()->currentEntryId();
        addPhotos(entryId, PhotoObstruction, 5);
        // The photos were written by SQL, so the panel's model is reselected before it shows.
        m_window->photoPanel(PhotoObstruction)->photoModel()->select();
        QList<int> selected;
        ModalDriver::whenModal<MXVImageManagerWidget>([&](MXVImageManagerWidget* panel) {
            // Selected rows are mapped through the sort proxy to source rows, so the check holds
            // whatever order the view shows.
            for (const QModelIndex& index : panel->tableView()->selectionModel()->selectedRows(5))
                selected << panel->sortModel()->mapToSource(index).row();
            panel->findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        });
        emit editor()->displayPhotos3(4);
        QCOMPARE(selected, QList<int>{4});
    }

    // The editor's photo buttons open their category with no row chosen and
    // are offered while the report may be edited.
    void photoButtons_data()
    {
        QTest::addColumn<int>("type");
        for (int type = PhotoProgress; type <= PhotoConstructionMaterial; ++type)
            QTest::newRow(qPrintable(QStringLiteral("category %1").arg(type))) << type;
    }
    void photoButtons()
    {
        QFETCH(int, type);
        // Button names carry the type number, pushButtonPhotos1 to pushButtonPhotos5.
        auto* button = editor()->findChild<QPushButton*>(QStringLiteral("pushButtonPhotos%1").arg(type));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        int opened = 0;
        ModalDriver::whenModal<MXVImageManagerWidget>([&](MXVImageManagerWidget* panel) {
            opened = panel->photoType();
            panel->reject();
        });
        button->click();
        QCOMPARE(opened, type);

        // addReport moves the editor onto the new locked report, which must disable the button.
        addReport(editor()->currentEntryId() + 1, true);
        QVERIFY(!button->isEnabled());
    }
};

RVZ_TEST_MAIN(TestMainWindowPhotos)
#include "tst_mainwindowphotos.moc"

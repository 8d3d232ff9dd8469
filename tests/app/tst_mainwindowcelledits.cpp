#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/ProgramHooks.h"
#include "app/Startup.h"
#include "common/MXVFileDialog.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CBtCompanyComboBox.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVFileLineEdit.h"
#include "entry/MXVTableView.h"
#include "export/MXVCDataExportDialog.h"
#include "export/MXVMailDialog.h"
#include "resources/RvzResources.h"

#include "../entry/RowInFile.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "SystemMouse.h"
#include "TestMain.h"

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// The window without the company box's pause, so that tests stay fast.
class Window : public MXVMainWindow
{
public:
    void sleepMs(int) override {}
};

// Another window takes the activation and goes again, as a dialog's window
// does, and nothing gives it back to the main window (a display without a
// window manager never does): there the focus no longer moves, so it cannot
// carry an edit.
bool activationTakenAway(QWidget* window)
{
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("Anderes Fenster"));
        other.setGeometry(900, 500, 200, 120);
        other.show();
        QApplication::setActiveWindow(&other);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return !window->isActiveWindow() && !QApplication::focusWidget();
}

// A cell of the report's sections and how the user fills it.
struct Cell
{
    const char* view;  // the section table
    const char* table; // its database table
    const char* field; // the column
    QString typed;     // what the user types into the editor ("" for a picked value)
    QVariant stored;   // what the row holds afterwards
};

} // namespace

// What an open cell editor shows reaches its row on every road out of it,
// also when the window has lost the activation meanwhile (the document
// field's file dialog), where moving the focus ends no edit.
class TestMainWindowCellEdits : public QObject
{
    Q_OBJECT

    std::unique_ptr<Window> m_window;
    // Every key press counts as a change, as in the program.
    Startup::KeyPressEater m_keys;
    QTemporaryDir m_dir;
    int m_diaries = 0;
    QString m_diary;
    int m_companyId = -1;
    QHash<QString, int> m_rowIds; // by table

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }

    // A saved diary with two reports, open in a shown window away from the
    // screen's corner; the first report has a row in each section used here.
    bool openWindowOnDiary()
    {
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open<Window>();
        if (!doc()->isValid() && !doc()->newDocument(false))
            return false;
        if (doc()->modelEntryAll()->rowCount() < 2)
            editor()->actionNew();
        editor()->actionToFirst();
        const int entryId = editor()->currentEntryId();

        MXVSqlTableModel* trades = doc()->modelCompany2();
        const int companyRow = doc()->appendCompany2();
        if (companyRow < 0 || !trades->setDataByRow(companyRow, "company", QStringLiteral("Baustoff Nord")) ||
            !trades->submitAll())
            return false;
        trades->fetchAll();
        m_companyId = trades->dataByRow(trades->rowCount() - 1, "id", Qt::EditRole).toInt();

        m_rowIds.clear();
        m_rowIds.insert(QStringLiteral("entry"), entryId);
        const struct
        {
            int (MXVDocument::*append)(int);
            MXVDocument::EntrySection section;
            const char* table;
        } sections[] = {
            {&MXVDocument::appendEntryConstructionmaterial, MXVDocument::SectionConstructionMaterial,
             "entry_constructionmaterial"},
            {&MXVDocument::appendEntryScheduleddelivery, MXVDocument::SectionScheduledDelivery,
             "entry_scheduleddelivery"},
            {&MXVDocument::appendEntryTelephoneNotice, MXVDocument::SectionTelephoneNotice,
             "entry_telephone_notice"},
        };
        for (const auto& s : sections) {
            const int row = (doc()->*s.append)(entryId);
            if (row < 0)
                return false;
            MXVSqlTableModel* rows = doc()->modelEntrySection(s.section, entryId);
            m_rowIds.insert(QLatin1String(s.table), rows->dataByRow(row, "id", Qt::EditRole).toInt());
            // The call came in the morning, not at the minute the test runs:
            // a time typed over the one shown changes the row at any hour
            // (leaving the shown minute keeps the stored seconds).
            if (s.section == MXVDocument::SectionTelephoneNotice &&
                !rows->setDataByRow(row, "time", QTime(9, 15)))
                return false;
        }
        if (!editor()->actionSubmit())
            return false;
        m_diary = m_dir.filePath(QStringLiteral("baustelle-%1.bb2").arg(++m_diaries));
        if (doc()->save(m_diary) != MXVDocument::SaveDone)
            return false;
        g_changedByUser = false;
        // The saved diary is open again on its new working copy.
        editor()->actionToFirst();

        m_window->move(200, 150);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        return QTest::qWaitForWindowActive(m_window.get());
    }

    // What showing the report posted has arrived (the report list takes the focus with it).
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }

    // The tab of the page that holds the widget.
    int tabOf(QWidget* widget) const
    {
        auto* tabs = editor()->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(widget))
                return i;
        return -1;
    }

    void clickTab(int index)
    {
        QTabBar* bar = editor()->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    }

    // Opens the cell's editor as the user does: its tab, then a double click on the cell.
    MXVTableView* openCell(const Cell& cell)
    {
        auto* view = editor()->findChild<MXVTableView*>(QLatin1String(cell.view));
        if (!view)
            return nullptr;
        clickTab(tabOf(view));
        auto* model = view->model();
        const int id = m_rowIds.value(QLatin1String(cell.table));
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, view->columnOfField("id")).data(Qt::EditRole).toInt() == id)
                row = r;
        const QModelIndex index = model->index(row, view->columnOfField(cell.field));
        if (!index.isValid())
            return nullptr;
        view->scrollTo(index);
        const QPoint centre = view->viewport()->mapToGlobal(view->visualRect(index).center());
        settle();
        SystemMouse mouse;
        mouse.click(centre);
        mouse.press(centre);
        mouse.release(centre);
        if (!QTest::qWaitFor([view] { return view->isEditingCell(); }))
            return nullptr;
        return view;
    }

    // The window's tool bar button of the action.
    QWidget* toolButtonOf(const char* actionName) const
    {
        QAction* a = action(actionName);
        for (QToolBar* bar : m_window->findChildren<QToolBar*>())
            if (QWidget* button = bar->widgetForAction(a))
                return button;
        return nullptr;
    }

    void clickToolButton(const char* actionName)
    {
        QWidget* button = toolButtonOf(actionName);
        QVERIFY2(button, actionName);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the menu from the menu bar and chooses the entry with the mouse or with the keys.
    void chooseFromMenu(const char* menuName, const char* actionName, bool byKeys)
    {
        auto* menu = m_window->findChild<QMenu*>(QLatin1String(menuName));
        QMenuBar* bar = m_window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        QAction* entry = action(actionName);
        if (byKeys) {
            for (int i = 0; i < menu->actions().size() && menu->activeAction() != entry; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(menu->activeAction(), entry);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        }
    }

    // The report list's row, clicked as the user does.
    void clickListRow(int row)
    {
        MXVTableView* view = m_window->entryListWidget()->tableView();
        const QPoint centre =
            view->visualRect(view->model()->index(row, view->columnOfField("number"))).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QCoreApplication::processEvents();
    }

    // A small picture the user attaches.
    QString planFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("Grundriss_OG.png"));
        QImage plan(40, 30, QImage::Format_RGB32);
        plan.fill(Qt::darkCyan);
        return plan.save(path) ? path : QString();
    }

    // A field of a row as the road left it: in the saved diary, or, for a road
    // that does not save, in the open diary read on its own connection (it
    // holds the file locked).
    QVariantList storedValue(bool savedByRoad, const char* table, const char* field, int id) const
    {
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(QLatin1String(field), QLatin1String(table));
        if (savedByRoad)
            return rowInFile(m_diary, sql, {id});
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVariantList row;
        if (!stored.prepare(sql)) {
            qWarning() << stored.lastError().text();
            return row;
        }
        stored.addBindValue(id);
        if (stored.exec() && stored.next())
            row << stored.value(0);
        else
            qWarning() << stored.lastError().text();
        return row;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        QSettings().clear();
        QVERIFY(m_dir.isValid());
        // The cell editors and the editor's synchronisation, as the program plugs them in.
        installProgramHooks();
        qApp->installEventFilter(&m_keys);
    }

    void cleanup()
    {
        AppTestWindow::close(m_window);
        QSettings().clear();
        g_changedByUser = false;
    }

    void editReachesItsRowOnEveryRoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        // The report has another edit pending when the cell is edited, as a
        // day's entry does: the temperature typed first.
        QTest::addColumn<bool>("weatherFirst");
        // The kinds of cell editors of the section tables, and one of the report's own fields.
        const QStringList kinds = {"text",    "number",   "time",       "date",
                                   "company", "document", "suggestion", "field"};
        const QStringList roads = {"Datei › Speichern",
                                   "Datei › Speichern mit Tasten",
                                   "Werkzeugleiste Speichern",
                                   "Beenden › Speichern",
                                   "anderer Bericht, dann Speichern",
                                   "andere Registerkarte, dann Speichern",
                                   "PDF des Berichts",
                                   "Tabellen exportieren",
                                   "Per E-Mail versenden",
                                   "Synchronisation"};
        for (const QString& kind : kinds)
            for (const QString& road : roads) {
                QTest::addRow("%s, %s", qPrintable(kind), qPrintable(road)) << kind << road << false;
                QTest::addRow("%s, %s, weather typed first", qPrintable(kind), qPrintable(road))
                    << kind << road << true;
            }
    }

    void editReachesItsRowOnEveryRoad()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        QFETCH(bool, weatherFirst);
        // No store on its own meanwhile: what is pending stays pending until
        // the road, as when the user goes on at once, however slowly the test runs.
        const int idleDelay = MXVEntryWidget::idleStoreDelay();
        MXVEntryWidget::setIdleStoreDelay(3600000);
        const auto restoreDelay = qScopeGuard([idleDelay] { MXVEntryWidget::setIdleStoreDelay(idleDelay); });
        QVERIFY(openWindowOnDiary());
        const QString plan = planFile();
        QVERIFY(!plan.isEmpty());

        const QMap<QString, Cell> cells = {
            {"text",
             {"entrydataConstructionMaterial", "entry_constructionmaterial", "material", "Transportbeton C25",
              "Transportbeton C25"}},
            {"number",
             {"entrydataConstructionMaterial", "entry_constructionmaterial", "quantity", "12", 12.0}},
            {"time", {"entrydataTelephoneNotice", "entry_telephone_notice", "time", "14:30", "14:30:00.000"}},
            {"date",
             {"entrydataScheduledDelivery", "entry_scheduleddelivery", "deliverydate", "03.02.2026",
              "2026-02-03"}},
            {"company",
             {"entrydataConstructionMaterial", "entry_constructionmaterial", "company_id", "", m_companyId}},
            {"document",
             {"entrydataScheduledDelivery", "entry_scheduleddelivery", "document", "", "Grundriss_OG.png"}},
            {"suggestion",
             {"entrydataScheduledDelivery", "entry_scheduleddelivery", "comment", "Kopie an Statiker",
              "Kopie an Statiker"}},
            {"field", {"entrydataEnvWeather1", "entry", "env_weather1", "Nebel", "Nebel"}},
        };
        const Cell cell = cells.value(kind);

        if (weatherFirst) {
            auto* temperature = editor()->findChild<QLineEdit*>(QStringLiteral("entrydataEnvTemperature"));
            QVERIFY(temperature);
            clickTab(tabOf(temperature));
            settle();
            QTest::mouseClick(temperature, Qt::LeftButton);
            QTRY_VERIFY(temperature->hasFocus());
            QTest::keyClick(temperature, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(temperature, QStringLiteral("7"));
        }

        QWidget* place = nullptr; // the table or the field
        QWidget* cellEditor = nullptr;
        if (kind == QLatin1String("field")) {
            place = editor()->findChild<QWidget*>(QLatin1String(cell.view));
            QVERIFY(place);
            clickTab(tabOf(place));
            settle();
            QTest::mouseClick(place, Qt::LeftButton);
            QTRY_VERIFY(place->hasFocus());
            cellEditor = place;
        } else {
            MXVTableView* view = openCell(cell);
            QVERIFY(view);
            place = view;
            cellEditor = QApplication::focusWidget();
            QVERIFY(cellEditor && view->viewport()->isAncestorOf(cellEditor));
        }
        if (kind == QLatin1String("company")) {
            auto* box = qobject_cast<CBtCompanyComboBox*>(cellEditor);
            QVERIFY(box);
            const int item = box->findData(m_companyId);
            QVERIFY(item > 0);
            QTest::keyClicks(box, box->itemText(item).left(4));
            QCOMPARE(box->currentIndex(), item);
        } else if (kind == QLatin1String("document")) {
            auto* field = qobject_cast<MXVFileLineEdit*>(cellEditor);
            QVERIFY(field);
            // The file dialog is a window of its own: it takes the activation while it is up.
            bool windowLost = false;
            MXVFileDialog::setResponder([&](const MXVFileDialog::Request&) {
                windowLost = activationTakenAway(m_window.get());
                MXVFileDialog::Answer answer;
                answer.accepted = true;
                answer.paths = QStringList{plan};
                return answer;
            });
            QTest::mouseClick(field->addButton(), Qt::LeftButton);
            MXVFileDialog::setResponder({});
            QVERIFY(windowLost);
            QCOMPARE(field->text(), QStringLiteral("Grundriss_OG.png"));
        } else {
            QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(cellEditor, cell.typed);
        }

        // The temperature went to the report's row when the user left its field.
        if (weatherFirst)
            QVERIFY(editor()->pendingChanges());

        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        bool savedByRoad = true;
        if (road == QStringLiteral("Datei › Speichern")) {
            chooseFromMenu("menuFile", "actionFileSave", false);
        } else if (road == QStringLiteral("Datei › Speichern mit Tasten")) {
            chooseFromMenu("menuFile", "actionFileSave", true);
        } else if (road == QStringLiteral("Werkzeugleiste Speichern")) {
            clickToolButton("actionFileSave");
        } else if (road == QStringLiteral("Beenden › Speichern")) {
            boxes.enqueue(QMessageBox::Save);
            chooseFromMenu("menuFile", "actionFileExit", false);
            QVERIFY(boxes.hasTitle(QStringLiteral("Dokument geändert")));
            QVERIFY(!doc()->isValid());
        } else if (road == QStringLiteral("anderer Bericht, dann Speichern")) {
            clickListRow(1);
            QCOMPARE(editor()->currentRow(), 1);
            clickToolButton("actionFileSave");
        } else if (road == QStringLiteral("andere Registerkarte, dann Speichern")) {
            clickTab(tabOf(place) == 0 ? 1 : 0);
            // Leaving the page ends the edit there, also when the focus cannot carry it.
            if (auto* view = qobject_cast<MXVTableView*>(place))
                QVERIFY(!view->isEditingCell());
            clickToolButton("actionFileSave");
        } else if (road == QStringLiteral("PDF des Berichts")) {
            savedByRoad = false;
            dialogs.enqueue(m_dir.filePath(QStringLiteral("bericht-%1.pdf").arg(m_diaries)));
            clickToolButton("actionFilePDFCurEntry");
            QCOMPARE(dialogs.count(), 1);
        } else if (road == QStringLiteral("Tabellen exportieren")) {
            savedByRoad = false;
            ModalDriver::whenModal<MXVCDataExportDialog>(
                [](MXVCDataExportDialog* dialog) { dialog->reject(); });
            chooseFromMenu("menuFile", "actionDataExport", false);
        } else if (road == QStringLiteral("Per E-Mail versenden")) {
            savedByRoad = false;
            ModalDriver::whenModal<MXVMailDialog>([](MXVMailDialog* dialog) { dialog->reject(); });
            clickToolButton("actionEntrySendAsEmail");
        } else if (road == QStringLiteral("Synchronisation")) {
            editor()->setSynchButtonVisible(true);
            QTest::mouseClick(editor()->findChild<QPushButton*>(QStringLiteral("pbSynch")), Qt::LeftButton);
            QVERIFY(boxes.hasTitle(QStringLiteral("Automatische Synchronisation")));
        } else {
            QFAIL("unknown road");
        }
        if (QTest::currentTestFailed())
            return;

        // Read back from the saved diary; a road that does not save has stored
        // into the open diary.
        const QVariantList row =
            storedValue(savedByRoad, cell.table, cell.field, m_rowIds.value(QLatin1String(cell.table)));
        QCOMPARE(row.size(), 1);
        if (cell.stored.type() == QVariant::Double)
            QCOMPARE(row.first().toDouble(), cell.stored.toDouble());
        else
            QCOMPARE(row.first().toString(), cell.stored.toString());
        if (weatherFirst) {
            const QVariantList weather =
                storedValue(savedByRoad, "entry", "env_temperature", m_rowIds.value(QStringLiteral("entry")));
            QCOMPARE(weather.size(), 1);
            QCOMPARE(weather.first().toString(), QStringLiteral("7"));
        }

        if (kind == QLatin1String("document")) {
            // The documents database knows the file under the row's record: settled by a save, pending
            // before.
            const QVariantList document = rowInFile(
                MXVDocument::documentsDatabasePath(m_diary),
                QStringLiteral(
                    "SELECT documentname, status FROM documents WHERE tablename = ? AND record_id = ?"),
                {QLatin1String(cell.table), m_rowIds.value(QLatin1String(cell.table))});
            QCOMPARE(document.value(0).toString(), QStringLiteral("Grundriss_OG.png"));
            QCOMPARE(document.value(1).toInt(),
                     int(savedByRoad ? MXVDocument::DocumentSaved : MXVDocument::DocumentAdded));
        }
    }
};

RVZ_TEST_MAIN(TestMainWindowCellEdits)
#include "tst_mainwindowcelledits.moc"

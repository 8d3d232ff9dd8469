/*
 * Qt Test cases for MXVEntryWidget, the daily-report editor, run against a diary built by
 * DiaryFixture with rows written by plain SQL. EditorFixture adds a project and a company, lets
 * each test add reports and section rows, and open() has to come last: it creates the document's
 * models and only then hands the document to a new editor through slotDocumentOpened. The tests
 * move between reports with actionGoto, watch the event bus through BusProbe, swap the sketch
 * editor and the list printer for recording callbacks, and drive keys and clicks through CellKeys,
 * clickOnScreen and SystemMouse. Stored values are read back from the diary file with rowInFile
 * after actionAskForSubmit, while MessageBoxRecorder collects every box shown.
 */
#include "CellKeys.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "RowInFile.h"
#include "ScreenClick.h"
#include "SystemMouse.h"
#include "TestMain.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterLineEdit.h"
#include "entry/MXVDataWidgetMapper.h"
#include "entry/MXVDateEdit.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVTableView.h"
#include "entry/MXVTimeEdit.h"
#include "entry/MXVTimeRecordingWidget.h"
#include "resources/RvzResources.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QStyleHints>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// Records what the event bus delivers of one event number.
class BusProbe : public QObject
{
public:
    // Subscribes for one event number when built and drops every subscription when destroyed, so
    // it records only while its scope lasts; tests create it after the steps they want left out.
    explicit BusProbe(int eventNumber) { BtEventsController::instance()->subscribe(this, eventNumber); }
    ~BusProbe() override { BtEventsController::instance()->unsubscribeAll(this); }
    // The first argument of each delivered event, in arrival order.
    QList<QVariant> values;

protected:
    // Events that are not BtEvent are passed over; a BtEvent adds only arg(0), which the tests
    // read as a bool for SetTablesEditableEvent and as a row for SelectEntryRowEvent.
    void customEvent(QEvent* event) override
    {
        if (auto* busEvent = dynamic_cast<BtEvent*>(event))
            values.append(busEvent->arg(0));
    }
};

// Reports whose sections are written with plain SQL before the editor opens the diary.
struct EditorFixture
{
    // Declared before editor, so the editor is destroyed first and never outlives the diary and
    // document it was given.
    DiaryFixture diary;
    std::unique_ptr<MXVEntryWidget> editor;

    EditorFixture()
    {
        // Project id 1, "Neubau", is the name the header line and the list printer are expected to
        // show; company id 1 is what section rows can point to through company_id.
        diary.insert("mxv", {{"id", 1}, {"name", "Neubau"}});
        diary.insert("company", {{"id", 1}, {"category", 2}, {"company", "Beton Bau GmbH"}, {"pos", 1}});
    }

    void addReport(int id, const QString& number, const QString& date, const QVariantMap& more = {})
    {
        // The keys of more are laid over the three base columns; QVariantMap::insert replaces an
        // existing key, so a test can also override number or date this way.
        QVariantMap values = {{"id", id}, {"number", number}, {"inspection_date", date}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            values.insert(it.key(), it.value());
        QVERIFY(diary.insert("entry", values));
    }

    void open()
    {
        // Order matters: the models are built from the rows already inserted, and only then does a
        // new editor receive the document. Rows inserted after open need select() on their model
        // before they show.
        diary.document()->createModels();
        editor = std::make_unique<MXVEntryWidget>();
        editor->resize(1100, 600);
        editor->slotDocumentOpened(diary.document());
    }

    template <typename T> T* child(const char* name) const
    {
        // A missing child is logged by name and returned as null, so the test's next use fails
        // with the name in the log.
        T* widget = editor->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qWarning() << "no widget" << name;
        return widget;
    }
    // The header label's rich text, tags included, as the tests compare it.
    QString header() const { return child<QLabel>("labelEntryInfo")->text(); }
    // Shown as the active window, as the user works in it.
    bool showActive()
    {
        editor->show();
        // The window system activates it too, which X without a window manager does only when asked.
        editor->activateWindow();
        QApplication::setActiveWindow(editor.get());
        // True once the window is active, false if that does not happen within QTest's default
        // wait.
        return QTest::qWaitForWindowActive(editor.get());
    }
    // Tests address reports by id; the row of an id in the all-entries model is looked up rather
    // than assumed.
    int rowOfId(int id) const { return diary.document()->modelEntryAll()->rowById(id); }
};

QString plainText(MXVRichTextEdit* field)
{
    // The rich-text field wraps an editor; its plain text drops any HTML the stored value carries.
    return field->editor()->toPlainText();
}

} // namespace

class TestEntryWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // With the German default locale the header shows 3 March 2025 as "03.03.25", as the
        // expected texts assume.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The section tables get the program's cell editors, as at program start.
        MXVSqlTableModel::setDelegateFactory(
            [](int pageIndex, QObject* parent) { return new MXVItemDelegate(pageIndex, parent); });
    }
    // g_screenScaleFactor is global and scalesTimeFieldsWithTheScreen changes it, so every test
    // starts again at 1.0.
    void init() { g_screenScaleFactor = 1.0f; }

    void formHasTabsFieldsAndTables();
    void showsAReportsFieldsAndSections();
    void scalesTimeFieldsWithTheScreen_data();
    void scalesTimeFieldsWithTheScreen();
    void columnsFollowTheFormTable();
    void headerLine();
    void newDateReachesHeaderAndList();
    void tabTitle_data();
    void tabTitle();
    void revisitingAReportConnectsItsModelsOnce();
    void tablesOfAPageGetTheShownReportWhenItOpens();
    void showingAReportKeepsTheChangedFlag();
    void gotoEventShowsTheRowAndClosingEmptiesTheEditor();
    void personCountSumsTheStaffingRows();
    void fieldsFollowARollback();
    void dictationIcon();
    void onlyChangesOfTheShownReportArePending();
    void lockedReportIsReadOnly();
    void sketchButtonsAnnounceTheNewPhotosRow();
    void navigationPicksTheFirstReport();
    void screenshotOfAFilledReport();
    void listPrintButtonsOpenTheirKind();
    void tabGoesFromDateAndTimeFieldsToTheNextField();
    void dateFieldLeftUnchangedAddsNoStore();
    void equipmentHoursRefusedOnLeaving_data();
    void equipmentHoursRefusedOnLeaving();
    void clickOutsideSuggestionsReachesTheClickedField_data();
    void clickOutsideSuggestionsReachesTheClickedField();
    void clickThatOpensTheTimeRecordingStaysOutOfIt_data();
    void clickThatOpensTheTimeRecordingStaysOutOfIt();
};

void TestEntryWidget::formHasTabsFieldsAndTables()
{
    MXVEntryWidget editor;
    // A bare editor with no diary: the form's structure and its empty state before
    // slotDocumentOpened.
    auto* tabs = editor.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    // Object names follow the form, not tab order: the fourth tab is tabData5, the fifth tabData4,
    // and the last is spelled tabdata8.
    const QStringList pages = {"tabData1", "tabData2", "tabData3", "tabData5",
                               "tabData4", "tabData6", "tabData7", "tabdata8"};
    const QStringList titles = {"Bautenstand", "Anwesende", "Störungen",           "Bauablauf",
                                "Vermerke",    "Baustoffe", "Pläne und Dokumente", "Geräte und Maschinen"};
    QCOMPARE(tabs->count(), pages.size());
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
        QCOMPARE(tabs->tabText(i), titles.at(i));
    }
    // The first page is current right after construction.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Bautagesbericht"));

    // The 17 single fields: widget class, tab and tool tip.
    const struct
    {
        const char* name;
        const char* className;
        int tab;
        const char* toolTip;
    } fields[] = {
        {"entrydataInspectionDate", "MXVDateEdit", 0, "Datum der Baubegehung"},
        {"entrydataInspectionTimeFrom", "MXVTimeEdit", 0, "Beginn der Baubegehung"},
        {"entrydataInspectionTimeTo", "MXVTimeEdit", 0, "Ende der Baubegehung"},
        {"entrydataEnvWeather1", "MXVCompleterLineEdit", 0, "Bewölkung"},
        {"entrydataEnvWeather2", "MXVCompleterLineEdit", 0, "Niederschlag"},
        {"entrydataEnvWeather3", "MXVCompleterLineEdit", 0, "Wind"},
        {"entrydataEnvTemperature", "QLineEdit", 0, "Temperatur"},
        {"entrydataEnvHumidity", "QLineEdit", 0, "Luftfeuchtigkeit"},
        {"entrydataEnvTime", "MXVTimeEdit", 0, "Uhrzeit der Messung"},
        {"entrydataProgress", "MXVRichTextEdit", 0, "Leistungsstand hier eingeben"},
        {"entrydataSpecialIncident", "MXVRichTextEdit", 0, "Sonstige Vorkommnisse hier eingeben"},
        {"entrydataIntervention", "MXVRichTextEdit", 3, "Tragwerkseingriffe hier eingeben"},
        {"entrydataTests", "MXVRichTextEdit", 4, ""},
        {"entrydataNotice", "MXVRichTextEdit", 4, ""},
        {"entrydataPrintNotice", "QCheckBox", 4, ""},
        {"entrydataPrintTelephoneNotice", "QCheckBox", 4, ""},
        {"entrydataConstructionMaterialSample", "QCheckBox", 5, "Anklicken wenn Probekörper erstellt"},
    };
    for (const auto& field : fields) {
        auto* widget = editor.findChild<QWidget*>(QString::fromLatin1(field.name));
        QVERIFY2(widget, field.name);
        // The exact class name is compared, so a field replaced by a subclass or a base class
        // fails here.
        QCOMPARE(widget->metaObject()->className(), field.className);
        // tab is the page index in tab order, not the digit in the page's object name.
        QVERIFY2(tabs->widget(field.tab)->isAncestorOf(widget), field.name);
        // An empty tool tip in the table means the field must have none.
        QCOMPARE(widget->toolTip(), QString::fromUtf8(field.toolTip));
    }

    // The 14 section tables: tab, title label on the same page, tool tip.
    const struct
    {
        const char* name;
        int tab;
        const char* title;
        const char* toolTip;
    } tables[] = {
        {"entrydataAcceptance", 0, "Abnahmen:", "Von Abnahme betroffene Firmen"},
        {"entrydataAttendees", 1, "Anwesende Personen:", "Anwesende \"Am Bau Beteiligte\""},
        {"entrydataWorkforce", 1, "Baustellenbesetzung:", "Am Bau präsente Firmen"},
        {"entrydataDfcy", 2, "Mängel:", "firmenbezogene Mängel bei der Ausführung"},
        {"entrydataDelay", 2, "Verzüge:", "Im Verzug befindliche Firmen"},
        {"entrydataObstruction", 2, "Behinderungen:", "Von Behinderung betroffene Firmen"},
        {"entrydataConstructionMeasures", 3, "Wichtige Baumaßnahmen:", "Baumaßnahmen eingeben"},
        {"entrydataDirective", 3, "Weisungen:", "Weisung / Unterlassungs-Aufforderung"},
        {"entrydataAuxiliaryService", 4, "Zusatzaufträge:", "Vergütungsvereinbarung"},
        {"entrydataTelephoneNotice", 4, "Telefonnotizen:", "Telefongespräche hier dokumentieren"},
        {"entrydataConcern", 4, "Bedenkenanmeldungen:", "Von Firmen angemeldete Bedenken"},
        {"entrydataConstructionMaterial", 5, "Baustoffe:", "Baustoffe hier eingeben"},
        {"entrydataScheduledDelivery", 6,
         "Übergabe von Plänen und Dokumenten:", "Planlieferungen hier eingeben"},
        {"entrydataEquipment", 7, "Geräte und Maschinen:", "Geräte und Maschinen hier eingeben"},
    };
    // sectionTables lists exactly the 14 tables of the form.
    QCOMPARE(editor.sectionTables().size(), 14);
    for (const auto& table : tables) {
        auto* view = editor.findChild<QTableView*>(QString::fromLatin1(table.name));
        QVERIFY2(view, table.name);
        QVERIFY2(tabs->widget(table.tab)->isAncestorOf(view), table.name);
        QCOMPARE(view->toolTip(), QString::fromUtf8(table.toolTip));
        // A table counts as titled when some bold label on its page carries the title text; where
        // that label stands on the page is not checked.
        bool titled = false;
        for (QLabel* label : tabs->widget(table.tab)->findChildren<QLabel*>())
            titled = titled || (label->text() == QString::fromUtf8(table.title) && label->font().bold());
        QVERIFY2(titled, table.title);
    }

    // Before any diary: nothing shown, nothing editable, the storing buttons never show.
    QVERIFY(editor.findChild<QLabel*>(QStringLiteral("labelEntryInfo"))->text().isEmpty());
    QVERIFY(editor.findChild<QLabel*>(QStringLiteral("labelWorkforceCount"))->text().isEmpty());
    QVERIFY(!editor.findChild<QWidget*>(QStringLiteral("entrydataInspectionDate"))->isEnabled());
    QVERIFY(!editor.findChild<QWidget*>(QStringLiteral("entrydataProgress"))->isEnabled());
    // No report is current until a diary is opened.
    QCOMPARE(editor.currentRow(), -1);
    for (const char* name : {"pushButtonSave", "pushButtonRevert", "pbSynch"}) {
        auto* button = editor.findChild<QPushButton*>(QString::fromLatin1(name));
        // isHidden rather than isVisible: the editor is never shown here, so isVisible would be
        // false for every button.
        QVERIFY2(button && button->isHidden(), name);
    }
    // The synchronisation button is the one of the three that can be switched on from outside.
    editor.setSynchButtonVisible(true);
    QVERIFY(!editor.findChild<QPushButton*>(QStringLiteral("pbSynch"))->isHidden());
}

void TestEntryWidget::showsAReportsFieldsAndSections()
{
    EditorFixture f;
    // The times carry milliseconds as the diary stores them; the time fields are expected to show
    // 07:30, 16:15 and 12:00.
    f.addReport(1, "001 (Entwurf)", "2025-03-03",
                {{"inspection_time_from", "07:30:00.000"},
                 {"inspection_time_to", "16:15:00.000"},
                 {"env_time", "12:00:00.000"},
                 {"env_weather1", "heiter"},
                 {"env_weather2", "trocken"},
                 {"env_weather3", "windig"},
                 {"env_temperature", "12"},
                 {"env_humidity", "60"},
                 {"progress", "Fundament betoniert"},
                 {"special_incidents", "Kranabnahme"},
                 {"interventions", "Durchbruch Decke"},
                 {"tests", "Würfelprobe"},
                 {"notice", "Bauherr vor Ort"},
                 {"print_notice", 1},
                 {"print_telephone_notice", 0},
                 {"construction_material_sample", 1}});
    QVERIFY(f.diary.insert("entry_attendee",
                           {{"id", 1}, {"entry_id", 1}, {"company_id", 1}, {"comment", "Polier"}}));
    // A progress row of type 4 is expected to show in the deficiencies table (one row) and not in
    // the delays table (none), so the type picks the section table.
    QVERIFY(f.diary.insert("entry_progress",
                           {{"id", 1}, {"entry_id", 1}, {"type", 4}, {"description", "Riss in Wand"}}));
    f.open();

    // Opening the diary shows the first report, row 0.
    QCOMPARE(f.editor->currentRow(), 0);
    QCOMPARE(f.child<MXVDateEdit>("entrydataInspectionDate")->date(), QDate(2025, 3, 3));
    QCOMPARE(f.child<MXVTimeEdit>("entrydataInspectionTimeFrom")->time(), QTime(7, 30));
    QCOMPARE(f.child<MXVTimeEdit>("entrydataInspectionTimeTo")->time(), QTime(16, 15));
    QCOMPARE(f.child<MXVTimeEdit>("entrydataEnvTime")->time(), QTime(12, 0));
    QCOMPARE(f.child<QLineEdit>("entrydataEnvWeather1")->text(), QStringLiteral("heiter"));
    QCOMPARE(f.child<QLineEdit>("entrydataEnvWeather2")->text(), QStringLiteral("trocken"));
    QCOMPARE(f.child<QLineEdit>("entrydataEnvWeather3")->text(), QStringLiteral("windig"));
    QCOMPARE(f.child<QLineEdit>("entrydataEnvTemperature")->text(), QStringLiteral("12"));
    QCOMPARE(f.child<QLineEdit>("entrydataEnvHumidity")->text(), QStringLiteral("60"));
    QCOMPARE(plainText(f.child<MXVRichTextEdit>("entrydataProgress")), QStringLiteral("Fundament betoniert"));
    QCOMPARE(plainText(f.child<MXVRichTextEdit>("entrydataSpecialIncident")), QStringLiteral("Kranabnahme"));
    QCOMPARE(plainText(f.child<MXVRichTextEdit>("entrydataIntervention")),
             QStringLiteral("Durchbruch Decke"));
    QCOMPARE(plainText(f.child<MXVRichTextEdit>("entrydataTests")), QStringLiteral("Würfelprobe"));
    QCOMPARE(plainText(f.child<MXVRichTextEdit>("entrydataNotice")), QStringLiteral("Bauherr vor Ort"));
    // print_notice 1 and construction_material_sample 1 give checked boxes, print_telephone_notice
    // 0 an unchecked one.
    QVERIFY(f.child<QCheckBox>("entrydataPrintNotice")->isChecked());
    QVERIFY(!f.child<QCheckBox>("entrydataPrintTelephoneNotice")->isChecked());
    QVERIFY(f.child<QCheckBox>("entrydataConstructionMaterialSample")->isChecked());
    QVERIFY(f.child<QWidget>("entrydataInspectionDate")->isEnabled());

    // Each table shows its section of this report once its page is opened.
    auto* tabs = f.child<QTabWidget>("tabWidget");
    for (int page = 0; page < tabs->count(); ++page) {
        // A table gets its model when its page opens, so each page is made current in turn before
        // its tables are checked.
        tabs->setCurrentIndex(page);
        for (const MXVEntryWidget::SectionTable& table : f.editor->sectionTables()) {
            if (!tabs->widget(page)->isAncestorOf(table.view))
                continue;
            auto* model = qobject_cast<MXVSqlTableModel*>(table.view->model());
            QVERIFY2(model, qPrintable(table.view->objectName()));
            // The very model object the document keeps for this section and report id 1.
            QCOMPARE(model, f.diary.document()->modelEntrySection(table.section, 1));
        }
    }
    // Once every page has been visited, no table is left without a model.
    for (const MXVEntryWidget::SectionTable& table : f.editor->sectionTables())
        QVERIFY2(table.view->model(), qPrintable(table.view->objectName()));
    auto* attendees = f.child<QTableView>("entrydataAttendees");
    QCOMPARE(attendees->model()->rowCount(), 1);
    QCOMPARE(f.child<QTableView>("entrydataDfcy")->model()->rowCount(), 1);
    QCOMPARE(f.child<QTableView>("entrydataDelay")->model()->rowCount(), 0);

    // The rich-text fields know the cell they edit, for the enlarged editor.
    const QStringList columns = {"progress", "special_incidents", "interventions", "tests", "notice"};
    const QStringList names = {"entrydataProgress", "entrydataSpecialIncident", "entrydataIntervention",
                               "entrydataTests", "entrydataNotice"};
    MXVAllEntryTableModel* entries = f.diary.document()->modelEntryAll();
    // kind is the position in names and columns, 0 for progress up to 4 for notice, and each
    // editor must report that same kind.
    for (int kind = 0; kind < names.size(); ++kind) {
        MXVSpellCheckerCompleterTextEdit* edit =
            f.child<MXVRichTextEdit>(names.at(kind).toLatin1().constData())->editor();
        QCOMPARE(edit->model(), entries);
        QCOMPARE(edit->fieldName(), columns.at(kind));
        QCOMPARE(edit->kind(), kind);
        // Row 0 is the shown report, the column is the field's index in the all-entries model.
        QCOMPARE(edit->modelIndex(), entries->index(0, entries->fieldIndex(columns.at(kind))));
    }

    // Room name and room-book number stand right after the description, also in the next report.
    auto visibleInViewOrder = [&] {
        auto* deficiencies = f.child<QTableView>("entrydataDfcy");
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(deficiencies))
                tabs->setCurrentIndex(page);
        auto* model = qobject_cast<MXVSqlTableModel*>(deficiencies->model());
        QStringList shown;
        // Walks the header's visual order and maps each position to its logical column, so moved
        // sections count in their moved place; hidden columns are skipped.
        for (int visual = 0; visual < model->columnCount(); ++visual) {
            const int logical = deficiencies->horizontalHeader()->logicalIndex(visual);
            if (!deficiencies->isColumnHidden(logical))
                shown << model->fieldNameAt(logical);
        }
        return shown;
    };
    const QStringList order = {"description", "roomname", "roombook_number",
                               "company_id",  "date",     "image_cnt"};
    QCOMPARE(visibleInViewOrder(), order);
    // The new report is written by SQL, so select() rereads the model before the row of id 2 can
    // be found.
    f.addReport(2, "002 (Entwurf)", "2025-03-04");
    entries->select();
    f.editor->actionGoto(entries->rowById(2));
    QCOMPARE(visibleInViewOrder(), order);
    // A save closes and opens the diary again: the order stays.
    f.editor->slotDocumentClosed(f.diary.document());
    // Reopening the same document must give the same visible order.
    f.editor->slotDocumentOpened(f.diary.document());
    QCOMPARE(visibleInViewOrder(), order);
}

void TestEntryWidget::scalesTimeFieldsWithTheScreen_data()
{
    QTest::addColumn<float>("factor");
    QTest::addColumn<int>("fieldWidth");
    QTest::addColumn<int>("rowHeight");
    // Each row gives the factor, the expected maximum width of the five narrow fields and the
    // default row height of every section table: 52 and 19 at 1.0, 70 and 30 at 1.5.
    QTest::newRow("0.9") << 0.9f << 42 << 19;
    QTest::newRow("1.0") << 1.0f << 52 << 19;
    QTest::newRow("1.1") << 1.1f << 51 << 22;
    QTest::newRow("1.5") << 1.5f << 70 << 30;
}

void TestEntryWidget::scalesTimeFieldsWithTheScreen()
{
    QFETCH(float, factor);
    QFETCH(int, fieldWidth);
    QFETCH(int, rowHeight);
    // Set before the editor is built, so the sizes it takes at construction use this factor.
    g_screenScaleFactor = factor;
    MXVEntryWidget editor;
    editor.show();
    // Shown and exposed so the font metrics read below are those of the running style.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    for (const char* name : {"entrydataInspectionTimeFrom", "entrydataInspectionTimeTo",
                             "entrydataEnvTemperature", "entrydataEnvHumidity", "entrydataEnvTime"}) {
        auto* field = editor.findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(field, name);
        if (auto* time = qobject_cast<MXVTimeEdit*>(field)) {
            // A time field too narrow for its text at the running font grows.
            const int text = time->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 15;
            // A time field's maximum width is the row's width unless its own minimum is larger;
            // the other fields must match the row's width exactly.
            QCOMPARE(field->maximumWidth(), qMax(fieldWidth, field->minimumWidth()));
            QVERIFY(field->maximumWidth() > text);
        } else {
            QCOMPARE(field->maximumWidth(), fieldWidth);
        }
    }
    // At exactly 1.0 the photo buttons keep the unlimited QWIDGETSIZE_MAX height; at any other
    // factor they are capped at 24 pixels.
    const int photoHeight = factor == 1.0f ? QWIDGETSIZE_MAX : 24;
    for (const char* name : {"pushButtonPhotos2", "pushButtonPhotos3"})
        QCOMPARE(editor.findChild<QWidget*>(QString::fromLatin1(name))->maximumHeight(), photoHeight);
    for (const MXVEntryWidget::SectionTable& table : editor.sectionTables())
        QCOMPARE(table.view->verticalHeader()->defaultSectionSize(), rowHeight);
}

void TestEntryWidget::columnsFollowTheFormTable()
{
    // Shown columns of each table with their width: pixels, or a negative percentage of the rest.
    const QMap<QString, QList<QPair<QString, int>>> form = {
        {"entrydataAcceptance", {{"description", -50}, {"company_id", -50}}},
        {"entrydataAttendees", {{"company_id", -50}, {"comment", -50}}},
        {"entrydataWorkforce",
         {{"company_id", -30},
          {"comment", -30},
          {"person_count", 30},
          {"person_type", -40},
          {"man_hours", 90}}},
        {"entrydataDfcy",
         {{"roomname", -15},
          {"roombook_number", -15},
          {"description", -40},
          {"company_id", -30},
          {"date", 70},
          {"image_cnt", 60}}},
        {"entrydataDelay", {{"description", -37}, {"company_id", -37}, {"date", -16}}},
        {"entrydataObstruction", {{"description", -37}, {"company_id", -37}, {"date", -16}}},
        {"entrydataConstructionMeasures",
         {{"description", -18},
          {"timefrom", -14},
          {"timeto", -14},
          {"location", -18},
          {"kks", -18},
          {"company_id", -18}}},
        {"entrydataDirective", {{"description", -50}, {"company_id", -50}}},
        {"entrydataAuxiliaryService", {{"description", -50}, {"company_id", -50}}},
        {"entrydataTelephoneNotice", {{"description", -42}, {"company_id", -42}, {"time", -16}}},
        {"entrydataConcern", {{"description", -50}, {"company_id", -50}}},
        {"entrydataConstructionMaterial",
         {{"company_id", -19},
          {"material", -23},
          {"quantity", 60},
          {"unit", 60},
          {"process", -12},
          {"note", -16},
          {"material_temperature", 35},
          {"conditions", -14},
          {"workflow", 120},
          {"document", -14}}},
        {"entrydataScheduledDelivery",
         {{"deliverynumber", -10},
          {"deliveryindex", -10},
          {"deliverydate", -20},
          {"company_id", -20},
          {"comment", -20},
          {"document", -20}}},
        {"entrydataEquipment",
         {{"equipment", -20},
          {"operating_zone", -21},
          {"company_id", -20},
          {"entry_time", 60},
          {"exit_time", 60},
          {"operating_time", 70},
          {"downtime", 60},
          {"downtime_reasons", -22},
          {"comment", -17}}},
    };
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    f.open();
    // A wide window gives the percentage columns enough room for the shared rest computed below to
    // be measurable.
    f.editor->resize(1600, 900);
    f.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
    auto* tabs = f.child<QTabWidget>("tabWidget");
    QCOMPARE(f.editor->sectionTables().size(), form.size());
    for (const MXVEntryWidget::SectionTable& table : f.editor->sectionTables()) {
        const QString name = table.view->objectName();
        tabs->setCurrentWidget(tabs->widget(tabs->indexOf(table.view->parentWidget())));
        // Tables can sit in nested containers, so the page is found by climbing the parents to
        // whichever widget the tab widget holds; the call above only works when the page is the
        // table's direct parent.
        for (QWidget* w = table.view; w; w = w->parentWidget()) {
            if (tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
        }
        // The page just made current gets its layout before the widths are set.
        QCoreApplication::processEvents();
        // The widths are set again so they follow the window size just laid out.
        table.view->adjustColumnWidths();
        MXVSqlTableModel* model = table.view->sqlModel();
        QVERIFY2(model, qPrintable(name));
        QStringList shown;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (!table.view->isColumnHidden(column))
                shown << model->fieldNameAt(column);
        }
        QStringList expected;
        for (const auto& column : form.value(name))
            expected << column.first;
        // Both lists are sorted: this compares which columns show, not their order.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);

        // Fixed columns have their pixels; percentages share the rest in their ratio.
        const int lastVisual = [&] {
            int last = -1;
            for (int visual = 0; visual < model->columnCount(); ++visual) {
                if (!table.view->isColumnHidden(table.view->horizontalHeader()->logicalIndex(visual)))
                    last = visual;
            }
            return table.view->horizontalHeader()->logicalIndex(last);
        }();
        // Every percentage column is its share of one rest, truncated to whole pixels:
        // width <= percent * rest / 100 < width + 1 must hold for a common rest.
        double restLow = 0, restHigh = 1e9;
        for (const auto& column : form.value(name)) {
            const int logical = model->fieldIndex(column.first);
            if (logical == lastVisual)
                continue; // stretched to the edge
            const int width = table.view->columnWidth(logical);
            if (column.second > 0) {
                // The header never makes a section narrower than its minimum.
                // A header text or date that would not show whole widens the column.
                QCOMPARE(width, qMax(qMax(column.second, table.view->textWidth(logical)),
                                     table.view->horizontalHeader()->minimumSectionSize()));
            } else {
                // Worked example: a -40 column 200 pixels wide needs a rest in [500, 502.5); a -30
                // column 150 pixels wide needs [500, 503.3). The intersection [500, 502.5) is not
                // empty, so both widths are shares of one rest.
                restLow = qMax(restLow, 100.0 * width / -column.second);
                restHigh = qMin(restHigh, 100.0 * (width + 1) / -column.second);
            }
        }
        // An empty interval means no single rest explains all the truncated widths.
        QVERIFY2(restLow < restHigh, qPrintable(name));
    }
}

void TestEntryWidget::headerLine()
{
    // Report 007 of 3 March 2025 in the project Neubau, under a German default locale.
    const struct
    {
        const char* name;
        const char* userId;
        int locked;
        const char* text;
    } cases[] = {
        {"no author id", "", 0, "<b>Projekt: Neubau, Baubericht 007 (Entwurf) vom 03.03.25</b>"},
        {"author id AB", "AB", 0,
         "<b>Projekt: Neubau, Baubericht 007-AB (Entwurf) vom 03.03.25<br>Bericht erstellt von: AB</b>"},
        {"locked", "", 1, "<b>Projekt: Neubau, Baubericht 007 vom 03.03.25</b>"},
    };
    EditorFixture f;
    int id = 1;
    // Ids 1 to 3 follow the case order. A locked report is stored without "(Entwurf)", and an
    // empty user_id stands for no author.
    for (const auto& c : cases)
        f.addReport(id++, c.locked ? "007" : "007 (Entwurf)", "2025-03-03",
                    {{"user_id", c.userId}, {"locked", c.locked}});
    f.open();
    // Rich text, so the <b> and <br> of the expected strings are rendered, not shown.
    QCOMPARE(f.child<QLabel>("labelEntryInfo")->textFormat(), Qt::RichText);
    id = 1;
    for (const auto& c : cases) {
        f.editor->actionGoto(f.rowOfId(id++));
        // Traced: the author id AB is appended to the number as "007-AB" and adds a second line
        // naming the author; the date 2025-03-03 shows as 03.03.25.
        QVERIFY2(f.header() == QString::fromUtf8(c.text), c.name);
    }
    // Row -1 shows no report, with the fixed text checked below.
    f.editor->actionGoto(-1);
    QCOMPARE(f.header(), QStringLiteral("<b>Kein Bericht ausgewählt.</b>"));
}

void TestEntryWidget::tabTitle_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::newRow("first") << 0 << "Bautenstand";
    QTest::newRow("last") << 7 << "Geräte und Maschinen";
    // Indexes outside 0 to 7, on either side, give an empty title.
    QTest::newRow("past the last") << 8 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestEntryWidget::tabTitle()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    MXVEntryWidget editor;
    QCOMPARE(MXVEntryWidget::tabTitle(index), title);
    // The global title list holds one title per tab, 8 in all.
    QCOMPARE(g_entryTabTitles.size(), 8);
}

void TestEntryWidget::revisitingAReportConnectsItsModelsOnce()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    f.addReport(2, "002 (Entwurf)", "2025-03-04");
    // Only report 1 has an attendee row; the edits below change it.
    QVERIFY(f.diary.insert("entry_attendee", {{"id", 1}, {"entry_id", 1}, {"comment", "Polier"}}));
    f.open();
    const int rowA = f.rowOfId(1);
    const int rowB = f.rowOfId(2);
    // A, then B, then A again: if each visit added its own connections, one change would reach the
    // change handler twice and the counts below would read 2.
    f.editor->actionGoto(rowA);
    f.editor->actionGoto(rowB);
    f.editor->actionGoto(rowA);
    QCOMPARE(f.editor->currentEntryId(), 1);
    QVERIFY(!f.editor->pendingChanges());
    // Events still queued from the visits are delivered before the probe exists, so they are not
    // counted.
    QCoreApplication::processEvents();

    // Every run of the change handler refreshes the lock state once, which the bus carries.
    BusProbe refreshes(SetTablesEditableEvent);
    MXVSqlTableModel* attendees = f.diary.document()->modelEntryAttendee(1);
    QVERIFY(attendees->setDataByRow(0, "comment", "Bauleiter"));
    QCoreApplication::processEvents();
    // Exactly one refresh for one change: the second visit to A added no connection.
    QCOMPARE(refreshes.values.size(), 1);
    QVERIFY(f.editor->pendingChanges());

    refreshes.values.clear();
    MXVAllEntryTableModel* entries = f.diary.document()->modelEntryAll();
    // A change through the all-entries model runs the handler once as well.
    QVERIFY(entries->setDataByRow(rowA, "env_weather1", "Regen"));
    QCoreApplication::processEvents();
    QCOMPARE(refreshes.values.size(), 1);

    // B's models no longer report to the editor.
    f.editor->actionGoto(rowB);
    QCoreApplication::processEvents();
    refreshes.values.clear();
    // With B shown, a change to report 1's attendees is neither counted nor pending.
    QVERIFY(f.diary.document()->modelEntryAttendee(1)->setDataByRow(0, "comment", "Statiker"));
    QCoreApplication::processEvents();
    QCOMPARE(refreshes.values.size(), 0);
    QVERIFY(!f.editor->pendingChanges());
}

void TestEntryWidget::tablesOfAPageGetTheShownReportWhenItOpens()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    f.addReport(2, "002 (Entwurf)", "2025-03-04");
    f.open();
    MXVDocument* doc = f.diary.document();
    auto* tabs = f.child<QTabWidget>("tabWidget");
    auto* attendees = f.child<QTableView>("entrydataAttendees");
    // The attendees page is found by object name, since object names and tab order differ.
    const int attendeePage = tabs->indexOf(f.child<QWidget>("tabData2"));
    QVERIFY(tabs->widget(attendeePage)->isAncestorOf(attendees));

    // Starting on page 0 makes the attendees table pick up the report only when its page opens.
    tabs->setCurrentIndex(0);
    f.editor->actionGoto(f.rowOfId(1));
    tabs->setCurrentIndex(attendeePage);
    // Report 1's attendee model reaches the table once its page opens.
    QCOMPARE(attendees->model(), doc->modelEntryAttendee(1));

    // Shown from another page, report 2 reaches the table when its page opens.
    tabs->setCurrentIndex(0);
    f.editor->actionGoto(f.rowOfId(2));
    tabs->setCurrentIndex(attendeePage);
    QCOMPARE(attendees->model(), doc->modelEntryAttendee(2));
    // On its page, the table follows the report at once.
    f.editor->actionGoto(f.rowOfId(1));
    QCOMPARE(attendees->model(), doc->modelEntryAttendee(1));
    // Going to a report on a page shows that page's tables with that report.
    auto* delays = f.child<QTableView>("entrydataDelay");
    int delayPage = -1;
    for (int page = 0; page < tabs->count(); ++page)
        if (tabs->widget(page)->isAncestorOf(delays))
            delayPage = page;
    QVERIFY(delayPage > 0 && delayPage != attendeePage);
    // The second argument is the page counted from 1: the delays table sits at page index 2, is
    // asked for as 3, and the tab widget then shows index 2.
    f.editor->actionGoto(f.rowOfId(2), delayPage + 1);
    QCOMPARE(tabs->currentIndex(), delayPage);
    QCOMPARE(delays->model(), doc->modelEntryDelay(2));
    // Adding a row reaches a table whose page was not opened for this report.
    f.editor->slot_entrydataAttendees_addButtonClicked();
    QCOMPARE(attendees->model(), doc->modelEntryAttendee(2));
    // Report 2 had no attendees, so the added row is the only one.
    QCOMPARE(attendees->model()->rowCount(), 1);
}

void TestEntryWidget::showingAReportKeepsTheChangedFlag()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03", {{"env_weather1", "heiter"}});
    f.addReport(2, "002 (Entwurf)", "2025-03-04", {{"env_weather1", "Regen"}});
    // g_changedByUser is global: it is cleared before the checks and again at the end, so later
    // tests start without it.
    g_changedByUser = false;
    f.open();
    QVERIFY(!g_changedByUser);
    // actionGoto takes rows, not ids; -1 shows none.
    f.editor->actionGoto(1);
    f.editor->actionGoto(-1);
    QVERIFY(!g_changedByUser);
    g_changedByUser = true;
    // A flag already set stays set: showing a report neither sets nor clears it.
    f.editor->actionGoto(0);
    QVERIFY(g_changedByUser);
    g_changedByUser = false;
}

void TestEntryWidget::gotoEventShowsTheRowAndClosingEmptiesTheEditor()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03", {{"env_weather1", "heiter"}});
    f.addReport(2, "002 (Entwurf)", "2025-03-04", {{"env_weather1", "Regen"}});
    f.open();
    // The spy is attached before the event is published, so it sees the one emission.
    QSignalSpy rows(f.editor.get(), &MXVEntryWidget::currentRowChanged);
    const int rowB = f.rowOfId(2);
    BtEventsController::instance()->publish(GotoEntryRowEvent, rowB);
    // The bus delivers through the event loop, so the row is waited for.
    QTRY_COMPARE(f.editor->currentRow(), rowB);
    QCOMPARE(f.child<QLineEdit>("entrydataEnvWeather1")->text(), QStringLiteral("Regen"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.last().at(0).toInt(), rowB);

    // A row past the end shows none.
    f.editor->actionGoto(5);
    QCOMPARE(f.editor->currentRow(), -1);
    QCOMPARE(f.header(), QStringLiteral("<b>Kein Bericht ausgewählt.</b>"));
    QVERIFY(!f.child<QWidget>("entrydataEnvWeather1")->isEnabled());
    // Back to a shown report, so the close below starts from a filled editor.
    f.editor->actionGoto(rowB);

    f.editor->slotDocumentClosed(f.diary.document());
    QCOMPARE(f.editor->currentRow(), -1);
    // Closing drops the document and the mapper, and the last currentRowChanged carries -1.
    QVERIFY(!f.editor->document());
    QVERIFY(!f.editor->mapper());
    QCOMPARE(rows.last().at(0).toInt(), -1);
    QVERIFY(f.child<QLineEdit>("entrydataEnvWeather1")->text().isEmpty());
    QVERIFY(!f.child<QWidget>("entrydataEnvWeather1")->isEnabled());
    // Every section table loses its model.
    for (const MXVEntryWidget::SectionTable& table : f.editor->sectionTables())
        QVERIFY(!table.view->model());
    // Without a diary there is no report to name.
    QVERIFY(f.header().isEmpty());
    QVERIFY(f.child<QLabel>("labelWorkforceCount")->text().isEmpty());
}

void TestEntryWidget::personCountSumsTheStaffingRows()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    f.addReport(2, "002 (Entwurf)", "2025-03-04");
    int id = 1;
    // Report 1 gets three staffing rows of 3, 2 and 0 persons, summed to "5 Personen"; report 2 a
    // single row of 9.
    for (int persons : {3, 2, 0})
        QVERIFY(
            f.diary.insert("entry_workforce", {{"id", id++}, {"entry_id", 1}, {"person_count", persons}}));
    QVERIFY(f.diary.insert("entry_workforce", {{"id", id++}, {"entry_id", 2}, {"person_count", 9}}));
    f.open();
    f.editor->actionGoto(f.rowOfId(1));
    QCOMPARE(f.child<QLabel>("labelWorkforceCount")->text(), QStringLiteral("5 Personen"));
    f.editor->actionGoto(f.rowOfId(2));
    QCOMPARE(f.child<QLabel>("labelWorkforceCount")->text(), QStringLiteral("9 Personen"));

    // An edit of the shown report counts at once.
    MXVSqlTableModel* workforce = f.diary.document()->modelEntryWorkforce(2);
    QVERIFY(workforce->setDataByRow(0, "person_count", 4));
    // Checked without processing events: the count follows the edit at once.
    QCOMPARE(f.child<QLabel>("labelWorkforceCount")->text(), QStringLiteral("4 Personen"));
}

void TestEntryWidget::fieldsFollowARollback()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03", {{"env_weather1", "heiter"}});
    f.open();
    QCOMPARE(f.child<QLineEdit>("entrydataEnvWeather1")->text(), QStringLiteral("heiter"));
    // A failed transaction leaves the file as it was before; the models read it again.
    MXVAllEntryTableModel* entries = f.diary.document()->modelEntryAll();
    // The file is changed behind the models' back and select() rereads it, the state a rolled-back
    // transaction leaves.
    QSqlQuery update(f.diary.db());
    QVERIFY(update.exec(
        "UPDATE entry SET env_weather1 = 'bedeckt', inspection_date = '2025-03-05' WHERE id = 1"));
    entries->select();
    g_changedByUser = false;
    // The signal is emitted by hand; the editor must refresh its fields from the reread model
    // without marking a user change.
    emit f.diary.document()->transactionRolledBack();
    QCOMPARE(f.child<QLineEdit>("entrydataEnvWeather1")->text(), QStringLiteral("bedeckt"));
    QCOMPARE(f.child<MXVDateEdit>("entrydataInspectionDate")->date(), QDate(2025, 3, 5));
    // The header follows the new date in the German short format, 05.03.25.
    QVERIFY(f.header().contains("05.03.25"));
    QVERIFY(!g_changedByUser);
}

void TestEntryWidget::dictationIcon()
{
    // Audio rows 1, 2 and 3 with the statuses pending, completed and plain.
    const struct
    {
        const char* name;
        int audioId;
        const char* icon;
    } cases[] = {
        {"pending", 1, "icon-dictation-pending.png"},   {"completed", 2, "icon-dictation-completed.png"},
        {"plain", 3, "icon-dictation-none.png"},        {"missing audio row", 9, "icon-dictation-none.png"},
        {"no dictation", 0, "icon-dictation-none.png"},
    };
    // Icons are compared as 16 by 16 images, since QIcon itself offers no equality.
    auto picture = [](const QIcon& i) { return i.pixmap(16, 16).toImage(); };
    const QString folder = QStringLiteral(":/MXVMainWindow/Resources/");
    // Guards the cases below: if the pending or completed picture equalled the plain one, the
    // cases could pass without the icon changing.
    QVERIFY(picture(QIcon(folder + "icon-dictation-pending.png")) !=
            picture(QIcon(folder + "icon-dictation-none.png")));
    QVERIFY(picture(QIcon(folder + "icon-dictation-completed.png")) !=
            picture(QIcon(folder + "icon-dictation-none.png")));

    EditorFixture f;
    for (int status : {1, 2, 0})
        QVERIFY(f.diary.insert("audio", {{"recording", QByteArray("mp3")},
                                         {"recording_date", "2025-03-03"},
                                         {"recording_time", "10:00:00"},
                                         {"recording_status", status}}));
    int id = 1;
    for (const auto& c : cases)
        f.addReport(id++, "001 (Entwurf)", "2025-03-03", {{"progress_audio_id", c.audioId}});
    // Recording from before open, so a box about the missing audio row would be caught too.
    MessageBoxRecorder boxes;
    f.open();
    // Each case after a report with a pending dictation, so that the icon must change.
    id = 1;
    for (const auto& c : cases) {
        f.editor->actionGoto(f.rowOfId(1));
        f.editor->actionGoto(f.rowOfId(id++));
        QVERIFY2(picture(f.child<QPushButton>("pbAudio")->icon()) == picture(QIcon(folder + c.icon)), c.name);
    }
    QVERIFY(boxes.isEmpty());
}

void TestEntryWidget::onlyChangesOfTheShownReportArePending()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    f.addReport(2, "002 (Entwurf)", "2025-03-04");
    f.open();
    MXVAllEntryTableModel* entries = f.diary.document()->modelEntryAll();
    f.editor->actionGoto(f.rowOfId(1));
    // Editing report 2 while report 1 is shown leaves nothing pending.
    QVERIFY(entries->setDataByRow(f.rowOfId(2), "env_weather1", "Regen"));
    QVERIFY(!f.editor->pendingChanges());
    QVERIFY(entries->setDataByRow(f.rowOfId(1), "env_weather1", "Schnee"));
    QVERIFY(f.editor->pendingChanges());

    // Leaving the report discards its edits.
    f.editor->actionGoto(f.rowOfId(2));
    QVERIFY(!f.editor->pendingChanges());
    // Report 1 had no weather, so its discarded edit reads back empty, both in the model and in
    // the field.
    QCOMPARE(entries->dataByRow(f.rowOfId(1), "env_weather1", Qt::EditRole).toString(), QString());
    QCOMPARE(f.child<QLineEdit>("entrydataEnvWeather1")->text(), QString());
    QVERIFY(!entries->isDirty());

    // A section model edit is pending at once, and actionRevert takes it back.
    MXVSqlTableModel* attendees = f.diary.document()->modelEntryAttendee(2);
    // appendRecord returns the new row, so a negative value means it failed.
    QVERIFY(attendees->appendRecord({{"comment", "Polier"}}) >= 0);
    QVERIFY(f.editor->pendingChanges());
    f.editor->actionRevert();
    QVERIFY(!f.editor->pendingChanges());
    // The reverted row is gone from the model.
    QCOMPARE(attendees->rowCount(), 0);
}

void TestEntryWidget::lockedReportIsReadOnly()
{
    EditorFixture f;
    f.addReport(1, "001", "2025-03-03", {{"locked", 1}});
    f.addReport(2, "002 (Entwurf)", "2025-03-04");
    f.open();
    auto* kestrow = f.child<QPushButton>("pbStartKestrow");
    const QStringList photoButtons = {"pushButtonPhotos1", "pushButtonPhotos2", "pushButtonPhotos3",
                                      "pushButtonPhotos4", "pushButtonPhotos5"};
    const QStringList sketchButtons = {"pushButtonSketch1", "pushButtonSketch2", "pushButtonSketch3"};
    // Run once with the kestrow button enabled and once disabled: switching between locked and
    // open reports must leave its state as it was.
    for (bool kestrowEnabled : {true, false}) {
        kestrow->setEnabled(kestrowEnabled);
        // Start on the open report, so going to the locked one changes the editable state.
        f.editor->actionGoto(f.rowOfId(2));
        QCoreApplication::processEvents();
        // Created after the first goto, so it records only what showing the locked report
        // publishes.
        BusProbe editable(SetTablesEditableEvent);
        f.editor->actionGoto(f.rowOfId(1));
        QCoreApplication::processEvents();
        QVERIFY(!editable.values.isEmpty());
        // The last published state counts, and it is false for the locked report.
        QCOMPARE(editable.values.last().toBool(), false);
        for (const char* name : {"entrydataInspectionDate", "entrydataEnvWeather1", "entrydataProgress",
                                 "entrydataNotice", "entrydataPrintNotice", "pushButtonFinish", "pbAudio"})
            QVERIFY2(!f.child<QWidget>(name)->isEnabled(), name);
        for (const MXVEntryWidget::SectionTable& table : f.editor->sectionTables()) {
            // Locked tables allow no selection and no drag.
            QCOMPARE(table.view->selectionMode(), QAbstractItemView::NoSelection);
            QVERIFY(!table.view->dragEnabled());
        }
        for (const QString& name : photoButtons + sketchButtons)
            QVERIFY2(!f.editor->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(kestrow->isEnabled(), kestrowEnabled);
        // Printing the deficiency list stays possible on a locked report.
        QVERIFY(f.child<QWidget>("pbPrintDfcyList")->isEnabled());

        // An open report is editable again, its photo and sketch buttons with it.
        editable.values.clear();
        f.editor->actionGoto(f.rowOfId(2));
        QCoreApplication::processEvents();
        QCOMPARE(editable.values.last().toBool(), true);
        QVERIFY(f.child<QWidget>("entrydataInspectionDate")->isEnabled());
        QVERIFY(f.child<QWidget>("pushButtonFinish")->isEnabled());
        // The dictation button follows the report's editable state.
        QVERIFY(f.child<QWidget>("pbAudio")->isEnabled());
        for (const QString& name : photoButtons + sketchButtons)
            QVERIFY2(f.editor->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(kestrow->isEnabled(), kestrowEnabled);
    }
}

void TestEntryWidget::sketchButtonsAnnounceTheNewPhotosRow()
{
    EditorFixture f;
    f.addReport(1, "001", "2025-03-03");
    f.addReport(2, "002", "2025-03-04");
    // Photo ids and image ids differ, so the row is found by the image.
    QVERIFY(f.diary.insert("image", {{"id", 40}}));
    QVERIFY(f.diary.insert("image", {{"id", 41}}));
    // Two sketches of type 2 at positions 1 and 2, showing images 40 and 41.
    QVERIFY(f.diary.insert("entry_photo",
                           {{"id", 7}, {"entry_id", 2}, {"type", 2}, {"pos", 1}, {"photo_image_id", 40}}));
    QVERIFY(f.diary.insert("entry_photo",
                           {{"id", 8}, {"entry_id", 2}, {"type", 2}, {"pos", 2}, {"photo_image_id", 41}}));
    f.open();
    f.editor->actionGoto(f.rowOfId(2));

    struct Call
    {
        int entryId;
        int photoType;
    };
    QList<Call> calls;
    int answer = 41;
    // The runner replaces the sketch editor for this test and is cleared at its end.
    MXVEntryWidget::setSketchEditorRunner([&](QWidget* parent, MXVDocument* document, int entryId, int type) {
        // QCOMPARE returns from its enclosing function on failure, and the runner must return an
        // int, so the checks sit in a void lambda called at once.
        [&] {
            QCOMPARE(parent, static_cast<QWidget*>(f.editor.get()));
            QCOMPARE(document, f.diary.document());
        }();
        calls.append({entryId, type});
        return answer;
    });
    QSignalSpy photos2(f.editor.get(), &MXVEntryWidget::displayPhotos2);
    QSignalSpy photos1(f.editor.get(), &MXVEntryWidget::displayPhotos1);
    f.child<QPushButton>("pushButtonSketch2")->click();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().entryId, 2);
    QCOMPARE(calls.first().photoType, 2);
    QCOMPARE(photos2.count(), 1);
    // Traced: the runner returns image 41, the second of report 2's type-2 photos, so
    // displayPhotos2 carries row 1, counted from 0.
    QCOMPARE(photos2.first().first().toInt(), 1);

    // An image no photo of the report shows gives row -1; no sketch, no signal.
    answer = 99;
    f.child<QPushButton>("pushButtonSketch1")->click();
    QCOMPARE(photos1.count(), 1);
    // No type-1 photo shows image 99, so displayPhotos1 carries -1.
    QCOMPARE(photos1.first().first().toInt(), -1);
    answer = -1;
    // -1 means no sketch was saved: displayPhotos2 is not emitted again.
    f.child<QPushButton>("pushButtonSketch2")->click();
    QCOMPARE(photos2.count(), 1);
    // An empty runner restores the default for later tests.
    MXVEntryWidget::setSketchEditorRunner({});
}

void TestEntryWidget::navigationPicksTheFirstReport()
{
    EditorFixture f;
    // Opened with no reports at all.
    f.open();
    // An empty diary: no report, read-only, tables without model.
    QCOMPARE(f.editor->currentRow(), -1);
    QCOMPARE(f.header(), QStringLiteral("<b>Kein Bericht ausgewählt.</b>"));
    QVERIFY(!f.child<QWidget>("entrydataInspectionDate")->isEnabled());
    for (const MXVEntryWidget::SectionTable& table : f.editor->sectionTables())
        QVERIFY(!table.view->model());

    BusProbe selected(SelectEntryRowEvent);
    f.editor->actionToFirst();
    QCoreApplication::processEvents();
    // In an empty diary actionToFirst publishes no selection.
    QVERIFY(selected.values.isEmpty());

    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    // The report is written by SQL, so the model is reread first.
    f.diary.document()->modelEntryAll()->select();
    f.editor->actionToFirst();
    QCoreApplication::processEvents();
    QCOMPARE(f.editor->currentRow(), 0);
    // The selection of row 0 is published once on the bus.
    QCOMPARE(selected.values, QList<QVariant>{0});
}

void TestEntryWidget::screenshotOfAFilledReport()
{
    EditorFixture f;
    // Report 7 with an author id and HTML in the progress field, so the screenshot shows a filled
    // form.
    f.addReport(7, "007 (Entwurf)", "2025-03-03",
                {{"user_id", "AB"},
                 {"inspection_time_from", "07:00:00.000"},
                 {"inspection_time_to", "16:30:00.000"},
                 {"env_time", "12:00:00.000"},
                 {"env_weather1", "heiter"},
                 {"env_weather2", "trocken"},
                 {"env_weather3", "windstill"},
                 {"env_temperature", "14"},
                 {"env_humidity", "55"},
                 {"progress", "<b>Bodenplatte</b> Achse A-C betoniert, Schalung Wände EG begonnen."},
                 {"special_incidents", "Kranabnahme durch den TÜV."}});
    QVERIFY(f.diary.insert("entry_progress", {{"id", 1},
                                              {"entry_id", 7},
                                              {"type", 3},
                                              {"description", "Bewehrung Bodenplatte"},
                                              {"company_id", 1}}));
    f.open();
    f.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
    // grab renders the shown editor; the image is saved in the current directory and its path
    // logged.
    const QImage image = f.editor->grab().toImage();
    QVERIFY(!image.isNull());
    const QString path = QDir::current().filePath(QStringLiteral("entrywidget.png"));
    QVERIFY(image.save(path));
    qInfo() << "screenshot:" << path;
}

// Each print button opens the list of its kind for the shown report (0 when
// none is shown) with the project name; nothing happens without a diary.
void TestEntryWidget::listPrintButtonsOpenTheirKind()
{
    struct Opened
    {
        QWidget* parent;
        int entryId;
        int kind;
        MXVDocument* document;
        QString projectName;
    };
    QList<Opened> opened;
    // The opener is replaced by a recorder of each call's arguments and cleared at the end of the
    // test.
    MXVEntryWidget::setListPrintOpener(
        [&](QWidget* parent, int entryId, int kind, MXVDocument* document, const QString& projectName) {
            opened.append({parent, entryId, kind, document, projectName});
        });
    // The order of the buttons is the order of the kinds: the n-th button clicked must open kind
    // n, counting from 0.
    const char* const buttons[] = {
        "pbPrintDfcyList",      "pbPrintObstructionList",      "pbPrintDelayList",
        "pbPrintDirectiveList", "pbPrintAuxiliaryServiceList", "pbPrintMaterialList",
        "pbPrintMeasureList",   "pbPrintDeliveryList",         "pbPrintTimeRecording",
        "pbPrintEquipmentList"};
    {
        // No diary open yet.
        MXVEntryWidget editor;
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("pbPrintDfcyList")), Qt::LeftButton);
        QVERIFY(opened.isEmpty());
    }
    EditorFixture f;
    f.addReport(4, "004 (Entwurf)", "2025-03-03");
    f.open();
    // First with no report shown, through actionToInvalid, then with report 4; the entry id passed
    // is 0 and then 4.
    for (int shown : {-1, 4}) {
        if (shown > 0)
            f.editor->actionGoto(f.rowOfId(shown));
        else
            f.editor->actionToInvalid();
        opened.clear();
        for (const char* name : buttons) {
            auto* button = f.child<QPushButton>(name);
            // The print buttons stay enabled even with no report shown.
            QVERIFY2(button->isEnabled(), name);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(opened.size(), 10);
        for (int kind = 0; kind < opened.size(); ++kind) {
            const Opened& o = opened.at(kind);
            QCOMPARE(o.kind, kind);
            QCOMPARE(o.entryId, shown > 0 ? shown : 0);
            QCOMPARE(o.parent, static_cast<QWidget*>(f.editor.get()));
            QCOMPARE(o.document, f.diary.document());
            QCOMPARE(o.projectName, QStringLiteral("Neubau"));
        }
    }
    MXVEntryWidget::setListPrintOpener({});
}

// A date picked or typed into the date field is stored at once: the header
// line and the report list show it before anything else happens.
void TestEntryWidget::newDateReachesHeaderAndList()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    f.addReport(2, "002 (Entwurf)", "2025-03-05");
    f.open();
    f.editor->actionGoto(f.rowOfId(1));
    f.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
    auto* field = f.child<MXVDateEdit>("entrydataInspectionDate");
    MXVAllEntryTableModel* reports = f.diary.document()->modelEntryAll();

    // A click in the calendar stores the date at once: afterwards the model and the file on disk
    // both hold 2025-03-10.
    field->on_calendarWidget_clicked(QDate(2025, 3, 10));
    // Checked against the running locale's own short format rather than a fixed text.
    QVERIFY2(f.header().contains(QLocale().toString(QDate(2025, 3, 10), QLocale::ShortFormat)),
             qPrintable(f.header()));
    QCOMPARE(reports->dataById(1, "inspection_date", Qt::EditRole).toDate(), QDate(2025, 3, 10));
    QVERIFY(
        f.diary.value("SELECT inspection_date FROM entry WHERE id = 1").toString().startsWith("2025-03-10"));

    field->setFocus();
    // Typed text confirmed with Return is stored the same way.
    field->setText(QStringLiteral("12.03.2025"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY2(f.header().contains(QLocale().toString(QDate(2025, 3, 12), QLocale::ShortFormat)),
             qPrintable(f.header()));
    QCOMPARE(reports->dataById(1, "inspection_date", Qt::EditRole).toDate(), QDate(2025, 3, 12));

    // Typed and left with Tab: the field hands the date to the report as it
    // loses the focus, and it is stored all the same.
    QApplication::setActiveWindow(f.editor.get());
    QVERIFY(QTest::qWaitForWindowActive(f.editor.get()));
    field->setFocus();
    // Focus changes arrive through the event loop, so they are waited for.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    // Selecting all first makes the typed date replace the old one.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("14.03.2025"));
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY2(f.header().contains(QLocale().toString(QDate(2025, 3, 14), QLocale::ShortFormat)),
             qPrintable(f.header()));
    QVERIFY(
        f.diary.value("SELECT inspection_date FROM entry WHERE id = 1").toString().startsWith("2025-03-14"));
    QVERIFY(boxes.isEmpty());
}

// Typed as a user types: date, Tab, start time, Tab, end time, Tab, and on
// through the weather, temperature, humidity and measuring time. Each Tab
// reaches the next field of the form's order, not the small popup button of
// the field just left nor a table's button, so nothing typed afterwards lands
// in the wrong field or nowhere; the stored report holds exactly what was typed.
void TestEntryWidget::tabGoesFromDateAndTimeFieldsToTheNextField()
{
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03",
                {{"inspection_time_from", "08:00:00"}, {"inspection_time_to", "16:00:00"}});
    f.open();
    f.editor->actionGoto(f.rowOfId(1));
    // Shown active, so Tab moves the focus as it does for a user.
    QVERIFY(f.showActive());
    auto* date = f.child<MXVDateEdit>("entrydataInspectionDate");
    auto* from = f.child<MXVTimeEdit>("entrydataInspectionTimeFrom");
    auto* to = f.child<MXVTimeEdit>("entrydataInspectionTimeTo");
    date->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(date));
    // Ctrl+A selects the whole date, so the first typed text replaces it.
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);

    QStringList reached;
    // Each Tab goes to whichever widget has the focus, and the name of the widget it reaches is
    // recorded.
    const auto tab = [&reached] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        reached << (focus ? focus->objectName() : QString());
    };
    // Nine texts and nine Tabs. Times typed short come back in full: "7" as 07:00, "1630" as
    // 16:30, "1030" as 10:30; the last Tab leaves the measuring time for the acceptance table.
    const QStringList typed = {"09.12.2026", "7", "1630", "sonnig", "kaum", "Ost", "12", "60", "1030"};
    for (const QString& keys : typed) {
        CellKeys::typeWhereFocused(keys);
        tab();
    }
    QCOMPARE(reached,
             QStringList({"entrydataInspectionTimeFrom", "entrydataInspectionTimeTo", "entrydataEnvWeather1",
                          "entrydataEnvWeather2", "entrydataEnvWeather3", "entrydataEnvTemperature",
                          "entrydataEnvHumidity", "entrydataEnvTime", "entrydataAcceptance"}));
    QCOMPARE(QStringList({date->text(), from->text(), to->text()}),
             QStringList({"09.12.2026", "07:00", "16:30"}));

    // actionAskForSubmit stores the report and returns true on success; the values are then read
    // from the file itself.
    QVERIFY(f.editor->actionAskForSubmit());
    QCoreApplication::processEvents();
    const QVariantList stored = rowInFile(
        f.diary.path(), QStringLiteral("SELECT inspection_date, inspection_time_from, "
                                       "inspection_time_to, env_weather1, env_weather2, env_weather3, "
                                       "env_temperature, env_humidity, env_time FROM entry WHERE id = 1"));
    QCOMPARE(stored.size(), 9);
    // The file may keep seconds or more, so the date is cut to 10 characters and the times to 5.
    QCOMPARE(QStringList({stored.at(0).toString().left(10), stored.at(1).toString().left(5),
                          stored.at(2).toString().left(5), stored.at(3).toString(), stored.at(4).toString(),
                          stored.at(5).toString(), stored.at(6).toString(), stored.at(7).toString(),
                          stored.at(8).toString().left(5)}),
             QStringList({"2026-12-09", "07:00", "16:30", "sonnig", "kaum", "Ost", "12", "60", "10:30"}));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
}

// The date field stores at once only a new date. Left unchanged (the report
// is switched with the focus in it) it adds no store of its own, so a store
// the diary refuses is reported once, not twice.
void TestEntryWidget::dateFieldLeftUnchangedAddsNoStore()
{
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    f.open();
    f.editor->actionGoto(f.rowOfId(1));
    QVERIFY(f.showActive());
    auto* date = f.child<MXVDateEdit>("entrydataInspectionDate");
    date->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(date));

    // The diary may grow no further, and the edit needs room.
    QSqlQuery limit(*MXVDocument::getDatabase());
    // SQLite's page_count is the file's current size in pages; setting max_page_count to it stops
    // the file from growing.
    QVERIFY(limit.exec(QStringLiteral("PRAGMA page_count")) && limit.next());
    const int pages = limit.value(0).toInt();
    // finish releases the result before the same query runs the next statement.
    limit.finish();
    QVERIFY(limit.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    // 20000 characters need pages the file can no longer add, so storing this edit has to fail.
    QVERIFY(f.diary.document()->modelEntryAll()->setDataByRow(f.rowOfId(1), "env_weather1",
                                                              QString(20000, QLatin1Char('W'))));
    QVERIFY(f.editor->pendingChanges());

    // Created only now, so only the boxes of the refused store are counted.
    MessageBoxRecorder boxes;
    // The store fails and returns false, with exactly one box saying the report could not be
    // stored.
    QVERIFY(!f.editor->actionAskForSubmit());
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("konnte nicht gespeichert werden")),
             qPrintable(boxes.last().text));
    // The refused edit stays pending.
    QVERIFY(f.editor->pendingChanges());
}

// Hours typed without minutes ("8") in the equipment table's operating time or
// downtime, and the cell left by Tab, Shift+Tab, Enter or a click: the warning
// shows, the cell keeps what it held, and the keys typed next go where the
// user then is instead of running on in the refused text ("81:30").
void TestEntryWidget::equipmentHoursRefusedOnLeaving_data()
{
    QTest::addColumn<QString>("startField");
    // Typed in turn where the focus is; <Tab>, <Backtab>, <Enter>, <KeypadEnter> (the number block's
    // Enter) and <Click:field> are keys and clicks.
    QTest::addColumn<QStringList>("keys");
    // operating_time, downtime, downtime_reasons, comment, entry_time, exit_time as read back.
    QTest::addColumn<QStringList>("stored");
    // The warning takes the focus while it is open, as a real box does.
    QTest::addColumn<bool>("boxTakesFocus");
    // Entry and exit times as read back: kept at 07:00 and 08:00, or NULL in the rows that expect
    // them cleared.
    const QStringList timesKept = {"07:00", "08:00"};
    const QStringList timesCleared = {"NULL", "NULL"};
    // Traced: "8" is refused on Tab and operating_time keeps 60; Tab lands on downtime, where
    // "1:30" is stored as 90 minutes, and the two texts fill the next two cells.
    QTest::newRow("Einsatzzeit, Tab")
        << "operating_time"
        << QStringList{"8", "<Tab>", "1:30", "<Tab>", "Regen", "<Tab>", "Leihgabe", "<Tab>"}
        << (QStringList{"60", "90", "Regen", "Leihgabe"} + timesKept) << false;
    QTest::newRow("Stillstand, Tab") << "downtime"
                                     << QStringList{"8", "<Tab>", "Regen", "<Tab>", "Leihgabe", "<Tab>"}
                                     << (QStringList{"60", "15", "Regen", "Leihgabe"} + timesKept) << false;
    // Shift+Tab and Tab come back to the refused cell, so "1:30" sets operating_time to 90 and
    // downtime keeps 15.
    QTest::newRow("Einsatzzeit, Shift+Tab")
        << "operating_time" << QStringList{"8", "<Backtab>", "<Tab>", "1:30", "<Tab>"}
        << (QStringList{"90", "15", "", ""} + timesCleared) << false;
    QTest::newRow("Stillstand, Shift+Tab")
        << "downtime" << QStringList{"8", "<Backtab>", "<Tab>", "1:30", "<Tab>"}
        << (QStringList{"60", "90", "", ""} + timesKept) << false;
    // After Enter the next text lands in the cell just refused: operating_time becomes 90,
    // downtime keeps 15.
    QTest::newRow("Einsatzzeit, Enter") << "operating_time" << QStringList{"8", "<Enter>", "1:30", "<Tab>"}
                                        << (QStringList{"90", "15", "", ""} + timesCleared) << false;
    QTest::newRow("Stillstand, Enter") << "downtime" << QStringList{"8", "<Enter>", "1:30", "<Tab>"}
                                       << (QStringList{"60", "90", "", ""} + timesKept) << false;
    QTest::newRow("Einsatzzeit, Enter on the number block")
        << "operating_time" << QStringList{"8", "<KeypadEnter>", "1:30", "<Tab>"}
        << (QStringList{"90", "15", "", ""} + timesCleared) << false;
    QTest::newRow("Stillstand, Enter on the number block")
        << "downtime" << QStringList{"8", "<KeypadEnter>", "1:30", "<Tab>"}
        << (QStringList{"60", "90", "", ""} + timesKept) << false;
    QTest::newRow("Einsatzzeit, click elsewhere")
        << "operating_time" << QStringList{"8", "<Click:downtime>", "1:30", "<Tab>"}
        << (QStringList{"60", "90", "", ""} + timesKept) << false;
    // "1:5", hours with a single minute digit, is refused like a bare hour.
    QTest::newRow("Stillstand, hours and one minute digit, click elsewhere")
        << "downtime" << QStringList{"1:5", "<Click:downtime_reasons>", "Regen", "<Tab>"}
        << (QStringList{"60", "15", "Regen", ""} + timesKept) << false;
    QTest::newRow("Einsatzzeit, Tab, the box takes the focus")
        << "operating_time" << QStringList{"8", "<Tab>", "1:30", "<Tab>"}
        << (QStringList{"60", "90", "", ""} + timesKept) << true;
    QTest::newRow("Stillstand, Enter, the box takes the focus")
        << "downtime" << QStringList{"8", "<Enter>", "1:30", "<Tab>"}
        << (QStringList{"60", "90", "", ""} + timesKept) << true;
    // Still in the cell when the report is stored: the store ends the edit as leaving does.
    QTest::newRow("Einsatzzeit, still open when stored")
        << "operating_time" << QStringList{"8"} << (QStringList{"60", "15", "", ""} + timesKept) << false;
}

void TestEntryWidget::equipmentHoursRefusedOnLeaving()
{
    QFETCH(QString, startField);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, stored);
    QFETCH(bool, boxTakesFocus);
    // What an earlier row taught the suggestion lists would pop up over the text cells.
    CellKeys::forgetLearnedSuggestions();
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-03");
    QVERIFY(f.diary.insert("entry_equipment", {{"id", 1},
                                               {"entry_id", 1},
                                               {"pos", 1},
                                               {"equipment", "Bagger"},
                                               {"entry_time", "07:00:00"},
                                               {"exit_time", "08:00:00"},
                                               {"operating_time", 60},
                                               {"downtime", 15}}));
    f.open();
    f.editor->actionGoto(f.rowOfId(1));
    // Page 7 holds the equipment table.
    f.child<QTabWidget>("tabWidget")->setCurrentIndex(7);
    QVERIFY(f.showActive());
    auto* view = f.child<MXVTableView>("entrydataEquipment");
    MXVSqlTableModel* model = view->sqlModel();
    QVERIFY(model && model->rowCount() == 1);
    view->setFocus();
    // The current cell is the column under test in the only row.
    view->setCurrentIndex(model->indexByField(0, startField.toLatin1().constData()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
    // The recorder is told to move the focus away for each box while it is open.
    if (boxTakesFocus)
        CellKeys::focusLeavesForEachBox(boxes, view);
    // Keys are played where the focus is; the lambda resolves a <Click:field> to that field's cell
    // in row 0.
    CellKeys::play(view, keys, [model](const QString& field) {
        return model->indexByField(0, field.toLatin1().constData());
    });
    // A failure inside play ends the test here, before the store.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(f.editor->actionAskForSubmit());
    QCoreApplication::processEvents();
    const QVariantList row = rowInFile(
        f.diary.path(), QStringLiteral("SELECT operating_time, downtime, downtime_reasons, comment, "
                                       "entry_time, exit_time, equipment FROM entry_equipment "
                                       "WHERE id = 1"));
    QCOMPARE(row.size(), 7);
    QStringList read;
    for (int column = 0; column < 6; ++column)
        read << (row.at(column).isNull() ? QStringLiteral("NULL")
                                         : row.at(column).toString().left(column >= 4 ? 5 : -1));
    QCOMPARE(read, stored);
    // The equipment name is untouched by all of the edits.
    QCOMPARE(row.at(6).toString(), QStringLiteral("Bagger"));
    // One warning, at the leaving.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Warnung"));
    QCOMPARE(boxes.last().text, QStringLiteral("Sie haben eine ungültigen Wert eingegeben."));
}

// A click outside an open suggestion list closes the list and reaches what
// was clicked: the next words go where the user clicked, and the list learns
// only what was typed into its own field. The click is given on the screen as
// a person gives it (on X through the server, where the open list holds the
// pointer), with the window away from the screen's origin.
void TestEntryWidget::clickOutsideSuggestionsReachesTheClickedField_data()
{
    // A report column, or "acceptance" for the description cell of the report's acceptance row.
    QTest::addColumn<QString>("field");
    // The list's table and field key (empty for a list of its own).
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("listField");
    QTest::addColumn<QStringList>("entries");
    // Typed and left on an earlier visit, so that the list learned it; empty for none.
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("next");
    // What else hides while the list shows, before the click: "scroll bar"
    // (the list's own, as typing narrows a long list), "tool tip", or nothing.
    QTest::addColumn<QString>("hides");

    // "sonn" matches the first two entries, so the list opens while typing.
    const QStringList weather{"sonnig, warm", "sonnig, windstill", "heiter"};
    QTest::newRow("Wetter") << "env_weather1"
                            << "Witterung Bewölkung" << QString() << weather << QString() << "sonn"
                            << "progress"
                            << "Samstagsarbeit Bewehrung." << QString();
    QTest::newRow("Wetter, nachdem die Liste gelernt hat")
        << "env_weather1"
        << "Witterung Bewölkung" << QString() << weather << "Nebel"
        << "sonn"
        << "progress"
        << "Samstagsarbeit Bewehrung." << QString();
    QTest::newRow("Niederschlag, nachdem die Liste gelernt hat")
        << "env_weather2"
        << "Witterung Niederschlag" << QString() << QStringList{"Regen", "Regenschauer", "trocken"} << "Nebel"
        << "Reg"
        << "progress"
        << "Decke betoniert." << QString();
    QTest::newRow("Leistungsstand, nachdem die Liste gelernt hat")
        << "progress"
        << "Leistungsstand" << QString() << QStringList{"Schalung Decke", "Schalung Wand"} << "Abbruch"
        << "Schal"
        << "env_weather1"
        << "bedeckt" << QString();
    // The acceptance row's description cell uses the list Abnahmen with the field key
    // Beschreibung; the other rows use lists of their own, with an empty field key.
    QTest::newRow("Zelle der Abnahmen")
        << "acceptance"
        << "Abnahmen"
        << "Beschreibung" << QStringList{"Rohbau abgenommen", "Rohbau Teil 2"} << QString() << "Roh"
        << "progress"
        << "Abnahme vereinbart." << QString();
    // A list that learned many texts opens with its scroll bar at the first
    // letter and loses it as the typing narrows it to a few.
    const QStringList formwork{"Schalung Decke",        "Schalung Decke EG",  "Schalung Wand",
                               "Schalung Wand Achse 3", "Schalung Stützen",   "Schalung Unterzug",
                               "Schalung Treppe",       "Schalung Attika",    "Schalung Fundament",
                               "Schalung Bodenplatte",  "Schalung Aufzug",    "Schalung Brüstung",
                               "Schalung Sturz",        "Schalung Ringbalken"};
    // Traced: after "S" all 14 entries match and the list scrolls; after "Schalung De" only
    // "Schalung Decke" and "Schalung Decke EG" match and the scroll bar goes.
    QTest::newRow("Leistungsstand, lange gelernte Liste, beim Tippen enger")
        << "progress"
        << "Leistungsstand" << QString() << formwork << "Abbruch"
        << "Schalung De"
        << "env_weather1"
        << "bedeckt"
        << "scroll bar";
    QTest::newRow("Wetter, nachdem die Liste gelernt hat, ein Tooltip verschwindet")
        << "env_weather1"
        << "Witterung Bewölkung" << QString() << weather << "Nebel"
        << "sonn"
        << "progress"
        << "Samstagsarbeit Bewehrung."
        << "tool tip";
}

void TestEntryWidget::clickOutsideSuggestionsReachesTheClickedField()
{
    QFETCH(QString, field);
    QFETCH(QString, list);
    QFETCH(QString, listField);
    QFETCH(QStringList, entries);
    QFETCH(QString, earlier);
    QFETCH(QString, typed);
    QFETCH(QString, clicked);
    QFETCH(QString, next);
    QFETCH(QString, hides);
    // The list starts from exactly the row's entries: learned texts are forgotten, and the entries
    // are saved under the list's table and field key.
    CellKeys::forgetLearnedSuggestions();
    writeCompleterDefaults(false);
    saveCompleterValues(0, list, listField, entries);
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-08");
    // An empty progress row of type 3; the acceptance table is expected to show it as its one row.
    QVERIFY(f.diary.insert("entry_progress", {{"id", 1}, {"entry_id", 1}, {"type", 3}, {"description", ""}}));
    f.open();
    f.editor->actionGoto(f.rowOfId(1));
    f.child<QTabWidget>("tabWidget")->setCurrentIndex(0);
    // Away from the screen's origin, and as small as it goes, so that the
    // fields clicked lie on the offscreen platform's screen of 800 x 600 too.
    f.editor->setGeometry(70, 50, 720, 540);
    QVERIFY(f.showActive());
    auto* acceptances = f.child<MXVTableView>("entrydataAcceptance");
    QVERIFY(acceptances && acceptances->sqlModel() && acceptances->sqlModel()->rowCount() == 1);
    const QModelIndex acceptance = acceptances->sqlModel()->indexByField(0, "description");
    // For a scroll area the click aims at the centre of its viewport, in global coordinates as a
    // screen click needs.
    const auto centreOf = [](QWidget* w) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        QWidget* shown = area ? area->viewport() : w;
        return shown->mapToGlobal(shown->rect().center());
    };
    // The widget that takes the clicks and keys of a report column's field.
    const auto fieldOf = [&f](const QString& column) -> QWidget* {
        if (column == QLatin1String("progress"))
            return f.child<MXVRichTextEdit>("entrydataProgress")->editor();
        return f.child<QWidget>(column == QLatin1String("env_weather1") ? "entrydataEnvWeather1"
                                                                        : "entrydataEnvWeather2");
    };
    // The field the click must reach, and the temperature field used to leave fields as a user
    // does.
    QWidget* target = fieldOf(clicked);
    QWidget* elsewhere = f.child<QWidget>("entrydataEnvTemperature");
    QVERIFY(target && elsewhere);
    QWidget* typedInto = nullptr;
    if (field == QLatin1String("acceptance")) {
        // The cell opens at a click into its selected row.
        acceptances->setCurrentIndex(acceptance);
        QVERIFY(clickOnScreen(
            acceptances->viewport()->mapToGlobal(acceptances->visualRect(acceptance).center())));
        QTRY_VERIFY(acceptances->isEditingCell());
        typedInto = QApplication::focusWidget();
    } else {
        typedInto = fieldOf(field);
        QVERIFY(typedInto);
        // An earlier visit: typed and left by clicking the temperature field, so the list learns
        // the text.
        if (!earlier.isEmpty()) {
            QVERIFY(clickOnScreen(centreOf(typedInto)));
            QTRY_VERIFY(typedInto->hasFocus());
            CellKeys::typeWhereFocused(earlier);
            QVERIFY(clickOnScreen(centreOf(elsewhere)));
            QTRY_VERIFY(elsewhere->hasFocus());
        }
        QVERIFY(clickOnScreen(centreOf(typedInto)));
        QTRY_VERIFY(typedInto->hasFocus());
        // Ctrl+A selects the field's text so the typing replaces it.
        QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
    }
    auto* lineEdit = qobject_cast<MXVCompleterLineEdit*>(typedInto);
    auto* textEdit = qobject_cast<MXVCompleterTextEdit*>(typedInto);
    // The field is either a line edit or a text edit with a completer, and its class decides where
    // the completer is taken from.
    MXVCompleter* completer = lineEdit ? lineEdit->completer() : textEdit ? textEdit->completer() : nullptr;
    QVERIFY(completer);
    // The completer must use the list seeded above.
    QCOMPARE(completer->table(), list);
    // A cell's editor goes, with its list, once the cell is left.
    const QPointer<QAbstractItemView> popup = completer->popup();
    if (hides == QLatin1String("scroll bar")) {
        CellKeys::typeWhereFocused(typed.left(1));
        QTRY_VERIFY(popup->isVisible());
        QTRY_VERIFY(popup->verticalScrollBar()->isVisible());
        CellKeys::typeWhereFocused(typed.mid(1));
        QTRY_VERIFY(!popup->verticalScrollBar()->isVisible());
    } else {
        CellKeys::typeWhereFocused(typed);
    }
    QTRY_VERIFY(popup->isVisible());
    // The open list is the application's active popup, the state in which it holds the pointer.
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(popup.data()));
    // The offscreen platform activates every window it shows, the popup too;
    // that is let pass while the popup is open, as the framework ignores it
    // then, not left to arrive once the popup has closed.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f.editor.get()));
    if (hides == QLatin1String("tool tip")) {
        // A tip comes up over another field and goes again while the list shows.
        QToolTip::showText(centreOf(elsewhere), QStringLiteral("Temperatur"), elsewhere);
        QTRY_VERIFY(QToolTip::isVisible());
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QCoreApplication::processEvents();
    }
    QVERIFY(popup->isVisible());

    // The click outside the list, on the field named by clicked.
    QVERIFY(clickOnScreen(centreOf(target)));
    // The popup may already be destroyed along with its cell editor, so a null pointer also counts
    // as closed.
    QTRY_VERIFY(!popup || !popup->isVisible());
    QTRY_VERIFY2(target->hasFocus(),
                 qPrintable(QStringLiteral("the focus is in %1")
                                .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                 : QStringLiteral("no widget"))));
    // These words must land in the clicked field.
    CellKeys::typeWhereFocused(next);
    // On to the temperature: both fields are left as a user leaves them.
    QVERIFY(clickOnScreen(centreOf(elsewhere)));
    QTRY_VERIFY(elsewhere->hasFocus());

    QVERIFY(f.editor->actionAskForSubmit());
    QCoreApplication::processEvents();
    // Reads one column of report 1, or the acceptance row's description, and strips the HTML the
    // rich-text fields store.
    const auto stored = [&f](const QString& column) {
        const QVariantList row = rowInFile(
            f.diary.path(), column == QLatin1String("acceptance")
                                ? QStringLiteral("SELECT description FROM entry_progress WHERE id = 1")
                                : QStringLiteral("SELECT %1 FROM entry WHERE id = 1").arg(column));
        QTextDocument text;
        text.setHtml(row.value(0).toString());
        return text.toPlainText();
    };
    QCOMPARE(stored(field), typed);
    QCOMPARE(stored(clicked), next);
    // The list learns newest first: for the row "Wetter, nachdem die Liste gelernt hat" it must
    // read sonn, Nebel, then the three seeded entries, and the words typed after the click are not
    // in it.
    QStringList learned = entries;
    if (!earlier.isEmpty())
        learned.prepend(earlier);
    learned.prepend(typed);
    // The list is stored under the language group, the table and the field key, with "simple" for
    // a list of its own.
    QCOMPARE(readCompleterValues(completerLanguageGroup() + QLatin1Char('/') + list + QLatin1Char('/') +
                                 (listField.isEmpty() ? QStringLiteral("simple") : listField)),
             learned);
}

void TestEntryWidget::clickThatOpensTheTimeRecordingStaysOutOfIt_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("records");
    // Closing with OK or Abbrechen adds no record; a double click made once the dialog shows adds
    // one.
    QTest::newRow("OK") << "OK" << 0;
    QTest::newRow("Abbrechen") << "Abbrechen" << 0;
    QTest::newRow("a double click of its own, then OK") << "double click" << 1;
}

namespace {

// Counts the releases the window system delivers to one window.
class ReleaseCounter : public QObject
{
public:
    // Watches every object through an application-wide filter; only releases delivered to window
    // are counted.
    ReleaseCounter() { qApp->installEventFilter(this); }

    // A QPointer, so counting stops once the dialog's window is gone.
    QPointer<QWindow> window;
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && window && watched == window)
            ++count;
        // The event is passed on, never consumed.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The user double-clicks the staffing row's persons, as any cell is opened.
// The first press opens the time recording; the rest of that double click
// lands in the dialog, which stands over the cell, and must not act there:
// a double click on its empty table would add a record. Clicks made once
// the dialog shows act as always.
void TestEntryWidget::clickThatOpensTheTimeRecordingStaysOutOfIt()
{
    QFETCH(QString, then);
    QFETCH(int, records);
    MessageBoxRecorder boxes;
    EditorFixture f;
    f.addReport(1, "001 (Entwurf)", "2025-03-10");
    // One staffing row with no persons yet; its persons cell opens the time recording.
    QVERIFY(f.diary.insert("entry_workforce", {{"id", 1},
                                               {"entry_id", 1},
                                               {"company_id", 1},
                                               {"person_count", 0},
                                               {"person_type", ""},
                                               {"pos", 1}}));
    f.open();
    f.editor->actionGoto(f.rowOfId(1));
    // Page 1 holds the staffing table.
    f.child<QTabWidget>("tabWidget")->setCurrentIndex(1);
    // Moved away from the screen's origin, so window and screen coordinates differ.
    f.editor->move(200, 150);
    QVERIFY(f.showActive());
    auto* staffing = f.child<MXVTableView>("entrydataWorkforce");
    staffing->selectRow(0);
    const QModelIndex persons = staffing->model()->index(0, staffing->columnOfField("person_count"));
    // The cell's centre in global coordinates, where every press below is made.
    const QPoint pointer = staffing->viewport()->mapToGlobal(staffing->visualRect(persons).center());

    // On an X display the pointer really moves and clicks: the server sends
    // the second click to the dialog once it is mapped over the cell. The two
    // clicks are as far apart as the dialog takes to show, so the interval is
    // widened to keep them one double click on a loaded machine.
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (onX)
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(60000);
    // Restores the interval on every way out of the test, failures included.
    const auto restoreInterval =
        qScopeGuard([interval] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval); });
    SystemMouse mouse;
    ReleaseCounter releases;
    bool done = false;
    int recordsAfterOpening = -1;
    int recordsAfterOwnClicks = -1;
    // Runs when the time recording opens modally; the code after it starts the double click that
    // opens it.
    ModalDriver::whenModal<MXVTimeRecordingWidget>([&](MXVTimeRecordingWidget* dialog) {
        // done is set however the callback ends, including the early return of a failed check.
        const auto finished = qScopeGuard([&done] { done = true; });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        releases.window = dialog->windowHandle();
        // The dialog stands with its empty table under the pointer.
        QWidget* table = dialog->tableView()->viewport();
        // Moves the dialog by the distance between its table's centre and the pointer.
        dialog->move(dialog->pos() + pointer - table->mapToGlobal(table->rect().center()));
        QCoreApplication::processEvents();
        QCOMPARE(table->mapToGlobal(table->rect().center()), pointer);
        // The rest of the double click that opened it.
        if (onX) {
            // On X the second click goes through the server, and the dialog's window must receive
            // its one release.
            QVERIFY(clickOnScreen(pointer));
            QTRY_COMPARE_WITH_TIMEOUT(releases.count, 1, 10000);
        } else {
            // Elsewhere the first click's release and the second click are sent straight to the
            // dialog.
            mouse.release(pointer);
            mouse.press(pointer);
            mouse.release(pointer);
        }
        QCoreApplication::processEvents();
        // The rest of the opening double click must add nothing: 0 records.
        recordsAfterOpening = dialog->tableView()->model()->rowCount();
        if (then == QLatin1String("double click")) {
            if (onX) {
                QVERIFY(doubleClickOnScreen(pointer));
                // Two more releases from the dialog's own double click, 3 in all.
                QTRY_COMPARE_WITH_TIMEOUT(releases.count, 3, 10000);
            } else {
                mouse.pause();
                for (int half = 0; half < 2; ++half) {
                    mouse.press(pointer);
                    mouse.release(pointer);
                }
            }
            QCoreApplication::processEvents();
            recordsAfterOwnClicks = dialog->tableView()->model()->rowCount();
        }
        // OK also ends the double-click case.
        const char* button = then == QLatin1String("Abbrechen") ? "pushButtonCancel" : "pushButtonOk";
        auto* close = dialog->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY(close);
        if (onX) {
            QVERIFY(clickOnScreen(close->mapToGlobal(close->rect().center())));
            QTRY_VERIFY2_WITH_TIMEOUT(!dialog->isVisible(), "the dialog did not close", 10000);
        } else
            mouse.click(close->mapToGlobal(close->rect().center()));
    });
    if (onX) {
        // The first click on the cell; the callback above drives the dialog it opens.
        QVERIFY(clickOnScreen(pointer));
        // Waits until the callback has run and no modal dialog is left.
        QTRY_VERIFY2_WITH_TIMEOUT(done && !QApplication::activeModalWidget(),
                                  "the time recording did not open and close", 20000);
    } else {
        // Press and release on the cell open the dialog; the callback sends the rest of the double
        // click.
        mouse.press(pointer);
        mouse.release(pointer);
    }
    if (QTest::currentTestFailed())
        return;
    // Checked only after the dialog has gone, from the counts the callback stored.
    QCOMPARE(recordsAfterOpening, 0);
    if (then == QLatin1String("double click"))
        QCOMPARE(recordsAfterOwnClicks, 1);
    // Nothing to discard: no question.
    QVERIFY(!boxes.hasTitle(QStringLiteral("Änderungen verwerfen")));

    // The report is stored and the time records of staffing row 1 are counted in the file: 0 or 1,
    // as the row expects.
    QVERIFY(f.editor->actionAskForSubmit());
    QCoreApplication::processEvents();
    const QVariantList stored = rowInFile(
        f.diary.path(), QStringLiteral("SELECT COUNT(*) FROM entry_time_recording WHERE workforce_id = 1"));
    QCOMPARE(stored.value(0).toInt(), records);
}

RVZ_TEST_MAIN(TestEntryWidget)
#include "tst_entrywidget.moc"

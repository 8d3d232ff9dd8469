/*
 * Edits one daily report. An MXVDataWidgetMapper binds the plain and rich-text fields to the
 * report's row of the document's entry model, and fourteen section tables each show the model of
 * one section of that report. Opening a diary rebuilds the mapper and binds the fields. actionGoto
 * then drops unstored edits of the report being left, moves the mapper to the new row and hands
 * models only to the tables on the visible tab; the others wait in m_unboundSections until their
 * tab is shown. dataChanged from the report and section models sets m_pendingChanges, which a
 * GotoEntryRowEvent checks before switching. g_changedByUser is saved and restored around switches
 * and reloads, so showing a report never counts as a user edit.
 */
#include "entry/MXVEntryWidget.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/MXVMessageBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVDataWidgetMapper.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"

#include "ui_MXVEntryWidget.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

// Titles of the editor's tabs, filled from the tab widget by each constructor and read by
// tabTitle(). A later instance replaces the titles of an earlier one.
QStringList g_entryTabTitles;

namespace {

// The width rule of a shown column: a fixed pixel width or a share (percent)
// of the width the fixed columns leave over.
struct ColumnRule
{
    const char* field;
    ColumnWidthMap::Mode mode;
    int value;
};

constexpr ColumnWidthMap::Mode Pixels = ColumnWidthMap::Fixed;
constexpr ColumnWidthMap::Mode Percent = ColumnWidthMap::Percent;

// The shown columns of each section table, in the order of sectionTables().
const std::vector<ColumnRule>& columnRules(MXVDocument::EntrySection section)
{
    // Percent values split whatever the fixed columns leave. In Workforce, 30 + 90 pixels are
    // fixed and the rest is shared 30/30/40 among company, comment and person type.
    static const std::map<MXVDocument::EntrySection, std::vector<ColumnRule>> rules = {
        {MXVDocument::SectionAttendee, {{"company_id", Percent, 50}, {"comment", Percent, 50}}},
        {MXVDocument::SectionWorkforce,
         {{"company_id", Percent, 30},
          {"comment", Percent, 30},
          {"person_count", Pixels, 30},
          {"person_type", Percent, 40},
          {"man_hours", Pixels, 90}}},
        {MXVDocument::SectionDelay,
         {{"description", Percent, 37}, {"company_id", Percent, 37}, {"date", Percent, 16}}},
        {MXVDocument::SectionObstruction,
         {{"description", Percent, 37}, {"company_id", Percent, 37}, {"date", Percent, 16}}},
        {MXVDocument::SectionDeficiency,
         {{"roomname", Percent, 15},
          {"roombook_number", Percent, 15},
          {"description", Percent, 40},
          {"company_id", Percent, 30},
          {"date", Pixels, 70},
          {"image_cnt", Pixels, 60}}},
        {MXVDocument::SectionAcceptance, {{"description", Percent, 50}, {"company_id", Percent, 50}}},
        {MXVDocument::SectionDirective, {{"description", Percent, 50}, {"company_id", Percent, 50}}},
        {MXVDocument::SectionAuxiliaryService, {{"description", Percent, 50}, {"company_id", Percent, 50}}},
        {MXVDocument::SectionConstructionMeasure,
         {{"description", Percent, 18},
          {"timefrom", Percent, 14},
          {"timeto", Percent, 14},
          {"location", Percent, 18},
          {"kks", Percent, 18},
          {"company_id", Percent, 18}}},
        {MXVDocument::SectionConstructionMaterial,
         {{"company_id", Percent, 19},
          {"material", Percent, 23},
          {"quantity", Pixels, 60},
          {"unit", Pixels, 60},
          {"process", Percent, 12},
          {"note", Percent, 16},
          {"material_temperature", Pixels, 35},
          {"conditions", Percent, 14},
          {"workflow", Pixels, 120},
          {"document", Percent, 14}}},
        {MXVDocument::SectionScheduledDelivery,
         {{"deliverynumber", Percent, 10},
          {"deliveryindex", Percent, 10},
          {"deliverydate", Percent, 20},
          {"company_id", Percent, 20},
          {"comment", Percent, 20},
          {"document", Percent, 20}}},
        {MXVDocument::SectionTelephoneNotice,
         {{"description", Percent, 42}, {"company_id", Percent, 42}, {"time", Percent, 16}}},
        {MXVDocument::SectionConcern, {{"description", Percent, 50}, {"company_id", Percent, 50}}},
        {MXVDocument::SectionEquipment,
         {{"equipment", Percent, 20},
          {"operating_zone", Percent, 21},
          {"company_id", Percent, 20},
          {"entry_time", Pixels, 60},
          {"exit_time", Pixels, 60},
          {"operating_time", Pixels, 70},
          {"downtime", Pixels, 60},
          {"downtime_reasons", Percent, 22},
          {"comment", Percent, 17}}},
    };
    // A section without a rule gets an empty list, so bindSection hides all of its columns.
    static const std::vector<ColumnRule> none;
    const auto it = rules.find(section);
    return it == rules.end() ? none : it->second;
}

// The columns of table entry behind the five rich-text fields, by field number.
const char* const RichTextColumns[] = {"progress", "special_incidents", "interventions", "tests", "notice"};

const QString IconPath = QStringLiteral(":/MXVMainWindow/Resources/");

} // namespace

MXVEntryWidget::MXVEntryWidget(QWidget* parent) : QWidget(parent), ui(new Ui::MXVEntryWidgetClass)
{
    ui->setupUi(this);

    // Narrow or wide screens: the time and measurement fields follow the scale.
    const float factor = g_screenScaleFactor;
    // Only screens scaled by 10% or more either way get new widths. With factor 1.25, 1.25 * 52 =
    // 65 and 65 * 0.9 = 58.5, which is truncated to 58 pixels.
    if (factor <= 0.9 || factor >= 1.1) {
        const float scaled = factor * 52.0f;
        const int width = static_cast<int>(static_cast<double>(scaled) * 0.9);
        for (QWidget* field :
             {static_cast<QWidget*>(ui->entrydataInspectionTimeFrom),
              static_cast<QWidget*>(ui->entrydataInspectionTimeTo),
              static_cast<QWidget*>(ui->entrydataEnvTemperature),
              static_cast<QWidget*>(ui->entrydataEnvHumidity), static_cast<QWidget*>(ui->entrydataEnvTime)})
            field->setMaximumWidth(width);
        ui->pushButtonPhotos2->setMaximumHeight(24);
        ui->pushButtonPhotos3->setMaximumHeight(24);
    }

    // Cleared first, so a second editor replaces the titles instead of appending after them.
    g_entryTabTitles.clear();
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        g_entryTabTitles.append(ui->tabWidget->tabText(i));

    updateGui();
    watchForIdleStore();
    // A new report date is stored at once, so the header line and the report
    // list show it. Leaving the field as it was stores nothing of its own: a
    // report switch with the focus here would otherwise store twice.
    connect(ui->entrydataInspectionDate, &QLineEdit::editingFinished, this, [this] {
        if (m_mapper && m_currentRow >= 0 && !shownReportIsLocked() && dateFieldHasNewDate())
            actionSubmit();
    });
    // A cell editor on the page left behind hands over what it shows before the page is out of sight for
    // good.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MXVEntryWidget::finishOpenEdits);
    // Connected after finishOpenEdits, and Qt calls slots in connection order, so a tab switch
    // first closes an open cell editor and then binds the newly visible tables.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MXVEntryWidget::bindShownSections);

    // The start state of the tables; setEditable() sets these again for every report shown,
    // according to its lock state.
    for (const SectionTable& table : sectionTables()) {
        SectionView* view = table.view;
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDropIndicatorShown(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    // Suggestion lists of the single text fields.
    ui->entrydataEnvWeather1->setCompleterConfig(0, tr("Witterung Bewölkung"), 14, QString(), 1);
    ui->entrydataEnvWeather2->setCompleterConfig(0, tr("Witterung Niederschlag"), 14, QString(), 2);
    ui->entrydataEnvWeather3->setCompleterConfig(0, tr("Witterung Wind"), 14, QString(), 3);
    for (MXVCompleterLineEdit* weather :
         {ui->entrydataEnvWeather1, ui->entrydataEnvWeather2, ui->entrydataEnvWeather3})
        weather->rebuildCompleter();
    struct TextList
    {
        MXVRichTextEdit* field;
        int regIdx;
        QString table;
        int columnId;
    };
    const TextList textLists[] = {
        {ui->entrydataProgress, 0, tr("Leistungsstand"), 5},
        {ui->entrydataTests, 4, tr("Prüfungen"), 6},
        {ui->entrydataIntervention, 3, tr("Eingriffe"), 7},
        {ui->entrydataSpecialIncident, 0, tr("Vorkommnisse"), 8},
        {ui->entrydataNotice, 4, tr("Notizen"), 9},
    };
    for (const TextList& list : textLists)
        list.field->setCompleter(
            new MXVCompleter(list.regIdx, list.table, 14, QString(), list.columnId, list.field));

    // Lets customEvent receive GotoEntryRowEvent; the destructor unsubscribes again.
    BtEventsController::instance()->subscribe(this, GotoEntryRowEvent);

    // Reports are stored by the editor itself, never by these two buttons.
    ui->pushButtonSave->setEnabled(false);
    ui->pushButtonSave->hide();
    ui->pushButtonRevert->setEnabled(false);
    ui->pushButtonRevert->hide();
    ui->pbSynch->setStyleSheet(QStringLiteral("text-align:left;"));
    ui->pushButtonFinish->setStyleSheet(QStringLiteral("color:red;font-weight:bold;"));
    ui->pbSynch->hide();

    for (MXVRichTextEdit* field : richTextFields()) {
        field->editor()->setLargeEditorButtonEnabled(true);
        field->editor()->placeLargeEditorButton();
    }
    connectSectionSlots();
}

MXVEntryWidget::~MXVEntryWidget()
{
    BtEventsController::instance()->unsubscribeAll(this);
    // The fields hand their last value to the model as they lose the focus
    // while they are destroyed; the editor must not hear of it any more.
    disconnectModels();
    // Keeps the date field's editingFinished lambda from calling actionSubmit while the widgets
    // are destroyed.
    disconnect(ui->entrydataInspectionDate, nullptr, this, nullptr);
    delete ui;
}

QString MXVEntryWidget::tabTitle(int index)
{
    // An index outside the stored titles gives an empty string.
    return g_entryTabTitles.value(index);
}

QList<MXVEntryWidget::SectionTable> MXVEntryWidget::sectionTables() const
{
    // This order is the one columnRules follows and the one in which currentSectionModels()
    // returns its models.
    return {
        {ui->entrydataAttendees, MXVDocument::SectionAttendee},
        {ui->entrydataWorkforce, MXVDocument::SectionWorkforce},
        {ui->entrydataDelay, MXVDocument::SectionDelay},
        {ui->entrydataObstruction, MXVDocument::SectionObstruction},
        {ui->entrydataDfcy, MXVDocument::SectionDeficiency},
        {ui->entrydataAcceptance, MXVDocument::SectionAcceptance},
        {ui->entrydataDirective, MXVDocument::SectionDirective},
        {ui->entrydataAuxiliaryService, MXVDocument::SectionAuxiliaryService},
        {ui->entrydataConstructionMeasures, MXVDocument::SectionConstructionMeasure},
        {ui->entrydataConstructionMaterial, MXVDocument::SectionConstructionMaterial},
        {ui->entrydataScheduledDelivery, MXVDocument::SectionScheduledDelivery},
        {ui->entrydataTelephoneNotice, MXVDocument::SectionTelephoneNotice},
        {ui->entrydataConcern, MXVDocument::SectionConcern},
        {ui->entrydataEquipment, MXVDocument::SectionEquipment},
    };
}

QList<MXVRichTextEdit*> MXVEntryWidget::richTextFields() const
{
    // Same order as RichTextColumns, so setRichTextContext() pairs each field number with its
    // column: progress, special incidents, interventions, tests, notice.
    return {ui->entrydataProgress, ui->entrydataSpecialIncident, ui->entrydataIntervention,
            ui->entrydataTests, ui->entrydataNotice};
}

int MXVEntryWidget::currentEntryId() const
{
    // -1 when there is no diary, no report model or no shown report; callers treat any negative id
    // as no report.
    if (!m_document || !m_document->modelEntryAll() || m_currentRow < 0)
        return -1;
    return m_document->modelEntryAll()->dataByRow(m_currentRow, QStringLiteral("id"), Qt::EditRole).toInt();
}

QList<MXVSqlTableModel*> MXVEntryWidget::currentSectionModels() const
{
    QList<MXVSqlTableModel*> models;
    const int entryId = currentEntryId();
    if (entryId < 0)
        return models;
    for (const SectionTable& table : sectionTables())
        models.append(m_document->modelEntrySection(table.section, entryId));
    return models;
}

void MXVEntryWidget::setSynchButtonVisible(bool visible)
{
    ui->pbSynch->setVisible(visible);
}

// --- following the open diary ------------------------------------------------

void MXVEntryWidget::slotDocumentOpened(MXVDocument* document)
{
    // A fresh mapper means no mapping from a previous diary survives. Row -1 makes
    // leaveCurrentReport in actionToFirst skip reverting models for a row of the old diary.
    m_document = document;
    delete m_mapper;
    m_mapper = new MXVDataWidgetMapper(this);
    m_currentRow = -1;
    // UniqueConnection keeps a diary that is opened again from calling the slot twice.
    if (document)
        connect(document, &MXVDocument::transactionRolledBack, this,
                &MXVEntryWidget::slotTransactionRolledBack, Qt::UniqueConnection);
    followReportModel(document ? document->modelEntryAll() : nullptr);
    bindFields();
    actionToFirst();

    // Runs after actionToFirst has bound the first report's visible tables. It returns at once
    // when the deficiency view has no model yet.
    arrangeDeficiencyColumns();
}

void MXVEntryWidget::bindFields()
{
    MXVAllEntryTableModel* model = m_document ? m_document->modelEntryAll() : nullptr;
    if (!m_mapper || !model)
        return;
    m_mapper->setModel(model);
    m_mapper->setSubmitPolicy(MXVDataWidgetMapper::AutoSubmit);
    const struct
    {
        QWidget* widget;
        const char* column;
        const char* property;
    } mappings[] = {
        {ui->entrydataInspectionDate, "inspection_date", "date"},
        {ui->entrydataInspectionTimeFrom, "inspection_time_from", "time"},
        {ui->entrydataInspectionTimeTo, "inspection_time_to", "time"},
        {ui->entrydataEnvTime, "env_time", "time"},
        {ui->entrydataEnvWeather1, "env_weather1", "text"},
        {ui->entrydataEnvWeather2, "env_weather2", "text"},
        {ui->entrydataEnvWeather3, "env_weather3", "text"},
        {ui->entrydataEnvTemperature, "env_temperature", "text"},
        {ui->entrydataEnvHumidity, "env_humidity", "text"},
        {ui->entrydataProgress->editor(), "progress", "html"},
        {ui->entrydataTests->editor(), "tests", "html"},
        {ui->entrydataIntervention->editor(), "interventions", "html"},
        {ui->entrydataSpecialIncident->editor(), "special_incidents", "html"},
        {ui->entrydataNotice->editor(), "notice", "html"},
        {ui->entrydataConstructionMaterialSample, "construction_material_sample", "checked"},
        {ui->entrydataPrintTelephoneNotice, "print_telephone_notice", "checked"},
        {ui->entrydataPrintNotice, "print_notice", "checked"},
    };
    // Each widget is bound through the named property, for example the rich-text editors through
    // "html" and the checkboxes through "checked".
    for (const auto& mapping : mappings)
        m_mapper->addMapping(mapping.widget, model->fieldIndex(QString::fromLatin1(mapping.column)),
                             mapping.property);
}

void MXVEntryWidget::slotDocumentClosed(MXVDocument* document)
{
    Q_UNUSED(document)
    actionGoto(-1, -1);
    if (m_document)
        disconnect(m_document, &MXVDocument::transactionRolledBack, this,
                   &MXVEntryWidget::slotTransactionRolledBack);
    delete m_mapper;
    m_mapper = nullptr;
    m_currentRow = -1;
    m_document = nullptr;
    updateGui();
}

void MXVEntryWidget::slotTransactionRolledBack()
{
    // The models hold what the file holds again; the fields follow them.
    if (m_mapper && m_currentRow >= 0) {
        // setCurrentRow writes the model's values into the fields, which can look like user edits,
        // so the flag is put back to its earlier value.
        const bool changed = g_changedByUser;
        m_mapper->setCurrentRow(m_currentRow);
        g_changedByUser = changed;
    }
    updateGui();
}

// --- showing a report ------------------------------------------------------------

bool MXVEntryWidget::dateFieldHasNewDate() const
{
    MXVDateEdit* field = ui->entrydataInspectionDate;
    // An unreadable text goes the way of a store, which says so.
    if (!field->hasReadableDate())
        return true;
    // Typed or picked and not yet in the model, or handed to the model (at
    // the focus change) and not yet stored.
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const QModelIndex cell = entries->indexByField(m_currentRow, QStringLiteral("inspection_date"));
    return entries->isDirty(cell) || field->date() != cell.data(Qt::EditRole).toDate();
}

void MXVEntryWidget::actionGoto(int row)
{
    actionGoto(row, -1);
}

void MXVEntryWidget::leaveCurrentReport()
{
    if (m_currentRow == -1 || !m_document || !m_document->modelEntryAll())
        return;
    disconnectModels();
    // What actionRevert does, less loading the fields and redrawing: the
    // report shown next does both.
    discardEdits();
    m_pendingChanges = false;
}

void MXVEntryWidget::disconnectModels()
{
    if (m_currentRow == -1 || !m_document || !m_document->modelEntryAll())
        return;
    const int entryId = currentEntryId();
    // Drops every connection from the report model to this widget, dataChanged among them;
    // actionGoto connects it again for the next report.
    disconnect(m_document->modelEntryAll(), nullptr, this, nullptr);
    // Only the models that exist: leaving must not build a report's models again.
    for (MXVSqlTableModel* model : m_document->existingEntryModels(entryId))
        disconnect(model, nullptr, this, nullptr);
}

void MXVEntryWidget::actionGoto(int row, int tab)
{
    // Showing a report is no change by the user.
    const bool changedByUser = g_changedByUser;

    // Unstored edits of the report being left are discarded here. Callers that must keep them
    // store first, as customEvent does through actionAskForSubmit.
    leaveCurrentReport();

    MXVAllEntryTableModel* entries = m_document ? m_document->modelEntryAll() : nullptr;
    // Row -1 means no report. A row below -1, a missing model or mapper, and a row past the end
    // all end as -1.
    if (row < -1 || !entries || !m_mapper) {
        m_currentRow = -1;
    } else {
        entries->fetchAll();
        m_currentRow = row < entries->rowCount() ? row : -1;
    }

    if (m_currentRow == -1) {
        clearFields();
        // Nothing waits to be bound once no report is shown.
        m_unboundSections.clear();
        for (const SectionTable& table : sectionTables())
            table.view->setModel(nullptr);
    } else {
        m_mapper->setCurrentRow(m_currentRow);
        const int entryId = currentEntryId();
        // Binds the visible tables and connects every section model of the new report.
        showSections(entryId);
        connect(entries, &QAbstractItemModel::dataChanged, this, &MXVEntryWidget::dataChangedHandler);
        // tab counts from 1: values 1 to 7 select tabs 0 to 6, and any other value keeps the
        // current tab.
        if (tab >= 1 && tab <= 7)
            ui->tabWidget->setCurrentIndex(tab - 1);
        // Runs after setCurrentRow, so the rich-text editors point at the cells of the row now
        // shown.
        setRichTextContext();
    }

    m_pendingChanges = false;
    m_idleStoreRefused = false;
    updateGui();
    // Emitted after updateGui, when the header and enabled state already describe the new report.
    emit currentRowChanged(m_currentRow);
    g_changedByUser = changedByUser;
}

void MXVEntryWidget::clearFields()
{
    // Cleared directly: the fields' setters count as edits by the user, and
    // reading an empty date field would complain about its format.
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(ui->entrydataInspectionDate),
          static_cast<QLineEdit*>(ui->entrydataInspectionTimeFrom),
          static_cast<QLineEdit*>(ui->entrydataInspectionTimeTo),
          static_cast<QLineEdit*>(ui->entrydataEnvTime), static_cast<QLineEdit*>(ui->entrydataEnvWeather1),
          static_cast<QLineEdit*>(ui->entrydataEnvWeather2),
          static_cast<QLineEdit*>(ui->entrydataEnvWeather3), ui->entrydataEnvTemperature,
          ui->entrydataEnvHumidity})
        field->clear();
    for (MXVRichTextEdit* field : richTextFields())
        field->editor()->clear();
    for (QCheckBox* box : {ui->entrydataConstructionMaterialSample, ui->entrydataPrintTelephoneNotice,
                           ui->entrydataPrintNotice})
        box->setChecked(false);
}

void MXVEntryWidget::showSections(int entryId)
{
    // Rebuilt for every report: a table still unbound from the earlier report also stays unbound
    // for this one until its tab is shown.
    m_unboundSections.clear();
    const QWidget* page = ui->tabWidget->currentWidget();
    for (const SectionTable& table : sectionTables()) {
        // All fourteen section models are fetched and connected, bound or not, so an edit in a
        // hidden table's model still marks changes as pending.
        MXVSqlTableModel* model = m_document->modelEntrySection(table.section, entryId);
        // The views follow their models' item focus themselves.
        connect(model, &QAbstractItemModel::dataChanged, this, &MXVEntryWidget::dataChangedHandler);
        // Handing a view a model is the dearest part of a switch: only the
        // tables in sight get theirs now.
        if (page && page->isAncestorOf(table.view)) {
            bindSection(table, model);
        } else {
            // Still on an earlier report: its layout must not be kept for this one.
            table.view->setPainted(false);
            m_unboundSections.append(table);
        }
    }
}

void MXVEntryWidget::bindSection(const SectionTable& table, MXVSqlTableModel* model)
{
    SectionView* view = table.view;
    view->setModel(model);
    // No view state of this report is stored before its table has been painted.
    view->setPainted(false);
    // Everything is hidden first; then only the fields in the section's rule list are shown, each
    // with its width rule.
    view->hideAllColumns();
    for (const ColumnRule& rule : columnRules(table.section)) {
        const QString field = QString::fromLatin1(rule.field);
        view->setFieldHidden(field, false);
        view->setFieldColumnWidth(field, rule.mode, rule.value);
    }
    view->adjustColumnWidths();
    view->setSortingEnabled(false);
    // Only the deficiency table reorders its columns.
    if (view == ui->entrydataDfcy)
        arrangeDeficiencyColumns();
}

void MXVEntryWidget::bindShownSections()
{
    const QWidget* page = ui->tabWidget->currentWidget();
    if (!page || m_unboundSections.isEmpty() || !m_document || m_currentRow < 0)
        return;
    const int entryId = currentEntryId();
    // erase returns the next iterator, so the loop steps forward itself only when nothing was
    // removed.
    for (auto it = m_unboundSections.begin(); it != m_unboundSections.end();) {
        if (page->isAncestorOf(it->view)) {
            bindSection(*it, m_document->modelEntrySection(it->section, entryId));
            // The layout the table had for this report, as a table in sight got it when the report was shown.
            it->view->restoreViewState(entryId);
            it = m_unboundSections.erase(it);
        } else {
            ++it;
        }
    }
}

void MXVEntryWidget::bindAllSections()
{
    if (!m_document || m_currentRow < 0)
        return;
    const int entryId = currentEntryId();
    // A copy is walked because the member is cleared before binding. Unlike bindShownSections, no
    // view state is restored here.
    const QList<SectionTable> unbound = m_unboundSections;
    m_unboundSections.clear();
    for (const SectionTable& table : unbound)
        bindSection(table, m_document->modelEntrySection(table.section, entryId));
}

void MXVEntryWidget::arrangeDeficiencyColumns()
{
    // Room name and room-book number stand right after the description. Placed
    // by field, so that a diary opened again (or a report shown after an empty
    // diary) gets the same order and never a second shift.
    MXVTableView* view = ui->entrydataDfcy;
    if (!view->sqlModel())
        return;
    QHeaderView* header = view->horizontalHeader();
    // columnOfField gives -1 for a field the model lacks, and then nothing moves.
    const int roomName = view->columnOfField("roomname");
    const int roomBook = view->columnOfField("roombook_number");
    // With fewer than six header sections, visual places 4 and 5 do not exist.
    if (roomName < 0 || roomBook < 0 || header->count() < 6)
        return;
    // Each move starts from the field's current visual place, so a second call moves room name
    // from 4 to 4 and room-book number from 5 to 5, which changes nothing.
    header->moveSection(header->visualIndex(roomName), 4);
    header->moveSection(header->visualIndex(roomBook), 5);
    view->adjustColumnWidths();
}

void MXVEntryWidget::setRichTextContext()
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const QList<MXVRichTextEdit*> fields = richTextFields();
    // kind is the field number 0 to 4, shared by richTextFields() and RichTextColumns.
    for (int kind = 0; kind < fields.size(); ++kind) {
        const QString column = QString::fromLatin1(RichTextColumns[kind]);
        MXVSpellCheckerCompleterTextEdit* edit = fields.at(kind)->editor();
        edit->setModel(entries);
        edit->setModelIndex(entries->index(m_currentRow, entries->fieldIndex(column)));
        edit->setFieldName(column);
        edit->setKind(kind);
    }
}

void MXVEntryWidget::slot_rehighlight()
{
    ui->entrydataProgress->slot_rehighlight();
}

// --- the header line, dictation icon, lock state and person count ----------------------

QString MXVEntryWidget::headerText() const
{
    if (!m_mapper || !m_document)
        return QString();
    if (m_currentRow == -1)
        return tr("<b>Kein Bericht ausgewählt.</b>");
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    // The lock state decides the draft suffix; the author's id adds to the number and produces the
    // second line.
    const bool locked = entries->dataByRow(m_currentRow, QStringLiteral("locked"), Qt::EditRole).toBool();
    const QString userId =
        entries->dataByRow(m_currentRow, QStringLiteral("user_id"), Qt::EditRole).toString();
    const QDate date =
        entries->dataByRow(m_currentRow, QStringLiteral("inspection_date"), Qt::EditRole).toDate();
    QString project;
    // The project name comes from the row with id 1 of the mxv model; without that model the name
    // stays empty.
    if (MXVSqlTableModel* mxv = m_document->modelMxv())
        project = mxv->dataById(1, QStringLiteral("name"), Qt::EditRole).toString();

    // If the number reads "012" and user_id is "ab", an unlocked report shows "012-ab" followed by
    // MXVDocument::draftSuffix().
    QString number = m_document->getEntryNumber(m_currentRow);
    if (!userId.isEmpty())
        number += QLatin1Char('-') + userId;
    if (!locked)
        number += MXVDocument::draftSuffix();
    // ShortFormat follows the default locale's date style.
    const QString dateText = QLocale().toString(date, QLocale::ShortFormat);
    if (userId.isEmpty())
        return tr("<b>Projekt: %0, Baubericht %1 vom %2</b>").arg(project, number, dateText);
    return tr("<b>Projekt: %0, Baubericht %1 vom %2<br>Bericht erstellt von: %3</b>")
        .arg(project, number, dateText, userId);
}

void MXVEntryWidget::updateDictationIcon()
{
    if (!m_mapper || !m_document || m_currentRow == -1)
        return;
    const int audioId = m_document->modelEntryAll()
                            ->dataByRow(m_currentRow, QStringLiteral("progress_audio_id"), Qt::EditRole)
                            .toInt();
    // status stays 0 when there is no audio id, the query fails or no row is found.
    int status = 0;
    if (audioId > 0) {
        QSqlQuery query(*MXVDocument::getDatabase());
        query.prepare(QStringLiteral("SELECT recording_status FROM audio WHERE id = ?;"));
        query.addBindValue(audioId);
        if (query.exec() && query.next()) {
            status = query.value(0).toInt();
            if (query.lastError().isValid())
                MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
        }
    }
    // Status 1 picks the pending icon and 2 the completed icon; any other value shows the none
    // icon.
    QString icon = QStringLiteral("icon-dictation-none.png");
    if (status == 1)
        icon = QStringLiteral("icon-dictation-pending.png");
    else if (status == 2)
        icon = QStringLiteral("icon-dictation-completed.png");
    // The icon is replaced only when its file name changes, because updateGui runs on every data
    // change.
    if (icon != m_dictationIcon) {
        ui->pbAudio->setIcon(QIcon(IconPath + icon));
        m_dictationIcon = icon;
    }
}

void MXVEntryWidget::updateGui()
{
    ui->labelEntryInfo->setText(headerText());
    updateDictationIcon();
    bool editable = false;
    // Only a shown, unlocked report can be edited. Without a mapper, document or report, every
    // control is disabled.
    if (m_mapper && m_document && m_currentRow != -1)
        editable = !m_document->modelEntryAll()
                        ->dataByRow(m_currentRow, QStringLiteral("locked"), Qt::EditRole)
                        .toBool();
    setEditable(editable);
    updateWorkforceCount();
}

void MXVEntryWidget::updateWorkforceCount()
{
    // Without a mapper no report counts as shown, and the count label is emptied.
    const int entryId = m_mapper ? currentEntryId() : -1;
    if (entryId < 0) {
        ui->labelWorkforceCount->setText(QString());
        return;
    }
    MXVSqlTableModel* workforce = m_document->modelEntryWorkforce(entryId);
    workforce->fetchAll();
    int persons = 0;
    // Sums person_count over every row of the report's workforce section; a value that is not a
    // number adds 0.
    for (int row = 0; row < workforce->rowCount(); ++row)
        persons += workforce->dataByRow(row, QStringLiteral("person_count"), Qt::EditRole).toInt();
    ui->labelWorkforceCount->setText(tr("%1 Personen").arg(persons));
}

// --- editing state ------------------------------------------------------------------------

void MXVEntryWidget::dataChangedHandler(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // sender() tells which model changed; any sender other than the report model counts as an edit
    // of the shown report.
    const auto* model = qobject_cast<const MXVSqlTableModel*>(sender());
    if (model && m_document && model == m_document->modelEntryAll()) {
        // The report list changes also in rows of other reports.
        if (m_currentRow >= topLeft.row() && m_currentRow <= bottomRight.row())
            m_pendingChanges = true;
    } else {
        m_pendingChanges = true;
    }
    updateGui();
}

void MXVEntryWidget::discardEdits()
{
    // Needs m_document, which both callers check first. Section models are reverted only for a
    // shown report; the report model is reverted even when no report is shown.
    const int entryId = currentEntryId();
    if (entryId >= 0) {
        for (const SectionTable& table : sectionTables())
            m_document->modelEntrySection(table.section, entryId)->revertAll();
    }
    m_document->modelEntryAll()->revertAll();
}

void MXVEntryWidget::actionRevert()
{
    if (!m_document || !m_document->modelEntryAll())
        return;
    discardEdits();
    // Loads the reverted values back into the fields.
    if (m_mapper)
        m_mapper->setCurrentRow(m_currentRow);
    m_pendingChanges = false;
    updateGui();
}

void MXVEntryWidget::setEditable(bool editable)
{
    // Published on every call, even when the state has not changed.
    BtEventsController::instance()->publish(SetTablesEditableEvent, editable);

    const QList<QWidget*> fields = {
        ui->entrydataInspectionDate,
        ui->entrydataInspectionTimeFrom,
        ui->entrydataInspectionTimeTo,
        ui->entrydataEnvWeather1,
        ui->entrydataEnvTemperature,
        ui->entrydataEnvWeather2,
        ui->entrydataEnvHumidity,
        ui->entrydataEnvWeather3,
        ui->entrydataEnvTime,
        ui->entrydataProgress,
        ui->entrydataTests,
        ui->entrydataIntervention,
        ui->entrydataSpecialIncident,
        ui->entrydataNotice,
        ui->entrydataConstructionMaterialSample,
        ui->entrydataPrintTelephoneNotice,
        ui->entrydataPrintNotice,
        ui->pushButtonFinish,
        ui->pbAudio,
    };
    for (QWidget* field : fields)
        field->setEnabled(editable);
    for (QWidget* button :
         {static_cast<QWidget*>(ui->pushButtonSketch1), static_cast<QWidget*>(ui->pushButtonSketch2),
          static_cast<QWidget*>(ui->pushButtonSketch3), static_cast<QWidget*>(ui->pushButtonPhotos1),
          static_cast<QWidget*>(ui->pushButtonPhotos2), static_cast<QWidget*>(ui->pushButtonPhotos3),
          static_cast<QWidget*>(ui->pushButtonPhotos4), static_cast<QWidget*>(ui->pushButtonPhotos5)})
        button->setEnabled(editable);

    for (const SectionTable& table : sectionTables()) {
        SectionView* view = table.view;
        view->setDragEnabled(editable);
        view->setAcceptDrops(editable);
        view->setDropIndicatorShown(editable);
        if (editable) {
            view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
        } else {
            // A locked report allows no selection, dragging or dropping; its edit triggers are
            // kept, and CurrentChanged is added to them.
            view->setEditTriggers(view->editTriggers() | QAbstractItemView::CurrentChanged);
            view->setSelectionMode(QAbstractItemView::NoSelection);
        }
    }
}

void MXVEntryWidget::customEvent(QEvent* event)
{
    // Any other event type goes on to QWidget's own handling.
    if (event->type() != static_cast<QEvent::Type>(GotoEntryRowEvent)) {
        QWidget::customEvent(event);
        return;
    }
    const auto* busEvent = static_cast<BtEvent*>(event);
    // The target row is the event's first argument, so an event without arguments is ignored.
    if (busEvent->args().empty())
        return;
    // Pending edits are stored first, an open editor's too; a failed store keeps the report shown.
    finishOpenEdits();
    // actionAskForSubmit is asked only when edits are pending. When it returns false, the row
    // stays and stayedOnReport tells listeners so.
    if (m_pendingChanges && !actionAskForSubmit()) {
        emit stayedOnReport(m_currentRow);
        return;
    }
    actionGoto(busEvent->arg(0).toInt());
}

// --- navigation -------------------------------------------------------------------------------

void MXVEntryWidget::gotoRowAndAnnounce(int row)
{
    MXVAllEntryTableModel* entries = m_document ? m_document->modelEntryAll() : nullptr;
    if (entries)
        entries->fetchAll();
    // An empty diary or no diary shows no report and announces nothing.
    if (!entries || entries->rowCount() == 0) {
        actionGoto(-1);
        return;
    }
    actionGoto(row);
    // The event carries the row that was asked for, not m_currentRow.
    BtEventsController::instance()->publish(SelectEntryRowEvent, row);
}

void MXVEntryWidget::actionToFirst()
{
    // Pending edits of the shown report are offered for storing first; when that returns false,
    // nothing moves.
    if (!actionAskForSubmit())
        return;
    gotoRowAndAnnounce(0);
}

// The slots that serve the section tables of the shown report and the
// buttons and check boxes beside them, and the link to the defect manager.

#include "entry/MXVEntryWidget.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/DeficiencyPhotoPanel.h"
#include "entry/KestrowLink.h"
#include "entry/MXVTimeRecordingWidget.h"

#include "ui_MXVEntryWidget.h"

#include <QCheckBox>

// Every section view's add signal goes to its own add slot. The workforce view also opens time
// recording, the Dfcy view opens the image dialog, and the three check boxes only mark the
// document as changed. Qt does not make these connections unique, so this must run once per widget
// or every slot fires repeatedly.
void MXVEntryWidget::connectSectionSlots()
{
    const std::pair<SectionView*, void (MXVEntryWidget::*)()> addSlots[] = {
        {ui->entrydataAttendees, &MXVEntryWidget::slot_entrydataAttendees_addButtonClicked},
        {ui->entrydataWorkforce, &MXVEntryWidget::slot_entrydataWorkforce_addButtonClicked},
        {ui->entrydataDelay, &MXVEntryWidget::slot_entrydataDelay_addButtonClicked},
        {ui->entrydataObstruction, &MXVEntryWidget::slot_entrydataObstruction_addButtonClicked},
        {ui->entrydataDfcy, &MXVEntryWidget::slot_entrydataDfcy_addButtonClicked},
        {ui->entrydataAcceptance, &MXVEntryWidget::slot_entrydataAcceptance_addButtonClicked},
        {ui->entrydataDirective, &MXVEntryWidget::slot_entrydataDirective_addButtonClicked},
        {ui->entrydataAuxiliaryService, &MXVEntryWidget::slot_entrydataAuxiliaryService_addButtonClicked},
        {ui->entrydataConstructionMeasures,
         &MXVEntryWidget::slot_entrydataConstructionMeasures_addButtonClicked},
        {ui->entrydataConstructionMaterial,
         &MXVEntryWidget::slot_entrydataConstructionMaterial_addButtonClicked},
        {ui->entrydataScheduledDelivery, &MXVEntryWidget::slot_entrydataScheduledDelivery_addButtonClicked},
        {ui->entrydataTelephoneNotice, &MXVEntryWidget::slot_entrydataTelephoneNotice_addButtonClicked},
        {ui->entrydataConcern, &MXVEntryWidget::slot_entrydataConcern_addButtonClicked},
        {ui->entrydataEquipment, &MXVEntryWidget::slot_entrydataEquipment_addButtonClicked},
    };
    for (const auto& add : addSlots)
        connect(add.first, &MXVTableView::signalButtonAddClicked, this, add.second);
    connect(ui->entrydataWorkforce, &MXVTableView::mouseClick4TimeRecording, this,
            &MXVEntryWidget::slot_entrydataWorkforce_startTimeRecording);
    connect(ui->entrydataDfcy, &MXVTableView::mouseClick4DeficienyImageDialog, this,
            &MXVEntryWidget::slot_entrydataDfcy_startImageAssignDialog);
    connect(ui->entrydataConstructionMaterialSample, &QCheckBox::stateChanged, this,
            &MXVEntryWidget::slot_entrydataConstructionMaterialSample_stateChanged);
    connect(ui->entrydataPrintNotice, &QCheckBox::stateChanged, this,
            &MXVEntryWidget::slot_entrydataPrintNotice_stateChanged);
    connect(ui->entrydataPrintTelephoneNotice, &QCheckBox::stateChanged, this,
            &MXVEntryWidget::slot_entrydataPrintTelephoneNotice_stateChanged);
    // The list-print buttons are wired here, so one call sets up every section control.
    connectListPrintButtons();
}

// A row is added only when there is a document, a mapper, a current report row and an unlocked
// report. append is the document method for the section; it takes the report id and returns the
// new row, or a negative value when nothing was added.
void MXVEntryWidget::addSectionRow(int (MXVDocument::*append)(int), SectionView* view)
{
    if (!m_document || !m_mapper || m_currentRow < 0 || shownReportIsLocked())
        return;
    // A row may be added to a table whose page has not been opened yet.
    bindAllSections();
    const int entryId = currentEntryId();
    const int row = (m_document->*append)(entryId);
    // A negative row means the document added nothing, so there is no cell to select.
    if (row < 0)
        return;
    // The new row becomes current, with its first shown cell open for typing.
    if (!view->model())
        return;
    // The first column that is not hidden gets the cursor and the editor, and the loop stops
    // there. For example, with columns 0 and 1 hidden, the cell in column 2 of the new row is
    // opened. If every column is hidden, nothing is focused.
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QModelIndex index = view->model()->index(row, column);
        view->setCurrentIndex(index);
        view->scrollTo(index);
        view->edit(index);
        break;
    }
}

// Each add slot passes the document's append method for its section together with the view that
// shows that section.
void MXVEntryWidget::slot_entrydataAttendees_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryAttendee, ui->entrydataAttendees);
}

void MXVEntryWidget::slot_entrydataWorkforce_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryWorkforce, ui->entrydataWorkforce);
}

void MXVEntryWidget::slot_entrydataDelay_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryDelay, ui->entrydataDelay);
}

void MXVEntryWidget::slot_entrydataObstruction_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryObstruction, ui->entrydataObstruction);
}

void MXVEntryWidget::slot_entrydataDfcy_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryDfcy, ui->entrydataDfcy);
}

void MXVEntryWidget::slot_entrydataAcceptance_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryAcceptance, ui->entrydataAcceptance);
}

void MXVEntryWidget::slot_entrydataDirective_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryDirective, ui->entrydataDirective);
}

void MXVEntryWidget::slot_entrydataAuxiliaryService_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryAuxiliaryservice, ui->entrydataAuxiliaryService);
}

void MXVEntryWidget::slot_entrydataConstructionMeasures_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryConstructionmeasure, ui->entrydataConstructionMeasures);
}

void MXVEntryWidget::slot_entrydataConstructionMaterial_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryConstructionmaterial, ui->entrydataConstructionMaterial);
}

void MXVEntryWidget::slot_entrydataScheduledDelivery_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryScheduleddelivery, ui->entrydataScheduledDelivery);
}

void MXVEntryWidget::slot_entrydataTelephoneNotice_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryTelephoneNotice, ui->entrydataTelephoneNotice);
}

void MXVEntryWidget::slot_entrydataConcern_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryConcern, ui->entrydataConcern);
}

void MXVEntryWidget::slot_entrydataEquipment_addButtonClicked()
{
    addSectionRow(&MXVDocument::appendEntryEquipment, ui->entrydataEquipment);
}

// A modal time-recording dialog is opened on the workforce row's id and the report's
// time-recording model. Only when it is accepted are its totals written back to the workforce row.
// The row index itself is not used.
void MXVEntryWidget::slot_entrydataWorkforce_startTimeRecording(const int row, const int workforceId,
                                                                const int entryId)
{
    Q_UNUSED(row);
    if (!m_document || !m_document->modelEntryAll())
        return;
    // The flag is saved before the dialog so that, for a locked report, whatever the dialog did to
    // g_changedByUser is undone below.
    const bool changedBefore = g_changedByUser;
    MXVTimeRecordingWidget dialog(this);
    dialog.setWorkforceId(workforceId);
    dialog.setEntryId(entryId);
    dialog.setDocument(m_document);
    dialog.setModel(m_document->modelEntryTimeRecording(entryId));
    if (dialog.exec() != QDialog::Accepted)
        return;

    // A locked report only shows its staffing: nothing is written back.
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    // A report id that is not found gives a negative row. It is then treated as unlocked, and the
    // totals are written.
    const int reportRow = entries->rowById(entryId);
    if (reportRow >= 0 && entries->dataByRow(reportRow, QStringLiteral("locked"), Qt::EditRole).toBool()) {
        g_changedByUser = changedBefore;
        return;
    }
    MXVSqlTableModel* workforce = m_document->modelEntryWorkforce(entryId);
    // The total person count, the man hours and the person types go into the workforce row. Man
    // hours are stored as an empty string when the dialog has no total hours, rather than as 0.
    workforce->setDataById(workforceId, QStringLiteral("person_count"), dialog.personTotal());
    workforce->setDataById(workforceId, QStringLiteral("man_hours"),
                           dialog.hasTotalHours() ? QVariant(dialog.totalHours())
                                                  : QVariant(QStringLiteral("")));
    workforce->setDataById(workforceId, QStringLiteral("person_type"), dialog.personTypes());
    // The workforce count is refreshed only after all three values are written, so it sees the new
    // person count.
    updateWorkforceCount();
}

void MXVEntryWidget::slot_entrydataDfcy_startImageAssignDialog(int row, int dfcyId, int entryId)
{
    Q_UNUSED(row);
    Q_UNUSED(dfcyId);
    // Both the document and its report model are needed, because the lock is read from the report
    // model.
    if (!m_document || !m_document->modelEntryAll())
        return;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const int reportRow = entries->rowById(entryId);
    // A locked report returns before the panel opens. A report id that is not found counts as
    // unlocked.
    if (reportRow >= 0 && entries->dataByRow(reportRow, QStringLiteral("locked"), Qt::DisplayRole).toBool())
        return;
    // The panel runs for the report id alone; the Dfcy row and its id are not passed on.
    DeficiencyPhotoPanel::run(this, m_document, entryId, tr("Bilder Mängel"));
}

void MXVEntryWidget::slot_entrydataConstructionMaterialSample_stateChanged(int state)
{
    Q_UNUSED(state);
    // The box's state is not used here; any toggle only marks the document as changed by the user.
    g_changedByUser = true;
}

void MXVEntryWidget::slot_entrydataPrintNotice_stateChanged(int state)
{
    Q_UNUSED(state);
    g_changedByUser = true;
}

void MXVEntryWidget::slot_entrydataPrintTelephoneNotice_stateChanged(int state)
{
    Q_UNUSED(state);
    g_changedByUser = true;
}

// --- the defect manager ---------------------------------------------------------------------

QString MXVEntryWidget::findKestrowExecutable()
{
    // Each of the three helpers builds a fresh KestrowLink on the document and this widget, so no
    // link state is kept between calls.
    return KestrowLink(m_document, this).findExecutable();
}

int MXVEntryWidget::checkKestrowProject(const QString& projectPath)
{
    return KestrowLink(m_document, this).checkProject(projectPath);
}

void MXVEntryWidget::on_pbStartKestrow_clicked()
{
    // Only the start button checks for a document; the find and check helpers pass m_document on
    // as it is.
    if (m_document)
        KestrowLink(m_document, this).start();
}

/*
 * Builds the enlarged-table dialog from its form, sizes it to nine tenths of the main window, or
 * of the screen when there is none, and turns the view's workforce and deficiency clicks into the
 * time-recording editor and the deficiency photo panel. Both editors run against the document of
 * the view's table model, and both handlers do nothing when there is no table model or it has no
 * document.
 */
#include "entry/MXVTableViewDialog.h"

#include "common/ScreenHelpers.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/DeficiencyPhotoPanel.h"
#include "entry/MXVTableView.h"
#include "entry/MXVTimeRecordingWidget.h"

#include "ui_MXVTableViewDialog.h"

MXVTableViewDialog::MXVTableViewDialog(QTableView* parent)
    : QDialog(parent), ui(new Ui::MXVTableViewDialogClass)
{
    ui->setupUi(this);
    // Keeps the existing window flags and adds minimize and maximize buttons.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    connect(ui->tableView, &MXVTableView::mouseClick4TimeRecording, this,
            &MXVTableViewDialog::slot_startTimeRecording);
    connect(ui->tableView, &MXVTableView::mouseClick4DeficienyImageDialog, this,
            &MXVTableViewDialog::slot_entrydataDfcy_startImageAssignDialog);
    // Example: a 1000×800 main window gives a 900×720 dialog.
    if (g_mainWindowWidget)
        resize(int(g_mainWindowWidget->width() * 0.9), int(g_mainWindowWidget->height() * 0.9));
    else
        resizeToScreenPercent(this, 90, 90, false);
}

MXVTableViewDialog::~MXVTableViewDialog()
{
    delete ui;
}

MXVTableView* MXVTableViewDialog::tableView() const
{
    return ui->tableView;
}

void MXVTableViewDialog::on_pushButtonClose_clicked()
{
    accept();
}

void MXVTableViewDialog::slot_startTimeRecording(int row, int workforceID, int entryID)
{
    Q_UNUSED(row);
    MXVSqlTableModel* table = ui->tableView->sqlModel();
    if (!table || !table->document())
        return;
    // The signal gives the workforce id before the entry id; editWorkforceRow takes them the other
    // way round.
    MXVTimeRecordingWidget::editWorkforceRow(this, table->document(), entryID, workforceID);
}

void MXVTableViewDialog::slot_entrydataDfcy_startImageAssignDialog(int row, int dfcyId, int entryId)
{
    Q_UNUSED(row);
    Q_UNUSED(dfcyId);
    MXVSqlTableModel* table = ui->tableView->sqlModel();
    if (!table || !table->document())
        return;
    DeficiencyPhotoPanel::run(this, table->document(), entryId, tr("Bilder Mängel"));
}

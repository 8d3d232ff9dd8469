/*
 * Main window slots for the report menu. Each slot does nothing without an open diary. The create,
 * insert, copy, delete and navigation commands first call actionAskForSubmit on the entry widget
 * and act only when it returns true. The number and UID commands skip that step and call updateGui
 * afterwards.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"

// The report menu and the commands that only hand the request to the report
// editor. Pending edits are stored first; when that fails the editor has told
// the user and the edits are still there, so the command stops.

void MXVMainWindow::slotCheckForSubmit()
{
    // The result is not used here. When storing fails, the edits simply stay in the editor.
    ui->widgetEntry->actionAskForSubmit();
}

void MXVMainWindow::on_actionEntryNew_triggered()
{
    // The && chain short-circuits, so no report is stored when no diary is open. When the store
    // fails, the command is dropped.
    if (hasOpenDiary() && ui->widgetEntry->actionAskForSubmit())
        ui->widgetEntry->actionNew();
}

void MXVMainWindow::on_actionEntryInsert_triggered()
{
    if (hasOpenDiary() && ui->widgetEntry->actionAskForSubmit())
        ui->widgetEntry->actionInsert();
}

void MXVMainWindow::on_actionEntryCopy_triggered()
{
    if (hasOpenDiary() && ui->widgetEntry->actionAskForSubmit())
        ui->widgetEntry->actionCopy();
}

void MXVMainWindow::on_actionEntryDelete_triggered()
{
    if (hasOpenDiary() && ui->widgetEntry->actionAskForSubmit())
        ui->widgetEntry->actionDelete();
}

void MXVMainWindow::on_actionEntryAlterNumber_triggered()
{
    if (!hasOpenDiary())
        return;
    // These three commands do not store pending edits first. updateGui afterwards brings the menus
    // in line with the changed number or UID.
    ui->widgetEntry->actionAlterNumber();
    updateGui();
}

void MXVMainWindow::on_actionEntryChangeUID_triggered()
{
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionEntryChangeUID();
    updateGui();
}

void MXVMainWindow::on_actionSettingsChangeUID_triggered()
{
    if (!hasOpenDiary())
        return;
    ui->widgetEntry->actionSettingsChangeUID();
    updateGui();
}

void MXVMainWindow::on_actionEntryGotoFirst_triggered()
{
    MXVEntryWidget* editor = ui->widgetEntry;
    // hasPrevious is tested before actionAskForSubmit, so on the first report nothing is stored
    // and nothing moves. Both "first" and "previous" share this test.
    if (hasOpenDiary() && editor->hasPrevious() && editor->actionAskForSubmit())
        editor->actionToFirst();
}

void MXVMainWindow::on_actionEntryGotoPrevious_triggered()
{
    MXVEntryWidget* editor = ui->widgetEntry;
    if (hasOpenDiary() && editor->hasPrevious() && editor->actionAskForSubmit())
        editor->actionToPrevious();
}

void MXVMainWindow::on_actionEntryGotoNext_triggered()
{
    MXVEntryWidget* editor = ui->widgetEntry;
    // "next" and "last" are both gated by hasNext, so on the last report no store is attempted.
    if (hasOpenDiary() && editor->hasNext() && editor->actionAskForSubmit())
        editor->actionToNext();
}

void MXVMainWindow::on_actionEntryGotoLast_triggered()
{
    MXVEntryWidget* editor = ui->widgetEntry;
    if (hasOpenDiary() && editor->hasNext() && editor->actionAskForSubmit())
        editor->actionToLast();
}

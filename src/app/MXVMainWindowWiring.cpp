#include "app/MXVMainWindow.h"

// The report editor and the report docks with their connections.

void MXVMainWindow::createEntryDocks() {}

void MXVMainWindow::connectDocumentToDocks() {}

void MXVMainWindow::connectDocumentToEditor() {}

void MXVMainWindow::connectEntryDates(MXVAllEntryTableModel* model)
{
    Q_UNUSED(model)
}

void MXVMainWindow::connectEditorSpellChecking() {}

void MXVMainWindow::setEditorSyncButtonVisible(bool visible)
{
    Q_UNUSED(visible)
}

void MXVMainWindow::setSyncButtonVisible(bool visible)
{
    setEditorSyncButtonVisible(visible);
}

void MXVMainWindow::slotCheckForSubmit() {}

void MXVMainWindow::on_actionEntryNew_triggered() {}
void MXVMainWindow::on_actionEntryInsert_triggered() {}
void MXVMainWindow::on_actionEntryCopy_triggered() {}
void MXVMainWindow::on_actionEntryDelete_triggered() {}
void MXVMainWindow::on_actionEntryAlterNumber_triggered() {}
void MXVMainWindow::on_actionEntryChangeUID_triggered() {}
void MXVMainWindow::on_actionEntryGotoFirst_triggered() {}
void MXVMainWindow::on_actionEntryGotoPrevious_triggered() {}
void MXVMainWindow::on_actionEntryGotoNext_triggered() {}
void MXVMainWindow::on_actionEntryGotoLast_triggered() {}
void MXVMainWindow::on_actionSettingsChangeUID_triggered() {}

#include "app/MXVMainWindow.h"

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

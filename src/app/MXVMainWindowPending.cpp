#include "app/MXVMainWindow.h"

// Operations of the main window whose behaviour belongs to parts of the program
// that are still to come. They are declared and called where they belong, and
// do nothing until then:
// - the docks and the report list's commands (the slot_dock... slots).

void MXVMainWindow::slot_dockEntryListViewActionTriggered(bool checked)
{
    Q_UNUSED(checked)
}

void MXVMainWindow::slot_dockEntryDateViewActionTriggered(bool checked)
{
    Q_UNUSED(checked)
}

void MXVMainWindow::slot_dockEntryListCloseButtonClicked() {}

void MXVMainWindow::slot_dockEntryDateCloseButtonClicked() {}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllAlterNumber(int row)
{
    Q_UNUSED(row)
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllCopy(int row)
{
    Q_UNUSED(row)
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllDelete(int row)
{
    Q_UNUSED(row)
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllMail(int row)
{
    Q_UNUSED(row)
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllChangeUID(int row)
{
    Q_UNUSED(row)
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryDisableDelete() {}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryEnableDelete() {}

void MXVMainWindow::slot_dockWidgetEntryDate_dateSelected(QDate date, bool& accepted)
{
    Q_UNUSED(date)
    Q_UNUSED(accepted)
}

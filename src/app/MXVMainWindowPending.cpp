#include "app/MXVMainWindow.h"

// Operations of the main window whose behaviour belongs to parts of the program
// that are still to come. They are declared and called where they belong, and
// do nothing until then:
// - the diary's life as the user sees it: newDocument, closeDocument (lets the
//   window close), the recent-file list and its menu (addRecentFile,
//   removeRecentFile, updateRecentFileMenu), the database clean-up
//   (compactDatabase);
// - the window title and the status bar clock (updateGui, updateStatusBar) and
//   the window's part of opening and closing (slotDocumentOpened,
//   slotDocumentClosed);
// - the text suggestion set-up (updateCompleters);
// - the docks and the report list's commands (the slot_dock... slots).

void MXVMainWindow::newDocument(int hideSyncButton)
{
    Q_UNUSED(hideSyncButton)
}

bool MXVMainWindow::closeDocument(bool askSave)
{
    Q_UNUSED(askSave)
    return true;
}

void MXVMainWindow::addRecentFile(const QString& path)
{
    Q_UNUSED(path)
}

void MXVMainWindow::removeRecentFile(const QString& path)
{
    Q_UNUSED(path)
}

void MXVMainWindow::updateRecentFileMenu() {}

void MXVMainWindow::compactDatabase(bool withSave)
{
    Q_UNUSED(withSave)
}

void MXVMainWindow::updateGui() {}

void MXVMainWindow::updateStatusBar() {}

void MXVMainWindow::slotDocumentOpened(MXVDocument* document)
{
    Q_UNUSED(document)
}

void MXVMainWindow::slotDocumentClosed(MXVDocument* document)
{
    Q_UNUSED(document)
}

void MXVMainWindow::updateCompleters() {}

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

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllPrint(int row)
{
    Q_UNUSED(row)
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllPdf(int row)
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

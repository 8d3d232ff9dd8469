#include "app/MXVMainWindow.h"

// Operations of the main window whose behaviour belongs to parts of the program
// that are still to come. They are declared and called where they belong, and
// do nothing until then:
// - the text suggestion set-up (updateCompleters);
// - the welcome page and the tips of the day (displayWelcomePage, displayTip);
// - sending one report of the report list by e-mail (its pie menu item stays disabled).

void MXVMainWindow::updateCompleters() {}

void MXVMainWindow::displayWelcomePage() {}

void MXVMainWindow::displayTip() {}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllMail(int row)
{
    Q_UNUSED(row)
}

#include "app/MXVMainWindow.h"

// Operations of the main window whose behaviour belongs to parts of the program
// that are still to come. They are declared and called where they belong, and
// do nothing until then:
// - sending one report of the report list by e-mail (its pie menu item stays disabled).

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllMail(int row)
{
    Q_UNUSED(row)
}

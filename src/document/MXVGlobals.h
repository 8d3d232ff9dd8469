#pragma once

#include <QString>

class QWidget;

// Data changed by the user since the last save; set by the key-press filter and
// by editing code, cleared by a successful save and by a new diary.
extern bool g_changedByUser;

// The company lists' column widths were replaced by a settings file that was
// read; the project data dialog applies them when it is next shown and clears it.
extern bool g_companyColumnWidthsChanged;

// The last sort of the two company lists (persons, trades): a field name of
// table company and a Qt::SortOrder each. Written when a company list is
// sorted by a header click, reset by the project data dialog, read by the
// company list printout. Initially "pos", ascending.
extern QString g_companyList1SortField;
extern QString g_companyList2SortField;
extern int g_companyListSortOrders[2];

// The primary screen's logical pixels per inch divided by 96, set once at
// start-up; 1.0 until then. Editor sizes are scaled by it.
extern float g_screenScaleFactor;

// The main window as a plain widget, the parent of the document's message boxes.
// The application sets it once the main window exists; null before.
extern QWidget* g_mainWindowWidget;

/*
 * Defines the shared globals with their start values: nothing changed, both company lists sorted
 * by pos ascending, scale 1.0 and null window pointers.
 */
#include "document/MXVGlobals.h"

bool g_changedByUser = false;
bool g_companyColumnWidthsChanged = false;
QString g_companyList1SortField = QStringLiteral("pos");
QString g_companyList2SortField = QStringLiteral("pos");
int g_companyListSortOrders[2] = {Qt::AscendingOrder, Qt::AscendingOrder};
float g_screenScaleFactor = 1.0f;
QWidget* g_mainWindowWidget = nullptr;

#include "document/MXVMainWindowInterface.h"

MXVMainWindowInterface* g_mainWindow = nullptr;

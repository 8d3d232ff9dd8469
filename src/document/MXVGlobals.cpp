#include "document/MXVGlobals.h"

bool g_changedByUser = false;
QWidget* g_mainWindowWidget = nullptr;

#include "document/MXVMainWindowInterface.h"

MXVMainWindowInterface* g_mainWindow = nullptr;

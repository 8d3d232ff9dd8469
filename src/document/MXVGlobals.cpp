#include "document/MXVGlobals.h"

bool g_changedByUser = false;
float g_screenScaleFactor = 1.0f;
QWidget* g_mainWindowWidget = nullptr;

#include "document/MXVMainWindowInterface.h"

MXVMainWindowInterface* g_mainWindow = nullptr;

#include "document/MXVGlobals.h"

bool g_changedByUser = false;
QWidget* g_mainWindowWidget = nullptr;

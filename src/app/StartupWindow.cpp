/*
 * Creates and removes the main window together with the program-wide pointers g_mainWindow and
 * g_mainWindowWidget, which are set only while the window exists.
 */
#include "app/StartupWindow.h"

#include "app/MXVMainWindow.h"
#include "app/ProgramHooks.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVCompleter.h"

namespace Startup {

std::unique_ptr<MXVMainWindow> createMainWindow()
{
    installProgramHooks();
    MXVDocument::setCompleterValuesWriter(saveCompleterValues);
    auto window = std::make_unique<MXVMainWindow>();
    g_mainWindow = window.get();
    g_mainWindowWidget = window->widget();
    return window;
}

void destroyMainWindow(std::unique_ptr<MXVMainWindow>& window)
{
    // The window is deleted before the pointers are cleared, so code run during its destruction
    // still finds them.
    window.reset();
    g_mainWindow = nullptr;
    g_mainWindowWidget = nullptr;
}

} // namespace Startup

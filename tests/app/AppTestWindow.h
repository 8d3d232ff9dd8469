#pragma once

#include "app/MXVMainWindow.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"

#include <memory>

// The program's main window in a test: made and published as the program's
// window as start-up does, and closed with its diary and unpublished again.
namespace AppTestWindow {

template <typename Window = MXVMainWindow> std::unique_ptr<Window> open()
{
    auto window = std::make_unique<Window>();
    g_mainWindow = window.get();
    g_mainWindowWidget = window.get();
    return window;
}

template <typename Window> void close(std::unique_ptr<Window>& window)
{
    if (window && window->document() && window->document()->isValid())
        window->document()->close();
    g_mainWindow = nullptr;
    g_mainWindowWidget = nullptr;
    window.reset();
}

} // namespace AppTestWindow

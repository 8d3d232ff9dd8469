#pragma once

#include <memory>

class MXVMainWindow;

namespace Startup {

// The main window as start-up makes it: the hooks of the lower layers and the
// writer of the text suggestions are installed first (the window's first,
// new diary seeds its suggestion lists through it), then the window is made
// and the program-wide pointers are set to it.
std::unique_ptr<MXVMainWindow> createMainWindow();

// Deletes the window and clears the program-wide pointers.
void destroyMainWindow(std::unique_ptr<MXVMainWindow>& window);

} // namespace Startup

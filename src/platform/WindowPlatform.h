#pragma once

#include <QString>

class QAbstractButton;
class QDockWidget;

// What the main window needs of the desktop it runs on.
namespace WindowPlatform {

// The Windows dialog font family that forms name for menus and the status bar.
inline constexpr const char* DialogFontFamily = "MS Shell Dlg 2";
// The name of the desktop entry that carries the program's icon on Wayland.
inline constexpr const char* DesktopFileName = "rivuvoroziz";

// Maps the Windows dialog font family to the desktop's own interface family
// (and the Windows symbol fonts to their free stand-ins, SymbolFonts), and
// tells the window system which desktop entry belongs to the program. Safe to
// call any number of times.
void prepareApplication();

// The family the dialog font family stands for on this desktop.
QString dialogFontSubstitute();

// The button that closes a dock with a title bar drawn by Qt; null when the
// dock has none (a custom title bar, or a style without one).
QAbstractButton* dockCloseButton(QDockWidget* dock);

} // namespace WindowPlatform

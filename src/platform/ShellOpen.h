#pragma once

#include <QString>

#include <functional>

// Opens a file with the program the desktop associates with its type.
namespace ShellOpen {

// False when the desktop could not hand the file to a program.
bool openFile(const QString& path);

// Tests install an opener that records the path instead of starting a program;
// an empty function restores the desktop's handler.
using Opener = std::function<bool(const QString& path)>;
void setOpener(Opener opener);

} // namespace ShellOpen

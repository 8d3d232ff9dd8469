#pragma once

#include <QString>

// The running processes of this computer, as far as the program needs them.
namespace ProcessList {

// True when a process with that id runs. The text must be a plain positive
// decimal id; anything else (a name, a path, a sign) is no process.
bool isRunning(const QString& processId);

} // namespace ProcessList

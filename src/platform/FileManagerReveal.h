#pragma once

#include <QString>

#include <functional>

// Shows a file in the desktop's file manager, selected in its folder: asks the
// file manager over the session bus (org.freedesktop.FileManager1.ShowItems),
// else opens the file's folder with the desktop's handler (DesktopServices).
// No command line is ever built from the path. Tests install a handler that
// records the path instead.
class FileManagerReveal
{
public:
    using Handler = std::function<bool(const QString& path)>;

    // False when neither the file manager nor the folder's handler took it.
    static bool show(const QString& path);

    // Installs a handler; an empty function restores the desktop's.
    static void setHandler(Handler handler);

    // How long the file manager may take to answer (milliseconds).
    static constexpr int BusTimeoutMs = 3000;

private:
    static Handler& handler();
};

#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands files and addresses to the desktop's default program for them (the
// PDF viewer for a written PDF, the browser for a web address). Tests install
// a handler that records the address instead of starting a program.
class DesktopServices
{
public:
    using Handler = std::function<bool(const QUrl&)>;

    // Opens the address with the desktop's handler; false when none took it.
    static bool openUrl(const QUrl& url);

    // Opens a local file. The address is made from the path as a whole, so
    // characters such as "#" or "?" in folder or file names stay in the path.
    static bool openLocalFile(const QString& path);

    // Installs a handler; an empty function restores the desktop's.
    static void setHandler(Handler handler);

private:
    static Handler& handler();
};

/*
 * Every open request goes through one replaceable handler held in a function-local static; when it
 * is empty, QDesktopServices opens the address.
 */
#include "platform/DesktopServices.h"

#include <QDesktopServices>

DesktopServices::Handler& DesktopServices::handler()
{
    static Handler h;
    return h;
}

bool DesktopServices::openUrl(const QUrl& url)
{
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

bool DesktopServices::openLocalFile(const QString& path)
{
    // An empty path is refused before any handler runs.
    if (path.isEmpty())
        return false;
    return openUrl(QUrl::fromLocalFile(path));
}

void DesktopServices::setHandler(Handler handler)
{
    DesktopServices::handler() = std::move(handler);
}

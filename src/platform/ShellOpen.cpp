/*
 * Opens a file through the installed opener or, when none is set, through QDesktopServices with
 * the path made a local file URL.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
ShellOpen::Opener& opener()
{
    static ShellOpen::Opener o;
    return o;
}
} // namespace

bool ShellOpen::openFile(const QString& path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShellOpen::setOpener(Opener o)
{
    opener() = std::move(o);
}

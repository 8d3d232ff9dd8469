/*
 * Reveals a path in the file manager by trying, in order, an installed handler, the FileManager1
 * ShowItems call over the session bus, and opening the file's folder through DesktopServices. show
 * and setHandler share one function-local static handler, so installing one affects every later
 * call. The path is made absolute before any route sees it.
 */
#include "platform/FileManagerReveal.h"

#include "platform/DesktopServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

const char* const Service = "org.freedesktop.FileManager1";

bool askFileManager(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Only a file manager that runs or can be started: otherwise the call
    // would wait for nobody.
    const QString service = QString::fromLatin1(Service);
    // Both a running owner of the name and an activatable one count; only when neither exists is
    // the call skipped.
    if (!bus.interface()->isServiceRegistered(service).value() &&
        !bus.interface()->activatableServiceNames().value().contains(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"), service, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id; the empty string sends none.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Waits at most BusTimeoutMs; an error reply or a timeout is not a ReplyMessage, so show falls
    // back to the folder.
    const QDBusMessage reply = bus.call(call, QDBus::Block, FileManagerReveal::BusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

FileManagerReveal::Handler& FileManagerReveal::handler()
{
    static Handler h;
    return h;
}

bool FileManagerReveal::show(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // An empty std::function tests false, so the desktop routes are used until a handler is
    // installed.
    if (handler())
        return handler()(absolute);
    if (askFileManager(absolute))
        return true;
    // Opens the containing folder, for example /data/a.txt opens /data; the file is then not
    // selected.
    return DesktopServices::openLocalFile(QFileInfo(absolute).absolutePath());
}

void FileManagerReveal::setHandler(Handler handler)
{
    FileManagerReveal::handler() = std::move(handler);
}

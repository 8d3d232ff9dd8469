/*
 * Turns what the user typed into the remote names of an album, and into the web addresses where it
 * is seen afterwards. target normalises the separators, falls back to a default page name when the
 * base name is blank, forces an htm or html page and derives the image folder from it.
 * ownServerAddress and makerServerAddress build the viewing URLs.
 */
#include "script/album/PhotoAlbumUploadRules.h"

#include <QDir>
#include <QFileInfo>

namespace PhotoAlbumUploadRules {

namespace {

void takeNames(Target& t)
{
    const QFileInfo info(t.path);
    t.firstPageName = info.fileName();
    t.baseName = info.completeBaseName();
}

} // namespace

Target target(const QString& typedPath)
{
    Target t;
    // FTP paths take "/" only; a backslash typed out of habit separates folders too.
    t.path = QString(typedPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    takeNames(t);
    // A blank or folder-only path gets the default page name in the same folder, so every album
    // has a first page to upload.
    if (t.baseName.trimmed().isEmpty()) {
        t.path = QFileInfo(t.path).path() + QStringLiteral("/harventis-fotoalbum.htm");
        takeNames(t);
    }
    t.suffix = QFileInfo(t.path).suffix();
    // Only the remote name gains ".htm". For example, "fotos.txt" keeps its path and base name
    // "fotos", but firstPageName becomes "fotos.txt.htm" and the image folder "fotos.txt_images".
    if (t.suffix != QLatin1String("htm") && t.suffix != QLatin1String("html")) {
        t.firstPageName += QStringLiteral(".htm");
        t.suffix = QStringLiteral("htm");
    }
    // The suffix plus its dot is cut off: "fotos.html" loses 5 characters, giving "fotos_images".
    t.imageFolderName =
        t.firstPageName.chopped(t.suffix == QLatin1String("html") ? 5 : 4) + QStringLiteral("_images");
    t.folderPath = QFileInfo(t.path).path();
    // "." marks the folder-less case, which ownServerAddress leaves out of the web address.
    if (t.folderPath.isEmpty())
        t.folderPath = QStringLiteral(".");
    return t;
}

QString ftpHost(const QString& typedHost)
{
    QString host = typedHost.simplified();
    // Only a scheme counts: "ftp.example.org" is a host name that needs one.
    if (!host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        host.prepend(QStringLiteral("ftp://"));
    return host;
}

QString ownServerAddress(const QString& ftpHost, const QString& folderPath, const QString& firstPageName)
{
    QString address = ftpHost;
    if (address.left(3).compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
        address.replace(0, 3, QStringLiteral("http"));
    else
        address.prepend(QStringLiteral("http://"));
    address += QLatin1Char('/');
    if (folderPath != QLatin1String("."))
        address += folderPath + QLatin1Char('/');
    return address + firstPageName;
}

QString makerServerAddress(const QString& webHost, const QString& folderId)
{
    // The host and folder id are inserted as given, with no escaping.
    return QStringLiteral("https://%1/rivuvoroziz/fotos/%2/index.html").arg(webHost, folderId);
}

} // namespace PhotoAlbumUploadRules

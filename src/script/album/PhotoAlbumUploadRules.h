#pragma once

#include <QString>

// Where an uploaded album goes and where it is seen afterwards.
namespace PhotoAlbumUploadRules {

// The remote names of an album for the target path the user gave
// ("projekte/projekt-1/fotos.html").
struct Target
{
    QString path;            // the target path used, "/" separators
    QString firstPageName;   // remote file of the first page ("fotos.html")
    QString baseName;        // the pages' base name ("fotos")
    QString suffix;          // "htm" or "html"
    QString folderPath;      // the folder part, "." when there is none
    QString imageFolderName; // the remote folder of the pictures ("fotos_images")
};

Target target(const QString& typedPath);

// The FTP address of a host as typed: blanks simplified, "ftp://" put in
// front unless it is there already.
QString ftpHost(const QString& typedHost);

// The web address of an album on the user's own server: the FTP address
// with "http" for its "ftp", then the folder and the first page.
QString ownServerAddress(const QString& ftpHost, const QString& folderPath, const QString& firstPageName);

// The web address of an album on the maker's server.
QString makerServerAddress(const QString& webHost, const QString& folderId);

} // namespace PhotoAlbumUploadRules

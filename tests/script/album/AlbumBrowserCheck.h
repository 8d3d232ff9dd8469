#pragma once

#include <QString>
#include <QStringList>

// An album walked in headless chromium by album_check.html: every page
// loaded, every picture shown, every link followed. The findings are its
// lines ("PAGES 2", "FAIL ...", "DONE" ...).
namespace AlbumBrowserCheck {

// The browser's path; empty when it is not installed.
QString chromium();

// The findings for the album whose first page is at firstPage; profileFolder
// holds the browser's profile.
QStringList browse(const QString& firstPage, const QString& profileFolder);

} // namespace AlbumBrowserCheck

// Photo album layout "Foto-Spalte nur mit Foto-Kommentaren": every photo of the diary, 10 to a page,
// written as static pages into temporary files and opened in the browser.
Rvz.album.buildLocal("comments", 10);

// Photo album layout "Foto-Spalte mit Texten": every photo of the diary, 10 to a page,
// written as static pages into temporary files and opened in the browser.
Rvz.album.buildLocal("column", 10);

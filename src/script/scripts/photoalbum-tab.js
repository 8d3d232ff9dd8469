// Photo album layout "Foto-Tabelle mit Texten": every photo of the diary, 20 to a page,
// written as static pages into temporary files and opened in the browser.
Rvz.album.buildLocal("table", 20);

// Upload form of the photo album layout "Foto-Tabelle mit Texten": the chosen reports' photos,
// paged and named as the upload expects.
Rvz.album.buildUpload("table");

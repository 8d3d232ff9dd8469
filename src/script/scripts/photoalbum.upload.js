// Upload form of the photo album layout "Foto-Spalte mit Texten": the chosen reports' photos,
// paged and named as the upload expects.
Rvz.album.buildUpload("column");

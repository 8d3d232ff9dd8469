// Upload form of the photo album layout "Foto-Spalte nur mit Foto-Kommentaren": the chosen reports' photos,
// paged and named as the upload expects.
Rvz.album.buildUpload("comments");

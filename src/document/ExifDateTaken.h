#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// When a photo was taken: the EXIF tag DateTimeOriginal (36867) of the EXIF
// sub-directory of a picture file, read with libexif.
namespace ExifDateTaken {

// The date and time the photo was taken; invalid without EXIF data, without
// the tag or with a value that does not read as "yyyy:MM:dd hh:mm:ss".
QDateTime read(const QString& path);

// The date a photo is filed under: the day it was taken, else the day the file
// was last modified. No time of day.
QDate photoDate(const QString& path);

} // namespace ExifDateTaken

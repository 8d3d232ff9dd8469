#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG test pictures that carry an EXIF orientation: the EXIF block is made
// with libexif and spliced in as an APP1 segment right after the SOI marker.
class ExifJpeg
{
public:
    // The byte order of the EXIF block: cameras write either.
    enum ByteOrder
    {
        LittleEndian, // "II", Intel
        BigEndian     // "MM", Motorola
    };

    // JPEG bytes of the picture; orientation 0 writes no EXIF block at all.
    static QByteArray encode(const QImage& picture, int orientation, int quality = 95,
                             ByteOrder order = LittleEndian);
    // The same, written to path. False when the file could not be written.
    static bool write(const QString& path, const QImage& picture, int orientation, int quality = 95,
                      ByteOrder order = LittleEndian);
    // JPEG bytes with EXIF dates: dateTimeOriginal (tag 36867 of the EXIF
    // sub-directory) and dateTime (tag 306 of IFD 0), each left out when empty.
    // The texts are written as given, so a malformed value can be written too.
    static QByteArray encodeWithDates(const QImage& picture, const QByteArray& dateTimeOriginal,
                                      const QByteArray& dateTime = QByteArray());
    static bool writeWithDates(const QString& path, const QImage& picture, const QByteArray& dateTimeOriginal,
                               const QByteArray& dateTime = QByteArray());
    // The raw picture a camera would store for an upright scene shown with that
    // orientation (the inverse of what a viewer applies).
    static QImage rawForOrientation(const QImage& upright, int orientation);
};

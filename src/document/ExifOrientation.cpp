#include "document/ExifOrientation.h"

#include <QFile>
#include <QTransform>

#include <libexif/exif-data.h>

int ExifOrientation::read(const QString& path)
{
    // The file system's own encoding, so photos in folders with umlauts are found.
    const QByteArray name = QFile::encodeName(path);
    ExifData* data = exif_data_new_from_file(name.constData());
    if (!data)
        return Unknown;
    int result = Unknown;
    // The number, not exif_entry_get_value(): its text differs between libexif
    // versions and is translated into the user's language.
    if (ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
        if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2) {
            const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
            if (value >= TopLeft && value <= LeftBottom)
                result = value;
        }
    }
    exif_data_unref(data);
    return result;
}

int ExifOrientation::uprightRotation(int orientation)
{
    switch (orientation) {
    case BottomRight:
        return 180;
    case RightTop:
        return 90;
    case LeftBottom:
        return 270;
    default:
        return 0;
    }
}

QImage ExifOrientation::turnUpright(const QImage& image, int orientation)
{
    const int degrees = uprightRotation(orientation);
    if (degrees == 0)
        return image;
    // Quarter turns are exact pixel moves in QImage::transformed.
    return image.transformed(QTransform().rotate(degrees));
}

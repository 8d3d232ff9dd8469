/*
 * Encodes a QImage to JPEG with Qt, then builds an EXIF block with libexif and splices it in as an
 * APP1 segment right after the first two bytes of the JPEG. encode adds the block only for a
 * non-zero orientation. encodeWithDates always adds one, with one ASCII entry for each non-empty
 * date text. The write functions save those same bytes to a file. rawForOrientation produces the
 * stored picture whose EXIF orientation a viewer would turn back upright.
 */
#include "ExifJpeg.h"

#include <QBuffer>
#include <QFile>
#include <QTransform>

#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// An ASCII date entry holding the text as given (20 bytes, zero padded).
void addDate(ExifData* data, ExifIfd ifd, ExifTag tag, const QByteArray& text)
{
    // An empty text adds no entry, so a missing date is absent from the block rather than written
    // as zeros.
    if (text.isEmpty())
        return;
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[ifd], entry);
    // The entry is added to its directory before it is initialised, because libexif takes the byte
    // order from the data that holds the entry.
    exif_entry_initialize(entry, tag);
    if (entry->data && entry->size > 0) {
        std::memset(entry->data, 0, entry->size);
        // At most size-1 bytes are copied, so the last byte stays zero. For example, a 25-byte
        // text in a 20-byte entry keeps its first 19 bytes.
        std::memcpy(entry->data, text.constData(), std::min<size_t>(size_t(text.size()), entry->size - 1));
    }
    // The directory holds its own reference, so the entry stays in the block after ours is
    // dropped.
    exif_entry_unref(entry);
}

// Orientation 0 adds no orientation entry, and empty dates add no date entries.
QByteArray exifBlock(int orientation, ExifByteOrder order, const QByteArray& dateTimeOriginal = QByteArray(),
                     const QByteArray& dateTime = QByteArray())
{
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, order);
    if (orientation != 0) {
        ExifEntry* entry = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
        exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
        // The value is written in the chosen byte order, so the order shows in the entry's bytes.
        exif_set_short(entry->data, order, ExifShort(orientation));
        exif_entry_unref(entry);
    }
    addDate(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, dateTimeOriginal);
    addDate(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME, dateTime);

    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    // libexif allocates the saved bytes with malloc; they are copied into the QByteArray before
    // std::free releases them.
    exif_data_save_data(data, &bytes, &size);
    const QByteArray block(reinterpret_cast<const char*>(bytes), int(size)); // starts with "Exif\0\0"
    std::free(bytes);
    exif_data_unref(data);
    return block;
}

// The JPEG with the EXIF block spliced in as an APP1 segment after SOI.
QByteArray withExif(const QByteArray& jpeg, const QByteArray& exif)
{
    QByteArray segment("\xFF\xE1", 2);
    // The big-endian length field counts its own two bytes and the payload, but not the FF E1
    // marker. For example, a 100-byte block gives 102, written as 0x00 0x66.
    const int length = exif.size() + 2;
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    segment.append(exif);
    // The first two bytes are the SOI marker, so the APP1 segment becomes the first segment after
    // it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

QByteArray ExifJpeg::encode(const QImage& picture, int orientation, int quality, ByteOrder order)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A failed encode yields empty bytes, which the write functions treat as failure.
    if (!picture.save(&buffer, "JPG", quality))
        return QByteArray();
    if (orientation == 0)
        return jpeg;

    return withExif(
        jpeg, exifBlock(orientation, order == BigEndian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL));
}

QByteArray ExifJpeg::encodeWithDates(const QImage& picture, const QByteArray& dateTimeOriginal,
                                     const QByteArray& dateTime)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG", 95))
        return QByteArray();
    // The block is spliced in even when both dates are empty; it then carries only the entries
    // libexif adds by itself.
    return withExif(jpeg, exifBlock(0, EXIF_BYTE_ORDER_INTEL, dateTimeOriginal, dateTime));
}

bool ExifJpeg::writeWithDates(const QString& path, const QImage& picture, const QByteArray& dateTimeOriginal,
                              const QByteArray& dateTime)
{
    const QByteArray bytes = encodeWithDates(picture, dateTimeOriginal, dateTime);
    QFile file(path);
    // With empty bytes the file is never opened, so no file is created or truncated.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool ExifJpeg::write(const QString& path, const QImage& picture, int orientation, int quality,
                     ByteOrder order)
{
    const QByteArray bytes = encode(picture, orientation, quality, order);
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Orientations 2 and 4 mirror and 3 turns half round. Any other value, 5 and 7 included, returns
// the picture unchanged.
QImage ExifJpeg::rawForOrientation(const QImage& upright, int orientation)
{
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.transformed(QTransform().rotate(180));
    case 4:
        return upright.mirrored(false, true);
    case 6: // the viewer turns it 90 degrees clockwise
        return upright.transformed(QTransform().rotate(-90));
    case 8: // the viewer turns it 90 degrees anticlockwise
        return upright.transformed(QTransform().rotate(90));
    default:
        return upright;
    }
}

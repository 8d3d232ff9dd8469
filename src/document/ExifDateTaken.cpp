#include "document/ExifDateTaken.h"

#include <QFile>
#include <QFileInfo>

#include <libexif/exif-data.h>

#include <algorithm>

namespace ExifDateTaken {

QDateTime read(const QString& path)
{
    // The file system's own encoding, so photos in folders with umlauts are found.
    const QByteArray name = QFile::encodeName(path);
    ExifData* data = exif_data_new_from_file(name.constData());
    if (!data)
        return QDateTime();
    QDateTime taken;
    // Only the EXIF sub-directory: IFD 0's DateTime is when the file was last changed.
    if (ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL)) {
        if (entry->format == EXIF_FORMAT_ASCII && entry->data && entry->size > 0) {
            const int size = int(std::min<unsigned int>(entry->size, 32));
            QByteArray text(reinterpret_cast<const char*>(entry->data), size);
            const int end = text.indexOf('\0');
            if (end >= 0)
                text.truncate(end);
            taken = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy:MM:dd hh:mm:ss"));
        }
    }
    exif_data_unref(data);
    return taken;
}

QDate photoDate(const QString& path)
{
    const QDate taken = read(path).date();
    if (taken.isValid())
        return taken;
    return QFileInfo(path).lastModified().date();
}

} // namespace ExifDateTaken

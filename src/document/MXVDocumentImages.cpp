// The image store: photos, sketches and logos kept in table image as JPEG with
// a thumbnail, the files written from them for photo albums, and the counts of
// deleted images and dictations.
#include "document/MXVDocument.h"

#include "common/CBtSettings.h"
#include "common/ChosenFile.h"
#include "common/SettingsKeys.h"
#include "document/ExifOrientation.h"
#include "document/NamedConnection.h"
#include "document/TransactionGuard.h"
#include "platform/DurableFile.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

const int kThumbnailBox = 240;
const int kJpegQuality = 100;
const int kDefaultPhotoSize = 1000;
const char kJpegType[] = "image/jpeg";

// The side of the square that photos are scaled into.
int photoSize()
{
    QVariant value;
    if (!CBtSettings::readValue(QLatin1String(SettingsKeys::FotoImageSize), value))
        return kDefaultPhotoSize;
    bool ok = false;
    const int size = value.toInt(&ok);
    return ok ? size : kDefaultPhotoSize;
}

// Fits into size x size, aspect ratio kept; enlarges smaller pictures too.
// A size that cannot be scaled to gives a null picture.
QImage fitInto(const QImage& picture, int size)
{
    if (size <= 0)
        return QImage();
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The size a picture of full size is stored at, when that is smaller. Read
// at it, the JPEG decoder decodes at the smallest of its scales that still
// gives at least that size and scales the rest smoothly, as fitInto does.
// Invalid when the picture is stored at full size or enlarged.
QSize decoderSize(const QSize& full, int box)
{
    if (!full.isValid() || box <= 0)
        return QSize();
    const QSize stored = full.scaled(box, box, Qt::KeepAspectRatio);
    if (stored.width() >= full.width() || stored.height() >= full.height())
        return QSize();
    return stored;
}

bool encodeJpeg(const QImage& picture, QByteArray& bytes)
{
    bytes.clear();
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    return picture.save(&buffer, "JPG", kJpegQuality) && !bytes.isEmpty();
}

// A picture ready to be stored: both JPEGs and their sizes.
struct EncodedImage
{
    QByteArray image;
    QSize imageSize;
    QByteArray thumbnail;
    QSize thumbnailSize;
};

bool encodeForStore(const QImage& picture, EncodedImage& out)
{
    if (picture.isNull())
        return false;
    const QImage thumbnail = fitInto(picture, kThumbnailBox);
    if (thumbnail.isNull())
        return false;
    if (!encodeJpeg(picture, out.image) || !encodeJpeg(thumbnail, out.thumbnail))
        return false;
    out.imageSize = picture.size();
    out.thumbnailSize = thumbnail.size();
    return true;
}

QByteArray readBlob(const char* sql, int imageId)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QString::fromLatin1(sql));
    query.bindValue(QStringLiteral(":id"), imageId);
    if (!query.exec()) {
        qDebug() << query.lastError().text();
        return QByteArray();
    }
    if (query.next())
        return query.value(0).toByteArray();
    return QByteArray();
}

QImage decode(const QByteArray& bytes)
{
    return MXVDocument::decodeStoredImage(bytes);
}

// The stored picture or thumbnail of an image, read through the diary's
// SQLite handle for a file of an album: the bytes stay in SQLite's buffer
// until the row goes, so they reach the file without a copy in between.
class StoredImageRow
{
public:
    StoredImageRow(sqlite3* db, int imageId, bool thumbnail)
    {
        const char* sql =
            thumbnail ? "SELECT thumbnail FROM image WHERE id = ?" : "SELECT image FROM image WHERE id = ?";
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK ||
            sqlite3_bind_int(m_statement, 1, imageId) != SQLITE_OK) {
            qDebug() << "reading image" << imageId << "failed:" << sqlite3_errmsg(db);
            return;
        }
        const int result = sqlite3_step(m_statement);
        m_found = result == SQLITE_ROW;
        if (!m_found && result != SQLITE_DONE)
            qDebug() << "reading image" << imageId << "failed:" << sqlite3_errmsg(db);
    }
    ~StoredImageRow() { sqlite3_finalize(m_statement); }
    StoredImageRow(const StoredImageRow&) = delete;
    StoredImageRow& operator=(const StoredImageRow&) = delete;

    // Empty when there is no such row or no bytes in it; valid while the row lives.
    QByteArray bytes() const
    {
        if (!m_found)
            return QByteArray();
        const char* data = static_cast<const char*>(sqlite3_column_blob(m_statement, 0));
        const int size = sqlite3_column_bytes(m_statement, 0);
        return data ? QByteArray::fromRawData(data, size) : QByteArray();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_found = false;
};

QString imageFileName(int imageId, bool thumbnail)
{
    return QStringLiteral("image-") + QString::number(imageId) +
           (thumbnail ? QStringLiteral("-thumbnail.jpg") : QStringLiteral(".jpg"));
}

} // namespace

QImage MXVDocument::decodeStoredImage(QByteArray bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (beyondDecodeBound(reader.size()))
        return QImage();
    return reader.read();
}

// --- storing -------------------------------------------------------------------------------

int MXVDocument::createImage(const QString& path)
{
    const int size = photoSize();

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The orientation is applied below, from the EXIF data, and only there.
    reader.setAutoTransform(false);
    // The same bound as reading back, before anything is decoded.
    if (beyondDecodeBound(reader.size()))
        return -1;
    // Formats whose decoder cannot scale are read at full size: the reader
    // would scale them itself, otherwise than fitInto does.
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize scaled = decoderSize(reader.size(), size);
        if (scaled.isValid())
            reader.setScaledSize(scaled);
    }
    QImage picture = reader.read();
    if (picture.isNull())
        return -1;

    // Scaled before it is turned: the box is square, so the result is the same,
    // and only the small picture is copied by the turn. A picture the decoder
    // scaled fits the box already and stays as it is.
    picture = fitInto(picture, size);
    if (picture.isNull())
        return -1;
    picture = ExifOrientation::turnUpright(picture, ExifOrientation::read(path));

    const int id = storeImage(picture);
    if (id >= 0)
        decrementDeletedImageCount();
    return id;
}

int MXVDocument::insertImage(const QPixmap& picture)
{
    if (picture.isNull())
        return -1;
    return storeImage(picture.toImage());
}

int MXVDocument::storeImage(const QImage& picture)
{
    m_imageErrorText.clear();
    EncodedImage encoded;
    if (!encodeForStore(picture, encoded))
        return -1;

    TransactionGuard guard(this);
    QSqlQuery query(*getDatabase());
    query.prepare(QStringLiteral(
        "INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
        "thumbnail_width, thumbnail_height) VALUES (:image, :image_ct, :image_width, :image_height, "
        ":thumbnail, :thumbnail_ct, :thumbnail_width, :thumbnail_height)"));
    query.bindValue(QStringLiteral(":image"), encoded.image);
    query.bindValue(QStringLiteral(":image_ct"), QString::fromLatin1(kJpegType));
    query.bindValue(QStringLiteral(":image_width"), encoded.imageSize.width());
    query.bindValue(QStringLiteral(":image_height"), encoded.imageSize.height());
    query.bindValue(QStringLiteral(":thumbnail"), encoded.thumbnail);
    query.bindValue(QStringLiteral(":thumbnail_ct"), QString::fromLatin1(kJpegType));
    query.bindValue(QStringLiteral(":thumbnail_width"), encoded.thumbnailSize.width());
    query.bindValue(QStringLiteral(":thumbnail_height"), encoded.thumbnailSize.height());
    if (!query.exec()) {
        m_imageErrorText = query.lastError().text();
        qDebug() << "storing an image failed:" << m_imageErrorText;
        return -1;
    }
    const QVariant id = query.lastInsertId();
    if (!id.isValid())
        return -1;
    if (!guard.commit())
        return -1;
    return id.toInt();
}

int MXVDocument::replaceImage(int imageId, const QPixmap& picture, bool scale)
{
    if (picture.isNull())
        return -1;
    m_imageErrorText.clear();
    QImage image = picture.toImage();
    if (scale) {
        image = fitInto(image, photoSize());
        if (image.isNull())
            return -1;
    }
    EncodedImage encoded;
    if (!encodeForStore(image, encoded))
        return -1;

    TransactionGuard guard(this);
    QSqlQuery query(*getDatabase());
    query.prepare(QStringLiteral(
        "UPDATE image SET image = :image, image_width = :image_width, image_height = :image_height, "
        "thumbnail = :thumbnail, thumbnail_ct = :thumbnail_ct, thumbnail_width = :thumbnail_width, "
        "thumbnail_height = :thumbnail_height WHERE id = :id"));
    query.bindValue(QStringLiteral(":image"), encoded.image);
    query.bindValue(QStringLiteral(":image_width"), encoded.imageSize.width());
    query.bindValue(QStringLiteral(":image_height"), encoded.imageSize.height());
    query.bindValue(QStringLiteral(":thumbnail"), encoded.thumbnail);
    query.bindValue(QStringLiteral(":thumbnail_ct"), QString::fromLatin1(kJpegType));
    query.bindValue(QStringLiteral(":thumbnail_width"), encoded.thumbnailSize.width());
    query.bindValue(QStringLiteral(":thumbnail_height"), encoded.thumbnailSize.height());
    query.bindValue(QStringLiteral(":id"), imageId);
    if (!query.exec()) {
        m_imageErrorText = query.lastError().text();
        qDebug() << "replacing image" << imageId << "failed:" << m_imageErrorText;
        return -1;
    }
    // A picture that went nowhere is no replacement.
    if (query.numRowsAffected() != 1)
        return -1;
    if (!guard.commit())
        return -1;
    // Files written from the old picture are stale.
    for (QHash<int, QString>* written : {&m_imageFiles, &m_thumbnailFiles}) {
        if (written->contains(imageId))
            QFile::remove(written->take(imageId));
    }
    return 0;
}

// --- deleting ------------------------------------------------------------------------------

// Deletes one row of image or audio in a transaction level of its own.
static bool deleteMediaRow(MXVDocument* document, const char* table, int id)
{
    TransactionGuard guard(document);
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(QLatin1String(table)));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec()) {
        qDebug() << "deleting" << table << id << "failed:" << query.lastError().text();
        return false;
    }
    return guard.commit();
}

bool MXVDocument::deleteImage(int imageId)
{
    if (!deleteMediaRow(this, "image", imageId))
        return false;
    ++m_deletedImageCount;
    return true;
}

bool MXVDocument::deleteAudio(int audioId)
{
    if (!deleteMediaRow(this, "audio", audioId))
        return false;
    if (audioId > 0)
        ++m_deletedDictationCount;
    return true;
}

void MXVDocument::decrementDeletedImageCount()
{
    if (m_deletedImageCount > 0)
        --m_deletedImageCount;
}

void MXVDocument::decrementDeletedDictationCount()
{
    if (m_deletedDictationCount > 0)
        --m_deletedDictationCount;
}

// --- reading -------------------------------------------------------------------------------

int MXVDocument::getImageUseCount(int imageId) const
{
    QSqlQuery query(*getDatabase());
    query.prepare(
        QStringLiteral("SELECT count(photo_image_id) FROM entry_photo WHERE photo_image_id = :imageID"));
    query.bindValue(QStringLiteral(":imageID"), imageId);
    if (!query.exec()) {
        qDebug() << query.lastError().text();
        return -1;
    }
    if (query.next())
        return query.value(0).toInt();
    return 0;
}

QByteArray MXVDocument::getImageData(int imageId) const
{
    return readBlob("SELECT image FROM image WHERE id = :id", imageId);
}

QByteArray MXVDocument::getThumbnailData(int imageId) const
{
    return readBlob("SELECT thumbnail FROM image WHERE id = :id", imageId);
}

QPixmap MXVDocument::getImagePixmap(int imageId) const
{
    return QPixmap::fromImage(decode(getImageData(imageId)));
}

QPixmap MXVDocument::getThumbnailPixmap(int imageId) const
{
    return QPixmap::fromImage(decode(getThumbnailData(imageId)));
}

int MXVDocument::saveImageToFile(int imageId, const QString& path, QString* refusal) const
{
    const QImage picture = decode(getImageData(imageId));
    if (picture.isNull())
        return 1;
    const ChosenFile::Result result = ChosenFile::write(path, [&](QIODevice* device) {
        QImageWriter writer(device, QFileInfo(path).suffix().toLatin1());
        return writer.write(picture);
    });
    if (refusal)
        *refusal = result.refusal;
    return result.ok ? 0 : 2;
}

QList<int> MXVDocument::getImageIds() const
{
    QList<int> ids;
    QSqlQuery query(*getDatabase());
    if (!query.exec(QStringLiteral("SELECT id FROM image"))) {
        qDebug() << query.lastError().text();
        return ids;
    }
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

bool MXVDocument::getImageMetadata(int imageId, QVariantMap& metadata) const
{
    QSqlQuery query(*getDatabase());
    query.prepare(QStringLiteral("SELECT image_ct, image_width, image_height, thumbnail_ct, thumbnail_width, "
                                 "thumbnail_height FROM image WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), imageId);
    if (!query.exec() || !query.next())
        return false;
    static const char* const keys[] = {"image_ct",     "image_width",     "image_height",
                                       "thumbnail_ct", "thumbnail_width", "thumbnail_height"};
    for (int i = 0; i < 6; ++i)
        metadata.insert(QString::fromLatin1(keys[i]), query.value(i));
    return true;
}

// --- files for photo albums ------------------------------------------------------------------

QString MXVDocument::imageFolder()
{
    // Creating or opening a diary makes the folder; should none exist yet, make one now.
    if (m_tempFolder.isEmpty())
        m_tempFolder = makeTempFileName();
    if (m_tempFolder.isEmpty())
        return QString();
    if (m_imageFolderMade != m_tempFolder) {
        if (!QDir().mkpath(m_tempFolder))
            return QString();
        m_imageFolderMade = m_tempFolder;
    }
    return m_tempFolder;
}

QString MXVDocument::writeImageFile(int imageId, bool thumbnail)
{
    QHash<int, QString>& written = thumbnail ? m_thumbnailFiles : m_imageFiles;
    const auto known = written.constFind(imageId);
    if (known != written.constEnd())
        return *known;

    sqlite3* db = sqliteHandleOf(*getDatabase());
    if (!db)
        return QString();
    const StoredImageRow row(db, imageId, thumbnail);
    const QByteArray bytes = row.bytes();
    if (bytes.isEmpty())
        return QString();
    QString folder = imageFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + imageFileName(imageId, thumbnail);
    DurableFile::Result result = DurableFile::writeRegenerated(path, bytes.constData(), bytes.size());
    if (!result.ok) {
        // The folder may have gone behind the program's back: made again, one more try.
        m_imageFolderMade.clear();
        folder = imageFolder();
        if (!folder.isEmpty())
            result = DurableFile::writeRegenerated(path, bytes.constData(), bytes.size());
    }
    if (!result.ok) {
        qDebug() << "writing" << path << "failed:" << result.errorText;
        return QString();
    }
    written.insert(imageId, path);
    return path;
}

QString MXVDocument::getImagePath(int imageId)
{
    return writeImageFile(imageId, false);
}

QString MXVDocument::getImageThumbnailPath(int imageId)
{
    return writeImageFile(imageId, true);
}

QString MXVDocument::getImagePath4Upload(int imageId)
{
    const QString path = writeImageFile(imageId, false);
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    m_uploadImageFiles.insert(imageId, info.absoluteFilePath());
    return info.fileName();
}

QString MXVDocument::getImageThumbnailPath4Upload(int imageId)
{
    const QString path = writeImageFile(imageId, true);
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    m_uploadThumbnailFiles.insert(imageId, info.absoluteFilePath());
    return info.fileName();
}

QStringList MXVDocument::getImageFiles4Upload() const
{
    return QStringList(m_uploadImageFiles.values()) + QStringList(m_uploadThumbnailFiles.values());
}

void MXVDocument::deleteImageFiles()
{
    deleteFiles(m_imageFiles.values());
    deleteFiles(m_thumbnailFiles.values());
    m_imageFiles.clear();
    m_thumbnailFiles.clear();
    clearUploadImagePaths();
}

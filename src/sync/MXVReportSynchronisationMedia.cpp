// The importers of pictures, photo rows and dictations.
#include "sync/MXVReportSynchronisation.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "sync/ExchangeFileRules.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Copies the one audio row with the file's id audioId into the diary as a new row, whose id the
// diary assigns. It returns that new id, 0 when the file has no such row, or -1 after showing an
// error for a failed prepare or exec.
int MXVReportSynchronisation::importAudio(qint64 audioId, QSqlDatabase exchangeDb,
                                          const QString& exchangeFilePath)
{
    const QString table = QStringLiteral("audio");
    QSqlQuery select(exchangeDb);
    select.setForwardOnly(true);
    if (!select.prepare(
            QStringLiteral("SELECT id, recording, recording_date, recording_time, recording_status "
                           "FROM audio WHERE id = :audioId;"))) {
        showTableError(table, exchangeFilePath, select.lastError().text());
        return -1;
    }
    select.bindValue(QStringLiteral(":audioId"), audioId);
    if (!select.exec()) {
        showTableError(table, exchangeFilePath, select.lastError().text());
        return -1;
    }
    // A missing row shows no message and returns 0; importSections treats that 0 as a failure all
    // the same.
    if (!select.isActive() || !select.next())
        return 0;

    const QSqlRecord row = select.record();
    // NULL values stay NULL, which the diary's columns refuse.
    QSqlQuery insert(*MXVDocument::getDatabase());
    insert.prepare(
        QStringLiteral("INSERT INTO audio (recording, recording_date, recording_time, recording_status) "
                       "VALUES (:recording, :recording_date, :recording_time, :recording_status)"));
    insert.bindValue(QStringLiteral(":recording"), row.value(QStringLiteral("recording")));
    insert.bindValue(QStringLiteral(":recording_date"), row.value(QStringLiteral("recording_date")));
    insert.bindValue(QStringLiteral(":recording_time"), row.value(QStringLiteral("recording_time")));
    insert.bindValue(QStringLiteral(":recording_status"), row.value(QStringLiteral("recording_status")));
    if (!insert.exec()) {
        showTableError(table, exchangeFilePath, insert.lastError().text());
        return -1;
    }
    // The diary's id for the copy, which the caller writes into the report row's
    // progress_audio_id.
    return insert.lastInsertId().toInt();
}

// Copies each picture shown by the photos of source entry sourceEntryId into the diary and fills
// imageIds from file image id to new diary id, which importEntryPhoto uses to remap
// photo_image_id. It returns 0, or -1 after showing the error. imageIds is cleared first, so one
// report's mapping never carries into the next.
int MXVReportSynchronisation::importImages(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                                           const QString& exchangeFilePath, QHash<qint64, int>& imageIds)
{
    Q_UNUSED(targetEntryId);
    imageIds.clear();
    const QString table = QStringLiteral("image");
    QSqlQuery select(exchangeDb);
    select.setForwardOnly(true);
    bool ok = select.prepare(QStringLiteral(
        "SELECT image.id,\t\t\t\t\t\t\t\t\t\t\t\timage.image,\t\t\t\t\t\t\t\t\t\timage.image_ct,"
        "\t\t\t\t\t\t\t\t\t\timage.image_width,\t\t\t\t\t\t\t\t\timage.image_height,\t\t\t\t\t\t\t\t"
        "\timage.thumbnail,\t\t\t\t\t\t\t\t\timage.thumbnail_ct,\t\t\t\t\t\t\t\t\timage.thumbnail_"
        "width,\t\t\t\t\t\t\t\timage.thumbnail_height\t\t\t\t\t\tFROM image, entry_photo\t\t\t\t\t\t\t"
        "\tON image.id=entry_photo.photo_image_id \t\t\t\t\tWHERE entry_photo.entry_id = :entryId; "));
    if (ok) {
        select.bindValue(QStringLiteral(":entryId"), sourceEntryId);
        ok = select.exec();
    }
    if (!ok) {
        showTableError(table, exchangeFilePath, select.lastError().text());
        return -1;
    }
    // An inactive query after a successful exec yields no pictures: 0 with an empty map.
    if (!select.isActive())
        return 0;

    // One prepared insert serves every picture; each pass of the loop binds all eight placeholders
    // again.
    QSqlQuery insert(*MXVDocument::getDatabase());
    insert.prepare(QStringLiteral("INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, "
                                  "thumbnail_ct, thumbnail_width, "
                                  "thumbnail_height) VALUES (:image, :image_ct, :image_width, :image_height, "
                                  ":thumbnail, :thumbnail_ct, "
                                  ":thumbnail_width, :thumbnail_height)"));
    // Column names double as placeholder names: "image_ct" is read from the row and bound to
    // ":image_ct".
    static const char* const columns[] = {"image",     "image_ct",     "image_width",     "image_height",
                                          "thumbnail", "thumbnail_ct", "thumbnail_width", "thumbnail_height"};
    while (select.next()) {
        const QSqlRecord row = select.record();
        // Photos sharing one picture share its one copy in the diary; a
        // picture whose id is no whole number is named by no photo.
        qint64 fileId = 0;
        if (!ExchangeFile::readId(row.value(0), &fileId) || imageIds.contains(fileId))
            continue;
        // The bytes are copied as they are; NULL values stay NULL and are refused.
        for (const char* column : columns)
            insert.bindValue(QLatin1Char(':') + QLatin1String(column), row.value(QLatin1String(column)));
        if (!insert.exec()) {
            showTableError(table, exchangeFilePath, insert.lastError().text());
            return -1;
        }
        // A later result row with the same file id is skipped by the contains check above, so each
        // picture is copied at most once.
        imageIds.insert(fileId, insert.lastInsertId().toInt());
    }
    return 0;
}

// Imports the photo rows of the source entry through importRows and sorts each one, by its type
// from 1 to 5, into one of the five photo sections, counting the rows per section. Each row's
// picture and deficiency ids are remapped through the maps built by importImages and
// importEntryProgress; an id missing from a map becomes 0. The result is 0, or -1 when importRows
// fails.
int MXVReportSynchronisation::importEntryPhoto(int targetEntryId, qint64 sourceEntryId,
                                               QSqlDatabase exchangeDb, const QString& exchangeFilePath,
                                               QHash<qint64, int> imageIds, QHash<qint64, int> deficiencyIds,
                                               int* photo1Count, int* photo2Count, int* photo3Count,
                                               int* photo4Count, int* photo5Count)
{
    // The five counters are reset to 0 first, so they hold defined values even when the import
    // fails.
    int* const counts[] = {photo1Count, photo2Count, photo3Count, photo4Count, photo5Count};
    for (int* count : counts)
        *count = 0;
    static const SectionTable table{
        "entry_photo",
        "SELECT id, pos, type, photo_image_id, company_id, caption, comment, company_id, "
        "date, relation_id \t\t\t\t\tFROM entry_photo WHERE entry_id = :entryId; ",
        "pos,type,photo_image_id,caption,comment,company_id,date,relation_id",
        "caption,comment",
        "",
        "date"};
    static const MXVDocument::EntrySection sections[] = {
        MXVDocument::SectionPhoto1, MXVDocument::SectionPhoto2, MXVDocument::SectionPhoto3,
        MXVDocument::SectionPhoto4, MXVDocument::SectionPhoto5};
    const int rows = importRows(
        table, {{QStringLiteral(":entryId"), sourceEntryId}}, targetEntryId, exchangeDb, exchangeFilePath,
        [&](QHash<QString, QVariant>& fields, const QSqlRecord&) {
            // A type that is not a whole number from 1 to 5 makes the callback return false for
            // that row.
            bool typeOk = false;
            const int type = fields.value(QStringLiteral("type")).toInt(&typeOk);
            if (!typeOk || type < 1 || type > 5)
                return false;
            const QString imageField = QStringLiteral("photo_image_id");
            const QString relationField = QStringLiteral("relation_id");
            // Whole ids only: another value names no picture and no deficiency.
            auto mapped = [&fields](const QString& field, const QHash<qint64, int>& ids) {
                qint64 fileId = 0;
                return ExchangeFile::readId(fields.value(field), &fileId) ? ids.value(fileId, 0) : 0;
            };
            fields.insert(imageField, mapped(imageField, imageIds));
            fields.insert(relationField, mapped(relationField, deficiencyIds));
            // Example: type 3 goes to sections[2], SectionPhoto3, and raises *photo3Count.
            if (appendToSection(sections[type - 1], targetEntryId, fields) < 0)
                return false;
            ++*counts[type - 1];
            return true;
        });
    // A negative result from importRows becomes -1; any other row count becomes 0.
    return rows < 0 ? -1 : 0;
}

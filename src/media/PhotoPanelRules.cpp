/*
 * Photo panel rules kept apart from the widgets: choosing a report's photo model by category,
 * counting a diary's photos, deciding when the album offer appears, fitting column widths, and
 * removing photos. Only removePhotos writes. It snapshots both models' pending edits, makes every
 * write under one TransactionGuard, and on failure reselects both models and replays the
 * snapshots.
 */
#include "media/PhotoPanelRules.h"

#include "entry/ColumnWidthMap.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "media/EntryPhotoType.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace PhotoPanelRules {

namespace {
// These are the photo counts at which the album offer appears; albumOffer compares with >=, so
// exactly 20 already counts.
constexpr int FirstOfferCount = 20;
constexpr int SecondOfferCount = 80;

const QString kImageId = QStringLiteral("photo_image_id");
const QString kRelation = QStringLiteral("relation_id");
const QString kImageCount = QStringLiteral("image_cnt");
const QString kPos = QStringLiteral("pos");
} // namespace

MXVSqlTableModel* photoModel(MXVDocument* document, int photoType, int entryId)
{
    switch (photoType) {
    case PhotoProgress:
        return document->modelEntryPhoto1(entryId);
    case PhotoDeficiency:
        return document->modelEntryPhoto2(entryId);
    case PhotoObstruction:
        return document->modelEntryPhoto3(entryId);
    case PhotoConstructionMeasure:
        return document->modelEntryPhoto4(entryId);
    case PhotoConstructionMaterial:
        return document->modelEntryPhoto5(entryId);
    default:
        return nullptr;
    }
}

int countDiaryPhotos(QSqlDatabase db, const QSet<int>& reportIds)
{
    // One pass over the photos, counted per report; the reports are the ones
    // the report list holds. Looking each report up in its table instead
    // would read the pages of every report's texts.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT entry_id, count(*) FROM entry_photo WHERE type >= :first AND "
                                 "type <= :last GROUP BY entry_id"));
    // Only categories 1 to 5, the range photoModel maps, are counted; rows with any other type
    // value are not.
    query.bindValue(QStringLiteral(":first"), 1);
    query.bindValue(QStringLiteral(":last"), 5);
    if (!query.exec())
        return -1;
    int count = 0;
    // A photo of an entry outside reportIds adds nothing; with an empty set the result is 0.
    while (query.next()) {
        if (reportIds.contains(query.value(0).toInt()))
            count += query.value(1).toInt();
    }
    return count;
}

AlbumOffer albumOffer(int photoCount, bool firstShown, bool secondShown)
{
    // At 80 or more, BothShown comes even if the first offer was never shown, so a diary going
    // from 10 to 85 photos gets a single offer that sets both flags.
    if (secondShown)
        return AlbumOffer::None;
    if (photoCount >= SecondOfferCount)
        return AlbumOffer::BothShown;
    if (firstShown || photoCount < FirstOfferCount)
        return AlbumOffer::None;
    return AlbumOffer::FirstShown;
}

QList<int> fittedWidths(const QList<int>& widths, int columnCount, int tableWidth, const QList<int>& minimums)
{
    const int n = std::min(widths.size(), columnCount);
    // The sum is kept in 64 bits so that many wide columns cannot overflow int before the
    // division.
    long long old = 0;
    for (int i = 0; i < n; ++i)
        old += widths.at(i);
    QList<int> fitted;
    if (old == 0)
        return fitted;
    bool belowMinimum = false;
    for (int i = 0; i < n; ++i) {
        // Each width is scaled by tableWidth/old and rounded half up: 100 and 300 in a 200 wide
        // table give 50 and 150. The rounded sum may miss tableWidth by up to half a pixel per
        // column.
        fitted << int(std::floor(double(widths.at(i)) * tableWidth / double(old) + 0.5));
        // minimums.value(i) is 0 past the end of minimums, so columns without an entry never force
        // the sharing path.
        belowMinimum = belowMinimum || fitted.last() < minimums.value(i);
    }
    if (!belowMinimum)
        return fitted;
    // ColumnWidthMap shares the width only when some proportional width fell below its minimum.
    const QVector<int> shared =
        ColumnWidthMap::shareWithMinimums(QVector<int>(widths.begin(), widths.begin() + n),
                                          QVector<int>(minimums.begin(), minimums.end()), tableWidth);
    return QList<int>(shared.begin(), shared.end());
}

bool removePhotos(MXVDocument* document, MXVSqlTableModel* photos, MXVSqlTableModel* deficiencies,
                  const QList<int>& rows, QSqlError* error)
{
    if (!document || !photos)
        return false;
    // Duplicates are dropped so that no row is removed twice.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // What the user typed and has not stored yet comes back after a rollback.
    photos->fetchAll();
    // The snapshots are taken before any write, once fetchAll has loaded every row.
    const MXVSqlTableModel::PendingEdits photoEdits = photos->pendingEdits();
    MXVSqlTableModel::PendingEdits deficiencyEdits;
    if (deficiencies) {
        deficiencies->fetchAll();
        deficiencyEdits = deficiencies->pendingEdits();
    }

    TransactionGuard guard(document);
    QSqlError failure;
    bool ok = guard.began();
    if (!ok)
        failure = document->getDatabase()->lastError();

    // From the highest row down, so the rows still to come keep their place.
    for (int i = sorted.size() - 1; ok && i >= 0; --i) {
        const int row = sorted.at(i);
        if (row < 0 || row >= photos->rowCount())
            continue;
        const int imageId = photos->dataByRow(row, kImageId, Qt::EditRole).toInt();
        // The count is read before the row goes, so it still includes this photo.
        const int uses = imageId > 0 ? document->getImageUseCount(imageId) : -1;
        const int relation = photos->dataByRow(row, kRelation, Qt::EditRole).toInt();
        if (relation > 0 && deficiencies) {
            const int deficiencyRow = deficiencies->rowById(relation);
            if (deficiencyRow >= 0) {
                const int count = deficiencies->dataByRow(deficiencyRow, kImageCount, Qt::EditRole).toInt();
                ok = deficiencies->setDataByRow(deficiencyRow, kImageCount, std::max(count - 1, 0));
                if (!ok) {
                    failure = deficiencies->lastError();
                    break;
                }
            }
        }
        // Each removal is submitted at once, so the next, lower row index still points at the same
        // photo; the guard keeps everything undoable until the commit.
        ok = photos->removeRow(row) && photos->submitAllAndFetch();
        if (!ok) {
            failure = photos->lastError();
            break;
        }
        // A picture still shown by another photo stays; a failed count deletes nothing.
        if (uses == 0 || uses == 1) {
            ok = document->deleteImage(imageId);
            if (!ok)
                failure = document->getDatabase()->lastError();
        }
    }
    if (ok && deficiencies) {
        // Deficiency counts are submitted once after the loop, because several removed photos can
        // lower the same deficiency.
        ok = deficiencies->submitAllAndFetch();
        if (!ok)
            failure = deficiencies->lastError();
    }
    if (ok) {
        // Positions are renumbered 1 to n in row order, and only rows whose pos differs are
        // written: after removing the second of pos 1, 2, 3 the rows hold 1 and 3, and only the
        // second becomes 2.
        const int posColumn = photos->fieldIndex(kPos);
        for (int row = 0; ok && row < photos->rowCount(); ++row) {
            if (photos->data(photos->index(row, posColumn), Qt::EditRole).toInt() != row + 1)
                ok = photos->setData(photos->index(row, posColumn), row + 1, Qt::EditRole);
        }
        ok = ok && photos->submitAllAndFetch();
        if (!ok)
            failure = photos->lastError();
    }
    if (ok && guard.commit())
        return true;

    // When only the commit failed, ok is still true, so the reason is read from the database's
    // last error.
    if (ok)
        failure = document->getDatabase()->lastError();
    else
        guard.rollback();
    // The models show the diary's rows again, with the edits they held before.
    photos->select();
    photos->fetchAll();
    // select drops the unsubmitted edits, and replaying the snapshots puts back what the user had
    // typed.
    photos->reapplyPendingEdits(photoEdits);
    if (deficiencies) {
        deficiencies->select();
        deficiencies->fetchAll();
        deficiencies->reapplyPendingEdits(deficiencyEdits);
    }
    // If no step recorded an error, a generic message is given, so the caller always receives a
    // valid error.
    if (error) {
        *error = failure.isValid() ? failure
                                   : QSqlError(QString(), QStringLiteral("The photos could not be removed."),
                                               QSqlError::UnknownError);
    }
    return false;
}

} // namespace PhotoPanelRules

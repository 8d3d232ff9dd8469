/*
 * Moves one photo's link from one deficiency to another within the two table models, keeping each
 * deficiency's image_cnt in step with the photos pointing at it.
 */
#include "media/PhotoAssignment.h"

#include "document/MXVSqlTableModel.h"

namespace PhotoAssignment {

namespace {
const QString kImageCount = QStringLiteral("image_cnt");
const QString kRelation = QStringLiteral("relation_id");
} // namespace

int assignPhotoToDeficiency(MXVSqlTableModel* deficiencies, MXVSqlTableModel* photos, int photoId,
                            int deficiencyId)
{
    if (!deficiencies || !photos)
        return -1;
    const int newRow = deficiencies->rowById(deficiencyId);
    if (newRow < 0)
        return -1;
    const int photoRow = photos->rowById(photoId);
    if (photoRow < 0)
        return -1;
    // A relation_id of 0 or below means the photo belonged to no deficiency, so no count is
    // lowered; an old deficiency missing from the model is skipped as well.
    const int old = photos->dataByRow(photoRow, kRelation, Qt::EditRole).toInt();
    if (old > 0) {
        const int oldRow = deficiencies->rowById(old);
        if (oldRow >= 0) {
            const int count = deficiencies->dataByRow(oldRow, kImageCount, Qt::EditRole).toInt();
            deficiencies->setDataByRow(oldRow, kImageCount, count > 1 ? count - 1 : 0);
        }
    }
    // This is read after the old count was lowered, so giving a photo again to its own deficiency
    // leaves the count as it was: 3 becomes 2 above and 3 again here.
    const int count = deficiencies->dataByRow(newRow, kImageCount, Qt::EditRole).toInt();
    deficiencies->setDataByRow(newRow, kImageCount, count + 1);
    photos->setDataByRow(photoRow, kRelation, deficiencyId);
    photos->setDataByRow(photoRow, QStringLiteral("comment"), QStringLiteral(""));
    photos->setDataByRow(photoRow, QStringLiteral("company_id"),
                         deficiencies->dataByRow(newRow, QStringLiteral("company_id"), Qt::EditRole).toInt());
    return 0;
}

} // namespace PhotoAssignment

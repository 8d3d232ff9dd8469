#pragma once

class MXVSqlTableModel;

// Photos of the deficiency category belong to at most one deficiency of their
// report; each deficiency counts its photos (image_cnt).
namespace PhotoAssignment {

// Gives the photo (by id) to the deficiency (by id): the count of the
// deficiency it belonged to goes down by one (not below 0), the new one's goes
// up by one, the photo takes the deficiency's company and loses its comment.
// Writes into the models only; the caller submits. 0 done; -1 when the
// deficiency or the photo is not in its model.
int assignPhotoToDeficiency(MXVSqlTableModel* deficiencies, MXVSqlTableModel* photos, int photoId,
                            int deficiencyId);

} // namespace PhotoAssignment

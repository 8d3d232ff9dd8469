#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

class MXVDocument;
class MXVSqlTableModel;

// What the photo panel does to the diary and to its sizes, apart from the
// widgets so that it can be tested without a window.
namespace PhotoPanelRules {

// The document's photo model of the report for a category (1 to 5); null for any other.
MXVSqlTableModel* photoModel(MXVDocument* document, int photoType, int entryId);

// The number of photos of every category of the reports (by id) of the
// diary; -1 when the query fails.
int countDiaryPhotos(QSqlDatabase db, const QSet<int>& reportIds);

// Which step the photo album offer takes after OK.
enum class AlbumOffer
{
    None,       // nothing is shown
    FirstShown, // the first flag is set, the box follows
    BothShown   // both flags are set, the box follows
};
// The offer comes once at 20 photos and once more at 80.
AlbumOffer albumOffer(int photoCount, bool firstShown, bool secondShown);

// The column widths that spread the first n widths (n the smaller of the list
// and the column count) over the table width in their proportions; empty when
// they add up to nothing. A column never gets less than its entry of minimums
// (the room of its header text) while the others can give it that room.
QList<int> fittedWidths(const QList<int>& widths, int columnCount, int tableWidth,
                        const QList<int>& minimums = {});

// Removes the photo rows (rows of the photo model, in any order) with the
// pictures no other photo uses, lowers the photo count of the deficiency each
// removed photo belongs to by one (not below 0) and numbers the remaining
// photos 1, 2, ... All of it is one transaction: on failure nothing is
// removed, both models show the diary's rows again with the edits they held
// before, error tells why and the result is false. deficiencies may be null.
bool removePhotos(MXVDocument* document, MXVSqlTableModel* photos, MXVSqlTableModel* deficiencies,
                  const QList<int>& rows, QSqlError* error);

} // namespace PhotoPanelRules

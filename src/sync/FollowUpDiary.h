#pragma once

#include <QSqlDatabase>
#include <QString>

class MXVDocument;

// A follow-up diary: a new diary file that carries over the open diary's
// project, company lists (without the frozen copies of locked reports),
// address lists, logos, id counters and meta settings, records every report
// number of the open diary as used in a predecessor, and starts with one
// draft report numbered after the highest.
namespace FollowUpDiary {

// Fills target (a connection whose file name is set, not yet open) as the
// follow-up diary of the document's open diary. targetPath is the name the
// follow-up will finally have: the open diary records it as "exportedTo"
// when it has none yet; exportedToAdded tells whether this call wrote that
// row. False when anything failed (the user has been told); the caller then
// drops the connection and the file.
bool create(MXVDocument* document, QSqlDatabase target, const QString& targetPath, bool* exportedToAdded);

// Removes the open diary's "exportedTo" row again; false when that failed.
bool removeExportedTo(QSqlDatabase diary);

} // namespace FollowUpDiary

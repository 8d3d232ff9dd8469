#pragma once

#include <QString>
#include <QStringList>

// Rollback journals as another SQLite program leaves them beside a database.
namespace RollbackJournal {

// Another program's transaction on a copy of the database at from, broken
// off after it wrote its pages: to receives the file with the changed pages,
// journalTo the rollback journal that holds the originals, as a crash leaves
// it (a hot journal). The copy is made in scratchFolder. False when a step
// failed.
bool interruptedTransaction(const QString& from, const QStringList& statements, const QString& to,
                            const QString& journalTo, const QString& scratchFolder);

// Turns a hot journal into one that SQLite reads otherwise, as the rows of
// tests name it: "first byte zero" (no journal at all to SQLite) or
// "foreign header" (its first byte kept, the rest of its header not
// SQLite's: nothing to roll back); "hot" leaves it as it is.
bool reshape(const QString& journal, const QString& how);

// Sets the size in pages that the journal's header gives the database
// before the transaction: SQLite sets the file to that size when it rolls
// the journal back.
bool setOriginalPageCount(const QString& journal, quint32 pages);

} // namespace RollbackJournal

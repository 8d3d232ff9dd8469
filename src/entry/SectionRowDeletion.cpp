/*
 * Deletes one report section row together with what depends on it, as a change of its own.
 * appliesTo decides which models qualify. deleteRow first stores the report's pending edits and
 * finds the row again by its id. It then marks any attached documents removed in an open
 * transaction of the documents database. Next, inside a TransactionGuard on the diary, it removes
 * the dependent time records or photo links, then the row itself. On any failure both databases
 * are rolled back, every touched model is reverted and reloaded, and the first error found by
 * failureOf is shown. The documents transaction is committed only after the diary has committed.
 */
#include "entry/SectionRowDeletion.h"

#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/DocumentsConnection.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QFileInfo>
#include <QPointer>
#include <QSqlError>

#include <memory>

namespace {
// The key by which a row is found again after a submit or reload may have moved it.
const QString kId = QStringLiteral("id");

// Only these two section tables have rows with attached documents in the documents database.
bool hasDocuments(const QString& table)
{
    return table == QLatin1String("entry_scheduleddelivery") ||
           table == QLatin1String("entry_constructionmaterial");
}

// The first error of a failed step; the database's when no model has one.
QSqlError failureOf(const QList<QPointer<MXVSqlTableModel>>& models)
{
    // Models are checked in the order they were touched, so a dependant's error is reported before
    // the section model's.
    for (const auto& model : models) {
        if (model && model->lastError().type() != QSqlError::NoError)
            return model->lastError();
    }
    const QSqlError dbError = MXVDocument::getDatabase()->lastError();
    if (dbError.type() != QSqlError::NoError)
        return dbError;
    // Used when nothing reports an error, for example when the row can no longer be found by its
    // id just before removal.
    return QSqlError(QStringLiteral("Der Eintrag konnte nicht entfernt werden."), QString(),
                     QSqlError::UnknownError);
}
} // namespace

bool SectionRowDeletion::appliesTo(const MXVSqlTableModel* model)
{
    if (!model || !model->document() || model->entryId() <= 0)
        return false;
    const QString table = model->tableName();
    return table.startsWith(QLatin1String("entry_")) && table != QLatin1String("entry_time_recording") &&
           table != QLatin1String("entry_photo");
}

SectionRowDeletion::Result SectionRowDeletion::deleteRow(MXVSqlTableModel* model, int row)
{
    if (!appliesTo(model) || row < 0 || row >= model->rowCount())
        return NoRow;
    MXVDocument* document = model->document();
    const QString table = model->tableName();
    // The id is read before the pending edits are stored, because the row index need not survive
    // that submit.
    const int id = model->dataByRow(row, kId, Qt::EditRole).toInt();
    const int entryId = model->entryId();

    // What the report still holds pending is stored first, so that the
    // deletion below is the only change it makes.
    emit document->checkForSubmit();
    // If storing the pending edits dropped the row, there is nothing left to delete.
    row = model->rowById(id);
    if (row < 0)
        return NoRow;

    // Attached documents are marked removed in a transaction of the documents
    // database that is committed only once the diary has committed.
    std::unique_ptr<DocumentsConnection> documents;
    if (hasDocuments(table)) {
        const QString path = MXVDocument::documentsDatabasePath(document->filepath());
        // Without a documents database file there is nothing to mark, and the deletion goes on
        // without one.
        if (QFileInfo::exists(path)) {
            documents = std::make_unique<DocumentsConnection>(path);
            if (!documents->isOpen()) {
                MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                        documents->errorText());
                return DocumentsUnavailable;
            }
            QSqlDatabase db = documents->db();
            if (!db.transaction()) {
                MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                        db.lastError().text());
                return DocumentsUnavailable;
            }
            // Nothing in the diary has been touched yet, so undoing the documents transaction is
            // the whole clean-up.
            if (MXVDocument::setDocumentStatus(db, table, id, MXVDocument::DocumentRemoved) != 0) {
                db.rollback();
                return Failed;
            }
        }
    }

    QList<QPointer<MXVSqlTableModel>> touched;
    TransactionGuard guard(document);
    // If the transaction cannot begin, ok stays false, every removal is skipped, and the failure
    // path runs.
    bool ok = guard.began();
    if (ok && table == QLatin1String("entry_workforce")) {
        MXVSqlTableModel* records = document->modelEntryTimeRecording(entryId);
        if (records) {
            touched << records;
            // All rows are loaded first, so records beyond the first fetched batch are also
            // checked.
            records->fetchAll();
            const int column = records->fieldIndex(QStringLiteral("workforce_id"));
            // Walking from the last row down keeps the indices of rows not yet checked valid when
            // a removal shifts the rows after it.
            for (int r = records->rowCount() - 1; r >= 0; --r) {
                if (records->data(records->index(r, column), Qt::EditRole).toInt() == id)
                    records->removeRows(r, 1);
            }
            ok = records->submitAllAndFetch();
        }
    } else if (ok && table == QLatin1String("entry_progress")) {
        MXVSqlTableModel* photos = document->modelEntryPhoto2(entryId);
        if (photos) {
            touched << photos;
            photos->clearRelation(id);
            ok = photos->submitAllAndFetch();
            // The row is looked up by id again, because the photos submit came in between.
            model->setDataByRow(model->rowById(id), QStringLiteral("image_cnt"), 0, Qt::EditRole);
        }
    }
    // The section model goes last, so it is reverted on failure even when no dependent model was
    // touched.
    touched << model;
    if (ok) {
        row = model->rowById(id);
        // Short-circuits: a missing row skips removal, and a failed removal skips the submit.
        ok = row >= 0 && model->removeRows(row, 1) && model->submitAllAndFetch();
    }
    QSqlError error;
    if (!ok) {
        error = failureOf(touched);
        guard.rollback();
    } else if (!guard.commit()) {
        ok = false;
        // Every model submitted without error here, so only the database's error can explain the
        // failed commit.
        error = failureOf({});
    }

    if (!ok) {
        if (documents)
            documents->db().rollback();
        // Reverting, reselecting and fetching every row brings the views back in line with the
        // rolled-back diary.
        for (const auto& touchedModel : touched) {
            if (touchedModel) {
                touchedModel->revertAll();
                touchedModel->select();
                touchedModel->fetchAll();
            }
        }
        showSqlError(error, QStringLiteral("MXVTableView"), QStringLiteral("slotButtonDeleteClicked"),
                     __LINE__);
        return Failed;
    }

    if (documents) {
        QSqlDatabase db = documents->db();
        // Committing only now means a failed diary change never leaves documents marked removed.
        if (!db.commit()) {
            // The row is gone from the diary; its documents stay until the
            // orphan clean-up of a later save finds them.
            MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                    db.lastError().text());
            db.rollback();
        }
        document->setDocumentsChanged(true);
    }
    return Deleted;
}

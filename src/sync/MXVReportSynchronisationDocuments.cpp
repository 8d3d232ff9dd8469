// Attached documents of a report that an exchange file replaced: the stored
// documents follow the new rows that name them.
#include "sync/MXVReportSynchronisation.h"

#include "common/MXVMessageBox.h"
#include "document/DocumentsConnection.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// These names serve both as tablename values in the documents database and as the keys
// documentModel recognises.
const QString kMaterials = QStringLiteral("entry_constructionmaterial");
const QString kDeliveries = QStringLiteral("entry_scheduleddelivery");
const QString kDocument = QStringLiteral("document");

// Runs a prepared statement; a failure is shown and the work goes on.
bool execOrWarn(QSqlQuery& query)
{
    // The message has no parent widget and the caller carries on; the return value only decides
    // whether a query's rows are read.
    if (query.exec())
        return true;
    MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
    return false;
}

} // namespace

void MXVReportSynchronisation::recordDocumentLinks(int entryId)
{
    // Drops the links of any earlier report, so carryOverDocuments only ever handles the report
    // recorded last.
    m_documentLinks.clear();
    const QPair<MXVDocument::EntrySection, QString> sections[] = {
        {MXVDocument::SectionConstructionMaterial, kMaterials},
        {MXVDocument::SectionScheduledDelivery, kDeliveries}};
    for (const auto& section : sections) {
        MXVSqlTableModel* model = m_document->modelEntrySectionOnly(section.first, entryId);
        // Fetches every row first, so the loop over rowCount sees the whole section.
        model->fetchAll();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->dataByRow(row, kDocument, Qt::EditRole).toString();
            // Only rows that name a document are recorded, each with its entry id, row id, table
            // and name, which are the keys S4 matches on.
            if (!name.isEmpty())
                m_documentLinks.append({entryId,
                                        model->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt(),
                                        section.second, name});
        }
    }
}

namespace {

// Returns null for any other table name, and newRecordId turns that into -1.
MXVSqlTableModel* documentModel(MXVDocument* document, const QString& tableName, int entryId)
{
    if (tableName == kMaterials)
        return document->modelEntryConstructionmaterial(entryId);
    if (tableName == kDeliveries)
        return document->modelEntryScheduleddelivery(entryId);
    return nullptr;
}

// The first row of the model naming the document in the report newId; its id, or -1.
int newRecordId(MXVSqlTableModel* model, const QString& documentName, int newId)
{
    if (!model)
        return -1;
    model->fetchAll();
    // The first matching row wins, so two new rows naming the same document both resolve to the
    // first one's id.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->dataByRow(row, kDocument, Qt::EditRole).toString() == documentName &&
            model->dataByRow(row, QStringLiteral("entry_id"), Qt::EditRole).toInt() == newId)
            return model->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    }
    return -1;
}

} // namespace

void MXVReportSynchronisation::carryOverDocuments(int newId)
{
    // Without a documents database file or an open connection, nothing is carried over and
    // setDocumentsChanged is not called.
    const QString path = MXVDocument::documentsDatabasePath(m_document->filepath());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    DocumentsConnection connection(path);
    if (!connection.isOpen())
        return;
    QSqlDatabase db = connection.db();
    const QVariant removed = int(MXVDocument::DocumentRemoved);
    const QVariant addedRemoved = int(MXVDocument::DocumentAddedRemoved);

    // S1: removed documents without a recorded origin keep where they were.
    QSqlQuery origin(db);
    // The -1 tests keep an origin that was set earlier, so the first recorded place survives
    // repeated replacements.
    origin.prepare(QStringLiteral("UPDATE documents SET orig_record_id = record_id, orig_entry_id = entry_id "
                                  "WHERE (status = :status1 OR status = :status2) AND orig_record_id = -1 "
                                  "AND orig_entry_id = -1;"));
    origin.bindValue(QStringLiteral(":status1"), removed);
    origin.bindValue(QStringLiteral(":status2"), addedRemoved);
    execOrWarn(origin);

    // S2, S3: a removed document that a new row names again is attached to it and counts as saved.
    QSqlQuery removedRows(db);
    removedRows.prepare(
        QStringLiteral("SELECT id, entry_id, tablename, documentname, record_id FROM documents "
                       "WHERE status = :status1 OR status = :status2;"));
    removedRows.bindValue(QStringLiteral(":status1"), removed);
    removedRows.bindValue(QStringLiteral(":status2"), addedRemoved);
    // The selected rows are copied into a list first, and the updates then run from that list
    // rather than while the select is being stepped.
    if (execOrWarn(removedRows)) {
        struct Row
        {
            int id;
            int entryId;
            QString tableName;
            QString documentName;
        };
        QList<Row> rows;
        while (removedRows.next())
            rows.append({removedRows.value(0).toInt(), removedRows.value(1).toInt(),
                         removedRows.value(2).toString(), removedRows.value(3).toString()});
        for (const Row& row : qAsConst(rows)) {
            MXVSqlTableModel* model = documentModel(m_document, row.tableName, row.entryId);
            const int recordId = newRecordId(model, row.documentName, newId);
            // Skipped when no row of newId names the document; for example, a removed "a.pdf" with
            // no new row naming it keeps its removed status.
            if (recordId <= -1 || newId <= -1)
                continue;
            QSqlQuery attach(db);
            attach.prepare(QStringLiteral("UPDATE documents SET record_id = :newid, entry_id = :newentryId, "
                                          "status = :status WHERE id = :id;"));
            attach.bindValue(QStringLiteral(":newid"), recordId);
            attach.bindValue(QStringLiteral(":newentryId"), newId);
            attach.bindValue(QStringLiteral(":status"), int(MXVDocument::DocumentSaved));
            attach.bindValue(QStringLiteral(":id"), row.id);
            execOrWarn(attach);
        }
    }

    // S4, S5: the documents of the replaced rows move to the new rows naming them, or are marked removed.
    for (const DocumentLink& link : qAsConst(m_documentLinks)) {
        // The four binds shared by keepOrigin and move, matching a document exactly by table, old
        // row id, old entry id and name.
        auto bindKeys = [&](QSqlQuery& query) {
            query.bindValue(QStringLiteral(":tablename"), link.tableName);
            query.bindValue(QStringLiteral(":id"), link.recordId);
            query.bindValue(QStringLiteral(":entryId"), link.entryId);
            query.bindValue(QStringLiteral(":documentname"), link.documentName);
        };
        QSqlQuery keepOrigin(db);
        keepOrigin.prepare(QStringLiteral("UPDATE documents SET orig_record_id = record_id, orig_entry_id = "
                                          "entry_id WHERE tablename = :tablename "
                                          "AND record_id = :id AND entry_id = :entryId AND documentname = "
                                          ":documentname AND orig_record_id = -1 "
                                          "AND orig_entry_id = -1;"));
        bindKeys(keepOrigin);
        // The origin is written before the move, so the old row and entry stay recorded after
        // record_id and entry_id change.
        execOrWarn(keepOrigin);

        const int recordId =
            newRecordId(documentModel(m_document, link.tableName, link.entryId), link.documentName, newId);
        // If a row of the new report names the document, the document moves there and keeps its
        // status. Otherwise it is marked removed, keyed by table and old record id only.
        if (recordId > -1 && newId > -1) {
            QSqlQuery move(db);
            move.prepare(
                QStringLiteral("UPDATE documents SET record_id = :newid, entry_id = :newentryId WHERE "
                               "tablename = :tablename AND record_id = :id AND entry_id = :entryId AND "
                               "documentname = :documentname;"));
            move.bindValue(QStringLiteral(":newid"), recordId);
            move.bindValue(QStringLiteral(":newentryId"), newId);
            bindKeys(move);
            execOrWarn(move);
        } else {
            MXVDocument::setDocumentStatus(db, link.tableName, link.recordId, MXVDocument::DocumentRemoved);
        }
    }

    // S6: a name without a stored document is cleared.
    for (const QString& tableName : {kMaterials, kDeliveries}) {
        // Works on the new report's models. Both table names are ones documentModel knows, so the
        // model is not null here.
        MXVSqlTableModel* model = documentModel(m_document, tableName, newId);
        model->fetchAll();
        bool changed = false;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->dataByRow(row, kDocument, Qt::EditRole).toString();
            if (name.isEmpty())
                continue;
            QSqlQuery stored(db);
            stored.prepare(
                QStringLiteral("SELECT id FROM documents WHERE tablename = :tablename AND record_id = "
                               ":recorId AND documentname = :documentname;"));
            stored.bindValue(QStringLiteral(":tablename"), tableName);
            stored.bindValue(QStringLiteral(":recorId"),
                             model->dataByRow(row, QStringLiteral("id"), Qt::EditRole));
            stored.bindValue(QStringLiteral(":documentname"), name);
            // A name is cleared only when the lookup succeeded and found no row; a failed query
            // leaves the name as it is.
            if (execOrWarn(stored) && !stored.next()) {
                model->setDataByRow(row, kDocument, QString(QLatin1String("")));
                changed = true;
            }
        }
        // Submits only when some name was cleared, so an unchanged section is not written back.
        if (changed)
            model->submitAllAndFetch();
    }
    // Set even when no document moved, because S1 and S2 may already have changed rows in the
    // documents database.
    m_document->setDocumentsChanged(true);
}

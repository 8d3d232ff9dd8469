// The documents database: attached plans and certificates in a companion file
// beside the diary, whose rows carry a status so that attaching and removing
// follows the diary's save discipline.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/DocumentsConnection.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/MXVSqlScript.h"
#include "document/MXVSqlTableModel.h"
#include "document/SyncFileVersion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Local alias for the class constant, so that every size in this file (threshold checks, MB
// figures, the KB/MB switch in sizeText) divides by the same unit.
constexpr qint64 kMegabyte = MXVDocument::DocumentMegabyte;
// Window icon of the boxes that offer and report the compaction.
const QString kCompactIcon = QStringLiteral(":/MXVMainWindow/Resources/1 Datei/08-datei-datenbank.ico");

// Shows the query's last driver error in a box with no parent widget; used by the helpers below
// whose callers only need a true or false.
void showSqlWarning(const QSqlQuery& query)
{
    MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
}

// Runs a prepared statement; a failure is shown and reported as false.
bool execOrWarn(QSqlQuery& query)
{
    if (query.exec())
        return true;
    showSqlWarning(query);
    return false;
}

// Below one kMegabyte the size is given in whole kilobytes (bytes / 1024, truncated, so 5000 bytes
// gives "4 KB"); from there on in whole kMegabyte units, also truncated.
QString sizeText(qint64 bytes)
{
    if (bytes < kMegabyte)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 MB").arg(bytes / kMegabyte);
}

} // namespace

// Swaps the diary's last four characters for ".bdd", so a path such as "/data/site.xyz" becomes
// "/data/site.bdd"; this assumes the diary name ends in a dot and a three-letter extension.
QString MXVDocument::documentsDatabasePath(const QString& diaryPath)
{
    return diaryPath.left(diaryPath.length() - 4) + QStringLiteral(".bdd");
}

// Returns one of the CreateDocuments* codes; CreateDocumentsDone also when the file already
// existed and the script ran over it.
int MXVDocument::createDocumentsDatabase(const QString& path)
{
    const bool existed = QFileInfo::exists(path);
    int result = CreateDocumentsDone;
    {
        DocumentsConnection connection(path);
        if (!connection.isOpen()) {
            MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-DB"),
                                    connection.errorText());
            return CreateDocumentsCannotOpen;
        }
        QSqlDatabase db = connection.db();
        QSqlQuery query(db);
        // Exclusive locking plus an exclusive transaction keep other connections out while the
        // creation script runs, and let its statements become visible together at the commit.
        query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"));

        const MXVSqlScript::Result script =
            MXVSqlScript::execute(db, QStringLiteral(":/MXVDatabase/Resources/documentDB_create.sql"));
        if (script != MXVSqlScript::Done) {
            MXVMessageBox::critical(g_mainWindowWidget, tr("interner Fehler"),
                                    tr("Datenbank-Initialisierung fehlgeschlagen."));
            // A missing script resource and a failing statement get different codes, so the caller
            // can tell a damaged installation from a database error.
            result = script == MXVSqlScript::ResourceMissing ? CreateDocumentsScriptMissing
                                                             : CreateDocumentsStatementFailed;
        } else if (!query.exec(QStringLiteral("COMMIT TRANSACTION"))) {
            qDebug() << query.lastError();
            result = CreateDocumentsCommitFailed;
        } else {
            // Its result does not decide: the file is usable without the version row.
            writeFileVersion(db);
        }
    }
    // A file this call made but could not finish would pass for a documents
    // database at the next look; leave none behind.
    if (result != CreateDocumentsDone && !existed)
        QFile::remove(path);
    return result;
}

// Returns a bit set: 1 when some scheduled delivery names a document, 2 when some construction
// material does, so both give 3. Blank names (only spaces) do not count, and if the first query
// fails the result is 0 without the second being tried.
int MXVDocument::getDocumentUsageFlags()
{
    int flags = 0;
    QSqlQuery query(*getDatabase());
    if (!query.exec(QStringLiteral(
            "SELECT COUNT(document) FROM entry_scheduleddelivery WHERE LENGTH(TRIM(document))>0;")))
        return 0;
    if (query.next() && query.value(0).toInt() > 0)
        flags |= 1;
    query.finish();
    if (query.exec(QStringLiteral(
            "SELECT COUNT(document) FROM entry_constructionmaterial WHERE LENGTH(TRIM(document))>0;")) &&
        query.next() && query.value(0).toInt() > 0)
        flags |= 2;
    return flags;
}

// Reads only a live row, Saved or Added. No row and a failed query both give an empty array; only
// the optional error output tells them apart. With several matching rows the first one returned
// wins.
QByteArray MXVDocument::readLiveDocument(QSqlDatabase documentsDb, const QString& tableName, int recordId,
                                         QSqlError* error)
{
    QSqlQuery query(documentsDb);
    query.prepare(QStringLiteral("SELECT document_content FROM documents WHERE tablename = :tablename AND "
                                 "record_id = :id AND (status = :status1 OR status = :status2);"));
    query.bindValue(QStringLiteral(":tablename"), tableName);
    query.bindValue(QStringLiteral(":id"), recordId);
    query.bindValue(QStringLiteral(":status1"), DocumentSaved);
    query.bindValue(QStringLiteral(":status2"), DocumentAdded);
    if (!query.exec()) {
        if (error)
            *error = query.lastError();
        return QByteArray();
    }
    return query.next() ? query.value(0).toByteArray() : QByteArray();
}

// Deletes only live rows; rows already marked Removed or AddedRemoved stay, so a later revert or
// commit still decides their fate.
bool MXVDocument::deleteStoredDocuments(QSqlDatabase documentsDb, const QString& tableName, int recordId)
{
    QSqlQuery query(documentsDb);
    query.prepare(
        QStringLiteral("DELETE FROM documents WHERE tableName = :tablename AND record_id = :record_id "
                       "AND (status = :status1 OR status = :status2)"));
    query.bindValue(QStringLiteral(":tablename"), tableName);
    query.bindValue(QStringLiteral(":record_id"), recordId);
    query.bindValue(QStringLiteral(":status1"), DocumentSaved);
    query.bindValue(QStringLiteral(":status2"), DocumentAdded);
    return execOrWarn(query);
}

// Returns 0 on success and 1 on failure. Only live rows are updated, so marking a row Removed
// twice changes nothing the second time.
int MXVDocument::setDocumentStatus(QSqlDatabase documentsDb, const QString& tableName, int recordId,
                                   int status)
{
    // A Removed request is first checked against the row's current status, because a document
    // attached since the last save needs a status that both commit and revert will delete.
    if (status == DocumentRemoved) {
        QSqlQuery read(documentsDb);
        read.prepare(
            QStringLiteral("SELECT status FROM documents WHERE tableName = :tablename AND record_id = "
                           ":record_id AND (status = :status1 OR status = :status2);"));
        read.bindValue(QStringLiteral(":tablename"), tableName);
        read.bindValue(QStringLiteral(":record_id"), recordId);
        read.bindValue(QStringLiteral(":status1"), DocumentSaved);
        read.bindValue(QStringLiteral(":status2"), DocumentAdded);
        if (!execOrWarn(read))
            return 1;
        // Added since the last save and removed again: gone for good at save and at revert.
        if (read.next() && read.value(0).toInt() == DocumentAdded)
            status = DocumentAddedRemoved;
    }
    QSqlQuery query(documentsDb);
    query.prepare(QStringLiteral("UPDATE documents SET status = :status WHERE tableName = :tablename AND "
                                 "record_id = :record_id AND (status = :status1 OR status = :status2)"));
    query.bindValue(QStringLiteral(":status"), status);
    query.bindValue(QStringLiteral(":tablename"), tableName);
    query.bindValue(QStringLiteral(":record_id"), recordId);
    query.bindValue(QStringLiteral(":status1"), DocumentSaved);
    query.bindValue(QStringLiteral(":status2"), DocumentAdded);
    return execOrWarn(query) ? 0 : 1;
}

// Marks every document of a deleted report in two steps: rows attached since the last save become
// AddedRemoved, saved rows become Removed. Both stay until commit or revert decides. A failing
// step stops before the next one.
void MXVDocument::markEntryDocumentsDeleted(int entryId)
{
    const QString path = documentsDatabasePath(m_filepath);
    if (!QFileInfo::exists(path))
        return;
    DocumentsConnection connection(path);
    if (!connection.isOpen()) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                connection.errorText());
        return;
    }
    const struct
    {
        int newStatus;
        int oldStatus;
    } steps[] = {{DocumentAddedRemoved, DocumentAdded}, {DocumentRemoved, DocumentSaved}};
    for (const auto& step : steps) {
        QSqlQuery query(connection.db());
        query.prepare(QStringLiteral(
            "UPDATE documents SET status = :newStatus WHERE entry_id = :entryId AND status = :oldStatus;"));
        query.bindValue(QStringLiteral(":newStatus"), step.newStatus);
        query.bindValue(QStringLiteral(":entryId"), entryId);
        query.bindValue(QStringLiteral(":oldStatus"), step.oldStatus);
        if (!execOrWarn(query))
            return;
        // The pending flag is raised only when a row actually changed, so a report without
        // documents leaves the documents database marked clean.
        if (query.numRowsAffected() > 0)
            m_documentChangesPending = true;
    }
}

// Turns the pending statuses into saved ones: Added becomes Saved, Removed and AddedRemoved rows
// are deleted, and the remembered original ids are cleared. A missing documents file counts as
// success.
bool MXVDocument::commitDocumentsDatabase(QString* errorText)
{
    const QString path = documentsDatabasePath(m_filepath);
    if (!QFileInfo::exists(path))
        return true;
    DocumentsConnection connection(path);
    QString error;
    if (!connection.isOpen()) {
        error = connection.errorText();
    } else {
        // All three or none: a half-made commit would leave statuses that the
        // next revert reads wrongly.
        QSqlQuery query(connection.db());
        // The one query object is reprepared for each step; the lambda keeps the first failure's
        // text for the log and the caller.
        auto run = [&]() {
            if (query.exec())
                return true;
            error = query.lastError().text();
            return false;
        };
        bool ok = true;
        query.prepare(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
        ok = run();
        if (ok) {
            query.prepare(
                QStringLiteral("UPDATE documents SET status = :newSstatus WHERE status = :oldStatus;"));
            query.bindValue(QStringLiteral(":newSstatus"), DocumentSaved);
            query.bindValue(QStringLiteral(":oldStatus"), DocumentAdded);
            ok = run();
        }
        if (ok) {
            query.prepare(
                QStringLiteral("DELETE FROM documents WHERE status = :status1 OR status = :status2;"));
            query.bindValue(QStringLiteral(":status1"), DocumentRemoved);
            query.bindValue(QStringLiteral(":status2"), DocumentAddedRemoved);
            ok = run();
        }
        if (ok) {
            query.prepare(QStringLiteral(
                "UPDATE documents SET orig_record_id = -1, orig_entry_id = -1 WHERE orig_record_id > -1"));
            ok = run();
        }
        if (ok) {
            query.prepare(QStringLiteral("COMMIT TRANSACTION"));
            ok = run();
        }
        // The rollback runs on a fresh query, since the failed one may still hold the statement
        // that broke.
        if (!ok) {
            QSqlQuery rollback(connection.db());
            rollback.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        }
        if (ok) {
            // The pending flag is cleared only after the commit went through; on any failure it
            // stays set.
            m_documentChangesPending = false;
            return true;
        }
    }
    qWarning() << "documents database not committed:" << error;
    if (errorText)
        *errorText = error;
    return false;
}

// Used on close when a save's documents commit failed: every row is made Saved and its original
// ids are cleared, so nothing is lost. The WHERE clause touches only rows that would change.
// Failures are only logged, since the diary is closing.
void MXVDocument::keepDocumentsDatabase(const QString& diaryPath)
{
    const QString path = documentsDatabasePath(diaryPath);
    if (!QFileInfo::exists(path))
        return;
    DocumentsConnection connection(path);
    if (!connection.isOpen()) {
        qWarning() << "documents database not opened:" << connection.errorText();
        return;
    }
    // The saved diary may name any of them: none is deleted. Rows it does
    // not name are orphans, which the compaction removes.
    QSqlQuery query(connection.db());
    query.prepare(
        QStringLiteral("UPDATE documents SET status = :saved, orig_record_id = -1, orig_entry_id = -1 "
                       "WHERE status <> :saved2 OR orig_record_id > -1"));
    // The same value is bound under two names because the statement uses it twice, once to set it
    // and once to compare with it.
    query.bindValue(QStringLiteral(":saved"), DocumentSaved);
    query.bindValue(QStringLiteral(":saved2"), DocumentSaved);
    if (!query.exec())
        qWarning() << "documents database not kept:" << query.lastError().text();
}

// Undoes every unsaved document change: Removed rows come back as Saved, rows added since the save
// are deleted, and moved rows return to their original record and entry. Each failure is only
// logged; the remaining steps still run.
void MXVDocument::revertDocumentsDatabase(const QString& diaryPath)
{
    const QString path = documentsDatabasePath(diaryPath);
    if (!QFileInfo::exists(path))
        return;
    DocumentsConnection connection(path);
    if (!connection.isOpen()) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                connection.errorText());
        return;
    }
    auto run = [](QSqlQuery& query) {
        if (!query.exec())
            qDebug() << "SQL Error: " << query.lastError().text();
    };
    QSqlQuery query(connection.db());
    query.prepare(QStringLiteral("UPDATE documents SET status = :newStatus WHERE status = :oldStatus;"));
    query.bindValue(QStringLiteral(":newStatus"), DocumentSaved);
    query.bindValue(QStringLiteral(":oldStatus"), DocumentRemoved);
    run(query);

    query.prepare(QStringLiteral("DELETE FROM documents WHERE status = :status1 OR status = :status2;"));
    query.bindValue(QStringLiteral(":status1"), DocumentAdded);
    query.bindValue(QStringLiteral(":status2"), DocumentAddedRemoved);
    run(query);

    // Restoring from the orig columns must come before the step that resets them to -1; in the
    // other order the original placement would be lost.
    query.prepare(
        QStringLiteral("UPDATE documents\t\t\t\t\t\t\t\t\t\tSET record_id = orig_record_id,\t\t\t\t\t\t\t\t"
                       "entry_id = orig_entry_id\t\t\t\t\t\t\tWHERE orig_record_id > -1 AND "
                       "orig_entry_id > -1;"));
    run(query);

    query.prepare(QStringLiteral(
        "UPDATE documents SET orig_record_id = -1, orig_entry_id = -1 WHERE orig_record_id > -1"));
    run(query);
}

// Collects rows of the two document-bearing tables whose record no longer exists in its report's
// section model. Rows of other tables, and rows whose model cannot be had, are kept.
void MXVDocument::removeOrphanDocuments(QSqlDatabase documentsDb)
{
    QSqlQuery rows(documentsDb);
    if (!rows.exec(QStringLiteral("SELECT id, entry_id, tablename, record_id FROM documents;"))) {
        showSqlWarning(rows);
        return;
    }
    QList<int> orphans;
    while (rows.next()) {
        const QString tableName = rows.value(2).toString();
        EntrySection section;
        if (tableName == QLatin1String("entry_constructionmaterial"))
            section = SectionConstructionMaterial;
        else if (tableName == QLatin1String("entry_scheduleddelivery"))
            section = SectionScheduledDelivery;
        else
            continue;
        MXVSqlTableModel* model = modelEntrySection(section, rows.value(1).toInt());
        if (!model)
            continue;
        model->fetchAll();
        if (model->rowById(rows.value(3).toInt()) < 0)
            orphans << rows.value(0).toInt();
    }
    // The deletes run only after the SELECT has been finished and its ids gathered, not while its
    // rows are still being read.
    rows.finish();
    for (int id : qAsConst(orphans)) {
        QSqlQuery remove(documentsDb);
        remove.prepare(QStringLiteral("DELETE FROM documents WHERE id = :id"));
        remove.bindValue(QStringLiteral(":id"), id);
        execOrWarn(remove);
    }
}

// Offers compaction only for a file of at least 30 MB whose space outside the documents is at
// least 5% of it: 100 MB with 90 MB of documents frees about 10 MB and is offered, 100 MB with 97
// MB is not. If the sum cannot be read, the documents count as 0 MB and the whole file as free.
void MXVDocument::checkDocumentsDatabaseSize(bool removeOrphans)
{
    const QString path = documentsDatabasePath(m_filepath);
    if (!QFileInfo::exists(path))
        return;
    qint64 freeMb = 0;
    {
        DocumentsConnection connection(path);
        if (!connection.isOpen())
            return;
        const qint64 fileMb = QFileInfo(path).size() / kMegabyte;
        if (fileMb < 30)
            return;
        // 64 bits: the documents of a large file add up past 2 GB.
        qint64 documentsMb = 0;
        QSqlQuery query(connection.db());
        if (query.exec(QStringLiteral("SELECT SUM(Length(document_content)) FROM documents ;")) &&
            query.next())
            documentsMb = query.value(0).toLongLong() / kMegabyte;
        query.finish();
        qDebug().noquote() << "\n\nDokumente: " << documentsMb << " MB";
        qDebug().noquote() << "Dateigröße: " << fileMb << " MB";
        qDebug().noquote() << "Datei - DB: " << fileMb - documentsMb << " MB\n\n";
        freeMb = fileMb - documentsMb;
        if (double(freeMb) < double(fileMb) * 0.05)
            return;
    }

    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Dokumente-Datenbank bereinigen");
    request.windowIcon = kCompactIcon;
    request.text = tr("Sie können jetzt die Dokumente-Datenbank komprimieren, um Speicherplatz zu sparen.\n"
                      "Dadurch werden ca. %1 MB freigegeben.")
                       .arg(freeMb);
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Ok, tr("Datenbank komprimieren"));
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    if (MXVMessageBox::show(g_mainWindowWidget, request) == QMessageBox::Ok)
        compressDocumentsDatabase(true, removeOrphans);
}

// Interactive runs show a notice and a wait cursor, report failures and print the size before and
// after. Silent runs report nothing. A failed VACUUM is only logged, and the documents are marked
// unchanged either way.
void MXVDocument::compressDocumentsDatabase(bool interactive, bool removeOrphans)
{
    const QString path = documentsDatabasePath(m_filepath);
    std::unique_ptr<QMessageBox> notice;
    if (interactive) {
        startWaitCursor();
        notice = MXVMessageBox::notice(
            g_mainWindowWidget, tr("Dokumente-Datenbank komprimieren"),
            tr("Die Dokumente-Datenbank wird jetzt komprimiert.\nDieser Vorgang kann für größere "
               "Datenbanken mehrere Minuten dauern.\n\nUnterbrechen Sie diesen Vorgang nicht und "
               "schalten Sie den Computer nicht aus.\n"),
            kCompactIcon);
        // Leaves the notice readable before the file is locked for minutes.
        if (g_mainWindow)
            g_mainWindow->sleepMs(5000);
    }
    // Each message has %1 for the file path. In a silent run fail does nothing, so the
    // missing-file and open errors only end the call.
    auto fail = [&](const QString& text) {
        if (!interactive)
            return;
        if (notice)
            notice->hide();
        processGuiEvents();
        stopWaitCursor();
        MXVMessageBox::critical(g_mainWindowWidget, tr("Dokumente-Datenbank komprimieren"), text.arg(path));
        notice.reset();
    };

    if (!QFileInfo::exists(path)) {
        fail(tr("Die Dokumente-Datenbank %1 existiert nicht."));
        return;
    }
    const qint64 sizeBefore = QFileInfo(path).size();
    {
        DocumentsConnection connection(path);
        if (!connection.isOpen()) {
            // The connection is closed before the error box, so it does not hold the file while
            // the box waits for the user.
            connection.close();
            fail(tr("Die Dokumente-Datenbank %1 konnte nicht geöffnet werden."));
            return;
        }
        if (removeOrphans)
            removeOrphanDocuments(connection.db());
        QSqlQuery query(connection.db());
        if (!query.exec(QStringLiteral("VACUUM")))
            qDebug() << "VACUUM:" << query.lastError().text();
    }

    if (interactive) {
        if (notice)
            notice->hide();
        processGuiEvents();
        const qint64 sizeAfter = QFileInfo(path).size();
        stopWaitCursor();
        // Whole kMegabyte units are compared, so a shrink of less than one unit gets the plain
        // success message without sizes.
        const QString text = sizeAfter / kMegabyte < sizeBefore / kMegabyte
                                 ? tr("Die Dokumente-Datenbank wurde erfolgreich bereinigt.\nDie Dateigröße "
                                      "wurde von %1 auf %2 "
                                      "reduziert.")
                                       .arg(sizeText(sizeBefore), sizeText(sizeAfter))
                                 : tr("Die Datenbank wurde erfolgreich bereinigt.\n");
        MXVMessageBox::Request result;
        result.icon = MXVMessageBox::Information;
        result.title = tr("Dokumente-Datenbank bereinigen");
        result.windowIcon = kCompactIcon;
        result.text = text;
        MXVMessageBox::show(g_mainWindowWidget, result);
        notice.reset();
    }
    m_documentsChanged = false;
}

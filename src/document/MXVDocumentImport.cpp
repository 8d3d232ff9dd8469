// One-time import of the files older program versions kept in a folder beside
// the diary ("<base>_files") into the documents database.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "document/DocumentsConnection.h"
#include "document/MXVGlobals.h"
#include "document/TransactionGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/stat.h>

namespace {

const QString kImportKey = QStringLiteral("documentImport");

// True when the meta table has a row for the key; false also when the query fails.
bool metaKeyQuery(bool& hasRow)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), kImportKey);
    if (!query.exec())
        return false;
    hasRow = query.next();
    return true;
}

// The path inside the legacy folder that a stored name means; empty when the
// name is absolute or leads out of the folder.
QString pathInsideFolder(const QString& folder, const QString& storedName)
{
    // Stored names may separate folders with backslashes.
    QString name = storedName;
    // Example: the stored name "sub\\plan00042.pdf" becomes "sub/plan00042.pdf" before any test,
    // so the checks below only have to deal with one kind of separator.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Absolute names are rejected in every form tested here: what Qt calls absolute, a leading
    // slash, and a drive letter such as "C:" whose colon sits in the second place.
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return QString();
    const QString cleanFolder = QDir::cleanPath(folder);
    // cleanPath resolves "." and "..". With folder "/d/x_files", the name "../y.pdf" gives
    // "/d/y.pdf" and fails the prefix test below. The appended slash also keeps a sibling such as
    // "/d/x_files2" from passing.
    const QString path = QDir::cleanPath(cleanFolder + QLatin1Char('/') + name);
    if (!path.startsWith(cleanFolder + QLatin1Char('/')))
        return QString();
    // A link inside the folder must not lead out of it either.
    const QFileInfo info(path);
    // Only an existing path can be resolved to its target. A missing one is returned as it is, and
    // importDocumentReferences then reports it as missing because it does not exist.
    if (info.exists()) {
        // Both sides are canonical, so the comparison still holds when the folder itself lies
        // behind a link.
        const QString canonicalFolder = QFileInfo(cleanFolder).canonicalFilePath();
        if (!info.canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/')))
            return QString();
    }
    return path;
}

// The next id of table documents, counted inside the caller's transaction
// (the id generator's own helpers begin and commit transactions of their own).
// 0 when no id within the diary's ids is left; nothing is counted then.
int takeNextDocumentId(QSqlDatabase db, bool* ok)
{
    // The query runs on the documents connection passed in. The counter change therefore belongs
    // to the caller's open transaction and is undone with it on rollback.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = :tablename"));
    query.bindValue(QStringLiteral(":tablename"), QStringLiteral("documents"));
    *ok = query.exec();
    // This is the only place that returns -1, and *ok is false then. The caller tests *ok before
    // it looks at the id.
    if (!*ok)
        return -1;
    // When the table has no counter row yet, firstIdAfter gets an invalid QVariant and the row is
    // inserted below rather than updated.
    const bool known = query.next();
    const int id = MXVDocument::firstIdAfter(known ? query.value(0) : QVariant(), 1);
    // Ends the read statement before the same connection writes to id_generator.
    query.finish();
    // When no id is left, no counter is written and id_generator stays as it was.
    if (id == 0)
        return 0;
    QSqlQuery write(db);
    if (known)
        write.prepare(
            QStringLiteral("UPDATE id_generator SET id_counter = :newid WHERE id_table = :tablename"));
    else
        write.prepare(
            QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, :newid)"));
    // The stored counter becomes the id handed out, so the next call starts after it.
    write.bindValue(QStringLiteral(":newid"), id);
    write.bindValue(QStringLiteral(":tablename"), QStringLiteral("documents"));
    *ok = write.exec();
    // The id is returned even when the write failed. In that case *ok is false and the caller
    // stops before using the id.
    return id;
}

} // namespace

bool MXVDocument::importAttachedDocuments(const QString& diaryPath, bool& imported)
{
    // Stays false on every early return. It becomes true only after both commits succeed with at
    // least one document added.
    imported = false;
    bool hasMarker = false;
    // A marker row means an earlier run finished. When the lookup itself fails, this also returns
    // true, so the diary opens without any import.
    if (!metaKeyQuery(hasMarker) || hasMarker)
        return true;

    const QFileInfo diary(diaryPath);
    // Example: "/d/site.mxv" gives "/d/site_files". completeBaseName keeps inner dots, so
    // "/d/a.b.mxv" gives "/d/a.b_files".
    const QString legacyFolder =
        diary.absolutePath() + QLatin1Char('/') + diary.completeBaseName() + QStringLiteral("_files");
    const QString documentsPath = documentsDatabasePath(diaryPath);
    // Only the diary's own folder is read: a legacy folder that is a link
    // (to wherever) is not.
    struct stat folderStat;
    // lstat looks at the folder entry itself, without following a link. When the folder is
    // missing, lstat fails and folderIsLink stays false.
    const bool folderIsLink =
        ::lstat(QFile::encodeName(legacyFolder).constData(), &folderStat) == 0 && S_ISLNK(folderStat.st_mode);

    // references[t] belongs to tables[t], and both loops below use the same index.
    static const char* const tables[] = {"entry_constructionmaterial", "entry_scheduleddelivery"};
    QStringList missing;
    QList<DocumentReference> references[2];
    for (int t = 0; t < 2; ++t) {
        references[t] = collectDocumentReferences(QLatin1String(tables[t]), legacyFolder);
        // The references of a linked folder are still collected, but each is marked outside. None
        // is read, and every one ends up in the missing list.
        if (folderIsLink) {
            for (DocumentReference& reference : references[t])
                reference.outside = true;
        }
    }
    // Without any reference, the documents database is neither created nor opened; only the marker
    // is written further down.
    if (!references[0].isEmpty() || !references[1].isEmpty()) {
        // An existing documents file is used as it is; createDocumentsDatabase runs only when
        // there is none.
        if (!QFileInfo::exists(documentsPath) &&
            createDocumentsDatabase(documentsPath) != CreateDocumentsDone) {
            MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                    tr("Dokumente-Datenbank konnte nicht angelegt werden."));
            return false;
        }
        DocumentsConnection connection(documentsPath);
        if (!connection.isOpen()) {
            MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                    tr("Dokumente-Datenbank konnte nicht geöffnet werden."));
            return false;
        }
        // The import is one transaction in each file: a failure part-way
        // leaves neither the documents added nor the names changed, so the
        // next open imports each file once.
        QSqlDatabase documentsDb = connection.db();
        // IMMEDIATE takes SQLite's write lock at the start, so a lock conflict shows up here
        // rather than part-way through the inserts.
        QSqlQuery begin(documentsDb);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"))) {
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), begin.lastError().text());
            // No TransactionGuard exists yet at this point, so nothing on the diary side has to be
            // undone.
            return false;
        }
        // The diary transaction is opened after the documents transaction and committed after it.
        // The diary names therefore change only once the documents are in their file.
        TransactionGuard diaryTransaction(this);
        // Ids of the documents rows inserted, kept so they can be deleted again if the diary
        // commit fails.
        QList<int> added;
        bool ok = true;
        // The loop stops at the first table whose import returns false. A skipped or missing file
        // does not count as a failure.
        for (int t = 0; t < 2 && ok; ++t) {
            if (!references[t].isEmpty())
                ok = importDocumentReferences(QLatin1String(tables[t]), references[t], documentsDb, missing,
                                              added);
        }
        // The marker goes with the names it stands for.
        if (ok) {
            // The marker is written inside the diary transaction, so a rollback also takes it back
            // and the next open tries again.
            QSqlQuery insert(*getDatabase());
            insert.prepare(QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES(:key, :value);"));
            insert.bindValue(QStringLiteral(":key"), kImportKey);
            insert.bindValue(QStringLiteral(":value"), QStringLiteral("done"));
            ok = insert.exec();
            if (!ok) {
                MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), insert.lastError().text());
            }
        }
        QSqlQuery end(documentsDb);
        // The commit is attempted only when every step before it succeeded.
        if (ok && !end.exec(QStringLiteral("COMMIT TRANSACTION"))) {
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), end.lastError().text());
            ok = false;
        }
        // Any failure up to here undoes both databases; the result of the rollback itself is not
        // checked.
        if (!ok) {
            QSqlQuery rollback(documentsDb);
            rollback.exec(QStringLiteral("ROLLBACK TRANSACTION"));
            diaryTransaction.rollback();
            return false;
        }
        if (!diaryTransaction.commit()) {
            // The documents are in their file, the diary does not name them:
            // they go again.
            for (int id : qAsConst(added)) {
                // The documents transaction has already committed, so each delete runs on its own;
                // the results of the deletes are not checked.
                QSqlQuery remove(documentsDb);
                remove.prepare(QStringLiteral("DELETE FROM documents WHERE id = :id"));
                remove.bindValue(QStringLiteral(":id"), id);
                remove.exec();
            }
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), getDatabase()->lastError().text());
            return false;
        }
        // When every reference was missing or skipped, the import still completes and the marker
        // is written, but imported stays false.
        imported = !added.isEmpty();
    }

    // Holds the missing names from both tables. They are shown only on paths that did not return
    // false, each path on a line of its own.
    if (!missing.isEmpty()) {
        QString text =
            tr("Folgende externe Dokumente konnten nicht importiert werden, da sie nicht existieren:\n\n");
        for (const QString& path : qAsConst(missing))
            text += path + QLatin1Char('\n');
        MXVMessageBox::warning(g_mainWindowWidget, tr("Dateifehler"), text);
    }

    bool markerNow = false;
    // On the transaction path the marker is normally written already, and this check keeps a
    // second row from being inserted. Without references it is written only here, and the result
    // of that insert is not checked.
    if (!metaKeyQuery(markerNow) || !markerNow) {
        QSqlQuery insert(*getDatabase());
        insert.prepare(QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES(:key, :value);"));
        insert.bindValue(QStringLiteral(":key"), kImportKey);
        insert.bindValue(QStringLiteral(":value"), QStringLiteral("done"));
        insert.exec();
    }
    return true;
}

QList<MXVDocument::DocumentReference> MXVDocument::collectDocumentReferences(const QString& tableName,
                                                                             const QString& legacyFolder)
{
    QList<DocumentReference> references;
    // The table name comes from the fixed list of the caller.
    QSqlQuery query(*getDatabase());
    // The TRIM filter leaves out names that are NULL or blank in SQL. The table name is placed
    // into the statement text.
    query.exec(
        QStringLiteral("SELECT id, entry_id, document FROM %1\t\t\t\t\t\tWHERE LENGTH(TRIM(document))>0;")
            .arg(tableName));
    // A failed query gives an empty list, the same result as a table with no names.
    if (!query.isActive())
        return references;
    while (query.next()) {
        const QString document = query.value(2).toString();
        if (document.isEmpty())
            continue;
        // Files of the legacy folder end in a five-digit number.
        bool numbered = false;
        // Example: "sub\\plan00042.pdf" has base "plan00042", and its last five characters "00042"
        // parse, so it is kept. "plan.pdf" fails and is skipped without being reported. A base
        // shorter than five characters is tested whole, so "12.pdf" is kept.
        const QString base =
            QFileInfo(QString(document).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
        base.right(5).toInt(&numbered, 10);
        if (!numbered)
            continue;
        const QString path = pathInsideFolder(legacyFolder, document);
        DocumentReference reference;
        // The value indices follow the SELECT: 0 id, 1 entry_id, 2 document.
        reference.entryId = query.value(1).toInt();
        reference.recordId = query.value(0).toInt();
        // Never read from outside the folder: such a name is reported as not found.
        reference.outside = path.isEmpty();
        // An outside name keeps the raw stored text after the folder, only for the message. It is
        // never opened, because outside stays true.
        reference.path =
            QDir::toNativeSeparators(reference.outside ? legacyFolder + QLatin1Char('/') + document : path);
        references << reference;
    }
    return references;
}

bool MXVDocument::importDocumentReferences(const QString& tableName,
                                           const QList<DocumentReference>& references,
                                           QSqlDatabase documentsDb, QStringList& missing, QList<int>& added)
{
    // A problem with one file is reported and that file is skipped. Only database errors end the
    // loop with false.
    for (const DocumentReference& reference : references) {
        const QFileInfo file(reference.path);
        // Regular files only: reading a FIFO or a device could block the open.
        if (reference.outside || !file.exists() || !file.isFile()) {
            missing << reference.path;
            continue;
        }
        // Sizes are counted in whole units, rounded down. A file less than one unit over
        // MaxDocumentMegabytes still gives sizeMb equal to the limit and is imported.
        const qint64 sizeMb = file.size() / MXVDocument::DocumentMegabyte;
        if (sizeMb > MXVDocument::MaxDocumentMegabytes) {
            MXVMessageBox::Request request;
            request.icon = MXVMessageBox::Warning;
            request.title = tr("Dokument importieren");
            request.windowIcon =
                QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/07-einstellungen-texte-druck.ico");
            request.text = tr("Die Dokument-Datei %1 kann aufgrund der Dateigröße (%2 MB) nicht "
                              "importiert werden.\nDie maximale Dateigröße für den Import von "
                              "Dokumenten beträgt %3 MB.\n")
                               .arg(reference.path)
                               .arg(sizeMb)
                               .arg(MXVDocument::MaxDocumentMegabytes);
            // An oversized file is neither imported nor added to missing.
            MXVMessageBox::show(g_mainWindowWidget, request);
            continue;
        }
        QByteArray content;
        if (readFile(reference.path, content) < 0) {
            MXVMessageBox::warning(
                g_mainWindowWidget, tr("Dateifehler"),
                tr("Die externe Dokumentendatei %1 konnte aufgrund eines Lesefehlers nicht "
                   "importiert werden.\n")
                    .arg(reference.path));
            continue;
        }
        // A null array with no read error is skipped without a message, and no id is taken.
        if (content.isNull())
            continue;

        bool counted = false;
        // The id is taken only after the file has been read, so skipped files use up no ids.
        const int id = takeNextDocumentId(documentsDb, &counted);
        if (!counted) {
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), documentsDb.lastError().text());
            return false;
        }
        // takeNextDocumentId returns 0 when no id is left.
        if (id == 0) {
            showIdsExhausted(QStringLiteral("documents"), 1);
            return false;
        }
        // Only the file name, without its folder, is stored, both in the documents row and in the
        // diary row.
        const QString documentName = file.fileName();
        QSqlQuery insert(documentsDb);
        insert.prepare(QStringLiteral("INSERT INTO documents (id, entry_id, tablename, documentname, "
                                      "document_content, record_id, status) \t\t\t\t\t\t    VALUES (:id, "
                                      ":entry_id, :tablename, :documentname, :document_content, :record_id, "
                                      ":status);"));
        insert.bindValue(QStringLiteral(":id"), id);
        insert.bindValue(QStringLiteral(":entry_id"), reference.entryId);
        insert.bindValue(QStringLiteral(":tablename"), tableName);
        insert.bindValue(QStringLiteral(":documentname"), documentName);
        insert.bindValue(QStringLiteral(":document_content"), content);
        insert.bindValue(QStringLiteral(":record_id"), reference.recordId);
        insert.bindValue(QStringLiteral(":status"), DocumentAdded);
        insert.exec();
        // Success is judged by lastError rather than by the result of exec.
        if (insert.lastError().type() != QSqlError::NoError) {
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), insert.lastError().text());
            return false;
        }

        // Runs on the diary connection, inside the diary transaction the caller holds open. The
        // table name comes from the caller's fixed list.
        QSqlQuery update(*getDatabase());
        update.prepare(
            QStringLiteral("UPDATE %1 SET document = :documentName WHERE id = :recId").arg(tableName));
        update.bindValue(QStringLiteral(":documentName"), documentName);
        update.bindValue(QStringLiteral(":recId"), reference.recordId);
        update.exec();
        if (update.lastError().type() != QSqlError::NoError) {
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), update.lastError().text());
            return false;
        }
        // An id is recorded only after both writes succeeded.
        added << id;
    }
    return true;
}

// One-time import of the files older program versions kept in a folder beside
// the diary ("<base>_files") into the documents database.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/DocumentsConnection.h"
#include "document/MXVGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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
    // Names written on Windows use backslashes.
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return QString();
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(cleanFolder + QLatin1Char('/') + name);
    if (!path.startsWith(cleanFolder + QLatin1Char('/')))
        return QString();
    // A link inside the folder must not lead out of it either.
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonicalFolder = QFileInfo(cleanFolder).canonicalFilePath();
        if (!info.canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/')))
            return QString();
    }
    return path;
}

} // namespace

bool MXVDocument::importAttachedDocuments(const QString& diaryPath, bool& imported)
{
    imported = false;
    bool hasMarker = false;
    if (!metaKeyQuery(hasMarker) || hasMarker)
        return true;

    const QFileInfo diary(diaryPath);
    const QString legacyFolder =
        diary.absolutePath() + QLatin1Char('/') + diary.completeBaseName() + QStringLiteral("_files");
    const QString documentsPath = documentsDatabasePath(diaryPath);

    static const char* const tables[] = {"entry_constructionmaterial", "entry_scheduleddelivery"};
    QStringList missing;
    QList<DocumentReference> references[2];
    for (int t = 0; t < 2; ++t)
        references[t] = collectDocumentReferences(QLatin1String(tables[t]), legacyFolder);
    for (int t = 0; t < 2; ++t) {
        if (references[t].isEmpty())
            continue;
        if (!importDocumentReferences(QLatin1String(tables[t]), references[t], documentsPath, missing,
                                      imported))
            return false;
    }

    if (!missing.isEmpty()) {
        stopWaitCursor();
        QString text =
            tr("Folgende externe Dokumente konnten nicht importiert werden, da sie nicht existieren:\n\n");
        for (const QString& path : qAsConst(missing))
            text += path + QLatin1Char('\n');
        MXVMessageBox::warning(g_mainWindowWidget, tr("Dateifehler"), text);
        startWaitCursor();
    }

    bool markerNow = false;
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
    query.exec(
        QStringLiteral("SELECT id, entry_id, document FROM %1\t\t\t\t\t\tWHERE LENGTH(TRIM(document))>0;")
            .arg(tableName));
    if (!query.isActive())
        return references;
    while (query.next()) {
        const QString document = query.value(2).toString();
        if (document.isEmpty())
            continue;
        // Files of the legacy folder end in a five-digit number.
        bool numbered = false;
        const QString base =
            QFileInfo(QString(document).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
        base.right(5).toInt(&numbered, 10);
        if (!numbered)
            continue;
        const QString path = pathInsideFolder(legacyFolder, document);
        DocumentReference reference;
        reference.entryId = query.value(1).toInt();
        reference.recordId = query.value(0).toInt();
        // Never read from outside the folder: such a name is reported as not found.
        reference.outside = path.isEmpty();
        reference.path =
            QDir::toNativeSeparators(reference.outside ? legacyFolder + QLatin1Char('/') + document : path);
        references << reference;
    }
    return references;
}

bool MXVDocument::importDocumentReferences(const QString& tableName,
                                           const QList<DocumentReference>& references,
                                           const QString& documentsPath, QStringList& missing, bool& imported)
{
    if (!QFileInfo::exists(documentsPath) && createDocumentsDatabase(documentsPath) != 0) {
        stopWaitCursor();
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                tr("Dokumente-Datenbank konnte nicht angelegt werden."));
        return false;
    }
    DocumentsConnection connection(documentsPath);
    if (!connection.isOpen()) {
        stopWaitCursor();
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                tr("Dokumente-Datenbank konnte nicht geöffnet werden."));
        return false;
    }
    QSqlDatabase documentsDb = connection.db();

    for (const DocumentReference& reference : references) {
        const QFileInfo file(reference.path);
        if (reference.outside || !file.exists()) {
            missing << reference.path;
            continue;
        }
        const qint64 sizeMb = file.size() / MXVDocument::DocumentMegabyte;
        if (sizeMb > MXVDocument::MaxDocumentMegabytes) {
            stopWaitCursor();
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
            MXVMessageBox::show(g_mainWindowWidget, request);
            startWaitCursor();
            continue;
        }
        QByteArray content;
        if (readFile(reference.path, content) < 0) {
            stopWaitCursor();
            MXVMessageBox::warning(
                g_mainWindowWidget, tr("Dateifehler"),
                tr("Die externe Dokumentendatei %1 konnte aufgrund eines Lesefehlers nicht "
                   "importiert werden.\n")
                    .arg(reference.path));
            startWaitCursor();
            continue;
        }
        if (content.isNull())
            continue;

        const int id = getNextId(documentsDb, QStringLiteral("documents"));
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
        if (insert.lastError().type() != QSqlError::NoError) {
            stopWaitCursor();
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), insert.lastError().text());
            return false;
        }
        setIdCounter(documentsDb, QStringLiteral("documents"), id);

        QSqlQuery update(*getDatabase());
        update.prepare(
            QStringLiteral("UPDATE %1 SET document = :documentName WHERE id = :recId").arg(tableName));
        update.bindValue(QStringLiteral(":documentName"), documentName);
        update.bindValue(QStringLiteral(":recId"), reference.recordId);
        update.exec();
        if (update.lastError().type() != QSqlError::NoError) {
            stopWaitCursor();
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), update.lastError().text());
            return false;
        }
        imported = true;
    }
    return true;
}

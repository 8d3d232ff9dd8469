// Creating a new diary: a temporary file made from the schema script, with its
// first rows, opened as the diary until the user saves it under a name.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlScript.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QSqlQuery>

// Creates a new diary as a temporary SQLite file that serves as the working copy until the user
// saves it. newDocument opens a connection to a fresh temporary file and takes an exclusive lock.
// Inside one transaction it runs the schema script and inserts the first meta, diary, company and
// entry rows, then marks the document valid and new. Every failure on the way goes through
// abandonNewDocument, which drops models, the connection and the file and shows an error. After
// the diary is opened, seedCompleterLists adds missing text-suggestion lists through one shared
// writer, which setCompleterValuesWriter replaces and without which nothing is written.
MXVDocument::CompleterValuesWriter& MXVDocument::completerValuesWriter()
{
    // A function-local static, so every document shares one writer; it is built on first use and
    // stays empty until a writer is set.
    static CompleterValuesWriter writer;
    return writer;
}

void MXVDocument::setCompleterValuesWriter(CompleterValuesWriter writer)
{
    // Replaces the shared writer, so it affects every later seedCompleterLists call, not only this
    // document's.
    completerValuesWriter() = std::move(writer);
}

// Always returns false, so a failing step in newDocument can return its result directly.
bool MXVDocument::abandonNewDocument(const QString& path, const QString& title, const QString& text)
{
    // A half-made diary is of no use: drop its models, connection and file.
    deleteModels();
    closeDiaryConnection();
    // An empty path means no file was created, so there is nothing to delete.
    if (!path.isEmpty())
        QFile::remove(path);
    MXVMessageBox::critical(g_mainWindowWidget, title, text);
    return false;
}

bool MXVDocument::newDocument(bool hideSyncButton)
{
    // An already open diary blocks a new one; the call then returns false without showing a
    // message.
    if (m_stateValid)
        return false;

    // Clears what an earlier diary may have left behind before anything else is created.
    m_structureUpgraded = false;
    m_sampleProject = false;
    m_tempFiles.clear();
    m_lockFilePath.clear();
    m_lockInfo = LockInfoFile::Seen();

    const QString name = makeTempFileName();
    if (name.isEmpty()) {
        // Without a file name SQLite would open a diary in memory only.
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler"),
                                tr("Die temporäre Datei konnte nicht angelegt werden."));
        return false;
    }
    QString error;
    if (!openDiaryConnection(name, &error, true))
        return abandonNewDocument(name, tr("Datenbankfehler"), error);

    QSqlQuery pragma(*getDatabase());
    // In exclusive mode SQLite keeps its file lock once taken until the connection closes, so
    // other connections cannot use the working file meanwhile.
    pragma.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    pragma.finish();

    const QString initTitle = tr("interner Fehler");
    const QString initText = tr("Datenbank-Initialisierung fehlgeschlagen.");
    {
        // Schema and first rows reach the file as one transaction, or not at all.
        TransactionGuard guard(this);
        if (MXVSqlScript::execute(*getDatabase(),
                                  QStringLiteral(":/MXVDatabase/Resources/database_create.sql"),
                                  &error) != MXVSqlScript::Done) {
            qWarning() << "new diary: schema script failed:" << error;
            // Rolls back before abandoning, so the connection closes without a partial schema.
            guard.rollback();
            return abandonNewDocument(name, initTitle, initText);
        }

        // As an opened diary has them, so that a new one filled by an import
        // reads each report's rows without scanning whole tables.
        createSectionIndexes();
        createModels();
        // Keeps the in-memory version equal to the fileversion row written next.
        m_fileVersion = QString::fromLatin1(kFileVersion);

        // appendRecord yields a row index of zero or more on success; the && chain skips every
        // later step after the first failure.
        bool ok = m_modelMeta->appendRecord({{QStringLiteral("key"), QStringLiteral("fileversion")},
                                             {QStringLiteral("value"), QString::fromLatin1(kFileVersion)}}) >= 0 &&
                  m_modelMeta->appendRecord({{QStringLiteral("key"), QStringLiteral("documentImport")},
                                             {QStringLiteral("value"), QStringLiteral("noAction")}}) >= 0;

        // An empty but non-null string, so these columns get empty text rather than NULL.
        const QString empty = QStringLiteral("");
        // QVariant(QVariant::Int) is a null integer, so the new diary has no logo image.
        ok = ok && m_modelMxv->appendRecord({{QStringLiteral("id"), 1},
                                             {QStringLiteral("name"), tr("Neues Rivuvoroziz")},
                                             {QStringLiteral("logo_image_id"), QVariant(QVariant::Int)},
                                             {QStringLiteral("logo_align"), MXVSchema::LogoCentred},
                                             {QStringLiteral("headline_left"), tr("Neues Rivuvoroziz")},
                                             {QStringLiteral("headline_center"), empty},
                                             {QStringLiteral("headline_right"), empty},
                                             {QStringLiteral("footer_left"), tr("Harventis")},
                                             {QStringLiteral("footer_center"), tr("Rivuvoroziz")},
                                             {QStringLiteral("footer_right"), tr("www.harventis.de")},
                                             {QStringLiteral("createdate"), QDate::currentDate()},
                                             {QStringLiteral("entrycounter"), 0},
                                             {QStringLiteral("email_subject"), empty},
                                             {QStringLiteral("email_body"), empty},
                                             {QStringLiteral("display_empty_categories"), false}}) >= 0;
        // Meta and diary rows are submitted before the company and entry rows are added.
        ok = ok && m_modelMeta->submitAllAndFetch() && m_modelMxv->submitAllAndFetch();

        ok = ok && appendCompany1(tr("Bauherr")) >= 0 && appendCompany1(tr("Bauleitung")) >= 0 &&
             appendCompany1(tr("Architekt")) >= 0 && m_modelCompany1->submitAllAndFetch();

        ok = ok && appendEntry() >= 0 && m_modelEntryAll->submitAllAndFetch();

        // A failed commit is handled like a failed step: roll back and delete the file.
        if (!ok || !guard.commit()) {
            guard.rollback();
            return abandonNewDocument(name, initTitle, initText);
        }
    }

    // State flags change only after the commit succeeded, so a failed attempt leaves the document
    // invalid.
    m_stateValid = true;
    m_stateNew = true;
    m_stateSaved = false;
    m_backupsRotated = false;
    m_documentsCommitPending = false;
    m_documentChangesPending = false;
    m_openedPath.clear();
    m_filepath.clear();
    // The file path stays empty until a save; only the working copy points at the temporary file.
    m_filepathWorkingCopy = name;

    m_tempFolder = makeTempFileName();
    // A missing temporary folder is only logged; the diary still opens.
    if (m_tempFolder.isEmpty() || !QDir().mkpath(m_tempFolder))
        qWarning() << "new diary: no temporary folder" << m_tempFolder;

    // Emitted after the state flags are set, so listeners see a valid, new document.
    emit documentOpened(this);

    seedCompleterLists();

    // Cleared after seeding and opening, so the fresh diary starts out unchanged.
    g_changedByUser = false;
    clearMasterDataChanged();
    m_documentsChanged = false;

    // g_mainWindow may be null, in which case the button is left alone.
    if (hideSyncButton && g_mainWindow)
        g_mainWindow->setSyncButtonVisible(false);
    return true;
}

// Checks each built-in list against the settings and passes only those without a stored field
// group to the writer.
void MXVDocument::seedCompleterLists()
{
    // Lists that later versions added, written only when the user has none yet.
    struct List
    {
        // Passed unchanged as the writer's first argument.
        int regIdx;
        QString table;
        QString field;
        QStringList words;
    };
    const QList<List> lists{
        {5, tr("Baustoffe"), tr("Einheit"), {tr("m"), tr("m²"), tr("m³"), tr("kg"), tr("t")}},
        {2,
         tr("Mängel"),
         tr("Raumname"),
         {tr("Büro"), tr("Küche"), tr("WC"), tr("Flur"), tr("Treppenhaus"), tr("Zimmer")}},
        {2, tr("Mängel"), tr("Raumbuch-Nr."), {tr("UG-001"), tr("EG-001"), tr("OG-001"), tr("DG-001")}}};

    QList<List> missing;
    {
        QSettings settings;
        // The stored language, or the system language if none is stored, picks the settings group,
        // e.g. "completer_" plus that number.
        const int language =
            settings.value(QLatin1String(SettingsKeys::Language), int(QLocale::system().language())).toInt();
        const QString group = QStringLiteral("completer_") + QString::number(language);
        for (const List& list : lists) {
            // Both groups are entered and left again for each list, so every check starts from the
            // settings root.
            settings.beginGroup(group);
            settings.beginGroup(list.table);
            if (!settings.childGroups().contains(list.field))
                missing.append(list);
            settings.endGroup();
            settings.endGroup();
        }
    }
    if (missing.isEmpty())
        return;
    const CompleterValuesWriter& writer = completerValuesWriter();
    // Without an installed writer the missing lists are only reported, never written.
    if (!writer) {
        qWarning() << "new diary: no writer for text suggestions is installed";
        return;
    }
    // Each missing list is written once with its full word list.
    for (const List& list : qAsConst(missing))
        writer(list.regIdx, list.table, list.field, list.words);
}

// The import run: listing, checking and opening exchange files, and what the
// user is told about them.
#include "sync/MXVReportSynchronisation.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/NamedConnection.h"
#include "platform/PlainFiles.h"
#include "sync/ExchangeConnection.h"
#include "sync/ExchangeFileRules.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {

const QString kSyncIcon = QStringLiteral(":/MXVMainWindow/Resources/3 Synch/01-synchronisieren-auto.ico");

// The first column of the first row of a query, or fallback.
qint64 firstValue(QSqlDatabase db, const QString& sql, qint64 fallback = 0)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql) || !query.next())
        return fallback;
    return query.value(0).toLongLong();
}

// Whether nothing is at the path any more (not even a link).
bool isGone(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

// A meta value of the file; ok false when the query failed or found no row.
QString metaValue(QSqlDatabase db, const QString& key, bool* ok)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), key);
    *ok = query.exec() && query.next();
    return *ok ? query.value(QStringLiteral("value")).toString() : QString();
}

} // namespace

void MXVReportSynchronisation::showWarning(const QString& title, const QString& text)
{
    MXVMessageBox::warning(g_mainWindowWidget, title, text);
}

bool MXVReportSynchronisation::hasPlainSchema(QSqlDatabase exchangeDb)
{
    QSqlQuery schema(exchangeDb);
    schema.setForwardOnly(true);
    if (!schema.exec(QStringLiteral("SELECT type, sql FROM sqlite_master")))
        return false;
    while (schema.next()) {
        const QString type = schema.value(0).toString();
        const QString sql = schema.value(1).toString().trimmed();
        if (type == QLatin1String("index"))
            continue;
        if (type != QLatin1String("table") ||
            sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// --- listing --------------------------------------------------------------------

QStringList MXVReportSynchronisation::getExchangeFiles(const QString& diaryPath, const QString& folder)
{
    if (diaryPath.isEmpty() || folder.isEmpty())
        return {};
    // What a removal stopped midway (a crash, a power cut) left aside is
    // taken up first: put back at its name, or, where a newer version holds
    // the name, read before it.
    bool stopped = false;
    QStringList names = takeUpSetAside(
        folder, [&](const QString& name) { return ExchangeFile::isExchangeFileName(diaryPath, name); },
        &stopped);
    if (stopped)
        return {};
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : entries) {
        if (ExchangeFile::isExchangeFileName(diaryPath, name)) {
            qDebug() << "exchange file:" << name;
            names << name;
        }
    }
    return names;
}

// --- checks -----------------------------------------------------------------------

bool MXVReportSynchronisation::checkFileVersion(QSqlDatabase exchangeDb, const QString& exchangeFilePath)
{
    const QString title = tr("Synchronisationsfehler");
    bool ok = false;
    const QString value =
        hasPlainSchema(exchangeDb) ? metaValue(exchangeDb, QStringLiteral("fileversion"), &ok) : QString();
    switch (ok ? ExchangeFile::checkVersion(value) : ExchangeFile::VersionCheck::Invalid) {
    case ExchangeFile::VersionCheck::Accepted:
        return true;
    case ExchangeFile::VersionCheck::TooNew:
        showWarning(title,
                    tr("Das Format der Austauschdatei \n%1\nist mit dieser Version der Rivuvoroziz Software "
                       "nicht kompatibel.\nFür den Import ist ein Update der Rivuvoroziz Software "
                       "erforderlich.")
                        .arg(exchangeFilePath));
        return false;
    case ExchangeFile::VersionCheck::TooOld:
        showWarning(title,
                    tr("Das Format der Austauschdatei \n%1\nist mit dieser Version der Rivuvoroziz Software "
                       "nicht kompatibel.\nDie Austauschdatei wurde mit einer älteren Version der "
                       "Rivuvoroziz Software erstellt.")
                        .arg(exchangeFilePath));
        return false;
    case ExchangeFile::VersionCheck::Invalid:
        break;
    }
    showWarning(title,
                tr("Die Datei \n%1\nkann nicht importiert werden, da sie keine gültige Austauschdatei ist.")
                    .arg(exchangeFilePath));
    return false;
}

bool MXVReportSynchronisation::checkDatabaseName(QSqlDatabase exchangeDb, const QString& diaryFileName,
                                                 const QString& exchangeFilePath)
{
    const QString title = tr("Synchronisationsfehler");
    bool ok = false;
    const QString value = metaValue(exchangeDb, QStringLiteral("database"), &ok);
    if (!ok || value.isEmpty()) {
        showWarning(title,
                    tr("Die Datei %1 kann nicht importiert werden, da sie keine gültige Austauschdatei ist.")
                        .arg(exchangeFilePath));
        return false;
    }
    if (value != diaryFileName) {
        showWarning(
            title, tr("Die Datei %1 kann nur in das Rivuvoroziz %2 importiert werden.\n\nBitte beachten Sie, "
                      "dass Rivuvoroziz-Dateien bei Verwendung der Synchronisation aus diesem Grund nicht "
                      "umbenannt werden dürfen.")
                       .arg(exchangeFilePath, value));
        return false;
    }
    return true;
}

int MXVReportSynchronisation::readFileCreationTime(QSqlDatabase exchangeDb, QDateTime* creationDateTime)
{
    *creationDateTime = QDateTime();
    bool ok = false;
    const QString value = metaValue(exchangeDb, QStringLiteral("creationDateTime"), &ok);
    const QDateTime when = ok ? ExchangeFile::readDateTime(value) : QDateTime();
    if (!when.isValid())
        return 1;
    *creationDateTime = when;
    return 0;
}

int MXVReportSynchronisation::checkMasterDataVersion(QSqlDatabase exchangeDb, QDateTime* creationDateTime)
{
    if (readFileCreationTime(exchangeDb, creationDateTime) != 0)
        return -1;
    return ExchangeFile::isMasterDataVersionCurrent(m_document->getMasterDataImportVersion(),
                                                    *creationDateTime)
               ? 1
               : 0;
}

DatabaseFileState::Reading MXVReportSynchronisation::logReading(const QString& path)
{
    DatabaseFileState::Reading reading;
    reading.wal =
        RollbackCopy::takesLog(path) ? DatabaseFileState::Bytes::All : DatabaseFileState::Bytes::Head;
    reading.journal =
        RollbackCopy::takesJournal(path) ? DatabaseFileState::Bytes::All : DatabaseFileState::Bytes::Head;
    return reading;
}

// --- one file -------------------------------------------------------------------------

int MXVReportSynchronisation::processExchangeFile(const QString& path, int totalReports, int reportsBefore,
                                                  int* reportsDone, bool* masterDataImported)
{
    *reportsDone = 0;
    // A named pipe, a folder or a device is no exchange file, and is not opened.
    if (QFileInfo::exists(path) && !isRegularFile(path)) {
        showWarning(
            tr("Synchronisationsfehler"),
            tr("Die Datei \n%1\nkann nicht importiert werden, da sie keine gültige Austauschdatei ist.")
                .arg(path));
        return 3;
    }
    // Only the bytes the import read may go once the diary holds their
    // reports; whatever else comes into the file keeps it for the next
    // import. A file read in place is judged by the pieces SQLite read of
    // it, noted as it read them. A file read with its log or journal is read
    // from a private copy: its bytes (and those of the log or journal SQLite
    // takes in) are the ones there before the read that are still there
    // after it. A log or journal SQLite leaves aside counts by its size and
    // header, which tell whether SQLite would take it in.
    const bool inPlace = !RollbackCopy::needsCopy(path);
    DatabaseFileState::Reading reading = logReading(path);
    reading.file = inPlace ? DatabaseFileState::Bytes::None : DatabaseFileState::Bytes::All;
    DatabaseFileState read = DatabaseFileState::of(path, reading);
    ExchangeFileReads reads;
    const int resultsBefore = m_results.size();
    const int result =
        readExchangeFile(path, totalReports, reportsBefore, reportsDone, masterDataImported, &reads);
    if (result == NotWhole || result == Gone) {
        // None of its reports is told: they come with the whole file.
        qInfo() << (result == Gone ? "not imported, no longer there:" : "not imported, not whole yet:")
                << path;
        while (m_results.size() > resultsBefore)
            delete m_results.takeLast();
        *reportsDone = 0;
        m_readStates.remove(path);
        return result;
    }
    if (inPlace && reads.inPlace)
        read.setFileRead(reads.size, reads.pieces);
    else if (inPlace || reads.inPlace || !read.isHeldAt(path))
        // Read otherwise than its look before the read promised: changed meanwhile.
        read = DatabaseFileState();
    m_readStates.insert(path, read);
    return result;
}

int MXVReportSynchronisation::readExchangeFile(const QString& path, int totalReports, int reportsBefore,
                                               int* reportsDone, bool* masterDataImported,
                                               ExchangeFileReads* reads)
{
    ExchangeConnection connection(path, m_statementStepLimit, reads);
    // A file a client is still writing is left alone without a word: its
    // header, read first, tells most of them.
    if (reads->cut)
        return NotWhole;
    if (!connection.isOpen()) {
        // Another computer imported and removed it since the folder was listed.
        if (isGone(path))
            return Gone;
        MXVMessageBox::warning(g_mainWindowWidget, tr("Datenbankfehler"),
                               tr("Fehler beim Öffnen der Datei\n%1:\n%2").arg(path, connection.errorText()));
        return 1;
    }
    s_reading = reads;
    const auto doneReading = qScopeGuard([] { s_reading = nullptr; });
    {
        QSqlQuery first(connection.db());
        first.setForwardOnly(true);
        first.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    if (fileBeingImportedIsCut())
        return NotWhole;
    // A statement the file makes endless is stopped at the limit: the file is not imported and stays.
    const int result = [&]() -> int {
        QSqlDatabase db = connection.db();
        if (!checkFileVersion(db, path) ||
            !checkDatabaseName(db, QFileInfo(m_document->filepath()).fileName(), path))
            return 3;

        const QString invalidTitle = tr("Synchronisationsfehler");
        const QString missingTime =
            tr("Das Erstelldatum der Austauschdatei fehlt.\nDie Datei %1 kann nicht importiert "
               "werden, da sie keine gültige Austauschdatei ist.\n")
                .arg(path);
        QDateTime created;
        // A count that failed is no empty table: the file's master data are not known.
        bool hasMasterData = false;
        for (const char* table : {"mxv", "company"}) {
            qint64 rows = 0;
            QString error;
            if (!countOf(db, QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(table)), &rows,
                         &error)) {
                showTableError(QLatin1String(table), path, error);
                return 2;
            }
            hasMasterData = hasMasterData || rows != 0;
        }
        if (hasMasterData) {
            switch (checkMasterDataVersion(db, &created)) {
            case -1:
                showWarning(invalidTitle, missingTime);
                return 3;
            case 1: {
                const int merged = importMasterData(db, path, masterDataImported);
                if (merged == 3) {
                    showWarning(invalidTitle,
                                tr("Fehlerhafte Projektdaten in der Austauschdatei \n%1.\nDie Projektdaten "
                                   "konnten nicht importiert werden.")
                                    .arg(path));
                    return 2;
                }
                if (merged != 0)
                    return 2;
                m_document->setMasterDataImportVersion(created);
                break;
            }
            default:
                showWarning(
                    tr("Stammdaten Synchronisation"),
                    tr("Die Stammdaten der Austauschdatei %1 werden nicht importiert, da bereits aktuellere "
                       "Stammdaten in das Rivuvoroziz importiert wurden.")
                        .arg(path));
                break;
            }
        }

        // Pictures and dictations the merge removes do not count toward the compaction offer.
        const int deletedImages = m_document->deletedImageCount();
        const int deletedDictations = m_document->deletedDictationCount();
        if (!created.isValid() && readFileCreationTime(db, &created) != 0) {
            showWarning(invalidTitle, missingTime);
            return 3;
        }
        const int merged = importReports(db, path, totalReports, reportsBefore, reportsDone, created);
        m_document->setDeletedCounts(deletedImages, deletedDictations);
        return merged != 0 ? 3 : 0;
    }();
    if (fileBeingImportedIsCut())
        return NotWhole;
    if (connection.limitReached()) {
        showWarning(tr("Synchronisationsfehler"),
                    tr("Der Import der Austauschdatei \n%1\nwurde abgebrochen, da das Lesen der Datei zu "
                       "lange dauerte.\nDie Datei wurde nicht gelöscht.")
                        .arg(path));
        return 3;
    }
    return result;
}

// --- the run over a folder -------------------------------------------------------

void MXVReportSynchronisation::setProgressText(const QString& text)
{
    m_progressText = text;
    m_progressTexts.append(text);
    if (m_progressBox)
        m_progressBox->setText(text);
    processGuiEvents();
}

int MXVReportSynchronisation::importExchangeFiles(const QString& folder, const QStringList& fileNames,
                                                  bool* masterDataImported)
{
    if (fileNames.isEmpty())
        return 0;
    // Shown, never executed: the run goes on while it keeps the user out of other windows.
    m_progressBox =
        MXVMessageBox::notice(g_mainWindowWidget, tr("Cloud Synchronisation"),
                              tr("Cloud-Synchronisation läuft."), kSyncIcon, Qt::ApplicationModal);
    WaitCursorGuard waitCursor;

    auto pathOf = [&](const QString& name) {
        return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
    };
    // Counting pass: a file that does not open or is no plain exchange file counts nothing.
    QList<int> counts;
    int totalReports = 0;
    for (const QString& name : fileNames) {
        int count = 0;
        {
            ExchangeConnection connection(pathOf(name), m_statementStepLimit);
            if (connection.isOpen() && hasPlainSchema(connection.db()))
                count = int(qBound<qint64>(
                    0, firstValue(connection.db(), QStringLiteral("SELECT COUNT(*) as cnt FROM entry")),
                    1000000000));
        }
        counts << count;
        totalReports += count;
    }

    QStringList imported;
    QStringList failed;
    QStringList waiting;
    int reportsBefore = 0;
    bool abort = false;
    for (int i = 0; i < fileNames.size(); ++i) {
        const QString& name = fileNames.at(i);
        if (abort) {
            failed << name;
            reportsBefore += counts.at(i);
            continue;
        }
        const QString path = pathOf(name);
        const int resultsBefore = m_results.size();
        int reportsDone = 0;
        bool fileMasterData = false;
        const int result =
            processExchangeFile(path, totalReports, reportsBefore, &reportsDone, &fileMasterData);
        if (fileMasterData)
            *masterDataImported = true;
        if (result == NotWhole) {
            // Imported by a later run, once the client has written all of it.
            waiting << name;
            reportsBefore += counts.at(i);
        } else if (result == Gone) {
            // Imported elsewhere: nothing of it is this run's business.
            reportsBefore += counts.at(i);
        } else if (result == 1) {
            showWarning(
                tr("Synchronisationsfehler"),
                tr("Aufgrund von Fehlern beim Import der Austauschdatei \n%1.\nwurde die Synchronisation "
                   "abgebrochen.\nBitte wenden Sie sich an den Support.")
                    .arg(path));
            failed << name;
            abort = true;
            reportsBefore += counts.at(i);
        } else if (result != 0) {
            failed << name;
            reportsBefore += counts.at(i);
        } else {
            // A report that ended in a database error exists only in the file: it stays.
            bool complete = true;
            for (int r = resultsBefore; r < m_results.size(); ++r)
                complete = complete && m_results.at(r)->status() != DatabaseError;
            (complete ? imported : failed) << name;
            reportsBefore += reportsDone;
        }
    }
    m_progressBox.reset();
    waitCursor.stop();

    const QString text = resultText(imported, failed, m_results, waiting);
    if (!text.isEmpty()) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Information;
        request.title = tr("Ergebnis der Synchronisation");
        request.text = text;
        request.buttons = QMessageBox::Ok;
        request.windowIcon = kSyncIcon;
        MXVMessageBox::show(g_mainWindowWidget, request);
    }
    clearResults();

    // The files go once the diary holding their reports has been saved.
    for (const QString& name : qAsConst(imported))
        m_document->deleteAfterNextSave(pathOf(name), readState(pathOf(name)));
    emit m_document->showUserIds(m_document);
    return 0;
}

QString MXVReportSynchronisation::resultText(const QStringList& imported, const QStringList& failed,
                                             const QList<MXVReportSynchronisationResult*>& results,
                                             const QStringList& waiting)
{
    QString text;
    if (!failed.isEmpty() || !waiting.isEmpty()) {
        text += failed.isEmpty()
                    ? tr("Nicht alle Austauschdateien konnten importiert werden.\n\n")
                    : tr("Aufgrund eines Import-Fehlers konnten nicht alle Austauschdateien importiert "
                         "werden.\n\n");
        if (!imported.isEmpty()) {
            text += tr("Folgende Austauschdateien wurden importiert:\n\n");
            for (const QString& name : imported)
                text += QStringLiteral("%1\n").arg(QFileInfo(name).fileName());
            text += QLatin1Char('\n');
        }
        text += tr("\nFolgende Austauschdateien wurden nicht oder nur teilweise importiert:\n\n");
        for (const QString& name : failed)
            text += QStringLiteral("%1\n").arg(QFileInfo(name).fileName());
        for (const QString& name : waiting)
            text += tr("%1 (noch nicht vollständig)\n").arg(QFileInfo(name).fileName());
        if (!waiting.isEmpty())
            text += tr("\nAustauschdateien, die noch nicht vollständig sind, werden noch geschrieben oder "
                       "wurden nicht ganz übertragen. Sie werden importiert, sobald sie vollständig sind.\n");
        text += QStringLiteral("\n\n");
    }
    const struct
    {
        int status;
        const char* heading;
    } groups[] = {
        {Imported, QT_TR_NOOP("Folgende Bauberichte wurden erfolgreich importiert:\n\n")},
        {LockedInDiary,
         QT_TR_NOOP(
             "Folgende Bauberichte wurden nicht importiert, da der Baubericht abgeschlossen ist:\n\n")},
        {DatabaseError,
         QT_TR_NOOP("Folgende Bauberichte wurden aufgrund von Datenbankfehlern nicht importiert:\n\n")},
        {OutdatedVersion,
         QT_TR_NOOP("Folgende Bauberichte wurden nicht importiert, da bereits eine aktuellere "
                    "Version des Berichts importiert wurde:\n\n")},
        {DeletedInDiary, QT_TR_NOOP("Folgende Bauberichte wurden nicht importiert, da sie bereits gelöscht "
                                    "wurden:\n\n")}};
    for (const auto& group : groups) {
        QString lines;
        for (const MXVReportSynchronisationResult* result : results) {
            if (result->status() != group.status)
                continue;
            const QString number = displayNumber(result->number());
            const QString userId = result->userId();
            if (group.status == Imported) {
                const QString newNumber =
                    result->newNumber().isEmpty() ? number : displayNumber(result->newNumber());
                lines +=
                    userId.isEmpty()
                        ? tr("Bericht %1 als Bericht %2 \n").arg(number, newNumber)
                        : tr("Bericht %1-%2 als Bericht %3-%4 \n").arg(number, userId, newNumber, userId);
            } else {
                lines += userId.isEmpty() ? tr("Bericht %1\n").arg(number)
                                          : tr("Bericht %1-%2\n").arg(number, userId);
            }
        }
        if (!lines.isEmpty())
            text += tr(group.heading) + lines + QLatin1Char('\n');
    }
    return text;
}

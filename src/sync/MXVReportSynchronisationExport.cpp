// The master-data exchange file (.mdd) that carries a diary's project, company
// lists and locked reports to the mobile app, and its placements: the cloud
// folder, beside the diary for a USB transfer, a memory card, an e-mail.
#include "sync/MXVReportSynchronisation.h"

#include "common/CBtSettings.h"
#include "common/ChosenFile.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlScript.h"
#include "document/SyncFileVersion.h"
#include "platform/DurableFile.h"
#include "platform/FileManagerReveal.h"
#include "sync/MXVSynchronisationMailDialog.h"
#include "sync/TableRowCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Name of the connection that writeMasterDataFile adds for the export database and removes again
// once the QSqlDatabase handle has left its scope.
const char* const ConnectionName = "MD_EXCHANGE_DB";
// Qt resource holding the SQL script that exportMasterData runs to lay out the empty tables of the
// exchange file.
const char* const SchemaScript = ":/MXVDatabase/Resources/masterdataDB_create.sql";
const char* const UsbIcon = ":/MXVMainWindow/Resources/3 Synch/13-synchronisieren-usb.ico";
const char* const SdCardIcon = ":/MXVMainWindow/Resources/3 Synch/12-synchronisieren-sd.ico";

// A function-local static is built on first use, so it never depends on static initialisation
// order; it is shared by every instance, and setMasterDataHook replaces it for all later exports.
MXVReportSynchronisation::MasterDataHook& masterDataHook()
{
    static MXVReportSynchronisation::MasterDataHook hook;
    return hook;
}

// Calls the hook with the step just reached and the connection being written, and does nothing
// while the hook is empty.
void runHook(MXVReportSynchronisation::MasterDataStep step, QSqlDatabase target)
{
    if (masterDataHook())
        masterDataHook()(step, target);
}

// Date-times land in the file in the form of the app's own exchange files.
QVariant dateTimeText(const QVariant& value)
{
    // A null value stays a null string, so the column gets NULL rather than an empty text.
    if (value.isNull())
        return QVariant(QVariant::String);
    const QDateTime time = value.toDateTime();
    // A value that does not convert to a valid date-time is passed on as its own text, unchanged.
    if (!time.isValid())
        return value.toString();
    // A valid time is written to the second, with no milliseconds and no time zone.
    return time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
}

void sqlError(const QString& text)
{
    MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), text);
}

// Removes what interrupted writes of the file left beside it: the temporary
// files and their journals, and the backup older writes kept while writing.
void removeLeftovers(const QString& path)
{
    // Temporaries carry a unique sibling name of the target (see writeMasterDataFile), so they are
    // found from the target path alone.
    DurableFile::removeStaleTemporaries({path});
    const QString backup = path + QStringLiteral(".bck");
    // Only a file or a link is removed; a folder of that name is left alone.
    if (QFileInfo(backup).isFile() || QFileInfo(backup).isSymLink())
        QFile::remove(backup);
    const QFileInfo info(path);
    const QDir folder(info.absolutePath());
    const QString journal = QStringLiteral("-journal");
    // Hidden and system entries are listed too, so journals that carry such attributes are still
    // found.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        // Stripping the "-journal" suffix gives the name of the database it belongs to; only
        // journals of this file's temporaries are removed, and those of unrelated files in the
        // folder stay.
        if (entry.endsWith(journal) &&
            DurableFile::isTemporaryOf(entry.left(entry.size() - journal.size()), info.fileName()))
            QFile::remove(folder.filePath(entry));
    }
}

} // namespace

void MXVReportSynchronisation::setMasterDataHook(MasterDataHook hook)
{
    // Passing an empty hook switches the calls in runHook off.
    masterDataHook() = std::move(hook);
}

QString MXVReportSynchronisation::masterDataFileName(const QString& diaryPath)
{
    // completeBaseName drops only the last suffix, so "site.a.bb2" gives "site.a.mdd".
    return QFileInfo(diaryPath).completeBaseName() + QStringLiteral(".mdd");
}

// Fills the target in two transactions: the schema is created and committed first, then the
// version, the diary name, the companies, the project rows and the locked reports are committed
// together. The function returns false at the first failure.
bool MXVReportSynchronisation::exportMasterData(QSqlDatabase target)
{
    const auto cannotCreate = [] {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"),
                                tr("Export-Datenbank konnte nicht erstellt werden!"));
        return false;
    };
    // For SQLite, opening creates the file; if it cannot be opened, cannotCreate shows the message
    // and yields false.
    if (!target.open())
        return cannotCreate();
    // Exclusive locking keeps the lock once it is taken until the connection closes, so no other
    // connection reads the half-written file.
    QSqlQuery(target).exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    // The file is a temporary, put in place only once complete: it needs no
    // journal beside it, whose name is 8 bytes longer than the file's and
    // may be more than the folder takes.
    QSqlQuery(target).exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));

    if (!target.transaction())
        return cannotCreate();
    QString errorText;
    const MXVSqlScript::Result script =
        MXVSqlScript::execute(target, QString::fromLatin1(SchemaScript), &errorText);
    // A missing resource rolls the schema transaction back before reporting that the database
    // could not be created.
    if (script == MXVSqlScript::ResourceMissing) {
        target.rollback();
        return cannotCreate();
    }
    if (script == MXVSqlScript::StatementFailed) {
        sqlError(errorText);
        return false;
    }
    if (!target.commit()) {
        sqlError(target.lastError().text());
        return false;
    }
    // The hook sees the committed, still empty schema before any data goes in.
    runHook(MasterDataStep::SchemaCreated, target);

    // The second transaction makes all data rows land in one commit or none.
    if (!target.transaction())
        return cannotCreate();
    if (!writeFileVersion(target))
        return false;
    // Only the diary's file name without its folder is written.
    if (!writeDatabaseName(target, QFileInfo(m_document->filepath()).fileName()))
        return false;
    QSqlDatabase diary = *MXVDocument::getDatabase();
    // A failed copy shows the generic creation message, not an SQL error text.
    if (!TableRowCopy::copyRows(diary, target, QStringLiteral("company"), QString()))
        return cannotCreate();
    runHook(MasterDataStep::CompaniesCopied, target);

    QSqlQuery project(diary);
    // Forward-only avoids caching the whole result while the rows are copied one by one.
    project.setForwardOnly(true);
    if (!project.exec(QStringLiteral("SELECT id, name, headline_left, headline_center, headline_right, "
                                     "footer_left, footer_center, footer_right, createdate FROM mxv"))) {
        sqlError(project.lastError().text());
        return false;
    }
    QSqlQuery insertProject(target);
    if (!insertProject.prepare(
            QStringLiteral("INSERT INTO mxv (id, name, headline_left, headline_center, headline_right, "
                           "footer_left, footer_center, footer_right, createdate) VALUES (:id, :name, "
                           ":headline_left, :headline_center, :headline_right, :footer_left, :footer_center, "
                           ":footer_right, :createdate)"))) {
        sqlError(insertProject.lastError().text());
        return false;
    }
    // Each row of the diary's mxv table becomes one row of the file; the prepared statement is
    // reused with fresh bindings for each row.
    while (project.next()) {
        insertProject.bindValue(QStringLiteral(":id"), project.value(0).toInt());
        const char* const texts[] = {":name",        ":headline_left", ":headline_center", ":headline_right",
                                     ":footer_left", ":footer_center", ":footer_right"};
        // There are 7 names in texts. Name i takes result column i+1; for example, i=0 binds
        // value(1), the name, to :name, and i=6 binds value(7), footer_right.
        for (int i = 0; i < 7; ++i)
            insertProject.bindValue(QLatin1String(texts[i]), project.value(i + 1).toString());
        insertProject.bindValue(QStringLiteral(":createdate"), dateTimeText(project.value(8)));
        if (!insertProject.exec()) {
            sqlError(insertProject.lastError().text());
            return false;
        }
    }

    QSqlQuery locked(diary);
    locked.setForwardOnly(true);
    // A NULL locked flag makes the comparison NULL, so such reports are left out, just like
    // unlocked ones.
    if (!locked.exec(QStringLiteral("SELECT id, user_id, creation_date FROM entry WHERE locked != 0"))) {
        sqlError(locked.lastError().text());
        return false;
    }
    QSqlQuery insertLocked(target);
    if (!insertLocked.prepare(QStringLiteral("INSERT INTO locked_reports (id, user_id, creation_date) "
                                             "VALUES (:id, :user_id, :creation_date)"))) {
        sqlError(insertLocked.lastError().text());
        return false;
    }
    while (locked.next()) {
        insertLocked.bindValue(QStringLiteral(":id"), locked.value(0).toInt());
        // user_id is bound as text, whatever its type in the diary.
        insertLocked.bindValue(QStringLiteral(":user_id"), locked.value(1).toString());
        insertLocked.bindValue(QStringLiteral(":creation_date"), dateTimeText(locked.value(2)));
        if (!insertLocked.exec()) {
            sqlError(insertLocked.lastError().text());
            return false;
        }
    }
    // The hook runs with every row written but not yet committed.
    runHook(MasterDataStep::BeforeCommit, target);

    if (!target.commit()) {
        sqlError(target.lastError().text());
        return false;
    }
    return true;
}

bool MXVReportSynchronisation::writeMasterDataFile(const QString& path)
{
    // Leftovers of earlier interrupted writes are cleared before a new temporary is made beside
    // the target.
    removeLeftovers(path);
    const QString temporary = DurableFile::uniqueSiblingName(path, QStringLiteral("rvz-tmp"));
    const QString connection = QString::fromLatin1(ConnectionName);
    bool ok = false;
    {
        QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        target.setDatabaseName(temporary);
        ok = exportMasterData(target);
        target.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok) {
        // The file is already closed here, so the hook gets an invalid connection.
        runHook(MasterDataStep::Written, QSqlDatabase());
        DurableFile::Result result;
        // The temporary is synced to disk before it replaces the target; if the sync fails, the
        // replace is skipped and the error names the temporary.
        if (!DurableFile::syncPath(temporary))
            result.errorText =
                tr("Die Datei %1 konnte nicht geschrieben werden.").arg(DurableFile::nativePath(temporary));
        else
            result = DurableFile::replace(temporary, path);
        if (!result.ok) {
            MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"),
                                    tr("Export-Datenbank konnte nicht erstellt werden!") + QLatin1Char('\n') +
                                        result.errorText);
            ok = false;
        }
    }
    // After any failure the temporary is deleted and the target keeps whatever it held before.
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

bool MXVReportSynchronisation::writeMasterDataToCloud(const QString& cloudFolder)
{
    // An empty folder fails silently, without a message.
    if (cloudFolder.isEmpty())
        return false;
    const QString path =
        QDir::toNativeSeparators(cloudFolder + QLatin1Char('/') + masterDataFileName(m_document->filepath()));
    if (!writeMasterDataFile(path))
        return false;
    // The diary's master-data-changed flag is cleared only after a successful write, so a failed
    // write leaves it set.
    m_document->clearMasterDataChanged();
    return true;
}

bool MXVReportSynchronisation::writeMasterDataForUsb()
{
    const QFileInfo diary(m_document->filepath());
    const QString fileName = masterDataFileName(diary.filePath());
    // The file goes next to the diary; for example, folder/site.bb2 gives folder/site.mdd.
    const QString path = QDir::toNativeSeparators(diary.absolutePath() + QLatin1Char('/') + fileName);
    if (!writeMasterDataFile(path)) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"),
                                tr("Der Stammdaten-Export konnte nicht durchgeführt werden!"));
        return false;
    }
    MXVMessageBox::Request hint;
    hint.icon = MXVMessageBox::Information;
    hint.title = tr("Datenbank-Export");
    hint.windowIcon = QString::fromLatin1(UsbIcon);
    hint.text =
        tr("Bitte verbinden Sie jetzt Ihr Gerät per USB-Kabel und verschieben Sie die Datei %1 auf das "
           "Gerät.")
            .arg(fileName);
    MXVMessageBox::show(g_mainWindowWidget, hint);
    // The file manager is opened on the new file so the user can move it to the device.
    FileManagerReveal::show(path);
    return true;
}

bool MXVReportSynchronisation::writeMasterDataToSdCard()
{
    const QString folder = sdCardExportFolder();
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::SaveFileName;
    request.caption = tr("Export-Ordner wählen");
    request.directory =
        QDir::toNativeSeparators(folder + QLatin1Char('/') + masterDataFileName(m_document->filepath()));
    request.filter = tr("Austauschdatei (*.mdd)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(g_mainWindowWidget, request);
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return false;
    const QString path = answer.paths.first();
    // The chosen folder is remembered before the checks below, even when the file is then refused.
    CBtSettings().setValue(QStringLiteral("manualSynch/sdCardExportDir"), QFileInfo(path).absolutePath());

    // Never into a folder, nor over one of the open diary's own files.
    const QString refusal = ChosenFile::refusal(path);
    if (!refusal.isEmpty()) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"), refusal);
        return false;
    }
    const QString failed = tr("Der Stammdaten-Export konnte nicht durchgeführt werden!");
    const QFileInfo existing(path);
    // Anything at the path that is not a regular file, such as a folder or a dangling link
    // (exists() is false but isSymLink() is true), is refused rather than replaced.
    if ((existing.exists() || existing.isSymLink()) && !existing.isFile()) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"), failed);
        return false;
    }
    if (!writeMasterDataFile(path)) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"), failed);
        return false;
    }
    MXVMessageBox::Request done;
    done.icon = MXVMessageBox::Information;
    done.title = tr("Stammdaten-Export");
    done.windowIcon = QString::fromLatin1(SdCardIcon);
    done.text = tr("Der Stammdaten-Export wurde erfolgreich durchgeführt.");
    MXVMessageBox::show(g_mainWindowWidget, done);
    return true;
}

bool MXVReportSynchronisation::writeMasterDataForMail(const QString& diaryPath)
{
    QString folder = MXVDocument::privateTempPath();
    // Falls back to the system temporary folder when the document offers no private one.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + masterDataFileName(diaryPath));
    const QFileInfo existing(path);
    // An old file of that name must go first; if it cannot be removed, the export stops with a
    // warning.
    if ((existing.exists() || existing.isSymLink()) && !QFile::remove(path)) {
        MXVMessageBox::warning(g_mainWindowWidget, tr("Stammdaten Export"),
                               tr("Der Stammdaten Export kann nicht durchgeführt werden.\nDie temporäre "
                                  "Export-Datei \n%1\nexistiert bereits und kann nicht gelöscht werden.")
                                   .arg(path));
        return false;
    }
    if (!writeMasterDataFile(path)) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"),
                                tr("Der Stammdaten-Export konnte nicht durchgeführt werden!"));
        return false;
    }
    // The document is told about the file, which it keeps as a temporary one.
    m_document->addTempFile(path);
    MXVSynchronisationMailDialog dialog(m_document, path, MXVSynchronisationMailDialog::MasterDataFile,
                                        g_mainWindowWidget);
    // Returns true only when the mail dialog is accepted.
    return dialog.exec() == QDialog::Accepted;
}

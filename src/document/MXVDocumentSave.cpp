// Saving a diary: the working copy is written back into the diary file (or a
// new file), with rotating backups. At every moment the diary path holds a
// complete diary: the new version is written to a temporary file beside it,
// synced, checked, and put in place with one atomic rename; backup slot 0 is
// a second name for the old version, never the old version moved away. The
// diary connection and its exclusive lock stay open through the whole save,
// so no other instance can take the working copy meanwhile.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "common/RunBeside.h"
#include "common/SettingsKeys.h"
#include "common/WaitCursor.h"
#include "document/DiarySnapshot.h"
#include "document/LockInfoFile.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/NamedConnection.h"
#include "document/RollbackCopy.h"
#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 sizeOf(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

bool samePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

std::function<void()>& saveHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& workingCopyPlacedHook()
{
    static std::function<void()> hook;
    return hook;
}

// Permission bits for the new version of target: those of the file it
// replaces, else those of the working copy.
int modeFor(const QString& target, const QString& workingCopy)
{
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 ||
        ::stat(QFile::encodeName(workingCopy).constData(), &st) == 0)
        return int(st.st_mode & 07777);
    return 0644;
}

// When the last name of a long diary goes, the kernel frees its pages and
// blocks there and then, which takes a good part of a copy's time. A backup
// the rotation drops is held open while its name goes, and let go beside the
// rest of the save: the files are the same, only the freeing runs apart.
class LastReference
{
public:
    explicit LastReference(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    LastReference(const LastReference&) = delete;
    LastReference& operator=(const LastReference&) = delete;
    ~LastReference()
    {
        release();
        if (m_worker.valid())
            m_worker.get();
    }
    void release()
    {
        if (m_fd < 0)
            return;
        m_worker = runBeside([fd = m_fd] { ::close(fd); });
        m_fd = -1;
    }

private:
    int m_fd;
    std::future<void> m_worker;
};

// Whether removeLogsBeside can remove what lies there, asked before anything
// is changed: a folder under such a name never goes. failed names it.
bool logBesideRemovable(const QString& path, QString* failed)
{
    for (const QString& beside : {RollbackCopy::logPath(path), RollbackCopy::journalPath(path)}) {
        const QFileInfo info(beside);
        if (info.isDir() && !info.isSymLink()) {
            *failed = beside;
            return false;
        }
    }
    return true;
}

} // namespace

// A POSIX write lock on SQLite's lock bytes (the pending and the reserved
// byte and the shared range, 1 GiB into the file). Another process's SQLite
// can then neither read nor write the file and takes it for held. The lock
// belongs to this process and the file, not its name: it goes with the file
// through a rename or a link. The locks this process's SQLite takes on the
// file later merge with it; the reserved byte stays locked throughout, so no
// other process can write the file or take it for unheld meanwhile.
bool MXVDocument::lockAsSqliteWriter(int fd)
{
    constexpr off_t PendingByte = 0x40000000;
    // The pending and the reserved byte, then the 510 bytes of the shared range.
    constexpr off_t LockBytes = 2 + 510;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = PendingByte;
    lock.l_len = LockBytes;
    int locked;
    do
        locked = ::fcntl(fd, F_SETLK, &lock);
    while (locked != 0 && errno == EINTR);
    return locked == 0;
}

namespace {

// Holds the diary that a save under a new name is about to write. Its
// working copy is made at once, empty and never over an existing one, and
// kept under SQLite's write lock: another instance that opens the diary
// meanwhile is told that it is in use, as for any diary held, instead of
// having the file replaced under its hands. The real working copy is renamed
// over it at the end. Nothing is ever written into it, and an empty working
// copy that nobody holds is known to hold nobody's work.
class TargetClaim
{
public:
    enum Outcome
    {
        Claimed,
        // Another instance holds the diary, or took it meanwhile.
        Taken,
        Failed
    };

    explicit TargetClaim(const QString& workingCopy) : m_path(workingCopy) {}
    ~TargetClaim() { release(false); }
    TargetClaim(const TargetClaim&) = delete;
    TargetClaim& operator=(const TargetClaim&) = delete;

    Outcome claim(QString* errorText)
    {
        const int fd =
            ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            *errorText = QString::fromLocal8Bit(::strerror(error));
            return error == EEXIST ? Taken : Failed;
        }
        m_identity = DurableFile::identityOf(fd);
        // Closed before SQLite locks the file: closing a descriptor would drop the lock.
        ::close(fd);
        m_connection = std::make_unique<NamedConnection>(
            QStringLiteral("SAVEASTARGET"), MXVDocument::existingFileUri(m_path),
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=0;QSQLITE_OPEN_URI"));
        bool locked = false;
        if (m_connection->isOpen()) {
            QSqlQuery query(m_connection->db());
            // The journal stays in memory: nothing of the claim lands beside it.
            locked = query.exec(QStringLiteral("PRAGMA journal_mode = MEMORY")) &&
                     query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"));
            if (!locked)
                *errorText = query.lastError().text();
        } else {
            *errorText = m_connection->errorText();
        }
        // Only the very file this save made: another instance may have put
        // its own in place meanwhile.
        if (DurableFile::identityOf(m_path) != m_identity) {
            release(false);
            return Taken;
        }
        if (!locked) {
            // A probe of another instance held it a moment. The empty file is
            // left: whoever finds it unheld removes it (isTargetTaken).
            release(false);
            return Taken;
        }
        m_claimed = true;
        return Claimed;
    }

    // The claimed file is still the one at the path (nobody removed or
    // replaced it behind the program's back).
    bool stillHeld() const { return m_claimed && DurableFile::identityOf(m_path) == m_identity; }

    // Lets the file go; with remove it goes too, while still held and only
    // when it is still the file this save made.
    void release(bool remove)
    {
        if (remove && m_claimed && DurableFile::identityOf(m_path) == m_identity)
            ::unlink(QFile::encodeName(m_path).constData());
        if (m_connection) {
            if (m_connection->isOpen())
                QSqlQuery(m_connection->db()).exec(QStringLiteral("ROLLBACK TRANSACTION"));
            m_connection.reset();
        }
        m_claimed = false;
    }

private:
    QString m_path;
    DurableFile::FileIdentity m_identity;
    std::unique_ptr<NamedConnection> m_connection;
    bool m_claimed = false;
};

} // namespace

void MXVDocument::setSaveHook(std::function<void()> hook)
{
    saveHook() = std::move(hook);
}

void MXVDocument::setWorkingCopyPlacedHook(std::function<void()> hook)
{
    workingCopyPlacedHook() = std::move(hook);
}

void MXVDocument::workingCopyPlaced()
{
    if (workingCopyPlacedHook())
        workingCopyPlacedHook()();
}

bool MXVDocument::lockWorkingCopy()
{
    {
        QSqlQuery query(*getDatabase());
        query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    }
    // The first write takes the exclusive lock again, as opening does.
    QString error;
    bool locked = false;
    if (!writeProbe(*getDatabase(), &error, &locked)) {
        qWarning() << "save: the working copy is not locked again:" << error;
        return false;
    }
    return true;
}

bool MXVDocument::reopenWorkingCopy()
{
    QString error;
    if (!openDiaryConnection(m_filepathWorkingCopy, &error)) {
        closeDiaryConnection();
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler"), error);
        return false;
    }
    if (!lockWorkingCopy()) {
        // Without its lock another instance could take the working copy over.
        closeDiaryConnection();
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler"),
                                tr("Die Datei\n%1\nkann nicht exklusiv geöffnet werden.")
                                    .arg(DurableFile::nativePath(m_filepathWorkingCopy)));
        return false;
    }
    resumeAfterSave();
    return true;
}

void MXVDocument::resumeAfterSave()
{
    m_stateValid = true;
    m_stateNew = false;
    createModels();
    emit documentOpened(this);
}

bool MXVDocument::writeOpenDiary(const QString& target, DurableFile::PendingCopy& pending)
{
    if (!m_stateValid)
        return false;
    // As a save takes it: everything the connection wrote, nothing half done.
    getDatabase()->commit();
    return writeSnapshot(target, pending);
}

bool MXVDocument::snapshotWorkingCopy(const QString& target, DurableFile::PendingCopy& pending)
{
    if (!writeSnapshot(target, pending))
        return false;
    if (saveHook())
        saveHook()();
    return true;
}

bool MXVDocument::writeSnapshot(const QString& target, DurableFile::PendingCopy& pending)
{
    auto refuse = [&](const QString& why) {
        qWarning() << "save:" << why;
        pending.discard();
        MXVMessageBox::critical(
            g_mainWindowWidget, tr("Dateifehler"),
            tr("Die geöffnete Datei konnte nicht gespeichert werden.\nDie Datei\n%1\nauf dem Datenträger ist "
               "unverändert.")
                .arg(DurableFile::nativePath(target)));
        return false;
    };
    // The working copy must still be the file the connection opened: one
    // deleted or replaced behind the program's back is no ground to save from.
    if (DurableFile::identityOf(m_filepathWorkingCopy) != m_workingCopyIdentity ||
        (m_workingCopyFd >= 0 && DurableFile::identityOf(m_workingCopyFd) != m_workingCopyIdentity))
        return refuse(
            QStringLiteral("the working copy %1 is not the file that was opened").arg(m_filepathWorkingCopy));
    const DurableFile::Result result = DiarySnapshot::write(*getDatabase(), m_workingCopyFd, target,
                                                            modeFor(target, m_filepathWorkingCopy), pending);
    if (!result.ok)
        return refuse(result.errorText);
    return true;
}

int MXVDocument::save(const QString& requestedPath)
{
    if (!m_stateValid)
        return SaveFailed;
    if (m_sampleProject) {
        MXVMessageBox::warning(g_mainWindowWidget, tr("Speichern"),
                               tr("Das Musterprojekt kann nicht gespeichert werden."));
        return SaveNotSaved;
    }

    // Saving as the open diary's own file is saving in place (its documents
    // database must not be replaced by itself).
    QString path = requestedPath;
    if (!path.isEmpty() && samePath(path, m_filepath))
        path.clear();
    // Another name must be no file of the open diary, and a name the diary's
    // own files can live beside; nothing is touched otherwise.
    if (!path.isEmpty()) {
        const QString refusal = saveAsRefusalText(path);
        if (!refusal.isEmpty()) {
            MXVMessageBox::warning(g_mainWindowWidget, tr("Speichern"), refusal);
            return SaveNotSaved;
        }
    }

    // Compaction hint.
    if (m_deletedImageCount >= 5 || m_deletedDictationCount >= 3) {
        const bool images = m_deletedImageCount >= 5;
        m_deletedImageCount = 0;
        m_deletedDictationCount = 0;
        QSettings settings;
        if (!settings.value(QLatin1String(SettingsKeys::DontShowCompactDbMsg), false).toBool()) {
            const QString rest =
                tr("\n\nDas Löschen von Daten führt zur Fragmentierung der Datenbank-Datei.\n"
                   "Durch das Bereinigen der Datenbank werden die Tabellendaten "
                   "zusammenhängend angeordnet und die Datenbankdatei-Struktur wird neu "
                   "organisiert.\nDieser Vorgang kann zu einer z.T. erheblichen Reduzierung "
                   "der Dateigröße führen.\n");
            MXVMessageBox::Request request;
            request.icon = MXVMessageBox::Information;
            request.title = tr("Speichern");
            request.text = (images ? tr("Es wurden mehrere Bilder gelöscht.")
                                   : tr("Es wurden mehrere Diktate "
                                        "gelöscht.")) +
                           rest;
            request.checkBoxText = tr("Diese Meldung nicht mehr anzeigen");
            request.checkBoxChecked = false;
            request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
            request.buttonTexts.insert(QMessageBox::Ok, tr("Datenbank bereinigen"));
            request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
            const QMessageBox::StandardButton answer = MXVMessageBox::show(g_mainWindowWidget, request);
            if (request.checkBoxChecked)
                settings.setValue(QLatin1String(SettingsKeys::DontShowCompactDbMsg), true);
            if (answer == QMessageBox::Ok && g_mainWindow)
                g_mainWindow->compactDatabase(false);
        }
    }

    // The current file version goes into the working copy.
    setFileVersion(QString::fromLatin1(kFileVersion));

    // Read-only diary file.
    if (path.isEmpty() && QFileInfo::exists(m_filepath) && !QFileInfo(m_filepath).isWritable()) {
        MXVMessageBox::warning(
            g_mainWindowWidget, tr("Speicher-Fehler"),
            tr("Sie können die Datei %1 nicht speichern, da sie keine Schreibrechte besitzen.\nWählen Sie im "
               "Menü 'Datei' den Menüpunkt 'Speichern unter',\num die Datei unter einem anderen Namen oder "
               "in "
               "einen anderen Ordner zu speichern.\n")
                .arg(DurableFile::nativePath(m_filepath)));
        return SaveNotSaved;
    }

    // Format warning.
    if (m_structureUpgraded) {
        const QMessageBox::StandardButton answer = MXVMessageBox::warning(
            g_mainWindowWidget, tr("Datei-Warnung"),
            tr("Das Dokument wurde mit einer früheren Programmversion erstellt.\nWenn Sie das Dokument jetzt "
               "speichern, wird es im aktuellen Dateiformat gespeichert.\nSie können das Dokument dann nicht "
               "mehr mit früheren Programmversionen bearbeiten.\n\nVorgang fortsetzen?"),
            QMessageBox::Ok | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return SaveNotSaved;
    }

    // The models go; the connection and its lock stay for the whole save.
    emit documentClosed(this);
    m_stateValid = false;
    deleteModels();
    getDatabase()->commit();
    startWaitCursor();
    processGuiEvents();

    return path.isEmpty() ? saveInPlace() : saveAs(path);
}

int MXVDocument::failSave(int icon, const QString& title, const QString& text)
{
    stopWaitCursor();
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Icon(icon);
    request.title = title;
    request.text = text;
    MXVMessageBox::show(g_mainWindowWidget, request);
    if (getDatabase()->isOpen())
        resumeAfterSave();
    else
        reopenWorkingCopy();
    return SaveFailed;
}

QString MXVDocument::heldTargetText(const QString& diaryPath)
{
    return tr("Die Datei\n%1\nist in Bearbeitung oder wurde nicht ordnungsgemäß geschlossen und kann "
              "nicht überschrieben werden.")
        .arg(DurableFile::nativePath(diaryPath));
}

bool MXVDocument::isTargetTaken(const QString& diaryPath)
{
    const QString workingCopy = workingCopyPath(diaryPath);
    removeAbandonedClaim(workingCopy);
    const QFileInfo info(workingCopy);
    return info.exists() || info.isSymLink();
}

void MXVDocument::removeAbandonedClaim(const QString& workingCopy)
{
    // An empty working copy that nobody holds is what a save under a new
    // name that was killed before its end left: it holds nobody's work.
    const QFileInfo info(workingCopy);
    if (info.isFile() && !info.isSymLink() && info.size() == 0 && !isWorkingCopyHeld(workingCopy))
        QFile::remove(workingCopy);
}

int MXVDocument::saveAs(const QString& newPath)
{
    // Every failure leaves the document on its old file and working copy.
    auto fail = [this](MXVMessageBox::Icon icon, const QString& title, const QString& text) {
        return failSave(icon, title, text);
    };

    const QString oldPath = m_filepath;
    const QString oldDocuments = oldPath.isEmpty() ? QString() : documentsDatabasePath(oldPath);
    const QString newDocuments = documentsDatabasePath(newPath);
    const QString newWorkingCopy = workingCopyPath(newPath);
    const QString newLockFile = LockInfoFile::pathFor(newPath);
    const bool hasOldDocuments = !oldDocuments.isEmpty() && QFileInfo::exists(oldDocuments);

    // A working copy of the target means someone holds that diary (or left
    // unsaved work in it): it is not overwritten under their hands.
    if (isTargetTaken(newPath))
        return fail(MXVMessageBox::Critical, tr("Dateifehler"), heldTargetText(newPath));
    // A folder under the name of the lock-info file can never be replaced by it.
    if (LockInfoFile::isFolder(newLockFile)) {
        return fail(MXVMessageBox::Critical, tr("Dateifehler"),
                    tr("Die Datei\n%1\nkann nicht gespeichert werden, da\n%2\nkeine gewöhnliche Datei ist.")
                        .arg(DurableFile::nativePath(newPath), DurableFile::nativePath(newLockFile)));
    }
    // What an interrupted save to this name left beside it goes now; a
    // temporary that another instance's save is still writing stays.
    DurableFile::removeStaleTemporaries({newPath, newWorkingCopy, newDocuments});

    // Space: the new file is complete before the old one at the target goes.
    QString volume;
    const qint64 available = DurableFile::freeBytes(QFileInfo(newPath).absolutePath(), &volume);
    if (available != -1) {
        const qint64 needed =
            2 * sizeOf(m_filepathWorkingCopy) + (hasOldDocuments ? sizeOf(oldDocuments) : 0);
        if (available - needed < 0) {
            return fail(MXVMessageBox::Critical, tr("Speicherplatz nicht ausreichend"),
                        tr("Auf dem Ziellaufwerk %1 steht nicht genügend Speicherplatz zur Verfügung, um das "
                           "Rivuvoroziz zu speichern.\nGeben Sie mindestens %2 MB Speicherplatz frei und "
                           "versuchen Sie es erneut.")
                            .arg(volume)
                            .arg((needed - available) / 1000000));
        }
    }

    // The target is held from here until its new working copy is in place:
    // an instance that opens it meanwhile is told it is in use.
    TargetClaim claim(newWorkingCopy);
    QString claimError;
    switch (claim.claim(&claimError)) {
    case TargetClaim::Taken:
        return fail(MXVMessageBox::Critical, tr("Dateifehler"), heldTargetText(newPath));
    case TargetClaim::Failed:
        qWarning() << "save as: the target is not held:" << claimError;
        return fail(MXVMessageBox::Critical, tr("Dateifehler"),
                    tr("Fehler beim Kopieren der Working Copy Datei."));
    case TargetClaim::Claimed:
        break;
    }
    // Whatever fails from here takes back only what this save made: the
    // claimed working copy and the lock-info file it wrote, each only while
    // it is still the file this save made (another instance that opened the
    // target after the claim was removed behind the program's back wrote
    // its own).
    bool wroteLockFile = false;
    LockInfoFile::Seen newLockInfo;
    auto takeBack = [&]() {
        if (wroteLockFile && newLockFile != m_lockFilePath)
            LockInfoFile::removeIfSeen(newLockFile, newLockInfo);
        claim.release(true);
    };

    // The lock-info file under the new name names the holder to anyone who
    // opens the target meanwhile.
    if (!LockInfoFile::write(newLockFile, &newLockInfo)) {
        takeBack();
        return fail(MXVMessageBox::Critical, tr("Dateifehler"),
                    tr("Fehler beim Kopieren der User Data Datei."));
    }
    wroteLockFile = true;

    // The new diary, then its documents database.
    DurableFile::PendingCopy diary;
    if (!snapshotWorkingCopy(newPath, diary)) {
        takeBack();
        stopWaitCursor();
        resumeAfterSave();
        return SaveFailed;
    }
    QString staleLog;
    if (!removeLogsBeside(newPath, &staleLog)) {
        diary.discard();
        takeBack();
        return fail(MXVMessageBox::Warning, tr("Dateifehler"),
                    tr("Löschen der Datei\n%1\n fehlgeschlagen.").arg(DurableFile::nativePath(staleLog)));
    }
    DurableFile::Result result = diary.commit();
    if (!result.ok) {
        qWarning() << "save as:" << result.errorText;
        takeBack();
        return fail(MXVMessageBox::Critical, tr("Dateifehler"),
                    tr("Fehler beim Kopieren der Working Copy Datei."));
    }
    QString notSynced = result.unsynced ? result.errorText : QString();
    if (hasOldDocuments) {
        result = DurableFile::copy(oldDocuments, newDocuments);
        if (!result.ok) {
            qWarning() << "save as:" << result.errorText;
            takeBack();
            return fail(MXVMessageBox::Critical, tr("Dateifehler"),
                        tr("Fehler beim Kopieren der Dokumente Datenbank."));
        }
    } else if (QFileInfo::exists(newDocuments) && !QFile::remove(newDocuments)) {
        // It belongs to the diary that was just replaced.
        takeBack();
        return fail(
            MXVMessageBox::Critical, tr("Dateifehler"),
            tr("Die Datei\n%1\nkonnte nicht gelöscht werden.").arg(DurableFile::nativePath(newDocuments)));
    }

    // The new working copy; the saved diary is not held by anyone, so it is
    // copied as a file. It is prepared now and put in place over the claim
    // at the last moment, locked before it has its name: there is no moment
    // in which another instance finds it there and unheld, takes it for a
    // leftover and opens the diary too.
    DurableFile::PendingCopy working;
    result = working.prepare(newPath, newWorkingCopy, false);
    if (result.ok && !lockAsSqliteWriter(working.descriptor())) {
        result.ok = false;
        result.errorText = QString::fromLocal8Bit(::strerror(errno));
    }
    if (!result.ok || !claim.stillHeld()) {
        qWarning() << "save as:"
                   << (result.ok ? QStringLiteral("the claim on the target is lost") : result.errorText);
        working.discard();
        takeBack();
        return fail(MXVMessageBox::Critical, tr("Dateifehler"),
                    tr("Fehler beim Kopieren der Working Copy Datei."));
    }

    // The connection moves to the new working copy. The old one is first
    // renamed out of the way while still held, so that no other instance can
    // take it for a leftover in the moment between close and reopen.
    const QString oldWorkingCopy = m_filepathWorkingCopy;
    const QString aside = DurableFile::uniqueSiblingName(oldWorkingCopy, QStringLiteral("rvz-tmp"));
    if (!DurableFile::replace(oldWorkingCopy, aside).ok) {
        working.discard();
        takeBack();
        return fail(MXVMessageBox::Critical, tr("Dateifehler"),
                    tr("Fehler beim Kopieren der Working Copy Datei."));
    }
    closeDiaryConnection();
    // The lock goes with the file through the rename, and with its
    // descriptor to the diary connection, until that has taken its own.
    int heldFd = -1;
    result = working.commitKeepingOpen(&heldFd);
    if (result.ok)
        workingCopyPlaced();
    QString error;
    const bool reopened =
        result.ok && openDiaryConnection(newWorkingCopy, &error, false, heldFd) && lockWorkingCopy();
    // The claimed file is gone (replaced) or still to be taken back.
    if (!reopened) {
        qWarning() << "save as: the new working copy does not open:"
                   << (result.ok ? error : result.errorText);
        closeDiaryConnection();
        // The new working copy goes with the lock-info file, unless another
        // instance took it over meanwhile: then both are that one's.
        const bool takenOver = result.ok && isWorkingCopyHeld(newWorkingCopy);
        if (result.ok && !takenOver)
            QFile::remove(newWorkingCopy);
        if (takenOver)
            wroteLockFile = false;
        takeBack();
        DurableFile::move(aside, oldWorkingCopy);
        return fail(MXVMessageBox::Critical, tr("Datenbankfehler"),
                    tr("Die Datei\n%1\nkann nicht exklusiv geöffnet werden.")
                        .arg(DurableFile::nativePath(newWorkingCopy)));
    }
    claim.release(false);
    QFile::remove(aside);

    // Everything is in place: the document moves to the new file.
    // The old lock-info file only while it is the one this instance left
    // there: another instance may have opened the old diary the moment its
    // working copy left its name.
    if (!m_lockFilePath.isEmpty() && m_lockFilePath != newLockFile)
        LockInfoFile::removeIfSeen(m_lockFilePath, m_lockInfo);
    m_filepath = newPath;
    m_openedPath.clear();
    m_filepathWorkingCopy = newWorkingCopy;
    m_lockFilePath = newLockFile;
    m_lockInfo = newLockInfo;

    // The old file keeps its documents as they were at its last save (or,
    // when that save could not commit them, all of them).
    if (!oldPath.isEmpty() && m_documentsCommitPending)
        keepDocumentsDatabase(oldPath);
    else if (!oldPath.isEmpty())
        revertDocumentsDatabase(oldPath);
    return finishSave(notSynced);
}

int MXVDocument::saveInPlace()
{
    auto fail = [this](MXVMessageBox::Icon icon, const QString& title, const QString& text) {
        return failSave(icon, title, text);
    };

    const QString path = m_filepath;
    if (path.isEmpty())
        return fail(MXVMessageBox::Critical, tr("interner Fehler"), tr("Dateiname fehlt."));

    // Slot 0 is a hard link to the diary where the file system
    // allows it, else a copy that needs room of its own.
    const int slotCount = numberOfBackups(5);
    const bool hasDiary = QFileInfo::exists(path);
    QString pendingSlot;
    bool slotIsCopy = false;
    // What can fail before anything is changed is asked first: a log or
    // journal beside the diary that cannot go.
    QString staleLog;
    if (hasDiary && !logBesideRemovable(path, &staleLog))
        return fail(MXVMessageBox::Warning, tr("Dateifehler"),
                    tr("Löschen der Datei\n%1\n fehlgeschlagen.").arg(DurableFile::nativePath(staleLog)));
    // A diary that SQLite reads with a log or a hot journal beside it
    // (another tool's) is kept in slot 0 whole, as a copy in the rollback
    // journal mode, rolled back as SQLite would.
    std::optional<RollbackCopy> wholeDiary;
    if (slotCount >= 1 && hasDiary && RollbackCopy::needsCopy(path)) {
        wholeDiary.emplace(path, QStringLiteral("backup"));
        if (!privateCopyMade(*wholeDiary, path, false)) {
            stopWaitCursor();
            resumeAfterSave();
            return SaveFailed;
        }
    }
    if (slotCount >= 1 && hasDiary) {
        pendingSlot = DurableFile::uniqueSiblingName(path, QStringLiteral("rvz-slot"));
        if (wholeDiary || !DurableFile::link(path, pendingSlot).ok) {
            slotIsCopy = true;
        }
    }
    auto dropPendingSlot = [&]() {
        if (!pendingSlot.isEmpty() && !slotIsCopy)
            QFile::remove(pendingSlot);
    };

    // The backup this save drops: slot 0 once the diary was saved since it
    // was opened (or a failed save moved the backups up), else the oldest slot.
    const bool rotated = m_stateSaved || m_backupsRotated;
    const QString droppedSlot =
        slotCount >= 1 && hasDiary ? backupSlotPath(path, rotated ? 0 : slotCount - 1) : QString();

    QString volume;
    const qint64 available = DurableFile::freeBytes(QFileInfo(path).absolutePath(), &volume);
    if (available != -1) {
        const qint64 freed = droppedSlot.isEmpty() ? 0 : sizeOf(droppedSlot);
        // A slot copied from the rolled-back copy needs that copy's size.
        const qint64 needed = sizeOf(m_filepathWorkingCopy) +
                              (slotIsCopy ? sizeOf(wholeDiary ? wholeDiary->fileToRead() : path) : 0);
        if (available + freed - needed < 0) {
            dropPendingSlot();
            return fail(MXVMessageBox::Critical, tr("Speicherplatz nicht ausreichend"),
                        tr("Auf dem Ziellaufwerk %1 steht nicht genügend Speicherplatz zur Verfügung, um das "
                           "Rivuvoroziz zu speichern.\nGeben Sie mindestens %2 MB Speicherplatz frei und "
                           "versuchen Sie es erneut.")
                            .arg(volume)
                            .arg((needed - available - freed) / 1000000));
        }
        // The new version is written before the rotation drops anything: one
        // that fits only in the dropped backup's room gets that room first.
        if (available < needed && freed > 0 && !QFile::remove(droppedSlot))
            qWarning() << "save: backup not dropped ahead:" << droppedSlot;
    }

    // The new version, complete and checked before anything is replaced.
    DurableFile::PendingCopy diary;
    if (!snapshotWorkingCopy(path, diary)) {
        dropPendingSlot();
        stopWaitCursor();
        resumeAfterSave();
        return SaveFailed;
    }

    // Backup rotation; slot 0 must exist before the diary is replaced.
    std::optional<LastReference> dropped;
    if (slotCount >= 1 && hasDiary) {
        dropped.emplace(droppedSlot);
        if (!makeBackupSlots(path, wholeDiary ? wholeDiary->fileToRead() : path, slotCount, pendingSlot,
                             slotIsCopy)) {
            dropPendingSlot();
            stopWaitCursor();
            resumeAfterSave();
            return SaveFailed;
        }
    }

    if (dropped)
        dropped->release();

    if (!removeLogsBeside(path, &staleLog)) {
        diary.discard();
        return fail(MXVMessageBox::Warning, tr("Dateifehler"),
                    tr("Löschen der Datei\n%1\n fehlgeschlagen.").arg(DurableFile::nativePath(staleLog)));
    }

    // The new version replaces the old one in one rename.
    const DurableFile::Result result = diary.commit();
    if (!result.ok) {
        qWarning() << "save:" << result.errorText;
        return fail(MXVMessageBox::Warning, tr("Dateifehler"),
                    tr("Kopieren der Datei\n%1\n fehlgeschlagen.")
                        .arg(DurableFile::nativePath(m_filepathWorkingCopy)));
    }
    return finishSave(result.unsynced ? result.errorText : QString());
}

bool MXVDocument::makeBackupSlots(const QString& path, const QString& slotSource, int slotCount,
                                  const QString& pendingSlot, bool slotIsCopy)
{
    const QString title = tr("Dateifehler");
    const QString renameText = tr("Umbenennen der Backup-Datei\n%1\n fehlgeschlagen.");
    const QString deleteText = tr("Löschen der Backup-Datei\n%1\n fehlgeschlagen.");

    if (slotIsCopy) {
        // No hard links here: a complete copy of the diary under the pending
        // name, with the diary's permission bits (a private copy has its own).
        DurableFile::PendingCopy copy;
        DurableFile::Result made = copy.prepare(slotSource, pendingSlot);
        struct stat diary;
        if (made.ok && slotSource != path && ::stat(QFile::encodeName(path).constData(), &diary) == 0 &&
            ::chmod(QFile::encodeName(copy.temporaryPath()).constData(), diary.st_mode & 07777) != 0)
            qWarning() << "save: slot 0 keeps the mode of" << slotSource;
        if (made.ok)
            made = copy.commitNew();
        if (!made.ok) {
            qWarning() << "save: slot 0 not made:" << made.errorText;
            MXVMessageBox::warning(g_mainWindowWidget, title, renameText.arg(DurableFile::nativePath(path)));
            return false;
        }
    }

    const bool rotated = m_stateSaved || m_backupsRotated;
    if (!rotated) {
        const QString oldest = backupSlotPath(path, slotCount - 1);
        if (QFileInfo::exists(oldest) && !QFile::remove(oldest))
            MXVMessageBox::warning(g_mainWindowWidget, title,
                                   deleteText.arg(DurableFile::nativePath(oldest)));
        for (int slot = slotCount - 1; slot >= 1; --slot) {
            const QString from = backupSlotPath(path, slot - 1);
            if (QFileInfo::exists(from) && !QFile::rename(from, backupSlotPath(path, slot)))
                MXVMessageBox::warning(g_mainWindowWidget, title,
                                       renameText.arg(DurableFile::nativePath(from)));
        }
        // Once slot 0 has moved up, a second rotation would drop one more
        // version: an attempt that fails from here on leaves it to the next
        // one to replace slot 0 only.
        m_backupsRotated = !QFileInfo::exists(backupSlotPath(path, 0));
    } else {
        const QString newest = backupSlotPath(path, 0);
        if (QFileInfo::exists(newest) && !QFile::remove(newest))
            MXVMessageBox::warning(g_mainWindowWidget, title,
                                   deleteText.arg(DurableFile::nativePath(newest)));
    }

    // The pending slot becomes slot 0. A first save never drops a slot 0 that
    // the rotation could not move up.
    const QString slotZero = backupSlotPath(path, 0);
    const DurableFile::Result placed =
        rotated ? DurableFile::replace(pendingSlot, slotZero) : DurableFile::move(pendingSlot, slotZero);
    if (!placed.ok) {
        qWarning() << "save: slot 0 not placed:" << placed.errorText;
        QFile::remove(pendingSlot);
        MXVMessageBox::warning(g_mainWindowWidget, title, renameText.arg(DurableFile::nativePath(path)));
        return false;
    }
    DurableFile::syncParentFolder(path);
    return true;
}

int MXVDocument::finishSave(const QString& notSynced)
{
    stopWaitCursor();
    m_structureExtended = false;
    QString documentsError;
    const bool documentsCommitted = commitDocumentsDatabase(&documentsError);
    m_documentsCommitPending = !documentsCommitted;
    // A documents database that cannot be read or written loses nothing of a
    // save without a document change: that is a plain save of the diary.
    const bool documentChangesLost = !documentsCommitted && m_documentChangesPending;
    backupSettings();
    for (const QString& file : qAsConst(m_tempFiles))
        QFile::remove(file);

    // A diary made by new gets its lock-info file now.
    if (m_lockFilePath.isEmpty()) {
        m_lockFilePath = LockInfoFile::pathFor(m_filepath);
        LockInfoFile::write(m_lockFilePath, &m_lockInfo);
    }

    m_stateSaved = true;
    m_backupsRotated = false;
    removeStaleDiaryTemporaries(m_filepath);
    resumeAfterSave();
    m_structureUpgraded = false;
    g_changedByUser = false;
    // The diary file now holds what these files brought.
    deleteFilesAfterSave();

    if (!notSynced.isEmpty()) {
        qWarning() << "save: not synced:" << notSynced;
        MXVMessageBox::warning(
            g_mainWindowWidget, tr("Speichern"),
            tr("Die Datei\n%1\nwurde gespeichert, konnte aber noch nicht vollständig auf den "
               "Datenträger geschrieben werden.\nPrüfen Sie den Datenträger, bevor Sie den "
               "Computer ausschalten.")
                .arg(DurableFile::nativePath(m_filepath)));
    }
    if (documentChangesLost) {
        // Said once: what stays pending is committed by a later save only if
        // the file can be written again, which nothing here can promise.
        m_documentChangesPending = false;
        MXVMessageBox::warning(
            g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
            tr("Die Datei wurde gespeichert. Die seit dem letzten Speichern hinzugefügten oder entfernten "
               "Dokumente konnten jedoch nicht in der Dokumente-Datenbank\n%1\ngespeichert werden:\n%2")
                .arg(DurableFile::nativePath(documentsDatabasePath(m_filepath)), documentsError));
    }
    if (m_documentsChanged)
        checkDocumentsDatabaseSize(true);
    return SaveDone;
}

void MXVDocument::removeStaleDiaryTemporaries(const QString& path)
{
    // A save (to this diary or another) killed while it wrote leaves its
    // temporary beside a diary that may never come to be; one still being
    // written is locked and stays.
    DurableFile::removeStaleTemporariesIn(QFileInfo(path).absolutePath(),
                                          {QStringLiteral(".bb2"), QStringLiteral(".bdd")});
}

void MXVDocument::deleteAfterNextSave(const QString& path, const DatabaseFileState& readState)
{
    if (path.isEmpty())
        return;
    // Read again, the file goes only as it was read last.
    for (auto& file : m_filesToDeleteAfterSave) {
        if (file.first == path) {
            file.second = readState;
            return;
        }
    }
    m_filesToDeleteAfterSave.append({path, readState});
}

QStringList MXVDocument::filesToDeleteAfterSave() const
{
    QStringList paths;
    for (const auto& file : m_filesToDeleteAfterSave)
        paths << file.first;
    return paths;
}

void MXVDocument::deleteFilesAfterSave()
{
    const auto files = m_filesToDeleteAfterSave;
    m_filesToDeleteAfterSave.clear();
    for (const auto& file : files) {
        const QString& path = file.first;
        // The log files of a file read in write-ahead mode go with it, and only with it.
        switch (removeIfUnchanged(path, file.second)) {
        case RemoveResult::Removed:
            break;
        case RemoveResult::Changed:
            // What came into it since it was read is imported the next time.
            qInfo() << "kept, changed since it was read:" << path;
            break;
        case RemoveResult::Failed:
            MXVMessageBox::warning(
                g_mainWindowWidget, QCoreApplication::translate("MXVReportSynchronisation", "Dateifehler"),
                QCoreApplication::translate("MXVReportSynchronisation",
                                            "Die importierte Austauschdatei\n%1\nkonnte nicht "
                                            "gelöscht werden.\nBitte löschen Sie diese Datei "
                                            "manuell.")
                    .arg(QDir::toNativeSeparators(path)));
            break;
        }
    }
}

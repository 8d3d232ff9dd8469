// Opening a diary: the diary file is never edited while it is open. It is
// copied to a working copy beside it that the diary connection holds under an
// exclusive lock, and a lock-info file names who holds it.
#include "document/MXVDocument.h"
#include "document/MXVSchema.h"

#include "common/MXVMessageBox.h"
#include "common/RunBeside.h"
#include "common/SettingsKeys.h"
#include "common/WaitCursor.h"
#include "document/DocumentsConnection.h"
#include "document/LockInfoFile.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/MXVSqlTableModel.h"
#include "document/NamedConnection.h"
#include "document/RollbackCopy.h"
#include "platform/DurableFile.h"
#include "platform/FileNameFit.h"
#include "platform/PlainFiles.h"
#include "platform/UserIdentity.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kProbeInsert = "INSERT INTO meta (KEY, VALUE) VALUES('dummy', 'dummy');";
const char* const kProbeDelete = "DELETE FROM meta WHERE KEY='dummy';";

// A short-lived connection, closed and removed by name on every way out.
class ProbeConnection
{
public:
    ProbeConnection(const QString& name, const QString& path, const QString& options) : m_name(name)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(options);
        m_open = m_db.open();
    }
    ~ProbeConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return m_db; }
    QString errorText() const { return m_db.lastError().text(); }

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_open = false;
};

// While it lives, SQLite reads the pages of the connection's database through
// a memory map instead of a system call for each page. The upgrade, the
// conversions and the repairs of an older diary read most of it; afterwards
// the connection reads as before, so that a medium that goes away while the
// diary is open gives an error the program can show, not a crash. It keeps
// a pointer to the diary connection, not a copy of it: a failed open closes
// and removes the connection meanwhile.
class MappedReads
{
public:
    explicit MappedReads(const QSqlDatabase* db) : m_db(db) { set(1 << 30); }
    ~MappedReads() { set(0); }
    MappedReads(const MappedReads&) = delete;
    MappedReads& operator=(const MappedReads&) = delete;

private:
    void set(qint64 bytes)
    {
        if (!m_db->isOpen())
            return;
        QSqlQuery query(*m_db);
        if (!query.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(bytes)))
            qWarning() << "open: mapped reads not set:" << query.lastError().text();
    }
    const QSqlDatabase* m_db;
};

// While it lives, no trigger runs on the connection: one that another tool put
// into a file would run on the program's own writes.
class TriggersOff
{
public:
    explicit TriggersOff(QSqlDatabase db) : m_handle(sqliteHandleOf(db))
    {
        if (m_handle &&
            sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &m_before) == SQLITE_OK)
            sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        else
            m_handle = nullptr;
    }
    ~TriggersOff()
    {
        if (m_handle)
            sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, m_before, nullptr);
    }
    TriggersOff(const TriggersOff&) = delete;
    TriggersOff& operator=(const TriggersOff&) = delete;

private:
    sqlite3* m_handle;
    int m_before = 1;
};

// The names of the file's triggers, as the file itself stores them.
bool triggerNames(QSqlDatabase db, QStringList* names, QString* errorText, QSqlError* error = nullptr)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"))) {
        *errorText = query.lastError().text();
        if (error)
            *error = query.lastError();
        return false;
    }
    while (query.next())
        *names << query.value(0).toString();
    return true;
}

// At most the first twenty names, one a line, so that a box that lists them
// keeps its buttons on the screen.
QString listedNames(const QStringList& names)
{
    constexpr int shown = 20;
    QStringList lines = names.mid(0, shown);
    if (names.size() > shown)
        lines << MXVDocument::tr("… und %1 weitere").arg(names.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

// Drops every trigger of the file in one transaction; dropped names them.
// SQLite drops a trigger by the name in its statement and deletes the stored
// row by that name as well: a row another tool renamed (letter case) stays
// and comes back with the next schema load. The file is read again, and any
// trigger left fails the drop.
bool dropTriggers(QSqlDatabase db, QStringList* dropped, QString* errorText)
{
    QStringList names;
    if (!triggerNames(db, &names, errorText))
        return false;
    if (names.isEmpty())
        return true;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN TRANSACTION"))) {
        *errorText = query.lastError().text();
        return false;
    }
    for (const QString& name : qAsConst(names)) {
        // A name cannot be bound: it is quoted, inner quotes doubled.
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!query.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(quoted))) {
            *errorText = query.lastError().text();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK TRANSACTION"));
            return false;
        }
    }
    if (!query.exec(QStringLiteral("COMMIT TRANSACTION"))) {
        *errorText = query.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK TRANSACTION"));
        return false;
    }
    QStringList left;
    if (!triggerNames(db, &left, errorText))
        return false;
    if (!left.isEmpty()) {
        *errorText = MXVDocument::tr("Die Datei enthält Trigger, die nicht von Rivuvoroziz stammen und nicht "
                                     "entfernt werden konnten:\n%1\nSie wird nicht geöffnet.")
                         .arg(listedNames(left));
        return false;
    }
    *dropped = names;
    return true;
}

// Busy or locked: another connection holds the file.
bool isLockedError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6);
}

// The file holds no database SQLite can read: not one at all, damaged, or
// not to be read from the disk. Busy, locked and the like are no such word.
bool isUnreadableFileError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_IOERR ||
                  code == SQLITE_CANTOPEN);
}

// SQLite reads the file, but not as a sound database: not one at all, or damaged.
bool isDamagedFileError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT);
}

// True when the file version is newer than the program's; anything unreadable is not.
bool isNewerVersion(const QString& fileVersion)
{
    if (fileVersion.isEmpty())
        return false;
    const QString program = QString::fromLatin1(MXVDocument::kFileVersion);
    bool ok[4] = {false, false, false, false};
    const int fileMajor = fileVersion.section(QLatin1Char('.'), 0, 0).toInt(&ok[0]);
    const int fileMinor = fileVersion.section(QLatin1Char('.'), 1, 1).toInt(&ok[1]);
    const int programMajor = program.section(QLatin1Char('.'), 0, 0).toInt(&ok[2]);
    const int programMinor = program.section(QLatin1Char('.'), 1, 1).toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return false;
    return fileMajor > programMajor || (fileMajor == programMajor && fileMinor > programMinor);
}

std::function<void()>& leftoverFoundHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void MXVDocument::setLeftoverFoundHook(std::function<void()> hook)
{
    leftoverFoundHook() = std::move(hook);
}

bool MXVDocument::writeProbe(QSqlDatabase db, QString* errorText, bool* locked, QSqlError* error)
{
    *locked = false;
    const TriggersOff triggersOff(db);
    QSqlQuery query(db);
    auto failed = [&]() {
        *errorText = query.lastError().text();
        *locked = isLockedError(query.lastError());
        if (error)
            *error = query.lastError();
        return false;
    };
    if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")))
        return failed();
    // A row left by an older program that was stopped half-way goes first.
    if (!query.exec(QString::fromLatin1(kProbeDelete)) || !query.exec(QString::fromLatin1(kProbeInsert)) ||
        !query.exec(QString::fromLatin1(kProbeDelete))) {
        failed();
        QSqlQuery rollback(db);
        rollback.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        return false;
    }
    if (!query.exec(QStringLiteral("COMMIT TRANSACTION"))) {
        failed();
        QSqlQuery rollback(db);
        rollback.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        return false;
    }
    return true;
}

bool MXVDocument::isDiaryDatabase(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN "
                           "('mxv', 'meta', 'entry')")) ||
        !query.next() || query.value(0).toInt() != 3)
        return false;
    // The program writes meta by these two columns (a file of another
    // program may have a table of that name with others).
    if (!query.exec(QStringLiteral("SELECT lower(name) FROM pragma_table_info('meta')")))
        return false;
    QStringList columns;
    while (query.next())
        columns << query.value(0).toString();
    return columns.contains(QLatin1String("key")) && columns.contains(QLatin1String("value"));
}

QString MXVDocument::workingCopyPath(const QString& diaryPath)
{
    // With room for the journal SQLite names after it.
    return FileNameFit::fittedPath(diaryPath, QStringLiteral(".workingcopy"), int(sizeof("-journal")) - 1);
}

bool MXVDocument::isWorkingCopyHeld(const QString& workingCopy)
{
    if (!QFileInfo::exists(workingCopy))
        return false;
    // No waiting: a holder keeps its lock for as long as it has the diary open.
    ProbeConnection probe(QStringLiteral("BTBLOCK"), existingFileUri(workingCopy),
                          QStringLiteral("QSQLITE_BUSY_TIMEOUT=0;QSQLITE_OPEN_URI"));
    if (!probe.isOpen())
        return false;
    QString probeError;
    bool inUse = false;
    return !writeProbe(probe.db(), &probeError, &inUse) && inUse;
}

bool MXVDocument::moveLeftoverAside(const QString& diaryPath, const QString& workingCopy,
                                    LeftoverReason reason, bool silent)
{
    QString target;
    if (!putLeftoverAside(diaryPath, workingCopy, &target, silent))
        return false;
    if (!silent)
        showLeftoverNotice(reason, target);
    return true;
}

bool MXVDocument::putLeftoverAside(const QString& diaryPath, const QString& workingCopy, QString* target,
                                   bool silent)
{
    // It may hold someone's unsaved work: it is put aside under a name of its
    // own, never deleted.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString tail = QStringLiteral(".leftover-workingcopy-") + stamp;
    DurableFile::Result moved;
    for (int n = 1; n < 1000; ++n) {
        *target =
            FileNameFit::fittedPath(diaryPath, n == 1 ? tail : tail + QLatin1Char('-') + QString::number(n));
        if (QFileInfo::exists(*target))
            continue;
        moved = DurableFile::move(workingCopy, *target);
        if (moved.ok || !QFileInfo::exists(*target))
            break;
    }
    if (!moved.ok) {
        qWarning() << "open: leftover working copy not moved:" << moved.errorText;
        if (!silent)
            MXVMessageBox::warning(
                g_mainWindowWidget, tr("Dateifehler"),
                tr("Verschieben der Datei\n%1\n fehlgeschlagen.").arg(DurableFile::nativePath(workingCopy)));
        return false;
    }
    return true;
}

void MXVDocument::showLeftoverNotice(LeftoverReason reason, const QString& target)
{
    QString why;
    QString outcome = tr("Die Datei wird ohne diese Änderungen geöffnet.");
    switch (reason) {
    case LeftoverReason::Damaged:
        why = tr("Eine beschädigte Arbeitskopie dieser Datei aus einer früheren Bearbeitung wurde gefunden.");
        break;
    case LeftoverReason::NotRegular:
        why = tr("Unter dem Namen der Arbeitskopie dieser Datei wurde etwas gefunden, das keine gewöhnliche "
                 "Datei ist.");
        break;
    case LeftoverReason::NoLockInfo:
        why = tr("Eine Arbeitskopie dieser Datei aus einer früheren Bearbeitung wurde gefunden; es ist "
                 "nicht bekannt, wer sie bearbeitet hat.");
        break;
    case LeftoverReason::OtherUser:
        why = tr("Eine Arbeitskopie dieser Datei aus einer früheren Bearbeitung durch einen anderen "
                 "Benutzer oder auf einem anderen Computer wurde gefunden.");
        break;
    case LeftoverReason::ReplacedFromCloud:
        why =
            tr("Eine Arbeitskopie dieser Datei aus einer früheren Bearbeitung wurde gefunden, als die Datei "
               "durch ihre Cloud-Kopie ersetzt wurde.");
        outcome = tr("Die Datei wird durch die Cloud-Kopie ersetzt.");
        break;
    }
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Datei öffnen");
    request.textFormat = Qt::PlainText;
    request.text = why + QLatin1Char('\n') +
                   tr("Sie kann ungespeicherte Änderungen enthalten und wurde deshalb nicht gelöscht, "
                      "sondern umbenannt in\n%1\n")
                       .arg(DurableFile::nativePath(target)) +
                   outcome;
    MXVMessageBox::show(g_mainWindowWidget, request);
}

// Holds a leftover working copy as SQLite holds a file it writes, through a
// descriptor of its own: other instances find it in use and neither take it
// over nor put it aside. No other descriptor of the file may be opened and
// closed in this process meanwhile (closing one drops this process's locks
// on the file), so it is judged by its status alone.
class MXVDocument::LeftoverHold
{
public:
    enum class Outcome
    {
        Held,
        // Another instance holds it.
        InUse,
        // Another file, or none, or one changed since it was judged.
        Changed,
        Failed
    };

    LeftoverHold() = default;
    ~LeftoverHold() { release(); }
    LeftoverHold(const LeftoverHold&) = delete;
    LeftoverHold& operator=(const LeftoverHold&) = delete;

    // Takes the file at path as judged is its status.
    Outcome take(const QString& path, const struct stat& judged, QString* errorText)
    {
        release();
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT || error == ELOOP || error == ENXIO || error == EISDIR)
                return Outcome::Changed;
            *errorText = QString::fromLocal8Bit(::strerror(error));
            return Outcome::Failed;
        }
        m_fd = fd;
        if (::fstat(fd, &m_taken) != 0 || !sameFile(m_taken, judged)) {
            release();
            return Outcome::Changed;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!MXVDocument::lockAsSqliteWriter(fd)) {
            release();
            return Outcome::InUse;
        }
        // The bytes held, read through the held descriptor itself.
        m_digest = contentDigest(fd, qint64(m_taken.st_size));
        if (m_digest.isEmpty()) {
            release();
            return Outcome::Changed;
        }
        return Outcome::Held;
    }

    bool isHeld() const { return m_fd >= 0; }

    // The name still holds the file held, with the bytes it had when it was
    // taken: times or attributes a cloud client touched meanwhile change
    // nothing. A file whose status has not changed at all since it was taken
    // was not written (every write sets its status-change time, which no
    // program can set back), so its bytes are read again only when something
    // touched it: the leftover is digested once on the usual way.
    bool isUnchanged(const QString& path) const
    {
        struct stat now;
        struct stat atName;
        if (m_fd < 0 || ::fstat(m_fd, &now) != 0 || !holdsSameFile(now, m_taken) ||
            ::lstat(QFile::encodeName(path).constData(), &atName) != 0 || !holdsSameFile(atName, m_taken))
            return false;
        return sameFile(now, m_taken) || contentDigest(m_fd, qint64(now.st_size)) == m_digest;
    }

    // The descriptor, with its lock, for the diary connection to keep.
    int handOver()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // What a file's status tells of it: which file, its size, its last change.
    static bool sameFile(const struct stat& a, const struct stat& b)
    {
        return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
               a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
               a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
               a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

private:
    // Which regular file, and as long.
    static bool holdsSameFile(const struct stat& a, const struct stat& b)
    {
        return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
               a.st_size == b.st_size;
    }

    int m_fd = -1;
    struct stat m_taken = {};
    QByteArray m_digest;
};

bool MXVDocument::reportMissingDiary(const QString& path)
{
    if (QFileInfo::exists(path))
        return false;
    MXVMessageBox::critical(g_mainWindowWidget, tr("Dateifehler"),
                            tr("Die Datei\n%1\nexistiert nicht.").arg(DurableFile::nativePath(path)));
    if (g_mainWindow)
        g_mainWindow->removeRecentFile(path);
    return true;
}

bool MXVDocument::open(const QString& chosenPath, bool* reportError)
{
    bool ignored = true;
    if (!reportError)
        reportError = &ignored;
    // A diary is opened as the file behind a link: that file's name decides
    // the names of the files kept beside it.
    const QFileInfo chosen(chosenPath);
    const QString clash = m_stateValid
                              ? QString()
                              : companionClashText(chosen.exists() ? chosen.canonicalFilePath() : chosenPath);
    if (!clash.isEmpty()) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Dateifehler"), clash);
        *reportError = false;
        return false;
    }
    // Another instance may take, release or change the diary while this one
    // looks at it or waits for the user's answer: the open then begins again
    // on the files as they are now. Only a few times: a diary that changes
    // hands without end is in use.
    constexpr int Attempts = 8;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        bool startOver = false;
        const bool opened = openOnce(chosenPath, reportError, &startOver);
        if (!startOver)
            return opened;
    }
    showInUse();
    *reportError = false;
    return false;
}

bool MXVDocument::openOnce(const QString& chosenPath, bool* reportError, bool* startOver)
{
    *reportError = true;
    m_structureExtended = false;
    clearMasterDataChanged();
    if (m_stateValid)
        return false;
    if (reportMissingDiary(chosenPath)) {
        *reportError = false;
        return false;
    }
    // A named pipe would block the first read of it for good, a device
    // would never end: only a regular file is opened as a diary.
    if (!isRegularFile(chosenPath))
        return false;
    // A diary opened through a link is the real file behind it: its working
    // copy, lock-info file, documents database and backups are named from
    // that file, and a save replaces that file, not the link.
    const QString path = QFileInfo(chosenPath).canonicalFilePath();
    if (!companionFilesAreRegular(path)) {
        *reportError = false;
        return false;
    }
    // The diary as this open judges it: after a question, the answer is
    // acted on only while it is still this file. Its bytes are read only
    // when a question comes, not on every open of a long diary.
    m_judgedDiary = DatabaseFileState::shapeOf(path);

    m_tempFiles.clear();
    m_removedTriggers.clear();
    m_lockInfo = LockInfoFile::Seen();
    m_lockFilePath = LockInfoFile::pathFor(path);
    WaitCursorGuard cursor;
    QString workingCopy = workingCopyPath(path);

    // A diary that SQLite reads with its write-ahead log or a hot rollback
    // journal is read whole (rolled back) from a private copy; its own files
    // stay as they are. Without that copy nothing is opened or changed.
    const RollbackCopy whole(path, QStringLiteral("diary"));
    if (!privateCopyMade(whole, path, true))
        return false;
    const QString source = whole.fileToRead();
    LeftoverHold leftover;
    switch (settleLeftoverWorkingCopy(path, workingCopy, reportError, &leftover)) {
    case OpenCheck::Proceed:
        break;
    case OpenCheck::StartOver:
        *startOver = true;
        return false;
    default:
        return false;
    }
    const bool recovering = leftover.isHeld();
    // Read first: the recovery notice must not offer a save the sample diary refuses.
    if (!readSampleProjectFlag(source))
        return false;
    if (recovering) {
        showRecoveryNotice();
        // Held all the while; only something other than this program could
        // have replaced or changed it meanwhile.
        if (!leftover.isUnchanged(workingCopy)) {
            *startOver = true;
            return false;
        }
    }

    bool madeWorkingCopy = false;
    if (recovering) {
        makeWritable(workingCopy);
        warnIfReadOnly(path);
        LockFailure failure;
        // The diary connection takes the leftover over with its lock.
        if (!takeLock(path, workingCopy, &failure, leftover.handOver())) {
            showLockFailure(failure);
            return abandonOpen(workingCopy, false);
        }
    } else {
        switch (copyCheckedDiary(path, source, workingCopy, reportError)) {
        case OpenCheck::Stop:
            return false;
        case OpenCheck::StartOver:
            *startOver = true;
            return false;
        case OpenCheck::Reopen: {
            cursor.stop();
            // The restored file is opened once; damaged again, that open ends.
            const bool opened = open(chosenPath, reportError);
            m_restoredErrorCopy.clear();
            return opened;
        }
        case OpenCheck::Proceed:
            break;
        }
        madeWorkingCopy = true;
    }

    m_filepath = path;
    m_openedPath = chosenPath;
    m_documentsCommitPending = false;
    m_filepathWorkingCopy = workingCopy;
    bool imported = false;
    bool photoRelationsAdded = false;
    {
        const MappedReads mapped(getDatabase());
        if (!upgradeAndImport(imported, photoRelationsAdded))
            return abandonOpen(workingCopy, madeWorkingCopy);
        startEditing(imported, photoRelationsAdded);
        // A crash leftover may name documents its session attached or removed.
        if (recovering)
            m_documentChangesPending = true;
    }
    cursor.stop();

    showOpenNotices(path);
    emit documentOpened(this);
    return true;
}

bool MXVDocument::companionFilesAreRegular(const QString& path)
{
    // SQLite reads a journal, log or log index beside the diary (and its
    // working copy) as soon as it opens the file: a named pipe there would
    // block it for good, a device would never end.
    for (const QString& file : {path, workingCopyPath(path)}) {
        const QString companion = irregularCompanion(file);
        if (companion.isEmpty())
            continue;
        MXVMessageBox::critical(g_mainWindowWidget, tr("Dateifehler"), notRegularFileText(path, companion));
        return false;
    }
    // A link or a named pipe under the name of the lock-info file is replaced
    // by the file the open writes; a folder cannot be.
    const QString lockInfo = LockInfoFile::pathFor(path);
    if (LockInfoFile::isFolder(lockInfo)) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Dateifehler"), notRegularFileText(path, lockInfo));
        return false;
    }
    return true;
}

QString MXVDocument::notRegularFileText(const QString& path, const QString& irregular)
{
    return tr("Die Datei\n%1\nkann nicht geöffnet werden, da\n%2\nkeine gewöhnliche Datei ist.")
        .arg(DurableFile::nativePath(path), DurableFile::nativePath(irregular));
}

void MXVDocument::showInUse()
{
    QStringList lines;
    QString text;
    if (LockInfoFile::read(m_lockFilePath, &lines)) {
        while (lines.size() < 4)
            lines.append(QString());
        text = tr("Die Datei konnte nicht geöffnet werden, da sie in Bearbeitung ist von\nUser: "
                  "%1\nComputer: %2\nseit dem %3 %4 Uhr.")
                   .arg(lines.at(0), lines.at(1), lines.at(2), lines.at(3));
    } else {
        text = tr("Die Datei konnte nicht geöffnet werden, da sie in Bearbeitung ist.");
    }
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Critical;
    request.title = tr("Datenbank in Bearbeitung");
    request.text = text;
    request.textFormat = Qt::PlainText;
    MXVMessageBox::show(g_mainWindowWidget, request);
}

bool MXVDocument::diaryStillAsJudged(const QString& path) const
{
    return m_judgedDiary.isHeldAt(path) && !existsNoFollow(workingCopyPath(path));
}

bool MXVDocument::holdJudgedDiary(const QString& path)
{
    const DatabaseFileState now = DatabaseFileState::of(path);
    if (!now.isValid() || !now.hasShapeOf(m_judgedDiary)) {
        m_judgedDiary = DatabaseFileState();
        return false;
    }
    m_judgedDiary = now;
    return true;
}

MXVDocument::OpenCheck MXVDocument::settleLeftoverWorkingCopy(const QString& path, const QString& workingCopy,
                                                              bool* reportError, LeftoverHold* hold)
{
    removeAbandonedClaim(workingCopy);
    if (!existsNoFollow(workingCopy))
        return OpenCheck::Proceed;

    // The lock-info file as it was judged together with the leftover: only
    // that file, with those bytes, goes with it. Another instance may open
    // the diary the moment the leftover has left its name (while the user
    // reads the notice, say) and write its own.
    LockInfoFile::Seen judgedLockInfo;
    auto removeLockInfo = [&]() {
        if (LockInfoFile::removeIfSeen(m_lockFilePath, judgedLockInfo))
            return true;
        MXVMessageBox::warning(
            g_mainWindowWidget, tr("Dateifehler"),
            tr("Löschen der Datei\n%1\n fehlgeschlagen.").arg(DurableFile::nativePath(m_lockFilePath)));
        m_lockFilePath.clear();
        return false;
    };
    // Put aside while it is held (the lock goes with the file through the
    // rename), then let go. The notice comes once the files are settled;
    // after it the open begins again on the files as they are then.
    auto putAside = [&](LeftoverReason reason, bool withLockInfo) {
        revertDocumentsDatabase(path);
        QString target;
        const bool moved = putLeftoverAside(path, workingCopy, &target, false);
        hold->release();
        if (!moved) {
            m_lockFilePath.clear();
            return OpenCheck::Stop;
        }
        if (withLockInfo && !removeLockInfo())
            return OpenCheck::Stop;
        showLeftoverNotice(reason, target);
        return OpenCheck::StartOver;
    };

    // A link, a named pipe, a folder: nothing SQLite could open as a working
    // copy, nor anyone's work. It is put aside as it is, never followed.
    if (!isRegularFileNoFollow(workingCopy)) {
        if (!existsNoFollow(workingCopy))
            return OpenCheck::Proceed;
        judgedLockInfo = LockInfoFile::seenAt(m_lockFilePath);
        return putAside(LeftoverReason::NotRegular, true);
    }

    if (leftoverFoundHook())
        leftoverFoundHook()();
    bool inUse = false;
    bool damaged = false;
    {
        // No waiting: a holder keeps its lock for as long as it has the diary open.
        // An existing file only: one deleted meanwhile must not come back empty.
        ProbeConnection probe(QStringLiteral("BTBLOCK"), existingFileUri(workingCopy),
                              QStringLiteral("QSQLITE_BUSY_TIMEOUT=0;QSQLITE_OPEN_URI"));
        QString probeError;
        QSqlError error;
        if (!probe.isOpen()) {
            probeError = probe.errorText();
            error = probe.db().lastError();
        } else if (writeProbe(probe.db(), &probeError, &inUse, &error)) {
            damaged = checkIntegrity(probe.db()) != QLatin1String("ok") || !isDiaryDatabase(probe.db());
        }
        if (!probe.isOpen() || (!probeError.isEmpty() && !inUse)) {
            if (isDamagedFileError(error) || (probe.isOpen() && !isDiaryDatabase(probe.db()))) {
                // SQLite cannot read it as a sound database, or it is no
                // diary of this program (another program's file, a meta
                // that is a view or has other columns): as damaged as one
                // that fails the integrity test.
                damaged = true;
            } else if (!existsNoFollow(workingCopy)) {
                // Its instance closed the diary meanwhile.
                return OpenCheck::StartOver;
            } else {
                // A read-only or full file is no sign of another holder.
                MXVMessageBox::warning(
                    nullptr, probe.isOpen() ? QStringLiteral("Datenbankfehler") : tr("Datenbankfehler"),
                    probeError);
                return OpenCheck::Stop;
            }
        }
    }
    if (inUse) {
        showInUse();
        *reportError = false;
        return OpenCheck::Stop;
    }

    // From here the leftover is held, as a new working copy is: no other
    // instance takes it over or puts it aside while this one decides and
    // the user reads the notice. It must still be the file judged.
    struct stat judged;
    if (::lstat(QFile::encodeName(workingCopy).constData(), &judged) != 0)
        return OpenCheck::StartOver;
    QString holdError;
    switch (hold->take(workingCopy, judged, &holdError)) {
    case LeftoverHold::Outcome::Held:
        break;
    case LeftoverHold::Outcome::InUse:
        showInUse();
        *reportError = false;
        return OpenCheck::Stop;
    case LeftoverHold::Outcome::Changed:
        return OpenCheck::StartOver;
    case LeftoverHold::Outcome::Failed:
        MXVMessageBox::warning(nullptr, QStringLiteral("Datenbankfehler"),
                               DurableFile::nativePath(workingCopy) + QStringLiteral(": ") + holdError);
        return OpenCheck::Stop;
    }

    // While the leftover is held, no other instance writes a lock-info file
    // of its own: the one there now belongs to the leftover.
    if (damaged) {
        judgedLockInfo = LockInfoFile::seenAt(m_lockFilePath);
        return putAside(LeftoverReason::Damaged, true);
    }
    // One that is there but no regular file cannot be read: as unreadable, it keeps the leftover.
    if (!existsNoFollow(m_lockFilePath))
        return putAside(LeftoverReason::NoLockInfo, false);
    QStringList lines;
    const bool readable = LockInfoFile::read(m_lockFilePath, &lines, 4, &judgedLockInfo);
    const QString user = UserIdentity::userName();
    const QString computer = UserIdentity::computerName();
    const bool decidable = readable && lines.size() >= 2 && !user.isEmpty() && !computer.isEmpty();
    if (decidable && (lines.at(0) != user || lines.at(1) != computer))
        return putAside(LeftoverReason::OtherUser, true);
    // Otherwise this user's crash leftover (or undecidable): it is kept, held.
    return OpenCheck::Proceed;
}

void MXVDocument::showRecoveryNotice()
{
    const QString keeping =
        m_sampleProject
            ? tr("Das Musterprojekt kann jedoch weder gespeichert noch mit 'Speichern unter' unter einem "
                 "anderen Namen gespeichert werden, daher kann dieser Stand nicht behalten werden.")
            : tr("Speichern Sie die Datei, wenn Sie diesen Stand behalten wollen.");
    MXVMessageBox::information(
        g_mainWindowWidget, tr("Datei öffnen"),
        tr("Die letzte Bearbeitung der Rivuvoroziz-Datei wurde nicht ordnungsgemäß abgeschlossen.\nDer "
           "letzte Bearbeitungsstand wird geöffnet. %1")
            .arg(keeping));
}

bool MXVDocument::readSampleProjectFlag(const QString& path)
{
    m_sampleProject = false;
    ProbeConnection probe(QStringLiteral("DEMOTEST"), path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!probe.isOpen()) {
        MXVMessageBox::warning(nullptr, tr("Datenbankfehler"), probe.errorText());
        return false;
    }
    QSqlQuery query(probe.db());
    query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), QStringLiteral("isdp"));
    if (query.exec() && query.next()) {
        bool ok = false;
        if (query.value(0).toInt(&ok) == 42 && ok)
            m_sampleProject = true;
    }
    return true;
}

MXVDocument::OpenCheck MXVDocument::copyCheckedDiary(const QString& path, const QString& source,
                                                     QString& workingCopy, bool* reportError)
{
    const QString plannedCopy = workingCopy;
    const OpenCheck checked = checkBeforeCopying(path, source, reportError);
    if (checked != OpenCheck::Proceed)
        return checked;
    // The integrity check reads the diary file on a thread of its own while
    // the working copy is made and the lock taken, whose first write waits for
    // the copy to reach the disk: on a long diary each takes a good part of
    // the open. Until the check has spoken, nothing is shown but a failed copy.
    // (Closing the descriptor the copy reads through drops the check's read
    // lock on the diary file; the program never writes a diary file in place,
    // it replaces it.)
    std::future<bool> check = runBeside([source]() { return isSoundDiaryFile(source); });
    int heldFd = -1;
    bool taken = false;
    if (!makeWorkingCopy(source, workingCopy, &heldFd, &taken)) {
        // Another instance opened the diary meanwhile: the next round tells
        // who holds it.
        check.wait();
        return taken ? OpenCheck::StartOver : OpenCheck::Stop;
    }
    makeWritable(workingCopy);
    LockFailure failure;
    bool locked = takeLock(path, workingCopy, &failure, heldFd);
    if (!check.get()) {
        // A damaged diary: nothing of this attempt stays while the user decides.
        abandonOpen(workingCopy, true);
        workingCopy = plannedCopy;
        const OpenCheck offered = offerBackupForDamagedDiary(path, reportError);
        if (offered != OpenCheck::Proceed)
            return offered;
        // The user opens the damaged file as it is: the one asked about.
        if (!diaryStillAsJudged(path))
            return OpenCheck::StartOver;
        if (!makeWorkingCopy(source, workingCopy, &heldFd, &taken))
            return taken ? OpenCheck::StartOver : OpenCheck::Stop;
        makeWritable(workingCopy);
        locked = takeLock(path, workingCopy, &failure, heldFd);
    }
    warnIfReadOnly(path);
    if (!locked) {
        showLockFailure(failure);
        abandonOpen(workingCopy, true);
        return OpenCheck::Stop;
    }
    return OpenCheck::Proceed;
}

bool MXVDocument::isSoundDiaryFile(const QString& path)
{
    // A connection of this thread's own, under a name no other check uses.
    const QString name = QStringLiteral("INTEGRITYTEST-%1").arg(quintptr(QThread::currentThreadId()), 0, 16);
    ProbeConnection probe(name, path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!probe.isOpen())
        return false;
    QSqlQuery query(probe.db());
    query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    query.finish();
    return checkIntegrity(probe.db()) == QLatin1String("ok");
}

MXVDocument::OpenCheck MXVDocument::checkBeforeCopying(const QString& path, const QString& source,
                                                       bool* reportError)
{
    bool newer = false;
    {
        ProbeConnection probe(QStringLiteral("VERSIONTEST"), source, QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!probe.isOpen()) {
            MXVMessageBox::warning(nullptr, tr("Datenbankfehler"), probe.errorText());
            return OpenCheck::Stop;
        }
        QSqlQuery query(probe.db());
        query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        if (query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'fileversion'")) && query.next())
            newer = isNewerVersion(query.value(0).toString());
        query.finish();
    }
    if (newer) {
        MXVMessageBox::critical(
            g_mainWindowWidget, tr("Datei öffnen"),
            tr("Die Datei kann nicht geöffnet werden, da sie mit einer neueren Programmversion erstellt "
               "wurde."));
        *reportError = false;
        return OpenCheck::Stop;
    }
    bool warned = false;
    if (!checkSpaceForWorkingCopy(path, source, &warned))
        return OpenCheck::Stop;
    // While the warning was read, another instance may have saved the diary:
    // what is copied must be the file as judged.
    if (warned && !DatabaseFileState::shapeOf(path).hasShapeOf(m_judgedDiary))
        return OpenCheck::StartOver;
    return OpenCheck::Proceed;
}

MXVDocument::OpenCheck MXVDocument::offerBackupForDamagedDiary(const QString& path, bool* reportError)
{
    if (!m_restoredErrorCopy.isEmpty()) {
        // Restored in this open and damaged again: another round would only
        // restore the same backup again and keep one more error copy.
        MXVMessageBox::critical(
            g_mainWindowWidget, tr("Beschädigte Datenbank-Datei"),
            tr("Die aus dem Backup wiederhergestellte Datei\n%1\nist ebenfalls beschädigt und wird nicht "
               "geöffnet.\nDie ursprüngliche Datei wurde umbenannt in %2.")
                .arg(DurableFile::nativePath(path), DurableFile::nativePath(m_restoredErrorCopy)));
        *reportError = false;
        return OpenCheck::Stop;
    }
    if (!holdJudgedDiary(path))
        return OpenCheck::StartOver;
    int backupCount = 0;
    std::shared_ptr<JudgedBackup> judged;
    const QString backup = findNewestSoundBackup(path, &backupCount, &judged);
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Critical;
    request.title = tr("Beschädigte Datenbank-Datei");
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Beschädigte Datei öffnen"));
    const QString head = tr("Die interne Struktur der Datenbank ist beschädigt.\nWenn Sie mit dieser "
                            "Datenbank weiterarbeiten, drohen Datenverluste!\n");
    const QString tail = tr("Wenn sie über Sicherungskopien dieser Datei verfügen, stellen Sie "
                            "diese wieder her.\nAnsonsten öffnen Sie die beschädigte Datei, kopieren "
                            "die Stammdaten in eine neue Datei und arbeiten mit dieser Datei weiter.");
    if (backup.isEmpty()) {
        request.text = head +
                       (backupCount > 0 ? tr("Die Backup-Dateien sind ebenfalls beschädigt. ")
                                        : tr("Es existieren keine Backup-Dateien. ")) +
                       tail;
        request.buttonTexts.insert(QMessageBox::Ok, tr("Abbrechen"));
        if (MXVMessageBox::show(g_mainWindowWidget, request) != QMessageBox::Cancel) {
            *reportError = false;
            return OpenCheck::Stop;
        }
        return OpenCheck::Proceed;
    }

    request.text =
        head + tr("Das neueste unbeschädigte Backup stammt vom %1.\nSoll dieses Backup "
                  "wiederhergestellt werden (empfohlen)?")
                   .arg(QLocale().toString(QFileInfo(backup).lastModified().date(), QLocale::ShortFormat));
    request.buttonTexts.insert(QMessageBox::Ok, tr("Backup wiederherstellen"));
    if (MXVMessageBox::show(g_mainWindowWidget, request) == QMessageBox::Cancel)
        return OpenCheck::Proceed;
    // While the question waited, another instance may have restored, edited
    // and saved the diary, or may hold it: the restore is only for the file
    // asked about.
    if (!diaryStillAsJudged(path))
        return OpenCheck::StartOver;
    QString errorCopy;
    QString message;
    if (restoreFromBackup(path, backup, errorCopy, message, judged.get()) == RestoreDone) {
        m_restoredErrorCopy = errorCopy;
        MXVMessageBox::information(g_mainWindowWidget, tr("Backup wiederherstellen"),
                                   tr("Die Datei wurde erfolgreich wiederhergestellt und wird jetzt "
                                      "geöffnet.\nDie beschädigte Datei wurde umbenannt in %2.")
                                       .arg(DurableFile::nativePath(errorCopy)));
        return OpenCheck::Reopen;
    }
    MXVMessageBox::information(g_mainWindowWidget, tr("Backup wiederherstellen"),
                               tr("Die Datei konnte nicht wiederhegestellt werden.\n") + message);
    return OpenCheck::Stop;
}

bool MXVDocument::checkSpaceForWorkingCopy(const QString& path, const QString& source, bool* warned)
{
    *warned = false;
    // Room for the working copy and, later, the save.
    QString volume;
    const qint64 available = DurableFile::freeBytes(QFileInfo(path).absolutePath(), &volume);
    if (available == -1)
        return true;
    const qint64 size = qMax(QFileInfo(path).size(), QFileInfo(source).size());
    if (available - size < 0) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Speicherplatz nicht ausreichend"),
                                tr("Auf dem Laufwerk %1 steht nicht genügend Speicherplatz zur Verfügung, "
                                   "um das Rivuvoroziz zu öffnen.\nGeben Sie mindestens %2 MB Speicherplatz "
                                   "frei und versuchen Sie es erneut.")
                                    .arg(volume)
                                    .arg((size - available) / 1000000));
        return false;
    }
    if (available < 3 * size) {
        *warned = true;
        MXVMessageBox::warning(g_mainWindowWidget, tr("Speicherplatz"),
                               tr("Sie sollten auf dem Laufwerk %1 Speicherplatz freigeben, da es sonst zu "
                                  "Problemen beim Speichern des Rivuvorozizs kommen kann.")
                                   .arg(volume));
    }
    return true;
}

bool MXVDocument::privateCopyMade(const RollbackCopy& copy, const QString& path, bool opening)
{
    if (!copy.failed())
        return true;
    if (copy.status() == RollbackCopy::Status::NoRoom) {
        // Whole megabytes, rounded up: a shortfall of a few bytes is no 0 MB.
        const qint64 missing = copy.bytesNeeded() - qMax<qint64>(0, copy.bytesAvailable());
        MXVMessageBox::critical(
            g_mainWindowWidget, tr("Speicherplatz nicht ausreichend"),
            (opening
                 ? tr("Im Ordner\n%1\nsteht nicht genügend Speicherplatz zur Verfügung, um die Datei\n%2\n"
                      "zu öffnen.\nGeben Sie mindestens %3 MB Speicherplatz frei und versuchen Sie es "
                      "erneut.")
                 : tr("Im Ordner\n%1\nsteht nicht genügend Speicherplatz zur Verfügung, um die Datei\n%2\n"
                      "zu speichern.\nGeben Sie mindestens %3 MB Speicherplatz frei und versuchen Sie es "
                      "erneut."))
                .arg(DurableFile::nativePath(copy.folder()), DurableFile::nativePath(path),
                     QString::number((missing + 999999) / 1000000)));
        return false;
    }
    MXVMessageBox::critical(g_mainWindowWidget, tr("Dateifehler"),
                            tr("Die Datei\n%1\nkonnte nicht in den Ordner\n%2\nkopiert werden.")
                                .arg(DurableFile::nativePath(path), DurableFile::nativePath(copy.folder())));
    return false;
}

bool MXVDocument::makeWorkingCopy(const QString& path, QString& workingCopy, int* heldFd, bool* taken)
{
    // The working copy appears complete or not at all, and never over one
    // that another instance made meanwhile. SQLite syncs it with the first
    // write when the lock is taken. It is locked before it has its name: no
    // other instance finds it there unheld, takes it for a leftover and
    // opens the diary too.
    *heldFd = -1;
    DurableFile::PendingCopy copy;
    DurableFile::Result copied = copy.prepare(path, workingCopy, false);
    if (copied.ok && !lockAsSqliteWriter(copy.descriptor())) {
        copied.ok = false;
        copied.errorText = QString::fromLocal8Bit(::strerror(errno));
        copy.discard();
    }
    if (copied.ok) {
        copied = copy.commitNewKeepingOpen(heldFd);
        if (copied.ok)
            workingCopyPlaced();
        else if (copied.error == EEXIST && taken) {
            *taken = true;
            return false;
        }
    }
    if (!copied.ok && m_sampleProject) {
        workingCopy = getFreeTempFile(QStringLiteral("bb2"));
        copied = DurableFile::copy(path, workingCopy, false);
    }
    if (!copied.ok) {
        qWarning() << "open: working copy not made:" << copied.errorText;
        MXVMessageBox::critical(g_mainWindowWidget, tr("Dateifehler"),
                                tr("Die Working Copy Datei konnte nicht erstellt werden."));
        return false;
    }
    return true;
}

void MXVDocument::warnIfReadOnly(const QString& path)
{
    if (QFileInfo(path).isWritable())
        return;
    MXVMessageBox::warning(
        g_mainWindowWidget, tr("Datei-Warnung"),
        tr("Sie haben keine Schreibrechte für die Datei %1.\nWenn Sie die Datei speichern wollen, können "
           "Sie dies nur unter einem anderen Namen oder in einen anderen Ordner.\nWählen Sie hierzu im "
           "Menü 'Datei' den Menüpunkt 'Speichern unter'.")
            .arg(DurableFile::nativePath(path)));
}

void MXVDocument::makeWritable(const QString& workingCopy)
{
    // A copy of a read-only diary gets write bits in addition to what it has.
    if (!QFileInfo(workingCopy).isWritable()) {
        QFile::setPermissions(workingCopy, QFile::permissions(workingCopy) | QFileDevice::WriteOwner |
                                               QFileDevice::WriteUser);
    }
}

void MXVDocument::showLockFailure(const LockFailure& failure)
{
    MXVMessageBox::warning(nullptr, failure.title, failure.text);
}

bool MXVDocument::takeLock(const QString& path, const QString& workingCopy, LockFailure* failure, int heldFd)
{
    // The diary connection; its first write takes the lock until it closes.
    QString openError;
    if (!openDiaryConnection(workingCopy, &openError, false, heldFd)) {
        *failure = {tr("Datenbankfehler"), openError};
        return false;
    }
    {
        QSqlQuery query(*getDatabase());
        query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        query.finish();
        QString probeError;
        bool locked = false;
        if (!writeProbe(*getDatabase(), &probeError, &locked)) {
            *failure = {QStringLiteral("SQL Error"), probeError};
            return false;
        }
        // The program's schema has no triggers; one that another tool put
        // into the diary would run on the program's own writes, emptying
        // tables without a word. They go before anything else is written.
        if (!dropTriggers(*getDatabase(), &m_removedTriggers, &probeError)) {
            *failure = {QStringLiteral("SQL Error"), probeError};
            return false;
        }
        // The documents database is written in place: its triggers go too,
        // before the open's import writes to it.
        if (!dropDocumentsTriggers(path, failure))
            return false;
        // A working copy in write-ahead mode (left by an older version) takes
        // in its log, so that the save writes the rollback journal mode.
        if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next() &&
            query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
            query.finish();
            if (!query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
                qWarning() << "open: the working copy stays in write-ahead mode:" << query.lastError().text();
        }
        query.finish();
    }

    // The diary is held from here: what an interrupted open or save left
    // beside it and its companion files can go.
    QStringList held = {path, workingCopyPath(path), documentsDatabasePath(path), m_lockFilePath};
    const int slotCount = qMax(8, numberOfBackups(5));
    for (int slot = 0; slot < slotCount; ++slot)
        held << backupSlotPath(path, slot);
    DurableFile::removeStaleTemporaries(held);
    removeStaleDiaryTemporaries(path);

    // Opening goes on without the lock-info file.
    if (!LockInfoFile::write(m_lockFilePath, &m_lockInfo))
        qWarning() << "open: lock-info file not written:" << m_lockFilePath;
    return true;
}

bool MXVDocument::dropDocumentsTriggers(const QString& path, LockFailure* failure)
{
    const QString documents = documentsDatabasePath(path);
    // None yet. One that cannot be opened (it, or a journal or log beside it,
    // is no regular file) or read (an interrupted copy, a full disk or a sync
    // client left no database there) is passed over: it keeps no one from
    // the diary, and the documents part reports it when a document is reached.
    if (!QFileInfo::exists(documents))
        return true;
    DocumentsConnection connection(documents);
    if (!connection.isOpen()) {
        qWarning() << "open: documents database passed over:" << connection.errorText();
        return true;
    }
    QString errorText;
    QStringList names;
    QSqlError readError;
    if (!triggerNames(connection.db(), &names, &errorText, &readError)) {
        if (isUnreadableFileError(readError)) {
            qWarning() << "open: documents database passed over:" << errorText;
            return true;
        }
    } else {
        const TriggersOff triggersOff(connection.db());
        QStringList dropped;
        if (dropTriggers(connection.db(), &dropped, &errorText)) {
            const QString file = QFileInfo(documents).fileName();
            for (const QString& name : qAsConst(dropped))
                m_removedTriggers << tr("%1 (in %2)").arg(name, file);
            return true;
        }
    }
    *failure = {tr("Datenbankfehler Dokumente-Datenbank"),
                DurableFile::nativePath(documents) + QLatin1Char('\n') + errorText};
    return false;
}

bool MXVDocument::upgradeAndImport(bool& imported, bool& photoRelationsAdded)
{
    if (!upgradeStructure(photoRelationsAdded))
        return false;
    createSectionIndexes();
    return importAttachedDocuments(m_filepath, imported);
}

void MXVDocument::startEditing(bool imported, bool photoRelationsAdded)
{
    createModels();
    m_stateValid = true;
    m_stateNew = false;
    m_stateSaved = false;
    m_backupsRotated = false;
    m_tempFolder = makeTempFileName();
    if (!m_tempFolder.isEmpty()) {
        if (QFileInfo(m_tempFolder).isFile())
            QFile::remove(m_tempFolder);
        if (!QDir().mkpath(m_tempFolder))
            qWarning() << "open: no temporary folder" << m_tempFolder;
    }
    readFileVersion();
    g_changedByUser = imported;
    m_documentsChanged = false;
    // The imported documents are pending until the first save.
    m_documentChangesPending = imported;
    repairDataAfterOpen(photoRelationsAdded);
}

void MXVDocument::showOpenNotices(const QString& path)
{
    if (g_mainWindow)
        g_mainWindow->setSyncButtonVisible(g_mainWindow->isAutoSyncFile(path));

    if (!m_sampleProject && getDocumentUsageFlags() != 0 && !QFileInfo::exists(documentsDatabasePath(path)))
        showMissingDocumentsNotice();

    if (!m_removedTriggers.isEmpty()) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Warning;
        request.title = tr("Datei öffnen");
        request.textFormat = Qt::PlainText;
        request.text = tr("Die Datei enthielt Trigger, die nicht von Rivuvoroziz stammen und beim Bearbeiten "
                          "Daten ändern oder löschen können. Sie wurden entfernt:\n%1\nBeim Speichern werden "
                          "sie auch aus der Datei entfernt.")
                           .arg(listedNames(m_removedTriggers));
        MXVMessageBox::show(g_mainWindowWidget, request);
    }

    // Unless the upgrade already told about the extended structure.
    if (m_structureUpgraded && !m_structureExtended) {
        MXVMessageBox::warning(
            g_mainWindowWidget, tr("Datei-Warnung"),
            tr("Sie öffnen ein Dokument, das mit einer früheren Programmversion erstellt wurde.\nWenn Sie "
               "das "
               "Dokument speichern, wird es im aktuellen Dateiformat gespeichert.\nSie können das Dokument "
               "dann nicht mehr mit früheren Programmversionen bearbeiten.\n"));
    }
}

bool MXVDocument::abandonOpen(const QString& workingCopy, bool madeWorkingCopy)
{
    // A failed open leaves nothing behind that it made itself; a recovered
    // working copy stays for the next attempt.
    deleteModels();
    // The lock-info file and then the working copy it made go while the
    // working copy is still held: another instance never finds it there
    // unheld and takes it for a crash leftover, and one that opens the
    // diary the moment it has gone keeps the lock-info file it writes.
    if (madeWorkingCopy) {
        if (m_lockInfo.isValid() && !m_lockFilePath.isEmpty())
            LockInfoFile::remove(m_lockFilePath);
        m_lockInfo = LockInfoFile::Seen();
        QFile::remove(workingCopy);
    }
    if (getDatabase()->isValid() || QSqlDatabase::contains(QString::fromLatin1(ConnectionName)))
        closeDiaryConnection();
    return false;
}

void MXVDocument::createSectionIndexes()
{
    // Opening reads every report's sections one report at a time; without an
    // index on entry_id each of those reads scans its whole table. Indexes
    // change no table layout.
    const QStringList existing = getDatabase()->tables();
    for (const char* table : MXVSchema::SectionTables) {
        const QString name = QString::fromLatin1(table);
        if (!existing.contains(name))
            continue;
        QSqlQuery query(*getDatabase());
        const QSqlRecord columns = getDatabase()->record(name);
        if (columns.indexOf(QStringLiteral("entry_id")) < 0)
            continue;
        if (!query.exec(
                QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_entry_id ON %1 (entry_id)").arg(name)))
            qWarning() << "open: index on" << name << "not made:" << query.lastError().text();
    }
    // The company lists are read in the order of their positions. A long diary
    // holds tens of thousands of frozen copies, which would otherwise be sorted
    // whole every time the lists are read, before their first row is shown.
    if (existing.contains(QStringLiteral("company")) &&
        getDatabase()->record(QStringLiteral("company")).indexOf(QStringLiteral("pos")) >= 0) {
        QSqlQuery query(*getDatabase());
        if (!query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_company_pos ON company (pos)")))
            qWarning() << "open: index on the company positions not made:" << query.lastError().text();
    }
    // Removing a photo asks how many photos show its picture.
    if (existing.contains(QStringLiteral("entry_photo")) &&
        getDatabase()->record(QStringLiteral("entry_photo")).indexOf(QStringLiteral("photo_image_id")) >= 0) {
        QSqlQuery query(*getDatabase());
        if (!query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_entry_photo_photo_image_id ON "
                                       "entry_photo (photo_image_id)")))
            qWarning() << "open: index on the photos' pictures not made:" << query.lastError().text();
    }
}

void MXVDocument::showMissingDocumentsNotice()
{
    {
        QSqlQuery query(*getDatabase());
        query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key"));
        query.bindValue(QStringLiteral(":key"), QStringLiteral("skipMissingDocumentDbMsg"));
        if (query.exec() && query.next())
            return;
    }
    const QFileInfo documents(documentsDatabasePath(m_filepath));
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Dokumente Datei");
    request.textFormat = Qt::RichText;
    request.checkBoxText = tr("Diese Meldung für dieses Rivuvoroziz nicht mehr anzeigen");
    request.checkBoxChecked = false;
    request.text =
        tr("<html><body style=\"font-size:8pt;\">"
           "<p style=\"font-size:10pt;\"><br/>Das Rivuvoroziz enthält Verweise auf zuvor hinzugefügte "
           "Dokumente.</p>"
           "<p style=\"font-size:10pt;\">Dokumente werden in einer separaten Datei (%1) gespeichert. </p>"
           "<p style=\"font-size:10pt;\">Diese Datei existiert nicht im Ordner %2.</p>"
           "<p style=\"font-size:10pt;\"><br/>Mögliche Ursachen: </p>"
           "<p style=\"font-size:10pt;\">1. Die Rivuvoroziz-Datei (.bb2) wurde umbenannt.<br/>"
           "<i>    Benennen Sie die Dokumente-Datei (.bdd) ebenfalls um.</i><br/>"
           "<i>    Beide Dateien müssen denselben Namen (abgesehen von der Endung .bdd) haben.</i></p>"
           "<p style=\"font-size:10pt;\">2. Die Rivuvoroziz-Datei  (.bb2)  wurde in einen anderen Ordner "
           "verschoben oder kopiert. <br/>"
           "<i>    Verschieben / Kopieren Sie die Dokumente-Datei (.bdd) ebenfalls in diesen Ordner.</i></p>"
           "<p style=\"font-size:10pt;\">3. Die Dokumente-Datei (.bdd) wurde umbenannt oder in einen anderen "
           "Ordner verschoben. <br/><i>    Machen Sie diese Änderung rückgängig.</i></p>"
           "<p style=\"font-size:10pt;\"><br/>4. Die Dokumente-Datei (.bdd) wurde gelöscht.<br/>"
           "<i>    Stellen Sie die Dokumente-Datei aus dem Papierkorb oder einem Backup wieder her.</i></p>"
           "</body></html>")
            .arg(documents.fileName().toHtmlEscaped(), documents.path().toHtmlEscaped());
    request.minimumWidth = 650;
    MXVMessageBox::show(g_mainWindowWidget, request);
    if (request.checkBoxChecked && m_modelMeta) {
        if (m_modelMeta->appendRecord({{QStringLiteral("key"), QStringLiteral("skipMissingDocumentDbMsg")},
                                       {QStringLiteral("value"), QStringLiteral("on")}}) >= 0 &&
            m_modelMeta->submitAllAndFetch())
            g_changedByUser = true;
        else
            m_modelMeta->revertAll();
    }
}

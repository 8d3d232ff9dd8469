#include "sync/CloudCopy.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "platform/FileNameFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace CloudCopy {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MXVMainWindow", text);
}

const char* const NoticeTitle = "Cloud Synchronisation";

void pause(int milliseconds)
{
    if (g_mainWindow)
        g_mainWindow->sleepMs(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// The error box of both copies: the step's text, then the file error.
void showFileError(const QString& text, int code, const QString& errorText)
{
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Critical;
    request.title = tr("Dateifehler");
    request.textFormat = Qt::PlainText;
    request.text = text + tr("Fehler ") + QString::number(code) + QLatin1Char('\n') + errorText;
    MXVMessageBox::show(g_mainWindowWidget, request);
}

int setModificationTime(const QString& path, const struct timespec& time)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = time;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0 ? 0 : errno;
}

bool modificationTime(const QString& path, struct timespec* time)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *time = info.st_mtim;
    return true;
}

// Ends a copy from the cloud with its error box: result, step text, file error code and text.
using FailFn = std::function<int(int, const QString&, int, const QString&)>;

// Moves the numbered backups of target one slot up (slotCount slots, the
// oldest dropped) and makes slot 0: shown when given (a copy prepared for
// slot 0), else a second name for target. FromCloudDone, or what fail returns.
int rotateSlots(const QString& target, int slotCount, DurableFile::PendingCopy* shown, const FailFn& fail)
{
    const QString oldest = MXVDocument::backupSlotPath(target, slotCount - 1);
    QFile oldestFile(oldest);
    if (oldestFile.exists() && !oldestFile.remove() && QFileInfo::exists(oldest)) {
        return fail(
            FromCloudOldestBackupNotRemoved,
            tr("Löschen der Backup-Datei\n%1\n fehlgeschlagen.\n\n").arg(QDir::toNativeSeparators(oldest)),
            oldestFile.error(), oldestFile.errorString());
    }
    for (int slot = slotCount - 1; slot >= 1; --slot)
        QFile::rename(MXVDocument::backupSlotPath(target, slot - 1),
                      MXVDocument::backupSlotPath(target, slot));
    const QString newest = MXVDocument::backupSlotPath(target, 0);
    const QString backupFailed =
        tr("Erstellen der Backup-Datei\n%1\n fehlgeschlagen.\n\n").arg(QDir::toNativeSeparators(newest));
    if (shown) {
        const DurableFile::Result placed = shown->commit();
        if (!placed.ok)
            return fail(FromCloudBackupFailed, backupFailed, QFileDevice::RenameError, placed.errorText);
        return FromCloudDone;
    }
    // The replaced diary becomes slot 0. The diary itself is only ever
    // replaced by a rename, never written in place, so a second name for
    // the same file is as good as a copy.
    QFile newestFile(newest);
    if (newestFile.exists() && !newestFile.remove())
        return fail(FromCloudBackupFailed, backupFailed, newestFile.error(), newestFile.errorString());
    if (!QFileInfo::exists(target))
        return fail(FromCloudBackupFailed, backupFailed, QFileDevice::CopyError,
                    tr("Die Datei existiert nicht."));
    const DurableFile::Result kept = DurableFile::linkOrCopy(target, newest);
    if (!kept.ok)
        return fail(FromCloudBackupFailed, backupFailed, QFileDevice::CopyError, kept.errorText);
    return FromCloudDone;
}

} // namespace

QDateTime lastModifiedInSeconds(const QFileInfo& info)
{
    QFileInfo fresh(info);
    fresh.refresh();
    if (!fresh.exists())
        return QDateTime();
    QDateTime time = fresh.lastModified();
    time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return time;
}

QDateTime lastModifiedInSeconds(const QString& path)
{
    return lastModifiedInSeconds(QFileInfo(path));
}

bool mayPass(int error)
{
    switch (error) {
    case EBUSY:   // the target is in use
    case ETXTBSY: // the target is open for execution
    case EAGAIN:  // a lock of another process (EWOULDBLOCK is the same)
    case EDEADLK: // waiting for that lock would deadlock
    case EINTR:
        return true;
    default:
        return false;
    }
}

bool needsNotice(qint64 bytes)
{
    return bytes / 1000000 > 200;
}

QString cloudBackupFileName(const QString& folder, const QString& fileName)
{
    QString base = fileName;
    base.remove(QStringLiteral(".bb2"), Qt::CaseSensitive);
    base = QDir(folder).filePath(base);
    const QString mark = QStringLiteral(".cloud_backup");
    const QString suffix = QStringLiteral(".bb2");
    // Within the file system's limit for a name: the diary's part is shortened.
    QString candidate = FileNameFit::fittedPath(base, mark + suffix);
    // Concatenated: the folder or name may hold "%1" itself.
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = FileNameFit::fittedPath(
            base, mark + QLatin1Char('.') + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + suffix);
    return QDir::toNativeSeparators(candidate);
}

DurableFile::Result prepareKeepingTime(DurableFile::PendingCopy& pending, const QString& source,
                                       const QString& target)
{
    DurableFile::Result result = pending.prepare(source, target);
    if (!result.ok)
        return result;
    struct timespec sourceTime;
    if (!modificationTime(source, &sourceTime)) {
        const int error = errno;
        pending.discard();
        return {false, QString::fromLocal8Bit(std::strerror(error)), false, error};
    }
    const int error = setModificationTime(pending.temporaryPath(), sourceTime);
    if (error == 0)
        return result;
    // The target's file system keeps its own times: the source follows it,
    // so that both still carry one time.
    struct timespec copyTime;
    if (modificationTime(pending.temporaryPath(), &copyTime) && setModificationTime(source, copyTime) == 0)
        return result;
    pending.discard();
    return {false,
            QCoreApplication::translate("MXVMainWindow",
                                        "Die Änderungszeit der Kopie kann nicht gesetzt werden: ") +
                QString::fromLocal8Bit(std::strerror(error)),
            false, error};
}

DurableFile::Result copyKeepingTime(const QString& source, const QString& target)
{
    DurableFile::PendingCopy pending;
    const DurableFile::Result prepared = prepareKeepingTime(pending, source, target);
    if (!prepared.ok)
        return prepared;
    return pending.commit();
}

int copyToCloud(const QString& source, const QString& target, bool silent, const SyncedHook& synced)
{
    WaitCursorGuard cursor;
    const QFileInfo sourceInfo(source);
    std::unique_ptr<QMessageBox> notice;
    if (!silent && needsNotice(sourceInfo.size())) {
        notice = MXVMessageBox::notice(g_mainWindowWidget, tr(NoticeTitle),
                                       tr("Das Dokument %1 wird in den Cloud Ordner\n%2\nkopiert.")
                                           .arg(sourceInfo.fileName(), QDir::toNativeSeparators(target)));
    }
    // What an interrupted copy of this program left beside the target.
    DurableFile::removeStaleTemporaries({target});

    DurableFile::Result outcome;
    int result = ToCloudCopyFailed;
    // Only a file that another process holds for a moment is waited for; a
    // refused permission, a read-only or full file system or a missing folder
    // will not change while the window waits.
    for (int attempt = 0; attempt <= ToCloudRetries; ++attempt) {
        if (attempt > 0)
            pause(ToCloudRetryPauseMs);
        DurableFile::PendingCopy pending;
        outcome = prepareKeepingTime(pending, source, target);
        if (outcome.ok) {
            outcome = pending.commit();
            if (outcome.ok)
                break;
            result = ToCloudTargetNotReplaced;
        } else {
            result = ToCloudCopyFailed;
        }
        if (!mayPass(outcome.error))
            break;
    }
    if (!outcome.ok) {
        cursor.stop();
        if (!silent) {
            notice.reset();
            const QString text = tr("Kopieren des Dokuments %1 in den Ordner\n%2\nfehlgeschlagen.\n\n")
                                     .arg(sourceInfo.fileName(), QDir::toNativeSeparators(target));
            showFileError(text,
                          result == ToCloudCopyFailed ? QFileDevice::CopyError : QFileDevice::RenameError,
                          outcome.errorText);
        }
        return result;
    }
    if (synced)
        synced(source);
    return ToCloudDone;
}

int keepShownDiary(const QString& target, DurableFile::PendingCopy& shown, bool silent)
{
    WaitCursorGuard cursor;
    const FailFn fail = [&](int result, const QString& text, int code, const QString& errorText) {
        cursor.stop();
        if (!silent)
            showFileError(text, code, errorText);
        return result;
    };
    // Without numbered backups slot 0 alone takes it.
    const int slotCount = MXVDocument::numberOfBackups(5);
    return rotateSlots(target, qMax(slotCount, 1), &shown, fail);
}

int copyFromCloud(const QString& source, const QString& target, bool silent, const SyncedHook& synced,
                  bool rotate)
{
    WaitCursorGuard cursor;
    const QFileInfo sourceInfo(source);
    const QString nativeTarget = QDir::toNativeSeparators(target);
    const QString copyFailed = tr("Kopieren des Dokuments %1 in den Ordner\n%2\nfehlgeschlagen.\n\n")
                                   .arg(sourceInfo.fileName(), nativeTarget);
    std::unique_ptr<QMessageBox> notice;
    if (!silent && needsNotice(sourceInfo.size())) {
        notice = MXVMessageBox::notice(
            g_mainWindowWidget, tr(NoticeTitle),
            tr("Das Dokument %1 wird in den Ordner\n%2\nkopiert.").arg(sourceInfo.fileName(), nativeTarget));
    }
    const FailFn fail = [&](int result, const QString& text, int code, const QString& errorText) {
        cursor.stop();
        if (!silent) {
            notice.reset();
            showFileError(text, code, errorText);
        }
        return result;
    };

    // A working copy held by a running program: the diary is open there.
    // One that nobody holds may carry a crashed session's edits and is put
    // aside, never deleted.
    const QString workingCopy = MXVDocument::workingCopyPath(target);
    if (QFileInfo::exists(workingCopy)) {
        const bool held = MXVDocument::isWorkingCopyHeld(workingCopy);
        if (held || !MXVDocument::moveLeftoverAside(target, workingCopy,
                                                    MXVDocument::LeftoverReason::ReplacedFromCloud, silent)) {
            cursor.stop();
            if (!silent) {
                notice.reset();
                MXVMessageBox::Request request;
                request.icon = MXVMessageBox::Critical;
                request.title = tr("Dateifehler");
                request.textFormat = Qt::PlainText;
                request.text = copyFailed + tr("Die Zieldatei ist momentan zur Bearbeitung geöffnet.");
                MXVMessageBox::show(g_mainWindowWidget, request);
            }
            return FromCloudTargetOpen;
        }
    }
    DurableFile::removeStaleTemporaries({target});

    if (rotate) {
        const int slotCount = MXVDocument::numberOfBackups(5);
        if (slotCount > 0) {
            const int rotated = rotateSlots(target, slotCount, nullptr, fail);
            if (rotated != FromCloudDone)
                return rotated;
        }
    }

    DurableFile::PendingCopy pending;
    DurableFile::Result replaced = prepareKeepingTime(pending, source, target);
    int code = QFileDevice::CopyError;
    if (replaced.ok) {
        replaced = pending.commit();
        code = QFileDevice::RenameError;
    }
    if (!replaced.ok)
        return fail(FromCloudTargetNotReplaced, copyFailed, code, replaced.errorText);
    if (synced)
        synced(target);
    return FromCloudDone;
}

} // namespace CloudCopy

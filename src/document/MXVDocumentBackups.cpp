// Backup files of a diary, the lookup and restore of the newest sound one, and
// the rotating backups of the program settings.
#include "document/MXVDocument.h"

#include "document/MXVBackupConfigDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "common/WaitCursor.h"
#include "document/NamedConnection.h"
#include "document/RollbackCopy.h"
#include "platform/DurableFile.h"
#include "platform/FileNameFit.h"
#include "platform/PlainFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

// A two-digit slot number ("01" … "09", then "10" and up). Names are built by
// concatenation: a path may hold "%1" itself, which a second arg() would fill.
static QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString MXVDocument::backupSlotPath(const QString& diaryPath, int slot)
{
    if (slot <= 0)
        return FileNameFit::fittedPath(diaryPath, QStringLiteral(".bak"));
    return FileNameFit::fittedPath(diaryPath, QLatin1Char('.') + twoDigits(slot) + QStringLiteral(".bak"));
}

int MXVDocument::numberOfBackups(int fallback)
{
    // A value from another program or a hand-edited store would have slot
    // names built by the billion.
    return CBtSettings::readBoundedInt(QLatin1String(SettingsKeys::NumberOfBackups), fallback, 0,
                                       MXVBackupConfigDialog::MaximumNumberOfBackups);
}

QString MXVDocument::errorCopyName(const QString& damagedPath)
{
    const QFileInfo info(damagedPath);
    const QString suffix = info.suffix();
    // D:/Bau.bb2 gives D:/Bau.ERROR.bb2, then D:/Bau.ERROR.01.bb2 and up; a
    // name without a suffix gets ERROR appended.
    const QString head =
        suffix.isEmpty() ? damagedPath : damagedPath.left(damagedPath.length() - suffix.length() - 1);
    const QString dotSuffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QString mark = suffix.isEmpty() ? QStringLiteral("ERROR") : QStringLiteral(".ERROR");
    const QString first = FileNameFit::fittedPath(head, mark + dotSuffix);
    if (!QFileInfo::exists(first))
        return first;
    for (int number = 1;; ++number) {
        const QString name =
            FileNameFit::fittedPath(head, mark + QLatin1Char('.') + twoDigits(number) + dotSuffix);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Read-only: looking at a backup never changes it.
static bool holdsDiaryTables(const QString& path)
{
    const NamedConnection connection(QStringLiteral("BCKTEST"), path,
                                     QStringLiteral("QSQLITE_OPEN_READONLY"));
    return connection.isOpen() && MXVDocument::isDiaryDatabase(connection.db());
}

// A slot is read as the open reads a diary: with a journal or log beside it
// from a private copy that SQLite rolled back or took the log into (the
// slot's own files stay as they are). The file read is held open from the
// start, so that the restore copies that very file, whatever happens to the
// slot's name meanwhile.
class MXVDocument::JudgedBackup
{
public:
    explicit JudgedBackup(const QString& slot) : m_read(slot, QStringLiteral("backup"))
    {
        if (!m_read.failed())
            m_fd = ::open(QFile::encodeName(m_read.fileToRead()).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~JudgedBackup()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    JudgedBackup(const JudgedBackup&) = delete;
    JudgedBackup& operator=(const JudgedBackup&) = delete;

    // The open's integrity test, and only a diary counts: an empty file (a
    // copy never filled) or another program's database passes that test as
    // well. The file checked must be the one held.
    bool isSoundDiary() const
    {
        const QString file = m_read.fileToRead();
        return m_fd >= 0 && isSoundDiaryFile(file) && holdsDiaryTables(file) &&
               DurableFile::identityOf(file) == DurableFile::identityOf(m_fd);
    }
    // The file read, open for reading; -1 when it could not be read.
    int descriptor() const { return m_fd; }

private:
    RollbackCopy m_read;
    int m_fd = -1;
};

QString MXVDocument::findNewestSoundBackup(const QString& diaryPath, int* count,
                                           std::shared_ptr<JudgedBackup>* judged)
{
    int found = 0;
    const int slotCount = std::max(numberOfBackups(8), 8);
    QString result;
    for (int slot = 0; slot < slotCount && result.isEmpty(); ++slot) {
        const QString path = backupSlotPath(diaryPath, slot);
        if (!QFileInfo::exists(path))
            continue;
        ++found;
        // A slot that is no regular file (a named pipe would block the check
        // for good, a device never ends), or beside which lies a journal or
        // log that is none, is passed over.
        if (!isRegularFile(path) || !irregularCompanion(path).isEmpty())
            continue;
        auto read = std::make_shared<JudgedBackup>(path);
        if (!read->isSoundDiary())
            continue;
        result = path;
        if (judged)
            *judged = std::move(read);
    }
    if (count)
        *count = found;
    return result;
}

int MXVDocument::restoreFromBackup(const QString& damagedPath, const QString& backupPath,
                                   QString& errorCopyPath, QString& message, const JudgedBackup* judged)
{
    message.clear();
    errorCopyPath.clear();
    if (damagedPath.isEmpty())
        return RestoreEmptyPath;
    if (!QFileInfo::exists(damagedPath))
        return RestoreDamagedFileMissing;
    WaitCursorGuard cursor;
    // Without the lookup's judgement the backup is read here, as SQLite reads it.
    std::unique_ptr<JudgedBackup> readHere;
    if (!judged) {
        readHere = std::make_unique<JudgedBackup>(backupPath);
        judged = readHere.get();
    }

    // The damaged file is kept under its error name (a second name for it, so
    // the diary path is never empty), then the backup replaces it in one rename.
    errorCopyPath = errorCopyName(damagedPath);
    bool linked = false;
    const DurableFile::Result kept = DurableFile::linkOrCopy(damagedPath, errorCopyPath, &linked);
    if (!kept.ok) {
        qWarning() << "restore: error copy failed:" << kept.errorText;
        message = tr("Die Datei %1 konnte nicht in %2 umbenannt werden.")
                      .arg(QFileInfo(damagedPath).fileName(), QFileInfo(errorCopyPath).fileName());
        return RestoreErrorCopyFailed;
    }
    // SQLite would read a log left beside the diary path into the restored
    // file, or write a journal's pages over it: the log and its index, and
    // the journal, go with the damaged file they belong to.
    const QList<QPair<QString, QString>> companions = {
        {RollbackCopy::logPath(damagedPath), RollbackCopy::logPath(errorCopyPath)},
        {RollbackCopy::indexPath(damagedPath), RollbackCopy::indexPath(errorCopyPath)},
        {RollbackCopy::journalPath(damagedPath), RollbackCopy::journalPath(errorCopyPath)}};
    for (const auto& companion : companions) {
        if (!QFileInfo::exists(companion.first))
            continue;
        const DurableFile::Result moved = DurableFile::move(companion.first, companion.second);
        if (!moved.ok)
            qWarning() << "restore: not moved beside the error copy:" << companion.first << moved.errorText;
    }
    DurableFile::Result restored;
    if (judged->descriptor() < 0) {
        restored.errorText = QStringLiteral("the backup cannot be read");
    } else {
        DurableFile::PendingCopy copy;
        restored = copy.prepareFrom(judged->descriptor(), damagedPath);
        if (restored.ok)
            restored = copy.commit();
    }
    if (!restored.ok) {
        qWarning() << "restore: copying the backup failed:" << restored.errorText;
        message = tr("Fehler beim Kopieren der Backup-Datei %1.").arg(QFileInfo(backupPath).fileName());
        return RestoreCopyFailed;
    }
    return RestoreDone;
}

MXVDocument::SettingsBackupWriter& MXVDocument::settingsBackupWriter()
{
    static SettingsBackupWriter writer;
    return writer;
}

void MXVDocument::setSettingsBackupWriter(SettingsBackupWriter writer)
{
    settingsBackupWriter() = std::move(writer);
}

QString MXVDocument::settingsBackupPath(int number)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                         QStringLiteral("/ZEZ-Settings");
    return base + QLatin1Char('.') + twoDigits(number) + QStringLiteral(".sxf");
}

bool MXVDocument::backupSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        MXVMessageBox::critical(
            nullptr, tr("Fehler"),
            tr("Ordner %1 \nzum Speichern der Einstellungen konnte nicht angelegt werden!").arg(folder));
        return false;
    }
    const SettingsBackupWriter& writer = settingsBackupWriter();
    if (!writer) {
        qDebug() << "settings backup: no settings file writer is installed";
        return false;
    }
    // The new file is written first, so a failed write leaves the twelve
    // older generations as they were.
    const QString newest = settingsBackupPath(1);
    const QString pending = DurableFile::uniqueSiblingName(newest, QStringLiteral("rvz-tmp"));
    if (!writer(pending)) {
        QFile::remove(pending);
        return false;
    }
    DurableFile::syncPath(pending);
    QFile::remove(settingsBackupPath(12));
    for (int number = 11; number >= 1; --number)
        QFile::rename(settingsBackupPath(number), settingsBackupPath(number + 1));
    const DurableFile::Result placed = DurableFile::replace(pending, newest);
    if (!placed.ok) {
        QFile::remove(pending);
        return false;
    }
    return true;
}

// The files that belong to the open diary, which no output and no save under
// another name may replace, and the diary names whose own companions would
// collide.
#include "document/MXVDocument.h"

#include "common/ChosenFile.h"
#include "document/LockInfoFile.h"
#include "document/MXVBackupConfigDialog.h"
#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"

#include <QFileInfo>

namespace {

// The names a diary at diaryPath keeps beside it (and itself).
QStringList companionsOf(const QString& diaryPath)
{
    return {diaryPath, MXVDocument::workingCopyPath(diaryPath), LockInfoFile::pathFor(diaryPath),
            MXVDocument::documentsDatabasePath(diaryPath)};
}

// A database file with the files SQLite keeps beside it.
void addWithLogs(QStringList& files, const QString& path)
{
    files << path << path + QStringLiteral("-journal") << path + QStringLiteral("-wal")
          << path + QStringLiteral("-shm");
}

} // namespace

void MXVDocument::installOwnFileCheck()
{
    ChosenFile::setOwnFileCheck([this](const QString& path) { return isOwnFile(path); });
}

void MXVDocument::removeOwnFileCheck()
{
    ChosenFile::setOwnFileCheck({});
}

bool MXVDocument::isOwnFile(const QString& path) const
{
    // Only while the diary connection is open (a save included) is a diary open.
    if (path.isEmpty() || !getDatabase()->isOpen())
        return false;
    QStringList files;
    if (!m_filepath.isEmpty()) {
        addWithLogs(files, m_filepath);
        addWithLogs(files, workingCopyPath(m_filepath));
        addWithLogs(files, documentsDatabasePath(m_filepath));
        files << LockInfoFile::pathFor(m_filepath);
        for (int slot = 0; slot <= MXVBackupConfigDialog::MaximumNumberOfBackups; ++slot)
            files << backupSlotPath(m_filepath, slot);
    }
    if (!m_openedPath.isEmpty())
        files << m_openedPath;
    if (!m_filepathWorkingCopy.isEmpty())
        addWithLogs(files, m_filepathWorkingCopy);
    if (!m_lockFilePath.isEmpty())
        files << m_lockFilePath;
    for (const QString& file : qAsConst(files)) {
        if (namesSameEntry(path, file))
            return true;
    }
    return false;
}

QString MXVDocument::companionClashText(const QString& diaryPath)
{
    const QString name = QFileInfo(diaryPath).fileName();
    // Compared without regard to case: on a file system that ignores it,
    // "Bau.UDF" and "Bau.udf" are one file.
    bool clash = false;
    for (const QString& suffix :
         {QStringLiteral(".udf"), QStringLiteral(".bdd"), QStringLiteral(".workingcopy")})
        clash = clash || name.endsWith(suffix, Qt::CaseInsensitive);
    const QStringList companions = companionsOf(diaryPath);
    for (int i = 0; i < companions.size() && !clash; ++i) {
        for (int j = i + 1; j < companions.size() && !clash; ++j)
            clash = companions.at(i).compare(companions.at(j), Qt::CaseInsensitive) == 0;
    }
    if (!clash)
        return QString();
    return tr("Unter dem Namen\n%1\nkann kein Rivuvoroziz geöffnet oder gespeichert werden: Dateien mit der "
              "Endung .udf, .bdd oder .workingcopy legt das Programm selbst neben einem Rivuvoroziz an.\n"
              "Bitte wählen Sie einen anderen Namen.")
        .arg(DurableFile::nativePath(diaryPath));
}

QString MXVDocument::saveAsRefusalText(const QString& newPath) const
{
    const QString clash = companionClashText(newPath);
    if (!clash.isEmpty())
        return clash;
    // The new diary and the files it gets beside it must leave the open
    // diary's files alone.
    for (const QString& file : companionsOf(newPath)) {
        if (isOwnFile(file)) {
            return tr("Das Rivuvoroziz kann nicht unter dem Namen\n%1\ngespeichert werden, da die Datei\n%2\n"
                      "zum geöffneten Rivuvoroziz gehört.\nBitte wählen Sie einen anderen Namen.")
                .arg(DurableFile::nativePath(newPath), DurableFile::nativePath(file));
        }
    }
    return QString();
}

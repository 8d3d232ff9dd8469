/*
 * Moves the sync files of the listed diaries from an old folder to a new one in two phases. plan()
 * sorts each matching file of the old folder into a move (the new folder lacks it or holds an
 * older one) or a delete. execute() copies each move keeping its time, removes each old file whose
 * copy succeeded, then removes the deletes. moveSyncFiles() runs the whole sequence: it copies the
 * completer file first, shows a notice for large moves and warns when any copy failed.
 */
#include "sync/SyncFileMove.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVGlobals.h"
#include "sync/CloudCopy.h"
#include "sync/CloudFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace SyncFileMove {

namespace {

QString tr(const char* text)
{
    // Looked up under the context "MXVCloudSelectDialog", so these texts use that context's
    // translations.
    return QCoreApplication::translate("MXVCloudSelectDialog", text);
}

const QString CompleterFile = QStringLiteral("Completer.xml");

// True when the new folder lacks the file or holds an older one.
bool oldIsNewer(const QString& oldPath, const QString& newPath)
{
    // A missing target counts as older, so the file is moved.
    if (!QFileInfo::exists(newPath))
        return true;
    // Compared in whole seconds; equal times give false, so an old file exactly as new as its
    // counterpart is only deleted.
    return CloudCopy::lastModifiedInSeconds(newPath) < CloudCopy::lastModifiedInSeconds(oldPath);
}

bool belongsToDiary(const QString& name, const QSet<QString>& baseNames)
{
    const QString suffix = QFileInfo(name).suffix();
    // Both suffixes have three letters, so dropping four characters leaves the base: "Neubau.mdd"
    // gives "Neubau".
    if (suffix == QLatin1String("bb2") || suffix == QLatin1String("mdd"))
        return baseNames.contains(name.left(name.size() - 4));
    if (suffix == QLatin1String("bed")) {
        // Report files carry a stamp before ".bed": "Neubau.17.bed" gives the stem "Neubau.17" and
        // the base "Neubau"; a stem with no dot never matches.
        const QString stem = name.left(name.size() - 4);
        const int dot = stem.lastIndexOf(QLatin1Char('.'));
        return dot >= 0 && baseNames.contains(stem.left(dot));
    }
    return false;
}

} // namespace

Plan plan(const QString& oldFolder, const QString& newFolder, const QStringList& diaryFileNames)
{
    Plan result;
    QSet<QString> baseNames;
    for (const QString& name : diaryFileNames)
        baseNames.insert(name.left(name.size() - 4));
    const QDir from(QDir::fromNativeSeparators(oldFolder));
    const QDir to(QDir::fromNativeSeparators(newFolder));
    // Hidden and system files are listed too; the listing is unsorted, so the plan follows the
    // directory's order.
    const QFileInfoList files = from.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        // The completer file is handled by copyCompleterFile and is never moved or deleted here.
        if (name == CompleterFile || !belongsToDiary(name, baseNames))
            continue;
        if (oldIsNewer(file.filePath(), to.filePath(name))) {
            result.moves.append(name);
            // Integer division per file: three files of 999999 bytes add 0, and one of 250000000
            // bytes adds 250.
            result.megabytes += file.size() / 1000000;
        } else {
            result.deletes.append(name);
        }
    }
    return result;
}

void copyCompleterFile(const QString& oldFolder, const QString& newFolder)
{
    const QString source = QDir(QDir::fromNativeSeparators(oldFolder)).filePath(CompleterFile);
    const QString target = QDir(QDir::fromNativeSeparators(newFolder)).filePath(CompleterFile);
    // A missing source is skipped; the source stays in the old folder in every case.
    if (QFileInfo::exists(source) && oldIsNewer(source, target))
        CloudCopy::copyKeepingTime(source, target);
}

int execute(const Plan& plan, const QString& oldFolder, const QString& newFolder)
{
    const QDir from(QDir::fromNativeSeparators(oldFolder));
    const QDir to(QDir::fromNativeSeparators(newFolder));
    int failed = 0;
    for (const QString& name : plan.moves) {
        // The old file is removed only after its copy succeeded; a failed copy leaves it in place
        // and is counted. The result of the remove is not checked.
        if (CloudCopy::copyKeepingTime(from.filePath(name), to.filePath(name)).ok)
            QFile::remove(from.filePath(name));
        else
            ++failed;
    }
    // Deletes run after all moves and never count as failures.
    for (const QString& name : plan.deletes)
        QFile::remove(from.filePath(name));
    return failed;
}

void moveSyncFiles(QWidget* parent, const QString& oldFolder, const QString& newFolder,
                   const QStringList& diaryFileNames)
{
    WaitCursorGuard cursor;
    // Runs before planning, and plan() skips this file, so it is copied and never moved.
    copyCompleterFile(oldFolder, newFolder);
    const Plan moves = plan(oldFolder, newFolder, diaryFileNames);
    std::unique_ptr<QMessageBox> notice;
    // Above 200 megabytes a notice stays open while execute() runs; 200 or less shows none.
    if (moves.megabytes > 200) {
        notice = MXVMessageBox::notice(
            g_mainWindowWidget, tr("Dateien verschieben"),
            tr("Die Dateien werden verschoben.\n\nUnterbrechen Sie diesen Vorgang nicht "
               "und schalten Sie den Computer nicht aus.\n"),
            QLatin1String(CloudFolders::AutoSyncIcon));
    }
    const int failed = execute(moves, oldFolder, newFolder);
    // The notice and the wait cursor are removed and pending events processed before any warning,
    // so the notice is off the screen when the warning appears.
    notice.reset();
    cursor.stop();
    processGuiEvents();
    if (failed == 0)
        return;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Cloud ändern");
    request.windowIcon = QLatin1String(CloudFolders::AutoSyncIcon);
    request.textFormat = Qt::PlainText;
    request.text = tr("Es konnten nicht alle Dateien aus %1 in den neuen Cloud-Ordner %2 verschoben werden.\n"
                      "Verschieben Sie diese Dateien manuell.")
                       .arg(QDir::toNativeSeparators(oldFolder), QDir::toNativeSeparators(newFolder));
    request.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
    MXVMessageBox::show(parent, request);
}

} // namespace SyncFileMove

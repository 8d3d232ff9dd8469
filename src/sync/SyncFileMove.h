#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Moving what belongs to the automatically synchronised diaries from an old
// cloud folder to a new one: their cloud copies (".bb2"), master-data
// exchange files (".mdd") and report exchange files ("<base>.<stamp>.bed");
// "Completer.xml" is copied when the new folder has none or an older one.
// Every copy keeps the file's time and is renamed over its target in one step.
namespace SyncFileMove {

struct Plan
{
    // Names to move from the old folder (the new folder has none or an older one).
    QStringList moves;
    // Names whose old copy goes (the new folder's is as new or newer).
    QStringList deletes;
    // Whole megabytes (10^6 bytes, each file rounded down) of the moves.
    qint64 megabytes = 0;
};

// What moves: diaryFileNames are the file names of the listed diaries.
Plan plan(const QString& oldFolder, const QString& newFolder, const QStringList& diaryFileNames);
// Copies "Completer.xml" when the new folder has none or an older one.
void copyCompleterFile(const QString& oldFolder, const QString& newFolder);
// Carries out a plan; the number of moves that failed.
int execute(const Plan& plan, const QString& oldFolder, const QString& newFolder);

// The whole move with its progress box (above 200 MB) and the closing
// warning when some file could not be moved. parent is the box's parent.
void moveSyncFiles(QWidget* parent, const QString& oldFolder, const QString& newFolder,
                   const QStringList& diaryFileNames);

} // namespace SyncFileMove

#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include <QDir>
#include <QFileInfo>

// Synchronisation of diaries through a cloud folder and by hand is not part of
// the program yet: the lists stay empty, no cloud is found and nothing is
// exchanged. The main window calls these at the points where synchronisation
// takes part, so they are filled in one place when it arrives.

void MXVMainWindow::loadAutoSyncFiles() {}

void MXVMainWindow::loadManualSyncFiles() {}

void MXVMainWindow::saveAutoSyncFiles() {}

bool MXVMainWindow::isAutoSyncFile(const QString& path) const
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const SyncFileEntry& entry : m_autoSyncFiles) {
        if (entry.filePath == absolute)
            return true;
    }
    return false;
}

bool MXVMainWindow::isManualSyncFile(const QString& path) const
{
    return m_manualSyncFiles.contains(QFileInfo(path).absoluteFilePath());
}

void MXVMainWindow::removeManualSyncFile(const QString& path)
{
    Q_UNUSED(path)
}

void MXVMainWindow::removeMissingManualSyncFiles() {}

void MXVMainWindow::updateSyncFileMenu()
{
    // The submenu of synchronised files shows only when one of the lists has entries.
    ui->menuSyncFiles->menuAction()->setVisible(!m_autoSyncFiles.isEmpty() || !m_manualSyncFiles.isEmpty());
}

QString MXVMainWindow::getCloudSyncDir(bool silent)
{
    Q_UNUSED(silent)
    return QString();
}

int MXVMainWindow::readGoogleDriveSyncRoot(QString& out)
{
    out.clear();
    return -1;
}

QStringList MXVMainWindow::getSyncFilesChangedSinceLastSync()
{
    return QStringList();
}

void MXVMainWindow::syncAllAutoSyncFiles() {}

void MXVMainWindow::syncCompleterTexts() {}

void MXVMainWindow::createCloudCompleterFile() {}

void MXVMainWindow::askForManualMasterDataExport(bool companyOrderChanged, bool reportsLocked)
{
    Q_UNUSED(companyOrderChanged)
    Q_UNUSED(reportsLocked)
}

bool MXVMainWindow::importWaitingExchangeFiles(const QString& cloudFolder, bool* masterData)
{
    // The report exchange with the app comes with the synchronisation; until
    // then no cloud folder holds files for a diary.
    Q_UNUSED(cloudFolder)
    *masterData = false;
    return false;
}

#pragma once

#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// Stands in for the main window in tests without one: records what the
// document asks of it and answers from its public fields. While it lives it is
// published as g_mainWindow, and its top-level widget (whose size a test may
// set) as g_mainWindowWidget.
class FakeMainWindow : public MXVMainWindowInterface
{
public:
    FakeMainWindow()
    {
        g_mainWindow = this;
        g_mainWindowWidget = &window;
    }
    ~FakeMainWindow() override
    {
        if (g_mainWindow == this)
            g_mainWindow = nullptr;
        if (g_mainWindowWidget == &window)
            g_mainWindowWidget = nullptr;
    }

    QWidget* widget() override { return &window; }
    int deficiencyPhotoPanelEntryId() const override { return deficiencyPanelEntryId; }
    int getCurrentEntryRow() const override { return currentEntryRow; }
    void setSyncButtonVisible(bool visible) override { syncButton << visible; }
    bool isAutoSyncFile(const QString& path) const override { return autoSync.contains(path); }
    void sleepMs(int milliseconds) override { sleeps << milliseconds; }
    void removeRecentFile(const QString& path) override { removedRecentFiles << path; }
    void addRecentFile(const QString& path) override { addedRecentFiles << path; }
    void compactDatabase(bool withSave) override { compactions << withSave; }
    void updateCompleters() override { ++completerUpdates; }
    void uploadPhotoAlbum() override { ++photoAlbumUploads; }
    bool canUploadPhotoAlbum() const override { return photoAlbumUploadOffered; }

    QWidget window;
    int deficiencyPanelEntryId = 0;
    int currentEntryRow = -1;
    QStringList autoSync;
    QList<bool> syncButton;
    QList<int> sleeps;
    QStringList removedRecentFiles;
    QStringList addedRecentFiles;
    QList<bool> compactions;
    int completerUpdates = 0;
    int photoAlbumUploads = 0;
    bool photoAlbumUploadOffered = false;
};

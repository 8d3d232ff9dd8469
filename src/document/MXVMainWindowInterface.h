#pragma once

class QString;
class QWidget;

// What the document layer needs of the main window. The application's main
// window implements it and publishes itself in g_mainWindow once it is built;
// null before that (and in tests that run without a window).
class MXVMainWindowInterface
{
public:
    virtual ~MXVMainWindowInterface() = default;

    // The main window as a widget, the parent of message boxes.
    virtual QWidget* widget() = 0;

    // The report shown by the deficiency photo panel; 0 when it shows none.
    virtual int deficiencyPhotoPanelEntryId() const = 0;
    // The report editor's current row in the report list; -1 when no report is current.
    virtual int getCurrentEntryRow() const = 0;

    // Shows or hides the report editor's synchronisation button.
    virtual void setSyncButtonVisible(bool visible) = 0;
    // True when the diary at that path is on the automatic synchronisation list.
    virtual bool isAutoSyncFile(const QString& path) const = 0;

    // Pauses the calling thread without processing events; nothing for 0 or less.
    virtual void sleepMs(int milliseconds) = 0;

    // Takes the path off the recent-file list (a diary that no longer exists).
    virtual void removeRecentFile(const QString& path) = 0;
    // Puts the path at the top of the recent-file list (a diary just saved).
    virtual void addRecentFile(const QString& path) = 0;
    // The database clean-up of the open diary; withSave false leaves saving to the caller.
    virtual void compactDatabase(bool withSave) = 0;
    // Brings the stored suggestion lists in step with the text columns that exist.
    virtual void updateCompleters() = 0;

    // The photo album upload (report choice, check for photos, upload dialog).
    virtual void uploadPhotoAlbum() = 0;
    // True when the program offers the photo album upload.
    virtual bool canUploadPhotoAlbum() const = 0;
};

extern MXVMainWindowInterface* g_mainWindow;

#pragma once

#include "document/MXVMainWindowInterface.h"
#include "sync/SyncLists.h"

#include <QBitArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <memory>

class MXVAllEntryTableModel;
class MXVDocument;
class MXVEntryDateWidget;
class MXVEntryListWidget;
class MXVImageManagerWidget;
class MXVLanguageWidget;
class MXVMailDialog;
class MXVPrintPreviewWidget;
class MXVProjectDataWidget;
class MXVSearchWidget;
class MXVSqlTableModel;
class MXVTipsWidget;
class QAbstractButton;
class QCloseEvent;
class QDockWidget;
class QMenu;
class QNetworkReply;
class QTimer;

namespace Ui {
class MXVMainWindowClass;
}

// The program's one top-level window: the form with its menus, tool bar and the
// central report editor, the docks around it, the dialogs it keeps for the whole
// run, and the one diary document. Menu commands check that a diary is open, let
// the report editor store what the user typed and hand the request on.
class MXVMainWindow : public QMainWindow, public MXVMainWindowInterface
{
    Q_OBJECT

public:
    // The cloud the automatic synchronisation uses.
    enum ActiveCloud
    {
        NoCloud = 0,
        Dropbox = 1,
        GoogleDrive = 2
    };

    // The style sheet of every menu of the menu bar.
    static const char* const MenuStyleSheet;
    static const char* const ToolBarStyleSheet;

    explicit MXVMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MXVMainWindow() override;

    // The window's form: every action, menu, bar and the central report editor.
    Ui::MXVMainWindowClass& form() { return *ui; }
    MXVDocument* document() const { return m_document; }

    QDockWidget* entryListDock() const { return m_dockWidgetEntryList; }
    QDockWidget* entryDateDock() const { return m_dockWidgetEntryDate; }
    QDockWidget* previewDock() const { return m_dockWidgetPreview; }
    QDockWidget* searchDock() const { return m_dockWidgetSearch; }
    MXVSearchWidget* searchWidget() const { return m_searchWidget; }
    MXVEntryListWidget* entryListWidget() const { return m_entryListWidget; }
    MXVEntryDateWidget* entryDateWidget() const { return m_entryDateWidget; }
    MXVPrintPreviewWidget* printPreviewWidget() const { return m_printPreviewWidget; }
    MXVProjectDataWidget* projectDataWidget() const { return m_projectDataWidget; }
    QTimer* statusBarClock() const { return m_statusBarTimer; }

    const QStringList& recentFiles() const { return m_recentFiles; }
    int activeCloud() const { return m_activeCloud; }
    bool dockHintPending() const { return m_dockHintPending; }

    // MXVMainWindowInterface
    QWidget* widget() override { return this; }
    int deficiencyPhotoPanelEntryId() const override;
    int getCurrentEntryRow() const override;
    void setSyncButtonVisible(bool visible) override;
    bool isAutoSyncFile(const QString& path) const override;
    void sleepMs(int milliseconds) override;
    void removeRecentFile(const QString& path) override;
    void addRecentFile(const QString& path) override;
    void compactDatabase(bool withSave) override;
    void updateCompleters() override;
    // The photo album upload is not part of the program yet: it is not offered.
    void uploadPhotoAlbum() override;
    // The album upload is offered once "Hochladen" can send an album.
    bool canUploadPhotoAlbum() const override { return true; }

    // The photo panel of a photo category (1 to 5); null for any other.
    MXVImageManagerWidget* photoPanel(int photoType) const;

    // Diary life as the user sees it. openDocument and saveDocument return 0
    // done, 1 cancelled, 2 failed or nothing opened.
    int openDocument(const QString& path, bool noRecentFile, bool noSaveQuestion);
    int saveDocument(bool saveAs, bool noQuestion);
    bool newDocument(int hideSyncButton);
    // Reads the reports of a report exchange file (an empty path: the user
    // picks one) into its diary: the open one, the listed diary of its name,
    // one the user picks or a new one. False when it ended before the import
    // ran (the user has been told why or chose so).
    bool importReportExchangeFile(const QString& path);
    bool closeDocument(bool askSave);
    void updateRecentFileMenu();
    // The welcome page and the tip of the day, shown a moment after start-up.
    void displayWelcomePage();
    void displayTip();
    // --- Welcome page, tips, help, about box, update check and photo export ---
    MXVTipsWidget* tipsWidget() const { return m_tipsWidget; }
    MXVTipsWidget* welcomeWidget() const { return m_welcomeWidget; }
    // Opens the sample diary of the program language from the sample folder.
    void openSampleProject();
    // The sample diary's file name for a language and the folder it lies in
    // ("../Projekte" beside the program's folder unless another was set).
    static QString sampleProjectFileName(QLocale::Language language);
    static QString sampleProjectFolder();
    static void setSampleProjectFolder(const QString& folder);
    // Shows the help at a page such as "/Tagesdaten.htm"; a null topic opens
    // the start page.
    void showHelp(const QString& topic = QString());
    // The help page of a section of the report editor; null for none.
    static QString helpPageOfSection(int section);
    // "yyyy-MM-dd" from a build date as the compiler writes it ("Mar  3 2025");
    // "unknown" when the month is not one of "Jan" to "Dec".
    static QString versionFromBuildDate(const QString& buildDate);
    // The program's version: the date this build compiled the help part.
    static QString programVersion();
    // The web page the update check asks.
    static QString updatePageAddress();

    // What the photo export selection yields: the reports, the photo
    // categories (bit 0 for category 1 up to bit 4 for category 5), the
    // folder and the image format (2 JPEG, 3 TIFF, 4 BMP, any other PNG).
    struct ImageExportSelection
    {
        QList<int> entryIds;
        QBitArray photoCategories;
        QString exportFolder;
        int fileFormat = 0;
    };
    // Writes the photos of the selection into its folder, one file each,
    // asking before an existing file is replaced.
    void exportImages(const ImageExportSelection& selection);
    // The file name (without extension) of one exported photo; its parts are
    // cleaned so the name never leads out of the export folder.
    static QString buildImageExportFileName(const QString& diaryPath, const QString& reportNumber,
                                            const QString& userId, int photoId, int photoType);
    // The report editor back on its first report (after reports were imported).
    void gotoFirstEntry();
    // Deletes the images that no logo and no photo uses, once per diary: 0 done
    // or done before, 1 not possible.
    int removeUnreferencedImages();

    // A file size as the clean-up reports it: whole "MB" of 1,024,000 bytes, or
    // whole "KB" of 1024 bytes below one MB.
    static QString databaseSizeText(qint64 bytes, bool* inKB = nullptr);
    // The clean-up's closing message for the sizes before and after.
    static QString compactionResultText(qint64 oldBytes, qint64 newBytes);
    // True when the diary's folder lies in the cloud folder (or a folder whose
    // name starts like it), by its path as given or by its real path.
    static bool isInCloudFolder(const QString& diaryPath, const QString& cloudFolder);

    // Runs the report selection dialog (preset: the selection kind checked at
    // first, dialogMode: the dialog's mode) and turns the choice into report
    // ids in ascending number order: 1 chosen, -1 confirmed but nothing
    // matched, 0 cancelled (ids untouched). pdfRequested tells "PDF speichern"
    // (1) from "Drucken" (0); pdfName is then the proposed PDF file name.
    int selectEntries(QList<int>& ids, int preset, const QString& hint, int dialogMode, int& pdfRequested,
                      QString& pdfName);
    // The proposed PDF name of one report: "<project> - Bericht <number>.pdf".
    QString reportPdfName(int row) const;

    // Synchronisation lists (automatic: cloud folder; manual: exchange files
    // by hand). Every change is stored at once and rebuilds the menu of
    // synchronised files. Paths are made absolute first.
    void loadAutoSyncFiles();
    void loadManualSyncFiles();
    void saveAutoSyncFiles();
    void saveManualSyncFiles();
    // Puts the diary in front of the automatic list (and off the manual one).
    void AddFile(const QString& path, const QDateTime& lastSync);
    void removeAutoSyncFile(const QString& path);
    bool isManualSyncFile(const QString& path) const;
    void removeManualSyncFile(const QString& path);
    void removeMissingManualSyncFiles();
    // Sets the last synchronisation of the diary to its file time; false when not listed.
    bool updateLastSync(const QString& path);
    // The first listed path containing text (case-sensitive), or empty.
    QString findAutoSyncFile(const QString& text) const;
    QString findManualSyncFile(const QString& text) const;
    // The first listed path whose file name is name, or empty.
    QString findAutoSyncFileByName(const QString& name) const;
    QString findManualSyncFileByName(const QString& name) const;
    QStringList getAutoSyncFilePaths() const;
    QStringList getAutoSyncFileNames() const;
    const QList<SyncFileEntry>& autoSyncFiles() const { return m_autoSyncFiles; }
    const QStringList& manualSyncFiles() const { return m_manualSyncFiles; }
    // The diary's last synchronisation in whole seconds; invalid when not listed.
    QDateTime GetDate(const QString& path) const;
    bool isSyncFileChangedSinceLastSync(const QString& localPath, const QString& cloudFolder) const;
    QStringList getSyncFilesChangedSinceLastSync();
    void updateSyncFileMenu();
    void showSyncFilesDialog();
    // The open diary's "exportedTo" (its follow-up diary); found false and a
    // null string when it has none.
    QString getExportedTo(bool* found);

    // Copies between the local diary and its cloud copy (see CloudCopy).
    int copyDocumentToCloud(const QString& source, const QString& target, bool silent);
    // rotate false: the replaced diary was kept as its backup already (keepShownDiary).
    int copyDocumentFromCloud(const QString& source, const QString& target, bool silent, bool rotate = true);
    QString getCloudBackupFileName(const QString& folder, const QString& fileName) const;

    // Cloud folders: the synchronisation folder of a cloud ("/" form, one of
    // CloudFolders::CloudFolderResult) and of the chosen cloud (empty when none).
    int getCloudFolder(int cloud, QString& folder, bool silent, bool mayAuthorise);
    QString getCloudSyncDir(bool silent);
    int checkDropboxFolder(QString& folder, bool silent);
    QString getDropboxAppFolder(const QString& dropboxFolder) const;
    int getGoogleDriveFolder(QString& folder) const;
    QString getGoogleDriveAppFolder(const QString& googleDriveFolder) const;
    // The Google Drive client's own record of its folder; there is none here (1).
    int readGoogleDriveSyncRoot(QString& out);
    // Lets the user pick the Google Drive folder; true when nothing changed.
    bool changeGoogleDriveFolder();
    void setActiveCloud(int cloud);
    // Removes the text-suggestion exchange file from the cloud folder and its stored time.
    bool removeCloudCompleterFile();
    void syncAllAutoSyncFiles();
    // Takes in the report exchange files the app left for this diary in the
    // cloud folder; true when some were imported, *masterData when they
    // brought master data.
    bool importWaitingExchangeFiles(const QString& cloudFolder, bool* masterData);
    // Before exchange files come in: the report editor stores the shown
    // report's edits (or asks) and then shows no report. False when the store
    // failed or was declined; the report is then still shown.
    bool leaveShownReport();
    // The text-suggestion exchange file in the cloud folder (see CompleterExchange):
    // one synchronisation step while a diary is on the automatic list.
    bool syncCompleterTexts();
    bool writeCloudCompleterFile(const QString& cloudFolder);
    bool mergeCloudCompleterFile(const QString& cloudFolder);
    bool createCloudCompleterFile();
    QDateTime getLastCompleterSync() const;
    void setLastCompleterSync(const QDateTime& time);
    // After master data of a manually synchronised diary changed: offers to
    // export them for the devices at once, and clears the change flags.
    void askForManualMasterDataExport(bool companyOrderChanged, bool reportsLocked);
    // Puts the diary on the manual list; an automatically synchronised diary
    // only when the user agrees to switch that off. True when it is listed.
    bool addManualSyncFile(const QString& path);
    // Automatic synchronisation of one diary with its cloud copy: -7 to 2 (see
    // MXVMainWindowCloudSync.cpp); -6, -4, -3 and -2 end its synchronisation.
    int syncWithCloud(const QString& localPath, const QString& cloudFolder);
    // 0 both files exist (or no path), 1 cloud copy missing, 2 local diary missing, 3 both.
    int checkSyncFilesExist(const QString& localPath, const QString& cloudFolder);
    // -1 no path; 1, -3, -4 missing files; -7 no last time; -5 safety copy failed;
    // -6 copy into the cloud failed; 2 conflict resolved; 0 no conflict.
    int checkSyncConflict(const QString& localPath, const QString& cloudFolder);
    // Switch the open diary's synchronisation on (true: synchronised
    // afterwards) and off (true: not synchronised afterwards).
    bool startCloudSync(bool quiet);
    bool stopCloudSync(bool ask);
    // First import of a diary another device put into the cloud folder: a
    // diary file is copied into a local folder of the user's choice, an
    // exchange file opens its synchronised diary or becomes a new one; either
    // way the diary ends up on the automatic list.
    void importFirstDiaryFile(const QString& cloudFile);
    void importFirstExchangeFile(const QString& exchangeFile, const QString& cloudFolder);
    // For a synchronised open diary: the app's waiting exchange files in (the
    // editor on the first report, master data marked); true when there were any.
    bool importWaitingExchangeFilesOfOpenDiary();
    // The report editor's synchronisation button: waiting exchange files in, then saved.
    void synchroniseFromEditor();
    // Imports the waiting exchange files and saves without a question; false when none waited.
    bool importWaitingExchangeFilesAndSave(const QString& cloudFolder);
    // The master-data file of an automatically synchronised diary in the cloud
    // folder (with its messages); clears the master-data flags once written.
    // False when there is no cloud folder or the file could not be written.
    bool writeCloudMasterDataFile();
    // Row copy from the open diary into another database of its layout (see TableRowCopy).
    bool copyTableRows(QSqlDatabase target, const QString& tableName, const QString& clause);
    int tableColumnCount(const QString& tableName) const;

    // Settings menu: the exchange file, the language and the suggestion lists.
    // Makes sure the stored list of one text column exists (rewriteGroup puts
    // its tab index back to regIdx).
    void registerCompleter(int regIdx, MXVSqlTableModel* model, const QString& field, bool rewriteGroup);
    MXVLanguageWidget* languageWidget() const { return m_languageWidget; }
    MXVMailDialog* mailDialog() const { return m_mailDialog; }

signals:
    void rehighlightAllSpellCheckerWidgets();
    void signal_startSpellCheckerDialog();

public slots:
    void slotDocumentOpened(MXVDocument* document);
    void slotDocumentClosed(MXVDocument* document);
    // The document asks the report editor to store its pending edits.
    void slotCheckForSubmit();
    void updateStatusBar();
    void updateGui();
    // A diary chosen from the recent-file or the synchronised-file menu.
    void slot_actionRecentFile_triggered();
    void slot_actionSyncFile_triggered();
    void on_actionCompactDB_triggered();
    // Synchronisation menu: the cloud, the Google Drive folder, the list.
    void on_actionSelectCloud_triggered();
    void on_actionStartCloudSync_triggered();
    void on_actionStopCloudSync_triggered();
    // Leads the user to a diary or exchange file of the cloud folder and imports it.
    void on_actionSyncNewCloudFile_triggered();
    void on_actionChangeGoogleDriveFolder_triggered();
    void on_actionShowCloudSyncFiles_triggered();
    // Synchronisation by hand: the diary or its master data by e-mail, memory
    // card or USB cable, the import of an exchange file, the short guides.
    void on_actionExportDatabaseByEmail_triggered();
    void on_actionExportDatabaseBySdCard_triggered();
    void on_actionExportDatabaseByUSB_triggered();
    void on_actionExportMasterDataByEmail_triggered();
    void on_actionExportMasterDataBySdCard_triggered();
    void on_actionExportMasterDataByUSB_triggered();
    void on_actionExchangeReport_triggered();
    void on_actionExchangeReport_2_triggered();
    void on_actionCloudSyncShortHelpMobile_triggered();
    void on_actionCloudSyncShortHelpNotebook_triggered();
    void on_actionGoogleSyncShortHelpChangeFolder_triggered();
    // "Rivuvoroziz Folgedatei anlegen": the follow-up diary, opened in place of this one.
    void on_actionExportMasterData_triggered();
    // "Diktate verwalten": exports or deletes the dictations of chosen reports.
    void on_actionDictationManager_triggered();

    // File menu: diaries and the output of daily reports; settings dialogs.
    void on_actionFileNew_triggered();
    void on_actionFileOpen_triggered();
    void on_actionFileSave_triggered();
    void on_actionFileSaveAs_triggered();
    void on_actionFilePDFCurEntry_triggered();
    // Report menu: the shown report by e-mail.
    void on_actionEntrySendAsEmail_triggered();
    void on_actionFilePreviewEntry_triggered();
    void on_actionFilePrintCurEntry_triggered();
    void on_actionFilePrintEntries_triggered();
    void on_actionFileSizeWarning_triggered();
    void on_actionFotos_verkleinern_triggered();

    // The report editor's photo buttons and new sketches: the photo panel of
    // the category, with that photo row selected (-1: none, the order hint).
    void on_widgetEntry_displayPhotos1(int row);
    void on_widgetEntry_displayPhotos2(int row);
    void on_widgetEntry_displayPhotos3(int row);
    void on_widgetEntry_displayPhotos4(int row);
    void on_widgetEntry_displayPhotos5(int row);

    // Docks and the report list.
    void slot_dockEntryListViewActionTriggered(bool checked);
    void slot_dockEntryDateViewActionTriggered(bool checked);
    void slot_dockEntryListCloseButtonClicked();
    void slot_dockEntryDateCloseButtonClicked();
    void slot_dockWidgetEntryList_doEntryAllAlterNumber(int row);
    void slot_dockWidgetEntryList_doEntryAllPrint(int row);
    void slot_dockWidgetEntryList_doEntryAllPdf(int row);
    void slot_dockWidgetEntryList_doEntryAllCopy(int row);
    void slot_dockWidgetEntryList_doEntryAllDelete(int row);
    void slot_dockWidgetEntryList_doEntryAllMail(int row);
    void slot_dockWidgetEntryList_doEntryAllChangeUID(int row);
    void slot_dockWidgetEntryList_doEntryDisableDelete();
    void slot_dockWidgetEntryList_doEntryEnableDelete();
    void slot_dockWidgetEntryDate_dateSelected(QDate date, bool& accepted);
    // The calendar follows the date of the shown report when it is changed.
    void slot_entryDates_changed();
    // Showing and hiding the docks from the view and settings menus.
    void on_actionViewEntryList_triggered();
    void on_actionEntrySearchByDate_triggered();
    void on_actionSettingsSearch_triggered();

    // Report menu.
    void on_actionEntryNew_triggered();
    void on_actionEntryInsert_triggered();
    void on_actionEntryCopy_triggered();
    void on_actionEntryDelete_triggered();
    void on_actionEntryAlterNumber_triggered();
    void on_actionEntryChangeUID_triggered();
    void on_actionEntryGotoFirst_triggered();
    void on_actionEntryGotoPrevious_triggered();
    void on_actionEntryGotoNext_triggered();
    void on_actionEntryGotoLast_triggered();

    // View menu.
    void on_actionViewStatusbar_triggered();
    void on_actionViewToolbar_triggered();

    // Settings and master data menus.
    void on_actionNumberOfBackups_triggered();
    void on_actionSettingsChangeUID_triggered();
    void on_actionStartSpellChecking_triggered();
    void on_actionStartSpellCheckerDialog_triggered();

    // Help menu, the sample diary, leaving the program.
    void on_actionFileExit_triggered();
    void on_actionOpenDemoProject_triggered();
    void on_actionHelpHints_triggered();
    void on_actionShowWelcomePage_triggered();
    void on_actionHelpShowHelp_triggered();
    void on_actionHelpInfoDialog_triggered();
    void on_actionUpdateTest_triggered();
    // "Bilder exportieren": the photos of chosen reports and categories as files.
    void on_actionImagesExport_triggered();
    void networkReplyFinished(QNetworkReply* reply);
    void on_widgetEntry_doOpenHelp(int section);
    // Company imports: from another diary and from an address text file.
    void on_actionEntryImportTextCompany_triggered();
    void on_actionImportExternalCompanies_triggered();

    // Project data dialog: the project record, the company lists, the company output formats.
    void on_actionSettingsProjectData_triggered();
    void on_actionSettingsCompanyList_triggered();
    void on_actionFormatCompany_triggered();

    // Report templates: the project data sheet, own templates and their preview.
    void on_actionProjektdatenblatt_triggered();
    void on_actionEigene_Berichte_triggered();
    // The project data sheet shown in the template preview window (the
    // project data dialog asks for it).
    void sl_ProjectdataPreview();

    // Settings menu: exchange file, language, suggestion editor.
    void on_actionExportImportSettings_triggered();
    void on_actionSettingsLanguage_triggered();
    void on_actionVorschlagtexte_triggered();
    void on_actionSettingsSketchSize_triggered();
    void on_actionPrintoutSettings_triggered();
    void on_actionSchriftarten_triggered();
    void on_actionDrucktexte_triggered();
    void on_actionSettingsProjectLogo_triggered();

    // File menu: the report tables as CSV files.
    void on_actionDataExport_triggered();

    // List printouts and the empty form sheet (print menu).
    void on_actionFilePrintEmptyEntry_triggered();
    void on_actionTimeRecording_triggered();
    void on_actionMangelListe_triggered();
    void on_actionDelayList_triggered();
    void on_actionObstructionList_triggered();
    void on_actionMeasureList_triggered();
    void on_actionDirectiveList_triggered();
    void on_actionAuxiliaryServiceList_triggered();
    void on_actionMaterialList_triggered();
    void on_actionDeliveryList_triggered();
    void on_actionEquipment_triggered();

public:
    // Runs a template once to check it, then prints it through the print
    // dialog at 300 dpi; a faulty template is reported and nothing printed.
    void printReportTemplate(const QString& file);
    // The own-template road's name for printReportTemplate.
    void runUserReport(const QString& file) { printReportTemplate(file); }
    // Runs a template into a PDF file the user names, starting from pdfName,
    // and opens it. True when the file was written; pdfName then holds its name.
    bool runReportTemplateToPdf(const QString& templateFile, QString& pdfName);
    bool saveReportTemplateAsPdf(const QString& reportFile, QString& path)
    {
        return runReportTemplateToPdf(reportFile, path);
    }
    // Shows a template in the application-modal preview window "Bericht erstellen".
    void showReportTemplatePreview(const QString& templateFile);
    // The project data sheet's template from the settings, or the one the
    // user picks when it is missing; empty when the user picked none.
    QString projectDataTemplate();
    // Where the project data sheet's PDF is proposed when no folder is stored:
    // the diary's folder, else the documents folder, else the home folder.
    QString projectDataPdfFolder() const;

private:
    // The list-print dialog of a kind for the current report; nothing without one.
    void openListPrint(int kind);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // saveDocument; *discarded tells whether the user answered the save
    // question with "Verwerfen".
    int saveDocument(bool saveAs, bool noQuestion, bool* discarded);
    // The project data, company list and company format entries: only with a diary open.
    void setProjectDataActionsEnabled(bool enabled);
    // True when a diary is open (the slots of the menus do nothing otherwise).
    bool hasOpenDiary() const;
    // The local folder of a first import (purpose of the folder dialog): asked
    // again while it lies in the cloud client's folder; empty when the user ends.
    QString chooseFirstImportFolder(int purpose);
    // The target for name in folder; where a file of that name exists, the user
    // replaces it (*replace true), picks another folder or ends (empty).
    QString resolveFirstImportClash(const QString& folder, const QString& name, int purpose,
                                    const std::function<QString(const QString& target)>& clashText,
                                    bool* replace);
    // What saving an automatically synchronised diary does with its cloud copy.
    struct CloudSave
    {
        bool active = false; // the cloud folder is known: copy after the save
        enum Decision
        {
            NoConflict,
            KeepLocal, // the cloud copy goes to backup first
            KeepCloud  // the cloud copy replaces the saved diary
        } decision = NoConflict;
        QString folder;
        QString cloudFile;
        QString backup;
    };
    // Before the save: the cloud folder and, when the cloud copy changed
    // meanwhile, the user's decision.
    CloudSave prepareCloudSave(const QString& path);
    // After the save: the copies and the master-data file; false when the
    // diary could not be opened again (the window is then without a diary).
    bool finishCloudSave(const QString& path, const CloudSave& cloud);
    // Before the cloud copy replaces the local diary on a road whose question
    // promised its ".bak": keeps that copy even without numbered backups.
    bool keepReplacedDiary(const QString& localPath);
    // getCloudSyncDir, making a missing app folder only when mayMakeAppFolder.
    QString cloudSyncDir(bool silent, bool mayMakeAppFolder);
    // Before the cloud copy replaces the open diary: the diary as the user
    // sees it, unsaved edits included, becomes its newest backup ".bak".
    // False, and the user told, when it cannot be kept; nothing is closed.
    bool keepShownDiary(const QString& localPath);
    void adjustActions();
    void createEntryDocks();
    void createPreviewAndSearchDocks();
    // The full-text search in its dock, and its connection with the document.
    void createSearchWidget();
    // Shows a floating dock; the first time over the report area, on the side
    // given (left or right), after that where the user left it.
    void showFloatingDock(QDockWidget* dock, Qt::Alignment side);
    void connectDocumentToSearch();
    // The report list's commands store the editor's edits first; false when
    // no diary is open or the edits could not be stored.
    bool submitForListCommand();
    // The editor shows the report of that row, and every section table selects the row.
    void showListRow(int row);
    void createDocument();
    void connectDocumentToDocks();
    void connectDocumentToEditor();
    void connectEntryDates(MXVAllEntryTableModel* model);
    void connectEditorSpellChecking();
    void setSpellCheckingText();
    // The end of a save or of discarding: the editor back on its report.
    void showReportAgain(int row);
    // Before the diary closes: stores the shown report; when the diary refuses
    // it, asks whether to go on without its unstored changes and drops them
    // on yes. False when the diary stays as it is.
    bool storeShownReportBeforeClosing();
    void remindOfManualMasterDataExport();
    // The manual export of the diary file (diary true) or of its master data,
    // by e-mail, memory card or USB cable.
    enum class ManualTransfer
    {
        Mail,
        SdCard,
        Usb
    };
    void exportManually(bool diary, ManualTransfer transfer);
    // Saves the diary in place (empty target) or as target before a manual
    // exchange; false when it was not saved (the user has been told why).
    bool saveForManualSync(const QString& target);
    void showSyncShortHelp(const QString& title, const QString& icon, const QString& text, bool small);
    void warnAboutFileSize();
    // The project's name as part of a proposed file name.
    QString projectNameForFile() const;
    // Lets the report editor store its pending edits; false without a diary.
    bool prepareOutput();
    // "Sie haben keinen Bautagesbericht ausgewählt!", titled "Hinweis" unless given.
    void warnNoReportChosen(const QString& title = QString());
    // Runs the e-mail dialog for the report; the editor stays where it is.
    void mailReport(int entryId);
    // Prints (mode 0), writes as PDF (1) or previews (2) the report in row of
    // the report model (nothing for a row outside it); the editor stays where it is.
    void outputReportRow(int row, int mode);
    // What runs when the Dropbox application folder is missing: true when it is there now.
    bool authoriseDropbox(const QString& dropboxFolder);
    // The web authorisation of the program's Dropbox app and the wait for its
    // app folder; true when the folder exists at the end.
    bool startDropboxAuthorization(const QString& dropboxFolder);
    // Empties a menu of diaries (recent or synchronised files).
    static void removeMenuEntries(QMenu* menu);
    // Start and stop of the automatic synchronisation for a diary on that list or not.
    void setCloudSyncActions(bool autoSync);
    // The project data dialog, made once and bound to the document; run on a tab.
    void createProjectDataDialog();
    void runProjectDataDialog(int tab);
    // Actions whose command this program does not offer yet cannot be chosen.
    void disableActionsWithoutCommand();
    void createTipsWidgets();
    // The five photo panels, each following the report editor's report.
    void createPhotoPanels();
    void connectDocumentToPhotoPanels();
    void runPhotoPanel(MXVImageManagerWidget* panel, int row);

    std::unique_ptr<Ui::MXVMainWindowClass> ui;
    QDockWidget* m_dockWidgetEntryList = nullptr;
    QDockWidget* m_dockWidgetPreview = nullptr;
    QDockWidget* m_dockWidgetEntryDate = nullptr;
    QDockWidget* m_dockWidgetSearch = nullptr;
    MXVEntryListWidget* m_entryListWidget = nullptr;
    MXVPrintPreviewWidget* m_printPreviewWidget = nullptr;
    MXVEntryDateWidget* m_entryDateWidget = nullptr;
    // The full-text search, the five photo panels, the project data dialog, the
    // tips window and welcome page, the language dialog and the mail dialog.
    MXVSearchWidget* m_searchWidget = nullptr;
    MXVImageManagerWidget* m_imageManager1 = nullptr;
    MXVImageManagerWidget* m_imageManager3 = nullptr;
    MXVImageManagerWidget* m_imageManager4 = nullptr;
    MXVImageManagerWidget* m_imageManager5 = nullptr;
    MXVProjectDataWidget* m_projectDataWidget = nullptr;
    MXVTipsWidget* m_tipsWidget = nullptr;
    MXVTipsWidget* m_welcomeWidget = nullptr;
    MXVLanguageWidget* m_languageWidget = nullptr;
    MXVMailDialog* m_mailDialog = nullptr;
    MXVDocument* m_document = nullptr;
    QStringList m_recentFiles;
    QList<SyncFileEntry> m_autoSyncFiles;
    QStringList m_manualSyncFiles;
    bool m_dockHintPending = false;
    int m_activeCloud = NoCloud;
    MXVImageManagerWidget* m_imageManager2 = nullptr;
    QTimer* m_statusBarTimer = nullptr;

    // Company list output: the text export, the Pocket PC file and the
    // address-card printout, which the project data dialog's print button
    // reaches as well.
public slots:
    void on_actionEntryExportTextCompany_triggered();
    void on_actionEntryExportPocketPCCompany_triggered();
    void on_actionFilePrintCompanyList_triggered();
    void on_actionToolbarPrintCompanyList_triggered();

private:
    // Asks to save into the Pocket PC folder; false only when answered No.
    bool confirmPocketPcFolder();
    // "<project> -  Firmenliste.pdf": the proposed name of the company list PDF.
    QString companyListPdfName() const;
    // Asks for printer or PDF and whether the lists are separated, then prints.
    void printCompanyList();

    // The Pocket PC report entries, run by the import and export scripts,
    // the preview of a search hit through the print scripts, and the box
    // that shows a script's error.
public slots:
    void on_actionEntryExportPocketPC_triggered();
    void on_actionEntryImportPocketPC_triggered();
    void slot_dockWidgetSearch_entryClicked(int entryId, QString searchText, bool caseSensitive,
                                            bool wholeWord);
    void on_actionViewPhotoAlbum_triggered();
    void on_actionUploadPhotoAlbum_triggered();
    void slot_scriptEnv_scriptErrorOccured(QString file, int line, QString message);

private:
    // Runs the Pocket PC import or export script of the kind for the report.
    void runPocketPcScript(int kind, int entryId);
};

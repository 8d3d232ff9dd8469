#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlRecord;
class QSqlTableModel;

// The open diary. Exactly one object per process; it exists also while no diary
// is open, and its state flags tell whether one is. It owns the process-wide
// diary connection "VADURO", the table models of the open diary, the paths of the
// diary and its working copy, and the temporary files its operations create.
class MXVDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool state_valid READ isValid)
    Q_PROPERTY(bool state_new READ isNew)
    Q_PROPERTY(bool state_modified READ isModified)
    Q_PROPERTY(QString filepath READ filepath)
    Q_PROPERTY(QString filepath_working_copy READ filepathWorkingCopy)
    Q_PROPERTY(bool state_saved READ isSaved)

public:
    static constexpr const char* ConnectionName = "VADURO";

    explicit MXVDocument(QObject* parent = nullptr);
    ~MXVDocument() override;

    // The one document object of the process.
    static MXVDocument* instance;

    // The diary connection; never null, an invalid database while no diary is open.
    static QSqlDatabase* getDatabase();

    // --- state -------------------------------------------------------------
    bool isValid() const { return m_stateValid; }
    bool isNew() const { return m_stateNew; }
    bool isSaved() const { return m_stateSaved; }
    bool isModified() const { return true; }
    bool isSampleProject() const { return m_sampleProject; }
    QString filepath() const { return m_filepath; }
    QString filepathWorkingCopy() const { return m_filepathWorkingCopy; }
    QString lockFilePath() const { return m_lockFilePath; }
    QString tempFolder() const { return m_tempFolder; }
    QString fileVersion() const { return m_fileVersion; }

    bool isStructureUpgraded() const { return m_structureUpgraded; }
    bool isStructureExtended() const { return m_structureExtended; }

    // --- diary connection ----------------------------------------------------
    // Registers "VADURO" on the given file and opens it. On failure the connection
    // stays registered but closed and errorText receives the driver's text.
    bool openDiaryConnection(const QString& path, QString* errorText = nullptr);
    // Closes "VADURO", resets the static connection object and removes the connection.
    void closeDiaryConnection();

    // --- nested transaction ----------------------------------------------------
    // Only the outermost level talks to SQLite. Returns false when the outermost
    // BEGIN failed; the level counts all the same and must be ended.
    bool beginTransaction();
    // Ends one level. At the outermost level: COMMIT, or ROLLBACK when the
    // transaction was marked failed. Returns false when the transaction was
    // rolled back, its COMMIT failed, or there was no level to end.
    bool endTransaction();
    // Marks the open transaction failed; its outermost end rolls everything back.
    void failTransaction();
    bool isTransactionFailed() const { return m_transactionFailed; }
    int transactionDepth() const { return m_transactionDepth; }

    // --- ids ---------------------------------------------------------------
    // Connects the model's primeInsert to the id generator of the diary.
    void attachIdGenerator(QSqlTableModel* model);
    // The next id for the table in that database, without reserving it.
    static int getNextId(QSqlDatabase db, const QString& tableName);
    // Records the id as the last one handed out for the table.
    static void setIdCounter(QSqlDatabase db, const QString& tableName, int newId);

    // --- temporary files -----------------------------------------------------
    // A path in the program's private temporary folder that does not exist at
    // the moment of the return; the file is not created. Empty when the private
    // folder cannot be made.
    static QString makeTempFileName(const QString& suffix = QString());
    // The per-run private temporary folder (owner-only access).
    static QString privateTempPath();

    void addTempFile(const QString& path);
    QString getFreeTempFile(const QString& suffix = QString());
    QStringList tempFiles() const { return m_tempFiles; }
    QStringList scriptTempFiles() const { return m_scriptTempFiles; }
    QString lastScriptTempFile() const { return m_lastScriptTempFile; }
    void setLastScriptTempFile(const QString& path) { m_lastScriptTempFile = path; }

    // --- photo album parameters ---------------------------------------------
    QString getPhotoAlbumDir() const { return m_photoAlbumDir; }
    QString getPhotoAlbumFileName() const { return m_photoAlbumFileName; }
    QString getPhotoAlbumFileSuffix() const { return m_photoAlbumFileSuffix; }
    int getPhotoAlbumPhotosPerPage() const { return m_photoAlbumPhotosPerPage; }
    QList<int> getPhotoAlbumEntryIds() const { return m_photoAlbumEntryIds; }
    int getPhotoAlbumPageCnt() const { return m_photoAlbumPageCnt; }
    void setPhotoAlbumDir(const QString& dir) { m_photoAlbumDir = dir; }
    void setPhotoAlbumFileName(const QString& name) { m_photoAlbumFileName = name; }
    void setPhotoAlbumFileSuffix(const QString& suffix) { m_photoAlbumFileSuffix = suffix; }
    void setPhotoAlbumPhotosPerPage(int count) { m_photoAlbumPhotosPerPage = count; }
    void setPhotoAlbumEntryIds(const QList<int>& ids) { m_photoAlbumEntryIds = ids; }
    void setPhotoAlbumPageCnt(int count) { m_photoAlbumPageCnt = count; }

    QMap<int, QString> uploadImageFiles() const { return m_uploadImageFiles; }
    QMap<int, QString> uploadThumbnailFiles() const { return m_uploadThumbnailFiles; }
    void clearUploadImagePaths();

    bool isUpload2HarventisServer() const { return m_upload2HarventisServer; }
    void setUpload2HarventisServer(bool on) { m_upload2HarventisServer = on; }
    int maxHarventisServerImageCount() const { return m_maxHarventisServerImageCount; }
    void setMaxHarventisServerImageCount(int count) { m_maxHarventisServerImageCount = count; }

    // --- counters and master-data flags --------------------------------------
    int deletedImageCount() const { return m_deletedImageCount; }
    int deletedDictationCount() const { return m_deletedDictationCount; }
    void resetDeletedDictationCount() { m_deletedDictationCount = 0; }

    bool isMasterDataChanged() const { return m_masterDataChanged; }
    bool isCompanyListsEdited() const { return m_companyListsEdited; }
    bool isCompanyOrderChanged() const { return m_companyOrderChanged; }
    bool isLockedReportsChanged() const { return m_lockedReportsChanged; }
    void setMasterDataChanged(bool on) { m_masterDataChanged = on; }
    void setCompanyListsEdited(bool on) { m_companyListsEdited = on; }
    void setCompanyOrderChanged(bool on) { m_companyOrderChanged = on; }
    void setLockedReportsChanged(bool on) { m_lockedReportsChanged = on; }
    void clearMasterDataChanged();

    // Reminds German users, before they enter companies, that personal data
    // needs the consent of the persons named; until they tick it away.
    static void showDataProtectionMessage();

    bool isDocumentsChanged() const { return m_documentsChanged; }
    void setDocumentsChanged(bool on) { m_documentsChanged = on; }

signals:
    void documentOpened(MXVDocument* document);
    void documentClosed(MXVDocument* document);
    void checkForSubmit();
    void showUserIds(MXVDocument* document);
    // The outermost level of a failed transaction was rolled back: models that
    // wrote inside it re-read their tables.
    void transactionRolledBack();

private slots:
    void sqlTableIdGenerator(int row, QSqlRecord& record);

private:
    static void deleteFiles(const QStringList& paths);

    bool m_structureUpgraded = false;
    QStringList m_tempFiles;
    bool m_stateValid = false;
    bool m_stateNew = true;
    bool m_stateSaved = false;
    QString m_filepath;
    QString m_filepathWorkingCopy;
    QString m_tempFolder;
    QHash<int, QString> m_imageFiles;
    QHash<int, QString> m_thumbnailFiles;
    QStringList m_scriptTempFiles;
    QString m_lastScriptTempFile;
    QString m_photoAlbumDir;
    QString m_photoAlbumFileName;
    QString m_photoAlbumFileSuffix;
    int m_photoAlbumPhotosPerPage = 0;
    QList<int> m_photoAlbumEntryIds;
    int m_photoAlbumPageCnt = 0;
    QMap<int, QString> m_uploadImageFiles;
    QMap<int, QString> m_uploadThumbnailFiles;
    bool m_upload2HarventisServer = false;
    int m_maxHarventisServerImageCount = 0;
    int m_deletedImageCount = 0;
    int m_deletedDictationCount = 0;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
    QString m_fileVersion;
    bool m_structureExtended = false;
    bool m_sampleProject = false;
    QString m_lockFilePath;
    bool m_masterDataChanged = false;
    bool m_companyListsEdited = false;
    bool m_companyOrderChanged = false;
    bool m_lockedReportsChanged = false;
    bool m_documentsChanged = false;
};

#pragma once

#include "document/LockInfoFile.h"
#include "platform/DurableFile.h"
#include "platform/ImageBounds.h"
#include "platform/PlainFiles.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QChar>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <functional>
#include <memory>

class MXVAllEntryTableModel;
class MXVSqlTableModel;
class QImage;
class QDate;
class QSqlRecord;
class QSqlTableModel;
class QScriptEngine;
class QWidget;
class RollbackCopy;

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
    // The file version this program writes and the newest it opens.
    static constexpr const char* kFileVersion = "0.4";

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
    // The path the user chose at open (for the recent-files list); filepath()
    // is the real file behind it when that path is a link.
    QString openedPath() const { return m_openedPath.isEmpty() ? m_filepath : m_openedPath; }
    QString filepathWorkingCopy() const { return m_filepathWorkingCopy; }
    QString lockFilePath() const { return m_lockFilePath; }
    QString tempFolder() const { return m_tempFolder; }
    QString fileVersion() const { return m_fileVersion; }

    bool isStructureUpgraded() const { return m_structureUpgraded; }
    bool isStructureExtended() const { return m_structureExtended; }

    // --- diary connection ----------------------------------------------------
    // Registers "VADURO" on the given file and opens it. On failure the connection
    // stays registered but closed and errorText receives the driver's text.
    // Only create opens a file that does not exist yet (a new diary).
    // heldFd, when given, is a descriptor of that very file through which
    // this process already holds a lock on it: it is kept (and closed with
    // the connection) in place of a new one, so that the lock lasts until
    // the connection has taken its own. It is taken over even on failure.
    bool openDiaryConnection(const QString& path, QString* errorText = nullptr, bool create = false,
                             int heldFd = -1);
    // The SQLite URI that opens an existing file only (read-write or read-only).
    static QString existingFileUri(const QString& path, bool readOnly = false);
    // Why the file at path is not opened: irregular, the file itself or a
    // file SQLite reads beside it, is no regular file.
    static QString notRegularFileText(const QString& path, const QString& irregular);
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
    // A level of the nested transaction that can be undone alone: a savepoint
    // inside the transaction. When anything inside the level failed, its end
    // rolls back to where the level began and re-reads the models submitted
    // since; the enclosing transaction goes on unfailed. Returns false when
    // the level was rolled back (begin: when no savepoint could be set; the
    // level counts all the same and must be ended).
    bool beginSavepointLevel();
    bool endSavepointLevel();
    bool isTransactionFailed() const { return m_transactionFailed; }
    // Why the outermost BEGIN or COMMIT of the last transaction failed (no
    // error when they went through). The connection's own lastError() does
    // not tell: it keeps whatever its last commit() or transaction() said.
    QSqlError lastTransactionError() const { return m_transactionError; }
    int transactionDepth() const { return m_transactionDepth; }

    // Called by a model that submits while a transaction is open: should the
    // transaction be rolled back, the model re-reads its table.
    void noteSubmitInTransaction(QSqlTableModel* model);

    // --- ids ---------------------------------------------------------------
    // Connects the model's primeInsert to the id generator of the diary.
    void attachIdGenerator(QSqlTableModel* model);
    // Hands out count ids of the table at once, in one level of the document's
    // transaction: the same ids that count single rows would get one after the
    // other. Returns the first of them. When the counter cannot be read or
    // written, the transaction is marked failed. When the ids would not all
    // lie within the diary's ids, none is handed out: the result is 0, the
    // transaction is marked failed and the user is told (once per outermost
    // transaction).
    int reserveIds(const QString& tableName, int count);
    // The next id for the table in that database, without reserving it; 0
    // when no id within the diary's ids is left.
    static int getNextId(QSqlDatabase db, const QString& tableName);
    // The first of count ids after a table's stored counter (an invalid
    // counter: the table has none yet), or 0 when they would not all lie
    // within the ids a diary keeps, 1 to 2^31 - 1. Counters are read whole:
    // cut to 32 bits, a counter past them would hand out ids again.
    static int firstIdAfter(const QVariant& counter, int count);
    // What the user is told when count new rows of the table find no ids.
    static QString idsExhaustedText(const QString& tableName, int count);
    static void showIdsExhausted(const QString& tableName, int count);
    // The ids a diary keeps free above the ids it takes over from elsewhere:
    // room for what the user and the imports add afterwards (an import adds
    // up to this many companies at once).
    static constexpr int IdsKeptFree = 100000;
    // Records the id as the last one handed out for the table.
    static void setIdCounter(QSqlDatabase db, const QString& tableName, int newId);

    // --- table models ------------------------------------------------------------
    // The twenty sections of a report, in the order of their model maps.
    enum EntrySection
    {
        SectionAttendee,
        SectionWorkforce,
        SectionTimeRecording,
        SectionDelay,
        SectionObstruction,
        SectionDeficiency,
        SectionAcceptance,
        SectionPhoto1,
        SectionPhoto2,
        SectionPhoto3,
        SectionPhoto4,
        SectionPhoto5,
        SectionDirective,
        SectionAuxiliaryService,
        SectionConstructionMeasure,
        SectionConstructionMaterial,
        SectionScheduledDelivery,
        SectionTelephoneNotice,
        SectionConcern,
        SectionEquipment,
        EntrySectionCount
    };
    // Every section of a report, in the order its rows are removed when the
    // report is deleted or replaced: those without pictures, then the photo
    // categories (whose pictures may go with them).
    static constexpr EntrySection SectionsWithoutPictures[] = {SectionAttendee,
                                                               SectionWorkforce,
                                                               SectionTimeRecording,
                                                               SectionDelay,
                                                               SectionObstruction,
                                                               SectionDeficiency,
                                                               SectionAcceptance,
                                                               SectionDirective,
                                                               SectionAuxiliaryService,
                                                               SectionConstructionMeasure,
                                                               SectionConstructionMaterial,
                                                               SectionScheduledDelivery,
                                                               SectionTelephoneNotice,
                                                               SectionConcern,
                                                               SectionEquipment};
    static constexpr EntrySection PhotoSections[] = {SectionPhoto1, SectionPhoto2, SectionPhoto3,
                                                     SectionPhoto4, SectionPhoto5};

    // Builds every document-wide model that does not exist yet.
    void createModels();
    // Builds every section model of the report that does not exist yet.
    void loadEntryModels(int entryId);
    // Deletes every model of the document without submitting anything.
    void deleteModels();

    MXVSqlTableModel* modelMeta() const { return m_modelMeta; }
    MXVSqlTableModel* modelMxv() const { return m_modelMxv; }
    MXVSqlTableModel* modelAddresslist() const { return m_modelAddresslist; }
    MXVSqlTableModel* modelCompany1() const { return m_modelCompany1; }
    MXVSqlTableModel* modelCompany2() const { return m_modelCompany2; }
    MXVAllEntryTableModel* modelEntryAll() const { return m_modelEntryAll; }
    MXVSqlTableModel* modelExternalEntryNumber() const { return m_modelExternalEntryNumber; }
    MXVSqlTableModel* modelAddresslistItem(int addresslistId);
    void loadAddresslistItemModel(int addresslistId);

    // The section model of a report; builds all missing section models of that report.
    MXVSqlTableModel* modelEntrySection(EntrySection section, int entryId);
    MXVSqlTableModel* modelEntryAttendee(int entryId) { return modelEntrySection(SectionAttendee, entryId); }
    MXVSqlTableModel* modelEntryWorkforce(int entryId)
    {
        return modelEntrySection(SectionWorkforce, entryId);
    }
    MXVSqlTableModel* modelEntryTimeRecording(int entryId)
    {
        return modelEntrySection(SectionTimeRecording, entryId);
    }
    MXVSqlTableModel* modelEntryDelay(int entryId) { return modelEntrySection(SectionDelay, entryId); }
    MXVSqlTableModel* modelEntryObstruction(int entryId)
    {
        return modelEntrySection(SectionObstruction, entryId);
    }
    MXVSqlTableModel* modelEntryDfcy(int entryId) { return modelEntrySection(SectionDeficiency, entryId); }
    MXVSqlTableModel* modelEntryAcceptance(int entryId)
    {
        return modelEntrySection(SectionAcceptance, entryId);
    }
    MXVSqlTableModel* modelEntryPhoto1(int entryId) { return modelEntrySection(SectionPhoto1, entryId); }
    MXVSqlTableModel* modelEntryPhoto2(int entryId) { return modelEntrySection(SectionPhoto2, entryId); }
    MXVSqlTableModel* modelEntryPhoto3(int entryId) { return modelEntrySection(SectionPhoto3, entryId); }
    MXVSqlTableModel* modelEntryPhoto4(int entryId) { return modelEntrySection(SectionPhoto4, entryId); }
    MXVSqlTableModel* modelEntryPhoto5(int entryId) { return modelEntrySection(SectionPhoto5, entryId); }
    MXVSqlTableModel* modelEntryDirective(int entryId)
    {
        return modelEntrySection(SectionDirective, entryId);
    }
    MXVSqlTableModel* modelEntryAuxiliaryservice(int entryId)
    {
        return modelEntrySection(SectionAuxiliaryService, entryId);
    }
    MXVSqlTableModel* modelEntryConstructionmeasure(int entryId)
    {
        return modelEntrySection(SectionConstructionMeasure, entryId);
    }
    MXVSqlTableModel* modelEntryConstructionmaterial(int entryId)
    {
        return modelEntrySection(SectionConstructionMaterial, entryId);
    }
    MXVSqlTableModel* modelEntryScheduleddelivery(int entryId)
    {
        return modelEntrySection(SectionScheduledDelivery, entryId);
    }
    MXVSqlTableModel* modelEntryTelephoneNotice(int entryId)
    {
        return modelEntrySection(SectionTelephoneNotice, entryId);
    }
    MXVSqlTableModel* modelEntryConcern(int entryId) { return modelEntrySection(SectionConcern, entryId); }
    MXVSqlTableModel* modelEntryEquipment(int entryId)
    {
        return modelEntrySection(SectionEquipment, entryId);
    }
    // The section model of a report; builds that one alone when it is missing,
    // for callers that write a few sections of many reports.
    MXVSqlTableModel* modelEntrySectionOnly(EntrySection section, int entryId);
    // The sections of which the diary holds rows of a report, in section order.
    // ok, when given, is false when they could not be read.
    QList<EntrySection> sectionsWithRows(int entryId, bool* ok = nullptr);
    // The section model of a report when it exists, without building it.
    MXVSqlTableModel* existingEntryModel(EntrySection section, int entryId) const
    {
        return m_entryModels[section].value(entryId);
    }
    // The section models of a report that exist, without building any.
    QList<MXVSqlTableModel*> existingEntryModels(int entryId) const;

    // Section models are kept for the reports used last, at most this many of
    // them; older ones are deleted when another report's models are built and
    // built anew on the next request. Models with changes not yet submitted, and
    // models that something watches (a view, a proxy, a widget listening to their
    // changes), are never deleted this way. Whoever keeps a model pointer without
    // watching the model holds it in a QPointer.
    static constexpr int RecentEntryModelCount = 8;
    // The reports whose section models exist, the one used last at the end.
    QList<int> loadedEntryIds() const { return m_recentEntryIds; }

    // Row of the newest report (highest number, then greatest index letter); -1 when there is none.
    int getLastEntryRow(int* number, QChar* letter);
    // The highest numeric report number; 0 when there are no reports.
    int getMaxEntryNumber();
    // True when some report carries an author id.
    bool hasEntriesWithUserId();

    // --- report numbers -----------------------------------------------------------
    static int getDigitCount(QString text);
    int getEntryNumberDigitCount(int row) const;
    QString getEntryNumber(int row) const;
    int getEntryNumberValue(int row) const;
    QChar getEntryNumberIndexLetter(int row) const;
    QString entryNumberWithUserId(int row) const;
    void updateDraftSuffix(int row);
    QString getExternalEntryNumber(int row) const;
    // The number text without its draft suffix: digit run plus index letter.
    static QString numberWithoutSuffix(const QString& number);
    static QString draftSuffix();
    // The number as a report of that lock state carries it: a locked report's
    // without the draft suffix, an unlocked one's with it. A text that does
    // not start with digits is returned as it is.
    static QString numberWithDraftSuffix(const QString& number, bool locked);
    // Puts one leading zero in front of every report number when numbering
    // passes 999 (width 4) or 9999 (width 5), and writes the report model.
    // Nothing happens for other widths or when the numbers already have that
    // width. False when the widened numbers could not be written.
    bool widenEntryNumbers(int width);

    // --- new diary -----------------------------------------------------------------
    // Creates a new diary on a temporary file and opens it; false when a diary is
    // already open or the creation failed (the user has then been told why).
    bool newDocument(bool hideSyncButton);

    // Writes one list of text suggestions into the suggestion store. The text
    // suggestions live above this layer; the application plugs their writer in.
    using CompleterValuesWriter =
        std::function<void(int regIdx, const QString& table, const QString& field, const QStringList& words)>;
    static void setCompleterValuesWriter(CompleterValuesWriter writer);

    // --- opening, saving, closing -------------------------------------------------
    // Opens the diary at path through a working copy beside it. reportError
    // is set true on entry and false when the user has already been told why
    // the diary is not open (or chose to stop).
    bool open(const QString& path, bool* reportError);
    // What save returns.
    enum SaveResult
    {
        SaveDone = 0,
        SaveNotSaved = 1, // nothing touched
        SaveFailed = 2    // the document is open again on its working copy where possible
    };
    // Writes the working copy back: an empty path saves in place, any other
    // path saves as that file. One of SaveResult.
    int save(const QString& path = QString());
    // Closes without saving; false when no diary was open or the working copy
    // could not be deleted.
    bool close();
    // Deletes the report at that row of the report list with its sections,
    // the pictures no other photo uses, its dictation, and marks its attached
    // documents deleted. False (and nothing deleted) when a write fails.
    bool deleteEntry(int row);
    // The working copy of a diary path: "<diary>.workingcopy", the diary's
    // part shortened where the name and its journal's would pass the file
    // system's limit.
    static QString workingCopyPath(const QString& diaryPath);
    // When nothing is at path: tells the user that the diary does not exist,
    // takes it off the recent files and returns true.
    static bool reportMissingDiary(const QString& path);
    // Writes and removes a row of meta in one transaction: takes the write
    // lock (kept by a connection in exclusive locking mode) and proves the
    // file writable, leaving nothing behind even when interrupted. locked
    // tells a busy or locked file from other errors.
    static bool writeProbe(QSqlDatabase db, QString* errorText, bool* locked, QSqlError* error = nullptr);
    // True when a running program holds the working copy (its write lock);
    // a leftover that nobody holds, or no working copy at all, gives false.
    static bool isWorkingCopyHeld(const QString& workingCopy);
    // True when a save must not replace the diary at diaryPath: its working
    // copy exists (someone holds it, or left unsaved work in it). An empty
    // working copy that nobody holds, left by a save under that name that
    // was killed, holds nobody's work and is removed.
    static bool isTargetTaken(const QString& diaryPath);
    // What the user is told when isTargetTaken refuses a save.
    static QString heldTargetText(const QString& diaryPath);
    // Removes an empty working copy that nobody holds (see isTargetTaken).
    static void removeAbandonedClaim(const QString& workingCopy);
    // Why a working copy left by an earlier session is put aside.
    enum class LeftoverReason
    {
        Damaged,
        // A link, a named pipe, a folder: nothing SQLite could open.
        NotRegular,
        NoLockInfo,
        OtherUser,
        // The diary is about to be replaced by its cloud copy.
        ReplacedFromCloud
    };
    // Renames a leftover working copy to "<diary>.leftover-workingcopy-<time>"
    // (it may hold unsaved work, so it is never deleted) and, unless silent,
    // tells the user where it went. False when it could not be moved.
    static bool moveLeftoverAside(const QString& diaryPath, const QString& workingCopy, LeftoverReason reason,
                                  bool silent = false);
    // The two halves of moveLeftoverAside: the move (with its failure box
    // unless silent; target is the new name) and the notice.
    static bool putLeftoverAside(const QString& diaryPath, const QString& workingCopy, QString* target,
                                 bool silent);
    static void showLeftoverNotice(LeftoverReason reason, const QString& target);
    // Writes the open diary as it stands, unsaved changes included, into a
    // sound copy reserved beside target (pending puts it in place); the diary
    // file itself is not touched. False, and the user told, when that fails.
    bool writeOpenDiary(const QString& target, DurableFile::PendingCopy& pending);
    // Called by a save while it holds the diary and its new version is ready,
    // before any file is replaced; lets a test act at that moment.
    static void setSaveHook(std::function<void()> hook);
    // Called once a new working copy has its name (made by an open or a save
    // under a new name), before the diary connection opens it; lets a test
    // act at that moment.
    static void setWorkingCopyPlacedHook(std::function<void()> hook);
    // Called when an open finds a working copy file beside the diary, before
    // it probes it; lets a test act at that moment.
    static void setLeftoverFoundHook(std::function<void()> hook);
    // Called when a close has let go of the lock on the working copy; lets a
    // test act at that moment.
    static void setWorkingCopyReleasedHook(std::function<void()> hook);

    // --- the diary's own files ------------------------------------------------------
    // Whether path names the open diary or a file it keeps beside it: its
    // working copy, lock-info file, documents database, backups, and the
    // logs SQLite keeps beside them. No output and no save under another
    // name may replace one. Compared as entries of their folder, not as text.
    bool isOwnFile(const QString& path) const;
    // Why no diary can be kept under diaryPath: the files it gets beside it
    // would carry its own name or one another's (a name ending in ".udf",
    // ".bdd" or ".workingcopy"). A message naming it; empty when none.
    static QString companionClashText(const QString& diaryPath);
    // Why the open diary cannot be saved as newPath: companionClashText, or
    // newPath or a file it gets beside it is one of the open diary's files.
    // A message naming the file; empty when it can.
    QString saveAsRefusalText(const QString& newPath) const;

    // --- backup files ----------------------------------------------------------------
    // Slot 0 "<diary>.bak", 1..9 "<diary>.01.bak" … "<diary>.09.bak", from 10 "<diary>.10.bak";
    // the diary's part shortened where the name would pass the file system's limit.
    static QString backupSlotPath(const QString& diaryPath, int slot);
    // The stored number of rotating backups ("file/NumberOfBackups"), held to
    // what the backup dialog allows; fallback when none is stored.
    static int numberOfBackups(int fallback);
    // The first free error-copy name of a damaged diary.
    static QString errorCopyName(const QString& damagedPath);
    // A backup slot as the lookup read it: the file SQLite reads for it (the
    // slot itself, or a private copy with its journal rolled back or its log
    // taken in), held open until it goes.
    class JudgedBackup;
    // The newest backup slot that SQLite reads as a sound diary, judged as
    // the open judges a diary, or empty; count receives the number of slot
    // files that exist among those examined. judged, when given, receives
    // what was judged for the slot found, for restoreFromBackup.
    static QString findNewestSoundBackup(const QString& diaryPath, int* count,
                                         std::shared_ptr<JudgedBackup>* judged = nullptr);
    // What restoreFromBackup returns.
    enum RestoreResult
    {
        RestoreDone = 0,
        RestoreEmptyPath = 1,
        RestoreDamagedFileMissing = 2,
        RestoreErrorCopyFailed = 3,
        RestoreCopyFailed = 4
    };
    // Puts the backup in the damaged file's place and keeps the damaged file
    // under its error name. One of RestoreResult. What is put in place is
    // what SQLite reads for the backup: with judged, exactly what the lookup
    // judged.
    static int restoreFromBackup(const QString& damagedPath, const QString& backupPath,
                                 QString& errorCopyPath, QString& message,
                                 const JudgedBackup* judged = nullptr);
    // Rotates the twelve settings backups and writes the newest; false when
    // nothing was written.
    bool backupSettings();
    // Writes all settings into the file at path; true on success. The settings
    // exchange file lives above this layer; the application plugs its writer in.
    using SettingsBackupWriter = std::function<bool(const QString& path)>;
    static void setSettingsBackupWriter(SettingsBackupWriter writer);
    // "ZEZ-Settings.01.sxf" .. "ZEZ-Settings.12.sxf" in the application data folder.
    static QString settingsBackupPath(int number);

    // --- new rows ------------------------------------------------------------------
    // Each returns the new row in its model, or -1; on -1 no row was added.
    // Appended rows stay in their model until the caller submits it.
    int appendEntry();
    int appendEntryAttendee(int entryId);
    int appendEntryWorkforce(int entryId);
    int appendEntryTimeRecording(int entryId, int workforceId);
    int appendEntryDelay(int entryId);
    int appendEntryObstruction(int entryId);
    int appendEntryAcceptance(int entryId);
    int appendEntryDfcy(int entryId);
    int appendEntryDirective(int entryId);
    int appendEntryAuxiliaryservice(int entryId);
    int appendEntryConstructionmeasure(int entryId);
    int appendEntryConstructionmaterial(int entryId);
    int appendEntryScheduleddelivery(int entryId);
    int appendEntryTelephoneNotice(int entryId);
    int appendEntryConcern(int entryId);
    int appendEntryEquipment(int entryId);
    int appendEntryPhoto1(int entryId, const QDate& date, const QString& caption, int imageId);
    int appendEntryPhoto2(int entryId, const QDate& date, const QString& caption, int imageId);
    int appendEntryPhoto3(int entryId, const QDate& date, const QString& caption, int imageId);
    int appendEntryPhoto4(int entryId, const QDate& date, const QString& caption, int imageId);
    int appendEntryPhoto5(int entryId, const QDate& date, const QString& caption, int imageId);
    int appendCompany1(const QString& type);
    int appendCompany2();
    // The values a new company of the category starts with (every field but
    // the id), at the given pos: for imports that write many rows at once.
    static QHash<QString, QVariant> newCompanyValues(int category, const QString& type, int pos);
    int appendAddresslist();
    int appendAddresslistItem(int addresslistId, bool active, bool bcc);

    // Copies the report at this row of the report model, with its sections, into
    // a new draft report. The new report's row, or -1 when no copy was made.
    int copyEntry(int row);

    // --- small services ---------------------------------------------------------------
    // SQLite's quick check of an open database: "ok" for a sound one. When the
    // check yields nothing, a write probe decides: empty text when the database
    // can be written, else the probe's error text. Every result but "ok" means
    // a damaged database.
    static QString checkIntegrity(QSqlDatabase db);
    // Whether the database is a diary of this program: the tables every diary
    // has had since its first file version, meta with its key and value.
    static bool isDiaryDatabase(QSqlDatabase db);
    // The whole file into data: 0 read, -1 not read (data unchanged).
    static int readFile(const QString& path, QByteArray& data);
    // Plain report text to HTML whose paragraphs have no top and bottom margins;
    // rich text is returned unchanged.
    static QString text2Html(const QString& text);
    // Removes the first meta row of the assigned Kestrow project and marks the diary changed.
    void removeKestrowDatabasePath();
    QString getFileVersion() const { return m_fileVersion; }

    // --- documents database -----------------------------------------------------------
    // Attached files are measured in units of 1,024,000 bytes, shown as "MB";
    // a file of more than MaxDocumentMegabytes such units is not taken in.
    static constexpr qint64 DocumentMegabyte = 1024000;
    static constexpr qint64 MaxDocumentMegabytes = 50;
    // Status of a row of table documents.
    enum DocumentStatus
    {
        DocumentSaved = 0,
        DocumentAdded = 1,
        DocumentRemoved = 2,
        DocumentAddedRemoved = 3
    };
    // The companion file of a diary: the diary path without its suffix, plus ".bdd".
    static QString documentsDatabasePath(const QString& diaryPath);
    // What createDocumentsDatabase returns.
    enum CreateDocumentsResult
    {
        CreateDocumentsDone = 0,
        CreateDocumentsCannotOpen = 1,
        CreateDocumentsScriptMissing = 2,
        CreateDocumentsStatementFailed = 3,
        CreateDocumentsCommitFailed = 4
    };
    // Creates the file from its schema script. One of CreateDocumentsResult.
    static int createDocumentsDatabase(const QString& path);
    // Bit 0: some scheduled delivery names a document; bit 1: the same for materials.
    int getDocumentUsageFlags();
    // The content of the record's live document (saved or pending addition);
    // empty when it has none. error receives a failed query's error.
    static QByteArray readLiveDocument(QSqlDatabase documentsDb, const QString& tableName, int recordId,
                                       QSqlError* error = nullptr);
    // Deletes the live rows of one record outright.
    static bool deleteStoredDocuments(QSqlDatabase documentsDb, const QString& tableName, int recordId);
    // Gives the live rows of one record a new status: 0 done, 1 SQL error.
    static int setDocumentStatus(QSqlDatabase documentsDb, const QString& tableName, int recordId,
                                 int status);
    // Marks every live document of a deleted report as removed.
    void markEntryDocumentsDeleted(int entryId);
    // Makes pending changes final, all or none; for the save. False (and
    // errorText set) when they could not be made final.
    bool commitDocumentsDatabase(QString* errorText = nullptr);
    // Makes every row of that diary's documents database final and deletes
    // none: for closing after a save whose commit failed.
    static void keepDocumentsDatabase(const QString& diaryPath);
    // Undoes the pending changes of that diary's documents database; for open, close and save as.
    static void revertDocumentsDatabase(const QString& diaryPath);
    // Deletes rows whose section row no longer exists (builds the reports' section models).
    void removeOrphanDocuments(QSqlDatabase documentsDb);
    // Offers compaction when the file has much free space; save and close call
    // it when isDocumentsChanged() is set.
    void checkDocumentsDatabaseSize(bool removeOrphans);
    // Compacts the file with VACUUM.
    void compressDocumentsDatabase(bool interactive, bool removeOrphans);

    // --- schema upgrade on open ----------------------------------------------------------
    using ColumnMap = QHash<QString, QString>;
    using SchemaMap = QHash<QString, ColumnMap>;
    // Table name to (column name to declared type) of the diary connection; empty on failure.
    SchemaMap readTableColumns();
    // The columns of one CREATE TABLE statement with their declared type texts.
    static ColumnMap parseColumnDefinitions(const QString& createSql);
    // Brings the open diary to the current structure, all in one transaction.
    // False (nothing changed, the reason shown) when the diary cannot be opened.
    // photoRelationsAdded tells the data repairs that photo relations were just added.
    bool upgradeStructure(bool& photoRelationsAdded);

    // --- import of attached files on open ------------------------------------------------
    // Moves the files of the legacy folder "<dir>/<base>_files" named by older
    // diaries into the documents database, once per diary. False when open must
    // fail; imported tells whether at least one document was moved.
    bool importAttachedDocuments(const QString& diaryPath, bool& imported);

    // --- data repairs after opening -------------------------------------------------------
    // Repairs what older diaries lack, through the models; needs the document-wide
    // models built and the file version read.
    void repairDataAfterOpen(bool photoRelationsAdded);

    // --- meta keys ----------------------------------------------------------------------
    // All go through the meta model; a missing key reads as the default.
    bool hasExportedTo();
    QString getKestrowDatabasePath();
    void setKestrowDatabasePath(const QString& path);
    // Reads meta "fileversion" into the file version (the last matching row wins).
    void readFileVersion();
    // Sets every "fileversion" row; adds none.
    void setFileVersion(const QString& version);
    int getImageUploadAdvertisingMessage1Shown();
    int getImageUploadAdvertisingMessage2Shown();
    int getNoFileSizeWarning();
    void setImageUploadAdvertisingMessage1Shown();
    void setImageUploadAdvertisingMessage2Shown();
    void setNoFileSizeWarning();
    QDateTime getMasterDataImportVersion();
    // An invalid date-time writes nothing.
    void setMasterDataImportVersion(const QDateTime& when);

    // --- frozen company copies of locked reports -------------------------------------------
    // Locks or unlocks the report at that row of the report list, freezes the
    // companies it names and writes the report list, all in one transaction.
    // False (and nothing changed) when any step fails.
    bool setEntryLocked(int row, bool locked);
    // Copies every company and person the report names into a frozen copy of
    // negated category and points the report's rows at the copies. False (and
    // nothing changed) when a copy or a write fails.
    bool freezeEntryCompanies(int row);
    void collectEntryCompanyIds(int row, QMap<int, int>& ids);
    bool copyCompaniesToFrozen(QMap<int, int>& ids);
    // Appends a frozen copy of that row of company list 1 or 2; its new id, or -1.
    int copyCompanyRow(int row, int list);
    bool remapEntryCompanyIds(int row, const QMap<int, int>& ids);
    // The same for many reports at once (ids in the order of the report
    // list), in one transaction and one pass over each list: the same copies
    // with the same ids and positions as freezing report by report. False
    // (and nothing changed) when any step fails.
    bool freezeCompaniesOfEntries(const QList<int>& entryIds);

    // Where the rows of a section live: their table, their row type (0:
    // none) and whether they name a company the way the section's model shows it.
    struct SectionRows
    {
        QString table;
        int rowType = 0;
        bool namesCompany = false;
    };
    static SectionRows sectionRows(EntrySection section);

    // --- images -----------------------------------------------------------------------
    // Stores a picture file upright, scaled into the photo size square ("foto/imagesize"),
    // as JPEG with a thumbnail. The id of the new image, or -1.
    int createImage(const QString& path);
    // Stores the picture at its own size; the id of the new image, or -1.
    int insertImage(const QPixmap& picture);
    // Replaces picture and thumbnail of an existing image: 0 done, -1 failed.
    int replaceImage(int imageId, const QPixmap& picture, bool scale);
    // Why the last insertImage or replaceImage failed (the database's text).
    QString imageErrorText() const { return m_imageErrorText; }
    bool deleteImage(int imageId);
    bool deleteAudio(int audioId);
    // Photo rows that show the image; -1 when the query fails.
    int getImageUseCount(int imageId) const;
    QByteArray getImageData(int imageId) const;
    QByteArray getThumbnailData(int imageId) const;
    QPixmap getImagePixmap(int imageId) const;
    // The one decode of stored picture bytes: a picture of more than
    // MaxDecodedPixels (as its header tells) is not decoded and reads as
    // missing, so a hostile header cannot make a decode take gigabytes.
    static constexpr qint64 MaxDecodedPixels = kMaxDecodedPixels;
    static QImage decodeStoredImage(QByteArray bytes);
    QPixmap getThumbnailPixmap(int imageId) const;
    // 0 saved, 1 no picture for the id, 2 writing failed. Written beside path
    // and renamed into its place (a link there is replaced); refusal, when
    // given, receives the message when the name was refused (a folder, a file
    // of the open diary), else is emptied.
    int saveImageToFile(int imageId, const QString& path, QString* refusal = nullptr) const;
    QList<int> getImageIds() const;
    bool getImageMetadata(int imageId, QVariantMap& metadata) const;
    // Files "image-<id>.jpg" and "image-<id>-thumbnail.jpg" in the temporary
    // folder, written once per id; empty on failure.
    QString getImagePath(int imageId);
    QString getImageThumbnailPath(int imageId);
    // As above, also listed for the album upload; the bare file name.
    QString getImagePath4Upload(int imageId);
    QString getImageThumbnailPath4Upload(int imageId);
    // Image files listed for upload in id order, then their thumbnails in id order.
    QStringList getImageFiles4Upload() const;
    // Deletes the image files written into the temporary folder and forgets
    // them and the upload lists; for closing the diary.
    void deleteImageFiles();
    void decrementDeletedImageCount();
    // A dictation was added: one deletion less towards the compaction hint.
    void decrementDeletedDictationCount();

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
    // Puts both counts back, for work whose deletions are no user's.
    void setDeletedCounts(int images, int dictations)
    {
        m_deletedImageCount = images;
        m_deletedDictationCount = dictations;
    }
    void setStructureUpgraded(bool on) { m_structureUpgraded = on; }
    void setStructureExtended(bool on) { m_structureExtended = on; }
    // The diary path; set by open, save and new.
    void setFilepath(const QString& path) { m_filepath = path; }

    bool isMasterDataChanged() const { return m_masterDataChanged; }
    bool isCompanyListsEdited() const { return m_companyListsEdited; }
    bool isCompanyOrderChanged() const { return m_companyOrderChanged; }
    bool isLockedReportsChanged() const { return m_lockedReportsChanged; }
    void setMasterDataChanged(bool on) { m_masterDataChanged = on; }
    void setCompanyListsEdited(bool on) { m_companyListsEdited = on; }
    void setCompanyOrderChanged(bool on) { m_companyOrderChanged = on; }
    void setLockedReportsChanged(bool on) { m_lockedReportsChanged = on; }
    void clearMasterDataChanged();

    // Installs a new script face of this document as the engine's global object "document".
    void registerScriptDocument(QScriptEngine* engine);

    // Reminds German users, before they enter companies, that personal data
    // needs the consent of the persons named; until they tick it away. The box
    // sits on parent, or on the main window when there is none.
    static void showDataProtectionMessage(QWidget* parent = nullptr);

    // Files to delete once the diary has next been saved (exchange files whose
    // reports it now holds), each in the state it was read in: a file that
    // changed since, or another one in its place, stays for the next import.
    // Close forgets them, so they come again.
    void deleteAfterNextSave(const QString& path, const DatabaseFileState& readState);
    QStringList filesToDeleteAfterSave() const;

    bool isDocumentsChanged() const { return m_documentsChanged; }
    // Set by whoever has written a change into the documents database.
    void setDocumentsChanged(bool on)
    {
        m_documentsChanged = on;
        if (on)
            m_documentChangesPending = true;
    }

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
    // Lets the writers of chosen files ask isOwnFile while this document lives.
    void installOwnFileCheck();
    static void removeOwnFileCheck();
    // Deletes the files waiting for a save; a file that cannot go is named in a warning.
    void deleteFilesAfterSave();

    void assignNewId(QSqlTableModel* model, QSqlRecord& record);
    void rereadModelsAfterRollback();
    QString entryNumberText(int row) const;

    // Meta model helpers: the first row with the key (-1 when none), its value,
    // and writing the value into that row or a new one.
    int metaRow(const QString& key);
    QVariant metaValue(const QString& key);
    bool writeMetaValue(const QString& key, const QString& value);

    // Schema upgrade helpers.
    bool upgradeTimeRecording();
    bool rebuildEntryProgress();
    bool rebuildWorkforce();
    bool rebuildConstructionMaterial();

    // Import helper: the rows of one source table whose file is to be imported.
    struct DocumentReference
    {
        int entryId = 0;
        int recordId = 0;
        QString path;
        // The stored name leads out of the legacy folder; the file is not read.
        bool outside = false;
    };
    QList<DocumentReference> collectDocumentReferences(const QString& tableName, const QString& legacyFolder);
    // Imports into documentsDb inside the caller's transactions; added
    // receives the ids of the new document rows.
    bool importDocumentReferences(const QString& tableName, const QList<DocumentReference>& references,
                                  QSqlDatabase documentsDb, QStringList& missing, QList<int>& added);

    // Image store helpers.
    int storeImage(const QImage& picture);
    QString writeImageFile(int imageId, bool thumbnail);
    QString imageFolder();
    void watchEntryNumbers(MXVAllEntryTableModel* model);
    // The two passes over the report list that the report list model shows
    // once they are written: draft suffixes and report texts as HTML.
    void updateEntryListTexts();
    // Marks the report whose section models were asked for last.
    void noteEntryModelsUsed(int entryId);
    // Builds one section model of a report; false when it existed.
    bool buildEntryModel(EntrySection section, int entryId);
    // Deletes the section models of reports used long ago (see RecentEntryModelCount).
    void dropUnusedEntryModels();
    bool isEntryModelInUse(int entryId) const;
    // The photo models of these reports read their rows again, unless they hold changes.
    void reselectPhotoModels(const QSet<int>& entryIds);
    // Opening helpers.
    // What the checks of the diary file before copying decided.
    enum class OpenCheck
    {
        Proceed,
        Stop,
        // A damaged diary was restored from a backup and is to be opened anew.
        Reopen,
        // Another instance took or released the diary, or changed it, since
        // the open looked at it: the open begins again on the files as they
        // are now. Nothing is shown.
        StartOver
    };
    // One attempt of open; startOver set when it is to begin again.
    bool openOnce(const QString& chosenPath, bool* reportError, bool* startOver);
    // A leftover working copy, held under SQLite's write lock from the moment
    // the open has judged it until the diary connection takes it over.
    class LeftoverHold;
    // The steps of open, in their order; each false (or Stop) ends the open,
    // the user told. A leftover this user's crash left is kept, held by hold.
    OpenCheck settleLeftoverWorkingCopy(const QString& path, const QString& workingCopy, bool* reportError,
                                        LeftoverHold* hold);
    // The box that tells that another instance holds the diary.
    void showInUse();
    // The diary file is still the one the open judged before it asked the
    // user (the same file, unchanged) and no instance holds it or left a
    // working copy of it.
    bool diaryStillAsJudged(const QString& path) const;
    // Before the user is asked about the diary file: takes its bytes as they
    // are now, as long as it is still the file (and size) the open judged;
    // false when it is not, and the open starts over.
    bool holdJudgedDiary(const QString& path);
    void showRecoveryNotice();
    bool readSampleProjectFlag(const QString& path);
    // The checks, the working copy, and the lock on it; the working copy may
    // name a temporary file (see makeWorkingCopy). Stop leaves nothing behind.
    // source is the file read for path (see RollbackCopy).
    OpenCheck copyCheckedDiary(const QString& path, const QString& source, QString& workingCopy,
                               bool* reportError);
    // The checks before copying: the file version and the free space.
    OpenCheck checkBeforeCopying(const QString& path, const QString& source, bool* reportError);
    // SQLite's quick check of a diary file, on a connection of the calling thread's own.
    static bool isSoundDiaryFile(const QString& path);
    OpenCheck offerBackupForDamagedDiary(const QString& path, bool* reportError);
    // Room on path's volume for the working copy made from source (the
    // diary, or the rolled-back copy it is read from, which may be larger).
    // warned tells whether the user was shown the warning of little space.
    bool checkSpaceForWorkingCopy(const QString& path, const QString& source, bool* warned);
    // False (and the user told) when the private copy that path is read
    // from could not be made; opening says for what the room is missing.
    bool privateCopyMade(const RollbackCopy& copy, const QString& path, bool opening);
    // May name a temporary file instead for a sample project in a folder the
    // user cannot write. The working copy is locked as SQLite locks a file it
    // writes before it has its name; *heldFd keeps that lock (-1 without one)
    // for takeLock.
    // taken, when given, is set (and nothing shown) when another instance's
    // working copy got the name first.
    bool makeWorkingCopy(const QString& path, QString& workingCopy, int* heldFd, bool* taken = nullptr);
    // Takes, through fd, the lock SQLite holds on a database it writes.
    static bool lockAsSqliteWriter(int fd);
    static void workingCopyPlaced();
    void warnIfReadOnly(const QString& path);
    void makeWritable(const QString& workingCopy);
    // Why the lock was not taken: the box that tells it.
    struct LockFailure
    {
        QString title;
        QString text;
    };
    // Shows nothing; a failure is shown with showLockFailure.
    // False (and says so) when a journal or log beside the diary or its
    // working copy is no regular file, or a folder stands under the name of
    // its lock-info file.
    static bool companionFilesAreRegular(const QString& path);
    // heldFd: a descriptor of the working copy that holds its lock already
    // (openDiaryConnection takes it over).
    bool takeLock(const QString& path, const QString& workingCopy, LockFailure* failure, int heldFd = -1);
    // Removes the temporaries that killed writes of diaries and documents
    // databases left in the folder of path.
    static void removeStaleDiaryTemporaries(const QString& path);
    // Drops the triggers of the diary's documents database; m_removedTriggers names them.
    bool dropDocumentsTriggers(const QString& path, LockFailure* failure);
    void showLockFailure(const LockFailure& failure);
    bool upgradeAndImport(bool& imported, bool& photoRelationsAdded);
    void startEditing(bool imported, bool photoRelationsAdded);
    void showOpenNotices(const QString& path);
    // Ends a failed open after its working copy was made or recovered; always false.
    bool abandonOpen(const QString& workingCopy, bool madeWorkingCopy);
    void createSectionIndexes();
    void showMissingDocumentsNotice();
    // Saving helpers.
    bool reopenWorkingCopy();
    // Tells the user why a save failed, puts the document back on its working copy; always 2.
    int failSave(int icon, const QString& title, const QString& text);
    // Takes the write lock of the diary connection again; false when it cannot.
    bool lockWorkingCopy();
    // The document is open again on the connection it kept through the save.
    void resumeAfterSave();
    // A sound copy of the open working copy, reserved beside target; false
    // (and the user told) when the working copy is not the file opened or
    // the copy is not a sound diary.
    bool snapshotWorkingCopy(const QString& target, DurableFile::PendingCopy& pending);
    // snapshotWorkingCopy without the save's test hook.
    bool writeSnapshot(const QString& target, DurableFile::PendingCopy& pending);
    int saveAs(const QString& newPath);
    int saveInPlace();
    // slotSource: the file slot 0 is copied from when it is no link to the diary.
    bool makeBackupSlots(const QString& diaryPath, const QString& slotSource, int slotCount,
                         const QString& pendingSlot, bool slotIsCopy);
    // The end of a save that replaced the diary; notSynced names a folder sync that failed.
    int finishSave(const QString& notSynced = QString());
    static SettingsBackupWriter& settingsBackupWriter();
    static CompleterValuesWriter& completerValuesWriter();
    void seedCompleterLists();
    // Ends a failed creation: nothing of the new diary is kept.
    bool abandonNewDocument(const QString& path, const QString& title, const QString& text);
    // Appends under a transaction level of its own; a refused value takes the
    // partly filled row out again.
    int appendRow(MXVSqlTableModel* model, const QHash<QString, QVariant>& values);
    int appendSectionRow(EntrySection section, int entryId, QHash<QString, QVariant> values);
    int appendProgress(EntrySection section, int entryId, int type);
    int appendTask(EntrySection section, int entryId, int type);
    int appendPhoto(EntrySection section, int category, int entryId, const QDate& date,
                    const QString& caption, int imageId);
    // pos -1: one higher than the list's highest.
    int appendCompany(MXVSqlTableModel* model, int category, const QString& type, int pos = -1);
    // appendEntry; declined tells a refusal or a "No" from a failure.
    int appendEntryRow(bool* declined);
    // Takes every pending row and change of a report that is being copied out of its models.
    void discardEntryRows(int entryId);

    bool m_structureUpgraded = false;
    QStringList m_tempFiles;
    MXVSqlTableModel* m_modelMeta = nullptr;
    MXVSqlTableModel* m_modelMxv = nullptr;
    MXVSqlTableModel* m_modelAddresslist = nullptr;
    QMap<int, MXVSqlTableModel*> m_addresslistItemModels;
    MXVSqlTableModel* m_modelCompany1 = nullptr;
    MXVSqlTableModel* m_modelCompany2 = nullptr;
    MXVSqlTableModel* m_modelExternalEntryNumber = nullptr;
    MXVAllEntryTableModel* m_modelEntryAll = nullptr;
    int m_highestEntryNumber = -1; // of the report list; -1 until counted again
    QMap<int, MXVSqlTableModel*> m_entryModels[EntrySectionCount];
    QList<int> m_recentEntryIds; // reports with section models, the one used last at the end
    bool m_stateValid = false;
    bool m_stateNew = true;
    bool m_stateSaved = false;
    // The backups were moved up one slot by a save in place of this diary
    // that then failed: the next attempt only replaces slot 0, as a later
    // save does.
    bool m_backupsRotated = false;
    QString m_filepath;
    QString m_filepathWorkingCopy;
    QString m_tempFolder;
    QHash<int, QString> m_imageFiles;
    QHash<int, QString> m_thumbnailFiles;
    // The image folder as last made; writing into it makes it only when it differs.
    QString m_imageFolderMade;
    QStringList m_scriptTempFiles;
    QString m_lastScriptTempFile;
    QString m_photoAlbumDir;
    QString m_imageErrorText;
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
    // What the outermost transaction found at its begin: a rollback restores it.
    int m_deletedImageCountAtBegin = 0;
    int m_deletedDictationCountAtBegin = 0;
    bool m_lockedReportsChangedAtBegin = false;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
    QSqlError m_transactionError;
    // The user was told in this transaction that ids ran out.
    bool m_idsExhaustedShown = false;
    // Keyed by the model's address; the guarded pointer tells a model that
    // went and one that took its address apart.
    QHash<QSqlTableModel*, QPointer<QSqlTableModel>> m_modelsSubmittedInTransaction;
    // One frame per open savepoint level, innermost last.
    struct SavepointFrame
    {
        bool set = false;
        int deletedImageCount = 0;
        int deletedDictationCount = 0;
        bool lockedReportsChanged = false;
        QList<QPointer<QSqlTableModel>> models; // submitted since the savepoint
    };
    QList<SavepointFrame> m_savepoints;
    QString m_fileVersion;
    bool m_structureExtended = false;
    bool m_sampleProject = false;
    QString m_lockFilePath;
    bool m_masterDataChanged = false;
    bool m_companyListsEdited = false;
    bool m_companyOrderChanged = false;
    bool m_lockedReportsChanged = false;
    bool m_documentsChanged = false;
    // The documents database of a saved diary could not take the save's
    // statuses: the next save commits them, close reverts nothing.
    bool m_documentsCommitPending = false;
    // Documents were attached or removed since the documents database was
    // last committed (the compaction leaves this be): a commit that fails
    // then loses them, and the user is told.
    bool m_documentChangesPending = false;
    // The file the diary connection opened, to notice a working copy that
    // was deleted or replaced behind the program's back.
    DurableFile::FileIdentity m_workingCopyIdentity;
    // A descriptor of that file (for reading, or reading and writing),
    // open exactly as long as the connection.
    int m_workingCopyFd = -1;
    // The path the user opened (a link stays a link there); m_filepath is the real file.
    QString m_openedPath;
    // The error copy of the diary restored from a backup in the open now
    // running; empty otherwise.
    QString m_restoredErrorCopy;
    // The diary file as the open now running judged it: which file and how
    // long when it began, with its bytes once a question about it is to come.
    DatabaseFileState m_judgedDiary;
    // Triggers the open removed from the working copy, to be told once.
    QStringList m_removedTriggers;
    // The lock-info file this instance wrote and left at m_lockFilePath: only
    // that one goes when it lets go of the diary (another instance that
    // opened the diary meanwhile wrote its own).
    LockInfoFile::Seen m_lockInfo;
    QList<QPair<QString, DatabaseFileState>> m_filesToDeleteAfterSave;
};

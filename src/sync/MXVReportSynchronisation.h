#pragma once

#include "platform/PlainFiles.h"
#include "sync/ExchangeConnection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class MXVDocument;
class MXVSqlTableModel;
class QSqlQuery;
class QMessageBox;
class QSqlRecord;

// The outcome of one report of an exchange file, with the heading under
// which the result of a run lists it.
enum ReportImportStatus
{
    Imported = 1,
    LockedInDiary = -1,
    DatabaseError = -2,
    OutdatedVersion = -4,
    DeletedInDiary = -5
};

// What became of one report of an exchange file.
class MXVReportSynchronisationResult : public QObject
{
    Q_OBJECT
public:
    MXVReportSynchronisationResult(const QString& exchangeFile, const QString& number,
                                   const QString& newNumber, const QString& userId, bool replaced, int status,
                                   QObject* parent = nullptr);

    QString exchangeFile() const { return m_exchangeFile; }
    QString number() const { return m_number; }
    QString newNumber() const { return m_newNumber; }
    QString userId() const { return m_userId; }
    bool replaced() const { return m_replaced; }
    int status() const { return m_status; }

private:
    QString m_exchangeFile;
    QString m_number;
    QString m_newNumber;
    QString m_userId;
    bool m_replaced = false;
    int m_status = 0;
};

// A document attached to a section row of a report that is being replaced.
struct DocumentLink
{
    int entryId = 0;
    int recordId = 0;
    QString tableName;
    QString documentName;
};

// The exchange with the mobile app: reads the report exchange files the app
// writes into the open diary. A caller makes one object on the stack for the
// document, runs one operation and lets it go.
//
// The importers below copy the rows of one report of an open exchange file
// into the section models of the receiving report (taken from the document at
// each call); they do not submit. A failing importer leaves what it appended
// in the models for the caller's revert. Images and dictations are written to
// the diary at once.
class MXVReportSynchronisation : public QObject
{
    Q_OBJECT
public:
    explicit MXVReportSynchronisation(MXVDocument* document, QObject* parent = nullptr);
    ~MXVReportSynchronisation() override;

    MXVDocument* document() const { return m_document; }
    const QList<MXVReportSynchronisationResult*>& results() const { return m_results; }
    // Deletes the results of the run so far.
    void clearResults();

    // --- the import run ---------------------------------------------------------
    // The names (no folder) of the diary's exchange files in the folder, in
    // name order, after what removals stopped midway left aside is taken up
    // (takeUpSetAside). A file that stays aside because a newer version holds
    // its name comes first, as a path relative to the folder, so that it is
    // read before the newer version.
    static QStringList getExchangeFiles(const QString& diaryPath, const QString& folder);
    // Imports the named files of the folder in order and shows what became of
    // them and their reports, the files not yet whole among them; a file no
    // longer there is passed over. Files whose reports all reached the diary
    // are deleted after the diary's next save. masterDataImported is only
    // ever set true. Always 0.
    int importExchangeFiles(const QString& folder, const QStringList& fileNames, bool* masterDataImported);
    // Imports one file: 0 read and merged (see results()), 1 not opened,
    // 2 master data not merged, 3 not a valid exchange file or reports
    // unreadable, 4 not whole yet (a client still writes it, or it was cut
    // short): none of its reports or master data was stored, nothing was
    // said, and the file stays for a later import; 5 no longer there
    // (another computer imported and removed it): nothing was said.
    enum
    {
        NotWhole = 4,
        Gone = 5
    };
    int processExchangeFile(const QString& path, int totalReports, int reportsBefore, int* reportsDone,
                            bool* masterDataImported);
    // The bytes of the file at path (with its logs) that processExchangeFile
    // last read; invalid when they changed while it read them. Only these
    // bytes may go once the diary holding their reports is saved.
    DatabaseFileState readState(const QString& path) const { return m_readStates.value(path); }
    // How the logs beside the exchange file at path count in its state: a
    // log or journal SQLite takes in by all its bytes, one it leaves aside
    // (no part of the file) by its size and header only; the file itself by
    // all its bytes.
    static DatabaseFileState::Reading logReading(const QString& path);
    bool checkFileVersion(QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    bool checkDatabaseName(QSqlDatabase exchangeDb, const QString& diaryFileName,
                           const QString& exchangeFilePath);
    // -1 creation time missing, 0 master data older than the diary's, 1 to be merged.
    int checkMasterDataVersion(QSqlDatabase exchangeDb, QDateTime* creationDateTime);
    // 0 read, 1 missing or unreadable.
    static int readFileCreationTime(QSqlDatabase exchangeDb, QDateTime* creationDateTime);
    // Merges the project row and company lists of the file: 0 merged or kept,
    // 1 refused, 2 failed, 3 the diary has no project row of the file's id.
    int importMasterData(QSqlDatabase exchangeDb, const QString& exchangeFilePath, bool* masterDataImported);
    // The text of the result dialog over the files and report results of a
    // run, files named by their file name, with the files left to wait until
    // they are whole; empty when there is nothing to tell.
    static QString resultText(const QStringList& imported, const QStringList& failed,
                              const QList<MXVReportSynchronisationResult*>& results,
                              const QStringList& waiting = {});

    // --- merge of the reports of an open exchange file ---------------------------
    // Merges every unlocked report of the file, each whole or not at all, in
    // the order of their dates; each outcome goes into results(). 1 when the
    // file's reports cannot be read, else 0.
    int importReports(QSqlDatabase exchangeDb, const QString& exchangeFilePath, int totalReports,
                      int reportsBefore, int* reportsDone, const QDateTime& importVersion);
    // The id of the diary's copy of a report of the file, or -1; row receives
    // its row in the report list, or -1.
    int findReportByIdentity(qint64 sourceId, const QString& userId, const QDateTime& creationDate, int* row);
    // Whether the diary's report may be replaced by a file of that import version.
    bool isImportVersionCurrent(int diaryId, const QDateTime& importVersion);
    // Marks the report's section rows for removal; collects its pictures and
    // its dictation for deletion after the submit (a picture only when no
    // photo uses it then). The report's row is written anew by insertReportRow.
    void removeReportForReplace(int diaryId, int row);
    // Whether a report of that number, date and time comes after the diary's
    // highest-numbered report; highestNumber and highestRow receive that report's
    // number value and row (-1 without reports).
    bool isNewerThanHighestReport(const QString& number, const QDate& inspectionDate, const QTime& timeFrom,
                                  int* highestNumber, int* highestRow);
    // Appends the report row from the file's values (by field name), or for a
    // replacement writes them over the row of diaryId, widening the report
    // numbers when they reach 999 or 9999. The report's id, or -1; row
    // receives the report's row.
    int insertReportRow(bool replace, int diaryId, QHash<QString, QVariant> values,
                        const QDateTime& importVersion, int* row);
    // A report number as results show it: leading digits and index letter.
    static QString displayNumber(const QString& number);

    // The text of the progress notice; also while no notice is shown.
    QString progressText() const { return m_progressText; }
    // Every progress text of this object, in order.
    QStringList progressTexts() const { return m_progressTexts; }

    // The steps of the database engine one statement into an exchange file
    // may take before it is stopped (ExchangeConnection::DefaultStepLimit).
    void setStatementStepLimit(qint64 steps) { m_statementStepLimit = steps; }

    // --- section importers: rows appended (or 0), -1 on failure ----------------
    // The file's ids are SQLite's 64-bit integers; the diary's fit an int.
    int importEntryAttendee(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                            const QString& exchangeFilePath);
    // workforceIds receives (new id, file id) of each workforce row copied
    // whose file id is a whole number (no time recording can name another).
    int importEntryWorkforce(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                             const QString& exchangeFilePath, QList<QPair<int, qint64>>& workforceIds);
    int importEntryTimeRecording(int newWorkforceId, qint64 oldWorkforceId, int targetEntryId,
                                 qint64 sourceEntryId, QSqlDatabase exchangeDb,
                                 const QString& exchangeFilePath);
    // 0 or -1; deficiencyIds receives file id -> new id of each deficiency.
    int importEntryProgress(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                            const QString& exchangeFilePath, int* delayCount, int* obstructionCount,
                            int* acceptanceCount, QHash<qint64, int>& deficiencyIds);
    // 0 or -1.
    int importEntryTask(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                        const QString& exchangeFilePath, int* directiveCount, int* auxiliaryServiceCount);
    int importEntryConstructionmeasure(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                                       const QString& exchangeFilePath);
    // replace: the report replaces one of the diary, so document names are kept.
    int importEntryConstructionmaterial(bool replace, int targetEntryId, qint64 sourceEntryId,
                                        QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    int importEntryScheduleddelivery(bool replace, int targetEntryId, qint64 sourceEntryId,
                                     QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    int importEntryTelephoneNotice(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                                   const QString& exchangeFilePath);
    int importEntryConcern(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                           const QString& exchangeFilePath);
    int importEntryEquipment(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                             const QString& exchangeFilePath);

    // --- media importers ------------------------------------------------------
    // The new audio id; 0 when the file has no such row; -1 on failure.
    static int importAudio(qint64 audioId, QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    // Inserts each picture the report's photos name once; imageIds receives
    // file id -> new id. 0, or -1 (pictures inserted before stay for the caller).
    static int importImages(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                            const QString& exchangeFilePath, QHash<qint64, int>& imageIds);
    // 0 or -1; the counts of photos of categories 1 to 5.
    int importEntryPhoto(int targetEntryId, qint64 sourceEntryId, QSqlDatabase exchangeDb,
                         const QString& exchangeFilePath, QHash<qint64, int> imageIds,
                         QHash<qint64, int> deficiencyIds, int* photo1Count, int* photo2Count,
                         int* photo3Count, int* photo4Count, int* photo5Count);

    // --- master-data exchange file for the app (.mdd) --------------------------
    // Points inside the writing of a master-data file at which a test may act
    // on the file being written (make a statement fail, stop the process).
    enum class MasterDataStep
    {
        SchemaCreated,   // the tables exist, nothing is filled yet
        CompaniesCopied, // inside the filling transaction
        BeforeCommit,    // every row is in, the transaction still open
        Written          // the file is complete under its temporary name
    };
    using MasterDataHook = std::function<void(MasterDataStep step, QSqlDatabase target)>;
    // Installs the hook (an empty function removes it).
    static void setMasterDataHook(MasterDataHook hook);

    // Fills the target (an SQLite connection with its file name set, not yet
    // open) with the project, the companies and the locked reports of the
    // diary. On false its message was shown. The caller closes the connection.
    bool exportMasterData(QSqlDatabase target);
    // The file name of a diary's master-data file: Nord.alt.bb2 -> Nord.alt.mdd.
    static QString masterDataFileName(const QString& diaryPath);

    // The placements. Every file appears under its name only when complete;
    // a failure leaves a previous file of that name as it was.
    // Into the cloud folder; clears the master-data flags on success.
    bool writeMasterDataToCloud(const QString& cloudFolder);
    // Beside the diary, with the hint to move it to the device.
    bool writeMasterDataForUsb();
    // To a file the user chooses (memory card).
    bool writeMasterDataToSdCard();
    // To the private temporary folder, then the synchronisation e-mail; true
    // when the mail dialog was accepted.
    bool writeMasterDataForMail(const QString& diaryPath);

    // --- manual exchange by memory card, USB cable and by hand ----------------
    // The folder a memory-card export starts in: the last one used, else the
    // documents folder, else the home folder.
    static QString sdCardExportFolder();
    // Copies the diary file to a file the user chooses (memory card). The
    // open diary itself is never the target; the copy appears under the
    // chosen name only when complete. False when cancelled, refused or failed
    // (the user has been told why).
    bool copyDatabaseToSdCard();
    // Asks to copy the diary file to the device and shows it in the file manager; always true.
    bool exportDatabaseForUsb();

    // What a first look into a report exchange file found (read-only).
    struct ExchangeFileProbe
    {
        bool opened = false;
        QString errorText; // the driver's text when it did not open
        // False for a named pipe, a folder or a device (links followed):
        // such a path is not opened and is no valid exchange file.
        bool regularFile = false;
        // The "database" value names a diary file (a bare file name).
        bool valid = false;
        QString database;
        bool hasCompanies = false;
        bool hasProject = false;
        // The file is not whole (a client still copies or writes it): what
        // was read of it tells nothing, and it is not to be imported yet.
        bool notWhole = false;
    };
    static ExchangeFileProbe probeExchangeFile(const QString& path);
    // Tells that the file at path is not yet whole and was not imported.
    static void showNotWholeFile(const QString& path);
    // Runs the import of one file into the open diary with its notice and
    // result box. saveNow saves the diary at once ("Jetzt speichern"; its
    // argument: master data came in) and tells whether it was saved. A ticked
    // request to delete the file is carried out only once the diary is saved;
    // a file with a report that could not be written is not offered for deletion.
    // 1 reports read without master data; 0 the file was refused, not yet
    // whole or its reports unreadable; -1 not opened or no longer there,
    // master data refused, or master data came in (*masterDataImported then
    // stays true unless saved at once).
    int importExchangeFile(const QString& path, bool* masterDataImported,
                           const std::function<bool(bool masterData)>& saveNow);

public slots:
    void slotRenameCheckboxStateChanged(int state);

protected:
    // Shows the text in the progress notice and lets it repaint.
    void setProgressText(const QString& text);

private:
    // processExchangeFile on the open file; what SQLite reads of it in place goes to reads.
    int readExchangeFile(const QString& path, int totalReports, int reportsBefore, int* reportsDone,
                         bool* masterDataImported, ExchangeFileReads* reads);
    // Whether the file's schema is plain tables only (no views, triggers or virtual tables).
    static bool hasPlainSchema(QSqlDatabase exchangeDb);
    // The count a query of the file gives; false (error: the driver's text)
    // when it failed, which tells nothing of how many rows there are.
    static bool countOf(QSqlDatabase exchangeDb, const QString& sql, qint64* count, QString* error);
    void showWarning(const QString& title, const QString& text);
    struct ReportIndex;
    struct FileReport;
    // Merges one report of the file inside one savepoint level of the run's
    // transaction. The id of a replacing report whose attached documents are
    // to be carried over once the diary is committed, or -1.
    int importReport(const FileReport& report, QSqlDatabase exchangeDb, const QString& exchangeFilePath,
                     const QDateTime& importVersion);
    // Copies sections, pictures and dictation; false when one failed.
    bool importSections(const FileReport& report, int newId, int newRow, bool replace,
                        QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    // Writes every pending change of the report; false when one was refused.
    bool submitReport(int newId, QString* errorText);
    void revertReport(int entryId);
    bool renumberPhotos(int entryId);
    void askRenumber(const FileReport& report, int newRow, int highestNumber, int highestRow);
    void addResult(const QString& exchangeFile, const QString& number, const QString& newNumber,
                   const QString& userId, bool replaced, int status);
    void buildIndex();
    void noteImported(int id, int row);
    // Attached documents of a replaced report (recorded before, carried over after the commit).
    void recordDocumentLinks(int entryId);
    void carryOverDocuments(int newId);

    // How one section table of the file is copied.
    struct SectionTable
    {
        const char* table;
        const char* statement;
        // Columns copied besides entry_id, comma-separated.
        const char* columns;
        // NULL becomes the empty text.
        const char* emptyWhenNull;
        // NULL stays a null time or date.
        const char* nullTimes;
        const char* nullDates;
    };
    // Receives each row's field map (entry_id set) and the file's row; false fails the import.
    using RowSink = std::function<bool(QHash<QString, QVariant>& fields, const QSqlRecord& row)>;
    // Runs the table's statement with the binds and hands every row to sink.
    // The rows handed over, or -1 (after the message for a failed query).
    int importRows(const SectionTable& table, const QHash<QString, QVariant>& binds, int targetEntryId,
                   QSqlDatabase exchangeDb, const QString& exchangeFilePath, const RowSink& sink);
    // The plain importer: every row appended to the model of that section.
    int importSection(const SectionTable& table, int section, int targetEntryId, qint64 sourceEntryId,
                      QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    // The row appended to the section model of the report, or -1.
    int appendToSection(int section, int entryId, const QHash<QString, QVariant>& fields);

    // Writes the master data to a temporary file beside path and renames it
    // over path. False (the message shown, the temporary gone) on failure.
    bool writeMasterDataFile(const QString& path);

    // The "Datenbankfehler" message for a table of the file that could not be read or written.
    static void showTableError(const QString& table, const QString& exchangeFilePath,
                               const QString& errorText);

    MXVDocument* m_document;
    QList<MXVReportSynchronisationResult*> m_results;
    QList<int> m_imagesToDelete;
    QList<int> m_audiosToDelete;
    bool m_renameAnswer = false;
    bool m_rememberRenameAnswer = false;
    QList<DocumentLink> m_documentLinks;
    QString m_progressText;
    QStringList m_progressTexts;
    qint64 m_statementStepLimit = ExchangeConnection::DefaultStepLimit;
    // What SQLite has read of the file being imported, while it is (one at
    // a time in the program).
    static const ExchangeFileReads* s_reading;
    // Whether the file being imported turned out not whole: what failed to
    // be read of it is no error to tell of, only a reason to wait.
    static bool fileBeingImportedIsCut() { return s_reading && s_reading->cut; }
    QHash<QString, DatabaseFileState> m_readStates;
    std::unique_ptr<ReportIndex> m_index;
    // The section tables of the file being merged, each read once and grouped
    // by report (see importRows).
    struct FileRows
    {
        struct Table
        {
            // False: the statement runs per report.
            bool grouped = false;
            QSqlRecord layout;
            // By entry id and (for a statement that also takes one) workforce id.
            QHash<QPair<qint64, qint64>, QVector<QVector<QVariant>>> rows;
        };
        QHash<const char*, Table> tables;
    };
    std::unique_ptr<FileRows> m_fileRows;
    // The rows of the file's table that the statement with these binds
    // selects, in the statement's order; nullptr when the table cannot be
    // read at once, and the statement is to run on its own.
    const QVector<QVector<QVariant>>* groupedRows(const SectionTable& table,
                                                  const QHash<QString, QVariant>& binds,
                                                  QSqlDatabase exchangeDb, QSqlRecord* layout);
    std::unique_ptr<QMessageBox> m_progressBox;
};

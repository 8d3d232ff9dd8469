#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

class MXVDocument;
class MXVSqlTableModel;
class QSqlQuery;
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

    // --- section importers: rows appended (or 0), -1 on failure ----------------
    int importEntryAttendee(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                            const QString& exchangeFilePath);
    // workforceIds receives (new id, file id) of each workforce row copied.
    int importEntryWorkforce(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                             const QString& exchangeFilePath, QList<QPair<int, int>>& workforceIds);
    int importEntryTimeRecording(int newWorkforceId, int oldWorkforceId, int targetEntryId, int sourceEntryId,
                                 QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    // 0 or -1; deficiencyIds receives file id -> new id of each deficiency.
    int importEntryProgress(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                            const QString& exchangeFilePath, int* delayCount, int* obstructionCount,
                            int* acceptanceCount, QHash<int, int>& deficiencyIds);
    // 0 or -1.
    int importEntryTask(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                        const QString& exchangeFilePath, int* directiveCount, int* auxiliaryServiceCount);
    int importEntryConstructionmeasure(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                                       const QString& exchangeFilePath);
    // replace: the report replaces one of the diary, so document names are kept.
    int importEntryConstructionmaterial(bool replace, int targetEntryId, int sourceEntryId,
                                        QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    int importEntryScheduleddelivery(bool replace, int targetEntryId, int sourceEntryId,
                                     QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    int importEntryTelephoneNotice(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                                   const QString& exchangeFilePath);
    int importEntryConcern(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                           const QString& exchangeFilePath);
    int importEntryEquipment(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                             const QString& exchangeFilePath);

    // --- media importers ------------------------------------------------------
    // The new audio id; 0 when the file has no such row; -1 on failure.
    static int importAudio(int audioId, QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    // Inserts each picture the report's photos name once; imageIds receives
    // file id -> new id. 0, or -1 (pictures inserted before stay for the caller).
    static int importImages(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                            const QString& exchangeFilePath, QHash<int, int>& imageIds);
    // 0 or -1; the counts of photos of categories 1 to 5.
    int importEntryPhoto(int targetEntryId, int sourceEntryId, QSqlDatabase exchangeDb,
                         const QString& exchangeFilePath, QHash<int, int> imageIds,
                         QHash<int, int> deficiencyIds, int* photo1Count, int* photo2Count, int* photo3Count,
                         int* photo4Count, int* photo5Count);

private:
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
    int importSection(const SectionTable& table, int section, int targetEntryId, int sourceEntryId,
                      QSqlDatabase exchangeDb, const QString& exchangeFilePath);
    // The row appended to the section model of the report, or -1.
    int appendToSection(int section, int entryId, const QHash<QString, QVariant>& fields);

    // The "Datenbankfehler" message for a table of the file that could not be read or written.
    static void showTableError(const QString& table, const QString& exchangeFilePath,
                               const QString& errorText);

    MXVDocument* m_document;
    QList<MXVReportSynchronisationResult*> m_results;
};

// The merge of the reports of an exchange file into the open diary.
#include "sync/MXVReportSynchronisation.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "sync/ExchangeFileRules.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <memory>

namespace {

const QString kId = QStringLiteral("id");
const QString kNumber = QStringLiteral("number");
const QString kLocked = QStringLiteral("locked");
const QString kUserId = QStringLiteral("user_id");
const QString kCreationDate = QStringLiteral("creation_date");
const QString kInspectionDate = QStringLiteral("inspection_date");
const QString kTimeFrom = QStringLiteral("inspection_time_from");
const QString kAudioId = QStringLiteral("progress_audio_id");
const QString kImportVersion = QStringLiteral("import_version");

QString identityKey(const QString& userId, const QDateTime& creationDate)
{
    return userId + QLatin1Char('\n') + QString::number(creationDate.toSecsSinceEpoch());
}

// The leading number of a report number text: leading blanks skipped, digits
// up to the first other character; 0 without digits. Bounded, so a hostile
// number cannot overflow.
qint64 leadingNumber(const QString& number, int* end)
{
    int i = 0;
    while (i < number.size() && number.at(i).isSpace())
        ++i;
    qint64 value = 0;
    while (i < number.size() && number.at(i).isDigit()) {
        value = qMin<qint64>(value * 10 + number.at(i).digitValue(), Q_INT64_C(1000000000000));
        ++i;
    }
    if (end)
        *end = i;
    return value;
}

// A number text widened to width digits, as the diary's numbers were.
QString widened(const QString& number, int width)
{
    const int digits = MXVDocument::getDigitCount(number);
    if (digits <= 0 || digits >= width)
        return number;
    return QString(width - digits, QLatin1Char('0')) + number;
}

} // namespace

// What the run knows of the diary's reports, built once and kept current, so
// no report walks the whole report list.
struct MXVReportSynchronisation::ReportIndex
{
    // Reports with an identity, the first of each in list order.
    QHash<QString, int> byIdentity;
    // Reports without identity.
    QSet<int> withoutIdentity;
    QSet<int> ids;
    // The report with the highest number (then the greatest index letter).
    int highestId = -1;
    int highestValue = -1;
    QChar highestLetter;
    QDate highestDate;
    QTime highestTime;
};

// One report row of the file with the defaults for missing values.
struct MXVReportSynchronisation::FileReport
{
    // The report's id in the file: any 64-bit integer.
    qint64 sourceId = 0;
    QString number;
    QString userId;
    QDateTime creationDate;
    QDate inspectionDate;
    QTime timeFrom;
    qint64 audioId = 0;
    // Every column of the report row, by name.
    QHash<QString, QVariant> values;
};

MXVReportSynchronisation::MXVReportSynchronisation(MXVDocument* document, QObject* parent)
    : QObject(parent), m_document(document)
{
}

// Results a run left behind (a caller that merged without a run) go with the object.
MXVReportSynchronisation::~MXVReportSynchronisation()
{
    clearResults();
}

void MXVReportSynchronisation::clearResults()
{
    qDeleteAll(m_results);
    m_results.clear();
}

void MXVReportSynchronisation::addResult(const QString& exchangeFile, const QString& number,
                                         const QString& newNumber, const QString& userId, bool replaced,
                                         int status)
{
    m_results.append(new MXVReportSynchronisationResult(exchangeFile, number, newNumber, userId, replaced,
                                                        status, nullptr));
}

void MXVReportSynchronisation::slotRenameCheckboxStateChanged(int state)
{
    m_rememberRenameAnswer = state == Qt::Checked;
}

QString MXVReportSynchronisation::displayNumber(const QString& number)
{
    const int digits = MXVDocument::getDigitCount(number);
    if (digits < 0 || number.size() <= digits + 1)
        return number;
    return number.left(number.at(digits).isSpace() ? digits : digits + 1);
}

// --- the index of the diary's reports ----------------------------------------

void MXVReportSynchronisation::buildIndex()
{
    m_index = std::make_unique<ReportIndex>();
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    if (!entries)
        return;
    entries->fetchAll();
    for (int row = 0; row < entries->rowCount(); ++row)
        noteImported(entries->dataByRow(row, kId, Qt::EditRole).toInt(), row);
}

void MXVReportSynchronisation::noteImported(int id, int row)
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    if (!m_index || !entries || row < 0)
        return;
    ReportIndex& index = *m_index;
    index.ids.insert(id);
    const ExchangeFile::ReportIdentity identity{
        entries->dataByRow(row, kUserId, Qt::EditRole).toString(),
        ExchangeFile::readDateTime(entries->dataByRow(row, kCreationDate, Qt::EditRole))};
    if (identity.isComplete()) {
        const QString key = identityKey(identity.userId, identity.creationDate);
        if (!index.byIdentity.contains(key))
            index.byIdentity.insert(key, id);
        index.withoutIdentity.remove(id);
    } else {
        index.withoutIdentity.insert(id);
    }

    const int value = m_document->getEntryNumberValue(row);
    const QChar letter = m_document->getEntryNumberIndexLetter(row);
    bool wins = id == index.highestId;
    if (value > index.highestValue)
        wins = true;
    else if (value == index.highestValue)
        wins = wins || (index.highestLetter.isNull() ? !letter.isNull()
                                                     : (!letter.isNull() && letter > index.highestLetter));
    if (wins) {
        index.highestId = id;
        index.highestValue = value;
        index.highestLetter = letter;
        index.highestDate = entries->dataByRow(row, kInspectionDate, Qt::EditRole).toDate();
        index.highestTime = entries->dataByRow(row, kTimeFrom, Qt::EditRole).toTime();
    }
}

int MXVReportSynchronisation::findReportByIdentity(qint64 sourceId, const QString& userId,
                                                   const QDateTime& creationDate, int* row)
{
    if (row)
        *row = -1;
    if (!m_index)
        buildIndex();
    int id = -1;
    if (creationDate.isValid())
        id = m_index->byIdentity.value(identityKey(userId, creationDate), -1);
    else if (ExchangeFile::fitsDiaryId(sourceId) && m_index->withoutIdentity.contains(int(sourceId)))
        id = int(sourceId);
    if (id < 0)
        return -1;
    if (row)
        *row = m_document->modelEntryAll()->rowById(id);
    return id;
}

bool MXVReportSynchronisation::isImportVersionCurrent(int diaryId, const QDateTime& importVersion)
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const int row = entries ? entries->rowById(diaryId) : -1;
    if (row < 0)
        return true;
    return ExchangeFile::isImportVersionCurrent(entries->record(row).value(kImportVersion), importVersion);
}

bool MXVReportSynchronisation::isNewerThanHighestReport(const QString& number, const QDate& inspectionDate,
                                                        const QTime& timeFrom, int* highestNumber,
                                                        int* highestRow)
{
    if (!m_index)
        buildIndex();
    const ReportIndex& index = *m_index;
    *highestNumber = index.highestValue;
    *highestRow = index.highestId >= 0 ? m_document->modelEntryAll()->rowById(index.highestId) : -1;
    // Without reports there is no highest report to come after.
    if (*highestRow < 0)
        return false;

    int end = 0;
    const qint64 value = leadingNumber(number, &end);
    if (value > index.highestValue)
        return false;
    if (value == index.highestValue) {
        const QChar letter = end < number.size() && number.at(end).isLetter() ? number.at(end) : QChar();
        if (!letter.isNull() && (index.highestLetter.isNull() || letter > index.highestLetter))
            return false;
    }
    // A null date or time comes before every other.
    if (index.highestDate != inspectionDate) {
        if (index.highestDate.isNull())
            return true;
        if (inspectionDate.isNull())
            return false;
        return index.highestDate < inspectionDate;
    }
    if (index.highestTime.isNull() || timeFrom.isNull())
        return index.highestTime.isNull();
    return index.highestTime <= timeFrom;
}

// --- removing a report that is replaced ---------------------------------------

void MXVReportSynchronisation::removeReportForReplace(int diaryId, int row)
{
    // Only the sections that hold rows, in the diary or in a model already
    // taken, are read; all of them when the diary cannot say which.
    bool known = false;
    const QList<MXVDocument::EntrySection> held = m_document->sectionsWithRows(diaryId, &known);
    auto sectionModel = [&](MXVDocument::EntrySection section) -> MXVSqlTableModel* {
        MXVSqlTableModel* model = m_document->existingEntryModel(section, diaryId);
        if (!model && (!known || held.contains(section)))
            model = m_document->modelEntrySectionOnly(section, diaryId);
        if (model)
            model->fetchAll();
        return model;
    };
    for (MXVDocument::EntrySection section : MXVDocument::SectionsWithoutPictures) {
        MXVSqlTableModel* model = sectionModel(section);
        if (model && model->rowCount() > 0)
            model->removeRows(0, model->rowCount());
    }
    for (MXVDocument::EntrySection section : MXVDocument::PhotoSections) {
        MXVSqlTableModel* model = sectionModel(section);
        if (!model)
            continue;
        for (int photo = model->rowCount() - 1; photo >= 0; --photo) {
            const int imageId =
                model->dataByRow(photo, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
            model->removeRows(photo, 1);
            // Whether another photo still shows the picture is known once the
            // report's own photos are gone (after the submit).
            if (imageId > 0 && !m_imagesToDelete.contains(imageId))
                m_imagesToDelete.append(imageId);
        }
    }
    // The report's row itself takes the file's values in insertReportRow.
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const int audioId = entries->dataByRow(row, kAudioId, Qt::EditRole).toInt();
    if (audioId > 0)
        m_audiosToDelete.append(audioId);
}

// --- the report row ---------------------------------------------------------------

int MXVReportSynchronisation::insertReportRow(bool replace, int diaryId, QHash<QString, QVariant> values,
                                              const QDateTime& importVersion, int* row)
{
    *row = -1;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    if (!entries)
        return -1;
    if (!m_index)
        buildIndex();
    const int highest = m_index->highestValue;
    if (highest >= 99999) {
        MXVMessageBox::critical(
            nullptr, tr("Bauberichtnummer ungültig "),
            tr("Sie können keinen Baubericht mit einer Bauberichtnummer größer 99999 "
               "anlegen.\nReduzieren Sie die höchste Bauberichtnummer oder legen Sie eine "
               "neue Datei an."));
        return -1;
    }
    const int width = highest == 999 ? 4 : highest == 9999 ? 5 : 0;
    if (width > 0) {
        if (!m_document->widenEntryNumbers(width))
            return -1;
        // The replaced report's number was read before the widening.
        if (replace)
            values.insert(kNumber, widened(values.value(kNumber).toString(), width));
    }

    values.remove(kId);
    values.insert(kLocked, 0);
    for (const char* field : {"progress", "tests", "interventions", "special_incidents", "notice"}) {
        const QString name = QLatin1String(field);
        values.insert(name, MXVDocument::text2Html(values.value(name).toString()));
    }
    values.insert(QStringLiteral("exported_by_app"), 0);
    // As text: a bound date-time would carry milliseconds.
    values.insert(kImportVersion, ExchangeFile::dateTimeText(importVersion));

    if (replace) {
        // The replaced report's row is written anew where it stands, with
        // every field, and keeps its id. Removed from the list, it would
        // leave the list only with a read of the whole list. The report's
        // id is drawn from the counter as for a new row, so the counter
        // moves as it always has with a replacement.
        const int existing = entries->rowById(diaryId);
        if (existing < 0 || m_document->reserveIds(QStringLiteral("entry"), 1) <= 0 ||
            !entries->overwriteRecord(existing, values))
            return -1;
        *row = existing;
        return diaryId;
    }
    const int appended = entries->appendRecord(values);
    *row = appended;
    if (appended < 0)
        return -1;
    return entries->dataByRow(appended, kId, Qt::EditRole).toInt();
}

// --- the run over the file's reports -----------------------------------------------

int MXVReportSynchronisation::importReports(QSqlDatabase exchangeDb, const QString& exchangeFilePath,
                                            int totalReports, int reportsBefore, int* reportsDone,
                                            const QDateTime& importVersion)
{
    *reportsDone = 0;
    // The file's section tables are read anew for each file.
    m_fileRows.reset();
    QSqlQuery query(exchangeDb);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT id, locked, persistent_document, persistent_document_ct, number, inspection_date,\t\t "
            "\t\t\t\t\t\t inspection_time_from, inspection_time_to, env_time, env_weather1, env_weather2, "
            "env_weather3, \t \t\t\t\t\t\t env_temperature, env_humidity, progress, deficiencies, tests, "
            "interventions, special_incidents, \t\t\t\t\t\t construction_material_sample, notice, "
            "print_notice, "
            "print_telephone_notice, progress_audio_id,\t \t\t\t\t\t\t user_id, creation_date, "
            "exported_by_app "
            "FROM entry ORDER BY inspection_date"))) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler"),
                                tr("Die Datei\n%1\n enthält keinen gültigen Bericht.\n%2")
                                    .arg(exchangeFilePath, query.lastError().text()));
        return 1;
    }
    if (!query.isActive())
        return 0;
    if (!m_document->modelEntryAll())
        m_document->createModels();
    buildIndex();

    static const char* const textColumns[] = {
        "number",   "env_weather1", "env_weather2", "env_weather3",  "env_temperature",   "env_humidity",
        "progress", "deficiencies", "tests",        "interventions", "special_incidents", "notice",
        "user_id"};
    static const char* const flagColumns[] = {"construction_material_sample", "print_notice",
                                              "print_telephone_notice"};
    // All reports go into the diary in one transaction, each in a level of
    // its own that a failure rolls back alone.
    auto run = std::make_unique<TransactionGuard>(m_document);
    int resultsOfRun = m_results.size();
    // Nothing of the run since its begin reached the diary.
    auto dropRun = [&]() {
        for (int i = resultsOfRun; i < m_results.size(); ++i) {
            MXVReportSynchronisationResult* result = m_results.at(i);
            if (result->status() != Imported)
                continue;
            m_results[i] =
                new MXVReportSynchronisationResult(result->exchangeFile(), result->number(), QString(),
                                                   result->userId(), false, DatabaseError, nullptr);
            delete result;
        }
    };
    auto commitRun = [&]() {
        // A file found cut short gave none of its reports whole: they wait
        // for the whole file.
        if (fileBeingImportedIsCut()) {
            run->rollback();
            return;
        }
        if (run->commit())
            return;
        dropRun();
    };
    // The report calendar hears of the new dates once, after the run: after
    // each report it would read every report's date again.
    QPointer<MXVAllEntryTableModel> reportList = m_document->modelEntryAll();
    if (reportList)
        reportList->setDateUpdatesHeld(true);
    const auto releaseDates = qScopeGuard([reportList]() {
        if (reportList)
            reportList->setDateUpdatesHeld(false);
    });
    const QSqlRecord layout = query.record();
    while (!fileBeingImportedIsCut() && query.next()) {
        ++*reportsDone;
        setProgressText(tr("Baubericht %1 von %2 wird importiert ...")
                            .arg(reportsBefore + *reportsDone)
                            .arg(totalReports));
        const QSqlRecord row = query.record();
        if (row.value(kLocked).toLongLong() != 0)
            continue;

        FileReport report;
        // A report whose id is no whole number owns no rows of the file. A
        // report without identity shares its id with the diary: one the
        // diary never hands out (outside 1 to 2^31 - 1) names none of its
        // reports. A negative dictation id would reach the diary as it is,
        // naming no dictation. Such a report fails as one the diary refused,
        // and the file stays.
        const bool identified =
            ExchangeFile::ReportIdentity{row.value(kUserId).toString(),
                                         ExchangeFile::readDateTime(row.value(kCreationDate))}
                .isComplete();
        qint64 audioId = 0;
        const bool audioFits = !ExchangeFile::readId(row.value(kAudioId), &audioId) || audioId >= 0;
        if (!ExchangeFile::readId(row.value(kId), &report.sourceId) ||
            (!identified && !ExchangeFile::fitsDiaryId(report.sourceId)) || !audioFits) {
            qWarning() << "exchange import: report" << row.value(kNumber).toString() << "with id"
                       << row.value(kId) << "and dictation" << row.value(kAudioId) << "refused";
            addResult(exchangeFilePath, row.value(kNumber).toString(), QString(),
                      row.value(kUserId).toString(), false, DatabaseError);
            continue;
        }
        for (int i = 0; i < layout.count(); ++i)
            report.values.insert(layout.fieldName(i), row.value(i));
        for (const char* column : textColumns) {
            const QString name = QLatin1String(column);
            if (report.values.value(name).isNull())
                report.values.insert(name, QString(QLatin1String("")));
            else
                report.values.insert(name, report.values.value(name).toString());
        }
        // Whole: a flag past 32 bits is set, not cut to its lower bits.
        for (const char* column : flagColumns) {
            const QString name = QLatin1String(column);
            report.values.insert(name, report.values.value(name).toLongLong() != 0 ? 1 : 0);
        }
        report.values.insert(kAudioId, report.values.value(kAudioId).toLongLong());
        for (const char* column : {"inspection_time_from", "inspection_time_to", "env_time"}) {
            const QString name = QLatin1String(column);
            if (report.values.value(name).isNull())
                report.values.insert(name, QVariant(QVariant::Time));
        }
        if (report.values.value(kInspectionDate).isNull())
            report.values.insert(kInspectionDate, QVariant(QVariant::Date));
        report.creationDate = ExchangeFile::readDateTime(report.values.value(kCreationDate));
        report.values.insert(kCreationDate, report.creationDate.isValid() ? QVariant(report.creationDate)
                                                                          : QVariant(QVariant::DateTime));
        report.values.insert(QStringLiteral("exported_by_app"), 0);
        report.number = report.values.value(kNumber).toString();
        report.userId = report.values.value(kUserId).toString();
        report.inspectionDate = QDate::fromString(row.value(kInspectionDate).toString(), Qt::ISODate);
        report.timeFrom = QTime::fromString(row.value(kTimeFrom).toString(), Qt::ISODateWithMs);
        report.audioId = report.values.value(kAudioId).toLongLong();

        const int carryOver = importReport(report, exchangeDb, exchangeFilePath, importVersion);
        if (carryOver > 0) {
            // The documents database follows the diary's commit.
            commitRun();
            carryOverDocuments(carryOver);
            run = std::make_unique<TransactionGuard>(m_document);
            resultsOfRun = m_results.size();
        }
    }
    // A read of the file that failed is no end of its reports: what the run
    // took of them is not the file's whole, so none of it stays, and the
    // file is kept.
    if (!fileBeingImportedIsCut() && query.lastError().isValid()) {
        run->rollback();
        dropRun();
        MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler"),
                                tr("Die Datei\n%1\n enthält keinen gültigen Bericht.\n%2")
                                    .arg(exchangeFilePath, query.lastError().text()));
        m_index.reset();
        m_fileRows.reset();
        return 1;
    }
    commitRun();
    m_index.reset();
    m_fileRows.reset();
    return 0;
}

int MXVReportSynchronisation::importReport(const FileReport& report, QSqlDatabase exchangeDb,
                                           const QString& exchangeFilePath, const QDateTime& importVersion)
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const bool hasIdentity = ExchangeFile::ReportIdentity{report.userId, report.creationDate}.isComplete();

    // A report without identity whose id the diary handed out before and no longer holds was deleted here.
    if (!hasIdentity) {
        QSqlQuery counter(*MXVDocument::getDatabase());
        if (counter.exec(
                QStringLiteral("SELECT id_table, id_counter FROM id_generator WHERE id_table = 'entry'")) &&
            counter.next() && counter.value(1).toLongLong() >= report.sourceId &&
            !(ExchangeFile::fitsDiaryId(report.sourceId) && m_index->ids.contains(int(report.sourceId)))) {
            addResult(exchangeFilePath, report.number, QString(), QString(), false, DeletedInDiary);
            return -1;
        }
    }

    m_imagesToDelete.clear();
    m_audiosToDelete.clear();
    int existingRow = -1;
    const int diaryId =
        findReportByIdentity(report.sourceId, report.userId, report.creationDate, &existingRow);
    bool replace = false;
    QString oldNumber;
    if (diaryId > 0 && existingRow >= 0) {
        oldNumber = entries->dataByRow(existingRow, kNumber, Qt::EditRole).toString();
        if (!isImportVersionCurrent(diaryId, importVersion)) {
            addResult(exchangeFilePath, oldNumber, QString(), report.userId, false, OutdatedVersion);
            return -1;
        }
        if (entries->dataByRow(existingRow, kLocked, Qt::EditRole).toBool()) {
            addResult(exchangeFilePath, oldNumber, QString(), report.userId, false, LockedInDiary);
            return -1;
        }
        replace = true;
    }

    // Everything the report writes is one savepoint level of the run's transaction.
    TransactionGuard guard(m_document, TransactionGuard::Savepoint);
    bool failed = !guard.began();
    int newId = -1;
    int newRow = -1;
    int highestNumber = -1;
    int highestRow = -1;
    bool highestCheck = false;
    if (!failed) {
        if (replace) {
            recordDocumentLinks(diaryId);
            removeReportForReplace(diaryId, existingRow);
        }
        highestCheck = isNewerThanHighestReport(report.number, report.inspectionDate, report.timeFrom,
                                                &highestNumber, &highestRow);
        QHash<QString, QVariant> values = report.values;
        values.insert(kNumber, replace ? oldNumber : report.number);
        newId = insertReportRow(replace, diaryId, values, importVersion, &newRow);
        failed = newId == -1;
    }
    if (!failed && !replace) {
        MXVSqlTableModel* project = m_document->modelMxv();
        failed = !project || !project->setDataById(1, QStringLiteral("entrycounter"), newId);
    }
    failed = failed || !importSections(report, newId, newRow, replace, exchangeDb, exchangeFilePath);
    if (!failed && !replace && highestCheck)
        askRenumber(report, newRow, highestNumber, highestRow);

    QString errorText;
    failed = failed || !submitReport(newId, &errorText);
    if (!failed) {
        // The model would write the import version as a date-time with
        // milliseconds; the diary keeps the plain text.
        QSqlQuery version(*MXVDocument::getDatabase());
        version.prepare(QStringLiteral("UPDATE entry SET import_version = :version WHERE id = :id"));
        version.bindValue(QStringLiteral(":version"), ExchangeFile::dateTimeText(importVersion));
        version.bindValue(QStringLiteral(":id"), newId);
        failed = !version.exec() || version.numRowsAffected() != 1;
        if (failed)
            errorText = version.lastError().text();
    }
    if (!failed && replace) {
        // A picture another photo shows stays, and so does one whose use cannot be read.
        for (int imageId : qAsConst(m_imagesToDelete))
            failed =
                failed || (m_document->getImageUseCount(imageId) == 0 && !m_document->deleteImage(imageId));
        for (int audioId : qAsConst(m_audiosToDelete))
            failed = failed || !m_document->deleteAudio(audioId);
    }
    failed = failed || !renumberPhotos(newId);
    if (!failed)
        failed = !guard.commit();

    if (failed) {
        if (guard.isActive()) {
            revertReport(newId > 0 ? newId : diaryId);
            if (replace && newId != diaryId)
                revertReport(diaryId);
            guard.rollback();
        }
        if (!errorText.isEmpty())
            qWarning() << "exchange import: report" << report.number << "not written:" << errorText;
        addResult(exchangeFilePath, report.number, replace ? oldNumber : QString(), report.userId, replace,
                  DatabaseError);
        return -1;
    }

    const int row = entries->rowById(newId);
    noteImported(newId, row);
    addResult(exchangeFilePath, report.number, entries->dataByRow(row, kNumber, Qt::EditRole).toString(),
              report.userId, false, Imported);
    return replace && QFileInfo(MXVDocument::documentsDatabasePath(m_document->filepath())).isFile() ? newId
                                                                                                     : -1;
}

bool MXVReportSynchronisation::importSections(const FileReport& report, int newId, int newRow, bool replace,
                                              QSqlDatabase exchangeDb, const QString& exchangeFilePath)
{
    const qint64 source = report.sourceId;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    if (report.audioId > 0) {
        const int audioId = importAudio(report.audioId, exchangeDb, exchangeFilePath);
        if (audioId <= 0 || !entries->setDataByRow(newRow, kAudioId, audioId))
            return false;
    }
    if (importEntryAttendee(newId, source, exchangeDb, exchangeFilePath) < 0)
        return false;
    QList<QPair<int, qint64>> workforceIds;
    const int workforce = importEntryWorkforce(newId, source, exchangeDb, exchangeFilePath, workforceIds);
    if (workforce < 0)
        return false;
    bool ok = true;
    for (const auto& pair : qAsConst(workforceIds))
        ok = importEntryTimeRecording(pair.first, pair.second, newId, source, exchangeDb, exchangeFilePath) >=
                 0 &&
             ok;
    if (!ok)
        return false;
    int delays, obstructions, acceptances;
    QHash<qint64, int> deficiencyIds;
    if (importEntryProgress(newId, source, exchangeDb, exchangeFilePath, &delays, &obstructions, &acceptances,
                            deficiencyIds) != 0)
        return false;
    QHash<qint64, int> imageIds;
    if (importImages(newId, source, exchangeDb, exchangeFilePath, imageIds) != 0)
        return false;
    int photos[5];
    if (importEntryPhoto(newId, source, exchangeDb, exchangeFilePath, imageIds, deficiencyIds, &photos[0],
                         &photos[1], &photos[2], &photos[3], &photos[4]) != 0)
        return false;
    int directives, auxiliaryServices;
    if (importEntryTask(newId, source, exchangeDb, exchangeFilePath, &directives, &auxiliaryServices) != 0)
        return false;
    return importEntryConstructionmeasure(newId, source, exchangeDb, exchangeFilePath) >= 0 &&
           importEntryConstructionmaterial(replace, newId, source, exchangeDb, exchangeFilePath) >= 0 &&
           importEntryScheduleddelivery(replace, newId, source, exchangeDb, exchangeFilePath) >= 0 &&
           importEntryTelephoneNotice(newId, source, exchangeDb, exchangeFilePath) >= 0 &&
           importEntryConcern(newId, source, exchangeDb, exchangeFilePath) >= 0 &&
           importEntryEquipment(newId, source, exchangeDb, exchangeFilePath) >= 0;
}

bool MXVReportSynchronisation::submitReport(int newId, QString* errorText)
{
    // The report list first: a replaced row leaves before its successor with the same id arrives.
    // A new report is read back alone, not the whole list.
    if (!m_document->modelEntryAll()->submitAllAndFetchChanged(errorText))
        return false;
    // Models without changes have nothing to write; their rows stay as read.
    if (m_document->modelMxv()->isDirty() && !m_document->modelMxv()->submitAllAndFetch(errorText))
        return false;
    // A section the report only added rows to reads back those rows alone.
    for (MXVSqlTableModel* model : m_document->existingEntryModels(newId)) {
        if (model->isDirty() && !model->submitAllAndFetchAppended(errorText))
            return false;
    }
    return true;
}

void MXVReportSynchronisation::revertReport(int entryId)
{
    m_document->modelEntryAll()->revertAll();
    if (m_document->modelMxv())
        m_document->modelMxv()->revertAll();
    if (entryId <= 0)
        return;
    for (MXVSqlTableModel* model : m_document->existingEntryModels(entryId))
        model->revertAll();
}

bool MXVReportSynchronisation::renumberPhotos(int entryId)
{
    // A photo section without a model got no rows from the file.
    for (MXVSqlTableModel* model : m_document->existingEntryModels(entryId)) {
        if (model->tableName() != QLatin1String("entry_photo"))
            continue;
        model->fetchAll();
        bool changed = false;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->dataByRow(row, QStringLiteral("pos"), Qt::EditRole).toInt() != row + 1) {
                if (!model->setDataByRow(row, QStringLiteral("pos"), row + 1))
                    return false;
                changed = true;
            }
        }
        if (changed && !model->submitAllAndFetch())
            return false;
    }
    return true;
}

void MXVReportSynchronisation::askRenumber(const FileReport& report, int newRow, int highestNumber,
                                           int highestRow)
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const int digits =
        qMax(1, MXVDocument::getDigitCount(entries->dataByRow(highestRow, kNumber, Qt::EditRole).toString()));
    const QString newNumber = QStringLiteral("%1").arg(highestNumber + 1, digits, 10, QLatin1Char('0'));
    auto rename = [&]() {
        entries->setDataByRow(newRow, kNumber, newNumber);
        m_document->updateDraftSuffix(newRow);
    };
    if (m_rememberRenameAnswer) {
        if (m_renameAnswer)
            rename();
        return;
    }

    m_rememberRenameAnswer = false;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Question;
    request.title = tr("Baubericht-Synchronisation");
    request.text = tr("Der importierte Baubericht %1 ist neuer als der Baubericht mit der höchsten "
                      "Bauberichts-Nummer: %2.\nSoll er fortlaufend nummeriert und in %3 umbenannt werden?")
                       .arg(displayNumber(report.number), m_document->getEntryNumber(highestRow), newNumber);
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Baubericht umbenennen"));
    request.buttonTexts.insert(QMessageBox::No, tr("Nein"));
    request.checkBoxText = tr("Alle weiteren genauso behandeln");
    request.checkBoxChecked = false;
    request.windowIcon = QStringLiteral(":/MXVMainWindow/Resources/3 Synch/01-synchronisieren-auto.ico");
    const QMessageBox::StandardButton answer = MXVMessageBox::show(g_mainWindowWidget, request);
    slotRenameCheckboxStateChanged(request.checkBoxChecked ? Qt::Checked : Qt::Unchecked);
    const bool yes = answer == QMessageBox::Yes;
    if (m_rememberRenameAnswer)
        m_renameAnswer = yes;
    if (yes)
        rename();
}

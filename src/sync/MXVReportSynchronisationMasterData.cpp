// The merge of an exchange file's project row and company lists.
#include "sync/MXVReportSynchronisation.h"

#include "common/GermanNumber.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "sync/ExchangeFileRules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Counts the rows of a diary company list whose category is negative, which the merge treats as
// frozen copies. A null model counts as zero. fetchAll comes first so that rowCount covers every
// row, not only a first loaded batch. Example: categories 1, -1 and -2 give 2.
int frozenCopies(MXVSqlTableModel* model)
{
    int count = 0;
    if (!model)
        return 0;
    model->fetchAll();
    for (int row = 0; row < model->rowCount(); ++row)
        count += model->dataByRow(row, QStringLiteral("category"), Qt::EditRole).toInt() < 0 ? 1 : 0;
    return count;
}

} // namespace

// Runs a query that yields one value on the exchange file and stores its first column as a 64-bit
// count. A failed exec or an empty result leaves *count untouched, fills *error and returns false,
// so both pointers must be valid.
bool MXVReportSynchronisation::countOf(QSqlDatabase exchangeDb, const QString& sql, qint64* count,
                                       QString* error)
{
    QSqlQuery query(exchangeDb);
    query.setForwardOnly(true);
    if (!query.exec(sql) || !query.next()) {
        *error = query.lastError().text();
        return false;
    }
    *count = query.value(0).toLongLong();
    return true;
}

// Merges the file's project row and company lists into the diary. It returns 0 when the merge is
// done or the file holds no master data, and 1 when the file is refused with a message. It returns
// 2 on a model or database failure, and 3 when the file's project id names no project row of the
// diary. *masterDataImported turns true only after a successful commit.
int MXVReportSynchronisation::importMasterData(QSqlDatabase exchangeDb, const QString& exchangeFilePath,
                                               bool* masterDataImported)
{
    *masterDataImported = false;
    const QString syncError = tr("Synchronisationsfehler");
    const QString databaseError = tr("Datenbankfehler");
    MXVSqlTableModel* list1 = m_document->modelCompany1();
    MXVSqlTableModel* list2 = m_document->modelCompany2();
    MXVSqlTableModel* project = m_document->modelMxv();
    // Without any of the three diary models nothing can be merged: 2, and no message is shown.
    if (!list1 || !list2 || !project)
        return 2;

    // The counts decide what is merged: one that failed stops the merge.
    qint64 frozenInFile = 0;
    qint64 projects = 0;
    qint64 companies = 0;
    QString countError;
    // The frozen count and the total count share countError and the company table's message; when
    // the first query fails, the short-circuit skips the second.
    if (!countOf(exchangeDb, QStringLiteral("SELECT Count(*) FROM company WHERE category < 0"), &frozenInFile,
                 &countError) ||
        !countOf(exchangeDb, QStringLiteral("SELECT Count(*) FROM company"), &companies, &countError)) {
        showTableError(QStringLiteral("company"), exchangeFilePath, countError);
        return 2;
    }
    if (!countOf(exchangeDb, QStringLiteral("SELECT Count(*) FROM mxv"), &projects, &countError)) {
        showTableError(QStringLiteral("mxv"), exchangeFilePath, countError);
        return 2;
    }

    // A file with fewer frozen copies predates reports locked in the diary.
    if (frozenInFile < frozenCopies(list1) + frozenCopies(list2)) {
        MXVMessageBox::critical(g_mainWindowWidget, syncError,
                                tr("Der Import ist nicht möglich, da nach dem Abschließen von Berichten der "
                                   "Stammdatenexport an das mobile Gerät nicht durchgeführt wurde.\nBitte "
                                   "aktualisieren Sie zunächst die Stammdaten in der App und wiederholen Sie "
                                   "anschließend die Synchronisation."));
        return 1;
    }

    // An empty project table together with an empty company table is a file without master data:
    // 0, nothing imported. Companies without a project row refuse the file.
    if (projects == 0) {
        if (companies == 0)
            return 0;
        MXVMessageBox::critical(g_mainWindowWidget, syncError,
                                tr("Fehler in der Importdatei \n%1\n.Die Stammdatentabelle 'mxv' ist nicht "
                                   "belegt.\n\n Bitte wenden Sie sich an den Support.")
                                    .arg(exchangeFilePath));
        return 1;
    }

    // The question is asked only when the file's company list is empty. Any answer but Yes keeps
    // the diary's lists, and only the project row is merged.
    bool keepCompanies = false;
    if (companies == 0) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Question;
        request.title = tr("Stammdaten Synchronisation");
        request.text = tr("Die Firmenliste in der Importdatei ist leer.\nSoll die gesamte Firmenliste des "
                          "Rivuvorozizs gelöscht werden?");
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.buttonTexts.insert(QMessageBox::Yes, tr("Firmenliste löschen"));
        request.buttonTexts.insert(QMessageBox::No, tr("Abbrechen"));
        keepCompanies = MXVMessageBox::show(g_mainWindowWidget, request) != QMessageBox::Yes;
    }

    setProgressText(tr("Stammdaten werden aktualisiert ..."));

    // The project row, both company lists and the counter reach the diary
    // together or not at all.
    TransactionGuard guard(m_document);
    // The common exit for every failure after the transaction was set up. It drops the models'
    // pending edits, rolls back, shows the message unless the file is cut short, and returns 2.
    const auto fail = [&](const QString& title, const QString& text) {
        project->revertAll();
        list1->revertAll();
        list2->revertAll();
        // What was submitted is gone with the rollback, which reads the models again.
        guard.rollback();
        // What failed to be read of a file found cut short is no error to tell of, only a reason to wait.
        if (!fileBeingImportedIsCut())
            MXVMessageBox::critical(g_mainWindowWidget, title, text);
        return 2;
    };
    // Builds the message from the table name, the file path and the driver's error text.
    const auto tableError = [&](const char* table, const QString& errorText) {
        return tr("Die Tabelle '%1' der Datei\n%2\n konnte nicht importiert werden.\n%3")
            .arg(QLatin1String(table), exchangeFilePath, errorText);
    };
    // A transaction that did not begin still goes through fail, so the models are reverted and the
    // error is shown.
    if (!guard.began())
        return fail(databaseError, tableError("mxv", MXVDocument::getDatabase()->lastError().text()));

    // The project row.
    QSqlQuery mxv(exchangeDb);
    mxv.setForwardOnly(true);
    if (!mxv.exec(QStringLiteral(
            "SELECT id, name, headline_left, headline_center, headline_right,\t\t\t\t\t\t\t\t\t"
            "footer_left, footer_center, footer_right, createdate FROM mxv")))
        return fail(databaseError, tableError("mxv", mxv.lastError().text()));
    QString error;
    // Only the first project row of the file is read; any further rows of the mxv table are
    // ignored.
    if (mxv.next()) {
        // The project id whole: one that agrees only in its lower 32 bits names another project.
        qint64 projectId = 0;
        // The id must read as a whole number and lie in the diary's id range before rowById is
        // asked; otherwise row stays -1. Example: -5 or 2^31 gives -1 without a lookup.
        const int row = ExchangeFile::readId(mxv.value(0), &projectId) && ExchangeFile::fitsDiaryId(projectId)
                            ? project->rowById(int(projectId))
                            : -1;
        // A project the diary does not hold refuses the whole merge with 3 and no message; the
        // rollback leaves the diary as it was.
        if (row < 0) {
            guard.rollback();
            return 3;
        }
        for (const char* field : {"name", "headline_left", "headline_center", "headline_right", "footer_left",
                                  "footer_center", "footer_right"}) {
            // A NULL text from the file is written as an empty string, so the diary's columns
            // receive text rather than NULL.
            const QVariant value = mxv.value(QLatin1String(field));
            project->setDataByRow(row, QLatin1String(field),
                                  value.isNull() ? QString(QLatin1String("")) : value.toString());
        }
        // A NULL creation date is written as a typed null date-time; any other value is taken as
        // the file gives it.
        const QVariant created = mxv.value(QStringLiteral("createdate"));
        project->setDataByRow(row, QStringLiteral("createdate"),
                              created.isNull() ? QVariant(QVariant::DateTime) : created);
        // The project row is submitted inside the transaction, so a later failure in the company
        // merge still rolls it back.
        if (!project->submitAllAndFetch(&error))
            return fail(databaseError, tableError("mxv", error));
    }
    // finish releases the file's result set before the next query runs on the same connection.
    mxv.finish();
    // The user kept the diary's companies: only the project row is committed. A failed commit
    // shows the error and returns 2 without reverting the models.
    if (keepCompanies) {
        if (!guard.commit()) {
            MXVMessageBox::critical(g_mainWindowWidget, databaseError,
                                    tableError("mxv", MXVDocument::getDatabase()->lastError().text()));
            return 2;
        }
        *masterDataImported = true;
        return 0;
    }

    // Both lists are emptied in the diary before any row of the file is
    // written: a company the app moved to the other list keeps its id.
    if (list1->rowCount() > 0 &&
        (!list1->removeRows(0, list1->rowCount()) || !list1->submitAllAndFetch(&error)))
        return fail(syncError, tr("Fehler beim Import der Importdatei \n%1.\nDie Firmenliste konnte nicht "
                                  "gelöscht werden.\n\n Bitte wenden Sie sich an den Support.")
                                   .arg(exchangeFilePath));
    // The second list is emptied the same way; a list with no rows skips both the removal and the
    // submit.
    if (list2->rowCount() > 0 &&
        (!list2->removeRows(0, list2->rowCount()) || !list2->submitAllAndFetch(&error)))
        return fail(syncError, tr("Fehler beim Import der Importdatei \n%1\n.Die Firmenliste konnte nicht "
                                  "gelöscht werden.\n\n Bitte wenden Sie sich an den Support.")
                                   .arg(exchangeFilePath));

    // Each company row of the file is read once, in the order the file returns them.
    QSqlQuery rows(exchangeDb);
    rows.setForwardOnly(true);
    if (!rows.exec(
            QStringLiteral("SELECT id, type, category, firstname,\tlastname, company, street, plz, city,"
                           "\t\t\t\t\t\t\t\ttelephone, telefax, mobile, email, pos FROM company")))
        return fail(databaseError, tableError("company", rows.lastError().text()));
    // The diary takes over the file's company ids: an id it cannot hold
    // (outside 1 to 2^31 - 1) refuses the file, and so does one that leaves
    // too few ids above it for the companies the user and the imports add
    // afterwards.
    const QString outOfRange = tr("Die Nummer %1 liegt außerhalb der Nummern, die das Rivuvoroziz vergibt.");
    const QString tooHigh =
        tr("Die Nummer %1 ist zu hoch: Über ihr müssen %2 Nummern für die Firmen frei bleiben, die danach im "
           "Rivuvoroziz angelegt werden.");
    // The greatest company id taken from the file, which feeds the id counter below; it stays 0
    // when the company table yields no row.
    qint64 highestId = 0;
    while (rows.next()) {
        const QSqlRecord record = rows.record();
        qint64 id = 0;
        // An id that is no whole number or lies outside the diary's range aborts the merge and
        // rolls back the lists already emptied.
        if (!ExchangeFile::readId(record.value(0), &id) || !ExchangeFile::fitsDiaryId(id))
            return fail(databaseError, tableError("company", outOfRange.arg(record.value(0).toString())));
        // leavesIdsFree requires IdsKeptFree ids above the id; the message shows that count
        // formatted as a German number.
        if (!ExchangeFile::leavesIdsFree(id))
            return fail(databaseError,
                        tableError("company",
                                   tooHigh.arg(QString::number(id), germanNumber(MXVDocument::IdsKeptFree))));
        // Field name to value for appendRecord. The id goes in as int, which is safe after the
        // range checks above; category and pos go in as 64-bit integers, and every other field as
        // trimmed text.
        QHash<QString, QVariant> values;
        for (int i = 0; i < record.count(); ++i) {
            const QString field = record.fieldName(i);
            if (field == QLatin1String("id"))
                values.insert(field, int(id));
            else if (field == QLatin1String("category") || field == QLatin1String("pos"))
                values.insert(field, record.value(i).toLongLong());
            else // NULL becomes the empty text, not a NULL
                values.insert(field, QString(QLatin1String("")) + record.value(i).toString().trimmed());
        }
        // The category picks the list: 1 or -1 goes to the first, 2 or -2 to the second. Any other
        // category selects no list, so the row is skipped, yet its id still raises highestId.
        const qint64 category = values.value(QStringLiteral("category")).toLongLong();
        MXVSqlTableModel* list = category == 1 || category == -1   ? list1
                                 : category == 2 || category == -2 ? list2
                                                                   : nullptr;
        // A negative row from appendRecord means the row was not added; the merge aborts and
        // everything rolls back.
        if (list && list->appendRecord(values) < 0)
            return fail(syncError, tr("Fehler beim Import der Firmenliste der Importdatei\n%1.\nDas Anlegen "
                                      "eines Firmeneintrags ist fehlgeschlagen.\nDie Firmenliste wurde nicht "
                                      "importiert.")
                                       .arg(exchangeFilePath));
        highestId = qMax(highestId, id);
    }
    // A failed read is no end of the list: the diary keeps its companies.
    if (rows.lastError().isValid())
        return fail(databaseError, tableError("company", rows.lastError().text()));
    rows.finish();

    // The counter never goes down: ids the diary handed out stay taken.
    QSqlDatabase diary = *MXVDocument::getDatabase();
    // Reads the company counter from the diary's id_generator. A failed read or a missing row
    // counts as no counter, so a new row is inserted instead of updated.
    QSqlQuery read(diary);
    read.prepare(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = :tablename"));
    read.bindValue(QStringLiteral(":tablename"), QStringLiteral("company"));
    const bool hasCounter = read.exec() && read.next();
    const qint64 counter = hasCounter ? read.value(0).toLongLong() : 0;
    read.finish();
    QSqlQuery update(diary);
    update.prepare(
        hasCounter
            ? QStringLiteral("UPDATE id_generator SET id_counter = :id WHERE id_table = :tablename;")
            : QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, :id)"));
    update.bindValue(QStringLiteral(":tablename"), QStringLiteral("company"));
    // The diary hands out the next company id from the counter: it never goes past what the diary can hold.
    const qint64 newCounter = qMax(highestId, counter);
    update.bindValue(QStringLiteral(":id"), newCounter);
    const QString counterFailed =
        tr("Update der Tabelle 'id_generator' ist fehlgeschlagen. (Import-Datei %1)\nDie Firmenliste wurde "
           "nicht importiert.\n\n%2");
    // The new counter is checked against the diary's range before it is written; the message shows
    // the value through outOfRange.
    if (!ExchangeFile::fitsDiaryCounter(newCounter))
        return fail(databaseError, counterFailed.arg(exchangeFilePath, outOfRange.arg(newCounter)));
    if (!update.exec())
        return fail(databaseError, counterFailed.arg(exchangeFilePath, update.lastError().text()));
    // Both lists are submitted only after the counter is written, so any failure rolls back the
    // emptied lists, the project row and the counter together.
    if (!list1->submitAllAndFetch(&error) || !list2->submitAllAndFetch(&error))
        return fail(databaseError, tableError("company", error));
    // A failed commit shows the diary's error and returns 2 without reverting the models.
    if (!guard.commit()) {
        MXVMessageBox::critical(g_mainWindowWidget, databaseError,
                                tableError("company", MXVDocument::getDatabase()->lastError().text()));
        return 2;
    }
    *masterDataImported = true;
    return 0;
}

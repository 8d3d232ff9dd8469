// Storing and discarding the shown report's edits, its lock and its author.

#include "entry/MXVEntryWidget.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "common/SqlErrorBox.h"
#include "common/WaitCursor.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "entry/MXVDataWidgetMapper.h"
#include "entry/MXVTextInputDialog.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kAuthorIcon = QStringLiteral(":/MXVMainWindow/Resources/5 Baubericht/08-stammdaten-autor.ico");
const QString kAuthorPattern = QStringLiteral("([a-z]|[A-Z]|[0-9]){2}");
const QString kUserId = QStringLiteral("user_id");

// Default-constructed QSettings, so this depends on the application's organisation and name. It is
// empty when no id was ever stored.
QString ownUserId()
{
    return QSettings().value(QLatin1String(SettingsKeys::UserId)).toString();
}

} // namespace

// With no report shown this returns false, so callers treat "nothing shown" as unlocked.
bool MXVEntryWidget::shownReportIsLocked() const
{
    if (!m_document || !m_document->modelEntryAll() || m_currentRow < 0)
        return false;
    return m_document->modelEntryAll()
        ->dataByRow(m_currentRow, QStringLiteral("locked"), Qt::EditRole)
        .toBool();
}

void MXVEntryWidget::finishOpenEdits()
{
    if (!m_mapper || !m_document || m_currentRow == -1)
        return;
    // Not through the focus: it moves only in the active window, and a box
    // or another program may have taken the activation.
    for (const SectionTable& table : sectionTables())
        table.view->finishEditing();
}

// Returns true when nothing is shown, nothing is pending or the store succeeded. It returns false
// only when actionSubmit failed, and callers then stay on the report.
bool MXVEntryWidget::actionAskForSubmit()
{
    if (!m_mapper || !m_document || m_currentRow == -1)
        return true;
    finishOpenEdits();
    // The report's own fields hand over their text when they lose the focus,
    // and their suggestion lists learn it.
    setFocus(Qt::OtherFocusReason);
    if (!m_pendingChanges)
        return true;
    return actionSubmit();
}

// Stores the report model and the section models of the shown entry in one transaction. Callers
// must have checked that a document and a row exist. On any failure, models already stored are
// re-selected and their earlier edits reapplied.
bool MXVEntryWidget::storeShownReport()
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const int entryId = currentEntryId();
    QList<MXVSqlTableModel*> models{entries};
    for (const SectionTable& table : sectionTables())
        models.append(m_document->modelEntrySection(table.section, entryId));

    TransactionGuard guard(m_document);
    QList<QPair<MXVSqlTableModel*, MXVSqlTableModel::PendingEdits>> stored;
    // What the stored models wrote is gone with a rollback: they read the file
    // again and take back the edits they had, so nothing typed is lost.
    const auto restoreStored = [&stored]() {
        for (const auto& done : qAsConst(stored)) {
            done.first->select();
            if (!done.first->reapplyPendingEdits(done.second))
                qWarning("Not every unstored edit of %s could be kept", qPrintable(done.first->tableName()));
        }
    };
    for (MXVSqlTableModel* model : qAsConst(models)) {
        if (!model)
            continue;
        // Submitted one by one and not through the document's rollback list:
        // a model whose store fails keeps its edits for the user to mend.
        model->fetchAll();
        // The snapshot is taken before submitAll, because after a successful submit the model has
        // no pending edits left to reapply if a later model fails.
        MXVSqlTableModel::PendingEdits edits = model->pendingEdits();
        if (model->submitAll()) {
            stored.append({model, std::move(edits)});
            continue;
        }
        // The error is read before the rollback and the re-selects of the other models, so the
        // message names this model's failure.
        const QSqlError error = model->lastError();
        guard.rollback();
        restoreStored();
        tellReportNotStored(error);
        return false;
    }
    // A failed commit is handled like a failed submit, but the message uses the document's
    // transaction error.
    if (!guard.commit()) {
        restoreStored();
        tellReportNotStored(m_document->lastTransactionError());
        return false;
    }
    // Every model is fetched in full again after the commit, so later lookups such as rowById see
    // all rows.
    for (MXVSqlTableModel* model : qAsConst(models)) {
        if (model)
            model->fetchAll();
    }
    return true;
}

void MXVEntryWidget::tellReportNotStored(const QSqlError& error)
{
    QString text = tr("Der Bericht %1 konnte nicht gespeichert werden. Ihre Änderungen bleiben im Bericht "
                      "stehen, bis er gespeichert werden kann.")
                       .arg(m_document->getEntryNumber(m_currentRow));
    // The database's own words name the cause ("database or disk is full").
    const QString cause = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    if (!cause.isEmpty())
        text += tr("\n\nUrsache: %1").arg(cause);
    MXVMessageBox::critical(this, tr("Datenbankfehler"), text);
}

// Copies the mapper's widget values into the model, then stores. It returns true when there is
// nothing to store. On failure, m_idleStoreRefused blocks the idle store until the next key press
// in the editor.
bool MXVEntryWidget::actionSubmit()
{
    if (!m_document || !m_document->modelEntryAll() || !m_mapper)
        return true;
    m_mapper->submit();
    if (m_currentRow < 0) {
        m_pendingChanges = false;
        return true;
    }
    const int entryId = currentEntryId();
    if (!storeShownReport()) {
        m_pendingChanges = true;
        m_idleStoreRefused = true;
        updateGui();
        return false;
    }
    // Storing may have sorted the report to another row.
    const int row = m_document->modelEntryAll()->rowById(entryId);
    const bool moved = row >= 0 && row != m_currentRow;
    if (moved)
        m_currentRow = row;
    // setCurrentRow reloads the widgets, which can set g_changedByUser. The saved value is put
    // back so that re-showing the report is not counted as a user change.
    const bool changed = g_changedByUser;
    m_mapper->setCurrentRow(m_currentRow);
    g_changedByUser = changed;
    m_pendingChanges = false;
    m_idleStoreRefused = false;
    updateGui();
    // Only a moved report is announced, so the list and tables select its new row.
    if (moved) {
        emit currentRowChanged(m_currentRow);
        BtEventsController::instance()->publish(SelectEntryRowEvent, m_currentRow);
    }
    return true;
}

void MXVEntryWidget::on_pushButtonRevert_clicked()
{
    // Any answer other than No discards the edits.
    if (MXVMessageBox::question(this, tr("Änderungen verwerfen"),
                                tr("Möchten Sie die Änderungen tatsächlich verwerfen?"),
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::No)
        actionRevert();
}

void MXVEntryWidget::on_pushButtonFinish_clicked()
{
    // Pending edits are stored first. A refused store, or having no report shown, ends the action
    // before any question is asked.
    if (!actionAskForSubmit() || !m_document || m_currentRow < 0)
        return;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const int entryId = currentEntryId();
    const int audioId =
        entries->dataByRow(m_currentRow, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt();

    QString text = tr("Wenn Sie den Bericht abschließen, können Sie keine Änderungen mehr daran vornehmen.");
    if (audioId > 0) {
        // The status stays -1 when the query fails or finds no row, which selects the generic
        // dictation text.
        int status = -1;
        QSqlQuery query(*MXVDocument::getDatabase());
        query.prepare(QStringLiteral("SELECT recording_status FROM audio WHERE id = ?"));
        query.addBindValue(audioId);
        if (!query.exec())
            MXVMessageBox::warning(nullptr, tr("SQL Error"), query.lastError().text());
        else if (query.next())
            status = query.value(0).toInt();
        // Status 1 chooses the pending-dictation wording and status 2 the finished one. Every
        // other value gets the generic sentence.
        if (status == 1)
            text += tr("\nDer Bericht enthält ein anhängiges Diktat. Dieses Diktat wird beim Abschließen des "
                       "Berichts gelöscht.");
        else if (status == 2)
            text += tr("\nDer Bericht enthält ein erledigtes Diktat. Dieses Diktat wird beim Abschließen des "
                       "Berichts gelöscht.");
        else
            text += tr("\nDer Bericht enthält ein Diktat. Dieses Diktat wird beim Abschließen des Berichts "
                       "gelöscht.");
    }
    text += tr(" Fortsetzen?");
    if (MXVMessageBox::question(this, tr("Bericht abschließen"), text, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;

    // The lock is written by the document: leave the report so that its write
    // is no pending edit, and show it again afterwards.
    const int row = m_currentRow;
    actionGoto(-1);
    // progress_audio_id is cleared only when deleteAudio succeeds. Otherwise the row keeps its id
    // while it is still locked.
    if (audioId > 0 && m_document->deleteAudio(audioId))
        entries->setDataByRow(row, QStringLiteral("progress_audio_id"), 0, Qt::EditRole);
    {
        WaitCursorGuard wait;
        m_document->setEntryLocked(row, true);
    }
    // Locking may have re-sorted the report, so it is found again by its id.
    gotoRowAndAnnounce(entries->rowById(entryId));
}

void MXVEntryWidget::actionEntryChangeUID()
{
    if (!m_document || m_currentRow < 0)
        return;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const QString number = m_document->getEntryNumber(m_currentRow);
    if (shownReportIsLocked()) {
        MXVMessageBox::warning(
            this, tr("Autor ändern"),
            tr("Sie können den Autor für den Bericht %1 nicht ändern, da der Bericht abgeschlossen ist.")
                .arg(number));
        return;
    }
    const QString author = entries->dataByRow(m_currentRow, kUserId, Qt::EditRole).toString();
    // A report that has both an author and a creation date is refused. A report without an author
    // can always be given one.
    if (!author.isEmpty() &&
        !entries->dataByRow(m_currentRow, QStringLiteral("creation_date"), Qt::EditRole).isNull()) {
        MXVMessageBox::warning(
            this, tr("Autor ändern"),
            tr("Sie können den Autor für den Bericht %1 nicht ändern, da der Bericht auf einem "
               "mobilen Gerät erstellt wurde.")
                .arg(number));
        return;
    }
    // The author's edit is written through its own transaction, so the report's other edits are
    // stored before it.
    if (!actionAskForSubmit())
        return;

    const int entryId = currentEntryId();
    const QString own = ownUserId();
    // A report without an author offers the user's own id as the starting text.
    const QString shown = author.isEmpty() ? own : author;
    MXVTextInputDialog dialog(this);
    dialog.setup(tr("Autor des Berichts ändern"), QIcon(kAuthorIcon),
                 tr("Ändern Sie hier den Autor des Berichts %1.").arg(number), tr("Autor:"), shown, 250, 110,
                 kAuthorPattern);
    if (dialog.exec() == QDialog::Accepted) {
        const QString typed = dialog.text();
        // The user's own id follows the edit when the report showed it, or when the user had none.
        QSettings settings;
        // Example: own "AB". If the report showed "AB" and "CD" is typed, the setting becomes
        // "CD"; if the field is cleared, the setting is removed. If the report showed "XY", the
        // setting stays "AB". With no own id, any non-empty entry becomes the setting.
        if (own.isEmpty() && !typed.isEmpty())
            settings.setValue(QLatin1String(SettingsKeys::UserId), typed);
        else if (!shown.isEmpty() && !own.isEmpty() && shown == own && typed.isEmpty())
            settings.remove(QLatin1String(SettingsKeys::UserId));
        else if (!shown.isEmpty() && !own.isEmpty() && !typed.isEmpty() && shown == own && typed != own)
            settings.setValue(QLatin1String(SettingsKeys::UserId), typed);

        const int row = m_currentRow;
        actionGoto(-1);
        TransactionGuard guard(m_document);
        // A null text is written as "", so the column never gets NULL from this dialog.
        entries->setDataByRow(row, kUserId, typed.isNull() ? QStringLiteral("") : typed, Qt::EditRole);
        const QSqlError error = storeProjectAndReports();
        // A store error rolls back and shows the SQL box. A failed commit rolls back with no
        // message and without marking a change.
        if (error.isValid()) {
            guard.rollback();
            showSqlError(error, QStringLiteral("MXVEntryWidget"), QStringLiteral("actionEntryChangeUID"),
                         __LINE__);
        } else if (guard.commit()) {
            g_changedByUser = true;
            emit m_document->showUserIds(m_document);
        }
    }
    // Refreshed whether accepted or not.
    const int row = entries->rowById(entryId);
    actionGoto(row);
    BtEventsController::instance()->publish(SelectEntryRowEvent, row);
}

// Changes only the stored user id, never a report. Clearing an existing id removes it, and any
// other new non-empty text replaces it.
void MXVEntryWidget::actionSettingsChangeUID()
{
    const QString own = ownUserId();
    MXVTextInputDialog dialog(this);
    const QString prompt =
        own.isEmpty()
            ? tr("Geben Sie hier die Benutzer-ID (max. 2 Zeichen) des aktuellen Autors ein. Die "
                 "Benutzer-ID wird automatisch in neue Berichte eingetragen.")
            : tr("Ändern Sie hier die Benutzer-ID (max. 2 Zeichen) des aktuellen Autors. Die Benutzer-ID "
                 "wird automatisch in neue Berichte eingetragen.");
    dialog.setup(tr("Benutzer-ID ändern"), QIcon(kAuthorIcon), prompt, tr("Benutzer-ID:"), own, 275, 130,
                 kAuthorPattern);
    if (dialog.exec() == QDialog::Accepted) {
        const QString typed = dialog.text();
        QSettings settings;
        if (!own.isEmpty() && typed.isEmpty())
            settings.remove(QLatin1String(SettingsKeys::UserId));
        else if (typed != own && !typed.isEmpty())
            settings.setValue(QLatin1String(SettingsKeys::UserId), typed);
    }
    // The shown row is reloaded, even -1, and announced after the dialog closes, whether it was
    // accepted or not.
    const int row = m_currentRow;
    actionGoto(row);
    BtEventsController::instance()->publish(SelectEntryRowEvent, row);
}

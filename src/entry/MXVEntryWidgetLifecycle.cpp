// The report operations of the editor: new, insert, copy, delete, renumber and
// stepping through the reports of the report list model.

#include "entry/MXVEntryWidget.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "entry/EntryNumberInput.h"
#include "entry/MXVEntryInsertDialog.h"
#include "entry/MXVEntryNumberDialog.h"

#include <QSqlError>

namespace {

const QString kId = QStringLiteral("id");
const QString kNumber = QStringLiteral("number");
const QString kDeleteIcon =
    QStringLiteral(":/MXVMainWindow/Resources/5 Baubericht/03-baubericht-löschen.ico");

// The number text a dialog returned: the padded number and the index letter.
QString chosenNumber(const EntryNumberDialogBase& dialog)
{
    QString number = dialog.number();
    if (!dialog.indexLetter().isNull())
        number += dialog.indexLetter();
    return number;
}

} // namespace

bool MXVEntryWidget::hasPrevious() const
{
    return m_currentRow > 0;
}

bool MXVEntryWidget::hasNext() const
{
    if (!m_document || !m_document->modelEntryAll() || m_currentRow == -1)
        return false;
    // fetchAll makes rowCount count every row, not only the rows fetched so far.
    m_document->modelEntryAll()->fetchAll();
    return m_currentRow < m_document->modelEntryAll()->rowCount() - 1;
}

// --- stepping ---------------------------------------------------------------------------------

void MXVEntryWidget::actionToLast()
{
    if (!actionAskForSubmit())
        return;
    MXVAllEntryTableModel* entries = m_document ? m_document->modelEntryAll() : nullptr;
    if (entries)
        entries->fetchAll();
    // With no model, or an empty one, this goes to -1, which shows no report.
    gotoRowAndAnnounce(entries ? entries->rowCount() - 1 : -1);
}

void MXVEntryWidget::actionToNext()
{
    if (!actionAskForSubmit())
        return;
    MXVAllEntryTableModel* entries = m_document ? m_document->modelEntryAll() : nullptr;
    if (entries)
        entries->fetchAll();
    const int count = entries ? entries->rowCount() : 0;
    // With no report shown it goes to row 0. On the last row it stays there. On an empty model,
    // qMin(-1, …) gives -1.
    gotoRowAndAnnounce(m_currentRow < 0 ? 0 : qMin(count - 1, m_currentRow + 1));
}

void MXVEntryWidget::actionToPrevious()
{
    if (!actionAskForSubmit())
        return;
    // On the first row it stays at 0. Rows are not fetched here, because moving back never needs
    // more rows.
    gotoRowAndAnnounce(m_currentRow < 0 ? 0 : qMax(0, m_currentRow - 1));
}

void MXVEntryWidget::actionToInvalid()
{
    if (!actionAskForSubmit())
        return;
    actionGoto(-1);
}

// Returns the first row whose getEntryNumber equals the text exactly, or -1 when none matches.
int MXVEntryWidget::rowOfNumber(const QString& number) const
{
    MXVAllEntryTableModel* entries = m_document ? m_document->modelEntryAll() : nullptr;
    if (!entries)
        return -1;
    entries->fetchAll();
    for (int row = 0; row < entries->rowCount(); ++row) {
        if (m_document->getEntryNumber(row) == number)
            return row;
    }
    return -1;
}

bool MXVEntryWidget::actionGotoNumber(const QString& number)
{
    const int row = rowOfNumber(number);
    // An unknown number returns false without storing the shown report's edits.
    if (row < 0 || !actionAskForSubmit())
        return false;
    gotoRowAndAnnounce(row);
    return true;
}

bool MXVEntryWidget::actionGotoDate(const QDate& date)
{
    MXVAllEntryTableModel* entries = m_document ? m_document->modelEntryAll() : nullptr;
    if (!entries)
        return false;
    entries->fetchAll();
    for (int row = 0; row < entries->rowCount(); ++row) {
        // The first row with that inspection date wins. If no row matches, nothing is stored.
        if (entries->dataByRow(row, QStringLiteral("inspection_date"), Qt::EditRole).toDate() != date)
            continue;
        if (!actionAskForSubmit())
            return false;
        gotoRowAndAnnounce(row);
        return true;
    }
    return false;
}

// --- new, insert, copy, delete ------------------------------------------------------------------

void MXVEntryWidget::showNewReport(int entryId)
{
    // The model may be sorted by any column: the report is found by its id.
    gotoRowAndAnnounce(m_document->modelEntryAll()->rowById(entryId));
}

void MXVEntryWidget::actionNew()
{
    if (!m_document || !m_document->modelEntryAll() || !actionAskForSubmit())
        return;
    const int entryId = appendAndStoreEntry(QStringLiteral("actionNew"));
    if (entryId < 0)
        return;
    emit m_document->showUserIds(m_document);
    showNewReport(entryId);
}

// The project model, when present, is stored before the reports. If it fails, the reports are not
// submitted. An invalid QSqlError means both were stored.
QSqlError MXVEntryWidget::storeProjectAndReports()
{
    MXVSqlTableModel* project = m_document->modelMxv();
    if (project && !project->submitAllAndFetch())
        return project->lastError();
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    if (!entries->submitAllAndFetch())
        return entries->lastError();
    return QSqlError();
}

// Returns the new report's id, or -1. On failure the previous report is shown again, and caller
// names the action in the error box.
int MXVEntryWidget::appendAndStoreEntry(const QString& caller)
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const int previousId = currentEntryId();
    // Leave the shown report first: its row may move when the new one is stored.
    actionGoto(-1);

    const int row = m_document->appendEntry();
    if (row < 0) {
        if (previousId >= 0)
            showNewReport(previousId);
        return -1;
    }
    const int entryId = entries->dataByRow(row, kId, Qt::EditRole).toInt();
    if (!entries->submitAllAndFetch()) {
        showSqlError(entries->lastError(), QStringLiteral("MXVEntryWidget"), caller, __LINE__);
        // revertAll drops the unstored appended row together with any other pending change of the
        // report model.
        entries->revertAll();
        if (previousId >= 0)
            showNewReport(previousId);
        return -1;
    }
    g_changedByUser = true;
    return entryId;
}

// skipRow lets a renumbering ignore the report's own row, while -1 checks every row. The error box
// is shown here, so callers only return.
bool MXVEntryWidget::numberIsFree(const QString& number, int skipRow)
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    entries->fetchAll();
    for (int row = 0; row < entries->rowCount(); ++row) {
        if (row != skipRow && m_document->getEntryNumber(row) == number) {
            MXVMessageBox::critical(this, tr("Fehler"),
                                    tr("Die Nummer %1 ist bereits vergeben!").arg(number));
            return false;
        }
    }
    return true;
}

// Returns true when there is no predecessor model or no match. parent may be nullptr, as
// actionInsert passes.
bool MXVEntryWidget::predecessorAllows(const QString& number, QWidget* parent)
{
    MXVSqlTableModel* previous = m_document->modelExternalEntryNumber();
    if (!previous)
        return true;
    previous->fetchAll();
    for (int row = 0; row < previous->rowCount(); ++row) {
        if (m_document->getExternalEntryNumber(row) != number)
            continue;
        const QString path = previous->dataByRow(row, QStringLiteral("filepath"), Qt::EditRole).toString();
        // Only the first use is asked about.
        return MXVMessageBox::question(parent, tr("Warnung"),
                                       tr("Die Nummer %1 ist bereits in der Vorgänger-Datei %2 "
                                          "vergeben!\nNummer trotzdem vergeben?")
                                           .arg(number, path),
                                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    return true;
}

void MXVEntryWidget::raiseEntryCounter(const QString& number)
{
    MXVSqlTableModel* project = m_document->modelMxv();
    // The counter lives in the project row with id 1. Without that row, nothing is raised.
    const int row = project ? project->rowById(1) : -1;
    if (row < 0)
        return;
    const QString counter = QStringLiteral("entrycounter");
    const int value = EntryNumberInput::plainNumberValue(number);
    // The counter is only ever raised. For example, counter 11 with value 12 becomes 12, while
    // value 9 leaves 11.
    if (project->dataByRow(row, counter, Qt::EditRole).toInt() < value)
        project->setDataByRow(row, counter, value, Qt::EditRole);
}

// Writes the number, the draft suffix and the counter in one transaction. It returns the commit
// result, so false covers both a store error and a failed commit.
bool MXVEntryWidget::writeNumber(int row, const QString& number)
{
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    TransactionGuard guard(m_document);
    entries->setDataByRow(row, kNumber, number, Qt::EditRole);
    m_document->updateDraftSuffix(row);
    raiseEntryCounter(number);
    const QSqlError error = storeProjectAndReports();
    if (error.isValid()) {
        guard.rollback();
        showSqlError(error, QStringLiteral("MXVEntryWidget"), QStringLiteral("writeNumber"), __LINE__);
        return false;
    }
    return guard.commit();
}

void MXVEntryWidget::actionInsert()
{
    if (!m_document || !m_document->modelEntryAll())
        return;
    MXVEntryInsertDialog dialog(this, m_document);
    if (m_currentRow >= 0) {
        dialog.setNumber(m_document->getEntryNumber(m_currentRow));
        dialog.setIndexLetter(m_document->getEntryNumberIndexLetter(m_currentRow));
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString number = chosenNumber(dialog);
    // The number is checked before anything is stored, so a refused number leaves the shown report
    // and its edits untouched.
    if (!numberIsFree(number, -1) || !predecessorAllows(number, nullptr) || !actionAskForSubmit())
        return;

    const int entryId = appendAndStoreEntry(QStringLiteral("actionInsert"));
    if (entryId < 0)
        return;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();

    // The append may just have widened every number by one digit.
    const int row = entries->rowById(entryId);
    const int value = m_document->getEntryNumberValue(row);
    // Example: the chosen number is "0500" (4 digits) and the new row, numbered 10000, has 5
    // digits. One '0' is prepended, giving "00500". Only one zero is ever added.
    if ((value == 1000 || value == 10000) &&
        MXVDocument::getDigitCount(number) < m_document->getEntryNumberDigitCount(row))
        number.prepend(QLatin1Char('0'));

    // On success the report is found by its new number after the re-sort. On failure it is found
    // by its id.
    if (writeNumber(row, number))
        gotoRowAndAnnounce(rowOfNumber(number));
    else
        showNewReport(entryId);
}

void MXVEntryWidget::actionAlterNumber()
{
    if (!m_document || !m_document->modelEntryAll() || m_currentRow < 0 || shownReportIsLocked())
        return;
    if (!actionAskForSubmit())
        return;
    const QString previous = m_document->getEntryNumber(m_currentRow);
    MXVEntryNumberDialog dialog(this, m_document);
    dialog.setNumber(previous);
    dialog.setIndexLetter(m_document->getEntryNumberIndexLetter(m_currentRow));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString number = chosenNumber(dialog);
    // Keeping the same number is checked last, so the predecessor question can still be asked
    // before the action ends without a change.
    if (!numberIsFree(number, m_currentRow) || !predecessorAllows(number, this) || number == previous)
        return;

    const int entryId = currentEntryId();
    const int row = m_currentRow;
    // Leave the report first, so that the write is no pending edit of the editor.
    actionGoto(-1);
    const bool written = writeNumber(row, number);
    // The report is shown again by id whether or not the write succeeded, because the write may
    // have re-sorted it.
    showNewReport(entryId);
    if (written)
        g_changedByUser = true;
}

void MXVEntryWidget::actionCopy()
{
    if (!m_document || !m_document->modelEntryAll() || m_currentRow < 0 || !actionAskForSubmit())
        return;
    const int source = m_currentRow;
    const int sourceId = currentEntryId();
    actionGoto(-1);
    // A negative row means the copy failed, and the source is shown again.
    const int row = m_document->copyEntry(source);
    if (row < 0) {
        showNewReport(sourceId);
        return;
    }
    // The copy's id is read right away, because the row number can change once the report is
    // shown.
    const int entryId = m_document->modelEntryAll()->dataByRow(row, kId, Qt::EditRole).toInt();
    g_changedByUser = true;
    emit m_document->showUserIds(m_document);
    showNewReport(entryId);
}

void MXVEntryWidget::actionDelete()
{
    if (!m_document || !m_document->modelEntryAll() || m_currentRow < 0)
        return;
    MXVMessageBox::Request request;
    request.title = tr("Bericht löschen");
    request.windowIcon = kDeleteIcon;
    if (shownReportIsLocked()) {
        request.icon = MXVMessageBox::Information;
        request.text = tr("Sie können einen abgeschlossenen Bericht nicht löschen!");
        MXVMessageBox::show(this, request);
        return;
    }
    request.icon = MXVMessageBox::Question;
    request.text = tr("Möchten Sie den Bericht wirklich löschen?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    if (MXVMessageBox::show(this, request) != QMessageBox::Yes)
        return;

    const int row = m_currentRow;
    const int entryId = currentEntryId();
    // Discards the report's pending edits.
    actionGoto(-1);
    // A failed delete shows the report again by its id.
    if (!m_document->deleteEntry(row)) {
        showNewReport(entryId);
        return;
    }
    g_changedByUser = true;
    emit m_document->showUserIds(m_document);
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    entries->fetchAll();
    const int count = entries->rowCount();
    // The row after the deleted one is shown, or the last row when the deleted one was last. For
    // example, deleting row 4 of 5 leaves 4 rows, and qMin(3, 4) gives row 3.
    if (count == 0)
        actionGoto(-1);
    else
        gotoRowAndAnnounce(qMin(count - 1, row));
}

/*
 * Drives the list of daily reports of the open diary. Opening a diary loads every row of the
 * report model, lays out the columns, sorts by number descending and wires the view's selection
 * and the model's resets to this widget. A row change publishes bus events in a fixed order: save
 * the table layout of the report left, go to the new row, restore the layout of the report
 * reached; the calendar gets the new date through dateSelected. m_currentRow, m_previousRow and
 * m_switchPending are shared by rowChanged, the click handler, keepReport and customEvent, which
 * fills them from CurrentRowChangedEvent. A right click opens the pie menu, whose items emit a row
 * signal for the row kept in m_pieRow.
 */
#include "entry/MXVEntryListWidget.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVTableView.h"
#include "platform/QtPieMenu.h"
#include "ui_MXVEntryListWidget.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QSignalBlocker>

namespace {
// Field names used both to read the report model by row and to hide or size the view's columns.
const QString kId = QStringLiteral("id");
const QString kNumber = QStringLiteral("number");
const QString kDate = QStringLiteral("inspection_date");
const QString kLocked = QStringLiteral("locked");
const QString kUserId = QStringLiteral("user_id");

// Width map modes of the table view.
constexpr int kPixels = 0;
// In this mode the number and date widths add up to 100 in both layouts of layOutColumns.
constexpr int kPercent = 2;
// Visual position of the author column: between number and date.
constexpr int kUserIdPosition = 5;
} // namespace

MXVEntryListWidget::MXVEntryListWidget(QWidget* parent) : QWidget(parent), ui(new Ui::MXVEntryListWidgetClass)
{
    ui->setupUi(this);

    MXVTableView* view = ui->tableViewEntriesAll;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAddButtonVisible(false);
    view->setBigviewButtonVisible(false);
    view->setDeleteButtonVisible(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(true);
    connect(view, &MXVTableView::right_mouse_btn_signal, this, &MXVEntryListWidget::display_piemenu);

    m_pieMenu = new QtPieMenu(QString(), this);
    m_pieMenu->setInnerRadius(10);
    m_pieMenu->setOuterRadius(90);
    const QString icons = QStringLiteral(":/MXVMainWindow/Resources/");
    // Entries are added in PieItem order, which display_piemenu relies on when it compares an item
    // index with PieAlterNumber and PieDelete.
    const struct
    {
        const char* icon;
        void (MXVEntryListWidget::*slot)();
    } items[] = {
        {"5 Baubericht/07-baubericht-nummer.ico", &MXVEntryListWidget::slotEntryAlterNumber},
        {"2 Drucken/toolbar-drucken-baubericht.ico", &MXVEntryListWidget::slotEntryPrint},
        {"2 Drucken/toolbar-drucken-pdf.ico", &MXVEntryListWidget::slotEntryPdf},
        {"5 Baubericht/02-baubericht-kopieren.ico", &MXVEntryListWidget::slotEntryCopy},
        {"5 Baubericht/03-baubericht-löschen.ico", &MXVEntryListWidget::slotEntryDelete},
        {"5 Baubericht/09-baubericht-email.ico", &MXVEntryListWidget::slotEntryMail},
        {"5 Baubericht/08-stammdaten-autor.ico", &MXVEntryListWidget::slotEntryChangeUID},
    };
    for (const auto& item : items) {
        // fromUtf8 keeps the non-ASCII characters of file names such as the delete icon.
        QAction* action = m_pieMenu->addItem(QIcon(icons + QString::fromUtf8(item.icon)));
        connect(action, &QAction::triggered, this, item.slot);
    }
    // Stays hidden until display_piemenu pops it up at the cursor.
    m_pieMenu->hide();

    // customEvent receives CurrentRowChangedEvent from here on; the destructor ends the
    // subscription.
    BtEventsController::instance()->subscribe(this, CurrentRowChangedEvent);
}

MXVEntryListWidget::~MXVEntryListWidget()
{
    BtEventsController::instance()->unsubscribeAll(this);
    delete ui;
}

MXVTableView* MXVEntryListWidget::tableView() const
{
    return ui->tableViewEntriesAll;
}

int MXVEntryListWidget::reportId(int row) const
{
    // Reads the id column of that row; 0 when no diary is open.
    return m_entryModel ? m_entryModel->dataByRow(row, kId).toInt() : 0;
}

// --- the open diary ----------------------------------------------------------------

void MXVEntryListWidget::slotDocumentOpened(MXVDocument* document)
{
    if (!document || !document->modelEntryAll())
        return;
    // A diary still attached is detached first, so its connections do not pile up with the new
    // ones.
    if (m_entryModel)
        slotDocumentClosed(nullptr);

    m_entryModel = document->modelEntryAll();
    // All rows are fetched before rowCount is read, so the loop reaches each report.
    m_entryModel->fetchAll();
    for (int row = 0; row < m_entryModel->rowCount(); ++row) {
        // Each row's draft suffix is refreshed and written back by submit before the view shows
        // the model.
        document->updateDraftSuffix(row);
        m_entryModel->submit();
    }
    // The author column is shown only when some report carries a user id.
    const bool withUserIds = document->hasEntriesWithUserId();

    MXVTableView* view = ui->tableViewEntriesAll;
    view->setModel(m_entryModel);
    // Every column is hidden first; layOutColumns then shows only number, date and, when asked,
    // user_id.
    view->hideAllColumns();
    layOutColumns(withUserIds);

    // Newest number first. The indicator alone would sort only when it
    // changes; the sort below always runs, once.
    const int numberColumn = view->columnOfField("number");
    {
        const QSignalBlocker blocker(view->horizontalHeader());
        view->setSortIndicator(numberColumn, Qt::DescendingOrder);
    }
    view->sortByColumn(numberColumn);
    if (withUserIds) {
        QHeaderView* header = view->horizontalHeader();
        header->moveSection(header->visualIndex(view->columnOfField("user_id")), kUserIdPosition);
    }
    view->viewport()->update();

    // Before every re-sort the editor stores its pending edits.
    m_sortRelay = connect(view, &MXVTableView::beforeSorting, document, &MXVDocument::checkForSubmit);
    // Kept as a handle so slotDocumentClosed can cut exactly this connection.
    m_rowConnection = connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                              &MXVEntryListWidget::rowChanged);
    // This pair brackets each model reset: the current report is kept by id, since its row can
    // differ after a store or re-sort.
    connect(m_entryModel, &QAbstractItemModel::modelAboutToBeReset, this,
            &MXVEntryListWidget::rememberCurrentReport);
    connect(m_entryModel, &QAbstractItemModel::modelReset, this, &MXVEntryListWidget::selectRememberedReport);
}

void MXVEntryListWidget::slotDocumentClosed(MXVDocument*)
{
    disconnect(m_sortRelay);
    disconnect(m_rowConnection);
    // Drops every remaining connection from the model to this widget, the reset pair included.
    if (m_entryModel)
        disconnect(m_entryModel, nullptr, this, nullptr);
    // The view lets go of the model before the pointer is cleared.
    ui->tableViewEntriesAll->setModel(nullptr);
    m_entryModel = nullptr;
}

void MXVEntryListWidget::slotShowUserIds(MXVDocument* document)
{
    if (!document || !m_entryModel)
        return;
    const bool withUserIds = document->hasEntriesWithUserId();
    layOutColumns(withUserIds);
    if (withUserIds) {
        QHeaderView* header = ui->tableViewEntriesAll->horizontalHeader();
        header->moveSection(header->visualIndex(ui->tableViewEntriesAll->columnOfField("user_id")),
                            kUserIdPosition);
    }
    ui->tableViewEntriesAll->viewport()->update();
}

void MXVEntryListWidget::layOutColumns(bool withUserIds)
{
    MXVTableView* view = ui->tableViewEntriesAll;
    // Author column follows the flag, number and date are always shown, locked is always hidden.
    view->setFieldHidden(kUserId, !withUserIds);
    view->setFieldHidden(kNumber, false);
    view->setFieldHidden(kDate, false);
    view->setFieldHidden(kLocked, true);
    if (withUserIds) {
        // With authors: author 40 pixels, number and date 60 and 40; without: 50 and 50.
        view->setFieldColumnWidth(kUserId, kPixels, 40);
        view->setFieldColumnWidth(kNumber, kPercent, 60);
        view->setFieldColumnWidth(kDate, kPercent, 40);
    } else {
        view->setFieldColumnWidth(kNumber, kPercent, 50);
        view->setFieldColumnWidth(kDate, kPercent, 50);
    }
    // The last section takes whatever width the sized columns leave.
    view->horizontalHeader()->setStretchLastSection(true);
    view->adjustColumnWidths();
}

void MXVEntryListWidget::rememberCurrentReport()
{
    const QModelIndex current = ui->tableViewEntriesAll->currentIndex();
    // -1 marks that no report was current before the reset.
    m_keptReportId = current.isValid() ? reportId(current.row()) : -1;
}

void MXVEntryListWidget::selectRememberedReport()
{
    const int id = m_keptReportId;
    // Cleared at once, so a later reset that finds no current report starts from -1.
    m_keptReportId = -1;
    // No id kept or no model gives -1, which selectQuietly ignores.
    const int row = id >= 0 && m_entryModel ? m_entryModel->rowById(id) : -1;
    // Nothing changed for the user: no report switch, no row-change event.
    selectQuietly(row);
}

void MXVEntryListWidget::selectQuietly(int row)
{
    MXVTableView* view = ui->tableViewEntriesAll;
    if (row < 0 || !view->selectionModel())
        return;
    {
        // The view also learns of selection changes through these signals, so the viewport is
        // repainted by hand below.
        const QSignalBlocker blocker(view->selectionModel());
        // ClearAndSelect with Rows marks the whole row and drops any other selection.
        view->selectionModel()->setCurrentIndex(view->model()->index(row, view->columnOfField("number")),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    }
    view->viewport()->update();
}

void MXVEntryListWidget::keepReport(int row)
{
    if (!m_entryModel || row < 0)
        return;
    selectQuietly(row);
    m_currentRow = row;
    // Previous -1 with nothing pending: a following click on the list publishes nothing.
    m_previousRow = -1;
    m_switchPending = false;
    tellLockOfRow(row);
    // The section tables still show this report: its layout, not the one asked for.
    finishSwitch(row);
}

void MXVEntryListWidget::slot_entryWidget_currentRowChanged(int row)
{
    // The list itself follows the editor through the event bus. The calendar
    // learns the date of every report the editor shows, the first one of a
    // diary just opened too, which comes without a change of the list's row.
    tellDateOfRow(row);
}

// --- switching reports ---------------------------------------------------------------

void MXVEntryListWidget::rowChanged(QModelIndex current, QModelIndex previous)
{
    // The first selection after opening has no previous row: a click completes it.
    if (!current.isValid() || !previous.isValid())
        return;
    // Stored before the same-row check, so a repeated row still leaves the switch pending.
    m_currentRow = current.row();
    m_previousRow = previous.row();
    m_switchPending = true;
    if (m_currentRow == m_previousRow)
        return;

    BtEventsController* bus = BtEventsController::instance();
    // Moving from row 2 to row 5 publishes SaveTableLayoutEvent with the id of row 2,
    // GotoEntryRowEvent with 5, then RestoreTableLayoutEvent with the id of row 5.
    bus->publish(SaveTableLayoutEvent, reportId(m_previousRow));
    bus->publish(GotoEntryRowEvent, m_currentRow);
    m_switchPending = false;
    finishSwitch(m_currentRow);
}

void MXVEntryListWidget::on_tableViewEntriesAll_clicked(QModelIndex index)
{
    // Acts only on a pending switch with previous row -1, as customEvent records from a bus event
    // whose second argument is -1; rowChanged never leaves that state, because it returns early
    // for an invalid previous index.
    if (!m_switchPending || m_currentRow < 0 || m_previousRow != -1)
        return;
    BtEventsController::instance()->publish(GotoEntryRowEvent, index.row());
    m_switchPending = false;
    finishSwitch(m_currentRow);
}

void MXVEntryListWidget::finishSwitch(int row)
{
    tellDateOfRow(row);
    // The section tables take the layout saved for this report's id.
    BtEventsController::instance()->publish(RestoreTableLayoutEvent, reportId(row));
}

void MXVEntryListWidget::tellDateOfRow(int row)
{
    if (!m_entryModel || row < 0)
        return;
    // Dates are stored as ISO text; an empty or unreadable value gives an invalid date and no
    // signal.
    const QDate date =
        QDate::fromString(m_entryModel->dataByRow(row, kDate).toString(), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        emit dateSelected(date);
}

void MXVEntryListWidget::customEvent(QEvent* event)
{
    auto* busEvent = dynamic_cast<BtEvent*>(event);
    // Other custom events, and bus events with fewer than two arguments, go to the base class.
    if (!busEvent || busEvent->eventNumber() != CurrentRowChangedEvent || busEvent->args().size() < 2) {
        QWidget::customEvent(event);
        return;
    }
    // Every table view posts this, the section tables too; the event does not
    // say which, so the row is taken as a report row whatever its origin.
    m_currentRow = busEvent->arg(0).toInt();
    m_previousRow = busEvent->arg(1).toInt();
    m_switchPending = true;
    // Only the lock state is told here; the switch itself is left pending for a click.
    tellLockOfRow(m_currentRow);
}

void MXVEntryListWidget::tellLockOfRow(int row)
{
    if (!m_entryModel)
        return;
    // The window enables or disables what a locked report forbids from these two signals.
    if (m_entryModel->dataByRow(row, kLocked).toBool())
        emit rowChangedToLockedEntry();
    else
        emit rowChangedToUnlockedEntry();
}

// --- pie menu --------------------------------------------------------------------------

void MXVEntryListWidget::display_piemenu(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Kept until a pie item uses it in emitForPieRow.
    m_pieRow = index.row();
    // Without a model a row counts as unlocked.
    const bool locked = m_entryModel && m_entryModel->dataByRow(m_pieRow, kLocked).toBool();
    // A locked row with all items offered disables items 0 and 4 and enables the other five.
    for (int item = 0; item < m_pieMenu->count(); ++item)
        m_pieMenu->setItemEnabled(item, isItemOffered(item) &&
                                            !(locked && (item == PieAlterNumber || item == PieDelete)));
    m_pieMenu->popup(QCursor::pos());
}

void MXVEntryListWidget::setItemOffered(int item, bool offered)
{
    // Every item counts as offered until it is put into this set; inserting one twice changes
    // nothing.
    if (offered)
        m_itemsNotOffered.remove(item);
    else
        m_itemsNotOffered.insert(item);
}

void MXVEntryListWidget::emitForPieRow(void (MXVEntryListWidget::*signal)(int))
{
    const int row = m_pieRow;
    // Cleared before emitting, so a receiver sees pieRow() as -1 and a second trigger emits
    // nothing.
    m_pieRow = -1;
    if (row != -1)
        emit(this->*signal)(row);
}

// Each pie slot passes its own signal to emitForPieRow; the row comes from the last
// display_piemenu.
void MXVEntryListWidget::slotEntryAlterNumber()
{
    emitForPieRow(&MXVEntryListWidget::doEntryAllAlterNumber);
}

void MXVEntryListWidget::slotEntryPrint()
{
    emitForPieRow(&MXVEntryListWidget::doEntryAllPrint);
}

void MXVEntryListWidget::slotEntryPdf()
{
    emitForPieRow(&MXVEntryListWidget::doEntryAllPdf);
}

void MXVEntryListWidget::slotEntryCopy()
{
    emitForPieRow(&MXVEntryListWidget::doEntryAllCopy);
}

// display_piemenu disables this item, as it does the number change, for a locked report.
void MXVEntryListWidget::slotEntryDelete()
{
    emitForPieRow(&MXVEntryListWidget::doEntryAllDelete);
}

void MXVEntryListWidget::slotEntryMail()
{
    emitForPieRow(&MXVEntryListWidget::doEntryAllMail);
}

// Last item around the ring, PieChangeUID.
void MXVEntryListWidget::slotEntryChangeUID()
{
    emitForPieRow(&MXVEntryListWidget::doEntryAllChangeUID);
}

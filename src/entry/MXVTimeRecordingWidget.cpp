/*
 * Edits, in a dialog, the time records of one staffing row of a report, using the document's
 * time-recording model filtered to that report and row. exec() connects the model's change
 * signals, applies the filter and the column layout, and locks the table for a locked report. The
 * handlers recompute each row's hours from persons, start, end and breaks, and sum them into a
 * total. On OK the model is stored, and editWorkforceRow writes persons, hours and person types
 * back into the staffing row. Column widths, row heights and the window size are kept in settings
 * and scaled to the table's width.
 */
#include "entry/MXVTimeRecordingWidget.h"

#include "common/CBtSettings.h"
#include "common/ListConversions.h"
#include "common/MXVMessageBox.h"
#include "common/OwnClicksOnly.h"
#include "common/SqlErrorBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVTableView.h"
#include "entry/TimeRecordingHours.h"

#include "ui_MXVTimeRecordingWidget.h"

#include <QDebug>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlRecord>

#include <cmath>

namespace {
// Keys under which the layout is stored. Renaming one makes layouts saved earlier unreadable.
const QString kColumnsKey = QStringLiteral("TimeRecordingWidget/colums");
const QString kRowsKey = QStringLiteral("TimeRecordingWidget/rows");
const QString kWidthKey = QStringLiteral("TimeRecordingWidget/width");
const QString kHeightKey = QStringLiteral("TimeRecordingWidget/height");

// Field names of the time-recording table, looked up by name in the model.
const QString kPersonCount = QStringLiteral("person_count");
const QString kPersonType = QStringLiteral("person_type");
const QString kTimeFrom = QStringLiteral("time_from");
const QString kTimeTo = QStringLiteral("time_to");
const QString kBreaks = QStringLiteral("breaks");
const QString kHours = QStringLiteral("hours");

QVariant emptyHours()
{
    // A null value that still carries the double type, so a cleared hours cell is written as null
    // and not as 0.
    return QVariant(QVariant::Double);
}

bool isPresentTime(const QVariant& value)
{
    // A missing value and a null time both count as absent.
    return value.isValid() && value.toTime().isValid();
}
} // namespace

MXVTimeRecordingWidget::MXVTimeRecordingWidget(QWidget* parent)
    : QDialog(parent), ui(new Ui::MXVTimeRecordingWidgetClass)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    MXVTableView* view = ui->tableViewTimeRecording;
    view->setBigviewButtonVisible(false);
    view->setAddButtonVisible(true);
    view->setDeleteButtonVisible(true);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setDragEnabled(false);
    view->setAcceptDrops(false);
    view->setDropIndicatorShown(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(view, &MXVTableView::signalButtonAddClicked, this,
            &MXVTimeRecordingWidget::slot_addButtonClicked);
    connect(view, &MXVTableView::signalButtonDeleteClicked, this,
            &MXVTimeRecordingWidget::slot_removeButtonClicked);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            &MXVTimeRecordingWidget::saveResizedSizes);
    connect(view->verticalHeader(), &QHeaderView::sectionCountChanged, this,
            &MXVTimeRecordingWidget::slotRowCountChanged);
    // The staffing cell opens the dialog on a press: the rest of that click
    // or double click must not act in it (a double click adds a record).
    new OwnClicksOnly(this);
}

MXVTimeRecordingWidget::~MXVTimeRecordingWidget()
{
    // The report editor sees all the report's records again.
    if (m_model && m_filtered) {
        // The filter is widened back to the whole report only when exec() narrowed it. The view is
        // detached first.
        ui->tableViewTimeRecording->setModel(nullptr);
        m_model->setFilter(QStringLiteral("entry_id = '%1'").arg(m_entryId));
    }
    delete ui;
}

MXVTableView* MXVTimeRecordingWidget::tableView() const
{
    return ui->tableViewTimeRecording;
}

int MXVTimeRecordingWidget::exec()
{
    // The caller must set the document, the report id and the model first. Without them the dialog
    // never opens and 0, which is QDialog::Rejected, is returned.
    if (!m_document || m_entryId == 0 || !m_model)
        return 0;
    MXVTableView* view = ui->tableViewTimeRecording;
    // UniqueConnection keeps each handler connected once, even if exec() runs again on this widget
    // or the model is already connected.
    connect(m_model, &MXVSqlTableModel::hoursChangedByUser, this,
            &MXVTimeRecordingWidget::slotHoursChangedByUser, Qt::UniqueConnection);
    connect(m_model, &MXVSqlTableModel::timeRecordingTimeChangedByUser, this,
            &MXVTimeRecordingWidget::slotUpdateHours, Qt::UniqueConnection);
    connect(m_model, &MXVSqlTableModel::calculateHours4TimeRecording, this,
            &MXVTimeRecordingWidget::slotCalculateTotalHours, Qt::UniqueConnection);

    view->setModel(m_model);
    // For example, report 12 and staffing row 5 give entry_id='12' AND workforce_id='5'.
    m_model->setFilter(
        QStringLiteral("entry_id='%1' AND workforce_id='%2'").arg(m_entryId).arg(m_workforceId));
    m_filtered = true;
    // All rows are fetched so that the loops over rowCount() cover every record of the staffing
    // row.
    m_model->fetchAll();

    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Only the six fields below stay visible.
    view->hideAllColumns();
    for (const QString& field : {kPersonCount, kPersonType, kTimeFrom, kTimeTo, kBreaks, kHours})
        view->setFieldHidden(field, false);

    m_columnWidths.clear();
    m_rowHeights.clear();
    // The default widths apply only when one of the four stored values is missing. m_widthsOnShow
    // then has showEvent fit them once.
    if (!loadSettings()) {
        view->setFieldColumnWidth(kPersonCount, ColumnWidthMap::Fixed, 50);
        view->setFieldColumnWidth(kPersonType, ColumnWidthMap::Percent, 100);
        view->setFieldColumnWidth(kTimeFrom, ColumnWidthMap::Fixed, 70);
        view->setFieldColumnWidth(kTimeTo, ColumnWidthMap::Fixed, 70);
        view->setFieldColumnWidth(kBreaks, ColumnWidthMap::Fixed, 70);
        view->setFieldColumnWidth(kHours, ColumnWidthMap::Fixed, 90);
        m_widthsOnShow = true;
    }

    view->setSortingEnabled(false);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &MXVTimeRecordingWidget::dataChangedHandler,
            Qt::UniqueConnection);
    ui->totalHours->setReadOnly(true);
    updateTotal();

    if (MXVAllEntryTableModel* reports = m_document->modelEntryAll()) {
        const int row = reports->rowById(m_entryId);
        // For a locked report the table is read-only and Cancel is hidden. OK stays, but on OK
        // nothing is submitted and the staffing row is not written.
        if (row >= 0 && reports->dataByRow(row, QStringLiteral("locked"), Qt::EditRole).toInt() == 1) {
            m_readOnly = true;
            view->setEditable(false);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            ui->pushButtonCancel->hide();
        }
    }
    return QDialog::exec();
}

int MXVTimeRecordingWidget::editWorkforceRow(QWidget* parent, MXVDocument* document, int entryId,
                                             int workforceId)
{
    if (!document)
        return 0;
    MXVTimeRecordingWidget widget(parent);
    widget.setWorkforceId(workforceId);
    widget.setEntryId(entryId);
    widget.setDocument(document);
    // The dialog lives only for this call. Its totals are read from it after exec() returns.
    widget.setModel(document->modelEntryTimeRecording(entryId));
    const int result = widget.exec();
    // A rejected dialog or a locked report leaves the staffing row untouched.
    if (result != QDialog::Accepted || widget.isReadOnly())
        return result;
    MXVSqlTableModel* workforce = document->modelEntryWorkforce(entryId);
    if (!workforce)
        return result;
    workforce->setDataById(workforceId, kPersonCount, widget.personTotal(), Qt::EditRole);
    // Without any counted hours, man_hours is set to null instead of 0.
    workforce->setDataById(workforceId, QStringLiteral("man_hours"),
                           widget.hasTotalHours() ? QVariant(widget.totalHours()) : emptyHours(),
                           Qt::EditRole);
    workforce->setDataById(workforceId, kPersonType, widget.personTypes(), Qt::EditRole);
    return result;
}

// --- hours ------------------------------------------------------------------------

QString MXVTimeRecordingWidget::fieldOf(const QModelIndex& index) const
{
    if (!m_model || !index.isValid())
        return QString();
    return m_model->record().fieldName(index.column());
}

bool MXVTimeRecordingWidget::isRemovedRow(int row) const
{
    // Rows whose vertical header shows "!" are treated as removed and are left out of every total.
    return m_model->headerData(row, Qt::Vertical, Qt::DisplayRole).toString() == QLatin1String("!");
}

void MXVTimeRecordingWidget::calculateHours(const QModelIndex& index)
{
    if (!m_model || !index.isValid())
        return;
    const int row = index.row();
    // When rowHours gives a null, the cell is stored as a null that carries the double type, so
    // the total skips the row.
    const QVariant hours = TimeRecordingHours::rowHours(
        m_model->dataByRow(row, kPersonCount, Qt::EditRole), m_model->dataByRow(row, kTimeFrom, Qt::EditRole),
        m_model->dataByRow(row, kTimeTo, Qt::EditRole), m_model->dataByRow(row, kBreaks, Qt::EditRole));
    m_model->setDataByRow(row, kHours, hours.isNull() ? emptyHours() : hours, Qt::EditRole);
    updateTotal();
}

void MXVTimeRecordingWidget::updateTotal()
{
    m_hasTotal = false;
    if (!m_model)
        return;
    // Everything is fetched first so that rowCount() includes rows not yet loaded.
    m_model->fetchAll();
    double sum = 0;
    int counted = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (isRemovedRow(row))
            continue;
        const QVariant hours = m_model->dataByRow(row, kHours, Qt::EditRole);
        if (!hours.isNull()) {
            sum += hours.toDouble();
            ++counted;
        }
    }
    // The total is shown only when at least one row has hours. For example, rows of 2.5 and 3
    // hours show "5.50" in the locale's decimal format. When every row is empty, the field stays
    // empty and hasTotal is false.
    if (counted > 0) {
        ui->totalHours->setText(QLocale().toString(sum, 'f', 2));
        m_totalHours = sum;
        m_hasTotal = true;
    } else {
        ui->totalHours->clear();
    }
}

int MXVTimeRecordingWidget::sumPersons() const
{
    QList<QVariant> counts;
    if (m_model) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (!isRemovedRow(row))
                counts << m_model->dataByRow(row, kPersonCount, Qt::EditRole);
        }
    }
    return TimeRecordingHours::sumPersons(counts);
}

QString MXVTimeRecordingWidget::collectPersonTypes() const
{
    QStringList types;
    if (m_model) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (!isRemovedRow(row))
                types << m_model->dataByRow(row, kPersonType, Qt::EditRole).toString();
        }
    }
    return TimeRecordingHours::collectPersonTypes(types);
}

void MXVTimeRecordingWidget::slotUpdateHours(QModelIndex index, bool removed)
{
    // Any change to a time counts as a user change, even when nothing is recomputed below.
    g_changedByUser = true;
    m_modified = true;
    const QString field = fieldOf(index);
    if (field.isEmpty())
        return;
    const int row = index.row();
    const QVariant persons = m_model->dataByRow(row, kPersonCount, Qt::EditRole);
    const bool fromPresent = isPresentTime(m_model->dataByRow(row, kTimeFrom, Qt::EditRole));
    const bool toPresent = isPresentTime(m_model->dataByRow(row, kTimeTo, Qt::EditRole));
    if (removed) {
        // When start or end is removed, the hours are cleared only if the other time is still set.
        // With neither time left, the hours stay as they are.
        if ((field == kTimeFrom && toPresent) || (field == kTimeTo && fromPresent)) {
            m_model->setDataByRow(row, kHours, emptyHours(), Qt::EditRole);
            updateTotal();
        }
        return;
    }
    // Hours are recomputed only when persons and both times are set and the change was to a time
    // or to the breaks. A change of persons arrives through dataChangedHandler instead.
    if (persons.isValid() && !persons.isNull() && fromPresent && toPresent &&
        (field == kTimeFrom || field == kTimeTo || field == kBreaks))
        calculateHours(index);
}

void MXVTimeRecordingWidget::slotHoursChangedByUser(QModelIndex index)
{
    if (!m_model || !index.isValid())
        return;
    // Hours typed by hand stand on their own.
    const int row = index.row();
    // The times and breaks are set to nulls that keep their column types, so no later time change
    // recomputes over the typed hours.
    m_model->setDataByRow(row, kTimeFrom, QVariant(QVariant::Time), Qt::EditRole);
    m_model->setDataByRow(row, kTimeTo, QVariant(QVariant::Time), Qt::EditRole);
    m_model->setDataByRow(row, kBreaks, QVariant(QVariant::Int), Qt::EditRole);
    updateTotal();
}

void MXVTimeRecordingWidget::dataChangedHandler(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    g_changedByUser = true;
    m_modified = true;
    // Only a change to a single cell in the persons column triggers a recalculation.
    if (topLeft == bottomRight && fieldOf(topLeft) == kPersonCount)
        calculateHours(topLeft);
}

void MXVTimeRecordingWidget::slotCalculateTotalHours()
{
    updateTotal();
}

// --- rows ---------------------------------------------------------------------------

void MXVTimeRecordingWidget::slot_addButtonClicked()
{
    if (!m_document || m_readOnly)
        return;
    // The document appends the record for this report and staffing row and returns its row. A
    // negative row means nothing was added, so the view does not move.
    const int row = m_document->appendEntryTimeRecording(m_entryId, m_workforceId);
    m_modified = true;
    if (row >= 0 && m_model)
        ui->tableViewTimeRecording->gotoRow(row);
}

void MXVTimeRecordingWidget::slot_removeButtonClicked()
{
    // Only bookkeeping happens here: the total is recomputed so that rows now marked as removed
    // drop out of it.
    m_modified = true;
    updateTotal();
}

// --- closing --------------------------------------------------------------------------

void MXVTimeRecordingWidget::on_pushButtonOk_clicked()
{
    // The window is restored to normal size first, because saveSettings stores its current width
    // and height.
    showNormal();
    saveSettings();
    if (!m_readOnly && m_model) {
        QString error;
        // If storing fails, the dialog stays open with the edits in place, and nothing is
        // accepted.
        if (!m_model->submitAllAndFetch(&error)) {
            // The staffing row takes no totals of records that were not stored.
            showSqlError(m_model->lastError(), QStringLiteral("MXVTimeRecordingWidget"),
                         QStringLiteral("on_pushButtonOk_clicked"), __LINE__);
            return;
        }
    }
    updateTotal();
    // Persons and person types are gathered after the submit, from the rows as fetched again.
    m_personTotal = sumPersons();
    m_personTypes = collectPersonTypes();
    accept();
    // A read-only dialog changes nothing, so it does not flag the document.
    if (!m_readOnly)
        g_changedByUser = true;
}

void MXVTimeRecordingWidget::on_pushButtonCancel_clicked()
{
    showNormal();
    reject();
}

void MXVTimeRecordingWidget::reject()
{
    // Escape, the window's close button and Cancel all end here. Answering no to the question
    // keeps the dialog open.
    if (!confirmDiscard())
        return;
    if (m_model) {
        // Unsubmitted edits are dropped and the view is detached before the dialog closes.
        m_model->revertAll();
        ui->tableViewTimeRecording->setModel(nullptr);
    }
    QDialog::reject();
}

bool MXVTimeRecordingWidget::confirmDiscard()
{
    if (!m_modified)
        return true;
    // Only Ok discards the edits. Abort, or closing the box any other way, keeps them.
    return MXVMessageBox::question(nullptr, tr("Änderungen verwerfen"),
                                   tr("Sollen die Änderungen verworfen werden?"),
                                   QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}

// --- column and window sizes --------------------------------------------------------

void MXVTimeRecordingWidget::saveColumnState()
{
    // Sizes are read from the view, so hidden columns are stored as well and the lists follow the
    // model's column and row order.
    MXVTableView* view = ui->tableViewTimeRecording;
    if (!view->model())
        return;
    m_columnWidths.clear();
    for (int column = 0; column < view->model()->columnCount(); ++column)
        m_columnWidths << view->columnWidth(column);
    m_rowHeights.clear();
    for (int row = 0; row < view->model()->rowCount(); ++row)
        m_rowHeights << view->rowHeight(row);
}

void MXVTimeRecordingWidget::restoreColumnState()
{
    MXVTableView* view = ui->tableViewTimeRecording;
    if (!view->model())
        return;
    // Without the blocker, each setColumnWidth would reach saveResizedSizes and overwrite
    // m_columnWidths with a half-restored layout.
    QSignalBlocker blocker(view->horizontalHeader());
    const QList<int> widths = m_columnWidths;
    // A stored list shorter than the model sets only the leading columns or rows. Extra entries
    // are ignored.
    for (int column = 0; column < view->model()->columnCount() && column < widths.size(); ++column)
        view->setColumnWidth(column, widths.at(column));
    const QList<int> heights = m_rowHeights;
    for (int row = 0; row < view->model()->rowCount() && row < heights.size(); ++row)
        view->setRowHeight(row, heights.at(row));
    view->viewport()->update();
}

bool MXVTimeRecordingWidget::loadSettings()
{
    QVariant columns, rows, width, height;
    const bool hasColumns = CBtSettings::readValue(kColumnsKey, columns);
    const bool hasRows = CBtSettings::readValue(kRowsKey, rows);
    if (hasColumns)
        m_columnWidths = stringListToIntList(columns.toStringList());
    if (hasRows)
        m_rowHeights = stringListToIntList(rows.toStringList());
    // The layout is applied only when both lists were found.
    if (hasColumns && hasRows)
        restoreColumnState();
    const bool hasWidth = CBtSettings::readValue(kWidthKey, width);
    const bool hasHeight = CBtSettings::readValue(kHeightKey, height);
    if (hasWidth && hasHeight)
        resize(width.toInt(), height.toInt());
    // True only when all four values exist. Otherwise exec() falls back to the default widths.
    return hasColumns && hasRows && hasWidth && hasHeight;
}

void MXVTimeRecordingWidget::saveSettings()
{
    saveColumnState();
    CBtSettings::writeValue(kColumnsKey, intListToStringList(m_columnWidths));
    CBtSettings::writeValue(kRowsKey, intListToStringList(m_rowHeights));
    CBtSettings::writeValue(kWidthKey, width());
    CBtSettings::writeValue(kHeightKey, height());
}

void MXVTimeRecordingWidget::adjustColumnsToWidth()
{
    MXVTableView* view = ui->tableViewTimeRecording;
    if (!view->model())
        return;
    // A stretched last section would add to the scaled widths, so stretching is turned off to keep
    // the sum as computed.
    view->horizontalHeader()->setStretchLastSection(false);
    // With no widths known yet, the view's current widths serve as the base.
    if (m_columnWidths.isEmpty())
        saveColumnState();
    const QList<int> kept = m_columnWidths;
    const int n = qMin(view->model()->columnCount(), kept.size());
    int sum = 0;
    for (int j = 0; j < n; ++j)
        sum += kept.at(j);
    // A zero sum would divide by zero below.
    if (sum == 0)
        return;
    // For example, kept widths of 50, 100, 70, 70, 70 and 90 sum to 450. With 560 usable pixels
    // the factor is about 1.244, so 50 becomes 62 and 100 becomes 124. Rounding can leave the new
    // total a few pixels off the usable width.
    const int usable = view->width() - view->scrollBarAreaWidth() - view->verticalHeader()->width() - 2;
    const double factor = usable / double(sum);
    int total = 0;
    for (int j = 0; j < n; ++j) {
        const int width = int(std::floor(kept.at(j) * factor + 0.5));
        view->setColumnWidth(j, width);
        total += width;
    }
    // The scaled widths become the new base, so each resize scales from the last fit.
    saveColumnState();
    qDebug() << "old: " << sum << " new: " << total << " tableWidth: " << usable;
}

void MXVTimeRecordingWidget::saveResizedSizes(int logicalIndex, int oldSize, int newSize)
{
    Q_UNUSED(logicalIndex);
    Q_UNUSED(oldSize);
    Q_UNUSED(newSize);
    // Each column resize re-reads all sizes, so saveSettings stores the latest layout.
    // restoreColumnState blocks this path while it works.
    if (ui->tableViewTimeRecording->model())
        saveColumnState();
}

void MXVTimeRecordingWidget::slotRowCountChanged(int oldCount, int newCount)
{
    // Only the first row appearing in an empty table refits the columns.
    if (oldCount == 0 && newCount == 1) {
        ui->tableViewTimeRecording->viewport()->update();
        adjustColumnsToWidth();
    }
}

void MXVTimeRecordingWidget::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Default widths are fitted once, on the first show after exec() found no stored layout.
    if (m_widthsOnShow) {
        ui->tableViewTimeRecording->adjustColumnWidths();
        m_widthsOnShow = false;
    }
    // Stored sizes are applied again once the dialog is shown, then scaled to the table's current
    // width.
    loadSettings();
    adjustColumnsToWidth();
}

void MXVTimeRecordingWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Every change of the dialog's size scales the columns to the new width.
    adjustColumnsToWidth();
}

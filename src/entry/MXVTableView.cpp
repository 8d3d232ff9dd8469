/*
 * Shows a document SQL table through any chain of proxy models, always resolving back to the
 * MXVSqlTableModel underneath for table name, delegate and field lookups. Setting a model builds a
 * delegate for the tab page the view sits on and connects the model's focus and reselect signals;
 * the first paint then sizes columns from a map of fixed and percent widths. Row selection,
 * editability and per-report layouts arrive as bus events, and current-row changes go out on the
 * bus unless m_selectingProgrammatically is set. Adding, deleting and dropping act only while
 * m_editable is true.
 */
#include "entry/MXVTableView.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVItemDelegateBase.h"
#include "document/MXVMainWindowInterface.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVTableViewDialog.h"
#include "entry/SectionRowDeletion.h"

#include <QAbstractProxyModel>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <iterator>

namespace {
// This table's view gets delegate tab 1 and is left out of automatic column sizing and the
// first-row resize.
const QString kTimeRecordingTable = QStringLiteral("entry_time_recording");
// This table takes its column widths from the settings in applyCompanyColumnWidths.
const QString kCompanyTable = QStringLiteral("company");

// The company fields whose widths the project data dialog stores, in list order.
const char* const kCompanyWidthFields[] = {"type", "firstname", "lastname", "company", "street", "plz",
                                           "city", "telephone", "telefax",  "mobile",  "email"};
// Their share of the width when no widths are stored.
const int kCompanyWidthPercents[] = {9, 9, 9, 10, 9, 9, 9, 9, 9, 9, 9};

// Photo lists never show the double-click hint, even when empty.
bool isPhotoList(int modelType)
{
    return modelType == MXVSqlTableModel::TypePhoto1 || modelType == MXVSqlTableModel::TypePhoto2 ||
           modelType == MXVSqlTableModel::TypePhoto3 || modelType == MXVSqlTableModel::TypePhoto4 ||
           modelType == MXVSqlTableModel::TypePhoto5;
}

// Buttons are shown at once; the setXButtonVisible methods hide them afterwards.
QToolButton* makeButton(QWidget* parent, const char* icon, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(10, 10));
    button->setToolTip(toolTip);
    button->show();
    return button;
}
} // namespace

MXVTableView::MXVTableView(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->setSortIndicatorShown(false);

    m_addButton =
        makeButton(this, ":/MXVMainWindow/Resources/icon-tableview-plus.png", tr("Eintrag hinzufügen"));
    m_deleteButton =
        makeButton(this, ":/MXVMainWindow/Resources/icon-tableview-minus.png", tr("Eintrag entfernen"));
    m_bigviewButton =
        makeButton(this, ":/MXVMainWindow/Resources/icon-tableview-zoom1.png", tr("Tabelle vergrößern"));
    m_addButton->setObjectName(QStringLiteral("tableViewAddButton"));
    m_deleteButton->setObjectName(QStringLiteral("tableViewDeleteButton"));
    m_bigviewButton->setObjectName(QStringLiteral("tableViewBigviewButton"));
    // Each top-aligned widget goes above the ones before it: enlarge, add, delete, scroll bar.
    addScrollBarWidget(m_deleteButton, Qt::AlignTop);
    addScrollBarWidget(m_addButton, Qt::AlignTop);
    addScrollBarWidget(m_bigviewButton, Qt::AlignTop);
    connect(m_addButton, &QToolButton::clicked, this, &MXVTableView::slotButtonAddClicked);
    connect(m_deleteButton, &QToolButton::clicked, this, &MXVTableView::slotButtonDeleteClicked);
    connect(m_bigviewButton, &QToolButton::clicked, this, &MXVTableView::slotButtonBigviewClicked);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setCascadingSectionResizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);

    // Near a factor of 1.0 the row height stays 19 px; otherwise it scales and adds 2 px, e.g.
    // factor 1.5 gives int(28.5 + 2) = 30.
    const float f = g_screenScaleFactor;
    const int rowHeight = (f > 0.9f && f < 1.1f) ? 19 : int(f * 19 + 2);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The base class listens to the row count itself; this view's slot takes over.
    QObject::disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int, int)), this, nullptr);
    // The override calls QTableView::rowCountChanged itself, so the base handling still runs once
    // per change.
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &MXVTableView::rowCountChanged);

    // Subscribed events arrive through customEvent; the destructor removes the subscriptions.
    BtEventsController* bus = BtEventsController::instance();
    for (int number : {int(SelectEntryRowEvent), int(SetTablesEditableEvent), int(SaveTableLayoutEvent),
                       int(RestoreTableLayoutEvent)})
        bus->subscribe(this, number);
    // Drags default to moving; startDrag leaves the source rows to the model.
    setDefaultDropAction(Qt::MoveAction);

    // The hint lies in the empty rows' area, under the column titles and
    // beside the scroll bar.
    m_hintLabel = new QLabel(tr("Doppelklick für neue Zeile"), viewport());
    m_hintLabel->setObjectName(QStringLiteral("tableViewHintLabel"));
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setMargin(20);
    m_hintLabel->setStyleSheet(QStringLiteral("QLabel {color:rgb(154,152,150);}"));
    // Starts at the viewport's size; placeHint keeps it there as the viewport changes.
    m_hintLabel->setGeometry(viewport()->rect());
    // Filtered so a double click on the hint adds a row, see eventFilter.
    m_hintLabel->installEventFilter(this);
    m_hintLabel->hide();

    // Every add request, from the button, the hint or the empty area, hides the hint at once.
    connect(this, &MXVTableView::signalButtonAddClicked, this, &MXVTableView::slotHideMsgLabel);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &MXVTableView::slotSortIndicatorChanged);
}

MXVTableView::~MXVTableView()
{
    // Removes this view as a receiver from the bus before the view goes away.
    BtEventsController::instance()->unsubscribeAll(this);
    // The model owns the delegate it made for this view; nobody else uses it.
    if (m_ownDelegate)
        m_ownDelegate->deleteLater();
}

// --- model ----------------------------------------------------------------------

MXVSqlTableModel* MXVTableView::sqlModel() const
{
    // Unwraps proxies of any depth; null when there is no model or the innermost one is not an
    // MXVSqlTableModel.
    QAbstractItemModel* current = model();
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(current))
        current = proxy->sourceModel();
    return qobject_cast<MXVSqlTableModel*>(current);
}

QModelIndex MXVTableView::toView(const QModelIndex& sourceIndex) const
{
    // Prepending leaves the innermost proxy first, so the source index is mapped inside out; e.g.
    // view → sort proxy → filter proxy → table gives [filter, sort], mapped through filter, then
    // sort.
    QList<QAbstractProxyModel*> proxies;
    QAbstractItemModel* current = model();
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(current)) {
        proxies.prepend(proxy);
        current = proxy->sourceModel();
    }
    QModelIndex index = sourceIndex;
    for (QAbstractProxyModel* proxy : proxies)
        index = proxy->mapFromSource(index);
    return index;
}

QModelIndex MXVTableView::toSource(const QModelIndex& viewIndex) const
{
    QModelIndex index = viewIndex;
    // Follows the index's own model, so it works from any proxy level; an invalid index has no
    // model and comes back unchanged.
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    return index;
}

int MXVTableView::sourceRow(int viewRow) const
{
    if (!model())
        return -1;
    // Column 0 stands for the whole row; an out-of-range or unmappable row gives -1, as does
    // having no model.
    return toSource(model()->index(viewRow, 0)).row();
}

void MXVTableView::setModel(QAbstractItemModel* model)
{
    // The previous table's focus and reselect signals must no longer move this view.
    if (m_connectedModel) {
        disconnect(m_connectedModel, nullptr, this, nullptr);
        m_connectedModel = nullptr;
    }
    QTableView::setModel(model);
    // Must follow QTableView::setModel, which is what creates the new selection models.
    releaseStaleSelectionModels();

    MXVSqlTableModel* table = sqlModel();
    if (table) {
        int tabIndex = 0;
        // The time recording table always uses delegate tab 1, wherever the view sits.
        if (table->tableName() == kTimeRecordingTable) {
            tabIndex = 1;
        } else {
            QWidget* page = nullptr;
            // Walks up the parents, remembering the last widget whose parent is a QStackedWidget;
            // at the first QTabWidget the tab index is that page's. E.g. a view on the third tab
            // gives 2; no page found gives 0.
            for (QWidget* w = this; w; w = w->parentWidget()) {
                if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                    tabIndex = page ? tabs->indexOf(page) : 0;
                    break;
                }
                if (qobject_cast<QStackedWidget*>(w->parentWidget()))
                    page = w;
            }
            // indexOf gives -1 for a page of some other stack; that falls back to tab 0.
            tabIndex = qMax(0, tabIndex);
        }
        // The model builds the delegate for this view and tab; the view keeps it in m_ownDelegate
        // to free it later.
        MXVItemDelegateBase* delegate = table->createItemDelegate(this, tabIndex);
        setItemDelegate(delegate);
        // A new delegate starts with the view's current editability.
        delegate->setEditingAllowed(m_editable);
        // Only a different delegate is freed; the model may hand back the one already in use.
        if (m_ownDelegate && m_ownDelegate != delegate)
            m_ownDelegate->deleteLater();
        m_ownDelegate = delegate;

        // Drops re-read the model with its signals blocked; the view follows these.
        m_connectedModel = table;
        connect(table, qOverload<int, int>(&MXVSqlTableModel::setItemFocus), this,
                &MXVTableView::slotSetItemFocus);
        connect(table, qOverload<QModelIndex>(&MXVSqlTableModel::setItemFocus), this,
                &MXVTableView::slotSetItemFocusIndex);
        connect(table, &MXVSqlTableModel::reselectRows, this, &MXVTableView::slotReselectRows);
    }
    // Widths set for the previous model's fields are dropped; the new model's columns may differ.
    m_widthMap.clear();
}

void MXVTableView::releaseStaleSelectionModels()
{
    // The view and its two headers each make a new selection model for every
    // model and keep the old ones as children; the headers then share the
    // view's. Without this every model shown would leave three of them behind.
    const QItemSelectionModel* current = selectionModel();
    for (QAbstractItemView* owner :
         {static_cast<QAbstractItemView*>(this), static_cast<QAbstractItemView*>(horizontalHeader()),
          static_cast<QAbstractItemView*>(verticalHeader())}) {
        for (QItemSelectionModel* stale :
             owner->findChildren<QItemSelectionModel*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The current selection model is shared by the view and both headers and must stay.
            if (stale != current)
                delete stale;
        }
    }
}

// --- columns --------------------------------------------------------------------

void MXVTableView::setAddButtonVisible(bool visible)
{
    m_addButton->setVisible(visible);
}

void MXVTableView::setDeleteButtonVisible(bool visible)
{
    m_deleteButton->setVisible(visible);
}

void MXVTableView::setBigviewButtonVisible(bool visible)
{
    m_bigviewButton->setVisible(visible);
}

void MXVTableView::setColumnHiddenAt(int column, bool hide)
{
    setColumnHidden(column, hide);
}

void MXVTableView::setFieldHidden(const QString& field, bool hidden)
{
    MXVSqlTableModel* table = sqlModel();
    if (!table)
        return;
    // An unknown field gives -1 and changes nothing.
    const int column = table->fieldIndex(field);
    if (column >= 0)
        setColumnHidden(column, hidden);
}

void MXVTableView::hideAllColumns()
{
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnHidden(column, true);
}

int MXVTableView::columnOfField(const char* field) const
{
    MXVSqlTableModel* table = sqlModel();
    // -1 with no SQL model or an unknown field.
    return table ? table->fieldIndex(QString::fromLatin1(field)) : -1;
}

void MXVTableView::setFieldColumnWidth(const QString& field, int mode, int value)
{
    MXVSqlTableModel* table = sqlModel();
    const int column = table ? table->fieldIndex(field) : -1;
    // Replaces any earlier entry for the column; with no table or an unknown field it lands under
    // key -1, which the fixed-width pass in adjustColumnWidths skips.
    m_widthMap.insert(column, qMakePair(mode, value));
}

int MXVTableView::scrollBarAreaWidth() const
{
    // The buttons sit in one column with the scroll bar and may be the wider part of it.
    const QScrollBar* bar = verticalScrollBar();
    // When the scroll bar sits in its own container with the buttons, the container is measured;
    // while hidden the larger of the two size hints stands in.
    const QWidget* area = bar->parentWidget() && bar->parentWidget() != this ? bar->parentWidget() : bar;
    return area->isVisible() ? area->width() : qMax(area->sizeHint().width(), bar->sizeHint().width());
}

int MXVTableView::textWidth(int column) const
{
    // The header text's room is the base for every column.
    int width = horizontalHeader()->sectionSizeHint(column);
    const auto* delegate = qobject_cast<const MXVItemDelegateBase*>(itemDelegate());
    const int kind = delegate ? delegate->columnKind(column) : 0;
    QString widest;
    // Dates and times need room for a sample of their widest text plus margins, grid line and 15
    // px for the editor button; e.g. a 2 px focus margin and 60 px of text give 60 + 2·3 + 1 + 15
    // = 82.
    if (kind == MXVItemDelegate::KindDate || kind == MXVItemDelegate::KindProgressDate)
        widest = QStringLiteral("28.12.2026");
    else if (kind == MXVItemDelegate::KindTime || kind == MXVItemDelegate::KindTimeOrNull)
        widest = QStringLiteral("00:00");
    if (!widest.isEmpty()) {
        // The cell's margins and grid line, and the cell editor's button.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        width = qMax(width, fontMetrics().horizontalAdvance(widest) + 2 * margin + 1 + 15);
    }
    return width;
}

void MXVTableView::adjustColumnWidths()
{
    // Row numbers show only when the model has rows, which changes the width left for the columns.
    verticalHeader()->setVisible(model() && model()->rowCount() > 0);
    QHeaderView* header = horizontalHeader();
    const int count = header->count();
    if (count == 0)
        return;
    // The viewport's share: the view width less the scroll bar area, the row header and 5 px.
    const int available = width() - scrollBarAreaWidth() - verticalHeader()->sizeHint().width() - 5;
    QVector<bool> hidden(count);
    for (int section = 0; section < count; ++section)
        hidden[section] = header->isSectionHidden(section);
    // The pixel widths were chosen for another font: a column keeps at least
    // the room its header text and its dates or times need at the running one.
    ColumnWidthMap::Map map = m_widthMap;
    // When m_fixedWidthsAsStored is set the pass is skipped and stored pixel widths are used
    // exactly.
    for (auto it = map.begin(); !m_fixedWidthsAsStored && it != map.end(); ++it) {
        if (it->first == ColumnWidthMap::Fixed && it.key() >= 0 && it.key() < count)
            it->second = qMax(it->second, textWidth(it.key()));
    }
    // Negative entries are columns left as they are: they are neither counted against the room nor
    // resized.
    QVector<int> widths = ColumnWidthMap::compute(map, hidden, header->minimumSectionSize(), available);
    QVector<int> shared;
    QVector<int> percentWidths;
    // Fixed columns are taken off first; what remains is reported to shareWidths for the percent
    // columns and clamped at 0.
    qint64 room = available;
    for (int section = 0; section < count; ++section) {
        if (widths.at(section) < 0)
            continue;
        if (map.value(section).first != ColumnWidthMap::Percent) {
            room -= widths.at(section);
            continue;
        }
        shared << section;
        percentWidths << widths.at(section);
    }
    const QVector<int> fitted = shareWidths(shared, percentWidths, int(qMax<qint64>(0, room)));
    for (int i = 0; i < shared.size(); ++i)
        widths[shared.at(i)] = fitted.at(i);
    for (int section = 0; section < count; ++section) {
        if (widths.at(section) >= 0)
            header->resizeSection(section, widths.at(section));
    }
}

// Shares the sum of the computed percent widths among the columns, each kept at least its
// textWidth; ColumnWidthMap::shareWithMinimums does the split.
QVector<int> MXVTableView::shareWidths(const QVector<int>& columns, const QVector<int>& percentWidths,
                                       int) const
{
    QVector<int> minimums;
    int total = 0;
    for (int i = 0; i < columns.size(); ++i) {
        minimums << textWidth(columns.at(i));
        total += percentWidths.at(i);
    }
    return ColumnWidthMap::shareWithMinimums(percentWidths, minimums, total);
}

void MXVTableView::applyCompanyColumnWidths(MXVSqlTableModel* table)
{
    MXVDocument* document = table->document();
    QString key;
    // Only the document's two company models have stored widths; any other company table uses the
    // default shares.
    if (document && table == document->modelCompany1())
        key = QLatin1String(SettingsKeys::Company1ColumnWidths);
    else if (document && table == document->modelCompany2())
        key = QLatin1String(SettingsKeys::Company2ColumnWidths);
    QVariant stored;
    if (!key.isEmpty() && CBtSettings::readValue(key, stored)) {
        // Stored entries are strings; storedWidths turns them into pixels, marking never-sized
        // ones as NotSized.
        const QList<int> widths =
            ColumnWidthMap::storedWidths(stored.toStringList(), horizontalHeader()->minimumSectionSize());
        // Fields beyond a shorter stored list keep the minimum width; those
        // the user never sized take their share.
        for (int i = 0; i < int(std::size(kCompanyWidthFields)) && i < widths.size(); ++i) {
            const QString field = QString::fromLatin1(kCompanyWidthFields[i]);
            if (widths.at(i) == ColumnWidthMap::NotSized)
                setFieldColumnWidth(field, ColumnWidthMap::Percent, kCompanyWidthPercents[i]);
            else
                setFieldColumnWidth(field, ColumnWidthMap::Fixed, widths.at(i));
        }
    } else {
        // Without stored widths every field takes its default share; the shares add up to 100.
        for (int i = 0; i < int(std::size(kCompanyWidthFields)); ++i)
            setFieldColumnWidth(QString::fromLatin1(kCompanyWidthFields[i]), ColumnWidthMap::Percent,
                                kCompanyWidthPercents[i]);
    }
    // Applied now, since this runs once at the first paint.
    adjustColumnWidths();
}

void MXVTableView::rowCountChanged(int oldCount, int newCount)
{
    QTableView::rowCountChanged(oldCount, newCount);
    MXVSqlTableModel* table = sqlModel();
    // Only the first row of an empty table triggers this, because the row header then appears and
    // narrows the room; time records are sized by their window.
    if (oldCount == 0 && newCount == 1 && (!table || table->tableName() != kTimeRecordingTable)) {
        viewport()->update();
        adjustColumnWidths();
    }
}

// --- painting and the hint ------------------------------------------------------

void MXVTableView::paintEvent(QPaintEvent* event)
{
    // Until the first layout the header is scrolled back to its start.
    if (!m_laidOut)
        horizontalHeader()->setOffset(0);
    horizontalHeader()->setStretchLastSection(true);
    QTableView::paintEvent(event);
    // Marks that layouts may now be saved, see saveViewState.
    m_painted = true;

    // Columns are sized once, at the first paint, and then left to the user.
    if (!m_laidOut) {
        m_laidOut = true;
        MXVSqlTableModel* table = sqlModel();
        if (!table)
            adjustColumnWidths();
        else if (table->tableName() == kTimeRecordingTable)
            ; // the time recording window sizes its columns itself
        else if (table->tableName() == kCompanyTable)
            applyCompanyColumnWidths(table);
        else
            adjustColumnWidths();
    }
    // Checked on every paint, since rows can appear or vanish without a resize.
    updateHint();
}

void MXVTableView::updateHint()
{
    MXVSqlTableModel* table = sqlModel();
    // Empty means no rows and nothing more to fetch; photo lists never count as empty.
    const bool empty =
        table && table->rowCount() == 0 && !table->canFetchMore() && !isPhotoList(table->modelType());
    if (!empty) {
        m_hintLabel->hide();
        return;
    }
    placeHint();
    if (!m_hintLabel->isVisible())
        m_hintLabel->show();
}

void MXVTableView::placeHint()
{
    const QRect area = viewport()->rect();
    // Set only on change, since this runs on every paint and resize.
    if (m_hintLabel->geometry() != area)
        m_hintLabel->setGeometry(area);
}

void MXVTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeHint();
}

bool MXVTableView::viewportEvent(QEvent* event)
{
    // The viewport can change size on its own, as the scroll bars and headers come and go.
    if (event->type() == QEvent::Resize)
        placeHint();
    return QTableView::viewportEvent(event);
}

void MXVTableView::slotHideMsgLabel()
{
    m_hintLabel->hide();
}

bool MXVTableView::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == m_hintLabel && event->type() == QEvent::MouseButtonDblClick) {
        // Taken here: the rows' area under the hint must not see it a second time.
        if (m_editable)
            emit signalButtonAddClicked();
        // Swallowed even while not editable, so a read-only table does nothing on a double click
        // there.
        return true;
    }
    return QTableView::eventFilter(obj, event);
}

// --- current row and the event bus ----------------------------------------------

void MXVTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Programmatic moves skip both the base handling and the bus.
    if (m_selectingProgrammatically)
        return;
    QTableView::currentChanged(current, previous);
    // Rows are published as view rows, not source rows.
    BtEventsController::instance()->publish(CurrentRowChangedEvent, current.row(), previous.row());
}

void MXVTableView::customEvent(QEvent* event)
{
    auto* busEvent = dynamic_cast<BtEvent*>(event);
    // Other events, and bus events without arguments, go to the base class.
    if (!busEvent || busEvent->args().empty()) {
        QTableView::customEvent(event);
        return;
    }
    const QVariant& value = busEvent->arg(0);
    switch (busEvent->eventNumber()) {
    case SelectEntryRowEvent:
        gotoRow(value.toInt());
        break;
    case SetTablesEditableEvent:
        setEditable(value.toBool());
        break;
    case SaveTableLayoutEvent:
        // Not before the first layout, when columns have not been sized yet.
        if (m_laidOut)
            saveViewState(value.toInt());
        break;
    case RestoreTableLayoutEvent:
        restoreViewState(value.toInt());
        break;
    default:
        break;
    }
}

void MXVTableView::setEditable(bool editable)
{
    m_editable = editable;
    m_addButton->setEnabled(editable);
    m_deleteButton->setEnabled(editable);
    m_bigviewButton->setEnabled(editable);
    // Without an SQL model the delegate is not one this view built, so it is left as is.
    if (sqlModel()) {
        if (auto* delegate = qobject_cast<MXVItemDelegateBase*>(itemDelegate()))
            delegate->setEditingAllowed(editable);
    }
}

void MXVTableView::gotoRow(int row)
{
    MXVSqlTableModel* table = sqlModel();
    // The row is a source row; column 4 becomes the current cell, and a row hidden by a proxy
    // gives an invalid index and only takes focus.
    const QModelIndex index = table ? toView(table->index(row, 4)) : QModelIndex();
    if (index.isValid()) {
        // The flag is restored, not cleared, so a call from slotSetItemFocus keeps that caller's
        // setting.
        const bool wasSelecting = m_selectingProgrammatically;
        m_selectingProgrammatically = true;
        {
            // The table's signals stay blocked while the view moves its current cell and
            // selection.
            QSignalBlocker blocker(table);
            setCurrentIndex(index);
            selectRow(index.row());
            scrollTo(index, QAbstractItemView::EnsureVisible);
        }
        m_selectingProgrammatically = wasSelecting;
        viewport()->update();
    }
    // Focus is taken even when no row could be selected.
    setFocus(Qt::OtherFocusReason);
}

void MXVTableView::slotSetItemFocus(int row, int col)
{
    MXVSqlTableModel* table = sqlModel();
    const QModelIndex index = table ? toView(table->index(row, col)) : QModelIndex();
    if (!index.isValid())
        return;
    const bool wasSelecting = m_selectingProgrammatically;
    m_selectingProgrammatically = true;
    {
        QSignalBlocker blocker(table);
        // gotoRow makes column 4 of the row current; the following scroll centres the requested
        // column instead.
        gotoRow(row);
        scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    m_selectingProgrammatically = wasSelecting;
    viewport()->update();
    setFocus(Qt::OtherFocusReason);
}

void MXVTableView::slotSetItemFocusIndex(const QModelIndex& index)
{
    slotSetItemFocus(index.row(), index.column());
}

void MXVTableView::slotReselectRows(int row, int count)
{
    MXVSqlTableModel* table = sqlModel();
    if (!table || count <= 0 || !selectionModel())
        return;
    const QModelIndex first = toView(table->index(row, 0));
    // Spans count source rows from row across all columns, e.g. row 3 and count 2 select rows 3 to
    // 4; if either end is hidden by a proxy nothing is selected.
    const QModelIndex last = toView(table->index(row + count - 1, table->columnCount() - 1));
    if (!first.isValid() || !last.isValid())
        return;
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

// --- view state per report ------------------------------------------------------

void MXVTableView::saveViewState(int reportId)
{
    MXVSqlTableModel* table = sqlModel();
    // Nothing is saved before the first paint, for the entry table, or without a model.
    if (!m_painted || (table && table->tableName() == QLatin1String("entry")) || !model())
        return;
    // Layouts live only in this view, keyed by report id.
    QHash<int, int> widths;
    for (int column = 0; column < model()->columnCount(); ++column)
        widths.insert(column, columnWidth(column));
    if (!widths.isEmpty())
        m_columnWidths.insert(reportId, widths);
    QHash<int, int> heights;
    for (int row = 0; row < model()->rowCount(); ++row)
        heights.insert(row, rowHeight(row));
    if (!heights.isEmpty())
        m_rowHeights.insert(reportId, heights);
}

void MXVTableView::restoreViewState(int reportId)
{
    if (!model())
        return;
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    if (m_rowHeights.contains(reportId) && rows > 0 && columns > 0) {
        const QHash<int, int> heights = m_rowHeights.value(reportId);
        // A row is restored only if it exists now and a height was saved for it.
        for (int row = 0; row < rows && row < heights.size(); ++row) {
            if (heights.contains(row))
                setRowHeight(row, heights.value(row));
        }
    }
    if (m_columnWidths.contains(reportId) && columns > 0) {
        const QHash<int, int> widths = m_columnWidths.value(reportId);
        for (int column = 0; column < columns && column < widths.size(); ++column) {
            if (widths.contains(column))
                setColumnWidth(column, widths.value(column));
        }
    }
}

// --- mouse ----------------------------------------------------------------------

void MXVTableView::mousePressEvent(QMouseEvent* event)
{
    // A right click reports the current cell, not the one clicked.
    if (event->button() == Qt::RightButton) {
        // The right button never moves the current cell.
        const QModelIndex current = currentIndex();
        if (current.isValid())
            emit right_mouse_btn_signal(current);
        return;
    }
    MXVSqlTableModel* table = sqlModel();
    const QModelIndex index = indexAt(event->pos());
    // Columns here are source columns, unaffected by proxies or moved sections.
    if (event->button() == Qt::LeftButton && table && index.isValid()) {
        const QModelIndex source = toSource(index);
        const int row = source.row();
        const int column = source.column();
        const QString name = table->tableName();
        auto value = [table, row](const char* field) {
            return table->dataByRow(row, QString::fromLatin1(field), Qt::EditRole).toInt();
        };
        // On a workforce's columns 4 to 6 the click selects normally and then asks for time
        // recording with the row and the record's id and entry_id.
        if (name == QLatin1String("entry_workforce") && column >= 4 && column <= 6) {
            QTableView::mousePressEvent(event);
            emit mouseClick4TimeRecording(row, value("id"), value("entry_id"));
            return;
        }
        // On column 9 of progress entries only records whose type is 4 are selected and open the
        // image dialog; any other type swallows the click entirely.
        if (name == QLatin1String("entry_progress") && column == 9) {
            if (value("type") == 4) {
                QTableView::mousePressEvent(event);
                emit mouseClick4DeficienyImageDialog(row, value("id"), value("entry_id"));
            }
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void MXVTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    MXVSqlTableModel* table = sqlModel();
    // A double click on the empty area adds a row when editable; the entry table instead gets the
    // base behaviour.
    if (table && !indexAt(event->pos()).isValid()) {
        if (table->tableName() == QLatin1String("entry")) {
            QTableView::mouseDoubleClickEvent(event);
        } else if (m_editable) {
            g_changedByUser = true;
            emit signalButtonAddClicked();
        }
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// --- buttons ----------------------------------------------------------------------

void MXVTableView::slotButtonAddClicked()
{
    if (!m_editable)
        return;
    g_changedByUser = true;
    emit signalButtonAddClicked();
}

void MXVTableView::slotButtonDeleteClicked()
{
    if (!m_editable)
        return;
    // When this view handles deletion and a row is selected, it asks and removes the row itself; a
    // refusal or failure stops the signal, while no selection still lets the owner react.
    if (m_handlesDeletion && selectionModel() && !selectionModel()->selectedIndexes().isEmpty()) {
        if (!deleteSelectedRow())
            return;
    }
    emit signalButtonDeleteClicked();
}

bool MXVTableView::deleteSelectedRow()
{
    if (MXVMessageBox::question(this, tr("Eintrag entfernen"),
                                tr("Soll der gewählte Eintrag tatsächlich entfernt werden?"),
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !model())
        return false;
    // Single selection: the first selected index names the row, as a view row.
    const int row = selected.first().row();
    MXVSqlTableModel* table = sqlModel();
    if (SectionRowDeletion::appliesTo(table)) {
        // Section rows are deleted at once through SectionRowDeletion, which needs the source row.
        if (SectionRowDeletion::deleteRow(table, sourceRow(row)) != SectionRowDeletion::Deleted)
            return false;
        g_changedByUser = true;
        viewport()->update();
        return true;
    }
    // Company and address lists, the report list and the time records keep the
    // removal pending until their owner submits or reverts.
    model()->removeRows(row, 1);
    g_changedByUser = true;
    return true;
}

void MXVTableView::slotButtonBigviewClicked()
{
    // The enlarged table is modal and lives only while exec runs.
    MXVTableViewDialog dialog(this);
    MXVTableView* large = dialog.tableView();
    // The large view leaves deletion to this one: its delete signal reaches
    // slotButtonDeleteClicked here, which uses the shared selection model.
    large->setHandlesDeletion(false);
    large->setBigviewButtonVisible(false);
    connect(large, &MXVTableView::signalButtonAddClicked, this, &MXVTableView::slotButtonAddClicked);
    connect(large, &MXVTableView::signalButtonDeleteClicked, this, &MXVTableView::slotButtonDeleteClicked);
    if (model()) {
        // Both views show the same model, so edits appear in both.
        large->setModel(model());
        for (int column = 0; column < model()->columnCount(); ++column)
            large->setColumnHidden(column, isColumnHidden(column));
    }
    large->setColumnWidthMap(m_widthMap);
    large->setDragEnabled(dragEnabled());
    large->setAcceptDrops(acceptDrops());
    large->setDropIndicatorShown(showDropIndicator());
    large->setEditTriggers(editTriggers());
    large->setSelectionMode(selectionMode());
    large->setSelectionBehavior(selectionBehavior());
    large->setEditable(m_editable);
    if (selectionModel())
        large->setSelectionModel(selectionModel());
    dialog.setWindowTitle(toolTip());

    MXVSqlTableModel* table = sqlModel();
    MXVDocument* document = table ? table->document() : nullptr;
    if (document && g_mainWindow) {
        const int panelEntry = g_mainWindow->deficiencyPhotoPanelEntryId();
        // For the deficiency photo panel's table, columns 6 and 7 are moved to positions 4 and 5
        // in the large view only.
        if (panelEntry > 0 && table == document->modelEntryDfcy(panelEntry)) {
            large->horizontalHeader()->moveSection(large->horizontalHeader()->visualIndex(6), 4);
            large->horizontalHeader()->moveSection(large->horizontalHeader()->visualIndex(7), 5);
        }
    }
    dialog.exec();
}

// --- ending an edit ---------------------------------------------------------------

QWidget* MXVTableView::openEditorWidget() const
{
    // Outside EditingState no editor is open.
    if (state() != QAbstractItemView::EditingState || !model())
        return nullptr;
    // The view edits its current cell; an editor opened on another cell is looked for.
    if (QWidget* editor = indexWidget(currentIndex()))
        return editor;
    for (int row = 0; row < model()->rowCount(); ++row)
        for (int column = 0; column < model()->columnCount(); ++column)
            if (QWidget* editor = indexWidget(model()->index(row, column)))
                return editor;
    return nullptr;
}

bool MXVTableView::finishEditing()
{
    QWidget* editor = openEditorWidget();
    if (!editor)
        return true;
    // The project's delegate may refuse to close an invalid editor and return false.
    if (auto* delegate = qobject_cast<MXVItemDelegateBase*>(itemDelegate()))
        return delegate->finishEditing(editor);
    // Any other delegate commits and closes without checks.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// --- sorting ----------------------------------------------------------------------

void MXVTableView::setSortIndicator(int section, Qt::SortOrder order)
{
    horizontalHeader()->setSortIndicator(section, order);
}

void MXVTableView::setSortingEnabled(bool enable)
{
    m_sortingEnabled = enable;
    horizontalHeader()->setSortIndicatorShown(enable);
    // Sections stay clickable either way; clicks then only move the indicator, which
    // slotSortIndicatorChanged ignores while sorting is off.
    horizontalHeader()->setSectionsClickable(true);
}

void MXVTableView::slotSortIndicatorChanged(int section, Qt::SortOrder order)
{
    Q_UNUSED(order);
    // The order is read again from the header in sortByColumn.
    if (m_sortingEnabled)
        sortByColumn(section);
}

void MXVTableView::sortByColumn(int column)
{
    if (column == -1)
        return;
    // Emitted even when there is no SQL table to sort.
    emit beforeSorting();
    MXVSqlTableModel* table = sqlModel();
    if (!table)
        return;

    // An open editor hands its text to the model and closes before the rows
    // are read again, so it never stays on a row that now shows another record.
    finishEditing();

    const bool wasSelecting = m_selectingProgrammatically;
    m_selectingProgrammatically = true;
    const QModelIndex current = toSource(currentIndex());
    // The current record is remembered by its first field, as an integer, and looked up again
    // after sorting.
    const QVariant recordId = current.isValid() ? table->record(current.row()).value(0) : QVariant();
    const Qt::SortOrder order = horizontalHeader()->sortIndicatorOrder();
    // Sorting reads the rows again: edits that cannot be stored stay unsorted rather than lost.
    if (!table->submitAllAndFetch()) {
        // On failure the flag goes back and the rows keep their old order.
        m_selectingProgrammatically = wasSelecting;
        showSqlError(table->lastError(), QStringLiteral("MXVTableView"), QStringLiteral("sortByColumn"),
                     __LINE__);
        return;
    }
    table->sort(column, order);
    // Fetches every row so rowByFirstColumn can find records beyond the first batch.
    table->fetchAll();

    if (recordId.isValid()) {
        const int row = table->rowByFirstColumn(recordId.toInt());
        // With nothing current the column is -1, so column 0 is used.
        const QModelIndex target = toView(table->index(row, qMax(0, current.column())));
        if (row >= 0 && target.isValid()) {
            setCurrentIndex(target);
            selectRow(target.row());
            scrollTo(target, QAbstractItemView::PositionAtCenter);
        }
    }
    m_selectingProgrammatically = wasSelecting;
    viewport()->update();
    setFocus(Qt::OtherFocusReason);
    // Runs after every successful sort; only company lists are remembered.
    rememberCompanySort(table, column, order);
}

void MXVTableView::rememberCompanySort(MXVSqlTableModel* table, int column, Qt::SortOrder order)
{
    MXVDocument* document = table->document();
    if (!document || (table != document->modelCompany1() && table != document->modelCompany2()))
        return;
    // Columns up to "type" remember "type"; the others their own field name.
    const int typeColumn = table->fieldIndex(QStringLiteral("type"));
    // E.g. with "type" at column 1, columns 0 and 1 both store "type", while column 4 stores its
    // own field name.
    const QString field = column <= typeColumn ? QStringLiteral("type") : table->record().fieldName(column);
    if (field.isEmpty())
        return;
    if (table == document->modelCompany1()) {
        g_companyList1SortField = field;
        g_companyListSortOrders[0] = order;
    } else {
        g_companyList2SortField = field;
        g_companyListSortOrders[1] = order;
    }
}

// --- drag and drop ----------------------------------------------------------------

MXVTableView::DragRunner& MXVTableView::dragRunner()
{
    // One runner for every view; while empty, drag->exec runs the drag.
    static DragRunner runner;
    return runner;
}

void MXVTableView::setDragRunner(DragRunner runner)
{
    // Replaces how every view runs its drags; an empty runner brings back drag->exec.
    dragRunner() = std::move(runner);
}

void MXVTableView::startDrag(Qt::DropActions supportedActions)
{
    // As the base class, but a move leaves the source alone: the model has
    // already put the rows in their new order (the base class would clear or
    // remove the dragged cells afterwards).
    if (!model() || !selectionModel())
        return;
    QModelIndexList indexes;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        // Only cells the model lets drag are packed.
        if (model()->flags(index) & Qt::ItemIsDragEnabled)
            indexes << index;
    }
    if (indexes.isEmpty())
        return;
    QMimeData* data = model()->mimeData(indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    Qt::DropAction defaultAction = Qt::IgnoreAction;
    // The view's default action wins when offered; else copy when offered outside internal-move
    // mode; else ignore. E.g. default Move with Copy|Move offered gives Move.
    if (defaultDropAction() != Qt::IgnoreAction && (supportedActions & defaultDropAction()))
        defaultAction = defaultDropAction();
    else if (supportedActions & Qt::CopyAction && dragDropMode() != QAbstractItemView::InternalMove)
        defaultAction = Qt::CopyAction;
    if (dragRunner())
        dragRunner()(drag, supportedActions, defaultAction);
    else
        drag->exec(supportedActions, defaultAction);
    // Freed through the event loop after the drag ends, whichever way it ran.
    drag->deleteLater();
}

void MXVTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // A read-only table (a locked report) takes no drops: a drop rewrites rows.
    if (!m_editable) {
        event->ignore();
        return;
    }
    QTableView::dragEnterEvent(event);
}

void MXVTableView::dragMoveEvent(QDragMoveEvent* event)
{
    // As in dragEnterEvent, a read-only table refuses the drag.
    if (!m_editable) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
}

void MXVTableView::dropEvent(QDropEvent* event)
{
    // The last guard: a drop reaching a read-only table is ignored.
    if (!m_editable) {
        event->ignore();
        return;
    }
    QTableView::dropEvent(event);
}

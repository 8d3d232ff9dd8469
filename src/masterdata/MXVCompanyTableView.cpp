#include "masterdata/MXVCompanyTableView.h"

#include "common/BtEvent.h"
#include "document/MXVGlobals.h"

#include <QHeaderView>

#include <algorithm>

MXVCompanyTableView::MXVCompanyTableView(QWidget* parent) : MXVTableView(parent)
{
    // The project data dialog's widths are the ones the user left the columns at.
    setFixedWidthsAsStored(true);
    horizontalHeader()->viewport()->installEventFilter(this);
}

void MXVCompanyTableView::setDialogColumnWidths(const ColumnWidthMap::Map& widths)
{
    m_dialogWidths = widths;
    m_followWidth = std::any_of(widths.cbegin(), widths.cend(), [](const QPair<int, int>& width) {
        return width.first == ColumnWidthMap::Percent;
    });
    setColumnWidthMap(widths);
    adjustColumnWidths();
}

void MXVCompanyTableView::resizeEvent(QResizeEvent* event)
{
    MXVTableView::resizeEvent(event);
    // Shares taken of a narrow window would stay narrow at full width.
    if (m_followWidth && isLaidOut()) {
        setColumnWidthMap(m_dialogWidths);
        adjustColumnWidths();
    }
}

int MXVCompanyTableView::shareWeight(int column, int percentWidth) const
{
    Q_UNUSED(percentWidth);
    // The rows in view tell the width; one very long text does not take more
    // than a third of the view.
    const int content = std::min(sizeHintForColumn(column), std::max(1, width() / 3));
    return std::max(textWidth(column), content);
}

bool MXVCompanyTableView::eventFilter(QObject* object, QEvent* event)
{
    // The user sizes or moves the columns: their widths are the user's now.
    if (object == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress)
        m_followWidth = false;
    return MXVTableView::eventFilter(object, event);
}

void MXVCompanyTableView::customEvent(QEvent* event)
{
    // The company lists stay editable whether the report shown is locked or not.
    auto* busEvent = dynamic_cast<BtEvent*>(event);
    if (busEvent && busEvent->eventNumber() == SetTablesEditableEvent)
        return;
    MXVTableView::customEvent(event);
}

bool MXVCompanyTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (MXVSqlTableModel* table = sqlModel(); table && index.isValid()) {
        const int id = table->dataByRow(index.row(), QStringLiteral("id"), Qt::EditRole).toInt();
        if (id >= 1 && id <= 3 && index.column() == table->fieldIndex(QStringLiteral("type")))
            return false;
    }
    // Only an editor that opens counts as a change; moving the current cell asks here too.
    const bool editing = QAbstractItemView::edit(index, trigger, event);
    if (editing)
        g_changedByUser = true;
    return editing;
}

void MXVCompanyTableView::paintEvent(QPaintEvent* event)
{
    const bool firstLayout = !isLaidOut();
    MXVTableView::paintEvent(event);
    if (firstLayout && !m_dialogWidths.isEmpty()) {
        setColumnWidthMap(m_dialogWidths);
        adjustColumnWidths();
    }
}

#include "masterdata/MXVCompanyTableView.h"

#include "common/BtEvent.h"
#include "document/MXVGlobals.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace {

// The column whose right border lies under x in the header, as the header
// finds the border the user grabs; -1 elsewhere.
int columnOfBorderAt(const QHeaderView* header, int x)
{
    int visual = header->visualIndexAt(x);
    if (visual < 0)
        return -1;
    const int column = header->logicalIndex(visual);
    const int start = header->sectionViewportPosition(column);
    const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    bool atStart = x < start + grip;
    bool atEnd = x > start + header->sectionSize(column) - grip;
    if (header->isRightToLeft())
        std::swap(atStart, atEnd);
    if (atEnd)
        return column;
    while (atStart && --visual >= 0) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return header->logicalIndex(visual);
    }
    return -1;
}

} // namespace

MXVCompanyTableView::MXVCompanyTableView(QWidget* parent) : MXVTableView(parent)
{
    // The project data dialog's widths are the ones the user left the columns at.
    setFixedWidthsAsStored(true);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { recordUserWidth(column, width); });
}

void MXVCompanyTableView::setDialogColumnWidths(const ColumnWidthMap::Map& widths)
{
    m_dialogWidths = widths;
    setColumnWidthMap(widths);
    adjustColumnWidths();
}

bool MXVCompanyTableView::hasSharedColumns() const
{
    return std::any_of(m_dialogWidths.cbegin(), m_dialogWidths.cend(),
                       [](const QPair<int, int>& width) { return width.first == ColumnWidthMap::Percent; });
}

void MXVCompanyTableView::shareAgain()
{
    if (!hasSharedColumns() || !isLaidOut())
        return;
    setColumnWidthMap(m_dialogWidths);
    adjustColumnWidths();
}

void MXVCompanyTableView::recordUserWidth(int column, int width)
{
    // Only the column whose border the user holds: the columns after it
    // (cascading) and the last one (stretching) follow it without a choice
    // of the user's.
    if (column != m_sizedColumn || m_dialogWidths.isEmpty())
        return;
    m_dialogWidths.insert(column, qMakePair(int(ColumnWidthMap::Fixed), width));
}

void MXVCompanyTableView::resizeEvent(QResizeEvent* event)
{
    MXVTableView::resizeEvent(event);
    // Shares taken of a narrow window would stay narrow at full width.
    shareAgain();
}

void MXVCompanyTableView::showEvent(QShowEvent* event)
{
    MXVTableView::showEvent(event);
    // The lists may hold other texts than when the dialog was last shown.
    shareAgain();
}

QVector<int> MXVCompanyTableView::shareWidths(const QVector<int>& columns, const QVector<int>&,
                                              int room) const
{
    const QAbstractItemModel* shown = model();
    const MXVSqlTableModel* table = sqlModel();
    const int firmAt = table ? columns.indexOf(table->fieldIndex(QStringLiteral("company"))) : -1;
    const int floor = horizontalHeader()->minimumSectionSize();
    // A text wider than a third of the view is cut in any case; the firm's
    // name, by which the user tells the rows apart, as far as half of it.
    const int longest = std::max(1, width() / 3);
    const int firmLongest = std::max(1, width() / 2);
    // The rows in view tell the width.
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = shown ? shown->rowCount() - 1 : -1;
    int firmWhole = 0;
    QVector<int> floors;
    QVector<int> texts;
    QVector<int> titles;
    QVector<int> longTexts;
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i);
        int whole = 0;
        int widest = 0;
        for (int row = first; shown && row <= last; ++row) {
            const QModelIndex cell = shown->index(row, column);
            if (cell.data(Qt::DisplayRole).toString().isEmpty())
                continue;
            const int width = sizeHintForIndex(cell).width() + (showGrid() ? 1 : 0);
            widest = std::max(widest, width);
            if (width <= longest)
                whole = std::max(whole, width);
        }
        const int title = textWidth(column);
        if (i == firmAt && widest > 0)
            firmWhole = std::min(std::max(title, widest), firmLongest);
        floors << std::min(floor, title);
        texts << (widest > 0 ? std::max(title, whole) : floors.last());
        titles << std::max(texts.last(), title);
        longTexts << std::max(titles.last(), std::min(widest, longest));
    }
    // First what the texts that can be shown whole need, then the titles of
    // the empty columns, then the long texts as far as a third of the view;
    // what is left goes in proportion to all that.
    const QVector<int> shared = ColumnWidthMap::shareInSteps({floors, texts, titles, longTexts}, room);
    if (firmAt < 0 || shared.at(firmAt) >= firmWhole)
        return shared;

    // The firm's names come first, whole. The other columns share what they
    // leave; where that is less than their texts and titles need, they keep
    // that much (no more than they had) and the list scrolls sideways.
    qint64 othersNeed = 0;
    for (int i = 0; i < titles.size(); ++i)
        othersNeed += i == firmAt ? 0 : titles.at(i);
    const qint64 othersHad = qint64(room) - shared.at(firmAt);
    const qint64 othersRoom = std::max(qint64(room) - firmWhole, std::min(othersNeed, othersHad));
    QVector<QVector<int>> steps = {floors, texts, titles, longTexts};
    for (QVector<int>& step : steps)
        step[firmAt] = 0;
    QVector<int> widths = ColumnWidthMap::shareInSteps(steps, int(othersRoom));
    widths[firmAt] = firmWhole;
    return widths;
}

bool MXVCompanyTableView::eventFilter(QObject* object, QEvent* event)
{
    // The user sizes a column by its border in the header: dragging it or a
    // double click on it.
    if (object == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_sizedColumn = columnOfBorderAt(horizontalHeader(), static_cast<QMouseEvent*>(event)->pos().x());
        else if (event->type() == QEvent::MouseButtonRelease)
            m_sizedColumn = -1;
    }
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

#include "script/print/FlowTableItem.h"

#include "script/print/FlowArea.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"

#include <algorithm>

namespace print {
namespace output {
namespace flow {

FlowTableItem::FlowTableItem(int pos, const helper::Scale& width) : FlowItemBase(pos, width) {}

FlowTableItem::~FlowTableItem()
{
    for (Row& row : rows) {
        for (Cell& cell : row) {
            for (FlowItemBase* item : cell)
                item->release();
        }
    }
}

bool FlowTableItem::addColumn(const helper::Scale& columnWidth)
{
    if (!rows.empty())
        return false;
    columns.push_back(columnWidth);
    pending.push_back(false);
    return true;
}

bool FlowTableItem::addRow()
{
    if (columns.empty())
        return false;
    rows.push_back(Row(columns.size()));
    return true;
}

bool FlowTableItem::addItem(unsigned column, FlowItemBase* item)
{
    if (rows.empty() || column >= rows.back().size())
        return false;
    rows.back()[column].push_back(item);
    return true;
}

void FlowTableItem::setBorder(const std::u16string& borderColor, const helper::Scale& borderThickness)
{
    color = borderColor;
    thickness = borderThickness;
}

bool FlowTableItem::flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool /*forced*/)
{
    const int unit = manager->nativeUnit();
    const int areaLeft = area.area.left;
    const int areaRight = area.area.right;
    const int w = manager->toNativeUnit(width, area.widthReference);
    int left = areaLeft;
    int right = areaLeft + w;
    if (pos == POSITION_CENTER) {
        left = (areaLeft + areaRight - w) / 2;
        right = (areaLeft + areaRight + w) / 2;
    } else if (pos == POSITION_RIGHT) {
        left = areaRight - w;
        right = areaRight;
    }
    left = std::max(left, areaLeft);
    right = std::min(right, areaRight);
    const int top = area.cursor;
    const int tableWidth = right - left;

    std::vector<int> widths;
    long long sum = 0;
    for (const helper::Scale& column : columns) {
        widths.push_back(manager->toNativeUnit(column, helper::Scale(unit, tableWidth)));
        sum += widths.back();
    }
    if (sum > tableWidth) {
        for (int& columnWidth : widths)
            columnWidth = static_cast<int>(static_cast<long long>(columnWidth) * tableWidth / sum);
    }

    helper::Position padding(unit, 0, 0, 0, 0);
    if (cellSpacing.unit != UNIT_UNDEFINED)
        manager->toNative(cellSpacing, padding);

    int rowTop = top;
    while (!rows.empty()) {
        Row& row = rows.front();
        int lowest = rowTop + padding.top;
        int x = 0;
        const std::size_t cells = std::min({widths.size(), pending.size(), row.size()});
        for (std::size_t i = 0; i < cells; ++i) {
            FlowArea cellArea(helper::Position(unit, left + x + padding.left, area.area.bottom,
                                               left + x + widths[i] - padding.right, rowTop + padding.top));
            cellArea.bands = area.bands;
            Cell& cell = row[i];
            while (!cell.empty()) {
                FlowItemBase* item = cell.front();
                if (!item->flow(cellArea, page, manager, pending[i])) {
                    if (!pending[i])
                        manager->noteProgress();
                    pending[i] = true;
                    break;
                }
                pending[i] = false;
                cell.pop_front();
                item->release();
                manager->noteProgress();
            }
            lowest = std::max({lowest, cellArea.lowest, cellArea.cursor});
            x += widths[i];
        }
        const int rowBottom = lowest + padding.bottom;
        const bool complete =
            std::all_of(row.begin(), row.end(), [](const Cell& cell) { return cell.empty(); });
        if (complete)
            rows.pop_front();

        if (drawBorder || drawCellBorder) {
            const auto vertical = [&](int at) {
                page->createLine(helper::Position(unit, at, rowBottom, at, top), color, thickness);
            };
            if (drawBorder)
                vertical(left);
            int edge = left;
            for (std::size_t i = 0; i < widths.size(); ++i) {
                edge += widths[i];
                if (i + 1 < widths.size() || drawBorder)
                    vertical(edge);
            }
            if (!rows.empty())
                page->createLine(helper::Position(unit, left, rowBottom, right, rowBottom), color, thickness);
        }
        rowTop = rowBottom;
        if (!complete)
            break;
    }

    area.place(helper::Position(unit, left, rowTop, right, top));
    return rows.empty();
}

} // namespace flow
} // namespace output
} // namespace print

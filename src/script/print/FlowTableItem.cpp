/*
 * Lays out flow items as a table whose rows are taken from the front of the row list. Columns must
 * be added before any row, and rows before their items, because each row gets one cell per column
 * and `pending` holds one flag per column. flow gives each cell its own flow area beside the
 * others and releases each item it places completely. A row whose cells are all empty is removed
 * together with its `wholeRows` flag. A row with something left ends the pass, and the pending
 * flags make the next area offer that item forced. rowFits measures a row on copies of its items
 * and a throwaway page.
 */
#include "script/print/FlowTableItem.h"

#include "script/print/FlowArea.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"

#include <algorithm>
#include <memory>

namespace print {
namespace output {
namespace flow {

FlowTableItem::FlowTableItem(int pos, const helper::Scale& width) : FlowItemBase(pos, width) {}

// Only items not yet placed are still in the cells, because flow pops and releases every item it
// places completely.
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
    // Each row gets the column count at the moment it is added, which is why addColumn refuses
    // once a row exists.
    rows.push_back(Row(columns.size()));
    // `wholeRows` stays parallel to `rows`: flow pops both together.
    wholeRows.push_back(false);
    return true;
}

bool FlowTableItem::keepLastRowWhole()
{
    if (wholeRows.empty())
        return false;
    wholeRows.back() = true;
    return true;
}

bool FlowTableItem::addItem(unsigned column, FlowItemBase* item)
{
    // When the item is refused, the caller still owns it.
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

namespace {
// Lets unique_ptr hand the copies made in rowFits back through release(), including on its early
// returns.
struct ReleaseItem
{
    void operator()(FlowItemBase* item) const
    {
        if (item)
            item->release();
    }
};
} // namespace

bool FlowTableItem::rowFits(const Row& row, const FlowArea& area, const std::vector<int>& widths, int left,
                            const helper::Position& padding, int rowTop, PrintManager* manager) const
{
    // Tried on a page of its own that is thrown away.
    elements::Page trial(std::u16string(), manager);
    const int unit = manager->nativeUnit();
    int x = 0;
    const std::size_t cells = std::min(widths.size(), row.size());
    for (std::size_t i = 0; i < cells; ++i) {
        FlowArea cellArea(helper::Position(unit, left + x + padding.left, area.area.bottom,
                                           left + x + widths[i] - padding.right, rowTop + padding.top));
        cellArea.bands = area.bands;
        for (const FlowItemBase* item : row[i]) {
            // The trial uses a copy and is never forced, so the real item is not used up and a
            // piece that does not fit reports false.
            std::unique_ptr<FlowItemBase, ReleaseItem> copy(item->copy());
            if (!copy)
                return true;
            if (!copy->flow(cellArea, &trial, manager, false))
                return false;
        }
        // Cell i starts at the table's left edge plus the widths of the columns before it.
        x += widths[i];
    }
    return true;
}

bool FlowTableItem::flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool /*forced*/)
{
    const int unit = manager->nativeUnit();
    const int areaLeft = area.area.left;
    const int areaRight = area.area.right;
    // Example of the centred case: with area 0..1000 and w 600, the table gets left 200 and right
    // 800.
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
    // Clamping cuts a table wider than the area down to the area's width.
    left = std::max(left, areaLeft);
    right = std::min(right, areaRight);
    const int top = area.cursor;
    const int tableWidth = right - left;

    std::vector<int> widths;
    long long sum = 0;
    for (const helper::Scale& column : columns) {
        // Column widths are resolved against the table's width rather than the area's.
        widths.push_back(manager->toNativeUnit(column, helper::Scale(unit, tableWidth)));
        sum += widths.back();
    }
    // Columns that are too wide shrink in proportion. Example: widths 600 and 600 in a 900 table
    // become 450 and 450. The long long product avoids int overflow, and the rounding down can
    // leave a few units unused.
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
        // A row kept whole waits for the next area when something precedes
        // it here and it does not fit below that; at the top of an area it
        // splits as any row, as no area would hold it.
        if (wholeRows.front() && rowTop > area.area.top &&
            !rowFits(row, area, widths, left, padding, rowTop, manager))
            break;
        // Starting at the padded top gives an empty row its top and bottom padding.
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
                // pending[i] is passed as the forced flag, so an item refused by the previous area
                // is now made to take room.
                if (!item->flow(cellArea, page, manager, pending[i])) {
                    // Progress is noted only when a cell first becomes pending, so the same item
                    // refusing again later does not count as progress.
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
            // The row is as tall as its tallest cell, measured by either the lowest placed content
            // or the cursor.
            lowest = std::max({lowest, cellArea.lowest, cellArea.cursor});
            x += widths[i];
        }
        const int rowBottom = lowest + padding.bottom;
        const bool complete =
            std::all_of(row.begin(), row.end(), [](const Cell& cell) { return cell.empty(); });
        if (complete) {
            rows.pop_front();
            wholeRows.pop_front();
        }

        // On each pass the verticals run from the table's top in this area down to the current
        // row's bottom. Inner column edges are drawn for either flag, and the two outer edges only
        // with drawBorder. Nothing here draws the top or bottom edge of the table.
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
            // A horizontal line is drawn only while rows remain, including under a split row, so
            // the last row gets none.
            if (!rows.empty())
                page->createLine(helper::Position(unit, left, rowBottom, right, rowBottom), color, thickness);
        }
        rowTop = rowBottom;
        // A split row stops the pass, and its remainder continues in the next area.
        if (!complete)
            break;
    }

    // When a kept-whole row moves on at once, the placed box can be zero rows tall.
    area.place(helper::Position(unit, left, rowTop, right, top));
    // The forced flag is ignored: the table reports done only once every row is gone.
    return rows.empty();
}

} // namespace flow
} // namespace output
} // namespace print

#pragma once

#include "script/print/FlowItems.h"

#include <list>
#include <vector>

namespace print {
namespace output {
namespace flow {

// Flow items arranged in columns and rows. A row that does not fit splits
// inside its cells and continues in the next area, unless it is kept whole:
// then it moves to the next area when it does not fit below what precedes it.
class FlowTableItem : public FlowItemBase
{
public:
    FlowTableItem(int pos, const helper::Scale& width);
    ~FlowTableItem() override;

    // Refused once the table has a row.
    bool addColumn(const helper::Scale& width);
    // Refused while the table has no column.
    bool addRow();
    // Into that column's cell of the last row; a refused item is not taken over.
    bool addItem(unsigned column, FlowItemBase* item);
    // Keeps the last row whole (a picture beside its caption); refused when
    // there is no row.
    bool keepLastRowWhole();
    void setDrawBorder(bool draw) { drawBorder = draw; }
    void setDrawCellBorder(bool draw) { drawCellBorder = draw; }
    void setBorder(const std::u16string& borderColor, const helper::Scale& borderThickness);

    bool flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced) override;

    using Cell = std::list<FlowItemBase*>;
    using Row = std::vector<Cell>;

    std::vector<helper::Scale> columns;
    std::list<Row> rows;
    // Per row, in the order of rows: kept whole.
    std::list<bool> wholeRows;
    bool drawBorder = false;
    bool drawCellBorder = false;
    std::u16string color;
    helper::Scale thickness;
    // The padding inside every cell at each side.
    helper::Position cellSpacing;
    // Per column: the first item of its cell in the current row was refused
    // by its last area and is offered forced next.
    std::vector<bool> pending;

private:
    // Whether copies of the row's items all fit in cells from rowTop down.
    // A row with an item that cannot be copied counts as fitting.
    bool rowFits(const Row& row, const FlowArea& area, const std::vector<int>& widths, int left,
                 const helper::Position& padding, int rowTop, PrintManager* manager) const;
};

} // namespace flow
} // namespace output
} // namespace print

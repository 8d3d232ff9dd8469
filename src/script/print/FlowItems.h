#pragma once

#include "script/print/FixedItems.h"
#include "script/print/PrintHelpers.h"

#include <list>
#include <string>
#include <utility>

namespace print {
class PrintManager;
namespace elements {
class Page;
}

namespace output {
class FlowArea;

namespace flow {

// Content without a place of its own: offered one flow area after the other,
// it claims room there and turns into fixed items on the page being filled.
class FlowItemBase
{
public:
    FlowItemBase(int pos, const helper::Scale& width) : pos(pos), width(width) {}
    FlowItemBase(const FlowItemBase&) = delete;
    FlowItemBase& operator=(const FlowItemBase&) = delete;
    virtual void release() { delete this; }
    // True once the whole item is placed; false while something is left (or
    // nothing fitted). Forced: the previous area refused the item.
    virtual bool flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced) = 0;
    // An unplaced copy of what is left of the item, to try where it would go
    // without using it up; null for an item that cannot be copied.
    virtual FlowItemBase* copy() const { return nullptr; }
    virtual ~FlowItemBase() = default;

    int pos;
    helper::Scale width;

protected:
    // Claims a box of the item's width and the height at the item's place;
    // when it does not fit, only if forced.
    bool claimBox(FlowArea& area, PrintManager* manager, const helper::Scale& height, bool forced,
                  helper::Position& box) const;
};

using Range = std::pair<int, int>;

// Where the term occurs in the text, as inclusive ranges of UTF-16 units:
// overlapping occurrences merged, touching ones kept apart. Only A to Z are
// folded, and only when neither option is set; a whole word has no ASCII
// letter or digit beside it.
std::list<Range> findHighlightRanges(const std::u16string& text, const std::u16string& term, bool matchCase,
                                     bool wholeWords);

class FlowTextItem : public common::TextItem, public FlowItemBase
{
public:
    FlowTextItem(const std::u16string& font, const std::u16string& color, const std::u16string& content,
                 int alignment = ALIGN_LEFT);
    bool flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced) override;
    FlowItemBase* copy() const override;

    int alignment;
    bool highlight = true;
    std::list<Range> highlightRanges;
    bool rangesFound = false;

private:
    bool placePiece(const std::u16string& piece, int left, int right, int top, int height,
                    elements::Page* page, PrintManager* manager);
};

class FlowImageItem : public common::ImageItem, public FlowItemBase
{
public:
    FlowImageItem(int pos, int fitting, const helper::Scale& width, const helper::Scale& height,
                  const std::u16string& path);
    bool flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced) override;
    FlowItemBase* copy() const override;

    int fitting;
    helper::Scale height;
};

class FlowLineItem : public common::LineItem, public FlowItemBase
{
public:
    FlowLineItem(int pos, const helper::Scale& width, const std::u16string& color,
                 const helper::Scale& thickness);
    bool flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced) override;
};

// Room kept free.
class FlowSpaceItem : public FlowItemBase
{
public:
    FlowSpaceItem(int pos, const helper::Scale& width, const helper::Scale& height);
    bool flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced) override;

    helper::Scale height;
};

// A break: what follows starts below everything placed so far, at full width.
class FlowNewSpaceItem : public FlowItemBase
{
public:
    FlowNewSpaceItem();
    bool flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced) override;
};

} // namespace flow
} // namespace output
} // namespace print

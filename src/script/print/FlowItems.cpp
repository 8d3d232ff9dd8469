/*
 * Lays out flowing content — text, images, lines, spaces and fresh starts — in a FlowArea,
 * creating fixed elements on the page for what it places. Each flow returns false when the item
 * cannot be placed, or when a backend query fails. Text items cut placed text from their content,
 * so a partly placed text keeps its rest. Their highlight ranges are found once by
 * findHighlightRanges and then shifted along with the content.
 */
#include "script/print/FlowItems.h"

#include "script/print/FlowArea.h"
#include "script/print/PrintBackend.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"

#include <algorithm>

namespace print {
namespace output {
namespace flow {

namespace {

// Folding and letters as the C runtime sees them: ASCII only.
char16_t foldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

bool isAsciiAlnum(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

} // namespace

std::list<Range> findHighlightRanges(const std::u16string& text, const std::u16string& term, bool matchCase,
                                     bool wholeWords)
{
    std::list<Range> ranges;
    if (term.empty())
        return ranges;
    std::u16string haystack = text;
    std::u16string needle = term;
    // The folding covers ASCII letters only, so "Ä" and "ä" stay different.
    if (!matchCase && !wholeWords) {
        std::transform(haystack.begin(), haystack.end(), haystack.begin(), foldAscii);
        std::transform(needle.begin(), needle.end(), needle.begin(), foldAscii);
    }
    std::u16string::size_type at = 0;
    // Advancing by one finds overlapping matches: "aa" in "aaa" gives (0,1) and (1,2).
    while ((at = haystack.find(needle, at)) != std::u16string::npos) {
        const std::u16string::size_type end = at + needle.size();
        // A match is joined when an ASCII letter or digit touches either end; "cat" inside "cats"
        // is joined.
        const bool joined = (at > 0 && isAsciiAlnum(haystack[at - 1])) ||
                            (end < haystack.size() && isAsciiAlnum(haystack[end]));
        if (!wholeWords || !joined)
            ranges.push_back(Range(static_cast<int>(at), static_cast<int>(end) - 1));
        ++at;
    }
    // Overlapping ranges merge, so (0,1),(1,2) becomes (0,2). Adjacent ranges such as (0,1),(2,3)
    // stay separate.
    for (auto range = ranges.begin(); range != ranges.end(); ++range) {
        auto next = std::next(range);
        while (next != ranges.end() && range->second >= next->first) {
            range->second = next->second;
            next = ranges.erase(next);
        }
    }
    return ranges;
}

FlowTextItem::FlowTextItem(const std::u16string& font, const std::u16string& color,
                           const std::u16string& content, int alignment)
    : common::TextItem{font, color, content}, FlowItemBase(POSITION_LEFT, helper::Scale()),
      alignment(alignment)
{
}

bool FlowTextItem::flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool /*forced*/)
{
    // The ranges are found once, on the first flow, over the whole content; later flows only shift
    // them as text is cut.
    if (highlight && !rangesFound && !manager->highlightText().empty()) {
        rangesFound = true;
        highlightRanges =
            findHighlightRanges(content, manager->highlightText(), manager->matchCase, manager->wholeWords);
    }
    backend::BackendInterface* backend = manager->adapter()->backend();
    helper::Scale lineHeight;
    if (!backend->fontHeight(manager, font, lineHeight))
        return false;
    const int h = manager->toNativeUnit(lineHeight.value, lineHeight.unit);
    // An empty text takes no room, but a failing font query still fails it, because the height is
    // asked first.
    if (content.empty())
        return true;
    // A line without height would never reach the area's bottom.
    if (h <= 0)
        return false;

    while (true) {
        // A line that would touch or pass the bottom is not begun. Example: cursor 90, height 10
        // and bottom 100 give 100 >= 100, so the method stops. The unplaced rest stays in content.
        if (area.cursor + h >= area.area.bottom)
            return content.empty();
        // Each free gap in this line's height gets as much text as fitText says fits in its width,
        // from left to right.
        for (const Span& span : area.freeSpans(area.cursor, area.cursor + h)) {
            if (content.empty())
                break;
            unsigned count = 0;
            if (!backend->fitText(manager, font, content,
                                  helper::Scale(manager->nativeUnit(), span.second - span.first), count))
                return false;
            // The count is capped so that a backend overcount cannot cut past the end of the text.
            const std::u16string::size_type n = std::min<std::u16string::size_type>(count, content.size());
            if (!placePiece(content.substr(0, n), span.first, span.second, area.cursor, h, page, manager))
                return false;
            // The ranges shift left by n so that they stay relative to the remaining text. Ranges
            // already passed become negative and are skipped in placePiece.
            content.erase(0, n);
            manager->noteProgress();
            for (Range& range : highlightRanges) {
                range.first -= static_cast<int>(n);
                range.second -= static_cast<int>(n);
            }
        }
        // The cursor moves a full line even when gaps stayed empty or the line had no free span.
        // Each pass is lower, so the loop ends at the bottom.
        area.cursor += h;
        if (content.empty())
            return true;
    }
}

FlowItemBase* FlowTextItem::copy() const
{
    // The constructor sets a left position and an empty width, so pos and width are copied
    // afterwards. Copying the highlight state keeps the copy from searching again.
    auto* item = new FlowTextItem(font, color, content, alignment);
    item->pos = pos;
    item->width = width;
    item->highlight = highlight;
    item->highlightRanges = highlightRanges;
    item->rangesFound = rangesFound;
    return item;
}

bool FlowTextItem::placePiece(const std::u16string& piece, int left, int right, int top, int height,
                              elements::Page* page, PrintManager* manager)
{
    const int unit = manager->nativeUnit();
    // Without highlights, one text element covers the whole gap.
    if (!highlight || highlightRanges.empty()) {
        page->createText(helper::Position(unit, left, top + height, right, top), font, color, alignment,
                         VALIGN_TOP, piece, false, true);
        return true;
    }

    // Plain and highlighted segments, each as wide as its text, from the left.
    const int n = static_cast<int>(piece.size());
    std::list<std::pair<Range, bool>> segments;
    int p = 0;
    // Example: a piece of length 10 with ranges (-2,1),(4,6),(8,15) gives highlighted (0,1), plain
    // (2,3), highlighted (4,6), plain (7,7) and highlighted (8,9).
    for (const Range& range : highlightRanges) {
        if (range.second < 0)
            continue;
        const int s = std::max(range.first, 0);
        if (s >= n)
            break;
        if (s > p)
            segments.push_back({Range(p, s - 1), false});
        const int last = std::min(range.second, n - 1);
        segments.push_back({Range(s, last), true});
        p = last + 1;
    }
    if (p < n)
        segments.push_back({Range(p, n - 1), false});

    backend::BackendInterface* backend = manager->adapter()->backend();
    const std::u16string highlightColor = manager->flowHighlightColor();
    // Segments are laid side by side from the gap's left edge, and x moves right by each measured
    // width.
    int x = left;
    for (const auto& segment : segments) {
        const std::u16string text =
            piece.substr(segment.first.first, segment.first.second - segment.first.first + 1);
        helper::Scale measured;
        if (!backend->textWidth(manager, font, text, measured))
            return false;
        const int w = manager->toNativeUnit(measured.value, measured.unit);
        page->createText(helper::Position(unit, x, top + height, x + w, top), font,
                         segment.second ? highlightColor : color, alignment, VALIGN_TOP, text, false, true);
        x += w;
    }
    return true;
}

FlowImageItem::FlowImageItem(int pos, int fitting, const helper::Scale& width, const helper::Scale& height,
                             const std::u16string& path)
    : common::ImageItem{1, path}, FlowItemBase(pos, width), fitting(fitting), height(height)
{
}

bool FlowImageItem::flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced)
{
    helper::Scale pixelWidth;
    helper::Scale pixelHeight;
    if (!manager->adapter()->backend()->imageSize(manager, *this, pixelWidth, pixelHeight))
        return false;
    const int pw = pixelWidth.value;
    const int ph = pixelHeight.value;
    int w = 0;
    int h = 0;
    // In auto fitting, a missing width or an unknown pixel width keeps the pixel size. Otherwise
    // the aspect ratio is kept: an 800x600 image scaled to width 400 gets h = 600*400/800 = 300.
    // The long long product guards against int overflow.
    if (fitting == FITTING_AUTO) {
        if (width.value == 0 || pw <= 0) {
            w = pw;
            h = ph;
        } else {
            w = manager->toNativeUnit(width, area.widthReference);
            h = static_cast<int>(static_cast<long long>(ph) * w / pw);
        }
    } else {
        // A manual size is taken of the area: the width of its width, the
        // height of its height.
        w = manager->toNativeUnit(width, area.widthReference);
        h = manager->toNativeUnit(height, helper::Scale(area.area.unit, area.area.height()));
    }

    helper::Position box;
    // findPlace fills box even when it fails. A forced image keeps that second-try box, cut at the
    // area's bottom, and is placed anyway.
    if (!area.findPlace(pos, w, h, box)) {
        if (!forced)
            return false;
        box.bottom = std::min(box.bottom, area.area.bottom);
    }
    area.place(box);
    // The room is claimed for any source, but only a file source creates an element.
    if (source == 1) {
        const int unit = manager->nativeUnit();
        page->createFileImage(box, path, ALIGN_CENTER, VALIGN_MIDDLE, fitting, helper::Scale(unit, w),
                              helper::Scale(unit, h));
    }
    return true;
}

FlowItemBase* FlowImageItem::copy() const
{
    auto* item = new FlowImageItem(pos, fitting, width, height, path);
    item->source = source;
    return item;
}

FlowLineItem::FlowLineItem(int pos, const helper::Scale& width, const std::u16string& color,
                           const helper::Scale& thickness)
    : common::LineItem{color, thickness}, FlowItemBase(pos, width)
{
}

// Shared by lines and spaces: the height is converted as is, and the width is taken relative to
// the area's width. When forced, the box is placed even if it does not fit.
bool FlowItemBase::claimBox(FlowArea& area, PrintManager* manager, const helper::Scale& height, bool forced,
                            helper::Position& box) const
{
    const int h = manager->toNativeUnit(height.value, height.unit);
    const int w = manager->toNativeUnit(width, area.widthReference);
    if (!area.findPlace(pos, w, h, box) && !forced)
        return false;
    area.place(box);
    return true;
}

bool FlowLineItem::flow(FlowArea& area, elements::Page* page, PrintManager* manager, bool forced)
{
    helper::Position box;
    if (!claimBox(area, manager, thickness, forced, box))
        return false;
    // The line runs horizontally through the middle of the claimed box. Example: top 100 and
    // bottom 104 put it at 102, with the thickness as the box's height.
    const int middle = (box.top + box.bottom) / 2;
    box.top = middle;
    box.bottom = middle;
    page->createLine(box, color, thickness);
    return true;
}

FlowSpaceItem::FlowSpaceItem(int pos, const helper::Scale& width, const helper::Scale& height)
    : FlowItemBase(pos, width), height(height)
{
}

bool FlowSpaceItem::flow(FlowArea& area, elements::Page* /*page*/, PrintManager* manager, bool forced)
{
    helper::Position box;
    // A space only claims room and draws nothing.
    return claimBox(area, manager, height, forced, box);
}

FlowNewSpaceItem::FlowNewSpaceItem() : FlowItemBase(POSITION_LEFT, helper::Scale()) {}

bool FlowNewSpaceItem::flow(FlowArea& area, elements::Page* /*page*/, PrintManager* /*manager*/,
                            bool /*forced*/)
{
    // The cursor moves below everything claimed and the bands are forgotten, so later items get
    // the full width again; lowest is left unchanged.
    area.cursor = area.bottomOfBands();
    area.bands.clear();
    return true;
}

} // namespace flow
} // namespace output
} // namespace print

/*
 * Keeps track of where content may still go in one flow region. Claimed rectangles are stored as
 * bands. findPlace proposes a rectangle at the cursor, fits tests it against the area and every
 * band, place records it, and freeSpans reports the horizontal gaps left for a text line. The
 * cursor moves only when callers move it; lowest keeps the deepest bottom placed.
 */
#include "script/print/FlowArea.h"

#include <algorithm>

namespace print {
namespace output {

namespace {

void sortAndMerge(std::list<Span>& spans)
{
    // Sorted by start, overlapping or touching spans are merged. Example: (10,30),(30,50),(60,70)
    // becomes (10,50),(60,70).
    spans.sort([](const Span& a, const Span& b) { return a.first < b.first; });
    for (auto current = spans.begin(); current != spans.end(); ++current) {
        auto next = std::next(current);
        while (next != spans.end() && next->first <= current->second) {
            current->second = std::max(current->second, next->second);
            next = spans.erase(next);
        }
    }
}

} // namespace

FlowArea::FlowArea(const helper::Position& nativeArea)
    : area(nativeArea), widthReference(nativeArea.unit, nativeArea.width()), cursor(nativeArea.top),
      lowest(nativeArea.top)
{
}

bool FlowArea::findPlace(int alignment, int width, int height, helper::Position& out) const
{
    const int l = area.left;
    const int r = area.right;
    out.unit = area.unit;
    out.top = cursor;
    out.bottom = cursor + height;
    if (alignment == 1) {
        // Centring example: area 0..100 and width 40 give middle 50 and 30..70. An odd width loses
        // a unit, so width 41 also gives 30..70.
        const int middle = (l + r) / 2;
        out.left = middle - width / 2;
        out.right = middle + width / 2;
    } else if (alignment == 2) {
        out.right = r;
        out.left = r - width;
    } else {
        out.left = l;
        out.right = l + width;
    }
    // Clamping narrows a too-wide item to the area instead of refusing it.
    out.left = std::max(out.left, l);
    out.right = std::min(out.right, r);
    if (fits(out))
        return true;
    // The second try drops the rectangle to the lowest bottom of the bands, or leaves it at the
    // cursor when none is lower. It must still fit above the area's bottom.
    const int shift = bottomOfBands() - cursor;
    out.top += shift;
    out.bottom += shift;
    return fits(out);
}

bool FlowArea::fits(const helper::Position& rect) const
{
    // Nothing above the cursor counts as free, even where no band lies.
    if (rect.top < cursor || rect.bottom > area.bottom || rect.left < area.left || rect.right > area.right)
        return false;
    for (const OccupiedBand& band : bands) {
        // Bands that only touch the rectangle vertically do not block it.
        if (!rangesOverlap(band.top, band.bottom, rect.top, rect.bottom))
            continue;
        for (const Span& span : band.spans) {
            if (rangesOverlap(span.first, span.second, rect.left, rect.right))
                return false;
        }
    }
    return true;
}

void FlowArea::place(const helper::Position& rect)
{
    OccupiedBand band;
    band.top = rect.top;
    band.bottom = rect.bottom;
    // Each band placed here holds a single span.
    band.spans.push_back(Span(rect.left, rect.right));
    bands.push_back(band);
    lowest = std::max(lowest, rect.bottom);
}

std::list<Span> FlowArea::freeSpans(int top, int bottom) const
{
    std::list<Span> taken;
    for (const OccupiedBand& band : bands) {
        if (rangesOverlap(band.top, band.bottom, top, bottom))
            taken.insert(taken.end(), band.spans.begin(), band.spans.end());
    }
    sortAndMerge(taken);
    // The taken spans are cut to the area, and any that end up empty are dropped.
    for (auto span = taken.begin(); span != taken.end();) {
        span->first = std::max(span->first, area.left);
        span->second = std::min(span->second, area.right);
        if (span->first >= span->second)
            span = taken.erase(span);
        else
            ++span;
    }
    sortAndMerge(taken);

    std::list<Span> free;
    // The gaps between the taken spans are collected. Example: area 0..100 with taken
    // (20,40),(60,70) gives free (0,20),(40,60),(70,100).
    int x = area.left;
    for (const Span& span : taken) {
        if (x < span.first)
            free.push_back(Span(x, span.first));
        x = span.second;
    }
    if (x < area.right)
        free.push_back(Span(x, area.right));
    return free;
}

int FlowArea::bottomOfBands() const
{
    // Starting from the cursor means the result is never above it.
    int bottom = cursor;
    for (const OccupiedBand& band : bands)
        bottom = std::max(bottom, band.bottom);
    return bottom;
}

} // namespace output
} // namespace print

#pragma once

#include "script/print/PrintHelpers.h"

#include <list>
#include <utility>

namespace print {
namespace output {

using Span = std::pair<int, int>;

// A rectangle claimed in a flow area: its vertical extent and horizontal stretches.
struct OccupiedBand
{
    int top = 0;
    int bottom = 0;
    std::list<Span> spans;
};

// The free-space bookkeeping of one flow region on one page, in the native unit.
class FlowArea
{
public:
    explicit FlowArea(const helper::Position& nativeArea);

    // A rectangle of the size for content at the left, centre or right (any
    // other code counts as left), cut to the area; tried at the cursor and once
    // more below everything claimed so far.
    bool findPlace(int alignment, int width, int height, helper::Position& out) const;
    bool fits(const helper::Position& rect) const;
    void place(const helper::Position& rect);
    // The stretches free for the whole height between top and bottom, left to right.
    std::list<Span> freeSpans(int top, int bottom) const;
    // The greatest of the cursor and every claimed bottom.
    int bottomOfBands() const;

    std::list<OccupiedBand> bands;
    helper::Position area;
    helper::Scale widthReference;
    int cursor = 0;
    int lowest = 0;
};

// Ranges [a1, a2] and [b1, b2] that merely touch do not overlap.
inline bool rangesOverlap(int a1, int a2, int b1, int b2)
{
    return a1 < b2 && b1 < a2;
}

} // namespace output
} // namespace print

#include "script/print/PrintBackend.h"

#include <algorithm>
#include <vector>

namespace print {
namespace backend {

unsigned fitTextUnits(const std::u16string& text, const std::function<bool(const std::u16string&)>& fits,
                      std::u16string::size_type expected)
{
    const std::u16string::size_type lineFeed = text.find(u'\n');
    const std::u16string line = lineFeed == std::u16string::npos ? text : text.substr(0, lineFeed + 1);
    if (line.empty())
        return 0;

    // The lengths the line shrinks through while it holds a blank: the whole
    // line, then the part before each blank from the last one back.
    std::vector<std::u16string::size_type> wordEnds{line.size()};
    for (std::u16string::size_type at = line.size(); at-- > 0;) {
        if (line[at] == u' ' && at < wordEnds.back())
            wordEnds.push_back(at);
    }
    // Only candidates longer than one unit are measured; a shorter one ends the shrinking.
    std::size_t measurable = 0;
    while (measurable < wordEnds.size() && wordEnds[measurable] > 1)
        ++measurable;
    const auto fitsPrefix = [&](std::u16string::size_type length) { return fits(line.substr(0, length)); };

    std::u16string::size_type length = 0;
    // The first word end that fits: everything shorter fits as well. A page
    // line holds a few words of a paragraph that may be pages long, and each
    // measurement lays its candidate out: so the search starts at the
    // expected length (else at the shortest candidate), steps away from it in
    // growing strides until it has the boundary between two candidates, and
    // halves that bracket. Near a good guess that is two measurements.
    std::size_t low = 0;
    std::size_t high = measurable;
    if (measurable > 0) {
        std::size_t start = measurable - 1;
        if (expected > 0) {
            start = 0;
            while (start < measurable - 1 && wordEnds[start] > expected)
                ++start;
        }
        std::size_t stride = 1;
        if (fitsPrefix(wordEnds[start])) {
            // The boundary is at start or among the longer candidates before it.
            high = start;
            while (high > 0) {
                const std::size_t probe = high > stride ? high - stride : 0;
                stride *= 2;
                if (!fitsPrefix(wordEnds[probe])) {
                    low = probe + 1;
                    break;
                }
                high = probe;
            }
        } else {
            // The boundary is among the shorter candidates after start.
            low = start + 1;
            while (low < measurable) {
                const std::size_t probe = std::min(start + stride, measurable - 1);
                stride *= 2;
                if (fitsPrefix(wordEnds[probe])) {
                    high = probe;
                    break;
                }
                low = probe + 1;
            }
        }
    }
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (fitsPrefix(wordEnds[middle]))
            high = middle;
        else
            low = middle + 1;
    }
    if (low < measurable) {
        length = wordEnds[low];
    } else if (measurable < wordEnds.size()) {
        length = wordEnds[measurable];
    } else {
        // The first word alone is too wide: the longest part of it that fits, at least one unit.
        const std::u16string::size_type word = wordEnds.back();
        std::u16string::size_type fitting = 1;
        std::u16string::size_type top = word - 1;
        while (fitting < top) {
            const std::u16string::size_type middle = (fitting + top + 1) / 2;
            if (fitsPrefix(middle))
                fitting = middle;
            else
                top = middle - 1;
        }
        length = fitting;
    }

    while (length < text.size() && text[length] == u' ')
        ++length;
    return static_cast<unsigned>(length);
}

} // namespace backend
} // namespace print

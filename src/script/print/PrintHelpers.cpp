/*
 * Turns a percentage Scale into its share of a reference; 50 of 2000 gives 1000.
 */
#include "script/print/PrintHelpers.h"

namespace print {
namespace helper {

int Scale::resolve(int reference) const
{
    if (unit != UNIT_PERCENT)
        return value;
    return static_cast<int>(static_cast<unsigned>(value) * static_cast<unsigned>(reference)) / 100;
}

} // namespace helper
} // namespace print

#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

// How a table view sizes its columns: per column a mode and a value.
//  fixed:   the value is the width in pixels;
//  minimum: the header's minimum section size (the value is ignored);
//  percent: the value is a percentage of the width left over once the fixed
//           and minimum columns are placed.
// A column without an entry is sized as minimum.
namespace ColumnWidthMap {

enum Mode
{
    Fixed = 0,
    Minimum = 1,
    Percent = 2
};

using Map = QMap<int, QPair<int, int>>;

// The widths of sections 0 .. hidden.size()-1 for a view that has available
// pixels for its columns. Hidden sections are skipped and get -1. Percent
// columns get value * rest / 100 in whole pixels (truncated), rest being
// what the other visible columns leave of available (never below 0).
QVector<int> compute(const Map& map, const QVector<bool>& hidden, int minimumSize, int available);

// Widths in proportion to weights that add up to total, none below its
// minimum: a column whose share would be narrower than its minimum gets the
// minimum and the others share what is left, in their proportions. Where the
// minimums alone need more than total, the plain shares stand.
QVector<int> shareWithMinimums(const QVector<int>& weights, const QVector<int>& minimums, int total);

// Widths in steps: each step gives every column up to the width it names
// there (steps never name less than the step before), as far as total
// reaches; where a step asks more than is left, what is left goes to its
// columns in proportion to what each still asks. What remains after the
// last step is shared in proportion to the last step's widths.
QVector<int> shareInSteps(const QVector<QVector<int>>& steps, int total);

// The widest column a stored width gives: as wide as the widest screens.
constexpr int MaximumStoredWidth = 7680;
// A stored width of a column the user never sized: it shares the room.
constexpr int NotSized = 0;

// Pixel widths kept in the settings, each held to minimumSize ..
// MaximumStoredWidth (a text that is no number reads as 0): a store written
// elsewhere may hold widths no dialog can show, whose sum overflows. The
// number 0 itself stays NotSized.
QList<int> storedWidths(const QStringList& texts, int minimumSize);

} // namespace ColumnWidthMap

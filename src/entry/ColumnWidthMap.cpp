/*
 * Turns column rules and settings texts into pixel widths. Each splitter first places what a
 * column must have (a fixed width, a minimum or a step target) and then hands out what is left in
 * proportion, truncating each share to whole pixels.
 */
#include "entry/ColumnWidthMap.h"

#include "common/CBtSettings.h"

namespace ColumnWidthMap {

QVector<int> compute(const Map& map, const QVector<bool>& hidden, int minimumSize, int available)
{
    const int count = hidden.size();
    QVector<int> widths(count, -1);
    int rest = available;
    for (int section = 0; section < count; ++section) {
        if (hidden.at(section))
            continue;
        // A column missing from the map reads as Minimum; percent columns wait for the second
        // pass, once rest is known.
        const QPair<int, int> entry = map.value(section, qMakePair(int(Minimum), 0));
        if (entry.first == Percent)
            continue;
        const int width = entry.first == Fixed ? entry.second : minimumSize;
        widths[section] = width;
        rest -= width;
    }
    for (int section = 0; section < count; ++section) {
        if (hidden.at(section))
            continue;
        const QPair<int, int> entry = map.value(section, qMakePair(int(Minimum), 0));
        // rest goes negative when the other columns overfill available, and the percent columns
        // then get 0. Example: available 500, one fixed column of 100 and one minimum of 50 leave
        // rest 350, so 40 percent gives 140.
        if (entry.first == Percent)
            widths[section] = qMax(0, entry.second * rest / 100);
    }
    return widths;
}

QVector<int> shareWithMinimums(const QVector<int>& weights, const QVector<int>& minimums, int total)
{
    const int count = weights.size();
    // Where the minimums alone need more than there is, the plain shares
    // stand: no column can then be given its room without a scroll bar.
    qint64 needed = 0;
    for (int i = 0; i < count; ++i)
        needed += minimums.value(i);
    if (needed > total) {
        qint64 weightSum = 0;
        for (int weight : weights)
            weightSum += qMax(0, weight);
        QVector<int> widths(count, 0);
        for (int i = 0; i < count && weightSum > 0; ++i)
            widths[i] = int(qMax(0, weights.at(i)) * qint64(total) / weightSum);
        return widths;
    }
    QVector<bool> atMinimum(count, false);
    qint64 rest = total;
    qint64 weightSum = 0;
    // A column whose share falls below its minimum is pinned to it and the shares are worked out
    // again, until a round pins none; a pinned column stays pinned, so the loop ends. Example:
    // weights 1 and 3, minimums 40 and 0, total 100: shares 25 and 75, the first is pinned to 40
    // and the second gets 60.
    for (bool changed = true; changed;) {
        changed = false;
        rest = total;
        weightSum = 0;
        for (int i = 0; i < count; ++i) {
            if (atMinimum.at(i))
                rest -= minimums.value(i);
            else
                weightSum += qMax(0, weights.at(i));
        }
        for (int i = 0; i < count; ++i) {
            if (atMinimum.at(i))
                continue;
            const qint64 share = weightSum > 0 ? qMax(0, weights.at(i)) * rest / weightSum : 0;
            if (share < minimums.value(i)) {
                atMinimum[i] = true;
                changed = true;
            }
        }
    }
    QVector<int> widths(count);
    for (int i = 0; i < count; ++i)
        widths[i] = atMinimum.at(i) ? minimums.value(i)
                                    : int(weightSum > 0 ? qMax(0, weights.at(i)) * rest / weightSum : 0);
    return widths;
}

QVector<int> shareInSteps(const QVector<QVector<int>>& steps, int total)
{
    const int count = steps.isEmpty() ? 0 : steps.first().size();
    QVector<int> widths(count, 0);
    qint64 rest = qMax(0, total);
    for (const QVector<int>& step : steps) {
        QVector<qint64> asked(count, 0);
        qint64 sum = 0;
        for (int i = 0; i < count; ++i) {
            asked[i] = qMax(0, step.value(i) - widths.at(i));
            sum += asked.at(i);
        }
        // A step that fits is granted whole and its cost leaves rest; the first step that does not
        // fit shares rest by what each column still asks, and the function returns. Example:
        // widths 0, step 50 and 50, rest 60: sum 100, each gets 30.
        if (sum <= rest) {
            for (int i = 0; i < count; ++i)
                widths[i] += int(asked.at(i));
            rest -= sum;
            continue;
        }
        for (int i = 0; i < count; ++i)
            widths[i] += int(asked.at(i) * rest / sum);
        return widths;
    }
    qint64 weightSum = 0;
    for (int i = 0; !steps.isEmpty() && i < count; ++i)
        weightSum += qMax(0, steps.last().value(i));
    for (int i = 0; weightSum > 0 && i < count; ++i)
        widths[i] += int(qMax(0, steps.last().value(i)) * rest / weightSum);
    return widths;
}

QList<int> storedWidths(const QStringList& texts, int minimumSize)
{
    QList<int> widths;
    widths.reserve(texts.size());
    for (const QString& text : texts) {
        bool number = false;
        // Only the number 0, with spaces allowed around it, stays NotSized; every other text is
        // held to minimumSize .. MaximumStoredWidth.
        if (text.trimmed().toLongLong(&number) == NotSized && number)
            widths.append(NotSized);
        else
            widths.append(CBtSettings::boundedInt(text, minimumSize, MaximumStoredWidth));
    }
    return widths;
}

} // namespace ColumnWidthMap

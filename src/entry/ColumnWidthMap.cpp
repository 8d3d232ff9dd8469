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
        if (entry.first == Percent)
            widths[section] = qMax(0, entry.second * rest / 100);
    }
    return widths;
}

QList<int> storedWidths(const QStringList& texts, int minimumSize)
{
    QList<int> widths;
    widths.reserve(texts.size());
    for (const QString& text : texts)
        widths.append(CBtSettings::boundedInt(text, minimumSize, MaximumStoredWidth));
    return widths;
}

} // namespace ColumnWidthMap

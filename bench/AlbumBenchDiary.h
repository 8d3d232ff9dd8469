#pragma once

#include "LargeDiaryGenerator.h"

#include "document/MXVAllEntryTableModel.h"

#include <QList>
#include <QStringList>

// The diary of the photo album benchmarks: 1,000 photos taken from
// 4000 x 3000 pictures over 200 reports, unless a report count is given.
namespace AlbumBenchDiary {

inline LargeDiaryGenerator::Arguments arguments(const QStringList& args)
{
    LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(args, {QStringLiteral("--rounds")});
    bool countGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i).startsWith(QLatin1String("--")))
            ++i;
        else
            countGiven = true;
    }
    if (!countGiven)
        parsed.options.reports = 200;
    parsed.options.photos = 1000;
    parsed.options.pictureSize = QSize(4000, 3000);
    return parsed;
}

// The ids of every report of the list, in list order.
inline QList<int> reportIds(MXVAllEntryTableModel* entries)
{
    QList<int> ids;
    for (int row = 0; row < entries->rowCount(); ++row)
        ids << entries->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    return ids;
}

} // namespace AlbumBenchDiary

/*
 * Arithmetic for the time records of a staffing row. It covers one record's man-hours, the sum of
 * person counts, and the distinct person types as text.
 */
#include "entry/TimeRecordingHours.h"

#include <QTime>

namespace TimeRecordingHours {

QVariant rowHours(const QVariant& persons, const QVariant& from, const QVariant& to, const QVariant& breaks)
{
    if (persons.isNull() || !from.isValid() || !to.isValid())
        return QVariant();
    const QTime start = from.toTime();
    const QTime end = to.toTime();
    if (!start.isValid() || !end.isValid())
        return QVariant();
    int seconds = start.secsTo(end);
    // Example: 22:00 to 06:00 gives −28800 s, plus 86400 is 57600 s, so 16 h; 08:00 to 16:30 with
    // a 30-minute break and 3 persons gives (8.5 − 0.5) × 3 = 24.
    if (seconds < 0)
        seconds += 86400;
    double hours = seconds / 3600.0;
    if (!breaks.isNull())
        hours -= breaks.toInt() / 60.0;
    return hours * persons.toInt();
}

int sumPersons(const QList<QVariant>& counts)
{
    int sum = 0;
    for (const QVariant& count : counts) {
        bool ok = false;
        const int value = count.toInt(&ok);
        // A count whose text is no number fails the conversion and is skipped rather than added as
        // 0.
        if (!count.isNull() && ok)
            sum += value;
    }
    return sum;
}

QString collectPersonTypes(const QStringList& types)
{
    QStringList distinct;
    for (const QString& type : types) {
        if (!type.isEmpty() && !distinct.contains(type))
            distinct << type;
    }
    // No type at all is an empty text, as in a new staffing row: never null.
    return distinct.isEmpty() ? QStringLiteral("") : distinct.join(QStringLiteral(", "));
}

} // namespace TimeRecordingHours

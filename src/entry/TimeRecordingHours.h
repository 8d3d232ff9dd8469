#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The arithmetic of the time records of a staffing row.
namespace TimeRecordingHours {

// Man-hours of one record: persons × (to − from − breaks), the span taken
// across midnight when to lies before from. Neither rounded nor clamped: a
// break longer than the span gives negative hours. A null variant when the
// persons are missing or a time is missing or not a valid time.
QVariant rowHours(const QVariant& persons, const QVariant& from, const QVariant& to, const QVariant& breaks);

// The sum of the person counts that hold a number.
int sumPersons(const QList<QVariant>& counts);

// The non-empty person types in order, each once, joined by ", ".
QString collectPersonTypes(const QStringList& types);

} // namespace TimeRecordingHours

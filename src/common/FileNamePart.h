#pragma once

#include <QString>

// A text made fit to be part of a proposed file name: path separators and
// control characters become "_", so the name stays in the folder it is proposed for.
QString fileNamePart(const QString& text);

// As fileNamePart, and no ".." either: a part of a name taken from a report,
// which reports from the mobile app may fill with any text.
QString cleanPart(const QString& text);

// The report number up to its digits and an index letter right after them
// ("012 (Entwurf)" gives "012", "12a (Entwurf)" gives "12a"); empty for a
// number that does not begin with a digit.
QString numberPart(const QString& number);

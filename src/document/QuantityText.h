#pragma once

#include <QLocale>
#include <QString>

// A stored quantity as the printouts and exports show it: a text that reads as
// a number as a whole and holds a decimal point is written by the default
// locale with two decimals ("2.25" gives "2,25" under a German locale); any
// other text stays as stored: a whole number ("3"), "ca. 5", "1.5-2".
inline QString quantityText(const QString& stored)
{
    if (!stored.contains(QLatin1Char('.')))
        return stored;
    bool isNumber = false;
    const double value = QLocale::c().toDouble(stored, &isNumber);
    return isNumber ? QLocale().toString(value, 'f', 2) : stored;
}

#pragma once

#include <QLocale>
#include <QString>

// A number as the program's German messages write it, grouped by dots
// ("100.000"), whatever the user's locale.
inline QString germanNumber(qint64 number)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(number);
}

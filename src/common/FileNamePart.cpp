/*
 * Filters text for proposed file names: cleanPart runs fileNamePart first and then drops dot
 * pairs, while numberPart trims a report number to its leading digits and at most one following
 * character.
 */
#include "common/FileNamePart.h"

QString fileNamePart(const QString& text)
{
    QString part = text;
    for (QChar& c : part) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return part;
}

QString cleanPart(const QString& text)
{
    QString part = fileNamePart(text);
    while (part.contains(QLatin1String("..")))
        part.replace(QLatin1String(".."), QLatin1String("_"));
    return part;
}

QString numberPart(const QString& number)
{
    int digits = 0;
    while (digits < number.size() && number.at(digits).isDigit())
        ++digits;
    if (digits == 0)
        return QString();
    // With fewer than two characters after the digits the number is returned whole, so "12" and
    // "12a" stay as they are.
    if (number.size() - digits < 2)
        return number;
    if (number.at(digits) == QLatin1Char(' '))
        return number.left(digits);
    return number.left(digits + 1);
}

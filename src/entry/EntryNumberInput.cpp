/*
 * Converts between a report number text and the dialogs' number and letter values. The width taken
 * from the document drives the padding, the maximum, and how many characters count as digits.
 */
#include "entry/EntryNumberInput.h"

#include "document/MXVDocument.h"

namespace EntryNumberInput {

int numberWidth(const MXVDocument* document)
{
    if (!document)
        return 3;
    return document->getEntryNumberDigitCount(0);
}

int maximumFor(int width)
{
    if (width <= 3)
        return 999;
    if (width == 4)
        return 9999;
    return 99999;
}

QString numberText(int value, int width)
{
    // Example: value 7 with width 3 gives 007; a width of -1 is clamped to 0, so there is no
    // padding.
    return QStringLiteral("%1").arg(value, qMax(width, 0), 10, QLatin1Char('0'));
}

int numberValue(const QString& number, int width)
{
    QString digits = number;
    // Example: 012b at width 3 drops the b and reads 12.
    if (digits.size() > width)
        digits.chop(1);
    return int(digits.toUInt());
}

int letterValue(QChar letter)
{
    if ((letter.unicode() & 0xff) == 0)
        return 0;
    return int(letter.unicode()) - 96;
}

QChar letterOf(int value)
{
    if (value >= 1 && value <= 26)
        return QChar(value + 96);
    return QChar();
}

int plainNumberValue(const QString& number)
{
    bool ok = false;
    const uint value = number.toUInt(&ok);
    return ok ? int(value) : 0;
}

} // namespace EntryNumberInput

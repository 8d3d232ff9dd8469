#include "entry/CBtTimeValidator.h"

namespace {

// Value of a run of decimal digits (any script). Leading zeros are fine, so no
// limit on the length; the value is capped, since only 0..59 matters here.
bool digitsValue(const QString& text, int& value)
{
    if (text.isEmpty())
        return false;
    value = 0;
    for (const QChar c : text) {
        const int digit = c.digitValue();
        if (!c.isDigit() || digit < 0)
            return false;
        if (value < 1000)
            value = value * 10 + digit;
    }
    return true;
}

bool splitTime(const QString& text, int& hours, int& minutes)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    QString hourPart = colon < 0 ? text : text.left(colon);
    QString minutePart = colon < 0 ? QString() : text.mid(colon + 1);
    // Digits typed without a colon fill the hours, then the minutes, as the
    // field shows them: "1630" is 16:30, "0730" is 07:30, "7" is 07:00.
    if (colon < 0) {
        if (text.size() > 4)
            return false;
        hourPart = text.left(2);
        minutePart = text.mid(2);
    }

    if (!digitsValue(hourPart, hours) || hours > 23)
        return false;
    if (minutePart.isEmpty()) {
        minutes = 0;
        return true;
    }
    return digitsValue(minutePart, minutes) && minutes <= 59;
}

} // namespace

CBtTimeValidator::CBtTimeValidator(QObject* parent) : QValidator(parent) {}

QValidator::State CBtTimeValidator::validate(QString& input, int& position) const
{
    Q_UNUSED(position);
    if (input.isEmpty())
        return Acceptable;
    int hours = 0;
    int minutes = 0;
    return splitTime(input, hours, minutes) ? Acceptable : Invalid;
}

bool CBtTimeValidator::readTime(const QString& text, int& hours, int& minutes)
{
    if (text.isEmpty())
        return false;
    return splitTime(text, hours, minutes);
}

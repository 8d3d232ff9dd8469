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

// The value of two digits of text from index at.
int pairValue(const QString& text, int at)
{
    return text.at(at).digitValue() * 10 + text.at(at + 1).digitValue();
}

// Digits typed without a colon: one or two are the hour, three are H MM and
// four HH MM ("615" is 06:15, "1630" is 16:30).
QValidator::State readDigits(const QString& text, int& hours, int& minutes)
{
    int value = 0;
    if (!digitsValue(text, value) || text.size() > 4)
        return QValidator::Invalid;
    minutes = 0;
    switch (text.size()) {
    case 1:
        hours = value;
        return QValidator::Acceptable;
    case 2:
        hours = value;
        if (hours <= 23)
            return QValidator::Acceptable;
        // Still on the way to H MM ("61" becomes 6:15).
        return text.at(1).digitValue() <= 5 ? QValidator::Intermediate : QValidator::Invalid;
    case 3:
        hours = text.at(0).digitValue();
        minutes = pairValue(text, 1);
        if (minutes <= 59)
            return QValidator::Acceptable;
        // Still on the way to HH MM ("163" becomes 16:35).
        return pairValue(text, 0) <= 23 && text.at(2).digitValue() <= 5 ? QValidator::Intermediate
                                                                        : QValidator::Invalid;
    default:
        hours = pairValue(text, 0);
        minutes = pairValue(text, 2);
        return hours <= 23 && minutes <= 59 ? QValidator::Acceptable : QValidator::Invalid;
    }
}

QValidator::State splitTime(const QString& text, int& hours, int& minutes)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return readDigits(text, hours, minutes);
    const QString minutePart = text.mid(colon + 1);
    if (!digitsValue(text.left(colon), hours) || hours > 23)
        return QValidator::Invalid;
    if (minutePart.isEmpty()) {
        minutes = 0;
        return QValidator::Acceptable;
    }
    return digitsValue(minutePart, minutes) && minutes <= 59 ? QValidator::Acceptable : QValidator::Invalid;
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
    return splitTime(input, hours, minutes);
}

bool CBtTimeValidator::readTime(const QString& text, int& hours, int& minutes)
{
    if (text.isEmpty())
        return false;
    return splitTime(text, hours, minutes) == Acceptable;
}

/*
 * Wraps the application's default QSettings with static helpers that each open their own store,
 * report failure through a bool, and hold stored numbers of any length to an int range.
 * wholeNumber is the parser that all the clamping relies on.
 */
#include "common/CBtSettings.h"

#include <QRegularExpression>

#include <limits>

CBtSettings::CBtSettings(QObject* parent) : QSettings(parent) {}

bool CBtSettings::readValue(const QString& key, QVariant& value)
{
    value = QVariant();
    CBtSettings settings;
    if (!settings.contains(key))
        return false;
    value = settings.value(key);
    // Status is checked after the read, so a store reporting an error returns false even though
    // value may already hold something.
    return settings.status() == QSettings::NoError;
}

bool CBtSettings::writeValue(const QString& key, const QVariant& value)
{
    CBtSettings settings;
    settings.setValue(key, value);
    // The store only learns about a failed write when it writes the file.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int CBtSettings::readBoundedInt(const QString& key, int fallback, int lowest, int highest)
{
    QVariant value;
    if (!readValue(key, value))
        return fallback;
    return boundedInt(value, lowest, highest);
}

int CBtSettings::boundedInt(const QVariant& value, int lowest, int highest)
{
    qlonglong number = 0;
    // The return value is ignored on purpose: an overflow already yields the end of the range on
    // its side, which qBound then clamps. For example, "99999999999999999999" becomes the largest
    // qlonglong and then highest.
    wholeNumber(value.toString(), number);
    return int(qBound(qlonglong(lowest), number, qlonglong(highest)));
}

bool CBtSettings::wholeNumber(const QString& text, qlonglong& number)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    number = trimmed.toLongLong(&ok);
    if (ok)
        return true;
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    // Text that is not plain digits counts as 0 and succeeds; text made only of digits that
    // toLongLong rejected has gone past 64 bits.
    if (!digits.match(trimmed).hasMatch()) {
        number = 0;
        return true;
    }
    number = trimmed.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                  : std::numeric_limits<qlonglong>::max();
    return false;
}

int CBtSettings::beginReadPresentArray(QSettings& settings, const QString& array)
{
    settings.beginGroup(array);
    const int present = settings.childGroups().size();
    settings.endGroup();
    // endGroup must come first because beginReadArray opens its own group. For example, a stored
    // size of 1000000 with 3 entry groups present returns 3.
    return qMin(settings.beginReadArray(array), present);
}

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
    bool number = false;
    qlonglong stored = value.toLongLong(&number);
    if (!number) {
        // Digits beyond 64 bits are still a number, past the range on its side.
        const QString text = value.toString().trimmed();
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        stored = !digits.match(text).hasMatch()      ? 0
                 : text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                     : std::numeric_limits<qlonglong>::max();
    }
    return int(qBound(qlonglong(lowest), stored, qlonglong(highest)));
}

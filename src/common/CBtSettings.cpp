#include "common/CBtSettings.h"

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

#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// The program's settings store (the application's default QSettings) with
// read and write helpers that report whether the store could be used.
class CBtSettings : public QSettings
{
    Q_OBJECT

public:
    explicit CBtSettings(QObject* parent = nullptr);

    // value becomes invalid first. False when the key is missing or the store
    // reports an error; true with the stored value otherwise.
    static bool readValue(const QString& key, QVariant& value);

    // Stores the value and writes the store out. False when the store could not
    // be written, so a lost value is never reported as stored.
    static bool writeValue(const QString& key, const QVariant& value);
};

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

    // A stored whole number held to lowest .. highest, a number past 32 or 64
    // bits as well; fallback when the key is missing, and 0 (held likewise)
    // when it holds no number, as a plain read gives. For numbers the program
    // builds names, loops or pixels from, which a store written elsewhere may
    // hold at any size.
    static int readBoundedInt(const QString& key, int fallback, int lowest, int highest);
    // The same for a value already read.
    static int boundedInt(const QVariant& value, int lowest, int highest);
    // QSettings::beginReadArray with the size held to the entries present: a
    // size written elsewhere may claim billions that a loop would fetch.
    static int beginReadPresentArray(QSettings& settings, const QString& array);

    // A settings text as a whole number: true with the number, and with 0 for
    // a text that is no number; false for digits past 64 bits, number then
    // being the end of the range on their side.
    static bool wholeNumber(const QString& text, qlonglong& number);
};

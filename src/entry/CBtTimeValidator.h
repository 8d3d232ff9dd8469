#pragma once

#include <QValidator>

// Lets through what can still become a time of day on a 24-hour clock: "h",
// "h:m", or digits alone (one or two the hour, three H MM, four HH MM).
// Digits on the way to a time ("61" before "615") are Intermediate.
class CBtTimeValidator : public QValidator
{
    Q_OBJECT

public:
    explicit CBtTimeValidator(QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;

    // Reads "h" or "h:m" (an empty minute part counts as 0). False for an empty
    // text and for anything validate() refuses.
    static bool readTime(const QString& text, int& hours, int& minutes);
};

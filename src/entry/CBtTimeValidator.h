#pragma once

#include <QValidator>

// Lets through what can still become a time of day "h" or "h:m" on a 24-hour
// clock. Never answers Intermediate, so a half-typed wrong value cannot stay.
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

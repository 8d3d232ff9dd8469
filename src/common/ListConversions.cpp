/*
 * Converts element by element in both directions, keeping order and count, so a round trip from
 * ints gives back the same list.
 */
#include "common/ListConversions.h"

QStringList intListToStringList(const QList<int>& numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (const int number : numbers)
        texts.append(QString::number(number));
    return texts;
}

QList<int> stringListToIntList(const QStringList& texts)
{
    QList<int> numbers;
    numbers.reserve(texts.size());
    for (const QString& text : texts)
        numbers.append(text.toInt(nullptr, 10));
    return numbers;
}

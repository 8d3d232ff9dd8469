#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Numbers in decimal and back; a text that is not a number gives 0.
QStringList intListToStringList(const QList<int>& numbers);
QList<int> stringListToIntList(const QStringList& texts);

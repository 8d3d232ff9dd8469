#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The small button inside a completer field that opens its suggestion list.
QToolButton* createCompleterButton(QWidget* parent);

// The characters after which typing closes the suggestion popup.
bool isEndOfWordCharacter(const QString& text);

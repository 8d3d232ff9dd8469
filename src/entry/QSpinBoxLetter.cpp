#include "entry/QSpinBoxLetter.h"

QSpinBoxLetter::QSpinBoxLetter(QWidget* parent) : QSpinBox(parent) {}

QString QSpinBoxLetter::textFromValue(int value) const
{
    if (value == 0)
        return QString();
    return QString(QChar(value + 96));
}

int QSpinBoxLetter::valueFromText(const QString& text) const
{
    if (text.isEmpty() || text.at(0).isNull())
        return 0;
    // Characters outside Latin-1 count as the byte 0; the byte is read signed.
    return int(static_cast<signed char>(text.at(0).toLatin1())) - 96;
}

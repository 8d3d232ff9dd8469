/*
 * Lets the spin box accept any whole number the user types, and clamps it to the range only when
 * the text is turned into a value.
 */
#include "print/CBtClampingSpinBox.h"

CBtClampingSpinBox::CBtClampingSpinBox(QWidget* parent) : QSpinBox(parent) {}

QString CBtClampingSpinBox::number(const QString& text) const
{
    QString n = text;
    // The prefix and suffix are stripped only where they actually stand at the start or end of the
    // text.
    if (!prefix().isEmpty() && n.startsWith(prefix()))
        n.remove(0, prefix().size());
    if (!suffix().isEmpty() && n.endsWith(suffix()))
        n.chop(suffix().size());
    return n.trimmed();
}

QValidator::State CBtClampingSpinBox::validate(QString& input, int& pos) const
{
    const QString n = number(input);
    // An empty field or a lone sign is Intermediate, so the user can go on typing.
    if (n.isEmpty() || n == QLatin1String("-") || n == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    n.toLongLong(&ok);
    if (ok)
        return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

int CBtClampingSpinBox::valueFromText(const QString& text) const
{
    bool ok = false;
    const qlonglong typed = number(text).toLongLong(&ok);
    if (!ok)
        return QSpinBox::valueFromText(text);
    // Example: with a range of 0 to 100, typing 250 is Acceptable and yields 100, and typing -5
    // yields 0. Bounding in 64 bits before the cast to int keeps large numbers from wrapping.
    return int(qBound(qlonglong(minimum()), typed, qlonglong(maximum())));
}

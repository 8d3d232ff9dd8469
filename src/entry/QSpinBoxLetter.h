#pragma once

#include <QSpinBox>

// A spin box for a report's index letter: the values 1 to 26 show as the
// letters a to z, 0 as an empty field.
class QSpinBoxLetter : public QSpinBox
{
    Q_OBJECT

public:
    explicit QSpinBoxLetter(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
};

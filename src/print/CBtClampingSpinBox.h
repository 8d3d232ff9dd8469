#pragma once

#include <QSpinBox>

// A spin box that takes any whole number typed into it and holds it at the
// range limits, where the plain spin box refuses the key that leaves the range.
class CBtClampingSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CBtClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;

private:
    // The typed number without prefix and suffix.
    QString number(const QString& text) const;
};

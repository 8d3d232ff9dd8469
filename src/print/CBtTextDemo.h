#pragma once

#include <QLineEdit>

// A line of sample text in a print font: it can be looked at, not edited,
// focused or selected.
class CBtTextDemo : public QLineEdit
{
    Q_OBJECT

public:
    explicit CBtTextDemo(QWidget* parent = nullptr);
    explicit CBtTextDemo(const QString& text, QWidget* parent = nullptr);

public slots:
    void clear_selection();
};

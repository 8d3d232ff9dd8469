#pragma once

#include "entry/CBtCompanyComboBox.h"

// The address choices of the project data dialog: a plain list of persons and
// firms whose popup is as wide as its widest entry. Unlike the cell editor it
// does not open its list when it is shown and offers no "Neu..." entry.
class CBtCompanyComboBox4ProjectData : public CBtCompanyComboBox
{
    Q_OBJECT

public:
    explicit CBtCompanyComboBox4ProjectData(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

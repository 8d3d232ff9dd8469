#pragma once

#include "entry/MXVTableView.h"

// The address list and recipient tables of the e-mail dialog.
class MXVAdressTableView : public MXVTableView
{
    Q_OBJECT

public:
    explicit MXVAdressTableView(QWidget* parent = nullptr);
};

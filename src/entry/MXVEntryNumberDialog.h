#pragma once

#include "entry/EntryNumberDialogBase.h"

namespace Ui {
class MXVEntryNumberDialogClass;
}

// Changes the number of an existing report.
class MXVEntryNumberDialog : public EntryNumberDialogBase
{
    Q_OBJECT

public:
    // document gives the width of the diary's report numbers; without one the
    // width is 3 and setNumber() does nothing.
    explicit MXVEntryNumberDialog(QWidget* parent = nullptr, const MXVDocument* document = nullptr);
    ~MXVEntryNumberDialog() override;

private:
    Ui::MXVEntryNumberDialogClass* ui;
};

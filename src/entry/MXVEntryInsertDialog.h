#pragma once

#include "entry/EntryNumberDialogBase.h"

namespace Ui {
class MXVEntryInsertDialogClass;
}

// Asks for the number of a report entered later.
class MXVEntryInsertDialog : public EntryNumberDialogBase
{
    Q_OBJECT

public:
    // document gives the width of the diary's report numbers; without one the
    // width is 3 and setNumber() does nothing.
    explicit MXVEntryInsertDialog(QWidget* parent = nullptr, const MXVDocument* document = nullptr);
    ~MXVEntryInsertDialog() override;

private:
    Ui::MXVEntryInsertDialogClass* ui;
};

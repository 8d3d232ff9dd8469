#include "entry/MXVEntryNumberDialog.h"

#include "ui_MXVEntryNumberDialog.h"

#include "common/ScreenHelpers.h"

MXVEntryNumberDialog::MXVEntryNumberDialog(QWidget* parent, const MXVDocument* document)
    : EntryNumberDialogBase(parent, document), ui(new Ui::MXVEntryNumberDialogClass)
{
    ui->setupUi(this);
    initFields(ui->spinBoxNumber, ui->spinBoxLetter);
    // The prompt wraps: as high as its lines need at the form's width.
    resizeToShowWrappedText(this, width());
}

MXVEntryNumberDialog::~MXVEntryNumberDialog()
{
    delete ui;
}

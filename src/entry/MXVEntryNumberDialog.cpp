#include "entry/MXVEntryNumberDialog.h"

#include "ui_MXVEntryNumberDialog.h"

MXVEntryNumberDialog::MXVEntryNumberDialog(QWidget* parent, const MXVDocument* document)
    : EntryNumberDialogBase(parent, document), ui(new Ui::MXVEntryNumberDialogClass)
{
    ui->setupUi(this);
    initFields(ui->spinBoxNumber, ui->spinBoxLetter);
}

MXVEntryNumberDialog::~MXVEntryNumberDialog()
{
    delete ui;
}

/*
 * Builds the generated form, then hands its number and letter spin boxes to the base dialog; the
 * destructor frees the form.
 */
#include "entry/MXVEntryInsertDialog.h"

#include "ui_MXVEntryInsertDialog.h"

MXVEntryInsertDialog::MXVEntryInsertDialog(QWidget* parent, const MXVDocument* document)
    : EntryNumberDialogBase(parent, document), ui(new Ui::MXVEntryInsertDialogClass)
{
    ui->setupUi(this);
    initFields(ui->spinBoxNumber, ui->spinBoxLetter);
}

MXVEntryInsertDialog::~MXVEntryInsertDialog()
{
    delete ui;
}

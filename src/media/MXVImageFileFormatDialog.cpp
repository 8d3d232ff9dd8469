/*
 * On OK the first checked format option sets the code 1 to 4 and the dialog is accepted.
 */
#include "media/MXVImageFileFormatDialog.h"

#include "ui_MXVImageFileFormatDialog.h"

#include "common/ScreenHelpers.h"

MXVImageFileFormatDialog::MXVImageFileFormatDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::MXVImageFileFormatDialogClass)
{
    ui->setupUi(this);
    growToLayout(this);
}

MXVImageFileFormatDialog::~MXVImageFileFormatDialog()
{
    delete ui;
}

void MXVImageFileFormatDialog::on_pushButtonOK_clicked()
{
    // With no option checked the code keeps its previous value, so 1 when the dialog is new.
    if (ui->radioButtonFormatPNG->isChecked())
        m_fileFormat = 1;
    else if (ui->radioButtonFormatJPG->isChecked())
        m_fileFormat = 2;
    else if (ui->radioButton_FormatTIF->isChecked())
        m_fileFormat = 3;
    else if (ui->radioButtonFormatBMP->isChecked())
        m_fileFormat = 4;
    accept();
}

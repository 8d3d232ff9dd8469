#include "common/MXVFileExistsDialog.h"

#include "ui_MXVFileExistsDialog.h"

#include "common/ProgressBox.h"
#include "common/WaitCursor.h"

MXVFileExistsDialog::MXVFileExistsDialog(QWidget* parent, const QString& title, const QString& message)
    : QDialog(parent), ui(new Ui::MXVFileExistsDialogClass)
{
    ui->setupUi(this);
    // A title bar without close button: the user has to pick one of the answers (or Esc).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (!title.isEmpty())
        setWindowTitle(title);
    if (!message.isEmpty())
        ui->labelMessage->setText(message);
}

MXVFileExistsDialog::~MXVFileExistsDialog()
{
    delete ui;
}

int MXVFileExistsDialog::exec()
{
    // As every question: the normal pointer, and no progress box of the work over it.
    const CursorStandAside aside;
    const QuestionShown question;
    return QDialog::exec();
}

void MXVFileExistsDialog::on_pushButtonReplaceFile_clicked()
{
    m_forAll = ui->checkBoxForAll->isChecked();
    accept();
}

void MXVFileExistsDialog::on_pushButtonKeepFile_clicked()
{
    m_forAll = ui->checkBoxForAll->isChecked();
    reject();
}

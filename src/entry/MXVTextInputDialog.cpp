/*
 * Fills a one-line text dialog through setup() and returns the typed text through text(). OK
 * accepts and Cancel rejects. The line edit's regular-expression validator is created without a Qt
 * parent, so this class owns it: setup() swaps it and the destructor deletes it.
 */
#include "entry/MXVTextInputDialog.h"

#include "ui_MXVTextInputDialog.h"

#include <QRegExp>
#include <QRegExpValidator>

MXVTextInputDialog::MXVTextInputDialog(QWidget* parent) : QDialog(parent), ui(new Ui::MXVTextInputDialogClass)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

MXVTextInputDialog::~MXVTextInputDialog()
{
    delete m_validator;
    delete ui;
}

void MXVTextInputDialog::setup(const QString& title, const QIcon& icon, const QString& header,
                               const QString& label, const QString& text, int minimumWidth, int minimumHeight,
                               const QString& regExp)
{
    setWindowTitle(title);
    setWindowIcon(icon);
    ui->lblHeader->setText(header);
    ui->lblText->setText(label);
    ui->leText->setText(text);
    setMinimumSize(minimumWidth, minimumHeight);
    auto* validator = new QRegExpValidator(QRegExp(regExp), nullptr);
    ui->leText->setValidator(validator);
    // The old validator is deleted only after the line edit holds the new one, so the edit never
    // points at a freed validator. Calling setup() again leaves nothing behind.
    delete m_validator;
    m_validator = validator;
    resize(sizeHint());
}

QString MXVTextInputDialog::text() const
{
    return ui->leText->text();
}

void MXVTextInputDialog::on_pushButtonOK_clicked()
{
    accept();
}

void MXVTextInputDialog::on_pushButtonCancel_clicked()
{
    reject();
}

/*
 * Modal dialog that asks for the Dropbox authorisation code; askCode runs it and hands back the
 * trimmed code only when OK was pressed with a non-blank entry.
 */
#include "app/MXVDropboxAuthorizationDialog.h"

#include "ui_MXVDropboxAuthorizationDialog.h"

#include "common/MXVMessageBox.h"

#include <QIcon>

MXVDropboxAuthorizationDialog::MXVDropboxAuthorizationDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::MXVDropboxAuthorizationDialogClass)
{
    ui->setupUi(this);
    // Set after setupUi so the window shows only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/3 Synch/03-synchronisieren-dropbox-ein.ico")));
    ui->pbOk->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")));
    ui->pbCancel->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")));
    ui->leCode->setFixedSize(350, 22);
    connect(ui->pbOk, &QPushButton::clicked, this, &MXVDropboxAuthorizationDialog::slotOkClicked);
    connect(ui->pbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

MXVDropboxAuthorizationDialog::~MXVDropboxAuthorizationDialog()
{
    delete ui;
}

QString MXVDropboxAuthorizationDialog::enteredCode() const
{
    return ui->leCode->text();
}

void MXVDropboxAuthorizationDialog::slotOkClicked()
{
    // A code of only blanks counts as missing; after the warning the dialog stays open.
    if (ui->leCode->text().trimmed().isEmpty()) {
        MXVMessageBox::warning(this, tr("Fehler"), tr("Sie haben keinen Autorisierungs-Code eingegeben!"));
        return;
    }
    accept();
}

bool MXVDropboxAuthorizationDialog::askCode(QWidget* parent, QString& code)
{
    MXVDropboxAuthorizationDialog dialog(parent);
    // On cancel or close, code is left untouched and false is returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    code = dialog.enteredCode().trimmed();
    return true;
}

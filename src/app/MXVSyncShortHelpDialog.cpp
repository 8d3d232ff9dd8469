/*
 * Shows a guide text in a read-only field on a light grey page and closes with its one button.
 * setText and text() set and read that text as plain text.
 */
#include "app/MXVSyncShortHelpDialog.h"

#include "ui_MXVSyncShortHelpDialog.h"

#include <QPalette>

MXVSyncShortHelpDialog::MXVSyncShortHelpDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVSyncShortHelpDialogClass>())
{
    ui->setupUi(this);
    // A light grey page sets the guide apart from an editable text.
    QPalette palette = ui->teHelpText->palette();
    const QColor base(229, 229, 233);
    // All three colour groups get the grey, so the page keeps it while the window is inactive or
    // the field disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, base);
    ui->teHelpText->setPalette(palette);
    connect(ui->pbClose, &QPushButton::clicked, this, &MXVSyncShortHelpDialog::closeClicked);
}

MXVSyncShortHelpDialog::~MXVSyncShortHelpDialog() = default;

void MXVSyncShortHelpDialog::setText(const QString& text)
{
    // Plain text, so any markup in text is shown as it stands.
    ui->teHelpText->setPlainText(text);
}

QString MXVSyncShortHelpDialog::text() const
{
    return ui->teHelpText->toPlainText();
}

void MXVSyncShortHelpDialog::setTextMinimumSize(int width, int height)
{
    // Sets only the text field's minimum; the dialog grows around it.
    ui->teHelpText->setMinimumSize(width, height);
}

void MXVSyncShortHelpDialog::closeClicked()
{
    close();
}

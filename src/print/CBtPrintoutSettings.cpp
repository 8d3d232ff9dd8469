/*
 * Edits the four page margins of printouts. The constructor fills the spin boxes from the shared
 * print configuration. OK writes the boxes back into that configuration and saves it, Cancel
 * rejects without touching it, and Defaults only refills the boxes, so nothing is stored until OK.
 */
#include "print/CBtPrintoutSettings.h"

#include "print/CBtConfig.h"

#include "ui_CBtPrintoutSettings.h"

CBtPrintoutSettings::CBtPrintoutSettings(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::CBtPrintoutSettings>())
{
    ui->setupUi(this);

    const CBtConfig* config = CBtConfig::instance();
    ui->sbLeft->setValue(config->leftMargin);
    ui->sbRight->setValue(config->rightMargin);
    ui->sbTop->setValue(config->topMargin);
    ui->sbBottom->setValue(config->bottomMargin);

    connect(ui->pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pbOk, &QPushButton::clicked, this, &CBtPrintoutSettings::save_clicked);
    connect(ui->pbDefaults, &QPushButton::clicked, this, &CBtPrintoutSettings::default_clicked);
}

CBtPrintoutSettings::~CBtPrintoutSettings() = default;

void CBtPrintoutSettings::save_clicked()
{
    CBtConfig* config = CBtConfig::instance();
    // A value still being typed counts as the user sees it.
    for (QSpinBox* box : {ui->sbLeft, ui->sbRight, ui->sbTop, ui->sbBottom})
        box->interpretText();
    config->leftMargin = ui->sbLeft->value();
    config->rightMargin = ui->sbRight->value();
    config->topMargin = ui->sbTop->value();
    config->bottomMargin = ui->sbBottom->value();
    // The fields are set on the shared instance before save() is called, and accept() comes last,
    // so the dialog closes only after saving.
    config->save();
    accept();
}

void CBtPrintoutSettings::default_clicked()
{
    // Only the spin boxes change here; the configuration keeps its old margins unless OK follows.
    ui->sbLeft->setValue(DefaultLeft);
    ui->sbRight->setValue(DefaultRight);
    ui->sbTop->setValue(DefaultTop);
    ui->sbBottom->setValue(DefaultBottom);
}

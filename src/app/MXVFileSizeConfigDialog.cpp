/*
 * Edits the file-size limit in MB that the label describes. Each time the dialog appears, the spin
 * box shows the stored limit. The default button only changes the spin box. OK writes the value
 * under MXVFileSizeDialog's settings key and closes the dialog, while cancel stores nothing.
 */
#include "app/MXVFileSizeConfigDialog.h"

#include "app/MXVFileSizeDialog.h"
#include "common/CBtSettings.h"
#include "common/MXVDialogLayout.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

MXVFileSizeConfigDialog::MXVFileSizeConfigDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Einstellungen Stammdaten Export"));
    setWindowIcon(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/10-einstellungen-stammdaten.ico")));

    auto* explanation = new QLabel(tr("Hier stellen Sie die Dateigröße ein, ab der beim Laden eine\n"
                                      "Aufforderung zum Anlegen einer Folgedatei angezeigt wird.\n"
                                      "Hiermit wird das übermäßige Anwachsen der Datei vermieden.\n"));
    explanation->setObjectName(QStringLiteral("lblExplanation"));

    m_spinBox = new QSpinBox;
    m_spinBox->setObjectName(QStringLiteral("spinBoxFileSize"));
    // From 0 up to the largest limit MXVFileSizeDialog allows, in steps of ten MB.
    m_spinBox->setRange(0, MXVFileSizeDialog::maximumLimitMB);
    m_spinBox->setSingleStep(10);
    // Only a starting value: showEvent replaces it with the stored limit each time the dialog is
    // shown.
    m_spinBox->setValue(MXVFileSizeDialog::defaultLimitMB);
    // Wide enough for about ten characters of the dialog's font.
    m_spinBox->setFixedWidth(10 * fontMetrics().horizontalAdvance(QLatin1Char('X')));

    auto* defaultButton = MXVDialogLayout::button(MXVDialogLayout::Default, QStringLiteral("pbDefault"));
    auto* okButton = MXVDialogLayout::button(MXVDialogLayout::Ok, QStringLiteral("pbOk"));
    auto* cancelButton = MXVDialogLayout::button(MXVDialogLayout::Cancel, QStringLiteral("pbCancel"));
    MXVDialogLayout::apply(this, nullptr, explanation,
                           MXVDialogLayout::valueRow(new QLabel(tr("Dateigröße (in MB):")), m_spinBox),
                           defaultButton, okButton, cancelButton);

    connect(defaultButton, &QPushButton::clicked, this, &MXVFileSizeConfigDialog::default_clicked);
    connect(okButton, &QPushButton::clicked, this, &MXVFileSizeConfigDialog::save_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void MXVFileSizeConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_spinBox->setValue(MXVFileSizeDialog::sizeLimitMB());
}

void MXVFileSizeConfigDialog::save_clicked()
{
    // The spin box range keeps the stored value between 0 and the maximum.
    CBtSettings::writeValue(QLatin1String(MXVFileSizeDialog::settingsKey), m_spinBox->value());
    accept();
}

void MXVFileSizeConfigDialog::default_clicked()
{
    // Nothing is stored until OK.
    m_spinBox->setValue(MXVFileSizeDialog::defaultLimitMB);
}

#include "app/MXVFileSizeConfigDialog.h"

#include "app/MXVFileSizeDialog.h"
#include "document/CBtSettings.h"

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
    m_spinBox->setRange(0, 2000);
    m_spinBox->setSingleStep(10);
    m_spinBox->setValue(MXVFileSizeDialog::defaultLimitMB);
    m_spinBox->setFixedWidth(10 * fontMetrics().horizontalAdvance(QLatin1Char('X')));

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(4, 20, 4, 10);
    sizeRow->addWidget(new QLabel(tr("Dateigröße (in MB):")));
    sizeRow->addWidget(m_spinBox);
    sizeRow->addStretch();

    auto* column = new QVBoxLayout;
    column->addWidget(explanation);
    column->addLayout(sizeRow);
    column->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(column);

    auto* defaultButton = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-standardeinstellungen.png")),
        tr("Standardeinstellung"));
    defaultButton->setObjectName(QStringLiteral("pbDefault"));
    auto* okButton =
        new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")), tr("OK"));
    okButton->setObjectName(QStringLiteral("pbOk"));
    auto* cancelButton = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"));
    cancelButton->setObjectName(QStringLiteral("pbCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaultButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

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
    CBtSettings::writeValue(QLatin1String(MXVFileSizeDialog::settingsKey), m_spinBox->value());
    accept();
}

void MXVFileSizeConfigDialog::default_clicked()
{
    m_spinBox->setValue(MXVFileSizeDialog::defaultLimitMB);
}

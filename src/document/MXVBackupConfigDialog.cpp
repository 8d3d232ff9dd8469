#include "document/MXVBackupConfigDialog.h"

#include "document/SettingsKeys.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

MXVBackupConfigDialog::MXVBackupConfigDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Datensicherung Backups"));
    setWindowIcon(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/09-einstellungen-texte-backup.ico")));

    m_okButton = new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")),
                                 tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_defaultButton = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-standardeinstellungen.png")),
        tr("Standardeinstellung"), this);
    m_defaultButton->setObjectName(QStringLiteral("defaultButton"));

    m_spinBox = new QSpinBox(this);
    m_spinBox->setObjectName(QStringLiteral("spinBox"));
    m_spinBox->setRange(0, MaximumNumberOfBackups);
    m_spinBox->setValue(DefaultNumberOfBackups);
    m_spinBox->setSingleStep(1);
    const int width = 7 * QFontMetrics(font()).horizontalAdvance(QStringLiteral("X"));
    m_spinBox->setMinimumWidth(width);
    m_spinBox->setMaximumWidth(width);

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(tr("Anzahl der Sicherungs-Dateien:"), this));
    valueRow->addWidget(m_spinBox);
    valueRow->addStretch();
    valueRow->setContentsMargins(4, 20, 4, 10);

    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(
        tr("Hier legen Sie fest, wieviele Backup-Dateien maximal erzeugt werden.\n"
           "Eine neue Backup-Datei wird immer dann erzeugt, wenn Sie das\nRivuvoroziz speichern.\n"
           "Sie dient der Wiederherstellung vorheriger Versionen durch\nUmbenennen der Dateiendung.\n"
           "Je höher die Anzahl, desto ältere Versionen können\n"
           "wiederhergestellt werden aber desto größer ist der Speicherbedarf.\n"),
        this));
    column->addLayout(valueRow);
    column->addStretch();
    auto* content = new QHBoxLayout;
    content->addLayout(column);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_defaultButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addLayout(buttonRow);

    connect(m_defaultButton, &QPushButton::clicked, this, &MXVBackupConfigDialog::default_clicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &MXVBackupConfigDialog::reject);
    connect(m_okButton, &QPushButton::clicked, this, &MXVBackupConfigDialog::save_clicked);
}

void MXVBackupConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Values beyond the range (from a settings exchange file) are clamped by the spin box.
    m_spinBox->setValue(
        QSettings().value(QLatin1String(SettingsKeys::NumberOfBackups), DefaultNumberOfBackups).toInt());
}

void MXVBackupConfigDialog::save_clicked()
{
    QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), m_spinBox->value());
    accept();
}

void MXVBackupConfigDialog::default_clicked()
{
    m_spinBox->setValue(DefaultNumberOfBackups);
}

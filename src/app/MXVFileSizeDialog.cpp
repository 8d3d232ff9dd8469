#include "app/MXVFileSizeDialog.h"

#include "document/CBtSettings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

MXVFileSizeDialog::MXVFileSizeDialog(QWidget* parent, const QString& message)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Datei-Information"));

    auto* messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("lblMessage"));

    m_checkBox = new QCheckBox;
    m_checkBox->setObjectName(QStringLiteral("checkBoxDontShowAgain"));
    auto* checkRow = new QHBoxLayout;
    checkRow->setContentsMargins(4, 20, 4, 10);
    checkRow->addWidget(m_checkBox);
    checkRow->addWidget(new QLabel(tr("für diese Datei nicht mehr anzeigen")));
    checkRow->addStretch();

    auto* column = new QVBoxLayout;
    column->addWidget(messageLabel);
    column->addLayout(checkRow);
    column->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(column);

    auto* okButton =
        new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")), tr("OK"));
    okButton->setObjectName(QStringLiteral("pbOk"));
    auto* cancelButton = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"));
    cancelButton->setObjectName(QStringLiteral("pbCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &MXVFileSizeDialog::ok_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &MXVFileSizeDialog::cancel_clicked);
}

void MXVFileSizeDialog::ok_clicked()
{
    m_dontShowAgain = m_checkBox->isChecked();
    m_okClicked = true;
    accept();
}

void MXVFileSizeDialog::cancel_clicked()
{
    m_dontShowAgain = m_checkBox->isChecked();
    m_okClicked = false;
    reject();
}

int MXVFileSizeDialog::fileSizeInMB(qint64 bytes)
{
    return int(bytes / 1024000);
}

int MXVFileSizeDialog::sizeLimitMB()
{
    QVariant value;
    if (!CBtSettings::readValue(QLatin1String(settingsKey), value))
        return defaultLimitMB;
    bool ok = false;
    const int limit = value.toInt(&ok);
    return ok ? limit : defaultLimitMB;
}

bool MXVFileSizeDialog::isAboveLimit(qint64 bytes, int limitMB)
{
    return fileSizeInMB(bytes) > limitMB;
}

QString MXVFileSizeDialog::messageText(int sizeMB)
{
    return tr("Diese Datei hat eine Größe von %1 MB.\nSie können eine Folgedatei anlegen, indem Sie die "
              "Stammdaten exportieren.")
        .arg(sizeMB);
}

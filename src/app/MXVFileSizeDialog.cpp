/*
 * Shows the notice for a large diary and holds the static size rules around it. Bytes become whole
 * MB, the stored limit is read with a fallback, and the comparison and message text are built for
 * the caller. The caller then reads the user's answer and the checkbox through the header's
 * getters.
 */
#include "app/MXVFileSizeDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVDialogLayout.h"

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
    auto* okButton = MXVDialogLayout::button(MXVDialogLayout::Ok, QStringLiteral("pbOk"));
    auto* cancelButton = MXVDialogLayout::button(MXVDialogLayout::Cancel, QStringLiteral("pbCancel"));
    MXVDialogLayout::apply(
        this, nullptr, messageLabel,
        MXVDialogLayout::valueRow(m_checkBox, new QLabel(tr("für diese Datei nicht mehr anzeigen"))), nullptr,
        okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, &MXVFileSizeDialog::ok_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &MXVFileSizeDialog::cancel_clicked);
}

void MXVFileSizeDialog::ok_clicked()
{
    // Both buttons record the checkbox, so declining the notice still switches it off for the
    // diary.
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
    // Integer division rounds down: 5,120,000 bytes give 5, and anything under 1,024,000 bytes
    // gives 0.
    return int(bytes / 1024000);
}

int MXVFileSizeDialog::sizeLimitMB()
{
    QVariant value;
    // A missing setting and one that is not an integer both fall back to defaultLimitMB.
    if (!CBtSettings::readValue(QLatin1String(settingsKey), value))
        return defaultLimitMB;
    bool ok = false;
    const int limit = value.toInt(&ok);
    return ok ? limit : defaultLimitMB;
}

bool MXVFileSizeDialog::isAboveLimit(qint64 bytes, int limitMB)
{
    // The comparison is strictly greater: at a limit of 100, a file of exactly 102,400,000 bytes
    // (100 MB) gets no notice.
    return fileSizeInMB(bytes) > limitMB;
}

QString MXVFileSizeDialog::messageText(int sizeMB)
{
    return tr("Diese Datei hat eine Größe von %1 MB.\nSie können eine Folgedatei anlegen, indem Sie die "
              "Stammdaten exportieren.")
        .arg(sizeMB);
}

/*
 * Edits the number of backup files kept, held in QSettings under SettingsKeys::NumberOfBackups.
 * The constructor builds the spin box and buttons and hands them to MXVDialogLayout. Each showing
 * loads the stored value into the spin box. OK writes the spin box value and accepts, Cancel
 * rejects without writing, and the default button changes only the spin box.
 */
#include "document/MXVBackupConfigDialog.h"

#include "common/MXVDialogLayout.h"
#include "common/SettingsKeys.h"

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

    m_okButton = MXVDialogLayout::button(MXVDialogLayout::Ok, QStringLiteral("okButton"), this);
    m_cancelButton = MXVDialogLayout::button(MXVDialogLayout::Cancel, QStringLiteral("cancelButton"), this);
    m_defaultButton =
        MXVDialogLayout::button(MXVDialogLayout::Default, QStringLiteral("defaultButton"), this);

    m_spinBox = new QSpinBox(this);
    m_spinBox->setObjectName(QStringLiteral("spinBox"));
    m_spinBox->setRange(0, MaximumNumberOfBackups);
    m_spinBox->setValue(DefaultNumberOfBackups);
    m_spinBox->setSingleStep(1);
    // Wide enough for about seven characters of the dialog font and fixed as both minimum and
    // maximum, so the layout never stretches it; with an X 8 pixels wide, the box is 56 pixels.
    const int width = 7 * QFontMetrics(font()).horizontalAdvance(QStringLiteral("X"));
    m_spinBox->setMinimumWidth(width);
    m_spinBox->setMaximumWidth(width);

    auto* text = new QLabel(
        tr("Hier legen Sie fest, wieviele Backup-Dateien maximal erzeugt werden.\n"
           "Eine neue Backup-Datei wird immer dann erzeugt, wenn Sie das\nRivuvoroziz speichern.\n"
           "Sie dient der Wiederherstellung vorheriger Versionen durch\nUmbenennen der Dateiendung.\n"
           "Je höher die Anzahl, desto ältere Versionen können\n"
           "wiederhergestellt werden aber desto größer ist der Speicherbedarf.\n"),
        this);
    MXVDialogLayout::apply(
        this, nullptr, text,
        MXVDialogLayout::valueRow(new QLabel(tr("Anzahl der Sicherungs-Dateien:"), this), m_spinBox),
        m_defaultButton, m_okButton, m_cancelButton);

    connect(m_defaultButton, &QPushButton::clicked, this, &MXVBackupConfigDialog::default_clicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &MXVBackupConfigDialog::reject);
    connect(m_okButton, &QPushButton::clicked, this, &MXVBackupConfigDialog::save_clicked);
}

// Reads the setting again on every showing, so a value left in the spin box after an earlier
// Cancel is not carried over; with nothing stored, the default of 4 is shown.
void MXVBackupConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Values beyond the range (from a settings exchange file) are clamped by the spin box.
    m_spinBox->setValue(
        QSettings().value(QLatin1String(SettingsKeys::NumberOfBackups), DefaultNumberOfBackups).toInt());
}

void MXVBackupConfigDialog::save_clicked()
{
    // The same default QSettings scope that showEvent reads from.
    QSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), m_spinBox->value());
    accept();
}

void MXVBackupConfigDialog::default_clicked()
{
    // Only the spin box changes; the stored setting stays as it is until OK.
    m_spinBox->setValue(DefaultNumberOfBackups);
}

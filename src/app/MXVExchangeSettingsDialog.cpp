/*
 * Runs the settings exchange chosen by the dialog's radio buttons: saving all settings to an .sxf
 * file, loading one, or restoring one from the application's local data folder. accept_clicked
 * picks the step. Only when that step reports success does it close the dialog, and after a load
 * it first reloads the print texts and print configuration; otherwise the dialog stays open.
 */
#include "app/MXVExchangeSettingsDialog.h"

#include "ui_MXVExchangeSettingsDialog.h"

#include "app/SettingsExchangeFile.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "print/CBtConfig.h"
#include "print/CBtTexts.h"

#include <QDir>
#include <QStandardPaths>

MXVExchangeSettingsDialog::MXVExchangeSettingsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVExchangeSettingsDialogClass>())
{
    ui->setupUi(this);
    connect(ui->pushButtonOk, &QPushButton::clicked, this, &MXVExchangeSettingsDialog::accept_clicked);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

MXVExchangeSettingsDialog::~MXVExchangeSettingsDialog() = default;

bool MXVExchangeSettingsDialog::saveSettings()
{
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::SaveFileName;
    request.caption = tr("Einstellungen speichern");
    request.directory = QDir::toNativeSeparators(MXVFileDialog::defaultDirectory());
    request.filter = tr("Settings Exchange Files (*.sxf)");
    request.defaultSuffix = QStringLiteral("sxf");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(this, request);
    // A cancelled save dialog passes an empty path on, and the result is whatever
    // writeSettingsExchangeFile returns for it.
    const QString path = answer.accepted ? answer.paths.value(0) : QString();
    return writeSettingsExchangeFile(path, this);
}

bool MXVExchangeSettingsDialog::loadSettings(bool restoreBackup)
{
    // Nothing is touched unless the user first agrees that existing settings will be overwritten.
    if (MXVMessageBox::question(this, tr("Einstellungen laden"),
                                tr("Vorhandene Einstellungen werden überschrieben und gehen verloren.\n"
                                   "Möchten Sie dennoch Einstellungen laden?"),
                                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;

    QString folder = MXVFileDialog::defaultDirectory();
    if (restoreBackup) {
        // Backups are looked for in the writable application-local data location; if that folder
        // does not exist, loading stops with an error before any file dialog.
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!QDir(folder).exists()) {
            MXVMessageBox::critical(this, tr("Fehler"),
                                    tr("Es existieren keine gespeicherten Einstellungen."));
            return false;
        }
    }
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::OpenFileName;
    request.caption = tr("Einstellungen laden");
    request.directory = QDir::toNativeSeparators(folder);
    request.filter = tr("Settings Exchange Files (*.sxf)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(this, request);
    const QString path = answer.accepted ? answer.paths.value(0) : QString();
    if (path.isEmpty())
        return false;
    // restoreBackup is passed through to the reader, which decides how the file replaces the
    // stored settings.
    return SettingsExchangeReader(this).read(path, restoreBackup);
}

void MXVExchangeSettingsDialog::accept_clicked()
{
    bool done = false;
    if (ui->radioButtonSave->isChecked()) {
        done = saveSettings();
    } else {
        // Any choice other than saving is a load; the restore button alone decides whether it
        // starts from the backups.
        done = loadSettings(ui->radioButtonRestore->isChecked());
        if (done) {
            // The printouts take the loaded print texts, fonts and margins at
            // once; the print configuration would otherwise write its old
            // values back over them when the program ends.
            if (MXVPrintTextModel* texts = CBtTexts::instance()->model)
                texts->loadTexts();
            CBtConfig::instance()->load();
        }
    }
    if (done)
        accept();
}

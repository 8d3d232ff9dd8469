#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class MXVExchangeSettingsDialogClass;
}

// "Einstellungen speichern/laden": writes all settings to a settings exchange
// file, reads one, or reads back one of the automatic backups that saving a
// diary leaves. The dialog closes when the chosen step was done.
class MXVExchangeSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVExchangeSettingsDialog(QWidget* parent = nullptr);
    ~MXVExchangeSettingsDialog() override;

    // Save dialog, then the file; false when nothing was written.
    bool saveSettings();
    // Confirmation, file choice and reading; false when nothing was read
    // to its end. restoreBackup starts in the backups' folder and lets the
    // file's suggestion lists replace the stored ones.
    bool loadSettings(bool restoreBackup);

public slots:
    void accept_clicked();

private:
    std::unique_ptr<Ui::MXVExchangeSettingsDialogClass> ui;
};

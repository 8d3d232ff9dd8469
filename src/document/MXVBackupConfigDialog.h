#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

// Lets the user choose how many backup files saving keeps (0 to 25). The value
// is stored only when the dialog is closed with OK.
class MXVBackupConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVBackupConfigDialog(QWidget* parent = nullptr);

    // Shown when nothing is stored yet, and offered by the defaults button.
    static constexpr int DefaultNumberOfBackups = 4;
    static constexpr int MaximumNumberOfBackups = 25;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void save_clicked();
    void default_clicked();

private:
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_defaultButton = nullptr;
    QSpinBox* m_spinBox = nullptr;
};

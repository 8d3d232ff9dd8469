#pragma once

#include <QDialog>

class QSpinBox;

// Sets the diary size above which opening a diary proposes a follow-up diary.
class MXVFileSizeConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVFileSizeConfigDialog(QWidget* parent = nullptr);

public slots:
    void save_clicked();
    void default_clicked();

protected:
    // Reads the setting each time, so a change made elsewhere shows.
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_spinBox;
};

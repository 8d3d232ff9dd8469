#pragma once

#include <QDialog>

class QSpinBox;

// Sets the size photos are scaled to when they are added from files.
class MXVFotoConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVFotoConfigDialog(QWidget* parent = nullptr);

public slots:
    void save_clicked();
    void default_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_spinBox;
};

#pragma once

#include <QDialog>

namespace Ui {
class MXVImageFileFormatDialogClass;
}

// Asks in which format several photos are exported into a folder: PNG, JPG,
// TIF or BMP. Only an OK button; however the dialog is left, its format code
// stands (1 PNG until OK chose another).
class MXVImageFileFormatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVImageFileFormatDialog(QWidget* parent = nullptr);
    ~MXVImageFileFormatDialog() override;

    // 1 PNG, 2 JPG, 3 TIF, 4 BMP.
    int getFileFormat() const { return m_fileFormat; }

public slots:
    void on_pushButtonOK_clicked();

private:
    Ui::MXVImageFileFormatDialogClass* ui;
    int m_fileFormat = 1;
};

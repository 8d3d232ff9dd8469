#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CBtPrintoutSettings;
}

// "Druckeinstellungen": the four page margins of every printout, in whole
// millimetres from 0 to 70. Stored in the print configuration on OK only.
class CBtPrintoutSettings : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DefaultLeft = 15;
    static constexpr int DefaultRight = 15;
    static constexpr int DefaultTop = 10;
    static constexpr int DefaultBottom = 10;

    explicit CBtPrintoutSettings(QWidget* parent = nullptr);
    ~CBtPrintoutSettings() override;

public slots:
    void save_clicked();
    void default_clicked();

private:
    std::unique_ptr<Ui::CBtPrintoutSettings> ui;
};

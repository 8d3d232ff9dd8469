#pragma once

#include "ui_MXVExportoptionsDialog.h"

#include <QChar>
#include <QDialog>

class MXVDocument;

// Chooses the company lists, the fields, their order and the separator of the
// company list export, remembers the choice and writes the file.
class MXVExportoptionsDialog : public QDialog
{
    Q_OBJECT

public:
    MXVExportoptionsDialog(MXVDocument* document, QWidget* parent);

    // Asks for the file and writes the chosen lists; true after a file written whole.
    bool writeCompanyListExport();

    Ui::MxvExportoptionsDialogClass form;
    int selectedFields[11] = {};
    int selectedCount = 0;
    QChar separator = QLatin1Char(';');
    int lists = 0;
    MXVDocument* document = nullptr;

private slots:
    void on_add_clicked();
    void on_substract_clicked();
    void on_up_clicked();
    void on_down_clicked();
    void on_ok_clicked();
    void on_cancel_clicked();
    void on_listWidgetAvail_itemDoubleClicked();
    void on_listWidgetSelected_itemDoubleClicked();

private:
    void moveCurrent(QListWidget* from, QListWidget* to);
    void moveSelected(int step);
};

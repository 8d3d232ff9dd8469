#pragma once

#include "ui_MXVImportSelectDialog.h"

#include <QDialog>

class MXVDocument;

// The source of a company import from the project data dialog: another diary
// or an address text file. Accepted when the chosen import ended accepted.
class MXVImportSelectDialog : public QDialog
{
    Q_OBJECT
public:
    MXVImportSelectDialog(MXVDocument* document, QWidget* parent);
    ~MXVImportSelectDialog() override;

public slots:
    void btnImportExternalData_clicked();
    void btnImportZezData_clicked();

private:
    Ui::MXVImportSelectDialog form;
    MXVDocument* m_document;
};

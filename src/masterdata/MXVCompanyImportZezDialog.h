#pragma once

#include "masterdata/CompanyImport.h"
#include "ui_MXVCompanyImportZezDialog.h"

#include <QDialog>

class DiaryRowsModel;
class MXVDocument;

// Copies chosen persons and trades of another diary into the open diary's two
// company lists. openImportDatabase reads the other file (read-only) into
// memory; the dialog then works on those lists only.
class MXVCompanyImportZezDialog : public QDialog
{
    Q_OBJECT
public:
    MXVCompanyImportZezDialog(MXVDocument* document, QWidget* parent);
    ~MXVCompanyImportZezDialog() override;

    // 0: the tables are filled and the dialog may be shown; -1 no path; -2 the
    // file cannot be opened; -3 its company table is missing or incomplete;
    // -4 reading failed; -5 it holds neither persons nor trades. Every failure
    // but -1 has shown its message.
    int openImportDatabase(const QString& path);

    // The whole import as the menu and the project data dialog start it: asks
    // for the other diary, reads it and runs the dialog. True when companies
    // were imported; the document's master data then count as changed.
    static bool importChosenFile(MXVDocument* document, QWidget* parent);

public slots:
    void slot_pbSelectAllPersons_clicked();
    void slot_pbClearPersonSelection_clicked();
    void slot_pbSelectAllCompanies_clicked();
    void slot_pbClearCompanySelection_clicked();
    void slot_pbImport_clicked();
    void slot_pbCancel_clicked();

private:
    Ui::MXVCompanyImportZezDialog form;
    MXVDocument* document;
    // The other diary's persons and trades.
    DiaryRowsModel* personsModel;
    DiaryRowsModel* companiesModel;
};

#pragma once

#include "export/ExportTypes.h"

#include <QBitArray>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class MXVDocument;
class QButtonGroup;

namespace Ui {
class MXVCDataExportDialog;
}

// The dialog behind "Tabellen exportieren": the user picks one of the thirteen
// report tables, which reports, persons or companies and dates, and the sort
// order; each export click hands these choices to the table's CSV writer,
// which asks for the file and writes it. The dialog stays open for further
// exports and keeps its choices in the settings.
class MXVCDataExportDialog : public QDialog
{
    Q_OBJECT

public:
    // Which company rows the check list holds.
    enum CompanyListMode
    {
        CompanyListNone = 0,
        CompanyListPersons = 1,
        CompanyListCompanies = 2,
        CompanyListBoth = 3
    };

    // What an export click hands the writer of a table.
    struct ExportRequest
    {
        int table = 0;
        ExportSelection selection{ExportSelectionSize};
        bool dateFilterOn = false;
        QDate fromDate;
        QDate toDate;
        QList<int> companyIds;
        int sortCriterion = ExportSortByDate;
        QBitArray sortFlags{ExportSortFlagsSize};
        QString defaultFileName;
    };

    // table -1 takes the table from the settings; the caller sets projectName.
    MXVCDataExportDialog(QWidget* parent, int currentEntryId, int table, MXVDocument* document);
    ~MXVCDataExportDialog() override;

    // The first part of the proposed file name.
    QString projectName;

    int selectedTable() const { return m_selectedTable; }
    CompanyListMode companyListMode() const { return m_companyListMode; }

    // The writer's inputs from the widgets as they are now.
    ExportRequest exportRequest();

    void populateCompanyList();
    void loadSettings();
    void saveSettings();
    bool selectedCompanyIds(QList<int>& ids) const;
    void checkCompanies(const QList<int>& ids);
    void loadCompanySelection();
    void saveCompanySelection();

public slots:
    void tableSelectionIndexChanged(int index);
    void companyFilterChanged(int state);
    void dateFilterChanged(int state);
    void exportDataClicked();
    void pbCheckAllCompaniesClicked();
    void pbUncheckAllCompaniesClicked();
    void pbReverseCompanySelectionClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTableList();
    void showSortButtonsOf(int table);
    bool hasRemovalDateSort() const;
    QString selectionKey(CompanyListMode mode) const;

    std::unique_ptr<Ui::MXVCDataExportDialog> ui;
    QButtonGroup* m_reportGroup = nullptr;
    QButtonGroup* m_sortGroup = nullptr;
    QButtonGroup* m_directionGroup = nullptr;
    int m_currentEntryId = 0;
    int m_selectedTable = 0;
    MXVDocument* m_document = nullptr;
    CompanyListMode m_companyListMode = CompanyListNone;
};

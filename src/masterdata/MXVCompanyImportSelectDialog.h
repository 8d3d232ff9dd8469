#pragma once

#include "masterdata/CompanyImport.h"
#include "ui_MXVCompanyImportSelectDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class MXVCompanyImportSelectDialog;
class MXVDocument;
class QTableWidget;

// The company field of one column of the address file. Keeps every field on
// one column when it loses the focus, and colours a field another column has.
class MXVCompanyImportSelectComboBox : public QComboBox
{
    Q_OBJECT
public:
    MXVCompanyImportSelectComboBox(MXVCompanyImportSelectDialog* dialog, QTableWidget* table);
    // The dialog is going: later focus changes concern it no more.
    void forgetDialog() { m_dialog = nullptr; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    MXVCompanyImportSelectDialog* m_dialog;
    QTableWidget* m_table;
};

// Second step of the address-file import: assigns file columns to company
// fields, browses the records, chooses the target list and, for one list,
// imports; for both lists the per-record step follows.
class MXVCompanyImportSelectDialog : public QDialog
{
    Q_OBJECT
public:
    enum Target
    {
        TargetPersons = 1,
        TargetTrades = 2,
        TargetBoth = 3
    };

    MXVCompanyImportSelectDialog(MXVDocument* document, CompanyImport::AddressRecords records,
                                 int columnCount, int firstDataRow, QWidget* parent);
    ~MXVCompanyImportSelectDialog() override;

    int target() const { return m_target; }
    int displayedRecord() const { return m_displayedRecord; }
    int firstDataRow() const { return m_firstDataRow; }
    // Import field number (0 type ... 10 email) -> file column, for the columns assigned now.
    QMap<int, int> fieldAssignment() const;
    // The assignment box of a file column.
    QComboBox* assignmentBox(int row) const;
    bool isFieldInUse(int item) const { return m_fieldsInUse.value(item, false); }

    // The rules a box applies when it loses the focus or its wheel turns.
    void assignmentFocusLost(MXVCompanyImportSelectComboBox* box);
    void assignmentWheeled(MXVCompanyImportSelectComboBox* box);

public slots:
    void slot_pbFirstRecord_clicked();
    void slot_pbNextRecord_clicked();
    void slot_pbPrevRecord_clicked();
    void slot_pbCancel_clicked();
    void slot_pbImport_clicked();
    void slot_rbCompany1_clicked();
    void slot_rbCompany2_clicked();
    void slot_rbAssignRecords_clicked();

private:
    void showRecord();
    void setTarget(int target, const QString& typeLabel, const QString& importText);
    void recomputeFieldsInUse();
    void recolour();
    void importIntoOneList();

    Ui::MXVCompanyImportSelectDialog form;
    MXVDocument* m_document;
    CompanyImport::AddressRecords m_records;
    int m_columnCount;
    int m_firstDataRow;
    int m_displayedRecord = 0;
    QString m_recordLabel;
    int m_target = TargetTrades;
    QMap<int, bool> m_fieldsInUse;
};

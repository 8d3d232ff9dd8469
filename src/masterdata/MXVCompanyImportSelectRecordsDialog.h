#pragma once

#include "masterdata/CompanyImport.h"
#include "ui_MXVCompanyImportSelectRecordsDialog.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>

class AddressRecordsModel;
class MXVDocument;
class QComboBox;

// Third step of the address-file import: the target list record by record,
// then the import into both lists.
class MXVCompanyImportSelectRecordsDialog : public QDialog
{
    Q_OBJECT
public:
    MXVCompanyImportSelectRecordsDialog(MXVDocument* document, QMap<int, int> fieldAssignment,
                                        CompanyImport::AddressRecords records, int firstDataRow,
                                        QWidget* parent);
    ~MXVCompanyImportSelectRecordsDialog() override;

    // True when the dialog was closed through "Zurück".
    bool isBackRequested() const { return m_backRequested; }
    // The target box of a table row; made now when its row was not in view yet.
    QComboBox* targetBox(int row);

public slots:
    void slot_pbSelectAll2Company1_clicked();
    void slot_pbSelectAll2Company2_clicked();
    void slot_pbClearSelection_clicked();
    void slot_pbBack_clicked();
    void slot_pbImport_clicked();
    void slot_pbCancel_clicked();
    void slot_comboboxIndex_changed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setAllTargets(int target);
    QComboBox* existingTargetBox(int row) const;
    void makeBoxesInView();

    Ui::MXVCompanyImportSelectRecordsDialog form;
    MXVDocument* m_document;
    QMap<int, int> m_fieldAssignment;
    CompanyImport::AddressRecords m_records;
    AddressRecordsModel* m_model;
    int m_firstDataRow;
    bool m_backRequested = false;
    int m_rowCount;
    // The target of each row, for the rows whose box is not made yet.
    QVector<int> m_targets;
};

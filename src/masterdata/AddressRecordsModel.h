#pragma once

#include "masterdata/CompanyImport.h"

#include <QAbstractTableModel>
#include <QVector>

// Records of an address file as a table, not editable: the rows from a first
// record on, the columns of the file columns given, after a number of empty
// leading columns (where a view puts widgets of its own). Without headers the
// sections are numbered from 1. A long file costs no item per cell: the view
// asks for what it shows.
class AddressRecordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AddressRecordsModel(QObject* parent);

    // records must outlive the model or the next call.
    void setRecords(const CompanyImport::AddressRecords* records, int firstRecord, QVector<int> fileColumns,
                    int leadingColumns = 0, QStringList headers = {});

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CompanyImport::AddressRecords* m_records = nullptr;
    int m_firstRecord = 0;
    QVector<int> m_fileColumns;
    int m_leadingColumns = 0;
    QStringList m_headers;
};

#pragma once

#include "masterdata/CompanyImport.h"

#include <QAbstractTableModel>
#include <QVector>

// The persons or trades of another diary as the import shows them: a check
// box in column 0 (ticked at the start), then type ... email, not editable.
// A long list costs no widget per row: the view asks for the rows it shows.
class DiaryRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    DiaryRowsModel(const QString& typeHeader, QObject* parent);

    // Shows these rows, every one ticked.
    void setRows(QList<CompanyImport::DiaryRow> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool isChecked(int row) const { return m_checked.value(row, false); }
    void setAllChecked(bool checked);
    // The ticked rows, in list order.
    QList<CompanyImport::DiaryRow> checkedRows() const;

private:
    QList<CompanyImport::DiaryRow> m_rows;
    QStringList m_headers;
    QVector<bool> m_checked;
};

/*
 * Serves address records to a view on demand. setRecords swaps in the records, the first record,
 * the file column for each shown column and the count of leading columns, all inside one model
 * reset. data() maps each cell back to a record field, cut to ShownLength characters. The records
 * are only pointed at, never copied.
 */
#include "masterdata/AddressRecordsModel.h"

#include <utility>

namespace {
// The characters a cell shows of its text: a field of thousands would be
// measured for the column's width and make the column as wide.
const int ShownLength = 256;
} // namespace

AddressRecordsModel::AddressRecordsModel(QObject* parent) : QAbstractTableModel(parent) {}

void AddressRecordsModel::setRecords(const CompanyImport::AddressRecords* records, int firstRecord,
                                     QVector<int> fileColumns, int leadingColumns, QStringList headers)
{
    beginResetModel();
    m_records = records;
    // A negative first record is clamped to 0, so no row is ever read from before the first
    // record.
    m_firstRecord = qMax(0, firstRecord);
    m_fileColumns = std::move(fileColumns);
    m_leadingColumns = leadingColumns;
    m_headers = std::move(headers);
    endResetModel();
}

int AddressRecordsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_records)
        return 0;
    // Example: 10 records with a first record of 3 give 7 rows. A first record past the end gives
    // 0, not a negative count.
    return qMax(0, m_records->size() - m_firstRecord);
}

int AddressRecordsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_leadingColumns + m_fileColumns.size();
}

QVariant AddressRecordsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_records)
        return QVariant();
    // Leading columns carry no text. With 2 leading columns, view column 2 shows file column
    // m_fileColumns[0].
    const int column = index.column() - m_leadingColumns;
    if (column < 0 || column >= m_fileColumns.size())
        return QVariant();
    const int record = m_firstRecord + index.row();
    // A cell beyond the fields of a shorter record stays empty.
    if (m_fileColumns.at(column) >= m_records->fieldCount(record))
        return QVariant();
    return m_records->field(record, m_fileColumns.at(column)).left(ShownLength);
}

Qt::ItemFlags AddressRecordsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant AddressRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && !m_headers.isEmpty())
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

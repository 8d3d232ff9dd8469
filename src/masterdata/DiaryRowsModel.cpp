/*
 * Table model for choosing rows of another diary before they are imported. setRows replaces the
 * rows and checks every one; the view toggles single checks through setData or all of them through
 * setAllChecked; checkedRows hands the rows still checked to the import. Column 0 holds only the
 * check box, and each later column shows DiaryRow field column - 1.
 */
#include "masterdata/DiaryRowsModel.h"

#include <utility>

DiaryRowsModel::DiaryRowsModel(const QString& typeHeader, QObject* parent) : QAbstractTableModel(parent)
{
    // The first header is empty because column 0 holds only the check box; the DiaryRow fields
    // follow in their order.
    m_headers << QString() << typeHeader << tr("Vorname") << tr("Nachname") << tr("Firma") << tr("Straße")
              << tr("PLZ") << tr("Stadt") << tr("Telefon") << tr("Fax") << tr("Handy") << tr("E-Mail");
}

void DiaryRowsModel::setRows(QList<CompanyImport::DiaryRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The check list is rebuilt to the new row count inside the reset, so both lists keep one
    // size.
    m_checked = QVector<bool>(m_rows.size(), true);
    endResetModel();
}

int DiaryRowsModel::rowCount(const QModelIndex& parent) const
{
    // The row count comes from the check list, which setRows keeps as long as the rows.
    return parent.isValid() ? 0 : m_checked.size();
}

int DiaryRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant DiaryRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_checked.size())
        return QVariant();
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return m_checked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    // Shown as it will be stored, on one line: every row keeps one height,
    // so a long list is never measured row by row.
    const int field = index.column() - 1;
    const QString text = m_rows.at(index.row()).value(field);
    // A text longer than its column is shown cut to what will be stored; a row shorter than the
    // field list yields an empty text through value().
    QString shown = text.left(CompanyImport::cutToColumnWidth(text, field));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return shown;
}

bool DiaryRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole ||
        index.row() >= m_checked.size())
        return false;
    // Any value but Qt::Checked unchecks the row, so a partial check state reads as unchecked.
    m_checked[index.row()] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags DiaryRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant DiaryRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void DiaryRowsModel::setAllChecked(bool checked)
{
    m_checked.fill(checked);
    // An empty list sends no signal, since the last row would be index -1.
    if (!m_checked.isEmpty())
        emit dataChanged(index(0, 0), index(m_checked.size() - 1, 0), {Qt::CheckStateRole});
}

QList<CompanyImport::DiaryRow> DiaryRowsModel::checkedRows() const
{
    QList<CompanyImport::DiaryRow> chosen;
    // Bounded by both lists, so a row without a check state is never taken.
    for (int row = 0; row < m_checked.size() && row < m_rows.size(); ++row)
        if (m_checked.at(row))
            chosen.append(m_rows.at(row));
    return chosen;
}

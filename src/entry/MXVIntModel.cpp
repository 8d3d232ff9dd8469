/*
 * Holds the (id, text) pairs behind a list: data() gives the text for the display and edit roles
 * and the id for the user role, append() adds one pair at the end and signals the row insertion,
 * and the lookups scan from the first row, so with duplicate texts or ids the first match wins.
 */
#include "entry/MXVIntModel.h"

MXVIntModel::MXVIntModel(QObject* parent) : QAbstractListModel(parent) {}

int MXVIntModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant MXVIntModel::data(const QModelIndex& index, int role) const
{
    // A column other than 0 or a row outside the list yields an empty variant, as does any other
    // role.
    if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const auto& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item.second;
    case Qt::UserRole:
        return item.first;
    default:
        return QVariant();
    }
}

void MXVIntModel::append(int id, const QString& text)
{
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
    m_items.append(qMakePair(id, text));
    endInsertRows();
}

int MXVIntModel::idForText(const QString& text) const
{
    for (const auto& item : m_items) {
        if (item.second == text)
            return item.first;
    }
    return -1;
}

QModelIndex MXVIntModel::indexForId(int id) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).first == id)
            return index(row, 0);
    }
    return QModelIndex();
}

QStringList MXVIntModel::texts() const
{
    QStringList result;
    for (const auto& item : m_items)
        result << item.second;
    return result;
}

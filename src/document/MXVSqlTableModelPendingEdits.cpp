#include "document/MXVSqlTableModel.h"

#include <QSqlRecord>

#include <algorithm>

namespace {

const QString kIdField = QStringLiteral("id");

} // namespace

MXVSqlTableModel::PendingEdits MXVSqlTableModel::pendingEdits() const
{
    PendingEdits edits;
    if (!isDirty())
        return edits;
    const int idColumn = fieldIndex(kIdField);
    const int columns = columnCount();
    for (int row = 0; row < rowCount(); ++row) {
        const QString mark = QSqlTableModel::headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
        PendingEdits::Row edit;
        edit.row = row;
        if (mark == QLatin1String("*")) {
            edit.kind = PendingEdits::Inserted;
        } else if (mark == QLatin1String("!")) {
            edit.kind = PendingEdits::Removed;
        } else {
            edit.kind = PendingEdits::Changed;
            int column = 0;
            while (column < columns && !isDirty(index(row, column)))
                ++column;
            if (column == columns)
                continue; // untouched: most rows of a long list
        }
        const QSqlRecord values = record(row);
        edit.id = idColumn >= 0 ? values.value(idColumn) : QVariant();
        for (int column = 0; column < values.count(); ++column) {
            // An inserted row keeps what was set: the fields left out take the
            // table's defaults. A changed row keeps its changed fields.
            const bool take = edit.kind == PendingEdits::Inserted  ? values.isGenerated(column)
                              : edit.kind == PendingEdits::Changed ? isDirty(index(row, column))
                                                                   : false;
            if (take)
                edit.values.insert(values.fieldName(column), values.value(column));
        }
        edits.rows.append(edit);
    }
    return edits;
}

bool MXVSqlTableModel::reapplyPendingEdits(const PendingEdits& edits)
{
    if (edits.isEmpty())
        return true;
    fetchAll();
    const int idColumn = fieldIndex(kIdField);
    QHash<qlonglong, int> rowOfId;
    if (idColumn >= 0) {
        for (int row = 0; row < rowCount(); ++row)
            rowOfId.insert(QSqlTableModel::data(index(row, idColumn), Qt::EditRole).toLongLong(), row);
    }

    // Values go in as they were taken, past this model's own checks and
    // follow-up edits, which ran when the user made them.
    auto put = [this](int row, const QHash<QString, QVariant>& values) {
        bool ok = true;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const int column = fieldIndex(it.key());
            ok = column >= 0 && QSqlTableModel::setData(index(row, column), it.value(), Qt::EditRole) && ok;
        }
        return ok;
    };

    bool ok = true;
    // Rows of the file first, while their positions are still those found above.
    for (const PendingEdits::Row& edit : edits.rows) {
        if (edit.kind == PendingEdits::Inserted)
            continue;
        const int row = edit.id.isNull() ? -1 : rowOfId.value(edit.id.toLongLong(), -1);
        if (row < 0) {
            ok = false;
            continue;
        }
        if (edit.kind == PendingEdits::Removed)
            ok = removeRow(row) && ok;
        else
            ok = put(row, edit.values) && ok;
    }
    // Then the new rows, in their former order and places.
    for (const PendingEdits::Row& edit : edits.rows) {
        if (edit.kind != PendingEdits::Inserted)
            continue;
        const int row = std::min(edit.row, rowCount());
        m_presetId = edit.id;
        const bool inserted = insertRow(row);
        m_presetId = QVariant();
        ok = inserted && put(row, edit.values) && ok;
    }
    return ok;
}

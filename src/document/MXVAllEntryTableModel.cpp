#include "document/MXVAllEntryTableModel.h"

#include <QSet>
#include <QSqlRecord>
#include <QTimer>

MXVAllEntryTableModel::MXVAllEntryTableModel(int modelType, QObject* parent, QSqlDatabase db)
    : MXVSqlTableModel(modelType, parent, db)
{
    connect(this, &QAbstractItemModel::dataChanged, this, &MXVAllEntryTableModel::scheduleUpdate);
}

void MXVAllEntryTableModel::scheduleUpdate(QModelIndex topLeft, QModelIndex bottomRight)
{
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    // One pending update covers every change made before it runs: a run per
    // change would read all reports once for each appended report.
    if (column < topLeft.column() || column > bottomRight.column())
        return;
    if (m_updatesHeld) {
        m_updateWanted = true;
        return;
    }
    if (!m_updatePending) {
        m_updatePending = true;
        QTimer::singleShot(0, this, &MXVAllEntryTableModel::updateDates);
    }
}

void MXVAllEntryTableModel::setDateUpdatesHeld(bool held)
{
    m_updatesHeld = held;
    if (held || !m_updateWanted)
        return;
    m_updateWanted = false;
    if (!m_updatePending) {
        m_updatePending = true;
        QTimer::singleShot(0, this, &MXVAllEntryTableModel::updateDates);
    }
}

void MXVAllEntryTableModel::updateDates()
{
    m_updatePending = false;
    fetchAll();
    // The date column alone, and a set to find each date once: this runs
    // after every report a merge writes.
    QList<QDate> dates;
    QSet<QDate> seen;
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    const int rows = column < 0 ? 0 : rowCount();
    for (int row = 0; row < rows; ++row) {
        const QDate date = data(index(row, column), Qt::EditRole).toDate();
        if (date.isValid() && !seen.contains(date)) {
            seen.insert(date);
            dates.append(date);
        }
    }
    emit reportDatesChanged(dates);
}

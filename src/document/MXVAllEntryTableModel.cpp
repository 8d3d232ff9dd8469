#include "document/MXVAllEntryTableModel.h"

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
    if (column >= topLeft.column() && column <= bottomRight.column() && !m_updatePending) {
        m_updatePending = true;
        QTimer::singleShot(0, this, &MXVAllEntryTableModel::updateDates);
    }
}

void MXVAllEntryTableModel::updateDates()
{
    m_updatePending = false;
    fetchAll();
    QList<QDate> dates;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const QDate date = record(row).value(QStringLiteral("inspection_date")).toDate();
        if (date.isValid() && !dates.contains(date))
            dates.append(date);
    }
    emit reportDatesChanged(dates);
}

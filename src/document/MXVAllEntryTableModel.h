#pragma once

#include "document/MXVSqlTableModel.h"

#include <QDate>
#include <QList>

// The report list (table entry). Announces the set of report dates whenever an
// inspection date changes, so the report calendar can mark them.
class MXVAllEntryTableModel : public MXVSqlTableModel
{
    Q_OBJECT
public:
    MXVAllEntryTableModel(int modelType, QObject* parent, QSqlDatabase db);

signals:
    void reportDatesChanged(QList<QDate> reportDateList);

public slots:
    void updateDates();

private slots:
    void scheduleUpdate(QModelIndex topLeft, QModelIndex bottomRight);

private:
    bool m_updatePending = false;
};

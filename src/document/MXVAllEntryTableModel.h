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

    // While held, date changes only note that the dates are to be announced;
    // the announcement follows once they are released. For a run that
    // writes many reports one after another.
    void setDateUpdatesHeld(bool held);

signals:
    void reportDatesChanged(QList<QDate> reportDateList);

public slots:
    void updateDates();

private slots:
    void scheduleUpdate(QModelIndex topLeft, QModelIndex bottomRight);

private:
    bool m_updatePending = false;
    bool m_updatesHeld = false;
    bool m_updateWanted = false;
};

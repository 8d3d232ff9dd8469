#pragma once

#include <QSqlDatabase>
#include <QSqlTableModel>

// All persons and firms of table company for the project data dialog's
// address choices. Its column 1 (category) shows the composed name of a row.
// The dialog's filter carries its own ORDER BY, so nobody may sort this model.
class AllCompanyModel : public QSqlTableModel
{
    Q_OBJECT

public:
    AllCompanyModel(QObject* parent, QSqlDatabase db);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "first last, company (type)": a blank after a non-empty start, the
    // comma only when something precedes a company, the type in brackets.
    static QString composeName(const QString& firstname, const QString& lastname, const QString& company,
                               const QString& type);
};

/*
 * Loads the whole company table when constructed. The display text of column 1 is replaced by the
 * name composed from the row's firstname, lastname, company and type fields.
 */
#include "masterdata/AllCompanyModel.h"

AllCompanyModel::AllCompanyModel(QObject* parent, QSqlDatabase db) : QSqlTableModel(parent, db)
{
    setTable(QStringLiteral("company"));
    select();
}

QVariant AllCompanyModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.column() != 1)
        return QSqlTableModel::data(index, role);
    const auto field = [this, &index](const char* name) {
        // Calls the base data() directly, in EditRole, so these lookups never come back into this
        // override.
        return QSqlTableModel::data(this->index(index.row(), fieldIndex(QLatin1String(name))), Qt::EditRole)
            .toString();
    };
    return composeName(field("firstname"), field("lastname"), field("company"), field("type"));
}

QString AllCompanyModel::composeName(const QString& firstname, const QString& lastname,
                                     const QString& company, const QString& type)
{
    QString text = firstname;
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += lastname;
    // Example: "", "Meier", "Bau GmbH", "Maler" gives "Meier, Bau GmbH (Maler)".
    if (!text.isEmpty() && !company.isEmpty())
        text += QLatin1String(", ");
    text += company;
    if (!type.isEmpty())
        text += QStringLiteral(" (%1)").arg(type);
    return text;
}

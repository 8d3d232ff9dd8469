#include "document/CompanyFilter.h"

#include <QStringList>

QString companyFilterClause(const QString& table, const QList<int>& companyIds, const QString& joiner)
{
    if (companyIds.isEmpty())
        return QString();
    QStringList ids;
    ids.reserve(companyIds.size());
    for (const int id : companyIds)
        ids.append(QString::number(id));
    return joiner + table + QStringLiteral(".company_id IN (%1)").arg(ids.join(QLatin1Char(',')));
}

#pragma once

#include <QList>
#include <QString>

// The condition that limits a statement to chosen companies: joiner, the table
// name and ".company_id IN (ids)", the ids written as decimal numbers in list
// order without blanks. Empty for an empty list. Only integers go into the
// text, so it is safe to append to a statement.
QString companyFilterClause(const QString& table, const QList<int>& companyIds,
                            const QString& joiner = QStringLiteral(" AND "));

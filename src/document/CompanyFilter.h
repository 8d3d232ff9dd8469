#pragma once

#include <QList>
#include <QString>

// The condition that limits a statement to chosen companies: joiner, the table
// name and ".company_id IN (ids)", the ids written as decimal numbers in list
// order without blanks. Empty for an empty list. Only integers go into the
// text, so it is safe to append to a statement.
QString companyFilterClause(const QString& table, const QList<int>& companyIds,
                            const QString& joiner = QStringLiteral(" AND "));

class QSqlDatabase;

// The ids a company filter has to take for the chosen ones: the chosen ids in
// their order, then the frozen copies that locked reports made of them. A copy
// carries no link to its source, so it belongs to a chosen company when it is
// in the same list (negated category) and shows the same trimmed company name
// and type, for persons also the same first and last name. When the companies
// cannot be read, the SQL error box is shown, *ok set false and the chosen ids
// returned: a filter of those alone would leave out the locked reports' rows,
// so the caller stops.
QList<int> companyIdsWithFrozenCopies(const QSqlDatabase& db, const QList<int>& chosenIds,
                                      bool* ok = nullptr);

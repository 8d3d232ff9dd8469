/*
 * Builds the SQL condition that limits a statement to chosen companies, and widens a chosen id
 * list with the frozen copies of those companies. companyIdsWithFrozenCopies reads every company
 * row once, ordered by id. It sorts each row into copies (negative category) or chosen sources. It
 * then appends each copy that matches a source, so the widened list can be passed on to
 * companyFilterClause.
 */
#include "document/CompanyFilter.h"

#include "common/SqlErrorBox.h"
#include "document/MXVSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

QString companyFilterClause(const QString& table, const QList<int>& companyIds, const QString& joiner)
{
    if (companyIds.isEmpty())
        return QString();
    QStringList ids;
    ids.reserve(companyIds.size());
    for (const int id : companyIds)
        ids.append(QString::number(id));
    // Example: table "report", ids {3, 7} and the default joiner give " AND report.company_id IN
    // (3,7)".
    return joiner + table + QStringLiteral(".company_id IN (%1)").arg(ids.join(QLatin1Char(',')));
}

QList<int> companyIdsWithFrozenCopies(const QSqlDatabase& db, const QList<int>& chosenIds, bool* ok)
{
    if (ok)
        *ok = true;
    // The result starts as the chosen ids in their order, and copies are appended after them.
    QList<int> ids = chosenIds;
    if (chosenIds.isEmpty())
        return ids;

    struct Identity
    {
        int id = 0;
        int category = 0;
        QString company, type, firstname, lastname;
        // A copy of source: same list, same names as the dialogs show them.
        bool copies(const Identity& source) const
        {
            // A source needs a positive category, and the copy must carry exactly its negation;
            // for example, source 2 matches copy -2 only. Category 0 is never a source.
            if (source.category <= 0 || category != -source.category || company != source.company ||
                type != source.type)
                return false;
            // For the persons list the first and last names must match as well; for the other
            // lists, company and type are enough.
            return source.category != MXVSchema::CompanyPersons ||
                   (firstname == source.firstname && lastname == source.lastname);
        }
    };
    QVector<Identity> chosen;
    QVector<Identity> copies;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id,category,company,type,firstname,lastname FROM company "
                                   "ORDER BY id"))) {
        showSqlError(query.lastError(), QString(), QStringLiteral("companyIdsWithFrozenCopies"), __LINE__);
        if (ok)
            *ok = false;
        return ids;
    }
    while (query.next()) {
        Identity row;
        row.id = query.value(0).toInt();
        row.category = query.value(1).toInt();
        // Trimming lets values that differ only in outer blanks still match.
        row.company = query.value(2).toString().trimmed();
        row.type = query.value(3).toString().trimmed();
        row.firstname = query.value(4).toString().trimmed();
        row.lastname = query.value(5).toString().trimmed();
        if (row.category < 0)
            copies.append(row);
        else if (chosenIds.contains(row.id))
            chosen.append(row);
    }
    for (const Identity& copy : copies) {
        if (ids.contains(copy.id))
            continue;
        for (const Identity& source : chosen) {
            if (copy.copies(source)) {
                ids.append(copy.id);
                // One matching source is enough, and break keeps a copy that matches several
                // sources from being appended more than once.
                break;
            }
        }
    }
    return ids;
}
